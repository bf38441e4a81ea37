/*
 * Draws the planner as a grid of goods against days and turns mouse positions back into goods,
 * days and bars. PlannerContent derives the rows from goods and filter, and each good's sorted
 * bars and lanes from the bars. PlannerView turns the viewport's size into day widths and scroll
 * ranges, and DrawPlanner paints from both. Painting and hitAt share laneRect, PlaceBar and the
 * metrics, so a bar is found where it was drawn. The content's setters neither measure nor
 * repaint, so contentChanged has to follow them.
 */
#include "planner/plannerview.h"

#include "customers/customerlogic.h"
#include "goods/goodslogic.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

// ----------------------------------------------------------- content

void PlannerContent::setGoods(QList<PlannerGood> goods)
{
    // The rows and m_goodIndex hold positions in m_goods, so both are rebuilt whenever the list is
    // replaced. The bars refer to goods by ID and need no rebuild here.
    m_goods = std::move(goods);
    m_goodIndex.clear();
    m_goodIndex.reserve(m_goods.size());
    for (int i = 0; i < m_goods.size(); ++i)
        m_goodIndex.insert(m_goods[i].id, i);
    rebuildRows();
}

void PlannerContent::setFilter(const PlannerFilter &filter)
{
    m_filter = filter;
    rebuildRows();
}

// The lanes and crowded ranges are worked out here with the current `now`, so `now` has to be set
// before the bars are.
void PlannerContent::setBars(QList<PlannerBar> bars)
{
    m_bars = std::move(bars);
    rebuildIndex();
}

// Swaps some bars without reading the whole span again. Rentals and reservations have separate ID
// sets because the same number can occur in both. A listed ID with no bar in `bars` vanishes from
// the planner, and a new bar whose old version is not listed would stand there twice.
void PlannerContent::replaceBars(const QSet<int> &rentals, const QSet<int> &reservations, const QList<PlannerBar> &bars)
{
    m_bars.removeIf([&](const PlannerBar &b) {
        return b.kind == BarKind::Rental ? rentals.contains(b.id) : reservations.contains(b.id);
    });
    m_bars += bars;
    rebuildIndex();
}

// Null means the good has no bars. The pointer leads into m_byGood and holds only until the next
// rebuildIndex.
const PlannerContent::GoodBars *PlannerContent::barsOf(int goodId) const
{
    auto it = m_byGood.constFind(goodId);
    return it == m_byGood.constEnd() ? nullptr : &it.value();
}

int PlannerContent::rowOf(int goodId) const
{
    const int index = goodIndex(goodId);
    // An unknown good has to stop here: a heading left at its default good of -1 would otherwise
    // match the search below.
    if (index < 0)
        return -1;
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].good == index)
            return int(r);
    // The good exists but the filter hides it, so callers see the same -1 as for an unknown one.
    return -1;
}

void PlannerContent::rebuildRows()
{
    m_rows = PlannerRows(m_goods, m_filter);
}

