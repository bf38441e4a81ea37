// Several copies of the program saving into one database at once, through the
// test Firebird server on loopback (scripts/fbserver.sh; found as the tests find
// it: $KOLVEX_TEST_FBENV or <build>/fbserver/fbserver.env).
//
//   bench_concurrent [--writers 3] [--saves 1000] [--highest-plus-one]
//
// Each writer is a process of its own with its own connection, saving goods the
// way the program does: RunWrite, a new identifier from NextId (data/newids.h),
// a name unique to the writer and save. --highest-plus-one takes the identifiers
// as a database without the generators does. Afterwards the rows are counted: nothing
// may be lost, nothing duplicated, no save refused. Prints the wall time, the
// saves per second, how many attempts the clashes took, the longest save and
// what each clash was; a refused save is listed with the refusal of each of its
// attempts.
#include "bench/benchutil.h"
#include "base/dialogs.h"
#include "data/datamodule_main.h"
#include "data/dbcreate.h"
#include "data/fbclient.h"
#include "data/newids.h"
#include "data/query.h"
#include "data/writeunit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <ibase.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// Counts what a writer would have shown instead of showing it.
class CountingMessages : public MessagePresenter {
public:
    // Counts info and error texts; a question is answered no and a dialog returns 0 at once, so a
    // writer without a user never waits for input.
    int shown = 0;
    QString last;
    void info(const QString &text, const QString &) override { ++shown; last = text; }
    bool question(const QString &, const QString &) override { return false; }
    void error(const QString &text, const QString &) override { ++shown; last = text; }
    int showModal(QDialog *) override { return 0; }
};

// What kind of refusal an attempt met, for the summary of clashes.
const char *clashKind(const db::DbError &e)
{
    // The tests run from the particular to the general. Firebird reports an update conflict with
    // isc_deadlock in the same error, so the pair must be tested before isc_deadlock alone, or
    // such clashes would be listed as plain deadlocks.
    if (e.isUniqueViolation())
        return "key taken";
    if (e.hasCode(isc_deadlock) && e.hasCode(isc_update_conflict))
        return "update conflict";
    if (e.hasCode(isc_lock_timeout))
        return "lock wait timed out";
    if (e.hasCode(isc_lock_conflict))
        return "lock conflict";
    if (e.hasCode(isc_deadlock))
        return "deadlock";
    return "other";
}

