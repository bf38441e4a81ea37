// Names and other legal content on printouts: a text is wrapped within its box
// and set smaller only when the box cannot hold it in the given size; it is
// never cut, and a box too small even for the smallest size gets every
// character all the same.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

struct FittedText {
    QFont font;
    QStringList lines;
    double lineHeight = 0;
    double height() const { return lines.size() * lineHeight; }
    // The widest line.
    double width = 0;
};

// Wraps `text` into lines no wider than `width` (at word boundaries, inside a
// word only when one word is wider than the box), starting at the size of
// `font` and going down a pixel at a time to `minPixels` until the lines fit
// into `maxHeight`.
FittedText FitText(const QString &text, const QFont &font, double width, double maxHeight, int minPixels = 6);

// Draws the fitted lines from the top of `box`, each aligned horizontally by
// `align`. Returns the height drawn.
double DrawFitted(QPainter &p, const QRectF &box, const FittedText &t, Qt::Alignment align = Qt::AlignLeft);

// Both steps: fits `text` into `box` and draws it. Returns the height drawn.
double DrawTextInBox(QPainter &p, const QRectF &box, const QString &text, const QFont &font,
                     Qt::Alignment align = Qt::AlignLeft, int minPixels = 6);
