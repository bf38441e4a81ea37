// Rows the rental tests put straight into the test database, and reads of
// the figures the rental save keeps.
#pragma once

#include "data/query.h"

#include <QDateTime>

namespace rentrows {

// Inserts the row without committing, so the caller ends the transaction when other code has to
// see it. FIRMA and ICO are stored as empty strings, not NULL.
inline void addCustomer(SqlExecutor &sql, int id, const QString &jmeno, int typ = 1, int sleva = 0, int aktPujc = -1,
                        int pocet = 0, double vydelano = 0)
{
    sql.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, FIRMA, ICO, SLEVA, AKT_PUJC, POCET_PRONAJMU, VYDELANO) "
                            "VALUES (?, ?, ?, '', '', ?, ?, ?, ?)"),
             {id, typ, jmeno, sleva, aktPujc, pocet, vydelano});
}

// Derives the second and third price from the first by integer division: 50 gives 25 and 12. The
// bound values follow the column order, where the reservation flag comes last, not the order of
// the parameters.
inline void addGood(SqlExecutor &sql, int id, const QString &nazev, const QString &kod, int cena1, int zaloha,
                    int pujceni = 0, int rezervace = 0, int pocet = 0, double vydelano = 0)
{
    sql.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, KOD1, ID_TYP, ID_STAV, CENA1, CENA2, CENA3, ZALOHA, PUJCENI, "
                            "POCET_PUJC, VYDELANO, REZERVACE, FOTO) VALUES (?, ?, ?, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, '-')"),
             {id, nazev, kod, cena1, cena1 / 2, cena1 / 4, zaloha, pujceni, pocet, vydelano, rezervace});
}

inline void addReservation(SqlExecutor &sql, int id, int good, const QDateTime &od, const QDateTime &to, const QString &owner)
{
    sql.exec(QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK, TEXT) VALUES (?, ?, ?, ?, ?, '')"),
             {id, good, od, to, owner});
}

// The doubles are compared exactly, which works because the tests expect whole amounts such as
// 800.
struct CustomerFigures {
    int akt = 0, pocet = 0;
    double vydelano = 0;
    bool operator==(const CustomerFigures &o) const { return akt == o.akt && pocet == o.pocet && vydelano == o.vydelano; }
};

// Reads row 0 without looking at the row count, so the customer has to exist.
inline CustomerFigures customer(SqlExecutor &sql, int id)
{
    const db::RowSet r =
        sql.select(QStringLiteral("SELECT AKT_PUJC, POCET_PRONAJMU, VYDELANO FROM CUSTOMERS WHERE ID=?"), {id});
    return {int(r.toInt(0, 0)), int(r.toInt(0, 1)), r.toDouble(0, 2)};
}

struct GoodFigures {
    int pujceni = 0, pocet = 0;
    double vydelano = 0;
    QDateTime od, to;
};

// Like customer(), needs an existing good. The figures come in the order of the SELECT, so a
// column added there shifts the indexes below.
inline GoodFigures good(SqlExecutor &sql, int id)
{
    const db::RowSet r = sql.select(
        QStringLiteral("SELECT PUJCENI, POCET_PUJC, VYDELANO, PUJCENO_OD, PUJCENO_DO FROM GOODS WHERE ID=?"), {id});
    return {int(r.toInt(0, 0)), int(r.toInt(0, 1)), r.toDouble(0, 2), r.toDateTime(0, 3), r.toDateTime(0, 4)};
}

inline int count(SqlExecutor &sql, const QString &table)
{
    // Fixed table names of the tests only.
    return sql.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace rentrows
