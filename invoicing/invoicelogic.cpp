/*
 * Holds the calculations and SQL behind the invoice windows and printouts: prices, discounts,
 * totals, the book's statement, and the recipient and year lists. InvoiceBookSql takes its WHERE
 * from InvoiceFilterConditions and its ORDER BY from InvoiceSortColumn, and passes the filter
 * values on as bound parameters. InvoiceRecipients works on rows that are already loaded.
 * EmptyRentalInvoiceNumber is the one function here that changes the database, through the
 * executor it is given.
 */
#include "invoicing/invoicelogic.h"
#include "base/localformat.h"

#include "base/shared.h"
#include "data/fbclient.h"
#include "data/query.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

double PriceWithoutVat(double price, int vatRate)
{
    return price / ((vatRate + 100) / 100.0);
}

std::optional<int> DiscountValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // toInt also fails on a number too large for an int, so "12.5" and "99999999999" both give no
    // value, while "150" is read and becomes 0 below.
    const int d = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return (d < 0 || d > 100) ? 0 : d;
}

// Expects 0 to 100, the range DiscountValue delivers, and does not limit it: 1000 with 10 % gives
// 900, unrounded.
double DiscountedPrice(double basePrice, int discount)
{
    return basePrice * (1.0 - discount / 100.0);
}

double PriceBeforeDiscount(double price, int discount)
{
    // At 100 % the divisor below would be 0. For 900 at 10 % the division by 0.9 gives back 1000.
    if (discount <= 0 || discount >= 100)
        return price;
    return price / (1.0 - discount / 100.0);
}

QString AmountText(double value)
{
    return FormatMoney(value);
}

double RoundWhole(double value)
{
    return RoundToStep(value, 1);
}

// std::round takes halves away from zero, unlike the halves to even of RoundWhole.
QString TotalText(double sum)
{
    return AmountText(std::round(sum * 100) / 100);
}

// Three rows of 10.004 each show 10.00 and add up to 30.00; summed unrounded they would show
// 30.01. Only cancelled invoices are counted, live ones just add to the amounts.
void InvoiceSums::add(double rowWithVat, double rowWithoutVat, bool isCancelled)
{
    // Each amount as its row shows it, so the total is the sum a reader adds up.
    const double w = std::round(rowWithVat * 100) / 100, wo = std::round(rowWithoutVat * 100) / 100;
    if (isCancelled) {
        ++cancelled;
        cancelledWithVat += w;
        cancelledWithoutVat += wo;
    } else {
        withVat += w;
        withoutVat += wo;
    }
}

QString RecipientEntryText(const QString &nazev, const QString &jmeno)
{
    if (nazev.isEmpty())
        return jmeno;
    if (jmeno.isEmpty())
        return nazev;
    return nazev + QLatin1Char(',') + jmeno;
}

QString InvoiceSortColumn(const QString &field)
{
    // Grid field → the statement's column; nothing else reaches the ORDER BY.
    static const QStringList plain{QStringLiteral("CIS_FAKT"),   QStringLiteral("CENA_S_DPH"), QStringLiteral("CENA_BEZ_DPH"),
                                   QStringLiteral("SLEVA"),      QStringLiteral("DAT_VYSTAV"), QStringLiteral("DAT_UZP"),
                                   QStringLiteral("DAT_SPLAT"),  QStringLiteral("NAZEV"),      QStringLiteral("JMENO"),
                                   QStringLiteral("ICO"),        QStringLiteral("DIC"),        QStringLiteral("ULICE"),
                                   QStringLiteral("CISLO"),      QStringLiteral("MESTO"),      QStringLiteral("PSC")};
    const QString f = field.trimmed().toUpper();
    // These four fields come from the joined tables, so the prefixes must match the aliases in
    // InvoiceBookSql: U2 is the user who issued the invoice, U1 the one who edited it.
    if (f == QLatin1String("FORMA_UHRADY"))
        return QStringLiteral("F.FORMA");
    if (f == QLatin1String("JMENO_VYSTAV"))
        return QStringLiteral("U2.JMENO");
    if (f == QLatin1String("JMENO_EDIT"))
        return QStringLiteral("U1.JMENO");
    if (f == QLatin1String("EVID_CISLO"))
        return QStringLiteral("R.EVID_CISLO");
    if (plain.contains(f))
        return QStringLiteral("A.") + f;
    return QStringLiteral("A.DAT_VYSTAV");
}

