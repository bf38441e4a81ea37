/*
 * Lists rentals whose goods, customers and users are shown by joining them in memory instead of in
 * the SQL. The look-up part holds five small tables with an index from ID to row for each, and the
 * query turns any column past the statement's own into a cell of one of these tables. Rows are
 * fetched or installed, their link columns are located, then they are filtered and sorted into a
 * list of visible base rows. The look-up tables must be loaded before rows are arranged, since a
 * rental without a resolvable first good is not listed. After a change the look-up tables are
 * patched first, and the IDs they note as affected tell the query which rows to place again.
 */
#include "data/rentalquery.h"

#include "data/backgroundload.h"
#include "data/changejournal.h"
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

// Chooses between a plain vector and a hash by how far the highest ID lies beyond the row count.
// With 100 rows the vector is used up to ID 1423 (100 * 4 + 1024 = 1424 is the first too high); a
// negative ID forces the hash, as it cannot be a vector position.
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
        // With no rows maxId is still -1, so the vector gets size 0 and find() answers -1 for
        // every ID.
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

// Points an ID at a row, replacing any earlier one; a patch uses this to move an ID to its newly
// appended copy. The vector may grow to about twice its size plus 1024: at size 1000 an ID of 3023
// still extends it, while 3024 or a negative ID moves everything to the hash.
void IdIndex::set(qint64 id, int row)
{
    if (m_useDense) {
        if (id >= 0 && id < qint64(m_dense.size())) {
            m_dense[size_t(id)] = row;
            return;
        }
        if (id >= 0 && id < qint64(m_dense.size()) * 2 + 1024) {
            m_dense.resize(size_t(id) + 1, -1);
            m_dense[size_t(id)] = row;
            return;
        }
        // Far beyond the others: the index turns into a hash.
        for (size_t i = 0; i < m_dense.size(); ++i)
            if (m_dense[i] >= 0)
                m_sparse.insert(qint64(i), m_dense[i]);
        // Emptied only after its used slots were copied to the hash; from here on find() and
        // remove() look in the hash alone.
        std::vector<int>().swap(m_dense);
        m_useDense = false;
    }
    m_sparse.insert(id, row);
}

// Forgets the ID but leaves its row in the table, so the row numbers held for other IDs stay
// valid.
void IdIndex::remove(qint64 id)
{
    if (m_useDense) {
        if (id >= 0 && id < qint64(m_dense.size()))
            m_dense[size_t(id)] = -1;
    } else {
        m_sparse.remove(id);
    }
}

// Gives -1 for an unknown ID in both forms; callers test for a negative row before they touch the
// table.
int IdIndex::find(qint64 id) const
{
    if (m_useDense)
        return (id >= 0 && id < qint64(m_dense.size())) ? m_dense[size_t(id)] : -1;
    return m_sparse.value(id, -1);
}

// ---------------------------------------------------------- RentalLookups

void RentalLookups::load(db::Transaction &t)
{
    // The row sets are gathered in the order of statements(), because install() tells the tables
    // apart by position.
    std::vector<db::RowSet> tables;
    for (const QString &sql : statements())
        tables.push_back(db::Statement(t, sql).fetchAll());
    install(std::move(tables));
}

const QStringList &RentalLookups::tableNames()
{
    static const QStringList names = {QStringLiteral("RENT_GOOD"), QStringLiteral("GOODS"), QStringLiteral("TYPE_GOOD"),
                                      QStringLiteral("CUSTOMERS"), QStringLiteral("USERS")};
    return names;
}

