// Every write runs inside a guard that rolls the shared transaction back unless
// the unit was committed, so a failed write leaves nothing half-written.
#pragma once

#include <QString>
#include <functional>

class TDataModule_main;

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

// Runs `unit` (its inserts, updates and deletes) and commits. New identifiers are
// the highest present plus one, so two copies saving at once can pick the same
// one: the database refuses the second insert, and the unit then runs once more
// on fresh rows (it must allocate its identifiers inside). When that fails too,
// the user is told and nothing is written. Other database errors roll back and
// are thrown on. Returns true when the unit was committed.
bool RunWrite(TDataModule_main &main, const std::function<void()> &unit);

// The message shown when the second attempt is refused too (set from the language file).
QString &DuplicateIdMessage();

// The message shown when a save finds its record gone: another copy deleted it
// meanwhile (set from the language file). The editor stays open with the values.
QString &RecordDeletedMessage();
