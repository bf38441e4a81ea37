// Small rules of the settings dialog that need no window: the rounding list,
// the database location, the proxy port and the titles of the column lists.
#pragma once

#include "base/settings.h"

#include <QString>
#include <QStringList>

// The rounding list's entries stand for RoundOn 1, 2, 5, 10 and 100.
inline constexpr int RoundOnSteps[5] = {1, 2, 5, 10, 100};
// The entry of a RoundOn value (0..4), -1 for any other value.
int RoundOnToIndex(double roundOn);
// RoundOn of an entry; 1 for an index out of range.
int IndexToRoundOn(int index);

// A folder with its trailing separator: "/" is appended when the text ends with
// neither "/" nor "\". An empty text stays empty.
QString WithTrailingSeparator(const QString &folder);

// The database location chosen in the dialog.
enum class DbLocationKind { Local, LocalOther, Remote };
struct DbLocation {
    QString typ;    // "Local", "LocalOther" or "Remote"
    QString cesta;  // folder of ZELM07.GDB, ending with a separator
};
// Local: the program folder's db/. LocalOther and Remote: the typed folder with
// its trailing separator, or the program folder's db/ when nothing was typed.
DbLocation ResolveDbLocation(DbLocationKind kind, const QString &typedFolder);

// The proxy port as typed: an empty field is 0; anything but a whole number
// from 0 to 65535 gives false.
bool ParseProxyPort(const QString &text, int *port);

// A column title with the currency put in for its "%s" (the first one); a title
// without "%s" is returned as it is.
QString FormatWithCurrency(const QString &title, const QString &currency);

// Title of price column `rate` (1..3) of the goods list: the rate's name, a blank
// and the currency when the rate has a name, otherwise the GoodsColumn title
// `Cena1` … `Cena3` with the currency put in.
QString GoodsPriceTitle(int rate, const TCenSazba &names, const QString &currency);

// The titles of the settings dialog's column lists, one per column key, read from
// the sections CustomersColumn, GoodsColumn and RentsColumn of the current language.
QStringList CustomersColumnTitles(const QString &currency);
QStringList GoodsColumnTitles(const QString &currency, const TCenSazba &names);
QStringList RentsColumnTitles(const QString &currency);
