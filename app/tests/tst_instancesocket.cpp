// The single-instance socket: one per program folder, so `--show` and the
// updater reach the copy of their own folder and no other; a copy with a
// window open answers "busy" to an update's quit and stays.
#include "app/instancesocket.h"
#include "base/appexception.h"
#include "base/dialogs.h"
#include "tests/testdb.h"

#include <QDir>
#include <QFile>
#include <QDialog>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

// Checks how a program folder turns into a socket name and who answers on it. Two tests compare
// names alone: the folder hash and the socket path. The other two really listen and choose the
// folder through KOLVEX_HOME; the variable is process-wide, so it is set before a socket listens
// and unset at the end. The last test also plays the client from inside a modal dialog, so server,
// client and dialog share one thread and its event loop.
class TestInstanceSocket : public QObject {
    Q_OBJECT
private slots:
    void folderHash_data();
    void folderHash();
    void sameFolderSameNameWhateverTheSpelling();
    void eachFolderListensOnItsOwn();
    void busyWhileAWindowIsOpen();
};

void TestInstanceSocket::folderHash_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("hash");
    QTest::newRow("root") << "/" << "af63a24c860189fe";
    QTest::newRow("plain") << "/opt/kolvex07" << "c12262cfdeb0254c";
    // The slash at the end must not count: this row expects the same hash as the row above it.
    QTest::newRow("trailing slash") << "/opt/kolvex07/" << "c12262cfdeb0254c";
    QTest::newRow("Czech letters") << QStringLiteral("/home/obchod/Půjčovna") << "ed3e716c80c46bed";
}

void TestInstanceSocket::folderHash()
{
    QFETCH(QString, folder);
    QFETCH(QString, hash);
    QCOMPARE(InstanceSocketFolderHash(folder), hash);
}

void TestInstanceSocket::sameFolderSameNameWhateverTheSpelling()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("shop")));
    const QString real = dir.path() + QStringLiteral("/shop");
    QVERIFY(QFile::link(real, dir.path() + QStringLiteral("/link")));
    const QString name = InstanceSocket::socketPath(real);
    // A symbolic link, here with a slash at its end, has to resolve to the folder it points to
    // before the name is formed.
    QCOMPARE(InstanceSocket::socketPath(dir.path() + QStringLiteral("/link/")), name);
    QCOMPARE(InstanceSocket::socketPath(dir.path() + QStringLiteral("/shop/../shop")), name);
    QVERIFY(name.contains(QStringLiteral("/TZelmanto-")));
    QVERIFY(InstanceSocket::socketPath(dir.path()) != name);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QVERIFY(name.startsWith(runtime + QLatin1Char('/')));
}

void TestInstanceSocket::eachFolderListensOnItsOwn()
{
    QTemporaryDir a, b;
    qputenv("KOLVEX_HOME", a.path().toLocal8Bit());
    InstanceSocket first;
    QVERIFY(first.listen());
    // Without an argument the path follows KOLVEX_HOME as it stands at the moment of the call, so
    // this has to be compared before the variable moves on to b.
    QCOMPARE(InstanceSocket::socketPath(), InstanceSocket::socketPath(a.path()));
    // A copy in another folder listens too, and hears only its own requests.
    qputenv("KOLVEX_HOME", b.path().toLocal8Bit());
    InstanceSocket second;
    QVERIFY(second.listen());
    QVERIFY(InstanceSocket::socketPath(a.path()) != InstanceSocket::socketPath(b.path()));
    // A third copy of folder b finds b's answering.
    InstanceSocket third;
    QVERIFY(!third.listen());
    qunsetenv("KOLVEX_HOME");
}

void TestInstanceSocket::busyWhileAWindowIsOpen()
{
    QTemporaryDir home, runtime;
    qputenv("KOLVEX_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    InstanceSocket socket;
    QVERIFY(socket.listen());
    int quits = 0;
    TerminateHook() = [&](int) { ++quits; };
    // A request over the socket, answered by this thread's event loop.
    auto ask = [](const QByteArray &request) {
        QLocalSocket c;
        c.connectToServer(InstanceSocket::socketPath());
        // qWaitFor() keeps the event loop turning. The server lives in this same thread, so a
        // blocking wait would keep it from answering.
        if (!QTest::qWaitFor([&] { return c.state() == QLocalSocket::ConnectedState; }, 5000))
            return QByteArray("<no connection>");
        c.write(request + '\n');
        QByteArray answer;
        (void)QTest::qWaitFor([&] {
            // The answer may come in pieces; they are gathered until the newline, or until 5
            // seconds have passed.
            answer += c.readAll();
            return answer.endsWith('\n');
        }, 5000);
        return answer;
    };
    const QByteArray exe = QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    ScriptedMessages msgs;
    QByteArray stateInside, quitInside;
    msgs.onModal = [&](QDialog *) {
        // Runs while ShowModal() has the editor open, which is the state both requests must find
        // busy.
        stateInside = ask("state");
        quitInside = ask("quit");
        return int(QDialog::Accepted);
    };
    QDialog editor;
    ShowModal(&editor);
    QCOMPARE(stateInside, "busy " + exe + '\n');
    QCOMPARE(quitInside, QByteArray("busy\n"));
    QCOMPARE(quits, 0);
    // Nothing open: ready, and a quit ends it.
    QCOMPARE(ask("state"), "ready " + exe + '\n');
    QCOMPARE(ask("quit"), QByteArray("ok\n"));
    // The "ok" may reach the client before the hook has run, so the count is polled.
    QTRY_COMPARE(quits, 1);
    TerminateHook() = nullptr;
    ResetTerminateRequested();
    qunsetenv("KOLVEX_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
}

QTEST_MAIN(TestInstanceSocket)
#include "tst_instancesocket.moc"
