// Copies of the program from different program folders on one local database
// file: every engine must use the same lock folder, or committed rows are lost
// and the file is damaged. The copies are real processes: this test program
// started again as a writer.
#include "data/datamodule_main.h"
#include "data/fbclient.h"
#include "tests/testdb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// Writer mode: KOLVEX_TEST_WRITER="<database folder>|<writer number>|<saves>".
// Each save is one insert committed on its own, as the editors save.
int RunWriter(const QString &job)
{
    // A job is three fields cut at '|', for example "<folder>|2|400"; a folder path that itself
    // holds a '|' gives more parts and ends the copy with exit code 2.
    const QStringList parts = job.split(QLatin1Char('|'));
    if (parts.size() != 3)
        return 2;
    const int writer = parts[1].toInt();
    const int saves = parts[2].toInt();
    TDataModule_main dm;
    dm.retryPauseMs = 0;
    if (!dm.ConnectDatabase(parts[0])) {
        std::fprintf(stderr, "writer %d: %s\n", writer, qPrintable(dm.lastError()));
        return 3;
    }
    // Each pass is a whole transaction of its own. An insert or commit that throws is not caught
    // here, so the copy ends abnormally and the parent's exit checks see it.
    for (int i = 1; i <= saves; ++i) {
        dm.StartTransaction();
        // Writer 1 takes the IDs from 100001, writer 2 from 200001, so the copies cannot collide
        // on a key as long as saves stays below 100000. ID_ZBOZI carries the writer's number, by
        // which the parent counts the rows of each copy.
        db::execSql(dm.transaction(), QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, VLASTNIK) VALUES (?, ?, ?)"),
                    {writer * 100000 + i, writer, QStringLiteral("copy %1").arg(writer)});
        dm.CommitWork();
    }
    dm.CloseDatabase();
    return 0;
}

} // namespace

class TestSharedFile : public QObject {
    Q_OBJECT
private slots:
    void lockFolderIsTheSameForEveryProgramFolder();
    void twoProgramFoldersOneDatabaseLoseNothing();
};

void TestSharedFile::lockFolderIsTheSameForEveryProgramFolder()
{
    // What a copy started without FIREBIRD_LOCK chooses does not depend on its
    // program folder, and the folder is its owner's alone.
    const QString shared = db::SharedLockFolder();
    // The two accepted places both carry the user's number, so two users on one machine do not
    // share a folder.
    QVERIFY(shared.startsWith(QStringLiteral("/run/user/%1/").arg(::getuid()))
            || shared == QStringLiteral("/tmp/kolvex07-firebird-lock-%1").arg(::getuid()));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits this process's environment; with the variable left in, it would print the
    // inherited folder instead of choosing one.
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    QTemporaryDir home;
    env.insert(QStringLiteral("KOLVEX_HOME"), home.path());
    // Sends the child into the printing branch of main, so it does not run the tests again.
    env.insert(QStringLiteral("KOLVEX_TEST_PRINT_LOCK"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(), shared);
    QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/firebird-lock")));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(QFileInfo(shared).isDir());
    // None of the six group and other bits may be set: mode 0700 passes, 0750 fails.
    QCOMPARE(QFileInfo(shared).permissions() & others, QFileDevice::Permissions());
}

void TestSharedFile::twoProgramFoldersOneDatabaseLoseNothing()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const int saves = 400;
    // Two separate program folders, declared here so that they exist until every writer has ended.
    QTemporaryDir homeA, homeB;
    std::vector<std::unique_ptr<QProcess>> writers;
    int n = 0;
    for (const QString &home : {homeA.path(), homeB.path()}) {
        ++n;
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FIREBIRD_LOCK")); // each copy finds its own, as a user's copy does
        env.insert(QStringLiteral("KOLVEX_HOME"), home);
        env.insert(QStringLiteral("KOLVEX_TEST_WRITER"), QStringLiteral("%1|%2|%3").arg(db.dbPath()).arg(n).arg(saves));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writers.push_back(std::move(p));
    }
    // All copies are started before the first wait. Starting and waiting in one loop would run
    // them one after another, and they would never share the file.
    for (auto &p : writers)
        p->start(QCoreApplication::applicationFilePath(), {});
    for (auto &p : writers) {
        QVERIFY(p->waitForFinished(240000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    {
        // The scope ends this connection before gfix runs, as a validation needs the database to
        // itself. The local variable named db does not hide the namespace in db::Statement,
        // because a name before :: is not looked up among variables.
        TestModules m(db.dbPath());
        QVERIFY(m.connected);
        db::Statement count(m.main.transaction(), QStringLiteral(
            "SELECT COUNT(*), COUNT(DISTINCT ID), SUM(CASE WHEN ID_ZBOZI = 1 THEN 1 ELSE 0 END) FROM RESERVE WHERE ID > 100000"));
        const db::RowSet r = count.fetchAll();
        // With 400 saves each the row must read 800, 800, 400: no row lost, no ID twice, and
        // writer 1's half complete, which leaves 400 for writer 2.
        QCOMPARE(r.toInt(0, 0), 2 * saves);
        QCOMPARE(r.toInt(0, 1), 2 * saves);
        QCOMPARE(r.toInt(0, 2), saves);
    }
    // The file's structure is sound.
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                       QStringLiteral("SYSDBA"), QStringLiteral("-password"), QStringLiteral("x"),
                                       db.fileName()});
    QVERIFY(gfix.waitForFinished(120000));
    const QString report = QString::fromLocal8Bit(gfix.readAll()).trimmed();
    // Validation prints nothing for a sound file, so any output counts as a failure even when the
    // exit code is 0.
    QVERIFY2(gfix.exitCode() == 0 && report.isEmpty(), qPrintable(report));
}

// One executable plays three parts, chosen by environment variable: writer, lock folder printer or
// test run. QTEST_MAIN would offer the last part alone.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("KOLVEX_TEST_WRITER")) {
        QCoreApplication app(argc, argv);
        return RunWriter(qEnvironmentVariable("KOLVEX_TEST_WRITER"));
    }
    if (qEnvironmentVariableIsSet("KOLVEX_TEST_PRINT_LOCK")) {
        QCoreApplication app(argc, argv);
        // The module is built before the variable is read, since the lock folder must have been
        // chosen by then.
        TDataModule_main dm;
        std::printf("%s\n", qgetenv("FIREBIRD_LOCK").constData());
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestSharedFile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sharedfile.moc"
