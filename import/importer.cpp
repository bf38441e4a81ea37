/*
 * Reads from the database what the row checks compare against, turns refused rows into report
 * lines, and stores the accepted rows. RunImport first sorts the rows into stored, skipped and
 * refused, then reserves a block of identifiers and hands the values to an InsertWorker, which has
 * its own thread and connection. The two sides talk only through atomic flags: the worker counts
 * rows and waits, and the window thread polls the count, asks the progress callback, and then
 * allows the commit or cancels. Choices to create codebook entries are turned into identifiers
 * separately, by CreateChosenEntries.
 */
#include "import/importer.h"

#include "base/language.h"
#include "data/datamodule_main.h"
#include "data/fbclient.h"
#include "data/newids.h"
#include "data/query.h"
#include "data/writeunit.h"
#include "settings/codebooks.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace {

// Takes the first column of the statement's result, so the query's ORDER BY decides the order of
// the names.
QStringList codebook(SqlExecutor &sql, const QString &statement)
{
    QStringList names;
    const db::RowSet r = sql.select(statement);
    for (int i = 0; i < r.rowCount(); ++i)
        names << r.toString(i, 0).trimmed();
    return names;
}
} // namespace

ImportContext LoadImportContext(TDataModule_main &main, ImportKind kind)
{
    SqlExecutor sql(main);
    ImportContext c;
    c.now = QDateTime::currentDateTime();
    if (kind == ImportKind::Customers) {
        const db::RowSet t = sql.select(QStringLiteral("SELECT TYP, SLEVA FROM TYPE_CUSTOMER ORDER BY ID"));
        for (int i = 0; i < t.rowCount(); ++i) {
            // Both lists grow in the same pass, so a type and its discount share one index.
            c.types << t.toString(i, 0).trimmed();
            c.typeDiscounts << int(t.toInt(i, 1));
        }
        const db::RowSet r = sql.select(QStringLiteral("SELECT ICO, JMENO, RODNE_CIS FROM CUSTOMERS WHERE ID > 0"));
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString ico = DuplicateKey(r.toString(i, 0));
            // Blank keys are left out; otherwise one stored customer without this number would
            // make every imported row without it look like a duplicate.
            if (!ico.isEmpty())
                c.customerIcos.insert(ico);
            const QString birth = DuplicateKey(r.toString(i, 2));
            // The tab keeps name and birth number apart within the one key. A customer without a
            // birth number gets no such key, so a name alone never enters the set.
            if (!birth.isEmpty())
                c.customerNameBirth.insert(DuplicateKey(r.toString(i, 1)) + u'\t' + birth);
        }
    } else {
        c.types = codebook(sql, QStringLiteral("SELECT TYP FROM TYPE_GOOD ORDER BY ID"));
        c.states = codebook(sql, QStringLiteral("SELECT STAV FROM STATE_GOOD ORDER BY ID"));
        const db::RowSet r = sql.select(QStringLiteral("SELECT KOD1 FROM GOODS WHERE ID > 0"));
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString code = DuplicateKey(r.toString(i, 0));
            if (!code.isEmpty())
                c.goodsCodes.insert(code);
        }
    }
    return c;
}

QString ProblemText(const RowProblem &p)
{
    const QString section = QStringLiteral("Import");
    QString text = Tr(section, QStringLiteral("Why") + p.reason, p.reason);
    // The value goes in after the lookup, so each translation can place %s where its sentence
    // needs it.
    text.replace(QStringLiteral("%s"), p.value);
    if (!p.field.isEmpty())
        text = Tr(section, p.field, p.field) + QStringLiteral(": ") + text;
    return text;
}

QString ReportLine(const PreparedRow &row)
{
    QStringList why;
    for (const RowProblem &p : row.problems)
        why << ProblemText(p);
    return Tr(QStringLiteral("Import"), QStringLiteral("Line"), QStringLiteral("Line %s")).replace(QStringLiteral("%s"), QString::number(row.line))
           + QStringLiteral(": ") + why.join(QStringLiteral("; "));
}

