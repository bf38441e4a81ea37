// The connection with its attempt counter, the shared transaction, identifier
// allocation and the retry of an insert whose identifier another copy took.
#include "data/newids.h"
#include "data/query.h"
#include "data/writeunit.h"
#include "tests/testdb.h"

#include <QScopeGuard>
#include <QtTest>

// Checks the data layer against one test database: connection attempts come first, then number
// allocation, open queries and bound parameters, and last the retrying write. Qt Test runs the
// slots in declaration order on that shared database, so a test that writes rolls back or deletes
// its rows and commits, and later tests count on finding the tables empty. Tests of the connection
// build a bare TDataModule_main, while the others open TestModules. Two TestModules in one
// function stand for two copies of the program, each with its own connection and transaction.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void missingDatabaseMakesNineAttemptsInAll();
    void databaseAppearingDuringRetriesConnects();
    void emptyPathMeansTheProgramFolder();
    void fullLockFolderDiskRefusesALocalDatabase();
    void highestValue_data();
    void highestValue();
    void freeNumber_data();
    void freeNumber();
    void newIdsSeeOtherCopiesAndDeletions();
    void commitBringsOpenQueriesUpToDate();
    void parametersKeepTextsIntact();
    void insertRetriedWhenAnotherCopyTookTheId();
    void secondRefusalWritesNothingAndTellsTheUser();
    void otherErrorsRollBackAndPropagate();

private:
    // Created once in initTestCase and kept until the test object goes, so rows committed by one
    // test function are seen by the next.
    std::unique_ptr<TestDatabase> m_db;
};

// A failed check here makes Qt Test skip the test functions, so they can use m_db without testing
// it.
void TestConnection::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

// One first attempt and eight retries make nine attempts; onRetry runs only before a retry, hence
// 8 calls against a counter of 9. The later calls take the counter to 10 and 11 without calling
// onRetry again.
void TestConnection::missingDatabaseMakesNineAttemptsInAll()
{
    TDataModule_main dm;
    dm.retryPauseMs = 1;
    QList<int> retries;
    dm.onRetry = [&](int attempt) { retries << attempt; };
    const QString nowhere = m_db->folder() + QStringLiteral("/missing/");
    QVERIFY(!dm.ConnectDatabase(nowhere));
    QCOMPARE(dm.attemptCounter, 9);
    QCOMPARE(retries.size(), 8);
    QVERIFY(!dm.connected());
    // The counter is never reset: a later call makes exactly one attempt.
    QVERIFY(!dm.ConnectDatabase(nowhere));
    QCOMPARE(dm.attemptCounter, 10);
    QCOMPARE(retries.size(), 8);
    // ... and succeeds when the database is there by then.
    QVERIFY(dm.ConnectDatabase(m_db->dbPath()));
    QCOMPARE(dm.attemptCounter, 11);
}

void TestConnection::databaseAppearingDuringRetriesConnects()
{
    TDataModule_main dm;
    dm.retryPauseMs = 1;
    const QString later = m_db->folder() + QStringLiteral("/later/");
    QDir().mkpath(later);
    // The retries use the path setting, which the user fixes meanwhile.
    QString setting = later;
    // The lambda returns the variable by reference capture, so the value is read anew at each
    // call. When onRetry gets 3 it changes the setting, and the next attempt, which brings the
    // counter to 4, opens the real database although ConnectDatabase was given the other folder.
    dm.pathSetting = [&] { return setting; };
    dm.onRetry = [&](int attempt) {
        if (attempt == 3)
            setting = m_db->dbPath();
    };
    QVERIFY(dm.ConnectDatabase(later));
    QCOMPARE(dm.attemptCounter, 4);
    QVERIFY(dm.connected());
}

// The file name is compared too, because a successful connection alone would not show which
// database was opened.
void TestConnection::emptyPathMeansTheProgramFolder()
{
    // KOLVEX_HOME is the test's program folder; its db/ holds the database.
    TDataModule_main dm;
    dm.retryPauseMs = 1;
    QVERIFY(dm.ConnectDatabase(QString()));
    QCOMPARE(dm.IBDatabase1.fileName(), m_db->fileName());
}

