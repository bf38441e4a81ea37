// The goods part of the program: the goods list (an MDI child of the main
// window), the goods editor with its reservations and the goods filter panel.
#pragma once

class MainHost;

// Creates the goods list, the goods editor and the filter panel once and plugs
// them into the main window: the list's menu and pop-up menu, the data-bound
// commands, the view rebuild after the database opens (order 20), the panel and
// its menu item, the state and type boxes, the column view "Goods", the layout
// writers, the toolbar's "Přidat nové zboží", the inspection reminder timer and
// the goods editor opener for the other windows. Call it after InstallCustomers
// and before the settings dialog is created.
void InstallGoods(MainHost &main);
