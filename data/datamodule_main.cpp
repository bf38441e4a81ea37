#include "data/datamodule_main.h"

#include "base/applog.h"
#include "base/programfolder.h"
#include "data/query.h"
#include "data/schemacheck.h"
#include "data/schemaupgrade.h"

#include "base/appexception.h"
#include "base/dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>

TDataModule_main *DataModule_main = nullptr;

// What a reconnect probe on its worker thread reports to: cleared when the
// module goes, so a late answer finds nobody. Read and written on the window
// thread only (the worker posts there).
struct TDataModule_main::ProbeTarget {
    TDataModule_main *module = nullptr;
};

namespace {
// A connection to a server is remote; a local file cannot be lost.
bool IsRemote(const QString &fileName)
{
    return !fileName.startsWith(QLatin1Char('/'));
}
} // namespace

TDataModule_main::TDataModule_main(QObject *parent)
    : QObject(parent), IBTransaction1(IBDatabase1), m_probeTarget(std::make_shared<ProbeTarget>())
{
    setObjectName(QStringLiteral("DataModule_main"));
    db::prepareEnvironment(ProgramFolder(), FirebirdFolder());
    connect(&IBEvents1, &db::EventListener::eventAlert, this, [this] { emit databaseChanged(); });
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &TDataModule_main::tryReconnect);
    connect(&m_pingTimer, &QTimer::timeout, this, &TDataModule_main::ping);
    m_probeTarget->module = this;
    if (!DataModule_main) {
        DataModule_main = this;
        // An error that says the connection is gone, wherever it comes from (a
        // list opening, a timer, a click), puts the program into the
        // connection-lost state instead of ending it.
        RecoverableErrorHook() = [this](const std::exception &e) {
            const auto *dbe = dynamic_cast<const db::DbError *>(&e);
            if (!dbe || !dbe->isConnectionLost() || m_connectedFile.isEmpty())
                return false;
            noteConnectionLost(dbe->message());
            return true;
        };
    }
}

TDataModule_main::~TDataModule_main()
{
    m_probeTarget->module = nullptr;
    for (Query *q : m_queries)
        q->close();
    CloseDatabase();
    if (DataModule_main == this) {
        DataModule_main = nullptr;
        RecoverableErrorHook() = nullptr;
    }
}

QString TDataModule_main::databaseFileName(const QString &path)
{
    QString p = path.isEmpty() ? ProgramPath(QStringLiteral("db/")) : path;
    return p + QStringLiteral("ZELM07.GDB");
}

namespace {
// Runs the work on a thread of its own; the window thread runs its event loop
// (input waits) until it is done. What the work throws is thrown here.
void WaitForWorker(const std::function<void()> &work)
{
    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&work, &error] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop wait;
    QObject::connect(thread.get(), &QThread::finished, &wait, &QEventLoop::quit);
    thread->start();
    // A loop ended early (the program is told to end) still waits for the work.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    if (error)
        std::rethrow_exception(error);
}
} // namespace

