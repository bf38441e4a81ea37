// The bar charts of the program, drawn by one helper: the rankings of the
// customers and goods lists, and the month charts of the customer and goods
// editors, the rentals statistics and the invoice book.
//
// Every chart stays readable from its default size up: category labels are
// shortened to the room they get (names elided, months abbreviated or
// numbered) and the full text is the bar's tooltip; the value axis has whole
// steps, so a count never reads "0, 0, 1, 1", and all-zero data get a plain
// 0 to 4 scale; a chart never gets less than kChartMinHeight pixels.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Query;
class QWidget;
class QChartView;

// The least height a chart view is given by its layout.
constexpr int kChartMinHeight = 170;

// A chart view with an empty chart: no legend, antialiased, kChartMinHeight high.
QChartView *NewChartView(QWidget *parent, const QString &objectName);

// Ten customers or goods as horizontal bars, the first one on top, labelled with
// their names; gradient bars of 80 % width in `colour`, no value marks.
void ShowRanking(QChartView *view, const QStringList &labels, const QList<double> &values, const QColor &colour,
                 const QString &title, const QString &axisTitle);
// The first ten rows of a chart query: FULLNAME and the value field.
void ShowRanking(QChartView *view, Query &query, const QString &valueField, const QColor &colour,
                 const QString &title, const QString &axisTitle);

// The months of one year as vertical bars: this year's or this customer's
// values (`Series2`) and, when given, the other ones beside them (`Series1`);
// gradient bars of 90 % width, no value marks, no legend, no title. `months`
// are the full month names (tooltips); the axis shows them, or their short
// forms, or the months' numbers, whatever fits.
void ShowMonths(QChartView *view, const QStringList &months, const QList<double> &mine,
                const std::optional<QList<double>> &other, const QString &axisTitle);

// The value scale of a chart: the top of the axis and its number of ticks, so
// that the steps between ticks are whole numbers (1, 2, 5 times a power of ten).
struct ValueScale {
    double top = 4;
    int ticks = 5;
};
// About `steps` steps: fewer where the axis runs across a narrow chart.
ValueScale NiceScale(double maxValue, int steps = 5);

// What a chart shows (tests and screenshots): the values of a bar set by its
// object name, the category labels as drawn now, the full label of each
// category (the tooltips) and the texts of the value axis ticks.
QList<double> ChartSetValues(QChartView *view, const QString &setName);
QStringList ChartCategoryLabels(QChartView *view);
QStringList ChartFullLabels(QChartView *view);
QStringList ChartValueTicks(QChartView *view);
