// The goods list and its filter panel: what the state and type boxes and the
// search let through, a box for every codebook entry, sorting by a title, the
// row colours, the earnings column, deleting (refused for a good in any rental,
// its reservations going with it), the charts, the inspection reminders and
// the news question, and the plugging into the main window.
#include "app/zelmanto.h"
#include "base/clock.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "lists/barcharts.h"
#include "goods/frm_good.h"
#include "goods/frm_goods.h"
#include "goods/install.h"
#include "goods/panel_zbozi.h"
#include "goods/tests/goodrows.h"
#include "lists/codebookfilters.h"
#include "lists/columnviews.h"
#include "lists/filterboxes.h"
#include "lists/openers.h"
#include "tests/testdb.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBox>
#include <QtTest>

namespace {

// Drives the goods list, its filter panel and the editor against a freshly filled test database,
// then checks the query, the grid model, the charts, the recorded questions and the tables. init()
// runs before each test; a test that needs extra rows or saved settings usually adds them first
// and then calls build(), which creates the windows and loads the list. m_msgs answers the dialogs
// from a script, so no test waits for a user. cleanup() puts the clock and the openers back. The
// clock stands part-way through a day, which is what makes the rounding of the reminder days
// visible.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));

// Takes the wording from the frmGoods section by its key, so the checks compare with the
// language's current text and survive a rewording.
QString fz(const char *key)
{
    return Tr(QStringLiteral("frmGoods"), QLatin1String(key));
}

// Midnight at the start of the day in local time. Against the fixed 10:00 such a moment is never a
// whole number of days away: 16 December is 14 hours ahead, 15 December is 10 hours past.
QDateTime at(int y, int m, int d)
{
    return QDate(y, m, d).startOfDay();
}

} // namespace

// QtTest calls the private slots in the order of their declaration, with init() and cleanup()
// around each data row, so no test may count on rows or windows left by another.
class TestGoodsList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filter_data();
    void filter();
    void everyStateAndTypeHasABox();
    void panelKeepsItsBoxesInTheSettings();
    void sortByTitle();
    void rowsInTheirColours();
    void earningsWithTwoDecimals();
    void deleteRefusedForAGoodInAnyRental_data();
    void deleteRefusedForAGoodInAnyRental();
    void deleteTakesTheReservations();
    void chartsFollowTheFilterUnlessTicked();
    void reminders_data();
    void reminders();
    void reminderYesOpensThatGood();
    void noReminderWhileTheEditorIsOpen();
    void newsQuestion();
    void installedInTheMainWindow();

private:
    // Gives the ids in the order the list has them, so a test either compares that order or sorts
    // the result first.
    QList<int> listedIds() const;
    void build();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tpanel_zbozi> m_panel;
    std::unique_ptr<Tfrm_goods> m_list;
    std::unique_ptr<Tfrm_good> m_editor;
    // Copied when the test object is built, before a slot has run, so it holds the openers as they
    // were before a test replaced them. cleanup() assigns it back.
    Openers m_openers = Open();
};

void TestGoodsList::init()
{
    // Settings is a global: starting from a default object drops what the previous test changed,
    // such as the rate names or the reminder days.
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    Settings.RemindControlsUse = true;
    Clock::setFixed(kNow);
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    // The modules connect to the file m_db has just made, so the database has to exist first and,
    // in cleanup(), has to go last.
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // One type and one state get a colour, and good 3 has both of them. That lets
    // rowsInTheirColours() see which of the two wins.
    sql.exec(QStringLiteral("UPDATE TYPE_GOOD SET BARVA='clRed' WHERE ID=2"));
    sql.exec(QStringLiteral("UPDATE STATE_GOOD SET BARVA='clLime' WHERE ID=3"));
    // Types 1–4 (2 red), states 1–4 (3 lime).
    goodrows::addGood(sql, 1, QStringLiteral("Vrtačka"), 1, 1, {{"VYDELANO", 1234.5}, {"POCET_PUJC", 4}});
    goodrows::addGood(sql, 2, QStringLiteral("Čerpadlo"), 2, 1, {{"VYDELANO", 9000.0}, {"POCET_PUJC", 1}});
    goodrows::addGood(sql, 3, QStringLiteral("Cirkulárka"), 2, 3, {{"VYDELANO", 10.0}, {"POCET_PUJC", 9}});
    goodrows::addGood(sql, 4, QStringLiteral("Aku vrtačka"), 3, 2, {{"VYDELANO", 500.0}, {"POCET_PUJC", 2}});
    // Added without earnings or a rental count, unlike goods 1 to 4. sortByTitle() relies on it
    // coming first when the counts rise.
    goodrows::addGood(sql, 5, QStringLiteral("Sleva 50% lešení"), 4, 4);
    // A good with id 0 stays in the table but must not reach the list, which is why the tests
    // expect 5 goods and not 6.
    goodrows::addGood(sql, 0, QStringLiteral("Nula"), 1, 1);
    // Committed so that the rows are there for the queries build() opens later.
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
}

