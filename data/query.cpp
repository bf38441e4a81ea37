/*
 * Holds the rows of one SELECT and shows them as a Qt table model, and runs single statements for
 * other code. A load fetches the rows, maps their IDs to row numbers and sorts the accepted ones
 * into m_visible, a list of numbers into m_rows. When tables change, patch() reads again only the
 * rows concerned, appends them to m_rows and moves the list entries over one by one, so views keep
 * their place; where the outcome is not certain it fetches everything anew. Position in the list
 * and row number in m_rows are therefore different things, and baseRow() leads from the first to
 * the second. Models built on a query can pass its row signals on as their own.
 */
#include "data/query.h"
#include "base/localformat.h"

#include "data/backgroundload.h"
#include "data/changejournal.h"
#include "data/collation.h"
#include "data/columnlimits.h"
#include "data/datamodule_main.h"

#include <QRegularExpression>

#include <ibase.h>

#include <algorithm>
#include <numeric>

Query::Query(TDataModule_main &main, const QString &name, const QString &sql, QObject *parent)
    : QAbstractTableModel(parent), m_main(main), m_sql(sql), m_shape(AnalyzeSql(sql))
{
    setObjectName(name);
    m_main.registerQuery(this);
}

Query::~Query()
{
    m_main.unregisterQuery(this);
}

void Query::setSQL(const QString &sql)
{
    if (sql == m_sql)
        return;
    // Closed before the text changes, since the rows, keys and order columns held belong to the
    // old statement. The query stays closed until someone opens it; setting the same text again
    // leaves an open query as it is.
    close();
    m_sql = sql;
    m_shape = AnalyzeSql(sql);
}

// Takes effect with the next fetch. An open query keeps the rows of the old values while patch()
// would already read with the new ones, so set them before open() or follow with reopen().
void Query::setParams(const QVariantList &params)
{
    m_params = params;
}

void Query::open()
{
    if (m_open)
        return;
    // A query that a background load is fetching is waited for, not fetched twice.
    if (m_main.waitForLoad(this) && m_open)
        return;
    // Reached also when the awaited load did not leave the query open, for instance because its
    // parameters had changed meanwhile.
    load([this] { fetch(); });
}

void Query::installRows(db::RowSet rows)
{
    if (m_open)
        close();
    // Goes through the same load() as open(), so keys, order and signals come out alike; only the
    // source of the rows differs.
    load([this, &rows] {
        m_rows = std::move(rows);
        rowsFetched();
    });
}

void Query::appendLoadRequests(std::vector<LoadRequest> &requests, QSet<const void *> &)
{
    // Kept so that installLoaded() can tell whether the statement or its values changed while the
    // load ran. One request is added here, and exactly one result is taken there.
    m_loadSql = m_sql;
    m_loadParams = m_params;
    requests.push_back({m_sql, m_params, objectName()});
}

void Query::installLoaded(std::vector<db::RowSet>::iterator &next, std::vector<db::RowSet>::iterator end,
                          QSet<const void *> &)
{
    if (next == end)
        return;
    // The result is taken, and `next` moved on, before deciding whether it is wanted: otherwise
    // the query after this one would receive rows that are not its own.
    db::RowSet rows = std::move(*next++);
    // Changed or opened meanwhile: what was loaded is not what it shows.
    if (m_open || m_loadSql != m_sql || m_loadParams != m_params)
        return;
    installRows(std::move(rows));
}

// Wraps `fill` in a model reset and derives keys and list from the rows it leaves in m_rows. The
// query counts as open only when all of it succeeded, and the signals go out after the reset has
// ended, so listeners find the finished rows.
void Query::load(const std::function<void()> &fill)
{
    beginResetModel();
    m_useIndex = false;
    m_visible.clear();
    try {
        fill();
        buildKeys();
        arrange();
    } catch (...) {
        // A failed load leaves an empty, closed query. The reset must be ended here as well, or
        // attached views would wait for its end; the error then goes on to the caller.
        m_rows.clear();
        m_keyRow.clear();
        m_useIndex = false;
        m_visible.clear();
        endResetModel();
        throw;
    }
    m_open = true;
    m_current = recordCount() > 0 ? 0 : -1;
    endResetModel();
    emit opened();
    emit currentRowChanged(m_current);
}

void Query::fetch()
{
    db::Statement st(m_main.transaction(), m_sql);
    m_rows = st.fetchAll(m_params);
}

