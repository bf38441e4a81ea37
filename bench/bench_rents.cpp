// bench_rents: the rentals list on a large shop.
//
//   bench_rents <folder-with-ZELM07.GDB> [--rounds 5]
//
// Drives the real list window (Tfrm_vypujcky with its filter panel, offscreen)
// and measures, each against the floor (the same statements fetched by a
// minimal loop over the native interface, storing nothing) in the same run:
//   - ViewRents with no filter, with the look-up tables still loaded (a panel
//     change) and after they were dropped (the first rebuild after a commit:
//     the floor then fetches RENT_GOOD, GOODS, TYPE_GOOD, CUSTOMERS and USERS too);
//   - keystrokes in the customer, goods and evidence-number searches;
//   - a title click that sorts the lent list by its end date and by slot 1's good;
//   - RefreshViews after a commit that changed one rental.
#include "bench/benchutil.h"

#include "rentals/frm_vypujcky.h"
#include "rentals/panel_zakazky.h"

#include <QApplication>
#include <QLineEdit>

using namespace bench;

namespace {

struct Result {
    QString what;
    qint64 rows = 0;
    Series ours, floor;
};

// The base statements the two lists run now (their SQL and parameters).
std::vector<Fetch> listStatements(TDataModule_vypujcka &dm, bool lent = true, bool returned = true)
{
    std::vector<Fetch> out;
    for (RentalQuery *q : {dm.IBQVypujckyP, dm.IBQVypujckyV})
        if ((q == dm.IBQVypujckyP && lent) || (q == dm.IBQVypujckyV && returned))
            out.push_back({q->name(), q->sql(), q->params(), q, false});
    return out;
}

std::vector<Fetch> lookupStatements()
{
    std::vector<Fetch> out;
    for (const QString &sql : rentalLookupSql())
        out.push_back({QStringLiteral("lookup"), sql, {}, nullptr, true});
    return out;
}

Sample floorOf(db::Transaction &t, const std::vector<Fetch> &fetches)
{
    Meter m;
    for (const Fetch &f : fetches)
        floorFetch(t, f);
    return m.sample();
}

qint64 listedRows(TDataModule_vypujcka &dm)
{
    return dm.IBQVypujckyP->recordCount() + dm.IBQVypujckyV->recordCount();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_rents",
                                           QStringLiteral("Times the rentals list: rebuilding, search keystrokes, sorting, a reload."),
                                           QStringLiteral("Not used (isql-fb is not run here)."), 0);
    if (!options)
        return 2;
    const int rounds = options->rounds;

