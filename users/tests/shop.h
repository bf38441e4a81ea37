// The fixture of the users tests: a fresh shop database, its data modules, the
// main window with the users part installed, and nobody logged in.
#pragma once

#include "base/language.h"
#include "base/settings.h"
#include "app/zelmanto.h"
#include "tests/testdb.h"
#include "users/install.h"
#include "base/passwordhash.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

// The password of "chief" in every test database.
inline const QString ChiefPassword = QStringLiteral("chief-test");

struct Shop {
    TestDatabase db;
    TestModules m{db.dbPath()};
    TZelmanto main{false};

    Shop()
    {
        Settings.Db.Connected = m.connected;
        Settings.User = {};
        Settings.UserSettings = {};
        LoadLangStr(CurrentLanguage());
        InstallUsers(main);
    }
    ~Shop() { Settings.Db.Connected = false; }

    SqlExecutor &sql() { return m.user->IBSQL1; }
    QVariant scalar(const QString &statement, const QVariantList &params = {}) { return sql().scalar(statement, params); }
    // A row written straight into the database and committed (no hashing: the
    // value is stored as given, as an older installation stored passwords).
    void addUserRow(int id, const QString &name, const QString &stored, int numLogin = 0)
    {
        sql().exec(QStringLiteral("INSERT INTO USERS (ID, JMENO, HESLO, NUM_LOGIN, POCET_NEWVYP, POCET_EDITVYP, "
                                  "POCET_NEWFAKT, POCET_EDITFAKT, PRAVA) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0)"),
                   {id, name, stored, numLogin});
        m.main.CommitWork();
    }
    QString storedPassword(int id) { return scalar(QStringLiteral("SELECT HESLO FROM USERS WHERE ID=?"), {id}).toString(); }
    int numLogin(int id) { return scalar(QStringLiteral("SELECT NUM_LOGIN FROM USERS WHERE ID=?"), {id}).toInt(); }
    int userCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(); }

    bool prihlasEnabled() const { return main.Prihlas->isEnabled(); }
    bool odhlasEnabled() const { return main.Odhlas->isEnabled(); }
};

inline QString Text(const char *section, const char *key)
{
    return Tr(QLatin1String(section), QLatin1String(key));
}

template <class T>
T *Find(QObject *root, const char *name)
{
    return root->findChild<T *>(QLatin1String(name));
}

inline void Click(QObject *root, const char *button)
{
    QPushButton *b = Find<QPushButton>(root, button);
    QVERIFY2(b, button);
    b->click();
}
