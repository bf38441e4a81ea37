// How many characters each text column of the database holds, read from the
// program's own schema (data/schema.sql), so the editors and the save never
// keep a second list of lengths. An edit takes its limit from here
// (lists/fieldlimits.h); a write that would still cut a text short is refused
// with a message that names the column (SqlExecutor).
#pragma once

#include "base/userrefusal.h"
#include "data/fbclient.h"

#include <QString>
#include <QVariantList>

// A write refused because a text is longer than its column: the message names
// the column; the window that saved stays open with its values.
class TextTooLong : public db::DbError, public UserRefusal {
public:
    TextTooLong(const QString &column, int length);
    QString refusalText() const override { return message(); }
};

// The characters the column holds (VARCHAR(n), CHAR(n)); 0 for a column that
// is not text or that the schema does not have.
int ColumnTextLength(const QString &table, const QString &column);

// For a failed INSERT or UPDATE: the first "TABLE.COLUMN" whose text parameter
// is longer than the column holds (empty when none is, or the statement is of
// another form). `length` receives the column's length.
QString OverlongColumn(const QString &sql, const QVariantList &params, int *length = nullptr);

// The message that refuses a text too long for its column (from the language file).
QString OverlongTextMessage(const QString &column, int length);
