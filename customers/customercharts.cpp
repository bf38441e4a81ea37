/*
 * Draws bar charts in Qt chart views: a horizontal ranking of up to ten query rows, and vertical
 * bars by month with an optional second set beside the first. A view is created once with an empty
 * chart, and each Show call then swaps in a whole new chart, so nothing carries over from the
 * previous drawing. Bar sets carry a fixed object name, by which the plotted numbers can be read
 * back from the view.
 */
#include "customers/customercharts.h"

#include "data/query.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLinearGradient>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// ObjectMode makes the coordinates fractions of each bar's own box, so the shading fits a bar of
// whatever size. It runs across the thickness: top to bottom for horizontal bars, left to right
// for upright ones.
QBrush gradientBrush(const QColor &colour, bool horizontal)
{
    QLinearGradient g(0, 0, horizontal ? 0 : 1, horizontal ? 1 : 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour);
    return QBrush(g);
}

QBarSet *newSet(const QString &name, const QColor &colour, bool horizontal)
{
    auto *set = new QBarSet(name);
    // ChartSetValues looks the set up by this object name.
    set->setObjectName(name);
    set->setBrush(gradientBrush(colour, horizontal));
    set->setPen(QPen(colour.darker(130), 1));
    set->setLabelColor(Qt::black);
    return set;
}

// A fresh chart for the view: the old one goes with its series and axes.
QChart *resetChart(QChartView *view)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 8, 4));
    // The view hands the old chart back to the caller on setChart, so it has to be fetched first
    // and deleted here, or it would leak at every redraw.
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
    return chart;
}

void niceRange(QValueAxis *axis, double maxValue)
{
    // With no data or only zeros the axis runs from 0 to 1 instead of collapsing to an empty
    // range. The range has to be set first, because applyNiceNumbers rounds the range it finds.
    axis->setRange(0, maxValue > 0 ? maxValue : 1);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

} // namespace

QChartView *NewChartView(QWidget *parent, const QString &objectName)
{
    auto *view = new QChartView(parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    resetChart(view);
    return view;
}

// Expects the values sorted highest first, since it only reverses them and does not sort.
void ShowRanking(QChartView *view, const QStringList &labels, const QList<double> &values, const QColor &colour,
                 const QString &title, const QString &axisTitle)
{
    QChart *chart = resetChart(view);
    chart->setTitle(title);
    QFont tf = chart->titleFont();
    tf.setBold(true);
    chart->setTitleFont(tf);
    auto *series = new QHorizontalBarSeries;
    series->setBarWidth(0.8);
    series->setLabelsVisible(false);
    QBarSet *set = newSet(QStringLiteral("Series1"), colour, true);
    // A horizontal category axis runs upwards: the first (highest) bar goes on top.
    QStringList cats;
    double maxValue = 0;
    for (int i = int(values.size()) - 1; i >= 0; --i) {
        *set << values[i];
        // A label missing from a shorter list comes back empty and turns into a dash. The category
        // axis needs distinct names, so repeats are padded with spaces: labels A, B, A are read
        // from the end and give "A", "B", "A ".
        QString label = labels.value(i).trimmed();
        if (label.isEmpty())
            label = QStringLiteral("-");
        // Two customers of the same name still get a bar each.
        while (cats.contains(label))
            label += u' ';
        cats << label;
        maxValue = std::max(maxValue, values[i]);
    }
    series->append(set);
    chart->addSeries(series);
    auto *axisY = new QBarCategoryAxis;
    axisY->append(cats);
    // An axis must belong to the chart before a series can be attached to it, hence addAxis ahead
    // of attachAxis.
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    auto *axisX = new QValueAxis;
    axisX->setTitleText(axisTitle);
    niceRange(axisX, maxValue);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
}

// Takes the first ten rows in the order the query returns them, so the query must do the sorting.
// A query that is not open gives an empty chart.
void ShowRanking(QChartView *view, Query &query, const QString &valueField, const QColor &colour,
                 const QString &title, const QString &axisTitle)
{
    QStringList labels;
    QList<double> values;
    const int n = std::min(10, query.isOpen() ? query.recordCount() : 0);
    for (int r = 0; r < n; ++r) {
        labels << query.asString(r, QStringLiteral("FULLNAME"));
        values << query.asDouble(r, valueField);
    }
    ShowRanking(view, labels, values, colour, title, axisTitle);
}

// Values match months by position. Without the other list its set is left out altogether, and the
// scale covers the highest value of both sets.
void ShowMonths(QChartView *view, const QStringList &months, const QList<double> &mine,
                const std::optional<QList<double>> &other, const QString &axisTitle)
{
    QChart *chart = resetChart(view);
    auto *series = new QBarSeries;
    series->setBarWidth(0.9);
    series->setLabelsVisible(false);
    QBarSet *set2 = newSet(QStringLiteral("Series2"), QColor(0, 127, 192), false);
    double maxValue = 0;
    for (double v : mine) {
        *set2 << v;
        maxValue = std::max(maxValue, v);
    }
    // Sets stand side by side in the order they are appended, so this one comes first in each
    // month's group.
    series->append(set2);
    if (other) {
        QBarSet *set1 = newSet(QStringLiteral("Series1"), QColor(255, 255, 128), false);
        for (double v : *other) {
            *set1 << v;
            maxValue = std::max(maxValue, v);
        }
        series->append(set1);
    }
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(months);
    // A little smaller than the chart's text, so that the longest month name fits its bar group.
    QFont small = axisX->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    axisX->setLabelsFont(small);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto *axisY = new QValueAxis;
    axisY->setTitleText(axisTitle);
    niceRange(axisY, maxValue);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
}

// Returns values in plotted order, so a ranking of 9, 5, 2 reads back as 2, 5, 9. A null view or
// an unknown set name gives an empty list.
QList<double> ChartSetValues(QChartView *view, const QString &setName)
{
    QList<double> values;
    if (!view || !view->chart())
        return values;
    for (QAbstractSeries *s : view->chart()->series()) {
        // The common base class lets both the horizontal and the upright series through.
        auto *bars = qobject_cast<QAbstractBarSeries *>(s);
        if (!bars)
            continue;
        for (QBarSet *set : bars->barSets()) {
            if (set->objectName() != setName)
                continue;
            for (int i = 0; i < set->count(); ++i)
                values << set->at(i);
        }
    }
    return values;
}