namespace {
// The inserts and the commit of one attempt, on a thread and connection of
// their own: the window thread only shows the progress meanwhile.
class InsertWorker {
public:
    // The rows' values, each stored with the identifier `firstId` + its position.
    InsertWorker(QString file, db::LoginParams login, QString insert, std::vector<QVariantList> values, int firstId)
        : m_file(std::move(file)), m_login(std::move(login)), m_insert(std::move(insert)), m_values(std::move(values)),
          m_firstId(firstId)
    {
    }
    // If an exception leaves the scope before result() has joined, the thread is still running.
    // Destroying a joinable std::thread ends the program, so the worker is told to stop and is
    // waited for; the cancel also releases it from its wait for the commit.
    ~InsertWorker()
    {
        m_cancel = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Separate from the constructor because m_thread is declared before the flags: a thread
    // started during initialisation could use them before they exist.
    void start() { m_thread = std::thread([this] { run(); }); }
    int done() const { return m_done; }
    bool finished() const { return m_finished; }
    // The window thread's word once every row is in: commit or not.
    void allowCommit() { m_commitAllowed = true; }
    void cancel() { m_cancel = true; }
    // After finished(): whether it committed; a database error is thrown here.
    bool result()
    {
        // The join also makes m_error, which is not atomic, safe to read here. It works only once,
        // as a second join on the same thread would throw.
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
        return m_committed;
    }

private:
    void run()
    {
        try {
            db::Attachment attachment;
            attachment.open(m_file, m_login);
            db::Transaction transaction(attachment);
            transaction.start();
            {
                db::Statement st(transaction, m_insert);
                // A copy, since the identifier is appended to it while m_values stays unchanged.
                for (QVariantList row : m_values) {
                    if (m_cancel)
                        break;
                    // m_done is both the progress count and the row's position: with a first
                    // identifier of 501, three rows get 501, 502 and 503. The identifier goes last
                    // because ID is the last column of the insert.
                    row << m_firstId + m_done;
                    st.execute(row);
                    ++m_done;
                }
            }
            // The last word on a cancel is the window's, after it has seen every row stored.
            while (!m_cancel && !m_commitAllowed)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Tested before the commit, so a cancel seen here wins even when the commit was
            // allowed as well.
            if (m_cancel) {
                transaction.rollback();
            } else {
                transaction.commit();
                m_committed = true;
            }
            attachment.close();
        } catch (...) {
            // The engine rolls back what an attachment left uncommitted when it goes.
            m_error = std::current_exception();
        }
        // Set last on both the normal and the error path, so the polling side always gets to leave
        // its loop and finds the outcome complete.
        m_finished = true;
    }

    const QString m_file;
    const db::LoginParams m_login;
    const QString m_insert;
    const std::vector<QVariantList> m_values;
    const int m_firstId;
    std::thread m_thread;
    std::atomic<int> m_done{0};
    std::atomic<bool> m_finished{false}, m_cancel{false}, m_commitAllowed{false}, m_committed{false};
    std::exception_ptr m_error;
};
} // namespace

ImportOutcome RunImport(TDataModule_main &main, ImportKind kind, const QList<PreparedRow> &rows, bool skipDuplicates,
                        const ImportProgress &progress)
{
    ImportOutcome out;
    QList<const PreparedRow *> store;
    for (const PreparedRow &row : rows) {
        // Only customers can be stored twice. A duplicate good is counted as refused whatever
        // skipDuplicates says, while a customer left out as a duplicate is counted as skipped.
        const bool storableDuplicate = row.duplicate && kind == ImportKind::Customers;
        if (row.ok() || (storableDuplicate && !skipDuplicates)) {
            store << &row;
        } else {
            if (row.duplicate && storableDuplicate)
                ++out.skipped;
            else
                ++out.refused;
            out.report << ReportLine(row);
        }
    }
    // With nothing to store, no identifiers are drawn and no thread starts; committed stays false,
    // but the counts and the report are filled.
    if (store.isEmpty())
        return out;

    const QString table = kind == ImportKind::Customers ? QStringLiteral("CUSTOMERS") : QStringLiteral("GOODS");
    // The first row's columns serve for the whole insert, so every stored row must hold its values
    // in this same order.
    QStringList columns = store.first()->columns;
    columns << QStringLiteral("ID");
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u','));
    const int total = int(store.size());
    std::vector<QVariantList> values;
    values.reserve(size_t(total));
    for (const PreparedRow *row : store)
        values.push_back(row->values);
    // The rows go in on a worker connection in one transaction of their own
    // (all or none) while the window keeps running; the identifiers come from
    // the generator here, in the unit of work, so a clash with another copy
    // runs the whole file again on new ones.
    out.committed = RunWrite(main, [&] {
        // Reset on each run, since RunWrite may call this block again.
        out.cancelled = false;
        SqlExecutor sql(main);
        const int first = NextIds(sql, kind == ImportKind::Customers ? KeyColumn::CustomerId : KeyColumn::GoodId, total);
        InsertWorker worker(main.IBDatabase1.fileName(), main.loginParams(), insert, values, first);
        worker.start();
        // Without a callback the import counts as wanted. A refusal at this first call is passed
        // on below, before the loop is entered.
        bool go = !progress || progress(0, total);
        QEventLoop wait;
        QTimer poll;
        poll.setInterval(30);
        // For three rows, the tick that finds done at 3 first calls progress(3, 3); true allows
        // the commit, false cancels and the worker rolls back. After a database error done may
        // stay below total, so the loop ends on finished() and not on the count.
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            const int done = worker.done();
            if (go && progress && !progress(done, total))
                go = false;
            if (!go)
                worker.cancel();
            else if (done == total)
                worker.allowCommit();
            if (worker.finished())
                wait.quit();
        });
        poll.start();
        if (!go)
            worker.cancel();
        // If the worker finishes between this test and exec(), the next tick of the timer still
        // ends the loop.
        if (!worker.finished())
            wait.exec();
        // The worker's own answer decides, not `go`: a refusal that arrives once the commit is
        // under way no longer undoes it. A database error is rethrown here, inside RunWrite's
        // block, so that RunWrite can handle it.
        if (!worker.result()) {
            out.cancelled = true;
            return;
        }
        // This copy's lists follow the commit through the journal, as after any save.
        main.noteRowsWritten(total);
    }) && !out.cancelled;
    if (out.committed)
        out.imported = total;
    return out;
}

// Each created entry's identifier replaces the create mark at once, so calling this again with the
// same list does not create it a second time. It stops at the first entry that fails.
bool CreateChosenEntries(ImportKind kind, QList<UnknownValue> &choices)
{
    for (UnknownValue &u : choices) {
        if (u.entry != UnknownValue::kCreateEntry)
            continue;
        // The field is looked at first: a state always belongs to the goods' states, and only for
        // other values does the kind of import choose between customer and goods types.
        const Codebook codebook = u.kind == FieldValue::State ? Codebook::GoodsStates
                                  : kind == ImportKind::Customers ? Codebook::CustomerTypes
                                                                   : Codebook::GoodsTypes;
        CodebookEntry entry;
        entry.name = u.value;
        const int id = AddCodebookEntry(codebook, entry);
        if (id <= 0)
            return false;
        u.entry = id;
    }
    return true;
}
