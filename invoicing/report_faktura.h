// The invoicing printouts, drawn with QPainter on A4 within 10 mm margins at
// positions given in pixels of 96 dpi: the invoice (Treport_faktura) and the
// overview of the invoices the book lists (Treport_prehledFakt). Each opens as a
// print preview from which the user prints or saves a PDF ("PDF" beside print);
// the same drawing goes to the preview, the printer and the PDF file.
#pragma once

#include "base/language.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// Shows a print preview of `paint` on an A4 printer with 10 mm margins, with an
// extra "PDF" action that saves the same pages. Returns the dialog's result.
int ShowReportPreview(QWidget *parent, const QString &title, const QString &pdfName,
                      const std::function<void(QPrinter &)> &paint);
// Draws `paint` into a PDF file (A4, 10 mm margins). False when it cannot be written.
bool SaveReportPdf(const QString &fileName, const std::function<void(QPrinter &)> &paint);

// What the invoice prints, read at preparation.
struct InvoicePrintData {
    // Shop.
    QString shopLarge, shopSecond, shopStreet, shopCity, shopPsc, shopIco, shopDic, tel1, tel2, tel3, email, web,
        shopText;
    // Invoice.
    QString number, recipLarge, recipSecond, recipStreet, recipCity, recipPsc, recipIco, recipDic, bankLabel, bank,
        issued, uzp, due, forma, text;
    bool payer = true;
    QString rate, base, vat, total, currency;
    QString logoPath;
    bool logoCenter = true, logoStretch = true;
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
    QString Title, Dodavatel, Ico, Dic, Ucet, Tel1, Tel2, Tel3, Mail, Web, Odberatel, DatumVys, DatumUzp, DatumSplat,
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
    void paint(QPrinter &printer) const;
    void paint(QPainter &painter) const;
};

struct OverviewRow {
    QString number, issued, nazev, jmeno, forma;
    double withVat = 0, withoutVat = 0;
};

class Treport_prehledFakt : public QObject, public Localizable {
    Q_OBJECT
public:
    explicit Treport_prehledFakt(QObject *parent = nullptr);
    ~Treport_prehledFakt() override;

    QString STR_CENASDPH, STR_CENABEZDPH, STR_CENA, STR_ODBERATELE;
    QString Title, DatumVystav, DatumOd, DatumDo, Cislo, DatumVystav2, OdberatelFirma, OdberatelJmeno, Forma, Celkem,
        Strana;

    // Set by the invoice book before the preview.
    QList<OverviewRow> Rows;
    QDate Od, Do;
    QString Recipient;   // the chosen recipient's text; empty for all
    QString lblCenaSDphCelk, lblCenaBezDphCelk;
    QWidget *previewParent = nullptr;

    void Jazyk() override;
    void Preview();
    bool SavePdf(const QString &fileName);
    void paint(QPrinter &printer) const;
    // Rows on one page.
    static int rowsPerPage();
};

extern Treport_faktura *report_faktura;
extern Treport_prehledFakt *report_prehledFakt;
