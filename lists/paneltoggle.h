// A filter panel's item in the "Okna" menu.
#pragma once

class QAction;
class QWidget;

// Choosing the item closes the panel when it is showing; otherwise it shows
// the panel, raises it and ticks the item. Nothing happens without an item.
void ConnectPanelToggle(QAction *menuItem, QWidget *panel);
