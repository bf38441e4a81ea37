/*
 * Turns SIGTERM, SIGINT and SIGHUP into ordinary calls on the notifier's thread. The handler
 * stores the number and writes it as one byte into a process-wide pipe; the object's notifier
 * drains the pipe and passes each byte to onSignal. The pipe and the last number are file-level
 * state because a signal handler gets no object.
 */
#include "app/termsignals.h"

#include "data/fbclient.h"

#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_received{0};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe calls here: an atomic store and write().
void handleSignal(int sig)
{
    // write() may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    g_received.store(sig);
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (g_pipe[1] >= 0)
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

bool makePipe()
{
    // Runs again with each Install(), so a pipe that exists is kept.
    if (g_pipe[0] >= 0)
        return true;
    // Non-blocking, so that a full pipe cannot hang the handler and the draining loop ends once
    // the pipe is empty.
    return ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (!makePipe())
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[16];
        ssize_t n;
        while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < n; ++i)
                if (onSignal)
                    onSignal(bytes[i]);
        }
    });
    Install();
    // The database engine sets handlers of its own when it loads, at the first
    // connection (which may come long after the start): ours are put back
    // after every attach, and every second besides.
    db::setAfterAttach(&TerminationSignals::Install);
    auto *again = new QTimer(this);
    connect(again, &QTimer::timeout, this, [] { Install(); });
    again->start(1000);
}

TerminationSignals::~TerminationSignals()
{
    // The hook goes first: an attach after Uninstall() would otherwise put the handlers back.
    db::setAfterAttach(nullptr);
    Uninstall();
}

void TerminationSignals::Install()
{
    if (!makePipe())
        return;
    struct sigaction sa {};
    sa.sa_handler = handleSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets many interrupted system calls resume rather than fail with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
}

void TerminationSignals::Uninstall()
{
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
}

int TerminationSignals::Received()
{
    return g_received.load();
}

void TerminationSignals::ResetReceived()
{
    g_received.store(0);
}

QString SignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}
