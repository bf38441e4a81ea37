// The wide rental rows: every column of RENT, then for each of the fifteen slots
// the slot's prices, deposit, note and good (Zn_CENA1 … Zn_TYP), then the stored
// customer's name, company, numbers and invoicing address, and the names of the
// editing and the creating user (JMENO_EDIT, JMENO_VYSTAV).
//
// The rows are those of a filtered, ordered statement on RENT (alias A); the
// slots, goods, types, customers and users are looked up in the program from
// tables fetched once per reload, which is several times faster than letting the
// database run the 45 joins. The result is what the joins give: a rental is
// listed only when its slot 1 leads to an existing good; everything else joins
// as an outer join.
#pragma once

#include "data/query.h"

#include <QHash>
#include <QSet>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

// Row index by ID over one fetched table.
class IdIndex {
public:
    void build(const db::RowSet &rows, int idColumn);
    int find(qint64 id) const;
    void set(qint64 id, int row);
    void remove(qint64 id);
    void clear();

private:
    std::vector<int> m_dense;
    QHash<qint64, int> m_sparse;
    bool m_useDense = true;
};

// The tables the wide rental rows look things up in, shared by every rental
// query of the rentals data module and fetched again after each commit.
class ChangeSet;

class RentalLookups {
public:
    void load(db::Transaction &transaction);
    // The statements load() runs, in order, and taking their rows fetched elsewhere.
    static const QStringList &statements();
    void install(std::vector<db::RowSet> tables);
    void clear();
    bool loaded() const { return m_loaded; }
    // Fetches the changed rows of the looked-up tables by ID. `affected` then
    // holds, per table, the IDs whose shown values changed (or that went).
    void patch(db::Transaction &transaction, const ChangeSet &changes);
    static const QStringList &tableNames();

    db::RowSet rentGoods, goods, goodTypes, customers, users;
    IdIndex rentGoodById, goodById, typeById, customerById, userById;
    struct Affected {
        QSet<qint64> rentGoods, goods, types, customers, users;
        bool empty() const
        {
            return rentGoods.isEmpty() && goods.isEmpty() && types.isEmpty() && customers.isEmpty() && users.isEmpty();
        }
    } affected;

private:
    bool m_loaded = false;
};

class RentalQuery : public Query {
    Q_OBJECT
public:
    RentalQuery(TDataModule_main &main, RentalLookups &lookups, const QString &name, const QString &baseSql,
                QObject *parent = nullptr);

    // Keeps only the rows for which the filter answers true (it sees base rows;
    // use baseValue to read any wide column of them).
    using RowFilter = std::function<bool(const RentalQuery &, int baseRow)>;
    void setRowFilter(RowFilter filter) { m_filter = std::move(filter); }
    // Keeps only the rows whose whole-number column of RENT equals the value
    // (none: no such filter). The rows are found through an index of the
    // column, built when first needed for the rows held.
    void setNumberFilter(const QString &field, std::optional<qint64> value);
    // Orders the rows by any wide column (stable; nulls first when ascending). An
    // empty field keeps the statement's own order.
    void setSortField(const QString &field, bool descending);

    int fieldCount() const override;
    QString fieldName(int col) const override;
    db::FieldType fieldType(int col) const override;
    QVariant value(int row, int col) const override;
    QVariant baseValue(int baseRow, int col) const;
    // A whole-number column of a base row without a QVariant (0 when null).
    qint64 baseInt(int baseRow, int col) const;

    // The wide column names after RENT's own columns.
    static const QStringList &extraFieldNames();

    QSet<QString> tablesRead() const override;
    void appendLoadRequests(std::vector<LoadRequest> &requests, QSet<const void *> &shared) override;
    bool installPrelude(std::vector<db::RowSet>::iterator first, std::vector<db::RowSet>::iterator end) override;
    void installLoaded(std::vector<db::RowSet>::iterator &next, std::vector<db::RowSet>::iterator end,
                       QSet<const void *> &shared) override;
    // Orders and filters the rows again (a new sort or filter), without fetching them.
    void rearrange();

protected:
    void fetch() override;
    void rowsFetched() override;
    void arrange() override;
    bool acceptRow(int baseRow) const override;
    int compareRows(int a, int b) const override;
    bool orderKnown() const override { return true; }
    PatchPlan planPatch(const ChangeSet &changes) const override;
    void baseRowsChanged(bool renumbered) override;

private:
    int sortColumn() const;
    // Indexes the base rows [from, to) (from 0: afresh).
    void indexSlots(int from, int to) const;
    void ensureIndexed() const;
    void indexSomeRows();
    struct Cell {
        const db::RowSet *rows = nullptr;
        int row = -1;
        int col = -1;
    };
    Cell resolve(int baseRow, int col) const;
    int compareCells(const Cell &a, const Cell &b) const;
    int baseFieldCount() const;

    RentalLookups &m_lookups;
    RowFilter m_filter;
    QString m_numberField;
    std::optional<qint64> m_number;
    int m_numberCol = -1;
    // Base rows by the value of the filtered column, for rows [0, m_numberIndexed).
    QMultiHash<qint64, int> m_numberIndex;
    int m_numberIndexCol = -1, m_numberIndexed = 0;
    QString m_sortField;
    bool m_sortDesc = false;
    // Columns of the lookup tables, found once per fetch.
    std::vector<int> m_slotCols; // RENT.ID_ZBOZI1 … 15
    int m_colIdZak = -1, m_colUserEdit = -1, m_colUserPujc = -1;
    int m_sortCol = -1;
    // Base row by RENT_GOOD ID (the rental whose slot holds it), for the base
    // rows indexed so far.
    mutable std::vector<int> m_rowOfRentGood;
    // The customer and the two users of every base row, read once: a change of
    // a shown name finds its rows without touching every row's data.
    mutable std::vector<qint32> m_customerOf, m_userEditOf, m_userPujcOf;
    mutable int m_indexed = 0;
    QTimer m_indexTimer;
    bool m_loadsLookups = false;
};
