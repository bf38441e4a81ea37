/*
 * Sets up and takes down what a test runs on: a temporary program folder with a copied database,
 * the data modules connected to a database, a presenter that records messages, and a shop database
 * on a separately started server. The constructors that make databases catch db::DbError and keep
 * its text, so a test has to look at ok() and error() before going on. Environment variables and
 * the message presenter belong to the whole process, so objects that replace them must end in the
 * reverse order of their creation.
 */
#include "tests/testdb.h"

#include "base/programfolder.h"
#include "data/dbcreate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QMap>
#include "base/leftovers.h"
#include <QFile>
#include <QProcess>
#include <QThread>

TestDatabase::TestDatabase(bool demo, const QString &chiefPassword)
{
    m_oldHome = qgetenv("KOLVEX_HOME");
    // The tests never reach the desktop's secret store (the database password
    // would go there from a test's settings.ini).
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("KOLVEX_HOME", m_dir.path().toLocal8Bit());
    // One lock folder for the whole test process and the copies it starts
    // (they share databases, so they must share the lock folder too).
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        // Those of test processes that were killed go; this one's goes when
        // the process ends.
        const QString base = QDir::tempPath() + QStringLiteral("/kolvex-test-lock");
        RemoveLeftoversOfEndedProcesses(base, QString());
        static struct OwnLockFolder {
            QString path;
            ~OwnLockFolder()
            {
                // QDir takes an empty path as the current directory, so without this check an
                // unset path would delete that.
                if (!path.isEmpty())
                    QDir(path).removeRecursively();
            }
        } own;
        own.path = OwnedFileName(base, QString());
        QDir().mkpath(own.path);
        // Stays set after this object ends: a later TestDatabase skips the block, and child
        // processes inherit the folder.
        qputenv("FIREBIRD_LOCK", own.path.toLocal8Bit());
    }
    db::prepareEnvironment(m_dir.path(), FirebirdFolder());
    // QFile::copy creates no missing folders, so this has to precede the copy.
    QDir().mkpath(dbPath());
    CreateOptions o;
    o.chiefPassword = chiefPassword;
    o.databasePassword = QStringLiteral("tulipwand");
    o.demo = demo;
    // Each kind of database is made once per test process and copied for every
    // test: the same file the creation command writes, without waiting for it again.
    static QMap<QString, QString> templates;
    static QTemporaryDir templateDir;
    // The chief's password goes into the database, so it is part of the key: a demo with
    // "chief-test" is kept under "demo-chief-test".
    const QString key = (demo ? QStringLiteral("demo-") : QStringLiteral("plain-")) + chiefPassword;
    try {
        if (!templates.contains(key)) {
            const QString file = templateDir.path() + QStringLiteral("/%1.GDB").arg(templates.size());
            CreateShopDatabase(file, o);
            // Tests need no durability across power cuts: no waiting for the disk.
            db::LoginParams login;
            login.password = o.databasePassword;
            // The setting is stored in the database file itself, so each copy of the template
            // carries it.
            db::Attachment::setForcedWrites(file, login, false);
            // Entered last, so a template whose creation threw is not copied by a later test.
            templates.insert(key, file);
        }
        if (!QFile::copy(templates.value(key), fileName()))
            throw db::DbError(QStringLiteral("Cannot copy the test database to %1").arg(fileName()));
        QFile::setPermissions(fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_ok = true;
    } catch (const db::DbError &e) {
        m_error = e.message();
    }
}

TestDatabase::~TestDatabase()
{
    // qgetenv gives an empty value for an unset variable too, so both cases end as unset.
    if (m_oldHome.isEmpty())
        qunsetenv("KOLVEX_HOME");
    else
        qputenv("KOLVEX_HOME", m_oldHome);
}

TestModules::TestModules(const QString &path, const QString &password)
{
    main.password = password;
    vypujcka = std::make_unique<TDataModule_vypujcka>(main);
    zbozi = std::make_unique<TDataModule_zbozi>(main);
    faktura = std::make_unique<TDataModule_faktura>(main);
    zakaznik = std::make_unique<TDataModule_zakaznik>(main);
    user = std::make_unique<TDataModule_user>(main);
    main.retryPauseMs = 0;
    connected = main.ConnectDatabase(path);
    // A failed connection leaves no transaction running; tests must check connected first.
    if (connected)
        main.StartTransaction();
}

TestModules::~TestModules()
{
    // The database closes while the modules still exist; they then go in the reverse order of
    // their construction, and main, which they were built on, goes last.
    main.CloseDatabase();
    user.reset();
    zakaznik.reset();
    faktura.reset();
    zbozi.reset();
    vypujcka.reset();
}

