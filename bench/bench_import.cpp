// bench_import: importing a shop's customers and goods from CSV files.
//
//   bench_import <folder-with-ZELM07.GDB> [--rounds 3]
//
// Each round makes a file of 10 000 customers (name, company with a quoted
// separator, IČO, e-mail, phone, address, discount) and one of 2 000 goods,
// then measures for each:
//   - the preview: reading the file (encoding and separator guessed, parsed),
//     guessing the mapping, loading the codebooks and stored keys and checking
//     every row (goal ≤ 1 s);
//   - the import: every row inserted in one unit of work and committed
//     (goal ≤ 10 s), and apart from it how long until the program's open lists
//     (every module's reload group, opened before the rounds as after a start)
//     show the new rows again (they load on the worker meanwhile);
//   - the longest gap between two ticks of a 5 ms timer on the calling
//     (window) thread over the whole import, the lists' catching up included
//     (goal ≤ 100 ms).
// The imported rows are deleted again after each round (not measured).
#include "bench/benchutil.h"
#include "import/csvfile.h"
#include "import/importer.h"

#include <QCoreApplication>
#include <QTimer>

using namespace bench;

namespace {
QByteArray customersCsv(int n)
{
    QByteArray csv = QString("Jméno;Firma;IČO;E-mail;Telefon;Ulice;Město;PSČ;Sleva\n").toUtf8();
    for (int i = 1; i <= n; ++i)
        csv += QStringLiteral("Import Novák %1;\"Firma %1; s.r.o.\";%2;novak%1@example.cz;+420 721 %3;Lipová %1;Tišnov;666 01;%4\n")
                   .arg(i).arg(90000000 + i).arg(100000 + i).arg(i % 15).toUtf8();
    return csv;
}

QByteArray goodsCsv(int n)
{
    QByteArray csv = QString("Název;Kód;Cena 1;Cena 2;Záloha;Rok výroby;Kontrola 1;Popis\n").toUtf8();
    for (int i = 1; i <= n; ++i)
        csv += QStringLiteral("Lyže %1;IMP-%1;%2;%3;1 000;2021;1.4.2027;\"Carving, 160 cm\"\n").arg(i).arg(200 + i % 50).arg(150 + i % 40).toUtf8();
    return csv;
}

struct Round {
    double preview = 0, import = 0, lists = 0, stall = 0;
    int stored = 0;
};

Round runOne(Shop &shop, ImportKind kind, const QByteArray &csv)
{
    Round r;
    QElapsedTimer t;
    t.start();
    const ImportTable table = ReadCsv(csv, SniffCsv(csv));
    const QList<PreparedRow> rows =
        PrepareRows(kind, table, GuessMapping(kind, table.header), LoadImportContext(shop.main, kind));
    r.preview = msSince(t);

    // The window thread's turns: a 5 ms timer, its longest gap.
    QElapsedTimer gap;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        r.stall = std::max(r.stall, msSince(gap));
        gap.restart();
    });
    t.restart();
    gap.start();
    tick.start();
    const ImportOutcome out = RunImport(shop.main, kind, rows, true, [&](int, int) {
        QCoreApplication::processEvents();
        return true;
    });
    r.import = msSince(t);
    // The lists reloading after the import come in while the events run.
    shop.main.waitForLoads();
    QCoreApplication::processEvents();
    r.lists = msSince(t);
    r.stall = std::max(r.stall, msSince(gap));
    tick.stop();
    r.stored = out.imported;

    // Leave the shop as it was.
    SqlExecutor sql(shop.main);
    if (kind == ImportKind::Customers)
        sql.exec(QStringLiteral("DELETE FROM CUSTOMERS WHERE JMENO STARTING WITH 'Import Novák '"));
    else
        sql.exec(QStringLiteral("DELETE FROM GOODS WHERE KOD1 STARTING WITH 'IMP-'"));
    shop.main.CommitWork();
    shop.main.waitForLoads();
    return r;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_import", QStringLiteral("Times the import of 10 000 customers and 2 000 goods from CSV."),
                                           QStringLiteral("Unused."), 0);
    if (!options)
        return 2;
    Shop shop;
    if (!shop.connect(options->folder)) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    // The lists the program keeps open.
    for (DataModuleBase *m : shop.modules())
        m->OpenQueries();
    const QByteArray customers = customersCsv(10000);
    const QByteArray goods = goodsCsv(2000);
    for (const auto &[kind, csv, what] : {std::tuple{ImportKind::Customers, customers, QStringLiteral("10 000 customers")},
                                          std::tuple{ImportKind::Goods, goods, QStringLiteral("2 000 goods")}}) {
        std::vector<double> preview, import, lists, stall;
        int stored = 0;
        for (int i = 0; i < options->rounds; ++i) {
            const Round r = runOne(shop, kind, csv);
            preview.push_back(r.preview);
            import.push_back(r.import);
            lists.push_back(r.lists);
            stall.push_back(r.stall);
            stored = r.stored;
        }
        print(QStringLiteral("%1 (%2 stored): preview %3 ms (goal ≤ 1000), import %4 ms (goal ≤ 10000), lists in after %5 ms, "
                             "longest gap %6 ms (goal ≤ 100); rounds: %7 | %8 | %9 | %10")
                  .arg(what)
                  .arg(stored)
                  .arg(median(preview), 0, 'f', 0)
                  .arg(median(import), 0, 'f', 0)
                  .arg(median(lists), 0, 'f', 0)
                  .arg(*std::max_element(stall.begin(), stall.end()), 0, 'f', 0)
                  .arg(joined(preview), joined(import), joined(lists), joined(stall)));
    }
    print(memoryLine());
    return 0;
}
