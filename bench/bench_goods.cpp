// bench_goods: the goods list and the goods editor on a large shop.
//
//   bench_goods <folder-with-ZELM07.GDB> [--rounds 5] [--isql-rounds 1]
//
// Uses the program's own windows (offscreen) and measures, each against the
// floor (the same statements fetched by a minimal loop over the native
// interface, storing nothing) in the same run:
//   - opening the goods list (Tfrm_goods::ViewGoods with every box ticked);
//   - one keystroke in the filter panel's search field (the list rebuilt with
//     the typed text);
//   - opening the goods editor in "EDIT" for the good with the most rentals,
//     given 50 reservations first (once, kept in the shop): its reservations,
//     calendar, rental counts and monthly figures, and the rentals grid with both
//     state boxes ticked (every rental of the good); the first opening after
//     a reload of the rentals too.
#include "bench/benchutil.h"

#include "base/settings.h"
#include "goods/frm_good.h"
#include "goods/frm_goods.h"
#include "goods/panel_zbozi.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

using namespace bench;

namespace {

struct Result {
    QString what;
    qint64 rows = 0;
    Series ours, floor, isql;
};

// Gives the good `id` reservations up to `wanted`, one a week from next year on.
void ensureReservations(Shop &shop, int id, int wanted)
{
    SqlExecutor &sql = shop.zbozi->IBSQL1;
    const int have = int(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM RESERVE WHERE ID_ZBOZI=?"), {id}).toLongLong());
    if (have >= wanted)
        return;
    int next = int(sql.scalar(QStringLiteral("SELECT MAX(ID) FROM RESERVE")).toLongLong()) + 1;
    const QDateTime first(QDate(QDate::currentDate().year() + 1, 1, 4), QTime(9, 0));
    for (int i = have; i < wanted; ++i) {
        const QDateTime from = first.addDays(7 * i);
        sql.exec(QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK, TEXT) VALUES (?, ?, ?, ?, ?, '')"),
                 {next++, id, from, from.addDays(2), QStringLiteral("Rezervace %1").arg(i + 1)});
    }
    sql.exec(QStringLiteral("UPDATE GOODS SET REZERVACE=? WHERE ID=?"), {wanted, id});
    shop.main.CommitWork();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_goods",
                                           QStringLiteral("Times the goods list (open, a search keystroke) and the goods editor."),
                                           QStringLiteral("Runs of isql-fb per measurement (0: none)."), 1);
    if (!options)
        return 2;
    const int rounds = options->rounds;
    const int isqlRounds = options->isqlRounds;

