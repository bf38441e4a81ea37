// The program's spine: start-up order, "-m", opening the database with its
// retries, reloading after another copy's commit, the caption, the tray, the
// closing step, the language switch and the application-wide error handler.
#include "base/appexception.h"
#include "base/applog.h"
#include "base/language.h"
#include "app/program.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "app/splash.h"
#include "app/zelmanto.h"
#include "tests/testdb.h"
#include "data/writeunit.h"
#include "customers/frm_zakaznik.h"
#include "lists/openers.h"
#include "rentals/frm_vypujcka.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QToolBar>
#include <QElapsedTimer>
#include <QTimer>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

// Looks a text up under frmMain in the language set at the moment of the call, so an expected
// value follows a language switch and does not pin the wording.
QString fm(const char *key)
{
    return Tr(QStringLiteral("frmMain"), QLatin1String(key));
}

// An object whose event handler fails, as a faulty handler anywhere would.
class Faulty : public QObject {
public:
    // Throws for QEvent::User alone and passes other events to QObject, so a test decides when the
    // failure happens by posting that one event. The exception leaves event() uncaught, and it is
    // up to the application object to deal with it.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Něco se pokazilo");
        return QObject::event(e);
    }
};

} // namespace

// The start-up tests walk a Program through its steps by hand: ShowSplash() where the splash
// matters, then CreateWindowsAndModules(), ConnectAndPlace() and FinishStart(). The gaps between
// the steps are where a test shortens the retry pause or starts a timer. Settings, the language,
// the terminate hook and TrayAvailable() are shared by the whole process, so init() resets the
// first three and the tests that replace TrayAvailable() put it back themselves.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startupOrder();
    void normalStartShowsTheMainWindowConnected();
    void trayStartShowsNoWindow();
    void missingDatabaseDisablesDataCommandsAndReloadTriesOnce();
    void unopenableDatabaseShowsAndLogsTheEngineMessage_data();
    void unopenableDatabaseShowsAndLogsTheEngineMessage();
    void commitOfAnotherCopyReloadsTheViews();
    void reloadBringsAnotherCopysChangeWhenTheJournalCannotPatch();
    void aReloadLeavesWhatIsTypedInAnOpenEditor();
    void listsReloadAfterEveryCommitAndRollback_data();
    void listsReloadAfterEveryCommitAndRollback();
    void retriesKeepTheWindowResponsiveAndTheSplashGoesFirst();
    void closedListWindowComesBackWhole();
    void panelsKeepTheirPlaceOnAVisibleScreen_data();
    void panelsKeepTheirPlaceOnAVisibleScreen();
    void panelsOpenAtFreeSpotsAtTheFirstStart();
    void minimiseWithAndWithoutNotificationArea_data();
    void minimiseWithAndWithoutNotificationArea();
    void emptyStatusPanelsDrawNoBox();
    void caption();
    void trayStateMachine();
    void closeBoxSavesLayoutTrayEndSavesNothing();
    void languageSwitchReachesEveryWindow();
    void unhandledErrorIsLoggedShownAndEnds();
    void helpAddressesCarryTheCaption();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_msgs;
    // Counts the requests to end the program; the hook set in init() raises it where the real
    // program would end.
    int m_terminated = 0;
};

// Qt Test calls this before every test function and again before every data row, so each row gets
// a database, a message recorder and settings of its own. When a check in here fails, the test
// function itself is not run.
void TestMainWindow::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_msgs = std::make_unique<ScriptedMessages>();
    m_terminated = 0;
    // An end requested by an earlier test must not carry over into this one. The hook below then
    // turns ending into counting.
    ResetTerminateRequested();
    TerminateHook() = [this](int) { ++m_terminated; };
    Settings = TSettings();
    SetCurrentLanguage(QStringLiteral("czech.ini"));
}

void TestMainWindow::cleanup()
{
    m_msgs.reset();
    m_db.reset();
}

void TestMainWindow::startupOrder()
{
    Program p(false);
    p.CreateWindowsAndModules();
    QVERIFY(p.formsReady);
    const QStringList &log = p.creationLog;
    QCOMPARE(log.first(), QStringLiteral("TZelmanto"));
    QCOMPARE(log.last(), QStringLiteral("TDataModule_user"));
    const QStringList order{QStringLiteral("TZelmanto"), QStringLiteral("TDataModule_main"), QStringLiteral("TDataModule_vypujcka"),
                            QStringLiteral("TDataModule_zbozi"), QStringLiteral("TDataModule_faktura"),
                            QStringLiteral("TDataModule_zakaznik"), QStringLiteral("Tfrm_nastaveni"),
                            QStringLiteral("TDataModule_user")};
    // The names have to appear in this order, but others may stand between them. indexOf() gives
    // -1 for a name that is not in the log, and -1 is never greater than last, so an absent name
    // fails the same check as one out of order, even the first.
    int last = -1;
    for (const QString &name : order) {
        const int at = log.indexOf(name);
        QVERIFY2(at > last, qPrintable(name));
        last = at;
    }
}

void TestMainWindow::normalStartShowsTheMainWindowConnected()
{
    Program p(false);
    p.ShowSplash();
    QVERIFY(p.splash);
    QCOMPARE(p.splash->size(), QSize(424, 214));
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    // The argument is the least time the splash stays up, in milliseconds; 0 lets the start finish
    // without waiting for it.
    QVERIFY(p.FinishStart(0));
    QVERIFY(!p.splash);
    QVERIFY(p.main->isVisible());
    QCOMPARE(p.main->windowTitle(), QStringLiteral("Kolvex 1.0"));
    QVERIFY(Settings.Db.Connected);
    // The panel shows the connected text, one space and the database folder exactly as dbPath()
    // gives it.
    QCOMPARE(p.main->StatusPanel[0]->text(), fm("STR_CONNECT_DB_ON") + QLatin1Char(' ') + m_db->dbPath());
    QVERIFY(p.main->btnNovyZakaznik->isEnabled());
    QVERIFY(p.main->mnuDataBackup->isEnabled());
    QCOMPARE(Settings.TrayState, QStringLiteral("show"));
    QVERIFY(m_msgs->all().isEmpty());
    // The reload opened the data modules' queries.
    QVERIFY(DataModule_user->IBQUsers->isOpen());
    QCOMPARE(DataModule_user->IBQUsers->recordCount(), 1);
    // Once every list is in, the status bar's load bar goes: the worker's last
    // progress arriving after the rows must not bring it back, full, for good.
    QTRY_VERIFY(!DataModule_main->loading());
    // loading() can turn false while a progress report is still queued. These 100 ms run the event
    // loop, so a late report would show itself before the bar is looked at.
    QTest::qWait(100);
    auto *bar = p.main->findChild<QProgressBar *>(QStringLiteral("LoadProgress"));
    QVERIFY(bar);
    QVERIFY2(!bar->isVisible(), qPrintable(QString::number(bar->value())));
}

