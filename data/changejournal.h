// The change journal: every table's AFTER INSERT OR UPDATE OR DELETE trigger
// writes (sequence number, table, row ID, kind) into CHANGE_LOG and posts
// EVENT_DB. A copy of the program reads the entries after the position its
// lists reflect and patches those lists with the changed rows only.
//
// Sequence numbers come from a generator, outside any transaction: a number
// taken by a transaction that commits later than a higher one is seen later.
// Such holes are remembered and looked at again at each read, for a while; a
// hole that never fills was a rolled-back change.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>

namespace db {
class Attachment;
class Transaction;
}

// The rows that changed, by table (upper-case table name → row IDs).
class ChangeSet {
public:
    void add(const QString &table, qint64 id) { m_rows[table].insert(id); }
    bool empty() const { return m_rows.isEmpty(); }
    bool has(const QString &table) const { return m_rows.contains(table); }
    void remove(const QString &table) { m_rows.remove(table); }
    QSet<qint64> ids(const QString &table) const { return m_rows.value(table); }
    QStringList tables() const { return m_rows.keys(); }

private:
    QHash<QString, QSet<qint64>> m_rows;
};

class ChangeJournal {
public:
    // The tables whose triggers write the journal.
    static const QStringList &tables();
    // Makes the journal table, its generator and index and gives every table's
    // trigger the journal body. Idempotent; false (with the reason) when the
    // database refused a step.
    static bool install(db::Attachment &attachment, QString *error = nullptr);
    // Whether the database has the journal and every trigger writes it.
    static bool present(db::Transaction &transaction);
    // Deletes entries older than a day; the result is the number deleted.
    static int prune(db::Attachment &attachment, const QDateTime &now);

    // Starts following the journal from what it holds now (the lists are
    // about to be loaded): the highest committed number, and the holes just
    // below it that a running transaction may still fill.
    void start(db::Transaction &transaction);
    bool started() const { return m_started; }
    void stop() { m_started = false; m_gaps.clear(); }
    qint64 position() const { return m_position; }

    // The changes committed since the last read. `lost` is set when the
    // journal cannot tell (it was pruned past the position): the caller
    // loads everything again and calls start().
    ChangeSet read(db::Transaction &transaction, bool *lost = nullptr);

    // How long an unfilled hole is looked at again.
    static constexpr int kGapLifeSeconds = 600;
    // How many numbers below the position start() looks at for holes.
    static constexpr int kStartWindow = 64;

private:
    bool m_started = false;
    qint64 m_position = 0;
    QDateTime m_lastRead;
    std::map<qint64, QDateTime> m_gaps; // number → when it was seen missing
};
