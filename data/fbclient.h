// A thin layer over Firebird's own C++ interface. No window and no data module
// sees the client's types: they talk to Attachment, Transaction, Statement and
// RowSet, and get DbError when the database refuses something.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IMessageMetadata;
class IResultSet;
}

namespace db {

// An error reported by the database client, with the Firebird error codes.
class DbError : public std::runtime_error {
public:
    DbError(const QString &message, std::vector<intptr_t> codes = {});
    QString message() const { return QString::fromUtf8(what()); }
    bool hasCode(intptr_t code) const;
    // The insert was refused because the key already exists.
    bool isUniqueViolation() const;
    // The connection to the database went away (the server ended or restarted,
    // the network broke, the attachment was shut down): the statement may come
    // through on a new connection, nothing is wrong with it.
    bool isConnectionLost() const;

private:
    std::vector<intptr_t> m_codes;
};

// A fetch stopped because its cancel flag was set.
class Cancelled : public DbError {
public:
    Cancelled();
};

// The database's character set: Windows-1250 bytes to and from Qt strings.
// Text goes in composed (NFC), so a letter typed or pasted as a base letter plus
// a combining mark is stored as the one Windows-1250 letter. A character with no
// Windows-1250 form is never replaced: encode() throws DbError for it, and the
// input fields refuse it before it gets that far (app/textinput.h).
namespace win1250 {
QString decode(const char *bytes, int length);
QByteArray encode(const QString &text);
// The text in composed form (NFC).
QString normalized(const QString &text);
bool canEncode(char32_t c);
// The distinct characters of the composed text that have no Windows-1250 form.
QString unencodable(const QString &text);
}

// Points the client at the program's own Firebird folder and at the shared lock
// folder, before the first client call. Values already in the environment are
// kept (tests and packaged installs set them themselves).
void prepareEnvironment(const QString &programFolder, const QString &firebirdFolder = {});
// Called after every attach or create, whether it worked or not (the embedded
// engine loads its providers then and sets signal handlers of its own, which
// the program puts back). Any thread may call it.
void setAfterAttach(void (*hook)());

// The lock folder of every embedded engine on this computer that opens the
// shop's database files: every copy of the program, whatever its program folder,
// and the tools it runs (gbak). Engines that open one file with different lock
// folders do not see each other and destroy committed rows, so the folder is
// fixed per user: /run/user/<user id>/kolvex07-firebird-lock where the system
// keeps a runtime folder for the user (a memory file system that the user's
// files do not fill), else /tmp/kolvex07-firebird-lock-<user id>; readable by
// its owner only.
QString SharedLockFolder();
// Why the lock folder in use cannot be used safely (it could not be made, is not
// a folder, belongs to another user, or its disk has less free space than the
// engine's lock and monitor tables need: a full one ends the engine with
// SIGBUS); empty when it is fine.
QString LockFolderProblem();
// The free space the lock folder's disk must have (tests raise it).
qint64 &LockFolderMinimumFree();
QString LockFolderSpaceProblem(const QString &folder);

// The database login: the character set and SQL dialect are fixed, user and password vary.
struct LoginParams {
    QString user = QStringLiteral("SYSDBA");
    QString password;
};

class Attachment {
public:
    Attachment();
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    void open(const QString &fileName, const LoginParams &login);
    // Creates a new database file in SQL dialect 1 with the WIN1250 character set
    // and leaves it open.
    void create(const QString &fileName, const LoginParams &login);
    // Switches the database's forced writes (synchronous page writes) on or off;
    // the setting stays with the database file.
    static void setForcedWrites(const QString &fileName, const LoginParams &login, bool on);
    void close();
    bool isOpen() const { return m_att != nullptr; }
    // One round trip to the server: throws DbError when the connection is gone.
    void ping();
    QString fileName() const { return m_fileName; }
    Firebird::IAttachment *handle() const { return m_att; }
    // Runs one statement without parameters in its own transaction (DDL).
    void executeImmediate(const QString &sql);
    // Asks the engine to stop the statement this attachment is running now. Meant
    // to be called from another thread than the one using the attachment (which
    // then gets a DbError); whatever it runs next may be refused as well, so the
    // attachment is only good for closing afterwards. Never throws.
    void cancelOperation();
    // Called by the thread using the attachment once it no longer needs to be
    // stoppable: a cancel asked for earlier (or arriving late) no longer refuses
    // what it runs next, such as the rollback before closing. Never throws.
    void ignoreCancel();

private:
    Firebird::IAttachment *m_att = nullptr;
    QString m_fileName;
};

// How a transaction sees the commits of others.
enum class Isolation {
    // Writes; every statement sees what was committed before it started; waits
    // up to 10 s for a locked row. What the program's own transactions use.
    ReadCommitted,
    // Read-only and consistent: every statement sees the database as it was
    // when the transaction started; never waits for a lock.
    Snapshot,
};

class Transaction {
public:
    explicit Transaction(Attachment &attachment);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start(Isolation isolation = Isolation::ReadCommitted);
    void commit();
    void rollback();
    // Undoes the writes and keeps the transaction going.
    void rollbackRetaining();
    bool active() const { return m_tra != nullptr; }
    // Forgets the transaction without talking to the database (the attachment is gone).
    void forget();
    Firebird::ITransaction *handle() const { return m_tra; }
    Attachment &attachment() const { return m_att; }

private:
    Attachment &m_att;
    Firebird::ITransaction *m_tra = nullptr;
};

enum class FieldType { Integer, Double, Text, Timestamp, Null };

struct Field {
    QString name;        // alias as the statement gives it, upper case
    QString relation;    // table the column comes from, when it is a plain column
    FieldType type = FieldType::Null;
    unsigned sqlType = 0;
    unsigned length = 0; // declared length in bytes for texts
    int scale = 0;
};

// Rows fetched into compact storage: each row is one block of bytes holding an
// 8-byte slot per column (a number, a timestamp, or where a text lies), the null
// flags, then the texts' bytes as they came from the database. Values are decoded
// only when they are read.
class RowSet {
public:
    RowSet() = default;
    explicit RowSet(std::vector<Field> fields);