// Wires the panel, the list and the editor by hand, in place of InstallGoods(). Call it after the
// test has prepared its rows and saved settings, because the queries are opened, the boxes loaded
// and the list filled in here.
void TestGoodsList::build()
{
    m_panel = std::make_unique<Tpanel_zbozi>();
    m_list = std::make_unique<Tfrm_goods>();
    m_editor = std::make_unique<Tfrm_good>();
    // The list is handed plain pointers; the test keeps the ownership of the panel and the editor,
    // so both must outlive the list.
    m_list->setFilterPanel(m_panel.get());
    m_list->setEditor(m_editor.get());
    // With this connection a click on a box or a new search text refills the list at once, so the
    // tests read the result without calling ViewGoods() themselves.
    connect(m_panel.get(), &Tpanel_zbozi::filterChanged, m_list.get(), &Tfrm_goods::ViewGoods);
    // The codebook queries are opened before LoadBoxes() makes boxes from their entries, and the
    // boxes are in place before ViewGoods() filters by them.
    m_m->openAll();
    m_panel->LoadBoxes();
    m_list->resize(900, 500);
    m_list->show();
    m_list->ViewGoods();
}

void TestGoodsList::cleanup()
{
    // The list goes first, as it points to the editor and the panel. The windows go before the
    // modules whose queries they show, and the modules before their database.
    m_list.reset();
    m_editor.reset();
    m_panel.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    // An empty time lets the clock run again.
    Clock::setFixed({});
    // Drops the lambdas a test put into the openers. Those of newsQuestion() refer to its local
    // counter, which is gone by now.
    Open() = m_openers;
}

QList<int> TestGoodsList::listedIds() const
{
    QList<int> ids;
    // Goes through the global module and not through m_m, so it also works in
    // installedInTheMainWindow(), where m_m has been reset and other modules are in use.
    Query *q = DataModule_zbozi->IBQZbozi;
    for (int r = 0; r < q->recordCount(); ++r)
        ids << int(q->asInt(r, QStringLiteral("ID")));
    return ids;
}

// The numbers are codebook ids and the ids of the goods from init(). With state 1 off, goods 1 and
// 2 drop out and 3, 4 and 5 stay; the last row shows that the search and the boxes must both let a
// good through: "vrt" finds 1 and 4, and state 2 off removes 4.
void TestGoodsList::filter_data()
{
    QTest::addColumn<QList<int>>("untickedStates");
    QTest::addColumn<QList<int>>("untickedTypes");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("everything") << QList<int>{} << QList<int>{} << "" << QList<int>{1, 2, 3, 4, 5};
    // With no box of a group ticked nothing is listed; it does not count as "no filter".
    QTest::newRow("every state off") << QList<int>{1, 2, 3, 4} << QList<int>{} << "" << QList<int>{};
    QTest::newRow("every type off") << QList<int>{} << QList<int>{1, 2, 3, 4} << "" << QList<int>{};
    QTest::newRow("state 1 off") << QList<int>{1} << QList<int>{} << "" << QList<int>{3, 4, 5};
    QTest::newRow("type 2 off") << QList<int>{} << QList<int>{2} << "" << QList<int>{1, 4, 5};
    QTest::newRow("vrtačka, any case") << QList<int>{} << QList<int>{} << "VRTAČKA" << QList<int>{1, 4};
    QTest::newRow("čerp finds Čerpadlo") << QList<int>{} << QList<int>{} << "čerp" << QList<int>{2};
    QTest::newRow("a % is a plain letter") << QList<int>{} << QList<int>{} << "50%" << QList<int>{5};
    QTest::newRow("search and a state") << QList<int>{2} << QList<int>{} << "vrt" << QList<int>{1};
}

