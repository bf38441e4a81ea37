/*
 * Finds the program's other running copies by listing the instance sockets in the runtime folder,
 * asking each for its state and keeping those that name the same executable.
 */
#include "online/runningcopies.h"

#include "base/instancename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

QList<RunningCopy> AskRunningCopies(const QString &executable, const QString &ownSocket, int timeoutMs)
{
    QList<RunningCopy> out;
    const QString exe = QFileInfo(executable).canonicalFilePath();
    const QDir runtime(InstanceRuntimeFolder());
    const QStringList names = runtime.entryList({QLatin1String(kInstanceSocketPrefix) + QLatin1Char('*')}, QDir::System | QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = runtime.filePath(name);
        if (path == ownSocket)
            continue;
        QLocalSocket s;
        s.connectToServer(path);
        if (!s.waitForConnected(timeoutMs))
            continue;
        s.write("state\n");
        s.flush();
        QByteArray answer;
        // An answer may arrive in pieces, so reading goes on to the line feed. The time limit
        // applies to one wait, not to the whole exchange.
        while (!answer.contains('\n') && s.waitForReadyRead(timeoutMs))
            answer += s.readAll();
        answer = answer.trimmed();
        const qsizetype space = answer.indexOf(' ');
        if (space < 0)
            continue; // an older copy that does not tell its executable
        const QByteArray state = answer.left(space);
        // Cutting at the first space keeps a path with spaces whole: "busy /opt/my app/x" gives
        // "busy" and "/opt/my app/x".
        if ((state != "ready" && state != "busy") || QFileInfo(QFile::decodeName(answer.mid(space + 1))).canonicalFilePath() != exe)
            continue;
        out.append({path, state == "busy"});
    }
    return out;
}
