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

#include <QLabel>
#include <QMdiArea>
#include <QToolBar>
#include <QtTest>

namespace {

QString fm(const char *key)
{
    return Tr(QStringLiteral("frmMain"), QLatin1String(key));
}

// An object whose event handler fails, as a faulty handler anywhere would.
class Faulty : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Něco se pokazilo");
        return QObject::event(e);
    }
};

} // namespace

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
    void caption();
    void trayStateMachine();
    void closeBoxSavesLayoutTrayEndSavesNothing();
    void languageSwitchReachesEveryWindow();
    void unhandledErrorIsLoggedShownAndEnds();
    void helpAddressesCarryTheCaption();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_msgs;
    int m_terminated = 0;
};

void TestMainWindow::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_msgs = std::make_unique<ScriptedMessages>();
    m_terminated = 0;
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
    QVERIFY(p.FinishStart(0));
    QVERIFY(!p.splash);
    QVERIFY(p.main->isVisible());
    QCOMPARE(p.main->windowTitle(), QStringLiteral("Kolvex 1.0"));
    QVERIFY(Settings.Db.Connected);
    QCOMPARE(p.main->StatusPanel[0]->text(), fm("STR_CONNECT_DB_ON") + QLatin1Char(' ') + m_db->dbPath());
    QVERIFY(p.main->btnNovyZakaznik->isEnabled());
    QVERIFY(p.main->mnuDataBackup->isEnabled());
    QCOMPARE(Settings.TrayState, QStringLiteral("show"));
    QVERIFY(m_msgs->all().isEmpty());
    // The reload opened the data modules' queries.
    QVERIFY(DataModule_user->IBQUsers->isOpen());
    QCOMPARE(DataModule_user->IBQUsers->recordCount(), 1);
}

void TestMainWindow::trayStartShowsNoWindow()
{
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
    p.main->N11Click();
    QVERIFY(p.main->isVisible());
    QCOMPARE(logins, 1);
    QCOMPARE(Settings.TrayState, QStringLiteral("show"));
}

void TestMainWindow::missingDatabaseDisablesDataCommandsAndReloadTriesOnce()
{
    const QString elsewhere = m_db->folder() + QStringLiteral("/elsewhere/");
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
    QVERIFY(p.FinishStart(0));
    QCOMPARE(p.dataModuleMain->attemptCounter, 9);
    QVERIFY(!Settings.Db.Connected);
    QCOMPARE(m_msgs->infos.size(), 1);
    QVERIFY(m_msgs->infos.first().startsWith(fm("STR_DB_NOTCONNECT")));
    QCOMPARE(p.main->StatusPanel[0]->text(), fm("STR_NO_CONNECT_DB"));
    for (QAction *a : {p.main->btnNovyZakaznik, p.main->btnNovaZakazka, p.main->btnNoveZbozi, p.main->btnZaloha,
                       p.main->btnKnihaFaktur, p.main->mnuDataBackup, p.main->mnuToolsOur, p.main->mnuWindowsViewEvents})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(p.main->btnReload->isEnabled());

    // The database arrives; the toolbar's reload makes exactly one attempt.
    QDir().mkpath(elsewhere);
    QVERIFY(QFile::copy(m_db->fileName(), elsewhere + QStringLiteral("ZELM07.GDB")));
    p.main->btnReload->trigger();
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
    QTest::newRow("text file") << QByteArray("[Database]\nCesta=/srv/shop/\n").repeated(200) << QStringLiteral("ZELM07.GDB");
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    QTest::newRow("random bytes") << noise << QStringLiteral("ZELM07.GDB");
    QTest::newRow("missing file") << QByteArray("-") << QStringLiteral("ZELM07.GDB");
}