void TestConnection::fullLockFolderDiskRefusesALocalDatabase()
{
    // The engine maps its lock and monitor tables from the lock folder: on a
    // full disk it dies of SIGBUS. Below the margin a local database is not
    // opened, and the reason names the folder and the free space.
    const qint64 margin = db::LockFolderMinimumFree();
    // A failed QVERIFY or QCOMPARE returns from the function at once. The margin outlives the
    // function, so without this guard such a return would leave it raised and later tests could
    // not connect.
    const auto restore = qScopeGuard([margin] { db::LockFolderMinimumFree() = margin; });
    // 2 to the power of 60, about 1.15e18, is far above the free space of an ordinary disk, so the
    // refusal comes without filling one.
    db::LockFolderMinimumFree() = qint64(1) << 60;
    TDataModule_main dm;
    dm.retryPauseMs = 1;
    QVERIFY(!dm.ConnectDatabase(m_db->dbPath()));
    // This refusal is final at the first attempt, unlike a missing database, which is tried nine
    // times.
    QCOMPARE(dm.attemptCounter, 1);
    QVERIFY2(dm.lastError().contains(qEnvironmentVariable("FIREBIRD_LOCK")) && dm.lastError().contains(QStringLiteral("MB free")),
             qPrintable(dm.lastError()));
    db::LockFolderMinimumFree() = margin;
    QVERIFY(dm.ConnectDatabase(m_db->dbPath()));
}

void TestConnection::highestValue_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty table") << QList<int>{} << 0;
    // The result does not go below 0, even when the table holds only 0 and -3.
    QTest::newRow("only zero and negative") << QList<int>{0, -3} << 0;
    QTest::newRow("gaps") << QList<int>{1, 7, 3} << 7;
}

void TestConnection::highestValue()
{
    QFETCH(QList<int>, ids);
    QFETCH(int, expected);
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    // The write's own rows, not yet committed, count.
    for (int id : ids)
        m.zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO RESERVE (ID) VALUES (?)"), {id});
    QCOMPARE(HighestValue(m.zbozi->IBSQL1, KeyColumn::ReservationId), expected);
    // Only "greater" is asked, not "plus one": NextId can pass over numbers it has given before,
    // as newIdsSeeOtherCopiesAndDeletions shows.
    QVERIFY(NextId(m.zbozi->IBSQL1, KeyColumn::ReservationId) > expected);
    // The function runs once for each data row on the same database, so the reservations must go
    // before the next run.
    m.main.RollbackWork();
}

void TestConnection::freeNumber_data()
{
    QTest::addColumn<int>("wished");
    QTest::addColumn<int>("expected");
    // The table holds 1, 2 and 5. A wish of 0 returns 5 itself, a number already in use; only a
    // taken wish, such as 2, moves on to 5 + 1 = 6. The gap at 3 and the 9 above the highest are
    // returned as wished.
    QTest::newRow("no wish gives the highest") << 0 << 5;
    QTest::newRow("taken gives highest plus one") << 2 << 6;
    QTest::newRow("free is kept") << 3 << 3;
    QTest::newRow("beyond the highest is kept") << 9 << 9;
}

void TestConnection::freeNumber()
{
    QFETCH(int, wished);
    QFETCH(int, expected);
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    int id = 0;
    for (int evid : {1, 2, 5})
        m.vypujcka->IBSQL1.exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC) VALUES (?, ?, 1)"), {++id, evid});
    QCOMPARE(FreeNumber(m.vypujcka->IBSQL1, KeyColumn::EvidenceNumber, wished), expected);
    m.main.RollbackWork();
}

