// Every write runs inside a guard that rolls the shared transaction back unless
// the unit was committed, so a failed write leaves nothing half-written.
#pragma once

#include <QString>
#include <functional>

class TDataModule_main;

namespace db {
class DbError;
}

class WriteGuard {
public:
    explicit WriteGuard(TDataModule_main &main);
    ~WriteGuard();
    WriteGuard(const WriteGuard &) = delete;
    WriteGuard &operator=(const WriteGuard &) = delete;
    void commit();

private:
    TDataModule_main &m_main;
    bool m_done = false;
};

// Runs `unit` (its inserts, updates and deletes) and commits. Numbers users see
// are the highest present plus one (data/newids.h), so several copies saving at
// once can pick the same one, and a row another copy is changing is locked for a
// moment. When the database refuses the unit for such a clash (a key another
// copy has just taken, a lock conflict, a deadlock, an update conflict),
// everything is rolled back and the unit runs again on fresh rows after a short
// random pause (it must allocate its identifiers inside), up to kRunWriteAttempts times in all and
// no new attempt after kRunWriteBudgetMs: a save never holds the window longer
// than that plus one lock wait. When every attempt was refused, the user is told
// and nothing is written. A write the disk refuses (full, not writable) is
// rolled back, reported and logged. A write that finds the connection to the
// server gone is rolled back by the server; the program goes into its
// connection-lost state (it reconnects by itself) and the user is told that
// nothing was saved and the values stay in the window, to be saved again once
// the connection is back. Other database errors roll back and are thrown on.
// Returns true when the unit was committed.
bool RunWrite(TDataModule_main &main, const std::function<void()> &unit);

inline constexpr int kRunWriteAttempts = 10;
inline constexpr int kRunWriteBudgetMs = 4000;

// The refusals a new attempt can get past: another copy's key or lock.
bool IsWriteClash(const db::DbError &e);
// The database file could not be written (disk full, file-size limit, I/O error).
bool IsDiskWriteFailure(const db::DbError &e);

// The message shown when every attempt was refused for a taken key (set from the language file).
QString &DuplicateIdMessage();
// Shown when every attempt met another copy's lock.
QString BusyMessage();
// Shown (with the engine's own text under it) when the disk refused the write.
QString DiskWriteFailedMessage();
// Shown when a save met a lost connection.
QString ConnectionLostSaveMessage();

// The message shown when a save finds its record gone: another copy deleted it
// meanwhile (set from the language file). The editor stays open with the values.
QString &RecordDeletedMessage();
