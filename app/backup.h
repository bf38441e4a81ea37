// Backing up the shop's database into Firebird backup files (".fbk") and
// restoring it from one, with Firebird's own tool `gbak`.
//
// - gbak is taken from the program folder, else from PATH. Its arguments are a
//   list (no shell line), every path one argument of its own; the user "SYSDBA"
//   and the password go to it only through ISC_USER / ISC_PASSWORD in its
//   environment. It inherits FIREBIRD and FIREBIRD_LOCK, so it shares the
//   program's own engine settings and lock folder and `gbak -b` works while the
//   program (and other copies) have the database open.
// - Backup on demand (DataBackup / BackupDatabase) runs gbak without blocking the
//   window and tells the user how it ended.
// - The automatic backup at shut-down (AutoBackupAtClose) starts gbak detached,
//   so it outlives the window; a small fixed shell script around it appends the
//   outcome to bug.log.
// - Restore (DataRestore / RestoreDatabase) never touches the working database
//   until a complete copy has been restored beside it, and only replaces it when
//   no other copy of the program holds it open. The previous file is kept as
//   "ZELM07.GDB.bak".
// Both work only for a database on this computer ("Local", "LocalOther").
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;
class TDataModule_main;

// ---------------------------------------------------------------------------
// Files and names

// One found file: its name (without the folder) and the time of its last change.
struct TFileZaznam {
    QString name;
    QDateTime time;
};

// Sorts by file time, oldest first. Stable: files with equal times keep the
// order they came in (the listing order).
void SortFilesByTime(QList<TFileZaznam> &files);

// Lists the files (not folders; hidden ones too) of `folder` whose names match
// `mask` (wildcards, letter case ignored), in the order the file system gives
// them, and deletes all but the `keep` newest. Every matching file counts,
// however many there are. Returns how many files were deleted.
int DeleteOldBackups(int keep, const QString &folder, const QString &mask);

// "a_ddmmyyyy_Hmmss.fbk": the hour without a leading zero, e.g. 14.12.2024
// 09:05:07 gives "a_14122024_90507.fbk".
QString AutoBackupFileName(const QDateTime &at);

// The file name chosen in the save dialog with ".fbk" appended, unless it already
// ends with ".fbk" (letter case ignored). Relative names are made absolute.
QString BackupTargetName(const QString &chosen);

// A backup is written under BackupPartName(target) (target + ".part") and
// renamed to `target` only when gbak has finished it without error, so a
// backup killed half-way never stands among the good ones. FinishBackupFile
// flushes the finished file to the disk and renames it (false and the reason
// when that fails; the temporary file is then removed).
QString BackupPartName(const QString &target);
bool FinishBackupFile(const QString &target, QString *error = nullptr);
// Deletes the "a_*.fbk.part" files of `folder` unchanged for longer than
// kPartialBackupStaleSecs before `now` (left by a killed automatic backup).
inline constexpr int kPartialBackupStaleSecs = 600;
int DeleteStalePartialBackups(const QString &folder, const QDateTime &now);

// The database file: the path setting + "ZELM07.GDB" (db/ in the program
// folder when the setting is empty).
QString DatabaseFilePath();

// Where the previous database is kept after a restore, and where the backup is
// restored to before it replaces the database.
QString PreviousDatabasePath(const QString &database); // database + ".bak"
QString RestoredDatabasePath(const QString &database); // database + ".new-<pid>"
inline const QString kRestoredMarker = QStringLiteral(".new");
inline const QString kCreatingMarker = QStringLiteral(".creating");
// Removes what killed creations and restores left beside the database.
void RemoveDatabaseLeftovers(const QString &database);

// ---------------------------------------------------------------------------
// Running gbak

// "gbak" in the program folder when it is there and executable, else gbak from
// PATH; empty when there is none.
QString GbakPath();

// The arguments of a backup of `database` into `target` and of a restore of
// `backup` into the new file `newDatabase`. Neither holds the user or password.
QStringList GbakBackupArguments(const QString &database, const QString &target);
QStringList GbakRestoreArguments(const QString &backup, const QString &newDatabase);