void TestMainWindow::trayStartShowsNoWindow()
{
    // A desktop with a notification area (the offscreen one has none).
    TZelmanto::TrayAvailable() = [] { return true; };
    // A failing QVERIFY returns from the test at once, so the real check is put back by a scope
    // guard and not by a last line. Otherwise the faked notification area would stay on for the
    // tests that follow.
    const auto reset = qScopeGuard([] { TZelmanto::TrayAvailable() = [] { return QSystemTrayIcon::isSystemTrayAvailable(); }; });
    // True starts the program as "-m" does: ShowSplash() then makes no splash and the main window
    // stays hidden, although the database is opened as usual.
    Program p(true);
    p.ShowSplash();
    QVERIFY(!p.splash);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(kSplashMinimumMs));
    QVERIFY(!p.main->isVisible());
    QCOMPARE(Settings.TrayState, QStringLiteral("hide"));
    QVERIFY(p.main->Zobrazovatpaneludlost1->isVisible());
    QVERIFY(Settings.Db.Connected);
    // The show step (and its automatic login) runs only when the window is restored.
    int logins = 0;
    p.main->autoLogin = [&] { ++logins; };
    QCOMPARE(logins, 0);
    // N11Click() switches between window and tray according to the present state. From "hide" it
    // shows the window, runs autoLogin once and sets TrayState to "show"; a second call would go
    // back to the tray.
    p.main->N11Click();
    QVERIFY(p.main->isVisible());
    QCOMPARE(logins, 1);
    QCOMPARE(Settings.TrayState, QStringLiteral("show"));
}

void TestMainWindow::missingDatabaseDisablesDataCommandsAndReloadTriesOnce()
{
    // The slash at the end is needed: the database file name is appended to this text directly,
    // and the status panel later shows the folder exactly as written here.
    const QString elsewhere = m_db->folder() + QStringLiteral("/elsewhere/");
    {
        // The settings have to be on disk before the Program is made, because the start takes the
        // database folder from them. "LocalOther" makes Cesta count, and that folder does not
        // exist yet.
        IniFile ini(SettingsFilePath());
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Typ"), QStringLiteral("LocalOther"));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Cesta"), elsewhere);
        QVERIFY(ini.save());
    }
    Program p(false);
    p.CreateWindowsAndModules();
    // The data module exists only after CreateWindowsAndModules(), and ConnectAndPlace() already
    // makes the attempts, so the pause can be shortened only between the two.
    p.dataModuleMain->retryPauseMs = 1;
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    // The start gives up after nine attempts and shows a single message for all of them, not one
    // for each.
    QCOMPARE(p.dataModuleMain->attemptCounter, 9);
    QVERIFY(!Settings.Db.Connected);
    QCOMPARE(m_msgs->infos.size(), 1);
    QVERIFY(m_msgs->infos.first().startsWith(fm("STR_DB_NOTCONNECT")));
    QCOMPARE(p.main->StatusPanel[0]->text(), fm("STR_NO_CONNECT_DB"));
    for (QAction *a : {p.main->btnNovyZakaznik, p.main->btnNovaZakazka, p.main->btnNoveZbozi, p.main->btnZaloha,
                       p.main->btnKnihaFaktur, p.main->mnuDataBackup, p.main->mnuToolsOur, p.main->mnuWindowsViewEvents})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(p.main->btnReload->isEnabled());
    QVERIFY(p.main->mnuDataReload->isEnabled());

    // The database arrives; the toolbar's reload makes exactly one attempt.
    QDir().mkpath(elsewhere);
    QVERIFY(QFile::copy(m_db->fileName(), elsewhere + QStringLiteral("ZELM07.GDB")));
    p.main->btnReload->trigger();
    // The counter runs on from the start's nine and is not set back, so 10 means that the reload
    // made exactly one more attempt.
    QCOMPARE(p.dataModuleMain->attemptCounter, 10);
    QVERIFY(Settings.Db.Connected);
    QVERIFY(p.main->btnNovyZakaznik->isEnabled());
    QCOMPARE(p.main->StatusPanel[0]->text(), fm("STR_CONNECT_DB_ON") + QLatin1Char(' ') + elsewhere);
}

void TestMainWindow::unopenableDatabaseShowsAndLogsTheEngineMessage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("engineSays"); // a part of the engine's own message
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("ZELM07.GDB");
    // 28 bytes repeated 200 times, so 5600 bytes of plain text under the name of a database.
    QTest::newRow("text file") << QByteArray("[Database]\nCesta=/srv/shop/\n").repeated(200) << QStringLiteral("ZELM07.GDB");
    // The bytes look random but come from a formula, so a failure can be repeated: 13 for i = 0,
    // then 7932 & 0xff = 252 for i = 1, then 235 for i = 2. The loop writes every byte, which is
    // why the array may start uninitialised.
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    QTest::newRow("random bytes") << noise << QStringLiteral("ZELM07.GDB");
    // A lone "-" is a marker and is never written: the test then creates no file. Empty content
    // could not serve for this, since it stands for a file of zero bytes in the first row.
    QTest::newRow("missing file") << QByteArray("-") << QStringLiteral("ZELM07.GDB");
}

