/*
 * Loads one invoice with the shop's details into Data and draws it as a single page with fixed
 * coordinates, for the preview, a PDF file or an e-mail attachment. QuickRep1BeforePrint() has to
 * run before paint(), which takes its values from Data and its captions from Jazyk() and does not
 * query the database. Preview() and SavePdf() do this themselves, while SendByMail() relies on the
 * data the preview has already loaded. InvoiceId selects the invoice; PrintMode and RentId matter
 * only after the preview, when a newly created invoice can be discarded again.
 */
#include "invoicing/report_faktura.h"
#include "base/localformat.h"

#include "base/bankaccount.h"
#include "base/dialogs.h"
#include "base/fittext.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "invoicing/invoicelogic.h"
#include "invoicing/qrpayment.h"
#include "mail/documentmail.h"
#include "base/clock.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>

// Points to the first instance constructed. Later instances leave it alone, and only the instance
// it points to clears it on destruction.
Treport_faktura *report_faktura = nullptr;

// ------------------------------------------------------------------ invoice

Treport_faktura::Treport_faktura(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("report_faktura"));
    if (!report_faktura)
        report_faktura = this;
    RegisterLocalizable(this);
    // Fills the captions at once; until Jazyk() runs they are empty strings.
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
    // The built-in texts contain Czech letters, so they are read as UTF-8, while the keys are
    // plain Latin-1.
    auto t = [&s](const char *key, const char *def) { return Tr(s, QLatin1String(key), QString::fromUtf8(def)); };
    STR_CISLO_FAKT = t("STR_CISLO_FAKT", "Faktura číslo:");
    STR_NODPH = t("STR_NODPH", "Nejsme plátci DPH");
    STR_ZAKLAD = t("STR_ZAKLAD", "Základ");
    STR_DPH = t("STR_DPH", "DPH");
    STR_SAVE_FAKT_TEXT = t("STR_SAVE_FAKT_TEXT", "Ponechat vystavenou fakturu?");
    STR_SAVE_FAKT_CAPT = t("STR_SAVE_FAKT_CAPT", "Faktura");
    Title = t("Title", "FAKTURA A DAŇOVÝ DOKLAD");
    TitleNoVat = t("TitleNoVat", "FAKTURA");
    VarSymbol = t("VarSymbol", "Variabilní symbol :");
    QrPlatba = t("QrPlatba", "QR Platba");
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
    // Starting from an empty record keeps the previous invoice's bank details, QR code or logo
    // from showing up on this one, since those fields are filled only under conditions. It also
    // means an early return leaves a blank invoice.
    Data = InvoicePrintData();
    if (!DataModule_faktura || !Settings.Db.Connected)
        return;
    SqlExecutor &sql = DataModule_faktura->IBSQL1;
    // The left join keeps the invoice even if its payment form has no row in INVOICE_FORM. A.FORMA
    // stays the code tested below, and FORMA_UHRADY is the text to print.
    const db::RowSet inv = sql.select(QStringLiteral("SELECT A.*, F.FORMA AS FORMA_UHRADY FROM INVOICE A "
                                                     "LEFT JOIN INVOICE_FORM F ON A.FORMA=F.ID WHERE A.ID=?"),
                                      {InvoiceId});
    // The helpers below read row 0, so with several shop rows the one with the lowest ID is used.
    const db::RowSet shop = sql.select(QStringLiteral("SELECT * FROM KOLVEX ORDER BY ID"));
    // A missing row or column gives an empty text here, an empty date in dv and 0 in nv, so an
    // unknown InvoiceId prints an invoice without values instead of reading past the result.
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

    // This text includes the caption and is meant for the page; the bare number is kept separately
    // for the e-mail and the PDF's name.
    Data.number = STR_CISLO_FAKT + QLatin1Char(' ') + sv(inv, "CIS_FAKT");
    Data.invoiceNumber = sv(inv, "CIS_FAKT");
    Data.recipientEmail = InvoiceRecipientEmail(sql, InvoiceId);
    const NameBlock shopName = NameBlockOf(sv(shop, "NAZEV"), sv(shop, "JMENO"));
    Data.shopLarge = shopName.large;
    Data.shopSecond = shopName.second;
    // Trimming removes the joining space when the street or the house number is empty.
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
    Data.payer = Settings.PlatceDPH;
    // Only a VAT payer issues a tax document.
    Data.title = Data.payer ? Title : TitleNoVat;
    // A transfer: the account, the variable symbol and the QR payment code.
    if (sv(inv, "FORMA") == QLatin1String("2") && !sv(inv, "UCET").trimmed().isEmpty()) {
        // The label also serves as the switch for the bank line: paint() draws the account and
        // variable symbol only when it is filled. It stays empty for other payment forms and for a
        // transfer without an account.
        Data.bankLabel = Ucet;
        Data.bank = sv(inv, "UCET").trimmed();
        Data.variableSymbol = InvoiceVariableSymbol(sv(inv, "CIS_FAKT"));
        QrPayment pay;
        pay.account = Data.bank;
        pay.amount = nv(inv, "CENA_S_DPH");
        pay.currency = Settings.Currency;
        pay.variableSymbol = Data.variableSymbol;
        const int due = inv.indexOf(QStringLiteral("DAT_SPLAT"));
        // Without a due date pay.due stays invalid, and SpaydString() then leaves the date out of
        // the code.
        if (inv.rowCount() > 0 && due >= 0 && !inv.isNull(0, due))
            pay.due = inv.toDateTime(0, due).date();
        pay.message = SpaydMessage(shopName.large, sv(inv, "CIS_FAKT"));
        // This is empty when the account gives no IBAN or the currency is unknown. The bank line
        // is still printed then, just without a QR code.
        Data.qrPayment = SpaydString(pay);
        Data.iban = AccountIban(Data.bank);
    }
    Data.issued = dv(inv, "DAT_VYSTAV");
    Data.due = dv(inv, "DAT_SPLAT");
    Data.forma = sv(inv, "FORMA_UHRADY");
    Data.text = sv(inv, "TEXT");
    const double withVat = nv(inv, "CENA_S_DPH");
    const double withoutVat = nv(inv, "CENA_BEZ_DPH");
    Data.total = AmountText(withVat);
    Data.currency = Settings.Currency;
    if (Data.payer) {
        Data.uzp = dv(inv, "DAT_UZP");
        Data.rate = QString::number(Settings.DPH) + QStringLiteral(" %");
        Data.base = AmountText(withoutVat);
        // The VAT is the difference of the two stored prices, not a product of the rate, so base
        // and VAT agree with the total before formatting: 1210 and 1000 give 210.
        Data.vat = AmountText(withVat - withoutVat);
    } else {
        // A shop that is not a payer gets this text in place of the taxable supply date. Rate,
        // base and VAT stay empty, so their cells print blank.
        Data.uzp = STR_NODPH;
    }
    const TBackground &logo = Settings.Logo;
    // The path is copied only for a visible logo whose file exists; an empty logoPath tells
    // paint() to leave the logo out.
    if (!logo.Cesta.isEmpty() && logo.Visible && QFileInfo::exists(logo.Cesta)) {
        Data.logoPath = logo.Cesta;
        Data.logoCenter = logo.Center;
        Data.logoStretch = logo.Stretch;
    }
}

