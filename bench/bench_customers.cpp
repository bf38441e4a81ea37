// bench_customers: the customers list on a large shop.
//
//   bench_customers <folder-with-ZELM07.GDB> [--rounds 5] [--isql-rounds 3]
//
// Measures, each against the floor (the same statement fetched by a minimal
// loop over the native interface, storing nothing) and against isql-fb fetching
// it into /dev/null, in the same run:
//   - opening the list query (IBCustomers with the customers list statement);
//   - one keystroke in the search field: the list statement with a name
//     condition and the typed text as its parameter, opened again;
//   - RefreshViews after a commit that changed one customer: CommitWork and
//     OpenQueries of all five data modules, the list showing the customers list
//     statement.
#include "bench/benchutil.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using namespace bench;

namespace {

// The inner join leaves out a customer whose ID_TYP has no row in TYPE_CUSTOMER, in all the runs
// alike.
const QString kListSql = QStringLiteral(
    "SELECT A.*, B.TYP, B.BARVA FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID WHERE A.ID>0 ORDER BY A.JMENO");
// Same columns, join and order as the list statement, so a difference in time comes from the
// condition and the number of rows it lets through. The two placeholders take the same typed text,
// which is why the cases below pass it twice.
const QString kSearchSql = QStringLiteral(
    "SELECT A.*, B.TYP, B.BARVA FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID WHERE A.ID>0 "
    "AND (UPPER(A.JMENO) CONTAINING ? OR UPPER(A.FIRMA) CONTAINING ?) ORDER BY A.JMENO");

// One measured action: the rows our latest run held, and the samples of the three ways of fetching
// them. isql stays empty when no isql-fb runs are wanted.
struct Result {
    QString what;
    qint64 rows = 0;
    Series ours, floor, isql;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_customers", QStringLiteral("Times the customers list: opening, a search keystroke, a reload."), QStringLiteral("Runs of isql-fb per measurement (0: none)."), 3);
    if (!options)
        return 2;
    const int rounds = options->rounds;
    const int isqlRounds = options->isqlRounds;
    const QString folder = options->folder;
    const QString dbFile = options->dbFile;

