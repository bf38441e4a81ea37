// The updater program, run as the main program runs it: asking a running
// program (a local socket server standing in for it) to quit until it has
// gone, the swap of the executable with the old one kept, starting the new
// one, and each failure with its lines and the old executable still in place.
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    FakeProgram(const QString &name, int quitAfter) : m_quitAfter(quitAfter)
    {
        QLocalServer::removeServer(name);
        m_server.listen(name);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *c = m_server.nextPendingConnection()) {
                connect(c, &QLocalSocket::readyRead, this, [this, c] {
                    requests << c->readAll();
                    c->write("ok\n");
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
};

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void swapsAfterTheRunningProgramQuits();
    void programNotRunning();
    void failures_data();
    void failures();

private:
    // Runs updater from the program folder with `argument` (none when null);
    // its output lines.
    QStringList run(const QString &argument, int *exitCode = nullptr);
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
    writeFile(d + QStringLiteral("/kolvex07"), "#!/bin/sh\necho old > \"$(dirname \"$0\")/ran\"\n", true);
    // The new program marks that it was started.
    writeFile(newExecutable(), "#!/bin/sh\necho new > \"$(dirname \"$0\")/ran\"\n");
}

QStringList TestUpdater::run(const QString &argument, int *exitCode)
{
    QProcess p;
    p.setProgram(m_dir->path() + QStringLiteral("/updater"));
    if (!argument.isNull())
        p.setArguments({argument});
    p.start();
    if (!p.waitForStarted(5000))
        return {QStringLiteral("<not started>")};
    // The user presses Enter after an error.
    p.closeWriteChannel();
    // Keep this thread's event loop running: the stand-in program answers in it.
    QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    // The new file vanishes between the check and the move: the old
    // executable goes back in place.
    QTest::newRow("move fails") << "move" << "Trying to update from %1/kolvex07 to %2/kolvex07";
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
    } else if (kind == QLatin1String("move")) {
        argument = d + QStringLiteral("/kolvex07");
    }
    int code = 0;
    const QStringList out = run(argument, &code);
    QCOMPARE(code, 1);
    QCOMPARE(out.first(), QStringLiteral("Application not running."));
    QCOMPARE(out.last(), QStringLiteral("Error updating application."));
    if (!expectedLine.isEmpty())
        QVERIFY2(out.contains(expectedLine.arg(d, canonical)), qPrintable(out.join(u'|')));
    if (kind == QLatin1String("rename"))
        QCOMPARE(out.size(), 2);
    // The old program is still there to start, and nothing was started.
    QVERIFY(readFile(d + QStringLiteral("/kolvex07")).contains("echo old"));
    QVERIFY(QFileInfo(d + QStringLiteral("/kolvex07")).isExecutable());
    QVERIFY(!QFileInfo(d + QStringLiteral("/kolvex07_exe.old")).isFile());
    QTest::qWait(200);
    QVERIFY(!QFile::exists(d + QStringLiteral("/ran")));
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
