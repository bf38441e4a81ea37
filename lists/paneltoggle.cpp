/*
 * Toggles a panel by its actual visibility, not by the item's tick.
 */
#include "lists/paneltoggle.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

void ConnectPanelToggle(QAction *menuItem, QWidget *panel)
{
    if (!menuItem || !panel)
        return;
    // The panel is the connection's context, so the connection ends with it.
    QObject::connect(menuItem, &QAction::triggered, panel, [panel, item = QPointer<QAction>(menuItem)](bool) {
        if (panel->isVisible()) {
            panel->close();
        } else {
            panel->show();
            panel->raise();
            if (item)
                item->setChecked(true);
        }
    });
}
