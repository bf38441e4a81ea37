// The customers part of the program: the customers list (an MDI child of the
// main window), the customer editor and the customers filter panel.
#pragma once

class MainHost;

// Creates the customers list, the customer editor and the filter panel once
// and plugs them into the main window: the list's menu and pop-up menu, the
// data-bound commands, the view rebuild after the database opens (order 10),
// the panel and its menu item, the customer-type boxes, the layout writers
// and the toolbar's "Nový zákazník". Call it after the customers and rentals
// data modules exist and before the settings dialog is created.
void InstallCustomers(MainHost &main);
