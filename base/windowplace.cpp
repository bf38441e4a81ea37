#include "base/windowplace.h"

#include <QGuiApplication>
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
