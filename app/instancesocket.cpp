#include "app/instancesocket.h"

#include "base/appexception.h"
#include "app/zelmanto.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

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

QString InstanceSocket::socketPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/TZelmanto");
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
        if (Zelmanto && !Zelmanto->isVisible())
            Zelmanto->N11Click();
    }
}
