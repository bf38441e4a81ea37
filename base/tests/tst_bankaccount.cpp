// Czech account numbers to IBAN, with the banks' own check (mod 11) and the
// IBAN check digits (mod 97); IBANs typed in are checked the same way.
#include "base/bankaccount.h"

#include <QtTest>

// Gives account texts to AccountIban and compares the whole IBAN, an empty result meaning that the
// account was refused. Expected IBANs also go through IbanValid, so the maker and the checker must
// agree. The last method covers the work on a finished IBAN, its print groups and the bank's BIC,
// and the splitting of a Czech account into its parts.
class TestBankAccount : public QObject {
    Q_OBJECT
private slots:
    void iban_data();
    void iban();
    void forPrintAndBic();
};

void TestBankAccount::iban_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("iban"); // empty: no IBAN can be made
    // After CZ and the check digits 65 come the bank 0800, the prefix filled up to six digits
    // (000019) and the ten digits of the number.
    QTest::newRow("prefix, number and bank") << "19-2000145399/0800" << "CZ6508000000192000145399";
    QTest::newRow("no prefix") << "1234567899/0800" << "CZ5508000000001234567899";
    QTest::newRow("same number, other check digits") << "2000145399/0800" << "CZ7908000000002000145399";
    QTest::newRow("prefix, another bank") << "35-1234567899/2010" << "CZ3320100000351234567899";
    QTest::newRow("spaces around the parts") << " 19 - 2000145399 / 0800 " << "CZ6508000000192000145399";
    // With the weights 6, 3, 7, 9, 10, 5, 8, 4, 2, 1 the digits 0123456789 sum to 210, which
    // leaves 1 after division by 11; 1234567899 gives 264 = 24 * 11.
    QTest::newRow("number fails the bank check") << "123456789/0100" << "";
    // Prefix 18 gives 1*2 + 8*1 = 10, while 19 gives 11 and passes.
    QTest::newRow("prefix fails the bank check") << "18-2000145399/0800" << "";
    QTest::newRow("bank code of three digits") << "2000145399/080" << "";
    QTest::newRow("number of eleven digits") << "12000145399/0800" << "";
    QTest::newRow("a single digit other than zero") << "0000000010/0800" << "";
    QTest::newRow("not a number") << "účet u banky" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("IBAN typed, in groups") << "CZ65 0800 0000 1920 0014 5399" << "CZ6508000000192000145399";
    QTest::newRow("IBAN typed, small letters") << "cz6508000000192000145399" << "CZ6508000000192000145399";
    QTest::newRow("IBAN with wrong check digits") << "CZ66 0800 0000 1920 0014 5399" << "";
    // Right by mod 97, but the account inside fails the bank check.
    QTest::newRow("IBAN of an invalid Czech account") << "CZ1801000000000123456789" << "";
    QTest::newRow("foreign IBAN") << "DE89 3704 0044 0532 0130 00" << "DE89370400440532013000";
}

void TestBankAccount::iban()
{
    QFETCH(QString, account);
    QFETCH(QString, iban);
    QCOMPARE(AccountIban(account), iban);
    // A refused account has no IBAN to check.
    if (!iban.isEmpty())
        QVERIFY(IbanValid(iban));
}

void TestBankAccount::forPrintAndBic()
{
    QCOMPARE(IbanForPrint(QStringLiteral("CZ6508000000192000145399")), QStringLiteral("CZ65 0800 0000 1920 0014 5399"));
    QCOMPARE(CzechBankBic(QStringLiteral("CZ6508000000192000145399")), QStringLiteral("GIBACZPX"));
    QCOMPARE(CzechBankBic(QStringLiteral("CZ3320100000351234567899")), QStringLiteral("FIOBCZPP"));
    QCOMPARE(CzechBankBic(QStringLiteral("DE89370400440532013000")), QString());
    CzechAccount a;
    QVERIFY(ParseCzechAccount(QStringLiteral("19-2000145399/0800"), &a));
    QCOMPARE(a.prefix, QStringLiteral("19"));
    QCOMPARE(a.number, QStringLiteral("2000145399"));
    QCOMPARE(a.bank, QStringLiteral("0800"));
}

QTEST_MAIN(TestBankAccount)
#include "tst_bankaccount.moc"