// Works out from the fetched columns whether rows can be found by ID and whether the program can
// repeat the statement's order. A missing or non-integer ID, or one listed twice, sets m_keyCol to
// -1; an order column that cannot be compared clears m_orderKnown. Either one makes patch() fall
// back to a whole fetch.
void Query::buildKeys()
{
    m_keyRow.clear();
    m_deadRows = 0;
    m_orderCols.clear();
    m_keySlots = 0;
    m_sortKeys.clear();
    m_orderKnown = m_shape.orderKnown;
    m_keyCol = m_shape.patchable() ? m_rows.indexOf(QStringLiteral("ID")) : -1;
    if (m_keyCol >= 0 && m_rows.field(m_keyCol).type != db::FieldType::Integer)
        m_keyCol = -1;
    for (const SqlShape::OrderItem &o : m_shape.order) {
        // ORDER BY ordinals count from 1, so ORDER BY 2 means column 1 here; an ordinal of 0 means
        // the item goes by name.
        const int col = o.ordinal > 0 ? o.ordinal - 1 : m_rows.indexOf(o.column);
        if (col < 0 || col >= m_rows.fieldCount()) {
            m_orderKnown = false;
            break;
        }
        const bool collated = !o.collation.isEmpty();
        if (collated && m_rows.field(col).type != db::FieldType::Text) {
            m_orderKnown = false;
            break;
        }
        // Only collated columns get a slot in m_sortKeys: for the order plain, collated, collated
        // the slots are -1, 0 and 1.
        m_orderCols.push_back({col, o.descending, collated ? m_keySlots++ : -1});
    }
    if (m_keyCol < 0)
        return;
    // A text whose place the program cannot be sure of: the list keeps the
    // database's order and is fetched whole again when it changes.
    if (m_orderKnown && !appendSortKeys(0))
        m_orderKnown = false;
    const int n = m_rows.rowCount();
    m_keyRow.reserve(n);
    for (int r = 0; r < n; ++r) {
        const qint64 key = m_rows.toInt(r, m_keyCol);
        if (m_keyRow.contains(key)) {
            // A key listed twice (a join that repeats rows): not patchable.
            m_keyCol = -1;
            m_keyRow.clear();
            return;
        }
        m_keyRow.insert(key, r);
    }
}

void Query::arrange()
{
    // Without a key, or with an order the program does not know (a collation,
    // an expression), the statement's own order stays.
    if (!keyed() || !m_orderKnown)
        return;
    const int n = m_rows.rowCount();
    std::vector<int> rows;
    rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (isLive(r) && acceptRow(r))
            rows.push_back(r);
    // Sorted here although the statement has an order of its own: lowerBound() searches by halves
    // and needs the list in exactly the order of compareRows(), ties included.
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return compareRows(a, b) < 0; });
    setVisibleRows(std::move(rows));
}