// Groups the bars by good, sorts each group, gives out lanes and merges the bars that find no lane
// of their own. m_byGood stores positions in m_bars, so each change to m_bars has to end here.
void PlannerContent::rebuildIndex()
{
    m_byGood.clear();
    for (int i = 0; i < m_bars.size(); ++i)
        m_byGood[m_bars[i].goodId].bars.push_back(i);
    for (auto it = m_byGood.begin(); it != m_byGood.end(); ++it) {
        GoodBars &g = it.value();
        // AssignLanes needs the bars ordered by start. Kind and ID settle equal starts, so bars do
        // not swap lanes when they are read in another order.
        std::sort(g.bars.begin(), g.bars.end(), [this](int a, int b) {
            const PlannerBar &x = m_bars[a], &y = m_bars[b];
            if (x.from != y.from)
                return x.from < y.from;
            if (x.kind != y.kind)
                return x.kind < y.kind;
            return x.id < y.id;
        });
        std::vector<const PlannerBar *> ordered;
        ordered.reserve(g.bars.size());
        for (int i : g.bars)
            ordered.push_back(&m_bars[i]);
        g.lanes = AssignLanes(ordered, now, &g.laneCount);
        // With more lanes than the row can show, the last visible lane becomes a shared strip. It
        // takes the bars of lane MaxLanes - 1 as well as those beyond it, so that no single bar is
        // drawn under the strip.
        if (g.laneCount > MaxLanes) {
            for (size_t i = 0; i < ordered.size(); ++i) {
                if (g.lanes[i] < MaxLanes - 1)
                    continue;
                ++g.crowdCount;
                // An end before the start is raised to the start, so a range never runs backwards.
                // ShownEnd already stretches an overdue rental to now.
                const Minutes from = ordered[i]->from, to = std::max(from, ShownEnd(*ordered[i], now));
                // As the bars come ordered by start, only the last range can touch the next bar.
                // For example 100 to 200 followed by 200 to 300 becomes 100 to 300, while a bar
                // starting at 301 opens a new range.
                if (!g.crowd.empty() && from <= g.crowd.back().second)
                    g.crowd.back().second = std::max(g.crowd.back().second, to);
                else
                    g.crowd.emplace_back(from, to);
            }
        }
    }
}

// ----------------------------------------------------------- drawing

namespace {

constexpr int kMaxLanes = PlannerContent::MaxLanes;
const QColor kWeekend(236, 236, 236);
const QColor kToday(255, 246, 190);
const QColor kHeading(222, 228, 238);
const QColor kGrid(210, 210, 210);

// The first and last row and day in sight, both inclusive. The defaults end before they begin, so
// loops over them do not run.
struct Visible {
    int r0 = 0, r1 = -1, d0 = 0, d1 = -1;
};

// Turns the scroll offsets into rows and days, counting those only partly in sight. With days 60
// wide, sx 90 and a body 300 wide, it gives days 1 (90 / 60 = 1.5) to 6 (390 / 60 = 6.5), as far
// as the span has that many.
Visible visibleRange(const PlannerContent &c, const PlannerMetrics &m, const QSizeF &size, double sx, double sy)
{
    Visible v;
    const double bodyW = size.width() - m.nameWidth, bodyH = size.height() - m.headerHeight;
    v.d0 = std::max(0, int(std::floor(sx / m.dayWidth)));
    v.d1 = std::min(c.days - 1, int(std::floor((sx + bodyW) / m.dayWidth)));
    v.r0 = std::max(0, int(std::floor(sy / m.rowHeight)));
    v.r1 = std::min(int(c.rows().size()) - 1, int(std::floor((sy + bodyH) / m.rowHeight)));
    return v;
}

// The vertical strip of a lane within the row starting at y, with 2 pixels left free above and
// below. Left and right stay 0 for the caller to set. In a row 20 high with two lanes each gets
// (20 - 4) / 2 = 8, so lane 1 runs from y + 10 to y + 18. Lanes beyond the last shown one fall
// onto it.
QRectF laneRect(const PlannerMetrics &m, double y, int lane, int laneCount)
{
    const int shown = std::clamp(laneCount, 1, kMaxLanes);
    const double h = (m.rowHeight - 4) / shown;
    return QRectF(0, y + 2 + std::min(lane, shown - 1) * h, 0, h);
}

} // namespace

// An overdue rental has the colour of any lent one; DrawPlanner adds the hatching that sets it
// apart.
QColor BarColour(const PlannerBar &bar)
{
    if (bar.kind == BarKind::Reservation)
        return ReservationBlue;
    return bar.lent ? RentalRed : ReturnedGreen;
}

