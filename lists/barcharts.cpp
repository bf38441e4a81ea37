#include "lists/barcharts.h"

#include "base/language.h"
#include "base/localformat.h"
#include "data/query.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHorizontalBarSeries>
#include <QLinearGradient>
#include <QPointer>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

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
    set->setObjectName(name);
    set->setBrush(gradientBrush(colour, horizontal));
    set->setPen(QPen(colour.darker(130), 1));
    set->setLabelColor(Qt::black);
    return set;
}

// Keeps the category labels of a chart fitting its view: on every resize the
// labels are made again from the full texts for the room there is.
class LabelFitter : public QObject {
public:
    enum Kind { Ranking, Months };

    explicit LabelFitter(QChartView *view) : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("kolvexLabelFitter"));
        view->installEventFilter(this);
    }

    void set(Kind kind, QBarCategoryAxis *axis, const QStringList &full, const QStringList &shortForms)
    {
        m_kind = kind;
        m_axis = axis;
        m_full = full;
        m_short = shortForms;
        m_font = axis->labelsFont();
        fit();
    }

    QStringList full() const { return m_full; }

    // The full text of the category at `index` of the bar set (tooltips).
    QString tooltip(int index) const { return m_full.value(index); }

    void fit()
    {
        if (!m_axis)
            return;
        const QFontMetrics fm(m_font);
        QFont font = m_font;
        const int width = std::max(m_view->width(), 200);
        QStringList shown;
        if (m_kind == Ranking) {
            // The names take at most about a third of the chart.
            const int room = std::max(60, width * 36 / 100);
            for (const QString &label : m_full)
                shown << fm.elidedText(label, Qt::ElideRight, room);
        } else {
            // The value axis and the margins take about 70 px; each month gets
            // an equal share of the rest.
            const int room = (width - 70) / std::max<int>(1, int(m_full.size())) - 6;
            auto widest = [&fm](const QStringList &list) {
                int w = 0;
                for (const QString &t : list)
                    w = std::max(w, fm.horizontalAdvance(t));
                return w;
            };
            if (widest(m_full) <= room) {
                shown = m_full;
            } else {
                shown = m_short.size() == m_full.size() ? m_short : m_full;
                // Where not even those fit, the months' numbers (the chart
                // draws upright labels cut short as well).
                if (widest(shown) > room) {
                    shown.clear();
                    for (int i = 1; i <= m_full.size(); ++i)
                        shown << QString::number(i);
                    // A little smaller, so that "10" to "12" fit their bars too.
                    font.setPointSizeF(font.pointSizeF() * 0.8);
                }
            }
        }
        // A category axis needs every label once: equal ones get trailing blanks.
        for (int i = 0; i < shown.size(); ++i) {
            if (shown[i].trimmed().isEmpty())
                shown[i] = QStringLiteral("-");
            while (shown.mid(0, i).contains(shown[i]))
                shown[i] += u' ';
        }
        if (m_axis->categories() != shown)
            m_axis->setCategories(shown);
        if (m_axis->labelsFont() != font)
            m_axis->setLabelsFont(font);

    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    QChartView *m_view;
    Kind m_kind = Ranking;
    QPointer<QBarCategoryAxis> m_axis;
    QStringList m_full, m_short;
    QFont m_font;   // the axis's own label font
};

LabelFitter *fitterOf(QChartView *view)
{
    if (!view)
        return nullptr;
    auto *f = view->findChild<LabelFitter *>(QStringLiteral("kolvexLabelFitter"), Qt::FindDirectChildrenOnly);
    return f ? f : new LabelFitter(view);
}

// A fresh chart for the view: the old one goes with its series and axes.
// What a ranking view shows now: drawing the same again is left out (a commit
// that changes no bar redraws nothing; a chart costs tens of milliseconds).
const char *const kRankingShown = "kolvexRankingShown";

QChart *resetChart(QChartView *view)
{
    view->setProperty(kRankingShown, QVariant());
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 8, 4));
    // Axis numbers in the language's format.
    chart->setLocale(LanguageLocale());
    chart->setLocalizeNumbers(true);
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
    return chart;
}

void applyScale(QValueAxis *axis, double maxValue, int steps = 5)
{
    const ValueScale scale = NiceScale(maxValue, steps);
    axis->setRange(0, scale.top);
    axis->setTickCount(scale.ticks);
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

// The bar under the mouse tells its full label and value.
void connectTooltips(QBarSet *set, QChartView *view)
{
    QObject::connect(set, &QBarSet::hovered, view, [set, view](bool on, int index) {
        if (!on) {
            QToolTip::hideText();
            return;
        }
        LabelFitter *f = fitterOf(view);
        const double v = set->at(index);
        const QString value = v == std::floor(v) ? FormatNumber(v, 0) : FormatNumber(v, 2);
        QToolTip::showText(QCursor::pos(), f->tooltip(index) + QStringLiteral(": ") + value, view);
    });
}

QValueAxis *valueAxisOf(QChartView *view)
{
    for (QAbstractAxis *a : view->chart()->axes())
        if (auto *v = qobject_cast<QValueAxis *>(a))
            return v;
    return nullptr;
}

QBarCategoryAxis *categoryAxisOf(QChartView *view)
{
    for (QAbstractAxis *a : view->chart()->axes())
        if (auto *c = qobject_cast<QBarCategoryAxis *>(a))
            return c;
    return nullptr;
}

QStringList shortMonthNames(int count)
{
    QStringList names;
    if (count != 12)
        return names;
    const QLocale locale = LanguageLocale();
    for (int m = 1; m <= 12; ++m)
        names << Tr(QStringLiteral("Month"), QStringLiteral("Short%1").arg(m),
                    locale.standaloneMonthName(m, QLocale::ShortFormat));
    return names;
}

} // namespace

