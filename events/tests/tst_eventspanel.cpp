// The events panel: the countdown texts with their plural forms, colours and
// blinking; the counts and the nearest reservation and rental read from a real
// database at a fixed time; the values without a connection; what closing the
// panel does in each tray state; the panel in the main window.
#include "app/program.h"
#include "app/zelmanto.h"
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "events/eventslogic.h"
#include "events/panel_udalosti.h"
#include "tests/testdb.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {

// Mid-morning, so the same date has room on both sides: 8:00 has already passed, while 18:00 is
// still 7 hours 30 minutes ahead.
const QDateTime kNow(QDate(2024, 5, 20), QTime(10, 30, 0));

// Reads the colour back from the palette's WindowText role, so the colour checks depend on the
// panel setting its countdown colours through the label's palette.
QColor colorOf(const QLabel *l)
{
    return l->palette().color(QPalette::WindowText);
}

} // namespace

// QtTest runs init() before and cleanup() after each test function, and for a data-driven function
// around each of its rows. Every row therefore starts with a new database and a new panel, and ids
// such as 1 and 2 can be used again.
class TestEventsPanel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void countdownText_data();
    void countdownText();
    void englishWordsTakeTheSameForms();
    void nearestReservation_data();
    void nearestReservation();
    void reservationThatBeganTodayIsExpired();
    void rentalDueExactlyNowIsNotYetDue();
    void tieNamesTheFirstRowRead();
    void lastOneAheadBeginsCountdownEnds();
    void withoutConnectionEverythingIsZero();
    void aggregateAgreesWithTheRows();
    void closing_data();
    void closing();
    void panelInTheMainWindow();
    void screenshot();

private:
    // Both helpers commit before they return, so the rows are already stored when the panel is
    // shown and does its first read.
    void addReservation(int id, const QDateTime &start, const QString &owner);
    // State 1 is a rental still out, which the panel counts; state 0 is a returned one, which it
    // leaves out.
    void addRental(int id, int number, const QDateTime &due, int state = 1);

    // The modules open the file that the database object made, and the panel reads through the
    // modules. Declared in this order, they are also destroyed the other way round, with the panel
    // first.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<Tpanel_udalosti> m_panel;
};

// The settings, the clock and the language are all in place before the panel is built, because its
// texts are expected in Czech and its first refresh must already see the fixed time. The panel is
// only built here, not shown, so a test can add rows or change a setting before the first refresh.
void TestEventsPanel::init()
{
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.TrayState = QStringLiteral("show");
    Clock::setFixed(kNow);
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    m_panel = std::make_unique<Tpanel_udalosti>();
}

// Takes things down in the reverse of the order in init(). The null time at the end replaces kNow,
// so the fixed moment does not outlive the test.
void TestEventsPanel::cleanup()
{
    m_panel.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

void TestEventsPanel::addReservation(int id, const QDateTime &start, const QString &owner)
{
    // The end is one day after the start, so a reservation that began earlier today is still
    // running. The panel has to judge it by its start alone.
    m_m->zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK) VALUES (?, 1, ?, ?, ?)"),
                            {id, start, start.addDays(1), owner});
    m_m->main.CommitWork();
}

void TestEventsPanel::addRental(int id, int number, const QDateTime &due, int state)
{
    // The rental starts two days before it is due, so one due within the next two days has already
    // begun.
    m_m->vypujcka->IBSQL1.exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, PUJC_OD, PUJC_DO) VALUES (?, ?, ?, ?, ?)"),
                               {id, number, state, due.addDays(-2), due});
    m_m->main.CommitWork();
}

