// The planner on a real database: the free-goods bounds (the program's rule and
// the database's statement must agree), bars on the right goods and days, the
// double-click's editors, a commit of another copy moving a bar, the printout.
#include "app/program.h"
#include "app/zelmanto.h"
#include "base/clock.h"
#include "base/settings.h"
#include "lists/openers.h"
#include "planner/frm_planner.h"
#include "planner/frm_volnezbozi.h"
#include "tests/testdb.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

namespace {

// Monday 2 June 2025, 12:00 is "now" in every test.
const QDateTime kNow(QDate(2025, 6, 2), QTime(12, 0));

// All test times fall in June 2025, so a day and an hour are enough: at(4, 9, 59) is Wednesday 4
// June, 09:59.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 6, day), QTime(hour, minute));
}

// Inserts without committing; the tests call CommitWork once their rows are in. PUJCENI and
// REZERVACE stay 0 whatever rentals or reservations a test adds later.
void addGood(SqlExecutor &s, int id, const QString &name, int type = 1, int state = 1)
{
    s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, KOD1, ID_TYP, ID_STAV, PUJCENI, REZERVACE) VALUES (?, ?, ?, ?, ?, 0, 0)"),
           {id, name, QStringLiteral("K%1").arg(id), type, state});
}

// A RENT row does not name its goods directly: its fifteen ID_ZBOZI columns hold IDs of RENT_GOOD
// rows, and those carry the good. So the items go in first and their IDs are gathered for the RENT
// row. A rental made here takes at most fifteen goods.
void addRental(SqlExecutor &s, int id, const QList<int> &goods, const QDateTime &from, const QDateTime &to, bool lent,
               const QString &customer = QStringLiteral("Novák Jan"))
{
    QVariantList slotIds;
    for (int k = 0; k < 15; ++k) {
        if (k < goods.size()) {
            // With k below 15, id * 100 + k cannot collide between rentals. Rental 5 of goods 1
            // and 2 gets the items 500 and 501, and its other thirteen slots are 0.
            const int item = id * 100 + k;
            s.exec(QStringLiteral("INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA) VALUES (?, ?, 0, 0, 0, 0)"),
                   {item, goods[k]});
            slotIds << item;
        } else {
            slotIds << 0;
        }
    }
    // Bound by position, so the order must follow the statement's columns: the ID serves again as
    // EVID_CISLO, STAV_PUJC is 1 while lent and 0 once returned, and ID_ZAK is a literal 0 with no
    // parameter. Six values here and fifteen slots make the 21 placeholders.
    QVariantList params{id, id, lent ? 1 : 0, from, to, customer};
    params += slotIds;
    s.exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, PUJC_OD, PUJC_DO, ID_ZAK, ZAK_JMENO, "
                          "ID_ZBOZI1, ID_ZBOZI2, ID_ZBOZI3, ID_ZBOZI4, ID_ZBOZI5, ID_ZBOZI6, ID_ZBOZI7, ID_ZBOZI8, "
                          "ID_ZBOZI9, ID_ZBOZI10, ID_ZBOZI11, ID_ZBOZI12, ID_ZBOZI13, ID_ZBOZI14, ID_ZBOZI15) "
                          "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           params);
}

// Unlike a rental, a reservation holds a single good and names it by its own ID, with no item row
// between.
void addReservation(SqlExecutor &s, int id, int good, const QDateTime &from, const QDateTime &to,
                    const QString &owner = QStringLiteral("Dvořák"))
{
    s.exec(QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK, TEXT) VALUES (?, ?, ?, ?, ?, '')"),
           {id, good, from, to, owner});
}

// The arguments of the last call to an editor hook and the number of calls so far, so that a test
// can tell which editor opened and that the other one did not.
struct Recorded {
    QString mode;
    int id = 0, good = 0;
    QDateTime start;
    int calls = 0;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around each
// test and around each row of a _data function. The tests that read goods from a database build
// their own, so they don't depend on one another's rows; what they do share is the global clock,
// Settings and the hooks of Open(), which init and cleanup set and reset.
class TestPlanner : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void spans_data();
    void spans();
    void freeGoodsBounds_data();
    void freeGoodsBounds();
    void barsOnTheirGoodsAndDays();
    void crowdedLanes();
    void doubleClickOpensTheEditor();
    void otherCopysCommitMovesABar();
    void freeGoodsStartARental();
    void printsTheSpanLandscape();
    void openedFromTheMainWindow();
    void screenshots();
};