void TestConnection::commitBringsOpenQueriesUpToDate()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    Query *ids = m.zakaznik->IBCustomersAll;
    ids->open();
    // MaxFieldValue looks at the rows the open query holds, not at the table, and gives 0 when
    // there are none.
    QCOMPARE(MaxFieldValue(*ids, QStringLiteral("ID")), 0);
    m.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (1, 1, 'A')"));
    // An open query is not reloaded...
    QCOMPARE(MaxFieldValue(*ids, QStringLiteral("ID")), 0);
    // ...but a commit patches it with the rows it changed, so the next allocation sees the new row.
    m.main.CommitWork();
    QVERIFY(ids->isOpen());
    QCOMPARE(MaxFieldValue(*ids, QStringLiteral("ID")), 1);
    // The next test expects exactly one customer, so this row must be deleted and the deletion
    // committed.
    m.zakaznik->IBSQL1.exec(QStringLiteral("DELETE FROM CUSTOMERS"));
    m.main.CommitWork();
}

void TestConnection::newIdsSeeOtherCopiesAndDeletions()
{
    TestModules a(m_db->dbPath());
    TestModules b(m_db->dbPath());
    QVERIFY(a.connected && b.connected);
    SqlExecutor &sql = a.zakaznik->IBSQL1;
    QCOMPARE(NextId(sql, KeyColumn::CustomerId), 1);
    // Another copy saves two customers: the next identifier is read afresh.
    b.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (1, 1, 'B1')"));
    b.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (2, 1, 'B2')"));
    b.main.CommitWork();
    a.main.CommitWork();
    QCOMPARE(NextId(sql, KeyColumn::CustomerId), 3);
    // The highest one deleted (in this write, not yet committed): its number is
    // not given again, nor are the ones of a deleted table.
    sql.exec(QStringLiteral("DELETE FROM CUSTOMERS WHERE ID=2"));
    // The table now holds only 1, but 3 was already given, though never inserted, so 4 follows.
    // With the table empty the answer is 5, not 1.
    QCOMPARE(NextId(sql, KeyColumn::CustomerId), 4);
    sql.exec(QStringLiteral("DELETE FROM CUSTOMERS"));
    QCOMPARE(NextId(sql, KeyColumn::CustomerId), 5);
    a.main.CommitWork();
}

void TestConnection::parametersKeepTextsIntact()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    // The quotes, semicolon and double dash would end or change a statement if the text were
    // pasted into it. Bound to a ? it must come back character for character, accents included.
    const QString evil = QStringLiteral("O'Brien\"; DELETE FROM USERS; --  Žluťoučký kůň");
    m.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, VYDELANO, DENVYDANI_OP) VALUES (?, ?, ?, ?, ?)"),
                            {5, 1, evil, 1234.5, QDate(2006, 3, 1)});
    // Opened after the insert and before any commit: the query sees the row because it shares the
    // transaction with IBSQL1.
    m.zakaznik->IBCustomers->open();
    Query *q = m.zakaznik->IBCustomers;
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->asString(0, QStringLiteral("JMENO")), evil);
    QCOMPARE(q->asDouble(0, QStringLiteral("VYDELANO")), 1234.5);
    // A plain date comes back as a date and time at midnight.
    QCOMPARE(q->asDateTime(0, QStringLiteral("DENVYDANI_OP")), QDateTime(QDate(2006, 3, 1), QTime(0, 0)));
    QCOMPARE(q->asString(0, QStringLiteral("TYP")), QStringLiteral("Běžný zákazník"));
    QVERIFY(q->isNull(0, QStringLiteral("FIRMA")));
    // USERS still has its one row, so the DELETE inside the text was stored and not run.
    QCOMPARE(m.user->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(), 1);
    m.main.RollbackWork();
}