// The rows fix three rules. The word form follows the whole number: 1 takes "den", 2 to 4 take
// "dny", and 0 or 5 and more take "dnů", with hours and minutes likewise. Leading zero units are
// left out, but zeros after a larger unit stay, as in 3 days exactly. Each text ends with a space.
void TestEventsPanel::countdownText_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("blink");
    QTest::newRow("1500: a day and an hour") << qint64(1500) << "1 den 1 hodina 0 minut " << CountdownGreen << false;
    QTest::newRow("125: hours, no blink") << qint64(125) << "2 hodiny 5 minut " << CountdownOrange << false;
    QTest::newRow("59: minutes only, blinks") << qint64(59) << "59 minut " << CountdownRed << true;
    QTest::newRow("3 minutes") << qint64(3) << "3 minuty " << CountdownRed << true;
    QTest::newRow("1 minute") << qint64(1) << "1 minuta " << CountdownRed << true;
    // With nothing left the result carries an invalid colour, meaning it has none of its own, and
    // there is no blinking.
    QTest::newRow("nothing left") << qint64(0) << "0 minut " << QColor() << false;
    // Together with the 59 row this marks the edge: at 60 minutes the text turns orange and stops
    // blinking.
    QTest::newRow("exactly an hour") << qint64(60) << "1 hodina 0 minut " << CountdownOrange << false;
    // 22 and 21 end in 2 and 1 but still take the forms for five and more; choosing by the last
    // digit would give "hodiny" and "minuta".
    QTest::newRow("22 hours 21 minutes: whole numbers") << qint64(22 * 60 + 21) << "22 hodin 21 minut " << CountdownOrange << false;
    QTest::newRow("3 days exactly") << qint64(3 * 1440) << "3 dny 0 hodin 0 minut " << CountdownGreen << false;
    // That is 17280 + 240 + 2 = 17522 minutes, which splits back into 12 days, 4 hours and 2
    // minutes.
    QTest::newRow("12 days 4 hours 2 minutes") << qint64(12 * 1440 + 4 * 60 + 2) << "12 dnů 4 hodiny 2 minuty " << CountdownGreen << false;
}

// Tests the calculation alone: the panel only supplies the words for the units and is not shown.
void TestEventsPanel::countdownText()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(bool, blink);
    const Countdown c = ZbyvajiciCas(minutes, m_panel->units());
    QCOMPARE(c.text, text);
    QCOMPARE(c.color, color);
    QCOMPARE(c.blink, blink);
}

// The panel took its words when it was built under Czech, so Jazyk() is called after the switch to
// load the English ones. 2 * 1440 + 3 minutes shows that the empty hours between days and minutes
// are still written.
void TestEventsPanel::englishWordsTakeTheSameForms()
{
    SetCurrentLanguage(QStringLiteral("english.ini"));
    m_panel->Jazyk();
    QCOMPARE(ZbyvajiciCas(1500, m_panel->units()).text, QStringLiteral("1 day 1 hour 0 minutes "));
    QCOMPARE(ZbyvajiciCas(2 * 1440 + 3, m_panel->units()).text, QStringLiteral("2 days 0 hours 3 minutes "));
    QCOMPARE(m_panel->windowTitle(), QStringLiteral("Current events"));
}

// The same steps as in countdownText_data(), but given as seconds from kNow, so that the cut to
// whole minutes and the label itself are tested too. A label has a real colour, which is why the
// last row expects black and not an invalid colour.
void TestEventsPanel::nearestReservation_data()
{
    QTest::addColumn<int>("secondsAhead");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("blink");
    QTest::newRow("1500 minutes") << 1500 * 60 << "1 den 1 hodina 0 minut " << CountdownGreen << false;
    QTest::newRow("125 minutes") << 125 * 60 << "2 hodiny 5 minut " << CountdownOrange << false;
    // 59 minutes and a few seconds: the fraction is cut off.
    QTest::newRow("59 minutes") << 59 * 60 + 40 << "59 minut " << CountdownRed << true;
    QTest::newRow("3 minutes") << 3 * 60 << "3 minuty " << CountdownRed << true;
    // Half a minute: 0 minutes, no blinking, the colour stays black.
    QTest::newRow("30 seconds") << 30 << "0 minut " << QColor(Qt::black) << false;
}

