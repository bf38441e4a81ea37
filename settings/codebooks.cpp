/*
 * Runs the three codebooks: looks up entries, checks whether they are in use, and adds, edits,
 * deletes and renumbers them. Each operation takes its table and column names from kInfo and its
 * query and executor from the data modules, then does its writes inside RunWrite. Adding and
 * deleting share one renumbering, which reads the rows through the query and writes through the
 * executor. After the writes the views are refreshed and the filter boxes reloaded, so neither
 * keeps showing old entries.
 */
#include "settings/codebooks.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "base/settings.h"
#include "base/mainhost.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/newids.h"
#include "data/query.h"
#include "data/writeunit.h"
#include "lists/codebookfilters.h"

#include <utility>
#include <vector>

namespace {

// Indexed by the numeric value of Codebook, so the rows must stand in the enum's order:
// CustomerTypes 0, GoodsTypes 1, GoodsStates 2. A new codebook needs a row here and a case in
// CodebookQuery.
const CodebookInfo kInfo[3] = {
    {"TYPE_CUSTOMER", "TYP", true, "CUSTOMERS", "ID_TYP", "STR_CUSTTYPE_NODEL"},
    {"TYPE_GOOD", "TYP", false, "GOODS", "ID_TYP", "STR_GOODTYPE_NODEL"},
    {"STATE_GOOD", "STAV", false, "GOODS", "ID_STAV", "STR_GOODSTATE_NODEL"},
};

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

QString settingsText(const char *key)
{
    return Tr(QStringLiteral("frmSettings"), L(key));
}

// Empty or blank text becomes "-", the mark for no colour, so the inserts and updates below never
// write an empty colour.
QString colorOrDash(const QString &color)
{
    const QString c = color.trimmed();
    return c.isEmpty() ? QStringLiteral("-") : c;
}

// Walks the query from its first row and gives the n-th row ID n. Returns the
// identifiers that changed, old and new, in ascending order.
std::vector<std::pair<int, int>> renumber(Query &query, SqlExecutor &sql, const QString &table)
{
    std::vector<std::pair<int, int>> changed;
    query.open();
    for (int row = 0; row < query.recordCount(); ++row) {
        // With the identifiers 1, 2, 4, 5 the first two rows are skipped, row 2 turns 4 into 3 and
        // row 3 turns 5 into 4; the result is (4, 3), (5, 4).
        const int oldId = int(query.asInt(row, QStringLiteral("ID")));
        const int newId = row + 1;
        if (oldId == newId)
            continue;
        // Rows are walked in ascending order, so the new number is never higher
        // than the old one and never taken by a row not yet walked.
        sql.exec(QStringLiteral("UPDATE %1 SET ID=? WHERE ID=?").arg(table), {newId, oldId});
        changed.emplace_back(oldId, newId);
    }
    return changed;
}

// Every view reloads (the main window commits and reopens the queries), and the
// codebook's own query is open again for the settings dialog's grid.
void refreshViews(Query &query)
{
    if (Host() && Settings.Db.Connected)
        Host()->RefreshAll();
    if (DataModule_main && DataModule_main->connected())
        query.open();
}

} // namespace

const CodebookInfo &InfoOf(Codebook codebook)
{
    return kInfo[int(codebook)];
}

// The module pointers are looked up at every call and nothing is cached here, so callers have to
// check the result for nullptr each time.
Query *CodebookQuery(Codebook codebook)
{
    switch (codebook) {
    case Codebook::CustomerTypes:
        return DataModule_zakaznik ? DataModule_zakaznik->IBCustomersType : nullptr;
    case Codebook::GoodsTypes:
        return DataModule_zbozi ? DataModule_zbozi->IBQZboziType : nullptr;
    case Codebook::GoodsStates:
        return DataModule_zbozi ? DataModule_zbozi->IBQZboziStavy : nullptr;
    }
    return nullptr;
}

