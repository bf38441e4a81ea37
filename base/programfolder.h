// The program folder: everything the program reads or writes beside its
// executable (settings.ini, lng/, db/, backups/, bug.log, ...). It is the
// executable's own folder unless KOLVEX_HOME names another one.
#pragma once

#include <QString>

// Absolute path of the program folder, without a trailing slash.
QString ProgramFolder();
// A path inside the program folder ("db/" gives ".../db/").
QString ProgramPath(const QString &relative);
// Where the program's own Firebird configuration lies (firebird.conf, intl/):
// beside the executable, whatever KOLVEX_HOME says.
QString FirebirdFolder();