void TestEventsPanel::nearestReservation()
{
    QFETCH(int, secondsAhead);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(bool, blink);
    addReservation(1, kNow.addSecs(secondsAhead), QStringLiteral("Jan Novák"));
    // A second reservation nine days away must be counted as coming without taking over the
    // countdown or the hint.
    addReservation(2, kNow.addDays(9), QStringLiteral("Later"));
    // Showing the panel refreshes it at once, so the values can be checked without waiting for the
    // six-second timer.
    m_panel->show();
    QCOMPARE(m_panel->lblNejRez->text(), text);
    QCOMPARE(colorOf(m_panel->lblNejRez), color);
    QCOMPARE(m_panel->TimerRezervaceBlink->isActive(), blink);
    QCOMPARE(m_panel->lblNejRez->toolTip(), QStringLiteral("Rezervace na jméno: Jan Novák"));
    QCOMPARE(m_panel->lblCelkRez->text(), QStringLiteral("2"));
    QCOMPARE(m_panel->lblNaslRez->text(), QStringLiteral("2"));
    QCOMPARE(m_panel->lblVypRez->text(), QStringLiteral("0"));
    QVERIFY(m_panel->TimerMain->isActive());
    QCOMPARE(m_panel->TimerMain->interval(), 6000);
    if (blink) {
        // The blink timer toggles the label every second.
        QVERIFY(m_panel->lblNejRez->isVisible());
        // 2500 ms leaves room for two one-second ticks, so a slow machine does not fail the test.
        QVERIFY(QTest::qWaitFor([&] { return !m_panel->lblNejRez->isVisible(); }, 2500));
        QVERIFY(QTest::qWaitFor([&] { return m_panel->lblNejRez->isVisible(); }, 2500));
    }
    // Nothing about rentals: every count 0 and no countdown.
    QCOMPARE(m_panel->lblCelkPujc->text(), QStringLiteral("0"));
    QCOMPARE(m_panel->lblNejPujc->text(), QStringLiteral("-"));
}

// "Today" goes by the date and "expired" by the moment. The 8:00 reservation is in both counts,
// yesterday's only in expired, and the 18:00 one in today and coming. That makes 3 in all, 2
// today, 1 coming and 2 expired, with 7 hours 30 minutes to 18:00.
void TestEventsPanel::reservationThatBeganTodayIsExpired()
{
    addReservation(1, QDateTime(kNow.date(), QTime(8, 0)), QStringLiteral("Ráno"));
    addReservation(2, QDateTime(kNow.date().addDays(-1), QTime(8, 0)), QStringLiteral("Včera"));
    addReservation(3, QDateTime(kNow.date(), QTime(18, 0)), QStringLiteral("Večer"));
    m_panel->show();
    QCOMPARE(m_panel->lblCelkRez->text(), QStringLiteral("3"));
    QCOMPARE(m_panel->lblDnesRez->text(), QStringLiteral("2"));
    QCOMPARE(m_panel->lblNaslRez->text(), QStringLiteral("1"));
    QCOMPARE(m_panel->lblVypRez->text(), QStringLiteral("2"));
    QCOMPARE(m_panel->lblNejRez->text(), QStringLiteral("7 hodin 30 minut "));
    QCOMPARE(m_panel->lblNejRez->toolTip(), QStringLiteral("Rezervace na jméno: Večer"));
}

// The edge of overdue: 501, due at this very moment, counts as coming, and 502, a minute late, as
// expired. Yet 501 gives no countdown, so the label shows "-". Had the returned 503 been read, the
// total would be 3 and a countdown of 5 minutes would appear.
void TestEventsPanel::rentalDueExactlyNowIsNotYetDue()
{
    addRental(1, 501, kNow);
    addRental(2, 502, kNow.addSecs(-60));
    addRental(3, 503, kNow.addSecs(5 * 60), 0); // returned: not counted
    m_panel->show();
    QCOMPARE(m_panel->lblCelkPujc->text(), QStringLiteral("2"));
    QCOMPARE(m_panel->lblDnesPujc->text(), QStringLiteral("2"));
    QCOMPARE(m_panel->lblNaslPujc->text(), QStringLiteral("1"));
    QCOMPARE(m_panel->lblVypPujc->text(), QStringLiteral("1"));
    QCOMPARE(m_panel->lblNejPujc->text(), QStringLiteral("-"));
    QVERIFY(!m_panel->TimerVypujckaBlink->isActive());
}