void TestGoodsList::filter()
{
    QFETCH(QList<int>, untickedStates);
    QFETCH(QList<int>, untickedTypes);
    QFETCH(QString, search);
    QFETCH(QList<int>, ids);
    build();
    for (int k : untickedStates)
        m_panel->stateBoxes->box(k)->click();
    for (int k : untickedTypes)
        m_panel->typeBoxes->box(k)->click();
    m_panel->editSearchOrder->setText(search);
    QList<int> listed = listedIds();
    // The list comes in name order, while the expected ids are written in rising order.
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, ids);
    // The grid's model must agree with the query, or the window would show other rows than the
    // ones counted.
    QCOMPARE(m_list->gridGoods->model()->rowCount(), ids.size());
    // Ticking them all again brings the list back.
    for (int k : untickedStates)
        m_panel->stateBoxes->box(k)->click();
    for (int k : untickedTypes)
        m_panel->typeBoxes->box(k)->click();
    // A second click on the same box ticks it again, so with the search emptied too the filter is
    // back where it started.
    m_panel->editSearchOrder->clear();
    QCOMPARE(listedIds().size(), 5);
    QCOMPARE(m_list->StatusPanel0->text(), QStringLiteral(" Zboží celkem: 5"));
}

void TestGoodsList::everyStateAndTypeHasABox()
{
    build();
    // Four states come from the codebook of the test database, and the box for id 5 exists but is
    // hidden. The panel itself has not been shown, so isVisibleTo() is asked; isVisible() would be
    // false for each box.
    QCOMPARE(m_panel->stateBoxes->shownCount(), 4);
    QCOMPARE(m_panel->stateBoxes->box(3)->text(), QStringLiteral("Opotřebené"));
    QCOMPARE(m_panel->typeBoxes->box(2)->text(), QStringLiteral("Stavební stroje"));
    QVERIFY(!m_panel->stateBoxes->box(5)->isVisibleTo(m_panel.get()));
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // Ids 5 to 14 bring the types to 14, and ids 5 to 11 the states to 11. Good 5 then moves to
    // the last of each, so that the boxes with the highest ids have something to filter.
    for (int id = 5; id <= 14; ++id)
        sql.exec(QStringLiteral("INSERT INTO TYPE_GOOD (ID, TYP, BARVA) VALUES (?, ?, '-')"), {id, QStringLiteral("Typ %1").arg(id)});
    for (int id = 5; id <= 11; ++id)
        sql.exec(QStringLiteral("INSERT INTO STATE_GOOD (ID, STAV, BARVA) VALUES (?, ?, '-')"), {id, QStringLiteral("Stav %1").arg(id)});
    sql.exec(QStringLiteral("UPDATE GOODS SET ID_TYP=14, ID_STAV=11 WHERE ID=5"));
    m_m->main.CommitWork();
    // The new entries are picked up in steps: reopen the queries, reload the filters, rebuild the
    // boxes and only then list the goods again.
    m_m->openAll();
    LoadGoodsTypeStateFilters(); // the panel is not registered in this test
    m_panel->LoadBoxes();
    QCOMPARE(m_panel->stateBoxes->shownCount(), 11);
    QCOMPARE(m_panel->typeBoxes->shownCount(), 14);
    QCOMPARE(m_panel->typeBoxes->box(14)->text(), QStringLiteral("Typ 14"));
    m_list->ViewGoods();
    QVERIFY(listedIds().contains(5));
    // The 14th type's box filters like the others.
    m_panel->typeBoxes->box(14)->click();
    QVERIFY(!listedIds().contains(5));
    // Type 14 is ticked again first, so that good 5 can be missing afterwards only because of its
    // state.
    m_panel->typeBoxes->box(14)->click();
    m_panel->stateBoxes->box(11)->click();
    QVERIFY(!listedIds().contains(5));
}

