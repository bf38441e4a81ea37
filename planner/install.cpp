/*
 * Creates the planner as a hidden child window and gives it a menu command and a toolbar command
 * that share one handler. The handler shows the window, brings it to the front and reloads it, and
 * a rebuild callback reloads it while it is visible.
 */
#include "planner/install.h"

#include "base/language.h"
#include "base/mainhost.h"
#include "planner/frm_planner.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QToolBar>

namespace {

// Puts `action` right after `anchor` wherever the anchor is shown (a menu, a toolbar).
void insertAfter(QAction *anchor, QAction *action)
{
    // With no anchor the action is put nowhere, and the caller is not told.
    if (!anchor)
        return;
    for (QObject *o : anchor->associatedObjects()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || (!qobject_cast<QMenu *>(w) && !qobject_cast<QToolBar *>(w)))
            continue;
        const QList<QAction *> actions = w->actions();
        const qsizetype at = actions.indexOf(anchor);
        if (at < 0)
            continue;
        // insertAction() puts the action before the one given, so the anchor's successor is
        // passed. For an anchor last of three, at + 1 is 3, and nullptr appends.
        w->insertAction(at + 1 < actions.size() ? actions[at + 1] : nullptr, action);
    }
}

} // namespace

void InstallPlanner(MainHost &main)
{
    auto *planner = new Tfrm_planner;
    QMdiSubWindow *sub = main.AddChildWindow(planner);
    sub->setWindowIcon(planner->windowIcon());
    sub->resize(1000, 600);
    sub->hide();

    // "Plánovač" in the Okna menu and on the toolbar, beside the invoice book.
    QWidget *host = main.hostWidget();
    auto *menuItem = new QAction(Tr(QStringLiteral("frmMain"), QStringLiteral("mnuWindowsPlanovac"), QStringLiteral("Plánovač")), host);
    menuItem->setObjectName(QStringLiteral("mnuWindowsPlanovac"));
    auto *toolItem = new QAction(Tr(QStringLiteral("frmMain"), QStringLiteral("btnPlanovac"), QStringLiteral("Plánovač")), host);
    toolItem->setObjectName(QStringLiteral("btnPlanovac"));
    toolItem->setIcon(host->style()->standardIcon(QStyle::SP_FileDialogInfoView));
    insertAfter(main.command(QStringLiteral("mnuWindowsKnihaFakt")), menuItem);
    insertAfter(main.command(QStringLiteral("btnKnihaFaktur")), toolItem);
    main.RegisterDataBound(menuItem);
    main.RegisterDataBound(toolItem);
    // The guarded pointers turn null when the window or the planner is destroyed, so a late call
    // does nothing.
    auto show = [s = QPointer<QMdiSubWindow>(sub), p = QPointer<Tfrm_planner>(planner)] {
        if (!s || !p)
            return;
        s->show();
        p->show();
        s->raise();
        if (s->mdiArea())
            s->mdiArea()->setActiveSubWindow(s);
        p->FormActivate();
    };
    QObject::connect(menuItem, &QAction::triggered, planner, show);
    QObject::connect(toolItem, &QAction::triggered, planner, show);

    // Reloaded with the lists (the database opens, F5), when it is shown.
    main.RegisterViewRebuild(50, [s = QPointer<QMdiSubWindow>(sub), p = QPointer<Tfrm_planner>(planner)] {
        // A hidden planner can skip the reload, since the commands call FormActivate() whenever
        // they show it.
        if (s && p && s->isVisible())
            p->FormActivate();
    });
}
