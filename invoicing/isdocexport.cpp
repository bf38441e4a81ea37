/*
 * Exports stored invoices as ISDOC 6.0.2 files, one XML file per invoice. ExportIsdoc takes each
 * ID through IsdocFromDatabase, which gathers the invoice, the company and the rented goods into
 * an IsdocInvoice, and IsdocXml then writes that structure without touching the database or the
 * settings. VAT status, VAT rate and currency come from the settings at the time of the export,
 * not from the invoice row. An empty invoice number means that there is nothing to export.
 */
#include "invoicing/isdocexport.h"

#include "base/bankaccount.h"
#include "base/settings.h"
#include "data/query.h"
#include "invoicing/invoicelogic.h"
#include "invoicing/qrpayment.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>
#include <QXmlStreamWriter>
#include <cmath>

namespace {

// QString::number ignores the locale, so 12345.5 becomes "12345.50" with a point and no
// separators, as XML needs. AmountText would follow the program's number format instead.
QString amount(double v)
{
    return QString::number(std::round(v * 100) / 100, 'f', 2);
}

// An invalid date gives an empty text, so its element is written empty.
QString date(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

// writeTextElement escapes characters such as & and <, so values are passed in raw.
void el(QXmlStreamWriter &x, const char *name, const QString &value)
{
    x.writeTextElement(QLatin1String(name), value);
}

// Writes the supplier or the customer, depending on the role. ISDOC's schema expects the elements
// in a fixed sequence, so the calls must keep their order, and every start needs its own end
// because writeEndElement closes whichever element is innermost.
void party(QXmlStreamWriter &x, const char *role, const IsdocParty &p)
{
    x.writeStartElement(QLatin1String(role));
    x.writeStartElement(QStringLiteral("Party"));
    x.writeStartElement(QStringLiteral("PartyIdentification"));
    el(x, "ID", p.ico);
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("PartyName"));
    el(x, "Name", p.name);
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("PostalAddress"));
    el(x, "StreetName", p.street);
    el(x, "BuildingNumber", p.building);
    el(x, "CityName", p.city);
    el(x, "PostalZone", p.zip);
    x.writeStartElement(QStringLiteral("Country"));
    el(x, "IdentificationCode", QStringLiteral("CZ"));
    el(x, "Name", QStringLiteral("Česká republika"));
    x.writeEndElement();
    x.writeEndElement();
    // A party without a DIC gets no tax block at all, rather than one with an empty CompanyID.
    if (!p.dic.trimmed().isEmpty()) {
        x.writeStartElement(QStringLiteral("PartyTaxScheme"));
        el(x, "CompanyID", p.dic.trimmed());
        el(x, "TaxScheme", QStringLiteral("VAT"));
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndElement();
}

// This and the two helpers below read the first row only and give an empty value when there is no
// row or no such column, so the callers need no checks of their own.
QString sv(const db::RowSet &r, const char *col)
{
    const int c = r.indexOf(QLatin1String(col));
    return r.rowCount() > 0 && c >= 0 ? r.toString(0, c).trimmed() : QString();
}

QDate dv(const db::RowSet &r, const char *col)
{
    // A null date becomes an invalid QDate, which the writer can test with isValid().
    const int c = r.indexOf(QLatin1String(col));
    return r.rowCount() > 0 && c >= 0 && !r.isNull(0, c) ? r.toDateTime(0, c).date() : QDate();
}

double nv(const db::RowSet &r, const char *col)
{
    const int c = r.indexOf(QLatin1String(col));
    return r.rowCount() > 0 && c >= 0 ? r.toDouble(0, c) : 0.0;
}

} // namespace