void TestGoodsList::panelKeepsItsBoxesInTheSettings()
{
    {
        // The file is saved, and this object gone, before build() creates the panel that reads it.
        // State 2 and type 3 both belong to good 4, so it alone is missing from the list.
        IniFile ini(SettingsFilePath());
        ini.writeString(QStringLiteral("panelGoods"), QStringLiteral("checkZboziStav2"), QStringLiteral("False"));
        ini.writeString(QStringLiteral("panelGoods"), QStringLiteral("checkZboziTyp3"), QStringLiteral("False"));
        QVERIFY(ini.save());
    }
    build();
    QVERIFY(!m_panel->stateBoxes->box(2)->isChecked());
    QVERIFY(!m_panel->typeBoxes->box(3)->isChecked());
    QList<int> listed = listedIds();
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, (QList<int>{1, 2, 3, 5}));
    // Ticks state 2 and unticks state 4, so WriteLayout() has one value to turn to True, one to
    // turn to False and one, type 3, to carry over unchanged.
    m_panel->stateBoxes->box(2)->click();
    m_panel->stateBoxes->box(4)->click();
    IniFile ini(SettingsFilePath());
    // Writes into the object in memory, and the checks read the same object, so no save is needed.
    m_panel->WriteLayout(ini);
    QCOMPARE(ini.readString(QStringLiteral("panelGoods"), QStringLiteral("checkZboziStav2")), QStringLiteral("True"));
    QCOMPARE(ini.readString(QStringLiteral("panelGoods"), QStringLiteral("checkZboziStav4")), QStringLiteral("False"));
    QCOMPARE(ini.readString(QStringLiteral("panelGoods"), QStringLiteral("checkZboziTyp3")), QStringLiteral("False"));
    QVERIFY(ini.contains(QStringLiteral("panelGoods"), QStringLiteral("Visible")));
    QCOMPARE(m_panel->navPanel->count(), 2);
    QCOMPARE(m_panel->navPanel->itemText(0), QStringLiteral("1: Stavy zboží"));
}

void TestGoodsList::sortByTitle()
{
    build();
    // By name (Czech order: C before Č) at first.
    QCOMPARE(listedIds(), (QList<int>{4, 3, 2, 5, 1}));
    // The first click on a title sorts upwards and the second turns the order round: good 5
    // without a count leads at first, then good 3 with its 9 rentals.
    m_list->gridGoodsTitleClick(QStringLiteral("POCET_PUJC"));
    QCOMPARE(listedIds().first(), 5);
    m_list->gridGoodsTitleClick(QStringLiteral("POCET_PUJC"));
    QCOMPARE(listedIds().first(), 3);
    // Sorts by the state's text and not by its id.
    m_list->gridGoodsTitleClick(QStringLiteral("STAV"));
    QCOMPARE(listedIds().last(), 5); // "V opravě"
}

void TestGoodsList::rowsInTheirColours()
{
    build();
    ListColumnsModel *model = m_list->gridGoods->columnsModel();
    Query *q = DataModule_zbozi->IBQZbozi;
    // Looks the row up by id, because its place depends on the sorting, and returns the background
    // of the name cell. An invalid colour means the cell has none, or that the good is not listed.
    auto colourOf = [&](int id) {
        for (int r = 0; r < q->recordCount(); ++r)
            if (q->asInt(r, QStringLiteral("ID")) == id)
                return model->data(model->index(r, model->columnOf(QStringLiteral("NAZEV"))), Qt::BackgroundRole).value<QColor>();
        return QColor();
    };
    QCOMPARE(colourOf(2), QColor(Qt::red));  // type colour
    QCOMPARE(colourOf(3), QColor(Qt::green)); // state over type
    QVERIFY(!colourOf(1).isValid());
    // The icon column is not coloured.
    QVERIFY(!model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>().isValid());
}