void TestMainWindow::unopenableDatabaseShowsAndLogsTheEngineMessage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, engineSays);
    const QString elsewhere = m_db->folder() + QStringLiteral("/broken/");
    // The folder is made for every row, so in the "missing file" case only the file is absent and
    // not its folder as well.
    QDir().mkpath(elsewhere);
    if (content != "-") {
        QFile f(elsewhere + QStringLiteral("ZELM07.GDB"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    {
        IniFile ini(SettingsFilePath());
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Typ"), QStringLiteral("LocalOther"));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Cesta"), elsewhere);
        QVERIFY(ini.save());
    }
    Program p(false);
    p.CreateWindowsAndModules();
    p.dataModuleMain->retryPauseMs = 1;
    p.ConnectAndPlace();
    QVERIFY(!Settings.Db.Connected);
    QCOMPARE(m_msgs->infos.size(), 1);
    const QString shown = m_msgs->infos.first();
    // The reason kept by the data module after the last attempt. It is compared with both the
    // message and the log, so neither may replace it with words of its own.
    const QString engine = p.dataModuleMain->lastError();
    QVERIFY(!engine.isEmpty());
    QVERIFY2(engine.contains(engineSays), qPrintable(engine));
    // The program's text first, then the engine's.
    QVERIFY(shown.startsWith(fm("STR_DB_NOTCONNECT")));
    QVERIFY2(shown.endsWith(engine), qPrintable(shown));
    QFile log(ProgramPath(QStringLiteral("bug.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // The engine's message can span several lines, and the log need not keep its line breaks. Only
    // the first line is looked for, trimmed of blanks and a carriage return at its ends.
    QVERIFY2(logged.contains(engine.section(QLatin1Char('\n'), 0, 0).trimmed()), qPrintable(logged));
    QVERIFY(logged.contains(elsewhere + QStringLiteral("ZELM07.GDB")));
}

void TestMainWindow::commitOfAnotherCopyReloadsTheViews()
{
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    Query *customers = DataModule_zakaznik->IBCustomersAll;
    QVERIFY(customers->isOpen());
    QCOMPARE(customers->recordCount(), 0);
    // A second set of modules in this process with a connection of its own stands for the other
    // copy. The test asks for no reload after the commit: WaitFor() only gives the notice time to
    // arrive and the list time to follow.
    TestModules other(m_db->dbPath());
    QVERIFY(other.connected);
    other.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, AKT_PUJC) VALUES (1, 1, 'Nový', -1)"));
    other.main.CommitWork();
    QVERIFY(WaitFor([&] { return customers->isOpen() && customers->recordCount() == 1; }));
    QCOMPARE(customers->asString(0, QStringLiteral("JMENO")), QStringLiteral("Nový"));
    QVERIFY(Settings.Db.Connected);
}

namespace {
// Another copy of the program, a process of its own (this test program started
// again), adds a customer and commits.
bool AddCustomerInAnotherProcess(const QString &dbPath, int id, const QString &name)
{
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The job travels as path|id|name in one variable, for example "/tmp/shop/|2|Druhý", and
    // AddCustomer() splits it at the bars, so none of the parts may contain one. main() sees the
    // variable and does the job without running any test.
    env.insert(QStringLiteral("KOLVEX_TEST_ADD_CUSTOMER"), QStringLiteral("%1|%2|%3").arg(dbPath).arg(id).arg(name));
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QCoreApplication::applicationFilePath(), {});
    // A crash, a non-zero exit code, a process that did not start and one still running after 60
    // seconds all count as failure. The wait blocks this thread's event loop, so the callers wait
    // separately for the change to reach their lists.
    return other.waitForFinished(60000) && other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0;
}

// The child's half of AddCustomerInAnotherProcess(). The result becomes the exit code: 0 for a
// committed customer, 2 for a job without exactly three parts, 3 when the database cannot be
// opened.
int AddCustomer(const QString &job)
{
    const QStringList parts = job.split(QLatin1Char('|'));
    // Empty parts are kept by split(), so "path||name" still has three and passes; toInt() would
    // then give the identifier 0.
    if (parts.size() != 3)
        return 2;
    TestModules m(parts[0]);
    if (!m.connected)
        return 3;
    m.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, AKT_PUJC) VALUES (?, 1, ?, -1)"),
                            {parts[1].toInt(), parts[2]});
    m.main.CommitWork();
    return 0;
}
} // namespace

void TestMainWindow::reloadBringsAnotherCopysChangeWhenTheJournalCannotPatch()
{
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    Query *customers = DataModule_zakaznik->IBCustomersAll;
    QVERIFY(customers->isOpen());
    QCOMPARE(customers->recordCount(), 0);
    // The other copy's commit reaches this one through the event and the journal.
    QVERIFY(AddCustomerInAnotherProcess(m_db->dbPath(), 1, QStringLiteral("První")));
    QVERIFY(WaitFor([&] { return customers->isOpen() && customers->recordCount() == 1; }));
    // The journal stops (as after a failed read) while no transaction runs,
    // and this copy misses the next event.
    TDataModule_main *dm = p.dataModuleMain.get();
    dm->IBEvents1.unregisterEvents();
    dm->journal.stop();
    dm->IBTransaction1.commit();
    QVERIFY(AddCustomerInAnotherProcess(m_db->dbPath(), 2, QStringLiteral("Druhý")));
    // One F5 loads the lists again: the other copy's customer is there.
    p.main->mnuDataReload->trigger();
    QVERIFY(WaitFor([&] { return customers->isOpen() && customers->recordCount() == 2; }));
    QVERIFY(customers->locate(QStringLiteral("ID"), 2));
    QCOMPARE(customers->current(QStringLiteral("JMENO")).toString(), QStringLiteral("Druhý"));
    // And the journal patches the lists again afterwards.
    QVERIFY(dm->journal.started());
    // No reload is triggered for this third customer, so the row arrives only if F5 also brought
    // back the events unregistered above.
    QVERIFY(AddCustomerInAnotherProcess(m_db->dbPath(), 3, QStringLiteral("Třetí")));
    QVERIFY(WaitFor([&] { return customers->isOpen() && customers->recordCount() == 3; }));
}

