#include "rentals/rentalsave.h"

#include "base/settings.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/newids.h"
#include "data/writeunit.h"
#include "rentals/rentallogic.h"

#include <QHash>
#include <ibase.h>

#include <memory>

namespace {

// Thrown inside a write unit to end it without writing.
struct Stop {
    SaveResult::Status status;
    QList<SaveEvent> events;
    int nextNumber = 0;
};

// The evidence number is checked in the save's own transaction, where it
// sees every rental committed by other workstations; two that commit the same
// number at the same moment are kept apart by the unique index on it (the
// second one's insert is refused and RunWrite runs the save again, which then
// lands here). `ownId` is the rental being edited (0 for a new one).
void checkNumberFree(SqlExecutor &sql, int number, int ownId)
{
    const qint64 taken =
        sql.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EVID_CISLO=? AND ID<>?"), {number, ownId}).toLongLong();
    if (taken > 0)
        throw Stop{SaveResult::NumberTaken, {}, HighestValue(sql, KeyColumn::EvidenceNumber) + 1};
}

bool isLockConflict(const db::DbError &e)
{
    return e.hasCode(isc_update_conflict) || e.hasCode(isc_deadlock) || e.hasCode(isc_lock_conflict)
        || e.hasCode(isc_lock_timeout);
}

QVariant dateOnly(const QDate &d)
{
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant();
}

// A statement of the save prepared once and run for each of its goods (a
// save of 15 goods runs a handful of statements, each many times), in the
// save's transaction. Prepared when first run.
class SaveStatement {
public:
    SaveStatement(TDataModule_main &main, QString sql) : m_main(main), m_sql(std::move(sql)) {}
    int exec(const QVariantList &params)
    {
        const int rows = statement().execute(params);
        m_main.noteRowsWritten(rows);
        return rows;
    }
    db::RowSet select(const QVariantList &params) { return statement().fetchAll(params); }

private:
    db::Statement &statement()
    {
        if (!m_statement)
            m_statement = std::make_unique<db::Statement>(m_main.transaction(), m_sql);
        return *m_statement;
    }
    TDataModule_main &m_main;
    QString m_sql;
    std::unique_ptr<db::Statement> m_statement;
};

// PUJCENI and REZERVACE of each of the goods as the database holds them now,
// by GOODS.ID (a good deleted meanwhile is missing), read in one statement;
// `lock` locks each row against other workstations until the save ends.
QHash<int, std::pair<int, int>> readGoods(SqlExecutor &sql, const QList<RentalSlot> &goods, bool lock)
{
    QHash<int, std::pair<int, int>> state;
    if (goods.isEmpty())
        return state;
    QStringList marks;
    QVariantList ids;
    for (const RentalSlot &s : goods) {
        marks << QStringLiteral("?");
        ids << s.goodId;
    }
    const db::RowSet rows = sql.select(QStringLiteral("SELECT ID, PUJCENI, REZERVACE FROM GOODS WHERE ID IN (%1)%2")
                                           .arg(marks.join(u','), lock ? QStringLiteral(" WITH LOCK") : QString()),
                                       ids);
    for (int r = 0; r < rows.rowCount(); ++r)
        state.insert(int(rows.toInt(r, 0)), {int(rows.toInt(r, 1)), int(rows.toInt(r, 2))});
    return state;
}

// The reservations of one good, oldest first.
SaveStatement reservationsOfGood(TDataModule_main &main)
{
    return SaveStatement(main, QStringLiteral("SELECT ID, OD_CAS, DO_CAS, VLASTNIK FROM RESERVE WHERE ID_ZBOZI=? ORDER BY OD_CAS, ID"));
}

// The first reservation of the good that collides with the period, read in the
// save's transaction. False when none does.
bool findCollision(SaveStatement &reservations, int goodId, const QDateTime &start, const QDateTime &end, SaveEvent &event)
{
    const db::RowSet rows = reservations.select({goodId});
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (ReservationCollides(rows.toDateTime(r, 1), rows.toDateTime(r, 2), start, end)) {
            event.kind = SaveEvent::Collision;
            event.goodId = goodId;
            event.reserveId = int(rows.toInt(r, 0));
            event.owner = rows.toString(r, 3);
            return true;
        }
    }
    return false;
}

