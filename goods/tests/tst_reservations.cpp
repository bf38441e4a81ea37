// Reservations: the checks of a new or changed reservation (against the good's
// current rental with closed bounds, against its other reservations with strict
// bounds and containment, an edited reservation against itself), the reservation
// editor writing the row and the good's counter in one go, deleting from the
// goods editor, and the calendar's items.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "goods/frm_good.h"
#include "goods/frm_rezerv.h"
#include "goods/goodscalendar.h"
#include "goods/tests/goodrows.h"
#include "tests/testdb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

// Lets addColumn and QFETCH carry the enum through Qt's metatype system, as check() does with its
// "problem" column.
Q_DECLARE_METATYPE(ReservationProblem)

namespace {

// The 42 seconds are there to be dropped: the reservation editor is expected to propose 10:30. The
// date lies in the month before the January test rows, so the month the calendar opens on can be
// told from the month of its items.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 30, 42));

// A moment in January 2027, midnight unless a time is given: day(12, 18, 1) is the 12th at 18:01,
// while day(14) is the very start of the 14th and not the whole day.
QDateTime day(int d, int h = 0, int m = 0)
{
    return QDateTime(QDate(2027, 1, d), QTime(h, m));
}

QString fr(const char *key)
{
    return Tr(QStringLiteral("frmRezervation"), QLatin1String(key));
}

} // namespace

// Every test, and every row of a data-driven one, runs between its own init() and cleanup(), so
// each starts from the same two goods and two reservations and may change them freely.
class TestReservations : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void check_data();
    void check();
    void insertRaisesTheCounter();
    void refusalsLeaveTheWindowOpen_data();
    void refusalsLeaveTheWindowOpen();
    void editingKeepsTheCounterAndDoesNotClashWithItself();
    void deleteLowersTheCounter();
    void newReservationDefaultsAndStatusLines();
    void newReservationFromAChosenDay();
    void ownerListOfCustomers();
    void calendarItems();

private:
    int counter(int good);
    // Opens the goods editor on `good` and runs `fill` in the reservation editor
    // it opens with `button`; returns the texts shown meanwhile.
    void runReservationEditor(int good, QPushButton *Tfrm_good::*button, const std::function<void(Tfrm_rezerv *)> &fill);

    // Declared in the order they depend on each other: the modules use the database file, and the
    // editor uses the modules and the messages. Members are destroyed in reverse, so the order
    // also holds if cleanup() has not run.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tfrm_good> m_editor;
};

// A QVERIFY that fails in here makes QtTest skip the test function itself, so the tests need not
// check the connection again.
void TestReservations::init()
{
    // Settings is global; starting from a default object keeps one test's changes from reaching
    // the next.
    Settings = TSettings();
    Settings.Db.Connected = true;
    Clock::setFixed(kNow);
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // Good 1 is out from the 10th, 8:00 to the 12th, 18:00; good 2 is free.
    goodrows::addGood(sql, 1, QStringLiteral("Vrtačka"), 1, 1,
                      {{"PUJCENI", 1}, {"PUJCENO_OD", day(10, 8)}, {"PUJCENO_DO", day(12, 18)}});
    goodrows::addGood(sql, 2, QStringLiteral("Bruska"));
    // Both goods get the same days, so a clash reported for one of them has to come from its own
    // rows. The tests also count on REZERVACE being 1 for each good at the start: an insert gives
    // 2, a delete 0.
    goodrows::addReservation(sql, 1, 1, day(20, 9), day(22, 9), QStringLiteral("Jan Novák"));
    goodrows::addReservation(sql, 2, 2, day(20, 9), day(22, 9), QStringLiteral("Eva Malá"));
    rows::addCustomer(sql, 1, 1, QStringLiteral("Jan Novák"), QString(), 0);
    rows::addCustomer(sql, 2, 3, QStringLiteral("Eva Malá"), QStringLiteral("Malá a spol."), 0);
    rows::addCustomer(sql, 3, 3, QString(), QStringLiteral("Stavby s.r.o."), 0);
    // The 9 is a customer type with no entry behind it; ownerListOfCustomers() expects this row to
    // be missing from the list.
    rows::addCustomer(sql, 4, 9, QStringLiteral("Bez typu"), QString(), 0);
    // The rows are committed before openAll(), and the editor is created last, when data and
    // scripted messages are both in place.
    m_m->main.CommitWork();
    m_m->openAll();
    m_msgs = std::make_unique<ScriptedMessages>();
    m_editor = std::make_unique<Tfrm_good>();
}