// Fetches the changed rows of each look-up table by ID and appends them, then points the index at
// the new copies. Replaced rows stay behind unindexed, so no other row number shifts. What the
// rental rows would show differently is left in `affected` for RentalQuery::planPatch().
void RentalLookups::patch(db::Transaction &t, const ChangeSet &changes)
{
    // Emptied before the early return too, so that IDs from an earlier patch are not taken for
    // changes of this one.
    affected = Affected();
    if (!m_loaded)
        return;
    struct Table {
        const char *name;
        const char *columns;
        db::RowSet *rows;
        IdIndex *index;
        QSet<qint64> *affected;
        bool anyChange; // every column is shown
    };
    // Each column list must equal the one in statements(), with ID first: the fetched rows are
    // appended to the same row sets, and resolve() reads them by column number.
    const Table tables[] = {
        {"RENT_GOOD", "ID, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA, ID_ZBOZI", &rentGoods, &rentGoodById, &affected.rentGoods, true},
        {"GOODS", "ID, NAZEV, ID_TYP", &goods, &goodById, &affected.goods, false},
        {"TYPE_GOOD", "ID, TYP", &goodTypes, &typeById, &affected.types, false},
        {"CUSTOMERS", "ID, JMENO, FIRMA, ICO, DIC, FA_ULICE, FA_CISLO, FA_MESTO, FA_PSC", &customers, &customerById,
         &affected.customers, false},
        {"USERS", "ID, JMENO", &users, &userById, &affected.users, false},
    };
    for (const Table &table : tables) {
        const QString name = QLatin1String(table.name);
        if (!changes.has(name))
            continue;
        QList<qint64> ids = changes.ids(name).values();
        std::sort(ids.begin(), ids.end());
        QSet<qint64> found;
        constexpr int kBatch = 200;
        // At most 200 IDs go into one IN list, each as a parameter: 450 changed IDs make three
        // statements of 200, 200 and 50.
        for (int i = 0; i < ids.size(); i += kBatch) {
            const int count = std::min<int>(kBatch, int(ids.size()) - i);
            QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ID IN (").arg(QLatin1String(table.columns), name);
            QVariantList params;
            for (int k = 0; k < count; ++k) {
                sql += k ? QStringLiteral(",?") : QStringLiteral("?");
                params << ids[i + k];
            }
            db::Statement st(t, sql + QLatin1Char(')'));
            const db::RowSet part = st.fetchAll(params);
            for (int r = 0; r < part.rowCount(); ++r) {
                const qint64 id = part.toInt(r, 0);
                // The old row must be looked up before set() below redirects the ID, or the new
                // row would be compared with itself.
                const int old = table.index->find(id);
                const int row = table.rows->rowCount();
                table.rows->appendRow(part, r);
                table.index->set(id, row);
                found.insert(id);
                // An ID counts as affected when it is new, when its table shows every column, or
                // when some column after ID differs. Both the comparison and the raw text must
                // agree for a column to count as unchanged. So an update that touched only columns
                // not held here makes no rental row be looked at again.
                bool shownChanged = old < 0 || table.anyChange;
                for (int c = 1; !shownChanged && c < part.fieldCount(); ++c)
                    shownChanged = table.rows->compare(old, row, c) != 0
                        || table.rows->rawText(old, c) != table.rows->rawText(row, c);
                if (shownChanged)
                    table.affected->insert(id);
            }
        }
        // An ID that was asked for but brought no row no longer exists in the table. It is dropped
        // from the index and noted as affected, so the rentals that showed it are looked at again;
        // one that was never indexed was shown nowhere and is skipped.
        for (qint64 id : std::as_const(ids)) {
            if (found.contains(id) || table.index->find(id) < 0)
                continue;
            table.index->remove(id);
            table.affected->insert(id);
        }
    }
}

// The order of the statements and of their columns is a contract: install() assigns the tables by
// position, and resolve() uses column numbers, such as 6 for ID_ZBOZI in RENT_GOOD or 2 for ID_TYP
// in GOODS.
const QStringList &RentalLookups::statements()
{
    static const QStringList sql = {
        QStringLiteral("SELECT ID, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA, ID_ZBOZI FROM RENT_GOOD"),
        QStringLiteral("SELECT ID, NAZEV, ID_TYP FROM GOODS"),
        QStringLiteral("SELECT ID, TYP FROM TYPE_GOOD"),
        QStringLiteral("SELECT ID, JMENO, FIRMA, ICO, DIC, FA_ULICE, FA_CISLO, FA_MESTO, FA_PSC FROM CUSTOMERS"),
        QStringLiteral("SELECT ID, JMENO FROM USERS"),
    };
    return sql;
}

// Takes over the five row sets and indexes each by its first column. With any other number of sets
// the look-ups stay empty and not loaded, so the next fetch() loads them itself.
void RentalLookups::install(std::vector<db::RowSet> tables)
{
    clear();
    if (tables.size() != 5)
        return;
    rentGoods = std::move(tables[0]);
    goods = std::move(tables[1]);
    goodTypes = std::move(tables[2]);
    customers = std::move(tables[3]);
    users = std::move(tables[4]);
    rentGoodById.build(rentGoods, 0);
    goodById.build(goods, 0);
    typeById.build(goodTypes, 0);
    customerById.build(customers, 0);
    userById.build(users, 0);
    m_loaded = true;
}

// Drops tables and indexes together, since an index is meaningless without the rows it numbers. An
// open query notices this through loaded() and fetches again in rearrange().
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
// These sizes fix the layout of the extra columns: 15 slots of 8 columns (120), then 8 customer
// columns, then 2 user names, 130 in all. The order of the two name lists below must match the
// arithmetic in resolve() and fieldType().
constexpr int kSlots = 15;
constexpr int kPerSlot = 8;
constexpr int kCustomerCols = 8;
const char *const kSlotSuffix[kPerSlot] = {"CENA1", "CENA2", "CENA3", "ZALOHA", "POZN", "IDZBOZI", "NAZEV", "TYP"};
const char *const kCustomerNames[kCustomerCols] = {"JMENO", "FIRMA", "ICO", "DIC", "FA_ULICE", "FA_CISLO", "FA_MESTO", "FA_PSC"};
} // namespace

