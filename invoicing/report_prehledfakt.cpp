#include "invoicing/report_prehledfakt.h"
#include "base/localformat.h"

#include "base/settings.h"
#include "invoicing/invoicelogic.h"

#include <QPainter>
#include <QPrinter>

Treport_prehledFakt *report_prehledFakt = nullptr;

// ----------------------------------------------------------------- overview

Treport_prehledFakt::Treport_prehledFakt(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("report_prehledFakt"));
    if (!report_prehledFakt)
        report_prehledFakt = this;
    RegisterLocalizable(this);
    Jazyk();
}

Treport_prehledFakt::~Treport_prehledFakt()
{
    UnregisterLocalizable(this);
    if (report_prehledFakt == this)
        report_prehledFakt = nullptr;
}

void Treport_prehledFakt::Jazyk()
{
    const QString s = QStringLiteral("reportPreheldFaktur");
    auto t = [&s](const char *key, const char *def) { return Tr(s, QLatin1String(key), QString::fromUtf8(def)); };
    STR_CENASDPH = t("STR_CENASDPH", "Cena s DPH");
    STR_CENABEZDPH = t("STR_CENABEZDPH", "Cena bez DPH");
    STR_CENA = t("STR_CENA", "Cena");
    STR_ODBERATELE = t("STR_ODBERATELE", "Odběratel:");
    Title = t("Title", "PŘEHLED FAKTUR PRO VYBRANÉ OBDOBÍ");
    DatumVystav = t("DatumVystav", "Datum vystavení :");
    DatumOd = t("DatumOd", "od");
    DatumDo = t("DatumDo", "do");
    Cislo = t("Cislo", "Číslo faktury");
    DatumVystav2 = t("DatumVystav2", "Datum vystavení");
    OdberatelFirma = t("OdberatelFirma", "Odběratel-firma");
    OdberatelJmeno = t("OdberatelJmeno", "Odběratel-jméno");
    Forma = t("Forma", "Forma úhrady");
    Celkem = t("Celkem", "Celkem");
    Strana = t("Strana", "Strana");
}

int Treport_prehledFakt::rowsPerPage()
{
    return int((1000 - 126) / 24);
}

void Treport_prehledFakt::paint(QPrinter &printer) const
{
    QPainter p(&printer);
    ScaleTo96(p, printer);
    const bool payer = Settings.PlatceDPH;
    const QFont normal = ReportFont(11), bold = ReportFont(11, true);
    const QString cur = Settings.Currency;
    // Columns: number, issued, firm, name, form, price with VAT + currency, without + currency.
    struct Col {
        double x, w;
    };
    const Col cNum{0, 72}, cDate{74, 96}, cFirm{172, 120}, cName{294, 114}, cForm{410, 86}, cWith{498, 82},
        cWithCur{584, 24}, cWithout{610, 82}, cWithoutCur{696, 22};
    const QFont heading = ReportFont(10, true);
    const int perPage = rowsPerPage();
    const int pages = std::max(1, int((Rows.size() + perPage - 1) / perPage));
    int row = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            printer.newPage();
        p.setPen(QPen(Qt::black, 1));
        ReportText(p, 0, 8, Title, ReportFont(16, true));
        ReportText(p, 0, 40, DatumVystav, normal);
        ReportText(p, 120, 40, DatumOd, normal);
        ReportText(p, 150, 40, FormatDate(Od), bold);
        ReportText(p, 120, 58, DatumDo, normal);
        ReportText(p, 150, 58, FormatDate(Do), bold);
        if (!Recipient.isEmpty())
            ReportText(p, 360, 40, STR_ODBERATELE + QLatin1Char(' ') + Recipient, normal, kReportWidth - 360, Qt::AlignRight);
        ReportText(p, cNum.x, 100, Cislo, heading, cNum.w);
        ReportText(p, cDate.x, 100, DatumVystav2, heading, cDate.w);
        ReportText(p, cFirm.x, 100, OdberatelFirma, heading, cFirm.w);
        ReportText(p, cName.x, 100, OdberatelJmeno, heading, cName.w);
        ReportText(p, cForm.x, 100, Forma, heading, cForm.w);
        ReportText(p, cWith.x - 10, 100, payer ? STR_CENASDPH : STR_CENA, heading, cWith.w + 10 + cWithCur.w, Qt::AlignRight);
        if (payer)
            ReportText(p, cWithout.x - 10, 100, STR_CENABEZDPH, heading, cWithout.w + 10 + cWithoutCur.w, Qt::AlignRight);
        p.drawLine(QPointF(0, 120), QPointF(kReportWidth, 120));
        double y = 126;
        for (int i = 0; i < perPage && row < Rows.size(); ++i, ++row) {
            const OverviewRow &r = Rows[row];
            ReportText(p, cNum.x, y, r.number, normal, cNum.w);
            ReportText(p, cDate.x, y, r.issued, normal, cDate.w);
            ReportText(p, cFirm.x, y, r.nazev, normal, cFirm.w);
            ReportText(p, cName.x, y, r.jmeno, normal, cName.w);
            ReportText(p, cForm.x, y, r.forma, normal, cForm.w);
            ReportText(p, cWith.x, y, AmountText(r.withVat), normal, cWith.w, Qt::AlignRight);
            ReportText(p, cWithCur.x, y, cur, normal, cWithCur.w);
            if (payer) {
                ReportText(p, cWithout.x, y, AmountText(r.withoutVat), normal, cWithout.w, Qt::AlignRight);
                ReportText(p, cWithoutCur.x, y, cur, normal, cWithoutCur.w);
            }
            y += 24;
        }
        if (page == pages) {
            p.drawLine(QPointF(0, y + 4), QPointF(kReportWidth, y + 4));
            ReportText(p, cNum.x, y + 10, Celkem, bold);
            ReportText(p, cWith.x - 20, y + 10, lblCenaSDphCelk, bold, cWith.w + 20, Qt::AlignRight);
            ReportText(p, cWithCur.x, y + 10, cur, bold);
            if (payer) {
                ReportText(p, cWithout.x - 20, y + 10, lblCenaBezDphCelk, bold, cWithout.w + 20, Qt::AlignRight);
                ReportText(p, cWithoutCur.x, y + 10, cur, bold);
            }
        }
        ReportText(p, 0, kReportHeight - 24, Strana + QLatin1Char(' ') + QString::number(page), normal, kReportWidth, Qt::AlignRight);
    }
}

void Treport_prehledFakt::Preview()
{
    ShowReportPreview(previewParent, Title, QStringLiteral("prehled_faktur.pdf"), [this](QPrinter &printer) { paint(printer); });
}

bool Treport_prehledFakt::SavePdf(const QString &fileName)
{
    return SaveReportPdf(fileName, [this](QPrinter &printer) { paint(printer); });
}
