#include "app/commandline.h"
#include "app/program.h"
#include "base/applog.h"

#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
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
