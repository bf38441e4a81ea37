// The online part of the program: the update window and the news messages.
#pragma once

class MainHost;

// Plugs the update window and the messages window into the main window's
// "Aktualizace programu", "Aktualizace zpráv" and "Zprávy", the update pass at
// start-up, and the openers other parts use to count unread messages and to
// show them.
void InstallOnline(MainHost &main);
