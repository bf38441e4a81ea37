// SIGTERM, SIGINT and SIGHUP (a system shut-down, Ctrl+C, a closed terminal)
// end the program in order, as the close box does. The signal handler only
// writes the signal's number into a pipe; a socket notifier on the window
// thread reads it and runs the program's own closing step, also while a modal
// window runs its own event loop and during the start.
//
// The embedded database engine puts its own handlers on SIGINT and SIGTERM
// when it is loaded (they shut every connection down under the program's
// feet): Install() is called again once the engine is there, and every second
// after, and wins.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Puts the handler on SIGTERM, SIGINT and SIGHUP (again).
    static void Install();
    // The signals are back to their default action.
    static void Uninstall();
    // The last signal received (0 when none).
    static int Received();
    static void ResetReceived();

    // Runs on the window thread for each signal received.
    std::function<void(int signal)> onSignal;

private:
    QSocketNotifier *m_notifier = nullptr;
};

// "SIGTERM", "SIGINT", "SIGHUP".
QString SignalName(int signal);
