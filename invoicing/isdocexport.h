// Invoices as ISDOC files (the Czech standard invoice XML, version 6.0.2) for
// the shop's accountant: one UTF-8 file per invoice, named by its number.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class SqlExecutor;

struct IsdocParty {
    QString name, street, building, city, zip, ico, dic;
};

struct IsdocLine {
    QString description;
    double withoutVat = 0, vat = 0, withVat = 0;
    int ratePercent = 0;
};

struct IsdocInvoice {
    QString number;
    QString uuid; // upper-case hex with dashes
    QDate issued, taxPoint, due;
    bool vatPayer = true;
    QString currency = QStringLiteral("CZK");
    IsdocParty supplier, customer;
    QList<IsdocLine> lines;
    QString note;
    bool transfer = false; // paid by bank transfer (else in cash)
    QString account, bankCode, iban, bic, variableSymbol;
    double withVat = 0, withoutVat = 0;
};

// The XML document of an invoice.
QByteArray IsdocXml(const IsdocInvoice &invoice);

// The invoice `invoiceId` as stored, with the shop's details; the VAT rate
// and the payer state from the settings. Empty number when there is no such invoice.
IsdocInvoice IsdocFromDatabase(SqlExecutor &sql, int invoiceId);

// The file name of an invoice's ISDOC file.
QString IsdocFileName(const QString &invoiceNumber);

// Writes one file per invoice into `folder`; returns the files written and
// puts the ones that could not be written into `failed`.
QStringList ExportIsdoc(SqlExecutor &sql, const QList<int> &invoiceIds, const QString &folder, QStringList *failed);