// Paints everything from its arguments alone, with sx and sy as the scroll offsets in pixels. The
// body scrolls both ways, the header only sideways and the names only up and down, so each part
// has its own clip. The save and restore pairs also keep one part's font and pen from reaching the
// next.
void DrawPlanner(QPainter &p, const PlannerContent &c, const PlannerMetrics &m, const PlannerTexts &texts,
                 const QSizeF &size, double sx, double sy)
{
    const double left = m.nameWidth, top = m.headerHeight;
    const QRectF body(left, top, size.width() - left, size.height() - top);
    const Visible v = visibleRange(c, m, size, sx, sy);
    const QDate today = DayOf(c.now);
    // The viewport is declared opaque, so Qt does not erase it beforehand and every pixel has to
    // be covered here.
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);

    // The body: weekends, today, the lines, the bars.
    p.save();
    p.setClipRect(body);
    for (int d = v.d0; d <= v.d1; ++d) {
        const QDate day = c.first.addDays(d);
        const QRectF col(left + d * m.dayWidth - sx, top, m.dayWidth, body.height());
        // Today wins over the weekend colour when it falls on a Saturday or Sunday (days 6 and 7
        // in Qt).
        if (day == today)
            p.fillRect(col, kToday);
        else if (day.dayOfWeek() >= 6)
            p.fillRect(col, kWeekend);
    }
    for (int r = v.r0; r <= v.r1; ++r) {
        const double y = top + r * m.rowHeight - sy;
        if (c.rows()[size_t(r)].heading)
            p.fillRect(QRectF(left, y, body.width(), m.rowHeight), kHeading);
    }
    p.setPen(kGrid);
    // One line more than there are days, for the right edge of the last one.
    for (int d = v.d0; d <= v.d1 + 1; ++d) {
        const double x = left + d * m.dayWidth - sx;
        p.drawLine(QPointF(x, top), QPointF(x, size.height()));
    }
    for (int r = v.r0; r <= v.r1; ++r) {
        const double y = top + (r + 1) * m.rowHeight - sy;
        p.drawLine(QPointF(left, y), QPointF(size.width(), y));
    }
    QFont barFont = p.font();
    barFont.setPixelSize(std::max(8, int(m.rowHeight * 0.5)));
    p.setFont(barFont);
    const QFontMetricsF fm(barFont);
    for (int r = v.r0; r <= v.r1; ++r) {
        const PlannerRow &row = c.rows()[size_t(r)];
        if (row.heading)
            continue;
        const PlannerContent::GoodBars *gb = c.barsOf(c.goods()[row.good].id);
        if (!gb)
            continue;
        const double y = top + r * m.rowHeight - sy;
        const bool crowded = gb->laneCount > kMaxLanes;
        for (size_t i = 0; i < gb->bars.size(); ++i) {
            // These bars belong to the shared strip, which a later pass draws over the row.
            if (crowded && gb->lanes[i] >= kMaxLanes - 1)
                continue;
            const PlannerBar &bar = c.bars()[gb->bars[i]];
            const BarPlace place = PlaceBar(bar, c.now, c.first, c.days, m.dayWidth);
            if (!place.visible)
                continue;
            const double x0 = left + place.x0 - sx, x1 = left + place.x1 - sx;
            // PlaceBar clips to the span, not to the viewport, so a bar can still lie outside the
            // part scrolled into sight.
            if (x1 < left || x0 > size.width())
                continue;
            QRectF rect = laneRect(m, y, gb->lanes[i], gb->laneCount);
            rect.setLeft(x0);
            rect.setRight(x1);
            const QColor colour = BarColour(bar);
            const bool overdue = IsOverdue(bar, c.now);
            p.fillRect(rect, colour);
            if (overdue) {
                p.fillRect(rect, QBrush(QColor(0, 0, 0, 110), Qt::BDiagPattern));
                p.setPen(QPen(QColor(110, 0, 0), 2));
            } else {
                p.setPen(colour.darker(150));
            }
            p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
            // The customer's name when it fits (from the part in sight).
            QString text = bar.customer;
            if (overdue)
                text = texts.overdue + QLatin1Char(' ') + text;
            // Measured from the visible part of the bar, so the name of a long bar stays readable
            // when its beginning is scrolled away. The 6 pixels leave a margin of 3 on both sides.
            const QRectF textRect = QRectF(std::max(x0, left) + 3, rect.top(), std::min(x1, size.width()) - std::max(x0, left) - 6,
                                           rect.height());
            if (textRect.width() > 16 && rect.height() >= fm.height() - 2) {
                const QString shown = fm.elidedText(text, Qt::ElideRight, textRect.width());
                // A stub of two letters and the ellipsis says nothing and is dropped, while a
                // short name that fits whole is still drawn.
                if (shown.size() > 3 || shown == text) {
                    p.setPen(Qt::white);
                    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
                }
            }
        }
    }
    // The crowded lanes: one dark strip, "+n" where it begins in sight.
    for (int r = v.r0; r <= v.r1; ++r) {
        const PlannerRow &row = c.rows()[size_t(r)];
        if (row.heading)
            continue;
        const PlannerContent::GoodBars *gb = c.barsOf(c.goods()[row.good].id);
        if (!gb || gb->crowd.empty())
            continue;
        const double y = top + r * m.rowHeight - sy;
        bool labelled = false;
        for (const auto &[from, to] : gb->crowd) {
            PlannerBar span;
            // Posing as a reservation keeps the range's own ends, which rebuildIndex has already
            // stretched for overdue rentals.
            span.kind = BarKind::Reservation;
            span.from = from;
            span.to = to;
            const BarPlace place = PlaceBar(span, c.now, c.first, c.days, m.dayWidth);
            if (!place.visible)
                continue;
            const double x0 = left + place.x0 - sx, x1 = left + place.x1 - sx;
            if (x1 < left || x0 > size.width())
                continue;
            QRectF rect = laneRect(m, y, kMaxLanes - 1, gb->laneCount);
            rect.setLeft(x0);
            rect.setRight(x1);
            p.fillRect(rect, QColor(120, 40, 40));
            // Only the first strip wide enough carries the number, since crowdCount covers all the
            // good's crowded bars and not just those of one strip.
            if (!labelled && rect.width() > 20) {
                labelled = true;
                p.setPen(Qt::white);
                p.drawText(rect.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           QStringLiteral("+%1").arg(gb->crowdCount));
            }
        }
    }
    // Now: a red line across the lines.
    const double nowX = left + double(c.now - ToMinutes(c.first)) / MinutesPerDay * m.dayWidth - sx;
    if (nowX >= left && nowX <= size.width()) {
        p.setPen(QPen(QColor(220, 0, 0), 2));
        p.drawLine(QPointF(nowX, top), QPointF(nowX, size.height()));
    }
    p.restore();

    // The header: months (or weeks) on top, the days below.
    p.save();
    p.setClipRect(QRectF(left, 0, size.width() - left, top));
    p.fillRect(QRectF(left, 0, size.width() - left, top), QColor(245, 245, 245));
    QFont headFont = p.font();
    headFont.setPixelSize(std::max(8, int(top * 0.3)));
    p.setFont(headFont);
    const QFontMetricsF hm(headFont);
    const double half = top / 2;
    // The days' letters on every day or on none: only where the widest label fits.
    double widestLetters = 0;
    for (const QString &l : texts.dayLetters)
        widestLetters = std::max(widestLetters, hm.horizontalAdvance(l));
    // Decided once for all days, with " 30" standing for the widest two-digit number and 4 pixels
    // to spare.
    const bool withLetters = widestLetters + hm.horizontalAdvance(QStringLiteral(" 30")) + 4 <= m.dayWidth;
    for (int d = v.d0; d <= v.d1; ++d) {
        const QDate day = c.first.addDays(d);
        const double x = left + d * m.dayWidth - sx;
        const QRectF cell(x, half, m.dayWidth, half);
        if (day == today)
            p.fillRect(cell, kToday);
        else if (day.dayOfWeek() >= 6)
            p.fillRect(cell, kWeekend);
        p.setPen(kGrid);
        p.drawLine(QPointF(x, half), QPointF(x, top));
        p.setPen(day == today ? QColor(200, 0, 0) : QColor(Qt::black));
        QString label = QString::number(day.day());
        // Qt counts Monday as 1, so the list of letters has to begin with Monday.
        if (withLetters)
            label = texts.dayLetters.value(day.dayOfWeek() - 1) + QLatin1Char(' ') + label;
        if (hm.horizontalAdvance(label) <= m.dayWidth + 2)
            p.drawText(cell, Qt::AlignCenter, label);
        // The month's (or, in a short span, the week's) caption where it begins.
        const bool monthStart = day.day() == 1 || d == v.d0;
        if (monthStart) {
            QString caption = texts.monthNames.value(day.month() - 1) + QLatin1Char(' ') + QString::number(day.year());
            // The week's number makes sense only where the span is no longer than one week.
            if (c.days <= 7)
                caption += QStringLiteral(" · ") + FormatText(texts.weekText, {QString::number(day.weekNumber())});
            p.setPen(Qt::black);
            p.drawText(QRectF(x + 3, 0, size.width(), half), Qt::AlignVCenter | Qt::AlignLeft, caption);
            p.setPen(kGrid);
            p.drawLine(QPointF(x, 0), QPointF(x, half));
        }
    }
    p.setPen(QColor(160, 160, 160));
    p.drawLine(QPointF(left, top - 0.5), QPointF(size.width(), top - 0.5));
    p.drawLine(QPointF(left, half), QPointF(size.width(), half));
    p.restore();

    // The names at the left.
    p.save();
    p.setClipRect(QRectF(0, top, left, size.height() - top));
    QFont nameFont = p.font();
    nameFont.setPixelSize(std::max(8, int(m.rowHeight * 0.55)));
    QFont headingFont = nameFont;
    headingFont.setBold(true);
    for (int r = v.r0; r <= v.r1; ++r) {
        const PlannerRow &row = c.rows()[size_t(r)];
        const double y = top + r * m.rowHeight - sy;
        const QRectF cell(0, y, left, m.rowHeight);
        if (row.heading) {
            p.fillRect(cell, kHeading);
            p.setFont(headingFont);
            p.setPen(Qt::black);
            const PlannerGood *any = nullptr;
            // A heading row has no colour of its own, so it borrows that of the good right below
            // it, which belongs to the same type. Without such a good the coloured square is left
            // out.
            if (size_t(r + 1) < c.rows().size() && !c.rows()[size_t(r + 1)].heading)
                any = &c.goods()[c.rows()[size_t(r + 1)].good];
            double textLeft = 4;
            if (any && any->typeColour.isValid()) {
                p.fillRect(QRectF(4, y + m.rowHeight * 0.25, m.rowHeight * 0.5, m.rowHeight * 0.5), any->typeColour);
                textLeft += m.rowHeight * 0.5 + 4;
            }
            p.drawText(cell.adjusted(textLeft, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetricsF(headingFont).elidedText(row.typeName, Qt::ElideRight, left - textLeft - 4));
        } else {
            const PlannerGood &g = c.goods()[row.good];
            p.fillRect(cell, Qt::white);
            p.setFont(nameFont);
            p.setPen(Qt::black);
            const QString text = g.code.isEmpty() ? g.name : g.name + QStringLiteral("  ") + g.code;
            // The 16 is the indent of 12 that sets goods off from their heading plus 4 on the
            // right, so the text is shortened to the width it really has.
            p.drawText(cell.adjusted(12, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetricsF(nameFont).elidedText(text, Qt::ElideRight, left - 16));
        }
        p.setPen(kGrid);
        p.drawLine(QPointF(0, y + m.rowHeight), QPointF(left, y + m.rowHeight));
    }
    p.restore();
    p.setPen(QColor(160, 160, 160));
    p.drawLine(QPointF(left - 0.5, 0), QPointF(left - 0.5, size.height()));
    // The corner comes last: neither the header's clip nor that of the names covers it.
    p.fillRect(QRectF(0, 0, left - 1, top - 1), QColor(245, 245, 245));
}

// ----------------------------------------------------------- the view

PlannerView::PlannerView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("gridPlanner"));
    // DrawPlanner fills the whole viewport, so letting Qt clear it first would only add flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    // Sizes follow the widget's font: one 16 pixels high gives rows of 22 and a header of 44,
    // split into captions and days.
    const int rh = std::max(20, fontMetrics().height() + 6);
    m_metrics.rowHeight = rh;
    m_metrics.headerHeight = rh * 2;
}

