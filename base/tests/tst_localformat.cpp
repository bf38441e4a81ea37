// Numbers, money and dates follow the program's language, not the machine's
// locale; typed numbers take either decimal separator.
#include "base/language.h"
#include "base/localformat.h"

#include <QLabel>
#include <QDateEdit>
#include <QtTest>

// Checks the formatting and parsing functions under two program languages and several default
// locales. Qt Test runs a slot once for each row that the _data slot of the same name adds, and
// the expected texts travel in those rows. The language and Qt's default locale are shared by the
// whole process, so a test sets the locale first and the language second, and what it then sees
// must come from the language. cleanup puts the language back between rows.
class TestLocalFormat : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void shownInTheLanguagesFormat_data();
    void shownInTheLanguagesFormat();
    void openWindowsTakeTheLanguagesLocale();
    void typedNumbers_data();
    void typedNumbers();
    void pluralWords_data();
    void pluralWords();
};

// Runs after each data row too, also when a check has failed, so a row in English does not leak
// into the next test. pluralWords picks no language itself and in a full run works under this one.
void TestLocalFormat::cleanup()
{
    SetCurrentLanguage(QStringLiteral("czech.ini"));
}

void TestLocalFormat::shownInTheLanguagesFormat_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    // Czech groups thousands with a no-break space; a plain blank in the expected text would not
    // compare equal.
    const QString nb(QChar(0x00A0));
    // The expected texts depend on the language alone, so the four machine locales repeat the same
    // two sets of answers.
    for (const QString machine : {QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("de_DE"), QStringLiteral("cs_CZ")}) {
        QTest::newRow(qPrintable(machine + QStringLiteral(" machine, Czech")))
            << machine << QStringLiteral("czech.ini") << QStringLiteral("1") + nb + QStringLiteral("200,00")
            << QStringLiteral("1200,00") << QStringLiteral("12") + nb + QStringLiteral("500") << QStringLiteral("05.01.2026")
            << QStringLiteral("05.01.2026 09:30");
        QTest::newRow(qPrintable(machine + QStringLiteral(" machine, English")))
            << machine << QStringLiteral("english.ini") << QStringLiteral("1,200.00") << QStringLiteral("1200.00")
            << QStringLiteral("12,500") << QStringLiteral("05/01/2026") << QStringLiteral("05/01/2026 09:30");
    }
}

void TestLocalFormat::shownInTheLanguagesFormat()
{
    QFETCH(QString, machine);
    QFETCH(QString, language);
    // The order matters: the language must override a default locale that is already there. Set
    // afterwards, the machine's locale would win.
    QLocale::setDefault(QLocale(machine));
    SetCurrentLanguage(language);
    QTEST(FormatMoney(1200), "money");
    QTEST(FormatMoneyField(1200), "field");
    QTEST(FormatCount(12500), "count");
    QTEST(FormatDate(QDate(2026, 1, 5)), "date");
    QTEST(FormatDateTime(QDateTime(QDate(2026, 1, 5), QTime(9, 30))), "dateTime");
    // Midnight counts as no time given: the result is the bare date, 05.01.2026 in Czech, without
    // 00:00.
    QTEST(FormatDateTime(QDateTime(QDate(2026, 1, 5), QTime(0, 0))), "date");
    // What the widgets of the program read: Qt's default locale.
    QCOMPARE(QLocale().toString(1200.0, 'f', 2), FormatMoney(1200));
    // Negative zero compares equal to zero but can print with a minus sign, which must not show in
    // an amount.
    QCOMPARE(FormatMoney(-0.0), FormatMoney(0));
    QVERIFY(FormatDate(QDate()).isEmpty());
}

