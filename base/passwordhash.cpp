/*
 * Hashes and checks passwords with libsodium. The stored text picks the check in VerifyPassword:
 * empty, plain or hash. VerifyPasswordLater runs that same check on a pool thread and returns the
 * answer through the application object's event queue.
 */
#include "base/passwordhash.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <sodium.h>

namespace {
bool sodiumReady()
{
    // sodium_init gives 0 the first time, 1 when already done and -1 on failure; the static keeps
    // the first answer.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

// The result is empty for an empty password, but also when libsodium can't start or the hashing
// runs out of memory.
QString HashPassword(const QString &password)
{
    if (password.isEmpty() || !sodiumReady())
        return QString();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The output text carries the salt and the cost limits, so verifying needs nothing else
    // stored.
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString &password, const QString &stored)
{
    if (stored.isEmpty())
        return password.isEmpty();
    if (!IsPasswordHash(stored))
        return password == stored;
    if (!sodiumReady())
        return false;
    const QByteArray pw = password.toUtf8();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

void VerifyPasswordLater(QObject *receiver, const QString &password, const QString &stored,
                         std::function<void(bool)> done)
{
    sodiumReady(); // made ready here, on the window thread, not by two workers at once
    // Turns null when the receiver is destroyed. `done` runs on the application object's thread,
    // so the receiver must live there.
    QPointer<QObject> target(receiver);
    QThreadPool::globalInstance()->start([target, password, stored, done = std::move(done)] {
        const bool matches = VerifyPassword(password, stored);
        // Handed to the application object, which outlives every window; the
        // receiver is looked at on its own thread only.
        QObject *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [target, matches, done] {
                if (target)
                    done(matches);
            },
            Qt::QueuedConnection);
    });
}
