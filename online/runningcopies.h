// The other running copies of this program's executable, asked on their
// instance sockets before an update hands over to `updater`: each says
// whether it may be closed now or has a window open ("busy").
#pragma once

#include <QList>
#include <QString>

struct RunningCopy {
    QString socket; // the copy's socket path
    bool busy = false;
};

// Every copy listening in the runtime folder whose executable is
// `executable` (compared by canonical path), but the one on `ownSocket`.
// A copy that does not answer within the time is left out.
QList<RunningCopy> AskRunningCopies(const QString &executable, const QString &ownSocket, int timeoutMs = 2000);
