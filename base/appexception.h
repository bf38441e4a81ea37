// The application-wide handler of unhandled errors and the way the program ends
// without its closing step.
#pragma once

#include "base/userrefusal.h"

#include <QApplication>
#include <functional>

// Every error that escapes an event handler ends up in AppException, except a
// UserRefusal, which is shown as a message.
class KolvexApplication : public QApplication {
    Q_OBJECT
public:
    KolvexApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Errors that are a state of the program rather than a fault (the database
// server went away): the hook takes them and says true, and the program goes
// on; anything else goes to AppException. Set by the database connection.
std::function<bool(const std::exception &)> &RecoverableErrorHook();

// Logs the error to bug.log, shows it, offers the error report when
// FaultMailReport is on, and ends the program without the closing step.
void AppException(const QString &message);

// The application's terminate request: the message loop ends, the main window's
// closing step does not run (nothing is saved). Tests replace it.
void TerminateApplication(int exitCode = 0);
std::function<void(int)> &TerminateHook();
bool TerminateRequested();
// The exit code the last TerminateApplication asked for.
int TerminateExitCode();
void ResetTerminateRequested();
