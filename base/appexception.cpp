/*
 * Catches exceptions that escape Qt event handlers and sorts them: a refusal becomes a message, an
 * error the recoverable hook accepts is dropped, and the rest goes to AppException. From there the
 * error is logged and shown before TerminateApplication stores the request and its exit code in
 * file-level state and runs the terminate hook.
 */
#include "base/appexception.h"

#include "base/applog.h"
#include "base/dialogs.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"

#include <QGuiApplication>
#include <QProcess>
#include <exception>

namespace {
bool g_terminate = false;
int g_exitCode = 0;
bool g_inHandler = false;
} // namespace

KolvexApplication::KolvexApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool KolvexApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        // Tested before the hook, so the hook is not asked about a refusal.
        if (const auto *refusal = dynamic_cast<const UserRefusal *>(&e)) {
            ShowInfo(refusal->refusalText());
            return false;
        }
        // The hook is empty until it is set, and calling an empty std::function would throw from
        // inside this handler.
        if (RecoverableErrorHook() && RecoverableErrorHook()(e))
            return false;
        AppException(QString::fromUtf8(e.what()));
    } catch (...) {
        AppException(QStringLiteral("Unknown error"));
    }
    return false;
}

std::function<bool(const std::exception &)> &RecoverableErrorHook()
{
    static std::function<bool(const std::exception &)> hook;
    return hook;
}

void AppException(const QString &message)
{
    // The boxes below run their own event loop, so another handler can fail and come back here
    // through notify.
    if (g_inHandler) // an error while handling one: the program is ending anyway
        return;
    g_inHandler = true;
    // A log that cannot be written does not stop the rest.
    AppendLog(message);
    ShowError(message);
    if (Settings.FaultMailReport
        && AskYesNo(Tr(QStringLiteral("frmMain"), QStringLiteral("STR_FAULTMAIL_TEXT")),
                    Tr(QStringLiteral("frmMain"), QStringLiteral("STR_FAULTMAIL_CAPT")))) {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // A missing sender fails silently.
        QProcess::startDetached(ProgramPath(QStringLiteral("faultmail")), {});
    }
    g_inHandler = false;
    TerminateApplication(1);
}

std::function<void(int)> &TerminateHook()
{
    static std::function<void(int)> hook = [](int code) { QCoreApplication::exit(code); };
    return hook;
}

void TerminateApplication(int exitCode)
{
    // Stored before the hook runs, so code called from the hook already sees the request and its
    // code.
    g_terminate = true;
    g_exitCode = exitCode;
    if (TerminateHook())
        TerminateHook()(exitCode);
}

bool TerminateRequested()
{
    return g_terminate;
}

int TerminateExitCode()
{
    return g_exitCode;
}

void ResetTerminateRequested()
{
    // The exit code stays as it was; only the request is cleared.
    g_terminate = false;
}