bool TDataModule_main::ConnectDatabase(const QString &path)
{
    QString p = path;
    for (;;) {
        if (p.isEmpty())
            p = ProgramPath(QStringLiteral("db/"));
        ++attemptCounter;
        CloseDatabase();
        // A local file opened with an unsafe lock folder could be damaged by the
        // other copies: it is not opened at all.
        if (p.startsWith(QLatin1Char('/')) && !db::LockFolderProblem().isEmpty()) {
            m_lastError = QStringLiteral("Firebird lock folder: ") + db::LockFolderProblem();
            return false;
        }
        try {
            const db::LoginParams login = loginParams();
            const QString file = p + QStringLiteral("ZELM07.GDB");
            QStringList missing;
            // The first attach loads the database engine and its libraries, and
            // the schema is checked against the system tables: a few hundred
            // milliseconds, spent on a worker thread while the windows keep
            // painting. Nothing else uses the connection meanwhile: the program
            // counts as connected only once this returns.
            WaitForWorker([&] {
                IBDatabase1.open(file, login);
                // Columns an older database lacks are added first (data/schemacheck.h).
                AddMissingColumns(IBDatabase1, RequiredSchema());
                // A database of an older version gets the objects this one needs; a
                // refused step (an old database breaking a new rule) leaves it usable.
                QString upgradeError;
                if (!UpgradeSchema(IBDatabase1, &upgradeError))
                    qWarning("Schema upgrade: %s", qPrintable(upgradeError));
                // A database still lacking a table or column the program uses is
                // refused (no further attempts): the message names what is missing.
                missing = MissingSchemaObjects(IBDatabase1, RequiredSchema());
            });
            m_lastError.clear();
            if (!missing.isEmpty()) {
                m_lastError = SchemaMissingMessage(missing);
                CloseDatabase();
                return false;
            }
            startJournal();
            m_connectedFile = IBDatabase1.fileName();
            m_lost = false;
            if (IsRemote(m_connectedFile) && pingIntervalMs > 0)
                m_pingTimer.start(pingIntervalMs);
            return true;
        } catch (const db::DbError &e) {
            m_lastError = e.message();
        }
        if (attemptCounter >= kMaxAttempts)
            return false;
        if (onRetry)
            onRetry(attemptCounter);
        // The pause runs the event loop: windows repaint and answer meanwhile.
        QEventLoop pause;
        QTimer::singleShot(retryPauseMs, &pause, &QEventLoop::quit);
        pause.exec();
        // The program is ending (a termination signal came meanwhile): no more attempts.
        if (TerminateRequested() || EndingUnattended())
            return false;
        p = pathSetting ? pathSetting() : p;
    }
}

void TDataModule_main::startJournal()
{
    journal.stop();
    journalReady = false;
    try {
        // Entries older than a day are of no use to anybody.
        ChangeJournal::prune(IBDatabase1, QDateTime::currentDateTime());
    } catch (const db::DbError &) {
        // Another copy is pruning, or the database has no journal: looked at below.
    }
    try {
        db::Transaction &t = transaction();
        journalReady = ChangeJournal::present(t);
        if (journalReady)
            journal.start(t);
    } catch (const db::DbError &) {
        journalReady = false;
    }
    if (!journalReady) {
        static bool told = false;
        if (!told)
            AppendLog(QStringLiteral("The database keeps no change journal: every change reloads the lists whole."));
        told = true;
    }
}

void TDataModule_main::LoadQueries(const std::vector<Query *> &queries)
{
    // Lists being handed over now are not fetched again: what else is wanted
    // loads once they are in.
    if (m_install) {
        for (Query *q : queries)
            if (std::find(m_loadAfterInstall.begin(), m_loadAfterInstall.end(), q) == m_loadAfterInstall.end())
                m_loadAfterInstall.push_back(q);
        return;
    }
    std::vector<Query *> wanted = m_loading;
    for (Query *q : queries)
        if (!q->isOpen() && std::find(wanted.begin(), wanted.end(), q) == wanted.end())
            wanted.push_back(q);
    if (wanted.empty() || !IBDatabase1.isOpen())
        return;
    if (!m_load) {
        const db::LoginParams login = loginParams();
        m_load = std::make_unique<BackgroundLoad>(IBDatabase1.fileName(), login);
        connect(m_load.get(), &BackgroundLoad::progress, this, &TDataModule_main::loadProgress);
        connect(m_load.get(), &BackgroundLoad::finished, this, &TDataModule_main::installLoad);
        connect(m_load.get(), &BackgroundLoad::failed, this, [this](const QString &message) {
            m_loadError = message;
            // The queries open on the window thread instead, where an error
            // reaches the user as any other does.
            const std::vector<Query *> queries = std::exchange(m_loading, {});
            m_loadCounts.clear();
            // The load ends here whatever the queries do: whoever waits for it
            // goes on, and another error goes on to the handler afterwards.
            try {
                for (Query *q : queries) {
                    if (m_lost)
                        break; // they stay closed and load once the connection is back
                    if (std::find(m_queries.begin(), m_queries.end(), q) != m_queries.end())
                        q->open();
                }
            } catch (const db::DbError &e) {
                if (!e.isConnectionLost()) {
                    finishInstall();
                    throw;
                }
                noteConnectionLost(e.message());
            }
            finishInstall();
        });
    }
    m_loadError.clear();
    m_loading = wanted;
    m_loadCounts.clear();
    std::vector<LoadRequest> requests;
    QSet<const void *> shared;
    for (Query *q : m_loading) {
        const size_t before = requests.size();
        q->appendLoadRequests(requests, shared);
        m_loadCounts.push_back(int(requests.size() - before));
    }
    m_load->start(std::move(requests));
}

