// User passwords are stored as salted Argon2id hashes, never in the clear.
#pragma once

#include <QString>

#include <functional>

class QObject;

// The text to store in USERS.HESLO for a password (an empty password stays empty).
QString HashPassword(const QString &password);
// True when `password` matches the stored text: a hash is verified; a row that
// still holds a plain password from an older installation matches by exact comparison.
bool VerifyPassword(const QString &password, const QString &stored);
// Whether the stored text is a hash (and not a legacy plain password).
bool IsPasswordHash(const QString &stored);

// VerifyPassword on a worker thread: a hash check takes a good part of a tenth
// of a second and 64 MB, which the window thread must not wait for. `done` is
// called with the answer on `receiver`'s thread; nothing is called when
// `receiver` is gone by then.
void VerifyPasswordLater(QObject *receiver, const QString &password, const QString &stored,
                         std::function<void(bool)> done);