// Names in column order, built once at first use. Z2_NAZEV, for example, is at 1 * 8 + 6 = 14, the
// same number resolve() takes apart again.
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
    // A single shot at interval 0 runs one slice when the event loop gets to it; indexSomeRows()
    // starts it again while rows remain.
    m_indexTimer.setSingleShot(true);
    m_indexTimer.setInterval(0);
    connect(&m_indexTimer, &QTimer::timeout, this, &RentalQuery::indexSomeRows);
}

// Only stores the filter; an open query needs rearrange() to show it. An empty value lifts the
// filter.
void RentalQuery::setNumberFilter(const QString &field, std::optional<qint64> value)
{
    m_numberField = field;
    m_number = value;
}

// Stored by name, because the column's number depends on how many columns the statement has;
// arrange() finds the number.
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

// The statement's own columns come first, so the number of an extra column shifts with the
// statement. A number past the last column gives an empty name; it must not be negative.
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
        // Positions 0 to 3 (the prices and ZALOHA) and 5 (IDZBOZI) are integers; 4, 6 and 7 are
        // texts.
        const int which = k % kPerSlot;
        return (which <= 3 || which == 5) ? db::FieldType::Integer : db::FieldType::Text;
    }
    return db::FieldType::Text;
}

// Finds the table cell behind a column of a base row, without copying a value. An empty Cell means
// that a link on the way is null or leads to no row. With 40 own columns, column 55 gives k = 15,
// so slot 1 and position 7: Z2_TYP, reached from ID_ZBOZI2 through the rent good and the good to
// the type.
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
        // Positions 0 to 5 are held by the rent good itself; one is added because its column 0 is
        // the ID.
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
    // What remains after the slots: 0 to 7 are the customer's columns, 8 is the name of the user
    // in USER_EDIT and 9 of the one in USER_PUJC.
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

// Takes a row number of m_rows, not a position in the list; value() is the one that translates.
QVariant RentalQuery::baseValue(int baseRow, int col) const
{
    if (col < 0 || col >= fieldCount())
        return {};
    const Cell cell = resolve(baseRow, col);
    if (!cell.rows)
        return {};
    return cell.rows->value(cell.row, cell.col);
}

// Null, a broken link and a column out of range all give 0, so a caller cannot tell them from a
// stored 0.
qint64 RentalQuery::baseInt(int baseRow, int col) const
{
    if (col < 0 || col >= fieldCount())
        return 0;
    const Cell cell = resolve(baseRow, col);
    return cell.rows && !cell.rows->isNull(cell.row, cell.col) ? cell.rows->toInt(cell.row, cell.col) : 0;
}

