/*
 * Checks Czech account numbers and IBANs, turns the former into the latter and finds the BIC of a
 * Czech IBAN. Texts are first stripped of white space and put in upper case, so the patterns and
 * fixed positions can rely on that form. The mod 11 check is shared: it serves a typed account
 * number as well as the account inside a Czech IBAN.
 */
#include "base/bankaccount.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QString compact(const QString &text)
{
    QString t = text;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t.toUpper();
}

// The remainder of the IBAN's number (letters as 10…35) divided by 97.
int ibanRemainder(const QString &iban)
{
    // The country and check digits count as the last four characters of the number.
    const QString moved = iban.mid(4) + iban.left(4);
    int rest = 0;
    for (QChar c : moved) {
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
        // Reducing at each character keeps the value small enough for an int. A letter adds two
        // digits, so it shifts by 100: a rest of 5 followed by C (12) gives 512 % 97 = 27.
        rest = (v >= 10 ? rest * 100 + v : rest * 10 + v) % 97;
    }
    return rest;
}

QString czechIban(const CzechAccount &a)
{
    // The bank comes first here, unlike in the written form, and zero padding gives 4 + 6 + 10
    // digits.
    const QString bban = a.bank + a.prefix.rightJustified(6, QLatin1Char('0')) + a.number.rightJustified(10, QLatin1Char('0'));
    // Chosen so that the finished IBAN leaves the remainder 1. For 19-2000145399/0800 the
    // remainder with 00 is 33, so the check digits are 98 - 33 = 65.
    const int check = 98 - ibanRemainder(QStringLiteral("CZ00") + bban);
    return QStringLiteral("CZ") + QString::number(check).rightJustified(2, QLatin1Char('0')) + bban;
}

} // namespace

bool CzechAccountPartValid(const QString &digits)
{
    static const int weights[10] = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
    if (digits.size() > 10)
        return false;
    // Padding on the left lines a prefix up with the last weights, and the added zeros do not
    // change the sum. Prefix 19 gives 1*2 + 9*1 = 11, which passes.
    const QString d = digits.rightJustified(10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        if (!d[i].isDigit())
            return false;
        sum += d[i].digitValue() * weights[i];
    }
    return sum % 11 == 0;
}

bool ParseCzechAccount(const QString &text, CzechAccount *account)
{
    static const QRegularExpression form(QStringLiteral("^(?:(\\d{1,6})-)?(\\d{2,10})/(\\d{4})$"));
    const QRegularExpressionMatch m = form.match(compact(text));
    if (!m.hasMatch())
        return false;
    CzechAccount a{m.captured(1), m.captured(2), m.captured(3)};
    // The number holds at least two digits other than zero.
    int nonZero = 0;
    for (QChar c : a.number)
        nonZero += c != QLatin1Char('0');
    if (nonZero < 2 || !CzechAccountPartValid(a.number) || (!a.prefix.isEmpty() && !CzechAccountPartValid(a.prefix)))
        return false;
    // Written only on success; a caller that just wants the check passes nullptr.
    if (account)
        *account = a;
    return true;
}

bool IbanValid(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}\\d{2}[A-Z0-9]{11,30}$"));
    const QString iban = compact(text);
    // The pattern is tested first because ibanRemainder converts letters correctly only from A to
    // Z.
    if (!form.match(iban).hasMatch() || ibanRemainder(iban) != 1)
        return false;
    if (iban.startsWith(QLatin1String("CZ"))) {
        if (iban.size() != 24)
            return false;
        // After CZ, two check digits and four bank digits, the prefix starts at 8 and the number
        // at 14. An all-zero number passes mod 11, hence the extra test for a value above zero.
        const QString prefix = iban.mid(8, 6), number = iban.mid(14, 10);
        return CzechAccountPartValid(prefix) && CzechAccountPartValid(number) && number.toLongLong() > 0;
    }
    return true;
}

QString AccountIban(const QString &text)
{
    const QString t = compact(text);
    if (t.isEmpty())
        return QString();
    if (t[0].isLetter())
        return IbanValid(t) ? t : QString();
    CzechAccount a;
    if (!ParseCzechAccount(t, &a))
        return QString();
    return czechIban(a);
}

QString IbanForPrint(const QString &iban)
{
    const QString t = compact(iban);
    QString out;
    for (int i = 0; i < t.size(); i += 4)
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + t.mid(i, 4);
    return out;
}

QString CzechBankBic(const QString &iban)
{
    static const QHash<QString, QString> bics{
        {QStringLiteral("0100"), QStringLiteral("KOMBCZPP")}, {QStringLiteral("0300"), QStringLiteral("CEKOCZPP")},
        {QStringLiteral("0600"), QStringLiteral("AGBACZPP")}, {QStringLiteral("0710"), QStringLiteral("CNBACZPP")},
        {QStringLiteral("0800"), QStringLiteral("GIBACZPX")}, {QStringLiteral("2010"), QStringLiteral("FIOBCZPP")},
        {QStringLiteral("2700"), QStringLiteral("BACXCZPP")}, {QStringLiteral("3030"), QStringLiteral("AIRACZPP")},
        {QStringLiteral("5500"), QStringLiteral("RZBCCZPP")}, {QStringLiteral("6210"), QStringLiteral("BREXCZPP")},
    };
    const QString t = compact(iban);
    if (!t.startsWith(QLatin1String("CZ")) || t.size() != 24)
        return QString();
    return bics.value(t.mid(4, 4));
}
