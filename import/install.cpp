/*
 * Adds the two import commands to the main window's Data menu and opens the import window, as a
 * modal dialog, for the kind chosen.
 */
#include "import/install.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "base/mainhost.h"
#include "data/datamodules.h"
#include "import/frm_import.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {
void runImport(ImportKind kind)
{
    MainHost *host = Host();
    // Checked each time a command is triggered, not when the menu is built. Customers and goods
    // both go through DataModule_zakaznik's connection.
    if (!host || !DataModule_zakaznik)
        return;
    Tfrm_import window(DataModule_zakaznik->main(), kind, host->hostWidget());
    ShowModal(&window);
}
} // namespace

void InstallImport(MainHost &main)
{
    QWidget *w = main.hostWidget();
    QMenu *data = w ? w->findChild<QMenu *>(QStringLiteral("mnuData")) : nullptr;
    // Leaves before an action is created, so nothing is half installed.
    if (!data)
        return;
    auto *customers = new QAction(Tr(QStringLiteral("frmMain"), QStringLiteral("mnuDataImportCustomers")), w);
    customers->setObjectName(QStringLiteral("mnuDataImportCustomers"));
    auto *goods = new QAction(Tr(QStringLiteral("frmMain"), QStringLiteral("mnuDataImportGoods")), w);
    goods->setObjectName(QStringLiteral("mnuDataImportGoods"));
    QAction *before = main.command(QStringLiteral("mnuDataBackup"));
    // Each insertion lands directly before the same action, which gives customers, goods,
    // separator, backup.
    data->insertAction(before, customers);
    data->insertAction(before, goods);
    data->insertSeparator(before);
    main.RegisterDataBound(customers);
    main.RegisterDataBound(goods);
    // With `w` as context the connection ends with the window.
    QObject::connect(customers, &QAction::triggered, w, [] { runImport(ImportKind::Customers); });
    QObject::connect(goods, &QAction::triggered, w, [] { runImport(ImportKind::Goods); });
}
