// The stall watchdog: a hold-up of the window thread is written with what ran
// (a timer and its owner, a command), shorter ones are not, and the summary
// follows at the end; without KOLVEX_STALL_LOG there is no watch at all.
#include "base/stallwatch.h"

#include <QAction>
#include <QMainWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestStallWatch : public QObject {
    Q_OBJECT
private slots:
    void noWatchWithoutTheVariable();
    void stallNamesItsCause_data();
    void stallNamesItsCause();
    void shortWorkIsNotWritten();
    void aPausedStretchIsNoGap();
};

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Runs the event loop for `ms`, so the watch ticks.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

void TestStallWatch::noWatchWithoutTheVariable()
{
    qunsetenv("KOLVEX_STALL_LOG");
    QVERIFY(StallWatch::StartFromEnvironment() == nullptr);
    // No filter is installed: a stall goes unseen and nothing is written.
}

void TestStallWatch::stallNamesItsCause_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a window's timer") << QStringLiteral("timer") << QStringLiteral("timer TimerMain of panel_udalosti");
    QTest::newRow("a command by its shortcut") << QStringLiteral("shortcut") << QStringLiteral("action btnReload");
}

void TestStallWatch::stallNamesItsCause()
{
    QFETCH(QString, how);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("stall.log"));
    qputenv("KOLVEX_STALL_LOG", log.toLocal8Bit());
    QMainWindow window;
    window.setObjectName(QStringLiteral("Zelmanto"));
    auto *owner = new QWidget(&window);
    owner->setObjectName(QStringLiteral("panel_udalosti"));
    window.setCentralWidget(owner);
    auto *timer = new QTimer(owner);
    timer->setObjectName(QStringLiteral("TimerMain"));
    timer->setSingleShot(true);
    timer->setInterval(30);
    auto *action = new QAction(QStringLiteral("Reload"), &window);
    action->setObjectName(QStringLiteral("btnReload"));
    action->setShortcut(QKeySequence(Qt::Key_F5));
    window.addAction(action);
    auto block = [] { QThread::msleep(180); };
    connect(timer, &QTimer::timeout, this, block);
    connect(action, &QAction::triggered, this, block);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    StallWatch *watch = StallWatch::StartFromEnvironment();
    QVERIFY(watch);
    // Gone at the end however the test ends, as at the application's end.
    const auto end = qScopeGuard([&] {
        delete watch;
        qunsetenv("KOLVEX_STALL_LOG");
    });
    spin(60);
    watch->mark(QStringLiteral("step"));
    if (how == QLatin1String("timer"))
        timer->start();
    else
        QTest::keyClick(&window, Qt::Key_F5);
    // The blocked handler, then the watch's next tick.
    QTRY_VERIFY_WITH_TIMEOUT(!watch->stalls().isEmpty(), 3000);
    spin(30);
    // The longest gap is the blocked handler's (a busy machine may add others).
    QVERIFY(!watch->stalls().isEmpty());
    const auto longest = *std::max_element(watch->stalls().cbegin(), watch->stalls().cend(),
                                           [](const auto &a, const auto &b) { return a.gapMs < b.gapMs; });
    QVERIFY2(longest.gapMs >= 150, qPrintable(QString::number(longest.gapMs)));
    QVERIFY2(longest.cause.contains(cause), qPrintable(longest.cause));
    QVERIFY(watch->longestSinceMark() >= 150);
    watch->finish();

    const QString text = readAll(log);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList gaps = lines.filter(QStringLiteral(" gap "));
    // The time of day leads each line, then the gap, the step and the cause.
    const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} gap (\\d+) ms \\(cpu \\d+ ms\\) \\[step\\]: .*")
                                  + QRegularExpression::escape(cause));
    QVERIFY2(!gaps.filter(line).isEmpty(), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("summary: .* [1-9]\\d* gaps over 50 ms \\([1-9]\\d* over 100 ms\\)"))),
             qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("summary: longest \\d+ ms: .*") + QRegularExpression::escape(cause))),
             qPrintable(text));
}

void TestStallWatch::shortWorkIsNotWritten()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("stall.log"));
    // A threshold of 100 ms: a shared machine's own hiccups stay below it.
    auto watch = std::make_unique<StallWatch>(log, 100);
    QTimer timer;
    timer.setObjectName(QStringLiteral("TimerMain"));
    connect(&timer, &QTimer::timeout, this, [] { QThread::msleep(20); });
    timer.start(30);
    spin(400);
    timer.stop();
    QVERIFY(watch->stalls().isEmpty());
    watch.reset();
    const QString text = readAll(log);
    QVERIFY(!text.contains(QStringLiteral(" gap ")));
    QVERIFY2(text.contains(QStringLiteral("0 gaps over 100 ms")), qPrintable(text));
}


void TestStallWatch::aPausedStretchIsNoGap()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("stall.log"));
    auto watch = std::make_unique<StallWatch>(log, 100);
    spin(30);
    // Paused, the watch neither ticks nor counts the hold-up as a gap.
    watch->pause();
    QThread::msleep(300);
    spin(30);
    watch->resume();
    spin(60);
    QVERIFY(watch->stalls().isEmpty());
    // Watching again after the pause.
    QThread::msleep(300);
    spin(30);
    QCOMPARE(watch->stalls().size(), 1);
    QVERIFY2(watch->stalls().first().gapMs >= 250, qPrintable(QString::number(watch->stalls().first().gapMs)));
    watch.reset();
    const QString text = readAll(log);
    QVERIFY2(text.contains(QStringLiteral("-- paused")) && text.contains(QStringLiteral("-- resumed")), qPrintable(text));
}

QTEST_MAIN(TestStallWatch)
#include "tst_stallwatch.moc"
