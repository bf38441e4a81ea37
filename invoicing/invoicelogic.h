// The invoicing rules that need no window: the VAT and discount arithmetic of
// the invoice editor, the invoice book's statement and totals, the month
// comparison texts, the year list and the amounts as the printouts show them.
#pragma once

#include "customers/customerlogic.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// --------------------------------------------------------------- money

// The price without VAT: price / ((rate + 100) / 100).
double PriceWithoutVat(double price, int vatRate);

// A discount text as the editor takes it: empty is 0, a whole number outside
// 0…100 is 0; anything that is not a whole number gives no value.
std::optional<int> DiscountValue(const QString &text);

// The price after a discount, from the price before any discount: the discount
// applies once, so changing it from 10 to 20 % takes 20 % off the original price.
double DiscountedPrice(double basePrice, int discount);
// The price before the discount that gives `price`; `price` itself for 100 %.
double PriceBeforeDiscount(double price, int discount);

// An amount as the printouts show it: thousands separators and two decimals
// in the program's number format ("12 345,50", "12,345.50").
QString AmountText(double value);

// A whole number, halves to the even one (99.5 → 100, 100.5 → 100).
double RoundWhole(double value);
// A total as the invoice book and the overview show it: with the hellers the
// rows show, in the printouts' number format.
QString TotalText(double sum);

// The totals of listed invoices: a cancelled invoice never counts in the total;
// its amounts are summed apart.
struct InvoiceSums {
    double withVat = 0, withoutVat = 0;
    int cancelled = 0;
    double cancelledWithVat = 0, cancelledWithoutVat = 0;
    // Adds one invoice's amounts as the rows show them (to the hellers).
    void add(double rowWithVat, double rowWithoutVat, bool isCancelled);
};

// --------------------------------------------------------------- the book

// The recipient filter's entry text: firm + "," + name, without the "," when
// the firm is empty and without a trailing "," when the name is empty.
QString RecipientEntryText(const QString &nazev, const QString &jmeno);

struct InvoiceBookFilter {
    int forma = 0;               // payment-form entry; 0: all
    bool showCancelled = false;  // cancelled invoices listed
    bool recipient = false;      // a recipient is chosen
    QString nazev, jmeno;        // the chosen recipient (empty parts do not filter)
    QDate from, to;              // issued on or after `from`, on or before `to`
};

// The list's sort field for a grid field; the issue date for any field the list
// does not know. Only these fixed names ever reach the statement.
QString InvoiceSortColumn(const QString &field);
// The default sort of the book.
inline const QString InvoicesDefaultSort = QStringLiteral("DAT_VYSTAV");

// The WHERE conditions of the filter (without "WHERE"), on INVOICE aliased A.
SqlText InvoiceFilterConditions(const InvoiceBookFilter &filter);
// The book's list statement: every column of INVOICE plus FORMA_UHRADY,
// EVID_CISLO, JMENO_EDIT and JMENO_VYSTAV, for the filter and sort.
SqlText InvoiceBookSql(const InvoiceBookFilter &filter, const QString &sortField, bool descending);

// --------------------------------------------------------------- months

// A previous year's value with its difference to the current year:
// "500  (+200)", "300  (-200)", "0  (0)".
QString MonthDiffText(double previous, double current);

struct MonthFigures {
    std::array<double, 13> sum{};   // 0…11 the months, 12 the year
    std::array<int, 13> count{};
};

// The recipient filter's entries: the distinct (firm, name) pairs of the
// invoices with an ID above 0 among `allInvoices` (every invoice's row), in
// the order the database gives them by firm and name (Windows-1250 bytes, a
// shorter text compared as if padded with spaces, a missing value first).
// Pairs with neither a firm nor a name are left out.
struct Recipient {
    QString nazev, jmeno;
};
QList<Recipient> InvoiceRecipients(const class Query &allInvoices);

// The years the year list offers: from the first year that holds invoices (or
// the current year when that is earlier or there are none) up to the current year.
QList<int> InvoiceYears(const QList<int> &yearsWithInvoices, int currentYear);

// --------------------------------------------------------------- invoices

// The recipient name block: firm in the large line and the name below, or the
// name alone when there is no firm.
struct NameBlock {
    QString large, second;
};
NameBlock NameBlockOf(const QString &nazev, const QString &jmeno);

class SqlExecutor;
// Before an invoice is cancelled or deleted: its rental's invoice number is
// emptied, so the rental can be invoiced again, unless another live invoice
// has been issued for that rental meanwhile. Does not commit.
void EmptyRentalInvoiceNumber(SqlExecutor &sql, int invoiceId);
