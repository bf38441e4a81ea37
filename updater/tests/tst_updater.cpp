// The updater program, run as the main program runs it: asking a running
// program (a local socket server standing in for it) to quit until it has
// gone, on the socket it is told or its own folder's, waiting for a copy with
// a window open; the swap of the executable with the old one kept, the new
// one checked and started or the old one put back; each failure with its
// lines and a program that starts still in place, also when the updater is
// killed in the middle of its copy from another file system.
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QString builtUpdater()
{
    return qEnvironmentVariable("KOLVEX_BUILD_DIR", QCoreApplication::applicationDirPath()) + QStringLiteral("/updater");
}

// The socket name the main program uses for a program folder.
QString socketFor(const QString &folder)
{
    quint64 h = 14695981039346656037ull;
    for (const char c : QFileInfo(folder).canonicalFilePath().toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/TZelmanto-%1").arg(h, 16, 16, QLatin1Char('0'));
}

void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in for the running main program: answers "ok" and stops listening
// after `quitAfter` quit requests, as a program that takes a while to close.
class FakeProgram : public QObject {
public:
    FakeProgram(const QString &name, int quitAfter, int busyFor = 0) : m_quitAfter(quitAfter), m_busyFor(busyFor)
    {
        QLocalServer::removeServer(name);
        m_server.listen(name);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *c = m_server.nextPendingConnection()) {
                connect(c, &QLocalSocket::readyRead, this, [this, c] {
                    requests << c->readAll();
                    c->write(requests.size() <= m_busyFor ? "busy\n" : "ok\n");
                    c->flush();
                    c->disconnectFromServer();
                    if (requests.size() >= m_quitAfter)
                        m_server.close();
                });
                connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
            }
        });
    }
    bool listening() const { return m_server.isListening(); }
    QList<QByteArray> requests;

private:
    QLocalServer m_server;
    int m_quitAfter;
    int m_busyFor;
};

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void realProgramAnswersVersion();
    void swapsAfterTheRunningProgramQuits();
    void programNotRunning();
    void failures_data();
    void failures();
    void socketAndFolderFromTheCommandLine();
    void waitsForABusyCopy();
    void busyCopyPutsTheUpdateOff();
    void newProgramThatDoesNotStartIsRolledBack_data();
    void newProgramThatDoesNotStartIsRolledBack();
    void brokenProgramRestoredFromOld_data();
    void brokenProgramRestoredFromOld();
    void killedMidCopyLeavesAProgram_data();
    void killedMidCopyLeavesAProgram();

private:
    // Runs updater from the program folder with `argument` (none when null);
    // its output lines.
    QStringList run(const QString &argument, int *exitCode = nullptr);
    QStringList run(const QStringList &arguments, int *exitCode = nullptr);
    // A stand-in program: answers --version, else marks `mark` in "ran".
    static QByteArray program(const QByteArray &mark) { return "#!/bin/sh\n[ \"$1\" = --version ] && exit 0\necho " + mark + " > \"$(dirname \"$0\")/ran\"\nexit 0\n"; }
    QString newExecutable() const { return m_dir->path() + QStringLiteral("/update/kolvex07"); }

    QTemporaryDir m_runtime;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUpdater::initTestCase()
{
    QVERIFY2(QFile::exists(builtUpdater()), qPrintable(builtUpdater()));
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
}

void TestUpdater::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString d = m_dir->path();
    QVERIFY(QFile::copy(builtUpdater(), d + QStringLiteral("/updater")));
    QDir(d).mkdir(QStringLiteral("update"));
    writeFile(d + QStringLiteral("/kolvex07"), program("old"), true);
    // The new program marks that it was started.
    writeFile(newExecutable(), program("new"), true);
}

QStringList TestUpdater::run(const QString &argument, int *exitCode)
{
    return run(argument.isNull() ? QStringList() : QStringList{argument}, exitCode);
}

