// bench_backgroundload: a full load of the large base tables on a worker thread
// (BackgroundLoad) against the same fetches on the window thread.
//
//   bench_backgroundload <folder-with-ZELM07.GDB> [--rounds 5]
//
// The load: RENT, RENT_GOOD, GOODS, CUSTOMERS and USERS, each fetched whole into
// a row set, in one snapshot. Ours: BackgroundLoad::start() and the window
// thread's event loop until finished(), the row sets taken and dropped there.
// Floor: the same statements fetched into row sets on the window thread (an
// attachment of its own and a snapshot, as the worker has), which is how long
// the window would be frozen without the worker. While ours runs, a 10 ms timer
// on the window thread records the longest gap between its ticks (the longest
// stall of the window; goal ≤ 100 ms). The minimal loop that stores nothing
// (fetchCountOnly) is printed as well.
#include "bench/benchutil.h"
#include "base/programfolder.h"
#include "data/backgroundload.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using namespace bench;

namespace {

std::vector<LoadRequest> baseTables()
{
    return {
        {QStringLiteral("SELECT * FROM RENT"), {}, QStringLiteral("RENT")},
        {QStringLiteral("SELECT * FROM RENT_GOOD"), {}, QStringLiteral("RENT_GOOD")},
        {QStringLiteral("SELECT * FROM GOODS"), {}, QStringLiteral("GOODS")},
        {QStringLiteral("SELECT * FROM CUSTOMERS"), {}, QStringLiteral("CUSTOMERS")},
        {QStringLiteral("SELECT * FROM USERS"), {}, QStringLiteral("USERS")},
    };
}

db::LoginParams login()
{
    db::LoginParams l;
    l.password = QStringLiteral("x");
    return l;
}

// The same fetches on this (the window) thread: attach, snapshot, fetch, detach.
Sample windowThreadLoad(const QString &file, bool store, qint64 *rows)
{
    Meter m;
    db::Attachment att;
    att.open(file, login());
    {
        db::Transaction t(att);
        t.start(db::Isolation::Snapshot);
        std::vector<db::RowSet> results;
        for (const LoadRequest &r : baseTables()) {
            db::Statement st(t, r.sql);
            if (store) {
                results.push_back(st.fetchAll(r.params));
                *rows += results.back().rowCount();
            } else {
                *rows += st.fetchCountOnly(r.params);
            }
        }
        t.rollback();
    }
    att.close();
    return m.sample();
}

struct WorkerRound {
    Sample sample;
    qint64 rows = 0;
    qint64 longestStallMs = 0;
    int ticks = 0;
    int progress = 0;
    double dropMs = 0;
};

WorkerRound workerLoad(BackgroundLoad &load)
{
    WorkerRound out;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer ping;
    ping.setInterval(10);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        out.longestStallMs = std::max(out.longestStallMs, now - last);
        last = now;
        ++out.ticks;
    });
    QEventLoop loop;
    QString error;
    const auto c1 = QObject::connect(&load, &BackgroundLoad::progress, [&] { ++out.progress; });
    const auto c2 = QObject::connect(&load, &BackgroundLoad::finished, [&] {
        std::vector<db::RowSet> results = load.takeResults();
        for (const db::RowSet &r : results)
            out.rows += r.rowCount();
        QElapsedTimer drop;
        drop.start();
        results.clear();
        out.dropMs = double(drop.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    const auto c3 = QObject::connect(&load, &BackgroundLoad::failed, [&](const QString &m) {
        error = m;
        loop.quit();
    });
    Meter m;
    clock.start();
    ping.start();
    load.start(baseTables());
    loop.exec();
    out.sample = m.sample();
    // The timer keeps going for a few ticks after the rows were dropped.
    QEventLoop after;
    QTimer::singleShot(50, &after, &QEventLoop::quit);
    after.exec();
    ping.stop();
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
    if (!error.isEmpty())
        throw db::DbError(error);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_backgroundload",
                                           QStringLiteral("Times a full load of the base tables on a worker thread."),
                                           QStringLiteral("Not used."), 0);
    if (!options)
        return 2;
    db::prepareEnvironment(options->folder, FirebirdFolder());
    const QString file = options->dbFile;
    try {
        BackgroundLoad load(file, login());
        // Warm the engine's cache and the fetch sizes once.
        qint64 rows = 0;
        windowThreadLoad(file, true, &rows);
        workerLoad(load);

        Series ours, floor, minimal;
        std::vector<double> stalls, drops;
        qint64 floorRows = 0, ourRows = 0;
        int ticks = 0, progress = 0;
        for (int r = 0; r < options->rounds; ++r) {
            auto runOurs = [&] {
                const WorkerRound w = workerLoad(load);
                ours.add(w.sample);
                stalls.push_back(double(w.longestStallMs));
                drops.push_back(w.dropMs);
                ourRows = w.rows;
                ticks = w.ticks;
                progress = w.progress;
            };
            auto runFloor = [&] {
                floorRows = 0;
                floor.add(windowThreadLoad(file, true, &floorRows));
            };
            if (r % 2) {
                runFloor();
                runOurs();
            } else {
                runOurs();
                runFloor();
            }
            qint64 n = 0;
            minimal.add(windowThreadLoad(file, false, &n));
        }
        print(QStringLiteral("full load of RENT, RENT_GOOD, GOODS, CUSTOMERS, USERS (%1 rows), %2 rounds, medians")
                  .arg(ourRows)
                  .arg(options->rounds));
        print(QStringLiteral("  worker (BackgroundLoad):      %1").arg(times(ours)));
        print(QStringLiteral("  window thread (floor):        %1 (%2 rows)").arg(times(floor)).arg(floorRows));
        print(QStringLiteral("  minimal loop, nothing stored: %1").arg(times(minimal)));
        print(QStringLiteral("  ours/floor: %1").arg(ratios(ours, floor)));
        print(QStringLiteral("  longest window-thread stall during the worker load (10 ms timer): median %1 ms, max %2 ms "
                             "(each round: %3); %4 ticks and %5 progress signals in the last round")
                  .arg(ms(median(stalls)), ms(*std::max_element(stalls.begin(), stalls.end())), joined(stalls))
                  .arg(ticks)
                  .arg(progress));
        print(QStringLiteral("  dropping the row sets on the window thread: median %1 ms").arg(ms(median(drops))));
        print(QStringLiteral("  the window thread is frozen for the floor's whole time without the worker"));
        print(memoryLine());
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_backgroundload: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
