/*
 * Gives a report's paint function a QPrinter with one shared page layout: first for the preview
 * dialog and, when the user picks the PDF action, for a second printer that writes to a file. The
 * dialog runs the paint function whenever it asks for pages, so that function must be able to draw
 * the same report repeatedly. The text and line helpers draw in whatever scale the painter has, so
 * ScaleTo96 has to be applied to a new painter before them, and just once.
 */
#include "invoicing/reportpreview.h"

#include "base/dialogs.h"
#include "mail/documentmail.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace {

void setupPrinter(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
    // With full page off, the painter's origin is the corner inside the margins, so positions
    // start at 0.
    printer.setFullPage(false);
}

} // namespace

// A painter whose units are pixels of 96 dpi from the top left corner of the printable area.
void ScaleTo96(QPainter &p, QPrinter &printer)
{
    // At 1200 dpi the factor is 12.5, so y = 24 lands 300 dots down.
    const double s = printer.resolution() / 96.0;
    p.scale(s, s);
}

QFont ReportFont(double px, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The fraction is cut off, so 13.9 gives 13. A px below 1 would give 0, which Qt refuses.
    f.setPixelSize(int(px));
    f.setBold(bold);
    return f;
}

void ReportText(QPainter &p, double x, double y, const QString &s, const QFont &f, double w, Qt::Alignment a)
{
    p.setFont(f);
    const QFontMetricsF fm(f);
    // A box measured from the text leaves no room to align in, so right or centred text needs a
    // given w.
    if (w <= 0)
        w = fm.horizontalAdvance(s) + 2;
    p.drawText(QRectF(x, y, w, fm.height()), int(a | Qt::AlignTop) | Qt::TextSingleLine, s);
}

void ReportDottedLine(QPainter &p, double x1, double x2, double y)
{
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.drawLine(QPointF(x1, y), QPointF(x2, y));
    // Leaves a solid black pen behind, not the pen the caller had set.
    p.setPen(QPen(Qt::black, 1));
}

int ShowReportPreview(QWidget *parent, const QString &title, const QString &pdfName,
                      const std::function<void(QPrinter &)> &paint,
                      const std::function<void(QWidget *preview)> &sendByMail)
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(title);
    dialog.resize(900, 1000);
    // The dialog is a local and dies before the parameters do, so its handlers may capture them by
    // reference.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *p) { paint(*p); });
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("PDF"));
        pdf->setObjectName(QStringLiteral("actPdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &paint, pdfName] {
            const QString file = QFileDialog::getSaveFileName(&dialog, QStringLiteral("PDF"), pdfName,
                                                              QStringLiteral("PDF (*.pdf)"));
            // An empty name means the user closed the file dialog, which is no error.
            if (!file.isEmpty() && !SaveReportPdf(file, paint))
                ShowError(QStringLiteral("%1: PDF").arg(QFileInfo(file).fileName()));
        });
        if (sendByMail) {
            QAction *mail = bar->addAction(QIcon::fromTheme(QStringLiteral("mail-send")), SendByMailText());
            mail->setObjectName(QStringLiteral("actMail"));
            QObject::connect(mail, &QAction::triggered, &dialog, [&dialog, &sendByMail] { sendByMail(&dialog); });
            ShowMailAction(&dialog, bar, mail);
        }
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

