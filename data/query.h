// A named query of a data module: its SQL text and parameters, its rows once
// opened, and a current row. It is the item model that the list grids show.
#pragma once

#include "data/fbclient.h"
#include "data/sqlshape.h"

#include <QHash>
#include <functional>

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataModule_main;
class ChangeSet;
struct LoadRequest;

class Query : public QAbstractTableModel {
    Q_OBJECT
public:
    Query(TDataModule_main &main, const QString &name, const QString &sql, QObject *parent = nullptr);
    ~Query() override;

    QString name() const { return objectName(); }
    QString sql() const { return m_sql; }
    // A new text closes the query.
    void setSQL(const QString &sql);
    void setParams(const QVariantList &params);
    QVariantList params() const { return m_params; }

    // Fetches the rows in the shared transaction; an open query is left as it is.
    void open();
    // Brings an open query up to date with the rows that changed: the rows of
    // the changed keys are fetched again by primary key and replaced, inserted
    // or removed where the order puts them, with the model's row signals, so
    // views keep their current row, selection and scroll position. A query that
    // cannot be patched (counts and sums, an order by expressions, a change in
    // a table it reads without a known link) is fetched whole again. The result:
    // whether the rows changed; `opened` is emitted then, so counts and charts
    // recompute.
    virtual bool patch(const ChangeSet &changes);
    // Every table the statement reads.
    virtual QSet<QString> tablesRead() const { return m_shape.tables; }
    // Fetches the rows whole again, keeping the current row on its key.
    void refetch();
    // Opens the query with rows fetched elsewhere (a background load) by its statement.
    void installRows(db::RowSet rows);
    // A background load: the statements whose rows open this query (`shared`
    // notes tables that several queries share, fetched once per load), and
    // taking those rows, in the same order, when the load is done.
    virtual void appendLoadRequests(std::vector<LoadRequest> &requests, QSet<const void *> &shared);
    // Before installLoaded, in a turn of the event loop of its own: work on
    // the query's row sets [first, end) that emits nothing (the rental
    // look-up tables). False when there is none.
    virtual bool installPrelude(std::vector<db::RowSet>::iterator first, std::vector<db::RowSet>::iterator end)
    {
        Q_UNUSED(first);
        Q_UNUSED(end);
        return false;
    }
    virtual void installLoaded(std::vector<db::RowSet>::iterator &next, std::vector<db::RowSet>::iterator end,
                               QSet<const void *> &shared);
    void close();
    void reopen();
    bool isOpen() const { return m_open; }

    int recordCount() const { return m_visible.empty() ? (m_useIndex ? 0 : m_rows.rowCount()) : int(m_visible.size()); }
    virtual int fieldCount() const;
    virtual QString fieldName(int col) const;
    virtual db::FieldType fieldType(int col) const;
    // Column index by name without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;

    virtual QVariant value(int row, int col) const;
    QVariant value(int row, const QString &field) const;
    qint64 asInt(int row, const QString &field) const;
    double asDouble(int row, const QString &field) const;
    QString asString(int row, const QString &field) const;
    QDateTime asDateTime(int row, const QString &field) const;
    bool isNull(int row, const QString &field) const;

    // The current row (-1 when the query has none); the grid's selection moves it.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    QVariant current(const QString &field) const;
    // Moves the current row to the first row whose field equals the value.
    bool locate(const QString &field, const QVariant &value);

    // Item model.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Text shown for a value: money with two decimals, dates as dd.mm.yyyy (with the time when it has one).
    static QString displayText(const QVariant &value);

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);

