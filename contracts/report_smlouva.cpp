/*
 * Prints the rental contract as a single A4 page laid out in fixed 96 dpi coordinates. Prepare()
 * reads the rental, the shop's record and the settings into m_sheet; Preview(), the PDF export and
 * the mail attachment then draw from that stored sheet without reading the rental again. Captions
 * come from m_caps, which Jazyk() rebuilds for the current language. Prepare() must therefore run
 * before anything is drawn, and again for each new rental, since one report object is reused.
 */
#include "contracts/report_smlouva.h"

#include "base/clock.h"
#include "base/fittext.h"
#include "base/settings.h"
#include "contracts/printpreview.h"
#include "data/datamodule_main.h"
#include "data/query.h"
#include "mail/documentmail.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

// Set by the first instance created and cleared when that instance is destroyed. Callers test it
// for null before use.
Treport_smlouva *report_smlouva = nullptr;

namespace {

const QString kSection = QStringLiteral("reportSmlouva");

// The captions of the page with their Czech texts.
const QList<QPair<const char *, const char *>> &defaultCaptions()
{
    // Each key serves twice: as the entry looked up in the language section and as the name
    // drawPage() uses to fetch the caption. A key renamed only here would print as an empty text.
    // The numbered "Zbozi" captions are added separately in Jazyk().
    static const QList<QPair<const char *, const char *>> caps{
        {"Title", "SMLOUVA O ZAPŮJČENÍ VOZIDLA A PŘEDÁVACÍ PROTOKOL"},
        {"SubTitle1", "uzavřená dle §630 a násl. zákona č. 513/1991 Sb. v platném znění"},
        {"SubTitle2", "níže uvedeného dne, měsíce a roku mezi smluvními stranami"},
        {"Cislo", "Číslo dokladu :"},
        {"Pronajimatel", "Pronajímatel :"},
        {"PronajimatelInfo", "(dále jen \"pronajímatel\")"},
        {"Adresa", "Adresa :"},
        {"Ico", "IČO :"},
        {"Dic", "DIČ :"},
        {"Telefon", "Telefon :"},
        {"Fax", "Fax :"},
        {"Web", "WWW:"},
        {"Mobil", "Mob .tel. :"},
        {"Mail", "E- mail :"},
        {"Vypujcitel", "Vypůjčitel :"},
        {"VypujcitelInfo", "(dále jen \"vypůjčitel\")"},
        {"CisloOP", "Číslo OP :"},
        {"VydalOP", "OP Vydal :"},
        {"RodneCis", "Rodné č. :"},
        {"DenVydaniOP", "OP vydán dne :"},
        {"Zastoupeny", "Zastoupený :"},
        {"DobaVypujceni", "Sjednaná doba vypůjčení :"},
        {"DatumVypujc", "Datum vypůjčení :"},
        {"CasVypujc", "Čas vypůjčení :"},
        {"DatumVrac", "Datum vrácení :"},
        {"CasVrac", "Čas vrácení :"},
        {"PredmetNajmu", "Předmět nájmu (vypůjčené zboží):"},
        {"ZboziNazev", "Název:"},
        {"ZboziTyp", "Typ zboží:"},
        {"ZboziKod", "Kód 1:"},
        {"ZboziCena1", "Cen. saz.1:"},
        {"ZboziCena2", "Cen. saz.2:"},
        {"ZboziCena3", "Cen. saz.3:"},
        {"CenaSDph", "Celková cena vypůjčky s DPH:"},
        {"Cena", "Celková cena vypůjčky:"},
        {"Zaloha", "Vybraná záloha:"},
        {"Sleva", "Poskytnutá sleva:"},
        {"StavPrevzeti", "Stav zboží při převzetí (vypůjčení) :"},
        {"StavVraceni", "Stav zboží při vrácení:"},
        {"Dne", "Dne :"},
        {"DalVuzVzalZalohu", "Předal vůz a převzal zálohu :"},
        {"VzalVuzDalZalohu", "Převzal vůz a předal zálohu :"},
    };
    return caps;
}

// Writing on the page: fonts in pixels at 96 dpi, texts cut to their width
// with an ellipsis so that nothing runs into the next column; the parties'
// names are wrapped instead and never cut.
class PageWriter {
public:
    static constexpr int kMinPixels = 8;