void TestMainWindow::aReloadLeavesWhatIsTypedInAnOpenEditor()
{
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    TDataModule_zakaznik &dm = *DataModule_zakaznik;
    // Jan is written with AKT_PUJC 1, unlike the customers added elsewhere with -1. The list of
    // those renting now, opened below, has to contain him.
    RunWrite(*DataModule_main, [&] {
        dm.IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, FIRMA, AKT_PUJC) VALUES (1, 1, 'Jan', 'Jan s.r.o.', 1)"));
    });
    QVERIFY(WaitFor([&] { return dm.IBCustomersAll->isOpen() && dm.IBCustomersAll->recordCount() == 1; }));
    // The customers list of those renting now (the editor edits its current customer).
    dm.IBCustomers->open();
    QVERIFY(dm.IBCustomers->locate(QStringLiteral("ID"), 1));

    // Another copy renames the customer being edited and adds one that sorts
    // before him, while the editors are open; the lists take it in.
    TestModules other(m_db->dbPath());
    QVERIFY(other.connected);
    // Number of the next change and identifier of the customer it adds. The first call turns Jan
    // into "Jan 2" with "Firma 2" and adds customer 2; the second turns him into "Jan 3" with
    // "Firma 3" and adds customer 3.
    int next = 2;
    auto otherCopyCommits = [&] {
        other.zakaznik->IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET JMENO=?, FIRMA=? WHERE ID=1"),
                                    {QStringLiteral("Jan %1").arg(next), QStringLiteral("Firma %1").arg(next)});
        other.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, FIRMA, AKT_PUJC) VALUES (?, 1, ?, ?, -1)"),
                                    {next, QStringLiteral("Ábel %1").arg(next), QStringLiteral("Áčko %1").arg(next)});
        other.main.CommitWork();
        // With Jan as 1 and the new ones numbered from 2, the latest identifier equals the number
        // of rows: 2 after the first call, 3 after the second. The old value is taken before next
        // is raised.
        const int rows = next++;
        // True means the open program's own list has taken the change in. Without this wait the
        // editor could be read before the reload that is meant to disturb it.
        return WaitFor([&] { return dm.IBCustomersAll->recordCount() == rows; }, 3000);
    };

    QString typedName, chosen, typedCompany, typedNumber, typedDiscount, newCustomer;
    bool reloaded = false;
    // Runs in place of the user while an editor is open. Both editors come through here and are
    // told apart by their type. What they show is copied out, because the checks follow after the
    // window has closed, and Rejected makes sure nothing typed is saved.
    m_msgs->onModal = [&](QDialog *d) {
        if (auto *e = qobject_cast<Tfrm_zakaznik *>(d)) {
            // If the editor did not open on Jan, the handler leaves early and reloaded stays
            // false, so the test fails at QVERIFY(reloaded) and not on a confusing text
            // comparison.
            if (!e->editJmeno->isEnabled() || e->editJmeno->text() != QLatin1String("Jan"))
                return int(QDialog::Rejected);
            e->editJmeno->clear();
            // The name is entered in two ways, "Jan Nov" by key events and "ák" in one insertion,
            // so both kinds of input have to survive the reload. Together they make "Jan Novák".
            QTest::keyClicks(e->editJmeno, QStringLiteral("Jan Nov"));
            e->editJmeno->insert(QStringLiteral("ák")); // pasted
            reloaded = otherCopyCommits();
            QTest::qWait(100);
            typedName = e->editJmeno->text();
        } else if (auto *r = qobject_cast<Tfrm_vypujcka *>(d)) {
            // The first editor's round has already renamed Jan to "Jan 2", so that is the name
            // this window read on opening. If the text were not found, findText() would give -1
            // and leave the box without a choice.
            r->comboJmeno->setCurrentIndex(r->comboJmeno->findText(QStringLiteral("Jan 2")));
            r->editCislo->clear();
            QTest::keyClicks(r->editCislo, QStringLiteral("4711"));
            r->editNovyZakJmeno->insert(QStringLiteral("Řehoř")); // pasted
            r->editSleva->clear();
            QTest::keyClicks(r->editSleva, QStringLiteral("15"));
            // This renames the chosen customer to "Jan 3" behind the open window, and yet the box
            // has to go on showing "Jan 2".
            reloaded = otherCopyCommits();
            QTest::qWait(100);
            chosen = r->comboJmeno->currentText();
            // The test never sets this box: choosing the customer's name has to bring his company
            // along, and the reload must not change it.
            typedCompany = r->comboFirma->currentText();
            typedNumber = r->editCislo->text();
            newCustomer = r->editNovyZakJmeno->text();
            typedDiscount = r->editSleva->text();
        }
        return int(QDialog::Rejected);
    };

    QVERIFY(Open().customerEditor);
    Open().customerEditor(QStringLiteral("EDIT"), 1);
    QVERIFY(reloaded);
    QCOMPARE(typedName, QStringLiteral("Jan Novák"));

    // Cleared so that the rental editor has to prove its own reload and cannot pass on the
    // customer editor's result.
    reloaded = false;
    QVERIFY(Open().rentalEditor);
    Open().rentalEditor(QStringLiteral("VYPUJC"), 0);
    QVERIFY(reloaded);
    // The customer chosen stays chosen (by what the window read when it opened).
    QCOMPARE(chosen, QStringLiteral("Jan 2"));
    QCOMPARE(typedCompany, QStringLiteral("Firma 2"));
    QCOMPARE(typedNumber, QStringLiteral("4711"));
    QCOMPARE(newCustomer, QStringLiteral("Řehoř"));
    QCOMPARE(typedDiscount, QStringLiteral("15"));
}

void TestMainWindow::listsReloadAfterEveryCommitAndRollback_data()
{
    QTest::addColumn<QString>("unit");
    QTest::newRow("update of a row another copy deleted") << "nothing changed";
    QTest::newRow("failed write") << "failed";
    QTest::newRow("identifier taken twice") << "duplicate";
}

