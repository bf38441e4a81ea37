#include "rentals/rentsview.h"

#include "data/datamodules.h"

#include <algorithm>
#include <limits>

SqlText RentsListSql(const RentFilter &filter, int state)
{
    SqlText s;
    QString where = QStringLiteral("A.ID>0 AND A.STAV_PUJC=%1").arg(state == RentLent ? RentLent : RentReturned);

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
        for (int i = 0; i < 5; ++i)
            s.params << who;
    }

    const QString evidence = filter.evidence.trimmed();
    if (!evidence.isEmpty()) {
        bool ok = false;
        const qint64 n = evidence.toLongLong(&ok);
        // EVID_CISLO is a 32-bit whole number: any other text matches no rental.
        if (ok && n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()) {
            where += QStringLiteral(" AND A.EVID_CISLO=?");
            s.params << int(n);
        } else {
            where += QStringLiteral(" AND 1=0");
        }
    }
    s.sql = TDataModule_vypujcka::wideBaseSql(where);
    return s;
}

// ------------------------------------------------------------ goods search

GoodsSearch::GoodsSearch(const QString &text, RentalLookups &lookups) : m_key(SearchKey(text)), m_lookups(lookups)
{
}

void GoodsSearch::match(const RentalQuery &query)
{
    // The goods whose name matches, then the slot rows (RENT_GOOD) holding them,
    // so that a rental is tested by its own slot columns alone.
    QSet<qint64> goodIds;
    const db::RowSet &goods = m_lookups.goods;
    const int name = goods.indexOf(QStringLiteral("NAZEV"));
    const int id = goods.indexOf(QStringLiteral("ID"));
    for (int r = 0; r < goods.rowCount() && name >= 0 && id >= 0; ++r)
        if (!goods.isNull(r, name) && SearchKey(goods.toString(r, name)).contains(m_key))
            goodIds.insert(goods.toInt(r, id));
    m_any = !goodIds.isEmpty();

    const db::RowSet &rg = m_lookups.rentGoods;
    const int rgId = rg.indexOf(QStringLiteral("ID"));
    const int rgGood = rg.indexOf(QStringLiteral("ID_ZBOZI"));
    m_rentGoodDense.clear();
    m_rentGoodSparse.clear();
    qint64 maxId = -1;
    bool negative = false;
    for (int r = 0; r < rg.rowCount() && rgId >= 0; ++r) {
        const qint64 v = rg.toInt(r, rgId);
        maxId = std::max(maxId, v);
        negative = negative || v < 0;
    }
    const bool dense = !negative && maxId < qint64(rg.rowCount()) * 4 + 1024;
    if (dense)
        m_rentGoodDense.assign(size_t(maxId + 1), 0);
    for (int r = 0; m_any && r < rg.rowCount() && rgId >= 0 && rgGood >= 0; ++r) {
        if (rg.isNull(r, rgGood) || !goodIds.contains(rg.toInt(r, rgGood)))
            continue;
        if (dense)
            m_rentGoodDense[size_t(rg.toInt(r, rgId))] = 1;
        else
            m_rentGoodSparse.insert(rg.toInt(r, rgId));
    }

    m_slotCols.assign(15, -1);
    for (int n = 0; n < 15; ++n)
        m_slotCols[size_t(n)] = query.fieldIndex(QStringLiteral("ID_ZBOZI%1").arg(n + 1));
    m_goodsRows = goods.rowCount();
    m_valid = true;
}

bool GoodsSearch::accepts(const RentalQuery &query, int baseRow)
{
    if (!active())
        return true;
    if (!m_valid || m_goodsRows != m_lookups.goods.rowCount())
        match(query);
    if (!m_any)
        return false;
    for (int col : m_slotCols) {
        if (col < 0)
            continue;
        const qint64 rg = query.baseValue(baseRow, col).toLongLong();
        if (rg <= 0)
            continue;
        if (m_rentGoodDense.empty() ? m_rentGoodSparse.contains(rg)
                                    : (rg < qint64(m_rentGoodDense.size()) && m_rentGoodDense[size_t(rg)]))
            return true;
    }
    return false;
}

RentalQuery::RowFilter GoodsRowFilter(const std::shared_ptr<GoodsSearch> &search)
{
    if (!search || !search->active())
        return {};
    return [search](const RentalQuery &q, int baseRow) { return search->accepts(q, baseRow); };
}
