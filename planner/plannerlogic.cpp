/*
 * Does the planner's calculations and database reads without touching a window. Moments are whole
 * minutes counted from one epoch, both in C++ and in the SQL, so bars can be compared and placed
 * with plain integers. The Read functions run the statements built here and fetch columns by
 * number, so a statement's column and parameter order must change together with its reader. The
 * free goods rule exists twice, in FreeGoods() over bars in memory and in ReadFreeGoods() through
 * SQL, and both must stay in step. The present time is always passed in as `now`.
 */
#include "planner/plannerlogic.h"

#include "base/colortext.h"
#include "customers/customerlogic.h"
#include "data/query.h"

#include <algorithm>

namespace {

// Minute zero of the scale; earlier moments are negative.
const QDate kEpoch(2000, 1, 1);

// Rounds down where C++ division rounds towards zero; b must be positive. One minute before the
// epoch, -1 / 1440 would give day 0, but -((1 + 1439) / 1440) gives -1, the day before.
Minutes floorDiv(Minutes a, Minutes b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Used inside G.ID IN (...), which joins a rental to the RENT_GOOD rows its slots name.
const QString kSlots = QStringLiteral("R.ID_ZBOZI1, R.ID_ZBOZI2, R.ID_ZBOZI3, R.ID_ZBOZI4, R.ID_ZBOZI5, R.ID_ZBOZI6, "
                                      "R.ID_ZBOZI7, R.ID_ZBOZI8, R.ID_ZBOZI9, R.ID_ZBOZI10, R.ID_ZBOZI11, R.ID_ZBOZI12, "
                                      "R.ID_ZBOZI13, R.ID_ZBOZI14, R.ID_ZBOZI15");

} // namespace

// ----------------------------------------------------------- moments

Minutes ToMinutes(const QDateTime &t)
{
    // Seconds are dropped and each calendar day counts the same length, whatever the clock
    // changes. 2 January 2000 at 01:30 gives 1440 + 90 = 1530.
    return (t.date().toJulianDay() - kEpoch.toJulianDay()) * MinutesPerDay + t.time().hour() * 60 + t.time().minute();
}

Minutes ToMinutes(const QDate &d)
{
    return (d.toJulianDay() - kEpoch.toJulianDay()) * MinutesPerDay;
}

QDateTime FromMinutes(Minutes m)
{
    const Minutes day = floorDiv(m, MinutesPerDay);
    // Since the day was rounded down, the rest is never negative and always makes a valid time: -1
    // is day -1, minute 1439, so 23:59.
    const int minute = int(m - day * MinutesPerDay);
    return QDateTime(kEpoch.addDays(day), QTime(minute / 60, minute % 60));
}

QDate DayOf(Minutes m)
{
    return kEpoch.addDays(floorDiv(m, MinutesPerDay));
}

QString MinutesSql(const QString &column)
{
    // The timestamp is kEpoch written out for the database. If only one of them changed, bars read
    // by SQL would be shifted against ToMinutes().
    return QStringLiteral("DATEDIFF(MINUTE FROM TIMESTAMP '2000-01-01 00:00' TO %1)").arg(column);
}

// ----------------------------------------------------------- the span

QDate SpanStart(PlannerZoom zoom, const QDate &day)
{
    switch (zoom) {
    case PlannerZoom::Day:
        return day;
    case PlannerZoom::Week:
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 1 - 3 = -2
        // days to its Monday.
        return day.addDays(1 - day.dayOfWeek());
    case PlannerZoom::Month:
        return QDate(day.year(), day.month(), 1);
    case PlannerZoom::Quarter:
        // Integer division finds the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so 1 July.
        return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
    }
    return day;
}

int SpanDays(PlannerZoom zoom, const QDate &first)
{
    switch (zoom) {
    case PlannerZoom::Day:
        return 1;
    case PlannerZoom::Week:
        return 7;
    case PlannerZoom::Month:
        return first.daysInMonth();
    case PlannerZoom::Quarter:
        // Holds for a `first` that came from SpanStart(). From 1 January of a leap year it is 31 +
        // 29 + 31 = 91 days.
        return int(first.daysTo(first.addMonths(3)));
    }
    return 1;
}

QDate SpanStep(PlannerZoom zoom, const QDate &first, int direction)
{
    switch (zoom) {
    case PlannerZoom::Day:
        return first.addDays(direction);
    case PlannerZoom::Week:
        return first.addDays(7 * direction);
    case PlannerZoom::Month:
        // Starting on the first of a month, addMonths() never has to shorten the day, so steps
        // forward and back return to the same date.
        return first.addMonths(direction);
    case PlannerZoom::Quarter:
        return first.addMonths(3 * direction);
    }
    return first;
}

// ----------------------------------------------------------- goods

bool GoodShown(const PlannerGood &good, const PlannerFilter &filter)
{
    if (filter.hiddenStates.contains(good.stateId) || filter.hiddenTypes.contains(good.typeId))
        return false;
    const QString s = filter.search.trimmed();
    if (s.isEmpty())
        return true;
    return good.name.contains(s, Qt::CaseInsensitive) || good.code.contains(s, Qt::CaseInsensitive);
}

// Puts a heading row before each run of shown goods of one type, so the goods must come sorted by
// type, as PlannerGoodsSql() does. A type whose goods are all hidden gets no heading.
std::vector<PlannerRow> PlannerRows(const QList<PlannerGood> &goods, const PlannerFilter &filter)
{
    std::vector<PlannerRow> rows;
    rows.reserve(size_t(goods.size()) + 16);
    // lastType starts at 0, which can also be a real typeId; without this flag a first good of
    // type 0 would get no heading.
    bool first = true;
    int lastType = 0;
    for (int i = 0; i < goods.size(); ++i) {
        const PlannerGood &g = goods[i];
        if (!GoodShown(g, filter))
            continue;
        if (first || g.typeId != lastType) {
            rows.push_back(PlannerRow{true, -1, g.typeId, g.typeName});
            lastType = g.typeId;
            first = false;
        }
        // The number is the good's position in `goods`, not its ID; heading rows carry -1.
        rows.push_back(PlannerRow{false, i, g.typeId, g.typeName});
    }
    return rows;
}

// ----------------------------------------------------------- bars

bool IsOverdue(const PlannerBar &bar, Minutes now)
{
    // A rental ending exactly at `now` is not yet overdue.
    return bar.kind == BarKind::Rental && bar.lent && bar.to < now;
}

Minutes ShownEnd(const PlannerBar &bar, Minutes now)
{
    return IsOverdue(bar, now) ? now : bar.to;
}

QDate FirstDay(const PlannerBar &bar)
{
    return DayOf(bar.from);
}

QDate LastDay(const PlannerBar &bar, Minutes now)
{
    // max() covers a bar whose end lies before its start: it then takes up its first day only.
    return DayOf(std::max(bar.from, ShownEnd(bar, now)));
}

// Gives the left and right edge in pixels from the start of day `first`. With days 48 wide, a bar
// from noon on the first day to 06:00 on the third runs from 720 / 1440 * 48 = 24 to 3240 / 1440 *
// 48 = 108.
BarPlace PlaceBar(const PlannerBar &bar, Minutes now, const QDate &first, int days, double dayWidth)
{
    BarPlace p;
    const Minutes spanFrom = ToMinutes(first), spanTo = spanFrom + Minutes(days) * MinutesPerDay;
    const Minutes end = std::max(bar.from, ShownEnd(bar, now));
    // The edges differ: a bar ending exactly at the span's start is still placed, while one
    // starting exactly at its end is not.
    if (end < spanFrom || bar.from >= spanTo)
        return p;
    const Minutes a = std::max(bar.from, spanFrom), b = std::min(end, spanTo);
    p.visible = true;
    p.x0 = double(a - spanFrom) / MinutesPerDay * dayWidth;
    p.x1 = double(b - spanFrom) / MinutesPerDay * dayWidth;
    // A bar of a few minutes is still seen.
    if (p.x1 - p.x0 < 3)
        p.x1 = p.x0 + 3;
    // Tells that the bar goes on beyond the edge it was clipped to.
    p.cutLeft = bar.from < spanFrom;
    p.cutRight = end > spanTo;
    return p;
}

// Puts each bar in the first lane whose last bar has ended. Only the latest end of a lane is kept,
// so the bars must come sorted by start. Bars 0-10, 5-8, 10-12 and 11-20, none overdue, get lanes
// 0, 1, 1 and 0, two lanes in all.
std::vector<int> AssignLanes(const std::vector<const PlannerBar *> &bars, Minutes now, int *laneCount)
{
    std::vector<int> lanes(bars.size(), 0);
    std::vector<Minutes> laneEnd;
    for (size_t i = 0; i < bars.size(); ++i) {
        const PlannerBar &b = *bars[i];
        size_t lane = 0;
        // With >=, a bar starting in the very minute another ends goes to a different lane.
        while (lane < laneEnd.size() && laneEnd[lane] >= b.from)
            ++lane;
        if (lane == laneEnd.size())
            laneEnd.push_back(0);
        laneEnd[lane] = std::max(b.from, ShownEnd(b, now));
        lanes[i] = int(lane);
    }
    if (laneCount)
        *laneCount = int(laneEnd.size());
    return lanes;
}

// ----------------------------------------------------------- free goods

bool RentalBlocks(const PlannerBar &rental, Minutes from, Minutes to, Minutes now)
{
    if (rental.kind != BarKind::Rental || !rental.lent)
        return false;
    if (rental.from > to)
        return false;
    // A lent rental past its end has no known return, so it blocks later periods too. For the
    // period 200 to 300, a rental 50-100 blocks when now is 150, but not when now is 90.
    return rental.to >= from || rental.to < now;
}

bool ReservationBlocks(const PlannerBar &reservation, Minutes from, Minutes to)
{
    // Both ends count: a reservation ending in the minute the period starts still blocks the good.
    return reservation.kind == BarKind::Reservation && reservation.from <= to && reservation.to >= from;
}

// Works only on the bars given, so they must cover the whole period. Returns positions in `goods`,
// and typeId 0 accepts every type.
QList<int> FreeGoods(const QList<PlannerGood> &goods, const PlannerFilter &filter, int typeId,
                     const QList<PlannerBar> &bars, Minutes from, Minutes to, Minutes now)
{
    QSet<int> blocked;
    for (const PlannerBar &b : bars)
        if (b.kind == BarKind::Rental ? RentalBlocks(b, from, to, now) : ReservationBlocks(b, from, to))
            blocked.insert(b.goodId);
    QList<int> free;
    for (int i = 0; i < goods.size(); ++i) {
        const PlannerGood &g = goods[i];
        if ((typeId == 0 || g.typeId == typeId) && GoodShown(g, filter) && !blocked.contains(g.id))
            free << i;
    }
    return free;
}

// ----------------------------------------------------------- statements

QString PlannerGoodsSql()
{
    // The left joins keep goods without a matching type or state. Ordering by type first gives
    // PlannerRows() its groups, and the ID settles the order of equal names.
    return QStringLiteral("SELECT A.ID, A.NAZEV, A.KOD1, A.ID_TYP, A.ID_STAV, T.TYP, S.STAV, T.BARVA, A.PUJCENI "
                          "FROM GOODS A LEFT JOIN TYPE_GOOD T ON T.ID=A.ID_TYP LEFT JOIN STATE_GOOD S ON S.ID=A.ID_STAV "
                          "WHERE A.ID>0 ORDER BY T.TYP, A.NAZEV, A.ID");
}

QString PlannerRentalsSql(const QString &rentIdCondition)
{
    // Yields one row per good, so a rental with three goods becomes three bars. The second half of
    // the OR brings rentals still out that ended before the span, as an overdue bar may reach into
    // it. The outer parentheses make a condition added with AND apply to both halves.
    QString sql = QStringLiteral(
                      "SELECT R.ID, R.EVID_CISLO, R.STAV_PUJC, %1, %2, "
                      "CASE WHEN R.ID_ZAK>0 THEN C.JMENO ELSE R.ZAK_JMENO END, "
                      "CASE WHEN R.ID_ZAK>0 THEN C.FIRMA ELSE R.ZAK_FIRMA END, G.ID_ZBOZI, R.ID_ZAK "
                      "FROM RENT R JOIN RENT_GOOD G ON G.ID IN (%3) LEFT JOIN CUSTOMERS C ON C.ID=R.ID_ZAK "
                      "WHERE (R.PUJC_DO>=? AND R.PUJC_OD<=? OR R.STAV_PUJC=1 AND R.PUJC_OD<=? AND R.PUJC_DO<?)")
                      .arg(MinutesSql(QStringLiteral("R.PUJC_OD")), MinutesSql(QStringLiteral("R.PUJC_DO")), kSlots);
    if (!rentIdCondition.isEmpty())
        sql += QStringLiteral(" AND ") + rentIdCondition;
    return sql;
}

QString PlannerReservationsSql(const QString &reserveIdCondition)
{
    QString sql = QStringLiteral("SELECT ID, ID_ZBOZI, %1, %2, VLASTNIK, TEXT FROM RESERVE "
                                 "WHERE DO_CAS>=? AND OD_CAS<=?")
                      .arg(MinutesSql(QStringLiteral("OD_CAS")), MinutesSql(QStringLiteral("DO_CAS")));
    if (!reserveIdCondition.isEmpty())
        sql += QStringLiteral(" AND ") + reserveIdCondition;
    return sql;
}

// Splits long lists into groups of at most 1000: 2500 IDs give lists of 1000, 1000 and 500. An
// empty list becomes IS NULL, which no row with an ID meets.
QString IdCondition(const QString &column, const QList<int> &ids)
{
    if (ids.isEmpty())
        return column + QStringLiteral(" IS NULL");
    QStringList groups;
    constexpr int kGroup = 1000;
    for (int i = 0; i < ids.size(); i += kGroup) {
        QStringList part;
        for (int j = i; j < std::min<int>(int(ids.size()), i + kGroup); ++j)
            part << QString::number(ids[j]);
        groups << QStringLiteral("%1 IN (%2)").arg(column, part.join(QLatin1Char(',')));
    }
    // Several groups need the parentheses, because callers append this after AND, which binds
    // tighter than OR.
    return groups.size() == 1 ? groups.first() : QStringLiteral("(") + groups.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QList<PlannerGood> ReadPlannerGoods(SqlExecutor &sql)
{
    const db::RowSet rows = sql.select(PlannerGoodsSql());
    QList<PlannerGood> goods;
    goods.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        PlannerGood g;
        g.id = int(rows.toInt(r, 0));
        g.name = rows.toString(r, 1);
        g.code = rows.toString(r, 2);
        g.typeId = int(rows.toInt(r, 3));
        g.stateId = int(rows.toInt(r, 4));
        g.typeName = rows.toString(r, 5);
        g.stateName = rows.toString(r, 6);
        g.typeColour = ColorFromText(rows.toString(r, 7));
        g.rentedNow = rows.toInt(r, 8) == 1;
        goods << g;
    }
    return goods;
}

QList<PlannerBar> ReadPlannerRentals(SqlExecutor &sql, Minutes from, Minutes to, const QList<int> &ids)
{
    const QDateTime a = FromMinutes(from), b = FromMinutes(to);
    // Empty `ids` means no restriction, so the whole span is read, not nothing. The values follow
    // the four question marks: end after a, start before b, then for late rentals start before b,
    // end before a.
    const db::RowSet rows = sql.select(PlannerRentalsSql(ids.isEmpty() ? QString() : IdCondition(QStringLiteral("R.ID"), ids)),
                                       {a, b, b, a});
    QList<PlannerBar> bars;
    bars.reserve(rows.rowCount());
    QHash<QString, QString> names; // one text per customer, shared by its bars
    for (int r = 0; r < rows.rowCount(); ++r) {
        PlannerBar bar;
        bar.kind = BarKind::Rental;
        bar.id = int(rows.toInt(r, 0));
        bar.number = int(rows.toInt(r, 1));
        bar.lent = rows.toInt(r, 2) == 1;
        bar.from = rows.toInt(r, 3);
        bar.to = rows.toInt(r, 4);
        QString name = CompareItemText(rows.toString(r, 6), rows.toString(r, 5));
        auto it = names.constFind(name);
        if (it == names.constEnd())
            it = names.insert(name, name);
        bar.customer = it.value();
        bar.goodId = int(rows.toInt(r, 7));
        bar.customerId = int(rows.toInt(r, 8));
        bars << bar;
    }
    return bars;
}

QList<PlannerBar> ReadPlannerReservations(SqlExecutor &sql, Minutes from, Minutes to, const QList<int> &ids)
{
    // Here the period's start goes first, the reverse of BlockedByReservationsParams(), because
    // this statement tests DO_CAS before OD_CAS. Empty `ids` again reads everything in the period.
    const db::RowSet rows = sql.select(PlannerReservationsSql(ids.isEmpty() ? QString() : IdCondition(QStringLiteral("ID"), ids)),
                                       {FromMinutes(from), FromMinutes(to)});
    QList<PlannerBar> bars;
    bars.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        PlannerBar bar;
        bar.kind = BarKind::Reservation;
        bar.id = int(rows.toInt(r, 0));
        bar.goodId = int(rows.toInt(r, 1));
        bar.from = rows.toInt(r, 2);
        bar.to = rows.toInt(r, 3);
        bar.customer = rows.toString(r, 4);
        bar.note = rows.toString(r, 5);
        bars << bar;
    }
    return bars;
}

