/*
 * Measures how late a short repeating timer fires and blames the lateness on the events delivered
 * meanwhile. An event filter on the application notes the first and the latest telling event
 * before each is handled; the next tick compares the clock with the previous tick, logs a gap over
 * the threshold with those causes, and clears the first one. The totals gathered by the ticks end
 * up in a summary written once. Pausing removes both timer and filter, and resuming resets the
 * baselines so that the pause does not count as a gap.
 */
#include "base/stallwatch.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <ctime>

namespace {

constexpr int kIntervalMs = 10;

// CPU time of the calling thread in microseconds, so it has to be called on the watched thread.
qint64 threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// A named object gives its name; an unnamed button inside MainForm gives "QPushButton in
// MainForm".
QString nameOf(const QObject *o)
{
    if (!o)
        return QStringLiteral("?");
    QString name = o->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(o->metaObject()->className());
    // An unnamed part of a window: the nearest named one it belongs to.
    if (o->objectName().isEmpty()) {
        for (const QObject *p = o->parent(); p; p = p->parent())
            if (!p->objectName().isEmpty())
                return name + QStringLiteral(" in ") + p->objectName();
    }
    return name;
}

QString actionName(const QAction *a)
{
    return QStringLiteral("action ") + (a->objectName().isEmpty() ? a->text() : a->objectName());
}

} // namespace

StallWatch::StallWatch(const QString &fileName, int thresholdMs, QObject *parent)
    : QObject(parent), m_file(fileName), m_threshold(thresholdMs)
{
    // Without an open file the gaps are still measured and kept; write() just drops its lines.
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    write(QStringLiteral("start, gaps over %1 ms (pid %2)").arg(thresholdMs).arg(QCoreApplication::applicationPid()));
    // The clock starts at 0, which matches the initial m_lastTick, so the first tick needs no
    // special case.
    m_clock.start();
    m_lastCpuUs = threadCpuUs();
    // A coarse timer may fire some per cent off its interval, which would blur the lateness.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &StallWatch::tick);
    m_timer.start();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

// instance() is null when the application object deletes the watch as its child; finish() does
// nothing if the summary was already written at quit.
StallWatch::~StallWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    finish();
}

StallWatch *StallWatch::StartFromEnvironment()
{
    static StallWatch *watch = nullptr;
    if (watch || !QCoreApplication::instance())
        return watch;
    const QString file = qEnvironmentVariable("KOLVEX_STALL_LOG");
    if (file.isEmpty())
        return nullptr;
    watch = new StallWatch(file, 50, QCoreApplication::instance());
    connect(qApp, &QCoreApplication::aboutToQuit, watch, &StallWatch::finish);
    // Clearing the pointer keeps a later call from returning a deleted watch.
    connect(watch, &QObject::destroyed, [] { watch = nullptr; });
    return watch;
}

void StallWatch::mark(const QString &name)
{
    // The gap up to now is closed first, so it counts for the previous mark. While paused, a tick
    // would count the whole pause as a gap.
    if (!m_paused)
        tick();
    m_mark = name;
    m_markLongest = 0;
    m_markLongestCpu = 0;
    write(QStringLiteral("-- ") + name);
}

QString StallWatch::causeOf(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Timer: {
        // A QTimer receives its own timer event, so its owner is named too; objects using
        // startTimer() are the receiver themselves.
        if (auto *t = qobject_cast<QTimer *>(receiver))
            return QStringLiteral("timer ") + (t->objectName().isEmpty() ? QStringLiteral("(unnamed)") : t->objectName())
                + QStringLiteral(" of ") + nameOf(t->parent());
        return QStringLiteral("timer of ") + nameOf(receiver);
    }
    case QEvent::Shortcut:
        if (auto *a = qobject_cast<QAction *>(receiver))
            return actionName(a);
        return QStringLiteral("shortcut of ") + nameOf(receiver);
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *me = static_cast<QMouseEvent *>(event);
        // The menu is the receiver, so the chosen command is found from the pointer position.
        if (auto *menu = qobject_cast<QMenu *>(receiver)) {
            if (QAction *a = menu->actionAt(me->position().toPoint()))
                return actionName(a);
        }
        if (auto *tb = qobject_cast<QToolButton *>(receiver)) {
            if (QAction *a = tb->defaultAction())
                return actionName(a);
        }
        // Clicks and keys also pass through the QWindow behind a widget; ignoring it leaves the
        // widget as the cause.
        if (!receiver->isWidgetType())
            return {};
        return (event->type() == QEvent::MouseButtonDblClick ? QStringLiteral("double click on ")
                                                               : QStringLiteral("click on "))
            + nameOf(receiver);
    }
    case QEvent::KeyPress: {
        if (!receiver->isWidgetType())
            return {};
        const auto *ke = static_cast<QKeyEvent *>(event);
        return QStringLiteral("key %1 in %2")
            .arg(QKeySequence(ke->keyCombination()).toString(QKeySequence::PortableText), nameOf(receiver));
    }
    case QEvent::MetaCall:
        return QStringLiteral("queued call to ") + nameOf(receiver);
    case QEvent::Close:
        return QStringLiteral("closing ") + nameOf(receiver);
    case QEvent::Show:
        // Child widgets shown along with their window are left out, since only the window tells
        // what was opened.
        if (receiver->isWidgetType() && static_cast<QWidget *>(receiver)->isWindow())
            return QStringLiteral("showing ") + nameOf(receiver);
        return {};
    default:
        return {};
    }
}

