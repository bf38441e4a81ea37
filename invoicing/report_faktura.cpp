#include "invoicing/report_faktura.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "invoicing/invoicelogic.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

Treport_faktura *report_faktura = nullptr;
Treport_prehledFakt *report_prehledFakt = nullptr;

// ------------------------------------------------------------ preview and PDF

namespace {

// The printable area is 718 × 1047 pixels of 96 dpi (A4 less 10 mm margins).
constexpr double kWidth = 718;
constexpr double kHeight = 1047;

void setupPrinter(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
    printer.setFullPage(false);
}

// A painter whose units are pixels of 96 dpi from the top left corner of the printable area.
void scaleTo96(QPainter &p, QPrinter &printer)
{
    const double s = printer.resolution() / 96.0;
    p.scale(s, s);
}

QFont font(double px, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(px));
    f.setBold(bold);
    return f;
}

void text(QPainter &p, double x, double y, const QString &s, const QFont &f, double w = 0, Qt::Alignment a = Qt::AlignLeft)
{
    p.setFont(f);
    const QFontMetricsF fm(f);
    if (w <= 0)
        w = fm.horizontalAdvance(s) + 2;
    p.drawText(QRectF(x, y, w, fm.height()), int(a | Qt::AlignTop) | Qt::TextSingleLine, s);
}

void dotted(QPainter &p, double x1, double x2, double y)
{
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.drawLine(QPointF(x1, y), QPointF(x2, y));
    p.setPen(QPen(Qt::black, 1));
}

} // namespace

int ShowReportPreview(QWidget *parent, const QString &title, const QString &pdfName,
                      const std::function<void(QPrinter &)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(title);
    dialog.resize(900, 1000);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *p) { paint(*p); });
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("PDF"));
        pdf->setObjectName(QStringLiteral("actPdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &paint, pdfName] {
            const QString file = QFileDialog::getSaveFileName(&dialog, QStringLiteral("PDF"), pdfName,
                                                              QStringLiteral("PDF (*.pdf)"));
            if (!file.isEmpty() && !SaveReportPdf(file, paint))
                ShowError(QStringLiteral("%1: PDF").arg(QFileInfo(file).fileName()));
        });
    }
    return ShowModal(&dialog);
}

bool SaveReportPdf(const QString &fileName, const std::function<void(QPrinter &)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    setupPrinter(printer);
    paint(printer);
    return QFileInfo(fileName).size() > 0;
}

// ------------------------------------------------------------------ invoice

Treport_faktura::Treport_faktura(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("report_faktura"));
    if (!report_faktura)
        report_faktura = this;
    RegisterLocalizable(this);
    Jazyk();
}

Treport_faktura::~Treport_faktura()
{
    UnregisterLocalizable(this);
    if (report_faktura == this)
        report_faktura = nullptr;
}

void Treport_faktura::Jazyk()
{
    const QString s = QStringLiteral("reportFaktura");
    auto t = [&s](const char *key, const char *def) { return Tr(s, QLatin1String(key), QString::fromUtf8(def)); };
    STR_CISLO_FAKT = t("STR_CISLO_FAKT", "Faktura číslo:");
    STR_NODPH = t("STR_NODPH", "Nejsme plátci DPH");
    STR_ZAKLAD = t("STR_ZAKLAD", "Základ");
    STR_DPH = t("STR_DPH", "DPH");
    STR_SAVE_FAKT_TEXT = t("STR_SAVE_FAKT_TEXT", "Ponechat vystavenou fakturu?");
    STR_SAVE_FAKT_CAPT = t("STR_SAVE_FAKT_CAPT", "Faktura");
    Title = t("Title", "FAKTURA A DAŇOVÝ DOKLAD");
    Dodavatel = t("Dodavatel", "Dodavatel");
    Ico = t("Ico", "IČO :");
    Dic = t("Dic", "DIČ :");
    Ucet = t("Ucet", "Bankovní spojení :");
    Tel1 = t("Tel1", "Mobilní telefon:");
    Tel2 = t("Tel2", "Pevný telefon:");
    Tel3 = t("Tel3", "Fax :");
    Mail = t("Mail", "E- mail :");
    Web = t("Web", "WWW:");
    Odberatel = t("Odberatel", "Odběratel");
    DatumVys = t("DatumVys", "Datum vystavení :");
    DatumUzp = t("DatumUzp", "Datum zdaňitelného plnění :");
    DatumSplat = t("DatumSplat", "Datum splatnosti :");
    Forma = t("Forma", "Forma úhrady :");
    Celkem = t("Celkem", "Celkem");
    Celkem2 = t("Celkem2", "Celkem k úhradě :");
    Prijal = t("Prijal", "přijal a souhlasil");
    Vydal = t("Vydal", "vydal");
}

