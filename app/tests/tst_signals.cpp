// SIGTERM, SIGINT and SIGHUP end the real program in order: during the start,
// with the program running, with a modal window open, and on a database the
// program refuses. It exits by itself within a few seconds with code 0 (not
// killed by the signal, not aborted by the database engine's own handler), and
// once it is up it writes its settings as the close box does.
#include "app/instancesocket.h"
#include "base/programfolder.h"
#include "data/fbclient.h"
#include "tests/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <QDir>

#include <csignal>
#include <sys/stat.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// True once the program's message loop answers a request on its socket.
bool programAnswers()
{
    QLocalSocket s;
    s.connectToServer(InstanceSocket::socketPath());
    if (!s.waitForConnected(500))
        return false;
    s.write("show\n");
    s.flush();
    return s.waitForReadyRead(2000) && s.readAll().startsWith("ok");
}

QString sigName(int sig)
{
    return sig == SIGTERM ? QStringLiteral("SIGTERM") : sig == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGHUP");
}

// Whether the process has handlers on SIGTERM, SIGINT and SIGHUP (SigCgt).
bool catchesTerminationSignals(qint64 pid)
{
    const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        const quint64 wanted = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1));
        return ok && (mask & wanted) == wanted;
    }
    return false;
}

} // namespace

class TestSignals : public QObject {
    Q_OBJECT

private slots:
    void endsInOrder_data()
    {
        QTest::addColumn<int>("signal");
        // running: up in the tray; login: the login window open (modal);
        // splash: still starting; refused: a database lacking a table, the
        // message about it open.
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("settingsWritten");
        // What lies where settings.ini should be written at the end: nothing
        // (it is written), or something that cannot be written; the end then
        // logs that and goes, it never waits for an answer.
        QTest::addColumn<QString>("unwritable");
        QTest::newRow("SIGTERM, running") << SIGTERM << "running" << true << "";
        QTest::newRow("SIGINT, running") << SIGINT << "running" << true << "";
        QTest::newRow("SIGHUP, running") << SIGHUP << "running" << true << "";
        QTest::newRow("SIGTERM, login window open") << SIGTERM << "login" << true << "";
        QTest::newRow("SIGTERM, during the start") << SIGTERM << "splash" << false << "";
        QTest::newRow("SIGTERM, database refused, message open") << SIGTERM << "refused" << false << "";
        for (const char *kind : {"fifo", "folder", "devzero", "dangling"})
            QTest::newRow(qPrintable(QStringLiteral("SIGTERM, running, settings.ini a %1").arg(QLatin1String(kind))))
                << SIGTERM << "running" << false << QString::fromLatin1(kind);
    }

    void endsInOrder()
    {
        QFETCH(int, signal);
        QFETCH(QString, stage);
        QFETCH(bool, settingsWritten);
        QFETCH(QString, unwritable);
        TestDatabase database;
        QVERIFY2(database.ok(), qPrintable(database.error()));
        const QString ini = database.folder() + QStringLiteral("/settings.ini");
        const QString log = database.folder() + QStringLiteral("/bug.log");
        if (stage == QLatin1String("login")) {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[UsersSettings]\nViewLogScreen=True\n");
        }
        if (stage == QLatin1String("refused")) {
            db::Attachment att;
            db::LoginParams login;
            login.password = QStringLiteral("tulipwand");
            att.open(database.fileName(), login);
            att.executeImmediate(QStringLiteral("DROP TABLE RESERVE"));
            att.close();
        }

        QProcess program;
        program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kolvex07"));
        if (stage != QLatin1String("splash"))
            program.setArguments({QStringLiteral("-m")});
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start();
        QVERIFY(program.waitForStarted());

        if (stage == QLatin1String("splash")) {
            QTest::qWait(1000);
        } else if (stage == QLatin1String("refused")) {
            QVERIFY2(waitFor([&] { return readFile(log).contains("RESERVE"); }, 60000), readFile(log).constData());
            QTest::qWait(500);
        } else {
            // The program answers on its socket once its message loop runs.
            QVERIFY(waitFor(programAnswers, 60000));
            QTest::qWait(1000);
        }
        QVERIFY(QFile::remove(ini) || !QFile::exists(ini));
        const QByteArray ini8 = QFile::encodeName(ini);
        if (unwritable == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(ini8.constData(), 0600), 0);
        else if (unwritable == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(ini));
        else if (unwritable == QLatin1String("devzero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        else if (unwritable == QLatin1String("dangling"))
            QVERIFY(QFile::link(database.folder() + QStringLiteral("/no/such/folder/settings.ini"), ini));

        QElapsedTimer ending;
        ending.start();
        ::kill(pid_t(program.processId()), signal);
        const bool ended = program.waitForFinished(15000);
        const QByteArray output = program.readAll();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, output.constData());
        QVERIFY2(ending.elapsed() < 8000, qPrintable(QString::number(ending.elapsed())));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, output.constData());
        QVERIFY2(!output.contains("terminate called"), output.constData());
        QVERIFY2(readFile(log).contains("Program ended by"), readFile(log).constData());
        if (unwritable.isEmpty())
            QCOMPARE(readFile(ini).contains("RemindControls="), settingsWritten);
        else
            QVERIFY2(readFile(log).contains("settings.ini not written"), readFile(log).constData());
        // The database was closed in order: another copy opens it at once.
        db::Attachment att;
        db::LoginParams login;
        login.password = QStringLiteral("tulipwand");
        att.open(database.fileName(), login);
        att.close();
    }

