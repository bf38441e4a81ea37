// The program's bar charts stay readable from their default size up: labels
// that fit with the full text kept for the tooltip, whole-number ticks, a
// plain scale for all-zero data, a least height.
#include "base/language.h"
#include "lists/barcharts.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QtTest>

// A slot ending in _data fills the table for the slot of the same name, which is then run once per
// row.
class TestBarCharts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void scales_data();
    void scales();
    void ticksAreWholeAndDistinct_data();
    void ticksAreWholeAndDistinct();
    void rankingNamesFitWithFullTextKept_data();
    void rankingNamesFitWithFullTextKept();
    void monthsFitTheirRoom_data();
    void monthsFitTheirRoom();
    void aChartKeepsItsLeastHeight();
    void anUnchangedRankingIsNotDrawnAgain();
    void monthsTakeNewTextsAndNewFigures_data();
    void monthsTakeNewTextsAndNewFigures();
};

namespace {

// The names come from whatever language is set at the call, so they are Czech only until a test
// switches the language; init() sets it back. The keys are the month numbers, 1 to 12.
QStringList czechMonths()
{
    QStringList m;
    for (int i = 1; i <= 12; ++i)
        m << Tr(QStringLiteral("Month"), QString::number(i));
    return m;
}

// Widths have to be measured in the font the category labels are drawn in, which may differ from
// the view's own; that one serves only when the chart has no category axis.
QFont axisFont(QChartView *view)
{
    for (QAbstractAxis *a : view->chart()->axes())
        if (qobject_cast<QBarCategoryAxis *>(a))
            return a->labelsFont();
    return view->font();
}

} // namespace

// Runs before every test and each of its data rows, so a row that ends in English, as in
// monthsTakeNewTextsAndNewFigures, does not pass its language on to the next.
void TestBarCharts::init()
{
    SetCurrentLanguage(QStringLiteral("czech.ini"));
}

// Top and ticks together fix the step, top / (ticks - 1): 7 gives 8 with 5 ticks, so steps of 2;
// 12500 gives 15000 with 4 ticks, so steps of 5000. All-zero data still needs a height, here 4 in
// steps of 1, and a fraction below one gets the single step from 0 to 1.
void TestBarCharts::scales_data()
{
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("ticks");
    QTest::newRow("all zero") << 0.0 << 4.0 << 5;
    QTest::newRow("one rental") << 1.0 << 1.0 << 2;
    QTest::newRow("three") << 3.0 << 3.0 << 4;
    QTest::newRow("seven") << 7.0 << 8.0 << 5;
    QTest::newRow("takings 12 500") << 12500.0 << 15000.0 << 4;
    QTest::newRow("takings 980") << 980.0 << 1000.0 << 6;
    QTest::newRow("a fraction") << 0.4 << 1.0 << 2;
}

void TestBarCharts::scales()
{
    QFETCH(double, max);
    const ValueScale s = NiceScale(max);
    QTEST(s.top, "top");
    QTEST(s.ticks, "ticks");
}

// Small counts and all zeros are where an evenly split axis could fall on fractions, or on labels
// that round to the same number; the takings check that large values get whole steps too.
void TestBarCharts::ticksAreWholeAndDistinct_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("counts 0 and 1") << QList<double>{0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("all zero") << QList<double>(12, 0.0);
    QTest::newRow("counts up to 3") << QList<double>{3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("takings") << QList<double>{12500, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7000};
}

void TestBarCharts::ticksAreWholeAndDistinct()
{
    QFETCH(QList<double>, values);
    QChartView *view = NewChartView(nullptr, QStringLiteral("DBChart1"));
    ShowMonths(view, czechMonths(), values, std::nullopt, QStringLiteral("Počet"));
    const QStringList ticks = ChartValueTicks(view);
    QVERIFY2(ticks.size() >= 2, qPrintable(ticks.join(u' ')));
    // A set drops repeats, so equal sizes mean that no tick label occurs twice.
    QCOMPARE(QSet<QString>(ticks.begin(), ticks.end()).size(), ticks.size());
    auto *axis = qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    // The ticks include both ends, so n ticks make n - 1 steps: an axis from 0 to 4 with 5 ticks
    // has steps of 1.
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    QCOMPARE(step, std::round(step));
    QVERIFY(step >= 1);
    QVERIFY(axis->max() >= *std::max_element(values.begin(), values.end()));
    // The view was made without a parent, so nothing else deletes it.
    delete view;
}

void TestBarCharts::rankingNamesFitWithFullTextKept_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("goods list at its default size") << 480;
    QTest::newRow("wide") << 1200;
}

