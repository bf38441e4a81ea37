// A shop on a database server lives through the server going away: the copy
// says "connection lost" in its status bar, keeps its lists and what is typed
// in an open editor, reconnects by itself once the server is back, and the
// typed customer saves. The test runs a Firebird server of its own
// (scripts/fbserver.sh), so killing it touches no other test.
#include "app/program.h"
#include "app/zelmanto.h"
#include "base/appexception.h"
#include "base/language.h"
#include "base/settings.h"
#include "customers/frm_zakaznik.h"
#include "data/writeunit.h"
#include "lists/openers.h"
#include "tests/testdb.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString fm(const char *key)
{
    // Looks the key up in the main window's section, so the test compares with the text in the
    // current language instead of a fixed one.
    return Tr(QStringLiteral("frmMain"), QLatin1String(key));
}

// Customers of that name in the database, read on a connection of its own.
int CustomersNamed(const QString &path, const QString &password, const QString &name)
{
    // A fresh attachment and transaction see only committed rows, so a count of 1 proves that the
    // save reached the database and not just the program's list.
    db::Attachment att;
    db::LoginParams login;
    login.password = password;
    att.open(TDataModule_main::databaseFileName(path), login);
    db::Transaction t(att);
    t.start();
    db::Statement s(t, QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS WHERE JMENO = ?"));
    return s.scalar({name}).toInt();
}
} // namespace

// One server and one shop database serve all rows, while the folder and the messages are made anew
// for each. Customers added by one row are still there in the next, so their names must differ.
class TestServerLoss : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void copyLivesThroughServerRestarts_data();
    void copyLivesThroughServerRestarts();

private:
    bool server(const QString &command);
    // Passed to the script with each command, so start, kill, resume and stop all work on the same
    // server. Declared first, it is removed last.
    QTemporaryDir m_state;
    std::unique_ptr<ServerShopDatabase> m_shop;
    std::unique_ptr<TestDatabase> m_folder;
    std::unique_ptr<ScriptedMessages> m_msgs;
    int m_terminated = 0;
};

// Blocks until the script ends, without running the test's event loop, so the program cannot
// notice a kill before this returns. False covers a script that did not start, took over 60
// seconds, crashed or returned a non-zero code.
bool TestServerLoss::server(const QString &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral(KOLVEX_SOURCE_DIR "/scripts/fbserver.sh"), command, m_state.path()});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestServerLoss::initTestCase()
{
    QVERIFY(m_state.isValid());
    QVERIFY2(server(QStringLiteral("start")), "the test's own Firebird server did not start");
    // These must be gone, and KOLVEX_TEST_FBENV set, before ServerShopDatabase is built, so that
    // values from the caller's environment do not stay in force.
    for (const char *key : {"KOLVEX_TEST_FBSERVER", "KOLVEX_TEST_FBPASSWORD", "KOLVEX_TEST_FBSCRATCH"})
        qunsetenv(key);
    qputenv("KOLVEX_TEST_FBENV", (m_state.path() + QStringLiteral("/fbserver.env")).toLocal8Bit());
    m_shop = std::make_unique<ServerShopDatabase>(QStringLiteral("serverloss"));
    QVERIFY2(m_shop->ok(), qPrintable(m_shop->error()));
}

void TestServerLoss::cleanupTestCase()
{
    // A failed row may leave the server killed. It is brought back so that the shop database is
    // dropped while the server runs, and only then is the server stopped.
    server(QStringLiteral("resume"));
    m_shop.reset();
    server(QStringLiteral("stop"));
}

void TestServerLoss::init()
{
    // The previous row may have ended between kill and resume.
    QVERIFY(server(QStringLiteral("resume")));
    m_folder = std::make_unique<TestDatabase>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    m_msgs = std::make_unique<ScriptedMessages>();
    m_terminated = 0;
    ResetTerminateRequested();
    // The hook only counts, so a request to end the program becomes a number the test can compare
    // with 0.
    TerminateHook() = [this](int) { ++m_terminated; };
    Settings = TSettings();
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    // The main window reads its settings from the file, as the shop's copy does.
    IniFile ini(SettingsFilePath());
    // These must be saved before the test body creates Program; init() runs ahead of each row.
    ini.writeString(QStringLiteral("Database"), QStringLiteral("Typ"), QStringLiteral("Remote"));
    ini.writeString(QStringLiteral("Database"), QStringLiteral("Cesta"), m_shop->path());
    ini.writeString(QStringLiteral("Database"), QStringLiteral("Heslo"), m_shop->password());
    QVERIFY(ini.save());
}

void TestServerLoss::cleanup()
{
    m_msgs.reset();
    m_folder.reset();
}

void TestServerLoss::copyLivesThroughServerRestarts_data()
{
    QTest::addColumn<bool>("editor");
    QTest::addColumn<bool>("saveWhileDown");
    QTest::addColumn<QString>("label"); // in the customers' names
    // `saveWhileDown` has no effect without an editor, because the idle branch goes on to the next
    // round before it is read.
    QTest::newRow("idle") << false << false << "idle";
    QTest::newRow("editor open, saved once back") << true << false << "back";
    QTest::newRow("editor open, Save pressed while down") << true << true << "down";
}

