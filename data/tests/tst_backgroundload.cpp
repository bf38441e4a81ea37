// Full loads on a worker thread: the row sets equal a direct fetch, come from
// one snapshot, leave the window thread free, can be cancelled and restarted,
// report the engine's refusal, and the object can go away while it loads.
#include "data/backgroundload.h"
#include "data/fbclient.h"
#include "tests/testdb.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Used by the direct connections and the loads alike, so both see the database as the same user.
db::LoginParams testLogin()
{
    db::LoginParams login;
    login.password = QStringLiteral("tulipwand");
    return login;
}

// Has no ORDER BY, so nothing obliges the engine to sort before it delivers rows; a test that
// wants a sort appends one.
const QString kBigSql = QStringLiteral("SELECT ID, NAME, AMOUNT, NOTE FROM BIG_ROWS");

// A table of `rows` rows, made by the engine in one block.
void makeBigTable(db::Attachment &att, int rows)
{
    att.executeImmediate(QStringLiteral("CREATE TABLE BIG_ROWS (ID INTEGER NOT NULL, NAME VARCHAR(40), "
                                        "AMOUNT DOUBLE PRECISION, NOTE VARCHAR(120))"));
    // The IDs run from 0 to rows - 1, so "ID < 5" picks five rows. The loads read the table over a
    // connection of their own, so it has to be committed before they start.
    att.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                                        "WHILE (I < %1) DO BEGIN "
                                        "INSERT INTO BIG_ROWS (ID, NAME, AMOUNT, NOTE) VALUES (:I, 'Row number ' || :I, :I * 1.5, "
                                        "'A note long enough to make the row look like a customer''s address line'); "
                                        "I = I + 1; END END")
                             .arg(rows));
}

