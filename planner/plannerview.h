// The planner's time line: goods down the side under their types' headings,
// days across, each rental and reservation a bar over its time. It paints only
// the lines and days in sight, so a shop of thousands of goods scrolls at once.
// The same drawing goes onto the printed pages.
#pragma once

#include "planner/plannerlogic.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <vector>

class QPainter;

// What the planner shows: the goods, the lines the filter keeps, the bars of
// the loaded days indexed by good with their lanes, the span and now.
class PlannerContent {
public:
    void setGoods(QList<PlannerGood> goods);
    void setFilter(const PlannerFilter &filter);
    void setBars(QList<PlannerBar> bars);
    // Replaces the bars of these rentals and reservations by the ones given.
    void replaceBars(const QSet<int> &rentals, const QSet<int> &reservations, const QList<PlannerBar> &bars);

    const QList<PlannerGood> &goods() const { return m_goods; }
    const std::vector<PlannerRow> &rows() const { return m_rows; }
    const QList<PlannerBar> &bars() const { return m_bars; }
    const PlannerFilter &filter() const { return m_filter; }
    int goodIndex(int goodId) const { return m_goodIndex.value(goodId, -1); }
    // A good's bars (indices into bars()) ordered by start, with their lanes.
    struct GoodBars {
        std::vector<int> bars;
        std::vector<int> lanes;
        int laneCount = 0;
        // More lanes than a line shows: its last lane shows the bars from that
        // lane on as one crowded strip, the union of their times.
        std::vector<std::pair<Minutes, Minutes>> crowd;
        int crowdCount = 0;
    };
    // Lanes a line shows.
    static constexpr int MaxLanes = 3;
    const GoodBars *barsOf(int goodId) const;
    // The line of a good, -1 when the filter hides it.
    int rowOf(int goodId) const;

    QDate first;
    int days = 7;
    Minutes now = 0;

private:
    void rebuildRows();
    void rebuildIndex();
    QList<PlannerGood> m_goods;
    QHash<int, int> m_goodIndex;
    PlannerFilter m_filter;
    std::vector<PlannerRow> m_rows;
    QList<PlannerBar> m_bars;
    QHash<int, GoodBars> m_byGood;
};

// Sizes of the drawing, in pixels.
struct PlannerMetrics {
    double nameWidth = 230;
    double headerHeight = 38;
    double rowHeight = 22;
    double dayWidth = 40;
};

// The texts the drawing needs (the window's language).
struct PlannerTexts {
    QStringList dayLetters;  // Monday … Sunday, short
    QStringList monthNames;  // January … December
    QString weekText;        // "Week %1"
    QString overdue;         // marker of an overdue rental
};

// Draws the planner into `size` with the body scrolled by (scrollX, scrollY):
// the body's lines and bars, the days' header on top, the goods' names at the
// left. Only what falls into `size` is drawn.
void DrawPlanner(QPainter &p, const PlannerContent &c, const PlannerMetrics &m, const PlannerTexts &texts,
                 const QSizeF &size, double scrollX, double scrollY);

// The colours of the bars.
QColor BarColour(const PlannerBar &bar);
inline const QColor ReturnedGreen(0, 128, 0);

class PlannerView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PlannerView(QWidget *parent = nullptr);

    PlannerContent &content() { return m_content; }
    const PlannerContent &content() const { return m_content; }
    PlannerMetrics metrics() const { return m_metrics; }
    void setTexts(const PlannerTexts &texts);
    void setTooltipTexts(const QHash<QString, QString> &texts) { m_tipTexts = texts; }
    // After the content changed: sizes, scroll bars, a repaint.
    void contentChanged();

    // What lies at a point of the viewport.
    struct Hit {
        int row = -1;       // line, -1: none
        int goodId = 0;     // the good of the line (0 on a heading)
        QDate day;          // the day under the point (invalid in the names)
        int bar = -1;       // index into content().bars(), -1: none
    };
    Hit hitAt(const QPoint &pos) const;
    // The tooltip of a bar.
    QString barTooltip(const PlannerBar &bar) const;
    // The point in the viewport at the middle of a day of a good's line (for tests).
    QPoint pointOf(int goodId, const QDate &day, double dayFraction = 0.5) const;
    // Scrolls so that the good's line is in sight.
    void scrollToGood(int goodId);

signals:
    void barActivated(int barIndex);
    void dayActivated(int goodId, const QDate &day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateGeometry();
    PlannerContent m_content;
    PlannerMetrics m_metrics;
    PlannerTexts m_texts;
    QHash<QString, QString> m_tipTexts;
};