// Runs a write unit; a lock conflict with another workstation (it saved the
// same good or rental a moment ago) runs the unit once more on what that
// workstation stored, which then refuses or passes on its own terms.
SaveResult runSave(TDataModule_main &main, const std::function<void(SaveResult &)> &unit, const int *stage)
{
    for (int attempt = 0;; ++attempt) {
        SaveResult result;
        try {
            const bool committed = RunWrite(main, [&] {
                result = SaveResult();
                unit(result);
            });
            if (!committed)
                result.status = SaveResult::DuplicateId;
            else
                result.status = SaveResult::Saved;
            return result;
        } catch (const Stop &s) {
            result.status = s.status;
            result.events = s.events;
            result.nextNumber = s.nextNumber;
            return result;
        } catch (const db::DbError &e) {
            if (isLockConflict(e) && attempt == 0)
                continue;
            result.error = e.message();
            result.failedOrdinal = stage ? *stage : 0;
            result.status = result.failedOrdinal > 0 ? SaveResult::FailedGood : SaveResult::Failed;
            return result;
        }
    }
}

void bindTypedCustomer(const RentalValues &v, bool typed, QStringList &cols, QVariantList &vals)
{
    for (const QString &c : TypedCustomerColumns()) {
        cols << c;
        vals << (typed ? v.typed.value(c) : QString());
    }
    cols << QStringLiteral("ZAK_DENVYDANIOP");
    vals << (typed ? dateOnly(v.typedIdCardDate) : QVariant());
}

void bindCommon(const RentalValues &v, QStringList &cols, QVariantList &vals)
{
    cols << QStringLiteral("CENA_CELK") << QStringLiteral("ZALOHA_CELK") << QStringLiteral("EVID_CISLO")
         << QStringLiteral("PUJC_OD") << QStringLiteral("PUJC_DO") << QStringLiteral("SLEVA")
         << QStringLiteral("ZAS_JMENO") << QStringLiteral("ZAS_CISLOOP") << QStringLiteral("ZAS_VYSTAVOP")
         << QStringLiteral("ZAS_RODNEC") << QStringLiteral("ZAS_DENVYDANIOP") << QStringLiteral("USER_EDIT");
    vals << v.total << v.zalohaCelk << v.evidCislo << v.start << v.end << v.sleva << v.zasJmeno << v.zasCisloOP
         << v.zasVystavOP << v.zasRodneC << dateOnly(v.zasIdCardDate) << v.user;
}

} // namespace

const QStringList &TypedCustomerColumns()
{
    static const QStringList cols{QStringLiteral("ZAK_JMENO"),   QStringLiteral("ZAK_FIRMA"),   QStringLiteral("ZAK_ICO"),
                                  QStringLiteral("ZAK_DIC"),     QStringLiteral("ZAK_CISLOOP"), QStringLiteral("ZAK_VYSTAVOP"),
                                  QStringLiteral("ZAK_RODNEC"),  QStringLiteral("ZAK_FULICE"),  QStringLiteral("ZAK_FCISLO"),
                                  QStringLiteral("ZAK_FMESTO"),  QStringLiteral("ZAK_FPSC"),    QStringLiteral("ZAK_TEL"),
                                  QStringLiteral("ZAK_OSTATNI")};
    return cols;
}

