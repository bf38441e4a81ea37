/*
 * Turns the raw bytes of a delimited text file into an ImportTable. The work has two stages:
 * SniffCsv() only guesses a format, which the caller may change, and ReadCsv() then decodes and
 * splits the bytes with the format it is given. ReadCsv() turns binary data away before decoding
 * and leaves the split between header and data to TableFromRows(). The functions keep no state
 * between calls, so the same bytes can be read again with another format.
 */
#include "import/csvfile.h"

#include "data/fbclient.h"


// Plain ASCII and empty input both pass the round trip and count as UTF-8.
TextEncoding SniffEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8Bom;
    // Valid UTF-8 comes back byte for byte; any invalid sequence does not.
    return QString::fromUtf8(bytes).toUtf8() == bytes ? TextEncoding::Utf8 : TextEncoding::Windows1250;
}

QString DecodeText(const QByteArray &bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf8: {
        // The mark is removed for both UTF-8 choices; otherwise it would stick to the first
        // heading when plain UTF-8 is chosen for a file that has one.
        const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        return QString::fromUtf8(body);
    }
    case TextEncoding::Windows1250:
        return db::win1250::decode(bytes.constData(), int(bytes.size()));
    }
    return {};
}

bool LooksBinary(const QByteArray &bytes)
{
    qsizetype controls = 0;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return true;
        if (c < 32 && c != '\t' && c != '\n' && c != '\r')
            ++controls;
    }
    // In 100 bytes, 5 control characters still pass (100 > 100 is false) and 6 do not. Empty input
    // passes too and is reported later as "Empty".
    return controls * 20 > bytes.size();
}

namespace {
// The number of fields of each of the first rows when split by `sep`.
QList<int> fieldCounts(const QString &text, QChar sep, int maxRows)
{
    QList<int> counts;
    int fields = 1;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size() && counts.size() < maxRows; ++i) {
        const QChar c = text.at(i);
        // A doubled quote flips the state twice and so leaves it as it was; counting needs no look
        // ahead.
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == sep) {
            ++fields;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            if (any)
                counts << fields;
            fields = 1;
            any = false;
            continue;
        }
        any = true;
    }
    if (any && counts.size() < maxRows)
        counts << fields;
    return counts;
}
} // namespace

// Agreement outweighs width: 20 agreeing rows of 3 fields score 20003, 19 rows of 9 fields 19009.
// Only a higher score replaces the best, which keeps the order of the list on a tie.
QChar SniffSeparator(const QString &text)
{
    QChar best = u';';
    int bestScore = 0;
    for (QChar sep : {QChar(u';'), QChar(u'\t'), QChar(u',')}) {
        const QList<int> counts = fieldCounts(text, sep, 20);
        if (counts.isEmpty() || counts.first() < 2)
            continue;
        // Rows that agree with the header count; a separator that splits the
        // header and most rows alike wins.
        int agree = 0;
        for (int n : counts)
            if (n == counts.first())
                ++agree;
        const int score = agree * 1000 + counts.first();
        if (score > bestScore) {
            bestScore = score;
            best = sep;
        }
    }
    return best;
}

CsvFormat SniffCsv(const QByteArray &bytes)
{
    CsvFormat f;
    f.encoding = SniffEncoding(bytes);
    // The encoding is judged on all the bytes, the separator on the first 64 KB, which bounds the
    // decoding.
    f.separator = SniffSeparator(DecodeText(bytes.left(64 * 1024), f.encoding));
    return f;
}

QList<QStringList> ParseCsv(const QString &text, QChar separator, QList<int> *lines)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false; // something (even "") was read into the row
    int line = 1;
    int rowLine = 1;
    const qsizetype n = text.size();
    auto endRow = [&] {
        // A blank line has neither a field nor a started one and is dropped, while a line holding
        // just "" is kept as a row with one empty field.
        if (fieldStarted || !row.isEmpty()) {
            row << field;
            rows << row;
            if (lines)
                *lines << rowLine;
        }
        row.clear();
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                    continue; // a quoted CRLF is kept as one line break
                field += c == u'\r' ? QChar(u'\n') : c;
            }
            continue;
        }
        // A quote opens a quoted field only at its beginning; in 5" pipe it is an ordinary
        // character.
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            fieldStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            // The row is closed before the line number moves on, so it is stored with the line it
            // began on.
            endRow();
            ++line;
            rowLine = line;
        } else {
            if (!fieldStarted && row.isEmpty() && field.isEmpty())
                rowLine = line;
            field += c;
            fieldStarted = true;
        }
    }
    // Takes in a last row that has no line end.
    endRow();
    return rows;
}

ImportTable ReadCsv(const QByteArray &bytes, const CsvFormat &format)
{
    ImportTable t;
    if (LooksBinary(bytes)) {
        t.problem = QStringLiteral("NotText");
        return t;
    }
    QList<int> lines;
    QList<QStringList> rows = ParseCsv(DecodeText(bytes, format.encoding), format.separator, &lines);
    return TableFromRows(std::move(rows), std::move(lines));
}

ImportTable TableFromRows(QList<QStringList> rows, QList<int> lines)
{
    ImportTable t;
    if (rows.isEmpty()) {
        t.problem = QStringLiteral("Empty");
        return t;
    }
    t.header = rows.takeFirst();
    for (QString &h : t.header)
        h = h.trimmed();
    // Drops the header's line so that lines[i] keeps belonging to rows[i].
    if (!lines.isEmpty())
        lines.removeFirst();
    t.rows = std::move(rows);
    t.lines = std::move(lines);
    return t;
}