QString BlockedByRentalsSql()
{
    // The same test as RentalBlocks(), written in SQL; STAV_PUJC=1 is what the reader stores as
    // `lent`.
    return QStringLiteral("SELECT DISTINCT G.ID_ZBOZI FROM RENT R JOIN RENT_GOOD G ON G.ID IN (%1) "
                          "WHERE R.STAV_PUJC=1 AND R.PUJC_OD<=? AND (R.PUJC_DO>=? OR R.PUJC_DO<?)")
        .arg(kSlots);
}

QString BlockedByReservationsSql()
{
    return QStringLiteral("SELECT DISTINCT ID_ZBOZI FROM RESERVE WHERE OD_CAS<=? AND DO_CAS>=?");
}

QVariantList BlockedByRentalsParams(Minutes from, Minutes to, Minutes now)
{
    // In the order of the question marks: start against `to`, end against `from`, end against
    // `now`.
    return {FromMinutes(to), FromMinutes(from), FromMinutes(now)};
}

QVariantList BlockedByReservationsParams(Minutes from, Minutes to)
{
    return {FromMinutes(to), FromMinutes(from)};
}

// Merges both queries into one set of good IDs, so a good that is both lent and reserved appears
// once.
QSet<int> ReadBlockedGoods(SqlExecutor &sql, Minutes from, Minutes to, Minutes now)
{
    QSet<int> blocked;
    const db::RowSet rentals = sql.select(BlockedByRentalsSql(), BlockedByRentalsParams(from, to, now));
    for (int r = 0; r < rentals.rowCount(); ++r)
        blocked.insert(int(rentals.toInt(r, 0)));
    const db::RowSet reservations = sql.select(BlockedByReservationsSql(), BlockedByReservationsParams(from, to));
    for (int r = 0; r < reservations.rowCount(); ++r)
        blocked.insert(int(reservations.toInt(r, 0)));
    return blocked;
}

// Asks the database about the period itself, so it does not depend on which bars are loaded. Like
// FreeGoods() it returns positions in `goods`, in their order.
QList<int> ReadFreeGoods(SqlExecutor &sql, const QList<PlannerGood> &goods, const PlannerFilter &filter, int typeId,
                         Minutes from, Minutes to, Minutes now)
{
    const QSet<int> blocked = ReadBlockedGoods(sql, from, to, now);
    QList<int> free;
    for (int i = 0; i < goods.size(); ++i) {
        const PlannerGood &g = goods[i];
        if ((typeId == 0 || g.typeId == typeId) && GoodShown(g, filter) && !blocked.contains(g.id))
            free << i;
    }
    return free;
}
