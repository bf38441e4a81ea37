// Where the goods labels go on an A4 sheet of self-adhesive labels: the
// common label grids, the rectangle of each label in millimetres from the
// paper's top left corner, and which sheet and position each label of a
// print run takes when the first sheet is already used in part.
#pragma once

#include "base/settings.h"

#include <QList>
#include <QRectF>
#include <QString>

inline constexpr double kA4WidthMm = 210;
inline constexpr double kA4HeightMm = 297;

// A kind of label sheet: its grid, the size of one label and where the
// grid sits on the sheets as they are sold (the margins and gaps the
// settings start from when this sheet is chosen).
struct LabelSheet {
    QString key;            // "3x8": kept in settings.ini
    int columns = 0;
    int rows = 0;
    double labelWidth = 0;  // mm
    double labelHeight = 0; // mm
    double marginLeft = 0;  // mm from the paper's left edge to the first column
    double marginTop = 0;   // mm from the paper's top edge to the first row
    double gapX = 0;        // mm between two columns
    double gapY = 0;        // mm between two rows
    int perSheet() const { return columns * rows; }
    // "3 × 8 (70 × 37 mm)".
    QString caption() const;
};

// The sheets offered, the most common first.
const QList<LabelSheet> &LabelSheets();
// The sheet with this key; the first sheet for an unknown key.
const LabelSheet &LabelSheetFor(const QString &key);

// A sheet as it is set up for printing: the chosen kind, with the margins and
// gaps of the settings.
struct LabelLayout {
    LabelSheet sheet;
    double marginLeft = 0;
    double marginTop = 0;
    double gapX = 0;
    double gapY = 0;
};

// The layout the settings describe; margins and gaps below 0 count as 0.
LabelLayout LabelLayoutFromSettings(const TLabelSettings &settings);
// The sheet's own margins and gaps.
LabelLayout StandardLayout(const LabelSheet &sheet);

// The rectangle (mm, from the paper's top left corner) of the label at
// `position` on a sheet: 0 is the top left label, then along the first row,
// then the next row.
QRectF LabelRectMm(const LabelLayout &layout, int position);
// Whether every label of the grid lies on the A4 paper (to a tenth of a
// millimetre).
bool LayoutFitsPaper(const LabelLayout &layout);

// Where one label of a print run goes.
struct LabelPlace {
    int sheet = 0;    // 0 for the first sheet
    int position = 0; // as LabelRectMm takes it
    bool operator==(const LabelPlace &o) const { return sheet == o.sheet && position == o.position; }
};

// The places of `count` labels printed from position `start` (1-based: the
// first free label of the first sheet; out of range counts as 1), filling the
// rest of the first sheet and then whole sheets.
QList<LabelPlace> PlaceLabels(int count, int perSheet, int start);
// The number of sheets they take.
int SheetsNeeded(int count, int perSheet, int start);
