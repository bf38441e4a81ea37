#include "base/windowplace.h"

#include <QGuiApplication>
#include <algorithm>
#include <QScreen>
#include <QWidget>

QPoint StoredWindowPoint(const QWidget *window)
{
    return window->geometry().topLeft();
}

QRect OnVisibleScreen(const QRect &wanted)
{
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(wanted);
        const qint64 area = qint64(common.width()) * common.height();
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
    int widest = 0;
    for (const QSize &s : sizes)
        widest = std::max(widest, s.width());
    int x;
    if (main.right() + gap + widest <= screen.right())
        x = main.right() + gap + 1;                       // right of the main window
    else if (main.left() - gap - widest >= screen.left())
        x = main.left() - gap - widest;                   // left of it
    else
        x = std::max(screen.left(), std::min(main.right(), screen.right()) - widest - gap);   // inside, at its right edge
    QList<QPoint> spots;
    int y = std::max(screen.top(), main.top());
    int column = x;
    for (const QSize &s : sizes) {
        if (y + s.height() > screen.bottom() && y > screen.top()) {
            // A full column starts another one further out.
            y = std::max(screen.top(), main.top());
            column = column >= main.right() ? column + widest + gap : column - widest - gap;
        }
        const QRect r = QRect(QPoint(column, y), s);
        spots << r.topLeft();
        y += s.height() + gap;
    }
    return spots;
}