void TestBarCharts::rankingNamesFitWithFullTextKept()
{
    QFETCH(int, width);
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    QChartView *view = NewChartView(&window, QStringLiteral("DBChart3"));
    l->addWidget(view);
    window.resize(width, 300);
    const QStringList names{QStringLiteral("Vibrační deska Wacker Neuson BPU 2540"), QStringLiteral("Vrtačka"),
                            QStringLiteral("Lešení pojízdné hliníkové 6 m s podlahami"), QStringLiteral("Vrtačka")};
    ShowRanking(view, names, {9, 7, 3, 1}, Qt::blue, QStringLiteral("Nejvíce půjčované"), QStringLiteral("Počet"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList shown = ChartCategoryLabels(view);
    QCOMPARE(shown.size(), names.size());
    // The first name is on top: the axis runs upwards.
    const QStringList full = ChartFullLabels(view);
    QCOMPARE(full.last(), names.first());
    const QFontMetrics fm(axisFont(view));
    // Labels may take 36 percent of the view, 172 pixels of 480 for example, but the limit never
    // drops below 60, which counts for views narrower than 167. Blanks around a label are not
    // measured.
    for (const QString &label : shown)
        QVERIFY2(fm.horizontalAdvance(label.trimmed()) <= std::max(60, view->width() * 36 / 100), qPrintable(label));
    // The labels run from the bottom up: the first one shown is the last name, short enough to fit
    // whole, and the last one shown is the first name, which at the default size has to end in an
    // ellipsis.
    if (width >= 1200)
        QCOMPARE(shown.first().trimmed(), full.first());
    else
        QVERIFY(shown.last().endsWith(QChar(0x2026)));
    // Two goods of one name keep a bar each.
    QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
}

// One width for each form of the month names: whole, shortened and number. The january column is
// the first label expected, and full says whether that is the whole name.
void TestBarCharts::monthsFitTheirRoom_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("january");
    QTest::newRow("wide: full names") << 1400 << true << QStringLiteral("Leden");
    QTest::newRow("editor's tab: short names") << 560 << false << QStringLiteral("Led");
    QTest::newRow("beside the statistics table: numbers") << 250 << false << QStringLiteral("1");
}

void TestBarCharts::monthsFitTheirRoom()
{
    QFETCH(int, width);
    QFETCH(bool, full);
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    QChartView *view = NewChartView(&window, QStringLiteral("DBChart1"));
    l->addWidget(view);
    window.resize(width, 320);
    ShowMonths(view, czechMonths(), QList<double>(12, 1.0), QList<double>(12, 2.0), QStringLiteral("Kč"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList shown = ChartCategoryLabels(view);
    QCOMPARE(shown.size(), 12);
    QCOMPARE(ChartFullLabels(view), czechMonths());
    QCOMPARE(shown.first() == czechMonths().first(), full);
    QTEST(shown.first(), "january");
    // A name without room is replaced by a shorter form; one cut off with dots counts as a failure
    // at any width.
    for (const QString &m : shown)
        QVERIFY2(!m.contains(QChar(0x2026)) && !m.contains(QStringLiteral("...")), qPrintable(m));
}

void TestBarCharts::aChartKeepsItsLeastHeight()
{
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    QChartView *view = NewChartView(&window, QStringLiteral("DBChart1"));
    l->addWidget(view);
    // Asks for only 60 pixels, so the check below holds only if the chart's least height wins over
    // the size asked for.
    window.resize(600, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(view->height() >= kChartMinHeight);
}

// The QChart pointer tells what happened: the same one after a call means the chart was kept,
// another one that it was built anew. The old pointer is only compared, not followed, after a
// rebuild.
void TestBarCharts::anUnchangedRankingIsNotDrawnAgain()
{
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    QChartView *view = NewChartView(&window, QStringLiteral("DBChart1"));
    l->addWidget(view);
    window.resize(600, 300);
    window.show();
    const QStringList names{QStringLiteral("Novák"), QStringLiteral("Čáp")};
    ShowRanking(view, names, {9000, 500}, Qt::blue, QStringLiteral("Tržby"), QStringLiteral("Kč"));
    QChart *drawn = view->chart();
    // A commit that changed no bar: the same chart stays.
    ShowRanking(view, names, {9000, 500}, Qt::blue, QStringLiteral("Tržby"), QStringLiteral("Kč"));
    QCOMPARE(view->chart(), drawn);
    // A changed value, or a changed title, is drawn.
    ShowRanking(view, names, {9000, 501}, Qt::blue, QStringLiteral("Tržby"), QStringLiteral("Kč"));
    QVERIFY(view->chart() != drawn);
    // The values come back from the bottom bar up, the reverse of the order passed in: {9000, 501}
    // reads {501, 9000}.
    QCOMPARE(ChartSetValues(view, QStringLiteral("Series1")), (QList<double>{501, 9000}));
    // The same bars with new texts (a new language): the chart takes them.
    drawn = view->chart();
    ShowRanking(view, names, {9000, 501}, Qt::blue, QStringLiteral("Revenue"), QStringLiteral("CZK"));
    QCOMPARE(view->chart(), drawn);
    QCOMPARE(view->chart()->title(), QStringLiteral("Revenue"));
    QStringList axisTitles;
    for (QAbstractAxis *a : view->chart()->axes())
        axisTitles << a->titleText();
    QVERIFY2(axisTitles.contains(QStringLiteral("CZK")), qPrintable(axisTitles.join(u'|')));
    QCOMPARE(ChartSetValues(view, QStringLiteral("Series1")), (QList<double>{501, 9000}));
    QCOMPARE(ChartFullLabels(view), (QStringList{QStringLiteral("Čáp"), QStringLiteral("Novák")}));
}

void TestBarCharts::monthsTakeNewTextsAndNewFigures_data()
{
    QTest::addColumn<bool>("withOther");
    QTest::newRow("one year") << false;
    QTest::newRow("two years") << true;
}

void TestBarCharts::monthsTakeNewTextsAndNewFigures()
{
    QFETCH(bool, withOther);
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    QChartView *view = NewChartView(&window, QStringLiteral("DBChart1"));
    l->addWidget(view);
    window.resize(1400, 320);
    window.show();
    // January differs between the two years, 300 against 500, so series that changed places would
    // show.
    QList<double> mine(12, 0.0), other(12, 0.0);
    mine[0] = 300;
    other[0] = 500;
    // Without the other year the call gets std::nullopt, not a list of zeros, and Series1 is then
    // expected to be empty.
    auto otherOrNone = [&](const QList<double> &o) { return withOther ? std::optional<QList<double>>(o) : std::nullopt; };
    ShowMonths(view, czechMonths(), mine, otherOrNone(other), QStringLiteral("Kč"));
    auto valueAxisTitle = [view] {
        for (QAbstractAxis *a : view->chart()->axes())
            if (qobject_cast<QValueAxis *>(a))
                return a->titleText();
        return QString();
    };
    // The same figures in English.
    SetCurrentLanguage(QStringLiteral("english.ini"));
    QStringList english;
    for (int i = 1; i <= 12; ++i)
        english << Tr(QStringLiteral("Month"), QString::number(i));
    QCOMPARE(english.first(), QStringLiteral("January"));
    ShowMonths(view, english, mine, otherOrNone(other), QStringLiteral("CZK"));
    QCOMPARE(ChartFullLabels(view), english);
    QCOMPARE(ChartCategoryLabels(view).first(), QStringLiteral("January"));
    QCOMPARE(valueAxisTitle(), QStringLiteral("CZK"));
    QCOMPARE(ChartSetValues(view, QStringLiteral("Series2")), mine);
    QCOMPARE(ChartSetValues(view, QStringLiteral("Series1")), withOther ? other : QList<double>());
    // New figures are drawn, also where only the other year changed.
    if (withOther)
        other[1] = 70;
    else
        mine[1] = 70;
    ShowMonths(view, english, mine, otherOrNone(other), QStringLiteral("CZK"));
    QCOMPARE(ChartSetValues(view, QStringLiteral("Series2")), mine);
    QCOMPARE(ChartSetValues(view, QStringLiteral("Series1")), withOther ? other : QList<double>());
    QCOMPARE(ChartFullLabels(view), english);
    QCOMPARE(valueAxisTitle(), QStringLiteral("CZK"));
}

QTEST_MAIN(TestBarCharts)
#include "tst_barcharts.moc"
