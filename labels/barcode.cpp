#include "labels/barcode.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

bool IsValidEan13(const QString &code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const QChar c = code.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        if (i < 12)
            sum += (c.unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return (10 - sum % 10) % 10 == code.at(12).unicode() - '0';
}

BarcodeKind BarcodeKindFor(const QString &code)
{
    if (code.isEmpty())
        return BarcodeKind::None;
    if (IsValidEan13(code))
        return BarcodeKind::Ean13;
    const bool ascii = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    return ascii ? BarcodeKind::Code128 : BarcodeKind::None;
}

BarcodeBars EncodeBarcode(const QString &code)
{
    BarcodeBars result;
    result.kind = BarcodeKindFor(code);
    if (result.kind == BarcodeKind::None)
        return result;

    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        result.error = QStringLiteral("zint: out of memory");
        return result;
    }
    // EAN-13 given with its check digit (zint checks it again); Code 128 picks
    // its code sets itself (set C packs the digits of numeric codes in pairs).
    symbol->symbology = result.kind == BarcodeKind::Ean13 ? BARCODE_EANX_CHK : BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    // The label writes the code under the bars itself, in its own font.
    symbol->show_hrt = 0;
    // Every bar of the same height, so the bars fill the label's box evenly.
    symbol->guard_descent = 0;
    symbol->height = 50;
    // The blank margins a scanner needs to find the start and the end.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray data = code.toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                                     int(data.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        result.error = QString::fromLatin1(symbol->errtxt);
        return result;
    }
    const zint_vector &v = *symbol->vector;
    double narrowest = 0;
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next) {
        // -1: the foreground colour (zint's own colour numbers stand for
        // colour symbologies, which these are not).
        if (r->colour != -1 && r->colour != 7)
            continue;
        result.bars.append(QRectF(r->x, r->y, r->width, r->height));
        if (narrowest <= 0 || r->width < narrowest)
            narrowest = r->width;
    }
    result.size = QSizeF(v.width, v.height);
    result.modules = narrowest > 0 ? int(std::lround(v.width / narrowest)) : 0;
    return result;
}

void DrawBarcode(QPainter &painter, const QRectF &box, const BarcodeBars &barcode)
{
    if (barcode.isNull() || barcode.size.isEmpty())
        return;
    const double sx = box.width() / barcode.size.width();
    const double sy = box.height() / barcode.size.height();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Bars edge to edge: no smoothing that would grey their edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &bar : barcode.bars)
        painter.drawRect(QRectF(box.left() + bar.left() * sx, box.top() + bar.top() * sy, bar.width() * sx,
                                bar.height() * sy));
    painter.restore();
}