// Goods types and goods states share the goods module's one executor.
SqlExecutor *CodebookExecutor(Codebook codebook)
{
    if (codebook == Codebook::CustomerTypes)
        return DataModule_zakaznik ? &DataModule_zakaznik->IBSQL1 : nullptr;
    return DataModule_zbozi ? &DataModule_zbozi->IBSQL1 : nullptr;
}

// Reads the query as it stands and does not open it. A missing query or a row out of range gives
// the default entry: empty name, discount 0, colour "-".
CodebookEntry EntryAt(Codebook codebook, int row)
{
    CodebookEntry e;
    Query *q = CodebookQuery(codebook);
    if (!q || row < 0 || row >= q->recordCount())
        return e;
    const CodebookInfo &info = InfoOf(codebook);
    e.name = q->asString(row, L(info.nameField));
    if (info.hasDiscount)
        e.discount = int(q->asInt(row, QStringLiteral("SLEVA")));
    e.color = q->asString(row, QStringLiteral("BARVA"));
    return e;
}

void RenumberCodebook(Query &query, SqlExecutor &sql, const QString &table)
{
    renumber(query, sql, table);
}

// Writes only the codebook's own table. A caller whose references must follow the new numbers
// calls renumber inside its own write, as DeleteCodebookEntry does.
void OpravId(Query &query, const QString &table)
{
    if (!DataModule_main)
        return;
    SqlExecutor sql(*DataModule_main);
    RunWrite(*DataModule_main, [&] { renumber(query, sql, table); });
    refreshViews(query);
}

bool OverPouziti(const db::RowSet &rows, qint64 value, const QString &column)
{
    const int col = rows.indexOf(column);
    if (col < 0)
        return true;
    // A null reference points to no entry, so it is passed over before its number is read.
    for (int row = 0; row < rows.rowCount(); ++row)
        if (!rows.isNull(row, col) && rows.toInt(row, col) == value)
            return false;
    return true;
}

bool CodebookEntryInUse(Codebook codebook, int id)
{
    SqlExecutor *sql = CodebookExecutor(codebook);
    if (!sql)
        return false;
    const CodebookInfo &info = InfoOf(codebook);
    const db::RowSet rows = sql->select(QStringLiteral("SELECT %1 FROM %2").arg(L(info.refColumn), L(info.refTable)));
    // OverPouziti says yes when the value is free, hence the negation. The whole column is fetched
    // and compared here, not in the SQL.
    return !OverPouziti(rows, id, L(info.refColumn));
}

int AddCodebookEntry(Codebook codebook, const CodebookEntry &entry)
{
    Query *q = CodebookQuery(codebook);
    SqlExecutor *sql = CodebookExecutor(codebook);
    if (!q || !sql || !DataModule_main)
        return 0;
    const CodebookInfo &info = InfoOf(codebook);
    const QString table = L(info.table);
    const KeyColumn key = codebook == Codebook::CustomerTypes ? KeyColumn::CustomerTypeId
                          : codebook == Codebook::GoodsTypes  ? KeyColumn::GoodTypeId
                                                              : KeyColumn::GoodStateId;
    const bool written = RunWrite(*DataModule_main, [&] {
        int id = RowCount(*sql, key) + 1;
        // Should another copy have left the numbers with a gap, take a free one;
        // the renumbering below closes the gap.
        const int highest = HighestValue(*sql, key);
        // With 5 rows numbered up to 5 the new entry gets 6. With 5 rows numbered up to 7, 6 would
        // be the first guess, but 7 >= 6 makes it 8.
        if (highest >= id)
            id = highest + 1;
        if (info.hasDiscount)
            sql->exec(QStringLiteral("INSERT INTO %1 (ID, %2, SLEVA, BARVA) VALUES (?, ?, ?, ?)").arg(table, L(info.nameField)),
                      {id, entry.name, entry.discount, colorOrDash(entry.color)});
        else
            sql->exec(QStringLiteral("INSERT INTO %1 (ID, %2, BARVA) VALUES (?, ?, ?)").arg(table, L(info.nameField)),
                      {id, entry.name, colorOrDash(entry.color)});
    });
    if (!written)
        return 0;
    OpravId(*q, table);
    ReloadCodebookFilters(codebook);
    // The new entry has the highest identifier, so it is the last one.
    q->open();
    // Without gaps, n rows end in ID n, so the row count is also the new entry's ID.
    return q->recordCount();
}

