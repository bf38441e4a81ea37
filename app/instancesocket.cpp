/*
 * Lets a running copy take short text requests over a local socket, and lets another process send
 * them. For each request InstanceAnswer chooses the reply, and handle() acts only when that reply
 * was "ok". listen() uses send() as a probe before it claims the socket path.
 */
#include "app/instancesocket.h"

#include "base/appexception.h"
#include "base/dialogs.h"
#include "base/modalwindow.h"
#include "base/programfolder.h"
#include "app/zelmanto.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QFileInfo>


InstanceSocket::InstanceSocket(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *c = m_server->nextPendingConnection()) {
            connect(c, &QLocalSocket::readyRead, this, [this, c] {
                const QByteArray request = c->readAll().trimmed();
                const QByteArray answer = InstanceAnswer(request);
                // The reply goes out before handle() runs: "quit" ends the program, and the asker
                // would otherwise get no answer.
                c->write(answer);
                c->flush();
                c->disconnectFromServer();
                if (answer == "ok\n")
                    handle(request);
            });
            connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
        }
    });
}

QString InstanceSocket::socketPath(const QString &programFolder)
{
    return InstanceSocketPath(programFolder);
}

// The empty probe is answered "ok" and handle() ignores it, so it changes nothing in the other
// copy.
bool InstanceSocket::listen()
{
    // Another copy on this computer may hold the name already: then it answers.
    if (send(QByteArray()))
        return false;
    // A crashed copy leaves its socket file behind, which would make listen() fail. Only after the
    // probe found nobody may it be removed, or a live copy would lose its name.
    QLocalServer::removeServer(socketPath());
    return m_server->listen(socketPath());
}

// Blocks for up to 500 ms to connect and 2 s for the reply, whose text is not examined.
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

QByteArray InstanceAnswer(const QByteArray &request)
{
    // A window open (an editor, a question): an update must not close this
    // copy, work may be unsaved.
    const bool busy = ModalWindowOpen();
    if (request == "state") {
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        return (busy ? QByteArray("busy ") : QByteArray("ready ")) + QFile::encodeName(exe) + '\n';
    }
    // "show" is answered "ok" even while a window is open; only "quit" is refused.
    if (request == "quit" && busy)
        return "busy\n";
    return "ok\n";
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