// Takes things down in the reverse order of init(): the editor while the modules it works with
// still exist, the modules before the database they are connected to.
void TestReservations::cleanup()
{
    m_editor.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed({});
}

// Reads the stored REZERVACE column and does not count the rows of RESERVE, so a test sees it when
// the two drift apart.
int TestReservations::counter(int good)
{
    return goodrows::count(m_m->zbozi->IBSQL1, QStringLiteral("SELECT REZERVACE FROM GOODS WHERE ID=?"), {good});
}

// `rented` switches the rental on or off while its dates stay the same. An `ownId` of 0 matches no
// reservation and so stands for a new one. `other` is compared only for a clash with a
// reservation; elsewhere its 0 is a filler.
void TestReservations::check_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("rented");
    QTest::addColumn<int>("ownId");
    QTest::addColumn<ReservationProblem>("problem");
    QTest::addColumn<int>("other");
    using P = ReservationProblem;
    // The rental: 10th 8:00 – 12th 18:00. Reservations: 1 (20th 9:00 – 22nd 9:00), 2 (25th – 27th).
    QTest::newRow("start after end") << day(5, 10) << day(5, 9) << true << 0 << P::StartAfterEnd << 0;
    QTest::newRow("start after end, good not out") << day(5, 10) << day(5, 9) << false << 0 << P::StartAfterEnd << 0;
    // Only a start later than the end is refused, so equal moments pass.
    QTest::newRow("zero length is allowed") << day(5, 10) << day(5, 10) << true << 0 << P::None << 0;
    QTest::newRow("from the rental's last day") << day(12, 0) << day(14) << true << 0 << P::ClashWithRental << 0;
    // The rental's bounds belong to it: 18:00 on the 12th still clashes, and 18:01 in the next row
    // is the first minute that does not.
    QTest::newRow("from the rental's end moment") << day(12, 18) << day(14) << true << 0 << P::ClashWithRental << 0;
    QTest::newRow("a minute after the rental") << day(12, 18, 1) << day(14) << true << 0 << P::None << 0;
    QTest::newRow("ending at the rental's start") << day(8) << day(10, 8) << true << 0 << P::ClashWithRental << 0;
    QTest::newRow("around the rental") << day(9) << day(13) << true << 0 << P::ClashWithRental << 0;
    QTest::newRow("the same days, good not out") << day(9) << day(13) << false << 0 << P::None << 0;
    // Unlike the rental, another reservation may be touched: ending at 9:00 on the 20th, just when
    // reservation 1 starts, is accepted.
    QTest::newRow("ending when another starts") << day(18) << day(20, 9) << true << 0 << P::None << 0;
    QTest::newRow("starting when another ends") << day(22, 9) << day(24) << true << 0 << P::None << 0;
    QTest::newRow("holding another's start") << day(18) << day(21) << true << 0 << P::ClashWithReservation << 1;
    QTest::newRow("holding another's end") << day(21) << day(23) << false << 0 << P::ClashWithReservation << 1;
    // Neither end of reservation 1 lies inside the new span, so a check that looked only for the
    // other's ends would miss this case.
    QTest::newRow("wholly within another") << day(20, 12) << day(21, 12) << true << 0 << P::ClashWithReservation << 1;
    // With strict bounds no end of either span lies inside the other; the clash is found only if
    // containment also accepts equal ends.
    QTest::newRow("equal to another") << day(20, 9) << day(22, 9) << false << 0 << P::ClashWithReservation << 1;
    // Reservations 1 and 2 both clash here; the one earlier in the list is the one reported.
    QTest::newRow("around two: the first clashing one") << day(19) << day(28) << true << 0 << P::ClashWithReservation << 1;
    QTest::newRow("editing itself") << day(20, 9) << day(22, 9) << true << 1 << P::None << 0;
    // The own id excuses reservation 1 alone: the end on the 26th lies past the start of
    // reservation 2 on the 25th.
    QTest::newRow("editing itself into the next") << day(20, 9) << day(26) << true << 1 << P::ClashWithReservation << 2;
}

