// The order of the database's Czech collation PXW_CSY, kept in the program so
// that lists ordered by a collated text column can place a changed row where
// the database would put it without fetching the list again.
//
// The collation compares WIN1250 texts in two steps: first by the letters
// alone (case and accents aside; "ch" is one letter between h and i, č, ř, š
// and ž are letters of their own, ß counts as "ss"; spaces, punctuation and
// digits come before the letters, the rarer signs after them), then, between
// texts equal so, character by character by one weight that puts the plain
// lower-case letter first, then its capital, then the accented forms
// (a A á Á ä Ä). Trailing spaces do not count.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Whether the program knows the order of a collation named in ORDER BY.
bool KnownCollation(const QString &name);

// A key whose byte order (memcmp, shorter first) is the collation's order of
// the WIN1250 texts. False (and an empty key) when the text holds a character
// whose place the program does not know for sure (control characters).
bool CollationKey(QByteArrayView win1250, QByteArray &key);
