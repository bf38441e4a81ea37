#include "app/backup.h"

#include "base/leftovers.h"

#include "base/applog.h"
#include "base/clock.h"
#include "base/dialogs.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "data/datamodule_main.h"
#include "data/fbclient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("SYSDBA");

bool isRemote()
{
    return Settings.Db.Typ == QLatin1String("Remote");
}

QString processOutput(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes).simplified();
}

// Waits, processing window events, until the database file is no longer open
// in any Firebird engine, and then holds it so until release(). Firebird keeps
// a shared flock on a database file for as long as any attachment of any
// process (or a server) has it open, so an exclusive flock that succeeds proves
// that nobody works with the file, and holding it keeps every engine from
// opening the old file while it is being replaced.
class ExclusiveFileHold {
public:
    explicit ExclusiveFileHold(const QString &path) : m_path(path) {}
    ~ExclusiveFileHold() { release(); }

    // True when the file is now held exclusively, or does not exist at all. A
    // file that cannot be opened for the check counts as held by someone else.
    bool acquire(int waitMs)
    {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return errno == ENOENT;
        QDeadlineTimer deadline(waitMs);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            if (deadline.hasExpired())
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(50);
        }
        release();
        return false;
    }

    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing drops the lock
        m_fd = -1;
    }

private:
    QString m_path;
    int m_fd = -1;
};

// The closing step of the automatic backup: runs gbak, then appends one line
// in bug.log's own form ("dd.mm.yyyy H:mm:ss<TAB>text<CR><LF>", the time left
// out at midnight) with the outcome. Everything variable comes in as a
// positional argument: $1 gbak, $2 database, $3 target, $4 bug.log, $5 the
// success text, $6 the failure text.
// gbak writes under the temporary name; only a complete backup, on the disk,
// is renamed to its own name (a killed or failed one never counts as a backup).
const char kDetachedBackupScript[] =
    "umask 077\n"
    "rm -f \"$3.part\"\n"
    "out=$(\"$1\" -b \"$2\" \"$3.part\" 2>&1)\n"
    "rc=$?\n"
    "if [ $rc -eq 0 ]; then sync \"$3.part\" 2>/dev/null; mv -f \"$3.part\" \"$3\" || rc=1; fi\n"
    "if [ $rc -eq 0 ]; then text=\"$5 $3\"; else rm -f \"$3.part\"; text=\"$6 $3 gbak: $out\"; fi\n"
    "text=$(printf '%s' \"$text\" | tr '\\r\\n\\t' '   ')\n"
    "now=$(date '+%d.%m.%Y %-H:%M:%S')\n"
    "case \"$now\" in *' 0:00:00') now=${now% *} ;; esac\n"
    "printf '%s\\t%s\\r\\n' \"$now\" \"$text\" >> \"$4\"\n";

bool g_restoring = false;

} // namespace

// ---------------------------------------------------------------------------
// Files and names

void SortFilesByTime(QList<TFileZaznam> &files)
{
    // A stable sort gives exactly the order of an insertion sort that moves an
    // entry only before a strictly later one, without its quadratic cost.
    std::stable_sort(files.begin(), files.end(),
                     [](const TFileZaznam &a, const TFileZaznam &b) { return a.time < b.time; });
}

int DeleteOldBackups(int keep, const QString &folder, const QString &mask)
{
    QDir dir(folder);
    const QFileInfoList found = dir.entryInfoList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    QList<TFileZaznam> files;
    files.reserve(found.size());
    for (const QFileInfo &fi : found)
        files.append({fi.fileName(), fi.lastModified()});
    SortFilesByTime(files);
    int deleted = 0;
    for (qsizetype i = 0; i < files.size() - keep; ++i) {
        const QString path = dir.filePath(files[i].name);
        if (QFileInfo::exists(path) && QFile::remove(path))
            ++deleted;
    }
    return deleted;
}

QString AutoBackupFileName(const QDateTime &at)
{
    QString stamp = at.date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('_')
                    + at.time().toString(QStringLiteral("H:mm:ss"));
    stamp.remove(QLatin1Char(':')).remove(QLatin1Char('.'));
    return QStringLiteral("a_") + stamp + QStringLiteral(".fbk");
}

