// What the events panel computes: the counts of reservations and rentals, the
// nearest one ahead, and the countdown text with its colour and blinking.
// Free of windows so it can be checked on its own.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <limits>

// The unit words of the countdown, in the Czech plural forms: one, two to
// four, and zero or five and more.
struct CountdownUnits {
    QString den, dny, dnu;          // STR_DEN, STR_DNY, STR_DNU
    QString hodina, hodiny, hodin;  // STR_HODINA, STR_HODINY, STR_HODIN
    QString minuta, minuty, minut;  // STR_MINUTA, STR_MINUTY, STR_MINUT
};

// The countdown shown for a number of minutes left.
struct Countdown {
    QString text;   // e.g. "1 den 1 hodina 0 minut " (always ends with a blank)
    QColor color;   // invalid: leave the label's colour as it is (nothing left)
    bool blink = false;
};

// Green for a day or more, orange for an hour or more, red for less.
inline const QColor CountdownGreen{0, 128, 0};
inline const QColor CountdownOrange{253, 134, 62};
inline const QColor CountdownRed{255, 0, 0};

// The unit word for `n` of a unit: `one` for 1, `few` for 2 to 4, `many` for
// 0 and 5 and more (the whole number counts: 22 takes `many`).
QString PluralWord(qint64 n, const QString &one, const QString &few, const QString &many);

// ZobrazZbyvajiciCas without the label: days, hours and minutes of `minutes`,
// with the day part only when there are days and the hour part only when there
// are days or hours; blinking while less than an hour (but some minutes) is left.
Countdown ZbyvajiciCas(qint64 minutes, const CountdownUnits &units);

// One reservation (its start and the name it is made for) or one rental that
// is out (its due time and evidence number).
struct EventRow {
    QDateTime when;
    QString name;
};

struct EventCounts {
    int total = 0;
    int today = 0;    // starting (due) today
    int coming = 0;   // now is earlier than or equal to the time
    int expired = 0;  // now is later than the time
    // Whole minutes to the nearest time strictly ahead, and that row's name
    // (on a tie the first row read); -1 when nothing lies ahead.
    qint64 nearestMinutes = -1;
    QString nearestName;
};

// The counts over the rows, read in order, at `now`.
EventCounts CountEvents(const QList<EventRow> &rows, const QDateTime &now);

class SqlExecutor;

// Both panels' counts as CountEvents gives them over every reservation and
// every lent rental, read by one aggregate statement (the four counts and the
// nearest time ahead of each) and, when something lies ahead, the few rows in
// the nearest minute for the name (on a tie the lowest ID). No row is fetched
// or converted one by one.
struct EventTotals {
    EventCounts reservations, rentals;
};
EventTotals ReadEventCounts(SqlExecutor &sql, const QDateTime &now);
