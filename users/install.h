// Plugs users and login into the main window: the commands Prihlas, Odhlas,
// NastavUser and Pehledy1 and the hooks of its show step (automatic login, the
// login dialog at start).
#pragma once

class MainHost;

void InstallUsers(MainHost &main);

// The commands themselves (each window is created, shown modally and freed).
void ShowLoginDialog();       // Prihlas, and the login window at start
void OpenUserAdministration(); // NastavUser: directly for "chief", otherwise after the administrator login
void OpenUserOverview();      // Pehledy1: the administration with only the overview page