void Treport_faktura::QuickRep1BeforePrint()
{
    Data = InvoicePrintData();
    if (!DataModule_faktura || !Settings.Db.Connected)
        return;
    SqlExecutor &sql = DataModule_faktura->IBSQL1;
    const db::RowSet inv = sql.select(QStringLiteral("SELECT A.*, F.FORMA AS FORMA_UHRADY FROM INVOICE A "
                                                     "LEFT JOIN INVOICE_FORM F ON A.FORMA=F.ID WHERE A.ID=?"),
                                      {InvoiceId});
    const db::RowSet shop = sql.select(QStringLiteral("SELECT * FROM KOLVEX ORDER BY ID"));
    auto sv = [](const db::RowSet &r, const char *col) {
        const int c = r.indexOf(QLatin1String(col));
        return r.rowCount() > 0 && c >= 0 ? r.toString(0, c) : QString();
    };
    auto dv = [](const db::RowSet &r, const char *col) {
        const int c = r.indexOf(QLatin1String(col));
        return r.rowCount() > 0 && c >= 0 && !r.isNull(0, c) ? r.toDateTime(0, c).date().toString(QStringLiteral("dd.MM.yyyy"))
                                                             : QString();
    };
    auto nv = [](const db::RowSet &r, const char *col) {
        const int c = r.indexOf(QLatin1String(col));
        return r.rowCount() > 0 && c >= 0 ? r.toDouble(0, c) : 0.0;
    };

    Data.number = STR_CISLO_FAKT + QLatin1Char(' ') + sv(inv, "CIS_FAKT");
    const NameBlock shopName = NameBlockOf(sv(shop, "NAZEV"), sv(shop, "JMENO"));
    Data.shopLarge = shopName.large;
    Data.shopSecond = shopName.second;
    Data.shopStreet = (sv(shop, "ULICE") + QLatin1Char(' ') + sv(shop, "CISLO")).trimmed();
    Data.shopCity = sv(shop, "MESTO");
    Data.shopPsc = sv(shop, "PSC");
    Data.shopIco = sv(shop, "ICO");
    Data.shopDic = sv(shop, "DIC");
    Data.tel1 = sv(shop, "TEL1");
    Data.tel2 = sv(shop, "TEL2");
    Data.tel3 = sv(shop, "TEL3");
    Data.email = sv(shop, "EMAIL");
    Data.web = sv(shop, "WEB");
    Data.shopText = sv(shop, "TEXT");

    const NameBlock recip = NameBlockOf(sv(inv, "NAZEV"), sv(inv, "JMENO"));
    Data.recipLarge = recip.large;
    Data.recipSecond = recip.second;
    Data.recipStreet = (sv(inv, "ULICE") + QLatin1Char(' ') + sv(inv, "CISLO")).trimmed();
    Data.recipCity = sv(inv, "MESTO");
    Data.recipPsc = sv(inv, "PSC");
    Data.recipIco = sv(inv, "ICO");
    Data.recipDic = sv(inv, "DIC");
    if (sv(inv, "FORMA") == QLatin1String("2")) {
        Data.bankLabel = Ucet;
        Data.bank = sv(inv, "UCET");
    }
    Data.issued = dv(inv, "DAT_VYSTAV");
    Data.due = dv(inv, "DAT_SPLAT");
    Data.forma = sv(inv, "FORMA_UHRADY");
    Data.text = sv(inv, "TEXT");
    Data.payer = Settings.PlatceDPH;
    const double withVat = nv(inv, "CENA_S_DPH");
    const double withoutVat = nv(inv, "CENA_BEZ_DPH");
    Data.total = AmountText(withVat);
    Data.currency = Settings.Currency;
    if (Data.payer) {
        Data.uzp = dv(inv, "DAT_UZP");
        Data.rate = QString::number(Settings.DPH) + QStringLiteral(" %");
        Data.base = AmountText(withoutVat);
        Data.vat = AmountText(withVat - withoutVat);
    } else {
        Data.uzp = STR_NODPH;
    }
    const TBackground &logo = Settings.Logo;
    if (!logo.Cesta.isEmpty() && logo.Visible && QFileInfo::exists(logo.Cesta)) {
        Data.logoPath = logo.Cesta;
        Data.logoCenter = logo.Center;
        Data.logoStretch = logo.Stretch;
    }
}

