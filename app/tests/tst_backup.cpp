// Backup and restore of the database with the real gbak on a real embedded
// database: on demand, at shut-down with the pruning of old automatic backups,
// and the restore that never loses the working database.
#include "base/applog.h"
#include "app/backup.h"
#include "base/clock.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "tests/testdb.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Gives an empty string when there is no log yet, so a "contains" check on it fails instead of
// crashing. The file is read without text translation: the CR LF line ends stay in, and two tests
// below look for them.
QString readLog()
{
    QFile f(ProgramPath(QStringLiteral("bug.log")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The value of TYPE_GOOD.TYP of row 900 seen through a fresh attachment of `file`.
QString markerIn(const QString &file)
{
    // An attachment of its own sees only what others have committed, unlike markerVia(), which
    // reads inside the module's transaction. It is closed again before the value is returned, so
    // it does not hold the file during a later restore.
    db::Attachment att;
    db::LoginParams login;
    login.password = QStringLiteral("tulipwand");
    att.open(file, login);
    db::Transaction t(att);
    t.start();
    const QVariant v = db::Statement(t, QStringLiteral("SELECT TYP FROM TYPE_GOOD WHERE ID = 900")).scalar();
    t.commit();
    att.close();
    return v.toString();
}

// Tries the update first and inserts only when no row was changed, so it can be called again and
// again in one test. The commit is needed because gbak and markerIn() read through attachments of
// their own and would not see an open change.
void setMarker(TDataModule_main &dm, const QString &value)
{
    db::Transaction &t = dm.transaction();
    if (db::execSql(t, QStringLiteral("UPDATE TYPE_GOOD SET TYP = ? WHERE ID = 900"), {value}) == 0)
        db::execSql(t, QStringLiteral("INSERT INTO TYPE_GOOD (ID, TYP) VALUES (900, ?)"), {value});
    dm.CommitWork();
}

// Reads through the module's current connection and transaction, so after a restore it also shows
// that the reconnecting callback left both in working order.
QString markerVia(TDataModule_main &dm)
{
    return db::Statement(dm.transaction(), QStringLiteral("SELECT TYP FROM TYPE_GOOD WHERE ID = 900")).scalar().toString();
}

// Creates `names` in `folder`, the first one oldest, each a minute after the previous.
void makeFiles(const QString &folder, const QStringList &names, const QDateTime &first)
{
    QDir().mkpath(folder);
    // With `first` at 8:00 the names get 8:00, 8:01, 8:02 and so on, so the position in the list
    // is the age. A failing QVERIFY in here marks the test as failed but returns only from this
    // helper; the caller goes on.
    for (int i = 0; i < names.size(); ++i) {
        QFile f(folder + QLatin1Char('/') + names[i]);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        QVERIFY(f.flush()); // a write at closing would set the time again
        QVERIFY(f.setFileTime(first.addSecs(60 * i), QFileDevice::FileModificationTime));
    }
}

// Names of the files only, sorted by name. Folders are left out and have to be checked separately;
// hidden files are included, so a leftover of that kind would show up in the comparisons.
QStringList entries(const QString &folder)
{
    QStringList l = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return l;
}

// Runs a backup on demand and waits for its end; the result tells how it ended.
bool backupAndWait(const QString &target, bool *started = nullptr, bool show = false)
{
    // A null job means that the backup was refused before gbak ran; `started` lets the caller tell
    // that from a gbak that ran and failed, as both return false.
    BackupJob *job = BackupDatabase(target, show);
    if (started)
        *started = job != nullptr;
    if (!job)
        return false;
    // The spy is connected after the job has been started, which works because `finished` arrives
    // later, from the event loop that wait() runs. Its first argument is the success flag.
    QSignalSpy spy(job, &BackupJob::finished);
    if (!spy.wait(120000))
        return false;
    return spy.first().first().toBool();
}

} // namespace

// QtTest runs the private slots in the order declared, a test once for each row of its "_data"
// slot. init() and cleanup() surround each row, so a row starts with a new database and fresh
// database settings whatever the one before it did.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sortFilesByTimeKeepsEqualTimesInListingOrder_data();
    void sortFilesByTimeKeepsEqualTimesInListingOrder();
    void deleteOldBackupsKeepsTheNewest_data();
    void deleteOldBackupsKeepsTheNewest();
    void automaticFileName_data();
    void automaticFileName();
    void chosenNameGetsOneExtension_data();
    void chosenNameGetsOneExtension();
    void passwordOnlyInTheEnvironment();
    void gbakFromTheProgramFolderFirst();
    void runAndWait_data();
    void runAndWait();
    void runAndWaitKeepsTheWindowResponsive();

    void remoteDatabaseIsRefused_data();
    void remoteDatabaseIsRefused();
    void backupWithoutTargetOrToolFails_data();
    void backupWithoutTargetOrToolFails();
    void backupIntoAMissingFolderTellsTheUser();
    void backupAndRestoreRoundTrip();
    void answeringNoChangesNothing();
    void badBackupLeavesTheDatabaseIntact_data();
    void badBackupLeavesTheDatabaseIntact();
    void restoreRefusedWhileAnotherCopyHoldsTheDatabase_data();
    void restoreRefusedWhileAnotherCopyHoldsTheDatabase();

    void automaticBackupOnlyWhenConnectedAndOn_data();
    void automaticBackupOnlyWhenConnectedAndOn();
    void automaticBackupPrunesBeforeWriting_data();
    void automaticBackupPrunesBeforeWriting();
    void automaticBackupFailureReachesTheLog();
    void killedBackupNeverTakesTheGoodName_data();
    void killedBackupNeverTakesTheGoodName();
    void staleHalfBackupsAreDeleted();

private:
    std::unique_ptr<TestDatabase> m_db;
    // No real message box ever blocks a test; tests that look at the messages
    // install their own script on top.
    std::unique_ptr<ScriptedMessages> m_silent;
    // PATH as it was before the first test. Some tests empty it to hide gbak, and cleanup() puts
    // this value back.
    QByteArray m_path;
};

void TestBackup::initTestCase()
{
    // The tests compare messages and log lines with LangStr(), so the texts must be there first.
    // With an empty text a "log contains it" check would hold for any log, hence the check on the
    // next line.
    LoadLangStr(LanguageFile(QStringLiteral(KOLVEX_SOURCE_DIR "/lng/english.ini")));
    QVERIFY(!LangStr().STR_WAS_BACKUP_ON.isEmpty());
    QVERIFY2(!GbakPath().isEmpty(), "gbak is needed (firebird3.0-utils)");
    m_path = qgetenv("PATH");
}

void TestBackup::init()
{
    // The message script is installed before the database is made and removed after it is gone, so
    // a message raised while either happens meets the script and not a real box.
    m_silent = std::make_unique<ScriptedMessages>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Starting from a new Tdb drops what the previous row switched on, such as Connected,
    // AutoBackups or a changed type. The tests then set just the fields they are about.
    Settings.Db = Tdb();
    Settings.Db.Cesta = m_db->dbPath();
    Settings.Db.Typ = QStringLiteral("Local");
    Settings.Db.Heslo = QStringLiteral("tulipwand");
}

void TestBackup::cleanup()
{
    // QtTest calls this after a failed row too, so the PATH and the clock are put back here and
    // not at the end of the tests that change them, which a failing check would skip.
    qputenv("PATH", m_path);
    Clock::setFixed(QDateTime());
    Settings.Db = Tdb();
    m_db.reset();
    m_silent.reset();
}

// ---------------------------------------------------------------------------

void TestBackup::sortFilesByTimeKeepsEqualTimesInListingOrder_data()
{
    // The two columns use the same numbering: a file's place in `minutes` is also its name, so
    // `expected` lists the places in the order they should come out.
    QTest::addColumn<QList<int>>("minutes");     // file times in listing order
    QTest::addColumn<QString>("expected");       // names (listing positions) oldest first

    QTest::newRow("already sorted") << QList<int>{1, 2, 3} << "0 1 2";
    QTest::newRow("reversed") << QList<int>{3, 2, 1} << "2 1 0";
    QTest::newRow("all equal") << QList<int>{5, 5, 5, 5} << "0 1 2 3";
    // Minute 1 is at place 3, minute 2 at places 1 and 4, minute 4 at places 0 and 2. Oldest
    // first, with equal times left in listing order, that is 3, then 1 4, then 0 2.
    QTest::newRow("equal among others") << QList<int>{4, 2, 4, 1, 2} << "3 1 4 0 2";
    QTest::newRow("one") << QList<int>{7} << "0";
    QTest::newRow("none") << QList<int>{} << "";
}

void TestBackup::sortFilesByTimeKeepsEqualTimesInListingOrder()
{
    QFETCH(QList<int>, minutes);
    QFETCH(QString, expected);
    const QDateTime base(QDate(2024, 12, 14), QTime(9, 0));
    QList<TFileZaznam> files;
    // Naming each file by its listing position makes the joined names show the whole reordering; a
    // sort that swapped two equal times would change the string.
    for (int i = 0; i < minutes.size(); ++i)
        files.append({QString::number(i), base.addSecs(60 * minutes[i])});
    SortFilesByTime(files);
    QStringList names;
    for (const TFileZaznam &f : files)
        names << f.name;
    QCOMPARE(names.join(QLatin1Char(' ')), expected);
}

void TestBackup::deleteOldBackupsKeepsTheNewest_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("keep");

    // The number to be deleted is count less keep, but not below zero: 31 and 30 give 1, 30 and 30
    // give 0, 3 and 30 give 0, 4 and 0 give 4, 600 and 30 give 570.
    QTest::newRow("one too many") << 31 << 30;
    QTest::newRow("exactly enough") << 30 << 30;
    QTest::newRow("fewer") << 3 << 30;
    QTest::newRow("keep none") << 4 << 0;
    // The whole folder counts, however many files match.
    QTest::newRow("more than 513") << 600 << 30;
}

