/*
 * Finds the text column that a value of an INSERT or UPDATE would overflow, and builds the message
 * that names it. The column lengths come from the required schema, kept in one table under
 * "TABLE.COLUMN". The statement is taken apart into one entry for each parameter marker, so that
 * an entry and the parameter at the same index belong together. Each text parameter is then
 * measured against the length of its column, and the first that is too long is reported.
 */
#include "data/columnlimits.h"

#include "base/language.h"
#include "data/fbclient.h"
#include "data/schemacheck.h"

#include <ibase.h>

#include <QHash>
#include <QRegularExpression>

namespace {

// "TABLE.COLUMN" -> characters, built once from the schema.
const QHash<QString, int> &lengths()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> out;
        // Anchored at the start only, so whatever follows the length is ignored: "VARCHAR(40) NOT
        // NULL" gives 40. A type that does not match gets no entry, and its lookup yields 0.
        static const QRegularExpression text(QStringLiteral("^\\s*(?:VAR)?CHAR(?:ACTER)?(?:\\s+VARYING)?\\s*\\(\\s*(\\d+)\\s*\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (const SchemaTable &t : RequiredSchema())
            for (const SchemaColumn &c : t.columns) {
                const QRegularExpressionMatch m = text.match(c.type);
                if (m.hasMatch())
                    out.insert(t.name + QLatin1Char('.') + c.name, m.captured(1).toInt());
            }
        return out;
    }();
    return table;
}

// The columns a parameter marker stands for, in the order of the markers
// (INSERT INTO T (A, B) VALUES (?, ?); UPDATE T SET A=?, B=? WHERE ...), as
// "TABLE.COLUMN"; empty entries for markers that are not a column's value.
QStringList parameterColumns(const QString &sql)
{
    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*VALUES\\s*\\((.*)\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The SET part is matched lazily, so it ends at the first WHERE. Markers after it get no
    // entry, which leaves the earlier indexes right because they come last.
    static const QRegularExpression update(QStringLiteral("^\\s*UPDATE\\s+(\\w+)\\s+SET\\s+(.*?)(\\s+WHERE\\s+(.*))?$"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    if (const QRegularExpressionMatch m = insert.match(sql); m.hasMatch()) {
        const QString table = m.captured(1).toUpper();
        const QStringList cols = m.captured(2).split(QLatin1Char(','));
        const QStringList vals = m.captured(3).split(QLatin1Char(','));
        for (qsizetype i = 0; i < vals.size(); ++i) {
            // Every marker adds an entry, even inside an expression, or the later ones would
            // shift: for columns A, B and values ?, UPPER(?) the result is "T.A" and an empty
            // entry.
            const int marks = int(vals[i].count(QLatin1Char('?')));
            for (int k = 0; k < marks; ++k)
                out << (marks == 1 && vals[i].trimmed() == QLatin1String("?") && i < cols.size()
                            ? table + QLatin1Char('.') + cols[i].trimmed().toUpper()
                            : QString());
        }
        return out;
    }
    if (const QRegularExpressionMatch m = update.match(sql); m.hasMatch()) {
        const QString table = m.captured(1).toUpper();
        for (const QString &set : m.captured(2).split(QLatin1Char(','))) {
            const qsizetype eq = set.indexOf(QLatin1Char('='));
            const int marks = int(set.count(QLatin1Char('?')));
            // Only a bare marker is the column's own value: A=? names the column, N=N+? gives an
            // empty entry.
            const bool plain = eq > 0 && set.mid(eq + 1).trimmed() == QLatin1String("?");
            for (int k = 0; k < marks; ++k)
                out << (plain ? table + QLatin1Char('.') + set.left(eq).trimmed().toUpper() : QString());
        }
        return out;
    }
    return out;
}

} // namespace

int ColumnTextLength(const QString &table, const QString &column)
{
    // The schema's names are stored as spelled there, so the lookup relies on them being upper
    // case.
    return lengths().value(table.toUpper() + QLatin1Char('.') + column.toUpper(), 0);
}

QString OverlongColumn(const QString &sql, const QVariantList &params, int *length)
{
    const QStringList cols = parameterColumns(sql);
    for (qsizetype i = 0; i < cols.size() && i < params.size(); ++i) {
        if (cols[i].isEmpty() || params[i].typeId() != QMetaType::QString)
            continue;
        const int limit = lengths().value(cols[i], 0);
        // A text of exactly the limit passes; a limit of 0 means the length is unknown and nothing
        // is reported.
        if (limit > 0 && db::win1250::normalized(params[i].toString()).size() > limit) {
            if (length)
                *length = limit;
            return cols[i];
        }
    }
    return QString();
}

TextTooLong::TextTooLong(const QString &column, int length)
    : db::DbError(OverlongTextMessage(column, length), {isc_string_truncation})
{
}

QString OverlongTextMessage(const QString &column, int length)
{
    QString text = Tr(QStringLiteral("DataSafety"), QStringLiteral("STR_TEXT_TOO_LONG"),
                      QStringLiteral("Text pole %s je delší, než databáze uloží (nejvýše %d znaků). Nic nebylo zapsáno."));
    text.replace(text.indexOf(QLatin1String("%s")), 2, column);
    // Searched only after the column name is in, since that insertion moves the position. A text
    // without the number marker is left without the number.
    const qsizetype d = text.indexOf(QLatin1String("%d"));
    if (d >= 0)
        text.replace(d, 2, QString::number(length));
    return text;
}
