// The label sheets as they are printed: every label with the good's name
// (wrapped and set smaller as it needs, never cut), its barcode and its code
// in plain text, at its place on the sheet. One drawing serves the print
// preview, the printer and the PDF file.
#pragma once

#include "labels/labelgoods.h"
#include "labels/labellayout.h"

class QPainter;
class QPrinter;

// Draws the labels of `goods`, one each, from position `start` (1-based) of
// the first sheet, a new page for every further sheet. The positions are on
// the paper itself, whatever margins the printer keeps.
void DrawLabelSheets(QPrinter *printer, const QList<LabelGood> &goods, const LabelLayout &layout, int start);

// Draws one label into `box`, in a painter whose unit is a tenth of a millimetre.
void DrawLabel(QPainter &painter, const QRectF &box, const LabelGood &good);

// The narrowest bar of the good's barcode on a label of this sheet, in mm
// (0 for a code without a barcode). Below kMinBarMm a scanner may not read it.
double BarcodeModuleMm(const LabelSheet &sheet, const QString &code);
inline constexpr double kMinBarMm = 0.17;