bool TDataModule_main::loading() const
{
    return (m_load && m_load->running()) || m_install;
}

bool TDataModule_main::waitForLoads()
{
    if (m_load && m_load->running())
        m_load->wait(-1);
    if (m_install) {
        QEventLoop wait;
        connect(this, &TDataModule_main::loadsDone, &wait, &QEventLoop::quit);
        if (m_install)
            wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return m_loadError.isEmpty();
}

void TDataModule_main::OpenOnWorker(const std::vector<Query *> &queries)
{
    LoadQueries(queries);
    waitForLoads();
    for (Query *q : queries)
        q->open();
}

bool TDataModule_main::waitForLoad(Query *query)
{
    const bool fetching = m_load && m_load->running()
        && std::find(m_loading.begin(), m_loading.end(), query) != m_loading.end();
    const bool handing = m_install
        && std::find(m_install->queries.begin(), m_install->queries.end(), query) != m_install->queries.end();
    if (!fetching && !handing)
        return false;
    waitForLoads();
    return true;
}

void TDataModule_main::installLoad()
{
    auto install = std::make_unique<Install>();
    install->rows = m_load->takeResults();
    install->queries = std::exchange(m_loading, {});
    install->counts = std::exchange(m_loadCounts, {});
    m_install = std::move(install);
    installNext();
}

void TDataModule_main::installNext()
{
    if (!m_install)
        return;
    Install *const in = m_install.get();
    if (in->at >= in->queries.size()) {
        finishInstall();
        return;
    }
    Query *q = in->queries[in->at];
    const size_t first = in->nextRow, count = size_t(in->counts[in->at]);
    const bool fits = first + count <= in->rows.size();
    const auto begin = in->rows.begin() + std::ptrdiff_t(fits ? first : 0);
    if (q && fits && !in->preludeDone) {
        in->preludeDone = true;
        if (q->installPrelude(begin, begin + std::ptrdiff_t(count))) {
            QTimer::singleShot(0, this, &TDataModule_main::installNext);
            return;
        }
    }
    in->preludeDone = false;
    ++in->at;
    in->nextRow += count;
    // The next list (or the end) comes in a later turn, which also runs when
    // this list's handlers wait for the rest in an event loop of their own.
    QTimer::singleShot(0, this, &TDataModule_main::installNext);
    if (q && fits) {
        auto next = begin;
        QSet<const void *> shared;
        q->installLoaded(next, begin + std::ptrdiff_t(count), shared);
    }
}

void TDataModule_main::finishInstall()
{
    m_install.reset();
    if (m_journalDeferred) {
        m_journalDeferred = false;
        ApplyJournal();
    }
    emit loadsDone();
    if (!m_loadAfterInstall.empty())
        LoadQueries(std::exchange(m_loadAfterInstall, {}));
}

bool TDataModule_main::ApplyJournal()
{
    if (!journalReady || !journal.started() || !IBDatabase1.isOpen())
        return false;
    // The lists being loaded come from a snapshot at least as new as the
    // position: the journal is read once they are in.
    if (loading()) {
        m_journalDeferred = true;
        return true;
    }
    ChangeSet changes;
    try {
        bool lost = false;
        changes = journal.read(transaction(), &lost);
        if (lost) {
            journal.start(transaction());
            return false;
        }
    } catch (const db::DbError &e) {
        if (e.isConnectionLost()) {
            // The lists stay as they are; the reconnect reads the journal from
            // the same position.
            noteConnectionLost(e.message());
            return true;
        }
        AppendLog(QStringLiteral("Reading the change journal failed: ") + e.message());
        journal.stop();
        return false;
    }
    if (changes.empty())
        return true;
    emit changesArrived(changes);
    // Thousands of rows of one table (an import): the open lists that read it
    // load whole on the worker instead of being patched on the window thread,
    // which would fetch, order and insert them there in one piece.
    QStringList bulk;
    for (const QString &table : changes.tables())
        if (changes.ids(table).size() >= kBulkChangeRows)
            bulk << table;
    std::vector<Query *> reload;
    // A patch may open or close other queries (their windows listen): the
    // list is copied first.
    const std::vector<Query *> queries = m_queries;
    for (Query *q : queries) {
        if (std::find(m_queries.begin(), m_queries.end(), q) == m_queries.end())
            continue;
        const QSet<QString> read = q->tablesRead();
        if (q->isOpen() && std::any_of(bulk.begin(), bulk.end(), [&](const QString &t) { return read.contains(t); })) {
            reload.push_back(q);
            continue;
        }
        q->patch(changes);
    }
    if (!reload.empty()) {
        for (Query *q : reload)
            q->close();
        LoadQueries(reload);
    }
    return true;
}

bool TDataModule_main::DatabaseAnswers(const QString &path, const QString &password, QString *error)
{
    db::Attachment probe;
    try {
        db::LoginParams login;
        login.password = password;
        probe.open(databaseFileName(path), login);
        probe.close();
        return true;
    } catch (const db::DbError &e) {
        if (error)
            *error = e.message();
    }
    return false;
}

db::Transaction &TDataModule_main::transaction()
{
    if (!IBTransaction1.active() && IBDatabase1.isOpen())
        IBTransaction1.start();
    return IBTransaction1;
}

bool TDataModule_main::CommitWork()
{
    if (IBTransaction1.active())
        IBTransaction1.commit();
    const bool written = m_rowsWritten > 0;
    m_rowsWritten = 0;
    if (ApplyJournal())
        return IBTransaction1.active();
    if (journalReady && IBDatabase1.isOpen()) {
        // The journal stopped after a failed read, or was pruned past this
        // copy's position: it starts afresh before the lists load again.
        try {
            journal.start(transaction());
        } catch (const db::DbError &) {
        }
    }
    closeAllQueries();
    // A changed row posts EVENT_DB, which reloads every copy's views; a commit
    // that changed nothing posts no event.
    if (!written)
        emit reloadNeeded();
    return IBTransaction1.active();
}

void TDataModule_main::StartTransaction()
{
    if (!IBTransaction1.active())
        IBTransaction1.start();
}

void TDataModule_main::RollbackWork()
{
    // Runs in WriteGuard's destructor, also while an error unwinds: it never
    // throws.
    m_rowsWritten = 0;
    try {
        IBTransaction1.rollback();
    } catch (const db::DbError &e) {
        IBTransaction1.forget();
        if (e.isConnectionLost())
            noteConnectionLost(e.message());
    }
    // With the connection gone the server has undone the writes itself, and
    // the lists keep their rows until it is back.
    if (m_lost)
        return;
    closeAllQueries();
    try {
        if (IBDatabase1.isOpen())
            IBTransaction1.start();
    } catch (const db::DbError &e) {
        if (e.isConnectionLost())
            noteConnectionLost(e.message());
        else
            AppendLog(QStringLiteral("No new transaction after a rollback: ") + e.message());
    }
    emit reloadNeeded();
}

void TDataModule_main::CloseDatabase()
{
    m_connectedFile.clear();
    m_lost = false;
    m_reconnectTimer.stop();
    m_pingTimer.stop();
    if (m_load)
        m_load->cancel();
    m_loading.clear();
    m_loadCounts.clear();
    m_loadAfterInstall.clear();
    m_journalDeferred = false;
    if (m_install) {
        m_install.reset();
        emit loadsDone();
    }
    m_rowsWritten = 0;
    IBEvents1.unregisterEvents();
    closeAllQueries();
    if (IBTransaction1.active()) {
        try {
            IBTransaction1.rollback();
        } catch (const db::DbError &) {
            IBTransaction1.forget();
        }
    }
    try {
        IBDatabase1.close();
    } catch (const db::DbError &) {
    }
}

void TDataModule_main::registerQuery(Query *q)
{
    m_queries.push_back(q);
}

void TDataModule_main::unregisterQuery(Query *q)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end());
    m_loadAfterInstall.erase(std::remove(m_loadAfterInstall.begin(), m_loadAfterInstall.end(), q), m_loadAfterInstall.end());
    if (m_install)
        std::replace(m_install->queries.begin(), m_install->queries.end(), q, static_cast<Query *>(nullptr));
    // A query that goes while it loads: the load starts again without it.
    const auto it = std::find(m_loading.begin(), m_loading.end(), q);
    if (it != m_loading.end()) {
        m_loadCounts.erase(m_loadCounts.begin() + (it - m_loading.begin()));
        m_loading.erase(it);
        if (m_loading.empty()) {
            m_load->cancel();
            m_journalDeferred = false;
        } else {
            LoadQueries({});
        }
    }
}

