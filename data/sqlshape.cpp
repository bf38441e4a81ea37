/*
 * Reads a SELECT with regular expressions instead of a parser and can write it out again with one
 * more condition. AnalyzeSql first has the text upper-cased, its literals blanked and its depth of
 * parentheses noted, so that clause keywords count only outside sub-selects and strings. The
 * clause offsets found that way are kept in the shape next to the statement, and withCondition
 * cuts the statement at them. A statement without a top-level SELECT and FROM, or without a table
 * name right after that FROM, comes back with an empty main table and so is not patchable.
 */
#include "data/sqlshape.h"
#include "data/collation.h"

#include <QRegularExpression>

namespace {

bool isKeyword(const QString &w)
{
    // These words may follow a table name where an alias could stand: in "FROM GOODS WHERE ID > 1"
    // the table pattern captures WHERE as the alias, and this set is what turns it down.
    static const QSet<QString> words = {
        QStringLiteral("WHERE"), QStringLiteral("JOIN"),   QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
        QStringLiteral("INNER"), QStringLiteral("OUTER"),  QStringLiteral("FULL"),  QStringLiteral("CROSS"),
        QStringLiteral("ON"),    QStringLiteral("ORDER"),  QStringLiteral("GROUP"), QStringLiteral("HAVING"),
        QStringLiteral("UNION"), QStringLiteral("ROWS"),   QStringLiteral("PLAN"),  QStringLiteral("FOR"),
        QStringLiteral("AS"),    QStringLiteral("NATURAL")};
    return words.contains(w);
}

// The text in upper case with string literals blanked, and each character's
// depth of parentheses.
struct Scan {
    QString text;
    std::vector<int> depth;
};

Scan scan(const QString &sql)
{
    Scan s;
    s.text = sql.toUpper();
    // One entry more than the statement has characters, so that the offset of its end also has a
    // depth, which is 0.
    s.depth.resize(size_t(sql.size()) + 1, 0);
    int d = 0;
    bool quoted = false;
    for (int i = 0; i < s.text.size(); ++i) {
        const QChar c = s.text[i];
        if (quoted) {
            // A doubled quote inside a literal closes it and opens it again at the next character,
            // so both halves are blanked without a special case.
            if (c == QLatin1Char('\''))
                quoted = false;
            // Overwritten, not cut out: the characters behind the literal must keep their offsets,
            // which are used on the statement itself.
            s.text[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('\'')) {
            quoted = true;
            s.text[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('(')) {
            ++d;
        } else if (c == QLatin1Char(')')) {
            --d;
        }
        // Both parentheses of a pair get the depth outside them: in "A(B)" the depths are 0, 0, 1,
        // 0.
        s.depth[size_t(i)] = (c == QLatin1Char('(')) ? d - 1 : d;
    }
    s.depth[size_t(sql.size())] = 0;
    return s;
}

// The offset of the first top-level occurrence of the words from `from`; -1 when none.
int topLevel(const Scan &s, const QString &words, int from = 0)
{
    // The words are a piece of a pattern, not plain text: callers pass "ORDER\\s+BY" to allow any
    // white space between the two.
    const QRegularExpression re(QStringLiteral("\\b") + words + QStringLiteral("\\b"));
    auto it = re.globalMatch(s.text, from);
    while (it.hasNext()) {
        const auto m = it.next();
        if (s.depth[size_t(m.capturedStart())] == 0)
            return int(m.capturedStart());
    }
    return -1;
}

} // namespace

QString SqlShape::keyExpression() const
{
    return mainAlias.compare(mainTable, Qt::CaseInsensitive) == 0 ? QStringLiteral("ID")
                                                                   : mainAlias + QStringLiteral(".ID");
}

QString SqlShape::withCondition(const QString &condition) const
{
    // The old condition gets its own parentheses, or an OR in it would let rows past the new one:
    // "WHERE A=1 OR B=2 ORDER BY ID" with "ID=3" becomes "WHERE (A=1 OR B=2) AND (ID=3) ORDER BY
    // ID".
    QString text;
    if (whereStart >= 0)
        text = sql.left(whereStart) + QStringLiteral(" (") + sql.mid(whereStart, whereEnd - whereStart).trimmed()
            + QStringLiteral(") AND (") + condition + QStringLiteral(") ") + sql.mid(whereEnd);
    else
        text = sql.left(tailStart) + QStringLiteral(" WHERE ") + condition + QLatin1Char(' ') + sql.mid(tailStart);
    // The limit stays out: the condition already picks the few rows wanted
    // (the FIRST n comes before every offset used above).
    if (firstStart >= 0)
        text.replace(firstStart, firstEnd - firstStart, QString(firstEnd - firstStart, QLatin1Char(' ')));
    return text;
}

SqlShape AnalyzeSql(const QString &sql)
{
    SqlShape shape;
    shape.sql = sql;
    const Scan s = scan(sql);
    const int select = topLevel(s, QStringLiteral("SELECT"));
    const int from = topLevel(s, QStringLiteral("FROM"));
    if (select < 0 || from < 0)
        return shape;
    const int groupBy = topLevel(s, QStringLiteral("GROUP\\s+BY"), from);
    const int having = topLevel(s, QStringLiteral("HAVING"), from);
    const int orderBy = topLevel(s, QStringLiteral("ORDER\\s+BY"), from);
    const int where = topLevel(s, QStringLiteral("WHERE"), from);
    // The WHERE ends at whichever of these clauses comes first, or at the end of the statement
    // when there is none.
    int tail = int(sql.size());
    for (int p : {groupBy, having, orderBy})
        if (p >= 0)
            tail = std::min(tail, p);
    shape.tailStart = tail;
    if (where >= 0 && where < tail) {
        shape.whereStart = where + 5;
        shape.whereEnd = tail;
    }

    static const QRegularExpression firstRe(QStringLiteral("^SELECT\\s+FIRST\\s+([0-9]+)\\b"));
    // Matched on the text from SELECT on, so the offsets need `select` added. "SELECT FIRST 10 ID
    // FROM T" gives first 10, firstStart 6 and firstEnd 15.
    const auto fm = firstRe.match(s.text.mid(select));
    if (fm.hasMatch()) {
        shape.first = fm.captured(1).toInt();
        shape.firstStart = select + 6;
        shape.firstEnd = select + int(fm.capturedEnd(1));
    }
    const QString selectList = s.text.mid(select + 6, from - select - 6);
    static const QRegularExpression aggregateRe(QStringLiteral("\\b(COUNT|SUM|AVG|MIN|MAX|LIST)\\s*\\(|^\\s*DISTINCT\\b"));
    // A COUNT inside a sub-select of the select list also sets this; such a list is then fetched
    // whole.
    shape.aggregate = groupBy >= 0 || aggregateRe.match(selectList).hasMatch();

    // Tables, in the order they appear (sub-selects included).
    static const QRegularExpression tableRe(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+([A-Z_][A-Z0-9_$]*)(?:\\s+(?:AS\\s+)?([A-Z_][A-Z0-9_$]*))?"));
    struct Use {
        QString table, alias;
        int at;
    };
    QList<Use> uses;
    auto it = tableRe.globalMatch(s.text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString alias = m.captured(2);
        if (alias.isEmpty() || isKeyword(alias))
            alias = m.captured(1);
        uses.append({m.captured(1), alias, int(m.capturedStart())});
        shape.tables.insert(m.captured(1));
    }
    for (const Use &u : uses) {
        // Only the use that starts at the top-level FROM names the main table; those of joins and
        // sub-selects start elsewhere.
        if (u.at == from) {
            shape.mainTable = u.table;
            shape.mainAlias = u.alias;
        }
    }
    if (shape.mainTable.isEmpty())
        return shape;

    for (const Use &u : uses) {
        if (u.at == from || u.table == shape.mainTable)
            continue;
        // Escaped because a name may hold a $, which a pattern would take for the end of the text.
        const QString a = QRegularExpression::escape(shape.mainAlias), b = QRegularExpression::escape(u.alias);
        const QRegularExpression left(QStringLiteral("\\b%1\\.ID\\s*=\\s*%2\\.([A-Z_][A-Z0-9_$]*)").arg(b, a));
        // The same equation with its sides swapped. For "FROM CUSTOMERS A LEFT JOIN TYPE_CUSTOMER
        // B ON A.ID_TYP = B.ID" this one matches and gives the relation TYPE_CUSTOMER, "A.ID_TYP",
        // "B".
        const QRegularExpression right(QStringLiteral("\\b%2\\.([A-Z_][A-Z0-9_$]*)\\s*=\\s*%1\\.ID\\b").arg(b, a));
        QRegularExpressionMatch m = left.match(s.text);
        if (!m.hasMatch())
            m = right.match(s.text);
        if (m.hasMatch()) {
            const QString column = shape.mainAlias + QLatin1Char('.') + m.captured(1);
            // The same table reached twice through the same column is noted once, with the alias
            // of its first use; through another column it is a relation of its own.
            bool known = false;
            for (const auto &r : std::as_const(shape.relations))
                known = known || (r.table == u.table && r.column == column);
            if (!known)
                shape.relations.append({u.table, column, u.alias});
        } else if (!shape.unrelated.contains(u.table)) {
            // A table used twice can stand here and in the relations too, when only one of its
            // uses has the equation.
            shape.unrelated << u.table;
        }
    }

    if (orderBy >= 0) {
        static const QRegularExpression byRe(QStringLiteral("ORDER\\s+BY"));
        const auto m = byRe.match(s.text, orderBy);
        const QString items = s.text.mid(m.capturedEnd());
        static const QRegularExpression itemRe(
            QStringLiteral("^\\s*(?:([A-Z_][A-Z0-9_$]*)\\.)?([A-Z_][A-Z0-9_$]*|[0-9]+)"
                           "(?:\\s+COLLATE\\s+([A-Z_][A-Z0-9_$]*))?\\s*(ASC|ASCENDING|DESC|DESCENDING)?\\s*$"));
        // An expression with commas, such as COALESCE(A, B), falls into pieces that the item
        // pattern refuses, so it ends as an unknown order.
        for (const QString &item : items.split(QLatin1Char(','))) {
            const auto im = itemRe.match(item);
            if (!im.hasMatch()) {
                shape.orderKnown = false;
                // The items read so far stay in `order`, so it means something only while
                // orderKnown is true.
                break;
            }
            SqlShape::OrderItem o;
            bool number = false;
            // "ORDER BY 2" gives ordinal 2 and no column; for a name the conversion fails and
            // leaves ordinal 0. The qualifier is dropped: A.NAZEV becomes NAZEV.
            o.ordinal = im.captured(2).toInt(&number);
            if (!number)
                o.column = im.captured(2);
            o.collation = im.captured(3);
            o.descending = im.captured(4).startsWith(QStringLiteral("DESC"));
            if (!o.collation.isEmpty() && !KnownCollation(o.collation)) {
                shape.orderKnown = false;
                break;
            }
            shape.order.append(o);
        }
    }
    return shape;
}
