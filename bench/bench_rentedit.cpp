// bench_rentedit: the rental editor on a large shop.
//
//   bench_rentedit <folder-with-ZELM07.GDB> [--rounds 5]
//
// Measures, in the same run:
//   - opening the editor in "VYPUJC" (a new rental) and in "EDIT_VYPUJC" (a
//     lent rental of 15 goods): the window shown, its activation (customer and
//     goods choice tables, the proposed number or the rental's rows) and the
//     first paint, against the floor: the statements of the rows it shows (the
//     customers and the goods, and for an edit the rental and its goods) fetched
//     by a minimal loop over the native interface;
//   - the save of a new rental with 15 goods (database time: the locked
//     re-reads, the inserts and updates, the commit), once with 15 goods of
//     its own stored side by side and once with 15 of the shop's goods spread
//     over the goods table, as a real save finds them. Each saved rental is
//     removed again afterwards, outside the measurement.
//
// With KOLVEX_BENCH_SERVER=1 the shop is opened through the test Firebird
// server on loopback (scripts/fbserver.sh; found as the tests find it:
// $KOLVEX_TEST_FBENV or <build>/fbserver/fbserver.env), as the workstations
// of a shop with several of them reach it: every statement is a round trip.
// Nothing else may have the shop's file open meanwhile.
#include "bench/benchutil.h"
#include "base/settings.h"
#include "rentals/frm_vypujcka.h"
#include "rentals/rentalchoice.h"
#include "rentals/rentalsave.h"

#include <QApplication>
#include <QFile>

using namespace bench;

namespace {

struct Result {
    QString what;
    qint64 rows = 0;
    Series ours, floor;
    double goalRatio = 1.3;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_rentedit", QStringLiteral("Times the rental editor: opening and saving."),
                                           QStringLiteral("Unused."), 0);
    if (!options)
        return 2;
    const int rounds = options->rounds;