void TestEventsPanel::tieNamesTheFirstRowRead()
{
    // Both begin in 10 whole minutes; the first row read is named, although
    // the second begins a few seconds earlier.
    addRental(1, 701, kNow.addSecs(10 * 60 + 50));
    // 650 and 605 seconds both cut down to 10 minutes, and the comparison is made on whole
    // minutes, so this row does not replace the one before it.
    addRental(2, 702, kNow.addSecs(10 * 60 + 5));
    m_panel->show();
    QCOMPARE(m_panel->lblNejPujc->text(), QStringLiteral("10 minut "));
    // The hint names the rental by its evidence number, not by its ID.
    QCOMPARE(m_panel->lblNejPujc->toolTip(), QStringLiteral("Vypůjčka číslo: 701"));
    QVERIFY(m_panel->TimerVypujckaBlink->isActive());
}

void TestEventsPanel::lastOneAheadBeginsCountdownEnds()
{
    addReservation(1, kNow.addSecs(5 * 60), QStringLiteral("Brzy"));
    m_panel->show();
    QCOMPARE(m_panel->lblNejRez->text(), QStringLiteral("5 minut "));
    QVERIFY(m_panel->TimerRezervaceBlink->isActive());
    // Moves the clock past the start: what was 5 minutes ahead is now 1 minute ago. The refresh is
    // then called directly instead of waiting for its timer.
    Clock::setFixed(kNow.addSecs(6 * 60));
    m_panel->TimerMainTimer();
    QCOMPARE(m_panel->lblNejRez->text(), QStringLiteral("-"));
    QVERIFY(!m_panel->TimerRezervaceBlink->isActive());
    // Blinking works by hiding the label, so ending the countdown must also leave it visible,
    // whichever half of the blink it was in.
    QVERIFY(m_panel->lblNejRez->isVisible());
    QCOMPARE(m_panel->lblVypRez->text(), QStringLiteral("1"));
}

// The tables hold rows here, so the zeros can only come from the closed connection. The two
// countdown labels show "0" as well, unlike the "-" of an open database with nothing ahead.
void TestEventsPanel::withoutConnectionEverythingIsZero()
{
    addReservation(1, kNow.addSecs(5 * 60), QStringLiteral("Brzy"));
    addRental(1, 9, kNow.addDays(1));
    Settings.Db.Connected = false;
    m_panel->show();
    for (QLabel *l : {m_panel->lblCelkRez, m_panel->lblDnesRez, m_panel->lblNaslRez, m_panel->lblVypRez,
                      m_panel->lblCelkPujc, m_panel->lblDnesPujc, m_panel->lblNaslPujc, m_panel->lblVypPujc,
                      m_panel->lblNejRez, m_panel->lblNejPujc})
        QCOMPARE(l->text(), QStringLiteral("0"));
    QVERIFY(!m_panel->TimerMain->isActive());
    QVERIFY(!m_panel->TimerRezervaceBlink->isActive());
    // The database opens: showing again refreshes at once.
    Settings.Db.Connected = true;
    // FormShow() is called directly because the panel is already visible, and show() on a visible
    // widget sends no new show event.
    m_panel->FormShow();
    QCOMPARE(m_panel->lblCelkRez->text(), QStringLiteral("1"));
    QCOMPARE(m_panel->lblCelkPujc->text(), QStringLiteral("1"));
    QVERIFY(m_panel->TimerMain->isActive());
}