// The ID stays, so nothing is renumbered. The views and filters reload even when the write failed,
// so they show what is stored. The values must follow the order of the question marks: here the
// discount comes after the colour, in the insert before it.
bool EditCodebookEntry(Codebook codebook, int id, const CodebookEntry &entry)
{
    Query *q = CodebookQuery(codebook);
    SqlExecutor *sql = CodebookExecutor(codebook);
    if (!q || !sql || !DataModule_main)
        return false;
    const CodebookInfo &info = InfoOf(codebook);
    const bool written = RunWrite(*DataModule_main, [&] {
        if (info.hasDiscount)
            sql->exec(QStringLiteral("UPDATE %1 SET %2=?, BARVA=?, SLEVA=? WHERE ID=?").arg(L(info.table), L(info.nameField)),
                      {entry.name, colorOrDash(entry.color), entry.discount, id});
        else
            sql->exec(QStringLiteral("UPDATE %1 SET %2=?, BARVA=? WHERE ID=?").arg(L(info.table), L(info.nameField)),
                      {entry.name, colorOrDash(entry.color), id});
    });
    refreshViews(*q);
    ReloadCodebookFilters(codebook);
    return written;
}

DeleteOutcome DeleteCodebookEntry(Codebook codebook, int row)
{
    Query *q = CodebookQuery(codebook);
    SqlExecutor *sql = CodebookExecutor(codebook);
    if (!q || !sql || !DataModule_main)
        return DeleteOutcome::NoSelection;
    // Opened first, so that the count and the row are checked against an open query. The count
    // check comes before the row check: a codebook with one entry reports LastEntry even when no
    // row is selected.
    q->open();
    if (q->recordCount() <= 1) {
        ShowInfo(settingsText("STR_MINONERECORD"));
        return DeleteOutcome::LastEntry;
    }
    if (row < 0 || row >= q->recordCount())
        return DeleteOutcome::NoSelection;
    const CodebookInfo &info = InfoOf(codebook);
    const int k = int(q->asInt(row, QStringLiteral("ID")));
    if (CodebookEntryInUse(codebook, k)) {
        ShowInfo(settingsText(info.noDelKey));
        return DeleteOutcome::InUse;
    }
    if (!AskYesNo(settingsText("STR_DELETE_RECORD_TEXT"), settingsText("STR_DELETE_RECORD_CAPT")))
        return DeleteOutcome::Declined;

    const QString table = L(info.table);
    const bool written = RunWrite(*DataModule_main, [&] {
        sql->exec(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(table), {k});
        // renumber opens the query itself; closing it first makes that a new read, without the row
        // just deleted.
        q->close();
        // Deleting 2 from 1 to 5 gives (3, 2), (4, 3), (5, 4). The pairs must be applied in this
        // ascending order: nothing refers to 2 any more, and 3 is emptied before the references to
        // 4 move there. In the reverse order, those to 5 would join those to 4 and move on with
        // them.
        const auto changed = renumber(*q, *sql, table);
        // The references follow their entries: with consecutive numbers this lowers
        // every reference above k by one.
        for (const auto &[oldId, newId] : changed)
            sql->exec(QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(L(info.refTable), L(info.refColumn)),
                      {newId, oldId});
    });
    refreshViews(*q);
    ReloadCodebookFilters(codebook);
    // A failed write is reported as Declined, the same result as answering No.
    return written ? DeleteOutcome::Deleted : DeleteOutcome::Declined;
}

void ReloadCodebookFilters(Codebook codebook)
{
    if (codebook == Codebook::CustomerTypes)
        LoadCustomerTypeFilters();
    else
        LoadGoodsTypeStateFilters();
}