QVariant RentalQuery::value(int row, int col) const
{
    if (row < 0 || row >= recordCount())
        return {};
    return baseValue(baseRow(row), col);
}

// Null and unresolved cells count as equal to each other and lower than any value. Texts are
// compared byte by byte, and a text that begins another comes first, so "AB" is before "ABC". The
// comparison in arrange() follows the same rules; change both together, or a patch would put rows
// elsewhere than a full sort does.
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
    // Loaded before the rows are arranged, because acceptRow() would reject every rental while the
    // look-ups are empty. An already loaded set is shared and used as it is.
    if (!m_lookups.loaded())
        m_lookups.load(t);
    db::Statement st(t, sql());
    m_rows = st.fetchAll(params());
    rowsFetched();
}

// Finds the link columns anew for each row set, as their place depends on the statement; resolve()
// treats a negative number as no link. Both indexes are dropped because they hold base row numbers
// of the rows before.
void RentalQuery::rowsFetched()
{
    m_slotCols.assign(kSlots, -1);
    for (int n = 0; n < kSlots; ++n)
        m_slotCols[size_t(n)] = m_rows.indexOf(QStringLiteral("ID_ZBOZI%1").arg(n + 1));
    m_colIdZak = m_rows.indexOf(QStringLiteral("ID_ZAK"));
    m_colUserEdit = m_rows.indexOf(QStringLiteral("USER_EDIT"));
    m_colUserPujc = m_rows.indexOf(QStringLiteral("USER_PUJC"));
    m_rowOfRentGood.clear();
    m_indexed = 0;
    m_indexTimer.start();
    m_numberIndex.clear();
    m_numberIndexed = 0;
}

void RentalQuery::appendLoadRequests(std::vector<LoadRequest> &requests, QSet<const void *> &shared)
{
    // The look-up tables come once per load, with the first rental query that needs them.
    m_loadsLookups = !m_lookups.loaded() && !shared.contains(&m_lookups);
    // Marking the tables in `shared` keeps the next rental query of the same load from asking for
    // them again. The flag is remembered so that installLoaded() knows whether its row sets start
    // with the five tables.
    if (m_loadsLookups) {
        shared.insert(&m_lookups);
        // The third member is the text after FROM, so "SELECT ID, TYP FROM TYPE_GOOD" gives
        // TYPE_GOOD.
        for (const QString &sql : RentalLookups::statements())
            requests.push_back({sql, {}, sql.section(QStringLiteral(" FROM "), 1)});
    }
    Query::appendLoadRequests(requests, shared);
}

bool RentalQuery::installPrelude(std::vector<db::RowSet>::iterator first, std::vector<db::RowSet>::iterator end)
{
    // The look-up tables are indexed a turn before the rows are placed.
    if (!m_loadsLookups || m_lookups.loaded() || end - first < RentalLookups::statements().size())
        return false;
    // `first` is a copy, so the caller's position does not move. The emptied row sets stay in
    // place, and installLoaded() still has to step over them.
    std::vector<db::RowSet> tables;
    for (int i = 0; i < RentalLookups::statements().size(); ++i)
        tables.push_back(std::move(*first++));
    m_lookups.install(std::move(tables));
    return true;
}

void RentalQuery::installLoaded(std::vector<db::RowSet>::iterator &next, std::vector<db::RowSet>::iterator end,
                                QSet<const void *> &shared)
{
    if (m_loadsLookups) {
        std::vector<db::RowSet> tables;
        // The five sets are taken even when the look-ups are already loaded; otherwise `next`
        // would point at a look-up table when the base class takes the rental rows.
        for (int i = 0; i < RentalLookups::statements().size() && next != end; ++i)
            tables.push_back(std::move(*next++));
        // Installed by the prelude, or fetched on the window thread meanwhile
        // (as new): either will do.
        if (!m_lookups.loaded())
            m_lookups.install(std::move(tables));
        m_loadsLookups = false;
    }
    Query::installLoaded(next, end, shared);
}