// Runs before the receiver handles the event, so the cause is on record when the slow work begins.
// It returns false throughout, so events go on undisturbed.
bool StallWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The watch's own ticks would otherwise replace the cause being looked for.
    if (watched == &m_timer || watched == this)
        return false;
    const QString cause = causeOf(watched, event);
    if (!cause.isEmpty()) {
        m_last = cause;
        // Only the first cause since the tick is kept here; later ones, often consequences of it,
        // go to m_last alone.
        if (m_sinceTick.isEmpty())
            m_sinceTick = cause;
    }
    return false;
}

void StallWatch::tick()
{
    const qint64 now = m_clock.elapsed();
    // Last tick at 1000 and now 1090 gives 80 ms late; with a threshold of 50 it is recorded at
    // 1010, when the tick was due.
    const qint64 late = now - m_lastTick - kIntervalMs;
    const qint64 cpuUs = threadCpuUs();
    // Covers the whole time since the last tick, interval included, so it can slightly exceed the
    // lateness.
    const qint64 cpu = (cpuUs - m_lastCpuUs) / 1000;
    m_lastTick = now;
    m_lastCpuUs = cpuUs;
    if (late > m_threshold) {
        // Nothing handled since the last tick: whatever held the thread did
        // not come through an event (or the machine gave it no time).
        QString cause = m_sinceTick.isEmpty()
            ? QStringLiteral("no event since the last tick (before it: %1)").arg(m_last.isEmpty() ? QStringLiteral("nothing") : m_last)
            : m_sinceTick;
        if (!m_sinceTick.isEmpty() && m_last != m_sinceTick)
            cause += QStringLiteral(", then ") + m_last;
        m_stalls.append({now - late, late, cpu, cause});
        m_longest = std::max(m_longest, late);
        m_markLongest = std::max(m_markLongest, late);
        m_markLongestCpu = std::max(m_markLongestCpu, cpu);
        m_total += late;
        // Keyed by the first cause without the ", then" part, so that gaps with the same start
        // share one entry; a new entry begins at 0.
        qint64 &byCause = m_longestByCause[m_sinceTick.isEmpty() ? QStringLiteral("no event since the last tick") : m_sinceTick];
        byCause = std::max(byCause, late);
        // Mark and cause are filled in by one call, so a "%1" inside either text is not taken for
        // a placeholder.
        write(QStringLiteral("gap %1 ms (cpu %2 ms)%3: %4")
                  .arg(late)
                  .arg(cpu)
                  .arg(m_mark.isEmpty() ? QString() : QStringLiteral(" [") + m_mark + QLatin1Char(']'), cause));
    }
    // Cleared on punctual ticks too, otherwise an old event would be blamed for a later gap.
    m_sinceTick.clear();
}

void StallWatch::pause()
{
    if (m_paused || m_finished)
        return;
    // Closes the running gap while m_paused is still false, so a stall just before the pause is
    // logged.
    tick();
    m_paused = true;
    m_timer.stop();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    write(QStringLiteral("-- paused"));
}

void StallWatch::resume()
{
    if (!m_paused || m_finished)
        return;
    m_paused = false;
    // Both baselines move to now, before the timer restarts, so neither the pause nor its CPU time
    // reaches the next tick.
    m_lastTick = m_clock.elapsed();
    m_lastCpuUs = threadCpuUs();
    m_sinceTick.clear();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
    write(QStringLiteral("-- resumed"));
}

void StallWatch::write(const QString &line)
{
    if (!m_file.isOpen())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    m_file.write((stamp + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
    // Flushed line by line, so the log is complete up to a hang or crash.
    m_file.flush();
}

void StallWatch::finish()
{
    // Called at quit and again by the destructor; the flag keeps the summary single.
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    int over100 = 0;
    for (const Stall &s : std::as_const(m_stalls))
        over100 += s.gapMs > 100 ? 1 : 0;
    write(QStringLiteral("summary: %1 s watched, %2 gaps over %3 ms (%4 over 100 ms), longest %5 ms, %6 ms in all")
              .arg(m_clock.elapsed() / 1000.0, 0, 'f', 1)
              .arg(m_stalls.size())
              .arg(m_threshold)
              .arg(over100)
              .arg(m_longest)
              .arg(m_total));
    // The hash has no order, so its entries are copied to a list and sorted with the longest gap
    // first.
    QList<std::pair<qint64, QString>> causes;
    for (auto it = m_longestByCause.cbegin(); it != m_longestByCause.cend(); ++it)
        causes.append({it.value(), it.key()});
    std::sort(causes.begin(), causes.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[ms, cause] : std::as_const(causes))
        write(QStringLiteral("summary: longest %1 ms: %2").arg(ms).arg(cause.isEmpty() ? QStringLiteral("(nothing seen)") : cause));
}
