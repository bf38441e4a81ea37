#include "base/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}
} // namespace

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("KOLVEX_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return executableFolder();
}

QString ProgramPath(const QString &relative)
{
    return ProgramFolder() + QLatin1Char('/') + relative;
}

QString FirebirdFolder()
{
    const QString own = executableFolder() + QStringLiteral("/firebird");
    if (QFileInfo::exists(own + QStringLiteral("/firebird.conf")))
        return own;
    const QString build = qEnvironmentVariable("KOLVEX_BUILD_DIR");
    if (!build.isEmpty())
        return build + QStringLiteral("/firebird");
    return own;
}