// This process's environment (FIREBIRD, FIREBIRD_LOCK included) with ISC_USER
// "SYSDBA" and ISC_PASSWORD the database password setting.
QProcessEnvironment GbakEnvironment();

// Starts `program` and waits for its end, processing window events at least
// every 100 ms meanwhile. The result is its exit code; -1 when it could not be
// started or crashed. When `output` is given it receives what the program wrote
// (standard output and error together).
int RunAndWait(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, QByteArray *output = nullptr);

// ---------------------------------------------------------------------------
// Backup

// One backup on demand, running in the background. When gbak ends the job
// shows the outcome (when asked to), appends it to bug.log, emits finished()
// and deletes itself. A job has no parent, so closing the window does not stop
// a backup that is still being written.
class BackupJob : public QObject {
    Q_OBJECT
public:
    QString target() const { return m_target; }

signals:
    void finished(bool ok);

private:
    friend BackupJob *BackupDatabase(const QString &target, bool showMessages);
    BackupJob(const QString &target, bool showMessages);
    bool start(const QString &gbak, const QStringList &arguments);
    void end(bool ok, const QString &detail);

    QString m_target;
    bool m_show;
    bool m_ended = false;
    QProcess *m_process;
};

// Starts a backup of the database into `target` (taken as it is) and returns
// at once. For a "Remote" database nothing happens (nullptr). When the target
// is empty or gbak is missing or does not start: STR_MISTAKE_BACKUP (shown
// when `showMessages`) and a log line, nullptr. Otherwise the running job.
BackupJob *BackupDatabase(const QString &target, bool showMessages);

// The backup command of the menu and toolbar, after the save dialog: refuses a
// "Remote" database with STR_BACKUP_ONLYLOCALDB, otherwise backs up into
// BackupTargetName(chosen) with messages. Returns the running job or nullptr.
BackupJob *DataBackup(const QString &chosen);

// The automatic backup when the main window closes: only while the database is
// connected (Settings.Db.Connected), AutoBackups is on and the database is not
// "Remote". Creates backups/ in the program folder, prunes it to the
// Settings.Db.BackupsKept newest "a_*.fbk" files when AutoDelBackups is on,
// and starts gbak detached into backups/AutoBackupFileName(now). Shows nothing.
// Returns the target when a backup was started, otherwise an empty string.
QString AutoBackupAtClose();

// ---------------------------------------------------------------------------
// Restore

enum class RestoreResult {
    Refused,    // "Remote" database (or a restore is already running)
    Cancelled,  // the user answered No
    Failed,     // gbak missing, the backup file missing or unreadable, or the files could not be swapped
    InUse,      // another copy of the program holds the database
    Restored,
};

// The restore command of the menu, after the open dialog chose `backupFile`:
// refuses a "Remote" database with STR_RESTORE_ONLYLOCALDB, shows
// STR_RESTOREDB_INFO, asks STR_RESTOREDB_TEXT and on Yes runs RestoreDatabase.
RestoreResult DataRestore(const QString &backupFile, TDataModule_main &dm,
                          const std::function<void()> &reconnect);

// Restores `backupFile` over the database, waiting (with the window responsive):
// 1. gbak restores it into a new file beside the database; when that fails
//    the database and the connection stay as they are.
// 2. This copy's connection is closed. When another copy still holds the
//    database, nothing is replaced.
// 3. The database is renamed to "ZELM07.GDB.bak" (replacing an older one) and
//    the restored file takes its name.
// The user is told the outcome, bug.log gets it (with gbak's own message on a
// failure), and `reconnect` runs whenever the connection was closed.
RestoreResult RestoreDatabase(const QString &backupFile, TDataModule_main &dm,
                              const std::function<void()> &reconnect);

// Texts that the language files may not have yet; read from section frmMain
// with these English defaults.
QString RestoreFailedText();   // STR_MISTAKE_RESTORE
QString RestoreInUseText();    // STR_RESTORE_DB_IN_USE
