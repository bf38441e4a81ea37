// The printouts' common frame: A4 with 10 mm margins, drawn with QPainter at
// positions given in pixels of 96 dpi, shown in a print preview from which the
// user prints or saves a PDF ("PDF" beside print). The same drawing goes to the
// preview, the printer and the PDF file.
#pragma once

#include <QFont>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// The printable area in pixels of 96 dpi (A4 less 10 mm margins).
inline constexpr double kReportWidth = 718;
inline constexpr double kReportHeight = 1047;

// Shows a print preview of `paint` on an A4 printer with 10 mm margins, with an
// extra "PDF" action that saves the same pages and, when `sendByMail` is given,
// "Odeslat e-mailem" (actMail), which calls it with the preview window.
// Returns the dialog's result.
int ShowReportPreview(QWidget *parent, const QString &title, const QString &pdfName,
                      const std::function<void(QPrinter &)> &paint,
                      const std::function<void(QWidget *preview)> &sendByMail = {});
// Draws `paint` into a PDF file (A4, 10 mm margins). False when it cannot be written.
bool SaveReportPdf(const QString &fileName, const std::function<void(QPrinter &)> &paint);

// Drawing helpers in pixels of 96 dpi.
void ScaleTo96(QPainter &p, QPrinter &printer);
QFont ReportFont(double px, bool bold = false);
void ReportText(QPainter &p, double x, double y, const QString &s, const QFont &f, double w = 0,
                Qt::Alignment a = Qt::AlignLeft);
void ReportDottedLine(QPainter &p, double x1, double x2, double y);
