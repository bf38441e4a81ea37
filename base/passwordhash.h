// User passwords are stored as salted Argon2id hashes, never in the clear.
#pragma once

#include <QString>

// The text to store in USERS.HESLO for a password (an empty password stays empty).
QString HashPassword(const QString &password);
// True when `password` matches the stored text: a hash is verified; a row that
// still holds a plain password from an older installation matches by exact comparison.
bool VerifyPassword(const QString &password, const QString &stored);
// Whether the stored text is a hash (and not a legacy plain password).
bool IsPasswordHash(const QString &stored);
