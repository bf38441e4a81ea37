// Reading the first sheet of an .xlsx workbook into a table: the workbook is a
// zip archive (libzip) of XML parts (QXmlStreamReader). Text cells come from
// the shared strings or inline, numbers as written without a needless ".0",
// cells formatted as dates as yyyy-mm-dd, booleans as 1/0.
#pragma once

#include "import/csvfile.h"

// `sheetName` (when given) receives the name of the sheet read. A file that is
// no workbook gives the problem "NotXlsx".
ImportTable ReadXlsx(const QByteArray &bytes, QString *sheetName = nullptr);

// "B12" -> column 1 (0-based); -1 for no column letters.
int XlsxColumn(const QString &cellRef);
