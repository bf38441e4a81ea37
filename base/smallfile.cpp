/*
 * Reads a whole small file with POSIX calls: open, check type and size on the open descriptor,
 * then read to the end. The output is cleared first and filled only on success. An empty file also
 * leaves it empty, so callers must go by the returned value.
 */
#include "base/smallfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

SmallFileRead ReadSmallFile(const QString &path, QByteArray *out, QString *why, qint64 limit)
{
    out->clear();
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting.
    Fd f;
    f.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (f.fd < 0) {
        const int err = errno;
        // ENOTDIR means a parent in the path is no folder, so the file cannot exist either.
        if (err == ENOENT || err == ENOTDIR)
            return SmallFileRead::Missing;
        if (why)
            *why = errnoText(err);
        return SmallFileRead::Unreadable;
    }
    struct stat st {};
    // Asking the descriptor rather than the path ensures that the file checked is the one read.
    if (::fstat(f.fd, &st) != 0) {
        if (why)
            *why = errnoText(errno);
        return SmallFileRead::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        if (why)
            *why = QStringLiteral("not a regular file");
        return SmallFileRead::NotRegular;
    }
    if (st.st_size > limit) {
        if (why)
            *why = QStringLiteral("larger than %1 bytes (%2)").arg(limit).arg(qint64(st.st_size));
        return SmallFileRead::TooLarge;
    }
    // Read at most one byte beyond the limit: a file growing meanwhile is caught too.
    QByteArray bytes;
    // The spare byte lets an unchanged file reach its end without enlarging the buffer: 100 bytes
    // get 101.
    bytes.resize(qsizetype(st.st_size) + 1);
    qint64 got = 0;
    for (;;) {
        // A full buffer means the file grew: 101 bytes become 4298, but never more than limit + 1,
        // which is enough to prove it too large.
        if (got == bytes.size()) {
            if (got > limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(limit + 1, got * 2 + 4096)));
        }
        const ssize_t n = ::read(f.fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (why)
                *why = errnoText(errno);
            return SmallFileRead::Unreadable;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > limit) {
        if (why)
            *why = QStringLiteral("larger than %1 bytes").arg(limit);
        return SmallFileRead::TooLarge;
    }
    bytes.resize(qsizetype(got));
    *out = std::move(bytes);
    return SmallFileRead::Read;
}