// Two ways of counting must agree: ReadEventCounts() over the database and CountEvents() over the
// same rows held in memory. The rows are listed in the order of their IDs, so a tie within a
// minute names the same one in both.
void TestEventsPanel::aggregateAgreesWithTheRows()
{
    // Times on every edge the counts have: midnight on both sides of today,
    // exactly now, a millisecond either side, ties within a minute, no time.
    const QDateTime times[] = {
        QDateTime(kNow.date(), QTime(0, 0)), QDateTime(kNow.date().addDays(1), QTime(0, 0)),
        QDateTime(kNow.date(), QTime(23, 59, 59, 999)), QDateTime(kNow.date().addDays(-1), QTime(23, 59, 59, 999)),
        kNow, kNow.addMSecs(1), kNow.addMSecs(-1), kNow.addSecs(7 * 60 + 59), kNow.addSecs(7 * 60 + 1),
        kNow.addSecs(8 * 60), kNow.addDays(3), kNow.addDays(-40), QDateTime()};
    QList<EventRow> reservations, rentals;
    int id = 0;
    for (const QDateTime &t : times) {
        ++id;
        // An invalid time is stored as NULL, so the case of a row without a time is really tested
        // in the query.
        m_m->zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, VLASTNIK) VALUES (?, 1, ?, ?)"),
                                {id, t.isValid() ? QVariant(t) : QVariant(), QStringLiteral("R%1").arg(id)});
        reservations.append({t, QStringLiteral("R%1").arg(id)});
        for (int state : {1, 0}) {
            // Gives each rental its own ID: the first time gets 3 for state 1 and 2 for state 0,
            // the second 5 and 4. Only those in state 1 go into the expected rows.
            const int rentId = id * 2 + state;
            m_m->vypujcka->IBSQL1.exec(
                QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, PUJC_DO) VALUES (?, ?, ?, ?)"),
                {rentId, 1000 + rentId, state, t.isValid() ? QVariant(t) : QVariant()});
            if (state == 1)
                rentals.append({t, QString::number(1000 + rentId)});
        }
    }
    m_m->main.CommitWork();
    // Seen from several moments: the counts as CountEvents gives them over the rows.
    for (const QDateTime &at : {kNow, kNow.addSecs(-30), kNow.addSecs(7 * 60), QDateTime(kNow.date(), QTime(0, 0))}) {
        // Moving the moment changes which rows tie. From kNow the times 7:59 and 7:01 ahead are
        // both 7 minutes; thirty seconds earlier they are 8:29 and 7:31 ahead, so 8 and 7.
        const EventTotals totals = ReadEventCounts(m_m->zbozi->IBSQL1, at);
        const EventCounts pairs[2][2] = {{totals.reservations, CountEvents(reservations, at)},
                                         {totals.rentals, CountEvents(rentals, at)}};
        for (const auto &[got, want] : pairs) {
            const QString where = at.toString(Qt::ISODateWithMs);
            QVERIFY2(got.total == want.total, qPrintable(where));
            QVERIFY2(got.today == want.today, qPrintable(where));
            QVERIFY2(got.coming == want.coming, qPrintable(where));
            QVERIFY2(got.expired == want.expired, qPrintable(where));
            QVERIFY2(got.nearestMinutes == want.nearestMinutes, qPrintable(where));
            QVERIFY2(got.nearestName == want.nearestName, qPrintable(where + QLatin1Char(' ') + got.nearestName));
        }
    }
}

// Which switch closing turns off depends on the tray state: "show" clears the main window's menu
// tick and its setting, "hide" clears the tray's tick and its setting, and "no" leaves all four as
// they were.
void TestEventsPanel::closing_data()
{
    QTest::addColumn<QString>("trayState");
    QTest::addColumn<bool>("menuChecked");
    QTest::addColumn<bool>("panelEventsVisible");
    QTest::addColumn<bool>("trayChecked");
    QTest::addColumn<bool>("panelEvents");
    QTest::newRow("show") << "show" << false << false << true << true;
    QTest::newRow("hide") << "hide" << true << true << false << false;
    QTest::newRow("no") << "no" << true << true << true << true;
}

