#include "customers/install.h"

#include "base/settings.h"
#include "base/mainhost.h"
#include "customers/frm_customers.h"
#include "customers/frm_zakaznik.h"
#include "customers/panel_zakaznici.h"
#include "base/dialogs.h"
#include "lists/codebookfilters.h"
#include "lists/paneltoggle.h"
#include "lists/openers.h"
#include "lists/columnviews.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

void InstallCustomers(MainHost &main)
{
    // The list: a child window of the main window, shown from the start.
    auto *list = new Tfrm_customers;
    QMdiSubWindow *sub = main.AddChildWindow(list);
    sub->setWindowIcon(list->windowIcon());
    // The child window's own "Close" takes Ctrl+W besides Ctrl+F4 on this
    // platform; Ctrl+W belongs to the list's "Navštívit www stránky".
    if (QMenu *system = sub->systemMenu())
        for (QAction *a : system->actions())
            if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    list->show();

    // The editor: created once, reused for every opening.
    auto *editor = new Tfrm_zakaznik(main.hostWidget());
    list->setEditor(editor);
    // Other windows (the rental editor) open it to show a customer.
    Open().customerEditor = [e = QPointer<Tfrm_zakaznik>(editor)](const QString &mode, int id) {
        if (!e)
            return;
        e->Mode = mode;
        e->RecordId = id;
        ShowModal(e);
    };

    // The filter panel: a tool window that stays on top of the main window.
    auto *panel = new Tpanel_zakaznici(main.hostWidget());
    panel->menuItem = main.command(QStringLiteral("mnuWindowsViewCustomers"));
    list->setFilterPanel(panel);
    QObject::connect(panel, &Tpanel_zakaznici::filterChanged, list, &Tfrm_customers::ViewCustomers);
    ConnectPanelToggle(panel->menuItem, panel);
    main.RegisterPanel({panel, main.command(QStringLiteral("mnuWindowsViewCustomers")), [] { return Settings.PanelCustomersVisible; },
                        [] { return QPoint(Settings.PanelCustomersLeft, Settings.PanelCustomersTop); }});
    const int loader = RegisterCustomerTypeFilter([p = QPointer<Tpanel_zakaznici>(panel)] {
        if (p)
            p->LoadTypeBoxes();
    });
    QObject::connect(panel, &QObject::destroyed, [loader] { UnregisterFilterLoader(loader); });

    // Menus and commands that need the database. The menu belongs to the main
    // window, whose menu bar shows it for as long as the main window lives.
    list->mnuCustomers->setParent(main.hostWidget(), list->mnuCustomers->windowFlags());
    main.RegisterChildMenu(list, list->mnuCustomers);
    main.RegisterDataBound(list->mnuCustomers->menuAction());
    for (QAction *a : {list->mnuCustomersNew, list->mnuCustomersEdit, list->mnuCustomersShow, list->mnuCustomersDel,
                       list->mnuCustomersEmail, list->mnuCustomersWeb, list->Export1})
        main.RegisterDataBound(a);
    main.RegisterGridMenu(list->gridCustomers, list->PopupMenuCustomers);
    main.RegisterViewRebuild(10, [l = QPointer<Tfrm_customers>(list)] {
        if (l)
            l->ViewCustomers();
    });
    // The column choices of the settings dialog.
    const int columnView = RegisterColumnView(QStringLiteral("Customers"), [l = QPointer<Tfrm_customers>(list)] {
        if (l)
            l->ZobrazVybraneSloupce();
    });
    QObject::connect(list, &QObject::destroyed, [columnView] { UnregisterColumnView(columnView); });
    main.newCustomer = [l = QPointer<Tfrm_customers>(list)] {
        if (l)
            l->mnuCustomersNew->trigger();
    };

    // What the program writes when it closes.
    const int columns = RegisterLayoutWriter(LayoutStep::GridColumns, [l = QPointer<Tfrm_customers>(list)](IniFile &ini) {
        if (l)
            WriteColumnLayout(ini, QLatin1String(CustomersColumnViewSection), QLatin1String(CustomersColumnHeightSection),
                              CustomersColumnKeys, l->gridCustomers->columnStates());
    });
    QObject::connect(list, &QObject::destroyed, [columns] { UnregisterLayoutWriter(columns); });
    const int panelLayout = RegisterLayoutWriter(LayoutStep::PanelCustomers, [p = QPointer<Tpanel_zakaznici>(panel)](IniFile &ini) {
        if (p)
            p->WriteLayout(ini);
    });
    QObject::connect(panel, &QObject::destroyed, [panelLayout] { UnregisterLayoutWriter(panelLayout); });
}
