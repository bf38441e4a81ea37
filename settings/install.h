// Plugs the settings dialog into the main window.
#pragma once

class MainHost;
class Tfrm_nastaveni;

// Creates the settings dialog once (its creation applies the chosen language to
// every window registered so far, so it comes after them in the start-up order),
// lets the main window's settings command show it and makes the nine codebook
// buttons usable only while the database is open.
void InstallSettings(MainHost &main);
