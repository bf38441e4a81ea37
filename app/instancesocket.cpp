#include "app/instancesocket.h"

#include "base/appexception.h"
#include "base/programfolder.h"
#include "app/zelmanto.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

InstanceSocket::InstanceSocket(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *c = m_server->nextPendingConnection()) {
            connect(c, &QLocalSocket::readyRead, this, [this, c] {
                const QByteArray request = c->readAll().trimmed();
                c->write("ok\n");
                c->flush();
                c->disconnectFromServer();
                handle(request);
            });
            connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
        }
    });
}

QString InstanceSocketFolderHash(const QString &folder)
{
    // 64-bit FNV-1a of the folder's canonical path (no trailing "/"); `updater`
    // computes the same for the folder whose executable it replaces.
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : path.toUtf8()) {
        hash ^= quint64(static_cast<unsigned char>(byte));
        hash *= 1099511628211ULL;
    }
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

QString InstanceSocket::socketPath(const QString &programFolder)
{
    // The user's runtime folder as Qt finds it: $XDG_RUNTIME_DIR, else
    // /tmp/runtime-<user name>.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty()) {
        const passwd *pw = getpwuid(geteuid());
        const QString user = pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
        dir = QStringLiteral("/tmp/runtime-") + user;
        if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString folder = programFolder.isEmpty() ? ProgramFolder() : programFolder;
    return dir + QStringLiteral("/TZelmanto-") + InstanceSocketFolderHash(folder);
}

bool InstanceSocket::listen()
{
    // Another copy on this computer may hold the name already: then it answers.
    if (send(QByteArray()))
        return false;
    QLocalServer::removeServer(socketPath());
    return m_server->listen(socketPath());
}

bool InstanceSocket::send(const QByteArray &request)
{
    QLocalSocket s;
    s.connectToServer(socketPath());
    if (!s.waitForConnected(500))
        return false;
    s.write(request + '\n');
    s.flush();
    s.waitForReadyRead(2000);
    return true;
}

void InstanceSocket::handle(const QByteArray &request)
{
    if (request == "quit") {
        TerminateApplication(0);
    } else if (request == "show") {
        if (Zelmanto && (!Zelmanto->isVisible() || Zelmanto->isMinimized()))
            Zelmanto->N11Click();
    }
}
