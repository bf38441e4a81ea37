// The codebooks of customer types (TYPE_CUSTOMER), goods types (TYPE_GOOD) and
// goods states (STATE_GOOD). The rest of the program refers to an entry by its
// position in the codebook plus one, so the identifiers stay 1, 2, 3 …: adding
// and deleting renumber the codebook, and deleting lowers the references above
// the deleted entry.
#pragma once

#include "data/fbclient.h"

#include <QString>

class Query;
class SqlExecutor;

enum class Codebook { CustomerTypes, GoodsTypes, GoodsStates };

struct CodebookInfo {
    const char *table;         // TYPE_CUSTOMER, TYPE_GOOD, STATE_GOOD
    const char *nameField;     // TYP or STAV
    bool hasDiscount;          // SLEVA (customer types only)
    const char *refTable;      // CUSTOMERS or GOODS
    const char *refColumn;     // ID_TYP or ID_STAV
    const char *noDelKey;      // frmSettings message when the entry is in use
};
const CodebookInfo &InfoOf(Codebook codebook);

// The data module's query showing the codebook (ordered by ID): IBCustomersType,
// IBQZboziType, IBQZboziStavy; nullptr when the data module does not exist.
Query *CodebookQuery(Codebook codebook);
SqlExecutor *CodebookExecutor(Codebook codebook);

// An entry as the editors fill it. `color` is the colour text, "-" for none.
struct CodebookEntry {
    QString name;
    int discount = 0;
    QString color = QStringLiteral("-");
};
CodebookEntry EntryAt(Codebook codebook, int row);

// Renumbers the codebook to 1, 2, 3 … in the query's order (its rows are walked
// from the first). Writes only; commits nothing.
void RenumberCodebook(Query &query, SqlExecutor &sql, const QString &table);
// Renumbers, commits and reloads every view.
void OpravId(Query &query, const QString &table);

// Yes when no row has `value` in `column` (the entry is not used).
bool OverPouziti(const db::RowSet &rows, qint64 value, const QString &column);
// Whether some customer (customer types) or good (goods types, states) refers to
// entry `id`; every row of the table counts, whatever the lists show.
bool CodebookEntryInUse(Codebook codebook, int id);

// Adds an entry with ID = rows + 1 and renumbers; reloads the filter boxes.
// Returns the new ID, 0 when nothing was written.
int AddCodebookEntry(Codebook codebook, const CodebookEntry &entry);
// Updates entry `id`; reloads the views and the filter boxes.
bool EditCodebookEntry(Codebook codebook, int id, const CodebookEntry &entry);

enum class DeleteOutcome { Deleted, LastEntry, InUse, Declined, NoSelection };
// Deletes the entry on `row` of the codebook query after the checks and the
// question (messages through the message seam): the last entry and entries in
// use are refused. On Yes the entry goes, the codebook is renumbered and the
// references above it are lowered by one.
DeleteOutcome DeleteCodebookEntry(Codebook codebook, int row);

// LoadCustomerTypeFilters or LoadGoodsTypeStateFilters, after the codebook.
void ReloadCodebookFilters(Codebook codebook);