void TestPlanner::init()
{
    Clock::setFixed(kNow);
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
}

// Runs after a failed test too. QVERIFY and QCOMPARE return from the test at once, so a reset at
// the end of the test itself would be skipped.
void TestPlanner::cleanup()
{
    Clock::setFixed(QDateTime());
    Settings.Db.Connected = false;
    // The hooks the tests install capture local variables by reference. Left in place, they would
    // write into a stack frame that is gone as soon as another test opened an editor.
    Open().rentalEditor = nullptr;
    Open().reservationEditor = nullptr;
    Open().newRentalWithGoods = nullptr;
}

// The zoom travels as an int and is cast back to PlannerZoom in spans().
void TestPlanner::spans_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("days");
    QTest::newRow("day") << int(PlannerZoom::Day) << QDate(2025, 6, 4) << QDate(2025, 6, 4) << 1;
    // 8 June 2025 is a Sunday. Weeks begin on Monday, so it belongs to the week of 2 June and not
    // to the one starting the next day.
    QTest::newRow("week from a Sunday") << int(PlannerZoom::Week) << QDate(2025, 6, 8) << QDate(2025, 6, 2) << 7;
    QTest::newRow("February of a leap year") << int(PlannerZoom::Month) << QDate(2024, 2, 29) << QDate(2024, 2, 1) << 29;
    // November lies in the quarter of October to December: 31 + 30 + 31 = 92 days.
    QTest::newRow("quarter over a year's end") << int(PlannerZoom::Quarter) << QDate(2025, 11, 15) << QDate(2025, 10, 1) << 92;
}

void TestPlanner::spans()
{
    QFETCH(int, zoom);
    QFETCH(QDate, day);
    QFETCH(QDate, first);
    QFETCH(int, days);
    QCOMPARE(SpanStart(PlannerZoom(zoom), day), first);
    QCOMPARE(SpanDays(PlannerZoom(zoom), first), days);
    // A step forward and a step back must end on the same first day. Steps of a fixed number of
    // days would miss it: from 1 February 2024, 29 days lead to 1 March, but March's 31 days back
    // lead to 30 January.
    QCOMPARE(SpanStep(PlannerZoom(zoom), SpanStep(PlannerZoom(zoom), first, 1), -1), first);
}

