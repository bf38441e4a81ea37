/*
 * Turns the search fields of the rentals list into conditions, some for the database and some for
 * rows already loaded. RentsListSql puts the state and customer filters into the statement with
 * its parameters. The goods search works in memory instead: GoodsRowFilter wraps a GoodsSearch,
 * which marks the matching goods on its first use and then tests the fifteen goods slots of each
 * rental against the marks. The marks are made again when the number of loaded goods changes.
 * EvidenceSearch turns typed text into an evidence number.
 */
#include "rentals/rentsview.h"

#include "data/datamodules.h"

#include <algorithm>
#include <limits>

SqlText RentsListSql(const RentFilter &filter, int state)
{
    SqlText s;
    // Any state other than RentLent lists the returned rentals.
    QString where = QStringLiteral("A.ID>0 AND A.STAV_PUJC=%1").arg(state == RentLent ? RentLent : RentReturned);

    // Skipped for an empty list, as "IN ()" isn't valid SQL.
    if (!filter.hiddenTypes.isEmpty()) {
        QStringList ids;
        for (int id : filter.hiddenTypes)
            ids << QString::number(id);
        // A rental of a stored customer of a hidden type is hidden; one without
        // a stored customer (typed in by hand, ID_ZAK 0) stays. The stored
        // customer decides even when the rental also holds a copy of his name.
        where += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM CUSTOMERS C WHERE C.ID=A.ID_ZAK AND A.ID_ZAK>0 "
                                "AND C.ID_TYP IN (%1))")
                     .arg(ids.join(u','));
    }

    const QString who = SearchKey(filter.customer);
    if (!who.isEmpty()) {
        // POSITION takes the text literally: "%" and "_" are plain letters.
        where += QStringLiteral(" AND (POSITION(? IN UPPER(A.ZAK_JMENO))>0 OR POSITION(? IN UPPER(A.ZAK_FIRMA))>0 "
                                "OR POSITION(? IN UPPER(A.ZAS_JMENO))>0 OR EXISTS (SELECT 1 FROM CUSTOMERS C "
                                "WHERE C.ID=A.ID_ZAK AND (POSITION(? IN UPPER(C.JMENO))>0 "
                                "OR POSITION(? IN UPPER(C.FIRMA))>0)))");
        // One value for each of the five question marks above; a further column searched needs a
        // further value.
        for (int i = 0; i < 5; ++i)
            s.params << who;
    }

    s.sql = TDataModule_vypujcka::wideBaseSql(where);
    return s;
}

// ------------------------------------------------------------ goods search

GoodsSearch::GoodsSearch(const QString &text, RentalLookups &lookups) : m_key(SearchKey(text)), m_lookups(lookups)
{
}

// Compares names by their SearchKey, as the searched text was. If NAZEV or ID is missing from the
// goods, the loop doesn't run and no good matches.
void GoodsSearch::match(const RentalQuery &query)
{
    const db::RowSet &goods = m_lookups.goods;
    const int name = goods.indexOf(QStringLiteral("NAZEV"));
    const int id = goods.indexOf(QStringLiteral("ID"));
    QList<qint64> ids;
    qint64 maxId = -1;
    for (int r = 0; r < goods.rowCount() && name >= 0 && id >= 0; ++r) {
        if (goods.isNull(r, name) || !SearchKey(goods.toString(r, name)).contains(m_key))
            continue;
        const qint64 good = goods.toInt(r, id);
        ids << good;
        maxId = std::max(maxId, good);
    }
    m_any = !ids.isEmpty();
    m_goodDense.clear();
    m_goodSparse.clear();
    const bool negative = std::any_of(ids.begin(), ids.end(), [](qint64 v) { return v < 0; });
    // A flag per ID is used while the IDs aren't spread too far, otherwise a set. With 1000 goods
    // the limit is 5024: a greatest matching ID of 5000 gives 5001 flags, one of 6000 goes to the
    // set. Negative IDs can't be an index and also need the set.
    if (!negative && maxId < qint64(goods.rowCount()) * 4 + 1024) {
        m_goodDense.assign(size_t(maxId + 1), 0);
        for (qint64 good : std::as_const(ids))
            m_goodDense[size_t(good)] = 1;
    } else {
        for (qint64 good : std::as_const(ids))
            m_goodSparse.insert(good);
    }
    m_slotCols.assign(15, -1);
    for (int n = 0; n < 15; ++n)
        m_slotCols[size_t(n)] = query.fieldIndex(QStringLiteral("Z%1_IDZBOZI").arg(n + 1));
    m_goodsRows = goods.rowCount();
    m_valid = true;
}

bool GoodsSearch::accepts(const RentalQuery &query, int baseRow)
{
    if (!active())
        return true;
    if (!m_valid || m_goodsRows != m_lookups.goods.rowCount())
        match(query);
    // Beyond this point at least one good matched, so an empty m_goodDense means that the set is
    // in use.
    if (!m_any)
        return false;
    for (int col : m_slotCols) {
        if (col < 0)
            continue;
        const QVariant v = query.baseValue(baseRow, col);
        if (!v.isValid() || v.isNull())
            continue;
        const qint64 good = v.toLongLong();
        // An ID beyond the flags is greater than that of any matching good, so it counts as no
        // match. One matching slot is enough.
        if (m_goodDense.empty() ? m_goodSparse.contains(good)
                                : (good >= 0 && good < qint64(m_goodDense.size()) && m_goodDense[size_t(good)]))
            return true;
    }
    return false;
}

// Blank text means no search and gives nullopt. "12a" isn't a number and gives 2147483648, one
// above the 32-bit range, which is why the result is 64 bits wide.
std::optional<qint64> EvidenceSearch(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // EVID_CISLO is a 32-bit whole number: any other text is given a number
    // no rental has, so it lists nothing.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return qint64(std::numeric_limits<qint32>::max()) + 1;
    return n;
}

RentalQuery::RowFilter GoodsRowFilter(const std::shared_ptr<GoodsSearch> &search)
{
    if (!search || !search->active())
        return {};
    // The shared pointer is captured by value, so the search lives as long as the filter and its
    // marks are kept from row to row.
    return [search](const RentalQuery &q, int baseRow) { return search->accepts(q, baseRow); };
}
