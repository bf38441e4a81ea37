/*
 * Builds the socket path for a program folder from the runtime folder, a fixed prefix and a hash
 * of the folder's path. Hashing the canonical path gives one socket name for a folder, also when
 * it is reached through a link.
 */
#include "base/instancename.h"

#include "base/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

QString InstanceSocketFolderHash(const QString &folder)
{
    // 64-bit FNV-1a of the folder's canonical path (no trailing "/"); `updater`
    // computes the same for the folder whose executable it replaces.
    QString path = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist.
    if (path.isEmpty())
        path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : path.toUtf8()) {
        // Without the unsigned cast, bytes above 127 could be sign-extended and change the upper
        // bits of the hash.
        hash ^= quint64(static_cast<unsigned char>(byte));
        hash *= 1099511628211ULL;
    }
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

QString InstanceRuntimeFolder()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty()) {
        const passwd *pw = getpwuid(geteuid());
        // A user id without a passwd entry gives null, so the name comes from the environment.
        const QString user = pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
        dir = QStringLiteral("/tmp/runtime-") + user;
        if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return dir;
}

QString InstanceSocketPath(const QString &programFolder)
{
    const QString folder = programFolder.isEmpty() ? ProgramFolder() : programFolder;
    return InstanceRuntimeFolder() + QLatin1Char('/') + QLatin1String(kInstanceSocketPrefix) + InstanceSocketFolderHash(folder);
}
