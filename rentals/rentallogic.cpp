/*
 * Calculates prices, periods, evidence numbers and earnings from plain values, without touching a
 * window or the database. RentalPrice holds the price before the discount and derives the total on
 * request, so repeated discount changes do not pile up. The remaining functions keep no state
 * between calls.
 */
#include "rentals/rentallogic.h"
#include "base/localformat.h"

#include "base/shared.h"

#include <algorithm>
#include <cmath>

namespace {
double cents(double v)
{
    return std::round(v * 100.0) / 100.0;
}
} // namespace

// Works back to the price before the discount: 900 at 10 % gives a base of 1000, and
// setDiscount(20) then makes the total 800.
void RentalPrice::load(double total, int discount)
{
    m_discount = std::clamp(discount, 0, 100);
    m_base = m_discount >= 100 ? total : total / (1.0 - m_discount / 100.0);
}

void RentalPrice::setDiscount(int discount)
{
    m_discount = std::clamp(discount, 0, 100);
}

void RentalPrice::setTotal(double total)
{
    // At 100 % nothing can be derived: the typed figure becomes the price before the discount.
    m_base = m_discount >= 100 ? total : total / (1.0 - m_discount / 100.0);
}

double RentalPrice::total() const
{
    // The base survives a 100 % discount: with a base of 800 the total is 0, and lowering the
    // discount to 50 brings it to 400.
    if (m_discount >= 100)
        return 0;
    return cents(m_base * (1.0 - m_discount / 100.0));
}

// Text that is not a whole number gives 0, so "12.5" becomes 0 while " 150 " becomes 100.
int ClampDiscount(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qlonglong>(v, 0, 100));
}

QDateTime JoinDateTime(const QDate &date, const QTime &time)
{
    return QDateTime(date, QTime(time.hour(), time.minute()));
}

bool PeriodBackwards(const QDate &fromDate, const QTime &fromTime, const QDate &toDate, const QTime &toTime)
{
    return fromDate > toDate || (fromDate == toDate && fromTime > toTime);
}

RentalDuration DurationBetween(const QDateTime &start, const QDateTime &end)
{
    // Started minutes are dropped and a backwards period counts as 0. For example, 1565 minutes
    // split into 1 day, 2 hours and 5 minutes.
    const qint64 n = std::max<qint64>(0, start.secsTo(end) / 60);
    RentalDuration d;
    d.days = int(n / 1440);
    d.hours = int((n % 1440) / 60);
    d.minutes = int(n % 60);
    return d;
}

QString DurationText(const QString &format, const RentalDuration &d)
{
    QString out = format;
    const int values[3] = {d.days, d.hours, d.minutes};
    int next = 0;
    qsizetype pos = 0;
    while (next < 3 && (pos = out.indexOf(QLatin1String("%d"), pos)) >= 0) {
        const QString v = QString::number(values[next++]);
        out.replace(pos, 2, v);
        // Moves past the inserted number so the search resumes behind it; a fourth %d would stay
        // as it is.
        pos += v.size();
    }
    return out;
}

bool ReservationCollides(const QDateTime &resFrom, const QDateTime &resTo, const QDateTime &start, const QDateTime &end)
{
    // The three cases are a start inside the reservation, an end inside it, and a rental that
    // encloses it.
    return (resFrom <= start && start <= resTo) || (resFrom <= end && end <= resTo) || (start < resFrom && end > resTo);
}

// With 3 and 5 in use, a wish of 4 gives 4, while 5 or 0 gives 6.
int OverEvidCislo(int wished, const QList<int> &numbersInUse)
{
    int highest = 0;
    bool taken = false;
    for (int n : numbersInUse) {
        highest = std::max(highest, n);
        if (n == wished)
            taken = true;
    }
    if (wished != 0 && !taken)
        return wished;
    return highest + 1;
}

int TabOfSlot(int slot)
{
    // Slots outside 1 to 15 are clamped first; slot 7 gives 6 / 3 + 1 = 3.
    return (std::clamp(slot, 1, 15) - 1) / 3 + 1;
}

// Negative prices weigh nothing. With a total of 100, three equal prices and shares rounded to 33,
// 99 is given out and the first good ends with 34.
QList<double> ShareEarnings(double total, const QList<int> &firstPrices, double roundOn)
{
    QList<double> shares;
    if (firstPrices.isEmpty())
        return shares;
    double weightSum = 0;
    for (int p : firstPrices)
        weightSum += std::max(p, 0);
    const bool even = weightSum <= 0;
    double given = 0;
    for (qsizetype i = 0; i < firstPrices.size(); ++i) {
        const double weight = even ? 1.0 / double(firstPrices.size()) : std::max(firstPrices[i], 0) / weightSum;
        const double share = RoundToStep(total * weight, roundOn);
        shares << share;
        given += share;
    }
    // The remainder of the rounding to the first good; cents kept exact.
    shares[0] = cents(shares[0] + (total - given));
    return shares;
}

// ok must not be null, because empty text writes through it directly.
int WholeNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *ok = true;
        return 0;
    }
    return t.toInt(ok);
}

double MoneyValue(const QString &text, bool *ok)
{
    return ParseNumber(text, ok);
}