void TestMainWindow::listsReloadAfterEveryCommitAndRollback()
{
    QFETCH(QString, unit);
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    TDataModule_zakaznik &dm = *DataModule_zakaznik;
    dm.IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, AKT_PUJC) VALUES (1, 1, 'Jan', -1)"));
    // The row was inserted outside RunWrite(), so the list is asked to load by hand. Each case
    // then starts from a list that shows Jan alone.
    p.main->RefreshAll();
    QVERIFY(WaitFor([&] { return dm.IBCustomersAll->isOpen() && dm.IBCustomersAll->recordCount() == 1; }));
    try {
        RunWrite(*DataModule_main, [&] {
            if (unit == QLatin1String("nothing changed")) {
                // No customer has the identifier 99, so the statement succeeds without touching a
                // row, as it would after another copy had deleted it.
                dm.IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET JMENO='x' WHERE ID=99"));
            } else if (unit == QLatin1String("failed")) {
                // This statement works and the next one fails, so the unit is half done when the
                // error comes. The list must still say "Jan" and not "y", which shows that the
                // rename was rolled back.
                dm.IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET JMENO='y' WHERE ID=1"));
                dm.IBSQL1.exec(QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1)"));
            } else {
                // Identifier 1 already belongs to Jan, so the insertion is refused and "Eva" must
                // not appear.
                dm.IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, AKT_PUJC) VALUES (1, 1, 'Eva', -1)"));
            }
        });
    } catch (const db::DbError &) {
    }
    // A reload may close the query for a moment. Whether the unit succeeded or threw, the list has
    // to be open again within 2 seconds, and the expected content is the same for the three cases:
    // one row, "Jan".
    QVERIFY(WaitFor([&] { return dm.IBCustomersAll->isOpen(); }, 2000));
    QCOMPARE(dm.IBCustomersAll->recordCount(), 1);
    QCOMPARE(dm.IBCustomersAll->asString(0, QStringLiteral("JMENO")), QStringLiteral("Jan"));
    QVERIFY(Settings.Db.Connected);
}

namespace {
// Notes, for every message, whether the splash was still there.
class SplashWatch : public ScriptedMessages {
public:
    // Looks at the splash first and then hands the message to the base class, so the usual record
    // in infos is still kept. Without a running Program the answer is false.
    void info(const QString &text, const QString &title) override
    {
        splashShownWithMessage = Program::instance() && Program::instance()->splash;
        ScriptedMessages::info(text, title);
    }
    // Starts as true, so the test cannot pass when no message arrives at all; only a message shown
    // after the splash has gone turns it to false.
    bool splashShownWithMessage = true;
};
} // namespace

void TestMainWindow::retriesKeepTheWindowResponsiveAndTheSplashGoesFirst()
{
    {
        IniFile ini(SettingsFilePath());
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Typ"), QStringLiteral("LocalOther"));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Cesta"), m_db->folder() + QStringLiteral("/nowhere/"));
        QVERIFY(ini.save());
    }
    // From here on the program's messages are recorded in this object and not in m_msgs, so the
    // checks below read watch.infos.
    SplashWatch watch;
    Program p(false);
    p.ShowSplash();
    p.CreateWindowsAndModules();
    p.dataModuleMain->retryPauseMs = 40;
    // A timer that fires while the attempts go on: the event loop runs.
    QStringList seen;
    QTimer probe;
    // Half the retry pause of 40 ms, so about two ticks fit between two attempts. Nine attempts
    // have eight pauses between them; asking for at least 8 recorded texts leaves room for a slow
    // machine.
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The splash disappears while the timer is still running, so it is tested at every tick
        // before its label is read.
        if (p.splash)
            seen << p.splash->Label1->text();
        seen << p.main->StatusPanel[0]->text();
    });
    probe.start();
    QElapsedTimer clock;
    clock.start();
    p.ConnectAndPlace();
    probe.stop();
    QCOMPARE(p.dataModuleMain->attemptCounter, 9);
    QVERIFY2(seen.size() >= 8, qPrintable(seen.join(u'|')));
    QVERIFY2(seen.contains(QStringLiteral("Připojování k databázi, pokus 2 z 9...")), qPrintable(seen.join(u'|')));
    QVERIFY2(seen.contains(QStringLiteral("Připojování k databázi, pokus 9 z 9...")), qPrintable(seen.join(u'|')));
    // The splash went before the message appeared, and the start does not wait for it.
    // One message: the program's text, with the engine's reason under it.
    QCOMPARE(watch.infos.size(), 1);
    QVERIFY(watch.infos.first().startsWith(fm("STR_DB_NOTCONNECT")));
    QVERIFY(!watch.splashShownWithMessage);
    QVERIFY(!p.splash);
    // The failed connection has already closed the splash, so the 4000 ms minimum no longer
    // applies. Returning in less than 3000 ms shows that FinishStart() did not wait for it.
    clock.restart();
    QVERIFY(p.FinishStart(4000));
    QVERIFY(clock.elapsed() < 3000);
    QVERIFY(p.main->isVisible());
    // "Aktualizovat data" (F5) stays usable without a connection: the message points to it.
    QVERIFY(p.main->mnuDataReload->isEnabled());
    QVERIFY(p.main->btnReload->isEnabled());
}

void TestMainWindow::closedListWindowComesBackWhole()
{
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    TZelmanto *m = p.main;
    // value(0) gives a null pointer for an empty list, so the check below fails in an orderly way
    // where first() would not.
    QMdiSubWindow *sub = m->mdiArea->subWindowList().value(0);
    QVERIFY(sub);
    QWidget *list = sub->widget();
    QMenu *menu = m->findChild<QMenu *>(QStringLiteral("mnuCustomers"));
    QVERIFY(menu);
    // The customers menu is shown only while its list window is the active one, so the window is
    // activated first and the menu is given time to follow.
    m->mdiArea->setActiveSubWindow(sub);
    QVERIFY(WaitFor([&] { return menu->menuAction()->isVisible(); }, 1000));

    // Closing hides the list window but does not destroy it: the same sub, list and grid are used
    // again below.
    sub->close();
    QVERIFY(!sub->isVisible());
    QVERIFY(WaitFor([&] { return !menu->menuAction()->isVisible(); }, 1000));

    // Chosen again from "Okna".
    emit m->mnuWindows->aboutToShow();
    QAction *entry = nullptr;
    // Finds the entry by the window's title. Every text contains the empty string, so an untitled
    // window would match any entry; the second condition rules that out.
    for (QAction *a : m->mnuWindows->actions())
        if (a->text().contains(sub->windowTitle()) && !sub->windowTitle().isEmpty())
            entry = a;
    QVERIFY(entry);
    entry->trigger();
    QVERIFY(sub->isVisible());
    // Checked apart from its frame, because the frame can come back while the list inside it stays
    // hidden, which would leave an empty window.
    QVERIFY(list->isVisible());
    QVERIFY(WaitFor([&] { return menu->menuAction()->isVisible(); }, 1000));
    QVERIFY(m->findChild<QWidget *>(QStringLiteral("gridCustomers"))->isVisible());
}

