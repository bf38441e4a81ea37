/*
 * Changes who is logged in and keeps the main window in step. Every change writes Settings.User
 * first and then calls ShowLoginState, which reads the Id back, so that order matters. A login by
 * dialog and the automatic one both go through LogInAs before RecordLogin counts them.
 */
#include "users/session.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "base/settings.h"
#include "base/mainhost.h"
#include "base/passwordhash.h"
#include "users/userdata.h"

#include <QAction>

void ShowLoginState()
{
    if (MainHost *host = Host())
        host->ShowLoginState(Settings.User.Id > 0);
}

void LogInAs(const QString &name, int id)
{
    Settings.User.Name = name;
    Settings.User.Id = id;
    ShowLoginState();
}

void LogOut()
{
    Settings.User.Name.clear();
    Settings.User.Id = 0;
    ShowLoginState();
}

void AskAndLogOut()
{
    AskAndDo(Tr(QStringLiteral("frmMain"), QStringLiteral("STR_ODHLASIT_TEXT")),
             Tr(QStringLiteral("frmMain"), QStringLiteral("STR_ODHLASIT_CAPT")), [] { LogOut(); });
}

void PasswordMatchesLater(QObject *receiver, const UserRecord &user, const QString &typed,
                          std::function<void(bool)> done)
{
    VerifyPasswordLater(receiver, typed, user.password, std::move(done));
}

void CompleteLogin(const UserRecord &user, const QString &typed)
{
    LogInAs(user.name, user.id);
    RecordLogin(user, typed);
}

bool RunAutoLogin()
{
    const TUserSettings &s = Settings.UserSettings;
    if (Settings.User.Id <= 0 && s.AutoLoginId > 0 && !s.AutoLoginName.isEmpty()) {
        for (const UserRecord &u : LoadUsers()) {
            // Both must match: with AutoLoginId 2 and "Anna", the row 2/"anna" is skipped and
            // nobody is logged in.
            if (u.id != s.AutoLoginId || u.name != s.AutoLoginName)
                continue;
            LogInAs(u.name, u.id);
            // No password is typed, so nothing to upgrade: only the login is counted.
            RecordLogin(u, QString());
            if (Host() && Settings.Db.Connected)
                Host()->RefreshAll();
            break;
        }
    }
    // Reached on every path, so the commands are right even when no user matched.
    ShowLoginState();
    return Settings.User.Id > 0;
}
