// A disk that refuses the database's writes (full, or a file-size limit): the
// save is reported with a clear message and a line in bug.log, nothing counts
// as saved, nothing hangs, and the database opens afterwards with none of the
// refused rows. The refusing disk is a file-size limit (RLIMIT_FSIZE) in a
// child process, which runs as root as well as any user, with no mount needed.
#include "base/programfolder.h"
#include "data/fbclient.h"
#include "data/writeunit.h"
#include "tests/testdb.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr char kChildVar[] = "KOLVEX_DISKFULL_CHILD";

// The child: connects, limits the size of every file it writes to what the
// database has now plus a little, and saves far more than that.
int runChild()
{
    ScriptedMessages msgs;
    TestModules m(ProgramPath(QStringLiteral("db/")));
    if (!m.connected)
        return 3;
    const qint64 size = QFileInfo(ProgramPath(QStringLiteral("db/ZELM07.GDB"))).size();
    std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead of killing
    rlimit limit{rlim_t(size + 64 * 1024), rlim_t(size + 64 * 1024)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 4;
    const QString text(2000, QLatin1Char('x'));
    bool ok = true;
    bool thrown = false;
    try {
        ok = RunWrite(m.main, [&] {
            for (int i = 1; i <= 4000; ++i)
                m.zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, POPIS) VALUES (?, 'full', ?)"),
                                     {i, text.left(250)});
            for (int i = 1; i <= 4000; ++i)
                m.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, JMENO, POZNAMKY) VALUES (?, 'full', ?)"),
                                        {i, text});
        });
    } catch (const db::DbError &e) {
        thrown = true;
        std::printf("thrown: %s\n", qPrintable(e.message()));
    }
    std::printf("saved=%d thrown=%d errors=%lld\n", ok ? 1 : 0, thrown ? 1 : 0, qlonglong(msgs.errors.size()));
    for (const QString &e : msgs.errors)
        std::printf("error: %s\n", qPrintable(e.section(QStringLiteral("\n\n"), 0, 0)));
    for (const QString &e : msgs.errors)
        std::printf("engine: %s\n", qPrintable(e.section(QStringLiteral("\n\n"), 1).simplified()));
    std::fflush(stdout);
    return ok || thrown ? 1 : 0;
}

} // namespace

class TestDiskFull : public QObject {
    Q_OBJECT

private slots:
    void aRefusedWriteIsReportedAndNothingIsSaved()
    {
        TestDatabase database;
        QVERIFY2(database.ok(), qPrintable(database.error()));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildVar), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start();
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(120000); // no hang
        const QByteArray out = child.readAll();
        if (!ended)
            child.kill();
        QVERIFY2(ended, out.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, out.constData());
        QVERIFY2(out.contains("saved=0 thrown=0 errors=1"), out.constData());
        qInfo("%s", out.constData());
        QVERIFY2(out.contains(("error: " + DiskWriteFailedMessage()).toUtf8()), out.constData());
        QFile log(database.folder() + QStringLiteral("/bug.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Save not written"));

        // Another copy opens the database at once and finds none of the refused rows.
        db::Attachment att;
        db::LoginParams login;
        login.password = QStringLiteral("tulipwand");
        att.open(database.fileName(), login);
        db::Transaction t(att);
        t.start();
        QCOMPARE(db::Statement(t, QStringLiteral("SELECT COUNT(*) FROM GOODS WHERE NAZEV = 'full'")).scalar().toInt(), 0);
        QCOMPARE(db::Statement(t, QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS WHERE JMENO = 'full'")).scalar().toInt(), 0);
        // and can still save.
        db::execSql(t, QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (1, 'after')"));
        t.commit();
        att.close();
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVar))
        return runChild();
    TestDiskFull test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diskfull.moc"
