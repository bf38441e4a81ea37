// The goods subsystem's rules that need no window: the goods list's statement
// and filter, the columns of its grid, the inspection colours and reminders, the
// reservation checks, the calendar items and the good's rental figures.
#pragma once

#include "customers/customerlogic.h"
#include "lists/listgrid.h"

#include <QColor>
#include <QHash>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

class Query;
class SqlExecutor;

// ------------------------------------------------------------ the list

// What the filter panel asks of the goods list. A state or type whose ID is in
// a list is left out; the search keeps the goods whose name holds the text.
struct GoodsFilter {
    QList<int> hiddenStates;
    QList<int> hiddenTypes;
    QString search;
};

inline const QString GoodsDefaultSort = QStringLiteral("NAZEV ");

// The goods list: every good joined with its type (TYP, BARVA) and state (STAV,
// BARVA1), filtered and ordered. The sort field must be one of the list's column
// fields; anything else sorts by name.
SqlText GoodsListSql(const GoodsFilter &filter, const QString &sortField, bool descending);
// The ten goods of a chart by `valueField` (POCET_PUJC or VYDELANO), highest
// first: over all goods, or over those the filter lists.
SqlText GoodsChartSql(const GoodsFilter &filter, bool allGoods, const QString &valueField);
// The ORDER BY clause of a list field (fixed list; text fields in Czech order).
QString GoodsOrderBy(const QString &sortField, bool descending);

// The seventeen columns of the goods grid (keys of GoodsColumnKeys).
QList<ListColumn> GoodsColumns();

// ------------------------------------------------------- the editor

// Prices, deposit and year: backspace and the digits only.
bool KeyFilterDigits(QChar c);

// The colour of an inspection date: red once `now` is past it, orange when it
// falls within `days` from now, otherwise white.
QColor BarvaKontrol(const QDateTime &now, const QDateTime &date, int days);
inline const QColor InspectionRed(255, 0, 0);
inline const QColor InspectionOrange(253, 134, 62);
inline const QColor InspectionWhite(255, 255, 255);

// The longest photo path the database keeps.
inline constexpr int MaxPhotoPath = 128;

// A good of the comparison list.
struct TGoodsCompare {
    QString NAZEV;
    int ID = 0;
};

// The IDs of the rentals in which any of the fifteen slots holds the good,
// ascending. The good's rental items are found by their index; the rentals
// holding them are looked for in `allRentals` (every RENT row, as a reload
// keeps it) when it is open with the slot columns, otherwise in a narrow
// statement over RENT. (No index covers slots 2 to 15, so the database would
// read every rental for each of them.)
QList<int> GoodRentalIds(SqlExecutor &sql, int goodId, Query *allRentals);
// "A.ID IN (...)" for the IDs (in groups the database accepts), "A.ID IS NULL"
// (never true, answered by the primary key) for none.
QString RentalIdCondition(const QList<int> &ids);

// A good's rentals as the editor's rentals and statistics tabs count them.
struct GoodRentalFigures {
    int lent = 0;      // out now (slot 1 leading to a good)
    int returned = 0;  // returned (slot 1 leading to a good)
    // Returned rentals per month of their end, for each year.
    QHash<int, std::array<int, 12>> monthly;
    std::array<int, 12> months(int year) const;
};
GoodRentalFigures ReadGoodRentalFigures(SqlExecutor &sql, const QList<int> &rentalIds);
// Returned rentals (of those given) per month of their end in one year.
std::array<int, 12> ReadGoodMonthlyCounts(SqlExecutor &sql, const QList<int> &rentalIds, int year);

// --------------------------------------------------- reservations

// The good's current rental as the goods editor found it when it opened.
struct CurrentRental {
    bool rented = false;
    QDateTime from, to;
};

// One reservation of the good.
struct ReservationSpan {
    int id = 0;
    QDateTime from, to;
};

enum class ReservationProblem { None, StartAfterEnd, ClashWithRental, ClashWithReservation };

struct ReservationCheck {
    ReservationProblem problem = ReservationProblem::None;
    ReservationSpan other; // the reservation clashed with
};

// The checks of a reservation from `start` to `end`, in order: the start after
// the end; a clash with the current rental (closed bounds); a clash with another
// of the good's reservations (`others`, skipping `ownId` when editing): the
// other one's start or end lies strictly inside the new span, or the new span
// lies within the other one or equals it. A reservation may begin exactly when
// another ends.
ReservationCheck CheckReservation(const QDateTime &start, const QDateTime &end, const CurrentRental &rental,
                                  const QList<ReservationSpan> &others, int ownId);

// An item of the reservations calendar: whole days from `first` to `last`.
struct CalendarItem {
    QDate first, last;
    QString text;
    QColor colour;
};
inline const QColor ReservationBlue(0, 0, 255);
inline const QColor RentalRed(255, 0, 0);
// Blue items for the reservations (owner as the text), then a red one for the
// current rental when the good is out (`rentalText`).
struct ReservationRow {
    int id = 0;
    QDateTime from, to;
    QString owner;
};
QList<CalendarItem> CalendarItems(const QList<ReservationRow> &reservations, const CurrentRental &rental,
                                  const QString &rentalText);

// ---------------------------------------------------- the reminders

// One inspection the reminder asks about.
struct InspectionReminder {
    int goodId = 0;
    QString name;
    int inspection = 1;  // 1 or 2
    bool expired = false;
    int days = 0;        // coming: whole days left plus one
};
// A good's inspections as the reminder sees them.
struct GoodInspections {
    int id = 0;
    QString name;
    QDateTime kontrola1, kontrola2; // invalid: none
};
// First every inspection 1, then every inspection 2, in the goods' order: those
// already past (expired) and those coming within `days` from `now`.
QList<InspectionReminder> InspectionReminders(const QList<GoodInspections> &goods, const QDateTime &now, int days);
