// The rental editor's rules that need no window: the discounted total, the
// period and its length, reservation collisions, evidence numbers, and the
// sharing of a returned rental's price among its goods.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The total price of a rental with its discount. The editor keeps the price
// before the discount, so the discount is applied once: changing the discount
// recomputes the total from that price, and a total typed in is taken as the
// price after the current discount.
class RentalPrice {
public:
    // A rental as stored: its total and its discount.
    void load(double total, int discount);
    // A new discount (clamped to 0 … 100); the total follows.
    void setDiscount(int discount);
    // A total typed in at the current discount.
    void setTotal(double total);
    int discount() const { return m_discount; }
    double base() const { return m_base; }
    // The price after the discount, to the cent.
    double total() const;

private:
    double m_base = 0;
    int m_discount = 0;
};

// The discount field's text: empty becomes 0, above 100 becomes 100, below 0 becomes 0.
int ClampDiscount(const QString &text);

// The start (or end) of the period from a date and a time of day (seconds dropped).
QDateTime JoinDateTime(const QDate &date, const QTime &time);
// The period runs backwards: the start date after the end date, or the same
// day with the start time after the end time.
bool PeriodBackwards(const QDate &fromDate, const QTime &fromTime, const QDate &toDate, const QTime &toTime);

// The length of a rental in whole minutes, split into days, hours and minutes.
struct RentalDuration {
    int days = 0;
    int hours = 0;
    int minutes = 0;
};
RentalDuration DurationBetween(const QDateTime &start, const QDateTime &end);
// STR_DOBA_VYPUJC (three %d: days, hours, minutes) filled in.
QString DurationText(const QString &format, const RentalDuration &d);

// A reservation from resFrom to resTo collides with a rental from start to end;
// both bounds count (a rental ending when the reservation begins collides).
bool ReservationCollides(const QDateTime &resFrom, const QDateTime &resTo, const QDateTime &start,
                         const QDateTime &end);

// The evidence number to use for a wished number n, given the numbers in use:
// n when it is not 0 and free; otherwise the highest plus one (1 for none).
int OverEvidCislo(int wished, const QList<int> &numbersInUse);

// The main tab holding goods slot 1 … 15 (tab 1 for slots 1–3, … tab 5 for 13–15).
int TabOfSlot(int slot);

// A returned rental's total shared among its goods in proportion to their
// first price (evenly when those are all 0), each share rounded to the
// currency step (RoundToStep with roundOn); the rounding remainder goes to the
// first good, so the shares add up to the total.
QList<double> ShareEarnings(double total, const QList<int> &firstPrices, double roundOn);

// Text of a whole-number field: empty gives 0; ok is false for anything that
// is not a whole number.
int WholeNumber(const QString &text, bool *ok);
// Text of a money field ("891.5" or "891,5"); empty gives 0.
double MoneyValue(const QString &text, bool *ok);
