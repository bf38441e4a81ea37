#include "online/install.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "base/mainhost.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "lists/openers.h"
#include "online/frm_updater.h"
#include "online/frm_zpravy.h"
#include "online/messagefiles.h"
#include "online/updatelogic.h"

#include <QPointer>

void InstallOnline(MainHost &main)
{
    // The version updater installed and saw start.
    ApplyInstalledVersion();
    // Both windows are made for one use and freed after it.
    main.showUpdater = [&main](bool checkVersion, bool downloadMessages) {
        // The package manager replaces an installed copy's files, not the program.
        if (checkVersion && IsInstalledCopy()) {
            ShowInfo(Tr(QStringLiteral("frmUpdater"), QStringLiteral("STR_UPD_PACKAGE")));
            return;
        }
        Tfrm_updater window(main.hostWidget());
        window.CheckVersion = checkVersion;
        window.CheckMessages = downloadMessages;
        ShowModal(&window);
    };
    main.runUpdateWindow = [&main] {
        // At start, an installed copy fetches the news messages only.
        const bool checkVersion = Settings.UpdateSW.AutoCheckVersion && !IsInstalledCopy();
        if (main.showUpdater && (checkVersion || Settings.UpdateSW.AutoDownloadMessages))
            main.showUpdater(checkVersion, Settings.UpdateSW.AutoDownloadMessages);
    };
    // One messages window at a time: asked again while it is open, it stays
    // the one on top.
    main.showMessages = [&main] {
        static QPointer<Tfrm_zpravy> open;
        if (open) {
            open->raise();
            open->activateWindow();
            return;
        }
        Tfrm_zpravy window(main.hostWidget());
        open = &window;
        ShowModal(&window);
    };
    Open().showMessages = main.showMessages;
    Open().unreadMessages = [] { return UnreadMessages(); };
}