// Applies a new filter or sort field to the rows already held, without fetching. The listing is
// reset, so the current row goes to the first one instead of staying on its key.
void RentalQuery::rearrange()
{
    if (!isOpen())
        return;
    // Without the look-up tables (dropped since) the rows are fetched again with them.
    if (!m_lookups.loaded()) {
        close();
        open();
        return;
    }
    beginResetModel();
    arrange();
    endResetModel();
    setCurrentRow(recordCount() > 0 ? 0 : -1);
    emit opened();
}

// Adds the look-up tables, so that a change in one of them counts as a change to what this query
// reads.
QSet<QString> RentalQuery::tablesRead() const
{
    QSet<QString> tables = Query::tablesRead();
    for (const QString &t : RentalLookups::tableNames())
        tables.insert(t);
    return tables;
}

// The search does not stop at the first match, so when a name occurs twice the later column wins:
// a customer's JMENO goes before one of the statement's own. An empty or unknown name gives -1,
// and the rows are ordered by key alone.
int RentalQuery::sortColumn() const
{
    if (m_sortField.trimmed().isEmpty())
        return -1;
    int col = -1;
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldName(i).compare(m_sortField.trimmed(), Qt::CaseInsensitive) == 0)
            col = i;
    return col;
}

bool RentalQuery::acceptRow(int r) const
{
    // The filters first; slot 1's good is an inner join: without it the
    // rental is not listed.
    if (m_number && (m_numberCol < 0 || baseInt(r, m_numberCol) != *m_number))
        return false;
    if (m_filter && !m_filter(*this, r))
        return false;
    // Column 6 of the extra ones is Z1_NAZEV. Only the presence of the good's row is tested, so a
    // good whose name is null is still listed.
    return resolve(r, baseFieldCount() + 6).rows != nullptr;
}

