#include "invoicing/report_faktura.h"
#include "base/localformat.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "invoicing/invoicelogic.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>

Treport_faktura *report_faktura = nullptr;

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
        return r.rowCount() > 0 && c >= 0 && !r.isNull(0, c) ? FormatDate(r.toDateTime(0, c).date())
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
    ScaleTo96(p, printer);
    paint(p);
}

void Treport_faktura::paint(QPainter &p) const
{
    const InvoicePrintData &d = Data;
    const QFont normal = ReportFont(12), bold = ReportFont(12, true), large = ReportFont(18, true), title = ReportFont(18, true);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    const double L = 6, R = L + 705;       // the large frame
    const double mid = 362;                // left edge of the right part
    p.drawRect(QRectF(L, 0, 705, 865));

    ReportText(p, 16, 8, Title, title);

    // Supplier and number.
    p.drawRect(QRectF(14, 30, mid - 20, 22));
    ReportText(p, 20, 33, Dodavatel, bold);
    ReportText(p, 120, 33, Ico, normal);
    ReportText(p, 155, 33, d.shopIco, bold);
    ReportText(p, 235, 33, Dic, normal);
    ReportText(p, 270, 33, d.shopDic, bold);
    p.drawRect(QRectF(mid, 30, R - mid - 8, 22));
    ReportText(p, mid, 30, d.number, ReportFont(16, true), R - mid - 14, Qt::AlignRight);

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
    ReportText(p, x, 80, d.shopLarge, large);
    ReportText(p, x, 104, d.shopSecond, bold);
    ReportText(p, x, 124, d.shopStreet, normal);
    ReportText(p, x, 142, d.shopCity, normal);
    ReportText(p, x, 160, d.shopPsc, normal);

    // Recipient.
    p.drawRect(QRectF(mid, 62, R - mid - 8, 22));
    ReportText(p, mid + 6, 65, Odberatel, bold);
    ReportText(p, mid + 100, 65, Ico, normal);
    ReportText(p, mid + 135, 65, d.recipIco, bold);
    ReportText(p, mid + 215, 65, Dic, normal);
    ReportText(p, mid + 250, 65, d.recipDic, bold);
    p.drawRect(QRectF(mid, 84, R - mid - 8, 120));
    ReportText(p, mid + 10, 92, d.recipLarge, large, R - mid - 24);
    ReportText(p, mid + 10, 116, d.recipSecond, bold, R - mid - 24);
    ReportText(p, mid + 10, 136, d.recipStreet, normal);
    ReportText(p, mid + 10, 154, d.recipCity, normal);
    ReportText(p, mid + 10, 172, d.recipPsc, normal);

    // Bank line.
    if (!d.bankLabel.isEmpty()) {
        ReportText(p, 20, 236, d.bankLabel, normal);
        ReportText(p, 140, 236, d.bank, bold);
    }

    // Contacts and dates.
    p.drawRect(QRectF(14, 260, mid - 20, 112));
    const QList<QPair<QString, QString>> contacts{{Tel1, d.tel1}, {Tel2, d.tel2}, {Tel3, d.tel3}, {Mail, d.email}, {Web, d.web}};
    for (int i = 0; i < contacts.size(); ++i) {
        ReportText(p, 20, 266 + i * 20, contacts[i].first, normal);
        ReportText(p, 130, 266 + i * 20, contacts[i].second, normal);
    }
    p.drawRect(QRectF(mid, 260, R - mid - 8, 112));
    const QList<QPair<QString, QString>> dates{{DatumVys, d.issued}, {DatumUzp, d.uzp}, {DatumSplat, d.due}, {Forma, d.forma}};
    for (int i = 0; i < dates.size(); ++i) {
        ReportText(p, mid + 6, 268 + i * 24, dates[i].first, normal);
        ReportText(p, mid + 190, 268 + i * 24, dates[i].second, bold, R - mid - 204);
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
        ReportText(p, cBase - cw, 592, STR_ZAKLAD, bold, cw, Qt::AlignRight);
        ReportText(p, cVat - cw, 592, STR_DPH, bold, cw, Qt::AlignRight);
    }
    ReportText(p, cTotal - cw, 592, Celkem, bold, cw, Qt::AlignRight);
    ReportText(p, 20, 626, d.rate, normal);
    ReportText(p, cBase - cw, 626, d.base, normal, cw, Qt::AlignRight);
    ReportText(p, cVat - cw, 626, d.vat, normal, cw, Qt::AlignRight);
    ReportText(p, cTotal - cw, 626, d.total, normal, cw, Qt::AlignRight);
    ReportText(p, cTotal + 6, 626, d.currency, normal);

    // Total to pay.
    ReportText(p, mid, 680, Celkem2, ReportFont(14, true));
    ReportText(p, cTotal - cw, 680, d.total, ReportFont(14, true), cw, Qt::AlignRight);
    ReportText(p, cTotal + 6, 680, d.currency, ReportFont(14, true));
    ReportDottedLine(p, mid, R - 16, 704);

    // Signatures.
    ReportDottedLine(p, 40, 280, 816);
    ReportDottedLine(p, mid + 60, R - 40, 816);
    ReportText(p, 40, 820, Prijal, normal, 240, Qt::AlignHCenter);
    ReportText(p, mid + 60, 820, Vydal, normal, R - 40 - mid - 60, Qt::AlignHCenter);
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