    int rowCount() const { return int(m_rowStart.size()); }
    int fieldCount() const { return int(m_fields.size()); }
    const std::vector<Field> &fields() const { return m_fields; }
    const Field &field(int col) const { return m_fields[size_t(col)]; }
    // Column index by name, without regard to case; -1 when there is none.
    int indexOf(const QString &name) const;

    bool isNull(int row, int col) const;
    qint64 toInt(int row, int col) const;     // 0 for null; texts and doubles converted
    double toDouble(int row, int col) const;  // 0 for null
    QString toString(int row, int col) const; // empty for null
    QDateTime toDateTime(int row, int col) const;
    QVariant value(int row, int col) const;   // null QVariant for null
    // The raw bytes of a text value, as stored (for byte-wise comparisons).
    QByteArray rawText(int row, int col) const;
    int compare(int rowA, int rowB, int col) const;

    void clear();
    void reserve(size_t rows, size_t bytes);
    size_t bytesUsed() const { return m_data.capacity() + m_rowStart.capacity() * sizeof(size_t); }

    // Appends a copy of another row set's row (same columns).
    void appendRow(const RowSet &source, int row);
    // The bytes one row takes.
    size_t rowLength(int row) const;

    // Filling, used by Statement.
    void appendFromMessage(const unsigned char *msg, const std::vector<unsigned> &offsets,
                           const std::vector<unsigned> &nullOffsets);

private:
    const unsigned char *rowPtr(int row) const { return reinterpret_cast<const unsigned char *>(m_data.data()) + m_rowStart[size_t(row)]; }
    std::vector<Field> m_fields;
    std::vector<char> m_data;
    std::vector<size_t> m_rowStart;
    size_t m_fixedSize = 0;
};

class Statement {
public:
    Statement(Transaction &transaction, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    QString sql() const { return m_sql; }
    // Runs a statement that returns no rows; the result is the number of rows it touched.
    int execute(const QVariantList &params = {});
    // Runs a SELECT and fetches every row. With a cancel flag, the flag is looked
    // at before each row; once it is set the fetch stops and throws Cancelled.
    RowSet fetchAll(const QVariantList &params = {}, const std::atomic<bool> *cancel = nullptr);
    // Runs a SELECT and returns the first column of the first row (null when none).
    QVariant scalar(const QVariantList &params = {});
    // The minimal fetch loop (benchmarks): counts rows without storing them.
    qint64 fetchCountOnly(const QVariantList &params = {});

private:
    struct Input;
    std::unique_ptr<Input> bindParams(const QVariantList &params);
    Firebird::IResultSet *openCursor(const QVariantList &params);

    Transaction &m_tra;
    QString m_sql;
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IMessageMetadata *m_out = nullptr;
    std::vector<Field> m_fields;
    std::vector<unsigned> m_offsets, m_nullOffsets;
    unsigned m_msgLength = 0;
};

// Shorthand for one statement in a transaction.
inline int execSql(Transaction &t, const QString &sql, const QVariantList &params = {})
{
    Statement s(t, sql);
    return s.execute(params);
}

QDateTime timestampToDateTime(qint64 packed);

} // namespace db
