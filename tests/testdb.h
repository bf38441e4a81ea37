// Test fixtures shared by every subsystem's tests: a fresh embedded database per
// test, the data modules on it, a scripted message presenter, the test server.
#pragma once

#include "base/dialogs.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

// A program folder in a temporary directory (KOLVEX_HOME points at it) with a new
// database db/ZELM07.GDB made by the same script the program uses.
class TestDatabase {
public:
    // demo: add the demo shop's rows as well.
    explicit TestDatabase(bool demo = false, const QString &chiefPassword = QStringLiteral("chief-test"));
    ~TestDatabase();
    QString folder() const { return m_dir.path(); }
    QString dbPath() const { return m_dir.path() + QStringLiteral("/db/"); }
    QString fileName() const { return dbPath() + QStringLiteral("ZELM07.GDB"); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_ok = false;
    QString m_error;
};

// The data modules of the program on a test database, connected and with the
// shared transaction running.
class TestModules {
public:
    explicit TestModules(const QString &path, const QString &password = QStringLiteral("tulipwand"));
    ~TestModules();
    TDataModule_main main;
    std::unique_ptr<TDataModule_vypujcka> vypujcka;
    std::unique_ptr<TDataModule_zbozi> zbozi;
    std::unique_ptr<TDataModule_faktura> faktura;
    std::unique_ptr<TDataModule_zakaznik> zakaznik;
    std::unique_ptr<TDataModule_user> user;
    bool connected = false;
    // Opens every reload group, as a reload after a commit does.
    void openAll();
};

// Records every message shown and answers questions from a script (Yes when
// the script is empty, unless told otherwise). Modal windows go to a handler.
class ScriptedMessages : public MessagePresenter {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    void info(const QString &text, const QString &title) override;
    bool question(const QString &text, const QString &title) override;
    void error(const QString &text, const QString &title) override;
    int showModal(QDialog *dialog) override;

    QStringList infos, questions, errors;
    std::deque<bool> answers;
    bool defaultAnswer = true;
    // Called with the dialog shown (not modal); its return value is the dialog's result.
    std::function<int(QDialog *)> onModal;
    QStringList all() const { return infos + questions + errors; }
    void clear();

private:
    MessagePresenter *m_previous;
};

// The Firebird server that scripts/fbserver.sh starts on a loopback port of its
// own (tests of several copies in step), found through the env file the script
// writes. Empty host when none runs; a test that needs it fails.
struct TestServer {
    static QString host();        // e.g. "127.0.0.1/23471"
    static QString password();    // SYSDBA's password on that server
    // A folder the server may create databases in.
    static QString scratchFolder();
};

// A shop database made on the test server in a scratch folder of its own
// (named after the test and this process), removed with the object. path() is
// the database location as the program's setting holds it
// ("127.0.0.1/<port>:<folder>/"); password() the server's.
class ServerShopDatabase {
public:
    explicit ServerShopDatabase(const QString &name);
    ~ServerShopDatabase();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    QString password() const { return TestServer::password(); }

private:
    QString m_folder, m_path, m_error;
};

// Runs isql-fb on a database as another copy of the program would, with the
// same Firebird environment as this process. Returns its output.
QString RunIsql(const QString &database, const QString &sql, const QString &password = QStringLiteral("x"), int *exitCode = nullptr);

// Waits, processing events, until pred() holds or the timeout passes.
bool WaitFor(const std::function<bool()> &pred, int timeoutMs = 5000);