QByteArray IsdocXml(const IsdocInvoice &inv)
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    // Declared before the root element is opened, so the namespace lands on Invoice and covers
    // everything inside it.
    x.writeDefaultNamespace(QStringLiteral("http://isdoc.cz/namespace/2013"));
    x.writeStartElement(QStringLiteral("Invoice"));
    x.writeAttribute(QStringLiteral("version"), QStringLiteral("6.0.2"));
    el(x, "DocumentType", QStringLiteral("1")); // an invoice
    el(x, "ID", inv.number);
    el(x, "UUID", inv.uuid);
    el(x, "IssuingSystem", QStringLiteral("kolvex07"));
    el(x, "IssueDate", date(inv.issued));
    // A date of taxable supply is written only for a VAT payer, and only when the invoice has one.
    if (inv.vatPayer && inv.taxPoint.isValid())
        el(x, "TaxPointDate", date(inv.taxPoint));
    el(x, "VATApplicable", inv.vatPayer ? QStringLiteral("true") : QStringLiteral("false"));
    el(x, "ElectronicPossibilityAgreementReference", QString());
    if (!inv.note.isEmpty())
        el(x, "Note", inv.note);
    el(x, "LocalCurrencyCode", inv.currency);
    // All amounts are in the local currency, so both rates are 1.
    el(x, "CurrRate", QStringLiteral("1"));
    el(x, "RefCurrRate", QStringLiteral("1"));
    party(x, "AccountingSupplierParty", inv.supplier);
    party(x, "AccountingCustomerParty", inv.customer);

    x.writeStartElement(QStringLiteral("InvoiceLines"));
    int n = 0;
    for (const IsdocLine &l : inv.lines) {
        x.writeStartElement(QStringLiteral("InvoiceLine"));
        el(x, "ID", QString::number(++n));
        x.writeStartElement(QStringLiteral("InvoicedQuantity"));
        x.writeAttribute(QStringLiteral("unitCode"), QStringLiteral("ks"));
        x.writeCharacters(QStringLiteral("1"));
        x.writeEndElement();
        el(x, "LineExtensionAmount", amount(l.withoutVat));
        el(x, "LineExtensionAmountTaxInclusive", amount(l.withVat));
        el(x, "LineExtensionTaxAmount", amount(l.vat));
        // The quantity is always 1, so the unit prices repeat the line amounts.
        el(x, "UnitPrice", amount(l.withoutVat));
        el(x, "UnitPriceTaxInclusive", amount(l.withVat));
        x.writeStartElement(QStringLiteral("ClassifiedTaxCategory"));
        el(x, "Percent", QString::number(l.ratePercent));
        el(x, "VATCalculationMethod", QStringLiteral("1")); // from the price with VAT
        if (!inv.vatPayer)
            el(x, "VATApplicable", QStringLiteral("false"));
        x.writeEndElement();
        x.writeStartElement(QStringLiteral("Item"));
        el(x, "Description", l.description);
        x.writeEndElement();
        x.writeEndElement();
    }
    x.writeEndElement();

    // The VAT summary per rate; a non-payer's one line at 0 % without VAT.
    QList<int> rates;
    // Each rate is taken once, in the order in which the lines bring it, and that is also the
    // order of the subtotals.
    for (const IsdocLine &l : inv.lines)
        if (!rates.contains(l.ratePercent))
            rates << l.ratePercent;
    x.writeStartElement(QStringLiteral("TaxTotal"));
    double vatTotal = 0;
    for (int rate : std::as_const(rates)) {
        // The sums stay unrounded until amount() writes them. Two lines at 21 % with 100 and 200
        // without VAT give a base of 300, VAT of 63 and 363 together.
        double base = 0, vat = 0, with = 0;
        for (const IsdocLine &l : inv.lines)
            if (l.ratePercent == rate) {
                base += l.withoutVat;
                vat += l.vat;
                with += l.withVat;
            }
        vatTotal += vat;
        x.writeStartElement(QStringLiteral("TaxSubTotal"));
        el(x, "TaxableAmount", amount(base));
        el(x, "TaxAmount", amount(vat));
        el(x, "TaxInclusiveAmount", amount(with));
        el(x, "AlreadyClaimedTaxableAmount", amount(0));
        el(x, "AlreadyClaimedTaxAmount", amount(0));
        el(x, "AlreadyClaimedTaxInclusiveAmount", amount(0));
        // Nothing was claimed in advance, so the differences equal the full amounts.
        el(x, "DifferenceTaxableAmount", amount(base));
        el(x, "DifferenceTaxAmount", amount(vat));
        el(x, "DifferenceTaxInclusiveAmount", amount(with));
        x.writeStartElement(QStringLiteral("TaxCategory"));
        el(x, "Percent", QString::number(rate));
        if (!inv.vatPayer)
            el(x, "VATApplicable", QStringLiteral("false"));
        x.writeEndElement();
        x.writeEndElement();
    }
    el(x, "TaxAmount", amount(vatTotal));
    x.writeEndElement();

    x.writeStartElement(QStringLiteral("LegalMonetaryTotal"));
    // These totals come from the invoice itself and not from the lines, so whoever fills
    // IsdocInvoice must keep the two in agreement.
    el(x, "TaxExclusiveAmount", amount(inv.withoutVat));
    el(x, "TaxInclusiveAmount", amount(inv.withVat));
    el(x, "AlreadyClaimedTaxExclusiveAmount", amount(0));
    el(x, "AlreadyClaimedTaxInclusiveAmount", amount(0));
    el(x, "DifferenceTaxExclusiveAmount", amount(inv.withoutVat));
    el(x, "DifferenceTaxInclusiveAmount", amount(inv.withVat));
    el(x, "PayableRoundingAmount", amount(0));
    el(x, "PaidDepositsAmount", amount(0));
    el(x, "PayableAmount", amount(inv.withVat));
    x.writeEndElement();

    x.writeStartElement(QStringLiteral("PaymentMeans"));
    x.writeStartElement(QStringLiteral("Payment"));
    el(x, "PaidAmount", amount(inv.withVat));
    // 42 stands for a transfer and is followed by the bank details; every other form of payment is
    // written as 10, without them.
    el(x, "PaymentMeansCode", inv.transfer ? QStringLiteral("42") : QStringLiteral("10"));
    if (inv.transfer) {
        x.writeStartElement(QStringLiteral("Details"));
        el(x, "PaymentDueDate", date(inv.due));
        el(x, "ID", inv.account);
        el(x, "BankCode", inv.bankCode);
        el(x, "Name", QString());
        el(x, "IBAN", inv.iban);
        el(x, "BIC", inv.bic);
        el(x, "VariableSymbol", inv.variableSymbol);
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndElement();

    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

IsdocInvoice IsdocFromDatabase(SqlExecutor &sql, int invoiceId)
{
    IsdocInvoice inv;
    const db::RowSet r = sql.select(QStringLiteral("SELECT * FROM INVOICE WHERE ID=?"), {invoiceId});
    // The caller recognises a missing invoice by the empty number of this default structure.
    if (r.rowCount() == 0)
        return inv;
    // Only the first row by ID is used; it describes the company that issues the invoices.
    const db::RowSet shop = sql.select(QStringLiteral("SELECT * FROM KOLVEX ORDER BY ID"));
    // The number and the supplier must be filled before the UUID below, which is computed from the
    // supplier's ICO and the invoice number.
    inv.number = sv(r, "CIS_FAKT");
    // Only the large line is used, for the customer too: the firm, or the person's name when there
    // is no firm. A name that accompanies a firm is not exported.
    const NameBlock shopName = NameBlockOf(sv(shop, "NAZEV"), sv(shop, "JMENO"));
    inv.supplier = {shopName.large, sv(shop, "ULICE"), sv(shop, "CISLO"), sv(shop, "MESTO"), sv(shop, "PSC"), sv(shop, "ICO"),
                    sv(shop, "DIC")};
    const NameBlock customer = NameBlockOf(sv(r, "NAZEV"), sv(r, "JMENO"));
    inv.customer = {customer.large, sv(r, "ULICE"), sv(r, "CISLO"), sv(r, "MESTO"), sv(r, "PSC"), sv(r, "ICO"), sv(r, "DIC")};
    // The same invoice gives the same identifier in every export.
    inv.uuid = QUuid::createUuidV5(QUuid(QStringLiteral("{6d1f4a9e-2b7c-4e51-9a0f-3c8e5b2d7a14}")),
                                   inv.supplier.ico + QLatin1Char('/') + inv.number)
                   .toString(QUuid::WithoutBraces)
                   .toUpper();
    inv.issued = dv(r, "DAT_VYSTAV");
    inv.taxPoint = dv(r, "DAT_UZP");
    inv.due = dv(r, "DAT_SPLAT");
    inv.vatPayer = Settings.PlatceDPH;
    inv.currency = CurrencyCode(Settings.Currency);
    if (inv.currency.isEmpty())
        inv.currency = QStringLiteral("CZK");
    inv.withVat = nv(r, "CENA_S_DPH");
    // For a non-payer both amounts are the same, so the tax in the file comes out as 0.
    inv.withoutVat = inv.vatPayer ? nv(r, "CENA_BEZ_DPH") : inv.withVat;
    inv.note = sv(r, "TEXT");

    // The line: the rental's goods by name, or the invoice's own text.
    QString description;
    const int rentId = int(nv(r, "ID_VYP"));
    if (rentId > 0) {
        QStringList columns;
        // A rental keeps its goods in fifteen columns, ID_ZBOZI1 to ID_ZBOZI15, which become the
        // IN list of the statement. Empty columns match nothing. Only these fixed names are
        // inserted into the text; the rental's ID is bound as a parameter.
        for (int i = 1; i <= 15; ++i)
            columns << QStringLiteral("R.ID_ZBOZI%1").arg(i);
        const db::RowSet goods = sql.select(
            QStringLiteral("SELECT G.NAZEV, R.EVID_CISLO FROM RENT R JOIN RENT_GOOD RG ON RG.ID IN (%1) "
                           "JOIN GOODS G ON G.ID=RG.ID_ZBOZI WHERE R.ID=? ORDER BY RG.ID")
                .arg(columns.join(QLatin1Char(','))),
            {rentId});
        QStringList names;
        for (int i = 0; i < goods.rowCount(); ++i)
            names << goods.toString(i, 0).trimmed();
        if (!names.isEmpty())
            description = names.join(QStringLiteral(", "));
    }
    // Reached without a rental, and also when the rental's goods are no longer found.
    if (description.isEmpty())
        description = inv.note;
    IsdocLine line;
    line.description = description;
    line.withVat = inv.withVat;
    line.withoutVat = inv.withoutVat;
    // The tax is the difference of the two stored prices and is not computed from the rate, so the
    // parts always add up: 1000 with VAT and 826.45 without give 173.55.
    line.vat = inv.vatPayer ? inv.withVat - inv.withoutVat : 0;
    line.ratePercent = inv.vatPayer ? Settings.DPH : 0;
    inv.lines << line;

    // A transfer needs an account to pay to; with form 2 and an empty UCET the invoice is exported
    // as not a transfer.
    inv.transfer = sv(r, "FORMA") == QLatin1String("2") && !sv(r, "UCET").isEmpty();
    if (inv.transfer) {
        const QString ucet = sv(r, "UCET");
        inv.iban = AccountIban(ucet);
        CzechAccount a;
        if (ParseCzechAccount(ucet, &a)) {
            // The prefix is joined with a dash only when there is one, so "19" and "123" give
            // "19-123".
            inv.account = a.prefix.isEmpty() ? a.number : a.prefix + QLatin1Char('-') + a.number;
            inv.bankCode = a.bank;
        } else if (inv.iban.startsWith(QLatin1String("CZ"))) {
            // A Czech IBAN has CZ, two check digits, four digits of the bank, six of the prefix
            // and ten of the number, hence the positions 4, 8 and 14. The conversion to a number
            // drops the leading zeros: "000019" becomes 19, and "000000" becomes 0, which counts
            // as no prefix.
            const QString prefix = QString::number(inv.iban.mid(8, 6).toLongLong());
            inv.account = (prefix == QLatin1String("0") ? QString() : prefix + QLatin1Char('-'))
                          + QString::number(inv.iban.mid(14, 10).toLongLong());
            inv.bankCode = inv.iban.mid(4, 4);
        } else {
            // Neither form was recognised, so the account is passed on as stored and the bank code
            // stays empty.
            inv.account = ucet;
        }
        inv.bic = CzechBankBic(inv.iban);
        inv.variableSymbol = InvoiceVariableSymbol(inv.number);
    }
    return inv;
}

QString IsdocFileName(const QString &invoiceNumber)
{
    return invoiceNumber + QStringLiteral(".isdoc");
}

QStringList ExportIsdoc(SqlExecutor &sql, const QList<int> &invoiceIds, const QString &folder, QStringList *failed)
{
    QStringList written;
    for (int id : invoiceIds) {
        const IsdocInvoice inv = IsdocFromDatabase(sql, id);
        // An invoice that is missing or has no number is skipped silently and appears in neither
        // list.
        if (inv.number.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(IsdocFileName(inv.number));
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // export leaves an earlier file of the same name as it was.
        QSaveFile f(path);
        // All three steps must succeed, in this order. One failure does not stop the loop; the
        // path goes to `failed`, which may be null when the caller does not need it.
        if (f.open(QIODevice::WriteOnly) && f.write(IsdocXml(inv)) >= 0 && f.commit())
            written << path;
        else if (failed)
            *failed << path;
    }
    return written;
}
