// Treport_faktura: the printed invoice ("FAKTURA A DAŇOVÝ DOKLAD", for a shop
// that is not a VAT payer "FAKTURA"), opened as a
// print preview from the invoice book or right after a new invoice is saved,
// when it also asks whether to keep the new invoice.
#pragma once

#include "base/language.h"
#include "invoicing/reportpreview.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// What the invoice prints, read at preparation.
struct InvoicePrintData {
    // Shop.
    QString shopLarge, shopSecond, shopStreet, shopCity, shopPsc, shopIco, shopDic, tel1, tel2, tel3, email, web,
        shopText;
    // Invoice.
    QString number, recipLarge, recipSecond, recipStreet, recipCity, recipPsc, recipIco, recipDic, bankLabel, bank,
        issued, uzp, due, forma, text;
    QString title;
    // The variable symbol beside the bank account, and the QR payment code
    // (empty when the invoice is not paid by transfer or the account cannot be
    // made an IBAN).
    QString variableSymbol, qrPayment, iban;
    bool payer = true;
    QString rate, base, vat, total, currency;
    QString logoPath;
    bool logoCenter = true, logoStretch = true;
    // For the e-mail: the invoice's number alone and the recipient's address.
    QString invoiceNumber, recipientEmail;
};

class Treport_faktura : public QObject, public Localizable {
    Q_OBJECT
public:
    explicit Treport_faktura(QObject *parent = nullptr);
    ~Treport_faktura() override;

    // Set by the caller: "create" after a new invoice, "kniha" from the book.
    QString PrintMode;
    int InvoiceId = 0;
    int RentId = 0;

    QString STR_CISLO_FAKT, STR_NODPH, STR_ZAKLAD, STR_DPH, STR_SAVE_FAKT_TEXT, STR_SAVE_FAKT_CAPT;
    // Captions of the layout, by key of section "reportFaktura".
    QString Title, TitleNoVat, VarSymbol, QrPlatba, Dodavatel, Ico, Dic, Ucet, Tel1, Tel2, Tel3, Mail, Web, Odberatel, DatumVys, DatumUzp, DatumSplat,
        Forma, Celkem, Celkem2, Prijal, Vydal;

    InvoicePrintData Data;

    // Hooks of the install step: bring the invoice book to the front, rebuild its recipient filter.
    std::function<void()> bringBookToFront, odberatele;
    QWidget *previewParent = nullptr;

    void Jazyk() override;
    // Reads the invoice and the shop into Data.
    void QuickRep1BeforePrint();
    // After the preview: the keep question for a new invoice.
    void QuickRep1AfterPreview();
    // Prepares and shows the preview, then runs the after-preview step.
    void Preview();
    // Prepares and writes the invoice as a PDF.
    bool SavePdf(const QString &fileName);
    // The preview's "Odeslat e-mailem": the prepared invoice as a PDF in the
    // mail program, and, once that opened, the time stored as INVOICE.ODESLANO.
    void SendByMail(QWidget *preview);
    void paint(QPrinter &printer) const;
    void paint(QPainter &painter) const;
};

extern Treport_faktura *report_faktura;