SqlText InvoiceFilterConditions(const InvoiceBookFilter &filter)
{
    // This condition is always present, so the text after WHERE is never empty. Each later
    // condition must add its value to params in the same step, because the placeholders are
    // matched by position.
    QStringList where{QStringLiteral("A.ID>0")};
    QVariantList params;
    if (filter.forma > 0) {
        where << QStringLiteral("A.FORMA=?");
        params << filter.forma;
    }
    if (!filter.showCancelled)
        where << QStringLiteral("(A.STORNO IS NULL OR A.STORNO<>1)");
    if (filter.recipient) {
        if (!filter.nazev.isEmpty()) {
            where << QStringLiteral("A.NAZEV=?");
            params << filter.nazev;
        }
        if (!filter.jmeno.isEmpty()) {
            where << QStringLiteral("A.JMENO=?");
            params << filter.jmeno;
        }
    }
    // Both days belong to the period: from the start of `from` to the end of `to`.
    if (filter.from.isValid()) {
        where << QStringLiteral("A.DAT_VYSTAV>=?");
        params << QDateTime(filter.from, QTime(0, 0));
    }
    // The limit is the next midnight, exclusive: for 31 January it is "before 1 February 0:00",
    // which still takes an invoice stamped 31 January 23:59.
    if (filter.to.isValid()) {
        where << QStringLiteral("A.DAT_VYSTAV<?");
        params << QDateTime(filter.to.addDays(1), QTime(0, 0));
    }
    return {where.join(QStringLiteral(" AND ")), params};
}

SqlText InvoiceBookSql(const InvoiceBookFilter &filter, const QString &sortField, bool descending)
{
    const SqlText cond = InvoiceFilterConditions(filter);
    // The left joins keep invoices that have no matching payment form, rental or user. F.FORMA
    // needs its own name because A.* already contains a FORMA column.
    QString sql = QStringLiteral(
        "SELECT A.*, F.FORMA AS FORMA_UHRADY, R.EVID_CISLO, U1.JMENO AS JMENO_EDIT, U2.JMENO AS JMENO_VYSTAV "
        "FROM INVOICE A LEFT JOIN INVOICE_FORM F ON A.FORMA=F.ID LEFT JOIN RENT R ON A.ID_VYP=R.ID "
        "LEFT JOIN USERS U1 ON A.USER_EDIT=U1.ID LEFT JOIN USERS U2 ON A.USER_VYSTAV=U2.ID WHERE ");
    sql += cond.sql;
    sql += QStringLiteral(" ORDER BY ") + InvoiceSortColumn(sortField.isEmpty() ? InvoicesDefaultSort : sortField);
    // DESC applies to the chosen column alone; the ID added below stays ascending in both
    // directions.
    if (descending)
        sql += QStringLiteral(" DESC");
    // Equal values keep a fixed order.
    sql += QStringLiteral(", A.ID");
    return {sql, cond.params};
}

QString MonthDiffText(double previous, double current)
{
    // Both values are rounded before the subtraction, so the difference fits the whole numbers the
    // reader sees. It is previous minus current: 500 against 300 gives +200, 300 against 500 gives
    // -200.
    const qint64 p = qint64(RoundWhole(previous));
    const qint64 d = p - qint64(RoundWhole(current));
    return FormatCount(p) + QStringLiteral("  (") + (d > 0 ? QStringLiteral("+") : QString()) + FormatCount(d)
           + QLatin1Char(')');
}