// The period asked about: Wednesday 4 June 10:00 to Friday 6 June 10:00 ("now"
// is Monday 2 June 12:00). Good 1 carries the rental or reservation of the row.
void TestPlanner::freeGoodsBounds_data()
{
    QTest::addColumn<QString>("kind"); // "lent", "returned", "reserved"
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<int>("state");    // good 1's state
    QTest::addColumn<int>("askType");  // the type asked for (0: any)
    QTest::addColumn<bool>("free");

    // Both ends of the period count as taken: a rental ending at 10:00 on 4 June still blocks a
    // period that begins at that very minute. The next row, ending at 09:59, leaves the good free.
    QTest::newRow("rental ends when the period begins") << QStringLiteral("lent") << at(3, 8) << at(4, 10) << 1 << 0 << false;
    QTest::newRow("rental ends a minute before") << QStringLiteral("lent") << at(3, 8) << at(4, 9, 59) << 1 << 0 << true;
    // The same rule at the other end: a start at 10:00 on 6 June blocks, a start at 10:01 does
    // not.
    QTest::newRow("rental begins when the period ends") << QStringLiteral("lent") << at(6, 10) << at(8, 10) << 1 << 0 << false;
    QTest::newRow("rental begins a minute after") << QStringLiteral("lent") << at(6, 10, 1) << at(8, 10) << 1 << 0 << true;
    QTest::newRow("rental within the period") << QStringLiteral("lent") << at(4, 12) << at(5, 12) << 1 << 0 << false;
    QTest::newRow("period within a rental") << QStringLiteral("lent") << at(1, 8) << at(9, 8) << 1 << 0 << false;
    // Its times, 1 June 08:00 to 18:00, don't touch the period. But it ended before now (2 June
    // 12:00) and is still marked as lent, so the good is not back and can't be promised to anyone.
    QTest::newRow("overdue rental, its end long passed") << QStringLiteral("lent") << at(1, 8) << at(1, 18) << 1 << 0 << false;
    // Also out now, but due on 3 June at 18:00, which is still ahead. The planned return counts,
    // so the good is free from 4 June.
    QTest::newRow("rental out, back before the period") << QStringLiteral("lent") << at(1, 8) << at(3, 18) << 1 << 0 << true;
    // Its times cover the whole period, yet a returned rental blocks nothing.
    QTest::newRow("returned rental over the period") << QStringLiteral("returned") << at(4, 8) << at(6, 18) << 1 << 0 << true;
    QTest::newRow("reservation begins when the period ends") << QStringLiteral("reserved") << at(6, 10) << at(7, 10) << 1 << 0 << false;
    QTest::newRow("reservation ends when the period begins") << QStringLiteral("reserved") << at(3, 10) << at(4, 10) << 1 << 0 << false;
    QTest::newRow("reservation ends a minute before") << QStringLiteral("reserved") << at(3, 10) << at(4, 9, 59) << 1 << 0 << true;
    QTest::newRow("reservation overlaps the start") << QStringLiteral("reserved") << at(3, 10) << at(5, 10) << 1 << 0 << false;
    QTest::newRow("reservation within the period") << QStringLiteral("reserved") << at(4, 12) << at(4, 14) << 1 << 0 << false;
    QTest::newRow("period within a reservation") << QStringLiteral("reserved") << at(1, 0) << at(10, 0) << 1 << 0 << false;
    // Kind "none" inserts neither a rental nor a reservation, so the null times are not used. Good
    // 1 is in state 4, which the test's filter hides; that alone keeps it off the list.
    QTest::newRow("out of order, its state filtered off") << QStringLiteral("none") << QDateTime() << QDateTime() << 4 << 0 << false;
    // Good 1 is of type 1. Good 2 has the type asked for but is rented the whole time, so the list
    // is empty.
    QTest::newRow("another type asked for") << QStringLiteral("none") << QDateTime() << QDateTime() << 1 << 2 << false;
    QTest::newRow("nothing on it") << QStringLiteral("none") << QDateTime() << QDateTime() << 1 << 0 << true;
}

// Each row is asked twice, once of FreeGoods over bars in memory and once of ReadFreeGoods by a
// statement. Both must give the same expected list, so a change to the rule in one has to be made
// in the other as well.
void TestPlanner::freeGoodsBounds()
{
    QFETCH(QString, kind);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(int, state);
    QFETCH(int, askType);
    QFETCH(bool, free);

    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    addGood(s, 1, QStringLiteral("Lešení A"), 1, state);
    addGood(s, 2, QStringLiteral("Lešení B"), 2);
    // Good 2 is busy the whole time: never listed.
    addRental(s, 9, {2}, at(1, 0), at(20, 0), true);
    if (kind == QLatin1String("lent") || kind == QLatin1String("returned"))
        addRental(s, 1, {1}, from, to, kind == QLatin1String("lent"));
    else if (kind == QLatin1String("reserved"))
        addReservation(s, 1, 1, from, to);
    m.main.CommitWork();

    const Minutes a = ToMinutes(at(4, 10)), b = ToMinutes(at(6, 10)), now = ToMinutes(kNow);
    PlannerFilter filter;
    filter.hiddenStates = {4};
    const QList<PlannerGood> goods = ReadPlannerGoods(s);
    // The filter takes no part in reading the goods: a good in hidden state 4 is still read, and
    // both free-goods functions get the filter separately.
    QCOMPARE(goods.size(), 2);
    // The program's rule over the bars it shows, and the database's statement.
    QList<PlannerBar> bars = ReadPlannerRentals(s, a - 30 * MinutesPerDay, b + 30 * MinutesPerDay);
    // The bars are read from 30 days before the period to 30 days after it, 5 May to 6 July, which
    // holds the times of every row above, the overdue rental included. FreeGoods can judge only by
    // the bars it is given.
    bars += ReadPlannerReservations(s, a - 30 * MinutesPerDay, b + 30 * MinutesPerDay);
    // Both functions answer with indices into goods, not with IDs. Translating them keeps the
    // comparison independent of the order in which the goods were read.
    auto ids = [&goods](const QList<int> &indices) {
        QList<int> out;
        for (int i : indices)
            out << goods[i].id;
        return out;
    };
    const QList<int> expected = free ? QList<int>{1} : QList<int>{};
    QCOMPARE(ids(FreeGoods(goods, filter, askType, bars, a, b, now)), expected);
    QCOMPARE(ids(ReadFreeGoods(s, goods, filter, askType, a, b, now)), expected);
}

