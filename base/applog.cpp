#include "base/applog.h"

#include "base/clock.h"
#include "base/programfolder.h"

#include <QFile>

QString LogLine(const QDateTime &at, const QString &text)
{
    QString stamp = at.date().toString(QStringLiteral("dd.MM.yyyy"));
    const QTime t = at.time();
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        stamp += QLatin1Char(' ') + t.toString(QStringLiteral("H:mm:ss"));
    return stamp + QLatin1Char('\t') + text;
}

bool AppendLog(const QString &text)
{
    QFile f(ProgramPath(QStringLiteral("bug.log")));
    // The log names customers' files and backups: made readable by its owner only.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // One entry is one line: line breaks inside the text would start false entries.
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray line = (LogLine(Clock::now(), flat) + QStringLiteral("\r\n")).toUtf8();
    const bool ok = f.write(line) == line.size() && f.flush();
    f.close();
    return ok;
}
