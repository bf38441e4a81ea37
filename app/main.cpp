#include "app/commandline.h"
#include "app/program.h"

#include <QStringList>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Console options need no window system.
    if (auto code = RunCommandLine(arguments))
        return *code;
    return RunProgram(argc, argv);
}
