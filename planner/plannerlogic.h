// The planner's rules that need no window: moments as minutes, the span a zoom
// shows, which goods are listed and under which type, where a bar lies and in
// which lane, whether a good is free for a period, and the statements that read
// the goods, the bars and the free goods.
#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <vector>

class SqlExecutor;

// ----------------------------------------------------------- moments

// A moment as whole minutes from 1 January 2000 00:00, as the shop enters it
// (local wall time, no time zone).
using Minutes = qint64;
inline constexpr Minutes MinutesPerDay = 1440;
Minutes ToMinutes(const QDateTime &t);
Minutes ToMinutes(const QDate &d);
QDateTime FromMinutes(Minutes m);
// The day a moment falls on.
QDate DayOf(Minutes m);
// The statement text turning a timestamp column into those minutes.
QString MinutesSql(const QString &column);

// ----------------------------------------------------------- the span

enum class PlannerZoom { Day = 0, Week = 1, Month = 2, Quarter = 3 };

// The first day shown for a day within it: the day itself, its Monday, the
// first of its month or of its quarter.
QDate SpanStart(PlannerZoom zoom, const QDate &day);
// How many days the span from `first` shows.
int SpanDays(PlannerZoom zoom, const QDate &first);
// The span before (-1) or after (+1) the one starting at `first`.
QDate SpanStep(PlannerZoom zoom, const QDate &first, int direction);

// ----------------------------------------------------------- goods

struct PlannerGood {
    int id = 0;
    QString name, code;
    int typeId = 0, stateId = 0;
    QString typeName, stateName;
    QColor typeColour; // invalid: none
    bool rentedNow = false;
};

// The goods filter panel's boxes (IDs left out) and the planner's own search
// (a part of the name or of either code, any letter case).
struct PlannerFilter {
    QList<int> hiddenStates, hiddenTypes;
    QString search;
};
bool GoodShown(const PlannerGood &good, const PlannerFilter &filter);

// A line of the planner: a goods type's heading, or a good (its index in the goods).
struct PlannerRow {
    bool heading = false;
    int good = -1;
    int typeId = 0;
    QString typeName;
};
// The goods the filter keeps, grouped under their type's heading; the goods
// come ordered by type name and name (PlannerGoodsSql).
std::vector<PlannerRow> PlannerRows(const QList<PlannerGood> &goods, const PlannerFilter &filter);

// ----------------------------------------------------------- bars

enum class BarKind { Rental, Reservation };

struct PlannerBar {
    BarKind kind = BarKind::Rental;
    int id = 0;      // RENT.ID or RESERVE.ID
    int goodId = 0;
    Minutes from = 0, to = 0;
    bool lent = false; // a rental still out (STAV_PUJC 1)
    int number = 0;    // a rental's evidence number
    int customerId = 0; // a rental's stored customer (0: typed in)
    QString customer;  // the customer, or for whom a reservation is
    QString note;      // a reservation's note
};

// A rental still out after its end is overdue.
bool IsOverdue(const PlannerBar &bar, Minutes now);
// Where a bar ends on the planner: an overdue rental goes on to now, as its
// goods are not back yet.
Minutes ShownEnd(const PlannerBar &bar, Minutes now);
// The first and last day a bar covers.
QDate FirstDay(const PlannerBar &bar);
QDate LastDay(const PlannerBar &bar, Minutes now);

// A bar's place on a span of `days` days from `first`, each `dayWidth` wide:
// from x0 to x1 (clipped to the span), and whether it runs on beyond either end.
struct BarPlace {
    bool visible = false;
    double x0 = 0, x1 = 0;
    bool cutLeft = false, cutRight = false;
};
BarPlace PlaceBar(const PlannerBar &bar, Minutes now, const QDate &first, int days, double dayWidth);

// Lanes for a good's bars (ordered by start): each bar goes into the first lane
// whose last bar ended before it begins. The result holds one lane per bar.
std::vector<int> AssignLanes(const std::vector<const PlannerBar *> &bars, Minutes now, int *laneCount = nullptr);

// ----------------------------------------------------------- free goods

// A rental blocks a good for the period [from, to] while it is out: closed
// bounds (a rental ending when the period begins blocks it), and an overdue
// one (out after its end) blocks every period from its start on, as nobody
// knows when the goods come back. A returned rental blocks nothing.
bool RentalBlocks(const PlannerBar &rental, Minutes from, Minutes to, Minutes now);
// A reservation blocks the period with closed bounds too: a rental that ends
// exactly when a reservation begins would collide with it on saving.
bool ReservationBlocks(const PlannerBar &reservation, Minutes from, Minutes to);
// The goods (indices) shown by the filter, of the type (0: any), that no bar blocks.
QList<int> FreeGoods(const QList<PlannerGood> &goods, const PlannerFilter &filter, int typeId,
                     const QList<PlannerBar> &bars, Minutes from, Minutes to, Minutes now);

// ----------------------------------------------------------- statements

// Every good with its type and state, ordered by type name, then name.
QString PlannerGoodsSql();
// One row per rental item reaching into [from, to] (a rental still out always
// from its start on): rental ID, evidence number, state, start and end in
// minutes, the customer's name and firm (stored or typed in), the good.
// Parameters: from, to, from, to (minutes). `ids` narrows it to those rentals.
QString PlannerRentalsSql(const QString &rentIdCondition = QString());
// The reservations reaching into [from, to]: ID, good, start, end, for whom, note.
QString PlannerReservationsSql(const QString &reserveIdCondition = QString());

QList<PlannerGood> ReadPlannerGoods(SqlExecutor &sql);
// The bars of [from, to]; with IDs, only those rentals / reservations.
QList<PlannerBar> ReadPlannerRentals(SqlExecutor &sql, Minutes from, Minutes to, const QList<int> &ids = {});
QList<PlannerBar> ReadPlannerReservations(SqlExecutor &sql, Minutes from, Minutes to, const QList<int> &ids = {});
// "X IN (...)" of the IDs in groups the database accepts; "X IS NULL" for none.
QString IdCondition(const QString &column, const QList<int> &ids);

// The IDs of the goods some rental or reservation blocks for [from, to], as
// RentalBlocks and ReservationBlocks decide, read by the database.
QString BlockedByRentalsSql();
QString BlockedByReservationsSql();
QVariantList BlockedByRentalsParams(Minutes from, Minutes to, Minutes now);
QVariantList BlockedByReservationsParams(Minutes from, Minutes to);
QSet<int> ReadBlockedGoods(SqlExecutor &sql, Minutes from, Minutes to, Minutes now);
// The free goods (indices into `goods`) by the database.
QList<int> ReadFreeGoods(SqlExecutor &sql, const QList<PlannerGood> &goods, const PlannerFilter &filter, int typeId,
                         Minutes from, Minutes to, Minutes now);