void PlannerView::setTexts(const PlannerTexts &texts)
{
    m_texts = texts;
    viewport()->update();
}

// To be called after the content changes: the number of days sets the day width and the number of
// rows the vertical range.
void PlannerView::contentChanged()
{
    updateGeometry();
    viewport()->update();
}

// Works out the day width and the scroll ranges. It hides QWidget's function of the same name,
// which is not virtual, so layouts calling that one do not come here.
void PlannerView::updateGeometry()
{
    const double bodyW = std::max(1, viewport()->width()) - m_metrics.nameWidth;
    const int days = std::max(1, m_content.days);
    // The span fills the width; a long one keeps days wide enough to tell apart.
    const double minimum = days <= 1 ? 1 : days <= 7 ? 60 : days <= 31 ? 26 : 12;
    // With a body 800 wide, 31 days would get 25.8 each and are raised to 26, leaving 806 - 800 =
    // 6 pixels to scroll. The minimum also keeps the width above zero when the names take up the
    // whole viewport; visibleRange and hitAt divide by it.
    m_metrics.dayWidth = std::max(minimum, bodyW / days);
    const int contentW = int(std::ceil(m_metrics.dayWidth * days));
    horizontalScrollBar()->setRange(0, std::max(0, contentW - int(bodyW)));
    horizontalScrollBar()->setPageStep(int(bodyW));
    horizontalScrollBar()->setSingleStep(int(m_metrics.dayWidth));
    const double bodyH = viewport()->height() - m_metrics.headerHeight;
    const int contentH = int(m_content.rows().size() * m_metrics.rowHeight);
    verticalScrollBar()->setRange(0, std::max(0, contentH - int(bodyH)));
    verticalScrollBar()->setPageStep(std::max(1, int(bodyH)));
    verticalScrollBar()->setSingleStep(int(m_metrics.rowHeight));
}