    explicit PageWriter(QPainter &p) : m_p(p) { setFont(11, false); }

    void setFont(int pixels, bool bold)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(pixels);
        f.setBold(bold);
        // Without hinting, glyph widths scale evenly, so widths measured here still hold once the
        // painter is scaled to the printer's resolution.
        f.setHintingPreference(QFont::PreferNoHinting);
        m_p.setFont(f);
        m_font = f;
    }
    double lineHeight() const { return QFontMetricsF(m_font).height(); }
    double width(const QString &text) const { return QFontMetricsF(m_font).horizontalAdvance(text); }

    // Text whose top left corner is at (x, y), at most `w` wide: a text too
    // long for its place is set smaller (down to 8 pixels), and only then cut.
    void text(double x, double y, double w, const QString &text, Qt::Alignment align = Qt::AlignLeft)
    {
        QFont font = m_font;
        // An 11-pixel text is tried at 10, 9 and 8 pixels, stopping at the first size that fits. A
        // text still too wide at 8 is shortened by elidedText() below.
        while (font.pixelSize() > kMinPixels && QFontMetricsF(font).horizontalAdvance(text) > w)
            font.setPixelSize(font.pixelSize() - 1);
        const QFontMetricsF fm(font);
        const QString shown = fm.elidedText(text, Qt::ElideRight, w);
        m_p.setFont(font);
        // The box keeps the height of the unreduced font and the text sits at its top, so a
        // reduced text still starts at the same y as its neighbours.
        m_p.drawText(QRectF(x, y, w, QFontMetricsF(m_font).height()), int(align | Qt::AlignTop) | Qt::TextSingleLine, shown);
        m_p.setFont(m_font);
    }
    // A party's name: wrapped within `w` (two lines of the current font, then a
    // smaller one), every character printed. Returns the height used, at least
    // `minHeight`.
    double wrapped(double x, double y, double w, const QString &text, double minHeight,
                   Qt::Alignment align = Qt::AlignLeft)
    {
        // The height limit follows the current font, so the caller sets size and weight before
        // calling. The returned height lets the caller move down whatever stands below the name.
        const FittedText t = FitText(text, m_font, w, 2 * lineHeight());
        DrawFitted(m_p, QRectF(x, y, w, t.height()), t, align);
        return std::max(minHeight, t.height());
    }
    void bold(double x, double y, double w, const QString &t, Qt::Alignment align = Qt::AlignLeft)
    {
        // A copy is needed because setFont() overwrites m_font. Size and weight are all that
        // setFont() varies, so these two restore the previous font.
        const QFont keep = m_font;
        setFont(keep.pixelSize(), true);
        text(x, y, w, t, align);
        setFont(keep.pixelSize(), keep.bold());
    }

private:
    QPainter &m_p;
    QFont m_font;
};

// The detail band starts below the page header's rule.
constexpr double kHeader = 10;

} // namespace

Treport_smlouva::Treport_smlouva(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("report_smlouva"));
    if (!report_smlouva)
        report_smlouva = this;
    RegisterLocalizable(this);
    Jazyk();
}

Treport_smlouva::~Treport_smlouva()
{
    UnregisterLocalizable(this);
    // Another instance may own the global pointer, so only its owner clears it.
    if (report_smlouva == this)
        report_smlouva = nullptr;
}

