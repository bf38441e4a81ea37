// Full loads of the lists without freezing the window.
//
// A BackgroundLoad lives in the window thread. start() hands a list of
// statements to a worker thread of its own, which opens its OWN attachment to
// the database, starts ONE read-only snapshot transaction and runs the
// statements in order, each fetched whole into a db::RowSet. Every row set of a
// load therefore shows the database in one state: a commit made by this copy or
// another one while the load runs is in none of them (the change journal brings
// it in afterwards). When positionSql is set, it runs first in the same snapshot
// and its value (e.g. the highest journal number) tells what state that is.
//
// Threads:
//   window thread  start(), cancel(), wait(), takeResults(), position(); every
//                  signal is delivered here (queued from the worker).
//   worker thread  attaches, starts the snapshot, prepares and fetches, detaches.
//                  It touches no widget, no Query and no data module: it only
//                  fills row sets, which are moved (never copied) to the window
//                  thread once the whole load is done. Nobody sees a half-loaded
//                  list: takeResults() is empty until finished() has come.
//
// Cancelling: cancel(), a new start() and the destructor set the running load's
// cancel flag and ask the engine to stop the statement it runs. The worker looks
// at the flag before each row and between statements, closes its attachment and
// ends; its row sets are thrown away and it sends no further signal. cancel()
// and start() do not wait for the old worker: it is joined once it has ended
// (the destructor joins it, which takes no longer than the fetch of one row).
#pragma once

#include "data/fbclient.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QEventLoop;

// One statement of a load: its text, its parameters and what it loads, in the
// words the progress display shows ("Rentals").
struct LoadRequest {
    QString sql;
    QVariantList params;
    QString what;
};

class BackgroundLoad : public QObject {
    Q_OBJECT
public:
    BackgroundLoad(const QString &databaseFile, const db::LoginParams &login, QObject *parent = nullptr);
    ~BackgroundLoad() override;

    // A statement giving one value, run in the load's snapshot before the first
    // request (e.g. "SELECT MAX(SEQ) FROM CHANGE_LOG"). Its value is position();
    // when it fails, position() is null and the load goes on. Empty: none.
    void setPositionSql(const QString &sql) { m_positionSql = sql; }
    QString positionSql() const { return m_positionSql; }

    // Starts loading; a load still running is cancelled first. An empty list
    // finishes at once (after the position statement, if any).
    void start(std::vector<LoadRequest> requests);
    // Stops the running load: no signal comes from it any more and its rows are
    // thrown away. Nothing happens when none runs.
    void cancel();
    bool running() const { return m_state == State::Running; }
    // The load finished and its row sets are ready (until taken).
    bool ready() const { return m_state == State::Finished; }

    // For a command that needs the lists while they load: runs a local event
    // loop (windows repaint, user input waits) until the load has finished or
    // failed, or timeoutMs has passed (negative: no limit). True when the rows
    // are ready.
    bool wait(int timeoutMs = -1);

    // After finished(): one row set per request, in the order of the requests;
    // they are moved out, so a second call gives none. Empty otherwise.
    std::vector<db::RowSet> takeResults();
    // After finished(): the value of positionSql in the load's snapshot.
    QVariant position() const { return m_position; }
    // After failed(): the engine's message.
    QString errorMessage() const { return m_error; }

    // Tests only: called on the worker thread after each request is fetched,
    // with the number of requests done.
    void setAfterRequestHook(std::function<void(int done)> hook) { m_afterRequestHook = std::move(hook); }

signals:
    // A request is fetched: done of total, what = the request's `what`.
    void progress(int done, int total, const QString &what);
    // Every row set is ready: takeResults(), position().
    void finished();
    // The database refused the load (no connection, a bad statement); no rows.
    void failed(const QString &message);

private:
    enum class State { Idle, Running, Finished, Failed };
    struct Job;
    static void runJob(const std::shared_ptr<Job> &job);
    void onProgress(quint64 id, int done, int total, const QString &what);
    void onEnded(quint64 id);
    void retireCurrent();
    void joinEnded();

    QString m_databaseFile;
    db::LoginParams m_login;
    QString m_positionSql;
    std::function<void(int)> m_afterRequestHook;

    State m_state = State::Idle;
    quint64 m_nextId = 1;
    std::shared_ptr<Job> m_job;    // the load running now, or the last one
    std::thread m_thread;          // its worker
    struct Retired {
        std::shared_ptr<Job> job;
        std::thread thread;
    };
    std::vector<Retired> m_retired; // cancelled workers not yet ended
    std::vector<db::RowSet> m_results;
    QVariant m_position;
    QString m_error;
    std::vector<QEventLoop *> m_waits; // wait() calls running now
};
