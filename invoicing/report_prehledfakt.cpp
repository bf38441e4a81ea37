/*
 * Prints a list of invoices for a period as a table over as many pages as it needs, with totals
 * after the last row. It works from Rows, Od, Do and Recipient, which must be filled before
 * Preview() or SavePdf(), as nothing is loaded here. paint() first adds up the sums and divides
 * the rows among pages, then draws page by page. Both passes take the row heights from
 * rowHeight(), which measures the cells with the same fonts and widths that are used for drawing.
 */
#include "invoicing/report_prehledfakt.h"

#include "base/fittext.h"
#include "base/settings.h"
#include "invoicing/invoicelogic.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

// Refers to the first instance constructed and is cleared when that instance is destroyed; further
// instances do not replace it.
Treport_prehledFakt *report_prehledFakt = nullptr;

// ----------------------------------------------------------------- overview

Treport_prehledFakt::Treport_prehledFakt(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("report_prehledFakt"));
    if (!report_prehledFakt)
        report_prehledFakt = this;
    RegisterLocalizable(this);
    // Loads the captions right away, including Storno, which rowHeight() needs for measuring
    // cancelled rows.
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
    Storno = t("Storno", "storno");
    StornoCelkem = t("StornoCelkem", "Stornované (nezapočteny)");
}

namespace {

// Columns: number, issued, firm, name, form, price with VAT + currency, without + currency.
struct Col {
    // Left edge and width. The text columns leave a gap of two units, while each amount ends four
    // units before its currency: 498 + 82 = 580, with the currency at 584.
    double x, w;
};
const Col cNum{0, 72}, cDate{74, 96}, cFirm{172, 120}, cName{294, 114}, cForm{410, 86}, cWith{498, 82}, cWithCur{584, 24},
    cWithout{610, 82}, cWithoutCur{696, 22};
// Rows start just below the header line at 120. The minimum height applies to rows whose cells are
// all short, and the padding is added to the height of a wrapped cell.
constexpr double kRowsTop = 126, kRowMin = 24, kCellPad = 4;

QFont rowFont()
{
    // Measuring and drawing both take the font from here; different fonts would make rows overlap
    // or break pages in the wrong place.
    return ReportFont(11);
}

// A name cell: two lines of the row's font, then a smaller one.
FittedText nameCell(const QString &text, double width)
{
    const QFont f = rowFont();
    return FitText(text, f, width, 2 * QFontMetricsF(f).height());
}

QString formaText(const OverviewRow &r, const QString &storno)
{
    // A cancelled row carries the word in brackets after its payment form. The longer text may
    // wrap, so the height is measured with it too.
    return r.cancelled ? r.forma + QStringLiteral(" (") + storno + QLatin1Char(')') : r.forma;
}

} // namespace

double Treport_prehledFakt::rowHeight(const OverviewRow &r) const
{
    // The tallest of the three wrapping cells decides: one 34 units high makes the row 38, while
    // cells up to 20 leave it at 24.
    double h = kRowMin;
    h = std::max(h, nameCell(r.nazev, cFirm.w).height() + kCellPad);
    h = std::max(h, nameCell(r.jmeno, cName.w).height() + kCellPad);
    h = std::max(h, nameCell(formaText(r, Storno), cForm.w).height() + kCellPad);
    return h;
}