QStringList TestUpdater::run(const QStringList &arguments, int *exitCode)
{
    QProcess p;
    p.setProgram(m_dir->path() + QStringLiteral("/updater"));
    p.setArguments(arguments);
    p.start();
    if (!p.waitForStarted(5000))
        return {QStringLiteral("<not started>")};
    // The user presses Enter after an error.
    p.closeWriteChannel();
    // Keep this thread's event loop running: the stand-in program answers in it.
    (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestUpdater::realProgramAnswersVersion()
{
    // What updater runs to see that the new program starts at all.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KOLVEX_HOME"), m_dir->path());
    p.setProcessEnvironment(env);
    p.start(QFileInfo(builtUpdater()).absolutePath() + QStringLiteral("/kolvex07"), {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().startsWith("kolvex07 "));
}

void TestUpdater::swapsAfterTheRunningProgramQuits()
{
    const QString d = m_dir->path();
    FakeProgram program(socketFor(d), 3);
    QVERIFY(program.listening());
    int code = -1;
    const QStringList out = run(newExecutable(), &code);
    QCOMPARE(code, 0);
    QCOMPARE(program.requests, QList<QByteArray>(3, "quit\n"));
    const QString mainExe = QFileInfo(d).canonicalFilePath() + QStringLiteral("/kolvex07");
    QCOMPARE(out, QStringList({"Application running...", "Application terminated.", "Application running...",
                               "Application terminated.", "Application running...", "Application terminated.",
                               "Application not running.", "Trying to update from " + newExecutable() + " to " + mainExe,
                               "Application updated."}));
    QVERIFY(readFile(d + QStringLiteral("/kolvex07")).contains("echo new"));
    QVERIFY(readFile(d + QStringLiteral("/kolvex07_exe.old")).contains("echo old"));
    QVERIFY(!QFile::exists(newExecutable()));
    QVERIFY(QFileInfo(d + QStringLiteral("/kolvex07")).isExecutable());
    // The new program was started.
    QVERIFY(QTest::qWaitFor([&] { return readFile(d + QStringLiteral("/ran")) == "new\n"; }, 5000));
}

void TestUpdater::programNotRunning()
{
    const QStringList out = run(newExecutable());
    QCOMPARE(out.count(QStringLiteral("Application not running.")), 1);
    QCOMPARE(out.first(), QStringLiteral("Application not running."));
    QCOMPARE(out.last(), QStringLiteral("Application updated."));
    QVERIFY(readFile(m_dir->path() + QStringLiteral("/kolvex07")).contains("echo new"));
}

void TestUpdater::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedLine");
    QTest::newRow("no argument") << "none" << "File  not found.";
    QTest::newRow("file missing") << "missing" << "File %1/update/gone not found.";
    // kolvex07_exe.old is a folder with something in it: the rename fails.
    QTest::newRow("rename fails") << "rename" << "";
    // The installed program named as the new one: refused, the old copy kept.
    QTest::newRow("own path") << "own" << "File %1/kolvex07 is the installed program itself.";
}

void TestUpdater::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedLine);
    const QString d = m_dir->path();
    const QString canonical = QFileInfo(d).canonicalFilePath();
    QString argument = newExecutable();
    if (kind == QLatin1String("none")) {
        argument = QString();
    } else if (kind == QLatin1String("missing")) {
        argument = d + QStringLiteral("/update/gone");
    } else if (kind == QLatin1String("rename")) {
        QDir(d).mkpath(QStringLiteral("kolvex07_exe.old/x"));
    } else if (kind == QLatin1String("own")) {
        argument = d + QStringLiteral("/kolvex07");
    }
    // The copy a previous swap kept.
    if (kind != QLatin1String("rename"))
        writeFile(d + QStringLiteral("/kolvex07_exe.old"), program("older"), true);
    int code = 0;
    const QStringList out = run(argument, &code);
    QCOMPARE(code, 1);
    QCOMPARE(out.first(), QStringLiteral("Application not running."));
    QCOMPARE(out.last(), QStringLiteral("Error updating application."));
    if (!expectedLine.isEmpty())
        QVERIFY2(out.contains(expectedLine.arg(d, canonical)), qPrintable(out.join(u'|')));
    // The old program is still there to start, the previous old copy kept,
    // and nothing was started.
    QVERIFY(readFile(d + QStringLiteral("/kolvex07")).contains("echo old"));
    QVERIFY(QFileInfo(d + QStringLiteral("/kolvex07")).isExecutable());
    if (kind != QLatin1String("rename"))
        QVERIFY(readFile(d + QStringLiteral("/kolvex07_exe.old")).contains("echo older"));
    QCOMPARE(QDir(d).entryList({QStringLiteral(".kolvex07.swap-*")}, QDir::Files | QDir::Hidden), QStringList());
    QTest::qWait(200);
    QVERIFY(!QFile::exists(d + QStringLiteral("/ran")));
}