void TestMainWindow::panelsKeepTheirPlaceOnAVisibleScreen_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("on screen") << QPoint(40, 30) << true;
    QTest::newRow("above the screen") << QPoint(40, -30) << false;
    QTest::newRow("far right") << QPoint(5000, 100) << false;
}

void TestMainWindow::panelsKeepTheirPlaceOnAVisibleScreen()
{
    QFETCH(QPoint, stored);
    QFETCH(bool, kept);
    {
        IniFile ini(SettingsFilePath());
        ini.writeInt(QStringLiteral("panelCustomers"), QStringLiteral("Left"), stored.x());
        ini.writeInt(QStringLiteral("panelCustomers"), QStringLiteral("Top"), stored.y());
        QVERIFY(ini.save());
    }
    QPoint saved;
    // The first run may have to move the panel onto the screen and saves where it put it. The
    // second must show and save the same place, so a correction made once does not drift from
    // start to start.
    for (int run = 0; run < 2; ++run) {
        // The settings in memory are cleared so that the second start can know the place only from
        // the file.
        Settings = TSettings();
        Program p(false);
        p.CreateWindowsAndModules();
        p.ConnectAndPlace();
        QVERIFY(p.FinishStart(0));
        QWidget *panel = p.main->findChild<QWidget *>(QStringLiteral("panel_zakaznici"));
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The whole rectangle has to fit the usable screen area, not just its top left corner.
        QVERIFY2(screen.contains(panel->geometry()), qPrintable(QStringLiteral("%1,%2").arg(panel->x()).arg(panel->y())));
        if (kept)
            QCOMPARE(panel->geometry().topLeft(), stored);
        // Closing the main window is what writes the places, so the file is read again only after
        // this.
        p.main->close();
        IniFile ini(SettingsFilePath());
        const QPoint now(ini.readInt(QStringLiteral("panelCustomers"), QStringLiteral("Left"), -1),
                         ini.readInt(QStringLiteral("panelCustomers"), QStringLiteral("Top"), -1));
        // Saved where it was shown, and the next start shows it there again.
        QCOMPARE(now, panel->geometry().topLeft());
        if (run == 1)
            QCOMPARE(now, saved);
        saved = now;
    }
}

void TestMainWindow::panelsOpenAtFreeSpotsAtTheFirstStart()
{
    // No settings file: no panel has a place of its own yet.
    QFile::remove(SettingsFilePath());
    Settings = TSettings();
    QList<QPoint> first;
    {
        Program p(false);
        p.CreateWindowsAndModules();
        p.ConnectAndPlace();
        QVERIFY(p.FinishStart(0));
        // Lets pending layouts and moves finish, so the sizes and places measured below are the
        // final ones.
        QCoreApplication::processEvents();
        QList<QWidget *> panels;
        // The events panel comes first on purpose: its place becomes first.first(), which the
        // second start is compared with.
        for (const char *name : {"panel_udalosti", "panel_zakazky", "panel_zakaznici", "panel_zbozi"}) {
            QWidget *panel = p.main->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(panel && panel->isVisible(), name);
            panels << panel;
        }
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        for (int i = 0; i < panels.size(); ++i) {
            QVERIFY2(screen.contains(panels[i]->geometry()),
                     qPrintable(panels[i]->objectName() + QStringLiteral(" at %1,%2 %3x%4 on %5x%6")
                                                              .arg(panels[i]->x()).arg(panels[i]->y())
                                                              .arg(panels[i]->width()).arg(panels[i]->height())
                                                              .arg(screen.width()).arg(screen.height())));
            // Starting at i + 1 compares each pair once and no panel with itself: six pairs for
            // the four panels.
            for (int j = i + 1; j < panels.size(); ++j)
                QVERIFY2(!panels[i]->geometry().intersects(panels[j]->geometry()),
                         qPrintable(panels[i]->objectName() + QStringLiteral(" covers ") + panels[j]->objectName()
                                   + QStringLiteral(" (%1,%2 %3x%4 and %5,%6 %7x%8)")
                                         .arg(panels[i]->x()).arg(panels[i]->y()).arg(panels[i]->width()).arg(panels[i]->height())
                                         .arg(panels[j]->x()).arg(panels[j]->y()).arg(panels[j]->width()).arg(panels[j]->height())));
            first << panels[i]->geometry().topLeft();
        }
        p.main->close();
    }
    // From now on the stored places win.
    {
        // Only the goods panel gets a new place. The close above has stored the others, so the
        // second start must put goods at 40,60 and leave the events panel where the first start
        // found room for it.
        IniFile ini(SettingsFilePath());
        ini.writeInt(QStringLiteral("panelGoods"), QStringLiteral("Left"), 40);
        ini.writeInt(QStringLiteral("panelGoods"), QStringLiteral("Top"), 60);
        QVERIFY(ini.save());
    }
    Settings = TSettings();
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    QCOMPARE(p.main->findChild<QWidget *>(QStringLiteral("panel_zbozi"))->geometry().topLeft(), QPoint(40, 60));
    QCOMPARE(p.main->findChild<QWidget *>(QStringLiteral("panel_udalosti"))->geometry().topLeft(), first.first());
}

void TestMainWindow::minimiseWithAndWithoutNotificationArea_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("notification area") << true;
    QTest::newRow("none") << false;
}