void TestGoodsList::earningsWithTwoDecimals()
{
    build();
    ListColumnsModel *model = m_list->gridGoods->columnsModel();
    Query *q = DataModule_zbozi->IBQZbozi;
    // Stays -1 when good 1 is not listed; the index is then invalid, its text empty, and the
    // comparison fails.
    int row = -1;
    for (int r = 0; r < q->recordCount(); ++r)
        if (q->asInt(r, QStringLiteral("ID")) == 1)
            row = r;
    // The expected text is made with the same default locale, so the decimal sign and the grouping
    // may differ between machines.
    QCOMPARE(model->data(model->index(row, model->columnOf(QStringLiteral("VYDELANO")))).toString(),
             QLocale().toString(1234.5, 'f', 2));
    QCOMPARE(model->headerData(model->columnOf(QStringLiteral("VYDELANO")), Qt::Horizontal).toString(),
             QStringLiteral("Vyděláno (Kč)"));
    // The price titles take the rates' names.
    Settings.CenSazba.Sazba2 = QStringLiteral("Víkend");
    // Jazyk() builds the titles anew, which is when a changed rate name gets into them. Rate 1 has
    // no name here, so CENA1 keeps its general title.
    m_list->Jazyk();
    QCOMPARE(model->headerData(model->columnOf(QStringLiteral("CENA2")), Qt::Horizontal).toString(),
             QStringLiteral("Víkend Kč"));
    QCOMPARE(model->headerData(model->columnOf(QStringLiteral("CENA1")), Qt::Horizontal).toString(),
             QStringLiteral("Cena 1 (Kč)"));
}

// The slot is counted from 0, so 3 is the fourth good of a rental. A returned rental blocks the
// deletion as much as a running one.
void TestGoodsList::deleteRefusedForAGoodInAnyRental_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("slot");
    QTest::newRow("out now, slot 1") << 1 << 0;
    QTest::newRow("returned, slot 1") << 0 << 0;
    QTest::newRow("returned, slot 4") << 0 << 3;
}

void TestGoodsList::deleteRefusedForAGoodInAnyRental()
{
    QFETCH(int, state);
    QFETCH(int, slot);
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // Good 2 fills the slots not under test, so good 1 is in the rental through the chosen slot
    // alone.
    QList<int> goods{2, 2, 2, 2};
    goods[slot] = 1;
    rows::addRental(sql, 1, 1, 0, state, at(2026, 1, 1), at(2026, 1, 2), 100, goods);
    m_m->main.CommitWork();
    build();
    // The menu command deletes the current row of the query, so the good has to be found first.
    QVERIFY(DataModule_zbozi->IBQZbozi->locate(QStringLiteral("ID"), 1));
    m_list->mnuGoodsDel->trigger();
    QCOMPARE(m_msgs->infos, QStringList{fz("STR_NODEL1")});
    // The refusal comes before the question whether to delete, so the user is not asked in vain.
    QVERIFY(m_msgs->questions.isEmpty());
    QCOMPARE(goodrows::count(sql, QStringLiteral("SELECT COUNT(*) FROM GOODS WHERE ID=1")), 1);
}

void TestGoodsList::deleteTakesTheReservations()
{
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    goodrows::addReservation(sql, 1, 4, at(2027, 1, 1), at(2027, 1, 2), QStringLiteral("A"));
    goodrows::addReservation(sql, 2, 4, at(2027, 2, 1), at(2027, 2, 2), QStringLiteral("B"));
    // Belongs to good 1 and must survive; it is the single row counted in RESERVE at the end.
    goodrows::addReservation(sql, 3, 1, at(2027, 2, 1), at(2027, 2, 2), QStringLiteral("C"));
    // A reservation the counter does not know of goes too.
    sql.exec(QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK) VALUES (4, 4, ?, ?, 'D')"),
             {at(2027, 3, 1), at(2027, 3, 2)});
    m_m->main.CommitWork();
    build();
    QVERIFY(DataModule_zbozi->IBQZbozi->locate(QStringLiteral("ID"), 4));
    // The first answer is No and must leave the good alone. The current row stays on it, so the
    // second try needs no new locate().
    m_msgs->answers = {false};
    m_list->mnuGoodsDel->trigger();
    QCOMPARE(goodrows::count(sql, QStringLiteral("SELECT COUNT(*) FROM GOODS WHERE ID=4")), 1);
    m_msgs->answers = {true};
    m_list->mnuGoodsDel->trigger();
    QCOMPARE(m_msgs->questions, (QStringList{fz("STR_DEL_ZBOZI_TEXT"), fz("STR_DEL_ZBOZI_TEXT")}));
    QCOMPARE(goodrows::count(sql, QStringLiteral("SELECT COUNT(*) FROM GOODS WHERE ID=4")), 0);
    QCOMPARE(goodrows::count(sql, QStringLiteral("SELECT COUNT(*) FROM RESERVE WHERE ID_ZBOZI=4")), 0);
    QCOMPARE(goodrows::count(sql, QStringLiteral("SELECT COUNT(*) FROM RESERVE")), 1);
    QVERIFY(!listedIds().contains(4));
}