// Calls CheckReservation() directly with hand-made values, so these rows test the rule itself
// without the editor or the database.
void TestReservations::check()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, rented);
    QFETCH(int, ownId);
    QFETCH(ReservationProblem, problem);
    QFETCH(int, other);
    const CurrentRental rental{rented, day(10, 8), day(12, 18)};
    // Both spans count as reservations of the same good here, unlike the rows of init(), where
    // reservation 2 belongs to good 2 and has other dates.
    const QList<ReservationSpan> others{{1, day(20, 9), day(22, 9)}, {2, day(25), day(27)}};
    const ReservationCheck c = CheckReservation(start, end, rental, others, ownId);
    QCOMPARE(c.problem, problem);
    if (problem == ReservationProblem::ClashWithReservation)
        QCOMPARE(c.other.id, other);
}

// The click runs the whole dialog before it returns, so whatever `fill` stores in the caller's
// variables is ready afterwards. `fill` does not run at all if the dialog fails to open, which is
// why callers that depend on it start from a false flag or an empty list.
void TestReservations::runReservationEditor(int good, QPushButton *Tfrm_good::*button,
                                            const std::function<void(Tfrm_rezerv *)> &fill)
{
    m_editor->Mode = QStringLiteral("EDIT");
    m_editor->RecordId = good;
    // Takes the place of the modal loop: the handler works on the dialog and returns its result,
    // which is Accepted after a successful save and still 0 (Rejected) when the save was refused.
    m_msgs->onModal = [&](QDialog *d) -> int {
        if (auto *r = qobject_cast<Tfrm_rezerv *>(d)) {
            fill(r);
            return r->result();
        }
        return QDialog::Rejected;
    };
    m_editor->show();
    QCoreApplication::processEvents();
    (m_editor.get()->*button)->click();
    // The handler refers to this call's `fill`, so it must not outlive the call.
    m_msgs->onModal = {};
}

// The new reservation starts at 9:00 on the 22nd, the moment the good's existing one ends, so the
// touching case is also tried through the real editor.
void TestReservations::insertRaisesTheCounter()
{
    bool saved = false;
    runReservationEditor(2, &Tfrm_good::btnAddRerezv, [&](Tfrm_rezerv *r) {
        r->datumOd->setDate(QDate(2027, 1, 22));
        r->casOd->setTime(QTime(9, 0));
        r->datumDo->setDate(QDate(2027, 1, 23));
        r->casDo->setTime(QTime(17, 45));
        r->comboVlastnik->setEditText(QStringLiteral("Petr"));
        r->memoPoznamka->setPlainText(QStringLiteral("s vozíkem"));
        r->btnSave->click();
        // Read while the dialog is at hand; after the click in runReservationEditor() there is no
        // pointer to it any more.
        saved = r->result() == QDialog::Accepted;
    });
    QVERIFY(saved);
    QVERIFY(m_msgs->all().isEmpty());
    QCOMPARE(counter(2), 2);
    const db::RowSet row = m_m->zbozi->IBSQL1.select(
        QStringLiteral("SELECT ID, OD_CAS, DO_CAS, VLASTNIK, TEXT FROM RESERVE WHERE ID_ZBOZI=2 ORDER BY ID"));
    // Ordered by ID, the row from init() (ID 2) comes first and the new one second, with the next
    // free ID, 3.
    QCOMPARE(row.rowCount(), 2);
    QCOMPARE(row.toInt(1, 0), 3);
    QCOMPARE(row.toDateTime(1, 1), day(22, 9));
    QCOMPARE(row.toDateTime(1, 2), day(23, 17, 45));
    QCOMPARE(row.toString(1, 3), QStringLiteral("Petr"));
    QCOMPARE(row.toString(1, 4), QStringLiteral("s vozíkem"));
    // The list and the calendar show it at once.
    QCOMPARE(m_editor->gridReserve->query()->recordCount(), 2);
    QCOMPARE(m_editor->lblPocetRezerv->text(), QStringLiteral("Počet rezervací: 2"));
    // Two reservations and nothing else, as good 2 is not rented out.
    QCOMPARE(m_editor->kalendar->items().size(), 2);
}