void TestPlanner::barsOnTheirGoodsAndDays()
{
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    addGood(s, 1, QStringLiteral("Bagr"), 2);
    addGood(s, 2, QStringLiteral("Vrtačka"), 1);
    addGood(s, 3, QStringLiteral("Míchačka"), 2);
    // Rental of goods 1 and 2 from Tuesday to Thursday; reservation of good 3 on Saturday.
    addRental(s, 5, {1, 2}, at(3, 9), at(5, 17), true, QStringLiteral("Procházka Petr"));
    addReservation(s, 7, 3, at(7, 8), at(7, 20), QStringLiteral("Kučera"));
    m.main.CommitWork();

    Tfrm_planner planner;
    planner.resize(1100, 500);
    planner.show();
    // pointOf and hitAt work in viewport coordinates, so the window must be laid out at its real
    // size before they are asked.
    QVERIFY(QTest::qWaitForWindowExposed(&planner));
    planner.setSpan(PlannerZoom::Week, kNow.date());
    PlannerView *view = planner.gridPlanner;
    QCOMPARE(view->content().first, QDate(2025, 6, 2));
    // Headings: "Nářadí" before "Stavební stroje" with its two goods.
    QCOMPARE(int(view->content().rows().size()), 5);
    QVERIFY(view->content().rows()[0].heading);

    // Goes from a good and a day to a point and back to a bar, as a mouse would. pointOf takes the
    // middle of the day, so the bar found is the one covering noon. The pointer leads into the
    // content's own list and holds only until the bars change.
    auto barAt = [view](int good, int day) {
        const PlannerView::Hit hit = view->hitAt(view->pointOf(good, QDate(2025, 6, day)));
        return hit.bar < 0 ? nullptr : &view->content().bars()[hit.bar];
    };
    // The rental runs from Tuesday 09:00 to Thursday 17:00, so noon of 3, 4 and 5 June lies inside
    // it and noon of 2, 6 and 7 June outside. Its two goods must each show a bar with the same
    // rental ID.
    for (int good : {1, 2}) {
        QVERIFY(!barAt(good, 2));
        for (int day : {3, 4, 5}) {
            const PlannerBar *bar = barAt(good, day);
            QVERIFY2(bar, qPrintable(QStringLiteral("good %1, day %2").arg(good).arg(day)));
            QCOMPARE(bar->kind, BarKind::Rental);
            QCOMPARE(bar->id, 5);
            QCOMPARE(bar->customer, QStringLiteral("Procházka Petr"));
        }
        QVERIFY(!barAt(good, 6));
        QVERIFY(!barAt(good, 7));
    }
    QVERIFY(!barAt(3, 6));
    const PlannerBar *reservation = barAt(3, 7);
    QVERIFY(reservation);
    QCOMPARE(reservation->kind, BarKind::Reservation);
    QCOMPARE(reservation->id, 7);
    QVERIFY(!barAt(3, 8 - 0));
    QVERIFY(view->barTooltip(*reservation).contains(QStringLiteral("Kučera")));
    // The search narrows the lines to one good under its heading.
    planner.editSearch->setText(QStringLiteral("vrt"));
    QCOMPARE(int(view->content().rows().size()), 2);
    // A row's good is an index into goods(), not a good's ID.
    QCOMPARE(view->content().goods()[view->content().rows()[1].good].id, 2);
}

