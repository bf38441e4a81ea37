// bug.log in the program folder: every unhandled error and every backup and restore.
#pragma once

#include <QDateTime>
#include <QString>

// Appends "dd.mm.yyyy h:mm:ss<TAB>text<CR><LF>" (the time left out at exact
// midnight), creating the file when missing. Returns false when it could not be written.
bool AppendLog(const QString &text);
// The line AppendLog writes for `text` at `at`, without the line end.
QString LogLine(const QDateTime &at, const QString &text);
