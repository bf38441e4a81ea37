#include "online/install.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "lists/openers.h"
#include "online/frm_updater.h"
#include "online/frm_zpravy.h"
#include "online/messagefiles.h"

void InstallOnline(MainHost &main)
{
    // Both windows are made for one use and freed after it.
    main.showUpdater = [&main](bool checkVersion, bool downloadMessages) {
        Tfrm_updater window(main.hostWidget());
        window.CheckVersion = checkVersion;
        window.CheckMessages = downloadMessages;
        ShowModal(&window);
    };
    main.runUpdateWindow = [&main] {
        if (main.showUpdater)
            main.showUpdater(Settings.UpdateSW.AutoCheckVersion, Settings.UpdateSW.AutoDownloadMessages);
    };
    main.showMessages = [&main] {
        Tfrm_zpravy window(main.hostWidget());
        ShowModal(&window);
    };
    Open().showMessages = main.showMessages;
    Open().unreadMessages = [] { return UnreadMessages(); };
}