void TestServerLoss::copyLivesThroughServerRestarts()
{
    QFETCH(bool, editor);
    QFETCH(bool, saveWhileDown);
    QFETCH(QString, label);
    // KOLVEX_SERVERLOSS_ROUNDS=10 for the long run.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("KOLVEX_SERVERLOSS_ROUNDS"));

    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    QVERIFY(Settings.Db.Connected);
    TDataModule_main &dm = *DataModule_main;
    // Short intervals let the loss and the return show well within the 15 second waits below.
    dm.pingIntervalMs = 500;
    dm.reconnectPauseMs = 500;
    QLabel *status = p.main->StatusPanel[0];
    const QString lostText = fm("STR_CONNECTION_LOST");
    // An empty text would equal an empty status bar, and the loss would seem shown at once.
    QVERIFY(!lostText.isEmpty());
    Query *list = DataModule_zakaznik->IBCustomersAll;
    QVERIFY(WaitFor([&] { return list->isOpen(); }, 20000));
    const QString &tag = label;
    // Puts at least one customer in the list, so the later check that rows are kept cannot pass on
    // an empty list.
    RunWrite(dm, [&] {
        DataModule_zakaznik->IBSQL1.exec(
            QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, AKT_PUJC) VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM CUSTOMERS), 1, ?, -1)"),
            {QStringLiteral("Stálý ") + tag});
    });
    QVERIFY(WaitFor([&] { return list->isOpen() && list->recordCount() > 0; }, 10000));

    QElapsedTimer clock;
    qint64 longestLoss = 0, longestBack = 0;
    for (int round = 1; round <= rounds; ++round) {
        const int rowsBefore = list->recordCount();
        // Label and round make the name unique, for example "Novy zakaznik back 2", which the
        // count of exactly 1 below relies on.
        const QString name = QStringLiteral("Novy zakaznik %1 %2").arg(tag).arg(round);
        bool survived = false;
        // One outage from kill to reconnection. Each early return leaves `survived` false, and the
        // caller checks it afterwards, since a QVERIFY in here would leave only the lambda.
        auto loseAndRegain = [&](const std::function<void()> &whileDown) {
            if (!server(QStringLiteral("kill")))
                return;
            // Started after the script has returned, so its own running time is not measured.
            clock.start();
            if (!WaitFor([&] { return status->text() == lostText; }, 15000))
                return;
            longestLoss = std::max(longestLoss, clock.elapsed());
            // The lists keep their rows while the server is away.
            if (list->recordCount() != rowsBefore)
                return;
            // Runs after the loss is shown and before the server is resumed, so a Save pressed
            // here meets a lost connection.
            whileDown();
            if (!server(QStringLiteral("resume")))
                return;
            clock.start();
            // Both the data module and the status bar must have recovered.
            if (!WaitFor([&] { return !dm.connectionLost() && status->text() != lostText; }, 15000))
                return;
            longestBack = std::max(longestBack, clock.elapsed());
            // The counter is reset per row, not per round, so one request to end the program fails
            // the later rounds too.
            survived = m_terminated == 0;
        };
        if (!editor) {
            loseAndRegain([] {});
            QVERIFY2(survived, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(status->text())));
            QVERIFY(WaitFor([&] { return list->isOpen() && list->recordCount() == rowsBefore; }, 10000));
            continue;
        }
        QString kept;
        QStringList errorsWhileDown;
        // The whole outage happens inside this handler, while customerEditor() below has not yet
        // returned. Dialogs other than the customer editor are rejected.
        m_msgs->onModal = [&](QDialog *d) {
            auto *e = qobject_cast<Tfrm_zakaznik *>(d);
            if (!e)
                return int(QDialog::Rejected);
            e->editJmeno->setFocus();
            e->editJmeno->clear();
            QTest::keyClicks(e->editJmeno, name);
            loseAndRegain([&] {
                if (!saveWhileDown)
                    return;
                // Cleared before and after the click, so `errorsWhileDown` holds that click's
                // errors alone and the final check sees only later ones.
                m_msgs->clear();
                QTest::mouseClick(e->btnSave, Qt::LeftButton);
                errorsWhileDown = m_msgs->errors;
                m_msgs->clear();
            });
            // Read after the server is back, to show that the typed text outlived the outage.
            kept = e->editJmeno->text();
            // Without a recovered connection and an open editor there is nothing to save, and the
            // checks after customerEditor() report it.
            if (!survived || !e->isVisible())
                return int(QDialog::Rejected);
            QTest::mouseClick(e->btnSave, Qt::LeftButton);
            return e->result();
        };
        m_msgs->clear();
        Open().customerEditor(QStringLiteral("INSERT"), 0);
        QVERIFY2(survived, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(status->text())));
        QCOMPARE(kept, name);
        if (saveWhileDown) {
            QCOMPARE(errorsWhileDown, QStringList{ConnectionLostSaveMessage()});
        }
        QVERIFY2(m_msgs->errors.isEmpty(), qPrintable(m_msgs->errors.join(u'\n')));
        // 0 would mean the customer was lost, 2 that the Save pressed while down was also written.
        QCOMPARE(CustomersNamed(m_shop->path(), m_shop->password(), name), 1);
        // The next round takes its own `rowsBefore`, so the expected count grows by one each time.
        QVERIFY(WaitFor([&] { return list->isOpen() && list->recordCount() == rowsBefore + 1; }, 10000));
    }
    QCOMPARE(m_terminated, 0);
    qInfo("%d rounds: loss shown after at most %lld ms, reconnected after at most %lld ms", rounds, longestLoss, longestBack);
}

int main(int argc, char **argv)
{
    KolvexApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestServerLoss t;
    // The number of failed tests becomes the exit code.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_serverloss_server.moc"
