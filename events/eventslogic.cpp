#include "events/eventslogic.h"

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
        if (now < r.when) {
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
