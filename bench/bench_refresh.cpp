// bench_refresh: what a reload after each commit costs (RefreshViews).
//
//   bench_refresh <folder-with-ZELM07.GDB> [--rounds 5] [--isql-rounds 1]
//
// Each round: TDataModule_main::CommitWork (which closes every query), then
// OpenQueries of the customers, goods, rentals, users and invoicing data
// modules, in that order. Measured against the floor in the same run: the same
// statements (for the wide rental queries their base statement on RENT and each
// lookup table once) fetched by a minimal loop over the native interface that
// stores nothing; and, for reference, isql-fb fetching them into /dev/null.
#include "bench/benchutil.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using namespace bench;

// Times a full reload of the lists against a bare fetch of the same statements, and prints
// medians, ratios and a table per statement. One warm-up reload yields the statement list that
// every later measurement shares. The whole reload and the floor are then timed in alternating
// order, after which a second set of rounds times each statement alone, and isql-fb runs last if
// asked for. Nothing is printed until all measuring is done, so a database error on the way leaves
// only its message and exit code 1; unusable options give 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_refresh", QStringLiteral("Times the reload of every list after a commit."), QStringLiteral("Runs of isql-fb (0: none)."), 1);
    if (!options)
        return 2;
    const int rounds = options->rounds;
    const int isqlRounds = options->isqlRounds;
    const QString folder = options->folder;
    const QString dbFile = options->dbFile;

    Shop shop;
    if (!shop.connect(folder)) {
        std::fprintf(stderr, "bench_refresh: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    try {
        // A first reload warms the engine's cache and tells which statements a reload runs.
        shop.refresh();
        const std::vector<Fetch> fetches = reloadStatements(shop);
        // The result is dropped: this run only puts the floor on the same warm footing as the
        // reload before the rounds count.
        floorReload(shop.main, fetches);

        Series ours, floor;
        // Slot 0 takes the commit and slots 1 to 5 the five data modules, in the order in which
        // they are reloaded.
        std::vector<Series> parts(6);
        qint64 floorRows = 0;
        for (int r = 0; r < rounds; ++r) {
            auto runOurs = [&] {
                std::vector<Sample> p;
                ours.add(shop.refresh(&p));
                // Bounded by both sizes, so a reload reporting more parts than there are slots
                // cannot write past the vector.
                for (size_t i = 0; i < p.size() && i < parts.size(); ++i)
                    parts[i].add(p[i]);
            };
            auto runFloor = [&] {
                qint64 rows = 0;
                floor.add(floorReload(shop.main, fetches, &rows));
                // Overwritten, not added up: the report shows the rows of one reload, whatever the
                // number of rounds.
                floorRows = rows;
            };
            // Alternate which goes first, so neither always meets a warmer cache.
            if (r % 2) {
                runFloor();
                runOurs();
            } else {
                runOurs();
                runFloor();
            }
        }
        // One more reload outside the timing, so that the row counts and the memory reading below
        // are taken with the lists freshly filled.
        shop.refresh();
        qint64 ourRows = 0;
        for (const Fetch &f : fetches)
            if (f.query)
                ourRows += f.query->recordCount();
        // Read here because the rounds below start by closing every query; the text is kept for
        // the last line of the report.
        const QString rssWithLists = QString::number(procStatusKb("VmRSS") / 1024.0, 'f', 1);

        // Statement by statement: where the time goes.
        const QString lookupName = QStringLiteral("rental lookups (5 tables)");
        struct Detail {
            QString name;
            qint64 rows = 0;
            Series ours, floor;
        };
        std::vector<Detail> details;
        for (const Fetch &f : fetches) {
            // A run of neighbouring lookups becomes one table row, because the program loads them
            // in a single call. For example, the fetches A, L1, L2, B give the three details A,
            // lookups, B. Both loops below step through the details by this same grouping, so a
            // change here must be made there too.
            if (f.lookup && !details.empty() && details.back().name == lookupName)
                continue;
            details.push_back({f.lookup ? lookupName : f.name, 0, {}, {}});
        }
        for (int r = 0; r < rounds; ++r) {
            // Closes the queries, so each open below really fetches again.
            shop.main.CommitWork();
            size_t d = 0;
            for (size_t i = 0; i < fetches.size(); ++i) {
                const Fetch &f = fetches[i];
                Meter m;
                if (f.lookup) {
                    shop.vypujcka->lookups.load(shop.main.transaction());
                    // The single load has covered the whole run of lookups; the index moves to its
                    // last one and the loop's own step then leaves the run.
                    while (i + 1 < fetches.size() && fetches[i + 1].lookup)
                        ++i;
                } else {
                    f.query->open();
                    // The count is taken before the sample, so it is part of the measured time.
                    details[d].rows = f.query->recordCount();
                }
                details[d++].ours.add(m.sample());
            }
            // Ends the transaction our opens used, before the floor asks for its own.
            shop.main.IBTransaction1.commit();
            db::Transaction &t = shop.main.transaction();
            d = 0;
            for (size_t i = 0; i < fetches.size(); ++i) {
                qint64 rows = 0;
                Sample sum = floorFetch(t, fetches[i], &rows);
                // Adds the run's other lookups to the first one's sample, so the floor's figure
                // stands against the one combined load.
                while (fetches[i].lookup && i + 1 < fetches.size() && fetches[i + 1].lookup)
                    sum += floorFetch(t, fetches[++i], &rows);
                // Our side sets rows only for queries, so the lookups' count has to come from the
                // floor.
                if (fetches[i].lookup)
                    details[d].rows = rows;
                details[d++].floor.add(sum);
            }
        }

        // isql-fb on the same statements.
        Series isql, isqlAlone;
        QString isqlError;
        // With 0 rounds the series stays empty, which also drops the isql-fb line from the report.
        if (isqlRounds > 0) {
            QString script;
            for (const Fetch &f : fetches)
                script += isqlStatement(f);
            // The start is timed once by itself, so the reader can tell it from the fetching.
            isqlAlone = isqlStart(dbFile);
            for (int r = 0; r < isqlRounds; ++r)
                isql.add(runIsql(dbFile, script, &isqlError));
        }

        print(QStringLiteral("bench_refresh %1  (%2, rounds %3)")
                  .arg(dbFile, QDateTime::currentDateTime().toString(Qt::ISODate))
                  .arg(rounds));
        print(QStringLiteral("RefreshViews = CommitWork + OpenQueries of zakaznik, zbozi, vypujcka, user, faktura (medians)"));
        print(QStringLiteral("  ours   %1; %2 rows in the lists").arg(times(ours)).arg(ourRows));
        QString partText;
        for (size_t i = 0; i < parts.size(); ++i)
            partText += QStringLiteral("%1%2 %3").arg(i ? QStringLiteral(", ") : QString(),
                                                      i == 0 ? QStringLiteral("commit") : QString::fromLatin1(Shop::moduleName(int(i) - 1)),
                                                      ms(parts[i].wallMs()));
        print(QStringLiteral("         wall ms by part: %1").arg(partText));
        print(QStringLiteral("  floor  %1; %2 statements, %3 rows fetched").arg(times(floor)).arg(fetches.size()).arg(floorRows));
        // The goal compares median wall times: with a floor of 200 ms, 260 ms still meets it and
        // 261 ms does not.
        print(QStringLiteral("  ratio ours/floor  %1  (goal <= 1.30 on wall time: %2)")
                  .arg(ratios(ours, floor), ours.wallMs() <= 1.3 * floor.wallMs() ? QStringLiteral("met") : QStringLiteral("NOT met")));
        if (!isql.empty()) {
            // All four texts go in through one call, so a percent sign with a digit in isql's
            // message is not taken for a placeholder.
            print(QStringLiteral("  isql-fb %1 (its start alone: wall %2 ms)  ours/isql: %3%4")
                      .arg(times(isql, false), ms(isqlAlone.wallMs()), ratios(ours, isql),
                           isqlError.isEmpty() ? QString() : QStringLiteral("  [isql said: %1]").arg(isqlError.left(300))));
        }
        print(QStringLiteral("  every round, wall ms: ours %1 | floor %2").arg(joined(ours.wall), joined(floor.wall)));
        print(QStringLiteral("per statement, medians (ours = Query::open, the lookups = RentalLookups::load):"));
        // The negative width aligns the names to the left, the positive ones align the numbers to
        // the right; the rows and the sum line repeat these widths.
        print(QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8")
                  .arg(QStringLiteral("query"), -26)
                  .arg(QStringLiteral("rows"), 7)
                  .arg(QStringLiteral("ours wall"), 10)
                  .arg(QStringLiteral("floor wall"), 10)
                  .arg(QStringLiteral("ours cpu"), 9)
                  .arg(QStringLiteral("floor cpu"), 9)
                  .arg(QStringLiteral("cpu ratio"), 9)
                  .arg(QStringLiteral("faults"), 7));
        // These add up medians of single statements, so the sum line need not equal the medians of
        // whole reloads printed above it.
        double so = 0, sf = 0, sco = 0, scf = 0;
        long faults = 0;
        for (const Detail &d : details) {
            so += d.ours.wallMs();
            sf += d.floor.wallMs();
            sco += d.ours.cpuMs();
            scf += d.floor.cpuMs();
            faults += d.ours.faultCount();
            print(QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8")
                      .arg(d.name, -26)
                      .arg(d.rows, 7)
                      .arg(ms(d.ours.wallMs()), 10)
                      .arg(ms(d.floor.wallMs()), 10)
                      .arg(ms(d.ours.cpuMs()), 9)
                      .arg(ms(d.floor.cpuMs()), 9)
                      .arg(ratio(d.ours.cpuMs(), d.floor.cpuMs()), 9)
                      .arg(d.ours.faultCount(), 7));
        }
        print(QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8")
                  .arg(QStringLiteral("sum"), -26)
                  .arg(QString(), 7)
                  .arg(ms(so), 10)
                  .arg(ms(sf), 10)
                  .arg(ms(sco), 9)
                  .arg(ms(scf), 9)
                  .arg(ratio(sco, scf), 9)
                  .arg(faults, 7));
        print(QStringLiteral("%1; VmRSS with every list open %2 MB").arg(memoryLine(), rssWithLists));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_refresh: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
