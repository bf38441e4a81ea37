// The rentals list part of the program: the rentals list (an MDI child of the
// main window) with its statistics, and the rentals filter panel.
#pragma once

class MainHost;

// Creates the rentals list and the rentals filter panel once and plugs them
// into the main window: the list's menu and pop-up menu, the data-bound
// commands, the view rebuild after the database opens (order 40), the panel
// and its menu item "Vypůjčky - filtry", the customer-type boxes, the column
// view "Rents", the layout writers and the toolbar's "Nová zakázka". Call it
// after the goods part and before the settings dialog is created.
void InstallRentals(MainHost &main);
