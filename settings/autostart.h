// Starting the program with the system: an XDG autostart entry
// "Kolvex07.desktop" in the user's configuration folder ($XDG_CONFIG_HOME, or
// ~/.config) under autostart/, running the program with "-m" (it then starts in
// the tray).
#pragma once

#include <QString>

// <config folder>/autostart/Kolvex07.desktop
QString AutostartFilePath();

// One argument of a desktop entry's Exec line, quoted by the desktop-entry rules:
// inside double quotes, `"`, `` ` ``, `$` and `\` get a backslash; then the
// value's own escaping doubles every backslash, and "%" becomes "%%".
QString DesktopExecArgument(const QString &argument);

// The whole entry for the program at `programPath`.
QString AutostartEntryText(const QString &programPath);

// Writes the entry (creating the folder); false when it could not be written.
// An empty programPath means this program's executable.
bool WriteAutostartEntry(const QString &programPath = QString());
// Removes the entry; true when it is gone (or was never there).
bool RemoveAutostartEntry();
bool AutostartEntryExists();