void TestUpdater::socketAndFolderFromTheCommandLine()
{
    // The program's folder (KOLVEX_HOME) is not the executable's: its socket
    // is named after the other folder, and updater is told the name.
    QTemporaryDir home;
    const QString socket = m_runtime.filePath(QStringLiteral("TZelmanto-elsewhere"));
    FakeProgram program(socket, 2);
    FakeProgram unrelated(socketFor(m_dir->path()), 100);
    int code = -1;
    const QStringList out = run({newExecutable(), QStringLiteral("--socket"), socket, QStringLiteral("--folder"), home.path(),
                                 QStringLiteral("--version"), QStringLiteral("1.10")},
                                &code);
    QCOMPARE(code, 0);
    QCOMPARE(program.requests, QList<QByteArray>(2, "quit\n"));
    QVERIFY(unrelated.requests.isEmpty());
    QCOMPARE(out.last(), QStringLiteral("Application updated."));
    // The version installed is left for the program's settings.
    QCOMPARE(readFile(home.filePath(QStringLiteral("update/installed-version"))), QByteArray("1.10\n"));
    QVERIFY(QTest::qWaitFor([&] { return readFile(m_dir->path() + QStringLiteral("/ran")) == "new\n"; }, 5000));
}

void TestUpdater::waitsForABusyCopy()
{
    // A window is open in the copy for its first four answers.
    FakeProgram program(socketFor(m_dir->path()), 6, 4);
    int code = -1;
    const QStringList out = run(newExecutable(), &code);
    QCOMPARE(code, 0);
    QCOMPARE(program.requests.size(), 6);
    QCOMPARE(out.count(QStringLiteral("Application busy: a window is open in it. Waiting until it is closed...")), 1);
    QVERIFY(readFile(m_dir->path() + QStringLiteral("/kolvex07")).contains("echo new"));
}

void TestUpdater::busyCopyPutsTheUpdateOff()
{
    FakeProgram program(socketFor(m_dir->path()), 1000, 1000);
    int code = -1;
    const QStringList out = run({newExecutable(), QStringLiteral("--busy-wait"), QStringLiteral("1")}, &code);
    QCOMPARE(code, 1);
    QVERIFY(program.listening());
    QVERIFY2(out.contains(QStringLiteral("Update put off: a running copy of the program has a window open. Nothing was changed.")),
             qPrintable(out.join(u'|')));
    QVERIFY(readFile(m_dir->path() + QStringLiteral("/kolvex07")).contains("echo old"));
    QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/kolvex07_exe.old")));
}

void TestUpdater::newProgramThatDoesNotStartIsRolledBack_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    QTest::newRow("random bytes") << noise;
    QTest::newRow("fails to start") << QByteArray("#!/bin/sh\nexit 3\n");
    QTest::newRow("empty") << QByteArray();
}

void TestUpdater::newProgramThatDoesNotStartIsRolledBack()
{
    QFETCH(QByteArray, content);
    const QString d = m_dir->path();
    QTemporaryDir home;
    writeFile(newExecutable(), content, true);
    int code = -1;
    const QStringList out = run({newExecutable(), QStringLiteral("--folder"), home.path(), QStringLiteral("--version"), QStringLiteral("2.0")}, &code);
    QCOMPARE(code, 1);
    QVERIFY2(out.contains(QStringLiteral("The new program does not start; the previous program was put back.")), qPrintable(out.join(u'|')));
    QCOMPARE(out.last(), QStringLiteral("Error updating application."));
    QCOMPARE(readFile(d + QStringLiteral("/kolvex07")), program("old"));
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("update/installed-version"))));
    // The old program is started again.
    QVERIFY(QTest::qWaitFor([&] { return readFile(d + QStringLiteral("/ran")) == "old\n"; }, 5000));
}

