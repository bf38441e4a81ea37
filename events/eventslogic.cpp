/*
 * Computes how many reservations and rentals there are, which is nearest, and how the time left is
 * worded. CountEvents walks rows already in memory, while ReadEventCounts lets the database add up
 * and then fetches the rows of the nearest minute for a name. Both fill an EventCounts, whose
 * minutes ZbyvajiciCas can turn into text, colour and blinking with PluralWord choosing each
 * unit's form.
 */
#include "events/eventslogic.h"

#include "data/query.h"

QString PluralWord(qint64 n, const QString &one, const QString &few, const QString &many)
{
    if (n == 1)
        return one;
    if (n >= 2 && n <= 4)
        return few;
    return many;
}

// For 125 minutes: 0 days, 2 hours, 5 left over, so "2 hodiny 5 minut " in orange, not blinking.
// Zero or less gives "0 minut " with no colour and no blinking.
Countdown ZbyvajiciCas(qint64 minutes, const CountdownUnits &u)
{
    if (minutes < 0)
        minutes = 0;
    const qint64 days = minutes / 1440;
    const qint64 hours = minutes % 1440 / 60;
    const qint64 rest = minutes % 60;

    Countdown c;
    if (days > 0)
        c.text += QStringLiteral("%1 %2 ").arg(days).arg(PluralWord(days, u.den, u.dny, u.dnu));
    // Once there are days the hours are written even when zero: 1445 minutes give "1 den 0 hodin 5
    // minut ".
    if (days > 0 || hours > 0)
        c.text += QStringLiteral("%1 %2 ").arg(hours).arg(PluralWord(hours, u.hodina, u.hodiny, u.hodin));
    c.text += QStringLiteral("%1 %2 ").arg(rest).arg(PluralWord(rest, u.minuta, u.minuty, u.minut));

    if (days > 0)
        c.color = CountdownGreen;
    else if (hours > 0)
        c.color = CountdownOrange;
    else if (rest > 0)
        c.color = CountdownRed;
    c.blink = days == 0 && hours == 0 && rest > 0;
    return c;
}

EventCounts CountEvents(const QList<EventRow> &rows, const QDateTime &now)
{
    EventCounts c;
    qint64 smallest = std::numeric_limits<qint64>::max();
    const QDate today = now.date();
    for (const EventRow &r : rows) {
        ++c.total;
        if (r.when.date() == today)
            ++c.today;
        if (now > r.when)
            ++c.expired;
        else
            ++c.coming;
        // Strictly ahead: a row whose time is exactly now counts as coming but gives no countdown.
        if (now < r.when) {
            // Part minutes are cut off: 90 seconds ahead gives 1, 30 seconds gives 0, which still
            // differs from the -1 for nothing ahead.
            const qint64 minutes = now.msecsTo(r.when) / 60000;
            if (minutes < smallest) {
                smallest = minutes;
                c.nearestMinutes = minutes;
                c.nearestName = r.name;
            }
        }
    }
    return c;
}

namespace {

// The reservations' start and the lent rentals' due time, side by side: a row
// without a time counts as past, as CountEvents has it.
const QString kCountsSql = QStringLiteral(
    "SELECT 0, COUNT(*), SUM(IIF(OD_CAS >= ? AND OD_CAS < ?, 1, 0)), SUM(IIF(OD_CAS IS NULL OR OD_CAS < ?, 1, 0)), "
    "MIN(IIF(OD_CAS > ?, OD_CAS, NULL)) FROM RESERVE "
    "UNION ALL "
    "SELECT 1, COUNT(*), SUM(IIF(PUJC_DO >= ? AND PUJC_DO < ?, 1, 0)), SUM(IIF(PUJC_DO IS NULL OR PUJC_DO < ?, 1, 0)), "
    "MIN(IIF(PUJC_DO > ?, PUJC_DO, NULL)) FROM RENT WHERE STAV_PUJC = 1");
const QString kNearestReservationSql =
    QStringLiteral("SELECT ID, VLASTNIK FROM RESERVE WHERE OD_CAS > ? AND OD_CAS < ?");
const QString kNearestRentalSql =
    QStringLiteral("SELECT ID, EVID_CISLO FROM RENT WHERE STAV_PUJC = 1 AND PUJC_DO > ? AND PUJC_DO < ?");

} // namespace

EventTotals ReadEventCounts(SqlExecutor &sql, const QDateTime &now)
{
    // The database's times are the shop's wall-clock times: compared as they are.
    const QDateTime dayStart(now.date(), QTime(0, 0));
    const QDateTime dayEnd(now.date().addDays(1), QTime(0, 0));
    QVariantList params;
    // Each half of the UNION takes the same four values, in the order of its question marks: start
    // of today, start of tomorrow, now, now.
    for (int table = 0; table < 2; ++table)
        params << dayStart << dayEnd << now << now;
    const db::RowSet rows = sql.select(kCountsSql, params);
    EventTotals totals;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The first column tells the halves apart, because UNION ALL promises no row order.
        EventCounts &c = rows.toInt(r, 0) == 0 ? totals.reservations : totals.rentals;
        c.total = int(rows.toInt(r, 1));
        // SUM over an empty table is NULL, not 0.
        c.today = rows.isNull(r, 2) ? 0 : int(rows.toInt(r, 2));
        c.expired = rows.isNull(r, 3) ? 0 : int(rows.toInt(r, 3));
        c.coming = c.total - c.expired;
        // No time lies ahead, so nearestMinutes keeps its -1 and no name is looked up.
        if (rows.isNull(r, 4))
            continue;
        // With now 10:00:00 and the nearest time 10:05:30 this gives 5, and minuteEnd becomes
        // 10:06:00. Nothing is earlier than the minimum, so the range from now to minuteEnd holds
        // just the rows that tie.
        c.nearestMinutes = now.msecsTo(rows.toDateTime(r, 4)) / 60000;
        // Every row in the same whole minute ties: the lowest ID names it.
        const QDateTime minuteEnd = now.addMSecs((c.nearestMinutes + 1) * 60000);
        const db::RowSet near =
            sql.select(rows.toInt(r, 0) == 0 ? kNearestReservationSql : kNearestRentalSql, {now, minuteEnd});
        qint64 lowest = std::numeric_limits<qint64>::max();
        for (int n = 0; n < near.rowCount(); ++n) {
            if (near.toInt(n, 0) < lowest) {
                lowest = near.toInt(n, 0);
                c.nearestName = near.isNull(n, 1) ? QString() : near.toString(n, 1);
            }
        }
    }
    return totals;
}
