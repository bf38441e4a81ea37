// The shop's users in table USERS: reading the list, the per-user counts of the
// overview, and the writes of the login and of the user administration. No
// windows here; the dialogs and the tests use these functions.
#pragma once

#include <QList>
#include <QString>

// The name every database has for its administrator (ID 1 at creation).
inline constexpr const char *AdminUserName = "chief";
bool IsAdminName(const QString &name); // exact comparison, letter case counts

// One row of USERS as the login and the administration use it. `password` is the
// stored HESLO (a hash, empty, or a plain value left by an older installation).
struct UserRecord {
    QString name;
    QString password;
    int id = 0;
    int numLogin = 0;
};

// Every user in order of ID, read through IBQUsers (opened when closed). Empty
// when the database is not open.
QList<UserRecord> LoadUsers();

// The four counts of the overview.
enum class UserCount {
    RentsCreated,     // RENT.USER_PUJC
    RentsEdited,      // RENT.USER_EDIT
    InvoicesIssued,   // INVOICE.USER_VYSTAV
    InvoicesEdited,   // INVOICE.USER_EDIT
};
// One counting statement on IBQPrehledUser; 0 when no row has the id.
int CountUserRows(UserCount which, int userId);

// One line of the overview grid.
struct UserOverviewRow {
    QString name;
    int numLogin = 0;
    int counts[4] = {}; // in the order of UserCount
    int id = 0;
};
QList<UserOverviewRow> LoadUserOverview(const QList<UserRecord> &users);

// ---------------------------------------------------------------- writes
// Each write is one committed unit; database errors are thrown on.

// A successful login: NUM_LOGIN increased by one, and a password still stored
// in the clear replaced by its hash (`typed` is the password that matched).
void RecordLogin(const UserRecord &user, const QString &typed);
// Replaces a password still stored in the clear by its hash (no-op otherwise).
void UpgradeLegacyPassword(const UserRecord &user, const QString &typed);

enum class NewUserResult {
    Created,
    NoNameOrPasswordsDiffer,
    NameExists,
    NotWritten, // another copy took the new ID twice; the user has been told
};
// Checks and inserts a new user: ID = highest + 1, the password stored hashed,
// NUM_LOGIN, the four counters and PRAVA 0. An existing name blocks only when it
// is exactly equal (a name differing in letter case is a different user).
NewUserResult CreateUser(const QString &name, const QString &password, const QString &confirm);

// Sets a user's password (stored hashed; an empty password stays empty).
void ChangeUserPassword(int userId, const QString &password);

// Deletes the user's row and clears RENT.USER_PUJC and RENT.USER_EDIT where they
// held the id (invoices keep their ids).
void DeleteUserRow(int userId);
