// The goods a label sheet is printed for, read in the order the goods list
// shows them, and new codes for goods that have none.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SqlExecutor;

struct LabelGood {
    int id = 0;
    QString name;
    QString code; // KOD1, trimmed
};

// The goods with these IDs, in the order given; IDs no longer in the table
// are skipped, an ID given twice is read once.
QList<LabelGood> ReadLabelGoods(SqlExecutor &sql, const QList<int> &ids);

// `count` new codes that no good holds: numbers after the highest of the
// shop's own numeric codes (all digits, shorter than 8 digits, so a maker's
// EAN or UPC code does not count as one of the shop's numbers), as many
// digits as that code has (leading zeros kept), skipping numbers already
// taken in any spelling ("043" takes 43). 1, 2, 3, … when the shop has none.
QStringList NextFreeCodes(const QStringList &takenCodes, int count);

// Gives each of these goods that has no code (KOD1 empty) the next free code,
// as NextFreeCodes picks them from every code in the table (KOD1 and KOD2).
// A good that got a code meanwhile keeps it. Runs in the caller's
// transaction; does not commit. Returns the goods and the codes given.
QList<LabelGood> GiveCodes(SqlExecutor &sql, const QList<LabelGood> &goods);