void Treport_faktura::paint(QPrinter &printer) const
{
    QPainter p(&printer);
    scaleTo96(p, printer);
    paint(p);
}

void Treport_faktura::paint(QPainter &p) const
{
    const InvoicePrintData &d = Data;
    const QFont normal = font(12), bold = font(12, true), large = font(18, true), title = font(18, true);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    const double L = 6, R = L + 705;       // the large frame
    const double mid = 362;                // left edge of the right part
    p.drawRect(QRectF(L, 0, 705, 865));

    text(p, 16, 8, Title, title);

    // Supplier and number.
    p.drawRect(QRectF(14, 30, mid - 20, 22));
    text(p, 20, 33, Dodavatel, bold);
    text(p, 120, 33, Ico, normal);
    text(p, 155, 33, d.shopIco, bold);
    text(p, 235, 33, Dic, normal);
    text(p, 270, 33, d.shopDic, bold);
    p.drawRect(QRectF(mid, 30, R - mid - 8, 22));
    text(p, mid, 30, d.number, font(16, true), R - mid - 14, Qt::AlignRight);

    // Supplier's address, with the logo at the left.
    double x = 20;
    if (!d.logoPath.isEmpty()) {
        const QImage img(d.logoPath);
        if (!img.isNull()) {
            const QRectF box(16, 62, 110, 110);
            QRectF target = box;
            if (!d.logoStretch) {
                QSizeF s = img.size();
                s.scale(box.size(), Qt::KeepAspectRatio);
                target.setSize(s);
                if (d.logoCenter)
                    target.moveCenter(box.center());
            }
            p.drawImage(target, img);
            x = 134;
        }
    }
    text(p, x, 80, d.shopLarge, large);
    text(p, x, 104, d.shopSecond, bold);
    text(p, x, 124, d.shopStreet, normal);
    text(p, x, 142, d.shopCity, normal);
    text(p, x, 160, d.shopPsc, normal);

    // Recipient.
    p.drawRect(QRectF(mid, 62, R - mid - 8, 22));
    text(p, mid + 6, 65, Odberatel, bold);
    text(p, mid + 100, 65, Ico, normal);
    text(p, mid + 135, 65, d.recipIco, bold);
    text(p, mid + 215, 65, Dic, normal);
    text(p, mid + 250, 65, d.recipDic, bold);
    p.drawRect(QRectF(mid, 84, R - mid - 8, 120));
    text(p, mid + 10, 92, d.recipLarge, large, R - mid - 24);
    text(p, mid + 10, 116, d.recipSecond, bold, R - mid - 24);
    text(p, mid + 10, 136, d.recipStreet, normal);
    text(p, mid + 10, 154, d.recipCity, normal);
    text(p, mid + 10, 172, d.recipPsc, normal);

    // Bank line.
    if (!d.bankLabel.isEmpty()) {
        text(p, 20, 236, d.bankLabel, normal);
        text(p, 140, 236, d.bank, bold);
    }

    // Contacts and dates.
    p.drawRect(QRectF(14, 260, mid - 20, 112));
    const QList<QPair<QString, QString>> contacts{{Tel1, d.tel1}, {Tel2, d.tel2}, {Tel3, d.tel3}, {Mail, d.email}, {Web, d.web}};
    for (int i = 0; i < contacts.size(); ++i) {
        text(p, 20, 266 + i * 20, contacts[i].first, normal);
        text(p, 130, 266 + i * 20, contacts[i].second, normal);
    }
    p.drawRect(QRectF(mid, 260, R - mid - 8, 112));
    const QList<QPair<QString, QString>> dates{{DatumVys, d.issued}, {DatumUzp, d.uzp}, {DatumSplat, d.due}, {Forma, d.forma}};
    for (int i = 0; i < dates.size(); ++i) {
        text(p, mid + 6, 268 + i * 24, dates[i].first, normal);
        text(p, mid + 190, 268 + i * 24, dates[i].second, bold, R - mid - 204);
    }

    // The shop's legal text and the invoice's text.
    const QRectF textBox(14, 410, R - 22, 96);
    p.drawRect(textBox);
    p.setFont(normal);
    QString body = d.shopText;
    if (!d.text.isEmpty())
        body += (body.isEmpty() ? QString() : QStringLiteral("\n")) + d.text;
    p.drawText(textBox.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, body);

    // VAT table.
    p.drawLine(QPointF(14, 582), QPointF(R - 8, 582));
    p.drawLine(QPointF(14, 660), QPointF(R - 8, 660));
    const double cBase = 300, cVat = 450, cTotal = 600, cw = 130;
    if (d.payer) {
        text(p, cBase - cw, 592, STR_ZAKLAD, bold, cw, Qt::AlignRight);
        text(p, cVat - cw, 592, STR_DPH, bold, cw, Qt::AlignRight);
    }
    text(p, cTotal - cw, 592, Celkem, bold, cw, Qt::AlignRight);
    text(p, 20, 626, d.rate, normal);
    text(p, cBase - cw, 626, d.base, normal, cw, Qt::AlignRight);
    text(p, cVat - cw, 626, d.vat, normal, cw, Qt::AlignRight);
    text(p, cTotal - cw, 626, d.total, normal, cw, Qt::AlignRight);
    text(p, cTotal + 6, 626, d.currency, normal);

    // Total to pay.
    text(p, mid, 680, Celkem2, font(14, true));
    text(p, cTotal - cw, 680, d.total, font(14, true), cw, Qt::AlignRight);
    text(p, cTotal + 6, 680, d.currency, font(14, true));
    dotted(p, mid, R - 16, 704);

    // Signatures.
    dotted(p, 40, 280, 816);
    dotted(p, mid + 60, R - 40, 816);
    text(p, 40, 820, Prijal, normal, 240, Qt::AlignHCenter);
    text(p, mid + 60, 820, Vydal, normal, R - 40 - mid - 60, Qt::AlignHCenter);
}