void TestGoodsList::chartsFollowTheFilterUnlessTicked()
{
    build();
    // The charts are on the second page, and its menu item must be ticked along with it.
    m_list->pageZbozi->setCurrentIndex(1);
    QVERIFY(m_list->mnuZalozka2->isChecked());
    auto values = [](QChartView *v) { return ChartSetValues(v, QStringLiteral("Series1")); };
    // Horizontal bars: the highest is the last value (drawn on top).
    QCOMPARE(values(m_list->DBChart3).last(), 9000.0);
    QCOMPARE(values(m_list->DBChart4).last(), 9.0);
    // Type 2 covers goods 2 and 3, which hold both maxima. Without them good 1 leads both charts
    // with 1234.5 and 4.
    m_panel->typeBoxes->box(2)->click();
    QCOMPARE(values(m_list->DBChart3).last(), 1234.5);
    QCOMPARE(values(m_list->DBChart4).last(), 4.0);
    // Once ticked, the charts take in all 5 goods again although the type 2 box is still off.
    m_list->checkFiltrGraf->click();
    QCOMPARE(values(m_list->DBChart3).last(), 9000.0);
    QCOMPARE(values(m_list->DBChart4).size(), 5);
}

void TestGoodsList::reminders_data()
{
    QTest::addColumn<QDateTime>("kontrola1");
    QTest::addColumn<QDateTime>("kontrola2");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("use");
    QTest::addColumn<QStringList>("questions");
    const QString coming = fz("STR_KONTROLA_TEXT"), expired = fz("STR_KONTROLA_EXP_TEXT");
    // The days in the Czech plural forms: "1 den", "4 dny", "5 dní".
    auto c = [&](int n, int d) {
        const QString word = d == 1 ? QStringLiteral("den") : d <= 4 ? QStringLiteral("dny") : QStringLiteral("dní");
        return FormatText(coming, {QString::number(n), QStringLiteral("Vrtačka"), QStringLiteral("%1 ").arg(d) + word});
    };
    auto e = [&](int n) { return FormatText(expired, {QStringLiteral("Vrtačka"), QString::number(n)}); };
    QTest::newRow("tomorrow: one day") << at(2026, 12, 16) << QDateTime() << 14 << true << QStringList{c(1, 1)};
    QTest::newRow("in three days and a bit: four") << at(2026, 12, 19) << QDateTime() << 14 << true << QStringList{c(1, 4)};
    QTest::newRow("beyond the lead time") << at(2026, 12, 30) << QDateTime() << 14 << true << QStringList{};
    QTest::newRow("within a longer lead time") << at(2026, 12, 30) << QDateTime() << 30 << true << QStringList{c(1, 15)};
    QTest::newRow("expired this morning") << at(2026, 12, 15) << QDateTime() << 14 << true << QStringList{e(1)};
    // Both inspections of one good are judged separately, the first one asked about first. An
    // expired one is reported however old it is.
    QTest::newRow("second inspection expired, first coming")
        << at(2026, 12, 20) << at(2020, 1, 1) << 14 << true << QStringList{c(1, 5), e(2)};
    QTest::newRow("switched off") << at(2026, 12, 16) << at(2020, 1, 1) << 14 << false << QStringList{};
}