void Treport_faktura::paint(QPrinter &printer) const
{
    // The scaling must come before any drawing, because the other overload works in fixed page
    // coordinates.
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
    // The frame runs from 6 to 711. The boxes inside it form two columns, 14 to 356 and 362 to
    // 703, so a change of R or mid moves the widths derived from them as well.
    const double L = 6, R = L + 705;       // the large frame
    const double mid = 362;                // left edge of the right part
    p.drawRect(QRectF(L, 0, 705, 865));

    ReportText(p, 16, 8, d.title, title);

    // Supplier and number.
    p.drawRect(QRectF(14, 30, mid - 20, 22));
    ReportText(p, 20, 33, Dodavatel, bold);
    ReportText(p, 120, 33, Ico, normal);
    ReportText(p, 155, 33, d.shopIco, bold);
    ReportText(p, 235, 33, Dic, normal);
    ReportText(p, 270, 33, d.shopDic, bold);
    p.drawRect(QRectF(mid, 30, R - mid - 8, 22));
    // The width ends the right-aligned number at 697, six units inside the box's border.
    ReportText(p, mid, 30, d.number, ReportFont(16, true), R - mid - 14, Qt::AlignRight);

    // Supplier's address, with the logo at the left.
    double x = 20;
    if (!d.logoPath.isEmpty()) {
        const QImage img(d.logoPath);
        // A file that exists but cannot be read as an image is skipped, and the address then keeps
        // its place at the left margin.
        if (!img.isNull()) {
            const QRectF box(16, 62, 110, 110);
            QRectF target = box;
            // With stretching the image fills the square whatever its shape. Otherwise it keeps
            // its proportions: a 220 by 110 image becomes 110 by 55 and, when centred, starts at
            // 89.5 instead of 62.
            if (!d.logoStretch) {
                QSizeF s = img.size();
                s.scale(box.size(), Qt::KeepAspectRatio);
                target.setSize(s);
                if (d.logoCenter)
                    target.moveCenter(box.center());
            }
            p.drawImage(target, img);
            // The logo's box ends at 126, so the address moves right to clear it, and its column
            // narrows from 334 to 220 units.
            x = 134;
        }
    }
    // The parties' names are wrapped within their column (two lines, then a
    // smaller size) and printed whole; the address lines follow them.
    auto nameBlock = [&](double left, double top, double width, const NameBlock &n, const QString &street,
                         const QString &city, const QString &psc) {
        // Each name is given room for two lines, and y advances by the height DrawTextInBox()
        // returns, so a short name pulls the address up. The street, city and postal code then
        // take a fixed 18 units each, even when empty.
        double y = top;
        y += DrawTextInBox(p, QRectF(left, y, width, 2 * QFontMetricsF(large).height()), n.large, large) + 2;
        y += DrawTextInBox(p, QRectF(left, y, width, 2 * QFontMetricsF(bold).height()), n.second, bold) + 2;
        const double step = 18;
        for (const QString &line : {street, city, psc}) {
            DrawTextInBox(p, QRectF(left, y, width, step), line, normal);
            y += step;
        }
    };
    nameBlock(x, 78, mid - 8 - x, {d.shopLarge, d.shopSecond}, d.shopStreet, d.shopCity, d.shopPsc);

    // Recipient.
    p.drawRect(QRectF(mid, 62, R - mid - 8, 22));
    ReportText(p, mid + 6, 65, Odberatel, bold);
    ReportText(p, mid + 100, 65, Ico, normal);
    ReportText(p, mid + 135, 65, d.recipIco, bold);
    ReportText(p, mid + 215, 65, Dic, normal);
    ReportText(p, mid + 250, 65, d.recipDic, bold);
    p.drawRect(QRectF(mid, 84, R - mid - 8, 166));
    nameBlock(mid + 10, 90, R - mid - 24, {d.recipLarge, d.recipSecond}, d.recipStreet, d.recipCity, d.recipPsc);

    // Bank line: the account and the variable symbol of a transfer.
    if (!d.bankLabel.isEmpty()) {
        ReportText(p, 20, 218, d.bankLabel, normal);
        DrawTextInBox(p, QRectF(150, 218, mid - 160, 18), d.bank, bold);
        ReportText(p, 20, 238, VarSymbol, normal);
        ReportText(p, 150, 238, d.variableSymbol, bold);
    }

    // Contacts and dates.
    p.drawRect(QRectF(14, 260, mid - 20, 112));
    const QList<QPair<QString, QString>> contacts{{Tel1, d.tel1}, {Tel2, d.tel2}, {Tel3, d.tel3}, {Mail, d.email}, {Web, d.web}};
    // Five rows of 20 units start at 266 and the last at 346, inside the box that ends at 372. A
    // sixth would start at 366 and cross the border.
    for (int i = 0; i < contacts.size(); ++i) {
        ReportText(p, 20, 266 + i * 20, contacts[i].first, normal);
        ReportText(p, 130, 266 + i * 20, contacts[i].second, normal);
    }
    p.drawRect(QRectF(mid, 260, R - mid - 8, 112));
    const QList<QPair<QString, QString>> dates{{DatumVys, d.issued}, {DatumUzp, d.uzp}, {DatumSplat, d.due}, {Forma, d.forma}};
    for (int i = 0; i < dates.size(); ++i) {
        ReportText(p, mid + 6, 268 + i * 24, dates[i].first, normal);
        // The value is limited to 145 units, from 552 to 697, which keeps it inside the right box.
        ReportText(p, mid + 190, 268 + i * 24, dates[i].second, bold, R - mid - 204);
    }

    // The shop's legal text and the invoice's text.
    const QRectF textBox(14, 410, R - 22, 96);
    p.drawRect(textBox);
    p.setFont(normal);
    QString body = d.shopText;
    // The line break is added only when both texts exist, so an invoice text on its own starts at
    // the top of the box.
    if (!d.text.isEmpty())
        body += (body.isEmpty() ? QString() : QStringLiteral("\n")) + d.text;
    p.drawText(textBox.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, body);

    // VAT table.
    p.drawLine(QPointF(14, 582), QPointF(R - 8, 582));
    p.drawLine(QPointF(14, 660), QPointF(R - 8, 660));
    // The first three numbers are the right edges of the amount columns and cw is their width, so
    // the base spans 170 to 300. Right alignment lines up the amounts, and the currency follows
    // six units after the total.
    const double cBase = 300, cVat = 450, cTotal = 600, cw = 130;
    if (d.payer) {
        ReportText(p, cBase - cw, 592, STR_ZAKLAD, bold, cw, Qt::AlignRight);
        ReportText(p, cVat - cw, 592, STR_DPH, bold, cw, Qt::AlignRight);
    }
    ReportText(p, cTotal - cw, 592, Celkem, bold, cw, Qt::AlignRight);
    ReportText(p, 20, 626, d.payer ? d.rate : STR_NODPH, d.payer ? normal : bold);
    ReportText(p, cBase - cw, 626, d.base, normal, cw, Qt::AlignRight);
    ReportText(p, cVat - cw, 626, d.vat, normal, cw, Qt::AlignRight);
    ReportText(p, cTotal - cw, 626, d.total, normal, cw, Qt::AlignRight);
    ReportText(p, cTotal + 6, 626, d.currency, normal);

    // The QR payment code for a banking app, with the IBAN it pays to.
    if (!d.qrPayment.isEmpty()) {
        const QRectF qr(16, 668, 124, 124);
        // The captions and the IBAN depend on the drawing having succeeded, so a text that cannot
        // be encoded leaves this corner empty rather than labelled without a code.
        if (DrawQrCode(p, qr, d.qrPayment)) {
            ReportText(p, qr.right() + 6, 676, QrPlatba, bold);
            ReportText(p, qr.right() + 6, 696, QStringLiteral("IBAN"), normal);
            ReportText(p, qr.right() + 6, 712, IbanForPrint(d.iban), normal);
        }
    }

    // Total to pay.
    ReportText(p, mid, 680, Celkem2, ReportFont(14, true));
    ReportText(p, cTotal - cw, 680, d.total, ReportFont(14, true), cw, Qt::AlignRight);
    ReportText(p, cTotal + 6, 680, d.currency, ReportFont(14, true));
    ReportDottedLine(p, mid, R - 16, 704);

    // Signatures.
    ReportDottedLine(p, 40, 280, 816);
    ReportDottedLine(p, mid + 60, R - 40, 816);
    ReportText(p, 40, 820, Prijal, normal, 240, Qt::AlignHCenter);
    // The caption has the same left edge and width as the dotted line above it, 422 to 671, and is
    // centred under it; both must change together.
    ReportText(p, mid + 60, 820, Vydal, normal, R - 40 - mid - 60, Qt::AlignHCenter);
}

