/*
 * Reads the rows of USERS into records, counts each user's rents and invoices, and writes changes
 * to the accounts. A record from LoadUsers carries the stored password with it; RecordLogin and
 * UpgradeLegacyPassword compare the typed text with that copy instead of reading the row again.
 * Writes are lambdas handed to RunWrite, which run their statements on the shared IBSQL1.
 * Passwords on their way to the database pass through storedPassword.
 */
#include "users/userdata.h"

#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/newids.h"
#include "data/writeunit.h"
#include "base/passwordhash.h"

#include <stdexcept>

namespace {

bool usersAvailable()
{
    // The pointers are tested first, so connected() is not called through a null module.
    return DataModule_user && DataModule_main && DataModule_main->connected();
}

struct CountSource {
    const char *table;
    const char *column;
};

// Fixed table and column names per count (never from user input).
CountSource countSource(UserCount which)
{
    switch (which) {
    case UserCount::RentsCreated: return {"RENT", "USER_PUJC"};
    case UserCount::RentsEdited: return {"RENT", "USER_EDIT"};
    case UserCount::InvoicesIssued: return {"INVOICE", "USER_VYSTAV"};
    case UserCount::InvoicesEdited: return {"INVOICE", "USER_EDIT"};
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about an enumerator without a case.
    return {"RENT", "USER_PUJC"};
}

} // namespace

bool IsAdminName(const QString &name)
{
    return name == QLatin1String(AdminUserName);
}

QList<UserRecord> LoadUsers()
{
    QList<UserRecord> users;
    if (!usersAvailable())
        return users;
    Query &q = *DataModule_user->IBQUsers;
    q.open();
    users.reserve(q.recordCount());
    for (int row = 0; row < q.recordCount(); ++row) {
        UserRecord u;
        u.name = q.asString(row, QStringLiteral("JMENO"));
        u.password = q.asString(row, QStringLiteral("HESLO"));
        u.id = int(q.asInt(row, QStringLiteral("ID")));
        u.numLogin = int(q.asInt(row, QStringLiteral("NUM_LOGIN")));
        users << u;
    }
    return users;
}

int CountUserRows(UserCount which, int userId)
{
    if (!usersAvailable())
        return 0;
    const CountSource src = countSource(which);
    Query &q = *DataModule_user->IBQPrehledUser;
    q.close();
    // Identifiers cannot be bound as parameters, so they are put in as text and only the id is
    // bound. RentsCreated gives SELECT COUNT(USER_PUJC) AS POCET FROM RENT WHERE USER_PUJC=? GROUP
    // BY USER_PUJC.
    q.setSQL(QStringLiteral("SELECT COUNT(%1) AS POCET FROM %2 WHERE %1=? GROUP BY %1")
                 .arg(QLatin1String(src.column), QLatin1String(src.table)));
    q.setParams({userId});
    q.open();
    // With GROUP BY, an id without matches yields no row at all instead of a row holding 0, so the
    // row count is checked before reading.
    const int count = q.recordCount() > 0 ? int(q.asInt(0, QStringLiteral("POCET"))) : 0;
    q.close();
    return count;
}

QList<UserOverviewRow> LoadUserOverview(const QList<UserRecord> &users)
{
    QList<UserOverviewRow> rows;
    rows.reserve(users.size());
    for (const UserRecord &u : users) {
        UserOverviewRow r;
        r.name = u.name;
        r.numLogin = u.numLogin;
        r.id = u.id;
        // The enumerator's value is the index into counts, 0 to 3; a further enumerator needs a
        // larger array and a place in this list. Each user costs four statements, so 10 users run
        // 40.
        for (UserCount c : {UserCount::RentsCreated, UserCount::RentsEdited, UserCount::InvoicesIssued,
                            UserCount::InvoicesEdited})
            r.counts[int(c)] = CountUserRows(c, u.id);
        rows << r;
    }
    return rows;
}

// ---------------------------------------------------------------- writes

namespace {

// The text to store for a password; a failed hash never stores the password as
// "no password".
QString storedPassword(const QString &password)
{
    const QString stored = HashPassword(password);
    if (stored.isEmpty() && !password.isEmpty())
        throw std::runtime_error("The password could not be hashed.");
    return stored;
}

bool storedInTheClear(const UserRecord &user)
{
    return !user.password.isEmpty() && !IsPasswordHash(user.password);
}

// Replaces the plain value only while the row still holds it.
void replaceLegacyPassword(const UserRecord &user, const QString &typed)
{
    // If the password was changed after the record was loaded, the HESLO condition matches no row
    // and the newer password stays.
    DataModule_user->IBSQL1.exec(QStringLiteral("UPDATE USERS SET HESLO=? WHERE ID=? AND HESLO=?"),
                                 {storedPassword(typed), user.id, user.password});
}

} // namespace

void RecordLogin(const UserRecord &user, const QString &typed)
{
    if (!usersAvailable())
        return;
    const bool upgrade = storedInTheClear(user) && typed == user.password;
    RunWrite(*DataModule_main, [&] {
        // The database adds to its current value, not to user.numLogin, so a stale record loses no
        // login. NULL counts as 0 and becomes 1; without COALESCE it would stay NULL.
        DataModule_user->IBSQL1.exec(QStringLiteral("UPDATE USERS SET NUM_LOGIN=COALESCE(NUM_LOGIN, 0)+1 WHERE ID=?"),
                                     {user.id});
        if (upgrade)
            replaceLegacyPassword(user, typed);
    });
}

void UpgradeLegacyPassword(const UserRecord &user, const QString &typed)
{
    if (!usersAvailable() || !storedInTheClear(user) || typed != user.password)
        return;
    RunWrite(*DataModule_main, [&] { replaceLegacyPassword(user, typed); });
}

NewUserResult CreateUser(const QString &typedName, const QString &password, const QString &confirm)
{
    // Blanks around a name are no part of it; a name of blanks is no name.
    const QString name = typedName.trimmed();
    if (name.isEmpty() || password != confirm)
        return NewUserResult::NoNameOrPasswordsDiffer;
    // Compares the trimmed name, so "Anna " collides with an existing "Anna", while "anna" does
    // not.
    for (const UserRecord &u : LoadUsers())
        if (u.name == name)
            return NewUserResult::NameExists;
    // Hashed before the write begins, so a failed hash throws before an ID is taken.
    const QString stored = storedPassword(password);
    const bool written = RunWrite(*DataModule_main, [&] {
        const int id = NextId(DataModule_user->IBSQL1, KeyColumn::UserId);
        DataModule_user->IBSQL1.exec(
            QStringLiteral("INSERT INTO USERS (ID, JMENO, HESLO, NUM_LOGIN, POCET_NEWVYP, POCET_EDITVYP, "
                           "POCET_NEWFAKT, POCET_EDITFAKT, PRAVA) VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0)"),
            {id, name, stored});
    });
    return written ? NewUserResult::Created : NewUserResult::NotWritten;
}

void ChangeUserPassword(int userId, const QString &password)
{
    const QString stored = storedPassword(password);
    RunWrite(*DataModule_main, [&] {
        DataModule_user->IBSQL1.exec(QStringLiteral("UPDATE USERS SET HESLO=? WHERE ID=?"), {stored, userId});
    });
}

void DeleteUserRow(int userId)
{
    RunWrite(*DataModule_main, [&] {
        SqlExecutor &sql = DataModule_user->IBSQL1;
        // The three statements share one unit, so the row and its references in RENT change
        // together. A rent created by 7 and edited by 3 keeps the 3 when user 7 is deleted.
        sql.exec(QStringLiteral("DELETE FROM USERS WHERE ID=?"), {userId});
        sql.exec(QStringLiteral("UPDATE RENT SET USER_PUJC=0 WHERE USER_PUJC=?"), {userId});
        sql.exec(QStringLiteral("UPDATE RENT SET USER_EDIT=0 WHERE USER_EDIT=?"), {userId});
    });
}
