#pragma once

class MainHost;

// Data → "Import zákazníků…" and "Import zboží…" in the main window's menu.
void InstallImport(MainHost &main);
