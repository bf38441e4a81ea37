/*
 * Turns the bytes of an .xlsx workbook into an ImportTable. ReadXlsx opens the zip in memory,
 * follows the workbook's relationships to the first sheet and then walks that sheet's XML once,
 * cell by cell. Cells point by index into the shared strings and the style list, so both are
 * loaded before the walk. The collected rows go to TableFromRows together with their sheet row
 * numbers.
 */
#include "import/xlsxfile.h"

#include <QDate>
#include <QHash>
#include <QXmlStreamReader>
#include <zip.h>

namespace {
class Archive {
public:
    explicit Archive(const QByteArray &bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer. It reads the caller's bytes in place, so they
        // must outlive the Archive.
        zip_source_t *src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (src) {
            m_zip = zip_open_from_source(src, ZIP_RDONLY, &error);
            // An opened archive owns its source; the source is freed here only when opening
            // failed.
            if (!m_zip)
                zip_source_free(src);
        }
        zip_error_fini(&error);
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool ok() const { return m_zip != nullptr; }
    // The part's bytes; empty when the archive has no such part.
    QByteArray part(const QString &name) const
    {
        if (!m_zip)
            return {};
        zip_stat_t st;
        const QByteArray n = name.toUtf8();
        // The size must be known to allocate the buffer. A part above 512 MiB is treated as if it
        // were absent.
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > 512u * 1024 * 1024)
            return {};
        zip_file_t *f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            return {};
        QByteArray out(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        if (got < 0)
            return {};
        out.truncate(qsizetype(got));
        return out;
    }

private:
    zip_t *m_zip = nullptr;
};

// The text of the element the reader stands on, with the text of its runs.
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    const QStringView end = xml.name();
    // A copy, because the view from name() belongs to the reader and does not outlast its next
    // step.
    const QString endName = end.toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isStartElement() && (xml.name() == u"rPh" || xml.name() == u"phoneticPr"))
            xml.skipCurrentElement();
        else if (xml.isEndElement() && xml.name() == endName)
            break;
    }
    return text;
}

QStringList sharedStrings(const QByteArray &bytes)
{
    QStringList out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // An empty item adds an empty string too, so that positions keep matching the indexes used
        // by the cells.
        if (xml.isStartElement() && xml.name() == u"si")
            out << elementText(xml);
    }
    return out;
}

// Built-in ids are decided by number, custom ones by their code: "dd.mm.yyyy" matches at its first
// d, while "[Red]0.00" does not, its d being inside brackets. An m alone does not count.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    if (code.isEmpty())
        return false;
    // A format code with day, month or year letters outside quotes and brackets.
    bool quoted = false, bracket = false;
    for (QChar c : code) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'[')
            bracket = true;
        else if (c == u']')
            bracket = false;
        else if (!quoted && !bracket && (c == u'd' || c == u'y' || c == u'D' || c == u'Y'))
            return true;
    }
    return false;
}

// For each cell style (the "s" of a cell), whether it shows a date.
QList<bool> dateStyles(const QByteArray &bytes)
{
    QHash<int, QString> codes;
    QList<bool> out;
    QXmlStreamReader xml(bytes);
    bool inXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt")
                codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(), xml.attributes().value(QLatin1String("formatCode")).toString());
            else if (xml.name() == u"cellXfs")
                inXfs = true;
            else if (inXfs && xml.name() == u"xf") {
                // Formats are declared ahead of cellXfs, so the code is already known here. Style
                // records outside cellXfs are passed over, since a cell's "s" counts only those
                // inside.
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                out << isDateFormat(id, codes.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inXfs = false;
        }
    }
    return out;
}

QString numberText(const QString &v, bool date)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v;
    // Day 45292 gives 2024-01-01, and 45292.75 the same, the time being dropped. The upper bound
    // keeps the date within year 9999; values below 1 are shown as plain numbers.
    if (date && d >= 1 && d < 2958466)
        return QDate(1899, 12, 30).addDays(qint64(d)).toString(QStringLiteral("yyyy-MM-dd"));
    if (d == double(qint64(d)) && std::abs(d) < 1e15)
        return QString::number(qint64(d));
    // Fifteen digits hide binary rounding: 0.30000000000000004 becomes "0.3".
    return QString::number(d, 'g', 15);
}

