/*
 * Renders a printout through one drawing function into a preview, a printer or a PDF file. The
 * preview and the PDF export each create a QPrinter but share the same A4 setup, so their pages
 * agree in size and margins. A drawer opens its painter, switches it to 96 dpi units and asks for
 * the printable size in those units, which keeps layout coordinates independent of the device
 * resolution.
 */
#include "contracts/printpreview.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "mail/documentmail.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

void SetupA4(QPrinter &printer, const QString &pdfFile, QPageLayout::Orientation orientation)
{
    if (!pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile);
    }
    // The layout is set after the output format, so it applies to the engine that is finally used.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
    // Keeps the painter's origin at the corner inside the margins, which the 96 dpi coordinates
    // count on.
    printer.setFullPage(false);
}

bool SaveAsPdf(const PageDrawer &draw, const QString &fileName, const QString &title,
               QPageLayout::Orientation orientation)
{
    QPrinter printer(QPrinter::HighResolution);
    SetupA4(printer, fileName, orientation);
    printer.setDocName(title);
    printer.setCreator(Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_MADE"), QStringLiteral("kolvex07")));
    draw(&printer);
    // The drawer returns nothing, so the result is read from the disk. Its painter must have ended
    // by then, or the file would not be complete.
    const QFileInfo written(fileName);
    return written.exists() && written.size() > 0;
}

void ShowPrintPreview(QWidget *parent, const PageDrawer &draw, const QString &objectName, const QString &title,
                      const QString &pdfName, QPageLayout::Orientation orientation,
                      const std::function<void(QWidget *preview)> &sendByMail)
{
    QPrinter printer(QPrinter::HighResolution);
    SetupA4(printer, QString(), orientation);
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(objectName);
    preview.setWindowTitle(title);
    // The signal comes again whenever the preview needs its pages, so draw must be repeatable.
    // Capturing it by reference is enough because ShowModal() below blocks until the preview
    // closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&draw](QPrinter *p) { draw(p); });

    // "PDF": the same pages into a file the user chooses.
    if (auto *bar = preview.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("PDF"));
        pdf->setObjectName(QStringLiteral("actionPdf"));
        QObject::connect(pdf, &QAction::triggered, &preview, [&preview, &draw, title, pdfName, orientation] {
            QFileDialog dialog(&preview);
            dialog.setObjectName(QStringLiteral("SavePdfDialog"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setNameFilters({QStringLiteral("PDF (*.pdf)")});
            dialog.setDefaultSuffix(QStringLiteral("pdf"));
            if (!pdfName.isEmpty())
                dialog.selectFile(pdfName);
            if (ShowModal(&dialog) != QDialog::Accepted)
                return;
            const QStringList files = dialog.selectedFiles();
            if (files.isEmpty() || files.first().isEmpty())
                return;
            if (!SaveAsPdf(draw, files.first(), title, orientation))
                ShowError(files.first());
        });
        // An empty function counts as false and leaves the mail action out.
        if (sendByMail) {
            // A page to read before sending it.
            preview.resize(900, 1000);
            QAction *mail = bar->addAction(QIcon::fromTheme(QStringLiteral("mail-send")), SendByMailText());
            mail->setObjectName(QStringLiteral("actionMail"));
            QObject::connect(mail, &QAction::triggered, &preview, [&preview, &sendByMail] { sendByMail(&preview); });
            ShowMailAction(&preview, bar, mail);
        }
    }
    ShowModal(&preview);
}

void Begin96Dpi(QPainter &painter, QPrinter *printer)
{
    // At 1200 dpi the scale is 12.5, so one layout unit covers 12.5 device pixels.
    const double scale = printer->resolution() / 96.0;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

double PrintableWidth96(QPrinter *printer)
{
    // For portrait A4, 210 mm less two 10 mm margins is 190 mm, or about 718 units at any
    // resolution.
    return printer->pageRect(QPrinter::DevicePixel).width() * 96.0 / printer->resolution();
}

double PrintableHeight96(QPrinter *printer)
{
    // Portrait A4 leaves 277 mm, about 1047 units.
    return printer->pageRect(QPrinter::DevicePixel).height() * 96.0 / printer->resolution();
}
