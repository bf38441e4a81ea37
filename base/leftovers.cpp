/*
 * Names files and folders after the process that owns them and removes those whose process has
 * ended. OwnedFileName appends the marker and the process id; RemoveLeftoversOfEndedProcesses
 * reads the id back, so both need the same base and marker.
 */
#include "base/leftovers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only tests for existence. Another user's process fails with EPERM but runs, so only
    // ESRCH counts as ended.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // A zombie has ended already, whoever reaps it.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The program name in parentheses may itself contain ")": in "12 (a) b) Z" the last one
        // leads to the state.
        const qsizetype close = text.lastIndexOf(')');
        if (close >= 0 && close + 2 < text.size() && text.at(close + 2) == 'Z')
            return false;
    }
    return true;
}

QString OwnedFileName(const QString &base, const QString &marker)
{
    return base + marker + QStringLiteral("-%1").arg(QCoreApplication::applicationPid());
}

int RemoveLeftoversOfEndedProcesses(const QString &base, const QString &marker)
{
    const QFileInfo info(base);
    const QString prefix = info.fileName() + marker + QLatin1Char('-');
    QDir folder = info.absoluteDir();
    int removed = 0;
    const QFileInfoList found = folder.entryInfoList({prefix + QLatin1Char('*')},
                                                     QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : found) {
        bool numeric = false;
        const qint64 pid = fi.fileName().mid(prefix.size()).toLongLong(&numeric);
        // A name like "-12.bak" is no process id and stays.
        if (!numeric || ProcessRuns(pid) || fi.isSymLink())
            continue;
        const bool gone = fi.isDir() ? QDir(fi.filePath()).removeRecursively() : QFile::remove(fi.filePath());
        if (gone)
            ++removed;
    }
    return removed;
}
