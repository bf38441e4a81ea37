#include "data/backgroundload.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <malloc.h>
#include <mutex>

// What one load shares between the window thread and its worker. The worker
// writes results, position and error before it posts its end; the window
// thread reads them only after that event has arrived.
struct BackgroundLoad::Job {
    quint64 id = 0;
    BackgroundLoad *owner = nullptr; // outlives the worker: its destructor joins it
    QString databaseFile;
    db::LoginParams login;
    QString positionSql;
    std::vector<LoadRequest> requests;
    std::function<void(int)> afterRequestHook;

    std::atomic<bool> cancel{false};
    // The worker's attachment while it may be stopped from the window thread.
    std::mutex mutex;
    db::Attachment *attachment = nullptr;

    std::vector<db::RowSet> results;
    QVariant position;
    QString error;
    bool ok = false;
    std::atomic<bool> ended{false};

    // Window thread: stop the worker as soon as it can.
    void stop()
    {
        cancel.store(true);
        std::lock_guard<std::mutex> lock(mutex);
        if (attachment)
            attachment->cancelOperation();
    }
};

namespace {
// glibc gives every thread that allocates a memory arena of its own. The
// worker's row sets would then be built in a second arena and freed into it
// from the window thread, and the memory the data layer keeps for the next load
// (see fbclient.cpp) would be kept twice. With the large shop that cost about
// 100 MB more peak memory and 15 % more CPU time than the same fetches on the
// window thread; with one arena for the process the worker's load costs what
// the window thread's does. Set before the first worker starts.
void oneMemoryArena()
{
#ifdef __GLIBC__
    static const bool done = [] {
        mallopt(M_ARENA_MAX, 1);
        return true;
    }();
    (void)done;
#endif
}

void throwIfCancelled(const std::atomic<bool> &cancel)
{
    if (cancel.load(std::memory_order_relaxed))
        throw db::Cancelled();
}
} // namespace

BackgroundLoad::BackgroundLoad(const QString &databaseFile, const db::LoginParams &login, QObject *parent)
    : QObject(parent), m_databaseFile(databaseFile), m_login(login)
{
    oneMemoryArena();
}

BackgroundLoad::~BackgroundLoad()
{
    if (m_state == State::Running)
        retireCurrent();
    for (QEventLoop *loop : m_waits)
        loop->quit();
    // Every worker left has been told to stop: each ends after the row it is
    // fetching. Their posted events die with this object.
    if (m_thread.joinable())
        m_thread.join();
    for (Retired &r : m_retired)
        if (r.thread.joinable())
            r.thread.join();
}

void BackgroundLoad::start(std::vector<LoadRequest> requests)
{
    if (m_state == State::Running)
        retireCurrent();
    if (m_thread.joinable()) // the last load's worker, ended
        m_thread.join();
    m_results.clear();
    m_position = QVariant();
    m_error.clear();

    auto job = std::make_shared<Job>();
    job->id = m_nextId++;
    job->owner = this;
    job->databaseFile = m_databaseFile;
    job->login = m_login;
    job->positionSql = m_positionSql;
    job->requests = std::move(requests);
    job->afterRequestHook = m_afterRequestHook;
    m_job = job;
    m_state = State::Running;
    m_thread = std::thread([job] { runJob(job); });
}

void BackgroundLoad::cancel()
{
    if (m_state != State::Running)
        return;
    retireCurrent();
    m_state = State::Idle;
    for (QEventLoop *loop : m_waits)
        loop->quit();
}

void BackgroundLoad::retireCurrent()
{
    if (!m_job)
        return;
    m_job->stop();
    m_retired.push_back({std::move(m_job), std::move(m_thread)});
    m_job.reset();
    m_thread = std::thread();
}

bool BackgroundLoad::wait(int timeoutMs)
{
    if (m_state != State::Running)
        return m_state == State::Finished;
    QPointer<BackgroundLoad> self(this);
    QEventLoop loop;
    QTimer timer;
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
    }
    m_waits.push_back(&loop);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return false;
    std::erase(m_waits, &loop);
    return m_state == State::Finished;
}

std::vector<db::RowSet> BackgroundLoad::takeResults()
{
    if (m_state != State::Finished)
        return {};
    return std::move(m_results);
}

void BackgroundLoad::onProgress(quint64 id, int done, int total, const QString &what)
{
    if (m_state == State::Running && m_job && m_job->id == id)
        emit progress(done, total, what);
}

void BackgroundLoad::onEnded(quint64 id)
{
    if (!(m_state == State::Running && m_job && m_job->id == id)) {
        joinEnded();
        return;
    }
    m_thread.join(); // it posted this as its last act
    const std::shared_ptr<Job> job = std::move(m_job);
    m_job.reset();
    for (QEventLoop *loop : m_waits)
        loop->quit();
    joinEnded();
    if (job->ok) {
        m_results = std::move(job->results);
        m_position = job->position;
        m_state = State::Finished;
        emit finished();
    } else {
        m_error = job->error;
        m_state = State::Failed;
        emit failed(m_error);
    }
}

// Joins the cancelled workers that have ended (each posts its end as its last act).
void BackgroundLoad::joinEnded()
{
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if (it->job->ended.load()) {
            it->thread.join();
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
}

void BackgroundLoad::runJob(const std::shared_ptr<Job> &job)
{
    const int total = int(job->requests.size());
    db::Attachment attachment;
    db::Transaction snapshot(attachment);
    try {
        attachment.open(job->databaseFile, job->login);
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            throwIfCancelled(job->cancel);
            job->attachment = &attachment;
        }
        snapshot.start(db::Isolation::Snapshot);
        if (!job->positionSql.isEmpty()) {
            try {
                db::Statement st(snapshot, job->positionSql);
                job->position = st.scalar();
            } catch (const db::DbError &) {
                throwIfCancelled(job->cancel);
                job->position = QVariant(); // no position: the load goes on
            }
        }
        job->results.reserve(size_t(total));
        for (int i = 0; i < total; ++i) {
            throwIfCancelled(job->cancel);
            const LoadRequest &request = job->requests[size_t(i)];
            {
                db::Statement st(snapshot, request.sql);
                job->results.push_back(st.fetchAll(request.params, &job->cancel));
            }
            if (job->afterRequestHook)
                job->afterRequestHook(i + 1);
            const quint64 id = job->id;
            BackgroundLoad *owner = job->owner;
            QMetaObject::invokeMethod(
                owner, [owner, id, done = i + 1, total, what = request.what] { owner->onProgress(id, done, total, what); },
                Qt::QueuedConnection);
        }
        throwIfCancelled(job->cancel);
        job->ok = true;
    } catch (const std::exception &e) {
        job->ok = false;
        // A cancelled load's error is of no interest: no one hears of it.
        job->error = job->cancel.load() ? QString() : QString::fromUtf8(e.what());
    }
    if (!job->ok || job->cancel.load()) {
        job->ok = false;
        job->results.clear(); // freed here, not on the window thread
        job->position = QVariant();
    }
    {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->attachment = nullptr;
    }
    // A cancel that came while the attachment was idle must not refuse the end
    // of the snapshot or the detach. The snapshot only read: rolling it back is
    // the same as committing it.
    attachment.ignoreCancel();
    try {
        snapshot.rollback();
    } catch (...) {
    }
    try {
        attachment.close();
    } catch (...) {
    }
    job->ended.store(true);
    const quint64 id = job->id;
    BackgroundLoad *owner = job->owner;
    QMetaObject::invokeMethod(owner, [owner, id] { owner->onEnded(id); }, Qt::QueuedConnection);
}