QChartView *NewChartView(QWidget *parent, const QString &objectName)
{
    auto *view = new QChartView(parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(kChartMinHeight);
    resetChart(view);
    fitterOf(view);
    return view;
}

ValueScale NiceScale(double maxValue, int steps)
{
    ValueScale scale;
    if (!(maxValue > 0) || !std::isfinite(maxValue))
        return scale;   // 0 to 4 in steps of 1
    const double raw = maxValue / std::max(1, steps);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    }
    step = std::max(step, 1.0);
    const double top = std::ceil(maxValue / step - 1e-9) * step;
    scale.top = top;
    scale.ticks = int(std::lround(top / step)) + 1;
    return scale;
}

void ShowRanking(QChartView *view, const QStringList &labels, const QList<double> &values, const QColor &colour,
                 const QString &title, const QString &axisTitle)
{
    QVariantList valueList;
    for (double v : values)
        valueList << v;
    const QVariantList shown{labels, valueList, colour, title, axisTitle, LanguageLocale().name()};
    const QVariantList before = view->property(kRankingShown).toList();
    if (view->chart() && before == shown)
        return;
    // The same bars with new texts (a new language): the chart keeps its
    // series and axes and takes the texts, instead of being made again.
    if (view->chart() && before.size() == shown.size() && before.mid(0, 3) == shown.mid(0, 3)) {
        if (QValueAxis *axis = valueAxisOf(view)) {
            QChart *chart = view->chart();
            chart->setLocale(LanguageLocale());
            chart->setTitle(title);
            axis->setTitleText(axisTitle);
            view->setProperty(kRankingShown, shown);
            return;
        }
    }
    QChart *chart = resetChart(view);
    view->setProperty(kRankingShown, shown);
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
        QString label = labels.value(i).trimmed();
        if (label.isEmpty())
            label = QStringLiteral("-");
        cats << label;
        maxValue = std::max(maxValue, values[i]);
    }
    series->append(set);
    chart->addSeries(series);
    auto *axisY = new QBarCategoryAxis;
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    auto *axisX = new QValueAxis;
    axisX->setTitleText(axisTitle);
    // The value axis runs across: a few wide steps keep its numbers apart.
    applyScale(axisX, maxValue, 3);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    fitterOf(view)->set(LabelFitter::Ranking, axisY, cats, {});
    connectTooltips(set, view);
}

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

void ShowMonths(QChartView *view, const QStringList &months, const QList<double> &mine,
                const std::optional<QList<double>> &other, const QString &axisTitle)
{
    // The bars it shows already (the same figures in a new language, or the
    // same again): the month names, the axis title and the number format
    // are set on the chart there is, which is not made again.
    if (view->chart() && ChartSetValues(view, QStringLiteral("Series2")) == mine
        && ChartSetValues(view, QStringLiteral("Series1")) == other.value_or(QList<double>())) {
        QValueAxis *axisY = valueAxisOf(view);
        QBarCategoryAxis *axisX = categoryAxisOf(view);
        if (axisY && axisX) {
            if (view->chart()->locale() != LanguageLocale())
                view->chart()->setLocale(LanguageLocale());
            if (axisY->titleText() != axisTitle)
                axisY->setTitleText(axisTitle);
            LabelFitter *fitter = fitterOf(view);
            if (fitter->full() != months)
                fitter->set(LabelFitter::Months, axisX, months, shortMonthNames(int(months.size())));
            return;
        }
    }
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
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto *axisY = new QValueAxis;
    axisY->setTitleText(axisTitle);
    applyScale(axisY, maxValue);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    fitterOf(view)->set(LabelFitter::Months, axisX, months, shortMonthNames(int(months.size())));
    for (QBarSet *set : series->barSets())
        connectTooltips(set, view);
}

QList<double> ChartSetValues(QChartView *view, const QString &setName)
{
    QList<double> values;
    if (!view || !view->chart())
        return values;
    for (QAbstractSeries *s : view->chart()->series()) {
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

namespace {
QBarCategoryAxis *categoryAxis(QChartView *view)
{
    if (!view || !view->chart())
        return nullptr;
    for (QAbstractAxis *a : view->chart()->axes()) {
        if (auto *c = qobject_cast<QBarCategoryAxis *>(a))
            return c;
    }
    return nullptr;
}
} // namespace

QStringList ChartCategoryLabels(QChartView *view)
{
    QBarCategoryAxis *axis = categoryAxis(view);
    return axis ? axis->categories() : QStringList();
}

QStringList ChartFullLabels(QChartView *view)
{
    return view ? fitterOf(view)->full() : QStringList();
}

QStringList ChartValueTicks(QChartView *view)
{
    QStringList ticks;
    if (!view || !view->chart())
        return ticks;
    for (QAbstractAxis *a : view->chart()->axes()) {
        auto *v = qobject_cast<QValueAxis *>(a);
        if (!v)
            continue;
        const int n = v->tickCount();
        for (int i = 0; i < n; ++i)
            ticks << FormatNumber(v->min() + (v->max() - v->min()) * i / std::max(1, n - 1), 0);
    }
    return ticks;
}