void TestGoodsList::reminders()
{
    QFETCH(QDateTime, kontrola1);
    QFETCH(QDateTime, kontrola2);
    QFETCH(int, days);
    QFETCH(bool, use);
    QFETCH(QStringList, questions);
    Settings.RemindControls = days;
    Settings.RemindControlsUse = use;
    // An invalid second date is stored as NULL, meaning that no second inspection is planned.
    m_m->zbozi->IBSQL1.exec(QStringLiteral("UPDATE GOODS SET KONTROLA1=?, KONTROLA2=? WHERE ID=1"),
                             {kontrola1, kontrola2.isValid() ? QVariant(kontrola2) : QVariant()});
    m_m->main.CommitWork();
    build();
    // No to each question, so the editor does not open.
    m_msgs->defaultAnswer = false;
    m_list->TimerKontroly->start();
    QVERIFY(m_list->TimerKontroly->isActive());
    QCOMPARE(m_list->TimerKontroly->interval(), 7000);
    // The slot is called directly to save the wait of 7 seconds. It must stop the timer itself, or
    // the questions would return at each interval.
    m_list->TimerKontrolyTimer();
    QVERIFY(!m_list->TimerKontroly->isActive());
    QCOMPARE(m_msgs->questions, questions);
}

void TestGoodsList::reminderYesOpensThatGood()
{
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    sql.exec(QStringLiteral("UPDATE GOODS SET KONTROLA1=? WHERE ID IN (3, 4)"), {at(2026, 1, 1)});
    m_m->main.CommitWork();
    build();
    // The current row is put on a good that has no reminder, so opening the current row by mistake
    // would show up in the check.
    QVERIFY(DataModule_zbozi->IBQZbozi->locate(QStringLiteral("ID"), 1));
    QList<QPair<QString, int>> opened;
    // Stands in for running the dialog: it notes which good the editor holds and closes it as
    // cancelled.
    m_msgs->onModal = [&](QDialog *d) {
        auto *e = qobject_cast<Tfrm_good *>(d);
        if (e)
            opened << qMakePair(e->editNazev->text(), e->RecordId);
        return int(QDialog::Rejected);
    };
    // Good 3 is asked about first and refused, then good 4 is accepted, although the list shows 4
    // above 3. Only good 4 may open.
    m_msgs->answers = {false, true};
    m_list->Kontroly();
    QCOMPARE(m_msgs->questions.size(), 2);
    QCOMPARE(opened, (QList<QPair<QString, int>>{{QStringLiteral("Aku vrtačka"), 4}}));
    QCOMPARE(m_editor->Mode, QStringLiteral("EDIT"));
}

void TestGoodsList::noReminderWhileTheEditorIsOpen()
{
    m_m->zbozi->IBSQL1.exec(QStringLiteral("UPDATE GOODS SET KONTROLA1=? WHERE ID=2"), {at(2026, 1, 1)});
    m_m->main.CommitWork();
    build();
    // The editor is shown with another good than the one due, so it is the open window that holds
    // the reminder back. Once hidden, the same call asks.
    m_editor->Mode = QStringLiteral("SHOW_ZVYPUJCEK");
    m_editor->RecordId = 1;
    m_editor->show();
    m_list->Kontroly();
    QVERIFY(m_msgs->questions.isEmpty());
    m_editor->hide();
    m_list->Kontroly();
    QCOMPARE(m_msgs->questions.size(), 1);
}

void TestGoodsList::newsQuestion()
{
    build();
    int shown = 0;
    // With no function set there is nobody to ask for the number of messages, and the question is
    // left out.
    Open().unreadMessages = {};
    Open().showMessages = [&] { ++shown; };
    m_list->TimerKontrolyTimer();
    QVERIFY(m_msgs->questions.isEmpty());
    Open().unreadMessages = [] { return 3; };
    // The first run is refused and must not open the messages; the second is accepted and opens
    // them once.
    m_msgs->answers = {false, true};
    m_list->TimerKontrolyTimer();
    QCOMPARE(shown, 0);
    m_list->TimerKontrolyTimer();
    QCOMPARE(shown, 1);
    QCOMPARE(m_msgs->questions.last(), FormatText(fz("STR_NEW_MSG_TEXT"), {QStringLiteral("3")}));
}

