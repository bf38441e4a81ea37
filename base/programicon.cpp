/*
 * Paints a white letter on a blue rounded square, with all measures scaled from the requested
 * size.
 */
#include "base/programicon.h"

#include <QPainter>

QPixmap ProgramLogo(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0x9f));
    p.setPen(Qt::NoPen);
    // At size 64 the margin is 2, the square 60 wide, the corner radius 12.8 and the letter 44
    // pixels.
    const qreal m = size / 32.0;
    p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size / 5.0, size / 5.0);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(int(size * 0.69));
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("K"));
    return pm;
}

QIcon ProgramIcon()
{
    return QIcon(ProgramLogo(64));
}
