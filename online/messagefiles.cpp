/*
 * Turns the *.mes files of a folder into TMessage records and writes single ones back marked as
 * read. A file holds language, read mark, subject, date and header on its first five lines; the
 * body lines after them become one string with vertical tabs as line breaks. ReadMessageFile
 * remembers whether the bytes were valid UTF-8, and WriteMessageRead uses that to keep the file's
 * encoding.
 */
#include "online/messagefiles.h"

#include "base/applog.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "base/smallfile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QChar kVerticalTab(11);

QByteArray encodeWindows1250(const QString &text)
{
    // Built once by decoding each high byte alone: a single byte from 0x80 up is never valid
    // UTF-8, so it is read as Windows-1250, and 0xE1 gives the entry from "á" back to 0xE1.
    // Characters without an entry are written as "?".
    static const QHash<QChar, char> table = [] {
        QHash<QChar, char> t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const QString c = DecodeUtf8OrWindows1250(QByteArray(1, char(b)));
            if (c.size() == 1 && c.at(0) != QChar(0xFFFD))
                t.insert(c.at(0), char(b));
        }
        return t;
    }();
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            out.append(char(c.unicode()));
        else
            out.append(table.value(c, '?'));
    }
    return out;
}

} // namespace

QString MessagesFolder()
{
    return ProgramPath(QStringLiteral("messages"));
}

bool ReadMessageFile(const QString &path, TMessage &out)
{
    // Only a regular file of a sane size: a FIFO, a link to a device or a huge
    // file never holds the program up. Each one left out is noted in bug.log.
    QByteArray bytes;
    QString why;
    const SmallFileRead r = ReadSmallFile(path, &bytes, &why);
    if (r != SmallFileRead::Read) {
        // A file that vanished after the folder was listed is passed over without a log line.
        if (r != SmallFileRead::Missing)
            AppendLog(QStringLiteral("Message file %1 skipped: %2").arg(path, why));
        return false;
    }
    // The decoder works only when its result is converted to a string, so the conversion is needed
    // before hasError() says anything.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(bytes));
    out = TMessage();
    out.utf8 = !utf8.hasError();
    const QString content = DecodeUtf8OrWindows1250(bytes);
    QStringList lines = content.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A last line end leaves an empty piece that is no line of the file.
    if (!lines.isEmpty() && lines.last().isEmpty() && content.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    // A line the file does not have reads as empty, so a short file still gives a message.
    auto line = [&](int k) { return k < lines.size() ? lines.at(k) : QString(); };
    out.fileName = QFileInfo(path).fileName();
    out.language = line(0);
    out.read = line(1);
    out.subject = line(2);
    out.date = line(3);
    out.header = line(4);
    // Every body line gets a tab after it, the last one too: lines "a" and "b" become "a", tab,
    // "b", tab.
    for (qsizetype k = 5; k < lines.size(); ++k)
        out.text += lines.at(k) + kVerticalTab;
    return true;
}

bool WriteMessageRead(const QString &path, const TMessage &m)
{
    const QString content = QStringList{m.language, QStringLiteral("True"), m.subject, m.date, m.header, m.text}.join(QLatin1String("\r\n"))
                            + QLatin1String("\r\n");
    // QSaveFile replaces the old file only in commit(), which also fails after a failed write, so
    // an error leaves the message file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(m.utf8 ? content.toUtf8() : encodeWindows1250(content));
    return f.commit();
}

QList<TMessage> ReadMessages(const QString &folder)
{
    QList<TMessage> out;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.mes")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        TMessage m;
        if (ReadMessageFile(dir.filePath(name), m))
            out.append(m);
    }
    return out;
}

int CountUnread(const QList<TMessage> &messages, const QString &language)
{
    int n = 0;
    for (const TMessage &m : messages)
        if (!m.isRead() && m.language == language)
            ++n;
    return n;
}

int UnreadMessages()
{
    return CountUnread(ReadMessages(), Settings.Language);
}