void TestEventsPanel::closing()
{
    QFETCH(QString, trayState);
    QFETCH(bool, menuChecked);
    QFETCH(bool, panelEventsVisible);
    QFETCH(bool, trayChecked);
    QFETCH(bool, panelEvents);
    // These actions live only as long as this function, while the panel lives until cleanup(). Its
    // two pointers are therefore set back to null at the end.
    QAction menu(nullptr), tray(nullptr);
    for (QAction *a : {&menu, &tray}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    m_panel->mnuWindowsViewEvents = &menu;
    m_panel->Zobrazovatpaneludlost1 = &tray;
    Settings.PanelEventsVisible = true;
    Settings.PanelEvents = true;
    m_panel->show();
    // Set after showing and before closing, since it is the state at the moment of closing that
    // decides.
    Settings.TrayState = trayState;
    m_panel->close();
    QVERIFY(!m_panel->isVisible());
    QVERIFY(!m_panel->TimerMain->isActive());
    QCOMPARE(menu.isChecked(), menuChecked);
    QCOMPARE(Settings.PanelEventsVisible, panelEventsVisible);
    QCOMPARE(tray.isChecked(), trayChecked);
    QCOMPARE(Settings.PanelEvents, panelEvents);
    m_panel->mnuWindowsViewEvents = nullptr;
    m_panel->Zobrazovatpaneludlost1 = nullptr;
}

void TestEventsPanel::panelInTheMainWindow()
{
    addReservation(1, kNow.addSecs(90 * 60), QStringLiteral("Jan Novák"));
    // The panel and the test's own modules go before the program creates its own. The database
    // stays, so the program reads the reservation added above.
    m_panel.reset();
    m_m.reset();
    ScriptedMessages msgs;
    Settings.PanelEventsVisible = true;
    Settings.PanelEventsLeft = 40;
    Settings.PanelEventsTop = 120;
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    auto *panel = qobject_cast<Tpanel_udalosti *>(p.main->eventsPanel);
    QVERIFY(panel);
    // Restored at the first show, refreshed from the program's own data modules.
    QVERIFY(panel->isVisible());
    QVERIFY(p.main->mnuWindowsViewEvents->isChecked());
    QCOMPARE(panel->lblCelkRez->text(), QStringLiteral("1"));
    QCOMPARE(panel->lblNejRez->text(), QStringLiteral("1 hodina 30 minut "));
    // "Události" closes it and switches the setting off, then shows it again.
    p.main->mnuWindowsViewEvents->trigger();
    QVERIFY(!panel->isVisible());
    QVERIFY(!p.main->mnuWindowsViewEvents->isChecked());
    QVERIFY(!Settings.PanelEventsVisible);
    p.main->mnuWindowsViewEvents->trigger();
    QVERIFY(panel->isVisible());
    QVERIFY(Settings.PanelEventsVisible);
    QVERIFY(panel->TimerMain->isActive());
    // Closed by the operator while the program sits in the tray.
    p.main->btnMinimalizedClick();
    QVERIFY(panel->isVisible());
    QVERIFY(p.main->Zobrazovatpaneludlost1->isChecked());
    // The same outcome as the "hide" row of closing(): the tray's tick and PanelEvents go off,
    // while PanelEventsVisible stays on.
    panel->close();
    QVERIFY(!Settings.PanelEvents);
    QVERIFY(!p.main->Zobrazovatpaneludlost1->isChecked());
    QVERIFY(Settings.PanelEventsVisible);
}

// The rows give each count something to show: reservations 3 in all, 2 today, 2 coming, 1 expired;
// rentals 3, 1, 2 and 1. The nearest are 2 hours 5 minutes and 6 hours 30 minutes away.
void TestEventsPanel::screenshot()
{
    addReservation(1, kNow.addSecs(125 * 60), QStringLiteral("Jan Novák"));
    addReservation(2, QDateTime(kNow.date(), QTime(8, 0)), QStringLiteral("Ráno"));
    addReservation(3, kNow.addDays(3), QStringLiteral("Později"));
    addRental(1, 501, kNow.addSecs(1500 * 60));
    addRental(2, 502, kNow.addDays(-1));
    addRental(3, 503, QDateTime(kNow.date(), QTime(17, 0)));
    m_panel->show();
    QCoreApplication::processEvents();
    const QImage img = m_panel->grab().toImage();
    // The grabbed picture is in device pixels, so it is divided by the pixel ratio to compare the
    // logical size on any display.
    QCOMPARE(img.size() / img.devicePixelRatio(), QSize(346, 73));
    // KOLVEX_SCREENSHOTS=1 refreshes the picture in docs/screenshots.
    if (qEnvironmentVariableIsSet("KOLVEX_SCREENSHOTS"))
        QVERIFY(img.save(QStringLiteral(KOLVEX_SOURCE_DIR "/docs/screenshots/events-panel.png")));
}

QTEST_MAIN(TestEventsPanel)
#include "tst_eventspanel.moc"