void TestBackup::deleteOldBackupsKeepsTheNewest()
{
    QFETCH(int, count);
    QFETCH(int, keep);
    const QString folder = m_db->folder() + QStringLiteral("/old backups");
    // Names whose order says nothing about their age.
    QStringList names;
    // As 10007 is prime, the numbers do not repeat for the counts used here. They jump about: i =
    // 0, 1, 2 gives a_00000, a_07919, a_05831, so the youngest of the three sorts in the middle.
    // Pruning by name instead of file time would delete the wrong ones.
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("a_%1.fbk").arg((i * 7919) % 10007, 5, 10, QLatin1Char('0'));
    makeFiles(folder, names, QDateTime(QDate(2023, 1, 1), QTime(8, 0)));
    // Files outside the mask and a folder matching it are left alone.
    makeFiles(folder, {QStringLiteral("b_1.fbk"), QStringLiteral("a_1.txt"), QStringLiteral("manual.fbk")},
              QDateTime(QDate(2000, 1, 1), QTime(8, 0)));
    // The files outside the mask are dated 2000, older than any matching one, so they would be the
    // first to go if the mask were ignored.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/a_folder.fbk")));

    const int deleted = DeleteOldBackups(keep, folder, QStringLiteral("a_*.fbk"));
    const int gone = std::max(0, count - keep);
    QCOMPARE(deleted, gone);
    // makeFiles() made the first name the oldest, so the files deleted are the first `gone` names
    // and the rest must remain. The list is sorted afterwards because entries() returns its names
    // sorted.
    QStringList expected = names.mid(gone);
    expected << QStringLiteral("b_1.fbk") << QStringLiteral("a_1.txt") << QStringLiteral("manual.fbk");
    expected.sort();
    QCOMPARE(entries(folder), expected);
    // entries() does not list folders, so the one that matches the mask is looked at by itself.
    QVERIFY(QFileInfo(folder + QStringLiteral("/a_folder.fbk")).isDir());
}