protected:
    // Fetches the rows; the wide rental query overrides it.
    virtual void fetch();
    // Called after rows were installed from elsewhere.
    virtual void rowsFetched() {}
    // Orders the fetched rows (and keeps only those acceptRow takes) after a
    // fetch: by the statement's ORDER BY, ties by key, as a patch keeps them.
    virtual void arrange();
    // Whether a fetched row is listed (the wide rental query filters in the program).
    virtual bool acceptRow(int baseRow) const
    {
        Q_UNUSED(baseRow);
        return true;
    }
    // The listing order of two base rows: <0, 0 or >0.
    virtual int compareRows(int a, int b) const;
    // Whether the order is known to the program (otherwise changes refetch whole).
    virtual bool orderKnown() const { return m_orderKnown; }
    // The keys to fetch again for a change, and the base rows whose listing
    // must be looked at again without a fetch (their looked-up values changed).
    struct PatchPlan {
        QSet<qint64> keys;
        QList<QPair<QString, QSet<qint64>>> related; // main-table column → IDs it may hold
        QSet<int> reconsider;
        bool whole = false;
    };
    virtual PatchPlan planPatch(const ChangeSet &changes) const;
    // Called when base rows were appended (patch) or renumbered (compaction).
    virtual void baseRowsChanged(bool renumbered) { Q_UNUSED(renumbered); }
    // Rows of m_rows shown by this query, in order (used by queries that filter in the program).
    void setVisibleRows(std::vector<int> rows);
    int baseRow(int row) const { return m_useIndex ? m_visible[size_t(row)] : row; }
    qint64 keyOf(int baseRow) const { return m_rows.toInt(baseRow, m_keyCol); }
    bool keyed() const { return m_keyCol >= 0; }
    const SqlShape &shape() const { return m_shape; }
    const QHash<qint64, int> &keyRows() const { return m_keyRow; }
    // Whether a base row is the one its key stands for now (a patch leaves the
    // replaced and the deleted rows behind until the rows are compacted).
    bool isLive(int baseRow) const
    {
        return m_deadRows == 0 || m_keyCol < 0 || m_keyRow.value(keyOf(baseRow), -1) == baseRow;
    }
    TDataModule_main &m_main;
    db::RowSet m_rows;

private:
    // The changes without those of a related table that show in no row held:
    // when many rows hold a changed ID, one row per ID is fetched again, and a
    // table whose sample comes back unchanged is dropped from the changes.
    ChangeSet withoutUnseenRelations(const ChangeSet &changes);
    void load(const std::function<void()> &fill);
    void buildKeys();
    // Places the row of `key` held at base row `newBase` (-1: gone) where it belongs.
    void placeRow(qint64 key, int newBase);
    int lowerBound(int base, int skip) const;
    void compact();
    // The collation keys of a row's collated order columns, appended to `keys`
    // (one slot per collated column); false when one cannot be made for sure.
    bool collationKeys(const db::RowSet &rows, int row, std::vector<QByteArray> &keys) const;
    // Keys for the base rows from `first` on; false when one is not sure.
    bool appendSortKeys(int first);
    // "FIRST n": drops the rows past n after a patch; false when the rows
    // held can no longer tell the first n (the list must be fetched again).
    bool trimToLimit(int boundaryBase);

    QString m_sql;
    QString m_loadSql;
    QVariantList m_loadParams;
    SqlShape m_shape;
    QVariantList m_params;
    bool m_open = false;
    int m_current = -1;
    bool m_useIndex = false;
    bool m_patching = false;
    std::vector<int> m_visible;
    int m_keyCol = -1;
    QHash<qint64, int> m_keyRow;
    struct OrderCol {
        int col;
        bool descending;
        int keySlot; // index into a row's collation keys; -1: compared by value
    };
    std::vector<OrderCol> m_orderCols;
    int m_keySlots = 0;
    // The collation keys of the base rows, m_keySlots per row, made once per
    // row when it is fetched (a comparison only compares bytes).
    std::vector<QByteArray> m_sortKeys;
    bool m_orderKnown = true;
    int m_deadRows = 0;
};

// The statement executor of a data module: INSERT, UPDATE and DELETE in the shared transaction.
class SqlExecutor {
public:
    explicit SqlExecutor(TDataModule_main &main) : m_main(main) {}
    // Runs one statement with its parameters; the result is the number of rows touched.
    int exec(const QString &sql, const QVariantList &params = {});
    // Runs a SELECT and returns the first value of its first row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    db::RowSet select(const QString &sql, const QVariantList &params = {});

private:
    TDataModule_main &m_main;
};

// The highest integer value of a field over the query's rows (0 for none or only values <= 0).
int MaxFieldValue(Query &query, const QString &field);

// A table model over a query with columns of its own: it follows the query's
// resets, row inserts, removals, moves and changes, so views over it keep
// their selection and scroll position when a patch changes a few rows.
class QueryRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    void followRows(Query *query);
    // Called inside a reset of the query, before the views learn of it.
    virtual void sourceReset() {}
};