void TDataModule_main::closeAllQueries()
{
    for (Query *q : m_queries)
        q->close();
    emit queriesClosed();
}

void TDataModule_main::noteConnectionLost(const QString &why)
{
    if (m_lost || m_connectedFile.isEmpty())
        return;
    m_lost = true;
    AppendLog(QStringLiteral("Connection to the database lost (") + m_connectedFile + QStringLiteral("): ") + why);
    m_pingTimer.stop();
    m_rowsWritten = 0;
    // Nothing more goes to the dead connection than the attempt to let it go;
    // the queries keep their rows.
    IBEvents1.unregisterEvents();
    IBTransaction1.forget();
    try {
        IBDatabase1.close();
    } catch (...) {
    }
    emit connectionStateChanged(true);
    m_reconnectTimer.start(reconnectPauseMs);
}

void TDataModule_main::reconnectNow()
{
    if (!m_lost)
        return;
    m_reconnectTimer.stop();
    tryReconnect();
}

void TDataModule_main::tryReconnect()
{
    if (!m_lost || m_probing)
        return;
    m_probing = true;
    // The server is asked on a worker thread: one that does not answer (a
    // network that drops packets) holds that thread, not the window.
    const QString file = m_connectedFile;
    const db::LoginParams login = loginParams();
    std::thread([file, login, target = m_probeTarget] {
        bool answered = false;
        try {
            db::Attachment probe;
            probe.open(file, login);
            probe.close();
            answered = true;
        } catch (const std::exception &) {
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, answered] {
                if (target->module)
                    target->module->probeFinished(answered);
            },
            Qt::QueuedConnection);
    }).detach();
}

