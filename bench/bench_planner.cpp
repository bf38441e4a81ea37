// The planner on the large shop, with its own window (offscreen): opening it on
// a month (goods, bars, the first paint), a screen down, a week on, and the
// free goods of a week; each against the floor of the statements it runs,
// fetched by the minimal loop. Scrolling fetches nothing: its goal is that no
// step holds the window up for more than 100 ms.
#include "bench/benchutil.h"

#include "base/clock.h"
#include "base/settings.h"
#include "planner/frm_planner.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QToolButton>

using namespace bench;

namespace {

// The row count comes from the floor's statements, so the scrolling step, which has none, shows 0.
struct Result {
    const char *name;
    Series ours, floor;
    qint64 rows = 0;
};

// The span runs from midnight of the first day to midnight after the last one: 7 days end 10080
// minutes after the start. The parameters must follow the order of the placeholders in each
// statement, which for the rentals is start, end, end, start.
std::vector<Fetch> barStatements(const QDate &first, int days)
{
    const Minutes from = ToMinutes(first), to = from + Minutes(days) * MinutesPerDay;
    const QDateTime a = FromMinutes(from), b = FromMinutes(to);
    return {{QStringLiteral("rentals"), PlannerRentalsSql(), {a, b, b, a}},
            {QStringLiteral("reservations"), PlannerReservationsSql(), {a, b}}};
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before the application object is made, since Qt picks its platform plugin
    // there. A value already set is kept, so the bench can also be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_planner",
                                           QStringLiteral("Times the planner: a month opened, a screen down, a week on, free goods."),
                                           QStringLiteral("Unused."), 0);
    if (!options)
        return 2;
    const int rounds = options->rounds;
    Shop shop;
    if (!shop.connect(options->folder)) {
        std::fprintf(stderr, "bench_planner: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    // Set before the window is created, because here the connection was opened through Shop, with
    // no login step.
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    std::vector<Result> results;
    try {
        Tfrm_planner planner;
        planner.resize(1280, 800);
        planner.show();
        QCoreApplication::processEvents();
        PlannerView *view = planner.gridPlanner;
        const QDate today = Clock::today();
        // repaint draws at once, while update would only queue the drawing and leave it outside
        // the meter.
        auto paint = [view] { view->viewport()->repaint(); };
        // The preparation runs before each of our runs and is not timed. The floor's statements
        // are asked for anew on each run, because their parameters may be set by the preparation;
        // our run therefore has to come first, as it does below.
        auto measure = [&](Result &res, const std::function<void()> &prepare, const std::function<void()> &ours,
                           const std::function<std::vector<Fetch>()> &floor) {
            auto runOurs = [&] {
                prepare();
                Meter m;
                ours();
                res.ours.add(m.sample());
            };
            auto runFloor = [&] {
                Sample s;
                qint64 rows = 0;
                for (const Fetch &f : floor())
                    s += floorFetch(shop.main.transaction(), f, &rows);
                res.floor.add(s);
                res.rows = rows;
            };
            runOurs(); // warms the cache
            runFloor();
            for (int r = 0; r < rounds; ++r) {
                if (r % 2) {
                    runFloor();
                    runOurs();
                } else {
                    runOurs();
                    runFloor();
                }
            }
        };

        // 1. Opening on the month of today: the goods, the month's bars, the first paint.
        Result open{"open on a month"};
        const QDate month = SpanStart(PlannerZoom::Month, today);
        // The combo's signals are blocked while it is set, so its change cannot start any loading
        // before the meter runs.
        measure(
            open, [&] { planner.comboZoom->blockSignals(true); planner.comboZoom->setCurrentIndex(int(PlannerZoom::Month));
                        planner.comboZoom->blockSignals(false); },
            [&] {
                planner.FormActivate();
                planner.setSpan(PlannerZoom::Month, today);
                paint();
            },
            [&] {
                std::vector<Fetch> f{{QStringLiteral("goods"), PlannerGoodsSql(), {}}};
                // The floor covers the real length of the month, 28 to 31 days, counted from the
                // first day shown.
                for (const Fetch &b : barStatements(month, month.daysInMonth()))
                    f.push_back(b);
                return f;
            });
        results.push_back(open);
        // Taken now, because the week step below puts another span into the view.
        const qsizetype monthBars = view->content().bars().size();

        // 2. A screen down, over the whole list: each step's scroll and paint.
        Result down{"a screen down"};
        double longest = 0, longestCpu = 0;
        int steps = 0;
        // Round 0 only warms up and is not recorded. Each round goes back to the top and paints
        // there before timing starts.
        for (int r = 0; r <= rounds; ++r) {
            view->verticalScrollBar()->setValue(0);
            paint();
            // The scroll bar limits the value to its maximum, so the last step may be shorter than
            // a page: with a maximum of 1000 and a page of 300 the stops are 300, 600, 900 and
            // 1000. A list that fits the window takes no step.
            while (view->verticalScrollBar()->value() < view->verticalScrollBar()->maximum()) {
                Meter m;
                view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + view->verticalScrollBar()->pageStep());
                paint();
                const Sample s = m.sample();
                if (r > 0) {
                    down.ours.add(s);
                    longest = std::max(longest, s.wall);
                    longestCpu = std::max(longestCpu, s.cpu);
                    ++steps;
                }
            }
        }
        // Scrolling runs no statement, so the floor gets one empty sample; the report then prints
        // a ratio of 0 instead of dividing by it.
        down.floor.add({});
        results.push_back(down);

        // 3. A week on (week zoom): the next week's bars and the paint.
        planner.setSpan(PlannerZoom::Week, today);
        Result week{"a week on"};
        QDate shown;
        measure(
            week, [&] {
                planner.comboZoom->blockSignals(true);
                planner.comboZoom->setCurrentIndex(int(PlannerZoom::Week));
                planner.comboZoom->blockSignals(false);
                // Going back to the current week before each run makes every click load the same
                // next week; otherwise each round would move one week further and no longer match
                // the floor, which uses the start date stored below.
                planner.setSpan(PlannerZoom::Week, today);
                shown = SpanStep(PlannerZoom::Week, SpanStart(PlannerZoom::Week, today), 1);
            },
            [&] {
                planner.btnNext->click();
                paint();
            },
            [&] { return barStatements(shown, 7); });
        results.push_back(week);

        // 4. The free goods from tomorrow 8:00 for a week.
        Result free{"free goods for a week"};
        // The period ends at 8:00 seven days later, 10080 minutes after its start. The current
        // time is read once, so our runs and the floor use the same parameters in all rounds.
        const Minutes a = ToMinutes(QDateTime(today.addDays(1), QTime(8, 0))), b = a + 7 * MinutesPerDay;
        const Minutes now = ToMinutes(Clock::now());
        qsizetype freeCount = 0;
        measure(
            free, [] {},
            [&] {
                // The goods come from the planner's loaded content and are not read again, so the
                // floor consists only of the two statements for blocked goods.
                freeCount = ReadFreeGoods(shop.zbozi->IBSQL1, view->content().goods(), PlannerFilter{}, 0, a, b, now).size();
            },
            [&] {
                return std::vector<Fetch>{{QStringLiteral("blocked by rentals"), BlockedByRentalsSql(), BlockedByRentalsParams(a, b, now)},
                                          {QStringLiteral("blocked by reservations"), BlockedByReservationsSql(),
                                           BlockedByReservationsParams(a, b)}};
            });
        results.push_back(free);

        std::printf("bench_planner: %lld goods, %lld bars in the month, %lld free goods for the week\n",
                    qint64(view->content().goods().size()), qint64(monthBars), qint64(freeCount));
        std::printf("%-24s %10s %10s %10s %10s %8s %10s\n", "step", "ours ms", "ours cpu", "floor ms", "floor cpu",
                    "ratio", "rows");
        for (const Result &r : results) {
            const double ratio = r.floor.wallMs() > 0 ? r.ours.wallMs() / r.floor.wallMs() : 0;
            std::printf("%-24s %10.1f %10.1f %10.1f %10.1f %8.2f %10lld\n", r.name, r.ours.wallMs(), r.ours.cpuMs(),
                        r.floor.wallMs(), r.floor.cpuMs(), ratio, r.rows);
        }
        std::printf("scrolling: %d screens, longest step %.1f ms wall, %.1f ms cpu (goal <= 100 ms)\n", steps, longest,
                    longestCpu);
        // VmHWM is the highest resident memory of the process since its start, so it covers all
        // the steps together.
        std::printf("peak memory: %lld kB\n", procStatusKb("VmHWM"));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_planner: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
