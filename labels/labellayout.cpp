/*
 * Computes where labels lie on the paper and how a run spreads over sheets. The settings name a
 * kind of sheet by its key; LabelLayoutFromSettings joins that kind with the user's margins and
 * gaps, and LabelRectMm turns a position into a rectangle. PlaceLabels knows nothing of
 * millimetres: it takes a 1-based start and yields the 0-based positions LabelRectMm expects.
 */
#include "labels/labellayout.h"

#include <QLocale>

#include <algorithm>

namespace {

QString mm(double value)
{
    // Four significant digits without trailing zeros, so 70 stays "70" and 52.5 gets the locale's
    // decimal sign.
    return QLocale().toString(value, 'g', 4);
}

} // namespace

QString LabelSheet::caption() const
{
    return QStringLiteral("%1 × %2 (%3 × %4 mm)").arg(columns).arg(rows).arg(mm(labelWidth), mm(labelHeight));
}

const QList<LabelSheet> &LabelSheets()
{
    // Sheets as the stationers sell them: 3 × 8 and 4 × 10 cover the whole
    // width of the paper; 2 × 7 leaves a border and a gap between its columns.
    static const QList<LabelSheet> sheets{
        {QStringLiteral("3x8"), 3, 8, 70, 37, 0, 0.5, 0, 0},
        {QStringLiteral("4x10"), 4, 10, 52.5, 29.7, 0, 0, 0, 0},
        {QStringLiteral("2x7"), 2, 7, 99.1, 38.1, 4.65, 15.15, 2.5, 0},
        {QStringLiteral("3x7"), 3, 7, 70, 42.3, 0, 0.45, 0, 0},
    };
    return sheets;
}

const LabelSheet &LabelSheetFor(const QString &key)
{
    const QList<LabelSheet> &sheets = LabelSheets();
    for (const LabelSheet &s : sheets)
        if (s.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return s;
    return sheets.first();
}

LabelLayout StandardLayout(const LabelSheet &sheet)
{
    return {sheet, sheet.marginLeft, sheet.marginTop, sheet.gapX, sheet.gapY};
}

LabelLayout LabelLayoutFromSettings(const TLabelSettings &settings)
{
    const auto atLeast0 = [](double v) { return std::max(0.0, v); };
    return {LabelSheetFor(settings.Sheet), atLeast0(settings.MarginLeft), atLeast0(settings.MarginTop),
            atLeast0(settings.GapX), atLeast0(settings.GapY)};
}

// Needs at least one column. On a 3x8 sheet position 4 is column 1, row 1.
QRectF LabelRectMm(const LabelLayout &layout, int position)
{
    const LabelSheet &s = layout.sheet;
    const int column = position % s.columns;
    const int row = position / s.columns;
    return QRectF(layout.marginLeft + column * (s.labelWidth + layout.gapX),
                  layout.marginTop + row * (s.labelHeight + layout.gapY), s.labelWidth, s.labelHeight);
}

bool LayoutFitsPaper(const LabelLayout &layout)
{
    // With margins and gaps of 0 or more the last label reaches furthest right and down, so it
    // answers for the whole grid.
    const QRectF last = LabelRectMm(layout, layout.sheet.perSheet() - 1);
    return last.right() <= kA4WidthMm + 0.1 && last.bottom() <= kA4HeightMm + 0.1;
}

QList<LabelPlace> PlaceLabels(int count, int perSheet, int start)
{
    QList<LabelPlace> places;
    if (count <= 0 || perSheet <= 0)
        return places;
    if (start < 1 || start > perSheet)
        start = 1;
    places.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Start 23 of 24 with three labels gives slots 22, 23 and 24; slot 24 is position 0 of the
        // second sheet.
        const int slot = start - 1 + i;
        places.append({slot / perSheet, slot % perSheet});
    }
    return places;
}

int SheetsNeeded(int count, int perSheet, int start)
{
    const QList<LabelPlace> places = PlaceLabels(count, perSheet, start);
    return places.isEmpty() ? 0 : places.last().sheet + 1;
}
