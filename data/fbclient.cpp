/*
 * Wraps the Firebird client interface for the rest of the program: connections, transactions,
 * prepared statements and fetched rows, with texts converted between Qt strings and Windows-1250.
 * An Attachment is opened first, a Transaction is started on it, and a Statement prepared in that
 * transaction binds its parameters into a message buffer and either executes or copies the fetched
 * rows into a RowSet. The RowSet packs its rows into one byte buffer and converts a value only
 * when it is asked for. Client errors collect in a Status, whose check() turns them into DbError.
 * prepareEnvironment has to run before the client library is first used, because it sets the
 * environment variables from which the library takes its folders.
 */
#include "data/fbclient.h"

#include "base/language.h"
#include "base/userrefusal.h"

#include <atomic>

#include <firebird/Interface.h>
#include <ibase.h>
#include <iconv.h>
#include <sys/statvfs.h>
#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace Firebird;

namespace db {

namespace {

// The client's entry point is one object for the whole process. It is fetched on first use and not
// released.
IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

// A status wrapper that turns an error state into DbError.
class Status {
public:
    // Usage is to pass `&st` to a client call and then call check(). The overloaded operator&
    // hands out the wrapper the interface expects, which is why code that looks at the state
    // without throwing writes `st.operator&()`.
    Status() : m_status(master()->getStatus()), m_wrap(m_status) {}
    ~Status() { m_status->dispose(); }
    CheckStatusWrapper *operator&() { return &m_wrap; }
    // Does nothing while the status holds no error. Otherwise it keeps both the readable message
    // and the numeric codes, since DbError::hasCode and the tests built on it work on codes and
    // not on wording.
    void check()
    {
        if (!(m_wrap.getState() & IStatus::STATE_ERRORS))
            return;
        char buf[2048];
        master()->getUtilInterface()->formatStatus(buf, sizeof buf, &m_wrap);
        std::vector<intptr_t> codes;
        const intptr_t *v = m_wrap.getErrors();
        // The error vector is a run of kind/value pairs closed by isc_arg_end. For {isc_arg_gds,
        // code, isc_arg_string, text, isc_arg_end} the loop stores `code`, steps over the string
        // and stops.
        while (v && *v != isc_arg_end) {
            const intptr_t kind = v[0];
            if (kind == isc_arg_gds)
                codes.push_back(v[1]);
            // A counted string takes three entries (kind, length, pointer). Stepping by two there
            // would read the pointer as the next kind.
            v += (kind == isc_arg_cstring) ? 3 : 2;
        }
        // Cleared before the throw, after the message and the codes have been copied out, so the
        // same Status can be used again by whoever catches the error.
        m_wrap.init();
        throw DbError(QString::fromLocal8Bit(buf).trimmed(), std::move(codes));
    }

private:
    // Declared before m_wrap on purpose: members are built in this order, and the wrapper is
    // constructed from this pointer.
    IStatus *m_status;
    CheckStatusWrapper m_wrap;
};

// Both directions of the Windows-1250 conversion. toUnicode has an entry for every byte;
// fromUnicode holds only the bytes from 128 up, because encode and canEncode deal with ASCII
// themselves.
struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;
    CodePage()
    {
        // The table comes from the system's iconv, once.
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1250");
        // Converts one byte at a time, so a byte iconv refuses spoils only its own entry. Without
        // a usable converter the ASCII half still maps to itself and the upper half becomes '?'.
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            char16_t out = u'?';
            char *ip = &in;
            char *op = reinterpret_cast<char *>(&out);
            size_t il = 1, ol = 2;
            if (cd == iconv_t(-1) || iconv(cd, &ip, &il, &op, &ol) == size_t(-1))
                out = b < 128 ? char16_t(b) : u'?';
            // Puts the converter back into its initial state, so that a refused byte has no effect
            // on the next one.
            if (cd != iconv_t(-1))
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            toUnicode[size_t(b)] = out;
            // Bytes that had no conversion are left out of the reverse map. Otherwise '?' itself
            // would be listed as the character of some upper byte.
            if (b >= 128 && out != u'?')
                fromUnicode.insert(out, static_cast<unsigned char>(b));
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
};

// Built on the first call and read-only afterwards, so threads can share it without a lock.
const CodePage &codePage()
{
    static const CodePage cp;
    return cp;
}

// The connection, the direct execute and the prepare all pass this same dialect, and they have to
// agree. In dialect 1 a DATE column carries a time of day as well.
constexpr int kDialect = 1;
constexpr qint64 kTicksPerDay = 864000000; // Firebird time is in 1/10000 s

// Folds date and time into one integer that sorts in time order and fits an 8-byte slot. Day 2 at
// 01:00 gives 2 * 864000000 + 36000000 = 1764000000; timestampToDateTime takes it apart again.
qint64 packTimestamp(const ISC_TIMESTAMP &ts)
{
    return qint64(ts.timestamp_date) * kTicksPerDay + qint64(ts.timestamp_time);
}

// Firebird counts days from 17 November 1858, which is Julian day 2400001, so that date becomes 0.
// Milliseconds are multiplied by 10 to get ticks: 01:00 is 3600000 ms and 36000000 ticks.
ISC_TIMESTAMP toTimestamp(const QDateTime &dt)
{
    ISC_TIMESTAMP ts;
    ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - 2400001);
    ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay() * 10);
    return ts;
}

// Builds the connection parameters shared by open, create and setForcedWrites. The caller owns the
// returned builder, may add tags of its own, and has to dispose of it.
IXpbBuilder *dpbFor(Status &st, const LoginParams &login)
{
    IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    // Tells the client that the file name and the strings of this block are UTF-8. The callers
    // therefore pass toUtf8() and not win1250::encode.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    // Texts travel over the connection in Windows-1250. RowSet decodes and Statement encodes on
    // that assumption, so the character set cannot be changed here alone.
    dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1250");
    dpb->insertString(&st, isc_dpb_user_name, login.user.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_password, login.password.toUtf8().constData());
    dpb->insertInt(&st, isc_dpb_sql_dialect, kDialect);
    st.check();
    return dpb;
}

