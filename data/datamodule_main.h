// The program's one database connection, its one shared read-write transaction
// and the listener for EVENT_DB.
#pragma once

#include "data/backgroundload.h"
#include "data/changejournal.h"
#include "data/eventlistener.h"
#include "data/fbclient.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class Query;

class TDataModule_main : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_main(QObject *parent = nullptr);
    ~TDataModule_main() override;

    db::Attachment IBDatabase1;
    db::Transaction IBTransaction1;
    db::EventListener IBEvents1;

    // Opens path + "ZELM07.GDB" (the program folder's db/ when path is empty).
    // Counts every attempt since start; while fewer than nine were made, a failed
    // attempt is followed by a pause and another attempt with the path setting.
    // The pauses between attempts run the event loop (the windows stay responsive).
    bool ConnectDatabase(const QString &path);
    // One attempt to open the database at path (as ConnectDatabase reads it) on
    // a connection of its own, closed again; nothing else changes.
    static bool DatabaseAnswers(const QString &path, const QString &password, QString *error = nullptr);
    // Commits the shared transaction (when one runs) and patches the open
    // queries with what this and other copies committed; where the journal
    // cannot tell (none in the database, stopped after a failed read, pruned
    // past this copy's position) it starts afresh and every query is closed,
    // to be loaded again. The result: whether a transaction is still active afterwards.
    bool CommitWork();
    // Reads the change journal and patches every open query with the rows
    // changed since (this copy's commits and other copies'). The open queries
    // that read a table with kBulkChangeRows or more changed rows are closed
    // and loaded whole on the worker instead (LoadQueries). False when the
    // journal cannot tell: the caller then loads the lists whole.
    bool ApplyJournal();
    static constexpr int kBulkChangeRows = 1000;
    // Opens the closed queries with a full load on a worker thread (its own
    // attachment, one snapshot): the window thread keeps running, and the
    // queries open together when every row set has come. Patches from the
    // journal wait until then. Queries still loading from an earlier call join
    // the new load.
    void LoadQueries(const std::vector<Query *> &queries);
    bool loading() const;
    // Runs the event loop (windows repaint, user input waits) until the
    // running load is done and its lists are in. False when it failed.
    bool waitForLoads();
    // A list whose statement a window has just set, opened with a full load on
    // the worker while the window keeps painting (LoadQueries, waitForLoads);
    // a load that could not run opens the queries here.
    void OpenOnWorker(const std::vector<Query *> &queries);
    // Whether the query is waiting for a background load; if so, waits for it
    // and says true.
    bool waitForLoad(Query *query);
    // The journal of changes; `journalReady` when the database keeps one.
    ChangeJournal journal;
    bool journalReady = false;
    // Starts the shared transaction when it is not running.
    void StartTransaction();
    // Undoes every uncommitted write, closes the queries and starts afresh.
    void RollbackWork();
    // Closes the connection (and forgets the transaction and the listener).
    void CloseDatabase();

    db::Transaction &transaction();
    // Rows the statement executors changed in the running transaction.
    void noteRowsWritten(int rows) { m_rowsWritten += rows; }
    bool connected() const { return IBDatabase1.isOpen(); }

    // The connection attempt counter: 0 at start, never reset afterwards.
    int attemptCounter = 0;
    static constexpr int kMaxAttempts = 9;
    // Pause between attempts; only tests shorten it.
    int retryPauseMs = 3000;
    // The server login (`Database`/`Uzivatel`, `Heslo`) and the path setting used for retries.
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("tulipwand");
    db::LoginParams loginParams() const;
    std::function<QString()> pathSetting;
    // Called before each pause, so a window can show why it waits.
    std::function<void(int attempt)> onRetry;
    QString lastError() const { return m_lastError; }

    // A lost connection (the server ended or restarted, the network broke) is a
    // state, not a failure: the lists keep their rows, every write is refused
    // with the connection-lost error (RunWrite tells the user, the editor keeps
    // its values), and a new connection is tried every reconnectPauseMs (the
    // server is first asked on a worker thread, so a server that does not
    // answer never holds the window) until one works; then the lists catch up
    // through the change journal.
    bool connectionLost() const { return m_lost; }
    // Enters that state (logged once). Called by whoever meets an error that
    // says the connection is gone; does nothing when no database was open.
    // Never throws.
    void noteConnectionLost(const QString &why);
    // An attempt at once (F5), while the connection is lost.
    void reconnectNow();
    int reconnectPauseMs = 2000;
    // How often a connection to a server is checked while the program is idle,
    // so a lost server shows within seconds even when nobody works.
    int pingIntervalMs = 3000;

    // Every query of every data module, for closing them together.
    void registerQuery(Query *q);
    void unregisterQuery(Query *q);
    void closeAllQueries();
    const std::vector<Query *> &queries() const { return m_queries; }

    static QString databaseFileName(const QString &path);

signals:
    // A background load fetched `done` of `total` statements.
    void loadProgress(int done, int total, const QString &what);
    // Rows changed (read from the journal), before the open queries are patched.
    void changesArrived(const ChangeSet &changes);
    // EVENT_DB was posted by a commit (of any copy, this one included).
    void databaseChanged();
    // Every query was closed (a commit, a rollback or the connection closing).
    void queriesClosed();
    // The queries of a background load are all in (or it failed or was dropped).
    void loadsDone();
    // A commit or rollback closed the queries and no EVENT_DB will follow to
    // reload them (nothing was written, or the writes were undone): the views
    // reload now, so the lists never stay empty.
    void reloadNeeded();
    // The connection was lost (true) or is back (false).
    void connectionStateChanged(bool lost);

private:
    void startJournal();
    void tryReconnect();
    void probeFinished(bool answered);
    void ping();
    bool m_lost = false;
    bool m_probing = false;
    struct ProbeTarget;
    std::shared_ptr<ProbeTarget> m_probeTarget;
    // The file and login of the last connection that worked: what a reconnect opens.
    QString m_connectedFile;
    QTimer m_reconnectTimer;
    QTimer m_pingTimer;
    void installLoad();
    void installNext();
    void finishInstall();
    std::unique_ptr<BackgroundLoad> m_load;
    // The queries of the running load and how many row sets each asked for.
    std::vector<Query *> m_loading;
    std::vector<int> m_loadCounts;
    // A finished load's row sets, handed to their queries one query per turn
    // of the event loop (a large list takes tens of milliseconds to order and
    // index; all of them at once would hold the window up).
    struct Install {
        std::vector<db::RowSet> rows;
        size_t nextRow = 0;
        std::vector<Query *> queries; // null: went meanwhile, its rows are skipped
        std::vector<int> counts;
        size_t at = 0;
        bool preludeDone = false; // of the query at `at`
    };
    std::unique_ptr<Install> m_install;
    std::vector<Query *> m_loadAfterInstall;
    QString m_loadError;
    bool m_journalDeferred = false;
    std::vector<Query *> m_queries;
    QString m_lastError;
    int m_rowsWritten = 0;
};

extern TDataModule_main *DataModule_main;