    // From main's first step on, at every stage of the start (the window
    // system, the splash, the windows, the engine loading, the connection),
    // each of the three signals ends the program in order within seconds.
    // The stages are reached by waiting: first until the program catches the
    // signals (its first step), then the given time.
    void earlySignalsEndTheStartInOrder_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("afterMs");
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            for (int ms : {0, 200, 500, 1000, 1500})
                QTest::newRow(qPrintable(QStringLiteral("%1 +%2 ms").arg(sigName(sig)).arg(ms))) << sig << ms;
    }

    void earlySignalsEndTheStartInOrder()
    {
        QFETCH(int, signal);
        QFETCH(int, afterMs);
        TestDatabase database;
        QVERIFY2(database.ok(), qPrintable(database.error()));
        const QString log = database.folder() + QStringLiteral("/bug.log");
        QProcess program;
        program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kolvex07"));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start();
        QVERIFY(program.waitForStarted());
        const qint64 pid = program.processId();
        QVERIFY(waitFor([&] { return catchesTerminationSignals(pid) || program.state() == QProcess::NotRunning; }, 30000));
        QVERIFY(program.state() == QProcess::Running);
        if (afterMs > 0)
            QTest::qWait(afterMs);
        QElapsedTimer ending;
        ending.start();
        ::kill(pid_t(pid), signal);
        const bool ended = program.waitForFinished(15000);
        const QByteArray output = program.readAll();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, output.constData());
        QVERIFY2(ending.elapsed() < 8000, qPrintable(QString::number(ending.elapsed())));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, output.constData());
        QVERIFY2(readFile(log).contains("Program ended by " + sigName(signal).toLatin1()), readFile(log).constData());
        // The database was closed in order: another copy opens it at once.
        db::Attachment att;
        db::LoginParams login;
        login.password = QStringLiteral("tulipwand");
        att.open(database.fileName(), login);
        att.close();
    }

    // An error during the start (here the automatic login's write, refused by a
    // damaged database) goes through the program's error handler: bug.log gets
    // it and a message shows it; never "terminate called" and an abort.
    void startupErrorReachesTheHandler()
    {
        TestDatabase database;
        QVERIFY2(database.ok(), qPrintable(database.error()));
        const QString log = database.folder() + QStringLiteral("/bug.log");
        int userId = 0;
        QString userName;
        {
            db::Attachment att;
            db::LoginParams login;
            login.password = QStringLiteral("tulipwand");
            att.open(database.fileName(), login);
            att.executeImmediate(QStringLiteral("CREATE EXCEPTION E_BROKEN 'users table damaged'"));
            att.executeImmediate(QStringLiteral(
                "CREATE TRIGGER USERS_BROKEN FOR USERS BEFORE UPDATE AS BEGIN EXCEPTION E_BROKEN; END"));
            db::Transaction t(att);
            t.start();
            const db::RowSet r = db::Statement(t, QStringLiteral("SELECT ID, JMENO FROM USERS")).fetchAll();
            QVERIFY(r.rowCount() > 0);
            userId = int(r.toInt(0, 0));
            userName = r.toString(0, 1);
            t.commit();
            att.close();
        }
        {
            QFile f(database.folder() + QStringLiteral("/settings.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[UsersSettings]\nAutoLoginName=%1\nAutoLoginId=%2\n").arg(userName).arg(userId).toUtf8());
        }
        QProcess program;
        program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kolvex07"));
        program.setArguments({QStringLiteral("-m")});
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start();
        QVERIFY(program.waitForStarted());
        const bool logged = waitFor([&] { return readFile(log).contains("users table damaged"); }, 60000);
        // The error message waits for its OK; the signal ends the program.
        if (program.state() == QProcess::Running)
            ::kill(pid_t(program.processId()), SIGTERM);
        const bool ended = program.waitForFinished(15000);
        const QByteArray output = program.readAll();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(logged, output.constData());
        QVERIFY2(ended, output.constData());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(!output.contains("terminate called"), output.constData());
    }
};

QTEST_MAIN(TestSignals)
#include "tst_signals.moc"