void Treport_faktura::Preview()
{
    QuickRep1BeforePrint();
    ShowReportPreview(previewParent, Title, QStringLiteral("faktura.pdf"), [this](QPrinter &printer) { paint(printer); });
    QuickRep1AfterPreview();
}

bool Treport_faktura::SavePdf(const QString &fileName)
{
    QuickRep1BeforePrint();
    return SaveReportPdf(fileName, [this](QPrinter &printer) { paint(printer); });
}

void Treport_faktura::QuickRep1AfterPreview()
{
    if (PrintMode != QLatin1String("create")) {
        if (bringBookToFront)
            bringBookToFront();
        return;
    }
    if (!AskYesNo(STR_SAVE_FAKT_TEXT, STR_SAVE_FAKT_CAPT)) {
        if (DataModule_faktura) {
            TDataModule_faktura &dm = *DataModule_faktura;
            const int id = InvoiceId;
            const int rentId = RentId;
            RunWrite(dm.main(), [&] {
                if (rentId > 0)
                    dm.IBSQL1.exec(QStringLiteral("UPDATE RENT SET CIS_FAKT='' WHERE ID=?"), {rentId});
                dm.IBSQL1.exec(QStringLiteral("DELETE FROM INVOICE WHERE ID=?"), {id});
            });
            if (!Settings.Db.EventRefresh && Host())
                Host()->RefreshAll();
        }
    } else if (bringBookToFront) {
        bringBookToFront();
    }
    if (odberatele)
        odberatele();
}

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
    scaleTo96(p, printer);
    const bool payer = Settings.PlatceDPH;
    const QFont normal = font(11), bold = font(11, true);
    const QString cur = Settings.Currency;
    // Columns: number, issued, firm, name, form, price with VAT + currency, without + currency.
    struct Col {
        double x, w;
    };
    const Col cNum{0, 72}, cDate{74, 96}, cFirm{172, 120}, cName{294, 114}, cForm{410, 86}, cWith{498, 82},
        cWithCur{584, 24}, cWithout{610, 82}, cWithoutCur{696, 22};
    const QFont heading = font(10, true);
    const int perPage = rowsPerPage();
    const int pages = std::max(1, int((Rows.size() + perPage - 1) / perPage));
    int row = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            printer.newPage();
        p.setPen(QPen(Qt::black, 1));
        text(p, 0, 8, Title, font(16, true));
        text(p, 0, 40, DatumVystav, normal);
        text(p, 120, 40, DatumOd, normal);
        text(p, 150, 40, Od.toString(QStringLiteral("dd.MM.yyyy")), bold);
        text(p, 120, 58, DatumDo, normal);
        text(p, 150, 58, Do.toString(QStringLiteral("dd.MM.yyyy")), bold);
        if (!Recipient.isEmpty())
            text(p, 360, 40, STR_ODBERATELE + QLatin1Char(' ') + Recipient, normal, kWidth - 360, Qt::AlignRight);
        text(p, cNum.x, 100, Cislo, heading, cNum.w);
        text(p, cDate.x, 100, DatumVystav2, heading, cDate.w);
        text(p, cFirm.x, 100, OdberatelFirma, heading, cFirm.w);
        text(p, cName.x, 100, OdberatelJmeno, heading, cName.w);
        text(p, cForm.x, 100, Forma, heading, cForm.w);
        text(p, cWith.x - 10, 100, payer ? STR_CENASDPH : STR_CENA, heading, cWith.w + 10 + cWithCur.w, Qt::AlignRight);
        if (payer)
            text(p, cWithout.x - 10, 100, STR_CENABEZDPH, heading, cWithout.w + 10 + cWithoutCur.w, Qt::AlignRight);
        p.drawLine(QPointF(0, 120), QPointF(kWidth, 120));
        double y = 126;
        for (int i = 0; i < perPage && row < Rows.size(); ++i, ++row) {
            const OverviewRow &r = Rows[row];
            text(p, cNum.x, y, r.number, normal, cNum.w);
            text(p, cDate.x, y, r.issued, normal, cDate.w);
            text(p, cFirm.x, y, r.nazev, normal, cFirm.w);
            text(p, cName.x, y, r.jmeno, normal, cName.w);
            text(p, cForm.x, y, r.forma, normal, cForm.w);
            text(p, cWith.x, y, AmountText(r.withVat), normal, cWith.w, Qt::AlignRight);
            text(p, cWithCur.x, y, cur, normal, cWithCur.w);
            if (payer) {
                text(p, cWithout.x, y, AmountText(r.withoutVat), normal, cWithout.w, Qt::AlignRight);
                text(p, cWithoutCur.x, y, cur, normal, cWithoutCur.w);
            }
            y += 24;
        }
        if (page == pages) {
            p.drawLine(QPointF(0, y + 4), QPointF(kWidth, y + 4));
            text(p, cNum.x, y + 10, Celkem, bold);
            text(p, cWith.x - 20, y + 10, lblCenaSDphCelk, bold, cWith.w + 20, Qt::AlignRight);
            text(p, cWithCur.x, y + 10, cur, bold);
            if (payer) {
                text(p, cWithout.x - 20, y + 10, lblCenaBezDphCelk, bold, cWithout.w + 20, Qt::AlignRight);
                text(p, cWithoutCur.x, y + 10, cur, bold);
            }
        }
        text(p, 0, kHeight - 24, Strana + QLatin1Char(' ') + QString::number(page), normal, kWidth, Qt::AlignRight);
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