// Every commit closes every list and fetches it again: a few hundred megabytes
// freed and allocated anew each time. glibc hands large blocks back to the kernel
// at once, and every page of the next fetch then costs a page fault, which in a
// large shop took longer than the rows' own copying. Freed memory is kept in the
// process for the next reload instead (once, before the first rows are stored).
void keepFreedMemoryForReloads()
{
#ifdef __GLIBC__
    // The static initialiser makes the settings take effect once per process, even when several
    // threads fetch for the first time together.
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
        return true;
    }();
    (void)done;
#endif
}

// The first fetch of a large statement grows its buffer by doubling, and the
// freed smaller copies would stay with the process for good (see above): hand
// them back to the kernel once, so the memory kept is what the lists hold.
constexpr size_t kLargeFetch = 1024 * 1024;

// Called by fetchAll after the first large fetch of a statement; later fetches reserve their size
// beforehand and leave no such copies.
void releaseGrowthCopies()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// What the last fetch of a statement without parameters took. A reload fetches
// the same statements again and again; reserving that much up front (with a
// little room for rows added since) spares the copying of a growing buffer and
// the spare half of its last doubling.
struct FetchSize {
    // Zero rows means "not known yet" as well as "was empty"; in both cases fetchAll reserves
    // nothing.
    size_t rows = 0, bytes = 0;
};

// Remembers sizes by the exact statement text. The lock allows fetches on several threads, and
// sizes are handed out by value so that nothing refers into the table after the lock is gone.
class FetchSizes {
public:
    FetchSize get(const QString &sql)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sizes.value(sql);
    }
    void put(const QString &sql, FetchSize size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Bounds the table at 4096 texts. A new text arriving at a full table empties it first,
        // while a known text just replaces its own entry. Losing the sizes costs only some buffer
        // growth on the next fetch.
        if (m_sizes.size() >= 4096 && !m_sizes.contains(sql))
            m_sizes.clear(); // statement texts made on the fly: start afresh
        m_sizes.insert(sql, size);
    }

private:
    std::mutex m_mutex;
    QHash<QString, FetchSize> m_sizes;
};

// One table for the process, so a size learnt by one Statement object serves the next one prepared
// from the same text.
FetchSizes &fetchSizes()
{
    static FetchSizes sizes;
    return sizes;
}

// The bytes one fetched row takes in a RowSet: the 8-byte slots, the null flags
// and the texts, as RowSet::appendFromMessage lays them out.
size_t rowBytes(const unsigned char *msg, const std::vector<Field> &fields, const std::vector<unsigned> &offsets,
                const std::vector<unsigned> &nullOffsets)
{
    const size_t n = fields.size();
    // The fixed part rounds the null flags up to whole bytes: 10 fields take 80 + 2 = 82 bytes. It
    // has to match m_fixedSize in RowSet, or the reserved size drifts away from what is stored.
    size_t bytes = n * 8 + (n + 7) / 8;
    for (size_t i = 0; i < n; ++i) {
        if (fields[i].type != FieldType::Text || *reinterpret_cast<const short *>(msg + nullOffsets[i]))
            continue;
        // A varying text counts with its actual length, a fixed-length one with its full declared
        // length, because appendFromMessage keeps the room of the trimmed blanks too.
        bytes += fields[i].sqlType == SQL_VARYING ? *reinterpret_cast<const unsigned short *>(msg + offsets[i])
                                                  : fields[i].length;
    }
    return bytes;
}

} // namespace

// The codes are those gathered by Status::check, or given by hand where this file raises the error
// itself. Without codes, hasCode is false for everything.
DbError::DbError(const QString &message, std::vector<intptr_t> codes)
    : std::runtime_error(message.toStdString()), m_codes(std::move(codes))
{
}

bool DbError::hasCode(intptr_t code) const
{
    return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
}

// Firebird reports a broken constraint and a duplicate in a plain unique index with different
// codes; callers need not tell them apart.
bool DbError::isUniqueViolation() const
{
    return hasCode(isc_unique_key_violation) || hasCode(isc_no_dup);
}

// True when one of the codes in the error says the connection is gone. isc_bad_db_handle belongs
// here because ping and Transaction::start throw it for an attachment that is not open, so
// "closed" and "lost" are handled alike.
bool DbError::isConnectionLost() const
{
    static const intptr_t lost[] = {isc_network_error, isc_net_read_err,    isc_net_write_err, isc_lost_db_connection,
                                    isc_conn_lost,     isc_att_shutdown,    isc_shutdown,      isc_net_server_shutdown,
                                    isc_net_connect_err, isc_bad_db_handle};
    return std::any_of(std::begin(lost), std::end(lost), [this](intptr_t code) { return hasCode(code); });
}

// Carries no codes, so neither isConnectionLost nor isUniqueViolation takes a cancelled fetch for
// one of their cases.
Cancelled::Cancelled() : DbError(QStringLiteral("The fetch was cancelled.")) {}

namespace {
// A text with characters that Windows-1250 has no form for: nothing is
// written, and the user is told which characters (the window stays open).
// Caught as DbError by the writers, or as UserRefusal by the handler of
// unexpected errors.
class UnstorableText : public DbError, public UserRefusal {
public:
    UnstorableText(const QString &text, const QString &characters);
    QString refusalText() const override { return message(); }
};

// Quotes at most the first 80 characters of the text, to keep the message readable when a long
// note is refused.
QString unstorableMessage(const QString &text, const QString &characters)
{
    QString m = Tr(QStringLiteral("DataSafety"), QStringLiteral("STR_UNSTORABLE_TEXT"),
                   QStringLiteral("Text „%1“ obsahuje znaky, které databáze neuloží: %2. Nic nebylo zapsáno; "
                                  "opravte text a uložte znovu."));
    return m.replace(QLatin1String("%1"), text.left(80)).replace(QLatin1String("%2"), characters);
}
} // namespace

UnstorableText::UnstorableText(const QString &text, const QString &characters)
    : DbError(unstorableMessage(text, characters))
{
}

