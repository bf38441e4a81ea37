// The rental editor's rules without a window: the discount applied once to the
// price before it, the period and its length, reservation collisions, evidence
// numbers and the sharing of a returned rental's price among its goods.
#include "rentals/rentallogic.h"

#include <QtTest>

// Checks the rental calculations by calling plain functions and one small price object, with no
// window or database. Qt Test finds the private slots through the meta-object and runs a function
// once per row of its _data partner, so the column names and types declared there must match the
// QFETCH lines. Rows share nothing: the price object is built anew in each run and the rest are
// calls with fixed inputs. The remaining two tests carry their values in their own bodies.
class TestRentalLogic : public QObject {
    Q_OBJECT
private slots:
    void discount_data();
    void discount();
    void loadedRentalKeepsItsTotal();
    void duration_data();
    void duration();
    void periodBackwards_data();
    void periodBackwards();
    void collision_data();
    void collision();
    void evidenceNumber_data();
    void evidenceNumber();
    void shares_data();
    void shares();
    void tabOfSlot();
};

// Steps: "d<n>" sets the discount, "t<x>" types a total; after each step the total shown.
void TestRentalLogic::discount_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<double>>("totals");
    // Typing "10" arrives as 1 and then 10. The second step starts again from 1000 and gives 900;
    // compounding on 990 would give 891.
    QTest::newRow("typing 10 on 1000") << QStringList{"t1000", "d1", "d10"} << QList<double>{1000, 990, 900};
    QTest::newRow("customer 20 %, then the placeholder")
        << QStringList{"t1000", "d10", "d20", "d0"} << QList<double>{1000, 900, 800, 1000};
    // A total typed while a discount is set counts as already discounted: 800 at 20 % means a base
    // of 1000, so 50 % then shows 500.
    QTest::newRow("total typed at a discount") << QStringList{"d20", "t800", "d0", "d50"} << QList<double>{0, 800, 1000, 500};
    QTest::newRow("discount 100") << QStringList{"t1000", "d100", "d0"} << QList<double>{1000, 0, 1000};
    QTest::newRow("above 100 and below 0 clamp") << QStringList{"t200", "d150", "d-5"} << QList<double>{200, 0, 200};
    // 15 % off 99.99 is 84.9915, so this row needs the total rounded to two decimals.
    QTest::newRow("cents") << QStringList{"t99.99", "d15"} << QList<double>{99.99, 84.99};
}

void TestRentalLogic::discount()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<double>, totals);
    RentalPrice p;
    // One price object lives through the row, so a step depends on those before it. Both lists
    // need equal length, since totals is indexed by step.
    for (int i = 0; i < steps.size(); ++i) {
        const QString s = steps[i];
        if (s.startsWith(u'd'))
            p.setDiscount(s.mid(1).toInt());
        else
            p.setTotal(s.mid(1).toDouble());
        QCOMPARE(p.total(), totals[i]);
    }
}

void TestRentalLogic::loadedRentalKeepsItsTotal()
{
    RentalPrice p;
    // The loaded 891 is the price after the 10 % discount. It must not be reduced again, and
    // dropping the discount recovers 891 / 0.9 = 990.
    p.load(891, 10);
    QCOMPARE(p.total(), 891.0);
    QCOMPARE(p.discount(), 10);
    p.setDiscount(0);
    QCOMPARE(p.total(), 990.0);
    QCOMPARE(ClampDiscount(QString()), 0);
    QCOMPARE(ClampDiscount(QStringLiteral("250")), 100);
}

void TestRentalLogic::duration_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("text");
    const QString f = QStringLiteral("Půjčeno celkem %d dnů, %d hodin a %d minut");
    QTest::newRow("2 days 2 h 30 min") << QDateTime(QDate(2024, 6, 1), QTime(10, 0)) << QDateTime(QDate(2024, 6, 3), QTime(12, 30))
                                       << "Půjčeno celkem 2 dnů, 2 hodin a 30 minut";
    // Midnight is crossed, yet no day is counted: days are full 24 hours, not changes of date.
    QTest::newRow("under a day") << QDateTime(QDate(2024, 6, 1), QTime(23, 50)) << QDateTime(QDate(2024, 6, 2), QTime(0, 5))
                                 << "Půjčeno celkem 0 dnů, 0 hodin a 15 minut";
    // Months are not split off. February 2024 has 29 days, so 31 January to 1 March makes 30 days.
    QTest::newRow("over a month") << QDateTime(QDate(2024, 1, 31), QTime(8, 0)) << QDateTime(QDate(2024, 3, 1), QTime(8, 1))
                                  << "Půjčeno celkem 30 dnů, 0 hodin a 1 minut";
}

void TestRentalLogic::duration()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, text);
    QCOMPARE(DurationText(QStringLiteral("Půjčeno celkem %d dnů, %d hodin a %d minut"), DurationBetween(start, end)), text);
}