// Overlapping bars of one good: each in the first lane free at its start; past
// the lanes a line shows, the rest is one strip (the union of their times).
void TestPlanner::crowdedLanes()
{
    // The content works without a widget or a database; lanes can be tested on it alone.
    PlannerContent c;
    c.now = ToMinutes(kNow);
    PlannerGood g;
    g.id = 1;
    c.setGoods({g});
    auto res = [](int id, const QDateTime &from, const QDateTime &to) {
        PlannerBar b;
        b.kind = BarKind::Reservation;
        b.id = id;
        b.goodId = 1;
        b.from = ToMinutes(from);
        b.to = ToMinutes(to);
        return b;
    };
    // Taken by start, the order is 1, 2, 3, 5, 4. The first three overlap and get lanes 0, 1 and
    // 2. Bar 5 starts on 3 June at 11:00 with all of them busy and opens lane 3. Bar 4 starts on 4
    // June at 10:00: lane 0 is taken until 5 June, but lane 1 has been free since 09:00, so it
    // goes there.
    c.setBars({res(1, at(3, 8), at(5, 8)), res(2, at(3, 9), at(4, 9)), res(3, at(3, 10), at(3, 20)),
               res(4, at(4, 10), at(6, 10)), res(5, at(3, 11), at(3, 12))});
    const PlannerContent::GoodBars *gb = c.barsOf(1);
    QVERIFY(gb);
    QList<int> lanes(5);
    // bars and lanes run in parallel, ordered by start. Sorting the lanes back by reservation ID
    // lets the expected list read in the order the bars were written above.
    for (size_t i = 0; i < gb->bars.size(); ++i)
        lanes[c.bars()[gb->bars[i]].id - 1] = gb->lanes[i];
    QCOMPARE(lanes, (QList<int>{0, 1, 2, 1, 3}));
    QCOMPARE(gb->laneCount, 4);
    // Four lanes are needed and MaxLanes is 3, so the last visible lane, 2, stands for lanes 2 and
    // 3 together. These hold bars 3 and 5. As 11:00 to 12:00 lies within 10:00 to 20:00, their
    // union is one strip.
    QCOMPARE(gb->crowdCount, 2);
    QCOMPARE(int(gb->crowd.size()), 1);
    QCOMPARE(gb->crowd[0].first, ToMinutes(at(3, 10)));
    QCOMPARE(gb->crowd[0].second, ToMinutes(at(3, 20)));
}

void TestPlanner::doubleClickOpensTheEditor()
{
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    addGood(s, 1, QStringLiteral("Bagr"));
    addGood(s, 2, QStringLiteral("Fréza"));
    // Rental 5 is already returned and rental 6 still lent. The double-click picks the mode by
    // that: EDIT_VRAC for the first, EDIT_VYPUJC for the second.
    addRental(s, 5, {1}, at(3, 9), at(4, 17), false);
    addRental(s, 6, {2}, at(2, 9), at(3, 17), true);
    addReservation(s, 7, 2, at(5, 8), at(6, 20));
    m.main.CommitWork();

    Recorded rental, reservation;
    Open().rentalEditor = [&](const QString &mode, int id) {
        // The new record is built in full, with the old count plus one, before it replaces the old
        // record.
        rental = Recorded{mode, id, 0, {}, rental.calls + 1};
    };
    Open().reservationEditor = [&](const QString &mode, int good, int id, const QDateTime &start) {
        reservation = Recorded{mode, id, good, start, reservation.calls + 1};
        return false;
    };
    Tfrm_planner planner;
    planner.resize(1100, 400);
    planner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&planner));
    planner.setSpan(PlannerZoom::Week, kNow.date());
    PlannerView *view = planner.gridPlanner;
    // The click lands at noon of the day, so the days used below must have their bar over noon: 4
    // June for rental 5 (until 17:00), 2 June for rental 6 (from 09:00), 6 June for reservation 7
    // (until 20:00).
    auto dclick = [view](int good, int day) {
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->pointOf(good, QDate(2025, 6, day)));
    };

    dclick(1, 4);
    QCOMPARE(rental.calls, 1);
    QCOMPARE(rental.mode, QStringLiteral("EDIT_VRAC"));
    QCOMPARE(rental.id, 5);
    dclick(2, 2);
    QCOMPARE(rental.calls, 2);
    QCOMPARE(rental.mode, QStringLiteral("EDIT_VYPUJC"));
    QCOMPARE(rental.id, 6);
    dclick(2, 6);
    QCOMPARE(reservation.calls, 1);
    QCOMPARE(reservation.mode, QStringLiteral("EDIT"));
    QCOMPARE(reservation.id, 7);
    QCOMPARE(reservation.good, 2);
    // An empty day: a new reservation of that good from that day.
    dclick(1, 7);
    // Still 2: an empty day must go to the reservation editor and leave the rental editor alone.
    QCOMPARE(rental.calls, 2);
    QCOMPARE(reservation.calls, 2);
    QCOMPARE(reservation.mode, QStringLiteral("INSERT"));
    QCOMPARE(reservation.good, 1);
    // Only the day is checked; the time of day the planner proposes is left open.
    QCOMPARE(reservation.start.date(), QDate(2025, 6, 7));
}

