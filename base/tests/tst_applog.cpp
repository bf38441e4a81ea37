// bug.log: one line per entry, "dd.mm.yyyy h:mm:ss<TAB>text<CR><LF>", only appended to.
#include "base/applog.h"
#include "base/clock.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks the text of a log entry first by itself and then as it lands in the file. The format rows
// give LogLine a time directly and touch no disk. The file tests point KOLVEX_HOME at a temporary
// folder, so AppendLog writes bug.log there, and Clock::setFixed supplies the time, so the
// expected bytes can be spelled out in full.
class TestAppLog : public QObject {
    Q_OBJECT
private slots:
    void lineFormat_data();
    void lineFormat();
    void createsThenAppends();
    void unwritableFolderReportsFailure();
};

void TestAppLog::lineFormat_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("expected");
    QTest::newRow("morning") << QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)) << QStringLiteral("14.12.2024 9:05:07\tx");
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 1, 2), QTime(23, 59, 59)) << QStringLiteral("02.01.2024 23:59:59\tx");
    QTest::newRow("exact midnight leaves the time out") << QDateTime(QDate(2024, 12, 14), QTime(0, 0, 0))
                                                        << QStringLiteral("14.12.2024\tx");
    // The boundary lies between 0:00:00 and 0:00:01; the hour is written as a single 0.
    QTest::newRow("a second after midnight") << QDateTime(QDate(2024, 12, 14), QTime(0, 0, 1))
                                             << QStringLiteral("14.12.2024 0:00:01\tx");
}

void TestAppLog::lineFormat()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, expected);
    QCOMPARE(LogLine(at, QStringLiteral("x")), expected);
}

void TestAppLog::createsThenAppends()
{
    QTemporaryDir dir;
    qputenv("KOLVEX_HOME", dir.path().toLocal8Bit());
    Clock::setFixed(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)));
    QVERIFY(AppendLog(QStringLiteral("Záloha databáze")));
    Clock::setFixed(QDateTime(QDate(2024, 12, 15), QTime(0, 0)));
    // The line feed inside the text must come out as a space, or one entry would take two lines.
    QVERIFY(AppendLog(QStringLiteral("two\nlines")));
    Clock::setFixed({});
    QFile f(dir.path() + QStringLiteral("/bug.log"));
    // Opened without QIODevice::Text, which would turn the CR LF under test into a bare LF.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("14.12.2024 9:05:07\tZáloha databáze\r\n15.12.2024\ttwo lines\r\n"));
    qunsetenv("KOLVEX_HOME");
}

// A folder in the file's place makes the write fail even for root.
void TestAppLog::unwritableFolderReportsFailure()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/bug.log")); // a folder where the file should be
    qputenv("KOLVEX_HOME", dir.path().toLocal8Bit());
    QVERIFY(!AppendLog(QStringLiteral("lost")));
    qunsetenv("KOLVEX_HOME");
}

QTEST_MAIN(TestAppLog)
#include "tst_applog.moc"
