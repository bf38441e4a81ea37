// Where the program's own windows (main window, filter and events panels) are
// kept between runs. The stored point is the window's inner area, read and
// written the same way, so a window comes back exactly where it was whatever
// frame the window manager draws around it; and it comes back on a screen that
// exists now (a second monitor may be gone, a stored point may lie off screen).
#pragma once

#include <QPoint>
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// The point to store for a window.
QPoint StoredWindowPoint(const QWidget *window);
// The rectangle as it will be placed: moved (and if need be shrunk) onto the
// available area of the screen it overlaps most, or of the primary screen.
QRect OnVisibleScreen(const QRect &wanted);
// Places a window's inner area at `point` (its size unchanged), on a visible screen.
void PlaceWindow(QWidget *window, const QPoint &point);
void PlaceWindow(QWidget *window, const QRect &geometry);

// Free spots for panels shown for the first time: beside `main` (the main
// window's frame) on the side with room, one under the other from its top;
// where neither side has room, along the main window's right edge inside it.
// `sizes` are the panels' frame sizes; the result holds one top-left point
// each, every rectangle on the available area of `screen`.
QList<QPoint> FreePanelSpots(const QRect &main, const QList<QSize> &sizes, const QRect &screen);
