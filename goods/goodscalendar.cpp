/*
 * Shows a month of dated items as coloured bars, with buttons to step by month or year.
 * ReservationCalendar holds the month, the items and the names, while MonthCalendarView draws them
 * and keeps no data of its own. A change goes into the calendar's fields and then asks the view to
 * repaint, and the paint reads everything back through the owner. Painting, bar counts and hit
 * testing share one geometry, so its formulas must change together.
 */
#include "goods/goodscalendar.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

// The drawn month: a row of weekday names and six rows of seven days.
class MonthCalendarView : public QWidget {
public:
    // The owner is also the Qt parent and destroys the view with itself, so m_owner stays valid
    // for the view's normal life.
    explicit MonthCalendarView(ReservationCalendar *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("kalendarMonth"));
        setMinimumSize(420, 300);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QFontMetrics fm(font());
        // The same height is worked out again in cellHeight and dayAt; if they differed, a tooltip
        // would belong to another day than the one under the mouse.
        const int head = fm.height() + 6;
        // The one pixel left over keeps the last right and bottom cell lines inside the widget.
        // Fractions spread the remainder over the columns: a width of 425 gives about 60.57 each.
        const double cw = (width() - 1) / 7.0;
        const double ch = (height() - head - 1) / 6.0;
        // Weekday names.
        p.fillRect(QRect(0, 0, width(), head), palette().button());
        p.setPen(palette().buttonText().color());
        for (int c = 0; c < 7; ++c)
            p.drawText(QRectF(c * cw, 0, cw, head), Qt::AlignCenter, m_owner->m_dayNames.value(c));
        const QDate first = m_owner->firstShown();
        const QDate today = QDate::currentDate();
        const QFont small = barFont();
        const QFontMetrics sfm(small);
        // Bars are always as tall as their text; a day shows as many as its
        // cell holds, and the "+n" mark counts the rest.
        const int barH = barHeight();
        const int fit = barsPerDay();
        for (int i = 0; i < 42; ++i) {
            const QDate day = first.addDays(i);
            // The integer operations come first: i = 9 gives column 2 and row 1.
            const QRectF cell(i % 7 * cw, head + i / 7 * ch, cw, ch);
            // Comparing the month number is enough, since 42 days can't reach the same month of
            // another year.
            const bool inMonth = day.month() == m_owner->m_month.month();
            p.fillRect(cell, inMonth ? QColor(Qt::white) : QColor(240, 240, 240));
            p.setPen(QColor(200, 200, 200));
            p.drawRect(cell);
            QFont df = font();
            df.setBold(day == today);
            p.setFont(df);
            p.setPen(inMonth ? Qt::black : Qt::gray);
            p.drawText(cell.adjusted(3, 1, -3, 0), Qt::AlignRight | Qt::AlignTop, QString::number(day.day()));
            // The bars: one row per item drawn that day.
            const QList<CalendarItem> all = m_owner->itemsOn(day);
            // itemsOn has already cut the list to MaxItemsPerDay; this cuts it further to what the
            // cell has room for.
            const QList<CalendarItem> items = all.mid(0, fit);
            p.setFont(small);
            double y = cell.top() + fm.height() + 2;
            // A bar's row is its place among that day's items, so a long item can move up or down
            // from one day to the next.
            for (const CalendarItem &it : items) {
                const QRectF bar(cell.left() + 1, y, cw - 2, barH - 1);
                p.fillRect(bar, it.colour);
                // The text where the item begins and at the start of each week.
                if (day == it.first || day.dayOfWeek() == 1) {
                    p.setPen(Qt::white);
                    p.drawText(bar.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                               sfm.elidedText(it.text, Qt::ElideRight, int(bar.width()) - 4));
                }
                y += barH;
            }
            // Adds the items over the fixed limit to those the cell had no room for. With a limit
            // of 4, room for 2 and 6 items, that is 2 + 2, shown as "+4".
            const int more = m_owner->moreOn(day) + int(all.size() - items.size());
            if (more > 0) {
                p.setPen(Qt::black);
                p.drawText(cell.adjusted(3, 1, -3, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("+%1").arg(more));
            }
            p.setFont(font());
        }
    }

public:
    // Four fifths of the widget's font but at least 6 points: 10 gives 8, and 7 gives 6 instead of
    // 5.6. A font sized in pixels reports -1 and also ends at 6.
    QFont barFont() const
    {
        QFont small = font();
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
        return small;
    }
    // One of the three extra pixels is the gap to the next bar, as the paint fills barH - 1.
    int barHeight() const { return QFontMetrics(barFont()).height() + 3; }
    double cellHeight() const { return (height() - (fontMetrics().height() + 6) - 1) / 6.0; }
    // Takes the day number's line and a margin off the cell and divides the rest: a cell of 60
    // with a font height of 16 and bars of 16 leaves 40, so 2 bars. A cell too low gives 0.
    int barsPerDay() const
    {
        const int room = int(cellHeight()) - fontMetrics().height() - 4;
        return std::clamp(room / barHeight(), 0, ReservationCalendar::MaxItemsPerDay);
    }
    // The day under a point of the view, invalid outside the days.
    QDate dayAt(const QPoint &pos) const
    {
        const int head = fontMetrics().height() + 6;
        const double cw = (width() - 1) / 7.0;
        const double ch = cellHeight();
        if (pos.y() < head || cw <= 0 || ch <= 0)
            return {};
        // The clamp catches the edge pixel: at a width of 421 a column is 60 wide, and x = 420
        // would give column 7.
        const int col = std::clamp(int(pos.x() / cw), 0, 6);
        const int row = std::clamp(int((pos.y() - head) / ch), 0, 5);
        return m_owner->firstShown().addDays(row * 7 + col);
    }

protected:
    // Every item of a day, the counted ones too, as the day's tooltip.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(e);
            const QDate day = dayAt(help->pos());
            QStringList lines;
            if (day.isValid()) {
                // Goes through m_items and not itemsOn, whose limit would drop the items the
                // tooltip is meant to add.
                for (const CalendarItem &it : m_owner->m_items)
                    if (it.first.isValid() && day >= it.first && day <= it.last)
                        lines << it.text;
            }
            // Hides a tooltip left from another day when this one has no items.
            if (lines.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), lines.join(u'\n'), this);
            return true;
        }
        return QWidget::event(e);
    }