void TDataModule_main::probeFinished(bool answered)
{
    m_probing = false;
    if (!m_lost)
        return;
    if (answered) {
        try {
            const db::LoginParams login = loginParams();
            IBDatabase1.open(m_connectedFile, login);
            IBTransaction1.start();
        } catch (const db::DbError &e) {
            IBTransaction1.forget();
            try {
                IBDatabase1.close();
            } catch (...) {
            }
            answered = false;
            Q_UNUSED(e);
        }
    }
    if (!answered) {
        m_reconnectTimer.start(reconnectPauseMs);
        return;
    }
    m_lost = false;
    AppendLog(QStringLiteral("Connection to the database back (") + m_connectedFile + QStringLiteral(")"));
    if (IsRemote(m_connectedFile) && pingIntervalMs > 0)
        m_pingTimer.start(pingIntervalMs);
    // The lists catch up with what other copies changed meanwhile through the
    // journal (the reload below patches them); without it they load whole.
    if (!journalReady || !journal.started()) {
        closeAllQueries();
        startJournal();
    }
    emit connectionStateChanged(false);
    emit reloadNeeded();
}

void TDataModule_main::ping()
{
    if (m_lost || !IBDatabase1.isOpen())
        return;
    try {
        IBDatabase1.ping();
    } catch (const db::DbError &e) {
        if (e.isConnectionLost())
            noteConnectionLost(e.message());
    }
}

db::LoginParams TDataModule_main::loginParams() const
{
    db::LoginParams login;
    login.user = user.isEmpty() ? QStringLiteral("SYSDBA") : user;
    login.password = password;
    return login;
}