void TestBackup::automaticFileName_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("name");

    // Day, month, minute and second take two digits but the hour has no leading zero: 9:05:07
    // becomes 90507 and midnight 00000. The day comes first, so name order is not age order:
    // a_01022025 sorts before a_14122024 though it is the later day.
    QTest::newRow("morning") << QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)) << "a_14122024_90507.fbk";
    QTest::newRow("afternoon") << QDateTime(QDate(2025, 2, 1), QTime(23, 59, 0)) << "a_01022025_235900.fbk";
    QTest::newRow("midnight") << QDateTime(QDate(2025, 3, 9), QTime(0, 0, 0)) << "a_09032025_00000.fbk";
}

void TestBackup::automaticFileName()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, name);
    QCOMPARE(AutoBackupFileName(at), name);
}

void TestBackup::chosenNameGetsOneExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("target");

    // An .fbk ending counts in either case and is left as typed. Any other ending is taken as part
    // of the name, so zaloha.gdb becomes zaloha.gdb.fbk. An empty choice stays empty, which
    // BackupDatabase() then reports as a failure.
    QTest::newRow("no extension") << "/data/zaloha" << "/data/zaloha.fbk";
    QTest::newRow("typed .fbk") << "/data/zaloha.fbk" << "/data/zaloha.fbk";
    QTest::newRow("typed .FBK") << "/data/Zaloha.FBK" << "/data/Zaloha.FBK";
    QTest::newRow("other extension") << "/data/zaloha.gdb" << "/data/zaloha.gdb.fbk";
    QTest::newRow("blanks and accents") << "/data/my backups/květen 2024" << "/data/my backups/květen 2024.fbk";
    QTest::newRow("nothing chosen") << "" << "";
}

void TestBackup::chosenNameGetsOneExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, target);
    QCOMPARE(BackupTargetName(chosen), target);
}

void TestBackup::passwordOnlyInTheEnvironment()
{
    // A password with a blank in it also shows that the value reaches gbak's environment whole and
    // without quoting.
    Settings.Db.Heslo = QStringLiteral("s3cret Heslo");
    // Paths a shell would split or run stay single arguments.
    const QString database = m_db->folder() + QStringLiteral("/my db/ZELM07.GDB");
    const QString target = m_db->folder() + QStringLiteral("/it's \"here\" $(touch x); rm -rf.fbk");
    const QStringList backup = GbakBackupArguments(database, target);
    const QStringList restore = GbakRestoreArguments(target, database + QStringLiteral(".new"));
    QCOMPARE(backup, (QStringList{QStringLiteral("-b"), database, target}));
    QCOMPARE(restore, (QStringList{QStringLiteral("-c"), target, database + QStringLiteral(".new")}));
    // Arguments show up in the system's process list, so neither the password nor a switch that
    // would carry the login may be among them, in either letter case. The login goes through the
    // environment checked below.
    for (const QString &arg : backup + restore) {
        QVERIFY(!arg.contains(QLatin1String("s3cret")));
        QVERIFY(arg.compare(QLatin1String("-pas"), Qt::CaseInsensitive) != 0);
        QVERIFY(arg.compare(QLatin1String("-user"), Qt::CaseInsensitive) != 0);
    }
    const QProcessEnvironment env = GbakEnvironment();
    QCOMPARE(env.value(QStringLiteral("ISC_USER")), QStringLiteral("SYSDBA"));
    QCOMPARE(env.value(QStringLiteral("ISC_PASSWORD")), QStringLiteral("s3cret Heslo"));
    // gbak shares the program's engine settings and lock folder.
    QVERIFY(!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"));
    // The check above must come first: if the variable were set nowhere, both sides here would be
    // empty and the comparison would pass without showing anything.
    QCOMPARE(env.value(QStringLiteral("FIREBIRD_LOCK")), qEnvironmentVariable("FIREBIRD_LOCK"));
    QCOMPARE(env.value(QStringLiteral("FIREBIRD")), qEnvironmentVariable("FIREBIRD"));
}

void TestBackup::gbakFromTheProgramFolderFirst()
{
    // Goes through the search order step by step: PATH alone, a runnable copy in the program
    // folder, the same copy without its execute right, and at last no PATH either. The first
    // comparison needs a program folder that has no gbak yet.
    const QString fromPath = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    QCOMPARE(GbakPath(), fromPath);
    const QString own = ProgramPath(QStringLiteral("gbak"));
    QVERIFY(QFile::copy(fromPath, own));
    QCOMPARE(GbakPath(), QFileInfo(own).absoluteFilePath());
    // A file that cannot be run does not count.
    QVERIFY(QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(GbakPath(), fromPath);
    // The copy in the program folder still cannot be run, so with PATH emptied there is no place
    // left to find gbak and the path comes back empty.
    qputenv("PATH", "");
    QCOMPARE(GbakPath(), QString());
}

void TestBackup::runAndWait_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("output");

    // The result is the exit code, or -1 when the program could not start or was killed; a shell's
    // exit code is 0 to 255, so the two cannot be mixed up. The "exit code" row writes to the
    // error stream, which shows that this output is collected too.
    QTest::newRow("success") << "/bin/sh" << QStringList{"-c", "echo done"} << 0 << "done\n";
    QTest::newRow("exit code") << "/bin/sh" << QStringList{"-c", "echo bad >&2; exit 3"} << 3 << "bad\n";
    QTest::newRow("environment") << "/bin/sh" << QStringList{"-c", "printf %s \"$KOLVEX_RUN\""} << 0 << "seen";
    QTest::newRow("cannot start") << "/nonexistent/program" << QStringList{} << -1 << "";
    QTest::newRow("crash") << "/bin/sh" << QStringList{"-c", "kill -9 $$"} << -1 << "";
}

void TestBackup::runAndWait()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, result);
    QFETCH(QString, output);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is put into the environment passed along and not into the test's own, so the
    // "seen" of the "environment" row can only have come from that argument.
    env.insert(QStringLiteral("KOLVEX_RUN"), QStringLiteral("seen"));
    QByteArray out;
    QCOMPARE(RunAndWait(program, arguments, env, &out), result);
    QCOMPARE(QString::fromUtf8(out), output);
}

