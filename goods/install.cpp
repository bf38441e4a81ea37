/*
 * Builds the goods list, one reusable editor and one filter panel, then gives the main window and
 * the other windows callbacks that reach them. Lambdas that capture a widget hold it through
 * QPointer, which turns null once the widget is destroyed, so a late call does not touch freed
 * memory. A filter change runs from the panel's signal straight to the list, and the openers offer
 * the same signal and the hidden IDs to other windows. Registrations that return a number are
 * withdrawn from the destroyed signal of the widget they serve.
 */
#include "goods/install.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "goods/frm_good.h"
#include "goods/frm_goods.h"
#include "goods/frm_rezerv.h"
#include "data/datamodules.h"
#include "base/shared.h"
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
        // Both values go in before ShowModal, because the shared editor still holds those of its
        // previous opening.
        e->Mode = mode;
        e->RecordId = id;
        ShowModal(e);
    };

    // The reservation editor for a good from elsewhere (the planner): made for
    // one reservation, as the goods editor makes it, with the good's current
    // rental read now.
    Open().reservationEditor = [host = QPointer<QWidget>(main.hostWidget())](const QString &mode, int goodId,
                                                                             int reservationId, const QDateTime &start) {
        // Evaluated left to right: without a goods data module the login guard is not consulted at
        // all.
        if (!DataModule_zbozi || !PassLoginGuard())
            return false;
        const db::RowSet good = DataModule_zbozi->IBSQL1.select(
            QStringLiteral("SELECT PUJCENI, PUJCENO_OD, PUJCENO_DO FROM GOODS WHERE ID=?"), {goodId});
        // An unknown good gives the caller the same false as a cancelled dialog.
        if (good.rowCount() == 0)
            return false;
        // Lives on the stack, so each call starts with fresh fields and the dialog is gone on
        // return.
        Tfrm_rezerv editor(host);
        editor.Mode = mode;
        editor.RecordId = goodId;
        editor.ReservationId = reservationId;
        // The columns count from 0 in SELECT order. A PUJCENI of 0, or the -1 a new good is stored
        // with, gives false.
        editor.GoodRented = good.toInt(0, 0) == 1;
        editor.RentedFrom = good.toDateTime(0, 1);
        editor.RentedTo = good.toDateTime(0, 2);
        // The time of day is dropped: 15 December 10:00 proposes 15 December. An invalid start
        // becomes a null date.
        editor.ProposedStart = start.isValid() ? start.date() : QDate();
        return ShowModal(&editor) == QDialog::Accepted;
    };

    auto *panel = new Tpanel_zbozi(main.hostWidget());
    QAction *panelItem = main.command(QStringLiteral("mnuWindowsViewGoods"));
    panel->menuItem = panelItem;
    list->setFilterPanel(panel);
    QObject::connect(panel, &Tpanel_zbozi::filterChanged, list, &Tfrm_goods::ViewGoods);
    Open().goodsFilterBoxes = [p = QPointer<Tpanel_zbozi>(panel)](QList<int> &hiddenStates, QList<int> &hiddenTypes) {
        if (!p)
            return;
        // One filter() call fills both lists, so they describe the same moment. With the panel
        // gone, the caller's lists stay untouched.
        const GoodsFilter f = p->filter();
        hiddenStates = f.hiddenStates;
        hiddenTypes = f.hiddenTypes;
    };
    // The connection is bound to the caller's context object, so Qt drops it when either that
    // object or the panel is destroyed.
    Open().onGoodsFilterChanged = [p = QPointer<Tpanel_zbozi>(panel)](QObject *context, std::function<void()> changed) {
        if (p)
            QObject::connect(p, &Tpanel_zbozi::filterChanged, context, changed);
    };
    ConnectPanelToggle(panelItem, panel);
    // The two lambdas read Settings when they are called, not while this function runs.
    main.RegisterPanel({panel, panelItem, [] { return Settings.PanelGoodsVisible; },
                        [] { return QPoint(Settings.PanelGoodsLeft, Settings.PanelGoodsTop); }});
    const int loader = RegisterGoodsTypeStateFilter([p = QPointer<Tpanel_zbozi>(panel)] {
        if (p)
            p->LoadBoxes();
    });
    // The lambda captures a plain number, so it can run while the panel is already being
    // destroyed.
    QObject::connect(panel, &QObject::destroyed, [loader] { UnregisterFilterLoader(loader); });

    // The two-argument setParent keeps the menu's window flags; the one-argument form would reset
    // them and the menu would no longer open as a pop-up.
    list->mnuGoods->setParent(main.hostWidget(), list->mnuGoods->windowFlags());
    main.RegisterChildMenu(list, list->mnuGoods);
    main.RegisterDataBound(list->mnuGoods->menuAction());
    for (QAction *a : {list->mnuGoodsNew, list->mnuGoodsEdit, list->mnuGoodsShow, list->mnuGoodsDel, list->popGoodsNew,
                       list->popGoodsEdit, list->popGoodsShow, list->popGoodsDel, list->mnuGoodsLabels,
                       list->popGoodsLabels})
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
    // Triggers the list's own menu action, so both ways in run the same code.
    main.newGood = [l = QPointer<Tfrm_goods>(list)] {
        if (l)
            l->mnuGoodsNew->trigger();
    };
    // The inspection reminder, once, seven seconds after the start.
    main.enableInspectionTimer = [l = QPointer<Tfrm_goods>(list)] {
        if (l)
            l->TimerKontroly->start();
    };

    // The column states are read when the layout is written, so they include changes made after
    // this registration.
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
