// The small routines every window uses.
#include "base/clock.h"
#include "base/settings.h"
#include "base/shared.h"
#include "tests/testdb.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Qt Test calls each _data slot first, then runs its namesake once per row. The pinned clock and
// the user id outlive a slot, so the slots that set them reset them at their end.
class TestShared : public QObject {
    Q_OBJECT
private slots:
    void roundToStep_data();
    void roundToStep();
    void timeWithoutSeconds();
    void clearControls();
    void loginGuard_data();
    void loginGuard();
};

void TestShared::roundToStep_data()
{
    // Expected values are value * n rounded to a whole number, ties to even, then divided by n:
    // 0.75 * 2 = 1.5 goes to 2 and gives 1.0, while 0.25 * 2 = 0.5 goes to 0.
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("n");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up to even") << 891.5 << 1.0 << 892.0;
    QTest::newRow("half down to even") << 892.5 << 1.0 << 892.0;
    QTest::newRow("quarter to even half") << 0.25 << 2.0 << 0.0;
    QTest::newRow("three quarters to even half") << 0.75 << 2.0 << 1.0;
    QTest::newRow("not a half") << 10.26 << 10.0 << 10.3;
    QTest::newRow("fifths") << 7.31 << 5.0 << 7.4;
    QTest::newRow("hundredths") << 12.344 << 100.0 << 12.34;
    QTest::newRow("negative half") << -2.5 << 1.0 << -2.0;
}

void TestShared::roundToStep()
{
    QFETCH(double, value);
    QFETCH(double, n);
    QFETCH(double, expected);
    // QCOMPARE compares doubles with a relative tolerance, so 10.3 need not match to the last bit.
    QCOMPARE(RoundToStep(value, n), expected);
}

void TestShared::timeWithoutSeconds()
{
    // One millisecond before the next minute: rounding instead of cutting would give 14:38.
    Clock::setFixed(QDateTime(QDate(2026, 1, 2), QTime(14, 37, 59, 999)));
    QCOMPARE(TimeWithoutSeconds(), QTime(14, 37));
    Clock::setFixed({});
}

void TestShared::clearControls()
{
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 11));
    Clock::setFixed(now);
    QLineEdit edit(QStringLiteral("text"));
    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.setCurrentIndex(1);
    QDateTimeEdit date(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // Like the second combo entry and the old date, this starts the control away from its cleared
    // state, so the checks below can fail.
    edit.setEnabled(false);
    ClearControls({&edit, &combo, &date});
    QVERIFY(edit.text().isEmpty());
    QVERIFY(edit.isEnabled());
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(date.dateTime(), now);
    Clock::setFixed({});
    QPushButton a, b;
    DisableButtons({&a, &b});
    QVERIFY(!a.isEnabled() && !b.isEnabled());
    // Only one button is passed, so the other shows that the call leaves unlisted buttons alone.
    EnableButtons({&a});
    QVERIFY(a.isEnabled() && !b.isEnabled());
}

void TestShared::loginGuard_data()
{
    QTest::addColumn<bool>("require");
    QTest::addColumn<int>("userId");
    QTest::addColumn<bool>("passes");
    QTest::newRow("required, nobody") << true << 0 << false;
    QTest::newRow("required, logged in") << true << 3 << true;
    QTest::newRow("not required, nobody") << false << 0 << true;
}

void TestShared::loginGuard()
{
    QFETCH(bool, require);
    QFETCH(int, userId);
    QFETCH(bool, passes);
    ScriptedMessages msgs;
    Settings.UserSettings.RequireLogin = require;
    Settings.User.Id = userId;
    QCOMPARE(PassLoginGuard(), passes);
    // A refusal shows exactly one message, a pass none.
    QCOMPARE(msgs.infos.size(), passes ? 0 : 1);
    Settings.User.Id = 0;
}

QTEST_MAIN(TestShared)
#include "tst_shared.moc"
