/*
 * Reads the goods for a label run from GOODS and picks numeric codes for those that have none.
 * ReadLabelGoods fetches the rows in chunks and then restores the caller's order. GiveCodes
 * gathers the codes in the table, lets NextFreeCodes work out as many as are missing and writes
 * them with an UPDATE that spares codes stored meanwhile.
 */
#include "labels/labelgoods.h"

#include "data/query.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// The shop's own numbers: all digits and shorter than an EAN-8.
constexpr int kOwnNumberMaxDigits = 7;

bool isOwnNumber(const QString &code)
{
    return !code.isEmpty() && code.size() <= kOwnNumberMaxDigits
           && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

QList<LabelGood> ReadLabelGoods(SqlExecutor &sql, const QList<int> &ids)
{
    QHash<int, LabelGood> found;
    QList<int> unique;
    for (int id : ids)
        if (!unique.contains(id))
            unique << id;
    // A few hundred at a time: one statement per chunk, each ID a parameter.
    constexpr int kChunk = 200;
    for (int from = 0; from < unique.size(); from += kChunk) {
        const QList<int> chunk = unique.mid(from, kChunk);
        QStringList marks;
        QVariantList params;
        for (int id : chunk) {
            marks << QStringLiteral("?");
            params << id;
        }
        const db::RowSet rows = sql.select(
            QStringLiteral("SELECT ID, NAZEV, KOD1 FROM GOODS WHERE ID IN (%1)").arg(marks.join(QLatin1Char(','))), params);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const int id = int(rows.toInt(r, 0));
            // A KOD1 of spaces only is trimmed to empty and so counts as no code, the same rule
            // GiveCodes applies with TRIM.
            found.insert(id, {id, rows.toString(r, 1).trimmed(), rows.toString(r, 2).trimmed()});
        }
    }
    // An IN list comes back in no promised order, so the caller's order is rebuilt here; IDs
    // without a row drop out.
    QList<LabelGood> goods;
    for (int id : unique)
        if (found.contains(id))
            goods << found.value(id);
    return goods;
}

QStringList NextFreeCodes(const QStringList &takenCodes, int count)
{
    qint64 highest = 0;
    int width = 1;
    QSet<qint64> takenNumbers;
    QSet<QString> takenTexts;
    for (const QString &raw : takenCodes) {
        const QString code = raw.trimmed();
        takenTexts.insert(code.toUpper());
        if (!isOwnNumber(code))
            continue;
        const qint64 n = code.toLongLong();
        takenNumbers.insert(n);
        // On a tie the longer spelling sets the width: "10" and "010" together lead to "011".
        if (n > highest || (n == highest && code.size() > width)) {
            highest = n;
            width = int(code.size());
        }
    }
    QStringList codes;
    for (qint64 n = highest + 1; codes.size() < count; ++n) {
        const QString code = QString::number(n).rightJustified(width, QLatin1Char('0'));
        // Codes of eight digits or more are known only as texts, so a run that grows past 9999999
        // needs the second check.
        if (takenNumbers.contains(n) || takenTexts.contains(code))
            continue;
        codes << code;
    }
    return codes;
}

QList<LabelGood> GiveCodes(SqlExecutor &sql, const QList<LabelGood> &goods)
{
    QStringList taken;
    const db::RowSet rows = sql.select(QStringLiteral("SELECT KOD1, KOD2 FROM GOODS"));
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            if (!rows.isNull(r, c))
                taken << rows.toString(r, c);
    QList<LabelGood> given;
    QList<LabelGood> without;
    for (const LabelGood &g : goods)
        if (g.code.isEmpty())
            without << g;
    const QStringList codes = NextFreeCodes(taken, int(without.size()));
    int next = 0;
    for (LabelGood g : without) {
        // Only where the code is still empty: another workstation may have
        // given the good a code since the list was read.
        if (sql.exec(QStringLiteral("UPDATE GOODS SET KOD1=? WHERE ID=? AND (KOD1 IS NULL OR TRIM(KOD1)='')"),
                     {codes[next], g.id}) > 0) {
            // Moves on only after a successful write: a good that was passed over leaves its
            // number to the next one.
            g.code = codes[next++];
            given << g;
        }
    }
    return given;
}
