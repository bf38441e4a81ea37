// The program folder: everything the program reads or writes beside its
// executable (settings.ini, lng/, db/, backups/, bug.log, ...). It is the
// executable's own folder unless KOLVEX_HOME names another one. An installed
// copy, whose executable lies in a folder of the system, keeps the user's data
// in $XDG_DATA_HOME/kolvex07 and the settings in $XDG_CONFIG_HOME/kolvex07.
#pragma once

#include <QString>

// Where one copy keeps its files.
struct ProgramPlaces {
    QString folder;        // the program folder, without a trailing slash
    QString settingsFile;  // settings.ini
    bool installed = false; // the executable's folder belongs to the system
};

// The places of a copy whose executable lies in executableFolder, for the
// environment as it is now (KOLVEX_HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, HOME).
ProgramPlaces ProgramPlacesFor(const QString &executableFolder);

// Absolute path of the program folder, without a trailing slash.
QString ProgramFolder();
// A path inside the program folder ("db/" gives ".../db/").
QString ProgramPath(const QString &relative);
// This copy's settings.ini.
QString ProgramSettingsFile();
// Whether this copy was installed by the system's package manager (its
// executable's folder cannot be written, or lies under /usr): the package
// manager, not the program, replaces its files.
bool IsInstalledCopy();
// Where the program's own Firebird configuration lies (firebird.conf, intl/):
// beside the executable, whatever KOLVEX_HOME says.
QString FirebirdFolder();
