/*
 * Connects the user commands of the main window to their dialogs and fills its two login hooks.
 * InstallUsers does the wiring once; each command then creates its dialog on the stack and shows
 * it modally, so the dialog is gone when the function returns.
 */
#include "users/install.h"

#include "base/dialogs.h"
#include "base/settings.h"
#include "base/mainhost.h"
#include "users/edituser.h"
#include "users/login.h"
#include "users/session.h"
#include "users/userdata.h"

#include <QAction>

void ShowLoginDialog()
{
    Tfrm_login dlg(Host() ? Host()->hostWidget() : nullptr);
    ShowModal(&dlg);
}

void OpenUserAdministration()
{
    // The test needs both a logged-in user and the administrator's name. Anyone else gets
    // Tfrm_loginAdmin, which opens the same window after the password check.
    if (Settings.User.Id > 0 && IsAdminName(Settings.User.Name)) {
        Tfrm_editUser admin(Tfrm_editUser::Mode::Full, Host() ? Host()->hostWidget() : nullptr);
        ShowModal(&admin);
        return;
    }
    Tfrm_loginAdmin dlg(Host() ? Host()->hostWidget() : nullptr);
    ShowModal(&dlg);
}

void OpenUserOverview()
{
    Tfrm_editUser overview(Tfrm_editUser::Mode::Overview, Host() ? Host()->hostWidget() : nullptr);
    ShowModal(&overview);
}

void InstallUsers(MainHost &main)
{
    // The host widget is the context object, so these connections end when it is destroyed.
    QObject::connect(main.command(QStringLiteral("Prihlas")), &QAction::triggered, main.hostWidget(), [] { ShowLoginDialog(); });
    QObject::connect(main.command(QStringLiteral("Odhlas")), &QAction::triggered, main.hostWidget(), [] { AskAndLogOut(); });
    QObject::connect(main.command(QStringLiteral("NastavUser")), &QAction::triggered, main.hostWidget(), [] { OpenUserAdministration(); });
    QObject::connect(main.command(QStringLiteral("Pehledy1")), &QAction::triggered, main.hostWidget(), [] { OpenUserOverview(); });
    main.autoLogin = [] { RunAutoLogin(); };
    main.loginDialog = [] { ShowLoginDialog(); };
    // Brings the display in line with the login state from the start, before any command has run.
    ShowLoginState();
}
