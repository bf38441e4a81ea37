// bench_program: the whole program on a shop, as a user meets it. The real
// main window (offscreen) starts on the shop with the lists, the events panel
// and the filter panels as a start opens them, and the stall watchdog
// (base/stallwatch.h) measures the window thread on every path:
//
//   start (from the splash's end until every list is in), idle (events panel
//   refreshes), another copy's rental of 5 goods arriving and its return
//   (a second process of this benchmark, "--writer", saves them through the
//   program's own rental save), this copy's save and return of a rental of
//   5 goods, the save of one customer, opening the invoice book, F5, the
//   language switch, and a login through the login dialog (chief, "bench").
//
// Per path: the longest stall of the window thread, and the wall time until
// the lists show the change. Also the CPU time while idle (under the watchdog,
// then with it paused: the program alone, its events panel's refreshes apart)
// and the peak memory.
//
//   bench_program <folder-with-ZELM07.GDB> [--idle 60] [--log stall.log]
#include "bench/benchutil.h"

#include "app/program.h"
#include "app/zelmanto.h"
#include "base/appexception.h"
#include "base/language.h"
#include "base/settings.h"
#include "base/stallwatch.h"
#include "data/writeunit.h"
#include "events/panel_udalosti.h"
#include "rentals/rentalsave.h"
#include "users/login.h"
#include "users/session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest/QTest>

#include <ctime>
#include <iostream>

using namespace bench;

namespace {

// Runs the event loop until pred() holds (looked at every 10 ms, the thread
// sleeping in between); the time it took, or -1 after the timeout.
double waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred() || t.elapsed() > timeoutMs)
            loop.quit();
    });
    if (!pred()) {
        poll.start();
        loop.exec();
    }
    return pred() ? msSince(t) : -1;
}

// The program idles: its event loop runs, waiting for events.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// 5 goods that are on the shelf and have no reservation.
QList<int> freeGoods(SqlExecutor &sql, int count, const QList<int> &skip = {})
{
    const db::RowSet rows = sql.select(QStringLiteral(
        "SELECT FIRST 40 G.ID FROM GOODS G WHERE G.ID > 0 AND G.PUJCENI = 0 "
        "AND NOT EXISTS (SELECT 1 FROM RESERVE R WHERE R.ID_ZBOZI = G.ID) ORDER BY G.ID DESC"));
    QList<int> ids;
    for (int r = 0; r < rows.rowCount() && ids.size() < count; ++r)
        if (!skip.contains(int(rows.toInt(r, 0))))
            ids << int(rows.toInt(r, 0));
    return ids;
}

RentalValues rentalOf(const QList<int> &goods, int customer, int number)
{
    RentalValues v;
    v.evidCislo = number;
    v.start = QDateTime::currentDateTime();
    v.end = v.start.addDays(2);
    v.total = 500;
    v.customerId = customer;
    v.user = 1;
    for (int k = 0; k < goods.size(); ++k) {
        RentalSlot s;
        s.slot = k + 1;
        s.goodId = goods[k];
        s.cena1 = 100;
        s.zaloha = 50;
        v.goods << s;
    }
    return v;
}

// The slots of a stored rental, as the editor reads them for the return.
RentalValues storedRental(SqlExecutor &sql, int rentId)
{
    const db::RowSet rent = sql.select(QStringLiteral("SELECT * FROM RENT WHERE ID=?"), {rentId});
    RentalValues v;
    v.evidCislo = int(rent.toInt(0, rent.indexOf(QStringLiteral("EVID_CISLO"))));
    v.start = rent.toDateTime(0, rent.indexOf(QStringLiteral("PUJC_OD")));
    v.end = QDateTime::currentDateTime();
    v.total = 500;
    v.customerId = int(rent.toInt(0, rent.indexOf(QStringLiteral("ID_ZAK"))));
    v.user = 1;
    for (int k = 1; k <= 15; ++k) {
        const int item = int(rent.toInt(0, rent.indexOf(QStringLiteral("ID_ZBOZI%1").arg(k))));
        if (item <= 0)
            continue;
        const db::RowSet rg = sql.select(QStringLiteral("SELECT ID_ZBOZI FROM RENT_GOOD WHERE ID=?"), {item});
        RentalSlot s;
        s.slot = k;
        s.rentGoodId = item;
        s.goodId = int(rg.toInt(0, 0));
        s.cena1 = 100;
        s.zaloha = 50;
        v.goods << s;
    }
    return v;
}

