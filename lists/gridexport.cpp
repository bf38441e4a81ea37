/*
 * Turns what a table view shows into a file in one of five formats. ExportGrid drives it: the
 * chooser yields a name and format, ResolveExportTarget settles both, TableFromGrid copies the
 * visible columns into an ExportTable, and WriteExport hands that table to one writer. The writers
 * work from the copy alone and know nothing of the view. Each returns false on failure and fills
 * the optional error text, which ExportGrid shows to the user. The chooser is shared state that
 * can be replaced, so the command can run without its dialog.
 */
#include "lists/gridexport.h"

#include "base/dialogs.h"
#include "lists/listgrid.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>

// ------------------------------------------------------------- the table

ExportTable TableFromGrid(const QTableView &grid, const QString &title)
{
    ExportTable table;
    table.title = title;
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return table;
    const QHeaderView *header = grid.horizontalHeader();
    QList<int> cols;
    // Walks the header by visual position, so columns the user has dragged elsewhere come out in
    // the order seen on screen; the model itself needs the logical index.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || grid.isColumnHidden(logical))
            continue;
        // Marker columns show only an icon: nothing to write.
        if (model->rowCount() > 0 && model->index(0, logical).data(ListColumnsModel::MarkerRole).isValid())
            continue;
        // Without rows there is no cell to ask for the marker role, so an empty title stands in as
        // the sign of an icon column.
        if (model->rowCount() == 0 && model->headerData(logical, Qt::Horizontal).toString().isEmpty())
            continue;
        cols << logical;
        const QString field = model->headerData(logical, Qt::Horizontal, ListColumnsModel::FieldRole).toString();
        table.fields << (field.isEmpty() ? QStringLiteral("COLUMN%1").arg(logical + 1) : field);
        table.headers << model->headerData(logical, Qt::Horizontal).toString();
    }
    const int rows = model->rowCount();
    table.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QList<ExportCell> row;
        row.reserve(cols.size());
        for (int c : cols) {
            const QModelIndex idx = model->index(r, c);
            ExportCell cell;
            cell.text = idx.data(Qt::DisplayRole).toString();
            // The display text is kept for every cell, while number is set only when the edit
            // value has a numeric type; digits held in a string stay text, which keeps their
            // leading zeros in the Excel file.
            const QVariant raw = idx.data(Qt::EditRole);
            switch (raw.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Double:
            case QMetaType::Float:
                cell.number = raw.toDouble();
                break;
            default:
                break;
            }
            row << cell;
        }
        table.rows << row;
    }
    return table;
}

// ----------------------------------------------------------------- writers

namespace {

// Always returns false, so a writer can store the reason and leave in a single statement; error
// may be null.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool writeText(const QString &fileName, const QByteArray &bytes, QString *error)
{
    // QSaveFile collects the bytes in a temporary file and replaces the target at commit, so a
    // failed export leaves an existing file as it was. The result of write need not be tested,
    // because commit fails after a write error.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return fail(error, f.errorString());
    f.write(bytes);
    if (!f.commit())
        return fail(error, f.errorString());
    return true;
}

bool writeWord(const ExportTable &t, const QString &fileName, QString *error)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat titleFormat;
    titleFormat.setFontPointSize(14);
    titleFormat.setFontWeight(QFont::Bold);
    cursor.insertText(t.title, titleFormat);
    cursor.insertBlock();
    const int cols = std::max<int>(1, int(t.headers.size()));
    QTextTableFormat tf;
    tf.setHeaderRowCount(1);
    tf.setCellPadding(2);
    tf.setCellSpacing(0);
    tf.setBorder(0.5);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    // Row 0 holds the headers, hence the extra row here and r + 1 below; cells beyond the header
    // count are dropped, as the table has no column for them.
    QTextTable *table = cursor.insertTable(int(t.rows.size()) + 1, cols, tf);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int c = 0; c < t.headers.size(); ++c)
        table->cellAt(0, c).firstCursorPosition().insertText(t.headers[c], bold);
    for (int r = 0; r < t.rows.size(); ++r)
        for (int c = 0; c < t.rows[r].size() && c < cols; ++c)
            table->cellAt(r + 1, c).firstCursorPosition().insertText(t.rows[r][c].text);
    QTextDocumentWriter writer(fileName, QByteArrayLiteral("odf"));
    if (!writer.write(&doc))
        return fail(error, writer.device() ? writer.device()->errorString() : QString());
    return true;
}

// Excel refuses these characters in sheet names and allows 31 characters at most. "Goods: A/B"
// becomes "Goods AB", and a title with nothing left becomes "Export".
QString sheetName(const QString &title)
{
    QString name;
    for (QChar ch : title)
        if (!QStringLiteral("[]:*?/\\").contains(ch))
            name += ch;
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Export") : name;
}

