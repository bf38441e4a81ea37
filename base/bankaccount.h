// Bank accounts as Czech banks write them ("prefix-number/bank", e.g.
// "19-2000145399/0800") and as IBAN ("CZ65 0800 0000 1920 0014 5399").
// The shop types either form into its company details; the QR payment code and
// the ISDOC export need the IBAN.
#pragma once

#include <QString>

struct CzechAccount {
    QString prefix; // up to 6 digits, may be empty
    QString number; // 2 to 10 digits
    QString bank;   // 4 digits
};

// The parts of "prefix-number/bank" (spaces ignored) when every part has its
// form and the prefix and the number pass the banks' weighted check (mod 11);
// nothing otherwise.
bool ParseCzechAccount(const QString &text, CzechAccount *account);
// The mod 11 check of a prefix (weights 10,5,8,4,2,1) or a number
// (6,3,7,9,10,5,8,4,2,1), right-aligned.
bool CzechAccountPartValid(const QString &digits);

// An IBAN without spaces when `text` is a valid IBAN (its check digits, and for
// a Czech one the account's own check) or a valid Czech account number, which
// is converted with the check digits computed; empty otherwise.
QString AccountIban(const QString &text);
// True for a valid IBAN (spaces allowed).
bool IbanValid(const QString &text);
// An IBAN in groups of four for people to read.
QString IbanForPrint(const QString &iban);
// The BIC of a Czech IBAN's bank, for the best-known banks; empty for others.
QString CzechBankBic(const QString &iban);