QString BackupTargetName(const QString &chosen)
{
    if (chosen.isEmpty())
        return chosen;
    QString name = QFileInfo(chosen).absoluteFilePath();
    if (!name.endsWith(QLatin1String(".fbk"), Qt::CaseInsensitive))
        name += QStringLiteral(".fbk");
    return name;
}

QString DatabaseFilePath()
{
    return TDataModule_main::databaseFileName(Settings.Db.Cesta);
}

QString PreviousDatabasePath(const QString &database)
{
    return database + QStringLiteral(".bak");
}

void RemoveDatabaseLeftovers(const QString &database)
{
    const int removed = RemoveLeftoversOfEndedProcesses(database, kRestoredMarker)
        + RemoveLeftoversOfEndedProcesses(database, kCreatingMarker);
    if (removed > 0)
        AppendLog(QStringLiteral("Removed %1 file(s) left beside %2 by an interrupted creation or restore").arg(removed).arg(database));
}

QString RestoredDatabasePath(const QString &database)
{
    return OwnedFileName(database, kRestoredMarker);
}

// ---------------------------------------------------------------------------
// Running gbak

QString GbakPath()
{
    const QFileInfo own(ProgramPath(QStringLiteral("gbak")));
    if (own.isFile() && own.isExecutable())
        return own.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("gbak"));
}

QString BackupPartName(const QString &target)
{
    return target + QStringLiteral(".part");
}

bool FinishBackupFile(const QString &target, QString *error)
{
    const QString part = BackupPartName(target);
    const QByteArray part8 = QFile::encodeName(part);
    const QByteArray target8 = QFile::encodeName(target);
    // On the disk before it takes the name of a good backup.
    const int fd = ::open(part8.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(part8.constData(), target8.constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        return false;
    }
    return true;
}

int DeleteStalePartialBackups(const QString &folder, const QDateTime &now)
{
    int deleted = 0;
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral("a_*.fbk.part")},
                                                           QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : found) {
        // One still growing (another copy closing right now) is left alone.
        if (fi.lastModified().secsTo(now) > kPartialBackupStaleSecs && QFile::remove(fi.filePath()))
            ++deleted;
    }
    return deleted;
}

QStringList GbakBackupArguments(const QString &database, const QString &target)
{
    return {QStringLiteral("-b"), database, target};
}

QStringList GbakRestoreArguments(const QString &backup, const QString &newDatabase)
{
    return {QStringLiteral("-c"), backup, newDatabase};
}

QProcessEnvironment GbakEnvironment()
{
    // The tool must use the program's own engine settings and lock folder.
    db::prepareEnvironment(ProgramFolder(), FirebirdFolder());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), Settings.Db.Uzivatel.isEmpty() ? kUser : Settings.Db.Uzivatel);
    env.insert(QStringLiteral("ISC_PASSWORD"), Settings.Db.Heslo);
    return env;
}

int RunAndWait(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, QByteArray *output)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // gbak asks on its input for the next volume of a backup that ends early;
    // an empty input makes it give up instead of waiting for ever.
    p.setStandardInputFile(QProcess::nullDevice());
    // What gbak writes (backups, restored databases) holds every customer and
    // the password hashes: readable by the owner only.
    p.setChildProcessModifier([] { ::umask(077); });
    p.start();
    if (!p.waitForStarted(-1))
        return -1;
    for (;;) {
        QCoreApplication::processEvents();
        if (p.waitForFinished(100) || p.state() == QProcess::NotRunning)
            break;
    }
    if (output)
        *output = p.readAll();
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// ---------------------------------------------------------------------------
// Backup

BackupJob::BackupJob(const QString &target, bool showMessages)
    : m_target(target), m_show(showMessages), m_process(new QProcess(this))
{
}

bool BackupJob::start(const QString &gbak, const QStringList &arguments)
{
    m_process->setProgram(gbak);
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(GbakEnvironment());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setChildProcessModifier([] { ::umask(077); });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        QString out = processOutput(m_process->readAll());
        bool ok = status == QProcess::NormalExit && code == 0;
        QString error;
        if (ok && !FinishBackupFile(m_target, &error)) {
            ok = false;
            out = error;
        }
        if (!ok)
            QFile::remove(BackupPartName(m_target));
        end(ok, out);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false, m_process->errorString());
    });
    m_process->start();
    return m_process->waitForStarted(-1);
}