void TestPlanner::otherCopysCommitMovesABar()
{
    TestDatabase db;
    QVERIFY(db.ok());
    // Two sets of modules on one database file stand for two running copies of the program: b
    // writes, and a is the one that has to hear of it.
    TestModules a(db.dbPath()), b(db.dbPath());
    QVERIFY(a.connected && b.connected);
    SqlExecutor &s = b.zbozi->IBSQL1;
    addGood(s, 1, QStringLiteral("Bagr"));
    addGood(s, 2, QStringLiteral("Fréza"));
    addRental(s, 5, {1}, at(3, 9), at(4, 17), true);
    b.main.CommitWork();
    // Takes in b's first commit before the planner opens, so that what arrives later is the move
    // and the new reservation.
    a.main.ApplyJournal();

    Tfrm_planner planner;
    planner.resize(1100, 400);
    planner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&planner));
    planner.setSpan(PlannerZoom::Week, kNow.date());
    PlannerView *view = planner.gridPlanner;
    // Gives the bar's rental or reservation ID, or 0 for an empty day, so one comparison covers
    // both cases.
    auto barAt = [view](int good, int day) {
        const PlannerView::Hit hit = view->hitAt(view->pointOf(good, QDate(2025, 6, day)));
        return hit.bar < 0 ? 0 : view->content().bars()[hit.bar].id;
    };
    QCOMPARE(barAt(1, 3), 5);
    QCOMPARE(barAt(1, 6), 0);

    // What the program does on EVENT_DB: read the journal and patch.
    connect(&a.main, &TDataModule_main::databaseChanged, this, [&] { a.main.ApplyJournal(); });
    a.main.IBEvents1.registerEvents(a.main.IBDatabase1);
    // Keeps the event loop running for a while so that the registration can take effect before b
    // commits.
    QTest::qWait(200);
    // The other copy moves the rental two days on and reserves good 2.
    s.exec(QStringLiteral("UPDATE RENT SET PUJC_OD=?, PUJC_DO=? WHERE ID=5"), {at(5, 9), at(6, 17)});
    addReservation(s, 8, 2, at(3, 8), at(3, 18));
    QElapsedTimer clock;
    b.main.CommitWork();
    // Started after the commit has returned: what is measured is the way from the commit to the
    // bar on screen, not the writing itself.
    clock.start();
    // Waits longer than the one second allowed below, so an update that is merely slow fails with
    // its measured time and not with a bare timeout.
    QVERIFY(WaitFor([&] { return barAt(1, 6) == 5; }, 3000));
    QVERIFY2(clock.elapsed() <= 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(barAt(1, 3), 0);
    QCOMPARE(barAt(2, 3), 8);
    // No bar twice: the patched bars are those a fresh read gives.
    QCOMPARE(view->content().bars().size(), 2);
}

