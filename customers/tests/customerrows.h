// Rows the customers tests put straight into the test database: customer
// types with colours, customers, goods and rentals (the rentals are written the
// way the rental save writes them: one RENT_GOOD row per slot).
#pragma once

#include "data/query.h"

#include <QDateTime>
#include <QVariantMap>

namespace rows {

inline void addType(SqlExecutor &sql, int id, const QString &typ, int sleva, const QString &barva = QStringLiteral("-"))
{
    sql.exec(QStringLiteral("UPDATE OR INSERT INTO TYPE_CUSTOMER (ID, TYP, SLEVA, BARVA) VALUES (?, ?, ?, ?) MATCHING (ID)"),
             {id, typ, sleva, barva});
}

// A customer; `more` adds further columns (EMAIL, WEB, ICO, ...).
inline void addCustomer(SqlExecutor &sql, int id, int typ, const QString &jmeno, const QString &firma, int aktPujc = -1,
                        const QVariantMap &more = {})
{
    QStringList cols{QStringLiteral("ID"), QStringLiteral("ID_TYP"), QStringLiteral("JMENO"), QStringLiteral("FIRMA"),
                     QStringLiteral("AKT_PUJC"), QStringLiteral("POCET_PRONAJMU"), QStringLiteral("VYDELANO"),
                     QStringLiteral("SLEVA")};
    QVariantList vals{id, typ, jmeno, firma, aktPujc, more.value(QStringLiteral("POCET_PRONAJMU"), 0),
                      more.value(QStringLiteral("VYDELANO"), 0.0), more.value(QStringLiteral("SLEVA"), 0)};
    for (auto it = more.begin(); it != more.end(); ++it) {
        if (cols.contains(it.key()))
            continue;
        cols << it.key();
        vals << it.value();
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    sql.exec(QStringLiteral("INSERT INTO CUSTOMERS (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')), vals);
}

inline void addGood(SqlExecutor &sql, int id, const QString &nazev, int typ = 1)
{
    sql.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV, CENA1, CENA2, CENA3, ZALOHA, PUJCENI, "
                            "POCET_PUJC, VYDELANO, REZERVACE) VALUES (?, ?, ?, 1, 100, 80, 60, 500, 0, 0, 0, 0)"),
             {id, nazev, typ});
}

// A rental of customer `zak` over `goods` (GOODS ids; slot k gets RENT_GOOD id
// id * 100 + k). An empty goods list leaves slot 1 without a good.
inline void addRental(SqlExecutor &sql, int id, int evid, int zak, int stav, const QDateTime &od, const QDateTime &to,
                      double cena, const QList<int> &goods, const QVariantMap &more = {})
{
    QStringList cols{QStringLiteral("ID"), QStringLiteral("EVID_CISLO"), QStringLiteral("STAV_PUJC"),
                     QStringLiteral("PUJC_OD"), QStringLiteral("PUJC_DO"), QStringLiteral("CENA_CELK"),
                     QStringLiteral("ZALOHA_CELK"), QStringLiteral("SLEVA"), QStringLiteral("ID_ZAK"),
                     QStringLiteral("USER_PUJC"), QStringLiteral("USER_EDIT")};
    QVariantList vals{id, evid, stav, od, to, cena, 500, 0, zak, 1, 1};
    for (int k = 0; k < 15; ++k) {
        cols << QStringLiteral("ID_ZBOZI%1").arg(k + 1);
        if (k < goods.size()) {
            const int rg = id * 100 + k + 1;
            sql.exec(QStringLiteral("INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA) "
                                    "VALUES (?, ?, 100, 80, 60, 500, '')"),
                     {rg, goods[k]});
            vals << rg;
        } else {
            vals << (k == 0 ? 999999 : 0);
        }
    }
    for (auto it = more.begin(); it != more.end(); ++it) {
        cols << it.key();
        vals << it.value();
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    sql.exec(QStringLiteral("INSERT INTO RENT (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')), vals);
}

} // namespace rows
