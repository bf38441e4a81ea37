/*
 * Wraps a text to a box's width, shrinks the font until the lines fit, and paints them. FittedText
 * carries the font and line height from the measuring to the drawing, so both work with the same
 * values.
 */
#include "base/fittext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

FittedText layoutAt(const QString &text, const QFont &font, double width)
{
    FittedText t;
    t.font = font;
    const QFontMetricsF fm(font);
    t.lineHeight = fm.height();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Has to come before the text is taken: the width decides how many characters this line
        // holds.
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        // A break at a space leaves the space at the line's end: the next
        // line holds the rest, nothing is lost.
        t.lines << part.trimmed();
        t.width = std::max(t.width, fm.horizontalAdvance(t.lines.last()));
    }
    layout.endLayout();
    // At least one line stays, so the height is never zero lines.
    if (t.lines.isEmpty())
        t.lines << QString();
    return t;
}

} // namespace

FittedText FitText(const QString &text, const QFont &font, double width, double maxHeight, int minPixels)
{
    QFont f = font;
    // A font set in points reports -1 pixels; its line height is the starting size then.
    int px = f.pixelSize() > 0 ? f.pixelSize() : int(QFontMetricsF(f).height());
    f.setPixelSize(px);
    FittedText t = layoutAt(text, f, width);
    // The 0.01 absorbs rounding in the measurements. From 10 pixels down to 6 there are at most
    // four more layouts, and the last one is kept even if it is still too big.
    while ((t.height() > maxHeight + 0.01 || t.width > width + 0.01) && px > minPixels) {
        f.setPixelSize(--px);
        t = layoutAt(text, f, width);
    }
    return t;
}

double DrawFitted(QPainter &p, const QRectF &box, const FittedText &t, Qt::Alignment align)
{
    const QFont keep = p.font();
    p.setFont(t.font);
    double y = box.top();
    for (const QString &line : t.lines) {
        // Without TextDontClip a line larger than its rectangle would lose its edges.
        p.drawText(QRectF(box.left(), y, box.width(), t.lineHeight),
                   int((align & Qt::AlignHorizontal_Mask) | Qt::AlignTop) | Qt::TextSingleLine | Qt::TextDontClip, line);
        y += t.lineHeight;
    }
    p.setFont(keep);
    return t.height();
}

double DrawTextInBox(QPainter &p, const QRectF &box, const QString &text, const QFont &font, Qt::Alignment align,
                     int minPixels)
{
    if (text.isEmpty())
        return 0;
    return DrawFitted(p, box, FitText(text, font, box.width(), box.height(), minPixels), align);
}
