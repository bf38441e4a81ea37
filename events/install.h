// The events panel part of the program.
#pragma once

class MainHost;

// Creates the events panel once and plugs it into the main window: the panel
// and its show routine as the main window's events panel, its menu item
// "Události" and the tray's "Zobrazovat panel událostí", its place from the
// settings, and its restoring at the first show. Call it after the data
// modules exist and before the settings dialog is created.
void InstallEvents(MainHost &main);
