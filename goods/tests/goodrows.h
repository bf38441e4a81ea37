// Rows the goods tests put straight into the test database: goods with their
// figures and inspections, reservations, and rentals written the way the
// rental save writes them (one RENT_GOOD row per slot).
#pragma once

#include "customers/tests/customerrows.h"

#include <QDateTime>
#include <QVariantMap>

namespace goodrows {

// A good; `more` sets further columns (KONTROLA1, PUJCENI, VYDELANO, ...).
inline void addGood(SqlExecutor &sql, int id, const QString &nazev, int typ = 1, int stav = 1, const QVariantMap &more = {})
{
    QVariantMap cols{{QStringLiteral("ID"), id},           {QStringLiteral("NAZEV"), nazev},
                     {QStringLiteral("ID_TYP"), typ},      {QStringLiteral("ID_STAV"), stav},
                     {QStringLiteral("CENA1"), 100},       {QStringLiteral("CENA2"), 80},
                     {QStringLiteral("CENA3"), 60},        {QStringLiteral("ZALOHA"), 500},
                     {QStringLiteral("PUJCENI"), 0},       {QStringLiteral("POCET_PUJC"), 0},
                     {QStringLiteral("VYDELANO"), 0.0},    {QStringLiteral("REZERVACE"), 0},
                     {QStringLiteral("FOTO"), QStringLiteral("-")}};
    for (auto it = more.begin(); it != more.end(); ++it)
        cols[it.key()] = it.value();
    QStringList names, marks;
    QVariantList vals;
    for (auto it = cols.begin(); it != cols.end(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        vals << it.value();
    }
    sql.exec(QStringLiteral("INSERT INTO GOODS (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), vals);
}

// A reservation; the good's counter goes up with it, as the reservation editor does.
inline void addReservation(SqlExecutor &sql, int id, int good, const QDateTime &from, const QDateTime &to,
                           const QString &owner)
{
    sql.exec(QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK, TEXT) VALUES (?, ?, ?, ?, ?, '')"),
             {id, good, from, to, owner});
    sql.exec(QStringLiteral("UPDATE GOODS SET REZERVACE=REZERVACE+1 WHERE ID=?"), {good});
}

inline int count(SqlExecutor &sql, const QString &statement, const QVariantList &params = {})
{
    return int(sql.scalar(statement, params).toLongLong());
}

} // namespace goodrows