    Shop shop;
    if (!shop.connect(options->folder)) {
        std::fprintf(stderr, "bench_goods: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    try {
        // The good with the most rentals.
        const db::RowSet top = shop.zbozi->IBSQL1.select(
            QStringLiteral("SELECT FIRST 1 ID_ZBOZI, COUNT(*) FROM RENT_GOOD GROUP BY ID_ZBOZI ORDER BY 2 DESC"));
        const int goodId = int(top.toInt(0, 0));
        ensureReservations(shop, goodId, 50);
        shop.refresh(); // warms the cache and loads what a reload loads

        Tpanel_zbozi panel;
        Tfrm_goods list;
        Tfrm_good editor;
        list.setFilterPanel(&panel);
        list.setEditor(&editor);
        QObject::connect(&panel, &Tpanel_zbozi::filterChanged, &list, &Tfrm_goods::ViewGoods);
        panel.LoadBoxes();
        Query *q = shop.zbozi->IBQZbozi;
        std::vector<Result> results;

        auto measure = [&](Result &res, const std::function<void()> &prepare, const std::function<void()> &ours,
                           const std::vector<Fetch> &floor, const std::function<qint64()> &rows) {
            auto runOurs = [&] {
                prepare();
                Meter m;
                ours();
                res.ours.add(m.sample());
                res.rows = rows();
            };
            auto runFloor = [&] {
                Sample s;
                for (const Fetch &f : floor)
                    s += floorFetch(shop.main.transaction(), f);
                res.floor.add(s);
            };
            runOurs();
            runFloor();
            for (int r = 0; r < rounds; ++r) {
                if (r % 2) {
                    runFloor();
                    runOurs();
                } else {
                    runOurs();
                    runFloor();
                }
            }
            QString script;
            for (const Fetch &f : floor)
                script += isqlStatement(f);
            for (int r = 0; r < isqlRounds; ++r)
                res.isql.add(runIsql(options->dbFile, script));
        };

        // Opening the list.
        {
            Result res;
            res.what = QStringLiteral("open the goods list");
            list.ViewGoods();
            const std::vector<Fetch> floor{{q->name(), q->sql(), q->params(), q, false}};
            measure(res, [] {}, [&] { list.ViewGoods(); }, floor, [&] { return qint64(q->recordCount()); });
            results.push_back(res);
        }
        // Keystrokes in the search field (the text typed so far).
        for (const QString &text : {QStringLiteral("A"), QStringLiteral("VRT")}) {
            Result res;
            res.what = QStringLiteral("keystroke, search \"%1\"").arg(text);
            panel.editSearchOrder->setText(text);
            const std::vector<Fetch> floor{{q->name(), q->sql(), q->params(), q, false}};
            // The text without its last letter, then the last letter typed.
            measure(res, [&] { panel.editSearchOrder->setText(text.chopped(1)); },
                    [&] { panel.editSearchOrder->setText(text); }, floor, [&] { return qint64(q->recordCount()); });
            results.push_back(res);
            panel.editSearchOrder->clear();
        }
        // Opening the editor.
        // The third: the first opening after the rentals were reloaded (it
        // learns which rental holds each rental item again; the reload itself
        // is not measured).
        for (const auto &[grid, first] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
            Result res;
            res.what = grid ? QStringLiteral("open the goods editor (good %1), rentals grid listing every rental").arg(goodId)
                            : QStringLiteral("open the goods editor (good %1), as it opens by default").arg(goodId);
            if (first)
                res.what = QStringLiteral("open the goods editor (good %1), first opening after a reload of the rentals").arg(goodId);
            editor.checkVypujcene->setChecked(grid);
            editor.checkVracene->setChecked(grid);
            editor.Mode = QStringLiteral("EDIT");
            editor.RecordId = goodId;
            editor.FormActivate();
            Query *reservations = shop.zbozi->IBQRezervace;
            RentalQuery *rentals = shop.vypujcka->IBQVypujckyZbozi;
            std::vector<Fetch> floor{
                {QStringLiteral("earliest year"), QStringLiteral("SELECT MIN(PUJC_OD) FROM RENT WHERE ID>0"), {}, nullptr, false},
                {reservations->name(), reservations->sql(), reservations->params(), reservations, false},
                {QStringLiteral("the good's rental items"), QStringLiteral("SELECT ID FROM RENT_GOOD WHERE ID_ZBOZI=?"),
                 {goodId}, nullptr, false},
                {QStringLiteral("rental figures"),
                 QStringLiteral("SELECT A.STAV_PUJC, A.PUJC_DO, (SELECT COUNT(*) FROM RENT_GOOD B JOIN GOODS C ON "
                                "B.ID_ZBOZI=C.ID WHERE B.ID=A.ID_ZBOZI1) FROM RENT A WHERE ")
                     + RentalIdCondition(GoodRentalIds(shop.zbozi->IBSQL1, goodId, shop.vypujcka->IBQVypujckyAll)),
                 {}, nullptr, false}};
            if (grid)
                floor.push_back({rentals->name(), rentals->sql(), rentals->params(), rentals, false});
            Query *allRentals = shop.vypujcka->IBQVypujckyAll;
            auto prepare = [&, first = first] {
                if (first) {
                    allRentals->close();
                    allRentals->open();
                }
            };
            measure(res, prepare, [&] { editor.FormActivate(); }, floor, [&] {
                return qint64(reservations->recordCount()) + (grid ? rentals->recordCount() : 0);
            });
            results.push_back(res);
        }

        const Series start = isqlRounds > 0 ? isqlStart(options->dbFile) : Series();
        print(QStringLiteral("bench_goods %1  (%2, rounds %3)")
                  .arg(options->dbFile, QDateTime::currentDateTime().toString(Qt::ISODate))
                  .arg(rounds));
        print(QStringLiteral("list statement: %1").arg(GoodsListSql({}, GoodsDefaultSort, false).sql));
        print(QStringLiteral("good %1: %2 rental items, 50 reservations").arg(goodId).arg(top.toInt(0, 1)));
        if (isqlRounds > 0)
            print(QStringLiteral("isql-fb's start on its own: %1 (subtracted below as \"isql net\")").arg(times(start, false)));
        for (const Result &r : results) {
            print(QStringLiteral("%1  (%2 rows)").arg(r.what).arg(r.rows));
            print(QStringLiteral("  ours   %1").arg(times(r.ours)));
            print(QStringLiteral("  floor  %1").arg(times(r.floor)));
            print(QStringLiteral("  ratio ours/floor  %1  (goal <= 1.30 on wall time: %2)")
                      .arg(ratios(r.ours, r.floor),
                           r.ours.wallMs() <= 1.3 * r.floor.wallMs() ? QStringLiteral("met") : QStringLiteral("NOT met")));
            if (!r.isql.empty()) {
                const double netWall = std::max(0.01, r.isql.wallMs() - start.wallMs());
                print(QStringLiteral("  isql   %1; net of its start: wall %2 ms; ours/isql net: %3")
                          .arg(times(r.isql, false), ms(netWall), ratio(r.ours.wallMs(), netWall)));
            }
        }
        print(memoryLine());
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_goods: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