namespace {
// A text as the database orders it: missing first, then by the Windows-1250
// bytes with the shorter text padded with spaces.
struct OrderedText {
    bool missing = true;
    QByteArray bytes;
};

OrderedText orderedText(const QVariant &value)
{
    if (value.isNull())
        return {};
    return {false, db::win1250::encode(value.toString())};
}

int compareTexts(const OrderedText &a, const OrderedText &b)
{
    // Two missing texts are equal, and a missing one comes before an empty one.
    if (a.missing || b.missing)
        return a.missing == b.missing ? 0 : (a.missing ? -1 : 1);
    const qsizetype n = std::max(a.bytes.size(), b.bytes.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The bytes are compared unsigned, otherwise accented letters, which lie above 127, would
        // sort before the plain ones. The padding makes "AB" and "AB " equal.
        const uchar x = i < a.bytes.size() ? uchar(a.bytes[i]) : uchar(' ');
        const uchar y = i < b.bytes.size() ? uchar(b.bytes[i]) : uchar(' ');
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
} // namespace

// Duplicates go in two passes: exact repeats are dropped by a text key before sorting, and pairs
// that differ only in trailing spaces are dropped afterwards as equal neighbours.
QList<Recipient> InvoiceRecipients(const Query &allInvoices)
{
    const int id = allInvoices.fieldIndex(QStringLiteral("ID")), nazev = allInvoices.fieldIndex(QStringLiteral("NAZEV")),
              jmeno = allInvoices.fieldIndex(QStringLiteral("JMENO"));
    struct Pair {
        OrderedText nazev, jmeno;
        int row;
    };
    // Many invoices share a recipient: the same texts are ordered once.
    QSet<QString> seen;
    std::vector<Pair> pairs;
    for (int r = 0; r < allInvoices.recordCount(); ++r) {
        if (allInvoices.value(r, id).toLongLong() <= 0)
            continue;
        const QVariant n = allInvoices.value(r, nazev), j = allInvoices.value(r, jmeno);
        // The leading "-" or "+" keeps a missing text apart from an empty one, and the zero
        // character keeps ("AB", "C") apart from ("A", "BC").
        const QString same = (n.isNull() ? QStringLiteral("-") : QLatin1Char('+') + n.toString()) + QChar(0)
            + (j.isNull() ? QStringLiteral("-") : QLatin1Char('+') + j.toString());
        if (seen.contains(same))
            continue;
        seen.insert(same);
        pairs.push_back({orderedText(n), orderedText(j), r});
    }
    auto compare = [](const Pair &a, const Pair &b) {
        const int c = compareTexts(a.nazev, b.nazev);
        return c != 0 ? c : compareTexts(a.jmeno, b.jmeno);
    };
    // The stable sort leaves equal pairs in row order, so the spelling of the earliest row is the
    // one kept below.
    std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair &a, const Pair &b) { return compare(a, b) < 0; });
    QList<Recipient> out;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0 && compare(pairs[i - 1], pairs[i]) == 0)
            continue;
        const Recipient c{allInvoices.value(pairs[i].row, nazev).toString(), allInvoices.value(pairs[i].row, jmeno).toString()};
        if (!c.nazev.isEmpty() || !c.jmeno.isEmpty())
            out << c;
    }
    return out;
}

QList<int> InvoiceYears(const QList<int> &yearsWithInvoices, int currentYear)
{
    int first = currentYear;
    // Years of 0 or less and years after the current one are ignored. With 2019 and 2022 in the
    // list and 2024 as the current year the result runs from 2019 to 2024 without gaps.
    for (int y : yearsWithInvoices)
        if (y > 0 && y < first)
            first = y;
    QList<int> years;
    for (int y = first; y <= currentYear; ++y)
        years << y;
    return years;
}

NameBlock NameBlockOf(const QString &nazev, const QString &jmeno)
{
    // A firm made only of spaces counts as none, but the texts themselves are returned untrimmed.
    if (!nazev.trimmed().isEmpty())
        return {nazev, jmeno};
    return {jmeno, QString()};
}

void EmptyRentalInvoiceNumber(SqlExecutor &sql, int invoiceId)
{
    // A null ID_VYP reads as 0, which means the invoice belongs to no rental and there is nothing
    // to empty.
    const int rentId = int(sql.scalar(QStringLiteral("SELECT ID_VYP FROM INVOICE WHERE ID=?"), {invoiceId}).toLongLong());
    if (rentId <= 0)
        return;
    // The invoice itself is still live at this point, so I.ID<>? leaves it out; otherwise it would
    // block its own rental. The test sits inside the UPDATE, so check and change are one
    // statement.
    sql.exec(QStringLiteral("UPDATE RENT SET CIS_FAKT='' WHERE ID=? AND NOT EXISTS (SELECT 1 FROM INVOICE I "
                            "WHERE I.ID_VYP=? AND I.ID<>? AND (I.STORNO IS NULL OR I.STORNO<>1))"),
             {rentId, rentId, invoiceId});
}