void TestGoodsList::installedInTheMainWindow()
{
    // The program's own modules, as the start-up creates them.
    m_m.reset();
    TDataModule_main dm;
    // No pause between attempts to connect, so a failure shows at once.
    dm.retryPauseMs = 0;
    TDataModule_vypujcka vypujcka(dm);
    TDataModule_zbozi zbozi(dm);
    TDataModule_faktura faktura(dm);
    TDataModule_zakaznik zakaznik(dm);
    TDataModule_user user(dm);
    // Declared after the modules so that it is destroyed before them, and dm, which the others
    // refer to, goes last.
    TZelmanto main(false);
    Settings.Db.Typ = QStringLiteral("LocalOther");
    Settings.Db.Cesta = m_db->dbPath();
    InstallGoods(main);
    QVERIFY(frm_goods && frm_good && panel_zbozi);
    QCOMPARE(main.mdiArea->subWindowList().size(), 1);
    // Adding a good is not possible until ConnectOpenDB() has opened the database; the same action
    // is enabled below.
    QVERIFY(!frm_goods->mnuGoodsNew->isEnabled());
    main.ConnectOpenDB();
    QVERIFY(Settings.Db.Connected);
    QVERIFY(frm_goods->mnuGoodsNew->isEnabled());
    Settings.UserSettings.RequireLogin = false;
    // The view was rebuilt and the boxes loaded when the database opened.
    QCOMPARE(listedIds().size(), 5);
    QCOMPARE(panel_zbozi->stateBoxes->shownCount(), 4);

    // The toolbar's "Přidat nové zboží" opens the editor for a new good.
    QString mode;
    m_msgs->onModal = [&](QDialog *d) {
        if (auto *e = qobject_cast<Tfrm_good *>(d))
            mode = e->Mode;
        return int(QDialog::Rejected);
    };
    main.command(QStringLiteral("btnNoveZbozi"))->trigger();
    // Nothing may have been reported or asked since the start, including while connecting; the
    // texts are printed if it was.
    QVERIFY2(m_msgs->all().isEmpty(), qPrintable(m_msgs->all().join(u'|')));
    QCOMPARE(mode, QStringLiteral("INSERT"));
    // Other windows show a good through the opener.
    QVERIFY(Open().goodEditor);
    // The id is passed with the mode. In this mode the good can be viewed, but the save button is
    // disabled.
    Open().goodEditor(QStringLiteral("SHOW_ZVYPUJCEK"), 2);
    QCOMPARE(mode, QStringLiteral("SHOW_ZVYPUJCEK"));
    QCOMPARE(frm_good->editNazev->text(), QStringLiteral("Čerpadlo"));
    QVERIFY(!frm_good->btnSave->isEnabled());

    // The panel's menu item shows and closes it; closing unticks it.
    QAction *item = main.command(QStringLiteral("mnuWindowsViewGoods"));
    // trigger() flips a checkable action, so it starts from a known unticked state.
    item->setChecked(false);
    item->trigger();
    QVERIFY(panel_zbozi->isVisible());
    QVERIFY(item->isChecked());
    panel_zbozi->close();
    QVERIFY(!item->isChecked());

    // The column choices of the settings apply at once and are written at the end.
    Settings.GoodsColumn.View[3] = QStringLiteral("False");
    ApplyColumnView(QStringLiteral("Goods"));
    QVERIFY(frm_goods->gridGoods->isColumnHidden(3));
    QVERIFY(SaveSettings());
    // Opened after SaveSettings(), so it reads what was really written to the file.
    const IniFile ini(SettingsFilePath());
    QCOMPARE(ini.readString(QStringLiteral("GoodsColumnView"), QStringLiteral("Nazev")), QStringLiteral("False"));
    QCOMPARE(ini.readString(QStringLiteral("GoodsColumnView"), QStringLiteral("Stav")), QStringLiteral("True"));

    QVERIFY(main.enableInspectionTimer);
    // The main window starts the reminders through this function, which InstallGoods() has to set.
    // The timer is stopped again before it can fire into the end of the test.
    main.enableInspectionTimer();
    QVERIFY(frm_goods->TimerKontroly->isActive());
    frm_goods->TimerKontroly->stop();
}

QTEST_MAIN(TestGoodsList)
#include "tst_goodslist.moc"
