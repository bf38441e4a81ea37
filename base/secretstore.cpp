#include "base/secretstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("kolvex07");
constexpr int kStoreWaitMs = 10000;

// Runs the job to its end: its own event loop, no user input meanwhile.
bool runJob(QKeychain::Job &job, QString *error)
{
    if (!QCoreApplication::instance()) {
        if (error)
            *error = QStringLiteral("no application");
        return false;
    }
    job.setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // A store that does not answer is given up after a while.
    QTimer::singleShot(kStoreWaitMs, &loop, &QEventLoop::quit);
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        if (error)
            *error = QStringLiteral("the secret store did not answer");
        return false;
    }
    if (job.error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job.errorString();
    return false;
}
} // namespace

bool StoreSecret(const QString &key, const QString &secret, QString *error)
{
    QKeychain::WritePasswordJob job(kService);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job, error);
}

std::optional<QString> ReadSecret(const QString &key, QString *error)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setInsecureFallback(false);
    job.setKey(key);
    if (!runJob(job, error))
        return std::nullopt;
    return job.textData();
}

bool DeleteSecret(const QString &key)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setInsecureFallback(false);
    job.setKey(key);
    QString error;
    return runJob(job, &error);
}
