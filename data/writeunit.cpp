/*
 * Turns a caller's inserts, updates and deletes into one transaction that is committed whole or
 * rolled back, and sorts the errors that stop it. RunWrite makes a new WriteGuard for each
 * attempt, so the rollback is done before its catch block looks at the error. A lost connection is
 * tested first, then a disk failure, then a clash: the first two end with a message, a clash leads
 * to another attempt, and other errors go on to the caller.
 */
#include "data/writeunit.h"

#include "base/applog.h"
#include "base/dialogs.h"
#include "base/language.h"
#include "data/datamodule_main.h"
#include "data/fbclient.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <ibase.h>

#include <algorithm>

WriteGuard::WriteGuard(TDataModule_main &main) : m_main(main)
{
    m_main.StartTransaction();
}

WriteGuard::~WriteGuard()
{
    // RollbackWork never throws: a destructor that threw while an error
    // unwinds would end the program.
    if (!m_done)
        m_main.RollbackWork();
}

void WriteGuard::commit()
{
    m_main.CommitWork();
    // Set after CommitWork has returned, so a commit that throws still gets its rollback from the
    // destructor.
    m_done = true;
}

// Returns a reference to a static text so that the wording can be replaced while the program runs;
// BusyMessage instead looks its text up at each call.
QString &DuplicateIdMessage()
{
    static QString text = QStringLiteral(
        "Záznam se nepodařilo uložit, protože jiná kopie programu právě uložila záznam se stejným číslem. "
        "Nic nebylo zapsáno; zkuste to prosím znovu.");
    return text;
}

QString BusyMessage()
{
    return Tr(QStringLiteral("DataSafety"), QStringLiteral("STR_SAVE_BUSY"),
              QStringLiteral("Záznam se nepodařilo uložit, protože stejná data právě ukládá jiná kopie programu. "
                             "Nic nebylo zapsáno; zkuste to prosím za chvíli znovu."));
}

QString DiskWriteFailedMessage()
{
    return Tr(QStringLiteral("DataSafety"), QStringLiteral("STR_DISK_WRITE_FAILED"),
              QStringLiteral("Databázi se nepodařilo zapsat na disk (disk je možná plný). Nic nebylo uloženo; "
                             "uvolněte místo na disku a zkuste to znovu."));
}

QString ConnectionLostSaveMessage()
{
    return Tr(QStringLiteral("DataSafety"), QStringLiteral("STR_SAVE_CONNECTION_LOST"),
              QStringLiteral("Spojení s databází se přerušilo, záznam nebyl uložen. Hodnoty zůstávají v okně; "
                             "program se připojuje znovu sám, pak záznam uložte znovu."));
}

QString &RecordDeletedMessage()
{
    static QString text = QStringLiteral(
        "Záznam mezitím smazala jiná kopie programu, změny nebyly uloženy. Hodnoty zůstávají v okně.");
    return text;
}

bool IsWriteClash(const db::DbError &e)
{
    return e.isUniqueViolation() || e.hasCode(isc_lock_conflict) || e.hasCode(isc_deadlock)
        || e.hasCode(isc_update_conflict) || e.hasCode(isc_lock_timeout);
}

bool IsDiskWriteFailure(const db::DbError &e)
{
    return e.hasCode(isc_io_error) || e.hasCode(isc_io_write_err);
}

// The unit may run up to ten times, so whatever it changes outside the database must bear
// repeating. An exception that is not a DbError passes straight through, after the guard has
// rolled back.
bool RunWrite(TDataModule_main &main, const std::function<void()> &unit)
{
    QElapsedTimer spent;
    spent.start();
    // Stays true while every clash so far was a taken key; a single lock or update conflict turns
    // the final message into BusyMessage.
    bool onlyKeys = true;
    for (int attempt = 1;; ++attempt) {
        try {
            WriteGuard guard(main);
            unit();
            guard.commit();
            return true;
        } catch (const db::DbError &e) {
            // The guard has rolled everything back and closed the queries, so the
            // next attempt reads the identifiers afresh.
            if (e.isConnectionLost() || main.connectionLost()) {
                main.noteConnectionLost(e.message());
                ShowError(ConnectionLostSaveMessage());
                return false;
            }
            if (IsDiskWriteFailure(e)) {
                AppendLog(QStringLiteral("Save not written: ") + e.message());
                ShowError(DiskWriteFailedMessage() + QStringLiteral("\n\n") + e.message());
                return false;
            }
            if (!IsWriteClash(e))
                throw;
            onlyKeys = onlyKeys && e.isUniqueViolation();
            // Time is checked between attempts and does not interrupt a running unit. The last
            // refusal leaves before the pause. The pause's upper bound is 50 ms after attempt 1,
            // then 100, 200, and 400 from attempt 4 on; the bound is excluded, so the first pause
            // is 5 to 49 ms.
            if (attempt >= kRunWriteAttempts || spent.elapsed() >= kRunWriteBudgetMs)
                break;
        }
        // A random pause whose range doubles with each attempt (at most 0.4 s),
        // so copies that clashed spread out instead of meeting again at once.
        QThread::msleep(QRandomGenerator::global()->bounded(5, std::min(25 << attempt, 400)));
    }
    AppendLog(QStringLiteral("Save refused after repeated clashes with another copy"));
    ShowError(onlyKeys ? DuplicateIdMessage() : BusyMessage());
    return false;
}