    Shop shop;
    if (!shop.connect(options->folder)) {
        std::fprintf(stderr, "bench_rents: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    Settings.Db.Connected = true;
    TDataModule_vypujcka &dm = *shop.vypujcka;
    std::vector<Result> results;
    try {
        Tpanel_zakazky panel;
        Tfrm_vypujcky list;
        list.setFilterPanel(&panel);
        QObject::connect(&panel, &Tpanel_zakazky::filterChanged, &list, [&list] { list.ViewRents(0); });
        panel.LoadTypeBoxes();
        list.resize(900, 500);
        list.show();
        shop.refresh(); // warms the cache
        list.ViewRents(0);
        db::Transaction &t = shop.main.transaction();

        // Runs ours and the floor alternately, `rounds` times each (after one of each to warm up).
        auto measure = [&](const QString &what, const std::function<Sample()> &ours,
                           const std::function<Sample()> &floor) {
            Result res;
            res.what = what;
            ours();
            floor();
            for (int r = 0; r < rounds; ++r) {
                if (r % 2) {
                    res.floor.add(floor());
                    res.ours.add(ours());
                } else {
                    res.ours.add(ours());
                    res.floor.add(floor());
                }
            }
            res.rows = listedRows(dm);
            results.push_back(res);
        };

        // ViewRents with no filter.
        measure(QStringLiteral("ViewRents, no filter (look-ups loaded)"),
                [&] {
                    Meter m;
                    list.ViewRents(0);
                    return m.sample();
                },
                [&] { return floorOf(t, listStatements(dm)); });
        measure(QStringLiteral("ViewRents, no filter, look-ups fetched too"),
                [&] {
                    dm.lookups.clear();
                    Meter m;
                    list.ViewRents(0);
                    return m.sample();
                },
                [&] {
                    std::vector<Fetch> all = lookupStatements();
                    for (const Fetch &f : listStatements(dm))
                        all.push_back(f);
                    return floorOf(t, all);
                });

        // Keystrokes: each text set in its field rebuilds both lists.
        struct Typing {
            QLineEdit *edit;
            QString text;
        };
        const std::vector<Typing> typing{
            {panel.editSearchRents1, QStringLiteral("N")},    {panel.editSearchRents1, QStringLiteral("NO")},
            {panel.editSearchRents1, QStringLiteral("NOV")},  {panel.editSearchRents1, QStringLiteral("NOVÁ")},
            {panel.editSearchRents2, QStringLiteral("V")},    {panel.editSearchRents2, QStringLiteral("VRT")},
            {panel.editSearchRents3, QStringLiteral("1")},    {panel.editSearchRents3, QStringLiteral("1234")},
        };
        for (const Typing &k : typing) {
            const QString field = k.edit == panel.editSearchRents1 ? QStringLiteral("customer")
                                  : k.edit == panel.editSearchRents2 ? QStringLiteral("goods")
                                                                     : QStringLiteral("evidence number");
            measure(QStringLiteral("keystroke, %1 search \"%2\"").arg(field, k.text),
                    [&] {
                        k.edit->clear();
                        Meter m;
                        k.edit->setText(k.text);
                        return m.sample();
                    },
                    [&] {
                        // The rows held are filtered in the program; the floor
                        // is what fetching only the rentals listed would cost.
                        std::vector<Fetch> fetches = listStatements(dm);
                        if (k.edit == panel.editSearchRents3)
                            for (Fetch &f : fetches) {
                                f.sql += QStringLiteral(" AND A.EVID_CISLO=?");
                                f.params << k.text.toInt();
                            }
                        return floorOf(t, fetches);
                    });
            k.edit->clear();
        }

        // A title click sorts the lent list alone.
        for (const QString &field : {QStringLiteral("PUJC_DO"), QStringLiteral("Z1_NAZEV")}) {
            measure(QStringLiteral("title click, lent list by %1").arg(field),
                    [&] {
                        Meter m;
                        list.gridRentsLendTitleClick(field);
                        return m.sample();
                    },
                    [&] { return floorOf(t, listStatements(dm, true, false)); });
        }
        list.gridRentsLendTitleClick(QStringLiteral("EVID_CISLO"));

        // RefreshViews after a commit that changed one rental.
        {
            shop.refresh();
            const std::vector<Fetch> fetches = reloadStatements(shop);
            int round = 0;
            auto change = [&] {
                ++round;
                dm.IBSQL1.exec(QStringLiteral("UPDATE RENT SET ZAS_JMENO=? WHERE ID=?"),
                               {QStringLiteral("Zástupce %1").arg(round), 1 + round % 100});
            };
            Result res;
            res.what = QStringLiteral("RefreshViews after a commit (every list)");
            for (int r = 0; r < rounds; ++r) {
                auto ours = [&] {
                    change();
                    res.ours.add(shop.refresh());
                };
                auto floor = [&] {
                    change();
                    res.floor.add(floorReload(shop.main, fetches));
                };
                if (r % 2) {
                    floor();
                    ours();
                } else {
                    ours();
                    floor();
                }
            }
            for (const Fetch &f : fetches)
                if (f.query)
                    res.rows += f.query->recordCount();
            results.push_back(res);
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_rents: %s\n", qPrintable(e.message()));
        return 1;
    }

    print(QStringLiteral("bench_rents %1  (%2, rounds %3)")
              .arg(options->dbFile, QDateTime::currentDateTime().toString(Qt::ISODate))
              .arg(rounds));
    for (const Result &r : results) {
        print(QStringLiteral("%1  (%2 rows listed)").arg(r.what).arg(r.rows));
        print(QStringLiteral("  ours   %1").arg(times(r.ours)));
        print(QStringLiteral("  floor  %1").arg(times(r.floor)));
        print(QStringLiteral("  ratio ours/floor  %1  (goal <= 1.30 on wall time: %2)")
                  .arg(ratios(r.ours, r.floor),
                       r.ours.wallMs() <= 1.3 * r.floor.wallMs() ? QStringLiteral("met") : QStringLiteral("NOT met")));
    }
    print(memoryLine());
    return 0;
}