void TestPlanner::freeGoodsStartARental()
{
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    addGood(s, 1, QStringLiteral("Lešení 1"));
    addGood(s, 2, QStringLiteral("Lešení 2"));
    addGood(s, 3, QStringLiteral("Lešení 3"));
    // Lasts from 6 June 08:00 to 9 June 08:00 and so overlaps the period asked for, 6 June 12:00
    // to 9 June 10:00. Only goods 1 and 3 remain.
    addReservation(s, 1, 2, at(6, 8), at(9, 8));
    m.main.CommitWork();

    QList<int> chosen;
    QDateTime chosenFrom, chosenTo;
    Open().newRentalWithGoods = [&](const QList<int> &goods, const QDateTime &from, const QDateTime &to) {
        chosen = goods;
        chosenFrom = from;
        chosenTo = to;
    };
    Tfrm_planner planner;
    // The planner is not shown here; FormActivate alone has to load the goods that are handed to
    // the dialog.
    planner.FormActivate();
    Tfrm_volneZbozi dialog;
    dialog.prepare(planner.gridPlanner->content().goods(), PlannerFilter{}, at(6, 12), at(9, 10));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.btnHledat, Qt::LeftButton);
    QCOMPARE(dialog.listed(), (QList<int>{1, 3}));
    // The lower line is ticked first on purpose of the check below: the goods must come in the
    // order of the list, {1, 3}, not in the order of the clicks.
    dialog.gridFree->item(1, 0)->setCheckState(Qt::Checked);
    dialog.gridFree->item(0, 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(dialog.btnVypujcka, Qt::LeftButton);
    QCOMPARE(chosen, (QList<int>{1, 3}));
    QCOMPARE(chosenFrom, at(6, 12));
    QCOMPARE(chosenTo, at(9, 10));
}

void TestPlanner::printsTheSpanLandscape()
{
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    // The type 1 + i % 2 puts the odd goods into type 2 and the even ones into type 1, thirty
    // each, hence two headings. The padding to two digits makes the first name "Zboží 01".
    for (int i = 1; i <= 60; ++i)
        addGood(s, i, QStringLiteral("Zboží %1").arg(i, 2, 10, QLatin1Char('0')), 1 + i % 2);
    addRental(s, 5, {1}, at(3, 9), at(12, 17), true, QStringLiteral("Svoboda Karel"));
    m.main.CommitWork();
    Tfrm_planner planner;
    planner.FormActivate();
    planner.setSpan(PlannerZoom::Month, kNow.date());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("planner.pdf"));
    QVERIFY(planner.SavePdf(pdf));
    // Needs pdfinfo, and further down pdftotext, on the machine. Where a tool can't be started,
    // waitForFinished returns false and the test fails instead of skipping.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(20000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    // A4 landscape: 842 x 595 points; 60 goods and 2 headings take two pages.
    QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.0-9]* x 595"))), qPrintable(meta));
    // The word boundary keeps a count such as 20 from passing as 2.
    QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))), qPrintable(meta));
    QProcess text;
    // The last argument, a dash, sends the text to standard output, where it is read without a
    // second file.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(body.contains(QStringLiteral("01.06.2025 – 30.06.2025")), qPrintable(body.left(400)));
    QVERIFY(body.contains(QStringLiteral("Zboží 01")));
    // The first and the last good together show that the page break cut no end off the list.
    QVERIFY(body.contains(QStringLiteral("Zboží 60")));
    QVERIFY(body.contains(QStringLiteral("Svoboda")));
}

