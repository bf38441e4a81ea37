// An edit bound to the database column it is stored in: its length limit is
// the column's (data/columnlimits.h), so no editor keeps a number of its own
// that could differ from the table.
#pragma once

#include <QString>

class QLineEdit;

// Sets the edit's maximum length to the column's and remembers the column
// ("TABLE.COLUMN" in the property kolvexColumn, which tests read).
void LimitToColumn(QLineEdit *edit, const QString &table, const QString &column);
// The characters the edit accepts (its own limit, or the one the check of
// typed text keeps for it).
int FieldTextLimit(const QLineEdit *edit);
