#include "data/datamodule_main.h"

#include "base/applog.h"
#include "base/programfolder.h"
#include "data/query.h"
#include "data/schemacheck.h"
#include "data/schemaupgrade.h"

#include <QEventLoop>
#include <QSet>
#include <utility>
#include <algorithm>
#include <QTimer>

TDataModule_main *DataModule_main = nullptr;

TDataModule_main::TDataModule_main(QObject *parent) : QObject(parent), IBTransaction1(IBDatabase1)
{
    setObjectName(QStringLiteral("DataModule_main"));
    db::prepareEnvironment(ProgramFolder(), FirebirdFolder());
    connect(&IBEvents1, &db::EventListener::eventAlert, this, [this] { emit databaseChanged(); });
    if (!DataModule_main)
        DataModule_main = this;
}

TDataModule_main::~TDataModule_main()
{
    for (Query *q : m_queries)
        q->close();
    CloseDatabase();
    if (DataModule_main == this)
        DataModule_main = nullptr;
}

QString TDataModule_main::databaseFileName(const QString &path)
{
    QString p = path.isEmpty() ? ProgramPath(QStringLiteral("db/")) : path;
    return p + QStringLiteral("ZELM07.GDB");
}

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
            db::LoginParams login;
            login.password = password;
            IBDatabase1.open(p + QStringLiteral("ZELM07.GDB"), login);
            m_lastError.clear();
            // Columns an older database lacks are added first (data/schemacheck.h).
            AddMissingColumns(IBDatabase1, RequiredSchema());
            // A database of an older version gets the objects this one needs; a
            // refused step (an old database breaking a new rule) leaves it usable.
            QString upgradeError;
            if (!UpgradeSchema(IBDatabase1, &upgradeError))
                qWarning("Schema upgrade: %s", qPrintable(upgradeError));
            // A database still lacking a table or column the program uses is
            // refused (no further attempts): the message names what is missing.
            const QStringList missing = MissingSchemaObjects(IBDatabase1, RequiredSchema());
            if (!missing.isEmpty()) {
                m_lastError = SchemaMissingMessage(missing);
                CloseDatabase();
                return false;
            }
            startJournal();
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
        db::LoginParams login;
        login.password = password;
        m_load = std::make_unique<BackgroundLoad>(IBDatabase1.fileName(), login);
        connect(m_load.get(), &BackgroundLoad::progress, this, &TDataModule_main::loadProgress);
        connect(m_load.get(), &BackgroundLoad::finished, this, &TDataModule_main::installLoad);
        connect(m_load.get(), &BackgroundLoad::failed, this, [this](const QString &message) {
            m_loadError = message;
            // The queries open on the window thread instead, where an error
            // reaches the user as any other does.
            const std::vector<Query *> queries = std::exchange(m_loading, {});
            m_loadCounts.clear();
            for (Query *q : queries)
                if (std::find(m_queries.begin(), m_queries.end(), q) != m_queries.end())
                    q->open();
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
        AppendLog(QStringLiteral("Reading the change journal failed: ") + e.message());
        journal.stop();
        return false;
    }
    if (changes.empty())
        return true;
    emit changesArrived(changes);
    // A patch may open or close other queries (their windows listen): the
    // list is copied first.
    const std::vector<Query *> queries = m_queries;
    for (Query *q : queries)
        if (std::find(m_queries.begin(), m_queries.end(), q) != m_queries.end())
            q->patch(changes);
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
        // The journal was pruned past this copy's position: start afresh.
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
    m_rowsWritten = 0;
    closeAllQueries();
    try {
        IBTransaction1.rollback();
    } catch (const db::DbError &) {
        IBTransaction1.forget();
    }
    if (IBDatabase1.isOpen())
        IBTransaction1.start();
    emit reloadNeeded();
}

void TDataModule_main::CloseDatabase()
{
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
