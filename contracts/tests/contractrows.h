// Rows the contracts tests put straight into the test database: the shop's row,
// contract texts, customers, goods and rentals (one RENT_GOOD row per slot, as
// the rental save writes them).
#pragma once

#include "data/query.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

namespace rows {

inline void insert(SqlExecutor &sql, const QString &table, const QVariantMap &values)
{
    QStringList cols, marks;
    QVariantList vals;
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        vals << it.value();
    }
    sql.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u',')), vals);
}

inline void setShop(SqlExecutor &sql, const QVariantMap &values)
{
    QStringList sets;
    QVariantList vals;
    for (auto it = values.begin(); it != values.end(); ++it) {
        sets << it.key() + QStringLiteral("=?");
        vals << it.value();
    }
    vals << 1;
    sql.exec(QStringLiteral("UPDATE KOLVEX SET %1 WHERE ID=?").arg(sets.join(u',')), vals);
}

inline void addText(SqlExecutor &sql, int id, const QString &popis, const QString &text)
{
    sql.exec(QStringLiteral("INSERT INTO TEXT_CONTRACT (ID, POPIS, TEXT) VALUES (?, ?, ?)"), {id, popis, text});
}

// A good of type `typ` with its three prices.
inline void addGood(SqlExecutor &sql, int id, const QString &nazev, const QString &kod, int typ, int c1, int c2, int c3)
{
    insert(sql, QStringLiteral("GOODS"),
           {{QStringLiteral("ID"), id}, {QStringLiteral("NAZEV"), nazev}, {QStringLiteral("KOD1"), kod},
            {QStringLiteral("ID_TYP"), typ}, {QStringLiteral("ID_STAV"), 1}, {QStringLiteral("CENA1"), c1},
            {QStringLiteral("CENA2"), c2}, {QStringLiteral("CENA3"), c3}, {QStringLiteral("ZALOHA"), 500},
            {QStringLiteral("PUJCENI"), 1}, {QStringLiteral("POCET_PUJC"), 1}, {QStringLiteral("VYDELANO"), 0.0},
            {QStringLiteral("REZERVACE"), 0}});
}

// A rental over `goods` (GOODS ids; slot k gets RENT_GOOD id id * 100 + k with
// the good's prices); `more` adds or overrides RENT columns.
inline void addRental(SqlExecutor &sql, int id, int evid, const QList<int> &goods, const QVariantMap &more)
{
    QVariantMap rent{{QStringLiteral("ID"), id},
                     {QStringLiteral("EVID_CISLO"), evid},
                     {QStringLiteral("STAV_PUJC"), 1},
                     {QStringLiteral("PUJC_OD"), QDateTime(QDate(2024, 6, 1), QTime(9, 15))},
                     {QStringLiteral("PUJC_DO"), QDateTime(QDate(2024, 6, 3), QTime(17, 45))},
                     {QStringLiteral("CENA_CELK"), 1234.5},
                     {QStringLiteral("ZALOHA_CELK"), 2000},
                     {QStringLiteral("SLEVA"), 5},
                     {QStringLiteral("ID_ZAK"), 0},
                     {QStringLiteral("USER_PUJC"), 1},
                     {QStringLiteral("USER_EDIT"), 1}};
    for (int k = 0; k < 15; ++k) {
        int slot = 0;
        if (k < goods.size()) {
            slot = id * 100 + k + 1;
            sql.exec(QStringLiteral("INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA) "
                                    "SELECT ?, ID, CENA1, CENA2, CENA3, ZALOHA, '' FROM GOODS WHERE ID = ?"),
                     {slot, goods[k]});
        }
        rent.insert(QStringLiteral("ID_ZBOZI%1").arg(k + 1), slot);
    }
    for (auto it = more.begin(); it != more.end(); ++it)
        rent.insert(it.key(), it.value());
    insert(sql, QStringLiteral("RENT"), rent);
}

} // namespace rows
