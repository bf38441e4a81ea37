// Treport_prehledFakt: the overview of the invoices the invoice book lists
// ("PŘEHLED FAKTUR PRO VYBRANÉ OBDOBÍ"), one row per invoice with the totals.
#pragma once

#include "base/language.h"
#include "invoicing/reportpreview.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

class QPrinter;
class QWidget;

struct OverviewRow {
    QString number, issued, nazev, jmeno, forma;
    double withVat = 0, withoutVat = 0;
    bool cancelled = false; // listed, marked, never in the total
};

class Treport_prehledFakt : public QObject, public Localizable {
    Q_OBJECT
public:
    explicit Treport_prehledFakt(QObject *parent = nullptr);
    ~Treport_prehledFakt() override;

    QString STR_CENASDPH, STR_CENABEZDPH, STR_CENA, STR_ODBERATELE;
    QString Title, DatumVystav, DatumOd, DatumDo, Cislo, DatumVystav2, OdberatelFirma, OdberatelJmeno, Forma, Celkem,
        Strana, Storno, StornoCelkem;

    // Set by the invoice book before the preview.
    QList<OverviewRow> Rows;
    QDate Od, Do;
    QString Recipient;   // the chosen recipient's text; empty for all
    QWidget *previewParent = nullptr;

    void Jazyk() override;
    void Preview();
    bool SavePdf(const QString &fileName);
    void paint(QPrinter &printer) const;
    // The height of a row: 24 pixels, more when a name needs two lines.
    double rowHeight(const OverviewRow &row) const;
};

extern Treport_prehledFakt *report_prehledFakt;