void PlannerView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    DrawPlanner(p, m_content, m_metrics, m_texts, viewport()->size(), horizontalScrollBar()->value(),
                verticalScrollBar()->value());
}

void PlannerView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometry();
}

// The header and the names stay in place while the body moves, so shifting the painted pixels
// would not do and the whole viewport is drawn anew.
void PlannerView::scrollContentsBy(int, int)
{
    viewport()->update();
}

// Fills the hit step by step and returns at the first thing missing. The header gives nothing, a
// heading only its row, the names column a row and a good, and an empty place in the body also the
// day. Callers therefore test the field they need. hit.bar is a position in the content's bars and
// goes stale when these are replaced.
PlannerView::Hit PlannerView::hitAt(const QPoint &pos) const
{
    Hit hit;
    const double sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    if (pos.y() < m_metrics.headerHeight)
        return hit;
    const int row = int(std::floor((pos.y() - m_metrics.headerHeight + sy) / m_metrics.rowHeight));
    if (row < 0 || row >= int(m_content.rows().size()))
        return hit;
    hit.row = row;
    const PlannerRow &r = m_content.rows()[size_t(row)];
    if (r.heading)
        return hit;
    hit.goodId = m_content.goods()[r.good].id;
    if (pos.x() < m_metrics.nameWidth)
        return hit;
    // Counted from the span's start, like the places PlaceBar returns, so the two compare
    // directly.
    const double bx = pos.x() - m_metrics.nameWidth + sx;
    const int d = int(std::floor(bx / m_metrics.dayWidth));
    if (d < 0 || d >= m_content.days)
        return hit;
    hit.day = m_content.first.addDays(d);
    const PlannerContent::GoodBars *gb = m_content.barsOf(hit.goodId);
    if (!gb)
        return hit;
    const double y = m_metrics.headerHeight + row * m_metrics.rowHeight - sy;
    // Goes backwards because later bars are painted over earlier ones, so the topmost is found
    // first. The test comes before the decrement, which keeps the unsigned index from wrapping
    // below 0. In the crowded strip this finds the bar that started last among those under the
    // pointer.
    for (size_t i = gb->bars.size(); i-- > 0;) {
        const PlannerBar &bar = m_content.bars()[gb->bars[i]];
        const BarPlace place = PlaceBar(bar, m_content.now, m_content.first, m_content.days, m_metrics.dayWidth);
        if (!place.visible || bx < place.x0 || bx > place.x1)
            continue;
        const QRectF lane = laneRect(m_metrics, y, gb->lanes[i], gb->laneCount);
        if (pos.y() >= lane.top() && pos.y() <= lane.bottom()) {
            hit.bar = gb->bars[i];
            break;
        }
    }
    return hit;
}