void TestMainWindow::unopenableDatabaseShowsAndLogsTheEngineMessage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, engineSays);
    const QString elsewhere = m_db->folder() + QStringLiteral("/broken/");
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
    const QString engine = p.dataModuleMain->lastError();
    QVERIFY(!engine.isEmpty());
    QVERIFY2(engine.contains(engineSays), qPrintable(engine));
    // The program's text first, then the engine's.
    QVERIFY(shown.startsWith(fm("STR_DB_NOTCONNECT")));
    QVERIFY2(shown.endsWith(engine), qPrintable(shown));
    QFile log(ProgramPath(QStringLiteral("bug.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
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
    TestModules other(m_db->dbPath());
    QVERIFY(other.connected);
    other.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, AKT_PUJC) VALUES (1, 1, 'Nový', -1)"));
    other.main.CommitWork();
    QVERIFY(WaitFor([&] { return customers->isOpen() && customers->recordCount() == 1; }));
    QCOMPARE(customers->asString(0, QStringLiteral("JMENO")), QStringLiteral("Nový"));
    QVERIFY(Settings.Db.Connected);
}

void TestMainWindow::caption()
{
    TZelmanto main(false);
    Settings.Version = QStringLiteral("2.05");
    Settings.User = {QStringLiteral("chief"), 1};
    main.UpdateMainCaption();
    QCOMPARE(main.windowTitle(), QStringLiteral("Kolvex 2.05 [chief]"));
    Settings.User = {};
    main.UpdateMainCaption();
    QCOMPARE(main.windowTitle(), QStringLiteral("Kolvex 2.05"));
}

void TestMainWindow::trayStateMachine()
{
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    TZelmanto *m = p.main;
    // The events panel arrives with its own part; any floating window plays it here.
    QWidget panel(m, Qt::Tool);
    m->eventsPanel = &panel;
    QStringList statesSeenOnClose;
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
    m->Zobrazovatpaneludlost1->setChecked(false);
    m->ZobrazovatpaneludlostClick(false);
    QVERIFY(!Settings.PanelEvents);
    QVERIFY(!panel.isVisible());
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
        p.main->Koecn1->trigger();
        QCOMPARE(m_terminated, 1);
        QVERIFY(!QFile::exists(ini));
        ResetTerminateRequested();
    }
    {
        Program p(false);
        p.CreateWindowsAndModules();
        p.ConnectAndPlace();
        QVERIFY(p.FinishStart(0));
        p.main->resize(700, 500);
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
    QCOMPARE(p.main->StatusPanel[0]->text().startsWith(Tr(QStringLiteral("frmMain"), QStringLiteral("STR_CONNECT_DB_ON"))), true);
    NastavZobrazJazyk(QStringLiteral("czech.ini"));
    QCOMPARE(p.main->mnuDataReload->text(), QStringLiteral("Aktualizovat data"));
}

void TestMainWindow::unhandledErrorIsLoggedShownAndEnds()
{
    QVERIFY(qobject_cast<KolvexApplication *>(qApp));
    Settings.FaultMailReport = true;
    m_msgs->answers = {false}; // no error report
    Faulty f;
    QCoreApplication::postEvent(&f, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(m_msgs->errors, QStringList{QStringLiteral("Něco se pokazilo")});
    QCOMPARE(m_msgs->questions, QStringList{fm("STR_FAULTMAIL_TEXT")});
    QCOMPARE(m_terminated, 1);
    QFile log(ProgramPath(QStringLiteral("bug.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("\tNěco se pokazilo\r\n")));

    // Without the report setting no question; with an unwritable log the error is still shown.
    log.close();
    QFile::remove(log.fileName());
    QDir().mkpath(log.fileName());
    Settings.FaultMailReport = false;
    m_msgs->clear();
    QCoreApplication::postEvent(&f, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(m_msgs->errors.size(), 1);
    QVERIFY(m_msgs->questions.isEmpty());
    QCOMPARE(m_terminated, 2);
}

void TestMainWindow::helpAddressesCarryTheCaption()
{
    TZelmanto main(false);
    const QString manual = main.helpAddress(QStringLiteral("STR_MAIN_MANUAL"));
    QVERIFY(manual.contains(main.windowTitle()));
    QVERIFY(!manual.contains(QStringLiteral("%s")));
}

int main(int argc, char **argv)
{
    KolvexApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestMainWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mainwindow.moc"