    Shop shop;
    if (!shop.connect(folder)) {
        std::fprintf(stderr, "bench_customers: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    Query *list = shop.zakaznik->IBCustomers;
    try {
        list->setSQL(kListSql);
        shop.refresh(); // warms the cache
        std::vector<Result> results;

        // Opening the list, and keystrokes in the search field.
        struct Case {
            QString what, sql;
            QVariantList params;
        };
        const std::vector<Case> cases{
            {QStringLiteral("open the list"), kListSql, {}},
            {QStringLiteral("keystroke \"A\" (wide match)"), kSearchSql, {QStringLiteral("A"), QStringLiteral("A")}},
            {QStringLiteral("keystroke \"NOV\""), kSearchSql, {QStringLiteral("NOV"), QStringLiteral("NOV")}},
            {QStringLiteral("keystroke \"NOVÁ\""), kSearchSql, {QStringLiteral("NOVÁ"), QStringLiteral("NOVÁ")}},
        };
        for (const Case &c : cases) {
            Result res;
            res.what = c.what;
            // Carries the very statement and parameters of our run to the floor and to isql-fb, so
            // that all three fetch the same rows.
            const Fetch f{list->name(), c.sql, c.params, list, false};
            auto runOurs = [&] {
                // Closed before the meter starts, so letting go of the previous rows is not timed;
                // setting the statement and its parameters and opening are.
                list->close();
                Meter m;
                list->setSQL(c.sql);
                list->setParams(c.params);
                list->open();
                res.ours.add(m.sample());
                res.rows = list->recordCount();
            };
            auto runFloor = [&] { res.floor.add(floorFetch(shop.main.transaction(), f)); };
            // This first pair is added to the series too, so --rounds 5 gives six samples of each
            // kind.
            runOurs();
            runFloor();
            for (int r = 0; r < rounds; ++r) {
                // The order changes every round, so neither side always profits from pages the
                // other has just read into the cache.
                if (r % 2) {
                    runFloor();
                    runOurs();
                } else {
                    runOurs();
                    runFloor();
                }
            }
            for (int r = 0; r < isqlRounds; ++r)
                res.isql.add(runIsql(dbFile, isqlStatement(f)));
            results.push_back(res);
        }

        // RefreshViews after a commit that changed one customer.
        {
            // The list still holds the last search. Statement and parameters must both be put back
            // before the reload, or it would measure the search for NOVÁ instead of the whole
            // list.
            list->setSQL(kListSql);
            list->setParams({});
            shop.refresh();
            const std::vector<Fetch> fetches = reloadStatements(shop);
            Result res;
            res.what = QStringLiteral("RefreshViews after a commit");
            const QString update = QStringLiteral("UPDATE CUSTOMERS SET TEL3=? WHERE ID=?");
            int round = 0;
            // Each call changes one customer and writes a number not used before in this run, so
            // there is a real change every time. The ID goes round from 1 to 100: round 1 changes
            // ID 2, round 99 ID 100, round 100 ID 1.
            auto change = [&] {
                ++round;
                shop.zakaznik->IBSQL1.exec(update, {QStringLiteral("%1").arg(600000000 + round), 1 + round % 100});
            };
            auto runOurs = [&] {
                // The update is made before the measured call, so its own time is not in the
                // sample; the same holds for the floor.
                change();
                res.ours.add(shop.refresh());
                // The rows are summed over several queries, so the sum must start again each
                // round. A fetch without a query of ours adds nothing.
                res.rows = 0;
                for (const Fetch &f : fetches)
                    if (f.query)
                        res.rows += f.query->recordCount();
            };
            auto runFloor = [&] {
                change();
                res.floor.add(floorReload(shop.main, fetches));
            };
            for (int r = 0; r < rounds; ++r) {
                if (r % 2) {
                    runFloor();
                    runOurs();
                } else {
                    runOurs();
                    runFloor();
                }
            }
            // All statements go into one script, so isql-fb starts once for the whole reload and
            // its start is subtracted once below.
            QString script;
            for (const Fetch &f : fetches)
                script += isqlStatement(f);
            // At most one run here, however many are asked for; 0 still means none.
            for (int r = 0; r < std::min(isqlRounds, 1); ++r)
                res.isql.add(runIsql(dbFile, script));
            results.push_back(res);
        }

        // Without isql-fb runs this stays empty, and the places below that use it are skipped.
        const Series start = isqlRounds > 0 ? isqlStart(dbFile) : Series();
        print(QStringLiteral("bench_customers %1  (%2, rounds %3)")
                  .arg(dbFile, QDateTime::currentDateTime().toString(Qt::ISODate))
                  .arg(rounds));
        print(QStringLiteral("list statement: %1").arg(kListSql));
        print(QStringLiteral("search:         ... AND (UPPER(A.JMENO) CONTAINING ? OR UPPER(A.FIRMA) CONTAINING ?) ORDER BY A.JMENO"));
        if (isqlRounds > 0)
            print(QStringLiteral("isql-fb's start on its own: %1 (subtracted below as \"isql net\")").arg(times(start, false)));
        for (const Result &r : results) {
            print(QStringLiteral("%1  (%2 rows)").arg(r.what).arg(r.rows));
            print(QStringLiteral("  ours   %1").arg(times(r.ours)));
            print(QStringLiteral("  floor  %1").arg(times(r.floor)));
            // The verdict compares wall times: with a floor of 40 ms the limit is 60 ms, so 58 ms
            // is met and 61 ms is not.
            print(QStringLiteral("  ratio ours/floor  %1  (goal <= 1.50 on wall time: %2)")
                      .arg(ratios(r.ours, r.floor),
                           r.ours.wallMs() <= 1.5 * r.floor.wallMs() ? QStringLiteral("met") : QStringLiteral("NOT met")));
            if (!r.isql.empty()) {
                // A short fetch can come out no slower than the bare start, for example 12.0 ms
                // against 12.4 ms. The lower bound of 0.01 ms keeps the net time above zero, as it
                // is the divisor of the ratio.
                const double netWall = std::max(0.01, r.isql.wallMs() - start.wallMs());
                const double netCpu = std::max(0.01, r.isql.cpuMs() - start.cpuMs());
                print(QStringLiteral("  isql   %1; net of its start: wall %2 ms, cpu %3 ms; ours/isql net: wall %4, cpu %5")
                          .arg(times(r.isql, false), ms(netWall), ms(netCpu), ratio(r.ours.wallMs(), netWall),
                               ratio(r.ours.cpuMs(), netCpu)));
            }
        }
        print(memoryLine());
    } catch (const db::DbError &e) {
        // The figures are printed only after all measurements, so an error during one of them
        // leaves this message and no partial table.
        std::fprintf(stderr, "bench_customers: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
