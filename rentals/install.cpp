#include "rentals/install.h"

#include "base/mainhost.h"
#include "base/settings.h"
#include "lists/codebookfilters.h"
#include "lists/paneltoggle.h"
#include "lists/columnviews.h"
#include "rentals/frm_vypujcky.h"
#include "rentals/panel_zakazky.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

void InstallRentals(MainHost &main)
{
    // The list: a child window of the main window, shown from the start.
    auto *list = new Tfrm_vypujcky;
    QMdiSubWindow *sub = main.AddChildWindow(list);
    sub->setWindowIcon(list->windowIcon());
    list->show();

    // The filter panel: a tool window that stays on top of the main window.
    auto *panel = new Tpanel_zakazky(main.hostWidget());
    QAction *menuItem = main.command(QStringLiteral("mnuWindowsRents"));
    panel->menuItem = menuItem;
    list->setFilterPanel(panel);
    QObject::connect(panel, &Tpanel_zakazky::filterChanged, list, [list] { list->ViewRents(0); });
    ConnectPanelToggle(menuItem, panel);
    if (menuItem) {
        main.RegisterPanel({panel, menuItem, [] { return Settings.PanelRentsVisible; },
                            [] { return QPoint(Settings.PanelRentsLeft, Settings.PanelRentsTop); }});
    }
    const int loader = RegisterCustomerTypeFilter([p = QPointer<Tpanel_zakazky>(panel)] {
        if (p)
            p->LoadTypeBoxes();
    });
    QObject::connect(panel, &QObject::destroyed, [loader] { UnregisterFilterLoader(loader); });

    // Menus and commands that need the database. The menu belongs to the main
    // window, whose menu bar shows it for as long as the main window lives.
    list->mnuRents->setParent(main.hostWidget(), list->mnuRents->windowFlags());
    main.RegisterChildMenu(list, list->mnuRents);
    main.RegisterDataBound(list->mnuRents->menuAction());
    for (QAction *a : {list->mnuRentsNew, list->mnuRentsEdit, list->mnuRentsShow, list->mnuRentsDel,
                       list->mnuRentsFaktur, list->mnuRentsTisk, list->Export1})
        main.RegisterDataBound(a);
    main.RegisterGridMenu(list->gridRentsLend, list->PopupMenuRents);
    main.RegisterGridMenu(list->gridRentsReturn, list->PopupMenuRents);
    main.RegisterViewRebuild(40, [l = QPointer<Tfrm_vypujcky>(list)] {
        if (!l)
            return;
        l->ViewRents(0);
        l->LoadYears();
        l->Zobraz();
    });
    // The column choices of the settings dialog.
    const int columnView = RegisterColumnView(QStringLiteral("Rents"), [l = QPointer<Tfrm_vypujcky>(list)] {
        if (l)
            l->ZobrazVybraneSloupce();
    });
    QObject::connect(list, &QObject::destroyed, [columnView] { UnregisterColumnView(columnView); });
    main.newRental = [l = QPointer<Tfrm_vypujcky>(list)] {
        if (l)
            l->mnuRentsNew->trigger();
    };

    // What the program writes when it closes.
    const int columns = RegisterLayoutWriter(LayoutStep::GridColumns, [l = QPointer<Tfrm_vypujcky>(list)](IniFile &ini) {
        if (l)
            WriteColumnLayout(ini, QLatin1String(RentsColumnViewSection), QLatin1String(RentsColumnHeightSection),
                              RentsColumnKeys, l->gridRentsLend->columnStates());
    });
    QObject::connect(list, &QObject::destroyed, [columns] { UnregisterLayoutWriter(columns); });
    const int panelLayout = RegisterLayoutWriter(LayoutStep::PanelRents, [p = QPointer<Tpanel_zakazky>(panel)](IniFile &ini) {
        if (p)
            p->WriteLayout(ini);
    });
    QObject::connect(panel, &QObject::destroyed, [panelLayout] { UnregisterLayoutWriter(panelLayout); });
}