    Shop shop;
    QString database = options->folder;
    const bool viaServer = qEnvironmentVariableIntValue("KOLVEX_BENCH_SERVER") == 1;
    if (viaServer) {
        const QString host = serverValue("KOLVEX_TEST_FBSERVER");
        if (host.isEmpty()) {
            std::fprintf(stderr, "bench_rentedit: KOLVEX_BENCH_SERVER=1 but no test server is configured\n");
            return 2;
        }
        shop.main.password = serverValue("KOLVEX_TEST_FBPASSWORD");
        database = host + QLatin1Char(':') + options->folder;
    }
    if (!shop.connect(database)) {
        std::fprintf(stderr, "bench_rentedit: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    Settings.Db.Connected = true;
    Settings.User.Id = 1;
    try {
        SqlExecutor &sql = shop.vypujcka->IBSQL1;
        // A lent rental with 15 goods to edit.
        const int editId = sql.scalar(QStringLiteral("SELECT FIRST 1 ID FROM RENT WHERE STAV_PUJC=1 AND ID_ZBOZI15>0 ORDER BY ID"))
                               .toInt();
        // Its goods' rows, as the editor reads them.
        QVariantList editSlots;
        QStringList marks;
        {
            const db::RowSet rent = sql.select(QStringLiteral("SELECT * FROM RENT WHERE ID=?"), {editId});
            for (int k = 1; k <= 15; ++k) {
                editSlots << rent.toInt(0, rent.indexOf(QStringLiteral("ID_ZBOZI%1").arg(k)));
                marks << QStringLiteral("?");
            }
        }
        const QString editSlotsSql = QStringLiteral("SELECT ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA FROM RENT_GOOD "
                                                    "WHERE ID IN (%1)").arg(marks.join(u','));
        std::vector<Result> results;
        Tfrm_vypujcka editor;
        editor.resize(1000, 720);

        auto openFloor = [&](bool edit) {
            Meter m;
            db::Transaction &t = shop.main.transaction();
            db::Statement(t, CustomerChoiceSql(QStringLiteral("FIRMA"))).fetchCountOnly();
            db::Statement(t, QStringLiteral("SELECT * FROM TYPE_CUSTOMER ORDER BY ID")).fetchCountOnly();
            db::Statement(t, GoodsChoiceSql()).fetchCountOnly();
            if (edit) {
                db::Statement(t, QStringLiteral("SELECT * FROM RENT WHERE ID=?")).fetchCountOnly({editId});
                db::Statement(t, editSlotsSql).fetchCountOnly(editSlots);
            } else {
                db::Statement(t, QStringLiteral("SELECT MAX(EVID_CISLO) FROM RENT")).fetchCountOnly();
            }
            return m.sample();
        };
        for (const bool edit : {false, true}) {
            Result res;
            res.what = edit ? QStringLiteral("open in EDIT_VYPUJC (rental %1, 15 goods)").arg(editId)
                            : QStringLiteral("open in VYPUJC");
            auto runOurs = [&] {
                editor.Mode = edit ? QStringLiteral("EDIT_VYPUJC") : QStringLiteral("VYPUJC");
                editor.RecordId = edit ? editId : 0;
                Meter m;
                editor.show();
                QCoreApplication::processEvents();
                res.ours.add(m.sample());
                editor.hide();
                QCoreApplication::processEvents();
                res.rows = editor.customers()->count() + editor.goods()->count();
            };
            auto runFloor = [&] { res.floor.add(openFloor(edit)); };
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
            results.push_back(res);
        }

        // The save of 15 goods.
        Result save, commitOnly;
        save.what = QStringLiteral("save a new rental of 15 goods (database time; goal <= 50 ms)");
        // Every good of the shop is out on rent: the save lends 15 goods of its
        // own, five of them with a reservation (read and tested against the
        // period, which lies after it), and removes them at the end.
        const int firstGood = sql.scalar(QStringLiteral("SELECT MAX(ID) FROM GOODS")).toInt() + 1;
        const int firstReserve = sql.scalar(QStringLiteral("SELECT MAX(ID) FROM RESERVE")).toInt() + 1;
        for (int k = 0; k < 15; ++k) {
            sql.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV, CENA1, CENA2, CENA3, ZALOHA, PUJCENI, "
                                    "POCET_PUJC, VYDELANO, REZERVACE) VALUES (?, ?, 1, 1, ?, 0, 0, 100, 0, 0, 0, ?)"),
                     {firstGood + k, QStringLiteral("bench %1").arg(k), 100 + k, k < 5 ? 1 : 0});
            if (k < 5)
                sql.exec(QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK) VALUES (?, ?, ?, ?, 'bench')"),
                         {firstReserve + k, firstGood + k, QDateTime(QDate(2080, 1, 1), QTime(8, 0)),
                          QDateTime(QDate(2080, 1, 2), QTime(8, 0))});
        }
        const int reservedOnes = 5;
        const int customer = sql.scalar(QStringLiteral("SELECT FIRST 1 ID FROM CUSTOMERS WHERE ID>0 ORDER BY ID")).toInt();
        shop.main.CommitWork();
        const RentalModules modules{*shop.vypujcka, *shop.zbozi, *shop.zakaznik};
        // One round: the save of the goods (measured), then everything it wrote
        // undone (not measured). False when the save was refused.
        auto saveRound = [&](int r, const QList<int> &goods, Series *into) {
            RentalValues v;
            v.evidCislo = 900000 + r;
            v.start = QDateTime(QDate(2090, 1, 1), QTime(8, 0));
            v.end = v.start.addDays(2);
            v.total = 1500;
            v.customerId = customer;
            v.user = 1;
            for (int k = 0; k < goods.size(); ++k) {
                RentalSlot s;
                s.slot = k + 1;
                s.goodId = goods[k];
                s.cena1 = 100 + k;
                s.zaloha = 100;
                v.goods << s;
            }
            Meter m;
            const SaveResult res = SaveNewRental(modules, v);
            const Sample took = m.sample();
            if (res.status != SaveResult::Saved) {
                std::fprintf(stderr, "bench_rentedit: the save was refused (%d, %s)\n", int(res.status), qPrintable(res.error));
                return false;
            }
            if (into)
                into->add(took);
            // Undo, outside the measurement.
            {
                // By the slots' own identifiers (a subquery here would scan RENT_GOOD whole).
                const db::RowSet rentRow = sql.select(QStringLiteral("SELECT * FROM RENT WHERE ID=?"), {res.rentId});
                for (int k = 1; k <= 15; ++k) {
                    const int item = int(rentRow.toInt(0, rentRow.indexOf(QStringLiteral("ID_ZBOZI%1").arg(k))));
                    if (item > 0)
                        sql.exec(QStringLiteral("DELETE FROM RENT_GOOD WHERE ID=?"), {item});
                }
            }
            sql.exec(QStringLiteral("DELETE FROM RENT WHERE ID=?"), {res.rentId});
            for (const RentalSlot &s : v.goods)
                sql.exec(QStringLiteral("UPDATE GOODS SET PUJCENI=0, PUJCENO_OD=NULL, PUJCENO_DO=NULL WHERE ID=?"), {s.goodId});
            sql.exec(QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=AKT_PUJC-1 WHERE ID=?"), {customer});
            shop.main.CommitWork();
            return true;
        };
        QList<int> ownGoods;
        for (int k = 0; k < 15; ++k)
            ownGoods << firstGood + k;
        for (int r = 0; r <= rounds; ++r) {
            // The first round warms the statements.
            if (!saveRound(r, ownGoods, r > 0 ? &save.ours : nullptr))
                return 1;
            save.rows = 15;
            // What a commit of one small change costs on this database (its
            // pages written through to the disk).
            Meter c;
            sql.exec(QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=AKT_PUJC WHERE ID=?"), {customer});
            shop.main.CommitWork();
            if (r > 0)
                commitOnly.ours.add(c.sample());
        }

        // The same with 15 of the shop's own goods, spread evenly over its
        // goods (a shop lends what is on the shelf, not 15 goods stored side by
        // side): their rows and their entries in the rental items' index lie on
        // different pages, as in a real save. They are made free for the save
        // and given back their state afterwards, outside the measurement.
        Result spread;
        spread.what = QStringLiteral("the same with 15 of the shop's goods spread over its goods table");
        {
            const db::RowSet all = sql.select(QStringLiteral("SELECT ID, PUJCENI, PUJCENO_OD, PUJCENO_DO FROM GOODS WHERE ID>0 "
                                                             "AND ID<? ORDER BY ID"),
                                              {firstGood});
            QList<int> picked;
            QList<QVariantList> restore;
            for (int k = 0; k < 15 && all.rowCount() >= 15; ++k) {
                const int row = int(qint64(k) * all.rowCount() / 15);
                picked << int(all.toInt(row, 0));
                restore << QVariantList{all.value(row, 1), all.value(row, 2), all.value(row, 3), all.toInt(row, 0)};
            }
            auto freeThem = [&] {
                for (int id : picked)
                    sql.exec(QStringLiteral("UPDATE GOODS SET PUJCENI=0, PUJCENO_OD=NULL, PUJCENO_DO=NULL WHERE ID=?"), {id});
                shop.main.CommitWork();
            };
            for (int r = 0; r <= rounds && picked.size() == 15; ++r) {
                freeThem();
                if (!saveRound(100 + r, picked, r > 0 ? &spread.ours : nullptr))
                    return 1;
            }
            for (const QVariantList &g : restore)
                sql.exec(QStringLiteral("UPDATE GOODS SET PUJCENI=?, PUJCENO_OD=?, PUJCENO_DO=? WHERE ID=?"), g);
            shop.main.CommitWork();
        }
        sql.exec(QStringLiteral("DELETE FROM RESERVE WHERE ID>=?"), {firstReserve});
        sql.exec(QStringLiteral("DELETE FROM GOODS WHERE ID>=?"), {firstGood});
        shop.main.CommitWork();

        print(QStringLiteral("bench_rentedit %1  (%2, rounds %3%4)")
                  .arg(options->dbFile, QDateTime::currentDateTime().toString(Qt::ISODate))
                  .arg(rounds)
                  .arg(viaServer ? QStringLiteral(", through the server ") + database : QString()));
        for (const Result &r : results) {
            print(QStringLiteral("%1  (%2 rows in the choice tables)").arg(r.what).arg(r.rows));
            print(QStringLiteral("  ours   %1").arg(times(r.ours)));
            print(QStringLiteral("  floor  %1").arg(times(r.floor)));
            print(QStringLiteral("  ratio ours/floor  %1  (goal <= 1.30 on wall time: %2)")
                      .arg(ratios(r.ours, r.floor),
                           r.ours.wallMs() <= 1.3 * r.floor.wallMs() ? QStringLiteral("met") : QStringLiteral("NOT met")));
        }
        print(QStringLiteral("%1  (%2 of them reserved)").arg(save.what).arg(reservedOnes));
        print(QStringLiteral("  ours   %1  (%2)").arg(times(save.ours),
                                                     save.ours.wallMs() <= 50 ? QStringLiteral("met") : QStringLiteral("NOT met")));
        print(QStringLiteral("  for comparison, one small update and its commit: %1").arg(times(commitOnly.ours)));
        print(spread.what);
        print(QStringLiteral("  ours   %1  (%2)").arg(times(spread.ours),
                                                     spread.ours.wallMs() <= 50 ? QStringLiteral("met") : QStringLiteral("NOT met")));
        print(memoryLine());
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_rentedit: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
