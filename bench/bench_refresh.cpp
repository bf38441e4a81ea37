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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the reload of every list after a commit."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Folder holding ZELM07.GDB (see gen_shop)."));
    const QCommandLineOption oRounds(QStringLiteral("rounds"), QStringLiteral("Measured rounds."), QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption oIsql(QStringLiteral("isql-rounds"), QStringLiteral("Runs of isql-fb (0: none)."), QStringLiteral("N"),
                                   QStringLiteral("1"));
    parser.addOptions({oRounds, oIsql});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const int rounds = std::max(1, parser.value(oRounds).toInt());
    const int isqlRounds = std::max(0, parser.value(oIsql).toInt());
    const QString folder = useShopFolder(parser.positionalArguments().first());
    const QString dbFile = folder + QStringLiteral("/ZELM07.GDB");
    if (!QFileInfo::exists(dbFile)) {
        std::fprintf(stderr, "bench_refresh: %s does not exist (make it with gen_shop)\n", qPrintable(dbFile));
        return 2;
    }

    Shop shop;
    if (!shop.connect(folder)) {
        std::fprintf(stderr, "bench_refresh: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    try {
        // A first reload warms the engine's cache and tells which statements a reload runs.
        shop.refresh();
        const std::vector<Fetch> fetches = reloadStatements(shop);
        floorReload(shop.main, fetches);

        std::vector<double> ours, floor;
        std::vector<std::vector<double>> perModule(6);
        qint64 floorRows = 0;
        for (int r = 0; r < rounds; ++r) {
            auto runOurs = [&] {
                std::vector<double> pm;
                QElapsedTimer t;
                t.start();
                shop.refresh(&pm);
                ours.push_back(msSince(t));
                for (size_t i = 0; i < pm.size() && i < perModule.size(); ++i)
                    perModule[i].push_back(pm[i]);
            };
            auto runFloor = [&] {
                qint64 rows = 0;
                floor.push_back(floorReload(shop.main, fetches, &rows));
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
        shop.refresh();
        qint64 ourRows = 0;
        for (const Fetch &f : fetches)
            if (f.query)
                ourRows += f.query->recordCount();
        const QString memAfter = memoryLine();

        // Statement by statement: where the time goes.
        struct Detail {
            QString name;
            qint64 rows = 0;
            std::vector<double> ours, floor;
        };
        std::vector<Detail> details;
        for (const Fetch &f : fetches) {
            if (f.lookup && !details.empty() && details.back().name == QLatin1String("rental lookups (5 tables)"))
                continue;
            details.push_back({f.lookup ? QStringLiteral("rental lookups (5 tables)") : f.name, 0, {}, {}});
        }
        for (int r = 0; r < rounds; ++r) {
            shop.main.CommitWork();
            size_t d = 0;
            for (size_t i = 0; i < fetches.size(); ++i) {
                const Fetch &f = fetches[i];
                QElapsedTimer t;
                t.start();
                if (f.lookup) {
                    shop.vypujcka->lookups.load(shop.main.transaction());
                    while (i + 1 < fetches.size() && fetches[i + 1].lookup)
                        ++i;
                } else {
                    f.query->open();
                    details[d].rows = f.query->recordCount();
                }
                details[d++].ours.push_back(msSince(t));
            }
            shop.main.IBTransaction1.commit();
            db::Transaction &t = shop.main.transaction();
            d = 0;
            for (size_t i = 0; i < fetches.size(); ++i) {
                double sum = 0;
                qint64 rows = 0;
                sum += floorFetch(t, fetches[i], &rows);
                while (fetches[i].lookup && i + 1 < fetches.size() && fetches[i + 1].lookup)
                    sum += floorFetch(t, fetches[++i], &rows);
                if (fetches[i].lookup)
                    details[d].rows = rows;
                details[d++].floor.push_back(sum);
            }
        }

        // isql-fb on the same statements.
        std::vector<double> isql;
        double isqlStart = 0;
        QString isqlError;
        if (isqlRounds > 0) {
            QString script;
            for (const Fetch &f : fetches)
                script += isqlStatement(f);
            isqlStart = isqlStartMs(dbFile);
            for (int r = 0; r < isqlRounds; ++r)
                isql.push_back(runIsql(dbFile, script, &isqlError));
        }

        const double oursMed = median(ours), floorMed = median(floor);
        print(QStringLiteral("bench_refresh %1  (%2, rounds %3)").arg(dbFile, QDateTime::currentDateTime().toString(Qt::ISODate)).arg(rounds));
        print(QStringLiteral("RefreshViews = CommitWork + OpenQueries of zakaznik, zbozi, vypujcka, user, faktura; median ms"));
        QString parts;
        for (size_t i = 0; i < perModule.size(); ++i)
            parts += QStringLiteral("%1%2 %3").arg(i ? QStringLiteral(", ") : QString(),
                                                   i == 0 ? QStringLiteral("commit") : QString::fromLatin1(Shop::moduleName(int(i) - 1)),
                                                   ms(median(perModule[i])));
        print(QStringLiteral("  ours   %1 ms  (%2)  %3 rows shown").arg(ms(oursMed), parts).arg(ourRows));
        print(QStringLiteral("  floor  %1 ms  (%2 statements, %3 rows fetched)").arg(ms(floorMed)).arg(fetches.size()).arg(floorRows));
        print(QStringLiteral("  ratio ours/floor %1  (goal <= 1.30: %2)")
                  .arg(ratio(oursMed, floorMed), oursMed <= 1.3 * floorMed ? QStringLiteral("met") : QStringLiteral("NOT met")));
        if (!isql.empty()) {
            print(QStringLiteral("  isql-fb %1 ms (its start alone %2 ms)  ours/isql %3%4")
                      .arg(ms(median(isql)), ms(isqlStart), ratio(oursMed, median(isql)),
                           isqlError.isEmpty() ? QString() : QStringLiteral("  [isql said: %1]").arg(isqlError.left(300))));
        }
        print(QStringLiteral("  all rounds ours:  %1").arg([&] { QStringList l; for (double v : ours) l << ms(v); return l.join(QLatin1Char(' ')); }()));
        print(QStringLiteral("  all rounds floor: %1").arg([&] { QStringList l; for (double v : floor) l << ms(v); return l.join(QLatin1Char(' ')); }()));
        print(QStringLiteral("per statement, median ms (ours = Query::open, the lookups = RentalLookups::load):"));
        print(QStringLiteral("  %1 %2 %3 %4 %5").arg(QStringLiteral("query"), -28).arg(QStringLiteral("rows"), 8)
                  .arg(QStringLiteral("ours"), 9).arg(QStringLiteral("floor"), 9).arg(QStringLiteral("ratio"), 6));
        double sumOurs = 0, sumFloor = 0;
        for (const Detail &d : details) {
            const double o = median(d.ours), f = median(d.floor);
            sumOurs += o;
            sumFloor += f;
            print(QStringLiteral("  %1 %2 %3 %4 %5").arg(d.name, -28).arg(d.rows, 8).arg(ms(o), 9).arg(ms(f), 9).arg(ratio(o, f), 6));
        }
        print(QStringLiteral("  %1 %2 %3 %4 %5").arg(QStringLiteral("sum"), -28).arg(QString(), 8).arg(ms(sumOurs), 9)
                  .arg(ms(sumFloor), 9).arg(ratio(sumOurs, sumFloor), 6));
        print(QStringLiteral("%1 (with every list open: %2)").arg(memoryLine(), memAfter.section(QStringLiteral("VmRSS (now) "), 1)));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_refresh: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