void Treport_prehledFakt::paint(QPrinter &printer) const
{
    QPainter p(&printer);
    ScaleTo96(p, printer);
    const bool payer = Settings.PlatceDPH;
    const QFont normal = rowFont(), bold = ReportFont(11, true);
    const QString cur = Settings.Currency;
    const QFont heading = ReportFont(10, true);
    // The sums cover all rows and come before the paging, since the presence of cancelled invoices
    // decides how much room the totals need.
    InvoiceSums sums;
    for (const OverviewRow &r : Rows)
        sums.add(r.withVat, r.withoutVat, r.cancelled);
    // The rows of each page: as many as fit above the page number, the totals
    // (one line, two with cancelled invoices) below the last row.
    const double bottom = kReportHeight - 30;
    // The second totals line is drawn 22 units below the first, hence 32 + 22 = 54.
    const double totalsHeight = sums.cancelled > 0 ? 54 : 32;
    // Starting with one empty page means that an empty list still prints a page with the header
    // and the totals.
    QList<QList<int>> pages{{}};
    double y = kRowsTop;
    for (int i = 0; i < Rows.size(); ++i) {
        const double h = rowHeight(Rows[i]);
        const bool last = i == Rows.size() - 1;
        // The last row must share its page with the totals. With 50 units left, a row of 24 still
        // fits in the middle of the list, but as the last one it needs 24 + 32 = 56 and moves to a
        // new page. The check for an empty page lets a row too tall for any page be placed anyway,
        // without a blank page before it.
        if (!pages.last().isEmpty() && y + h + (last ? totalsHeight : 0) > bottom) {
            pages.append(QList<int>());
            y = kRowsTop;
        }
        pages.last() << i;
        y += h;
    }
    for (int page = 1; page <= pages.size(); ++page) {
        // The painter already starts on the first page, so a new one is requested only from the
        // second on.
        if (page > 1)
            printer.newPage();
        p.setPen(QPen(Qt::black, 1));
        ReportText(p, 0, 8, Title, ReportFont(16, true));
        ReportText(p, 0, 40, DatumVystav, normal);
        ReportText(p, 120, 40, DatumOd, normal);
        ReportText(p, 150, 40, Od.toString(QStringLiteral("dd.MM.yyyy")), bold);
        ReportText(p, 120, 58, DatumDo, normal);
        ReportText(p, 150, 58, Do.toString(QStringLiteral("dd.MM.yyyy")), bold);
        if (!Recipient.isEmpty())
            DrawTextInBox(p, QRectF(260, 40, kReportWidth - 260, 44), STR_ODBERATELE + QLatin1Char(' ') + Recipient, normal,
                          Qt::AlignRight);
        ReportText(p, cNum.x, 100, Cislo, heading, cNum.w);
        ReportText(p, cDate.x, 100, DatumVystav2, heading, cDate.w);
        ReportText(p, cFirm.x, 100, OdberatelFirma, heading, cFirm.w);
        ReportText(p, cName.x, 100, OdberatelJmeno, heading, cName.w);
        ReportText(p, cForm.x, 100, Forma, heading, cForm.w);
        // The heading starts ten units left of the amounts and extends over the currency column,
        // as it is wider than the figures below it.
        ReportText(p, cWith.x - 10, 100, payer ? STR_CENASDPH : STR_CENA, heading, cWith.w + 10 + cWithCur.w, Qt::AlignRight);
        if (payer)
            ReportText(p, cWithout.x - 10, 100, STR_CENABEZDPH, heading, cWithout.w + 10 + cWithoutCur.w, Qt::AlignRight);
        p.drawLine(QPointF(0, 120), QPointF(kReportWidth, 120));
        double y = kRowsTop;
        for (int index : pages[page - 1]) {
            const OverviewRow &r = Rows[index];
            // Must be the same height the paging used, or the rows would run past the space
            // reserved for them.
            const double h = rowHeight(r);
            // Cancelled invoices stay in the list but are printed in grey.
            p.setPen(r.cancelled ? QPen(Qt::darkGray) : QPen(Qt::black));
            ReportText(p, cNum.x, y, r.number, normal, cNum.w);
            ReportText(p, cDate.x, y, r.issued, normal, cDate.w);
            DrawFitted(p, QRectF(cFirm.x, y, cFirm.w, h), nameCell(r.nazev, cFirm.w));
            DrawFitted(p, QRectF(cName.x, y, cName.w, h), nameCell(r.jmeno, cName.w));
            DrawFitted(p, QRectF(cForm.x, y, cForm.w, h), nameCell(formaText(r, Storno), cForm.w));
            ReportText(p, cWith.x, y, AmountText(r.withVat), normal, cWith.w, Qt::AlignRight);
            ReportText(p, cWithCur.x, y, cur, normal, cWithCur.w);
            if (payer) {
                ReportText(p, cWithout.x, y, AmountText(r.withoutVat), normal, cWithout.w, Qt::AlignRight);
                ReportText(p, cWithoutCur.x, y, cur, normal, cWithoutCur.w);
            }
            y += h;
        }
        // Back to black after a possibly grey last row, before the closing line and the page
        // number.
        p.setPen(QPen(Qt::black, 1));
        if (page == pages.size()) {
            p.drawLine(QPointF(0, y + 4), QPointF(kReportWidth, y + 4));
            // Totals can be longer than single amounts, so their cells reach 40 units further left
            // but keep the same right edge, which aligns them with the column above.
            auto totalLine = [&](double top, const QString &caption, double with, double without, const QFont &f) {
                ReportText(p, cNum.x, top, caption, f);
                ReportText(p, cWith.x - 40, top, TotalText(with), f, cWith.w + 40, Qt::AlignRight);
                ReportText(p, cWithCur.x, top, cur, f);
                if (payer) {
                    ReportText(p, cWithout.x - 40, top, TotalText(without), f, cWithout.w + 40, Qt::AlignRight);
                    ReportText(p, cWithoutCur.x, top, cur, f);
                }
            };
            totalLine(y + 10, Celkem, sums.withVat, sums.withoutVat, bold);
            // Cancelled invoices get their own grey line below the main total, and only when there
            // are some.
            if (sums.cancelled > 0) {
                p.setPen(QPen(Qt::darkGray));
                totalLine(y + 32, StornoCelkem, sums.cancelledWithVat, sums.cancelledWithoutVat, normal);
                p.setPen(QPen(Qt::black, 1));
            }
        }
        // The page number sits at 24 units from the bottom, below the limit of 30 that the paging
        // keeps free of rows and totals.
        ReportText(p, 0, kReportHeight - 24, Strana + QLatin1Char(' ') + QString::number(page), normal, kReportWidth, Qt::AlignRight);
    }
}

void Treport_prehledFakt::Preview()
{
    // Nothing is prepared here: the preview paints whatever Rows holds when the callback runs, so
    // the rows must stay unchanged while it is open.
    ShowReportPreview(previewParent, Title, QStringLiteral("prehled_faktur.pdf"), [this](QPrinter &printer) { paint(printer); });
}

bool Treport_prehledFakt::SavePdf(const QString &fileName)
{
    return SaveReportPdf(fileName, [this](QPrinter &printer) { paint(printer); });
}