void TestReservations::refusalsLeaveTheWindowOpen_data()
{
    QTest::addColumn<int>("good");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("message");
    // The owner is two blanks, which must count as not filled in.
    QTest::newRow("no owner") << 2 << day(1, 9) << day(2, 9) << "  " << fr("STR_NO_FILL");
    QTest::newRow("start after end") << 2 << day(2, 9) << day(1, 9) << "Petr" << fr("STR_WRONG_TIME");
    // Good 1 is out until 18:00 on the 12th, so a start at 9:00 that day falls into the rental.
    QTest::newRow("the current rental") << 1 << day(12, 9) << day(14, 9) << "Petr" << fr("STR_WRONG_TIME3");
    // Written out in full because the bounds of the clashing reservation are put into the message.
    QTest::newRow("another reservation") << 2 << day(21, 9) << day(23, 9) << "Petr"
                                         << "Rezervace se překrývá s jinou rezervací tohoto zboží (od 20.01.2027 09:00 do 22.01.2027 09:00).";
}

void TestReservations::refusalsLeaveTheWindowOpen()
{
    QFETCH(int, good);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, owner);
    QFETCH(QString, message);
    bool stillOpen = false;
    runReservationEditor(good, &Tfrm_good::btnAddRerezv, [&](Tfrm_rezerv *r) {
        r->datumOd->setDate(start.date());
        r->casOd->setTime(start.time());
        r->datumDo->setDate(end.date());
        r->casDo->setTime(end.time());
        r->comboVlastnik->setEditText(owner);
        r->btnSave->click();
        // Has to be asked inside the callback: once the handler returns, the modal call is over.
        stillOpen = r->isVisible();
    });
    QVERIFY(stillOpen);
    QCOMPARE(m_msgs->infos, QStringList{message});
    QCOMPARE(counter(good), 1);
    // Counts the reservations of both goods, so a row written to the wrong good would show as
    // well.
    QCOMPARE(goodrows::count(m_m->zbozi->IBSQL1, QStringLiteral("SELECT COUNT(*) FROM RESERVE")), 2);
}

void TestReservations::editingKeepsTheCounterAndDoesNotClashWithItself()
{
    runReservationEditor(1, &Tfrm_good::btnEditRezerv, [&](Tfrm_rezerv *r) {
        // A QCOMPARE that fails in the lambda returns from the lambda only; the failure is
        // recorded and the checks after the call still run.
        QCOMPARE(r->ReservationId, 1);
        QCOMPARE(r->datumOd->date(), QDate(2027, 1, 20));
        QCOMPARE(r->casOd->time(), QTime(9, 0));
        QCOMPARE(r->comboVlastnik->currentText(), QStringLiteral("Jan Novák"));
        // A day longer, over its own old span.
        r->datumDo->setDate(QDate(2027, 1, 23));
        r->btnSave->click();
    });
    QVERIFY(m_msgs->all().isEmpty());
    QCOMPARE(counter(1), 1);
    // Only the end date was changed, from the 22nd to the 23rd, so the time must still be 9:00.
    QCOMPARE(m_m->zbozi->IBSQL1.scalar(QStringLiteral("SELECT DO_CAS FROM RESERVE WHERE ID=1")).toDateTime(), day(23, 9));
}