// The whole program: "Plánovač" in the Okna menu and on the toolbar, beside the
// invoice book, opens the planner on the shop's goods.
void TestPlanner::openedFromTheMainWindow()
{
    Clock::setFixed(QDateTime());
    TestDatabase db(true);
    QVERIFY(db.ok());
    ScriptedMessages msgs;
    // Starts from default settings, which also drops what init() set; RequireLogin has to be
    // switched off again, or the start would ask for a login.
    Settings = TSettings();
    Settings.UserSettings.RequireLogin = false;
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    QAction *menuItem = p.main->findChild<QAction *>(QStringLiteral("mnuWindowsPlanovac"));
    QAction *toolItem = p.main->findChild<QAction *>(QStringLiteral("btnPlanovac"));
    QVERIFY(menuItem && toolItem);
    QCOMPARE(menuItem->text(), QStringLiteral("Plánovač"));
    const QList<QAction *> menu = p.main->mnuWindows->actions();
    // The position counts as well as the presence: the entry must directly follow the invoice
    // book, here in the menu and below on the toolbar.
    QCOMPARE(menu.indexOf(menuItem), menu.indexOf(p.main->mnuWindowsKnihaFakt) + 1);
    const QList<QAction *> tools = p.main->ToolBarUp1->actions();
    QCOMPARE(tools.indexOf(toolItem), tools.indexOf(p.main->btnKnihaFaktur) + 1);
    QVERIFY(toolItem->isEnabled());
    auto *planner = p.main->findChild<Tfrm_planner *>();
    QVERIFY(planner);
    // The window already exists after the start but stays hidden, so the trigger must show this
    // one; the checks that follow use the same pointer.
    QVERIFY(!planner->isVisible());
    toolItem->trigger();
    QVERIFY(planner->isVisible());
    QVERIFY(p.main->mdiArea->activeSubWindow() && p.main->mdiArea->activeSubWindow()->widget() == planner);
    QVERIFY(planner->gridPlanner->content().goods().size() > 10);
    QCOMPARE(planner->windowTitle(), QStringLiteral("Plánovač"));
}

// The pictures of the README: the planner on the demo shop, a week and a month,
// in Czech, written into $KOLVEX_SCREENSHOT_DIR when it is set.
void TestPlanner::screenshots()
{
    const QString out = qEnvironmentVariable("KOLVEX_SCREENSHOT_DIR");
    // An ordinary test run has no directory set and skips here, before any database is built.
    if (out.isEmpty())
        QSKIP("KOLVEX_SCREENSHOT_DIR is not set");
    Clock::setFixed(QDateTime());
    TestDatabase db(true);
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    Tfrm_planner planner;
    planner.Jazyk();
    planner.resize(1180, 640);
    planner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&planner));
    // The combo is set by the enum's number, so its entries must stand in the order of
    // PlannerZoom.
    planner.comboZoom->setCurrentIndex(int(PlannerZoom::Week));
    planner.FormActivate();
    // Lets pending events, layout and painting among them, run before the picture is taken.
    QTest::qWait(50);
    QVERIFY(planner.grab().save(out + QStringLiteral("/planner-week.png")));
    planner.comboZoom->setCurrentIndex(int(PlannerZoom::Month));
    QTest::qWait(50);
    QVERIFY(planner.grab().save(out + QStringLiteral("/planner-month.png")));
    // The printout of the month, and the free goods of the coming week.
    QVERIFY(planner.SavePdf(out + QStringLiteral("/planner-month.pdf")));
    Tfrm_volneZbozi dialog;
    // Counted from the real date, not from kNow: the period runs from tomorrow at 08:00 over three
    // days.
    const QDateTime from(QDate::currentDate().addDays(1), QTime(8, 0));
    dialog.prepare(planner.gridPlanner->content().goods(), planner.gridPlanner->content().filter(), from, from.addDays(3));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.btnHledatClick();
    // The demo goods decide how many lines are found. With fewer than two, item() would return
    // null for a missing line, so nothing is ticked then.
    if (dialog.gridFree->rowCount() > 1) {
        dialog.gridFree->item(0, 0)->setCheckState(Qt::Checked);
        dialog.gridFree->item(1, 0)->setCheckState(Qt::Checked);
    }
    QTest::qWait(50);
    QVERIFY(dialog.grab().save(out + QStringLiteral("/planner-free-goods.png")));
}

// Supplies main() with an application object and runs the slots. As the Q_OBJECT class is declared
// in this .cpp, its generated .moc has to be included after it, or the class's meta-object would
// be missing at link time.
QTEST_MAIN(TestPlanner)
#include "tst_planner.moc"