void TestUpdater::brokenProgramRestoredFromOld_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("missing") << "missing";
    QTest::newRow("partial file") << "partial";
}

void TestUpdater::brokenProgramRestoredFromOld()
{
    QFETCH(QString, state);
    const QString d = m_dir->path();
    const QString main = d + QStringLiteral("/kolvex07");
    writeFile(d + QStringLiteral("/kolvex07_exe.old"), program("old"), true);
    QFile::remove(main);
    if (state == QLatin1String("partial"))
        writeFile(main, QByteArray("\x7f" "ELF\x02\x01\x01", 7), true);
    writeFile(d + QStringLiteral("/.kolvex07.swap-AbCdEf"), "left by a swap cut off");
    int code = -1;
    const QStringList out = run({QStringLiteral("--repair")}, &code);
    QCOMPARE(code, 0);
    QCOMPARE(out, QStringList{"Restored " + QFileInfo(d).canonicalFilePath() + "/kolvex07 from kolvex07_exe.old."});
    QCOMPARE(readFile(main), program("old"));
    QVERIFY(QFileInfo(main).isExecutable());
    QVERIFY(!QFile::exists(d + QStringLiteral("/.kolvex07.swap-AbCdEf")));
}

void TestUpdater::killedMidCopyLeavesAProgram_data()
{
    QTest::addColumn<int>("afterMs");
    for (int ms : {0, 5, 20, 60, 150})
        QTest::newRow(qPrintable(QStringLiteral("%1 ms into the copy").arg(ms))) << ms;
}

void TestUpdater::killedMidCopyLeavesAProgram()
{
    QFETCH(int, afterMs);
    const QString d = m_dir->path();
    // update/ on another file system than the executable: a tmpfs.
    QTemporaryDir shm(QStringLiteral("/dev/shm/kolvex-update-XXXXXX"));
    if (!shm.isValid())
        QSKIP("no tmpfs at /dev/shm");
    QDir(d + QStringLiteral("/update")).removeRecursively();
    QVERIFY(QFile::link(shm.path(), d + QStringLiteral("/update")));
    // A large new program, so that the copy takes a while.
    {
        QFile f(newExecutable());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(program("new"));
        const QByteArray filler = QByteArray(1023, '#') + '\n';
        for (int i = 0; i < 60 * 1024; ++i)
            f.write(filler);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    const qint64 newSize = QFileInfo(newExecutable()).size();
    QProcess p;
    p.setProgram(d + QStringLiteral("/updater"));
    p.setArguments({newExecutable()});
    p.start();
    QVERIFY(p.waitForStarted(5000));
    p.closeWriteChannel();
    // Killed once its copy is under way.
    QVERIFY(QTest::qWaitFor([&] { return !QDir(d).entryList({QStringLiteral(".kolvex07.swap-*")}, QDir::Files | QDir::Hidden).isEmpty()
                                         || QFile::exists(d + QStringLiteral("/kolvex07_exe.old")) || p.state() == QProcess::NotRunning; }, 20000));
    QThread::msleep(afterMs);
    const qint64 pid = p.processId();
    if (p.state() == QProcess::Running && pid > 0)
        ::kill(pid_t(pid), SIGKILL);
    p.waitForFinished(5000);
    // A program that starts is in place, the old one or the whole new one.
    const QString main = d + QStringLiteral("/kolvex07");
    QCOMPARE(QProcess::execute(main, {QStringLiteral("--version")}), 0);
    // Whole: a part of the new file would start as a script, not as a program.
    const QByteArray now = readFile(main);
    QVERIFY2(now == program("old") || now == readFile(newExecutable()) || (QFile::exists(main) && now.size() == newSize && now.startsWith(program("new"))),
             qPrintable(QStringLiteral("%1 bytes").arg(now.size())));
    // The next start of updater clears what the copy left.
    QCOMPARE(run({QStringLiteral("--repair")}), QStringList());
    QCOMPARE(QDir(d).entryList({QStringLiteral(".kolvex07.swap-*")}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QProcess::execute(main, {QStringLiteral("--version")}), 0);
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
