// Export of a list grid to a file: the rows the grid lists and its visible
// columns (marker columns left out), as a word-processor document (OpenDocument
// text, opened by MS Word and LibreOffice), a spreadsheet (.xlsx), an HTML page,
// comma-separated values or XML.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QTableView;
class QWidget;

enum class ExportFormat { Word, Excel, Html, Csv, Xml };

struct ExportCell {
    QString text;                 // as the grid shows it
    std::optional<double> number; // numeric cells also as a number (spreadsheets)
};

struct ExportTable {
    QString title;
    QStringList fields;           // column names (the query's fields)
    QStringList headers;          // column titles
    QList<QList<ExportCell>> rows;
};

// The listed rows and the visible, non-marker columns of a grid, in the order
// the user sees them.
ExportTable TableFromGrid(const QTableView &grid, const QString &title);

// Writes the table to `fileName` (replacing it). False with a reason when the
// file could not be written.
bool WriteExport(const ExportTable &table, ExportFormat format, const QString &fileName, QString *error = nullptr);

// One line of comma-separated values: a field holding a comma, a quote, a line
// break or leading/trailing blanks is put in quotes with its quotes doubled.
QString CsvLine(const QStringList &fields);

// The choices of the save dialog.
struct ExportFilter {
    ExportFormat format;
    QString filter;   // "MS Word (*.odt)"
    QString suffix;   // "odt"
};
const QList<ExportFilter> &ExportFilters();

// Where to write: chosen in the save dialog (default name "export"). Tests
// replace the chooser; nullopt when the user cancelled.
struct ExportTarget {
    QString fileName;
    ExportFormat format = ExportFormat::Word;
};
// The file and format to write: a known extension in the typed name chooses the
// format ("list.csv" is CSV whatever filter was chosen); otherwise the filter's
// format is written and its extension added.
ExportTarget ResolveExportTarget(const ExportTarget &chosen);
using ExportChooser = std::function<std::optional<ExportTarget>(QWidget *parent)>;
ExportChooser &ExportFileChooser();

// The texts the export command shows (from the list's language section).
struct ExportTexts {
    QString overwriteQuestion; // "%s" becomes the file name
    QString overwriteTitle;
    QString failed;            // followed by the reason
};

// The export command of a list: asks for the file, asks before replacing an
// existing one, writes. True when a file was written.
bool ExportGrid(QWidget *parent, const QTableView &grid, const QString &title, const ExportTexts &texts);
