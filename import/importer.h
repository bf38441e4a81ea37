// Storing prepared rows: every row in one unit of work (all rows or none),
// through the program's write path, so the lists of this and the other copies
// follow the commit as after any save.
#pragma once

#include "import/importrows.h"

#include <functional>

class TDataModule_main;

// What the checks need from the database: the codebooks and the keys of the
// stored customers or goods.
ImportContext LoadImportContext(TDataModule_main &main, ImportKind kind);

struct ImportOutcome {
    bool committed = false;
    bool cancelled = false;
    int imported = 0;
    int skipped = 0; // duplicates left out as chosen
    int refused = 0; // rows that cannot be stored
    QStringList report; // one line per refused or skipped row
};

// Called on the calling (window) thread about every 30 ms while the rows go in,
// with the rows stored so far, and once more when all are in, before the
// commit; between the calls the events run. False cancels the import (nothing
// is stored).
using ImportProgress = std::function<bool(int done, int total)>;

// Stores the rows that can be stored, in one transaction on a connection of
// its own on a worker thread, so the window keeps answering. Duplicates of
// stored customers are left out when `skipDuplicates`, else stored as well; a
// good whose code is taken is always refused. A database error rolls
// everything back and is handled as in any save (RunWrite: another copy's
// clash runs the file again, a lost connection or a full disk is told).
ImportOutcome RunImport(TDataModule_main &main, ImportKind kind, const QList<PreparedRow> &rows, bool skipDuplicates,
                        const ImportProgress &progress = {});

// Makes the codebook entries the user chose to create, as the codebook editor
// stores a new one; each such choice then names its new entry. False (the
// choices left as they were) when an entry could not be written.
bool CreateChosenEntries(ImportKind kind, QList<UnknownValue> &choices);

// "Line 12: E-mail: too long (70 of 64 characters)" in the program's language.
QString ProblemText(const RowProblem &problem);
QString ReportLine(const PreparedRow &row);