namespace win1250 {
// One byte gives exactly one character, so the result can be sized beforehand and filled in place.
// `length` rules, not a terminating zero.
QString decode(const char *bytes, int length)
{
    const auto &table = codePage().toUnicode;
    QString s(length, Qt::Uninitialized);
    QChar *out = s.data();
    for (int i = 0; i < length; ++i)
        out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return s;
}

// Windows-1250 has accented letters only as single characters. A "c" followed by the combining
// caron U+030C must first become "č" (U+010D), or encode would refuse the mark.
QString normalized(const QString &text)
{
    // Text made only of characters below the combining marks is already in
    // composed form; most text is, and it skips the normalisation.
    for (QChar c : text)
        if (c.unicode() >= 0x300)
            return text.normalized(QString::NormalizationForm_C);
    return text;
}

// The size test comes before the narrowing to char16_t. Without it a character above U+FFFF would
// be cut down and could match an unrelated letter.
bool canEncode(char32_t c)
{
    return c < 128 || (c <= 0xFFFF && codePage().fromUnicode.contains(char16_t(c)));
}

// Lists each refused character once, in order of appearance. It walks whole code points, so a
// character outside the basic plane is shown as itself and not as two surrogate halves.
QString unencodable(const QString &text)
{
    QString found;
    const QString composed = normalized(text);
    for (char32_t c : composed.toUcs4()) {
        if (canEncode(c))
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        if (!found.contains(one))
            found += one;
    }
    return found;
}

// Either the whole text is encoded or UnstorableText is thrown; nothing is replaced by a
// substitute. Statement::bindParams calls this before anything is sent, so a refused text leaves
// the database untouched.
QByteArray encode(const QString &text)
{
    const auto &map = codePage().fromUnicode;
    const QString composed = normalized(text);
    QByteArray out;
    out.reserve(composed.size());
    for (QChar c : composed) {
        const char16_t u = c.unicode();
        if (u < 128) {
            out.append(char(u));
            continue;
        }
        const auto it = map.constFind(u);
        // Characters above U+FFFF end up here as well: they arrive as surrogates, which the map
        // does not contain.
        if (it == map.constEnd())
            throw UnstorableText(text, unencodable(text));
        out.append(char(*it));
    }
    return out;
}
} // namespace win1250