// The reverse of hitAt: the viewport point in the middle of the good's row, where a dayFraction of
// 0.5 means noon. The good needs a row, as the -1 of rowOf is not treated apart here, and the
// point can lie outside the part in sight.
QPoint PlannerView::pointOf(int goodId, const QDate &day, double dayFraction) const
{
    const int row = m_content.rowOf(goodId);
    const double sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const double x = m_metrics.nameWidth + (m_content.first.daysTo(day) + dayFraction) * m_metrics.dayWidth - sx;
    const double y = m_metrics.headerHeight + (row + 0.5) * m_metrics.rowHeight - sy;
    return QPoint(int(x), int(y));
}

void PlannerView::scrollToGood(int goodId)
{
    const int row = m_content.rowOf(goodId);
    if (row < 0)
        return;
    const int y = int(row * m_metrics.rowHeight);
    const int bodyH = int(viewport()->height() - m_metrics.headerHeight);
    QScrollBar *v = verticalScrollBar();
    // Leaves the view alone when the whole row is already in sight. Otherwise the row goes to
    // about the middle: with a body of 400 and a row at 600, the bar is set to 600 - 200 = 400.
    // QScrollBar limits the value to its range near the end.
    if (y < v->value() || y + m_metrics.rowHeight > v->value() + bodyH)
        v->setValue(std::max(0, y - bodyH / 2));
}

