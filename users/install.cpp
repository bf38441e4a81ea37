#include "users/install.h"

#include "app/dialogs.h"
#include "app/settings.h"
#include "app/zelmanto.h"
#include "users/edituser.h"
#include "users/login.h"
#include "users/session.h"
#include "users/userdata.h"

#include <QAction>

void ShowLoginDialog()
{
    Tfrm_login dlg(Zelmanto);
    ShowModal(&dlg);
}

void OpenUserAdministration()
{
    if (Settings.User.Id > 0 && IsAdminName(Settings.User.Name)) {
        Tfrm_editUser admin(Tfrm_editUser::Mode::Full, Zelmanto);
        ShowModal(&admin);
        return;
    }
    Tfrm_loginAdmin dlg(Zelmanto);
    ShowModal(&dlg);
}

void OpenUserOverview()
{
    Tfrm_editUser overview(Tfrm_editUser::Mode::Overview, Zelmanto);
    ShowModal(&overview);
}

void InstallUsers(TZelmanto &main)
{
    QObject::connect(main.Prihlas, &QAction::triggered, &main, [] { ShowLoginDialog(); });
    QObject::connect(main.Odhlas, &QAction::triggered, &main, [] { AskAndLogOut(); });
    QObject::connect(main.NastavUser, &QAction::triggered, &main, [] { OpenUserAdministration(); });
    QObject::connect(main.Pehledy1, &QAction::triggered, &main, [] { OpenUserOverview(); });
    main.autoLogin = [] { RunAutoLogin(); };
    main.loginDialog = [] { ShowLoginDialog(); };
    ShowLoginState();
}