void TestBackup::runAndWaitKeepsTheWindowResponsive()
{
    bool ticked = false;
    // A zero timer fires at the next turn of the event loop. Nothing else here runs the loop, so
    // `ticked` becomes true only if RunAndWait() keeps handling events during the half second it
    // waits.
    QTimer::singleShot(0, [&] { ticked = true; });
    QCOMPARE(RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.5")},
                        QProcessEnvironment::systemEnvironment()),
             0);
    QVERIFY(ticked);
}

// ---------------------------------------------------------------------------

void TestBackup::remoteDatabaseIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
    QTest::newRow("automatic backup") << "auto";
}

void TestBackup::remoteDatabaseIsRefused()
{
    QFETCH(QString, command);
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    // The marker and the backup are made while the type is still "Local". The restore row
    // therefore has a real backup in hand, and the changed type is what remains as the ground for
    // refusing it.
    setMarker(m.main, QStringLiteral("before"));
    const QString backupFile = m_db->folder() + QStringLiteral("/x.fbk");
    QVERIFY(backupAndWait(backupFile));
    Settings.Db.Typ = QStringLiteral("Remote");
    // Both settings an automatic backup needs are on, so in the "auto" row the empty result comes
    // from the type of the database and not from a switch.
    Settings.Db.Connected = true;
    Settings.Db.AutoBackups = true;
    ScriptedMessages msg;
    bool reconnected = false;
    if (command == QLatin1String("backup")) {
        // Both ways in are tried, the one taking the chosen name and the one taking the finished
        // target. The list of messages covers the two calls together and must hold a single entry.
        // The restore branch below counts in the same way.
        QCOMPARE(DataBackup(m_db->folder() + QStringLiteral("/remote")), nullptr);
        QCOMPARE(BackupDatabase(m_db->folder() + QStringLiteral("/remote.fbk"), true), nullptr);
        QCOMPARE(msg.infos, QStringList{LangStr().STR_BACKUP_ONLYLOCALDB});
    } else if (command == QLatin1String("restore")) {
        QCOMPARE(DataRestore(backupFile, m.main, [&] { reconnected = true; }), RestoreResult::Refused);
        QCOMPARE(RestoreDatabase(backupFile, m.main, [&] { reconnected = true; }), RestoreResult::Refused);
        QCOMPARE(msg.infos, QStringList{LangStr().STR_RESTORE_ONLYLOCALDB});
    } else {
        // At shut-down the refusal is silent: an empty name, no message, and not even the backups
        // folder is made.
        QCOMPARE(AutoBackupAtClose(), QString());
        QVERIFY(msg.all().isEmpty());
        QVERIFY(!QFileInfo::exists(ProgramPath(QStringLiteral("backups"))));
    }
    // For all three commands the refusal comes before any question, and the connection stays open:
    // the callback was not called and the marker is read through the same connection as before.
    QVERIFY(msg.questions.isEmpty() && msg.errors.isEmpty());
    QVERIFY(!reconnected);
    QVERIFY(m.main.connected());
    QCOMPARE(markerVia(m.main), QStringLiteral("before"));
    QVERIFY(!QFileInfo::exists(m_db->folder() + QStringLiteral("/remote.fbk")));
    QVERIFY(!QFileInfo::exists(PreviousDatabasePath(m_db->fileName())));
}

void TestBackup::backupWithoutTargetOrToolFails_data()
{
    QTest::addColumn<bool>("emptyTarget");
    QTest::addColumn<bool>("noTool");
    QTest::addColumn<bool>("show");

    // Each of the two causes is tried with and without `show`. The flag decides only about the
    // message box; the log must get its line in all four rows.
    QTest::newRow("empty target, shown") << true << false << true;
    QTest::newRow("empty target, silent") << true << false << false;
    QTest::newRow("no gbak, shown") << false << true << true;
    QTest::newRow("no gbak, silent") << false << true << false;
}

void TestBackup::backupWithoutTargetOrToolFails()
{
    QFETCH(bool, emptyTarget);
    QFETCH(bool, noTool);
    QFETCH(bool, show);
    // With PATH emptied there is no gbak to be found; cleanup() brings it back for the next row.
    if (noTool)
        qputenv("PATH", "");
    ScriptedMessages msg;
    const QString target = emptyTarget ? QString() : m_db->folder() + QStringLiteral("/b.fbk");
    QCOMPARE(BackupDatabase(target, show), nullptr);
    QCOMPARE(msg.errors, show ? QStringList{LangStr().STR_MISTAKE_BACKUP} : QStringList{});
    QVERIFY(msg.infos.isEmpty());
    QVERIFY(readLog().contains(LangStr().STR_MISTAKE_BACKUP));
    QVERIFY(!QFileInfo::exists(m_db->folder() + QStringLiteral("/b.fbk")));
}

