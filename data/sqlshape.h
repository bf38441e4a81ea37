// What a query's statement reads, found from its text: the table whose rows it
// lists (and their key), the other tables it looks at and how their rows lead
// to the listed ones, and its order. With it a list can be patched: the rows
// of the changed keys are fetched again by the same statement with one more
// condition, and put where the order says.
//
// Only the shapes the program's own statements use are recognised: a SELECT
// over one table (with or without an alias), joined tables reached by
// "<alias>.ID = <main alias>.<column>" (in ON or in an EXISTS sub-select),
// ORDER BY items that are plain columns (a text column may name a collation
// the program knows, see data/collation.h), and "SELECT FIRST n". Anything
// else makes a list that is fetched whole again when the tables it reads change.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct SqlShape {
    QString mainTable;
    // The main table's alias, or its name when it has none.
    QString mainAlias;
    // Counts, sums, groups or DISTINCT: the rows are not the main table's rows.
    bool aggregate = false;
    // Every table the statement reads, the main table included.
    QSet<QString> tables;
    // A secondary table whose row with a given ID concerns the main rows whose
    // `column` (of the main table) holds that ID.
    struct Relation {
        QString table;
        QString column;
        QString alias; // the related table's alias in the statement (its name without one)
    };
    QList<Relation> relations;
    // Secondary tables with no such relation: a change in them refetches everything.
    QStringList unrelated;
    // ORDER BY as result column names (upper case); `orderKnown` is false when
    // an item is not a plain column or names a collation the program does not know.
    struct OrderItem {
        QString column;
        int ordinal = 0; // 1-based column number for "ORDER BY 2"
        bool descending = false;
        QString collation; // "PXW_CSY" for "ORDER BY A.NAZEV COLLATE PXW_CSY"; empty: none
    };
    QList<OrderItem> order;
    bool orderKnown = true;
    // "SELECT FIRST n": only the first n rows of the order are listed; 0: all.
    int first = 0;

    bool patchable() const { return !mainTable.isEmpty() && !aggregate; }
    // "<alias>.ID" (or "ID" for a statement without alias).
    QString keyExpression() const;
    // The statement with the condition ANDed to its WHERE (or given one), and
    // without its FIRST n: it fetches the rows of a few keys for a patch.
    QString withCondition(const QString &condition) const;

    QString sql;
    int whereStart = -1; // offset of the text after the top-level WHERE
    int whereEnd = -1;   // offset where the WHERE's condition ends
    int tailStart = -1;  // offset of GROUP BY / HAVING / ORDER BY / the end
    int firstStart = -1; // the text "FIRST n" after SELECT
    int firstEnd = -1;
};

SqlShape AnalyzeSql(const QString &sql);
