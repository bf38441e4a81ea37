#include "settings/autostart.h"

#include "base/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString AutostartFilePath()
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/Kolvex07.desktop");
}

QString DesktopExecArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 8);
    quoted += u'"';
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';

    // The Exec key is a string value: its backslashes are escaped once more,
    // and a literal percent sign is written twice (field codes start with %).
    QString value;
    value.reserve(quoted.size() + 8);
    for (QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'%')
            value += QStringLiteral("%%");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QString AutostartEntryText(const QString &programPath, const QString &programFolder)
{
    // The program starts with its own folder (settings, database, language
    // files), whichever folder the desktop starts it from; an installed copy
    // finds its folders itself.
    const QString exec = programFolder.isEmpty()
        ? DesktopExecArgument(programPath)
        : QStringLiteral("env %1 %2").arg(DesktopExecArgument(QStringLiteral("KOLVEX_HOME=") + programFolder),
                                          DesktopExecArgument(programPath));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kolvex07\n"
                          "Exec=%1 -m\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec);
}

bool WriteAutostartEntry(const QString &programPath, const QString &programFolder)
{
    const QString program = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
    QString folder = programFolder;
    // An installed copy keeps its settings apart from its data: it is started
    // as it is, unless KOLVEX_HOME named its folder.
    if (folder.isEmpty() && !(IsInstalledCopy() && qEnvironmentVariableIsEmpty("KOLVEX_HOME")))
        folder = ProgramFolder();
    const QString path = AutostartFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(AutostartEntryText(program, folder).toUtf8());
    return file.commit();
}

bool RemoveAutostartEntry()
{
    const QString path = AutostartFilePath();
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool AutostartEntryExists()
{
    return QFileInfo::exists(AutostartFilePath());
}