void TestLocalFormat::openWindowsTakeTheLanguagesLocale()
{
    QLocale::setDefault(QLocale::c());
    SetCurrentLanguage(QStringLiteral("english.ini"));
    QWidget window;
    auto *date = new QDateEdit(QDate(2026, 12, 15), &window);
    date->setDisplayFormat(DateFormat());
    window.show();
    // The language changes while the window is open. The date field has no locale of its own and
    // inherits the window's, so both must turn Czech.
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    QCOMPARE(window.locale().language(), QLocale::Czech);
    QCOMPARE(date->locale().language(), QLocale::Czech);
    QCOMPARE(DateFormat(), QStringLiteral("dd.MM.yyyy"));
}

void TestLocalFormat::typedNumbers_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    const QString nb(QChar(0x00A0));
    for (const QString language : {QStringLiteral("czech.ini"), QStringLiteral("english.ini")}) {
        // The first two letters of the file name keep row names apart, as in "cz: comma" and "en:
        // comma".
        const QString l = language.left(2) + QStringLiteral(": ");
        QTest::newRow(qPrintable(l + QStringLiteral("comma"))) << language << QStringLiteral("12,5") << 12.5 << true;
        QTest::newRow(qPrintable(l + QStringLiteral("full stop"))) << language << QStringLiteral("12.5") << 12.5 << true;
        QTest::newRow(qPrintable(l + QStringLiteral("Czech as shown"))) << language << QStringLiteral("1") + nb + QStringLiteral("200,50") << 1200.5 << true;
        QTest::newRow(qPrintable(l + QStringLiteral("English as shown"))) << language << QStringLiteral("1,200.50") << 1200.5 << true;
        QTest::newRow(qPrintable(l + QStringLiteral("German grouping"))) << language << QStringLiteral("1.200,50") << 1200.5 << true;
        QTest::newRow(qPrintable(l + QStringLiteral("blanks between"))) << language << QStringLiteral(" 12 000 ") << 12000.0 << true;
        // A separator that occurs more than once cannot be the decimal one, so both commas are
        // grouping.
        QTest::newRow(qPrintable(l + QStringLiteral("grouping only"))) << language << QStringLiteral("1,200,000") << 1200000.0 << true;
        QTest::newRow(qPrintable(l + QStringLiteral("negative"))) << language << QStringLiteral("-3,25") << -3.25 << true;
        // An empty field is a valid zero, not an error.
        QTest::newRow(qPrintable(l + QStringLiteral("empty"))) << language << QString() << 0.0 << true;
        QTest::newRow(qPrintable(l + QStringLiteral("two decimal commas"))) << language << QStringLiteral("1.2,3,4") << 0.0 << false;
        QTest::newRow(qPrintable(l + QStringLiteral("letters"))) << language << QStringLiteral("12a") << 0.0 << false;
    }
}

void TestLocalFormat::typedNumbers()
{
    QFETCH(QString, language);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(bool, ok);
    QLocale::setDefault(QLocale::c());
    SetCurrentLanguage(language);
    // Starts as the opposite of the expected answer, so the check below fails if ParseNumber
    // leaves the flag alone.
    bool good = !ok;
    QCOMPARE(ParseNumber(typed, &good), value);
    QCOMPARE(good, ok);
    // What a field shows reads back as the same value.
    if (ok)
        QCOMPARE(ParseNumber(FormatMoneyField(value)), value);
    if (ok)
        QCOMPARE(ParseNumber(FormatMoney(value)), value);
}

void TestLocalFormat::pluralWords_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("word");
    QTest::newRow("0") << 0 << "dní";
    QTest::newRow("1") << 1 << "den";
    QTest::newRow("2") << 2 << "dny";
    QTest::newRow("4") << 4 << "dny";
    QTest::newRow("5") << 5 << "dní";
    // The middle form belongs to 2 and 4 themselves and not to numbers ending in them: 22 takes
    // the same word as 5.
    QTest::newRow("22") << 22 << "dní";
}

void TestLocalFormat::pluralWords()
{
    QFETCH(int, n);
    QTEST(PluralWord(n, QStringLiteral("den"), QStringLiteral("dny"), QStringLiteral("dní")), "word");
}

QTEST_MAIN(TestLocalFormat)
#include "tst_localformat.moc"
