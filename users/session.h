// Who is logged in (Settings.User), and how the main window shows it: the
// commands Prihlas/Odhlas and the caption always follow the actual state.
#pragma once

#include <QString>

#include <functional>

class QObject;

struct UserRecord;

// Prihlas enabled exactly when nobody is logged in, Odhlas the other way round,
// and the caption rebuilt (when the main window exists).
void ShowLoginState();

// The logged-in user becomes name/id; the state is shown.
void LogInAs(const QString &name, int id);
// Nobody is logged in any more; the state is shown.
void LogOut();
// Odhlas: the Yes/No question of the main window, then LogOut on Yes.
void AskAndLogOut();

// The password check of both login dialogs: a stored hash is verified, a plain
// value from an older installation is compared exactly, an empty stored password
// needs an empty field. It runs on a worker thread; `done` gets the answer on
// `receiver`'s thread, and is not called when `receiver` is gone by then.
void PasswordMatchesLater(QObject *receiver, const UserRecord &user, const QString &typed,
                          std::function<void(bool)> done);
// A successful login in the login dialog: the user logged in, NUM_LOGIN counted
// and committed (a plain stored password is replaced by its hash).
void CompleteLogin(const UserRecord &user, const QString &typed);

// The automatic login of the main window's show step. While nobody is logged in
// and AutoLoginId > 0 with a non-empty AutoLoginName, the user whose ID and name
// (exactly) match logs in without a password, NUM_LOGIN is counted and the views
// reload. Answers whether someone is logged in afterwards. A user who is already
// logged in stays logged in.
bool RunAutoLogin();