void TestMainWindow::minimiseWithAndWithoutNotificationArea()
{
    QFETCH(bool, tray);
    TZelmanto::TrayAvailable() = [tray] { return tray; };
    const auto reset = qScopeGuard([] { TZelmanto::TrayAvailable() = [] { return QSystemTrayIcon::isSystemTrayAvailable(); }; });
    {
        Program p(false);
        p.CreateWindowsAndModules();
        p.ConnectAndPlace();
        QVERIFY(p.FinishStart(0));
        TZelmanto *m = p.main;
        QWidget *panel = m->findChild<QWidget *>(QStringLiteral("panel_zakaznici"));
        QVERIFY(panel && panel->isVisible());
        m->btnMinimalizedClick();
        // The panels go with the main window; without a tray the task bar keeps the program.
        QVERIFY(!panel->isVisible());
        // Qt counts a minimised window as visible. With a tray the window is hidden and neither
        // holds; without one it stays visible and minimised, so both checks expect !tray.
        QCOMPARE(m->isVisible(), !tray);
        QCOMPARE(m->isMinimized(), !tray);
        m->N11Click();
        QVERIFY(m->isVisible());
        QVERIFY(!m->isMinimized());
        QVERIFY(panel->isVisible());
        QCOMPARE(Settings.TrayState, QStringLiteral("show"));
    }
    // The first Program has left "show" in the settings; cleared, they cannot influence the "-m"
    // start that follows.
    Settings = TSettings();
    // "-m": in the tray, or minimised on the task bar.
    Program p(true);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    QCOMPARE(p.main->isVisible(), !tray);
    QCOMPARE(p.main->isMinimized(), !tray);
    QWidget *panel = p.main->findChild<QWidget *>(QStringLiteral("panel_zakaznici"));
    QVERIFY(!panel->isVisible());
}

void TestMainWindow::emptyStatusPanelsDrawNoBox()
{
    TZelmanto main(false);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Draws the widget into an image and compares every pixel with the one in the top left corner,
    // so a frame, a shadow or a letter makes the result false.
    auto uniform = [](QWidget *w) {
        const QImage img = w->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != img.pixel(0, 0))
                    return false;
        return true;
    };
    QVERIFY(main.StatusPanel[1]->text().isEmpty());
    QVERIFY(uniform(main.StatusPanel[1]));
    QVERIFY(uniform(main.StatusPanel[2]));
    // A panel with text has its box.
    main.StatusPanel[1]->setText(QStringLiteral("x"));
    // The counter-check: it proves that uniform() can see a difference at all, without which the
    // two checks above would mean little.
    QVERIFY(!uniform(main.StatusPanel[1]));
}

void TestMainWindow::caption()
{
    TZelmanto main(false);
    Settings.Version = QStringLiteral("2.05");
    Settings.User = {QStringLiteral("chief"), 1};
    main.UpdateMainCaption();
    QCOMPARE(main.windowTitle(), QStringLiteral("Kolvex 2.05 [chief]"));
    // With an empty user the brackets have to go as well, along with the space before them.
    Settings.User = {};
    main.UpdateMainCaption();
    QCOMPARE(main.windowTitle(), QStringLiteral("Kolvex 2.05"));
}

void TestMainWindow::trayStateMachine()
{
    // A desktop with a notification area (the offscreen one has none).
    TZelmanto::TrayAvailable() = [] { return true; };
    const auto reset = qScopeGuard([] { TZelmanto::TrayAvailable() = [] { return QSystemTrayIcon::isSystemTrayAvailable(); }; });
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    TZelmanto *m = p.main;
    // The events panel arrives with its own part; any floating window plays it here.
    QWidget panel(m, Qt::Tool);
    // The panel lives on the stack although m is its parent. It is declared after p and so
    // destroyed first, and it then leaves the parent's list of children, so the main window never
    // deletes it.
    m->eventsPanel = &panel;
    QStringList statesSeenOnClose;
    // Notes the TrayState in force at the moment the panel is closed, which cannot be read
    // afterwards because the program changes it again. Returning false lets the close go ahead as
    // usual.
    struct CloseSpy : QObject {
        QStringList *log;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close)
                *log << Settings.TrayState;
            return false;
        }
    } spy;
    spy.log = &statesSeenOnClose;
    panel.installEventFilter(&spy);
    Settings.PanelEvents = true;

    m->btnMinimalizedClick();
    QVERIFY(!m->isVisible());
    QCOMPARE(Settings.TrayState, QStringLiteral("hide"));
    QCOMPARE(m->N11->text(), fm("popOpenSW"));
    QVERIFY(m->Zobrazovatpaneludlost1->isVisible());
    QVERIFY(m->Zobrazovatpaneludlost1->isChecked());
    QVERIFY(panel.isVisible());
    // The panel was closed and reopened by the program itself ("no").
    QCOMPARE(statesSeenOnClose, QStringList{QStringLiteral("no")});

    // Unticking the tray item closes the panel and switches the setting off.
    statesSeenOnClose.clear();
    // setChecked() only changes the tick, as a user's click would before the handler runs; the
    // handler is then called by hand with the same value.
    m->Zobrazovatpaneludlost1->setChecked(false);
    m->ZobrazovatpaneludlostClick(false);
    QVERIFY(!Settings.PanelEvents);
    QVERIFY(!panel.isVisible());
    // Here the panel closes with the ordinary tray state in force and not with "no", which is how
    // the two kinds of closing can be told apart.
    QCOMPARE(statesSeenOnClose, QStringList{QStringLiteral("hide")});
    m->ZobrazovatpaneludlostClick(true);
    QVERIFY(Settings.PanelEvents);
    QVERIFY(panel.isVisible());

    // Back from the tray: with panelEvents/Visible off the panel closes.
    Settings.PanelEventsVisible = false;
    m->N11Click();
    QVERIFY(m->isVisible());
    QCOMPARE(Settings.TrayState, QStringLiteral("show"));
    QCOMPARE(m->N11->text(), fm("popHideSW"));
    QVERIFY(!m->Zobrazovatpaneludlost1->isVisible());
    QVERIFY(!panel.isVisible());

    // And to the tray through the tray menu.
    m->N11Click();
    QVERIFY(!m->isVisible());
    QCOMPARE(Settings.TrayState, QStringLiteral("hide"));
    // The pointer is taken back before the panel leaves the stack, since p and its main window
    // outlive it and could still use it while they are destroyed.
    m->eventsPanel = nullptr;
}