void Treport_faktura::Preview()
{
    // The data must be loaded before the preview, whose callbacks paint and mail from Data. The
    // last step expects ShowReportPreview() to return only once the user has finished, since it
    // may delete the invoice. The callbacks hold this object, so it has to outlive the preview.
    QuickRep1BeforePrint();
    ShowReportPreview(
        previewParent, Title, QStringLiteral("faktura.pdf"), [this](QPrinter &printer) { paint(printer); },
        [this](QWidget *preview) { SendByMail(preview); });
    QuickRep1AfterPreview();
}

bool Treport_faktura::SavePdf(const QString &fileName)
{
    // Loads the invoice afresh from InvoiceId, so no preview is needed first, and the question
    // about keeping the invoice is not asked.
    QuickRep1BeforePrint();
    return SaveReportPdf(fileName, [this](QPrinter &printer) { paint(printer); });
}

void Treport_faktura::SendByMail(QWidget *preview)
{
    if (!DataModule_faktura)
        return;
    MailFields fields;
    fields.number = Data.invoiceNumber;
    // Both parts of the recipient's name are joined as "large, second"; an empty second part adds
    // no comma.
    fields.customer = Data.recipSecond.isEmpty() ? Data.recipLarge : Data.recipLarge + QStringLiteral(", ") + Data.recipSecond;
    fields.amount = Data.total + QLatin1Char(' ') + Data.currency;
    fields.due = Data.due;
    fields.shop = Data.shopLarge;
    const MailMessage mail = MakeMail(ReadMailTemplate(DataModule_faktura->IBSQL1, MailKind::Invoice), fields,
                                      Data.recipientEmail);
    // The attachment is written through the same paint() as the preview, from the same Data. If
    // sending returns false, the method ends here and no sending time is recorded.
    if (!SendDocumentByMail(preview, MailPdfName(MailDocument::Invoice, Data.invoiceNumber), mail,
                            [this](const QString &file) { return SaveReportPdf(file, [this](QPrinter &p) { paint(p); }); }))
        return;
    RecordDocumentSent(DataModule_faktura->main(), SentRecord::Invoice, InvoiceId, Clock::now());
}

void Treport_faktura::QuickRep1AfterPreview()
{
    // Outside "create" mode the invoice existed before the preview, so it is never offered for
    // deletion; only the book is brought forward, if that hook is set.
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
            // Discarding takes two changes in one write unit: the rental's invoice number is
            // cleared and the invoice deleted. Without the first, the rental would go on showing
            // the number of an invoice that is gone. A RentId of 0 means there is no rental to
            // clear.
            RunWrite(dm.main(), [&] {
                if (rentId > 0)
                    dm.IBSQL1.exec(QStringLiteral("UPDATE RENT SET CIS_FAKT='' WHERE ID=?"), {rentId});
                dm.IBSQL1.exec(QStringLiteral("DELETE FROM INVOICE WHERE ID=?"), {id});
            });
            // With event refresh switched off, the open views are refreshed from here; otherwise
            // that is left to the events.
            if (!Settings.Db.EventRefresh && Host())
                Host()->RefreshAll();
        }
    } else if (bringBookToFront) {
        bringBookToFront();
    }
    // Runs after either answer, because keeping or deleting the invoice can both change the list
    // of recipients.
    if (odberatele)
        odberatele();
}