// The other copy: reads "lend" and "return <id>" from its input and answers
// with the rental's ID once it is committed.
int runWriter(const QString &folder)
{
    Shop shop;
    if (!shop.connect(folder)) {
        std::fprintf(stderr, "writer: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    SqlExecutor &sql = shop.vypujcka->IBSQL1;
    const RentalModules modules{*shop.vypujcka, *shop.zbozi, *shop.zakaznik};
    const int customer = sql.scalar(QStringLiteral("SELECT FIRST 1 ID FROM CUSTOMERS WHERE ID>0 ORDER BY ID")).toInt();
    // The generated shop has every good out: goods of the benchmark's own, on
    // the shelf, for both copies' rentals (they stay in the shop).
    if (freeGoods(sql, 10).size() < 10) {
        const int first = sql.scalar(QStringLiteral("SELECT MAX(ID) FROM GOODS")).toInt() + 1;
        for (int k = 0; k < 10; ++k)
            sql.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV, CENA1, CENA2, CENA3, ZALOHA, PUJCENI, "
                                    "POCET_PUJC, VYDELANO, REZERVACE) VALUES (?, ?, 1, 1, 100, 0, 0, 50, 0, 0, 0, 0)"),
                     {first + k, QStringLiteral("Benchmark %1").arg(k + 1)});
        shop.main.CommitWork();
    }
    QTextStream in(stdin);
    std::cout << "ready" << std::endl;
    QString line;
    while (in.readLineInto(&line)) {
        if (line == QLatin1String("lend")) {
            const int number = sql.scalar(QStringLiteral("SELECT MAX(EVID_CISLO) FROM RENT")).toInt() + 1;
            const SaveResult res = SaveNewRental(modules, rentalOf(freeGoods(sql, 5), customer, number));
            if (res.status != SaveResult::Saved)
                std::fprintf(stderr, "writer: the save was refused (%d, %s)\n", int(res.status), qPrintable(res.error));
            std::cout << (res.status == SaveResult::Saved ? res.rentId : -1) << std::endl;
        } else if (line.startsWith(QLatin1String("return "))) {
            const int id = line.mid(7).toInt();
            const SaveResult res = SaveExistingRental(modules, id, storedRental(sql, id), true, false);
            if (res.status != SaveResult::Saved)
                std::fprintf(stderr, "writer: the return was refused (%d, %s)\n", int(res.status), qPrintable(res.error));
            std::cout << (res.status == SaveResult::Saved ? id : -1) << std::endl;
        } else if (line == QLatin1String("quit")) {
            break;
        }
    }
    return 0;
}

struct Row {
    QString path;
    qint64 stall = 0;
    qint64 cpu = 0; // the window thread's CPU time in its longest-working gap
    double shown = -1; // ms until the lists show it; -1: not measured, -2: not within the timeout
};

// Whether the lent rentals' list shows a rental: looked through again only
// after the list changed (opened or patched), so the waiting costs the window
// thread nothing.
bool lentListHas(int rentId)
{
    static int changes = 0, seen = -1;
    static QSet<qint64> ids;
    static QMetaObject::Connection c;
    Query *q = DataModule_vypujcka ? DataModule_vypujcka->IBQVypujckyP : nullptr;
    if (!q)
        return false;
    if (!c)
        c = QObject::connect(q, &Query::opened, [] { ++changes; });
    if (seen != changes || seen < 0) {
        seen = changes;
        ids.clear();
        const int col = q->isOpen() ? q->fieldIndex(QStringLiteral("ID")) : -1;
        for (int r = 0; col >= 0 && r < q->recordCount(); ++r)
            ids.insert(q->value(r, col).toLongLong());
    }
    return ids.contains(rentId);
}

double threadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The CPU time of an idle stretch: the whole process's (the engine's threads
// included) and the window thread's, with the part spent in the events
// panel's refreshes (from the refresh timer's event to the end of its
// handler) counted apart.
class IdleMeter : public QObject {
public:
    int refreshes = 0;
    double refreshCpuMs = 0;       // the process's CPU time in the refreshes
    double refreshThreadMs = 0;    // the window thread's
    double refreshWallMs = 0;

    void run(int ms)
    {
        QTimer *refresh = panel_udalosti ? panel_udalosti->TimerMain : nullptr;
        QMetaObject::Connection done;
        if (refresh) {
            refresh->installEventFilter(this);
            // Connected after the panel's own handler: runs when it is done.
            done = connect(refresh, &QTimer::timeout, this, [this] {
                if (m_inRefresh) {
                    m_inRefresh = false;
                    ++refreshes;
                    refreshCpuMs += cpuMs() - m_refreshCpu0;
                    refreshThreadMs += threadCpuMs() - m_refreshThread0;
                    refreshWallMs += msSince(m_refreshWall);
                }
            });
        }
        m_wall.start();
        m_cpu0 = cpuMs();
        m_thread0 = threadCpuMs();
        spin(ms);
        m_cpu = cpuMs() - m_cpu0;
        m_thread = threadCpuMs() - m_thread0;
        m_ms = msSince(m_wall);
        if (refresh) {
            refresh->removeEventFilter(this);
            disconnect(done);
        }
    }
    double cpuPercent() const { return 100.0 * m_cpu / m_ms; }
    double threadPercent() const { return 100.0 * m_thread / m_ms; }
    // Between the refreshes: their CPU time and their wall time left out.
    double cpuBetweenPercent() const { return 100.0 * (m_cpu - refreshCpuMs) / (m_ms - refreshWallMs); }
    double threadBetweenPercent() const { return 100.0 * (m_thread - refreshThreadMs) / (m_ms - refreshWallMs); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            m_inRefresh = true;
            m_refreshCpu0 = cpuMs();
            m_refreshThread0 = threadCpuMs();
            m_refreshWall.start();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_wall;
    double m_cpu0 = 0, m_thread0 = 0, m_cpu = 0, m_thread = 0, m_ms = 1;
    bool m_inRefresh = false;
    double m_refreshCpu0 = 0, m_refreshThread0 = 0;
    QElapsedTimer m_refreshWall;
};

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--writer" && i + 1 < argc) {
            QCoreApplication app(argc, argv);
            return runWriter(useShopFolder(QString::fromLocal8Bit(argv[i + 1])));
        }
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    KolvexApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Folder holding ZELM07.GDB (see gen_shop)."));
    const QCommandLineOption oIdle(QStringLiteral("idle"), QStringLiteral("Seconds of idling."), QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption oLog(QStringLiteral("log"), QStringLiteral("The stall log."), QStringLiteral("FILE"),
                                  QStringLiteral("bench_program-stall.log"));
    const QCommandLineOption oPaths(QStringLiteral("only"), QStringLiteral("Only these paths (comma-separated): start,idle,other,save,customer,book,f5,language,login."),
                                    QStringLiteral("P"));
    parser.addOptions({oIdle, oLog, oPaths});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString shopFolder = QDir(parser.positionalArguments().first()).absolutePath();
    const QStringList only = parser.value(oPaths).split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto wanted = [&](const char *p) { return only.isEmpty() || only.contains(QLatin1String(p)); };

    // A program folder of its own (settings, logs), the shop's database.
    QTemporaryDir home;
    qputenv("KOLVEX_HOME", home.path().toLocal8Bit());
    QDir().mkpath(home.path() + QStringLiteral("/lng"));
    for (const QString &f : {QStringLiteral("czech.ini"), QStringLiteral("english.ini")})
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/lng/") + f, home.path() + QStringLiteral("/lng/") + f);

    StallWatch watch(parser.value(oLog), 50);
    QList<Row> rows;
    QString idleReport;
    Program program(false);
    {
        SetCurrentLanguage(QStringLiteral("czech.ini"));
        program.CreateWindowsAndModules();
        // The settings the windows read as they were made, then the shop.
        Settings.Db.Cesta = shopFolder + QLatin1Char('/');
        Settings.PanelEvents = true;
        Settings.PanelEventsVisible = true;
        // The shop's manager is logged in (the invoice book asks for a login).
        Settings.UserSettings.RequireLogin = false;
        // The generated goods all have inspection dates: their reminders are
        // questions that wait for an answer, which a benchmark cannot give.
        Settings.RemindControlsUse = false;
        watch.mark(QStringLiteral("connect and load"));
        QElapsedTimer connecting;
        connecting.start();
        program.ConnectAndPlace();
        rows.append({QStringLiteral("connect and load the lists (under the splash)"), watch.longestSinceMark(),
                     watch.longestCpuSinceMark(), msSince(connecting)});
        if (!Settings.Db.Connected) {
            std::fprintf(stderr, "bench_program: no connection: %s\n", qPrintable(DataModule_main->lastError()));
            return 1;
        }
        watch.mark(QStringLiteral("start"));
        QElapsedTimer t;
        t.start();
        program.FinishStart(0);
        if (program.main->eventsPanel)
            program.main->eventsPanel->show();
        const double loaded = waitUntil([] { return !DataModule_main->loading(); }, 120000);
        spin(300);
        rows.append({QStringLiteral("start, after the splash (lists in after %1 ms)").arg(qRound(loaded)), watch.longestSinceMark(), watch.longestCpuSinceMark(), msSince(t)});
    }
    TZelmanto *main = program.main;
    SqlExecutor &sql = DataModule_vypujcka->IBSQL1;

    if (wanted("idle")) {
        // Twice the same stretch: first under the watchdog (its longest gap),
        // then with the watchdog paused, which is the program alone: the
        // watchdog's 100 Hz timer wakes the window thread a hundred times a
        // second and would be the largest part of an idle program's CPU. The
        // events panel's refreshes are timed apart, so what the program does
        // between them is shown on its own.
        const int seconds = parser.value(oIdle).toInt();
        IdleMeter watched;
        watch.mark(QStringLiteral("idle"));
        watched.run(seconds * 1000);
        watch.pause();
        IdleMeter alone;
        alone.run(seconds * 1000);
        watch.resume();
        rows.append({QStringLiteral("idle %1 s, watched (CPU %2 %)").arg(seconds).arg(watched.cpuPercent(), 0, 'f', 2),
                     watch.longestSinceMark(), watch.longestCpuSinceMark(), -1});
        idleReport = QStringLiteral(
                         "idle %1 s, the program alone (watchdog paused): CPU %2 % (window thread %3 %); "
                         "%4 events panel refreshes, %5 ms CPU (%6 ms each); between them CPU %7 % (window thread %8 %)\n"
                         "idle %1 s, watched: CPU %9 % (window thread %10 %): the watchdog's share %11 %\n")
                         .arg(seconds)
                         .arg(alone.cpuPercent(), 0, 'f', 2)
                         .arg(alone.threadPercent(), 0, 'f', 2)
                         .arg(alone.refreshes)
                         .arg(alone.refreshCpuMs, 0, 'f', 0)
                         .arg(alone.refreshes ? alone.refreshCpuMs / alone.refreshes : 0.0, 0, 'f', 1)
                         .arg(alone.cpuBetweenPercent(), 0, 'f', 2)
                         .arg(alone.threadBetweenPercent(), 0, 'f', 2)
                         .arg(watched.cpuPercent(), 0, 'f', 2)
                         .arg(watched.threadPercent(), 0, 'f', 2)
                         .arg(watched.cpuPercent() - alone.cpuPercent(), 0, 'f', 2);
    }

    if (wanted("other")) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), shopFolder});
        auto answer = [&]() -> int {
            if (!writer.waitForReadyRead(60000))
                return -1;
            return writer.readLine().trimmed().toInt();
        };
        if (writer.waitForStarted() && writer.waitForReadyRead(60000) && writer.readLine().trimmed() == "ready") {
            watch.mark(QStringLiteral("other copy's rental"));
            writer.write("lend\n");
            QElapsedTimer t;
            t.start();
            int id = -1;
            // The answer comes when the other copy has committed.
            waitUntil([&] { return writer.bytesAvailable() > 0 || writer.canReadLine(); }, 60000);
            id = writer.readLine().trimmed().toInt();
            QElapsedTimer shown;
            shown.start();
            const double ms = id > 0 ? waitUntil([id] { return lentListHas(id); }, 20000) : -1;
            rows.append({QStringLiteral("another copy's rental of 5 goods (ID %1) shown").arg(id), watch.longestSinceMark(), watch.longestCpuSinceMark(),
                         ms < 0 ? -2 : ms});
            if (id > 0) {
                watch.mark(QStringLiteral("other copy's return"));
                writer.write(QStringLiteral("return %1\n").arg(id).toLatin1());
                waitUntil([&] { return writer.canReadLine(); }, 120000);
                (void)answer;
                writer.readLine();
                const double back = waitUntil([id] { return !lentListHas(id); }, 20000);
                rows.append({QStringLiteral("its return shown"), watch.longestSinceMark(), watch.longestCpuSinceMark(), back < 0 ? -2 : back});
            }
            writer.write("quit\n");
        }
        writer.waitForFinished(30000);
    }

    if (wanted("save")) {
        watch.mark(QStringLiteral("save a rental"));
        const RentalModules modules{*DataModule_vypujcka, *DataModule_zbozi, *DataModule_zakaznik};
        const int customer = sql.scalar(QStringLiteral("SELECT FIRST 1 ID FROM CUSTOMERS WHERE ID>0 ORDER BY ID")).toInt();
        const int number = sql.scalar(QStringLiteral("SELECT MAX(EVID_CISLO) FROM RENT")).toInt() + 1;
        QElapsedTimer t;
        t.start();
        // As the editor's save: the save, then the lists brought up to date.
        const SaveResult res = SaveNewRental(modules, rentalOf(freeGoods(sql, 5), customer, number));
        if (res.status == SaveResult::Saved)
            main->RefreshAll();
        const double ms = waitUntil([&] { return lentListHas(res.rentId); }, 20000);
        spin(200);
        rows.append({QStringLiteral("save a rental of 5 goods"), watch.longestSinceMark(), watch.longestCpuSinceMark(), ms < 0 ? -2 : msSince(t)});
        if (res.status == SaveResult::Saved) {
            watch.mark(QStringLiteral("return it"));
            t.restart();
            const SaveResult back = SaveExistingRental(modules, res.rentId, storedRental(sql, res.rentId), true, false);
            if (back.status == SaveResult::Saved)
                main->RefreshAll();
            const double b = waitUntil([&] { return !lentListHas(res.rentId); }, 20000);
            spin(200);
            rows.append({QStringLiteral("return it"), watch.longestSinceMark(), watch.longestCpuSinceMark(), b < 0 ? -2 : msSince(t)});
        }
    }

    if (wanted("customer")) {
        watch.mark(QStringLiteral("save a customer"));
        QElapsedTimer t;
        t.start();
        const int customer = sql.scalar(QStringLiteral("SELECT FIRST 1 ID FROM CUSTOMERS WHERE ID>0 ORDER BY ID")).toInt();
        const QString note = QStringLiteral("bench %1").arg(QDateTime::currentMSecsSinceEpoch());
        RunWrite(*DataModule_main, [&] {
            DataModule_zakaznik->IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET POZNAMKY=? WHERE ID=?"), {note, customer});
        });
        main->RefreshAll();
        spin(200);
        rows.append({QStringLiteral("save one customer"), watch.longestSinceMark(), watch.longestCpuSinceMark(), msSince(t) - 200});
    }

    if (wanted("book")) {
        watch.mark(QStringLiteral("open the invoice book"));
        QElapsedTimer t;
        t.start();
        main->btnKnihaFaktur->trigger();
        const double ms = waitUntil([] { return DataModule_faktura->IBQKnihaFaktur->isOpen() && !DataModule_main->loading(); }, 60000);
        spin(300);
        rows.append({QStringLiteral("open the invoice book"), watch.longestSinceMark(), watch.longestCpuSinceMark(), ms});
    }

    if (wanted("f5")) {
        watch.mark(QStringLiteral("F5"));
        QElapsedTimer t;
        t.start();
        main->mnuDataReload->trigger();
        const double ms = waitUntil([] { return !DataModule_main->loading(); }, 60000);
        spin(300);
        rows.append({QStringLiteral("F5"), watch.longestSinceMark(), watch.longestCpuSinceMark(), ms});
    }

    if (wanted("language")) {
        watch.mark(QStringLiteral("language"));
        QElapsedTimer t;
        t.start();
        NastavZobrazJazyk(QStringLiteral("english.ini"));
        const double ms = msSince(t);
        spin(200);
        NastavZobrazJazyk(QStringLiteral("czech.ini"));
        spin(200);
        rows.append({QStringLiteral("switch the language (there and back)"), watch.longestSinceMark(), watch.longestCpuSinceMark(), ms});
    }

    if (wanted("login")) {
        // Logged out first; then the login as a user makes it: Prihlas, the
        // manager chosen, the password typed, OK pressed, the "password right"
        // message answered. The clock runs from the press of OK until the main
        // window's caption names the user.
        LogOut();
        spin(200);
        watch.mark(QStringLiteral("login"));
        QElapsedTimer t;
        double shown = -1;
        bool typed = false, pressed = false;
        QPointer<QMessageBox> answered;
        QTimer driver;
        driver.setInterval(2);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dlg = qobject_cast<Tfrm_login *>(modal); dlg && !typed && dlg->isVisible()) {
                typed = true;
                dlg->comboUser->setCurrentIndex(dlg->comboUser->findText(QStringLiteral("chief")));
                QTest::keyClicks(dlg->editPass, QStringLiteral("bench"));
                // Pressed from an event of its own: this timer goes on ticking
                // while the press runs.
                QTimer::singleShot(0, dlg->btnLogin, [&, b = dlg->btnLogin] {
                    pressed = true;
                    t.start();
                    QTest::mouseClick(b, Qt::LeftButton);
                });
            } else if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible() && box != answered) {
                answered = box;
                if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                    QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
            }
            if (pressed && shown < 0 && main->windowTitle().contains(QStringLiteral("[chief]")))
                shown = msSince(t);
        });
        driver.start();
        main->Prihlas->trigger();
        if (shown < 0 && pressed)
            waitUntil([&] { return main->windowTitle().contains(QStringLiteral("[chief]")); }, 10000);
        if (shown < 0 && main->windowTitle().contains(QStringLiteral("[chief]")))
            shown = msSince(t);
        driver.stop();
        spin(200);
        rows.append({QStringLiteral("login (chief) through the login dialog"), watch.longestSinceMark(),
                     watch.longestCpuSinceMark(), shown < 0 ? -2 : shown});
    }

    watch.finish();
    std::printf("%-58s %12s %10s %14s\n", "path", "stall (ms)", "cpu (ms)", "shown (ms)");
    for (const Row &r : std::as_const(rows)) {
        const QString shown = r.shown == -1 ? QStringLiteral("-") : r.shown == -2 ? QStringLiteral("NOT SHOWN") : QString::number(qRound(r.shown));
        std::printf("%-58s %12lld %10lld %14s\n", qPrintable(r.path), static_cast<long long>(r.stall),
                    static_cast<long long>(r.cpu), qPrintable(shown));
    }
    std::printf("%s", qPrintable(idleReport));
    std::printf("peak memory (VmHWM) %lld MB; stall log %s\n", static_cast<long long>(procStatusKb("VmHWM") / 1024),
                qPrintable(parser.value(oLog)));
    std::fflush(stdout);
    main->hide();
    return 0;
}