void TestMainWindow::closeBoxSavesLayoutTrayEndSavesNothing()
{
    const QString ini = SettingsFilePath();
    {
        Program p(false);
        p.CreateWindowsAndModules();
        p.ConnectAndPlace();
        QVERIFY(p.FinishStart(0));
        // The tray's end command asks for termination but writes no settings file; the fresh test
        // folder had none, so its absence proves it.
        p.main->Koecn1->trigger();
        QCOMPARE(m_terminated, 1);
        QVERIFY(!QFile::exists(ini));
        // The next Program in this test must not start with the end already requested.
        ResetTerminateRequested();
    }
    {
        Program p(false);
        p.CreateWindowsAndModules();
        p.ConnectAndPlace();
        QVERIFY(p.FinishStart(0));
        p.main->resize(700, 500);
        // The toolbar is hidden and the size changed so that the saved values are this test's own
        // and cannot be taken for defaults.
        p.main->ToolBarUp1->hide();
        p.main->close();
        QVERIFY(QFile::exists(ini));
        IniFile f(ini);
        QCOMPARE(f.readInt(QStringLiteral("MainForm"), QStringLiteral("Width"), 0), 700);
        QCOMPARE(f.readInt(QStringLiteral("MainForm"), QStringLiteral("Height"), 0), 500);
        QCOMPARE(f.readString(QStringLiteral("MainForm"), QStringLiteral("WindowState")), QStringLiteral("wsNormal"));
        QCOMPARE(f.readString(QStringLiteral("ToolBar1"), QStringLiteral("Visible")), QStringLiteral("False"));
        // No automatic backup was asked for.
        QVERIFY(!QDir(ProgramPath(QStringLiteral("backups"))).exists());
    }
    {
        // "Konec" asks first; No keeps the program running.
        Program p(false);
        p.CreateWindowsAndModules();
        p.ConnectAndPlace();
        QVERIFY(p.FinishStart(0));
        // The scripted answer to the coming question is No. The question itself is still recorded,
        // so its text can be checked.
        m_msgs->answers = {false};
        p.main->btnAppClose->trigger();
        QCOMPARE(m_msgs->questions.last(), fm("STR_CLOSE_TEXT"));
        QVERIFY(p.main->isVisible());
    }
}

void TestMainWindow::languageSwitchReachesEveryWindow()
{
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    QCOMPARE(p.main->mnuDataReload->text(), QStringLiteral("Aktualizovat data"));
    const LanguageSetup setup = NastavZobrazJazyk(QStringLiteral("english.ini"));
    QVERIFY(setup.applied);
    QCOMPARE(p.main->mnuDataReload->text(), QStringLiteral("Refresh data"));
    // Tr() is evaluated after the switch and gives the English text. The status text is put
    // together from a phrase and a folder, so this shows that composed texts are built again too,
    // not only menu entries.
    QCOMPARE(p.main->StatusPanel[0]->text().startsWith(Tr(QStringLiteral("frmMain"), QStringLiteral("STR_CONNECT_DB_ON"))), true);
    NastavZobrazJazyk(QStringLiteral("czech.ini"));
    QCOMPARE(p.main->mnuDataReload->text(), QStringLiteral("Aktualizovat data"));
}

void TestMainWindow::unhandledErrorIsLoggedShownAndEnds()
{
    // main() has to create this application class, because the test relies on it to catch what a
    // handler throws.
    QVERIFY(qobject_cast<KolvexApplication *>(qApp));
    Settings.FaultMailReport = true;
    m_msgs->answers = {false}; // no error report
    Faulty f;
    // Posted and not called directly, so the exception passes through the application's event
    // delivery in processEvents(). Qt deletes a posted event itself, which is why it is made with
    // new.
    QCoreApplication::postEvent(&f, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(m_msgs->errors, QStringList{QStringLiteral("Něco se pokazilo")});
    QCOMPARE(m_msgs->questions, QStringList{fm("STR_FAULTMAIL_TEXT")});
    QCOMPARE(m_terminated, 1);
    QFile log(ProgramPath(QStringLiteral("bug.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the line end is compared as written: a tab, the
    // message, then carriage return and newline.
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("\tNěco se pokazilo\r\n")));

    // Without the report setting no question; with an unwritable log the error is still shown.
    log.close();
    QFile::remove(log.fileName());
    // A folder in the log's place makes opening it for writing fail, even for a user whom file
    // permissions would not stop. The log is closed and removed first, since the folder takes its
    // name.
    QDir().mkpath(log.fileName());
    Settings.FaultMailReport = false;
    m_msgs->clear();
    QCoreApplication::postEvent(&f, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(m_msgs->errors.size(), 1);
    QVERIFY(m_msgs->questions.isEmpty());
    // The count goes on from the first error, so 2 means the second one ended the program too,
    // although it could not be logged.
    QCOMPARE(m_terminated, 2);
}

void TestMainWindow::helpAddressesCarryTheCaption()
{
    TZelmanto main(false);
    const QString manual = main.helpAddress(QStringLiteral("STR_MAIN_MANUAL"));
    QVERIFY(manual.contains(main.windowTitle()));
    // The address text holds %s as the place for the caption; none may be left once it is filled
    // in.
    QVERIFY(!manual.contains(QStringLiteral("%s")));
}

// One program with two roles. With KOLVEX_TEST_ADD_CUSTOMER set it is the other copy: it adds one
// customer without any window and its result is the exit code. Otherwise it runs the tests. The
// variable is looked at first because a process can have only one application object and the roles
// need different ones.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("KOLVEX_TEST_ADD_CUSTOMER")) {
        QCoreApplication app(argc, argv);
        return AddCustomer(qEnvironmentVariable("KOLVEX_TEST_ADD_CUSTOMER"));
    }
    KolvexApplication app(argc, argv);
    // The tests close and hide main windows again and again; by default Qt would ask the
    // application to quit when the last one closes.
    app.setQuitOnLastWindowClosed(false);
    TestMainWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mainwindow.moc"