bool writeExcel(const ExportTable &t, const QString &fileName, QString *error)
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        return fail(error, QStringLiteral("libxlsxwriter: workbook"));
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName(t.title).toUtf8().constData());
    // The library returns null for a name it still rejects; passing null lets it pick its default
    // name, so the export goes on.
    if (!ws)
        ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (int c = 0; c < t.headers.size(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), t.headers[c].toUtf8().constData(), bold);
        // Width in characters: the longest text or header plus 2, kept within 6 to 60. A longest
        // text of 10 gives 12, one of 2 gives 6, and one of 200 gives 60.
        int width = int(t.headers[c].size());
        for (const auto &row : t.rows)
            if (c < row.size())
                width = std::max(width, int(row[c].text.size()));
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(width + 2, 6, 60), nullptr);
    }
    worksheet_freeze_panes(ws, 1, 0);
    for (int r = 0; r < t.rows.size(); ++r) {
        const auto &row = t.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const lxw_row_t xr = lxw_row_t(r + 1);
            // Numbers go in as numbers so that the sheet can calculate with them; they take no
            // cell format, so the grid's own formatting is not carried over. Empty texts leave the
            // cell blank.
            if (row[c].number)
                worksheet_write_number(ws, xr, lxw_col_t(c), *row[c].number, nullptr);
            else if (!row[c].text.isEmpty())
                worksheet_write_string(ws, xr, lxw_col_t(c), row[c].text.toUtf8().constData(), nullptr);
        }
    }
    // The file is put together only at this point, so errors in creating it show up here. The call
    // also frees the workbook with its sheets and formats, even when it fails, so wb must not be
    // used afterwards.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        return fail(error, QString::fromUtf8(lxw_strerror(err)));
    return true;
}

// Title, headers and cell texts are all escaped, since they may hold markup characters. Cells with
// a number get class n, which the style sheet aligns right.
bool writeHtml(const ExportTable &t, const QString &fileName, QString *error)
{
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                           "<style>table{border-collapse:collapse}th,td{border:1px solid #999;padding:2px 6px}"
                           "th{background:#eee;text-align:left}td.n{text-align:right}</style>\n</head>\n<body>\n")
                .arg(t.title.toHtmlEscaped());
    html += QStringLiteral("<h1>%1</h1>\n<table>\n<thead>\n<tr>").arg(t.title.toHtmlEscaped());
    for (const QString &h : t.headers)
        html += QStringLiteral("<th>%1</th>").arg(h.toHtmlEscaped());
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const auto &row : t.rows) {
        html += QStringLiteral("<tr>");
        for (const ExportCell &c : row)
            html += (c.number ? QStringLiteral("<td class=\"n\">%1</td>") : QStringLiteral("<td>%1</td>"))
                        .arg(c.text.toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return writeText(fileName, html.toUtf8(), error);
}

bool writeCsv(const ExportTable &t, const QString &fileName, QString *error)
{
    // UTF-8 with a byte order mark, so that spreadsheets read the Czech letters right.
    QString text = QString(QChar(0xFEFF)) + CsvLine(t.headers) + QStringLiteral("\r\n");
    for (const auto &row : t.rows) {
        QStringList fields;
        for (const ExportCell &c : row)
            fields << c.text;
        text += CsvLine(fields) + QStringLiteral("\r\n");
    }
    return writeText(fileName, text.toUtf8(), error);
}

bool writeXml(const ExportTable &t, const QString &fileName, QString *error)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return fail(error, f.errorString());
    QXmlStreamWriter xml(&f);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("export"));
    xml.writeAttribute(QStringLiteral("title"), t.title);
    xml.writeStartElement(QStringLiteral("columns"));
    for (int c = 0; c < t.headers.size(); ++c) {
        xml.writeStartElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("name"), t.fields.value(c));
        xml.writeCharacters(t.headers[c]);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    for (const auto &row : t.rows) {
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < row.size(); ++c) {
            xml.writeStartElement(QStringLiteral("cell"));
            xml.writeAttribute(QStringLiteral("name"), t.fields.value(c));
            xml.writeCharacters(row[c].text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The order matters: after a stream error commit is not reached, and the destructor of
    // QSaveFile discards the temporary file, leaving the target untouched.
    if (xml.hasError() || !f.commit())
        return fail(error, f.errorString());
    return true;
}

} // namespace

QString CsvLine(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields) {
        // Whitespace at either end is quoted as well, so that readers which trim plain fields keep
        // it. Inner quotes are doubled: the field 5" pipe is written as "5"" pipe".
        const bool quote = f.contains(u',') || f.contains(u'"') || f.contains(u'\n') || f.contains(u'\r')
                           || (!f.isEmpty() && (f.front().isSpace() || f.back().isSpace()));
        if (quote)
            out << u'"' + QString(f).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        else
            out << f;
    }
    return out.join(u',');
}

