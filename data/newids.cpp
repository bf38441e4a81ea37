#include "data/newids.h"

#include "data/fbclient.h"
#include "data/query.h"

#include <ibase.h>

#include <algorithm>

namespace {

struct Key {
    const char *table;
    const char *column;
    // The generator new identifiers come from; none for the numbers users see
    // (highest plus one) and for the code books (kept numbered 1..n).
    const char *generator;
};

// In the order of KeyColumn.
constexpr Key kKeys[] = {
    {"CUSTOMERS", "ID", "G_CUSTOMERS_ID"},
    {"GOODS", "ID", "G_GOODS_ID"},
    {"RESERVE", "ID", "G_RESERVE_ID"},
    {"RENT", "ID", "G_RENT_ID"},
    {"RENT_GOOD", "ID", "G_RENT_GOOD_ID"},
    {"RENT", "EVID_CISLO", nullptr},
    {"INVOICE", "ID", "G_INVOICE_ID"},
    {"INVOICE", "CIS_FAKT", nullptr},
    {"USERS", "ID", "G_USERS_ID"},
    {"TEXT_CONTRACT", "ID", "G_TEXT_CONTRACT_ID"},
    {"TYPE_CUSTOMER", "ID", nullptr},
    {"TYPE_GOOD", "ID", nullptr},
    {"STATE_GOOD", "ID", nullptr},
};
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == size_t(KeyColumn::GoodStateId) + 1, "one entry per KeyColumn");

const Key &keyOf(KeyColumn key)
{
    return kKeys[size_t(key)];
}

} // namespace

int HighestValue(SqlExecutor &sql, KeyColumn key)
{
    const Key &k = keyOf(key);
    const QVariant v = sql.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(k.column), QLatin1String(k.table)));
    return int(std::max<qint64>(0, v.toLongLong()));
}

int NextId(SqlExecutor &sql, KeyColumn key)
{
    return NextIds(sql, key, 1);
}

int NextIds(SqlExecutor &sql, KeyColumn key, int count)
{
    count = std::max(count, 1);
    const Key &k = keyOf(key);
    if (!k.generator)
        return HighestValue(sql, key) + 1;
    const QString generator = QLatin1String(k.generator);
    // GEN_ID(G, n) steps the generator by n and returns the new value: the n
    // values up to it are this caller's alone.
    const QString step = QStringLiteral("SELECT GEN_ID(%1, CAST(? AS INTEGER)) FROM RDB$DATABASE").arg(generator);
    qint64 last = 0;
    qint64 highest = 0;
    try {
        const db::RowSet r =
            sql.select(QStringLiteral("SELECT GEN_ID(%1, CAST(? AS INTEGER)), (SELECT MAX(%2) FROM %3) FROM RDB$DATABASE")
                           .arg(generator, QLatin1String(k.column), QLatin1String(k.table)),
                       {count});
        last = r.toInt(0, 0);
        highest = std::max<qint64>(0, r.toInt(0, 1));
    } catch (const db::DbError &e) {
        // A database whose generator could not be made (or may not be used by
        // this login) goes on with the highest plus one; RunWrite's retries
        // cover the clashes that allows.
        if (!e.hasCode(isc_gennotdef) && !e.hasCode(isc_no_priv))
            throw;
        return HighestValue(sql, key) + 1;
    }
    if (last - count >= highest)
        return int(last - count + 1);
    // Rows saved with numbers of their own (an older version of the program,
    // an import) are above the generator: it jumps past them. The jump's own
    // values are this caller's alone, and at least `count` of them; another
    // copy stepping the generator meanwhile only makes it land higher.
    const qint64 jump = std::max<qint64>(count, highest + count - last);
    last = sql.scalar(step, {jump}).toLongLong();
    return int(last - count + 1);
}

QStringList IdGenerators()
{
    QStringList names;
    for (const Key &k : kKeys)
        if (k.generator)
            names << QLatin1String(k.generator);
    return names;
}

int FreeNumber(SqlExecutor &sql, KeyColumn key, int wished)
{
    const int highest = HighestValue(sql, key);
    if (wished == 0)
        return highest;
    const Key &k = keyOf(key);
    const bool taken = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(QLatin1String(k.table), QLatin1String(k.column)),
                                  {wished})
                           .toLongLong()
        > 0;
    return taken ? highest + 1 : wished;
}

int RowCount(SqlExecutor &sql, KeyColumn key)
{
    return int(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(keyOf(key).table))).toLongLong());
}