// If the first NextId gives n, the other copy commits n, the insert here is refused, and RunWrite
// runs the whole lambda again, which now gets n + 1. The identifier must therefore be taken inside
// the lambda; taken outside, the second run would repeat the refused number.
void TestConnection::insertRetriedWhenAnotherCopyTookTheId()
{
    ScriptedMessages msgs;
    TestModules a(m_db->dbPath());
    TestModules b(m_db->dbPath());
    QVERIFY(a.connected && b.connected);
    int attempts = 0;
    const bool ok = RunWrite(a.main, [&] {
        ++attempts;
        const int id = NextId(a.zbozi->IBSQL1, KeyColumn::GoodId);
        if (attempts == 1) {
            // Meanwhile the other copy saves a good with the same new ID.
            b.zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (?, 'from B')"), {id});
            // Committed before the insert below, so that insert meets a finished row and not one
            // still pending in another transaction.
            b.main.CommitWork();
        }
        a.zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (?, 'from A')"), {id});
        a.zbozi->IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET TEXT = ? WHERE ID = 1"), {QStringLiteral("A wrote %1").arg(attempts)});
    });
    QVERIFY(ok);
    QCOMPARE(attempts, 2);
    QVERIFY(msgs.all().isEmpty());
    const db::RowSet r = a.zbozi->IBSQL1.select(QStringLiteral("SELECT ID, NAZEV FROM GOODS ORDER BY ID"));
    QCOMPARE(r.rowCount(), 2);
    QCOMPARE(r.toString(0, 1), QStringLiteral("from B"));
    QCOMPARE(r.toString(1, 1), QStringLiteral("from A"));
    QCOMPARE(r.toInt(1, 0), r.toInt(0, 0) + 1);
    QCOMPARE(a.zbozi->IBSQL1.scalar(QStringLiteral("SELECT TEXT FROM KOLVEX")).toString(), QStringLiteral("A wrote 2"));
    a.zbozi->IBSQL1.exec(QStringLiteral("DELETE FROM GOODS"));
    a.main.CommitWork();
}

// Here the other copy takes the identifier in every run, so the attempts run out. RunWrite then
// returns false and shows one message for the whole write, not one for each attempt.
void TestConnection::secondRefusalWritesNothingAndTellsTheUser()
{
    ScriptedMessages msgs;
    TestModules a(m_db->dbPath());
    TestModules b(m_db->dbPath());
    QVERIFY(a.connected && b.connected);
    int attempts = 0;
    const bool ok = RunWrite(a.main, [&] {
        ++attempts;
        // Written ahead of the refused insert on purpose: if a refused attempt were not rolled
        // back whole, 'half' would still be in KOLVEX at the end.
        a.zbozi->IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET TEXT = 'half' WHERE ID = 1"));
        const int id = NextId(a.zbozi->IBSQL1, KeyColumn::GoodId);
        b.zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (?, 'from B')"), {id});
        b.main.CommitWork();
        a.zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (?, 'from A')"), {id});
    });
    QVERIFY(!ok);
    QCOMPARE(attempts, kRunWriteAttempts);
    QCOMPARE(msgs.errors.size(), 1);
    QCOMPARE(msgs.errors.first(), DuplicateIdMessage());
    QCOMPARE(a.zbozi->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM GOODS WHERE NAZEV = 'from A'")).toInt(), 0);
    QVERIFY(a.zbozi->IBSQL1.scalar(QStringLiteral("SELECT TEXT FROM KOLVEX")).toString() != QStringLiteral("half"));
    // Removes the goods the other copy committed, one for each attempt; the next test counts on an
    // empty GOODS.
    a.zbozi->IBSQL1.exec(QStringLiteral("DELETE FROM GOODS"));
    a.main.CommitWork();
}

// An unknown table is no duplicate identifier, so the DbError leaves RunWrite instead of becoming
// a false result. The first insert succeeds before the error, and the count of 0 shows that it was
// rolled back with the rest.
void TestConnection::otherErrorsRollBackAndPropagate()
{
    TestModules a(m_db->dbPath());
    QVERIFY(a.connected);
    QVERIFY_THROWS_EXCEPTION(db::DbError, RunWrite(a.main, [&] {
        a.zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (1, 'kept?')"));
        a.zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO NO_SUCH_TABLE (ID) VALUES (1)"));
    }));
    QCOMPARE(a.zbozi->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM GOODS")).toInt(), 0);
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
