/*
 * Paints the start-up window in code: a diagonal gradient with two fixed lines of text, and a
 * child label near the bottom for the changing message. setMessage() alters just the label;
 * paintEvent() draws the rest.
 */
#include "app/splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

Tfrm_screen::Tfrm_screen(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Tfrm_screen"));
    setFixedSize(424, 214);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 178, 392, 22);
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(p);
    // Centred on the part of the screen that panels leave free; with no screen the window is not
    // moved.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void Tfrm_screen::setMessage(const QString &text)
{
    Label1->setText(text);
    // Paints at once, as update() would wait for the event loop.
    repaint();
}

void Tfrm_screen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x1f, 0x5f, 0x9f));
    g.setColorAt(1, QColor(0x0d, 0x2b, 0x4a));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(52);
    p.setFont(f);
    p.drawText(QRect(0, 40, width(), 70), Qt::AlignCenter, QStringLiteral("Kolvex"));
    f.setBold(false);
    f.setPixelSize(15);
    p.setFont(f);
    p.drawText(QRect(0, 110, width(), 24), Qt::AlignCenter, QStringLiteral("půjčovna pod kontrolou"));
}