void Treport_smlouva::Jazyk()
{
    m_caps.clear();
    for (const auto &[key, text] : defaultCaptions())
        m_caps.insert(QLatin1String(key), Tr(kSection, QLatin1String(key), QString::fromUtf8(text)));
    // The number is part of both the key and the default text: slot 3 has the key "Zbozi3" and the
    // default "Zboží č. 3:".
    for (int i = 1; i <= ContractSlots; ++i) {
        const QString key = QStringLiteral("Zbozi%1").arg(i);
        m_caps.insert(key, Tr(kSection, key, QStringLiteral("Zboží č. %1:").arg(i)));
    }
    // Prepare() hands this format on, so a sheet already prepared keeps its old legend after a
    // language change, while the captions follow the new language at the next drawing.
    m_legendFormat = Tr(kSection, QStringLiteral("STR_POPIS_CENA"), QStringLiteral("Cen. saz.%d: %s"));
    m_page = Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_PAGE"), QStringLiteral("Stránka"));
}

QString Treport_smlouva::caption(const QString &key) const
{
    // An unknown key gives an empty string, not an error.
    return m_caps.value(key);
}

void Treport_smlouva::LoadLogo()
{
    // Dropped first, so that a logo since hidden, removed or unreadable does not linger from an
    // earlier contract. A null image makes drawPage() leave the logo area blank.
    m_logo = QImage();
    m_logoCenter = Settings.Logo.Center;
    m_logoStretch = Settings.Logo.Stretch;
    const QString path = Settings.Logo.Cesta;
    if (path.isEmpty() || !Settings.Logo.Visible || !QFileInfo::exists(path))
        return;
    QImage picture(path);
    if (!picture.isNull())
        m_logo = picture;
}

void Treport_smlouva::Prepare(int rentId)
{
    m_rentId = rentId;
    ContractSettings settings;
    settings.currency = Settings.Currency;
    settings.rateNames = {Settings.CenSazba.Sazba1, Settings.CenSazba.Sazba2, Settings.CenSazba.Sazba3};
    settings.platceDph = Settings.PlatceDPH;
    settings.legendFormat = m_legendFormat;

    LoadLogo();

    TDataModule_main *dm = DataModule_main;
    if (!dm || !dm->connected()) {
        // With no database, a source that answers every field with an empty value and a null
        // rental still produce a sheet, so the preview can open.
        const FieldSource none = [](const QString &) { return QVariant(); };
        m_sheet = FillContract(none, nullptr, settings);
        return;
    }
    dm->StartTransaction();
    Query IBQKolvex(*dm, QStringLiteral("IBQKolvex"), QStringLiteral("SELECT * FROM KOLVEX ORDER BY ID"));
    Query IBQVypujcka(*dm, QStringLiteral("IBQVypujcka"), ContractRentSql());
    IBQKolvex.open();
    IBQVypujcka.setParams({rentId});
    IBQVypujcka.open();

    const FieldSource kolvex = [&IBQKolvex](const QString &field) {
        // A missing row or column yields an empty value instead of a failed read.
        return IBQKolvex.recordCount() > 0 && IBQKolvex.fieldIndex(field) >= 0 ? IBQKolvex.value(0, field) : QVariant();
    };
    const FieldSource rent = [&IBQVypujcka](const QString &field) {
        // Reads row 0 without testing the row count; the call below passes this source only when
        // the rental was found, and a null pointer otherwise.
        return IBQVypujcka.fieldIndex(field) >= 0 ? IBQVypujcka.value(0, field) : QVariant();
    };
    // Both sources refer to the local queries, so the sheet has to be filled before this method
    // returns and the queries are destroyed.
    m_sheet = FillContract(kolvex, IBQVypujcka.recordCount() > 0 ? &rent : nullptr, settings);
}

void Treport_smlouva::drawPages(QPrinter *printer) const
{
    QPainter p;
    // Fails when the device cannot be opened, for example a PDF path that cannot be written;
    // nothing is drawn then.
    if (!p.begin(printer))
        return;
    Begin96Dpi(p, printer);
    drawPage(p, PrintableWidth96(printer), PrintableHeight96(printer));
    // Ending the painter finishes the document, which the PDF export needs before it looks at the
    // file's size.
    p.end();
}

