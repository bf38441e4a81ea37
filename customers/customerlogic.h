// The customers subsystem's rules that need no window: the list's statement and
// filter, the columns of its grids, the editor's key filters and type table, the
// comparison list, the monthly statistics and the shell addresses.
#pragma once

#include "lists/listgrid.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <array>
#include <vector>

class SqlExecutor;

// ------------------------------------------------------------ the list

inline constexpr int CustomerTypeBoxes = 6;

// What the filter panel asks of the customers list.
struct CustomerFilter {
    // Box k (0-based) stands for the customer type with ID k + 1; unticked excludes it.
    std::vector<bool> typ = std::vector<bool>(CustomerTypeBoxes, true);
    bool aktVypujceno = true; // only customers with a rental out now
    QString search;           // part of the name or company, any letter case
};

struct SqlText {
    QString sql;
    QVariantList params;
};

// The default sort field of the customers list.
inline const QString CustomersDefaultSort = QStringLiteral("JMENO ");

// The customers list: customers with ID > 0 joined with their type (TYP, BARVA),
// with FULLNAME, filtered and ordered. The sort field must be one of the list's
// column fields; anything else sorts by name.
SqlText CustomersListSql(const CustomerFilter &filter, const QString &sortField, bool descending);
// The ten customers of a chart by `valueField` (POCET_PRONAJMU or VYDELANO),
// highest first: over all customers, or over those the filter lists.
SqlText CustomersChartSql(const CustomerFilter &filter, bool allCustomers, const QString &valueField);
// The ORDER BY expression of a list field (fixed list; text fields in Czech order).
QString CustomersOrderBy(const QString &sortField, bool descending);
// The search text as the list compares it: upper case by the locale's rules.
QString SearchKey(const QString &text);

// The twenty columns of the customers grid (keys of CustomersColumnKeys).
QList<ListColumn> CustomersColumns();
// The 34 columns of a rentals grid (keys of RentsColumnKeys).
QList<ListColumn> RentsColumns();

// "%s" and "%d" placeholders of a language text, filled in order.
QString FormatText(const QString &format, const QStringList &args);

// The shell addresses of the customer's e-mail and web page. An invalid URL
// when the text is not a plain e-mail address, or not a web address (only
// http and https; "www.x.cz" becomes "http://www.x.cz"; local paths and other
// schemes are refused).
QUrl MailtoUrl(const QString &email);
QUrl WebUrl(const QString &web);

// ---------------------------------------------------------- the editor

// Key filter A (ICQ, telephones): control keys and the space (codes 0 to 32),
// "+", "/" and the digits. Key filter B (discount): backspace and the digits.
bool KeyFilterA(QChar c);
bool KeyFilterB(QChar c);

// One customer type of the editor's drop-down.
struct TTypTakaznika {
    QString TYP;
    int SLEVA = 0;
};
inline constexpr int MaxTypTakaznika = 10;

// A customer of the comparison list.
struct TCustomersCompare {
    QString JMENO;
    QString FIRMA;
    int ID = 0;
};
// "Company,Name", the company alone or the name alone.
QString CompareItemText(const QString &firma, const QString &jmeno);

// ------------------------------------------------------ the statistics

// Takings and rentals of one customer per month of one year.
struct MonthlyFigures {
    std::array<qint64, 12> takings{};
    std::array<qint64, 12> counts{};
    // One returned rental ending in `month` (1–12): its price rounded to a
    // whole number (halves to even), and one more rental.
    void add(int month, double price);
    qint64 totalTakings() const;
    qint64 totalCount() const;
};
// The customer's returned rentals whose end lies in `year`.
MonthlyFigures ReadMonthlyFigures(SqlExecutor &sql, int customerId, int year);
// "other  (+difference)" with the "+" only when the other value is greater;
// a zero difference shows 0, a negative one its own minus sign.
QString ComparisonText(qint64 other, qint64 mine);
// The years the statistics offer: from the earliest rental's year (the current
// year when there is none or it lies ahead) to the current year.
QList<int> OfferedYears(int earliestYear, int currentYear);
// The year of the shop's earliest rental; 0 when there is none.
int EarliestRentalYear(SqlExecutor &sql);

// Counts of the customer's listed rentals (slot 1 leading to a good): out now and returned.
struct RentalCounts {
    int lent = 0;
    int returned = 0;
};
RentalCounts ReadRentalCounts(SqlExecutor &sql, int customerId);