void TestBackup::backupIntoAMissingFolderTellsTheUser()
{
    ScriptedMessages msg;
    // The target's folder is not made, so it is gbak itself that fails to write. `started` tells
    // this from the cases above, where no job was returned at all.
    const QString target = m_db->folder() + QStringLiteral("/no such folder/b.fbk");
    bool started = false;
    QVERIFY(!backupAndWait(target, &started, true));
    QVERIFY(started); // gbak ran and failed
    QCOMPARE(msg.errors, QStringList{LangStr().STR_MISTAKE_BACKUP});
    QVERIFY(msg.infos.isEmpty());
    const QString log = readLog();
    // The failure line is put together from the message, the target and gbak's own words after
    // "gbak: ", so the log says which file failed and why.
    QVERIFY(log.contains(LangStr().STR_MISTAKE_BACKUP + QLatin1Char(' ') + target + QStringLiteral(" gbak: ")));
    QVERIFY(!log.contains(LangStr().STR_WAS_BACKUP_ON));
}

void TestBackup::backupAndRestoreRoundTrip()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    m.openAll();
    setMarker(m.main, QStringLiteral("original"));
    ScriptedMessages msg;

    // The backup runs while the program has the database open; the name typed
    // with its extension keeps a single one.
    const QString folder = m_db->folder() + QStringLiteral("/my backups");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/květen 2024.fbk");
    BackupJob *job = DataBackup(target);
    QVERIFY(job);
    // The name already ends in .fbk, so the job's target must equal the choice letter for letter.
    // The folder listing below then shows that the finished backup is the one file there, with no
    // half-written file beside it.
    QCOMPARE(job->target(), target);
    QSignalSpy spy(job, &BackupJob::finished);
    QVERIFY(spy.wait(120000));
    QCOMPARE(spy.first().first().toBool(), true);
    QCOMPARE(entries(folder), QStringList{QStringLiteral("květen 2024.fbk")});
    const QString backedUp = LangStr().STR_WAS_BACKUP_ON + QLatin1Char(' ') + target;
    QCOMPARE(msg.infos, QStringList{backedUp});
    QVERIFY(readLog().contains(backedUp));

    // From here on the database differs from the backup. "original" can come only from the backup
    // and "changed" only from the database as it was before the restore, which makes the two
    // copies easy to tell apart at the end.
    setMarker(m.main, QStringLiteral("changed"));
    // An older kept copy is replaced by this restore's.
    {
        // The inner block closes the file before the restore has to replace it. Its content is no
        // database, so markerIn() could not read a marker from this path later if it had been left
        // in place.
        QFile stale(PreviousDatabasePath(m_db->fileName()));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    // Drops the backup's message, so that the lists compared below hold what the restore alone has
    // shown. The scripted answer is the "yes" to its question.
    msg.clear();
    msg.answers = {true};
    int reconnects = 0;
    // The restore closes the connection to exchange the files and relies on this callback to open
    // it again. The new transaction is part of the job, as markerVia() reads through it right
    // afterwards.
    const RestoreResult r = DataRestore(target, m.main, [&] {
        ++reconnects;
        QVERIFY(m.main.ConnectDatabase(m_db->dbPath()));
        m.main.StartTransaction();
    });
    QCOMPARE(r, RestoreResult::Restored);
    QCOMPARE(msg.infos, (QStringList{LangStr().STR_RESTOREDB_INFO, LangStr().STR_WAS_RESTORE}));
    QCOMPARE(msg.questions, QStringList{LangStr().STR_RESTOREDB_TEXT});
    QVERIFY(msg.errors.isEmpty());
    QCOMPARE(reconnects, 1);
    QVERIFY(m.main.connected());
    QCOMPARE(markerVia(m.main), QStringLiteral("original"));
    // The database before the restore is kept beside it.
    QCOMPARE(markerIn(PreviousDatabasePath(m_db->fileName())), QStringLiteral("changed"));
    // The backup is first unpacked under this second name. After a successful restore that file
    // has become the working database, so the name must be free again.
    QVERIFY(!QFileInfo::exists(RestoredDatabasePath(m_db->fileName())));
    QVERIFY(readLog().contains(LangStr().STR_WAS_RESTORE));
    // The restored database works as before: written, committed, read back.
    setMarker(m.main, QStringLiteral("after"));
    // Reads through a fresh attachment, so the value is found only if the commit really reached
    // the database file.
    QCOMPARE(markerIn(m_db->fileName()), QStringLiteral("after"));
}

void TestBackup::answeringNoChangesNothing()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    setMarker(m.main, QStringLiteral("original"));
    const QString target = m_db->folder() + QStringLiteral("/a.fbk");
    QVERIFY(backupAndWait(target));
    // Makes the database differ from its backup, so a restore that went ahead in spite of the "no"
    // would show as "original".
    setMarker(m.main, QStringLiteral("changed"));
    ScriptedMessages msg;
    msg.answers = {false};
    bool reconnected = false;
    // The information comes before the question, and after the "no" nothing else happens: no
    // reconnecting, and no copy of the database put aside.
    QCOMPARE(DataRestore(target, m.main, [&] { reconnected = true; }), RestoreResult::Cancelled);
    QCOMPARE(msg.infos, QStringList{LangStr().STR_RESTOREDB_INFO});
    QCOMPARE(msg.questions, QStringList{LangStr().STR_RESTOREDB_TEXT});
    QVERIFY(!reconnected);
    QVERIFY(m.main.connected());
    QCOMPARE(markerVia(m.main), QStringLiteral("changed"));
    QVERIFY(!QFileInfo::exists(PreviousDatabasePath(m_db->fileName())));
}

