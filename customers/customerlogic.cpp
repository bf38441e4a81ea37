/*
 * Builds the statements and bound values of the customers list and its charts, describes the grid
 * columns, checks shell addresses and works out the monthly figures. For the list, whereClause
 * turns the filter into conditions and appends their parameters, CustomersOrderBy maps the sort
 * field through kCustomerColumns, and CustomersListSql puts both into one SqlText. The statistics
 * read rentals through a SqlExecutor and add them up in MonthlyFigures. The sql and params of a
 * SqlText belong together, since the question marks are bound by position.
 */
#include "customers/customerlogic.h"
#include "base/localformat.h"

#include "base/settings.h"
#include "base/shared.h"
#include "data/query.h"

#include <QLocale>
#include <QRegularExpression>

// ------------------------------------------------------------ the list

namespace {

// The same row serves sorting and display: CustomersOrderBy reads field and text, CustomersColumns
// reads field and title.
struct CustomerColumnDef {
    const char *field;
    bool text;   // text fields sort in Czech order
    bool title;  // has a title
};

// In column order; keys as CustomersColumnKeys.
constexpr CustomerColumnDef kCustomerColumns[20] = {
    {"AKT_PUJC", false, false}, {"TYP", true, true}, {"JMENO", true, true}, {"FIRMA", true, true},
    {"ICO", true, true}, {"DIC", true, true}, {"FA_ULICE", true, true}, {"FA_CISLO", true, true},
    {"FA_MESTO", true, true}, {"FA_PSC", true, true}, {"RODNE_CIS", true, true}, {"CISLO_OP", true, true},
    {"TEL1", true, true}, {"TEL2", true, true}, {"TEL3", true, true}, {"EMAIL", true, true},
    {"WEB", true, true}, {"POCET_PRONAJMU", false, true}, {"VYDELANO", false, true}, {"SLEVA", false, true},
};

// Trimming lets the default sort field, which carries a trailing space, match its entry. The
// result points into the constant table, so nobody frees it; an unknown or empty field gives
// nullptr.
const CustomerColumnDef *customerColumn(const QString &field)
{
    const QString f = field.trimmed();
    for (const CustomerColumnDef &c : kCustomerColumns)
        if (f.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Step 1 to 4 of the list's filter, after "FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ...".
QString whereClause(const CustomerFilter &f, QVariantList &params)
{
    QString where = QStringLiteral(" WHERE A.ID>0");
    // Ticked boxes add nothing; an unticked one excludes its type. With typ[2] false, k + 1 is 3
    // and the clause gains " AND A.ID_TYP<>3".
    for (size_t k = 0; k < f.typ.size(); ++k)
        if (!f.typ[k])
            where += QStringLiteral(" AND A.ID_TYP<>%1").arg(k + 1);
    if (f.aktVypujceno)
        where += QStringLiteral(" AND A.AKT_PUJC>0");
    const QString key = SearchKey(f.search);
    if (!key.isEmpty()) {
        // The database upper-cases Czech letters of WIN1250 texts as the locale
        // does; POSITION takes the text literally (no wildcards).
        where += QStringLiteral(" AND (POSITION(? IN UPPER(A.JMENO))>0 OR POSITION(? IN UPPER(A.FIRMA))>0)");
        params << key << key;
    }
    return where;
}

// In SQL, joining a NULL with || gives NULL, so COALESCE keeps the text of a customer who has only
// a name or only a company; TRIM then drops the blank left at one end.
const QString kFullName = QStringLiteral("TRIM(COALESCE(A.JMENO,'')||' '||COALESCE(A.FIRMA,'')) AS FULLNAME");

} // namespace

QString SearchKey(const QString &text)
{
    return QLocale().toUpper(text.trimmed());
}

// sortField itself is not written into the statement, only the matching name from
// kCustomerColumns. Descending "jmeno" gives " ORDER BY A.JMENO COLLATE PXW_CSY DESC, A.ID".
QString CustomersOrderBy(const QString &sortField, bool descending)
{
    const CustomerColumnDef *c = customerColumn(sortField);
    if (!c)
        c = customerColumn(CustomersDefaultSort);
    const QString alias = QLatin1String(c->field) == QLatin1String("TYP") ? QStringLiteral("B.") : QStringLiteral("A.");
    QString expr = alias + QLatin1String(c->field);
    if (c->text)
        expr += QStringLiteral(" COLLATE PXW_CSY");
    if (descending)
        expr += QStringLiteral(" DESC");
    // The ID breaks ties, so customers with equal values keep one fixed order between reads.
    return QStringLiteral(" ORDER BY ") + expr + QStringLiteral(", A.ID");
}

SqlText CustomersListSql(const CustomerFilter &filter, const QString &sortField, bool descending)
{
    SqlText s;
    s.sql = QStringLiteral("SELECT A.*, B.TYP, B.BARVA, ") + kFullName
            + QStringLiteral(" FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID") + whereClause(filter, s.params)
            + CustomersOrderBy(sortField, descending);
    return s;
}

SqlText CustomersChartSql(const CustomerFilter &filter, bool allCustomers, const QString &valueField)
{
    // valueField only chooses between two fixed names; anything but VYDELANO ranks by
    // POCET_PRONAJMU.
    const QString value = valueField.compare(QLatin1String("VYDELANO"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("VYDELANO") : QStringLiteral("POCET_PRONAJMU");
    SqlText s;
    // A chart shows one page of ten bars.
    // With the key, a commit patches the ten rows instead of sorting every customer again.
    s.sql = QStringLiteral("SELECT FIRST 10 ") + kFullName + QStringLiteral(", A.JMENO, A.FIRMA, A.") + value
            + QStringLiteral(", A.ID FROM CUSTOMERS A");
    if (allCustomers)
        s.sql += QStringLiteral(" WHERE A.ID>0");
    else
        s.sql += QStringLiteral(" JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID") + whereClause(filter, s.params);
    s.sql += QStringLiteral(" ORDER BY A.") + value + QStringLiteral(" DESC, A.ID");
    return s;
}

QList<ListColumn> CustomersColumns()
{
    QList<ListColumn> cols;
    // The two arrays are matched by index, so a column inserted in one must be inserted at the
    // same place in the other.
    for (size_t i = 0; i < CustomersColumnKeys.size(); ++i) {
        const CustomerColumnDef &d = kCustomerColumns[i];
        ListColumn c;
        c.field = QLatin1String(d.field);
        c.key = QLatin1String(CustomersColumnKeys[i]);
        c.titleKey = d.title ? c.key : QString();
        if (i == 0) {
            c.marker = true;
            c.width = 24;
        }
        if (c.field == QLatin1String("VYDELANO")) {
            c.format = MoneyText;
            c.alignment = Qt::AlignRight;
        }
        cols << c;
    }
    return cols;
}

QList<ListColumn> RentsColumns()
{
    // Must follow the order of RentsColumnKeys, as the loop below pairs them by index: 16 names
    // here, 15 from the Z1 to Z15 loop and 3 after it make 34.
    QStringList fields{QStringLiteral("EVID_CISLO"), QStringLiteral("CIS_FAKT"), QStringLiteral("PUJC_OD"),
                       QStringLiteral("PUJC_DO"), QStringLiteral("CENA_CELK"), QStringLiteral("ZALOHA_CELK"),
                       QStringLiteral("SLEVA"), QStringLiteral("ZAS_JMENO"), QStringLiteral("ZAK_JMENO"),
                       QStringLiteral("ZAK_FIRMA"), QStringLiteral("ZAK_ICO"), QStringLiteral("ZAK_DIC"),
                       QStringLiteral("JMENO"), QStringLiteral("FIRMA"), QStringLiteral("ICO"), QStringLiteral("DIC")};
    for (int n = 1; n <= 15; ++n)
        fields << QStringLiteral("Z%1_NAZEV").arg(n);
    fields << QStringLiteral("JMENO_VYSTAV") << QStringLiteral("JMENO_EDIT") << QStringLiteral("ODESLANO");
    QList<ListColumn> cols;
    for (size_t i = 0; i < RentsColumnKeys.size(); ++i) {
        ListColumn c;
        c.field = fields[int(i)];
        c.key = QLatin1String(RentsColumnKeys[i]);
        c.titleKey = c.key;
        if (c.field == QLatin1String("CENA_CELK")) {
            c.format = MoneyText;
            c.alignment = Qt::AlignRight;
        }
        // When the contract went out by e-mail.
        if (c.field == QLatin1String("ODESLANO"))
            c.format = [](const QVariant &v) { return v.isNull() ? QString() : FormatDateTime(v.toDateTime(), false); };
        cols << c;
    }
    return cols;
}

// One pass from left to right; inserted text is not scanned again, so a "%s" inside an argument
// stays as it is. "%d / %d" with 3 and 12 gives "3 / 12". A placeholder beyond the last argument
// becomes empty.
QString FormatText(const QString &format, const QStringList &args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()
            && (format[i + 1] == u's' || format[i + 1] == u'd')) {
            out += args.value(next++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// The pattern covers the whole trimmed text, so a comma, a "?" or a second "@" makes it fail. The
// result is then an empty QUrl, for which isValid() is false.
QUrl MailtoUrl(const QString &email)
{
    const QString address = email.trimmed();
    // One plain address: nothing that would add headers, attachments or a second recipient.
    static const QRegularExpression plain(QStringLiteral(R"(^[^\s@?&#/\\:;,<>"'()%]+@[^\s@?&#/\\:;,<>"'()%]+$)"));
    if (!plain.match(address).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return url.isValid() ? url : QUrl();
}

QUrl WebUrl(const QString &web)
{
    QString text = web.trimmed();
    if (text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("\\s"))))
        return {};
    // Local paths: "/x", "\\server\x", "~/x", "./x", "C:\x", "C:/x".
    static const QRegularExpression localPath(QStringLiteral(R"(^([/\\~.]|[A-Za-z]:[/\\]))"));
    if (localPath.match(text).hasMatch())
        return {};
    static const QRegularExpression withScheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch m = withScheme.match(text);
    if (m.hasMatch()) {
        const QString scheme = m.captured(1).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return {};
    } else {
        // "mailto:x", "javascript:x", "file:x" …; but "www.x.cz:8080/a" is a host with a port.
        static const QRegularExpression schemeOnly(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(/|$))"));
        if (schemeOnly.match(text).hasMatch())
            return {};
        text.prepend(QStringLiteral("http://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

// ---------------------------------------------------------- the editor

bool KeyFilterA(QChar c)
{
    const char16_t u = c.unicode();
    return u <= 32 || u == u'+' || u == u'/' || (u >= u'0' && u <= u'9');
}

bool KeyFilterB(QChar c)
{
    const char16_t u = c.unicode();
    return u == 8 || (u >= u'0' && u <= u'9');
}

QString CompareItemText(const QString &firma, const QString &jmeno)
{
    QString text;
    if (!firma.isEmpty())
        text = firma + u',';
    if (!jmeno.isEmpty())
        text += jmeno;
    if (text.endsWith(u','))
        text.chop(1);
    return text;
}

// ------------------------------------------------------ the statistics

void MonthlyFigures::add(int month, double price)
{
    if (month < 1 || month > 12)
        return;
    // Rounded per rental before summing: two prices of 10.4 add 20, not 21.
    takings[size_t(month - 1)] += qint64(RoundToStep(price, 1));
    counts[size_t(month - 1)] += 1;
}

qint64 MonthlyFigures::totalTakings() const
{
    qint64 sum = 0;
    for (qint64 v : takings)
        sum += v;
    return sum;
}

qint64 MonthlyFigures::totalCount() const
{
    qint64 sum = 0;
    for (qint64 v : counts)
        sum += v;
    return sum;
}

MonthlyFigures ReadMonthlyFigures(SqlExecutor &sql, int customerId, int year)
{
    MonthlyFigures f;
    // Half-open range: the end is compared with 1 January of the next year using <, so a rental
    // ending late on 31 December still counts.
    const db::RowSet rows = sql.select(
        QStringLiteral("SELECT EXTRACT(MONTH FROM PUJC_DO) AS MESIC, CENA_CELK FROM RENT "
                       "WHERE STAV_PUJC=0 AND ID_ZAK=? AND PUJC_DO>=? AND PUJC_DO<?"),
        {customerId, QDate(year, 1, 1).startOfDay(), QDate(year + 1, 1, 1).startOfDay()});
    for (int r = 0; r < rows.rowCount(); ++r)
        f.add(int(rows.toInt(r, 0)), rows.toDouble(r, 1));
    return f;
}

QString ComparisonText(qint64 other, qint64 mine)
{
    // For 150 against 100 the text is "150  (+50)", for 80 against 100 it is "80  (-20)".
    const qint64 diff = other - mine;
    return QString::number(other) + QStringLiteral("  (") + (other > mine ? QStringLiteral("+") : QString())
           + QString::number(diff) + u')';
}

QList<int> OfferedYears(int earliestYear, int currentYear)
{
    // With 2022 and 2024 the list is 2022, 2023, 2024; with 0, the answer of EarliestRentalYear
    // for no rentals, it is just 2024.
    const int from = (earliestYear <= 0 || earliestYear > currentYear) ? currentYear : earliestYear;
    QList<int> years;
    for (int y = from; y <= currentYear; ++y)
        years << y;
    return years;
}

int EarliestRentalYear(SqlExecutor &sql)
{
    // MIN over no rows is NULL, which converts to an invalid QDateTime and so to 0.
    const QVariant v = sql.scalar(QStringLiteral("SELECT MIN(PUJC_OD) FROM RENT WHERE ID>0"));
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.date().year() : 0;
}

RentalCounts ReadRentalCounts(SqlExecutor &sql, int customerId)
{
    RentalCounts c;
    // The inner joins leave out rentals whose first slot leads to no good. GROUP BY returns no row
    // for a state without rentals, and the counter then keeps its 0.
    const db::RowSet rows = sql.select(
        QStringLiteral("SELECT A.STAV_PUJC, COUNT(*) FROM RENT A JOIN RENT_GOOD B ON A.ID_ZBOZI1=B.ID "
                       "JOIN GOODS G ON B.ID_ZBOZI=G.ID WHERE A.ID>0 AND A.ID_ZAK=? GROUP BY A.STAV_PUJC"),
        {customerId});
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.toInt(r, 0) == 1)
            c.lent = int(rows.toInt(r, 1));
        else if (rows.toInt(r, 0) == 0)
            c.returned = int(rows.toInt(r, 1));
    }
    return c;
}
