// The QR payment code Czech banking apps read ("QR Platba", the Short Payment
// Descriptor: "SPD*1.0*ACC:…*AM:…*CC:…*X-VS:…*DT:…*MSG:…"), and its drawing
// with libqrencode.
#pragma once

#include <QDate>
#include <QString>

class QPainter;
class QRectF;

struct QrPayment {
    QString account;  // the shop's account: Czech form or IBAN
    double amount = 0;
    QString currency; // the program's currency text ("Kč", "CZK", "EUR", "€")
    QString variableSymbol;
    QDate due;
    QString message;
};

// The variable symbol of an invoice: the digits of its number, at most 10.
QString InvoiceVariableSymbol(const QString &invoiceNumber);
// The ISO 4217 code of the program's currency text; empty when unknown.
QString CurrencyCode(const QString &currency);
// A value as the descriptor takes it: "*" written as "%2A", letters without
// their accents (not every banking app shows them), at most `limit`
// characters after escaping.
QString SpaydValue(const QString &text, int limit);
// The message of an invoice's payment: the shop's name and the invoice number,
// the name shortened so that the number always fits the 60 characters.
QString SpaydMessage(const QString &shopName, const QString &invoiceNumber);
// The descriptor; empty when the account cannot be made an IBAN or the
// currency is not known.
QString SpaydString(const QrPayment &payment);

// Draws `text` as a QR code (error correction M) filling `box` (a square),
// with a quiet zone of two modules. False when the code could not be made.
bool DrawQrCode(QPainter &p, const QRectF &box, const QString &text);
