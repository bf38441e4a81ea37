#include "goods/install.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "goods/frm_good.h"
#include "goods/frm_goods.h"
#include "goods/panel_zbozi.h"
#include "lists/codebookfilters.h"
#include "lists/paneltoggle.h"
#include "lists/columnviews.h"
#include "lists/openers.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

void InstallGoods(MainHost &main)
{
    auto *list = new Tfrm_goods;
    QMdiSubWindow *sub = main.AddChildWindow(list);
    sub->setWindowIcon(list->windowIcon());
    list->show();

    // The editor: created once, reused for every opening.
    auto *editor = new Tfrm_good(main.hostWidget());
    list->setEditor(editor);
    Open().goodEditor = [e = QPointer<Tfrm_good>(editor)](const QString &mode, int id) {
        if (!e)
            return;
        e->Mode = mode;
        e->RecordId = id;
        ShowModal(e);
    };

    auto *panel = new Tpanel_zbozi(main.hostWidget());
    QAction *panelItem = main.command(QStringLiteral("mnuWindowsViewGoods"));
    panel->menuItem = panelItem;
    list->setFilterPanel(panel);
    QObject::connect(panel, &Tpanel_zbozi::filterChanged, list, &Tfrm_goods::ViewGoods);
    ConnectPanelToggle(panelItem, panel);
    main.RegisterPanel({panel, panelItem, [] { return Settings.PanelGoodsVisible; },
                        [] { return QPoint(Settings.PanelGoodsLeft, Settings.PanelGoodsTop); }});
    const int loader = RegisterGoodsTypeStateFilter([p = QPointer<Tpanel_zbozi>(panel)] {
        if (p)
            p->LoadBoxes();
    });
    QObject::connect(panel, &QObject::destroyed, [loader] { UnregisterFilterLoader(loader); });

    list->mnuGoods->setParent(main.hostWidget(), list->mnuGoods->windowFlags());
    main.RegisterChildMenu(list, list->mnuGoods);
    main.RegisterDataBound(list->mnuGoods->menuAction());
    for (QAction *a : {list->mnuGoodsNew, list->mnuGoodsEdit, list->mnuGoodsShow, list->mnuGoodsDel, list->popGoodsNew,
                       list->popGoodsEdit, list->popGoodsShow, list->popGoodsDel})
        main.RegisterDataBound(a);
    main.RegisterGridMenu(list->gridGoods, list->PopupMenuGoods);
    main.RegisterViewRebuild(20, [l = QPointer<Tfrm_goods>(list)] {
        if (l)
            l->ViewGoods();
    });
    // The column choices of the settings dialog; the price titles follow the rate names.
    const int columnView = RegisterColumnView(QStringLiteral("Goods"), [l = QPointer<Tfrm_goods>(list)] {
        if (l)
            l->ZobrazVybraneSloupce();
    });
    const int language = RegisterListLanguageStep(QStringLiteral("Goods"), [l = QPointer<Tfrm_goods>(list)] {
        if (l)
            l->Jazyk();
    });
    QObject::connect(list, &QObject::destroyed, [columnView, language] {
        UnregisterColumnView(columnView);
        UnregisterColumnView(language);
    });
    main.newGood = [l = QPointer<Tfrm_goods>(list)] {
        if (l)
            l->mnuGoodsNew->trigger();
    };
    // The inspection reminder, once, seven seconds after the start.
    main.enableInspectionTimer = [l = QPointer<Tfrm_goods>(list)] {
        if (l)
            l->TimerKontroly->start();
    };

    const int columns = RegisterLayoutWriter(LayoutStep::GridColumns, [l = QPointer<Tfrm_goods>(list)](IniFile &ini) {
        if (l)
            WriteColumnLayout(ini, QLatin1String(GoodsColumnViewSection), QLatin1String(GoodsColumnHeightSection),
                              GoodsColumnKeys, l->gridGoods->columnStates());
    });
    QObject::connect(list, &QObject::destroyed, [columns] { UnregisterLayoutWriter(columns); });
    const int panelLayout = RegisterLayoutWriter(LayoutStep::PanelGoods, [p = QPointer<Tpanel_zbozi>(panel)](IniFile &ini) {
        if (p)
            p->WriteLayout(ini);
    });
    QObject::connect(panel, &QObject::destroyed, [panelLayout] { UnregisterLayoutWriter(panelLayout); });
}
