// The month calendar of a good's reservations and current rental: one month
// of six weeks, each item a coloured bar over the days it covers with its text,
// at most seven bars a day (as many as a day's cell holds at bar height) and a
// "+n" mark for the rest; a day's tooltip names all its items. Items are fixed: the
// calendar only shows them. Buttons move by a year or a month.
#pragma once

#include "goods/goodslogic.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QToolButton;

class MonthCalendarView;

class ReservationCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxItemsPerDay = 7;

    explicit ReservationCalendar(QWidget *parent = nullptr);

    // Shows the month of `date`.
    void setMonth(const QDate &date);
    QDate month() const { return m_month; }
    // Replaces every item.
    void setItems(const QList<CalendarItem> &items);
    void clearItems() { setItems({}); }
    const QList<CalendarItem> &items() const { return m_items; }
    // The items drawn on a day (at most seven, in the order given) and how many more there are.
    QList<CalendarItem> itemsOn(const QDate &day) const;
    int moreOn(const QDate &day) const;
    // The height of a bar (its text's height and a little), whatever the number
    // of items, and how many bars a day's cell holds at the calendar's size
    // (at most seven); a day's other items are counted by its "+n" mark.
    int barHeight() const;
    int barsPerDay() const;
    // The first day shown (a Monday on or before the 1st).
    QDate firstShown() const;
    // Texts: the month names (1–12) and the hints of the four buttons.
    void setTexts(const QStringList &monthNames, const QStringList &dayNames, const QString &prevYear,
                  const QString &prevMonth, const QString &nextMonth, const QString &nextYear);

    QToolButton *btnPrevYear = nullptr, *btnPrevMonth = nullptr, *btnNextMonth = nullptr, *btnNextYear = nullptr;
    QLabel *lblMonth = nullptr;

private:
    void updateCaption();
    friend class MonthCalendarView;
    MonthCalendarView *m_view = nullptr;
    QDate m_month;
    QList<CalendarItem> m_items;
    QStringList m_monthNames, m_dayNames;
};
