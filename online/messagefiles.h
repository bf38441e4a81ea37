// The news message files in messages/ beside the program (*.mes): five
// header lines (language file name, read flag, subject, date, one more kept
// line) and the text. Files written on Windows are read as Windows-1250, newer
// ones as UTF-8; a file is written back in the form it was read in.
#pragma once

#include <QList>
#include <QString>

struct TMessage {
    QString language;   // line 1: the language file the message is written for
    QString fileName;   // the .mes file's name, without folder
    QString date;       // line 4, shown as it stands
    QString subject;    // line 3
    QString header;     // line 5, kept but not shown
    QString read;       // line 2: "True" once read
    QString text;       // lines 6.., each followed by a vertical tab
    bool utf8 = true;   // the file was UTF-8 text

    bool isRead() const { return read == QLatin1String("True"); }
};

// The folder of the messages: messages/ in the program folder.
QString MessagesFolder();

// Reads one message file; false when it cannot be read or is no regular file
// of at most kSmallFileLimit bytes (then with a line in bug.log).
bool ReadMessageFile(const QString &path, TMessage &out);
// Writes the message back marked as read: the five header lines with "True"
// as line 2, then the whole text as one line (its lines separated and ended by
// vertical tabs), lines ended by CR LF. False when it cannot be written.
bool WriteMessageRead(const QString &path, const TMessage &message);

// Every *.mes file of `folder`, in the order the file system lists them.
// Files that cannot be read are left out.
QList<TMessage> ReadMessages(const QString &folder = MessagesFolder());
// The unread messages written for `language` (compared exactly).
int CountUnread(const QList<TMessage> &messages, const QString &language);
// The unread messages of the current language in messages/.
int UnreadMessages();
