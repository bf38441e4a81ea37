#include "data/rentalquery.h"

#include "data/datamodule_main.h"

#include <algorithm>
#include <numeric>

// ---------------------------------------------------------------- IdIndex

void IdIndex::clear()
{
    std::vector<int>().swap(m_dense); // released, as the tables it indexes are
    m_sparse.clear();
    m_useDense = true;
}

void IdIndex::build(const db::RowSet &rows, int idColumn)
{
    clear();
    const int n = rows.rowCount();
    qint64 maxId = -1;
    bool negative = false;
    for (int r = 0; r < n; ++r) {
        const qint64 id = rows.toInt(r, idColumn);
        maxId = std::max(maxId, id);
        negative = negative || id < 0;
    }
    // IDs are dense (1, 2, 3 …) in practice: index them directly when that is cheap.
    m_useDense = !negative && maxId < qint64(n) * 4 + 1024;
    if (m_useDense) {
        m_dense.assign(size_t(maxId + 1), -1);
        for (int r = 0; r < n; ++r) {
            int &slot = m_dense[size_t(rows.toInt(r, idColumn))];
            if (slot < 0)
                slot = r;
        }
    } else {
        m_sparse.reserve(n);
        for (int r = 0; r < n; ++r)
            m_sparse.insert(rows.toInt(r, idColumn), r);
    }
}

int IdIndex::find(qint64 id) const
{
    if (m_useDense)
        return (id >= 0 && id < qint64(m_dense.size())) ? m_dense[size_t(id)] : -1;
    return m_sparse.value(id, -1);
}

// ---------------------------------------------------------- RentalLookups

void RentalLookups::load(db::Transaction &t)
{
    auto fetch = [&t](const char *sql) { return db::Statement(t, QString::fromLatin1(sql)).fetchAll(); };
    rentGoods = fetch("SELECT ID, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA, ID_ZBOZI FROM RENT_GOOD");
    goods = fetch("SELECT ID, NAZEV, ID_TYP FROM GOODS");
    goodTypes = fetch("SELECT ID, TYP FROM TYPE_GOOD");
    customers = fetch("SELECT ID, JMENO, FIRMA, ICO, DIC, FA_ULICE, FA_CISLO, FA_MESTO, FA_PSC FROM CUSTOMERS");
    users = fetch("SELECT ID, JMENO FROM USERS");
    rentGoodById.build(rentGoods, 0);
    goodById.build(goods, 0);
    typeById.build(goodTypes, 0);
    customerById.build(customers, 0);
    userById.build(users, 0);
    m_loaded = true;
}

void RentalLookups::clear()
{
    rentGoods = goods = goodTypes = customers = users = db::RowSet();
    rentGoodById.clear();
    goodById.clear();
    typeById.clear();
    customerById.clear();
    userById.clear();
    m_loaded = false;
}

// ------------------------------------------------------------ RentalQuery

namespace {
constexpr int kSlots = 15;
constexpr int kPerSlot = 8;
constexpr int kCustomerCols = 8;
const char *const kSlotSuffix[kPerSlot] = {"CENA1", "CENA2", "CENA3", "ZALOHA", "POZN", "IDZBOZI", "NAZEV", "TYP"};
const char *const kCustomerNames[kCustomerCols] = {"JMENO", "FIRMA", "ICO", "DIC", "FA_ULICE", "FA_CISLO", "FA_MESTO", "FA_PSC"};
} // namespace

const QStringList &RentalQuery::extraFieldNames()
{
    static const QStringList names = [] {
        QStringList l;
        for (int n = 1; n <= kSlots; ++n)
            for (const char *s : kSlotSuffix)
                l << QStringLiteral("Z%1_%2").arg(n).arg(QLatin1String(s));
        for (const char *c : kCustomerNames)
            l << QLatin1String(c);
        l << QStringLiteral("JMENO_EDIT") << QStringLiteral("JMENO_VYSTAV");
        return l;
    }();
    return names;
}

RentalQuery::RentalQuery(TDataModule_main &main, RentalLookups &lookups, const QString &name, const QString &baseSql,
                         QObject *parent)
    : Query(main, name, baseSql, parent), m_lookups(lookups)
{
}

void RentalQuery::setSortField(const QString &field, bool descending)
{
    m_sortField = field;
    m_sortDesc = descending;
}

int RentalQuery::baseFieldCount() const
{
    return m_rows.fieldCount();
}

int RentalQuery::fieldCount() const
{
    return baseFieldCount() + int(extraFieldNames().size());
}

QString RentalQuery::fieldName(int col) const
{
    const int nb = baseFieldCount();
    return col < nb ? m_rows.field(col).name : extraFieldNames().value(col - nb);
}

db::FieldType RentalQuery::fieldType(int col) const
{
    const int nb = baseFieldCount();
    if (col < nb)
        return m_rows.field(col).type;
    const int k = col - nb;
    if (k < kSlots * kPerSlot) {
        const int which = k % kPerSlot;
        return (which <= 3 || which == 5) ? db::FieldType::Integer : db::FieldType::Text;
    }
    return db::FieldType::Text;
}

