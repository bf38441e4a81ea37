// The database creation command: a creation killed at any moment leaves nothing
// that blocks the next one, and the administrator never starts without a
// password. The command runs in real processes: this test program started
// again in creation mode.
#include "app/commandline.h"
#include "data/datamodule_main.h"
#include "tests/testdb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

class TestCreateDb : public QObject {
    Q_OBJECT
private slots:
    void emptyChiefPasswordIsRefused_data();
    void emptyChiefPasswordIsRefused();
    void killedCreationLeavesNothingBlocking_data();
    void killedCreationLeavesNothingBlocking();

private:
    // Runs the creation command in a process of its own with the program folder home.
    static std::unique_ptr<QProcess> startCreation(const QString &home, const QString &password);
    static bool isCompleteShop(const QString &folder);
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
        QVERIFY(again->waitForFinished(120000));
        QVERIFY2(again->exitCode() == 0, again->readAll().constData());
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