bool WriteExport(const ExportTable &table, ExportFormat format, const QString &fileName, QString *error)
{
    switch (format) {
    case ExportFormat::Word:
        return writeWord(table, fileName, error);
    case ExportFormat::Excel:
        return writeExcel(table, fileName, error);
    case ExportFormat::Html:
        return writeHtml(table, fileName, error);
    case ExportFormat::Csv:
        return writeCsv(table, fileName, error);
    case ExportFormat::Xml:
        return writeXml(table, fileName, error);
    }
    return fail(error, QString());
}

// ------------------------------------------------------------- the command

const QList<ExportFilter> &ExportFilters()
{
    // One table serves the dialog's filters, its default suffix and ResolveExportTarget. The order
    // matters, as the first entry gives the dialog its starting suffix. Suffixes carry no dot.
    static const QList<ExportFilter> filters{
        {ExportFormat::Word, QStringLiteral("MS Word (*.odt)"), QStringLiteral("odt")},
        {ExportFormat::Excel, QStringLiteral("MS Excel (*.xlsx)"), QStringLiteral("xlsx")},
        {ExportFormat::Html, QStringLiteral("HTML (*.htm *.html)"), QStringLiteral("html")},
        {ExportFormat::Csv, QStringLiteral("CSV (*.csv *.txt)"), QStringLiteral("csv")},
        {ExportFormat::Xml, QStringLiteral("XML files (*.xml)"), QStringLiteral("xml")},
    };
    return filters;
}

// A known extension decides over the format picked: list.XML chosen as Csv is written as XML, its
// name unchanged. Any other extension is taken as part of the name, so list.v2 chosen as Csv
// becomes list.v2.csv.
ExportTarget ResolveExportTarget(const ExportTarget &chosen)
{
    static const QHash<QString, ExportFormat> known{
        {QStringLiteral("odt"), ExportFormat::Word}, {QStringLiteral("xlsx"), ExportFormat::Excel},
        {QStringLiteral("htm"), ExportFormat::Html}, {QStringLiteral("html"), ExportFormat::Html},
        {QStringLiteral("csv"), ExportFormat::Csv},  {QStringLiteral("txt"), ExportFormat::Csv},
        {QStringLiteral("xml"), ExportFormat::Xml}};
    ExportTarget target = chosen;
    const QString suffix = QFileInfo(target.fileName).suffix().toLower();
    const auto it = known.constFind(suffix);
    if (it != known.constEnd()) {
        target.format = *it;
        return target;
    }
    for (const ExportFilter &f : ExportFilters())
        if (f.format == target.format)
            target.fileName += u'.' + f.suffix;
    return target;
}

namespace {

std::optional<ExportTarget> chooseInDialog(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The command asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList names;
    for (const ExportFilter &f : ExportFilters())
        names << f.filter;
    dialog.setNameFilters(names);
    dialog.setDefaultSuffix(ExportFilters().first().suffix);
    dialog.selectFile(QStringLiteral("export"));
    // The dialog appends its default suffix to a name typed without one, so the suffix has to
    // follow the filter; otherwise such a file would get odt and ResolveExportTarget would turn it
    // into a Word export.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        for (const ExportFilter &f : ExportFilters())
            if (f.filter == filter)
                dialog.setDefaultSuffix(f.suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    ExportTarget target;
    target.fileName = dialog.selectedFiles().first();
    for (const ExportFilter &f : ExportFilters())
        if (f.filter == dialog.selectedNameFilter())
            target.format = f.format;
    return target;
}

} // namespace

// Returns a reference to the one stored chooser, so assigning to it swaps the dialog for every
// later export; an empty one makes ExportGrid return false at once.
ExportChooser &ExportFileChooser()
{
    static ExportChooser chooser = chooseInDialog;
    return chooser;
}

// True means a file was written. False covers a cancelled choice, a refused overwrite and a failed
// write; only the last shows an error, so callers need not report it again.
bool ExportGrid(QWidget *parent, const QTableView &grid, const QString &title, const ExportTexts &texts)
{
    const ExportChooser &choose = ExportFileChooser();
    const std::optional<ExportTarget> target = choose ? choose(parent) : std::nullopt;
    if (!target || target->fileName.isEmpty())
        return false;
    // Resolved before the check for an existing file, because an added extension changes which
    // file would be overwritten.
    const ExportTarget resolved = ResolveExportTarget(*target);
    const QString &fileName = resolved.fileName;
    if (QFileInfo::exists(fileName)) {
        QString question = texts.overwriteQuestion;
        question.replace(QStringLiteral("%s"), QDir::toNativeSeparators(fileName));
        if (!AskYesNo(question, texts.overwriteTitle))
            return false;
    }
    QString error;
    if (!WriteExport(TableFromGrid(grid, title), resolved.format, fileName, &error)) {
        ShowError(texts.failed + u'\n' + error);
        return false;
    }
    return true;
}
