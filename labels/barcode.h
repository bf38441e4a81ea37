// The barcode of a good's code, made by libzint: EAN-13 when the code is a
// valid EAN-13 (a code that came with the goods from their maker), Code 128
// for the shop's own codes. The bars come as rectangles (zint's vector
// output), which the label draws scaled into its box, so a PDF keeps them
// sharp at any zoom and a printer prints them at its own resolution.
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

enum class BarcodeKind {
    None,    // no barcode: the code is empty or holds characters a scanner cannot type back
    Code128,
    Ean13,
};

// 13 digits whose last one is the EAN check digit of the twelve before it.
bool IsValidEan13(const QString &code);
// The barcode a code gets: EAN-13 when valid, else Code 128 when every
// character is printable ASCII (what a scanner in keyboard mode types back
// the same on every keyboard layout), else none.
BarcodeKind BarcodeKindFor(const QString &code);

// A barcode's bars in zint's units, with its quiet zones.
struct BarcodeBars {
    BarcodeKind kind = BarcodeKind::None;
    QList<QRectF> bars;
    QSizeF size;     // the whole symbol with its quiet zones
    int modules = 0; // its width in modules (narrowest bars), quiet zones included
    QString error;   // zint's message when it refused the code
    bool isNull() const { return bars.isEmpty(); }
};

// Encodes the code (nothing for BarcodeKind::None).
BarcodeBars EncodeBarcode(const QString &code);

// Draws the bars (black) stretched into `box`: across its width and down its
// height. Nothing for a null barcode.
void DrawBarcode(QPainter &painter, const QRectF &box, const BarcodeBars &barcode);