void TestModules::openAll()
{
    zakaznik->OpenQueries();
    zbozi->OpenQueries();
    vypujcka->OpenQueries();
    user->OpenQueries();
    faktura->OpenQueries();
}

// SetMessagePresenter hands back the presenter it replaces, which the destructor puts back.
ScriptedMessages::ScriptedMessages() : m_previous(SetMessagePresenter(this)) {}

ScriptedMessages::~ScriptedMessages()
{
    SetMessagePresenter(m_previous);
}

void ScriptedMessages::info(const QString &text, const QString &)
{
    infos << text;
}

bool ScriptedMessages::question(const QString &text, const QString &)
{
    questions << text;
    // With answers {false, true} and defaultAnswer true, three questions return false, true, true.
    if (answers.empty())
        return defaultAnswer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedMessages::error(const QString &text, const QString &)
{
    errors << text;
}

int ScriptedMessages::showModal(QDialog *dialog)
{
    if (!onModal)
        return QDialog::Rejected;
    dialog->show();
    // Lets the dialog handle its pending show events before the handler works on it.
    QCoreApplication::processEvents();
    const int r = onModal(dialog);
    dialog->hide();
    return r;
}

// Leaves answers, defaultAnswer and onModal as they are.
void ScriptedMessages::clear()
{
    infos.clear();
    questions.clear();
    errors.clear();
}

// The server's values come from the environment when set there, otherwise from
// the file that scripts/fbserver.sh writes: $KOLVEX_TEST_FBENV, or fbserver.env
// in the build folder's fbserver/ state folder.
static QString TestServerValue(const char *key)
{
    // A variable set to an empty value still wins over the file, so an empty KOLVEX_TEST_FBSERVER
    // means no server.
    if (qEnvironmentVariableIsSet(key))
        return qEnvironmentVariable(key);
    QString file = qEnvironmentVariable("KOLVEX_TEST_FBENV");
    if (file.isEmpty()) {
        const QString build = qEnvironmentVariable("KOLVEX_BUILD_DIR", QCoreApplication::applicationDirPath());
        file = build + QStringLiteral("/fbserver/fbserver.env");
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The '=' keeps a key from matching a longer name that begins with it.
    const QByteArray prefix = QByteArray(key) + '=';
    while (!f.atEnd()) {
        const QByteArray line = f.readLine(4096).trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return {};
}

QString TestServer::host()
{
    return TestServerValue("KOLVEX_TEST_FBSERVER");
}

QString TestServer::password()
{
    return TestServerValue("KOLVEX_TEST_FBPASSWORD");
}

QString TestServer::scratchFolder()
{
    return TestServerValue("KOLVEX_TEST_FBSCRATCH");
}

ServerShopDatabase::ServerShopDatabase(const QString &name)
{
    if (TestServer::host().isEmpty()) {
        m_error = QStringLiteral("no test server configured (scripts/fbserver.sh start <build>/fbserver, or KOLVEX_TEST_FBENV)");
        return;
    }
    // Set only once a host is known; the destructor takes an empty m_folder as nothing to remove.
    m_folder = TestServer::scratchFolder() + QStringLiteral("/%1-%2").arg(name).arg(QCoreApplication::applicationPid());
    QDir().mkpath(m_folder);
    m_path = TestServer::host() + QLatin1Char(':') + m_folder + QLatin1Char('/');
    CreateOptions o;
    o.chiefPassword = QStringLiteral("chief");
    o.databasePassword = TestServer::password();
    try {
        CreateShopDatabase(m_path + QStringLiteral("ZELM07.GDB"), o);
    } catch (const db::DbError &e) {
        m_error = e.message();
    }
}

ServerShopDatabase::~ServerShopDatabase()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

QString RunIsql(const QString &database, const QString &sql, const QString &password, int *exitCode)
{
    QProcess p;
    p.setProgram(QStringLiteral("isql-fb"));
    p.setArguments({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-u"),
                    QStringLiteral("SYSDBA"), QStringLiteral("-p"), password, database});
    p.start();
    p.write(sql.toUtf8());
    // The leading newline keeps a trailing "--" comment in sql from swallowing COMMIT; the last
    // statement still needs its own semicolon.
    p.write("\nCOMMIT;\nQUIT;\n");
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    // Errors follow all normal output, whatever order they were printed in.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

bool WaitFor(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Tested before the deadline, so pred() gets one check even with a timeout of 0.
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
