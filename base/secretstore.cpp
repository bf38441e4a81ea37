#include "base/secretstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("kolvex07");
constexpr int kStoreWaitMs = 10000;

// Runs the job to its end: its own event loop, no user input meanwhile. A job
// the loop left unfinished (the store did not answer in time, or the program
// is told to end, which ends every event loop) is not destroyed: the store's
// answer can still come in a later turn of the event loop, and it must find
// the job alive. It deletes itself once it is done.
bool runJob(std::unique_ptr<QKeychain::Job> &job, QString *error)
{
    if (!QCoreApplication::instance()) {
        if (error)
            *error = QStringLiteral("no application");
        return false;
    }
    job->setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // A store that does not answer is given up after a while.
    QTimer::singleShot(kStoreWaitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        QKeychain::Job *pending = job.release();
        QObject::connect(pending, &QKeychain::Job::finished, pending, &QObject::deleteLater);
        if (error)
            *error = QStringLiteral("the secret store did not answer");
        return false;
    }
    if (job->error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job->errorString();
    return false;
}
} // namespace

bool StoreSecret(const QString &key, const QString &secret, QString *error)
{
    auto *write = new QKeychain::WritePasswordJob(kService);
    std::unique_ptr<QKeychain::Job> job(write);
    write->setInsecureFallback(false);
    write->setKey(key);
    write->setTextData(secret);
    return runJob(job, error);
}

std::optional<QString> ReadSecret(const QString &key, QString *error)
{
    auto *read = new QKeychain::ReadPasswordJob(kService);
    std::unique_ptr<QKeychain::Job> job(read);
    read->setInsecureFallback(false);
    read->setKey(key);
    if (!runJob(job, error))
        return std::nullopt;
    return read->textData();
}

bool DeleteSecret(const QString &key)
{
    auto *remove = new QKeychain::DeletePasswordJob(kService);
    std::unique_ptr<QKeychain::Job> job(remove);
    remove->setInsecureFallback(false);
    remove->setKey(key);
    QString error;
    return runJob(job, &error);
}