// Uses the sort column found by the last arrange(). Equal values fall back to the key, which is
// ascending even in a descending list, just as arrange() does it.
int RentalQuery::compareRows(int a, int b) const
{
    if (m_sortCol >= 0) {
        const int c = compareCells(resolve(a, m_sortCol), resolve(b, m_sortCol));
        if (c != 0)
            return m_sortDesc ? -c : c;
    }
    const qint64 x = keyOf(a), y = keyOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Builds the list of visible base rows: live rows that pass acceptRow(), sorted by the chosen
// column and then by key. It sets m_sortCol and m_numberCol first, because acceptRow() and
// compareRows() read them, also in a later patch.
void RentalQuery::arrange()
{
    m_sortCol = sortColumn();
    const int n = m_rows.rowCount();
    std::vector<int> visible;
    m_numberCol = -1;
    if (m_number) {
        // Only a column of the statement itself can be searched by number. For any other field
        // m_numberCol stays -1, and acceptRow() then takes no row.
        const int col = fieldIndex(m_numberField);
        m_numberCol = col >= 0 && col < baseFieldCount() ? col : -1;
    }
    if (m_numberCol >= 0) {
        // A number searched for: only the rows holding it are looked at.
        if (m_numberIndexCol != m_numberCol || m_numberIndexed > n) {
            m_numberIndex.clear();
            m_numberIndexCol = m_numberCol;
            m_numberIndexed = 0;
        }
        // Continues where the last call stopped, so rows appended by a patch are added without
        // reading the older ones again.
        for (int r = m_numberIndexed; r < n; ++r)
            if (!m_rows.isNull(r, m_numberCol))
                m_numberIndex.insert(m_rows.toInt(r, m_numberCol), r);
        m_numberIndexed = n;
        // The index still holds rows that a patch replaced or deleted, hence isLive(); acceptRow()
        // is needed for the other filter and the first good.
        const auto [first, last] = m_numberIndex.equal_range(*m_number);
        for (auto it = first; it != last; ++it)
            if (isLive(it.value()) && acceptRow(it.value()))
                visible.push_back(it.value());
        // The hash gives its rows in no useful order; sorting them restores the fetch order, which
        // is the final order when the query has no key.
        std::sort(visible.begin(), visible.end());
    } else {
        visible.reserve(size_t(n));
        for (int r = 0; r < n; ++r)
            if (isLive(r) && acceptRow(r))
                visible.push_back(r);
    }
    if (!keyed()) {
        setVisibleRows(std::move(visible));
        return;
    }
    // The sort key of every row is looked up once, not at each comparison.
    struct Key {
        const char *text = nullptr;
        qint64 number = 0;
        double real = 0;
        qint64 id = 0;
        uint32_t length = 0;
        bool null = true;
    };
    // Indexed by base row, not by list position, so the sort can move row numbers while the keys
    // stay put. Entries of rows that are not listed are never filled or read.
    std::vector<Key> keys(static_cast<size_t>(n));
    db::FieldType type = db::FieldType::Integer;
    for (int r : visible) {
        Key &k = keys[size_t(r)];
        k.id = keyOf(r);
        if (m_sortCol < 0)
            continue;
        const Cell c = resolve(r, m_sortCol);
        if (!c.rows || c.rows->isNull(c.row, c.col))
            continue;
        k.null = false;
        type = c.rows->field(c.col).type;
        if (type == db::FieldType::Text) {
            const QByteArray raw = c.rows->rawText(c.row, c.col);
            k.text = raw.constData();
            k.length = uint32_t(raw.size());
        } else if (type == db::FieldType::Double) {
            k.real = c.rows->toDouble(c.row, c.col);
        } else {
            k.number = c.rows->toInt(c.row, c.col);
        }
    }
    const bool desc = m_sortDesc;
    auto compare = [&](const Key &x, const Key &y) {
        int c = 0;
        if (x.null || y.null) {
            c = x.null == y.null ? 0 : (x.null ? -1 : 1);
        } else if (type == db::FieldType::Text) {
            c = std::memcmp(x.text, y.text, std::min(x.length, y.length));
            if (c == 0)
                c = x.length < y.length ? -1 : (x.length > y.length ? 1 : 0);
        } else if (type == db::FieldType::Double) {
            c = x.real < y.real ? -1 : (x.real > y.real ? 1 : 0);
        } else {
            c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
        }
        // Descending turns only a real difference around, so nulls come last then. Value 5 with
        // key 9, null with key 2 and 5 with key 3 sort descending as keys 3, 9, 2.
        if (c != 0)
            return desc ? c > 0 : c < 0;
        return x.id < y.id;
    };
    std::sort(visible.begin(), visible.end(), [&](int a, int b) { return compare(keys[size_t(a)], keys[size_t(b)]); });
    setVisibleRows(std::move(visible));
}

// Reads the link columns of the base rows [from, to) into plain arrays for planPatch(). Starting
// at 0 begins the index anew. It is const because planPatch() may have to complete the index.
void RentalQuery::indexSlots(int from, int to) const
{
    if (from == 0) {
        m_rowOfRentGood.clear();
        m_indexed = 0;
    }
    const int n = m_rows.rowCount();
    to = std::min(to, n);
    // Sized for all rows at once, though only the slice is filled; the rows still to come hold 0
    // until their turn.
    m_customerOf.resize(size_t(n));
    m_userEditOf.resize(size_t(n));
    m_userPujcOf.resize(size_t(n));
    for (int r = from; r < to; ++r) {
        m_customerOf[size_t(r)] = m_colIdZak >= 0 ? qint32(m_rows.toInt(r, m_colIdZak)) : 0;
        m_userEditOf[size_t(r)] = m_colUserEdit >= 0 ? qint32(m_rows.toInt(r, m_colUserEdit)) : 0;
        m_userPujcOf[size_t(r)] = m_colUserPujc >= 0 ? qint32(m_rows.toInt(r, m_colUserPujc)) : 0;
        for (int col : m_slotCols) {
            if (col < 0 || m_rows.isNull(r, col))
                continue;
            const qint64 rg = m_rows.toInt(r, col);
            if (rg < 0 || rg > qint64(n) * 64 + (1 << 22))
                continue; // far out of range: looked for by a walk instead
            // A quarter of spare room saves growing for each next higher ID: 1000 makes the size
            // 1251. Unused IDs hold -1.
            if (size_t(rg) >= m_rowOfRentGood.size())
                m_rowOfRentGood.resize(size_t(rg) + 1 + size_t(rg) / 4, -1);
            // One row is kept per ID and a later row overwrites an earlier one, so the copy
            // appended by a patch takes the place of the row it replaces.
            m_rowOfRentGood[size_t(rg)] = r;
        }
    }
    m_indexed = std::max(m_indexed, to);
}

void RentalQuery::ensureIndexed() const
{
    if (m_indexed < m_rows.rowCount())
        indexSlots(m_indexed, m_rows.rowCount());
}

void RentalQuery::indexSomeRows()
{
    // The index is built a slice at a time between events after a load, so a
    // large list does not hold the window up; a patch that needs it first
    // completes it.
    constexpr int kSlice = 16000;
    // A list of 40000 rows takes three turns, ending at 16000, 32000 and 40000; indexSlots() cuts
    // the last slice to the row count.
    indexSlots(m_indexed, m_indexed + kSlice);
    if (m_indexed < m_rows.rowCount())
        m_indexTimer.start();
}

void RentalQuery::baseRowsChanged(bool renumbered)
{
    // A compaction renumbered everything: indexed again from the start. Rows
    // appended to a complete index are indexed at once (a patch's few).
    if (renumbered) {
        m_numberIndex.clear();
        m_numberIndexed = 0;
        m_rowOfRentGood.clear();
        m_indexed = 0;
        m_indexTimer.start();
    } else if (!m_indexTimer.isActive()) {
        // While the timer is active nothing is done here: its slices run up to the current row
        // count and so reach the appended rows too.
        ensureIndexed();
    }
}

// Adds to the base plan the rows whose own data is unchanged but whose looked-up values are not;
// they are placed again without a fetch. It reads `affected`, so RentalLookups::patch() must have
// run before with the same changes.
Query::PatchPlan RentalQuery::planPatch(const ChangeSet &changes) const
{
    PatchPlan plan = Query::planPatch(changes);
    ensureIndexed();
    const RentalLookups::Affected &a = m_lookups.affected;
    if (a.empty())
        return plan;
    const QHash<qint64, int> &rows = keyRows();
    for (qint64 rg : a.rentGoods) {
        const int base = (rg >= 0 && size_t(rg) < m_rowOfRentGood.size()) ? m_rowOfRentGood[size_t(rg)] : -1;
        // The index may name a row that was since replaced or deleted; it counts only if its key
        // still stands for this very row.
        if (base >= 0 && rows.value(keyOf(base), -1) == base)
            plan.reconsider.insert(base);
    }
    // Changes to rent goods alone are settled by the index, which spares the walk over all rows
    // below.
    if (a.goods.isEmpty() && a.types.isEmpty() && a.customers.isEmpty() && a.users.isEmpty())
        return plan;
    // A customer or user shown in the rows changed: their rows are found in
    // the columns read once; a good or type (names change seldom) by a walk.
    const int n = std::min<int>(m_rows.rowCount(), int(m_customerOf.size()));
    const bool people = !a.customers.isEmpty() || !a.users.isEmpty();
    const bool things = !a.goods.isEmpty() || !a.types.isEmpty();
    for (int base = 0; base < n; ++base) {
        bool hit = false;
        if (people)
            hit = (!a.customers.isEmpty() && a.customers.contains(m_customerOf[size_t(base)]))
                || (!a.users.isEmpty()
                    && (a.users.contains(m_userEditOf[size_t(base)]) || a.users.contains(m_userPujcOf[size_t(base)])));
        for (int slot = 0; !hit && things && slot < kSlots; ++slot) {
            // Position 5 of a slot is the good's ID as the rent good holds it, so it is found even
            // when the good's own row is gone.
            const Cell good = resolve(base, baseFieldCount() + slot * kPerSlot + 5);
            if (!good.rows)
                continue;
            const qint64 goodId = good.rows->toInt(good.row, good.col);
            // Tested before the look-up in goodById, because a deleted good is no longer in that
            // index and its type could not be reached.
            if (a.goods.contains(goodId)) {
                hit = true;
                break;
            }
            const int g = m_lookups.goodById.find(goodId);
            hit = g >= 0 && !a.types.isEmpty() && a.types.contains(m_lookups.goods.toInt(g, 2));
        }
        if (hit && rows.value(keyOf(base), -1) == base)
            plan.reconsider.insert(base);
    }
    return plan;
}