void BackupJob::end(bool ok, const QString &detail)
{
    if (m_ended)
        return;
    m_ended = true;
    if (ok) {
        const QString text = LangStr().STR_WAS_BACKUP_ON + QLatin1Char(' ') + m_target;
        AppendLog(text);
        if (m_show)
            ShowInfo(text);
    } else {
        AppendLog(LangStr().STR_MISTAKE_BACKUP + QLatin1Char(' ') + m_target
                  + (detail.isEmpty() ? QString() : QStringLiteral(" gbak: ") + detail));
        if (m_show)
            ShowError(LangStr().STR_MISTAKE_BACKUP);
    }
    emit finished(ok);
    deleteLater();
}

BackupJob *BackupDatabase(const QString &target, bool showMessages)
{
    if (isRemote())
        return nullptr;
    const QString gbak = GbakPath();
    if (target.isEmpty() || gbak.isEmpty()) {
        AppendLog(LangStr().STR_MISTAKE_BACKUP + (gbak.isEmpty() ? QStringLiteral(" (gbak not found)") : QString()));
        if (showMessages)
            ShowError(LangStr().STR_MISTAKE_BACKUP);
        return nullptr;
    }
    auto *job = new BackupJob(target, showMessages);
    QPointer<BackupJob> alive(job);
    // gbak writes under a temporary name, renamed when complete.
    QFile::remove(BackupPartName(target));
    const bool started = job->start(gbak, GbakBackupArguments(DatabaseFilePath(), BackupPartName(target)));
    // A start that failed has already been reported and the job is on its way out.
    return started && alive && !alive->m_ended ? job : nullptr;
}

BackupJob *DataBackup(const QString &chosen)
{
    if (isRemote()) {
        ShowInfo(LangStr().STR_BACKUP_ONLYLOCALDB);
        return nullptr;
    }
    return BackupDatabase(BackupTargetName(chosen), true);
}

QString AutoBackupAtClose()
{
    if (!Settings.Db.Connected || !Settings.Db.AutoBackups || isRemote())
        return QString();
    const QString folder = ProgramPath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    // What a killed backup left under its temporary name is not kept.
    DeleteStalePartialBackups(folder, Clock::now());
    if (Settings.Db.AutoDelBackups)
        DeleteOldBackups(Settings.Db.BackupsKept, folder, QStringLiteral("a_*.fbk"));
    const QString target = folder + QLatin1Char('/') + AutoBackupFileName(Clock::now());
    const QString gbak = GbakPath();
    if (gbak.isEmpty()) {
        AppendLog(LangStr().STR_MISTAKE_BACKUP + QLatin1Char(' ') + target + QStringLiteral(" (gbak not found)"));
        return QString();
    }
    QProcess p;
    p.setProgram(QStringLiteral("/bin/sh"));
    p.setArguments({QStringLiteral("-c"), QString::fromLatin1(kDetachedBackupScript), QStringLiteral("kolvex-backup"),
                    gbak, DatabaseFilePath(), target, ProgramPath(QStringLiteral("bug.log")),
                    LangStr().STR_WAS_BACKUP_ON, LangStr().STR_MISTAKE_BACKUP});
    p.setProcessEnvironment(GbakEnvironment());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!p.startDetached()) {
        AppendLog(LangStr().STR_MISTAKE_BACKUP + QLatin1Char(' ') + target + QStringLiteral(" (") + p.errorString() + QLatin1Char(')'));
        return QString();
    }
    return target;
}

// ---------------------------------------------------------------------------
// Restore

QString RestoreFailedText()
{
    return Tr(QStringLiteral("frmMain"), QStringLiteral("STR_MISTAKE_RESTORE"),
              QStringLiteral("The database could not be restored from the backup. The database was left unchanged."));
}

QString RestoreInUseText()
{
    return Tr(QStringLiteral("frmMain"), QStringLiteral("STR_RESTORE_DB_IN_USE"),
              QStringLiteral("Another copy of Kolvex is working with the database. Close every other copy and restore the database again. Nothing was changed."));
}