// Negative, zero or positive as row a comes before, with or after row b, both being numbers into
// m_rows. Collated texts are compared by the keys prepared in m_sortKeys, which lie row after row:
// with 2 slots, slot 1 of row 3 is at 3 * 2 + 1 = 7.
int Query::compareRows(int a, int b) const
{
    for (const OrderCol &o : m_orderCols) {
        int c;
        if (o.keySlot < 0) {
            c = m_rows.compare(a, b, o.col);
        } else {
            // Null is told from the row itself, since a null has the same empty key as a text
            // might have. It counts as lowest, so it comes first ascending and, by the sign change
            // below, last descending.
            const bool na = m_rows.isNull(a, o.col), nb = m_rows.isNull(b, o.col);
            if (na || nb)
                c = na == nb ? 0 : (na ? -1 : 1);
            else
                c = m_sortKeys[size_t(a) * size_t(m_keySlots) + size_t(o.keySlot)].compare(
                    m_sortKeys[size_t(b) * size_t(m_keySlots) + size_t(o.keySlot)]);
        }
        if (c != 0)
            return o.descending ? -c : c;
    }
    if (m_keyCol < 0)
        return 0;
    // Equal rows are ordered by ID, ascending even under a descending order. With unique IDs two
    // different rows never tie, so each has one definite place.
    const qint64 x = m_rows.toInt(a, m_keyCol), y = m_rows.toInt(b, m_keyCol);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void Query::refetch()
{
    if (!m_open)
        return;
    // The ID is read before close() drops the rows. After the fetch the current row is found again
    // by it; if that ID is gone, the first row stays current, as load() set it.
    const qint64 currentKey = (keyed() && m_current >= 0) ? keyOf(baseRow(m_current)) : -1;
    const bool hadCurrent = m_current >= 0;
    close();
    open();
    if (hadCurrent && keyed()) {
        const int base = m_keyRow.value(currentKey, -1);
        const auto it = std::find(m_visible.begin(), m_visible.end(), base);
        if (base >= 0 && it != m_visible.end())
            setCurrentRow(int(it - m_visible.begin()));
    }
}

// Sorts the changes into what patch() must do: `whole` for a table whose effect on the rows cannot
// be traced, `keys` for main table IDs to read again, `related` for conditions on columns that
// point to a changed row.
Query::PatchPlan Query::planPatch(const ChangeSet &changes) const
{
    PatchPlan plan;
    for (const QString &table : m_shape.unrelated)
        if (changes.has(table))
            plan.whole = true;
    if (changes.has(m_shape.mainTable))
        plan.keys = changes.ids(m_shape.mainTable);
    for (const SqlShape::Relation &rel : m_shape.relations) {
        if (!changes.has(rel.table))
            continue;
        const QSet<qint64> ids = changes.ids(rel.table);
        // Finds rows that hold the ID in the database, held here or not. The loop below adds the
        // held ones by their own key, because a row that no longer meets the statement's
        // conditions would not come back and could only be noticed by its key.
        plan.related.append({rel.column, ids});
        // The rows listed now that hold one of the IDs are fetched again too.
        const QString column = rel.column.mid(rel.column.indexOf(QLatin1Char('.')) + 1);
        // "R.TYPE" is looked up as "TYPE"; a name without a dot gives -1 + 1 = 0 and stays whole.
        // If the column is not among those fetched, the affected rows cannot be told and
        // everything is read again.
        const int col = m_rows.indexOf(column);
        if (col < 0) {
            plan.whole = true;
            continue;
        }
        for (auto it = m_keyRow.cbegin(); it != m_keyRow.cend(); ++it)
            if (!m_rows.isNull(it.value(), col) && ids.contains(m_rows.toInt(it.value(), col)))
                plan.keys.insert(it.key());
    }
    return plan;
}

// Returns the changes without those related tables whose change leaves the shown columns as they
// were, found out by reading a few rows again. This spares patch() a large fetch when many rows
// point to one changed row.
ChangeSet Query::withoutUnseenRelations(const ChangeSet &changes)
{
    // Below this many rows holding the changed IDs they are simply fetched again.
    constexpr int kManyRows = 200;
    if (!keyed() || m_shape.relations.isEmpty())
        return changes;
    const QString where =
        m_shape.whereStart >= 0 ? m_shape.sql.mid(m_shape.whereStart, m_shape.whereEnd - m_shape.whereStart) : QString();
    ChangeSet out = changes;
    QSet<QString> looked;
    for (const SqlShape::Relation &first : m_shape.relations) {
        const QString &table = first.table;
        if (!changes.has(table) || looked.contains(table) || m_shape.unrelated.contains(table))
            continue;
        // A table may be joined more than once, so it is handled once, with the inner loop going
        // through each of its relations.
        looked.insert(table);
        const QSet<qint64> ids = changes.ids(table);
        // One held row per changed ID and relation; the rows that hold one counted.
        QSet<qint64> sample;
        int holding = 0;
        bool usable = true;
        for (const SqlShape::Relation &rel : m_shape.relations) {
            if (rel.table != table)
                continue;
            // A condition on the related row may let rows in or out that are not held.
            const QRegularExpression named(QStringLiteral("\\b%1\\.").arg(QRegularExpression::escape(rel.alias)),
                                           QRegularExpression::CaseInsensitiveOption);
            const int col = m_rows.indexOf(rel.column.mid(rel.column.indexOf(QLatin1Char('.')) + 1));
            if (col < 0 || rel.alias.isEmpty() || where.contains(named)) {
                usable = false;
                break;
            }
            QSet<qint64> found;
            for (auto it = m_keyRow.cbegin(); it != m_keyRow.cend(); ++it) {
                if (m_rows.isNull(it.value(), col))
                    continue;
                const qint64 id = m_rows.toInt(it.value(), col);
                if (!ids.contains(id))
                    continue;
                // Counted per relation: a row that holds changed IDs in two columns counts twice,
                // while `sample` takes its key once.
                ++holding;
                if (!found.contains(id)) {
                    found.insert(id);
                    sample.insert(it.key());
                }
            }
        }
        if (!usable || holding <= kManyRows || sample.size() > kManyRows)
            continue;
        // The related row is joined by its ID alone, so it reads the same into
        // every row holding that ID: when the sample comes back as held, the
        // change (a user's login count, say) concerns nothing this list shows.
        QList<qint64> keys(sample.cbegin(), sample.cend());
        // The IDs are bound after the statement's own parameters, which relies on withCondition()
        // placing the new marks behind the existing ones. Three keys give IN (?,?,?).
        QString condition = m_shape.keyExpression() + QStringLiteral(" IN (");
        QVariantList params = m_params;
        for (int i = 0; i < keys.size(); ++i) {
            condition += i ? QStringLiteral(",?") : QStringLiteral("?");
            params << keys[i];
        }
        condition += QLatin1Char(')');
        db::Statement st(m_main.transaction(), m_shape.withCondition(condition));
        const db::RowSet now = st.fetchAll(params);
        // A sampled row that no longer comes back makes the counts differ, so the table stays
        // among the changes and patch() deals with it.
        bool same = now.rowCount() == keys.size() && now.fieldCount() == m_rows.fieldCount();
        for (int r = 0; same && r < now.rowCount(); ++r) {
            const int base = m_keyRow.value(now.toInt(r, m_keyCol), -1);
            same = base >= 0;
            for (int c = 0; same && c < now.fieldCount(); ++c)
                same = now.isNull(r, c) == m_rows.isNull(base, c) && now.value(r, c) == m_rows.value(base, c);
        }
        if (same)
            out.remove(table);
    }
    return out;
}

// Brings an open query up to date with the changed tables. True means the rows were updated or
// fetched anew; false means the query is closed, reads none of the tables or has nothing to
// update. All checks that need only the fresh rows come before the list is touched, so a fallback
// to refetch() starts from an intact state.
bool Query::patch(const ChangeSet &changes)
{
    if (!m_open)
        return false;
    bool touched = false;
    for (const QString &table : tablesRead())
        touched = touched || changes.has(table);
    if (!touched)
        return false;
    const ChangeSet seen = withoutUnseenRelations(changes);
    // Without unique IDs or a known order a row could not be found or placed, so the plan is then
    // a whole fetch.
    const PatchPlan plan = keyed() && orderKnown() ? planPatch(seen) : PatchPlan{{}, {}, {}, true};
    // Beyond a share of the rows one fetch of everything is cheaper.
    if (plan.whole || plan.keys.size() > std::max(200, int(m_keyRow.size()) / 4)) {
        // With 400 keyed rows the limit is max(200, 100) = 200 changed keys, with 4000 it is 1000.
        refetch();
        return true;
    }
    if (plan.keys.isEmpty() && plan.related.isEmpty() && plan.reconsider.isEmpty())
        return false;

    // The rows of the changed keys as the statement gives them now.
    db::RowSet fresh;
    {
        QList<qint64> keys(plan.keys.cbegin(), plan.keys.cend());
        std::sort(keys.begin(), keys.end());
        const QString keyExpr = m_shape.keyExpression();
        constexpr int kBatch = 200;
        auto inList = [](const QString &expr, int count) {
            QString s = expr + QStringLiteral(" IN (");
            for (int i = 0; i < count; ++i)
                s += i ? QStringLiteral(",?") : QStringLiteral("?");
            return s + QLatin1Char(')');
        };
        auto run = [&](const QString &condition, const QVariantList &extra) {
            db::Statement st(m_main.transaction(), m_shape.withCondition(condition));
            db::RowSet part = st.fetchAll(m_params + extra);
            // The first part supplies the columns. If no statement runs, as when rows are only to
            // be reconsidered, `fresh` keeps no columns, and the column check further down lets
            // that pass.
            if (fresh.fieldCount() == 0)
                fresh = db::RowSet(part.fields());
            for (int r = 0; r < part.rowCount(); ++r)
                fresh.appendRow(part, r);
        };
        // 450 keys are read in three statements of 200, 200 and 50.
        for (int i = 0; i < keys.size(); i += kBatch) {
            const int count = std::min<int>(kBatch, int(keys.size()) - i);
            QVariantList ids;
            for (int k = 0; k < count; ++k)
                ids << keys[i + k];
            run(inList(keyExpr, count), ids);
        }
        for (const auto &[column, idSet] : plan.related) {
            QList<qint64> ids(idSet.cbegin(), idSet.cend());
            std::sort(ids.begin(), ids.end());
            for (int i = 0; i < ids.size(); i += kBatch) {
                const int count = std::min<int>(kBatch, int(ids.size()) - i);
                QVariantList values;
                for (int k = 0; k < count; ++k)
                    values << ids[i + k];
                run(inList(column, count), values);
            }
        }
    }
    if (fresh.fieldCount() != 0 && fresh.fieldCount() != m_rows.fieldCount()) {
        refetch();
        return true;
    }
    // A changed text the program cannot place for sure: the database orders it.
    if (m_keySlots > 0) {
        // A trial only: these keys are dropped, and appendSortKeys() makes them again once the
        // rows are in m_rows.
        std::vector<QByteArray> keys;
        for (int r = 0; r < fresh.rowCount(); ++r)
            if (!collationKeys(fresh, r, keys)) {
                refetch();
                return true;
            }
    }
    // "FIRST n": the last row listed now; every row not held comes after it.
    const int boundary =
        m_shape.first > 0 && recordCount() >= m_shape.first ? baseRow(m_shape.first - 1) : -1;

    m_patching = true;
    // Remembered by ID, since both the position and the row number may change below.
    const qint64 currentKey = m_current >= 0 ? keyOf(baseRow(m_current)) : -1;
    const int currentPos = m_current;
    if (!m_useIndex) {
        // Until now position n showed row n of m_rows. Writing that out as 0..n-1 keeps the rows
        // appended below out of the list until placeRow() announces each to the views.
        std::vector<int> all(size_t(m_rows.rowCount()));
        std::iota(all.begin(), all.end(), 0);
        m_visible = std::move(all);
        m_useIndex = true;
    }
    // Appended first: the placing below compares rows with their new values.
    QHash<qint64, int> newBase;
    const int first = m_rows.rowCount();
    for (int r = 0; r < fresh.rowCount(); ++r) {
        m_rows.appendRow(fresh, r);
        // With 500 rows held, three fresh ones become rows 500 to 502. A row found by its key and
        // again through a relation comes twice; the later copy replaces the earlier in this map
        // and is the one placed.
        newBase.insert(fresh.toInt(r, m_keyCol), first + r);
    }
    if (fresh.rowCount() > 0) {
        // Must come before any placing, as compareRows() reads the sort keys of the new rows.
        appendSortKeys(first);
        baseRowsChanged(false);
    }
    QSet<qint64> keys = plan.keys;
    // Adds the rows that only a relation brought in. A key that was asked for but did not come
    // back gets -1 below, which takes its row out of the list.
    for (auto it = newBase.cbegin(); it != newBase.cend(); ++it)
        keys.insert(it.key());
    for (qint64 key : std::as_const(keys))
        placeRow(key, newBase.value(key, -1));
    for (int base : plan.reconsider) {
        if (base >= m_rows.rowCount())
            continue;
        // Rows whose values stayed but which acceptRow() may now judge differently. A row number
        // that a newer copy has replaced, or a key just placed, is passed over.
        const qint64 key = keyOf(base);
        if (m_keyRow.value(key, -1) == base && !keys.contains(key))
            placeRow(key, base);
    }
    if (m_shape.first > 0 && !trimToLimit(boundary)) {
        // Cleared before refetch(), whose setCurrentRow() would otherwise be ignored and lose the
        // current row.
        m_patching = false;
        refetch();
        return true;
    }
    // 1500 dead rows out of 2800 are cleared away, 1500 out of 4000 are not yet: copying the live
    // rows has to be worth it.
    if (m_deadRows > 1000 && m_deadRows > m_rows.rowCount() / 2)
        compact();
    m_patching = false;

    // The current row stays on its key; when that row went, on the place it had.
    int current = -1;
    const int base = m_keyRow.value(currentKey, -1);
    if (base >= 0) {
        const auto it = std::find(m_visible.begin(), m_visible.end(), base);
        if (it != m_visible.end())
            current = int(it - m_visible.begin());
    }
    // If position 7 was current and 5 rows remain, position 4 becomes current.
    if (current < 0 && currentPos >= 0 && recordCount() > 0)
        current = std::min(currentPos, recordCount() - 1);
    m_current = current;
    // Sent even when the number is the same, because another row or new values may now stand at
    // that place.
    emit currentRowChanged(m_current);
    emit opened();
    return true;
}

int Query::lowerBound(int base, int skip) const
{
    // The first place whose row does not come before `base`, in the list
    // without position `skip`.
    int lo = 0, hi = int(m_visible.size()) - (skip >= 0 ? 1 : 0);
    // Positions at or past `skip` are shifted by one: with 5 rows and skip 2, hi is 4 and mid 2
    // reads entry 3. The other entries must already be in order.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int at = (skip >= 0 && mid >= skip) ? mid + 1 : mid;
        if (compareRows(m_visible[size_t(at)], base) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Makes `newBase` the row of this key, or removes the key when it is -1, and tells the views of
// the one insertion, removal or move. Entries not yet handled still point to their old rows with
// the old values, so the list stays sorted between calls and lowerBound() can be used each time.
void Query::placeRow(qint64 key, int newBase)
{
    const int oldBase = m_keyRow.value(key, -1);
    int oldPos = -1;
    if (oldBase >= 0) {
        const auto it = std::find(m_visible.begin(), m_visible.end(), oldBase);
        if (it != m_visible.end())
            oldPos = int(it - m_visible.begin());
    }
    if (newBase >= 0)
        m_keyRow.insert(key, newBase);
    else
        m_keyRow.remove(key);
    // The old row stays in m_rows unused until compact(). A reconsidered row keeps its number and
    // is not counted.
    if (oldBase >= 0 && oldBase != newBase)
        ++m_deadRows;
    // A row that acceptRow() turns down leaves the list but stays in m_keyRow, so that it can be
    // listed again later.
    const bool listed = newBase >= 0 && acceptRow(newBase);
    if (!listed) {
        if (oldPos >= 0) {
            beginRemoveRows(QModelIndex(), oldPos, oldPos);
            m_visible.erase(m_visible.begin() + oldPos);
            endRemoveRows();
        }
        return;
    }
    if (oldPos < 0) {
        const int pos = lowerBound(newBase, -1);
        beginInsertRows(QModelIndex(), pos, pos);
        m_visible.insert(m_visible.begin() + pos, newBase);
        endInsertRows();
        return;
    }
    m_visible[size_t(oldPos)] = newBase;
    const int last = int(m_visible.size()) - 1;
    // Most cheaply settled by the neighbours: if the row still fits between them it stays. A
    // strict comparison is enough, as different IDs never compare equal.
    const bool fitsLeft = oldPos == 0 || compareRows(m_visible[size_t(oldPos - 1)], newBase) < 0;
    const bool fitsRight = oldPos == last || compareRows(newBase, m_visible[size_t(oldPos + 1)]) < 0;
    if (!fitsLeft || !fitsRight) {
        const int newPos = lowerBound(newBase, oldPos);
        if (newPos != oldPos) {
            // Qt counts the destination before the row is taken out: moving row 2 to final place 5
            // needs 6, moving row 5 to place 2 needs 2. newPos itself is counted without the row,
            // which suits the erase and insert below.
            const int destination = newPos > oldPos ? newPos + 1 : newPos;
            beginMoveRows(QModelIndex(), oldPos, oldPos, QModelIndex(), destination);
            m_visible.erase(m_visible.begin() + oldPos);
            m_visible.insert(m_visible.begin() + newPos, newBase);
            endMoveRows();
            emit dataChanged(index(newPos, 0), index(newPos, std::max(0, columnCount() - 1)));
            return;
        }
    }
    emit dataChanged(index(oldPos, 0), index(oldPos, std::max(0, columnCount() - 1)));
}

// Appends one key per slot, in slot order, with an empty one for null. On false some keys of the
// row may already have been added; the caller has to even that out.
bool Query::collationKeys(const db::RowSet &rows, int row, std::vector<QByteArray> &keys) const
{
    QByteArray key;
    for (const OrderCol &o : m_orderCols) {
        if (o.keySlot < 0)
            continue;
        if (rows.isNull(row, o.col))
            key.clear();
        else if (!CollationKey(rows.rawText(row, o.col), key))
            return false;
        keys.push_back(key);
    }
    return true;
}

// Makes the keys of the rows from `first` to the end; those before must be present already. It
// goes on past a text that has no key, and reports it by returning false.
bool Query::appendSortKeys(int first)
{
    if (m_keySlots == 0)
        return true;
    const int n = m_rows.rowCount();
    if (first == 0)
        m_sortKeys.reserve(size_t(n) * size_t(m_keySlots));
    bool sure = true;
    for (int r = first; r < n; ++r) {
        const size_t before = m_sortKeys.size();
        if (!collationKeys(m_rows, r, m_sortKeys)) {
            sure = false;
            // Fills the failed row up with empty keys, or every later row would be read from the
            // wrong slots.
            m_sortKeys.resize(before + size_t(m_keySlots));
        }
    }
    return sure;
}

bool Query::trimToLimit(int boundaryBase)
{
    const int limit = m_shape.first;
    // The old last row is still in m_rows with its old values, even if a patch replaced or removed
    // it. Under FIRST 100, when one listed row goes and none takes its place, only 99 come no
    // later than it, so the hundredth must come from the database. Without a boundary the list was
    // shorter than the limit.
    if (boundaryBase >= 0) {
        // The rows not held all come after the old last row: the first n are
        // known only while n rows held still come no later than it.
        int within = 0;
        for (int base : m_visible)
            if (compareRows(base, boundaryBase) <= 0)
                ++within;
        if (within < limit)
            return false;
    }
    const int n = int(m_visible.size());
    if (n <= limit)
        return true;
    beginRemoveRows(QModelIndex(), limit, n - 1);
    for (int i = limit; i < n; ++i) {
        // Rows past the limit count as not held, so their keys go too. They are read through
        // m_visible, hence before it is shortened.
        m_keyRow.remove(keyOf(m_visible[size_t(i)]));
        ++m_deadRows;
    }
    m_visible.resize(size_t(limit));
    endRemoveRows();
    return true;
}

void Query::compact()
{
    // Rows replaced by patches are dropped; the listing does not change.
    db::RowSet rows(m_rows.fields());
    // Old row number to new one, -1 for a row that is dropped. The new numbers follow the order of
    // the hash, which does no harm because the list order lives in m_visible.
    std::vector<int> map(size_t(m_rows.rowCount()), -1);
    for (auto it = m_keyRow.begin(); it != m_keyRow.end(); ++it) {
        map[size_t(it.value())] = rows.rowCount();
        rows.appendRow(m_rows, it.value());
        it.value() = map[size_t(it.value())];
    }
    for (int &base : m_visible)
        base = map[size_t(base)];
    // The sort keys move with their rows: with 2 slots, old row 40 as new row 3 takes its keys
    // from 80 and 81 to 6 and 7.
    if (m_keySlots > 0) {
        std::vector<QByteArray> keys(size_t(rows.rowCount()) * size_t(m_keySlots));
        for (size_t old = 0; old < map.size(); ++old)
            if (map[old] >= 0)
                for (int k = 0; k < m_keySlots; ++k)
                    keys[size_t(map[old]) * size_t(m_keySlots) + size_t(k)] =
                        std::move(m_sortKeys[old * size_t(m_keySlots) + size_t(k)]);
        m_sortKeys = std::move(keys);
    }
    m_rows = std::move(rows);
    m_deadRows = 0;
    baseRowsChanged(true);
}

// Gives the list explicitly; from then on an empty one means no rows, not all of them. No signal
// is sent, so call it within a model reset, as load() does through arrange().
void Query::setVisibleRows(std::vector<int> rows)
{
    m_visible = std::move(rows);
    m_useIndex = true;
}

void Query::close()
{
    if (!m_open && m_rows.rowCount() == 0)
        return;
    beginResetModel();
    m_rows = db::RowSet();
    // Released, not kept: a closed query holds no memory between the big
    // buffers that the next reload allocates.
    std::vector<int>().swap(m_visible);
    std::vector<QByteArray>().swap(m_sortKeys);
    m_keyRow = QHash<qint64, int>();
    m_deadRows = 0;
    m_useIndex = false;
    m_open = false;
    // Noted before the reset, so that currentRowChanged is sent only if there was a current row.
    const bool moved = m_current != -1;
    m_current = -1;
    endResetModel();
    emit closed();
    if (moved)
        emit currentRowChanged(-1);
}

// Unlike refetch(), this does not look for the former current row: the first one becomes current.
void Query::reopen()
{
    close();
    open();
}

int Query::fieldCount() const
{
    return m_rows.fieldCount();
}

QString Query::fieldName(int col) const
{
    return m_rows.field(col).name;
}

db::FieldType Query::fieldType(int col) const
{
    return m_rows.field(col).type;
}

// Ignores case and takes the first of several equal names. The -1 for an unknown name may be
// handed to value(), which answers it with an empty QVariant.
int Query::fieldIndex(const QString &name) const
{
    const int n = fieldCount();
    for (int i = 0; i < n; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::value(int row, int col) const
{
    // Row is a position in the list. Anything out of range gives an empty QVariant, so current()
    // also works when no row is current.
    if (row < 0 || row >= recordCount() || col < 0 || col >= fieldCount())
        return {};
    return m_rows.value(baseRow(row), col);
}

QVariant Query::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

qint64 Query::asInt(int row, const QString &field) const
{
    const QVariant v = value(row, field);
    // A decimal is rounded, 2.7 to 3; a text is trimmed first, " 42 " to 42, and one that is not a
    // number gives 0, as null does.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

double Query::asDouble(int row, const QString &field) const
{
    return value(row, field).toDouble();
}

QString Query::asString(int row, const QString &field) const
{
    const QVariant v = value(row, field);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return v.isNull() ? QString() : displayText(v);
}

QDateTime Query::asDateTime(int row, const QString &field) const
{
    return value(row, field).toDateTime();
}

bool Query::isNull(int row, const QString &field) const
{
    return value(row, field).isNull();
}

void Query::setCurrentRow(int row)
{
    // While a patch moves rows, the views follow their own rows; the current
    // row is set once the patch is done.
    if (m_patching)
        return;
    // -1 is accepted as "no row"; any other position out of range becomes the first row, or -1 in
    // an empty list.
    if (row < -1 || row >= recordCount())
        row = recordCount() > 0 ? 0 : -1;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

QVariant Query::current(const QString &field) const
{
    return value(m_current, field);
}

// Searches the listed rows from the top and makes the first match current. When nothing matches,
// the current row stays.
bool Query::locate(const QString &field, const QVariant &v)
{
    const int col = fieldIndex(field);
    if (col < 0)
        return false;
    const int n = recordCount();
    for (int r = 0; r < n; ++r) {
        if (value(r, col) == v) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

int Query::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordCount();
}

int Query::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fieldCount();
}

QString Query::displayText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        return FormatMoney(v.toDouble());
    case QMetaType::QDateTime:
        return FormatDateTime(v.toDateTime());
    default:
        return v.toString();
    }
}

QVariant Query::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Display gets the formatted text, editing the raw value, so code that needs the number or
    // date should ask for the edit role.
    if (role == Qt::DisplayRole)
        return displayText(value(index.row(), index.column()));
    if (role == Qt::EditRole)
        return value(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const db::FieldType t = fieldType(index.column());
        if (t == db::FieldType::Integer || t == db::FieldType::Double)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant Query::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < fieldCount())
        return fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ------------------------------------------------------------- SqlExecutor

int SqlExecutor::exec(const QString &sql, const QVariantList &params)
{
    try {
        db::Statement st(m_main.transaction(), sql);
        const int rows = st.execute(params);
        // Reached only when the statement succeeded, so a failed one is not counted as written.
        m_main.noteRowsWritten(rows);
        return rows;
    } catch (const db::DbError &e) {
        // A text longer than its column: the message names the column instead
        // of the engine's "string right truncation".
        if (e.hasCode(isc_string_truncation) || e.hasCode(isc_arith_except)) {
            // The arithmetic error code covers other faults as well, so a column may not be found;
            // the engine's own error then goes on unchanged.
            int length = 0;
            const QString column = OverlongColumn(sql, params, &length);
            if (!column.isEmpty())
                throw TextTooLong(column, length);
        }
        throw;
    }
}

QVariant SqlExecutor::scalar(const QString &sql, const QVariantList &params)
{
    db::Statement st(m_main.transaction(), sql);
    return st.scalar(params);
}

db::RowSet SqlExecutor::select(const QString &sql, const QVariantList &params)
{
    db::Statement st(m_main.transaction(), sql);
    return st.fetchAll(params);
}

// ------------------------------------------------------ identifier allocation

int MaxFieldValue(Query &query, const QString &field)
{
    // Opens the query if needed and looks only at the rows it lists, so a filter or a row limit
    // narrows the answer. An unknown field, an empty list or values all below 1 give 0.
    query.open();
    const int col = query.fieldIndex(field);
    int highest = 0;
    if (col < 0)
        return highest;
    const int n = query.recordCount();
    for (int r = 0; r < n; ++r) {
        const int v = int(query.value(r, col).toLongLong());
        if (v > highest)
            highest = v;
    }
    return highest;
}

// ---------------------------------------------------------- QueryRowsModel

void QueryRowsModel::followRows(Query *query)
{
    // Repeats each change of the query as a change of this model, begin and end in the same pairs.
    // This holds only while both have the same rows in the same order.
    connect(query, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(query, &QAbstractItemModel::modelReset, this, [this] {
        // Run inside the reset, so that whatever is derived from the query is renewed before the
        // views read again.
        sourceReset();
        endResetModel();
    });
    connect(query, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(query, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(query, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(query, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(query, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                // The destination is passed on as it comes, since it is already counted the way
                // beginMoveRows() expects.
                beginMoveRows(QModelIndex(), first, last, QModelIndex(), to);
            });
    connect(query, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
    connect(query, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        // This model may have other columns than the query, so a change is reported across its
        // whole row.
        const int columns = columnCount();
        if (columns > 0 && from.isValid() && to.isValid())
            emit dataChanged(index(from.row(), 0), index(to.row(), columns - 1));
    });
}
