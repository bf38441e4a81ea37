// The print preview of the contract printouts: an A4 page with 10 mm margins in
// a QPrintPreviewDialog, printing from its toolbar, and an extra toolbar action
// "PDF" that writes the same pages to a PDF file. One drawing function renders
// to the preview, the printer and the PDF file.
#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// Draws every page of a printout on the printer (the caller starts a new page
// between pages with printer->newPage()).
using PageDrawer = std::function<void(QPrinter *printer)>;

// An A4 printer with 10 mm margins, portrait unless told; with a file name, a PDF writer.
void SetupA4(QPrinter &printer, const QString &pdfFile = QString(),
             QPageLayout::Orientation orientation = QPageLayout::Portrait);

// Prints the pages into a PDF file. False when the file could not be written.
bool SaveAsPdf(const PageDrawer &draw, const QString &fileName, const QString &title,
               QPageLayout::Orientation orientation = QPageLayout::Portrait);

// Shows the preview modally (through ShowModal). `objectName` names the
// preview window; `title` is its caption and the PDF's title; "PDF" proposes
// `pdfName` as the file's name. With `sendByMail`, the toolbar has "Odeslat
// e-mailem" as well (actionMail), which calls it with the preview window.
void ShowPrintPreview(QWidget *parent, const PageDrawer &draw, const QString &objectName, const QString &title,
                      const QString &pdfName = QString(),
                      QPageLayout::Orientation orientation = QPageLayout::Portrait,
                      const std::function<void(QWidget *preview)> &sendByMail = {});

// A painter on the printer's page whose units are pixels at 96 dpi, origin at
// the top left corner of the printable area (inside the margins). Fonts are
// to be sized in pixels (QFont::setPixelSize).
void Begin96Dpi(QPainter &painter, QPrinter *printer);
// Width and height of the printable area in those pixels.
double PrintableWidth96(QPrinter *printer);
double PrintableHeight96(QPrinter *printer);
