// The stall watchdog: a 10 ms timer on the window thread that writes every gap
// between its ticks longer than a threshold (50 ms) to a log file, with the
// time, the gap and what ran last: the user's action (the command's or the
// control's object name), the timer (its object name and its owner's) or the
// queued call. At the end a summary: how many gaps, the longest, the total,
// and the longest per cause.
//
// It runs only when KOLVEX_STALL_LOG names a file (StartFromEnvironment);
// otherwise nothing is created, filtered or timed.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class StallWatch : public QObject {
    Q_OBJECT
public:
    struct Stall {
        qint64 atMs = 0;  // since the watch started
        qint64 gapMs = 0; // the tick's lateness: the gap minus the interval
        qint64 cpuMs = 0; // the window thread's CPU time in the gap (less than the gap: it waited for the machine)
        QString cause;
    };

    // Writes to `fileName` (appended); `thresholdMs` is the shortest gap written.
    explicit StallWatch(const QString &fileName, int thresholdMs = 50, QObject *parent = nullptr);
    ~StallWatch() override;

    // The watch of the program when KOLVEX_STALL_LOG is set (null otherwise),
    // made on the first call and written at the application's end.
    static StallWatch *StartFromEnvironment();

    // Starts a named stretch (a step of a benchmark): the stalls after it are
    // also counted under the name, and the longest is asked with longestSince().
    void mark(const QString &name);
    qint64 longestSinceMark() const { return m_markLongest; }
    // The most CPU time the window thread spent in one gap since the mark: on
    // a machine shared with other work the steadier figure.
    qint64 longestCpuSinceMark() const { return m_markLongestCpu; }
    qint64 longestOverall() const { return m_longest; }
    const QList<Stall> &stalls() const { return m_stalls; }
    // Writes the summary (once; also done by the destructor).
    void finish();
    // Stops watching until resume(): no timer, no event filter, so the window
    // thread runs as it does without the watch (a benchmark measures the
    // program's own idle CPU that way). The stretch in between is no gap.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // The description of what an event delivered to `receiver` runs, empty when
    // it says nothing about the cause of a stall (paints, layouts, moves).
    static QString causeOf(QObject *receiver, QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void write(const QString &line);

    QFile m_file;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    int m_threshold;
    QString m_last;      // the last cause seen
    QString m_sinceTick; // the first cause seen since the last tick
    QList<Stall> m_stalls;
    qint64 m_longest = 0;
    qint64 m_total = 0;
    qint64 m_markLongest = 0;
    qint64 m_markLongestCpu = 0;
    qint64 m_lastCpuUs = 0;
    QString m_mark;
    QHash<QString, qint64> m_longestByCause;
    bool m_finished = false;
    bool m_paused = false;
};
