#include "base/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

// /usr holds what the package manager installed; nothing in it is the
// program's to write, not even when it runs as root (who could).
bool systemFolder(const QString &folder)
{
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(folder);
    if (path.startsWith(QLatin1String("/usr/")))
        return true;
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

// The user's XDG folder of the given kind, with Qt's reading of the
// environment ($XDG_DATA_HOME or ~/.local/share, $XDG_CONFIG_HOME or ~/.config).
// A relative folder in the variable is not valid and is passed over, as the
// XDG rules say (Qt takes it as it is, relative to wherever the program runs).
QString userFolder(QStandardPaths::StandardLocation kind)
{
    QString base = QStandardPaths::writableLocation(kind);
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + (kind == QStandardPaths::GenericConfigLocation ? QStringLiteral("/.config")
                                                                                : QStringLiteral("/.local/share"));
    return base + QStringLiteral("/kolvex07");
}
} // namespace

ProgramPlaces ProgramPlacesFor(const QString &executableFolder)
{
    ProgramPlaces places;
    places.installed = systemFolder(executableFolder);
    const QString home = qEnvironmentVariable("KOLVEX_HOME");
    if (!home.isEmpty()) {
        places.folder = QDir(home).absolutePath();
        places.settingsFile = places.folder + QStringLiteral("/settings.ini");
    } else if (places.installed) {
        places.folder = userFolder(QStandardPaths::GenericDataLocation);
        const QString config = userFolder(QStandardPaths::GenericConfigLocation);
        // Both made on first use, readable by their owner only: they hold the
        // shop's customers and the database password.
        for (const QString &folder : {places.folder, config}) {
            if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        places.settingsFile = config + QStringLiteral("/settings.ini");
    } else {
        places.folder = executableFolder;
        places.settingsFile = places.folder + QStringLiteral("/settings.ini");
    }
    return places;
}

QString ProgramFolder()
{
    return ProgramPlacesFor(executableFolder()).folder;
}

QString ProgramPath(const QString &relative)
{
    return ProgramFolder() + QLatin1Char('/') + relative;
}

QString ProgramSettingsFile()
{
    return ProgramPlacesFor(executableFolder()).settingsFile;
}

bool IsInstalledCopy()
{
    return systemFolder(executableFolder());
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
