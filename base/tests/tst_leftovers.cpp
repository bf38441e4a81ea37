// Files a killed creation or restore leaves beside the database, and the test
// processes' lock folders, go once their process has ended; those of a process
// that still runs stay.
#include "base/leftovers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Uses real processes rather than invented ids: one still sleeping, one finished and reaped, one
// dead but not reaped, and the test itself.
class TestLeftovers : public QObject {
    Q_OBJECT
private slots:
    void onlyThoseOfEndedProcessesGo();
    void aZombieHasEnded();
};

namespace {
bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}
} // namespace

void TestLeftovers::onlyThoseOfEndedProcessesGo()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("ZELM07.GDB"));
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(sleeper.waitForStarted());
    // A process that ran and ended, and told its id.
    QProcess probe;
    // The shell expands $$ to its own process id. waitForFinished also reaps it, so the id no
    // longer names a process.
    probe.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    QVERIFY(probe.waitForFinished());
    const qint64 ended = probe.readAllStandardOutput().trimmed().toLongLong();
    // toLongLong gives 0 for output that is not a number, so a failed probe stops here.
    QVERIFY(ended > 0);
    QVERIFY(!ProcessRuns(ended));

    QVERIFY(touch(db));
    const QString deadCreation = db + QStringLiteral(".creating-%1").arg(ended);
    const QString liveCreation = db + QStringLiteral(".creating-%1").arg(sleeper.processId());
    const QString ownRestore = OwnedFileName(db, QStringLiteral(".new"));
    const QString deadRestore = db + QStringLiteral(".new-%1").arg(ended);
    // "later" is not a process id, so this name must survive although its prefix matches.
    const QString notOurs = db + QStringLiteral(".creating-later");
    for (const QString &f : {deadCreation, liveCreation, ownRestore, deadRestore, notOurs})
        QVERIFY(touch(f));
    // The subfolder makes the lock folder non-empty, so removing it has to be recursive.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("kolvex-test-lock-%1/sub").arg(ended))));

    // Of the three .creating- names only the one with the ended id counts, hence 1; the sleeper
    // must still be running here.
    QCOMPARE(RemoveLeftoversOfEndedProcesses(db, QStringLiteral(".creating")), 1);
    QCOMPARE(RemoveLeftoversOfEndedProcesses(db, QStringLiteral(".new")), 1);
    QCOMPARE(RemoveLeftoversOfEndedProcesses(dir.filePath(QStringLiteral("kolvex-test-lock")), QString()), 1);
    QVERIFY(!QFile::exists(deadCreation));
    QVERIFY(!QFile::exists(deadRestore));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("kolvex-test-lock-%1").arg(ended))));
    for (const QString &f : {db, liveCreation, ownRestore, notOurs})
        QVERIFY2(QFile::exists(f), qPrintable(f));
    sleeper.kill();
    sleeper.waitForFinished();
}

void TestLeftovers::aZombieHasEnded()
{
    const pid_t child = ::fork();
    // _exit leaves the forked copy at once, without running the exit handlers or flushing the
    // buffers inherited from the test.
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    QTest::qWait(200); // not reaped yet: a zombie
    // A zombie keeps its process table entry, so a mere check that the id exists would still find
    // it.
    QVERIFY(!ProcessRuns(child));
    // Guards against a ProcessRuns that answers false for every id.
    QVERIFY(ProcessRuns(QCoreApplication::applicationPid()));
}

QTEST_GUILESS_MAIN(TestLeftovers)
#include "tst_leftovers.moc"