// Answers the question with no and then with yes, so a refused delete is shown to change nothing
// before the real one lowers the counter.
void TestReservations::deleteLowersTheCounter()
{
    m_editor->Mode = QStringLiteral("EDIT");
    m_editor->RecordId = 1;
    m_editor->show();
    QCoreApplication::processEvents();
    // One item is the reservation and the other the rental of good 1.
    QCOMPARE(m_editor->kalendar->items().size(), 2);
    m_msgs->answers = {false};
    m_editor->btnDeleteRezerv->click();
    QCOMPARE(counter(1), 1);
    m_msgs->answers = {true};
    m_editor->btnDeleteRezerv->click();
    QCOMPARE(m_msgs->questions.size(), 2);
    QCOMPARE(counter(1), 0);
    QCOMPARE(goodrows::count(m_m->zbozi->IBSQL1, QStringLiteral("SELECT COUNT(*) FROM RESERVE WHERE ID_ZBOZI=1")), 0);
    QCOMPARE(m_editor->gridReserve->query()->recordCount(), 0);
    // Only the rental is left in the calendar; with an empty list nothing more is asked.
    QCOMPARE(m_editor->kalendar->items().size(), 1);
    m_editor->btnDeleteRezerv->click();
    QCOMPARE(m_msgs->questions.size(), 2);
    // The counter of the other good must not move.
    QCOMPARE(counter(2), 1);
}

void TestReservations::newReservationDefaultsAndStatusLines()
{
    QStringList lines;
    runReservationEditor(1, &Tfrm_good::btnAddRerezv, [&](Tfrm_rezerv *r) {
        QCOMPARE(r->datumOd->date(), kNow.date());
        QCOMPARE(r->datumDo->date(), kNow.date().addDays(1));
        QCOMPARE(r->casOd->time(), QTime(10, 30));
        QCOMPARE(r->casDo->time(), QTime(10, 30));
        QVERIFY(r->comboVlastnik->currentText().isEmpty());
        lines << r->lblVypujceno1->text() << r->lblVypujceno2->text();
        QCOMPARE(r->lblVypujceno1->palette().color(QPalette::WindowText), QColor(Qt::red));
    });
    QCOMPARE(lines, (QStringList{fr("STR_IS_PUJCENO"), QStringLiteral("Vypůjčeno od 10.01.2027 08:00 do 12.01.2027 18:00")}));
    // Calling show() on a visible window does nothing, so the editor is hidden to make the next
    // run a real opening, now for good 2.
    m_editor->hide();
    lines.clear();
    runReservationEditor(2, &Tfrm_good::btnAddRerezv, [&](Tfrm_rezerv *r) {
        lines << r->lblVypujceno1->text() << r->lblVypujceno2->text();
    });
    QCOMPARE(lines, (QStringList{fr("STR_NO_PUJCENO"), QString()}));
}

// Opened from the planner on an empty day: that day at the time now, to the
// next day; saved as any other.
void TestReservations::newReservationFromAChosenDay()
{
    const int before = counter(2);
    Tfrm_rezerv r;
    // The dialog is set up by hand and shown without a modal loop, so no handler is needed and its
    // fields can be read after the save.
    r.Mode = QStringLiteral("INSERT");
    r.RecordId = 2;
    r.ProposedStart = QDate(2027, 2, 20);
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    QCOMPARE(r.datumOd->date(), QDate(2027, 2, 20));
    QCOMPARE(r.datumDo->date(), QDate(2027, 2, 21));
    QCOMPARE(r.casOd->time(), QTime(10, 30));
    r.comboVlastnik->setEditText(QStringLiteral("Novák"));
    r.btnSaveClick();
    QCOMPARE(r.result(), int(QDialog::Accepted));
    QCOMPARE(counter(2), before + 1);
    // After an insert, ReservationId holds the ID of the new row, which is used here to find it.
    QCOMPARE(m_m->zbozi->IBSQL1.scalar(QStringLiteral("SELECT OD_CAS FROM RESERVE WHERE ID=?"), {r.ReservationId}).toDateTime(),
             QDateTime(QDate(2027, 2, 20), QTime(10, 30)));
}