// Draws the whole contract at fixed positions, about 718 by 1047 units on portrait A4. The row
// numbers in the comments below are offsets in the detail band, which Y() turns into page
// coordinates: row 89 is at y = 99. Only the party names can push anything down, and only within
// their own block, so texts that grow must fit the space before the next fixed row.
void Treport_smlouva::drawPage(QPainter &p, double width, double height) const
{
    const ContractSheet &s = m_sheet;
    PageWriter w(p);
    const QPen thin(Qt::black, 1);
    p.setPen(thin);
    auto cap = [this](const QString &key) { return m_caps.value(key); };
    auto rule = [&](double y) { p.drawLine(QPointF(0, kHeader + y), QPointF(width, kHeader + y)); };
    // Positions of the detail band.
    auto Y = [](double y) { return kHeader + y; };

    // Page header: a rule.
    p.drawLine(QPointF(0, 4), QPointF(width, 4));

    // Row 2: logo, title, number.
    const QRectF logoArea(0, Y(2), 130, 80);
    if (!m_logo.isNull()) {
        QRectF target;
        if (m_logoStretch) {
            // Fits the picture inside the area without distortion, enlarging a small one too: 400
            // x 200 becomes 130 x 65.
            QSizeF size = QSizeF(m_logo.size()).scaled(logoArea.size(), Qt::KeepAspectRatio);
            target = QRectF(logoArea.topLeft(), size);
        } else {
            // One picture pixel becomes one layout unit here, so a picture larger than 130 x 80 is
            // cut by the clip below.
            target = QRectF(logoArea.topLeft(), QSizeF(m_logo.size()));
        }
        if (m_logoCenter)
            target.moveCenter(logoArea.center());
        // The clip must end with the logo; without save and restore everything drawn later would
        // be confined to that area.
        p.save();
        p.setClipRect(logoArea);
        p.drawImage(target, m_logo);
        p.restore();
    }
    // The number column starts here. The titles run from 138 to 552, the dividing line stands at
    // 554, and the number has the remaining width, about 158 units.
    const double numberX = 560;
    w.setFont(12, true);
    w.text(138, Y(2), numberX - 146, cap("Title"), Qt::AlignHCenter);
    p.drawLine(QPointF(numberX - 6, Y(2)), QPointF(numberX - 6, Y(46)));
    w.setFont(11, false);
    w.text(numberX, Y(2), width - numberX, cap("Cislo"));
    w.setFont(16, true);
    w.text(numberX, Y(18), width - numberX, s.evidCislo);
    w.setFont(11, false);
    w.text(138, Y(28), numberX - 146, cap("SubTitle1"), Qt::AlignHCenter);
    w.text(138, Y(48), numberX - 146, cap("SubTitle2"), Qt::AlignHCenter);

    // The three columns of the parties: label / value pairs.
    const double c1 = 8, v1 = 105, c2 = 249, v2 = 310, c3 = 470, v3 = 556;
    const double line = 15;
    // Writes a label and its value on one line; right is where the next column begins. An "Ico"
    // pair in the middle column has 59 units for the label (249 to 308) and 156 for the value (310
    // to 466).
    auto pair = [&](double label, double value, double right, double y, const QString &key, const QString &text) {
        w.setFont(11, false);
        w.text(label, y, value - label - 2, cap(key));
        w.text(value, y, right - value - 4, text);
    };
    // Writes the left column of a party. The address starts below the names, so a name wrapped to
    // two lines moves the street, city and postcode down, while the other two columns stay at
    // their fixed rows. A one-line name takes the minimum of one line, which keeps the address in
    // step with them.
    auto party = [&](double top, const char *title, const ContractParty &party) {
        w.bold(c1, top, v1 - c1 - 2, cap(title));
        w.setFont(11, true);
        double y = top + w.wrapped(v1, top, c2 - v1 - 6, party.name, line);
        w.setFont(11, false);
        if (!party.nameSecond.isEmpty())
            y += w.wrapped(v1, y, c2 - v1 - 6, party.nameSecond, line);
        w.text(c1, y, v1 - c1 - 2, cap("Adresa"));
        w.text(v1, y, c2 - v1 - 6, party.street);
        w.text(v1, y + line, c2 - v1 - 6, party.city);
        w.text(v1, y + 2 * line, c2 - v1 - 6, party.psc);
    };

    // Rows 89-165: the shop.
    const double shopTop = Y(89);
    party(shopTop, "Pronajimatel", s.shop);
    pair(c2, v2, c3, shopTop, QStringLiteral("Ico"), s.shop.ico);
    pair(c2, v2, c3, shopTop + line, QStringLiteral("Dic"), s.shop.dic);
    pair(c2, v2, c3, shopTop + 2 * line, QStringLiteral("Telefon"), s.shop.tel);
    pair(c2, v2, c3, shopTop + 3 * line, QStringLiteral("Fax"), s.shop.fax);
    pair(c2, v2, c3, shopTop + 4 * line, QStringLiteral("Web"), s.shop.web);
    w.text(c3, shopTop, width - c3, cap("PronajimatelInfo"));
    pair(c3, v3, width, shopTop + line, QStringLiteral("Mobil"), s.shop.mobil);
    pair(c3, v3, width, shopTop + 2 * line, QStringLiteral("Mail"), s.shop.mail);

    // Rows 199-280: the borrower.
    const double bTop = Y(199);
    party(bTop, "Vypujcitel", s.borrower);
    pair(c2, v2, c3, bTop, QStringLiteral("Ico"), s.borrower.ico);
    pair(c2, v2, c3, bTop + line, QStringLiteral("Dic"), s.borrower.dic);
    pair(c2, v2, c3, bTop + 2 * line, QStringLiteral("Telefon"), s.borrower.tel);
    pair(c2, v2, c3, bTop + 3 * line, QStringLiteral("CisloOP"), s.borrower.cisloOP);
    pair(c2, v2, c3, bTop + 4 * line, QStringLiteral("VydalOP"), s.borrower.vydalOP);
    w.text(c3, bTop, width - c3, cap("VypujcitelInfo"));
    pair(c3, v3, width, bTop + line, QStringLiteral("Mobil"), s.borrower.mobil);
    pair(c3, v3, width, bTop + 2 * line, QStringLiteral("RodneCis"), s.borrower.rodneCis);
    pair(c3, v3, width, bTop + 3 * line, QStringLiteral("DenVydaniOP"), s.borrower.denVydaniOP);

    // Rows 302-320: the representative.
    pair(c1, v1, c2, Y(302), QStringLiteral("Zastoupeny"), s.zasJmeno);
    pair(c2, v2, c3, Y(302), QStringLiteral("CisloOP"), s.zasCisloOP);
    pair(c3, v3, width, Y(302), QStringLiteral("RodneCis"), s.zasRodneC);
    pair(c2, v2, c3, Y(320), QStringLiteral("VydalOP"), s.zasVydalOP);
    pair(c3, v3, width, Y(320), QStringLiteral("DenVydaniOP"), s.zasDenVydaniOP);

    rule(348);

    // Rows 354-374: the period.
    w.bold(c1, Y(354), c2 - c1 - 4, cap("DobaVypujceni"));
    // The date captions are longer than those above, so their values start at 362 instead of 310,
    // giving the label 111 units instead of 59.
    const double dv = 362;
    pair(c2, dv, c3, Y(354), QStringLiteral("DatumVypujc"), s.datumOd);
    pair(c3, v3, width, Y(354), QStringLiteral("CasVypujc"), s.casOd);
    pair(c2, dv, c3, Y(374), QStringLiteral("DatumVrac"), s.datumDo);
    pair(c3, v3, width, Y(374), QStringLiteral("CasVrac"), s.casDo);

    rule(395);

    // Rows 400-760: the goods, three rows of five cells.
    w.bold(c1, Y(400), width - c1, cap("PredmetNajmu"));
    // Cells repeat every 142 units and are 136 wide, leaving a gap of 6. A row takes 114 units: a
    // heading and six lines of 14 make 98, and 16 remain free.
    const std::array<double, 5> cellX{18, 160, 302, 444, 586};
    const double cellW = 136;
    const double cellLine = 14;
    const std::array<const char *, 6> labels{"ZboziNazev", "ZboziTyp", "ZboziKod", "ZboziCena1", "ZboziCena2", "ZboziCena3"};
    for (int i = 0; i < ContractSlots; ++i) {
        // Slot index 7 falls in column 2 of row 1, so it is drawn at x = 302, row 534, under the
        // caption "Zbozi8".
        const double x = cellX[size_t(i % 5)];
        const double top = Y(420 + (i / 5) * 114);
        const ContractSlot &slot = s.goods[size_t(i)];
        w.setFont(10, true);
        w.text(x, top, cellW, cap(QStringLiteral("Zbozi%1").arg(i + 1)));
        const std::array<QString, 6> values{slot.nazev, slot.typ, slot.kod, slot.cena1, slot.cena2, slot.cena3};
        w.setFont(9, false);
        // The label column is as wide as the longest caption in the current language plus 4, but
        // at most 60, so a value keeps at least 76 of the 136 units. Longer captions are reduced
        // by text().
        double labelW = 0;
        for (const char *l : labels)
            labelW = std::max(labelW, w.width(cap(QLatin1String(l))));
        labelW = std::min(labelW + 4, 60.0);
        for (int k = 0; k < 6; ++k) {
            const double y = top + (k + 1) * cellLine;
            w.setFont(9, false);
            // The label is one pixel size smaller than its value and is set one unit lower to line
            // up with it.
            w.text(x, y + 1, labelW - 2, cap(QLatin1String(labels[size_t(k)])));
            w.setFont(10, false);
            w.text(x + labelW, y, cellW - labelW, values[size_t(k)]);
        }
    }

    // Rows 780-814: totals on the right edge of the left part, then the legend.
    const double totalsRight = 520;
    const double legendX = 536;
    w.setFont(11, true);
    // The VAT setting changes only the caption here; the amount printed is cenaCelk in both cases.
    const QString price = s.platceDph ? cap("CenaSDph") : cap("Cena");
    // Caption and amount form one right-aligned string, so the three amounts end together at 520
    // whatever the length of the captions. An overlong line is reduced as a whole.
    w.text(c1, Y(780), totalsRight - c1, price + QLatin1Char(' ') + s.cenaCelk, Qt::AlignRight);
    w.text(c1, Y(797), totalsRight - c1, cap("Zaloha") + QLatin1Char(' ') + s.zaloha, Qt::AlignRight);
    w.text(c1, Y(814), totalsRight - c1, cap("Sleva") + QLatin1Char(' ') + s.sleva, Qt::AlignRight);
    w.setFont(10, false);
    w.text(legendX, Y(780), 10, QStringLiteral("*"));
    // The legend lines use the same step of 17 as the totals, so they stand level with them at
    // rows 780, 797 and 814.
    for (int k = 0; k < 3; ++k)
        w.text(legendX + 10, Y(780 + 17 * k), width - legendX - 10, s.legend[size_t(k)]);

    // Row 839: the handover halves.
    rule(839);
    // The left half records the handover and the right half the return. The divider ends at row
    // 1000, y = 1010, above the footer at about 1031.
    const double half = width / 2;
    const double bottom = Y(1000);
    p.drawLine(QPointF(half, Y(839)), QPointF(half, bottom));
    w.setFont(11, true);
    w.text(c1, Y(845), half - c1 - 4, cap("StavPrevzeti"));
    w.text(half + 8, Y(845), half - 12, cap("StavVraceni"));

    // Rows 921-992: "Dne :" and the four signature blocks.
    w.setFont(11, false);
    w.text(c1, Y(921), half - c1 - 4, cap("Dne"));
    w.text(half + 8, Y(921), half - 12, cap("Dne"));
    // Two blocks share each half. On A4 a block is about 167 units wide, and the blocks start near
    // 8, 183, 367 and 542, so neighbours do not touch.
    const double blockW = half / 2 - 12;
    auto signature = [&](double x, const QString &title, const QString &name) {
        w.setFont(10, false);
        w.text(x, Y(942), blockW, title, Qt::AlignHCenter);
        w.text(x, Y(962), blockW, QStringLiteral("................................"), Qt::AlignHCenter);
        w.wrapped(x, Y(978), blockW, name, 0, Qt::AlignHCenter);
    };
    // The same two captions serve both halves, but the names swap: the shop hands the goods over
    // on the left, and the borrower hands them back on the right.
    signature(c1, cap("DalVuzVzalZalohu"), s.shop.signature);
    signature(half / 2 + 4, cap("VzalVuzDalZalohu"), s.borrower.signature);
    signature(half + 8, cap("DalVuzVzalZalohu"), s.borrower.signature);
    signature(half + half / 2 + 4, cap("VzalVuzDalZalohu"), s.shop.signature);

    // Page footer: the page number, right-aligned.
    w.setFont(10, false);
    // The number is fixed because drawPages() never starts a second page.
    w.text(0, height - 16, width, m_page + QStringLiteral(" 1"), Qt::AlignRight);
}