void TestRentalLogic::periodBackwards_data()
{
    QTest::addColumn<QDate>("fromDate");
    QTest::addColumn<QTime>("fromTime");
    QTest::addColumn<QDate>("toDate");
    QTest::addColumn<QTime>("toTime");
    QTest::addColumn<bool>("backwards");
    const QDate d(2024, 6, 10);
    QTest::newRow("end date before start") << d << QTime(10, 0) << d.addDays(-1) << QTime(12, 0) << true;
    QTest::newRow("same day, end time before") << d << QTime(10, 0) << d << QTime(9, 59) << true;
    QTest::newRow("same moment") << d << QTime(10, 0) << d << QTime(10, 0) << false;
    // The time decides just when both dates are equal; 8:00 on the following day is still
    // forwards.
    QTest::newRow("next day, earlier time") << d << QTime(10, 0) << d.addDays(1) << QTime(8, 0) << false;
}

void TestRentalLogic::periodBackwards()
{
    QFETCH(QDate, fromDate);
    QFETCH(QTime, fromTime);
    QFETCH(QDate, toDate);
    QFETCH(QTime, toTime);
    QFETCH(bool, backwards);
    QCOMPARE(PeriodBackwards(fromDate, fromTime, toDate, toTime), backwards);
}

void TestRentalLogic::collision_data()
{
    QTest::addColumn<int>("startHour");
    QTest::addColumn<int>("endHour");
    QTest::addColumn<bool>("collides");
    // Against a reservation 10:00–12:00.
    QTest::newRow("ends when it begins") << 8 << 10 << true;
    // Both ends belong to the reservation, so touching at a single moment already collides.
    QTest::newRow("begins when it ends") << 12 << 14 << true;
    QTest::newRow("before") << 7 << 9 << false;
    QTest::newRow("after") << 13 << 15 << false;
    QTest::newRow("inside") << 10 << 11 << true;
    // Neither end of 9–13 lies within 10–12, so testing the end points alone would miss this
    // overlap.
    QTest::newRow("around") << 9 << 13 << true;
}

void TestRentalLogic::collision()
{
    QFETCH(int, startHour);
    QFETCH(int, endHour);
    QFETCH(bool, collides);
    const QDate d(2024, 6, 10);
    QCOMPARE(ReservationCollides(QDateTime(d, QTime(10, 0)), QDateTime(d, QTime(12, 0)), QDateTime(d, QTime(startHour, 0)),
                                 QDateTime(d, QTime(endHour, 0))),
             collides);
}

void TestRentalLogic::evidenceNumber_data()
{
    QTest::addColumn<int>("wished");
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<int>("result");
    // The replacement is the highest used number plus one, 120 + 1; the gap at 2 is not filled.
    QTest::newRow("0 is refused") << 0 << QList<int>{1, 120} << 121;
    QTest::newRow("free number") << 500 << QList<int>{1, 120} << 500;
    QTest::newRow("taken number") << 7 << QList<int>{7, 120} << 121;
    QTest::newRow("no rentals") << 0 << QList<int>{} << 1;
}

void TestRentalLogic::evidenceNumber()
{
    QFETCH(int, wished);
    QFETCH(QList<int>, used);
    QFETCH(int, result);
    QCOMPARE(OverEvidCislo(wished, used), result);
}

void TestRentalLogic::shares_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<int>>("prices");
    QTest::addColumn<double>("roundOn");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("in proportion") << 800.0 << QList<int>{300, 100} << 1.0 << QList<double>{600, 200};
    QTest::newRow("evenly when all 0") << 800.0 << QList<int>{0, 0} << 1.0 << QList<double>{400, 400};
    // 100 / 3 rounds to 33 for the later goods, and the first takes what is left, 100 - 66 = 34.
    QTest::newRow("remainder to the first") << 100.0 << QList<int>{1, 1, 1} << 1.0 << QList<double>{34, 33, 33};
    // Rounding on 2 means steps of 1/2: 3.33 becomes 3.5 twice, leaving the first good 10 - 7 = 3,
    // less than the others.
    QTest::newRow("half crowns") << 10.0 << QList<int>{1, 1, 1} << 2.0 << QList<double>{3, 3.5, 3.5};
    // A single good receives the remainder, which is the whole total, so its half crown survives
    // rounding to whole crowns.
    QTest::newRow("one good takes all") << 891.5 << QList<int>{250} << 1.0 << QList<double>{891.5};
}

void TestRentalLogic::shares()
{
    QFETCH(double, total);
    QFETCH(QList<int>, prices);
    QFETCH(double, roundOn);
    QFETCH(QList<double>, expected);
    const QList<double> got = ShareEarnings(total, prices, roundOn);
    QCOMPARE(got, expected);
    double sum = 0;
    for (double s : got)
        sum += s;
    // Whatever the rounding, the shares must add up to the rental's total, or earnings would be
    // lost or invented.
    QCOMPARE(sum, total);
}

void TestRentalLogic::tabOfSlot()
{
    // Slots count from 1 and sit three to a tab: slot 3 is on tab 1, slot 4 on tab 2. No slot maps
    // to tab 0.
    const QList<int> expected{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    for (int k = 1; k <= 15; ++k)
        QCOMPARE(TabOfSlot(k), expected[k - 1]);
}

QTEST_GUILESS_MAIN(TestRentalLogic)
#include "tst_rentallogic.moc"
