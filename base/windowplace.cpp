/*
 * Keeps windows reachable when a stored position no longer fits the screens, and finds places for
 * panels beside a main window. Both PlaceWindow overloads end in OnVisibleScreen, which shrinks
 * and shifts the rectangle into one screen's available area. FreePanelSpots only computes points,
 * in the order of the given sizes, and moves nothing.
 */
#include "base/windowplace.h"

#include <QGuiApplication>
#include <algorithm>
#include <QScreen>
#include <QWidget>

QPoint StoredWindowPoint(const QWidget *window)
{
    // geometry() excludes the window frame, as setGeometry() does, so storing and restoring does
    // not shift the window by its title bar.
    return window->geometry().topLeft();
}

QRect OnVisibleScreen(const QRect &wanted)
{
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(wanted);
        const qint64 area = qint64(common.width()) * common.height();
        // Without any overlap the area stays 0 and best stays null, which leads to the primary
        // screen.
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    if (!best)
        return wanted;
    const QRect avail = best->availableGeometry();
    QRect r = wanted;
    // Shrinking comes first so that the shifts below can succeed: on a screen spanning 0 to 1919,
    // a width of 400 at x 1800 moves to 1520.
    r.setWidth(std::min(r.width(), avail.width()));
    r.setHeight(std::min(r.height(), avail.height()));
    if (r.right() > avail.right())
        r.moveRight(avail.right());
    if (r.bottom() > avail.bottom())
        r.moveBottom(avail.bottom());
    if (r.left() < avail.left())
        r.moveLeft(avail.left());
    if (r.top() < avail.top())
        r.moveTop(avail.top());
    return r;
}

void PlaceWindow(QWidget *window, const QPoint &point)
{
    PlaceWindow(window, QRect(point, window->size()));
}

void PlaceWindow(QWidget *window, const QRect &geometry)
{
    window->setGeometry(OnVisibleScreen(geometry));
}

QList<QPoint> FreePanelSpots(const QRect &main, const QList<QSize> &sizes, const QRect &screen)
{
    constexpr int gap = 8;
    const int top = std::max(screen.top(), main.top());
    // The panels stand one under another; a full column starts the next one.
    QList<int> columnOf;
    QList<int> columnWidth;
    int y = top;
    for (const QSize &s : sizes) {
        // The y > top test keeps a panel taller than the screen in its column instead of leaving
        // an empty one before it.
        if (columnWidth.isEmpty() || (y + s.height() > screen.bottom() && y > top)) {
            columnWidth << 0;
            y = top;
        }
        columnOf << int(columnWidth.size() - 1);
        columnWidth.last() = std::max(columnWidth.last(), s.width());
        y += s.height() + gap;
    }
    int total = 0;
    for (int w : columnWidth)
        total += w + gap;
    // Each column's left edge: right of the main window going outwards, else
    // left of it, else inside the screen from its right edge leftwards.
    QList<int> columnX;
    // With main.right() 999 and widths 300 and 200, total is 516 and the columns start at 1008 and
    // 1316.
    if (main.right() + total <= screen.right()) {
        int x = main.right() + gap + 1;
        for (int w : columnWidth) {
            columnX << x;
            x += w + gap;
        }
    } else {
        int x = main.left() - total >= screen.left() ? main.left() : std::min(main.right(), screen.right()) + 1;
        for (int w : columnWidth) {
            x -= w + gap;
            // Columns that run out of room pile up at the screen's left edge rather than leave it.
            columnX << std::max(screen.left(), x);
        }
    }
    QList<QPoint> spots;
    y = top;
    int current = -1;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (columnOf[i] != current) {
            current = columnOf[i];
            y = top;
        }
        spots << QPoint(columnX[current], y);
        y += sizes[i].height() + gap;
    }
    return spots;
}
