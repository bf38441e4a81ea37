#include "app/commandline.h"
#include "app/program.h"
#include "app/termsignals.h"
#include "base/applog.h"

#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    // SIGTERM, SIGINT and SIGHUP are caught from the first step on: one that
    // comes while the start runs ends it at its next step, in order.
    TerminationSignals::Install();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The console commands keep the signals' usual meaning (Ctrl+C stops them).
    if (arguments.size() > 1 && arguments.at(1).startsWith(QLatin1String("--"))) {
        TerminationSignals::Uninstall();
        if (TerminationSignals::Received())
            return 0;
    }
    try {
        // Console options need no window system.
        if (auto code = RunCommandLine(arguments))
            return *code;
    } catch (const std::exception &e) {
        // Never "terminate called": the reason goes to bug.log and the terminal.
        AppendLog(QString::fromUtf8(e.what()));
        std::fprintf(stderr, "kolvex07: %s\n", e.what());
        return 1;
    }
    return RunProgram(argc, argv);
}
