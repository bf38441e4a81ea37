// The bar charts of the customers windows: the two rankings of the customers
// list and the monthly takings of the customer editor.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Query;
class QWidget;
class QChartView;
class QBarSet;

// A chart view with an empty chart: no legend, antialiased.
QChartView *NewChartView(QWidget *parent, const QString &objectName);

// Ten customers as horizontal bars, the first one on top, labelled with their
// names; gradient bars of 80 % width in `colour`, no value marks.
void ShowRanking(QChartView *view, const QStringList &labels, const QList<double> &values, const QColor &colour,
                 const QString &title, const QString &axisTitle);
// The first ten rows of a chart query: FULLNAME and the value field.
void ShowRanking(QChartView *view, Query &query, const QString &valueField, const QColor &colour,
                 const QString &title, const QString &axisTitle);

// The months of one year as vertical bars: this customer's takings (`Series2`)
// and, when given, another customer's beside them (`Series1`); gradient bars
// of 90 % width, no value marks, no legend, no title.
void ShowMonths(QChartView *view, const QStringList &months, const QList<double> &mine,
                const std::optional<QList<double>> &other, const QString &axisTitle);

// The values of a bar set of a chart, by the set's object name (tests and screenshots).
QList<double> ChartSetValues(QChartView *view, const QString &setName);
