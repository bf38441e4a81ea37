// Reading the program's small text files (settings.ini, the language files)
// without trusting what lies at their path: only a regular file of a sane size
// is read. A FIFO would block the start for ever, /dev/zero (or a link to it)
// would be read without end, and a huge file would fill the memory.
#pragma once

#include <QByteArray>
#include <QString>

// The largest settings or language file read: far above any real one.
inline constexpr qint64 kSmallFileLimit = 1024 * 1024;

enum class SmallFileRead {
    Read,       // the bytes are in `out`
    Missing,    // no file at the path (nothing to report)
    NotRegular, // a folder, FIFO, device or socket
    TooLarge,   // more than the limit
    Unreadable, // no permission or an input error
};

// Reads the file at `path` into `out` when it is a regular file (links
// followed) of at most `limit` bytes. Opening never blocks. `why` gets a short
// English reason for everything but Read and Missing (for bug.log).
SmallFileRead ReadSmallFile(const QString &path, QByteArray *out, QString *why = nullptr,
                            qint64 limit = kSmallFileLimit);