RestoreResult DataRestore(const QString &backupFile, TDataModule_main &dm, const std::function<void()> &reconnect)
{
    if (isRemote()) {
        ShowInfo(LangStr().STR_RESTORE_ONLYLOCALDB);
        return RestoreResult::Refused;
    }
    ShowInfo(LangStr().STR_RESTOREDB_INFO);
    if (!AskYesNo(LangStr().STR_RESTOREDB_TEXT, LangStr().STR_RESTOREDB_CAPT))
        return RestoreResult::Cancelled;
    return RestoreDatabase(backupFile, dm, reconnect);
}

RestoreResult RestoreDatabase(const QString &backupFile, TDataModule_main &dm, const std::function<void()> &reconnect)
{
    // The window stays responsive while gbak works: a second restore started
    // meanwhile is turned away.
    if (isRemote() || g_restoring)
        return RestoreResult::Refused;
    g_restoring = true;
    struct Guard {
        ~Guard() { g_restoring = false; }
    } guard;

    const QString database = DatabaseFilePath();
    const QString fresh = RestoredDatabasePath(database);
    const QString previous = PreviousDatabasePath(database);
    const QString backup = QFileInfo(backupFile).absoluteFilePath();
    const auto fail = [&](const QString &logText) {
        AppendLog(logText);
        ShowError(RestoreFailedText());
        return RestoreResult::Failed;
    };

    const QString gbak = GbakPath();
    if (gbak.isEmpty())
        return fail(RestoreFailedText() + QLatin1Char(' ') + backup + QStringLiteral(" (gbak not found)"));
    if (backupFile.isEmpty() || !QFileInfo(backup).isFile())
        return fail(RestoreFailedText() + QLatin1Char(' ') + backup + QStringLiteral(" (no such file)"));

    // 1. Restore into a new file beside the database; the database stays as it is.
    RemoveLeftoversOfEndedProcesses(database, kRestoredMarker); // interrupted restores
    QFile::remove(fresh);
    QByteArray output;
    const int code = RunAndWait(gbak, GbakRestoreArguments(backup, fresh), GbakEnvironment(), &output);
    if (code != 0 || !QFileInfo(fresh).isFile()) {
        QFile::remove(fresh);
        return fail(RestoreFailedText() + QLatin1Char(' ') + backup + QStringLiteral(" gbak: ")
                    + (code == -1 ? QStringLiteral("could not be started") : processOutput(output)));
    }

    // 2. Close this copy's connection; nobody else may hold the database.
    dm.CloseDatabase();
    const auto reopen = [&] {
        if (reconnect)
            reconnect();
    };
    ExclusiveFileHold hold(database);
    if (!hold.acquire(3000)) {
        QFile::remove(fresh);
        AppendLog(RestoreInUseText() + QLatin1Char(' ') + database);
        ShowError(RestoreInUseText());
        reopen();
        return RestoreResult::InUse;
    }

    // 3. Swap the files (rename() replaces an older .bak at once).
    const QByteArray db8 = QFile::encodeName(database);
    const QByteArray prev8 = QFile::encodeName(previous);
    const QByteArray fresh8 = QFile::encodeName(fresh);
    const bool hadDatabase = QFileInfo::exists(database);
    if (hadDatabase && std::rename(db8.constData(), prev8.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        hold.release();
        QFile::remove(fresh);
        AppendLog(RestoreFailedText() + QLatin1Char(' ') + previous + QStringLiteral(": ") + why);
        ShowError(RestoreFailedText());
        reopen();
        return RestoreResult::Failed;
    }
    if (std::rename(fresh8.constData(), db8.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        if (hadDatabase)
            std::rename(prev8.constData(), db8.constData());
        hold.release();
        QFile::remove(fresh);
        AppendLog(RestoreFailedText() + QLatin1Char(' ') + database + QStringLiteral(": ") + why);
        ShowError(RestoreFailedText());
        reopen();
        return RestoreResult::Failed;
    }
    hold.release();

    ShowInfo(LangStr().STR_WAS_RESTORE);
    AppendLog(LangStr().STR_WAS_RESTORE + QLatin1Char(' ') + backup);
    reopen();
    return RestoreResult::Restored;
}