RentalQuery::Cell RentalQuery::resolve(int baseRow, int col) const
{
    const int nb = baseFieldCount();
    if (col < nb)
        return {&m_rows, baseRow, col};
    const int k = col - nb;
    if (k < kSlots * kPerSlot) {
        const int slot = k / kPerSlot;
        const int which = k % kPerSlot;
        const int slotCol = m_slotCols[size_t(slot)];
        if (slotCol < 0 || m_rows.isNull(baseRow, slotCol))
            return {};
        const int rg = m_lookups.rentGoodById.find(m_rows.toInt(baseRow, slotCol));
        if (rg < 0)
            return {};
        if (which <= 5)
            return {&m_lookups.rentGoods, rg, which + 1};
        if (m_lookups.rentGoods.isNull(rg, 6))
            return {};
        const int good = m_lookups.goodById.find(m_lookups.rentGoods.toInt(rg, 6));
        if (good < 0)
            return {};
        if (which == 6)
            return {&m_lookups.goods, good, 1};
        if (m_lookups.goods.isNull(good, 2))
            return {};
        const int type = m_lookups.typeById.find(m_lookups.goods.toInt(good, 2));
        return type < 0 ? Cell{} : Cell{&m_lookups.goodTypes, type, 1};
    }
    const int c = k - kSlots * kPerSlot;
    if (c < kCustomerCols) {
        if (m_colIdZak < 0 || m_rows.isNull(baseRow, m_colIdZak))
            return {};
        const int cust = m_lookups.customerById.find(m_rows.toInt(baseRow, m_colIdZak));
        return cust < 0 ? Cell{} : Cell{&m_lookups.customers, cust, c + 1};
    }
    const int userCol = (c == kCustomerCols) ? m_colUserEdit : m_colUserPujc;
    if (userCol < 0 || m_rows.isNull(baseRow, userCol))
        return {};
    const int user = m_lookups.userById.find(m_rows.toInt(baseRow, userCol));
    return user < 0 ? Cell{} : Cell{&m_lookups.users, user, 1};
}

QVariant RentalQuery::baseValue(int baseRow, int col) const
{
    if (col < 0 || col >= fieldCount())
        return {};
    const Cell cell = resolve(baseRow, col);
    if (!cell.rows)
        return {};
    return cell.rows->value(cell.row, cell.col);
}

QVariant RentalQuery::value(int row, int col) const
{
    if (row < 0 || row >= recordCount())
        return {};
    return baseValue(baseRow(row), col);
}

int RentalQuery::compareCells(const Cell &a, const Cell &b) const
{
    const bool na = !a.rows || a.rows->isNull(a.row, a.col);
    const bool nb = !b.rows || b.rows->isNull(b.row, b.col);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const db::FieldType t = a.rows->field(a.col).type;
    if (t == db::FieldType::Text) {
        const QByteArray x = a.rows->rawText(a.row, a.col), y = b.rows->rawText(b.row, b.col);
        const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    if (t == db::FieldType::Double) {
        const double x = a.rows->toDouble(a.row, a.col), y = b.rows->toDouble(b.row, b.col);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const qint64 x = a.rows->toInt(a.row, a.col), y = b.rows->toInt(b.row, b.col);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void RentalQuery::fetch()
{
    db::Transaction &t = m_main.transaction();
    if (!m_lookups.loaded())
        m_lookups.load(t);
    db::Statement st(t, sql());
    m_rows = st.fetchAll(params());

    m_slotCols.assign(kSlots, -1);
    for (int n = 0; n < kSlots; ++n)
        m_slotCols[size_t(n)] = m_rows.indexOf(QStringLiteral("ID_ZBOZI%1").arg(n + 1));
    m_colIdZak = m_rows.indexOf(QStringLiteral("ID_ZAK"));
    m_colUserEdit = m_rows.indexOf(QStringLiteral("USER_EDIT"));
    m_colUserPujc = m_rows.indexOf(QStringLiteral("USER_PUJC"));

    // Slot 1's good is an inner join: without it the rental is not listed.
    const int nb = baseFieldCount();
    const int slot1Name = nb + 6;
    std::vector<int> visible;
    visible.reserve(size_t(m_rows.rowCount()));
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        if (!resolve(r, slot1Name).rows)
            continue;
        if (m_filter && !m_filter(*this, r))
            continue;
        visible.push_back(r);
    }
    if (!m_sortField.isEmpty()) {
        int col = -1;
        for (int i = 0; i < fieldCount(); ++i)
            if (fieldName(i).compare(m_sortField.trimmed(), Qt::CaseInsensitive) == 0)
                col = i;
        if (col >= 0) {
            std::stable_sort(visible.begin(), visible.end(), [&](int a, int b) {
                const int c = compareCells(resolve(a, col), resolve(b, col));
                return m_sortDesc ? c > 0 : c < 0;
            });
        }
    }
    setVisibleRows(std::move(visible));
}