private:
    ReservationCalendar *m_owner;
};

ReservationCalendar::ReservationCalendar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kalendar"));
    auto tool = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        return b;
    };
    btnPrevYear = tool("btnPrevYear", QStringLiteral("«"));
    btnPrevMonth = tool("btnPrevMonth", QStringLiteral("‹"));
    btnNextMonth = tool("btnNextMonth", QStringLiteral("›"));
    btnNextYear = tool("btnNextYear", QStringLiteral("»"));
    lblMonth = new QLabel(this);
    lblMonth->setObjectName(QStringLiteral("lblMonth"));
    lblMonth->setAlignment(Qt::AlignCenter);
    QFont f = lblMonth->font();
    f.setBold(true);
    lblMonth->setFont(f);
    auto *nav = new QHBoxLayout;
    nav->addWidget(btnPrevYear);
    nav->addWidget(btnPrevMonth);
    nav->addWidget(lblMonth, 1);
    nav->addWidget(btnNextMonth);
    nav->addWidget(btnNextYear);
    m_view = new MonthCalendarView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(nav);
    layout->addWidget(m_view, 1);
    // m_month is the first of a month, so no step has to shorten the day, as one from the 31st
    // would.
    connect(btnPrevYear, &QToolButton::clicked, this, [this] { setMonth(m_month.addYears(-1)); });
    connect(btnPrevMonth, &QToolButton::clicked, this, [this] { setMonth(m_month.addMonths(-1)); });
    connect(btnNextMonth, &QToolButton::clicked, this, [this] { setMonth(m_month.addMonths(1)); });
    connect(btnNextYear, &QToolButton::clicked, this, [this] { setMonth(m_month.addYears(1)); });
    // Names from the locale serve until setTexts brings others. Both lists start at index 0, with
    // January and with Monday.
    for (int m = 1; m <= 12; ++m)
        m_monthNames << QLocale().standaloneMonthName(m);
    for (int d = 1; d <= 7; ++d)
        m_dayNames << QLocale().dayName(d, QLocale::ShortFormat);
    // Comes last because it needs the names, lblMonth and m_view.
    setMonth(QDate::currentDate());
}

// Takes any day of the month and keeps the first. The items stay as they are; bringing others for
// the new month is up to the caller.
void ReservationCalendar::setMonth(const QDate &date)
{
    m_month = QDate(date.year(), date.month(), 1);
    updateCaption();
    m_view->update();
}

// Replaces the whole list. Its order matters: on a crowded day the earlier items are drawn and the
// later ones only counted.
void ReservationCalendar::setItems(const QList<CalendarItem> &items)
{
    m_items = items;
    m_view->update();
}

// The Monday on or before the first of the month: if that is a Wednesday, 1 - 3 goes back two
// days; if a Monday, none. At most 6 leading days and 31 of the month make 37, so six weeks always
// hold it.
QDate ReservationCalendar::firstShown() const
{
    return m_month.addDays(1 - m_month.dayOfWeek());
}

// Both the first and the last day of an item count as its days.
QList<CalendarItem> ReservationCalendar::itemsOn(const QDate &day) const
{
    QList<CalendarItem> out;
    for (const CalendarItem &it : m_items)
        if (it.first <= day && day <= it.last && out.size() < MaxItemsPerDay)
            out << it;
    return out;
}

int ReservationCalendar::barHeight() const
{
    return m_view->barHeight();
}

// Follows the view's present size, so the answer can change when the widget is resized.
int ReservationCalendar::barsPerDay() const
{
    return m_view->barsPerDay();
}

// Counts only what exceeds MaxItemsPerDay; items left out for lack of room are added by the paint.
int ReservationCalendar::moreOn(const QDate &day) const
{
    int n = 0;
    for (const CalendarItem &it : m_items)
        if (it.first <= day && day <= it.last)
            ++n;
    return std::max(0, n - MaxItemsPerDay);
}

// A list of names is taken only when complete, otherwise the present names stay. The tooltips are
// replaced in any case.
void ReservationCalendar::setTexts(const QStringList &monthNames, const QStringList &dayNames, const QString &prevYear,
                                   const QString &prevMonth, const QString &nextMonth, const QString &nextYear)
{
    if (monthNames.size() == 12)
        m_monthNames = monthNames;
    if (dayNames.size() == 7)
        m_dayNames = dayNames;
    btnPrevYear->setToolTip(prevYear);
    btnPrevMonth->setToolTip(prevMonth);
    btnNextMonth->setToolTip(nextMonth);
    btnNextYear->setToolTip(nextYear);
    updateCaption();
    m_view->update();
}

void ReservationCalendar::updateCaption()
{
    lblMonth->setText(QStringLiteral("%1 %2").arg(m_monthNames.value(m_month.month() - 1)).arg(m_month.year()));
}
