// Starting the program with the system: an XDG autostart entry
// "Kolvex07.desktop" in the user's configuration folder ($XDG_CONFIG_HOME, or
// ~/.config) under autostart/, running the program with "-m" (it then starts in
// the tray) and KOLVEX_HOME naming its program folder (an installed copy is
// started as it is).
#pragma once

#include <QString>

// <config folder>/autostart/Kolvex07.desktop
QString AutostartFilePath();

// One argument of a desktop entry's Exec line, quoted by the desktop-entry rules:
// inside double quotes, `"`, `` ` ``, `$` and `\` get a backslash; then the
// value's own escaping doubles every backslash, and "%" becomes "%%".
QString DesktopExecArgument(const QString &argument);

// The whole entry for the program at `programPath`, started with KOLVEX_HOME
// set to `programFolder` (as it is when the folder is empty).
QString AutostartEntryText(const QString &programPath, const QString &programFolder);

// Writes the entry (creating the folder); false when it could not be written.
// An empty programPath means this program's executable, an empty programFolder
// this program's folder (none for an installed copy that KOLVEX_HOME does not
// move: it finds its folders itself).
bool WriteAutostartEntry(const QString &programPath = QString(), const QString &programFolder = QString());
// Removes the entry; true when it is gone (or was never there).
bool RemoveAutostartEntry();
bool AutostartEntryExists();
