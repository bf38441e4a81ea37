// bench_invoices: the invoice book on a large shop.
//
//   bench_invoices <folder-with-ZELM07.GDB> [--rounds 5] [--isql-rounds 1]
//
// Measures, each against the floor (the same statement fetched by a minimal
// loop over the native interface, storing nothing), in the same run:
//   - the book's list over every invoice (cancelled ones included), ordered by
//     the issue date, with the count and the two totals the book shows;
//   - the same list narrowed to one payment form and one year;
//   - the month comparison: the year's and the previous year's invoices by month.
#include "bench/benchutil.h"
#include "invoicing/invoicelogic.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using namespace bench;

namespace {

// One line group of the report. The isql series stays empty when no isql rounds are asked for, and
// for the month comparison, which never fills it; the report then leaves that line out.
struct Result {
    QString what;
    qint64 rows = 0;
    Series ours, floor, isql;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_invoices", QStringLiteral("Times the invoice book: the list with its totals and the month comparison."),
                                           QStringLiteral("Runs of isql-fb per measurement (0: none)."), 1);
    // Missing options end the run with 2; a failed connection or a database error ends it with 1.
    if (!options)
        return 2;
    const int rounds = options->rounds;
    Shop shop;
    if (!shop.connect(options->folder)) {
        std::fprintf(stderr, "bench_invoices: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    // The program's own query object is used, so the time includes what it does to store the rows,
    // which the floor leaves out.
    Query *list = shop.faktura->IBQKnihaFaktur;
    try {
        shop.refresh();
        // The year of the newest invoice, not today's, so the narrowed list and the comparison
        // find rows in an older database too.
        const int year = int(shop.faktura->IBSQL1.scalar(QStringLiteral("SELECT MAX(EXTRACT(YEAR FROM DAT_VYSTAV)) FROM INVOICE")).toLongLong());
        std::vector<Result> results;

        InvoiceBookFilter all;
        all.showCancelled = true;
        all.from = QDate(1990, 1, 1);
        all.to = QDate(2100, 1, 1);
        // Starts as a copy of the wide filter, so a field not set below has the same value in both
        // lists.
        InvoiceBookFilter narrow = all;
        narrow.showCancelled = false;
        narrow.forma = 2;
        narrow.from = QDate(year, 1, 1);
        narrow.to = QDate(year, 12, 31);
        const std::vector<std::pair<QString, SqlText>> lists{
            {QStringLiteral("book, every invoice"), InvoiceBookSql(all, InvoicesDefaultSort, false)},
            {QStringLiteral("book, one payment form and year"), InvoiceBookSql(narrow, InvoicesDefaultSort, false)},
        };
        for (const auto &[what, s] : lists) {
            Result res;
            res.what = what;
            // Holds the same text and parameters that runOurs gives the list; the floor and isql
            // both take their statement from it, which keeps the three times comparable.
            const Fetch f{list->name(), s.sql, s.params, list, false};
            auto runOurs = [&] {
                // Closed before the meter starts, so letting go of the previous run's rows is not
                // counted.
                list->close();
                Meter m;
                list->setSQL(s.sql);
                list->setParams(s.params);
                list->open();
                // Each amount is rounded before it is added, so the total is a sum of rounded
                // amounts and can differ from the rounded sum. The order matters if this is to
                // match the book.
                double withVat = 0, withoutVat = 0;
                for (int r = 0; r < list->recordCount(); ++r) {
                    withVat += RoundWhole(list->asDouble(r, QStringLiteral("CENA_S_DPH")));
                    withoutVat += RoundWhole(list->asDouble(r, QStringLiteral("CENA_BEZ_DPH")));
                }
                // Formatting the totals belongs to the measured work, so it comes before the
                // sample is taken. The row count below reads the text only to keep it in use; it
                // adds nothing while the text is not empty.
                const QString shown = TotalText(withVat) + TotalText(withoutVat);
                res.ours.add(m.sample());
                res.rows = list->recordCount() + (shown.isEmpty() ? 1 : 0);
            };
            auto runFloor = [&] { res.floor.add(floorFetch(shop.main.transaction(), f)); };
            runOurs();
            runFloor();
            for (int r = 0; r < rounds; ++r) {
                // The order alternates so that neither side always runs on pages the other has
                // just brought into the cache: round 0 runs ours then the floor, round 1 the floor
                // then ours.
                if (r % 2) {
                    runFloor();
                    runOurs();
                } else {
                    runOurs();
                    runFloor();
                }
            }
            for (int r = 0; r < options->isqlRounds; ++r)
                res.isql.add(runIsql(options->dbFile, isqlStatement(f)));
            results.push_back(res);
        }

        // The month comparison: two statements, summed by month in the program.
        {
            Result res;
            res.what = QStringLiteral("month comparison, %1 against %2").arg(year).arg(year - 1);
            const QString sql = QStringLiteral("SELECT EXTRACT(MONTH FROM A.DAT_VYSTAV), A.CENA_S_DPH FROM INVOICE A "
                                               "WHERE A.ID>0 AND EXTRACT(YEAR FROM A.DAT_VYSTAV)=?");
            // One sample covers both years: two statements and the summing of their rows.
            auto runOurs = [&] {
                Meter m;
                qint64 n = 0;
                for (int y : {year, year - 1}) {
                    const db::RowSet rows = shop.faktura->IBSQL1.select(sql, {y});
                    // Declared inside the loop, so each year starts from empty sums.
                    MonthFigures f;
                    for (int r = 0; r < rows.rowCount(); ++r) {
                        const int month = int(rows.toInt(r, 0));
                        // Keeps the index within the twelve slots: January goes to 0, December to
                        // 11, and a value outside 1 to 12 is left out of the sums but still
                        // counted in the rows.
                        if (month >= 1 && month <= 12) {
                            f.sum[size_t(month - 1)] += RoundWhole(rows.toDouble(r, 1));
                            f.count[size_t(month - 1)] += 1;
                        }
                    }
                    n += rows.rowCount();
                }
                res.ours.add(m.sample());
                res.rows = n;
            };
            auto runFloor = [&] {
                Meter m;
                for (int y : {year, year - 1}) {
                    // A new statement for each year, inside the meter, so the floor also pays for
                    // setting it up twice.
                    db::Statement st(shop.main.transaction(), sql);
                    st.fetchCountOnly({y});
                }
                res.floor.add(m.sample());
            };
            for (int r = 0; r < rounds; ++r) {
                runOurs();
                runFloor();
            }
            results.push_back(res);
        }

        print(QStringLiteral("bench_invoices %1  (%2, rounds %3)")
                  .arg(options->dbFile, QDateTime::currentDateTime().toString(Qt::ISODate))
                  .arg(rounds));
        for (const Result &r : results) {
            print(QStringLiteral("%1  (%2 rows)").arg(r.what).arg(r.rows));
            print(QStringLiteral("  ours   %1").arg(times(r.ours)));
            print(QStringLiteral("  floor  %1").arg(times(r.floor)));
            // The goal is tested as a product, so a floor of 0 ms causes no division here. With a
            // floor of 200 ms, ours may take up to and including 300 ms.
            print(QStringLiteral("  ratio ours/floor  %1  (goal <= 1.50 on wall time: %2)")
                      .arg(ratios(r.ours, r.floor),
                           r.ours.wallMs() <= 1.5 * r.floor.wallMs() ? QStringLiteral("met") : QStringLiteral("NOT met")));
            if (!r.isql.empty())
                print(QStringLiteral("  isql   %1").arg(times(r.isql, false)));
        }
        print(memoryLine());
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_invoices: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