void TestBackup::badBackupLeavesTheDatabaseIntact_data()
{
    QTest::addColumn<QString>("kind");
    // The three kinds fail at different points: a file that is no backup at all, one that begins
    // properly and then breaks off, and a path with nothing there. For "missing" neither branch
    // below writes the file.
    QTest::newRow("random bytes") << "random";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("missing file") << "missing";
}

void TestBackup::badBackupLeavesTheDatabaseIntact()
{
    QFETCH(QString, kind);
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    setMarker(m.main, QStringLiteral("working"));
    const QString file = m_db->folder() + QStringLiteral("/bad.fbk");
    if (kind == QLatin1String("random")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes(64 * 1024, '\0');
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator gen(7);
        for (char &c : bytes)
            c = char(gen.bounded(256));
        f.write(bytes);
    } else if (kind == QLatin1String("truncated")) {
        QVERIFY(backupAndWait(file));
        QFile f(file);
        // Half of a real backup keeps its valid beginning, so gbak accepts the file at first and
        // meets the end too early.
        QVERIFY(f.resize(f.size() / 2));
    }
    ScriptedMessages msg;
    bool reconnected = false;
    // The failure has to be found while the working connection is still open. That is why the
    // callback must not be called here, unlike in the "in use" case below, where the connection
    // has already been given up.
    QCOMPARE(RestoreDatabase(file, m.main, [&] { reconnected = true; }), RestoreResult::Failed);
    QCOMPARE(msg.errors, QStringList{RestoreFailedText()});
    QVERIFY(msg.infos.isEmpty());
    // The connection was never closed, the data are untouched.
    QVERIFY(!reconnected);
    QVERIFY(m.main.connected());
    QCOMPARE(markerVia(m.main), QStringLiteral("working"));
    QVERIFY(QFileInfo::exists(m_db->fileName()));
    QVERIFY(!QFileInfo::exists(PreviousDatabasePath(m_db->fileName())));
    QVERIFY(!QFileInfo::exists(RestoredDatabasePath(m_db->fileName())));
    const QString log = readLog();
    QVERIFY(log.contains(RestoreFailedText() + QLatin1Char(' ') + file));
    // The row without a file is left out, as its failure need not come with any output from gbak.
    if (kind != QLatin1String("missing"))
        QVERIFY2(log.contains(QStringLiteral("gbak: ")) && log.contains(QStringLiteral("ERROR")), qPrintable(log));
    // Closes the module's connection first, so that the marker is then read from the file by a new
    // attachment and not through the connection that was open all along.
    m.main.CloseDatabase();
    QCOMPARE(markerIn(m_db->fileName()), QStringLiteral("working"));
}

void TestBackup::restoreRefusedWhileAnotherCopyHoldsTheDatabase_data()
{
    QTest::addColumn<bool>("otherProcess");
    // Both holders matter: one shares the engine with the program inside one process, the other
    // has an engine of its own, and the restore must notice either.
    QTest::newRow("second attachment in this process") << false;
    QTest::newRow("isql-fb in another process") << true;
}

void TestBackup::restoreRefusedWhileAnotherCopyHoldsTheDatabase()
{
    QFETCH(bool, otherProcess);
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    setMarker(m.main, QStringLiteral("original"));
    const QString target = m_db->folder() + QStringLiteral("/a.fbk");
    QVERIFY(backupAndWait(target));
    setMarker(m.main, QStringLiteral("changed"));

    // The other copy of the program.
    std::unique_ptr<TestModules> other;
    QProcess isql;
    if (otherProcess) {
        isql.setProgram(QStringLiteral("isql-fb"));
        isql.setArguments({QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("SYSDBA"), QStringLiteral("-p"),
                           QStringLiteral("x"), m_db->fileName()});
        isql.setProcessChannelMode(QProcess::MergedChannels);
        // isql reads its commands from a pipe that stays open, so it waits there with the database
        // attached until QUIT is sent further down.
        isql.start();
        QVERIFY(isql.waitForStarted());
        // isql keeps its output until it ends: watch for its attachment instead.
        QVERIFY(WaitFor([&] {
            // Counts the attachments other than this one and the engine's own. Going on before
            // isql has attached would let the restore succeed and the test fail by chance.
            const int others = db::Statement(m.main.transaction(),
                                             QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"
                                                            " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
                                   .scalar()
                                   .toInt();
            m.main.CommitWork(); // the next look takes a new snapshot
            return others > 0;
        }, 30000));
    } else {
        // A second set of modules with its data sets open stands for another copy at work on the
        // same file.
        other = std::make_unique<TestModules>(m_db->dbPath());
        QVERIFY(other->connected);
        other->openAll();
    }

    ScriptedMessages msg;
    int reconnects = 0;
    // The callback does the same as after a successful restore: the connection was closed for the
    // attempt and has to be opened again even though nothing was exchanged. Exactly one call is
    // expected.
    const RestoreResult r = RestoreDatabase(target, m.main, [&] {
        ++reconnects;
        QVERIFY(m.main.ConnectDatabase(m_db->dbPath()));
        m.main.StartTransaction();
    });
    QCOMPARE(r, RestoreResult::InUse);
    QCOMPARE(msg.errors, QStringList{RestoreInUseText()});
    QVERIFY(msg.infos.isEmpty());
    QVERIFY(readLog().contains(RestoreInUseText()));
    // This copy works on again with the unchanged database.
    QCOMPARE(reconnects, 1);
    QVERIFY(m.main.connected());
    // "changed" is the value from after the backup, so the database has not been exchanged. The
    // checks below add that neither the kept copy nor the unpacked one is left, and that the other
    // holder reads the same value.
    QCOMPARE(markerVia(m.main), QStringLiteral("changed"));
    QVERIFY(!QFileInfo::exists(PreviousDatabasePath(m_db->fileName())));
    QVERIFY(!QFileInfo::exists(RestoredDatabasePath(m_db->fileName())));
    if (other)
        QCOMPARE(markerVia(other->main), QStringLiteral("changed"));

    // Once the other copy has gone, the restore goes through.
    if (otherProcess) {
        // Closing the pipe ends the input as well. The wait matters: until the process has gone
        // its attachment may still hold the database, and the second restore would be refused like
        // the first.
        isql.write("QUIT;\n");
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(30000));
    } else {
        other.reset();
    }
    // The same backup and the same call now succeed, so the refused attempt left nothing behind
    // that stands in the way of a later one.
    QCOMPARE(RestoreDatabase(target, m.main, [&] {
                 QVERIFY(m.main.ConnectDatabase(m_db->dbPath()));
                 m.main.StartTransaction();
             }),
             RestoreResult::Restored);
    QCOMPARE(markerVia(m.main), QStringLiteral("original"));
}

