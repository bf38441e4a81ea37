// The running program listens on a local socket "TZelmanto-<hash>" in the user's
// runtime folder, where <hash> is the 64-bit FNV-1a hash (16 hex digits) of the
// program folder's canonical path: copies in different folders each have their own. `updater`
// asks it to quit there before it swaps the executable,
// and `kolvex07 --show` brings a program sitting in the tray back (for desktops
// without a notification area).
#pragma once

#include "base/instancename.h"

#include <QObject>

class QLocalServer;

// The answer to a request on the socket. "quit": "ok" (and the program ends),
// or "busy" while a window is open (an editor, a question), and it stays.
// "state": "ready <executable>" or "busy <executable>", the canonical path
// of the running executable. Anything else: "ok".
QByteArray InstanceAnswer(const QByteArray &request);

class InstanceSocket : public QObject {
    Q_OBJECT
public:
    explicit InstanceSocket(QObject *parent = nullptr);
    bool listen();
    // The socket of the program in programFolder (this program's folder when empty).
    static QString socketPath(const QString &programFolder = QString());
    // Sends a request ("quit" or "show") to a running program; true when one answered.
    static bool send(const QByteArray &request);

private:
    void handle(const QByteArray &request);
    QLocalServer *m_server;
};
