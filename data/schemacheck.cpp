/*
 * Compares the tables and columns a schema script declares with those in the database's own system
 * tables, and fills the gaps it can. The script text is stripped of comments, cut into CREATE
 * TABLE bodies and split into columns, giving the list that the adding and the reporting passes
 * both walk. Each of these passes reads the database's columns afresh, so the report has to run
 * after the adding to reflect what was added. Names are upper-cased on both sides, which lets
 * plain set look-ups match them.
 */
#include "data/schemacheck.h"

#include "base/applog.h"
#include "base/language.h"
#include "data/fbclient.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

QString withoutComments(const QString &script)
{
    QString s = script;
    static const QRegularExpression block(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(QStringLiteral("--[^\\n]*"));
    s.remove(block);
    s.remove(line);
    return s;
}

// Splits at commas outside parentheses.
QStringList topLevelParts(const QString &body)
{
    QStringList parts;
    int depth = 0;
    QString current;
    for (QChar c : body) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // Only a comma at depth 0 ends a part: "ID INTEGER, PRICE DECIMAL(10,2)" gives two parts,
        // as the comma in (10,2) is met at depth 1.
        if (c == QLatin1Char(',') && depth == 0) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part has no comma after it, so it is taken here; a blank tail is dropped.
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

} // namespace

QList<SchemaTable> ParseSchemaTables(const QString &script)
{
    QList<SchemaTable> tables;
    const QString s = withoutComments(script);
    static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+([A-Za-z0-9_$]+)\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    // The \b keeps a column whose name merely begins with such a word: "UNIQUE_NO INTEGER" is
    // still a column, since an underscore continues the word.
    static const QRegularExpression constraintStart(QStringLiteral("^(CONSTRAINT|PRIMARY|UNIQUE|FOREIGN|CHECK)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notNull(QStringLiteral("\\bNOT\\s+NULL\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression primary(QStringLiteral("\\bPRIMARY\\s+KEY\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unique(QStringLiteral("\\bUNIQUE\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    auto it = create.globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The body runs to the parenthesis that closes the one opened.
        qsizetype i = m.capturedEnd();
        int depth = 1;
        const qsizetype start = i;
        for (; i < s.size() && depth > 0; ++i) {
            if (s[i] == QLatin1Char('('))
                ++depth;
            else if (s[i] == QLatin1Char(')'))
                --depth;
        }
        // The script ended inside a table's body. That table is dropped and parsing stops, keeping
        // the tables read before it.
        if (depth != 0)
            break;
        SchemaTable table;
        table.name = m.captured(1).toUpper();
        QSet<QString> keyColumns;
        // The loop leaves i one past the closing parenthesis, so the body is i - 1 - start
        // characters long and excludes it.
        for (const QString &part : topLevelParts(s.mid(start, i - 1 - start))) {
            if (part.contains(constraintStart)) {
                // A table constraint: PRIMARY KEY (A, B) marks its columns as keys.
                if (part.contains(primary)) {
                    const qsizetype open = part.indexOf(QLatin1Char('('));
                    const qsizetype close = part.lastIndexOf(QLatin1Char(')'));
                    if (open >= 0 && close > open)
                        for (const QString &c : part.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
                            keyColumns << c.trimmed().toUpper();
                }
                continue;
            }
            // The name ends at the first blank and the rest is the type. A part without a blank
            // has no type and is skipped.
            const qsizetype gap = part.indexOf(blanks);
            if (gap <= 0)
                continue;
            SchemaColumn column;
            column.name = part.left(gap).toUpper();
            QString type = part.mid(gap).trimmed();
            // The key mark must be read before the next line removes the words it depends on.
            // "INTEGER DEFAULT 0 NOT NULL" gives key = true and the type "INTEGER DEFAULT 0".
            column.key = type.contains(notNull) || type.contains(primary);
            type.remove(notNull).remove(primary).remove(unique);
            column.type = type.simplified();
            table.columns << column;
        }
        // Done after all parts are read, because a PRIMARY KEY constraint may stand after the
        // columns it names.
        for (SchemaColumn &c : table.columns)
            if (keyColumns.contains(c.name))
                c.key = true;
        tables << table;
    }
    return tables;
}

const QList<SchemaTable> &RequiredSchema()
{
    // Parsed on the first call only; the static list outlives every caller, so returning a
    // reference is sound.
    static const QList<SchemaTable> tables = [] {
        QFile f(QStringLiteral(":/data/schema.sql"));
        if (!f.open(QIODevice::ReadOnly))
            return QList<SchemaTable>();
        return ParseSchemaTables(QString::fromUtf8(f.readAll()));
    }();
    return tables;
}

namespace {

// Table name -> its column names, as the database has them.
QHash<QString, QSet<QString>> presentColumns(db::Attachment &attachment)
{
    QHash<QString, QSet<QString>> present;
    db::Transaction t(attachment);
    t.start();
    {
        // Firebird pads system names with blanks, hence the TRIM. A null system flag counts as 0,
        // a user's own object. The inner block destroys the statement before the transaction
        // commits.
        db::Statement q(t, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        const db::RowSet rows = q.fetchAll();
        for (int r = 0; r < rows.rowCount(); ++r)
            present[rows.toString(r, 0).toUpper()].insert(rows.toString(r, 1).toUpper());
    }
    t.commit();
    return present;
}

} // namespace

void AddMissingColumns(db::Attachment &attachment, const QList<SchemaTable> &required, QStringList *added,
                       QStringList *refused)
{
    const QHash<QString, QSet<QString>> present = presentColumns(attachment);
    for (const SchemaTable &table : required) {
        const auto found = present.constFind(table.name);
        if (found == present.constEnd())
            continue; // a missing table is not made here: it is reported
        for (const SchemaColumn &column : table.columns) {
            // A missing key column is passed over here without an entry in `refused`;
            // MissingSchemaObjects reports it.
            if (found->contains(column.name) || column.key)
                continue;
            // Names and types come from the program's own script, never from a user.
            const QString ddl = QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table.name, column.name, column.type);
            const QString what = table.name + QLatin1Char('.') + column.name;
            // Caught per column, so one refusal doesn't stop the remaining columns. An error while
            // reading the present columns is outside this try and reaches the caller.
            try {
                attachment.executeImmediate(ddl);
                AppendLog(QStringLiteral("Database column added: ") + what);
                if (added)
                    *added << what;
            } catch (const db::DbError &e) {
                AppendLog(QStringLiteral("Database column could not be added: ") + what + QStringLiteral(": ") + e.message());
                if (refused)
                    *refused << what + QStringLiteral(": ") + e.message();
            }
        }
    }
}

QStringList MissingSchemaObjects(db::Attachment &attachment, const QList<SchemaTable> &required)
{
    QStringList missing;
    const QHash<QString, QSet<QString>> present = presentColumns(attachment);
    for (const SchemaTable &table : required) {
        const auto found = present.constFind(table.name);
        if (found == present.constEnd()) {
            // The table's name stands for all its columns, which are not listed one by one.
            missing << table.name;
            continue;
        }
        for (const SchemaColumn &column : table.columns)
            if (!found->contains(column.name))
                missing << table.name + QLatin1Char('.') + column.name;
    }
    return missing;
}

QStringList CheckSchema(db::Attachment &attachment, const QList<SchemaTable> &required)
{
    // The refusals need not be collected: a column that was not added is still absent when the
    // next call reads the database again.
    AddMissingColumns(attachment, required);
    return MissingSchemaObjects(attachment, required);
}

QString SchemaMissingMessage(const QStringList &missing)
{
    QString text = Tr(QStringLiteral("DataSafety"), QStringLiteral("STR_SCHEMA_MISSING"));
    // Used when the language file gives no text. Either text needs a %1, where the comma-separated
    // list goes.
    if (text.isEmpty())
        text = QStringLiteral("Databáze nemá vše, co tato verze programu potřebuje, a nelze to doplnit. Chybí: %1");
    return text.arg(missing.join(QStringLiteral(", ")));
}