void Treport_smlouva::Preview(QWidget *parent)
{
    std::function<void(QWidget *)> mail;
    // Mail is offered only for a rental that was found; otherwise the function stays empty and the
    // preview has no mail action.
    if (m_rentId > 0 && m_sheet.rentFound)
        mail = [this](QWidget *preview) { SendByMail(preview); };
    // The drawing function is a temporary that lives until this call returns, which is after the
    // modal preview has closed. For number 125 the proposed file is smlouva_125.pdf.
    ShowPrintPreview(parent, [this](QPrinter *printer) { drawPages(printer); }, QStringLiteral("previewSmlouva"),
                     m_caps.value(QStringLiteral("Title")), QStringLiteral("smlouva_%1.pdf").arg(m_sheet.evidCislo),
                     QPageLayout::Portrait, mail);
}

void Treport_smlouva::SendByMail(QWidget *preview)
{
    TDataModule_main *dm = DataModule_main;
    // Checked again here, because the connection may have ended while the preview was open.
    if (!dm || !dm->connected() || m_rentId <= 0)
        return;
    SqlExecutor sql(*dm);
    // The message fields are read from the database now, whereas the attached PDF shows the sheet
    // as it was prepared.
    const MailFields fields = RentalMailFields(sql, m_rentId);
    const MailMessage mail = MakeMail(ReadMailTemplate(sql, MailKind::Contract), fields, RentalCustomerEmail(sql, m_rentId));
    // The PDF is written through the callback, under the name it is given. The sending is recorded
    // against the rental only when SendDocumentByMail() reports success.
    if (SendDocumentByMail(preview, MailPdfName(MailDocument::Contract, fields.number), mail,
                           [this](const QString &file) { return SaveAsPdf(file); }))
        RecordDocumentSent(*dm, SentRecord::Rent, m_rentId, Clock::now());
}

bool Treport_smlouva::SaveAsPdf(const QString &fileName) const
{
    // The leading :: is needed because this method hides the free function of the same name.
    return ::SaveAsPdf([this](QPrinter *printer) { drawPages(printer); }, fileName, m_caps.value(QStringLiteral("Title")));
}
