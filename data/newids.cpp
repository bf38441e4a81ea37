#include "data/newids.h"

#include "data/query.h"

#include <algorithm>

namespace {

struct Key {
    const char *table;
    const char *column;
};

// In the order of KeyColumn.
constexpr Key kKeys[] = {
    {"CUSTOMERS", "ID"},     {"GOODS", "ID"},        {"RESERVE", "ID"},       {"RENT", "ID"},
    {"RENT_GOOD", "ID"},     {"RENT", "EVID_CISLO"}, {"INVOICE", "ID"},       {"INVOICE", "CIS_FAKT"},
    {"USERS", "ID"},         {"TEXT_CONTRACT", "ID"}, {"TYPE_CUSTOMER", "ID"}, {"TYPE_GOOD", "ID"},
    {"STATE_GOOD", "ID"},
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
    return HighestValue(sql, key) + 1;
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
