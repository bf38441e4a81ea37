// Invoices the invoicing tests put straight into the test database, written the
// way the invoice editor writes them.
#pragma once

#include "data/query.h"

#include <QDate>
#include <QDateTime>
#include <QVariantMap>
#include <cmath>

namespace rows {

// An invoice; `more` sets further columns (ID_VYP, STORNO, UCET, FORMA, ...).
inline void addInvoice(SqlExecutor &sql, int id, int number, const QDate &issued, double withVat,
                       const QString &nazev = QStringLiteral("Firma s.r.o."), const QString &jmeno = QStringLiteral("Jan Novák"),
                       const QVariantMap &more = {})
{
    // The map is keyed by column name, so a later entry can replace a default. The price without
    // VAT is derived at 19 % and rounded to two places: 100 / 1.19 = 84.0336 is stored as 84.03.
    QVariantMap v{{QStringLiteral("ID"), id},
                  {QStringLiteral("CIS_FAKT"), number},
                  {QStringLiteral("ID_VYP"), 0},
                  {QStringLiteral("FORMA"), 1},
                  {QStringLiteral("STORNO"), 0},
                  {QStringLiteral("USER_VYSTAV"), 0},
                  {QStringLiteral("USER_EDIT"), 0},
                  {QStringLiteral("SLEVA"), 0},
                  {QStringLiteral("NAZEV"), nazev},
                  {QStringLiteral("JMENO"), jmeno},
                  {QStringLiteral("DAT_VYSTAV"), QDateTime(issued, QTime(0, 0))},
                  {QStringLiteral("DAT_UZP"), QDateTime(issued, QTime(0, 0))},
                  {QStringLiteral("DAT_SPLAT"), QDateTime(issued.addDays(14), QTime(0, 0))},
                  {QStringLiteral("CENA_S_DPH"), withVat},
                  {QStringLiteral("CENA_BEZ_DPH"), std::round(withVat / 1.19 * 100) / 100},
                  {QStringLiteral("UCET"), QString()},
                  {QStringLiteral("TEXT"), QString()}};
    // A key that is already there is overwritten, so {"STORNO", 1} turns the invoice into a
    // cancelled one; a new key adds a column to the statement.
    for (auto it = more.begin(); it != more.end(); ++it)
        v[it.key()] = it.value();
    QStringList cols, marks;
    QVariantList vals;
    // One pass fills all three lists, which keeps each name, mark and value at the same position.
    for (auto it = v.begin(); it != v.end(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        vals << it.value();
    }
    // Column names go into the text as they are, while values are bound. Callers commit the insert
    // themselves.
    sql.exec(QStringLiteral("INSERT INTO INVOICE (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')), vals);
}

} // namespace rows
