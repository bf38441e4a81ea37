#include "labels/labelsheet.h"

#include "base/fittext.h"
#include "labels/barcode.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// The painter's unit: a tenth of a millimetre.
constexpr double kUnitsPerMm = 10;

// The three bands of a label, in the label's units.
struct LabelBands {
    QRectF name, bars, code;
};

LabelBands bandsOf(const QRectF &box)
{
    // A border, so a sheet fed a little askew still keeps everything on its label.
    const double padX = std::clamp(box.width() * 0.05, 20.0, 40.0);
    const double padY = std::clamp(box.height() * 0.06, 15.0, 30.0);
    const QRectF inner = box.adjusted(padX, padY, -padX, -padY);
    const double nameHeight = inner.height() * 0.36;
    const double codeHeight = std::clamp(inner.height() * 0.16, 24.0, 36.0);
    const double gap = 8;
    LabelBands b;
    b.name = QRectF(inner.left(), inner.top(), inner.width(), nameHeight);
    b.code = QRectF(inner.left(), inner.bottom() - codeHeight, inner.width(), codeHeight);
    b.bars = QRectF(inner.left(), b.name.bottom() + gap, inner.width(), b.code.top() - gap - b.name.bottom() - gap);
    return b;
}

// The width the bars take in `band`: the whole band, but no wider than
// 0.5 mm a module, so a short code stays a compact barcode in the middle.
QRectF barsBox(const QRectF &band, const BarcodeBars &barcode)
{
    constexpr double kMaxModule = 5; // 0.5 mm
    double width = band.width();
    if (barcode.modules > 0)
        width = std::min(width, barcode.modules * kMaxModule);
    return QRectF(band.center().x() - width / 2, band.top(), width, band.height());
}

// A name of several lines with lines of even length ("Vysokotlaký čistič /
// Kärcher HD 6", not "Vysokotlaký čistič Kärcher HD / 6"): the narrowest
// width that keeps the same size and number of lines, broken between words.
FittedText balanced(const QString &text, const FittedText &fitted, double maxHeight)
{
    if (fitted.lines.size() < 2)
        return fitted;
    const int px = fitted.font.pixelSize();
    const QString words = text.simplified();
    const auto same = [&](const FittedText &t, double width) {
        return t.lines.size() == fitted.lines.size() && t.font.pixelSize() == px && t.width <= width + 0.01
               && t.lines.join(QLatin1Char(' ')) == words;
    };
    double narrow = 0, wide = fitted.width;
    for (int i = 0; i < 12; ++i) {
        const double mid = (narrow + wide) / 2;
        if (same(FitText(text, fitted.font, mid, maxHeight, px), mid))
            wide = mid;
        else
            narrow = mid;
    }
    const FittedText t = FitText(text, fitted.font, wide, maxHeight, px);
    return same(t, wide) ? t : fitted;
}

QFont labelFont(double units, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(units));
    f.setBold(bold);
    return f;
}

} // namespace

void DrawLabel(QPainter &painter, const QRectF &box, const LabelGood &good)
{
    const LabelBands b = bandsOf(box);
    painter.setPen(Qt::black);
    // The name as large as its band allows (3.6 mm at most, 1.6 mm at least).
    const FittedText name = balanced(
        good.name, FitText(good.name, labelFont(std::min(36.0, b.name.height() / 1.2), true), b.name.width(),
                           b.name.height(), 16),
        b.name.height());
    DrawFitted(painter, b.name, name, Qt::AlignHCenter);

    const BarcodeBars barcode = EncodeBarcode(good.code);
    DrawBarcode(painter, barsBox(b.bars, barcode), barcode);

    const FittedText code = FitText(good.code, labelFont(b.code.height() * 0.8, false), b.code.width(), b.code.height(), 14);
    DrawFitted(painter, b.code, code, Qt::AlignHCenter);
}

double BarcodeModuleMm(const LabelSheet &sheet, const QString &code)
{
    const BarcodeBars barcode = EncodeBarcode(code);
    if (barcode.isNull() || barcode.modules <= 0)
        return 0;
    const LabelBands b = bandsOf(QRectF(0, 0, sheet.labelWidth * kUnitsPerMm, sheet.labelHeight * kUnitsPerMm));
    return barsBox(b.bars, barcode).width() / barcode.modules / kUnitsPerMm;
}

void DrawLabelSheets(QPrinter *printer, const QList<LabelGood> &goods, const LabelLayout &layout, int start)
{
    const QList<LabelPlace> places = PlaceLabels(int(goods.size()), layout.sheet.perSheet(), start);
    if (places.isEmpty())
        return;
    // A label sheet is used up to its edges: the whole paper is the page (the
    // preview would wash out whatever lies in the 10 mm margins of the other
    // printouts). Set before painting starts, for the preview, the printer and
    // the PDF alike.
    printer->setFullPage(true);
    QPainter painter(printer);
    // From the printable area's corner back to the paper's: the label
    // positions are measured from the paper's edges.
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    const double scale = printer->resolution() / 25.4 / kUnitsPerMm;
    int sheet = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (places[i].sheet != sheet) {
            printer->newPage();
            sheet = places[i].sheet;
        }
        painter.save();
        painter.translate(paper.left() - page.left(), paper.top() - page.top());
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF mm = LabelRectMm(layout, places[i].position);
        DrawLabel(painter, QRectF(mm.left() * kUnitsPerMm, mm.top() * kUnitsPerMm, mm.width() * kUnitsPerMm,
                                  mm.height() * kUnitsPerMm),
                  goods[i]);
        painter.restore();
    }
}