SaveResult SaveNewRental(const RentalModules &m, const RentalValues &v)
{
    SqlExecutor &sql = m.vypujcka.IBSQL1;
    TDataModule_main &main = m.vypujcka.main();
    int stage = 0;
    return runSave(
        main,
        [&](SaveResult &result) {
            stage = 0;
            SaveStatement reservations = reservationsOfGood(main);
            // Every good locked and read as the database holds it now; then
            // looked at in slot order.
            const QHash<int, std::pair<int, int>> goods = readGoods(sql, v.goods, true);
            QList<RentalSlot> accepted;
            bool refused = false;
            for (const RentalSlot &s : v.goods) {
                const auto g = goods.constFind(s.goodId);
                const bool gone = g == goods.constEnd();
                if (gone || g->first == 1) {
                    SaveEvent e;
                    e.kind = SaveEvent::Rented;
                    e.slot = s.slot;
                    e.goodId = s.goodId;
                    result.events << e;
                    refused = true;
                    continue;
                }
                if (refused)
                    continue;
                if (g->second >= 1) {
                    SaveEvent e;
                    e.slot = s.slot;
                    if (findCollision(reservations, s.goodId, v.start, v.end, e)) {
                        result.events << e;
                        refused = true;
                        continue;
                    }
                }
                accepted << s;
            }
            if (refused)
                throw Stop{SaveResult::Refused, result.events};
            if (accepted.isEmpty())
                throw Stop{SaveResult::NoGoods, {}};

            checkNumberFree(sql, v.evidCislo, 0);

            // The rental's goods.
            // Each entry stored and its good lent in one call to the database.
            SaveStatement lendItem(
                main, QStringLiteral("EXECUTE BLOCK (P_ID INTEGER = ?, P_GOOD INTEGER = ?, P_CENA1 INTEGER = ?, "
                                     "P_CENA2 INTEGER = ?, P_CENA3 INTEGER = ?, P_ZALOHA INTEGER = ?, "
                                     "P_POZNAMKA VARCHAR(512) = ?, P_OD DATE = ?, P_DO DATE = ?) AS\n"
                                     "BEGIN\n"
                                     "  INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA)\n"
                                     "    VALUES (:P_ID, :P_GOOD, :P_CENA1, :P_CENA2, :P_CENA3, :P_ZALOHA, :P_POZNAMKA);\n"
                                     "  UPDATE GOODS SET PUJCENI=1, PUJCENO_OD=:P_OD, PUJCENO_DO=:P_DO WHERE ID=:P_GOOD;\n"
                                     "END"));
            QVariantList slotIds;
            const int firstRentGoodId = NextIds(sql, KeyColumn::RentalItemId, int(accepted.size()));
            for (int i = 0; i < accepted.size(); ++i) {
                const RentalSlot &s = accepted[i];
                stage = i + 1;
                const int rentGoodId = firstRentGoodId + i;
                lendItem.exec({rentGoodId, s.goodId, s.cena1, s.cena2, s.cena3, s.zaloha, s.poznamka, v.start, v.end});
                slotIds << rentGoodId;
            }
            stage = 0;
            while (slotIds.size() < 15)
                slotIds << 0;

            // The stored customer has one more rental out; the money earned
            // and the number of rentals grow at the return.
            if (v.customerId > 0)
                sql.exec(QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=MAXVALUE(COALESCE(AKT_PUJC, 0), 0)+1 WHERE ID=?"),
                         {v.customerId});

            const int rentId = NextId(sql, KeyColumn::RentalId);
            QStringList cols{QStringLiteral("ID"), QStringLiteral("STAV_PUJC"), QStringLiteral("ID_ZAK"),
                             QStringLiteral("USER_PUJC")};
            QVariantList vals{rentId, 1, v.customerId > 0 ? v.customerId : 0, v.user};
            bindCommon(v, cols, vals);
            bindTypedCustomer(v, v.customerId <= 0, cols, vals);
            for (int k = 0; k < 15; ++k) {
                cols << QStringLiteral("ID_ZBOZI%1").arg(k + 1);
                vals << slotIds[k];
            }
            QStringList marks;
            for (qsizetype i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            sql.exec(QStringLiteral("INSERT INTO RENT (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')), vals);
            result.rentId = rentId;
        },
        &stage);
}

SaveResult SaveExistingRental(const RentalModules &m, int rentId, const RentalValues &v, bool lentBefore, bool lentAfter)
{
    SqlExecutor &sql = m.vypujcka.IBSQL1;
    TDataModule_main &main = m.vypujcka.main();
    return runSave(
        main,
        [&](SaveResult &result) {
            // The rental locked: another workstation returning or deleting it
            // at the same time cannot count it twice.
            const db::RowSet rent =
                sql.select(QStringLiteral("SELECT STAV_PUJC, CENA_CELK FROM RENT WHERE ID=? WITH LOCK"), {rentId});
            if (rent.rowCount() == 0 || (rent.toInt(0, 0) == 1) != lentBefore)
                throw Stop{SaveResult::Changed, {}};
            // A rental keeping its own number passes (an older database may hold
            // that number twice: it is logged at the connection, not refused here).
            if (v.evidCislo != v.keptNumber)
                checkNumberFree(sql, v.evidCislo, rentId);

            const bool staysLent = lentBefore && lentAfter;
            const bool returning = lentBefore && !lentAfter;
            if (staysLent) {
                const QHash<int, std::pair<int, int>> goods = readGoods(sql, v.goods, false);
                SaveStatement reservations = reservationsOfGood(main);
                for (const RentalSlot &s : v.goods) {
                    SaveEvent e;
                    e.slot = s.slot;
                    if (goods.value(s.goodId).second >= 1 && findCollision(reservations, s.goodId, v.start, v.end, e)) {
                        result.events << e;
                        throw Stop{SaveResult::Refused, result.events};
                    }
                }
            }

            // Each entry's prices and note, and with them its good lent on or
            // given back, in one call to the database per entry.
            const QString itemParams = QStringLiteral(
                "P_ITEM INTEGER = ?, P_CENA1 INTEGER = ?, P_CENA2 INTEGER = ?, P_CENA3 INTEGER = ?, P_ZALOHA INTEGER = ?, "
                "P_POZNAMKA VARCHAR(512) = ?, P_GOOD INTEGER = ?");
            const QString updateItem = QStringLiteral(
                "  UPDATE RENT_GOOD SET CENA1=:P_CENA1, CENA2=:P_CENA2, CENA3=:P_CENA3, ZALOHA=:P_ZALOHA, "
                "POZNAMKA=:P_POZNAMKA WHERE ID=:P_ITEM;\n");
            auto itemValues = [](const RentalSlot &s) {
                return QVariantList{s.rentGoodId, s.cena1, s.cena2, s.cena3, s.zaloha, s.poznamka, s.goodId};
            };
            if (staysLent) {
                SaveStatement lendItem(main, QStringLiteral("EXECUTE BLOCK (") + itemParams
                                                 + QStringLiteral(", P_OD DATE = ?, P_DO DATE = ?) AS\nBEGIN\n") + updateItem
                                                 + QStringLiteral("  UPDATE GOODS SET PUJCENI=1, PUJCENO_OD=:P_OD, "
                                                                  "PUJCENO_DO=:P_DO WHERE ID=:P_GOOD;\nEND"));
                for (const RentalSlot &s : v.goods)
                    lendItem.exec(itemValues(s) << v.start << v.end);
            } else if (returning) {
                QList<int> firstPrices;
                for (const RentalSlot &s : v.goods)
                    firstPrices << s.cena1;
                const QList<double> shares = ShareEarnings(v.total, firstPrices, Settings.RoundOn);
                SaveStatement returnItem(
                    main, QStringLiteral("EXECUTE BLOCK (") + itemParams
                              + QStringLiteral(", P_SHARE DOUBLE PRECISION = ?) AS\nBEGIN\n") + updateItem
                              + QStringLiteral("  UPDATE GOODS SET PUJCENI=0, PUJCENO_OD=NULL, PUJCENO_DO=NULL, "
                                               "POCET_PUJC=COALESCE(POCET_PUJC, 0)+1, VYDELANO=COALESCE(VYDELANO, 0)+:P_SHARE "
                                               "WHERE ID=:P_GOOD;\nEND"));
                for (qsizetype i = 0; i < v.goods.size(); ++i)
                    returnItem.exec(itemValues(v.goods[i]) << shares[i]);
                if (v.customerId > 0)
                    sql.exec(QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=MAXVALUE(COALESCE(AKT_PUJC, 0)-1, 0), "
                                            "POCET_PRONAJMU=COALESCE(POCET_PRONAJMU, 0)+1, "
                                            "VYDELANO=COALESCE(VYDELANO, 0)+? WHERE ID=?"),
                             {v.total, v.customerId});
            } else {
                // A returned rental whose price changes: the takings of its goods
                // and of its customer follow by the difference, each good's
                // share counted as at the return (before and after the change).
                const double oldTotal = rent.toDouble(0, 1);
                QList<int> oldFirst, newFirst;
                if (!v.goods.isEmpty()) {
                    QStringList marks;
                    QVariantList ids;
                    for (const RentalSlot &s : v.goods) {
                        marks << QStringLiteral("?");
                        ids << s.rentGoodId;
                    }
                    const db::RowSet items = sql.select(
                        QStringLiteral("SELECT ID, CENA1 FROM RENT_GOOD WHERE ID IN (%1)").arg(marks.join(u',')), ids);
                    QHash<int, int> stored;
                    for (int r = 0; r < items.rowCount(); ++r)
                        stored.insert(int(items.toInt(r, 0)), int(items.toInt(r, 1)));
                    for (const RentalSlot &s : v.goods) {
                        oldFirst << stored.value(s.rentGoodId, s.cena1);
                        newFirst << s.cena1;
                    }
                }
                SaveStatement updateOnly(main, QStringLiteral("UPDATE RENT_GOOD SET CENA1=?, CENA2=?, CENA3=?, ZALOHA=?, "
                                                              "POZNAMKA=? WHERE ID=?"));
                for (const RentalSlot &s : v.goods)
                    updateOnly.exec({s.cena1, s.cena2, s.cena3, s.zaloha, s.poznamka, s.rentGoodId});
                if (!lentBefore) {
                    const QList<double> before = ShareEarnings(oldTotal, oldFirst, Settings.RoundOn);
                    const QList<double> after = ShareEarnings(v.total, newFirst, Settings.RoundOn);
                    SaveStatement addTakings(main, QStringLiteral("UPDATE GOODS SET VYDELANO=COALESCE(VYDELANO, 0)+? WHERE ID=?"));
                    for (qsizetype i = 0; i < v.goods.size(); ++i) {
                        const double change = after.value(i) - before.value(i);
                        if (change != 0 && v.goods[i].goodId > 0)
                            addTakings.exec({change, v.goods[i].goodId});
                    }
                    if (v.customerId > 0 && v.total != oldTotal)
                        sql.exec(QStringLiteral("UPDATE CUSTOMERS SET VYDELANO=COALESCE(VYDELANO, 0)+? WHERE ID=?"),
                                 {v.total - oldTotal, v.customerId});
                }
            }

            QStringList cols{QStringLiteral("STAV_PUJC")};
            QVariantList vals{staysLent ? 1 : 0};
            bindCommon(v, cols, vals);
            // A stored customer's rental keeps its copy of the customer (made
            // when the customer was deleted); a typed-in customer is rewritten.
            if (v.customerId <= 0)
                bindTypedCustomer(v, true, cols, vals);
            QStringList sets;
            for (const QString &c : cols)
                sets << c + QStringLiteral("=?");
            vals << rentId;
            sql.exec(QStringLiteral("UPDATE RENT SET %1 WHERE ID=?").arg(sets.join(u',')), vals);
            result.rentId = rentId;
        },
        nullptr);
}

bool DeleteReservation(TDataModule_zbozi &zbozi, int reserveId, int goodId)
{
    try {
        return RunWrite(zbozi.main(), [&] {
            // Lowered only when this copy removed the row (another may have done it first).
            if (zbozi.IBSQL1.exec(QStringLiteral("DELETE FROM RESERVE WHERE ID=?"), {reserveId}) > 0)
                zbozi.IBSQL1.exec(QStringLiteral("UPDATE GOODS SET REZERVACE=REZERVACE-1 WHERE ID=?"), {goodId});
        });
    } catch (const db::DbError &) {
        return false;
    }
}

int OverEvidCisloDb(SqlExecutor &sql, int wished)
{
    QList<int> numbers;
    if (wished != 0 && sql.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EVID_CISLO=?"), {wished}).toInt() > 0)
        numbers << wished;
    numbers << HighestValue(sql, KeyColumn::EvidenceNumber);
    return OverEvidCislo(wished, numbers);
}
