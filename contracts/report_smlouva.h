// Treport_smlouva: the printed rental contract with its handover protocol, one
// A4 page per rental. It lives for the whole run and is filled again before
// every print: Prepare(rentId) reads the shop's row and the rental's row, then
// the page is drawn to the preview, the printer or a PDF file.
#pragma once

#include "base/language.h"
#include "contracts/contractlogic.h"

#include <QHash>
#include <QImage>
#include <QObject>

class QPainter;
class QPrinter;
class QWidget;

class Treport_smlouva : public QObject, public Localizable {
    Q_OBJECT
public:
    explicit Treport_smlouva(QObject *parent = nullptr);
    ~Treport_smlouva() override;

    // Reads the captions of section "reportSmlouva", the legend format
    // STR_POPIS_CENA and the page text STR_PAGE of "CommonStrings".
    void Jazyk() override;

    // Loads the shop (IBQKolvex) and the rental (IBQVypujcka) and fills the page
    // (QuickRep1BeforePrint): the logo, both parties, the period, the goods, the
    // totals and the price-rate legend.
    void Prepare(int rentId);
    const ContractSheet &sheet() const { return m_sheet; }
    // The logo that prints, null when none does.
    const QImage &logo() const { return m_logo; }

    // The caption of a layout key as the page prints it.
    QString caption(const QString &key) const;

    // Draws the prepared page on a printer (preview, printer or PDF).
    void drawPages(QPrinter *printer) const;
    // The preview window with printing, "PDF" and "Odeslat e-mailem".
    void Preview(QWidget *parent);
    // The prepared contract as a PDF in the mail program, to the rental's
    // stored customer; once that opened, the time is stored as RENT.ODESLANO.
    void SendByMail(QWidget *preview);
    bool SaveAsPdf(const QString &fileName) const;

private:
    void drawPage(QPainter &p, double width, double height) const;
    void LoadLogo();

    int m_rentId = 0;
    QHash<QString, QString> m_caps;
    QString m_legendFormat;
    QString m_page;
    ContractSheet m_sheet;
    QImage m_logo;
    bool m_logoCenter = true;
    bool m_logoStretch = true;
};

// The program's one contract report (nullptr until it is created).
extern Treport_smlouva *report_smlouva;
