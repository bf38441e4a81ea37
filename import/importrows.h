// The rows of a file as they will be stored: each mapped value checked against
// its column (width, Windows-1250, number, date, type or state known), the
// figures a new customer or good gets filled in, duplicates of stored rows and
// of earlier rows of the file found. No window and no database: what the
// database holds comes in as an ImportContext.
#pragma once

#include "import/csvfile.h"
#include "import/importfields.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariantList>

// What the checks need to know of the database.
struct ImportContext {
    QStringList types;          // the kind's type names, ID 1, 2, …
    QList<int> typeDiscounts;   // customers: the default discount of each type
    QStringList states;         // goods states, ID 1, 2, …
    QSet<QString> goodsCodes;   // KOD1 of stored goods (DuplicateKey)
    QSet<QString> customerIcos; // ICO of stored customers
    QSet<QString> customerNameBirth; // JMENO + tab + RODNE_CIS of stored customers
    QDateTime now;              // the date a new good's inspections count from
    // Values the codebooks do not know, as the user resolved them: the value
    // (trimmed, lower case) → the entry it stands for.
    QHash<QString, int> typeChoices, stateChoices;
};

// A type or state a file names that its codebook does not know, and what the
// user chose for it: `entry` 0 leaves its rows refused, kCreateEntry makes a
// new codebook entry of that name, else the number of the existing entry it
// stands for.
struct UnknownValue {
    FieldValue kind = FieldValue::Type; // Type or State
    QString value;                      // as the file first spells it
    int rows = 0;                       // rows that name it
    int entry = 0;
    static constexpr int kCreateEntry = -1;
};


// Why a row cannot be stored: a language key of section [Import] and the
// field (language key, empty for the whole row) and value it concerns.
struct RowProblem {
    QString reason; // TooLong, NotWin1250, NotNumber, NotDate, UnknownType, UnknownState, NoName, TooManyColumns, Duplicate
    QString field;  // the field's language key
    QString value;
};

struct PreparedRow {
    int line = 0;           // the file's line
    QStringList columns;    // the table's columns of `values`
    QVariantList values;    // as they will be stored (ID not yet given)
    QList<RowProblem> problems;
    bool duplicate = false; // the only problem is a duplicate (skippable)
    bool ok() const { return problems.isEmpty(); }
};

// The key of a customer or good for the duplicate checks.
QString DuplicateKey(const QString &text);

PreparedRow PrepareRow(ImportKind kind, const QStringList &cells, int columnCount, int line,
                       const ImportMapping &mapping, const ImportContext &context);
// Every row of the table; duplicates among the file's own rows are found too
// (the later row is the duplicate).
QList<PreparedRow> PrepareRows(ImportKind kind, const ImportTable &table, const ImportMapping &mapping,
                               const ImportContext &context, int limit = -1);

// The distinct unknown types and states of the rows, in the order they first come.
QList<UnknownValue> UnknownValues(const QList<PreparedRow> &rows);
// The context with the choices made: a value to be created counts as the
// codebook's next entry (the number the codebook editor gives it), a value
// mapped stands for its entry.
ImportContext WithChoices(const ImportContext &context, const QList<UnknownValue> &choices);
