#include "settings/install.h"

#include "base/mainhost.h"
#include "settings/frm_nastaveni.h"

#include <QPointer>

void InstallSettings(MainHost &main)
{
    if (frm_nastaveni)
        return;
    auto *dialog = new Tfrm_nastaveni(main.hostWidget());
    QPointer<Tfrm_nastaveni> guard(dialog);
    // The main window runs the login guard before calling it.
    main.showSettingsDialog = [guard] {
        if (guard)
            guard->ShowDialog();
    };
    for (QWidget *button : dialog->codebookButtons())
        main.RegisterDataBound(button);
}