// The body of one writer process. Its figures go to standard output as a single line, which the
// parent parses, and everything meant for a reader goes to standard error. A writer that cannot
// connect returns 2 without that line.
int runWriter(const QString &path, const QString &password, int writer, int saves, bool highestPlusOne)
{
    CountingMessages messages;
    SetMessagePresenter(&messages);
    TDataModule_main dm;
    dm.password = password;
    dm.retryPauseMs = 100;
    if (!dm.ConnectDatabase(path)) {
        std::fprintf(stderr, "writer %d: %s\n", writer, qPrintable(dm.lastError()));
        return 2;
    }
    SqlExecutor sql(dm);
    int refused = 0, attempts = 0, errors = 0;
    qint64 longest = 0;
    std::map<QString, int> clashes;
    for (int i = 0; i < saves; ++i) {
        // A refusal makes RunWrite return false and is counted in refused; a DbError that leaves
        // RunWrite is counted in errors. Either way the loop goes on with the next save.
        try {
            QElapsedTimer one;
            one.start();
            // attempts runs on over all saves, so the difference gives this save's share: 7 before
            // and 10 after means three attempts.
            const int before = attempts;
            QStringList why;
            const bool ok = RunWrite(dm, [&] {
                ++attempts;
                try {
                    // The identifier is taken inside the attempt, so a repeated attempt asks for a
                    // new one. With the highest plus one, two writers can both read 41 and both
                    // try 42; the one refused must read again to get past it.
                    const int id = highestPlusOne ? HighestValue(sql, KeyColumn::GoodId) + 1 : NextId(sql, KeyColumn::GoodId);
                    // Writer and save number make the name unique in the whole run, and it stays
                    // the same when an attempt is repeated. The parent can therefore count
                    // distinct names to see which saves arrived.
                    sql.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (?, ?)"),
                                   {id, QStringLiteral("w%1-%2").arg(writer).arg(i)});
                } catch (const db::DbError &e) {
                    ++clashes[QLatin1String(clashKind(e))];
                    // The time runs from the start of the save, not of this attempt, so the list
                    // shows how the attempts were spread. The message is put on one line and cut
                    // to 160 characters.
                    why << QStringLiteral("%1 ms %2: %3")
                               .arg(one.elapsed())
                               .arg(QLatin1String(clashKind(e)), e.message().simplified().left(160));
                    // The error is only noted here; it must go on to RunWrite, which would
                    // otherwise take the failed attempt for a good one.
                    throw;
                }
            });
            // Covers the whole save with its repeated attempts and the pauses between them, and
            // includes refused saves.
            longest = std::max(longest, one.elapsed());
            if (!ok) {
                ++refused;
                std::fprintf(stderr, "writer %d: save %d refused after %d attempts, %lld ms (%s)\n%s\n", writer, i,
                             attempts - before, qlonglong(one.elapsed()), qPrintable(messages.last),
                             qPrintable(QStringLiteral("  ") + why.join(QStringLiteral("\n  "))));
            }
        } catch (const db::DbError &e) {
            ++errors;
            std::fprintf(stderr, "writer %d: %s\n", writer, qPrintable(e.message()));
        }
    }
    dm.CloseDatabase();
    SetMessagePresenter(nullptr);
    for (const auto &[kind, n] : clashes)
        std::fprintf(stderr, "writer %d: %d attempts met \"%s\"\n", writer, n, qPrintable(kind));
    // The order is fixed by the parent, which reads the fields by position: refused, attempts,
    // errors, messages shown, longest save in ms. Nothing else may be printed to standard output
    // in a writer, since the parent splits all of it at spaces.
    std::printf("%d %d %d %d %lld\n", refused, attempts, errors, messages.shown, qlonglong(longest));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("writers"), QStringLiteral("processes saving at once"), QStringLiteral("n"), QStringLiteral("3")});
    p.addOption({QStringLiteral("saves"), QStringLiteral("saves per process"), QStringLiteral("n"), QStringLiteral("1000")});
    p.addOption({QStringLiteral("highest-plus-one"),
                 QStringLiteral("identifiers as the highest plus one (a database without the generators)")});
    p.addOption({QStringLiteral("writer"), QStringLiteral("(internal) run as writer n"), QStringLiteral("n")});
    p.addOption({QStringLiteral("path"), QStringLiteral("(internal) database path"), QStringLiteral("path")});
    p.process(app);
    const int writers = p.value(QStringLiteral("writers")).toInt();
    const int saves = p.value(QStringLiteral("saves")).toInt();
    const QString password = bench::serverValue("KOLVEX_TEST_FBPASSWORD");
    // The same executable plays both parts. A writer leaves here, before the database is created,
    // and reads the password as the parent does, so it is not passed as an argument.
    if (p.isSet(QStringLiteral("writer")))
        return runWriter(p.value(QStringLiteral("path")), password, p.value(QStringLiteral("writer")).toInt(), saves,
                         p.isSet(QStringLiteral("highest-plus-one")));

    const QString host = bench::serverValue("KOLVEX_TEST_FBSERVER");
    if (host.isEmpty()) {
        std::fprintf(stderr, "no test server: run scripts/fbserver.sh start <build>/fbserver\n");
        return 2;
    }
    // The process id keeps the folders of two runs at the same time apart.
    const QString folder = bench::serverValue("KOLVEX_TEST_FBSCRATCH") + QStringLiteral("/concurrent-%1").arg(app.applicationPid());
    QDir().mkpath(folder);
    // Server and folder with a closing slash, without the file name: host h and folder
    // /s/concurrent-42 give h:/s/concurrent-42/. The writers are given this form; the file name is
    // added only where the database is created and checked.
    const QString path = host + QLatin1Char(':') + folder + QLatin1Char('/');
    CreateOptions o;
    o.chiefPassword = QStringLiteral("chief");
    o.databasePassword = password;
    try {
        CreateShopDatabase(path + QStringLiteral("ZELM07.GDB"), o);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }

    // Started before the processes, so the wall time and the saves per second include their start
    // and connecting.
    QElapsedTimer wall;
    wall.start();
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < writers; ++w) {
        auto proc = std::make_unique<QProcess>();
        proc->setProgram(QCoreApplication::applicationFilePath());
        QStringList args{QStringLiteral("--writer"), QString::number(w), QStringLiteral("--saves"), QString::number(saves),
                         QStringLiteral("--path"), path};
        if (p.isSet(QStringLiteral("highest-plus-one")))
            args << QStringLiteral("--highest-plus-one");
        proc->setArguments(args);
        // Standard error goes straight through to the user, while standard output is kept for the
        // line of figures.
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // All writers are started before the first is waited for; waiting in this loop would make
        // them save one after the other.
        proc->start();
        procs.push_back(std::move(proc));
    }
    int refused = 0, attempts = 0, errors = 0, failedWriters = 0;
    qint64 longest = 0;
    for (auto &proc : procs) {
        proc->waitForFinished(-1);
        const QList<QByteArray> f = proc->readAllStandardOutput().trimmed().split(' ');
        // A writer that ended without its line gives fewer than five fields, as empty output
        // splits into one empty field. Its figures are then left out of the totals.
        if (proc->exitCode() != 0 || f.size() < 5) {
            ++failedWriters;
            continue;
        }
        refused += f[0].toInt();
        longest = std::max(longest, f[4].toLongLong());
        attempts += f[1].toInt();
        errors += f[2].toInt();
    }
    const double seconds = double(wall.elapsed()) / 1000.0;

    // Opened after every writer has ended, so the new transaction sees all they committed.
    db::Attachment att;
    db::LoginParams login;
    login.password = password;
    att.open(path + QStringLiteral("ZELM07.GDB"), login);
    db::Transaction t(att);
    t.start();
    // The writers' names begin with a small w, which picks their rows out of the table.
    const int rows = db::Statement(t, QStringLiteral("SELECT COUNT(*) FROM GOODS WHERE NAZEV LIKE 'w%'")).scalar().toInt();
    const int names = db::Statement(t, QStringLiteral("SELECT COUNT(DISTINCT NAZEV) FROM GOODS WHERE NAZEV LIKE 'w%'")).scalar().toInt();
    const int ids = db::Statement(t, QStringLiteral("SELECT COUNT(DISTINCT ID) FROM GOODS WHERE NAZEV LIKE 'w%'")).scalar().toInt();
    t.commit();
    att.close();
    QDir(folder).removeRecursively();

    const int wanted = writers * saves;
    std::printf("writers %d x saves %d: %.1f s wall, %.0f saves/s\n", writers, saves, seconds, wanted / seconds);
    // Refused saves are known not to be there, so they are not lost: of 3000 wanted, 2998 names
    // and 2 refused give 0 lost. Saves that ended in an error are not taken off and show up as
    // lost when their row is missing.
    std::printf("rows %d of %d, lost %d, duplicated %d, refused %d, errors %d, writers failed %d\n", rows, wanted,
                wanted - names - refused, rows - names + (names - ids), refused, errors, failedWriters);
    std::printf("attempts %d (%.2f per save), longest save %lld ms (the window waits that long)\n", attempts,
                double(attempts) / wanted, qlonglong(longest));
    // Three equal counts are needed: the rows show that nothing is missing, the distinct names and
    // identifiers that nothing came twice. A single refusal, error or failed writer also makes the
    // exit code 1.
    return rows == wanted && names == wanted && ids == wanted && refused == 0 && errors == 0 && failedWriters == 0 ? 0 : 1;
}