// The customers of init() cover a name alone, a company with a name, a company alone and an
// unknown type.
void TestReservations::ownerListOfCustomers()
{
    QStringList items;
    runReservationEditor(2, &Tfrm_good::btnAddRerezv, [&](Tfrm_rezerv *r) {
        for (int i = 0; i < r->comboVlastnik->count(); ++i)
            items << r->comboVlastnik->itemText(i);
    });
    // In ID order, company and name; a customer without an existing type is left out.
    QCOMPARE(items, (QStringList{QStringLiteral("Jan Novák"), QStringLiteral("Malá a spol.,Eva Malá"),
                                 QStringLiteral("Stavby s.r.o.")}));
}

void TestReservations::calendarItems()
{
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // Eight reservations on the 5th of January: seven bars and "+1".
    for (int i = 0; i < 8; ++i)
        goodrows::addReservation(sql, 10 + i, 1, day(5, i), day(5, i, 30), QStringLiteral("R%1").arg(i));
    m_m->main.CommitWork();
    m_m->openAll();
    m_editor->Mode = QStringLiteral("SHOW_ZVYPUJCEK");
    m_editor->RecordId = 1;
    m_editor->show();
    QCoreApplication::processEvents();
    ReservationCalendar *k = m_editor->kalendar;
    QCOMPARE(k->month(), QDate(2026, 12, 1));
    const QList<CalendarItem> items = k->items();
    // One reservation from init(), eight new ones and the rental. The rental comes last, and the
    // first item is the reservation with the lowest ID although the 5th is an earlier day.
    QCOMPARE(items.size(), 10);
    const CalendarItem rental = items.last();
    QCOMPARE(rental.first, QDate(2027, 1, 10));
    QCOMPARE(rental.last, QDate(2027, 1, 12));
    QCOMPARE(rental.colour, RentalRed);
    QCOMPARE(rental.text, QStringLiteral("Vypůjčené"));
    const CalendarItem first = items.first();
    QCOMPARE(first.first, QDate(2027, 1, 20));
    QCOMPARE(first.last, QDate(2027, 1, 22));
    QCOMPARE(first.text, QStringLiteral("Jan Novák"));
    QCOMPARE(first.colour, ReservationBlue);
    QCOMPARE(k->itemsOn(QDate(2027, 1, 5)).size(), ReservationCalendar::MaxItemsPerDay);
    QCOMPARE(k->moreOn(QDate(2027, 1, 5)), 1);
    // The 11th is neither the first nor the last day of the rental, so this checks that an item
    // covers the days in between.
    QCOMPARE(k->itemsOn(QDate(2027, 1, 11)).size(), 1);
    QCOMPARE(k->itemsOn(QDate(2027, 1, 13)).size(), 0);
    // Navigation by month and year.
    k->btnNextMonth->click();
    QCOMPARE(k->month(), QDate(2027, 1, 1));
    k->btnPrevYear->click();
    QCOMPARE(k->month(), QDate(2026, 1, 1));
    QCOMPARE(k->lblMonth->text(), QStringLiteral("Leden 2026"));
    // A good that is not out has no red item.
    m_editor->hide();
    m_editor->Mode = QStringLiteral("EDIT");
    m_editor->RecordId = 2;
    m_editor->show();
    QCOMPARE(k->items().size(), 1);
    QCOMPARE(k->items().first().colour, ReservationBlue);
    // Showing the editor again takes the calendar from January 2026, where the buttons left it,
    // back to the month of the fixed clock.
    QCOMPARE(k->month(), QDate(2026, 12, 1));
}

QTEST_MAIN(TestReservations)
#include "tst_reservations.moc"