QString PlannerView::barTooltip(const PlannerBar &bar) const
{
    auto t = [this](const char *key) { return m_tipTexts.value(QLatin1String(key)); };
    // Shows the agreed end even for an overdue rental, whose bar is drawn on to now.
    const QString when = FromMinutes(bar.from).toString(QStringLiteral("dd.MM.yyyy HH:mm")) + QStringLiteral(" – ")
                         + FromMinutes(bar.to).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    QStringList lines;
    const int index = m_content.goodIndex(bar.goodId);
    const QString good = index >= 0 ? m_content.goods()[index].name : QString();
    if (bar.kind == BarKind::Rental) {
        lines << FormatText(t("TipRental"), {QString::number(bar.number)});
        lines << when;
        lines << FormatText(t("TipCustomer"), {bar.customer});
        QString state = bar.lent ? t("StateLent") : t("StateReturned");
        // An overdue rental is also a lent one, so this has to come after the plain state and
        // replace it.
        if (IsOverdue(bar, m_content.now))
            state = t("StateOverdue");
        lines << FormatText(t("TipState"), {state});
    } else {
        lines << t("TipReservation");
        lines << when;
        lines << FormatText(t("TipFor"), {bar.customer});
        if (!bar.note.isEmpty())
            lines << FormatText(t("TipNote"), {bar.note});
    }
    if (!good.isEmpty())
        lines << FormatText(t("TipGood"), {good});
    return lines.join(QLatin1Char('\n'));
}

void PlannerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position().toPoint());
    // A bar goes before the day beneath it. Names and headings have no valid day, so a double
    // click there does nothing.
    if (hit.bar >= 0)
        emit barActivated(hit.bar);
    else if (hit.goodId > 0 && hit.day.isValid())
        emit dayActivated(hit.goodId, hit.day);
    event->accept();
}

bool PlannerView::viewportEvent(QEvent *event)
{
    // Tooltips are asked for at the viewport, so the position already has the origin that hitAt
    // expects.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitAt(help->pos());
        if (hit.bar >= 0)
            QToolTip::showText(help->globalPos(), barTooltip(m_content.bars()[hit.bar]), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
