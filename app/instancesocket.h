// The running program listens on a local socket named "TZelmanto" in the user's
// runtime folder. `updater` asks it to quit there before it swaps the executable,
// and `kolvex07 --show` brings a program sitting in the tray back (for desktops
// without a notification area).
#pragma once

#include <QObject>

class QLocalServer;

class InstanceSocket : public QObject {
    Q_OBJECT
public:
    explicit InstanceSocket(QObject *parent = nullptr);
    bool listen();
    static QString socketPath();
    // Sends a request ("quit" or "show") to a running program; true when one answered.
    static bool send(const QByteArray &request);

private:
    void handle(const QByteArray &request);
    QLocalServer *m_server;
};