// ---------------------------------------------------------------------------

void TestBackup::automaticBackupOnlyWhenConnectedAndOn_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("autoBackups");
    // The two settings are tried on and off one at a time; a backup is expected only when both are
    // on.
    QTest::newRow("connected, on") << true << true;
    QTest::newRow("not connected") << false << true;
    QTest::newRow("off") << true << false;
}

void TestBackup::automaticBackupOnlyWhenConnectedAndOn()
{
    QFETCH(bool, connected);
    QFETCH(bool, autoBackups);
    // The flag is set by hand and no modules are opened: the setting is what is asked, and gbak
    // attaches to the file by itself.
    Settings.Db.Connected = connected;
    Settings.Db.AutoBackups = autoBackups;
    // The name of the backup is made from the clock, so holding it at 9:05:07 on 14 December 2024
    // makes the name a_14122024_90507.fbk known beforehand.
    Clock::setFixed(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)));
    ScriptedMessages msg;
    const QString target = AutoBackupAtClose();
    QVERIFY(msg.all().isEmpty());
    const QString expected = ProgramPath(QStringLiteral("backups/a_14122024_90507.fbk"));
    if (connected && autoBackups) {
        QCOMPARE(target, expected);
        const QString line = LangStr().STR_WAS_BACKUP_ON + QLatin1Char(' ') + target;
        // The name is returned while gbak may still be running, so the end of the backup is
        // awaited by its line in the log. A failed wait prints the log.
        QVERIFY2(WaitFor([&] { return readLog().contains(line); }, 120000), qPrintable(readLog()));
        QVERIFY(QFileInfo(target).size() > 0);
        // The line has bug.log's own form: date, time, tab, text, CR LF.
        const QRegularExpression form(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}( \\d{1,2}:\\d\\d:\\d\\d)?\\t")
                                      + QRegularExpression::escape(line) + QStringLiteral("\\r$"),
                                      QRegularExpression::MultilineOption);
        // The multi-line option lets ^ and $ match at each line of the log, and the \r before $
        // demands the CR in front of the line feed. The text is escaped because the dots in the
        // path would otherwise match any character.
        QVERIFY2(form.match(readLog()).hasMatch(), qPrintable(readLog()));
    } else {
        QCOMPARE(target, QString());
        QVERIFY(!QFileInfo::exists(ProgramPath(QStringLiteral("backups"))));
    }
}

void TestBackup::automaticBackupPrunesBeforeWriting_data()
{
    QTest::addColumn<bool>("autoDelete");
    QTest::addColumn<int>("filesAfter");
    // There are 31 old files. With deleting on the oldest goes and the new one comes, 31 - 1 + 1 =
    // 31; with it off there are 31 + 1 = 32.
    QTest::newRow("deleting on") << true << 31;
    QTest::newRow("deleting off") << false << 32;
}

void TestBackup::automaticBackupPrunesBeforeWriting()
{
    QFETCH(bool, autoDelete);
    QFETCH(int, filesAfter);
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    Settings.Db.Connected = true;
    Settings.Db.AutoBackups = true;
    Settings.Db.AutoDelBackups = autoDelete;
    const QString folder = ProgramPath(QStringLiteral("backups"));
    QStringList old;
    // The hour is the day modulo 24, which keeps it valid: day 24 gets 0 and day 31 gets 7. After
    // the reversal a_31102024_70000 is the oldest file, at 12:00, and a_01102024_10000 the
    // youngest, at 12:30, so pruning by the date in the name would delete the wrong one.
    for (int day = 1; day <= 31; ++day)
        old << AutoBackupFileName(QDateTime(QDate(2024, 10, day), QTime(day % 24, 0, 0)));
    // Ages opposite to the name order: the last name is the oldest file.
    std::reverse(old.begin(), old.end());
    makeFiles(folder, old, QDateTime(QDate(2024, 11, 1), QTime(12, 0)));
    const QString oldest = old.first();

    Clock::setFixed(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)));
    const QString target = AutoBackupAtClose();
    QCOMPARE(target, folder + QStringLiteral("/a_14122024_90507.fbk"));
    // Pruning is done before gbak starts writing.
    QCOMPARE(QFileInfo::exists(folder + QLatin1Char('/') + oldest), !autoDelete);
    QVERIFY2(WaitFor([&] { return readLog().contains(LangStr().STR_WAS_BACKUP_ON + QLatin1Char(' ') + target); }, 120000),
             qPrintable(readLog()));
    // Counted after the success line is in the log, so the new backup has its final name by then
    // and a half-written file would make the number too high.
    QCOMPARE(entries(folder).size(), filesAfter);
    QVERIFY(entries(folder).contains(QStringLiteral("a_14122024_90507.fbk")));
    // The new file is a backup gbak can read back.
    QByteArray out;
    // Restores into a separate file, so the check does not touch the open database. Result 0 means
    // that gbak read the backup through to its end.
    QCOMPARE(RunAndWait(GbakPath(), GbakRestoreArguments(target, m_db->folder() + QStringLiteral("/check.gdb")),
                        GbakEnvironment(), &out),
             0);
}

