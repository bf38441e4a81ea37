/*
 * Draws one plain text over as many pages as it needs, repeating the heading on each page and
 * numbering the pages at the bottom. The preview, the PDF export and the mail attachment end in
 * the same drawing method, so they share one page layout. The heading, text and rental id are
 * public fields that must be set before any of these calls; the database is touched only when
 * mailing. The first instance created becomes the global report.
 */
#include "contracts/report_smlouvatext.h"

#include "base/clock.h"
#include "contracts/printpreview.h"
#include "data/datamodule_main.h"
#include "data/query.h"
#include "mail/documentmail.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

Treport_smlouvaText *report_smlouvaText = nullptr;

namespace {

// Unhinted glyphs keep their widths whatever the device resolution, so lines break at the same
// words in the preview and in the PDF.
QFont pixelFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

Treport_smlouvaText::Treport_smlouvaText(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("report_smlouvaText"));
    if (!report_smlouvaText)
        report_smlouvaText = this;
    RegisterLocalizable(this);
    Jazyk();
}

Treport_smlouvaText::~Treport_smlouvaText()
{
    UnregisterLocalizable(this);
    // A further instance never took the global pointer, so its end must not clear it.
    if (report_smlouvaText == this)
        report_smlouvaText = nullptr;
}

void Treport_smlouvaText::Jazyk()
{
    m_page = Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_PAGE"), QStringLiteral("Stránka"));
}

void Treport_smlouvaText::drawPages(QPrinter *printer) const
{
    QPainter p;
    if (!p.begin(printer))
        return;
    Begin96Dpi(p, printer);
    const double width = PrintableWidth96(printer);
    const double height = PrintableHeight96(printer);

    const QFont heading = pixelFont(16, true);
    const QFont footer = pixelFont(10, false);
    // The gaps of 14 below the heading and 8 above the footer are part of these heights, so the
    // body takes what is left.
    const double headingH = QFontMetricsF(heading).height() + 14;
    const double footerH = QFontMetricsF(footer).height() + 8;
    const double bodyH = height - headingH - footerH;

    // The text laid out in pages of the body's height; a line never straddles two pages.
    QTextDocument doc;
    doc.setDefaultFont(pixelFont(13, false));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.setDocumentMargin(0);
    doc.setPlainText(richText);
    doc.setPageSize(QSizeF(width, bodyH));
    const int pages = std::max(1, doc.pageCount());

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        p.setFont(heading);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, width, headingH), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, labCisloSmlouvy);

        p.save();
        p.translate(0, headingH - page * bodyH);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, page * bodyH, width, bodyH);
        ctx.palette.setColor(QPalette::Text, Qt::black);
        p.setClipRect(ctx.clip);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();

        p.setFont(footer);
        p.drawText(QRectF(0, height - footerH + 8, width, footerH - 8), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                   m_page + QLatin1Char(' ') + QString::number(page + 1));
    }
    p.end();
}

void Treport_smlouvaText::Preview(QWidget *parent)
{
    // Stays empty without a rental, so the preview is handed no mail action.
    std::function<void(QWidget *)> mail;
    if (RentId > 0)
        mail = [this](QWidget *preview) { SendByMail(preview); };
    ShowPrintPreview(parent, [this](QPrinter *printer) { drawPages(printer); }, QStringLiteral("previewSmlouvaText"),
                     labCisloSmlouvy, QStringLiteral("text_smlouvy.pdf"), QPageLayout::Portrait, mail);
}

void Treport_smlouvaText::SendByMail(QWidget *preview)
{
    TDataModule_main *dm = DataModule_main;
    if (!dm || !dm->connected() || RentId <= 0)
        return;
    SqlExecutor sql(*dm);
    const MailFields fields = RentalMailFields(sql, RentId);
    const MailMessage mail = MakeMail(ReadMailTemplate(sql, MailKind::Contract), fields, RentalCustomerEmail(sql, RentId));
    if (SendDocumentByMail(preview, MailPdfName(MailDocument::ContractText, fields.number), mail,
                           [this](const QString &file) { return SaveAsPdf(file); }))
        RecordDocumentSent(*dm, SentRecord::Rent, RentId, Clock::now());
}

bool Treport_smlouvaText::SaveAsPdf(const QString &fileName) const
{
    // The leading :: picks the free function; the bare name would find this method and not match
    // its parameters.
    return ::SaveAsPdf([this](QPrinter *printer) { drawPages(printer); }, fileName, labCisloSmlouvy);
}
