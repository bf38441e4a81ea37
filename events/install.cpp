/*
 * Creates the events panel under the main window's widget and hands the main window a routine that
 * shows or refreshes it.
 */
#include "events/install.h"

#include "base/mainhost.h"
#include "base/settings.h"
#include "events/panel_udalosti.h"

#include <QAction>

void InstallEvents(MainHost &main)
{
    auto *panel = new Tpanel_udalosti(main.hostWidget());
    panel->mnuWindowsViewEvents = main.command(QStringLiteral("mnuWindowsViewEvents"));
    panel->Zobrazovatpaneludlost1 = main.command(QStringLiteral("Zobrazovatpaneludlost1"));
    panel->move(Settings.PanelEventsLeft, Settings.PanelEventsTop);
    main.eventsPanel = panel;
    // Showing the panel runs its show step; showing it again (after the
    // database opened) refreshes it at once.
    main.eventsPanelShowRoutine = [&main] {
        // The panel is read anew at each call, and main must outlive the routine. show() reaches
        // FormShow through showEvent, so FormShow is called directly just for a visible panel.
        QWidget *w = main.eventsPanel;
        if (!w)
            return;
        if (!w->isVisible())
            w->show();
        else if (auto *p = qobject_cast<Tpanel_udalosti *>(w))
            p->FormShow();
    };
    // Without its menu command the panel is not registered.
    if (panel->mnuWindowsViewEvents)
        main.RegisterPanel({panel, panel->mnuWindowsViewEvents, [] { return Settings.PanelEventsVisible; },
                            [] { return QPoint(Settings.PanelEventsLeft, Settings.PanelEventsTop); }});
}