void TestBackup::automaticBackupFailureReachesTheLog()
{
    Settings.Db.Connected = true;
    Settings.Db.AutoBackups = true;
    // The folder does not exist, so gbak starts but finds no database. The name is still returned,
    // because the failure comes later and has no way to the user but the log.
    Settings.Db.Cesta = m_db->folder() + QStringLiteral("/gone/");
    Clock::setFixed(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)));
    const QString target = AutoBackupAtClose();
    QVERIFY(!target.isEmpty());
    const QString start = LangStr().STR_MISTAKE_BACKUP + QLatin1Char(' ') + target + QStringLiteral(" gbak: ");
    QVERIFY2(WaitFor([&] { return readLog().contains(start); }, 120000), qPrintable(readLog()));
    // gbak's message, all on the one line.
    const QString log = readLog();
    // Cuts out the text from the failure message up to the next CR LF. More than ten characters
    // after "gbak: " show that there is a real message, and no bare line feed inside shows that
    // gbak's lines were joined into one.
    const QString line = log.mid(log.indexOf(start)).section(QStringLiteral("\r\n"), 0, 0);
    QVERIFY2(line.size() > start.size() + 10 && !line.contains(QLatin1Char('\n')), qPrintable(line));
    QVERIFY(!log.contains(LangStr().STR_WAS_BACKUP_ON));
}

void TestBackup::killedBackupNeverTakesTheGoodName_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::newRow("on demand") << false;
    QTest::newRow("at shut-down") << true;
}

void TestBackup::killedBackupNeverTakesTheGoodName()
{
    QFETCH(bool, automatic);
    // A gbak that has written part of the backup when it is killed.
    const QString gbak = ProgramPath(QStringLiteral("gbak"));
    {
        // The inner block closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        QFile f(gbak);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The loop leaves the last argument in t, which is where GbakBackupArguments() puts the
        // file to write. The script then kills itself, so it ends with no exit code and has no
        // chance to tidy up.
        f.write("#!/bin/sh\nfor a; do t=$a; done\nprintf 'half a backup' > \"$t\"\nkill -9 $$\n");
    }
    QVERIFY(QFile::setPermissions(gbak, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Makes sure that the script is the one chosen. With the real gbak the backup would simply
    // succeed and the rest would test something else.
    QCOMPARE(GbakPath(), QFileInfo(gbak).absoluteFilePath());

    QString target;
    if (automatic) {
        Settings.Db.Connected = true;
        Settings.Db.AutoBackups = true;
        Clock::setFixed(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)));
        target = AutoBackupAtClose();
        QVERIFY(!target.isEmpty());
        // At shut-down there is no job to wait for, so the failure line in the log marks the end.
        // The checks follow directly, so the half-written file must be gone by the time that line
        // is there.
        QVERIFY2(WaitFor([&] { return readLog().contains(LangStr().STR_MISTAKE_BACKUP + QLatin1Char(' ') + target); }, 60000),
                 qPrintable(readLog()));
    } else {
        target = m_db->folder() + QStringLiteral("/b.fbk");
        QVERIFY(!backupAndWait(target));
    }
    QVERIFY2(!QFileInfo::exists(target), qPrintable(target));
    // The backup is written under this second name and gets the good one only when complete. After
    // a failure neither may exist, so a half backup cannot be taken for a whole one.
    QVERIFY(!QFileInfo::exists(BackupPartName(target)));
    QVERIFY(!readLog().contains(LangStr().STR_WAS_BACKUP_ON));
}

void TestBackup::staleHalfBackupsAreDeleted()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    Settings.Db.Connected = true;
    Settings.Db.AutoBackups = true;
    Settings.Db.AutoDelBackups = true;
    // With 30 to be kept and just two files in the folder, pruning by number has nothing to
    // delete. What disappears below goes because of its age as a half-written file.
    Settings.Db.BackupsKept = 30;
    const QString folder = ProgramPath(QStringLiteral("backups"));
    const QDateTime now(QDate(2024, 12, 14), QTime(9, 5, 7));
    // One left by a copy killed yesterday, one another copy is writing now.
    makeFiles(folder, {QStringLiteral("a_13122024_180000.fbk.part")}, now.addDays(-1));
    // This file is 20 seconds old against the fixed clock and the one above a whole day. Age is
    // what tells a leftover from a backup still being written, so the young one must stay.
    makeFiles(folder, {QStringLiteral("a_14122024_90500.fbk.part")}, now.addSecs(-20));
    Clock::setFixed(now);
    const QString target = AutoBackupAtClose();
    // Checked before waiting for gbak: the old leftover is removed within the call itself, not at
    // the end of the backup.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/a_13122024_180000.fbk.part")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/a_14122024_90500.fbk.part")));
    QVERIFY2(WaitFor([&] { return readLog().contains(LangStr().STR_WAS_BACKUP_ON + QLatin1Char(' ') + target); }, 120000),
             qPrintable(readLog()));
    QVERIFY(QFileInfo::exists(target));
    // The success line is in the log by now, so this backup's own half-written file must already
    // have been renamed.
    QVERIFY(!QFileInfo::exists(BackupPartName(target)));
}

// Makes main() with an application object, whose event loop the spies, timers and processes above
// depend on. The .moc file is included below because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
