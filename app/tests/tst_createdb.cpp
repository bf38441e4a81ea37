// The database creation command: a creation killed at any moment leaves nothing
// that blocks the next one, and the administrator never starts without a
// password. The command runs in real processes: this test program started
// again in creation mode.
#include "app/commandline.h"
#include "data/datamodule_main.h"
#include "tests/testdb.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>

class TestCreateDb : public QObject {
    Q_OBJECT
private slots:
    void emptyChiefPasswordIsRefused_data();
    void emptyChiefPasswordIsRefused();
    void killedCreationLeavesNothingBlocking_data();
    void killedCreationLeavesNothingBlocking();
    void creationKeepsOutOfTheSharedLockFolder();

private:
    // Runs the creation command in a process of its own with the program folder home.
    static std::unique_ptr<QProcess> startCreation(const QString &home, const QString &password);
    static bool isCompleteShop(const QString &folder);
    // The stacks of a process that does not end (gdb), for the failure message.
    static QString whatItWaitsFor(qint64 pid);
};

std::unique_ptr<QProcess> TestCreateDb::startCreation(const QString &home, const QString &password)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KOLVEX_HOME"), home);
    env.insert(QStringLiteral("KOLVEX_CHIEF_PASSWORD"), password);
    env.insert(QStringLiteral("KOLVEX_TEST_CREATE"), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

QString TestCreateDb::whatItWaitsFor(qint64 pid)
{
    QString text;
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    if (wchan.open(QIODevice::ReadOnly))
        text = QStringLiteral("kernel wait channel: ") + QString::fromLatin1(wchan.readAll()) + QLatin1Char('\n');
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (!gdb.isEmpty()) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(gdb, {QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(pid), QStringLiteral("-ex"),
                      QStringLiteral("thread apply all bt 12")});
        if (p.waitForFinished(60000)) {
            // The frames that name the engine's waits.
            const QStringList lines = QString::fromLocal8Bit(p.readAll()).split(QLatin1Char('\n'));
            for (const QString &line : lines)
                if (line.startsWith(QLatin1Char('#')) || line.startsWith(QStringLiteral("Thread")))
                    text += line.left(200) + QLatin1Char('\n');
        }
    }
    return text;
}

bool TestCreateDb::isCompleteShop(const QString &folder)
{
    TestModules m(folder + QStringLiteral("/db/"));
    if (!m.connected)
        return false;
    try {
        db::Statement s(m.main.transaction(), QStringLiteral("SELECT COUNT(*) FROM USERS WHERE JMENO = 'chief'"));
        return s.scalar().toInt() == 1;
    } catch (const db::DbError &) {
        return false;
    }
}

void TestCreateDb::emptyChiefPasswordIsRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("empty") << QString() << 2;
    QTest::newRow("given") << QStringLiteral("s3cret") << 0;
}

void TestCreateDb::emptyChiefPasswordIsRefused()
{
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QTemporaryDir home;
    auto p = startCreation(home.path(), password);
    QVERIFY(p->waitForFinished(120000));
    QCOMPARE(p->exitCode(), exitCode);
    QCOMPARE(QFileInfo::exists(home.path() + QStringLiteral("/db/ZELM07.GDB")), exitCode == 0);
}

void TestCreateDb::killedCreationLeavesNothingBlocking_data()
{
    QTest::addColumn<int>("killAfterMs");
    for (int ms : {30, 150, 400, 900, 1800})
        QTest::newRow(qPrintable(QStringLiteral("%1 ms").arg(ms))) << ms;
}

void TestCreateDb::killedCreationLeavesNothingBlocking()
{
    QFETCH(int, killAfterMs);
    QTemporaryDir home;
    const QString file = home.path() + QStringLiteral("/db/ZELM07.GDB");
    auto p = startCreation(home.path(), QStringLiteral("chief-pw"));
    QVERIFY(p->waitForStarted());
    QTest::qWait(killAfterMs);
    // processId() is 0 once the creation has ended: kill(0) would hit this test.
    const qint64 pid = p->processId();
    if (p->state() != QProcess::NotRunning && pid > 0)
        ::kill(pid_t(pid), SIGKILL);
    p->waitForFinished(30000);

    // Whatever was left: a complete database or none at all.
    if (QFileInfo::exists(file))
        QVERIFY2(isCompleteShop(home.path()), "a killed creation left an incomplete database");

    // The next creation is not blocked (unless the first one had finished).
    if (!QFileInfo::exists(file)) {
        auto again = startCreation(home.path(), QStringLiteral("chief-pw"));
        QVERIFY(again->waitForStarted());
        // A creation takes seconds; one that still runs after a minute waits
        // for something the killed one left: the test says what, and ends.
        if (!again->waitForFinished(60000)) {
            const QString reason = whatItWaitsFor(again->processId());
            again->kill();
            again->waitForFinished();
            QFAIL(qPrintable(QStringLiteral("the creation after a killed one has not ended within 60 s; it waits in:\n") + reason));
        }
        QVERIFY2(again->exitCode() == 0, again->readAll().constData());
    }
    QVERIFY(isCompleteShop(home.path()));
}

void TestCreateDb::creationKeepsOutOfTheSharedLockFolder()
{
    // The engine's lock and trace tables of a creation lie in a folder of its
    // own, gone when it ends: nothing a killed creation holds there can stop
    // the engines that share the program's lock folder.
    QTemporaryDir home, shared;
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KOLVEX_HOME"), home.path());
    env.insert(QStringLiteral("KOLVEX_CHIEF_PASSWORD"), QStringLiteral("chief-pw"));
    env.insert(QStringLiteral("KOLVEX_TEST_CREATE"), QStringLiteral("1"));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), shared.path());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(p->waitForFinished(120000));
    QVERIFY2(p->exitCode() == 0, p->readAll().constData());
    const QStringList inShared = QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(inShared.isEmpty(), qPrintable(inShared.join(u' ')));
    const QStringList left = QDir(QDir::tempPath()).entryList({QStringLiteral("kolvex07-create-lock-*")}, QDir::Dirs);
    for (const QString &name : left) {
        bool numeric = false;
        const qint64 pid = name.section(QLatin1Char('-'), -1).toLongLong(&numeric);
        QVERIFY2(!numeric || ::kill(pid_t(pid), 0) == 0, qPrintable(name + QStringLiteral(" left behind")));
    }
    QVERIFY(isCompleteShop(home.path()));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("KOLVEX_TEST_CREATE")) {
        const auto code = RunCommandLine({QStringLiteral("kolvex07"), QStringLiteral("--create-database")});
        return code ? *code : 3;
    }
    // The copies this test starts and the test itself share one private lock folder.
    QTemporaryDir lock;
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", lock.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    TestCreateDb t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_createdb.moc"