// The attachments to the database other than `att`'s own (the worker's).
int otherAttachments(db::Attachment &att)
{
    // A new transaction for each call, because the engine keeps what the monitoring tables show
    // fixed within one; polling inside a single transaction would repeat the first answer. The
    // system flag leaves out the engine's own attachments.
    db::Transaction t(att);
    db::Statement st(t, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                       "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    const int n = st.scalar().toInt();
    t.commit();
    return n;
}

// The reference the loads are measured against: the same statement on the test's own connection,
// in a transaction of its own. It sees what is committed at the time of the call, so it must not
// be compared with a load whose tables changed meanwhile.
db::RowSet fetchDirect(db::Attachment &att, const QString &sql, const QVariantList &params = {})
{
    db::Transaction t(att);
    db::Statement st(t, sql);
    db::RowSet rows = st.fetchAll(params);
    t.commit();
    return rows;
}

// The first value of a statement, read in a transaction of its own, so that each call sees what
// others have committed since the last one.
QVariant scalarDirect(db::Attachment &att, const QString &sql)
{
    db::Transaction t(att);
    db::Statement st(t, sql);
    const QVariant v = st.scalar();
    t.commit();
    return v;
}

// Rows are compared by position, so a statement that returns several needs an ORDER BY. The counts
// are checked first because a failed QCOMPARE returns from here, before the loops could index past
// the end. It returns only from this function: the calling test is marked as failed but goes on.
void compareRows(const db::RowSet &got, const db::RowSet &want)
{
    QCOMPARE(got.fieldCount(), want.fieldCount());
    for (int c = 0; c < want.fieldCount(); ++c)
        QCOMPARE(got.field(c).name, want.field(c).name);
    QCOMPARE(got.rowCount(), want.rowCount());
    for (int r = 0; r < want.rowCount(); ++r)
        for (int c = 0; c < want.fieldCount(); ++c)
            QCOMPARE(got.value(r, c), want.value(r, c));
}

// Finds the column by its name, so the statement has to return one called ID.
QList<int> idsOf(const db::RowSet &rows)
{
    QList<int> ids;
    const int col = rows.indexOf(QStringLiteral("ID"));
    for (int r = 0; r < rows.rowCount(); ++r)
        ids << int(rows.toInt(r, col));
    return ids;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Each test makes its own TestDatabase, so the tables it creates and the
// rows it changes do not reach the others.
class TestBackgroundLoad : public QObject {
    Q_OBJECT
private slots:
    void rowsEqualDirectFetch();
    void oneSnapshotForTheWholeLoad();
    void windowThreadStaysResponsive();
    void cancelAndRestart_data();
    void cancelAndRestart();
    void refusedLoadFails_data();
    void refusedLoadFails();
    void positionStatementMayFail();
    void waitRunsTheEventLoop();
    void destroyWhileLoading_data();
    void destroyWhileLoading();
};

// Loads five statements at once and compares each row set with a direct fetch: a join, a number
// and a text as parameters, a plain table and a result without rows. It also pins down the order
// of the progress signals and that the results can be taken just once.
void TestBackgroundLoad::rowsEqualDirectFetch()
{
    TestDatabase tdb(true);
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    db::Attachment att;
    att.open(tdb.fileName(), testLogin());
    const std::vector<LoadRequest> requests{
        {QStringLiteral("SELECT A.*, B.TYP FROM CUSTOMERS A LEFT JOIN TYPE_CUSTOMER B ON A.ID_TYP = B.ID ORDER BY A.ID"), {},
         QStringLiteral("Customers")},
        {QStringLiteral("SELECT * FROM GOODS WHERE ID > ? ORDER BY ID"), {1}, QStringLiteral("Goods")},
        {QStringLiteral("SELECT * FROM RENT ORDER BY ID"), {}, QStringLiteral("Rentals")},
        {QStringLiteral("SELECT * FROM RENT_GOOD WHERE ID < 0"), {}, QStringLiteral("Nothing")},
        {QStringLiteral("SELECT ID, JMENO, PRAVA FROM USERS WHERE JMENO CONTAINING ? ORDER BY ID"), {QStringLiteral("e")},
         QStringLiteral("Users")},
    };
    // Two empty row sets would compare equal, so the tables are first shown to have rows.
    QVERIFY(fetchDirect(att, requests[0].sql).rowCount() > 0);
    QVERIFY(fetchDirect(att, requests[2].sql).rowCount() > 0);

    BackgroundLoad load(tdb.fileName(), testLogin());
    load.setPositionSql(QStringLiteral("SELECT MAX(ID) FROM CUSTOMERS"));
    QSignalSpy progress(&load, &BackgroundLoad::progress);
    QSignalSpy finished(&load, &BackgroundLoad::finished);
    QSignalSpy failed(&load, &BackgroundLoad::failed);
    load.start(requests);
    QVERIFY(load.running());
    QVERIFY(load.takeResults().empty()); // nothing while it loads
    // The signal arrives through this thread's event loop, which the spy runs while it waits.
    QVERIFY(finished.wait(30000));
    QVERIFY(!load.running());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 1);

    QCOMPARE(progress.count(), int(requests.size()));
    for (int i = 0; i < progress.count(); ++i) {
        // The first argument counts finished requests from 1, the second is the total and the
        // third the request's label: 1, 5, "Customers" comes first.
        QCOMPARE(progress[i][0].toInt(), i + 1);
        QCOMPARE(progress[i][1].toInt(), int(requests.size()));
        QCOMPARE(progress[i][2].toString(), requests[size_t(i)].what);
    }
    QCOMPARE(load.position(), scalarDirect(att, QStringLiteral("SELECT MAX(ID) FROM CUSTOMERS")));

    std::vector<db::RowSet> results = load.takeResults();
    QCOMPARE(results.size(), requests.size());
    for (size_t i = 0; i < requests.size(); ++i)
        compareRows(results[i], fetchDirect(att, requests[i].sql, requests[i].params));
    QVERIFY(load.takeResults().empty()); // moved out once
    // Retried, because the worker may still be closing its attachment when finished() has already
    // arrived.
    QTRY_COMPARE(otherAttachments(att), 0);
}

// Commits changes from another connection after each request and checks that no later request of
// the same load sees them. Were each request to run in a transaction of its own, the second would
// already count one customer more.
void TestBackgroundLoad::oneSnapshotForTheWholeLoad()
{
    TestDatabase tdb(true);
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    db::Attachment att;
    att.open(tdb.fileName(), testLogin());
    const int maxBefore = scalarDirect(att, QStringLiteral("SELECT MAX(ID) FROM CUSTOMERS")).toInt();
    const int countBefore = scalarDirect(att, QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS")).toInt();

    BackgroundLoad load(tdb.fileName(), testLogin());
    load.setPositionSql(QStringLiteral("SELECT MAX(ID) FROM CUSTOMERS"));
    // Another connection commits new customers and changes one after each
    // request, while the load goes on.
    const QString file = tdb.fileName();
    QList<int> inserted;
    // Called with the number of requests done so far, so the new IDs are maxBefore + 1, + 2 and +
    // 3. It opens its own attachment, as the changes must come from outside the load's
    // transaction.
    load.setAfterRequestHook([&](int done) {
        db::Attachment other;
        other.open(file, testLogin());
        db::Transaction t(other);
        t.start();
        const int id = maxBefore + done;
        db::execSql(t, QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (?, 1, ?)"),
                    {id, QStringLiteral("Committed during the load %1").arg(done)});
        // The last old customer is changed too, so the test covers updated rows as well as new
        // ones.
        db::execSql(t, QStringLiteral("UPDATE CUSTOMERS SET JMENO = 'Changed during the load' WHERE ID = ?"), {maxBefore});
        t.commit();
        inserted << id;
    });
    const std::vector<LoadRequest> requests{
        {QStringLiteral("SELECT ID, JMENO FROM CUSTOMERS ORDER BY ID"), {}, QStringLiteral("Customers")},
        {QStringLiteral("SELECT COUNT(*) AS N FROM CUSTOMERS"), {}, QStringLiteral("Count")},
        {QStringLiteral("SELECT ID, JMENO FROM CUSTOMERS WHERE ID >= ? ORDER BY ID"), {maxBefore}, QStringLiteral("Last")},
    };
    QSignalSpy finished(&load, &BackgroundLoad::finished);
    load.start(requests);
    QVERIFY(finished.wait(30000));
    // Shows that the hook ran after all three requests; without its commits the checks below would
    // prove nothing.
    QCOMPARE(inserted.size(), 3);
    const std::vector<db::RowSet> results = load.takeResults();
    QCOMPARE(results.size(), size_t(3));

    // The database has them now...
    QCOMPARE(scalarDirect(att, QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS")).toInt(), countBefore + 3);
    // ...but none of the load's row sets, not even those fetched after the commits.
    QCOMPARE(load.position().toInt(), maxBefore);
    QCOMPARE(results[0].rowCount(), countBefore);
    for (int id : inserted)
        QVERIFY(!idsOf(results[0]).contains(id));
    QCOMPARE(results[1].toInt(0, 0), qint64(countBefore));
    // The third request asks for IDs from maxBefore up and ran after two inserts had been
    // committed, yet only the old row may appear.
    QCOMPARE(idsOf(results[2]), QList<int>{maxBefore});
    QVERIFY(results[2].toString(0, 1) != QStringLiteral("Changed during the load"));
    // The first row set is ordered by ID, so its last row is customer maxBefore: both requests
    // must show the same name although it was changed between them.
    QCOMPARE(results[2].toString(0, 1), results[0].toString(results[0].rowCount() - 1, 1));
}

// A 10 ms timer on the window thread measures how long that thread is ever kept from its event
// loop. A blocked thread cannot run the timer, so a stall shows up as a long gap between two
// ticks.
void TestBackgroundLoad::windowThreadStaysResponsive()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    db::Attachment att;
    att.open(tdb.fileName(), testLogin());
    makeBigTable(att, 200000);

    BackgroundLoad load(tdb.fileName(), testLogin());
    QElapsedTimer clock;
    qint64 last = 0, longestGap = 0;
    int ticks = 0;
    QTimer ping;
    ping.setInterval(10);
    connect(&ping, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // The gap is known only at the tick that ends it; the first one is counted from the start
        // of the clock.
        longestGap = std::max(longestGap, now - last);
        last = now;
        ++ticks;
    });
    size_t rows = 0;
    bool done = false;
    connect(&load, &BackgroundLoad::finished, [&] {
        // What the window thread does with the rows: take them and later drop them.
        std::vector<db::RowSet> results = load.takeResults();
        // The row sets die with this handler, on the window thread, so the time it takes to free
        // them counts as a stall too.
        for (const db::RowSet &r : results)
            rows += size_t(r.rowCount());
        done = true;
    });
    clock.start();
    ping.start();
    // The second statement makes the engine sort the whole table first, so the load has a long
    // wait for its first row as well as a long run of fetching.
    load.start({{kBigSql, {}, QStringLiteral("Big 1")}, {kBigSql + QStringLiteral(" ORDER BY NAME DESC"), {}, QStringLiteral("Big 2")}});
    QVERIFY(WaitFor([&] { return done; }, 120000));
    const qint64 loadMs = clock.elapsed();
    // A few more ticks after the rows were dropped.
    const int ticksAtEnd = ticks;
    // A stall in the finished handler is recorded by the tick after it. Stopping the timer at once
    // would lose that gap.
    QVERIFY(WaitFor([&] { return ticks >= ticksAtEnd + 3; }, 5000));
    ping.stop();
    qInfo("load of %zu rows took %lld ms; %d ticks, the longest gap %lld ms", rows, loadMs, ticks, longestGap);
    // Two requests of 200000 rows each.
    QCOMPARE(rows, size_t(400000));
    // Ten timer intervals: enough for ordinary scheduling delays, too little for fetching or
    // freeing rows in one go on this thread.
    QVERIFY2(longestGap <= 100, qPrintable(QStringLiteral("the window thread stalled for %1 ms").arg(longestGap)));
}

// Either cancel() or a second start() alone ends the first load, and that happens either at once
// or when one request is already done.
void TestBackgroundLoad::cancelAndRestart_data()
{
    QTest::addColumn<bool>("explicitCancel");
    QTest::addColumn<bool>("afterFirstRequest");
    QTest::newRow("cancel() at once") << true << false;
    QTest::newRow("cancel() after the first request") << true << true;
    QTest::newRow("start() again at once") << false << false;
    QTest::newRow("start() again after the first request") << false << true;
}

// Gives up a load of ten big requests and starts a small one on the same object. Only the second
// may be heard of: one finished(), one progress(), its own rows and no failed().
void TestBackgroundLoad::cancelAndRestart()
{
    QFETCH(bool, explicitCancel);
    QFETCH(bool, afterFirstRequest);
    TestDatabase tdb(true);
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    db::Attachment att;
    att.open(tdb.fileName(), testLogin());
    makeBigTable(att, 100000);

    BackgroundLoad load(tdb.fileName(), testLogin());
    load.setPositionSql(QStringLiteral("SELECT COUNT(*) FROM BIG_ROWS"));
    // Atomic because the count goes up while this thread carries on with the test.
    std::atomic<int> requestsDone{0};
    load.setAfterRequestHook([&](int) { ++requestsDone; });
    QSignalSpy progress(&load, &BackgroundLoad::progress);
    QSignalSpy finished(&load, &BackgroundLoad::finished);
    QSignalSpy failed(&load, &BackgroundLoad::failed);

    std::vector<LoadRequest> big;
    for (int i = 0; i < 10; ++i)
        big.push_back({kBigSql, {}, QStringLiteral("big")});
    load.start(big);
    if (afterFirstRequest)
        QVERIFY(progress.wait(60000));
    if (explicitCancel) {
        // The object counts as idle as soon as cancel() returns, even if the worker needs longer
        // to stop: not running, nothing to wait for, no rows.
        load.cancel();
        QVERIFY(!load.running());
        QVERIFY(!load.wait(0));
        QVERIFY(load.takeResults().empty());
    }
    // Drops what the first load reported, so that the single progress signal expected below can be
    // told to be the small one's.
    progress.clear();

    const QString small = QStringLiteral("SELECT ID, NAME FROM BIG_ROWS WHERE ID < ? ORDER BY ID");
    load.start({{small, {5}, QStringLiteral("small")}});
    QVERIFY(load.running());
    QVERIFY(load.wait(60000));
    // One and not two: the load that was given up must not report an end of its own, nor count as
    // failed.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress[0][2].toString(), QStringLiteral("small"));
    const std::vector<db::RowSet> results = load.takeResults();
    QCOMPARE(results.size(), size_t(1));
    compareRows(results[0], fetchDirect(att, small, {5}));
    // The position statement counts BIG_ROWS, so this is the table's size and not the five rows
    // fetched.
    QCOMPARE(load.position().toInt(), 100000);

    // The cancelled worker stopped early and closed its attachment.
    QTRY_COMPARE_WITH_TIMEOUT(otherAttachments(att), 0, 30000);
    // The small load adds to the same counter, so a first load left to run to its end would bring
    // it to at least 10.
    QVERIFY2(requestsDone.load() < 10, "the cancelled load ran to its end");
    // Nothing more arrives from it.
    QTest::qWait(50);
    // The wait before this ran the event loop, so a late signal of the cancelled load would have
    // been delivered and counted.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(failed.count(), 0);
}

// The last column is a piece of text the error message must hold, so that the user learns which
// column, table or file was refused.
void TestBackgroundLoad::refusedLoadFails_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("missingFile");
    QTest::addColumn<QString>("inMessage");
    QTest::newRow("unknown column") << QStringLiteral("SELECT NOPE_COLUMN FROM CUSTOMERS") << false << QStringLiteral("NOPE_COLUMN");
    QTest::newRow("unknown table") << QStringLiteral("SELECT * FROM NO_SUCH_TABLE") << false << QStringLiteral("NO_SUCH_TABLE");
    QTest::newRow("no database file") << QStringLiteral("SELECT * FROM USERS") << true << QStringLiteral("NO_SHOP.GDB");
}

// A refused load must give failed() once, no finished(), no rows and no position, whether the
// statement or the connection was refused.
void TestBackgroundLoad::refusedLoadFails()
{
    QFETCH(QString, sql);
    QFETCH(bool, missingFile);
    QFETCH(QString, inMessage);
    TestDatabase tdb(true);
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // The missing file is looked for in the folder of the test database, so only its name is
    // wrong.
    BackgroundLoad load(missingFile ? tdb.dbPath() + QStringLiteral("NO_SHOP.GDB") : tdb.fileName(), testLogin());
    load.setPositionSql(QStringLiteral("SELECT MAX(ID) FROM CUSTOMERS"));
    QSignalSpy finished(&load, &BackgroundLoad::finished);
    QSignalSpy failed(&load, &BackgroundLoad::failed);
    // The bad statement comes second: the first one's rows are thrown away too.
    load.start({{QStringLiteral("SELECT * FROM CUSTOMERS"), {}, QStringLiteral("Customers")}, {sql, {}, QStringLiteral("Bad")}});
    // wait() returns false for a failure as well as for a timeout; the failed() count below tells
    // them apart.
    QVERIFY(!load.wait(60000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
    const QString message = failed[0][0].toString();
    QVERIFY2(message.contains(inMessage, Qt::CaseInsensitive), qPrintable(message));
    QCOMPARE(load.errorMessage(), message);
    QVERIFY(!load.running());
    QVERIFY(load.takeResults().empty());
    // The position statement is a good one in each case, so a null here means that a failed load
    // hands out no position either.
    QVERIFY(load.position().isNull());

    db::Attachment att;
    att.open(tdb.fileName(), testLogin());
    // A load that ended in an error must also close its attachment.
    QTRY_COMPARE(otherAttachments(att), 0);
}

// A position that cannot be read, as in a database without the table it asks for, leaves
// position() null but does not fail the load. The same object is then used for a second load
// without any requests.
void TestBackgroundLoad::positionStatementMayFail()
{
    TestDatabase tdb(true);
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    BackgroundLoad load(tdb.fileName(), testLogin());
    load.setPositionSql(QStringLiteral("SELECT MAX(SEQ) FROM NO_SUCH_JOURNAL"));
    load.start({{QStringLiteral("SELECT ID FROM USERS ORDER BY ID"), {}, QStringLiteral("Users")}});
    QVERIFY(load.wait(60000));
    QVERIFY(load.position().isNull());
    const std::vector<db::RowSet> results = load.takeResults();
    QCOMPARE(results.size(), size_t(1));
    QVERIFY(results[0].rowCount() > 0);

    // An empty load still gives the position.
    load.setPositionSql(QStringLiteral("SELECT MAX(ID) FROM USERS"));
    load.start({});
    QVERIFY(load.wait(60000));
    QVERIFY(load.takeResults().empty());
    // The first load was ordered by ID, so its last row holds the MAX(ID) that the position must
    // equal.
    QCOMPARE(load.position().toInt(), int(results[0].toInt(results[0].rowCount() - 1, 0)));
}

// wait() is called on the window thread, so it has to keep events going until the load ends or the
// time is up.
void TestBackgroundLoad::waitRunsTheEventLoop()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    db::Attachment att;
    att.open(tdb.fileName(), testLogin());
    makeBigTable(att, 100000);
    BackgroundLoad load(tdb.fileName(), testLogin());
    QSignalSpy finished(&load, &BackgroundLoad::finished);
    int ticks = 0;
    QTimer ping;
    connect(&ping, &QTimer::timeout, [&] { ++ticks; });
    ping.start(5);
    load.start({{kBigSql, {}, QStringLiteral("big")}, {kBigSql, {}, QStringLiteral("big")}});
    // A wait that runs out of time only stops waiting: the load goes on and a later wait() can
    // still succeed.
    QVERIFY(!load.wait(1)); // not ready after a millisecond
    QVERIFY(load.running());
    QVERIFY(load.wait(60000));
    QVERIFY(ticks > 0); // timers (and paints) went on while it waited
    QCOMPARE(finished.count(), 1);
    // With the load finished, even a wait of 0 ms gives true, and the rows are still there to be
    // taken.
    QVERIFY(load.wait(0)); // finished: at once
    QCOMPARE(load.takeResults().size(), size_t(2));
}

// At 0 ms the object goes away before the test has returned to the event loop; 150 ms gives the
// worker time to get into its requests.
void TestBackgroundLoad::destroyWhileLoading_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("while fetching") << 150;
}

// Destroys the object in the middle of twenty big requests. The destructor must stop the worker
// and join it, must not wait for the remaining requests and must not let a signal out afterwards.
void TestBackgroundLoad::destroyWhileLoading()
{
    QFETCH(int, afterMs);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    db::Attachment att;
    att.open(tdb.fileName(), testLogin());
    makeBigTable(att, 100000);
    // Held by pointer so that the test picks the moment of destruction, while the spy and the
    // counter live on.
    auto load = std::make_unique<BackgroundLoad>(tdb.fileName(), testLogin());
    std::atomic<int> requestsDone{0};
    load->setAfterRequestHook([&](int) { ++requestsDone; });
    QSignalSpy finished(load.get(), &BackgroundLoad::finished);
    std::vector<LoadRequest> big;
    for (int i = 0; i < 20; ++i)
        big.push_back({kBigSql, {}, QStringLiteral("big")});
    load->start(big);
    if (afterMs > 0)
        QTest::qWait(afterMs);
    load.reset(); // stops the worker and joins it
    QVERIFY2(requestsDone.load() < 20, "the destructor waited for the whole load");
    // Compared once, without a retry: the worker has been joined, so its attachment must be gone
    // when the destructor returns.
    QCOMPARE(otherAttachments(att), 0);
    // Runs the event loop for a moment, so that a signal still queued would reach the spy before
    // the count is checked.
    QTest::qWait(20);
    QCOMPARE(finished.count(), 0);
    // The database is in order afterwards.
    QCOMPARE(scalarDirect(att, QStringLiteral("SELECT COUNT(*) FROM BIG_ROWS")).toInt(), 100000);
}

QTEST_MAIN(TestBackgroundLoad)
#include "tst_backgroundload.moc"