QString SharedLockFolder()
{
    // The user's runtime folder (/run/user/<uid>, a memory file system the
    // system makes at login) fills with nothing of the user's; where there is
    // none, /tmp. Found by the user id, not by $XDG_RUNTIME_DIR or $TMPDIR:
    // every process of the user must arrive at the same folder, whatever its
    // environment.
    const QByteArray run = QByteArray("/run/user/") + QByteArray::number(::getuid());
    struct stat st {};
    // Only a real folder owned by this user counts. The fallback below carries the user id in its
    // name, so that two users of one computer do not meet in the same folder.
    if (::stat(run.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
        return QFile::decodeName(run) + QStringLiteral("/kolvex07-firebird-lock");
    return QStringLiteral("/tmp/kolvex07-firebird-lock-%1").arg(::getuid());
}

// Returns a reference, so the limit can be changed by assigning to the call. The starting value is
// 64 MB, that is 64 * 1048576 bytes.
qint64 &LockFolderMinimumFree()
{
    static qint64 bytes = qint64(64) << 20;
    return bytes;
}

// Returns an empty string when there is enough room, and also when the file system cannot be
// asked, for example because the folder does not exist: a failed question does not block the
// connection.
QString LockFolderSpaceProblem(const QString &folder)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return {};
    // f_bavail counts the blocks an ordinary user may still take, without those reserved for root.
    // The message shows whole megabytes rounded down, so 10.9 MB free reads as 10.
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    if (free >= LockFolderMinimumFree())
        return {};
    return QStringLiteral("only %1 MB free on the disk of %2, at least %3 MB are needed")
        .arg(free >> 20)
        .arg(folder)
        .arg(LockFolderMinimumFree() >> 20);
}

namespace {
// What prepareEnvironment found wrong with the lock folder; empty when it found nothing or did not
// look. It is not checked again later, so a problem lasts until prepareEnvironment runs again.
QString g_lockProblem;

// Makes the folder when missing and checks that it is a real folder of this user
// (a folder someone else made could be emptied under the engine's feet).
QString checkLockFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // A folder that already exists is no error here, but it still has to pass the checks below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder fails the folder test that comes
    // next.
    if (::lstat(path.constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (st.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user").arg(folder);
    // Reached only for a folder of this user, which is why its rights can be corrected. Group and
    // others lose access to it.
    if ((st.st_mode & 0777) != 0700)
        ::chmod(path.constData(), 0700);
    return {};
}
} // namespace

// Empty means the connection may be tried. The folder's own problem is reported before the lack of
// space, and the space is measured where FIREBIRD_LOCK points, which may be a folder chosen
// outside the program.
QString LockFolderProblem()
{
    if (!g_lockProblem.isEmpty())
        return g_lockProblem;
    // Free space changes: looked at before every connection.
    return LockFolderSpaceProblem(qEnvironmentVariable("FIREBIRD_LOCK", SharedLockFolder()));
}

// Variables that are already set win over the program's choice. An empty `firebirdFolder` means
// the "firebird" folder beside the program.
void prepareEnvironment(const QString &programFolder, const QString &firebirdFolder)
{
    QString fbDir = firebirdFolder.isEmpty() ? programFolder + QStringLiteral("/firebird") : firebirdFolder;
    // Pointed there only if the folder holds a firebird.conf; otherwise the client library keeps
    // its own default.
    if (qEnvironmentVariableIsEmpty("FIREBIRD") && QFileInfo(fbDir + QStringLiteral("/firebird.conf")).exists())
        qputenv("FIREBIRD", QDir::cleanPath(fbDir).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lock = SharedLockFolder();
        // A problem is remembered, not thrown, and the variable is set regardless. The refusal
        // comes later, through LockFolderProblem.
        g_lockProblem = checkLockFolder(lock);
        qputenv("FIREBIRD_LOCK", lock.toLocal8Bit());
    }
}

// ---------------------------------------------------------------- Attachment

Attachment::Attachment() = default;

Attachment::~Attachment()
{
    // A destructor must not let an exception out, and at this point nobody could act on it.
    try {
        close();
    } catch (...) {
    }
}

namespace {
// Atomic because the hook may be set on one thread while another is connecting.
std::atomic<void (*)()> g_afterAttach{nullptr};
// open and create call this before they look at the status, so the hook runs after a failed
// attempt too and cannot count on an open database.
void afterAttach()
{
    if (auto hook = g_afterAttach.load())
        hook();
}
} // namespace

// Replaces the previous hook; a null pointer switches it off.
void setAfterAttach(void (*hook)())
{
    g_afterAttach.store(hook);
}

// Closes the previous connection first, so after a failure the object is closed and not still on
// the old database. m_fileName changes only on success.
void Attachment::open(const QString &fileName, const LoginParams &login)
{
    close();
    Status st;
    IXpbBuilder *dpb = dpbFor(st, login);
    IProvider *prov = master()->getDispatcher();
    m_att = prov->attachDatabase(&st, fileName.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // The builder and the provider are let go before the status is checked, because check() may
    // throw past them.
    dpb->dispose();
    prov->release();
    afterAttach();
    if (m_att == nullptr)
        st.check();
    st.check();
    m_fileName = fileName;
}

// Like open, but the new file gets Windows-1250 as its default character set, in line with the
// connection's. The new database stays attached afterwards.
void Attachment::create(const QString &fileName, const LoginParams &login)
{
    close();
    Status st;
    IXpbBuilder *dpb = dpbFor(st, login);
    dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1250");
    dpb->insertInt(&st, isc_dpb_page_size, 8192);
    // The schema is many small commits: write them without waiting for the disk,
    // and switch forced writes on once the database is complete.
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    st.check();
    IProvider *prov = master()->getDispatcher();
    m_att = prov->createDatabase(&st, fileName.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
    afterAttach();
    st.check();
    m_fileName = fileName;
}

// Forced writes are a property stored in the database itself, so attaching once with the tag and
// detaching again is enough. It uses a connection of its own and leaves this object's m_att alone.
void Attachment::setForcedWrites(const QString &fileName, const LoginParams &login, bool on)
{
    Status st;
    IXpbBuilder *dpb = dpbFor(st, login);
    dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
    st.check();
    IProvider *prov = master()->getDispatcher();
    IAttachment *att = prov->attachDatabase(&st, fileName.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
    st.check();
    att->detach(&st);
    st.check();
}

// May be called again at no cost. Whatever the detach answers, m_att ends up null and errors are
// not reported, since the caller is finished with the connection either way.
void Attachment::close()
{
    if (!m_att)
        return;
    Status st;
    m_att->detach(&st);
    if (st.operator&()->getState() & IStatus::STATE_ERRORS) {
        // A connection that is already broken cannot be detached; drop it.
        Status st2;
        m_att->release();
    }
    m_att = nullptr;
}

void Attachment::ping()
{
    // Carries the same code as a dead handle, so a caller testing isConnectionLost needs no
    // separate case for a database that was not opened.
    if (!m_att)
        throw DbError(QStringLiteral("The database is not open."), {isc_bad_db_handle});
    Status st;
    m_att->ping(&st);
    st.check();
}

// Runs one statement without parameters or results in a transaction of its own. If it fails,
// check() throws and the Transaction's destructor rolls back. The length 0 passed to execute means
// the text ends at its zero byte.
void Attachment::executeImmediate(const QString &sql)
{
    Transaction t(*this);
    t.start();
    Status st;
    const QByteArray text = win1250::encode(sql);
    m_att->execute(&st, t.handle(), 0, text.constData(), kDialect, nullptr, nullptr, nullptr, nullptr);
    st.check();
    t.commit();
}

// Meant to be called from another thread while this connection is busy: the running call then
// fails with an error. The status is deliberately left unchecked.
void Attachment::cancelOperation()
{
    if (!m_att)
        return;
    Status st;
    // Refused with "nothing to cancel" when the attachment is idle: that is fine.
    m_att->cancelOperation(&st, fb_cancel_raise);
}

// Turns off the effect of later cancelOperation calls on this connection, so that work which must
// finish is not interrupted by a late request.
void Attachment::ignoreCancel()
{
    if (!m_att)
        return;
    Status st;
    m_att->cancelOperation(&st, fb_cancel_disable);
}

// --------------------------------------------------------------- Transaction

Transaction::Transaction(Attachment &attachment) : m_att(attachment) {}

// A transaction that was not committed is rolled back, so leaving a scope through an exception
// undoes its writes.
Transaction::~Transaction()
{
    if (m_tra) {
        try {
            rollback();
        } catch (...) {
            forget();
        }
    }
}

void Transaction::start(Isolation isolation)
{
    // An active transaction is kept as it is, even if another isolation is asked for. To change
    // the isolation, commit or roll back first.
    if (m_tra)
        return;
    if (!m_att.isOpen())
        throw DbError(QStringLiteral("The database is not open."), {isc_bad_db_handle});
    Status st;
    IXpbBuilder *tpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    switch (isolation) {
    // For writing: each statement sees what others have committed by then, and rec_version lets it
    // read the last committed version of a row that someone else is changing.
    case Isolation::ReadCommitted:
        tpb->insertTag(&st, isc_tpb_write);
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        tpb->insertTag(&st, isc_tpb_wait);
        // A write behind another copy's lock waits at most this long (seconds):
        // RunWrite then tries again, and the window is never held for long.
        tpb->insertInt(&st, isc_tpb_lock_timeout, 2);
        break;
    // For reading only: all statements see the database as it stood when the transaction started,
    // so lists fetched one after another fit together.
    case Isolation::Snapshot:
        tpb->insertTag(&st, isc_tpb_read);
        tpb->insertTag(&st, isc_tpb_concurrency);
        tpb->insertTag(&st, isc_tpb_nowait);
        break;
    }
    st.check();
    m_tra = m_att.handle()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    st.check();
}

// Without an active transaction this does nothing. After a failed commit the handle is still held,
// so the caller can retry or roll back, and otherwise the destructor rolls back.
void Transaction::commit()
{
    if (!m_tra)
        return;
    Status st;
    m_tra->commit(&st);
    st.check(); // on failure the transaction stays active
    m_tra = nullptr;
}

void Transaction::rollback()
{
    if (!m_tra)
        return;
    Status st;
    ITransaction *t = m_tra;
    // Cleared before the call, so the object counts as inactive even when the rollback throws, and
    // the destructor does not try a second time.
    m_tra = nullptr;
    t->rollback(&st);
    if (st.operator&()->getState() & IStatus::STATE_ERRORS) {
        t->release();
        st.check();
    }
}

// Undoes the changes but keeps the transaction open, so statements prepared in it can go on in the
// same handle.
void Transaction::rollbackRetaining()
{
    if (!m_tra)
        return;
    Status st;
    m_tra->rollbackRetaining(&st);
    st.check();
}

// Lets go of the handle without asking for a commit or rollback, for a connection that no longer
// answers.
void Transaction::forget()
{
    if (m_tra)
        m_tra->release();
    m_tra = nullptr;
}

// -------------------------------------------------------------------- RowSet

namespace {
// Decides how a column is kept in its slot. Whole numbers with decimals (negative scale) become
// doubles. Types not listed, such as blobs, become Null and read as null in every row.
FieldType fieldTypeOf(unsigned sqlType, int scale)
{
    switch (sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale < 0 ? FieldType::Double : FieldType::Integer;
    case SQL_BOOLEAN:
        return FieldType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Double;
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::Text;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return FieldType::Timestamp;
    default:
        return FieldType::Null;
    }
}

// Gives 1 for zero or a negative n. The result fits qint64 up to n = 18.
qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}
} // namespace

RowSet::RowSet(std::vector<Field> fields) : m_fields(std::move(fields))
{
    // The part of a row that is the same for every row: an 8-byte slot per field and one null bit
    // per field, rounded up to bytes. Two fields give 16 + 1 = 17.
    m_fixedSize = m_fields.size() * 8 + (m_fields.size() + 7) / 8;
}

// Returns -1 for an unknown name. If two columns share a name, the first one is found, so such
// columns need aliases.
int RowSet::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void RowSet::clear()
{
    m_data.clear();
    m_rowStart.clear();
}

void RowSet::reserve(size_t rows, size_t bytes)
{
    m_rowStart.reserve(rows);
    m_data.reserve(bytes);
}

// Copies one message into a packed row: slots, null flags, then the texts in field order. A text's
// slot holds its position and its length, 4 bytes each. With an integer and a VARCHAR "Ada" the
// fixed part is 17 bytes, the row 20, and the text's slot holds 17 and 3.
void RowSet::appendFromMessage(const unsigned char *msg, const std::vector<unsigned> &offsets,
                               const std::vector<unsigned> &nullOffsets)
{
    const size_t n = m_fields.size();
    const size_t start = m_data.size();
    // Size of the texts first, so the row is written in one go.
    size_t varBytes = 0;
    for (size_t i = 0; i < n; ++i) {
        if (m_fields[i].type != FieldType::Text || *reinterpret_cast<const short *>(msg + nullOffsets[i]))
            continue;
        if (m_fields[i].sqlType == SQL_VARYING)
            varBytes += *reinterpret_cast<const unsigned short *>(msg + offsets[i]);
        else
            varBytes += m_fields[i].length;
    }
    m_data.resize(start + m_fixedSize + varBytes);
    unsigned char *row = reinterpret_cast<unsigned char *>(m_data.data()) + start;
    unsigned char *nulls = row + n * 8;
    // The loop only ever sets bits, so the flags have to start at zero.
    std::memset(nulls, 0, (n + 7) / 8);
    uint32_t varPos = uint32_t(m_fixedSize);
    for (size_t i = 0; i < n; ++i) {
        unsigned char *slot = row + i * 8;
        const unsigned char *src = msg + offsets[i];
        const Field &f = m_fields[i];
        // A null keeps its slot, zeroed, so the other fields stay at the same place in every row.
        if (*reinterpret_cast<const short *>(msg + nullOffsets[i]) || f.type == FieldType::Null) {
            nulls[i / 8] |= uint8_t(1u << (i % 8));
            std::memset(slot, 0, 8);
            continue;
        }
        switch (f.sqlType) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_BOOLEAN: {
            qint64 v = 0;
            if (f.sqlType == SQL_SHORT) v = *reinterpret_cast<const int16_t *>(src);
            else if (f.sqlType == SQL_LONG) v = *reinterpret_cast<const int32_t *>(src);
            else if (f.sqlType == SQL_INT64) v = *reinterpret_cast<const int64_t *>(src);
            else v = *src ? 1 : 0;
            if (f.scale < 0) {
                // The raw value is the number without its decimal point: 12345 with scale -2 is
                // stored as 123.45.
                const double d = double(v) / double(pow10(-f.scale));
                std::memcpy(slot, &d, 8);
            } else {
                if (f.scale > 0) v *= pow10(f.scale);
                std::memcpy(slot, &v, 8);
            }
            break;
        }
        case SQL_FLOAT: {
            const double d = *reinterpret_cast<const float *>(src);
            std::memcpy(slot, &d, 8);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            std::memcpy(slot, src, 8);
            break;
        case SQL_TIMESTAMP: {
            const qint64 v = packTimestamp(*reinterpret_cast<const ISC_TIMESTAMP *>(src));
            std::memcpy(slot, &v, 8);
            break;
        }
        case SQL_TYPE_DATE: {
            const qint64 v = qint64(*reinterpret_cast<const ISC_DATE *>(src)) * kTicksPerDay;
            std::memcpy(slot, &v, 8);
            break;
        }
        // A bare time is stored as ticks on day 0, so toDateTime shows it with the date 17
        // November 1858.
        case SQL_TYPE_TIME: {
            const qint64 v = qint64(*reinterpret_cast<const ISC_TIME *>(src));
            std::memcpy(slot, &v, 8);
            break;
        }
        case SQL_VARYING:
        case SQL_TEXT: {
            uint32_t len;
            const unsigned char *bytes;
            if (f.sqlType == SQL_VARYING) {
                len = *reinterpret_cast<const unsigned short *>(src);
                // A varying text in the message is a 2-byte length followed by the bytes.
                bytes = src + 2;
            } else {
                len = f.length;
                bytes = src;
            }
            std::memcpy(row + varPos, bytes, len);
            if (f.sqlType == SQL_TEXT) // fixed-length texts come padded with blanks
                while (len > 0 && row[varPos + len - 1] == ' ')
                    --len;
            // Positions count from the start of the row, not of the buffer. Rows therefore stay
            // valid when the buffer moves as it grows, and appendRow can copy them as they are.
            // memcpy is used throughout because rows start at any byte and slots may be unaligned.
            std::memcpy(slot, &varPos, 4);
            std::memcpy(slot + 4, &len, 4);
            // Moves on by the full declared length for a fixed text even after trimming: CHAR(5)
            // "AB" is recorded with length 2 but takes 5 bytes. rowLength counts the same way, and
            // the two have to change together.
            varPos += (f.sqlType == SQL_VARYING) ? len : f.length;
            break;
        }
        default:
            nulls[i / 8] |= uint8_t(1u << (i % 8));
        }
    }
    m_rowStart.push_back(start);
}

// Works the size out from the row itself, since only the start of each row is recorded. Null texts
// take no room behind the fixed part.
size_t RowSet::rowLength(int row) const
{
    const unsigned char *r = rowPtr(row);
    size_t length = m_fixedSize;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields[i];
        if (f.type != FieldType::Text || ((r[m_fields.size() * 8 + i / 8] >> (i % 8)) & 1))
            continue;
        if (f.sqlType == SQL_VARYING) {
            uint32_t len;
            std::memcpy(&len, r + i * 8 + 4, 4);
            length += len;
        } else {
            length += f.length;
        }
    }
    return length;
}

// Copies a row byte for byte without converting it. Both sets must have the same fields in the
// same order, because the bytes are read back through this set's own field list.
void RowSet::appendRow(const RowSet &source, int row)
{
    const size_t length = source.rowLength(row);
    const size_t start = m_data.size();
    m_data.resize(start + length);
    std::memcpy(m_data.data() + start, source.rowPtr(row), length);
    m_rowStart.push_back(start);
}

bool RowSet::isNull(int row, int col) const
{
    const unsigned char *r = rowPtr(row);
    // One bit per field behind the slots: with 10 fields, column 9 is bit 1 of byte 80 + 1 = 81 of
    // the row.
    return (r[m_fields.size() * 8 + size_t(col) / 8] >> (col % 8)) & 1;
}

// Null gives 0, so use isNull where the difference matters. A double is rounded (2.6 gives 3), a
// text that is not a whole number gives 0, and a timestamp gives its packed ticks, which compare
// uses.
qint64 RowSet::toInt(int row, int col) const
{
    if (isNull(row, col))
        return 0;
    const unsigned char *slot = rowPtr(row) + size_t(col) * 8;
    switch (m_fields[size_t(col)].type) {
    case FieldType::Integer:
    case FieldType::Timestamp: {
        qint64 v;
        std::memcpy(&v, slot, 8);
        return v;
    }
    case FieldType::Double: {
        double d;
        std::memcpy(&d, slot, 8);
        return qRound64(d);
    }
    case FieldType::Text:
        return toString(row, col).trimmed().toLongLong();
    default:
        return 0;
    }
}

// Null and texts that are not numbers give 0, and so does a timestamp, unlike in toInt.
double RowSet::toDouble(int row, int col) const
{
    if (isNull(row, col))
        return 0;
    const unsigned char *slot = rowPtr(row) + size_t(col) * 8;
    switch (m_fields[size_t(col)].type) {
    case FieldType::Double: {
        double d;
        std::memcpy(&d, slot, 8);
        return d;
    }
    case FieldType::Integer:
        return double(toInt(row, col));
    case FieldType::Text:
        return toString(row, col).trimmed().toDouble();
    default:
        return 0;
    }
}

// The returned array points into the row buffer without copying it. It is valid only until this
// RowSet is changed or destroyed; copy it to keep it.
QByteArray RowSet::rawText(int row, int col) const
{
    if (isNull(row, col) || m_fields[size_t(col)].type != FieldType::Text)
        return {};
    const unsigned char *r = rowPtr(row);
    uint32_t pos, len;
    std::memcpy(&pos, r + size_t(col) * 8, 4);
    std::memcpy(&len, r + size_t(col) * 8 + 4, 4);
    return QByteArray::fromRawData(reinterpret_cast<const char *>(r + pos), int(len));
}

QString RowSet::toString(int row, int col) const
{
    if (isNull(row, col))
        return {};
    switch (m_fields[size_t(col)].type) {
    case FieldType::Text: {
        const QByteArray raw = rawText(row, col);
        return win1250::decode(raw.constData(), int(raw.size()));
    }
    case FieldType::Integer:
        return QString::number(toInt(row, col));
    case FieldType::Double:
        // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 is shown as 0.3.
        return QString::number(toDouble(row, col), 'g', 15);
    case FieldType::Timestamp: {
        const QDateTime dt = toDateTime(row, col);
        // Midnight is taken to mean "a date without a time", so a real time of 00:00:00 is left
        // out as well.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    default:
        return {};
    }
}

// The reverse of packTimestamp. 1764000000 gives 2 days and 36000000 ticks, that is 19 November
// 1858, 01:00. Qt's time holds milliseconds, so the last tenth of one is dropped.
QDateTime timestampToDateTime(qint64 packed)
{
    const qint64 days = packed / kTicksPerDay;
    const qint64 ticks = packed % kTicksPerDay;
    return QDateTime(QDate::fromJulianDay(days + 2400001), QTime::fromMSecsSinceStartOfDay(int(ticks / 10)));
}

QDateTime RowSet::toDateTime(int row, int col) const
{
    if (isNull(row, col) || m_fields[size_t(col)].type != FieldType::Timestamp)
        return {};
    qint64 v;
    std::memcpy(&v, rowPtr(row) + size_t(col) * 8, 8);
    return timestampToDateTime(v);
}

QVariant RowSet::value(int row, int col) const
{
    if (isNull(row, col))
        return {};
    switch (m_fields[size_t(col)].type) {
    case FieldType::Integer: {
        const qint64 v = toInt(row, col);
        // Numbers that fit become a plain int and larger ones stay 64-bit, so 3000000000 arrives
        // as a long long. The variant's type can thus differ between rows of one column.
        if (v >= INT_MIN && v <= INT_MAX)
            return QVariant(int(v));
        return QVariant(v);
    }
    case FieldType::Double:
        return toDouble(row, col);
    case FieldType::Text:
        return toString(row, col);
    case FieldType::Timestamp:
        return toDateTime(row, col);
    default:
        return {};
    }
}

// Returns -1, 0 or 1 for use in sorting; two nulls are equal.
int RowSet::compare(int a, int b, int col) const
{
    // Nulls sort first, as the database sorts them in ascending order.
    const bool na = isNull(a, col), nb = isNull(b, col);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (m_fields[size_t(col)].type) {
    case FieldType::Integer:
    case FieldType::Timestamp: {
        const qint64 x = toInt(a, col), y = toInt(b, col);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Double: {
        const double x = toDouble(a, col), y = toDouble(b, col);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Text: {
        // Texts compare by their Windows-1250 bytes, not by the rules of a language, so accented
        // letters come after "z". When one text begins the other, the shorter goes first: "Jan"
        // before "Jana".
        const QByteArray x = rawText(a, col), y = rawText(b, col);
        const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    default:
        return 0;
    }
}

// ----------------------------------------------------------------- Statement

struct Statement::Input {
    // Owned by this struct and released with it. It stays null for a statement without parameters,
    // and the callers then pass no buffer either.
    IMessageMetadata *meta = nullptr;
    std::vector<unsigned char> buffer;
    ~Input()
    {
        if (meta)
            meta->release();
    }
};

// Prepares the text at once, starting the transaction if needed, and reads the description of the
// output columns. m_fields, m_offsets and m_nullOffsets run in parallel, one entry per column, and
// a statement without a result leaves them empty.
Statement::Statement(Transaction &transaction, const QString &sql) : m_tra(transaction), m_sql(sql)
{
    if (!m_tra.active())
        m_tra.start();
    Status st;
    const QByteArray text = win1250::encode(sql);
    m_stmt = m_tra.attachment().handle()->prepare(&st, m_tra.handle(), 0, text.constData(), kDialect,
                                                   IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    m_out = m_stmt->getOutputMetadata(&st);
    st.check();
    const unsigned n = m_out->getCount(&st);
    m_msgLength = m_out->getMessageLength(&st);
    for (unsigned i = 0; i < n; ++i) {
        Field f;
        // The alias is used, so a renamed or computed column is found under the name the statement
        // gives it.
        f.name = QString::fromUtf8(m_out->getAlias(&st, i)).trimmed().toUpper();
        f.relation = QString::fromUtf8(m_out->getRelation(&st, i)).trimmed();
        // The lowest bit only says whether the column may be null: 449 and 448 are both
        // SQL_VARYING. It is removed so that the types can be compared and switched on.
        f.sqlType = m_out->getType(&st, i) & ~1u;
        f.length = m_out->getLength(&st, i);
        f.scale = m_out->getScale(&st, i);
        f.type = fieldTypeOf(f.sqlType, f.scale);
        m_fields.push_back(f);
        m_offsets.push_back(m_out->getOffset(&st, i));
        m_nullOffsets.push_back(m_out->getNullOffset(&st, i));
    }
    st.check();
}

Statement::~Statement()
{
    // Takes the errors of the calls below; they are not checked, since a destructor must not
    // throw.
    Status st;
    if (m_out)
        m_out->release();
    if (m_stmt)
        m_stmt->free(&st);
}

// Describes the parameters by the types of the given values instead of the types the statement
// expects, and leaves the conversion to the database. This takes two passes: the offsets in the
// buffer are known only once the description is complete.
std::unique_ptr<Statement::Input> Statement::bindParams(const QVariantList &params)
{
    auto in = std::make_unique<Input>();
    Status st;
    IMessageMetadata *orig = m_stmt->getInputMetadata(&st);
    st.check();
    const unsigned n = orig->getCount(&st);
    // The original description is released before each way out, the throw included.
    if (unsigned(params.size()) != n) {
        orig->release();
        throw DbError(QStringLiteral("The statement takes %1 parameters, %2 were given: %3")
                          .arg(n).arg(params.size()).arg(m_sql));
    }
    if (n == 0) {
        orig->release();
        return in;
    }
    std::vector<QByteArray> texts(n);
    IMetadataBuilder *b = orig->getBuilder(&st);
    st.check();
    for (unsigned i = 0; i < n; ++i) {
        const QVariant &v = params[int(i)];
        const int t = v.typeId();
        if (!v.isValid() || v.isNull()) {
            // A null keeps the type the statement expects and only gets the nullable bit.
            b->setType(&st, i, (orig->getType(&st, i) & ~1u) | 1u);
        } else if (t == QMetaType::Bool || t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong
                   || t == QMetaType::ULongLong || t == QMetaType::Short || t == QMetaType::UShort
                   || t == QMetaType::Long || t == QMetaType::ULong) {
            b->setType(&st, i, SQL_INT64 + 1);
            b->setLength(&st, i, 8);
            b->setScale(&st, i, 0);
        } else if (t == QMetaType::Double || t == QMetaType::Float) {
            b->setType(&st, i, SQL_DOUBLE + 1);
            b->setLength(&st, i, 8);
            b->setScale(&st, i, 0);
        } else if (t == QMetaType::QDateTime || t == QMetaType::QDate) {
            b->setType(&st, i, SQL_TIMESTAMP + 1);
            b->setLength(&st, i, 8);
            b->setScale(&st, i, 0);
        } else {
            // Everything that is not a number, a truth value or a date goes as text. It is encoded
            // now because the description needs its length in bytes, and an unstorable character
            // stops the statement before it runs.
            texts[i] = win1250::encode(v.toString());
            b->setType(&st, i, SQL_VARYING + 1);
            // An empty text is described with length 1, while the length written into the buffer
            // below stays 0.
            b->setLength(&st, i, unsigned(std::max<qsizetype>(1, texts[i].size())));
            b->setCharSet(&st, i, 51); // WIN1250
        }
        st.check();
    }
    in->meta = b->getMetadata(&st);
    b->release();
    orig->release();
    st.check();
    in->buffer.assign(in->meta->getMessageLength(&st), 0);
    unsigned char *buf = in->buffer.data();
    for (unsigned i = 0; i < n; ++i) {
        const QVariant &v = params[int(i)];
        const unsigned off = in->meta->getOffset(&st, i);
        // The null indicator is a separate short in the buffer: -1 for null, 0 for a value.
        short *null = reinterpret_cast<short *>(buf + in->meta->getNullOffset(&st, i));
        if (!v.isValid() || v.isNull()) {
            *null = -1;
            continue;
        }
        *null = 0;
        switch (in->meta->getType(&st, i) & ~1u) {
        case SQL_INT64: {
            const int64_t x = v.toLongLong();
            std::memcpy(buf + off, &x, 8);
            break;
        }
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(buf + off, &x, 8);
            break;
        }
        case SQL_TIMESTAMP: {
            // A date without a time is sent as the start of that day.
            const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            const ISC_TIMESTAMP ts = toTimestamp(dt);
            std::memcpy(buf + off, &ts, sizeof ts);
            break;
        }
        case SQL_VARYING: {
            const unsigned short len = static_cast<unsigned short>(texts[i].size());
            std::memcpy(buf + off, &len, 2);
            std::memcpy(buf + off + 2, texts[i].constData(), len);
            break;
        }
        default:
            break;
        }
    }
    st.check();
    return in;
}

// Returns the number of affected rows. A statement with output columns is fetched to its end
// instead and gives 0, so a caller cannot take 0 to mean that it found nothing.
int Statement::execute(const QVariantList &params)
{
    auto in = bindParams(params);
    Status st;
    // The transaction may have been committed since the statement was prepared; a new one is
    // started then, and the prepared statement is used again.
    if (!m_tra.active())
        m_tra.start();
    if (!m_fields.empty()) {
        // A SELECT run as a statement: fetch and forget.
        fetchCountOnly(params);
        return 0;
    }
    m_stmt->execute(&st, m_tra.handle(), in->meta, in->meta ? in->buffer.data() : nullptr, nullptr, nullptr);
    st.check();
    const ISC_UINT64 n = m_stmt->getAffectedRecords(&st);
    st.check();
    return int(n);
}

// The caller owns the cursor and has to close it; fetchAll and fetchCountOnly do so before they
// check for errors.
IResultSet *Statement::openCursor(const QVariantList &params)
{
    auto in = bindParams(params);
    if (!m_tra.active())
        m_tra.start();
    Status st;
    IResultSet *rs = m_stmt->openCursor(&st, m_tra.handle(), in->meta, in->meta ? in->buffer.data() : nullptr, m_out, 0);
    st.check();
    return rs;
}

// Fetches everything into memory. Setting `cancel` from another thread stops the loop after the
// next row and throws Cancelled. A fetch broken off by Attachment::cancelOperation instead ends
// with an error in `st` and comes out as a plain DbError.
RowSet Statement::fetchAll(const QVariantList &params, const std::atomic<bool> *cancel)
{
    keepFreedMemoryForReloads();
    RowSet rows(m_fields);
    IResultSet *rs = openCursor(params);
    // Statements with parameters vary in size with them: they grow as they come.
    const bool sized = params.isEmpty();
    const FetchSize last = sized ? fetchSizes().get(m_sql) : FetchSize();
    // Reserves the last size plus about 3 percent and a little more: 3200 rows become 3200 + 100 +
    // 16 = 3316.
    if (last.rows > 0)
        rows.reserve(last.rows + last.rows / 32 + 16, last.bytes + last.bytes / 32 + 4096);
    std::vector<unsigned char> msg(m_msgLength);
    Status st;
    FetchSize size;
    bool cancelled = false;
    while (rs->fetchNext(&st, msg.data()) == IStatus::RESULT_OK) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            cancelled = true;
            break;
        }
        rows.appendFromMessage(msg.data(), m_offsets, m_nullOffsets);
        if (sized)
            size.bytes += rowBytes(msg.data(), m_fields, m_offsets, m_nullOffsets);
    }
    // A second status, because closing with the first would overwrite the error that ended the
    // fetch, which is checked only afterwards.
    Status st2;
    rs->close(&st2);
    if (st2.operator&()->getState() & IStatus::STATE_ERRORS)
        rs->release(); // a cursor that cannot be closed (the fetch was cancelled) is only let go
    if (cancelled)
        throw Cancelled();
    st.check();
    // Recorded only after a complete fetch; a cancelled or failed one has already thrown, so it
    // cannot leave a size that is too small.
    if (sized) {
        size.rows = size_t(rows.rowCount());
        fetchSizes().put(m_sql, size);
        if (last.rows == 0 && size.bytes >= kLargeFetch)
            releaseGrowthCopies();
    }
    return rows;
}

// Counts by fetching every row and keeping none, so it costs the whole transfer. All rows land in
// the same buffer.
qint64 Statement::fetchCountOnly(const QVariantList &params)
{
    IResultSet *rs = openCursor(params);
    std::vector<unsigned char> msg(m_msgLength);
    Status st;
    qint64 n = 0;
    while (rs->fetchNext(&st, msg.data()) == IStatus::RESULT_OK)
        ++n;
    Status st2;
    rs->close(&st2);
    st.check();
    return n;
}

// The first column of the first row. No row and a null value both give an invalid QVariant. All
// rows are fetched, so the statement should return just one.
QVariant Statement::scalar(const QVariantList &params)
{
    RowSet rows = fetchAll(params);
    if (rows.rowCount() == 0 || rows.fieldCount() == 0)
        return {};
    return rows.value(0, 0);
}

} // namespace db