// The path of the workbook's first sheet.
QString firstSheet(const Archive &zip, QString *name)
{
    QString rid;
    {
        QXmlStreamReader xml(zip.part(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                if (name)
                    *name = xml.attributes().value(QLatin1String("name")).toString();
                // The relationship id carries a namespace prefix, so it is matched by its local
                // name.
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == u"id")
                        rid = a.value().toString();
                break;
            }
        }
    }
    QXmlStreamReader xml(zip.part(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship" && xml.attributes().value(QLatin1String("Id")) == rid) {
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            // A target with a leading slash counts from the archive's root, others from xl/:
            // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            if (target.startsWith(u'/'))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    // The customary path, tried when no relationship matches; if it is absent too, ReadXlsx
    // reports the problem.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}
} // namespace

// Letters are digits 1 to 26 in base 26. For "AB7", A gives 1, B gives 1 * 26 + 2 = 28, and the
// result is 27. More than three letters also give -1.
int XlsxColumn(const QString &cellRef)
{
    int col = 0;
    int letters = 0;
    for (QChar c : cellRef) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        col = col * 26 + (u - u'A' + 1);
        ++letters;
    }
    return letters == 0 || letters > 3 ? -1 : col - 1;
}

ImportTable ReadXlsx(const QByteArray &bytes, QString *sheetName)
{
    ImportTable t;
    Archive zip(bytes);
    const QString sheetPath = zip.ok() ? firstSheet(zip, sheetName) : QString();
    const QByteArray sheet = zip.ok() ? zip.part(sheetPath) : QByteArray();
    if (sheet.isEmpty()) {
        t.problem = QStringLiteral("NotXlsx");
        return t;
    }
    // A workbook may lack either part; the lists are then empty and lookups give an empty text or
    // "no date".
    const QStringList strings = sharedStrings(zip.part(QStringLiteral("xl/sharedStrings.xml")));
    const QList<bool> dates = dateStyles(zip.part(QStringLiteral("xl/styles.xml")));

    QList<QStringList> rows;
    QList<int> lines;
    QXmlStreamReader xml(sheet);
    QStringList row;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row") {
            row.clear();
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            // A row without a number follows the one before it. Numbers of skipped blank rows stay
            // visible in lines, which runs parallel to rows.
            rowNumber = r > 0 ? r : rowNumber + 1;
        } else if (xml.isEndElement() && xml.name() == u"row") {
            while (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
            if (!row.isEmpty()) {
                rows << row;
                lines << rowNumber;
            }
        } else if (xml.isStartElement() && xml.name() == u"c") {
            const QXmlStreamAttributes a = xml.attributes();
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            int col = XlsxColumn(a.value(QLatin1String("r")).toString());
            // A cell without a reference goes right after the last one filled.
            if (col < 0)
                col = int(row.size());
            QString value, inlineText;
            bool hasInline = false;
            // Consumes everything up to the cell's end tag, so the outer loop does not meet the
            // cell's children. Formula elements are ignored and their stored result in "v" is
            // used.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == u"is") {
                    inlineText = elementText(xml);
                    hasInline = true;
                } else if (xml.isEndElement() && xml.name() == u"c") {
                    break;
                }
            }
            QString cell;
            if (type == u"s")
                cell = strings.value(value.toInt());
            else if (type == u"inlineStr" || hasInline)
                cell = inlineText;
            else if (type == u"str" || type == u"e")
                cell = value;
            else if (type == u"b")
                cell = value == u"1" ? QStringLiteral("1") : QStringLiteral("0");
            else
                cell = value.isEmpty() ? QString() : numberText(value, dates.value(style));
            // 16383 is column XFD, the last one of a sheet. Checking before the padding keeps a
            // reference such as "ZZZ1" (18277) from widening the row.
            if (col > 16383)
                continue;
            while (row.size() <= col)
                row << QString();
            row[col] = cell;
        }
    }
    // Rows read before an XML error are kept; the problem is reported only when there are none.
    if (xml.hasError() && rows.isEmpty()) {
        t.problem = QStringLiteral("NotXlsx");
        return t;
    }
    return TableFromRows(std::move(rows), std::move(lines));
}
