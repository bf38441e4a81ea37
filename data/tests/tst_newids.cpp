// New identifiers when several copies save at once: each table's generator,
// kept above the rows present, and the highest plus one where it is missing.
#include "data/newids.h"
#include "data/query.h"
#include "data/schemaupgrade.h"
#include "tests/testdb.h"

#include <QtTest>

Q_DECLARE_METATYPE(KeyColumn)

class TestNewIds : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newDatabaseHasEveryGenerator();
    void uncommittedIdOfAnotherCopyIsNotTaken_data();
    void uncommittedIdOfAnotherCopyIsNotTaken();
    void generatorJumpsPastRowsWithNumbersOfTheirOwn();
    void blocksOfTwoCopiesDoNotOverlap_data();
    void blocksOfTwoCopiesDoNotOverlap();
    void numbersUsersSeeStayHighestPlusOne();
    void withoutTheGeneratorTheHighestPlusOne();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestNewIds::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestNewIds::newDatabaseHasEveryGenerator()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    for (const QString &name : IdGenerators())
        QVERIFY2(m.zbozi->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME=?"), {name})
                         .toInt()
                     == 1,
                 qPrintable(name));
    m.main.RollbackWork();
}

void TestNewIds::uncommittedIdOfAnotherCopyIsNotTaken_data()
{
    QTest::addColumn<KeyColumn>("key");
    QTest::addColumn<QString>("table");
    QTest::newRow("customers") << KeyColumn::CustomerId << QStringLiteral("CUSTOMERS");
    QTest::newRow("goods") << KeyColumn::GoodId << QStringLiteral("GOODS");
    QTest::newRow("reservations") << KeyColumn::ReservationId << QStringLiteral("RESERVE");
    QTest::newRow("rentals") << KeyColumn::RentalId << QStringLiteral("RENT");
    QTest::newRow("rental goods") << KeyColumn::RentalItemId << QStringLiteral("RENT_GOOD");
    QTest::newRow("invoices") << KeyColumn::InvoiceId << QStringLiteral("INVOICE");
    QTest::newRow("users (one row there)") << KeyColumn::UserId << QStringLiteral("USERS");
    QTest::newRow("contract texts (starter rows)") << KeyColumn::ContractTextId << QStringLiteral("TEXT_CONTRACT");
}

// Copy A has inserted a row with its new identifier and not committed yet (the
// user is still in the save); copy B saves meanwhile. B gets another identifier
// and its insert goes through at once, without waiting for A's lock and without
// a refused attempt; both rows are kept.
void TestNewIds::uncommittedIdOfAnotherCopyIsNotTaken()
{
    QFETCH(KeyColumn, key);
    QFETCH(QString, table);
    TestModules a(m_db->dbPath());
    TestModules b(m_db->dbPath());
    QVERIFY(a.connected && b.connected);
    SqlExecutor &sa = a.zbozi->IBSQL1;
    SqlExecutor &sb = b.zbozi->IBSQL1;
    const int before = HighestValue(sa, key);
    const int countBefore = RowCount(sa, key);
    a.main.CommitWork();

    const int idA = NextId(sa, key);
    QVERIFY(idA > before);
    sa.exec(QStringLiteral("INSERT INTO %1 (ID) VALUES (?)").arg(table), {idA});

    const int idB = NextId(sb, key);
    QVERIFY(idB > before);
    QVERIFY(idB != idA);
    sb.exec(QStringLiteral("INSERT INTO %1 (ID) VALUES (?)").arg(table), {idB});
    b.main.CommitWork();
    a.main.CommitWork();

    QCOMPARE(RowCount(sa, key), countBefore + 2);
    QCOMPARE(sa.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID IN (?, ?)").arg(table), {idA, idB}).toInt(), 2);
    a.main.CommitWork();
}

// Rows saved with numbers of their own (an older version of the program, an
// import) above the generator: the next identifier is above them, and the ones
// after it follow on without a gap.
void TestNewIds::generatorJumpsPastRowsWithNumbersOfTheirOwn()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    SqlExecutor &sql = m.zbozi->IBSQL1;
    const int high = HighestValue(sql, KeyColumn::GoodId) + 500;
    sql.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (?, 'old copy')"), {high});
    m.main.CommitWork();
    QCOMPARE(NextId(sql, KeyColumn::GoodId), high + 1);
    QCOMPARE(NextId(sql, KeyColumn::GoodId), high + 2);
    // A number taken and given up (the save was rolled back, the row deleted)
    // is not given again: it may still be named somewhere.
    sql.exec(QStringLiteral("DELETE FROM GOODS WHERE ID=?"), {high});
    m.main.CommitWork();
    QCOMPARE(NextId(sql, KeyColumn::GoodId), high + 3);
    m.main.RollbackWork();
}

void TestNewIds::blocksOfTwoCopiesDoNotOverlap_data()
{
    QTest::addColumn<int>("aheadByRows");
    QTest::newRow("generator ahead of the rows") << 0;
    QTest::newRow("rows ahead of the generator") << 40;
}

// The goods of a rental take a block of identifiers at once. Two copies that
// take blocks while the other's rows are not committed get blocks of their own,
// also when the generator has to jump past rows first, and every row goes in.
void TestNewIds::blocksOfTwoCopiesDoNotOverlap()
{
    QFETCH(int, aheadByRows);
    TestModules a(m_db->dbPath());
    TestModules b(m_db->dbPath());
    QVERIFY(a.connected && b.connected);
    SqlExecutor &sa = a.vypujcka->IBSQL1;
    SqlExecutor &sb = b.vypujcka->IBSQL1;
    if (aheadByRows > 0) {
        sa.exec(QStringLiteral("INSERT INTO RENT_GOOD (ID) VALUES (?)"), {HighestValue(sa, KeyColumn::RentalItemId) + aheadByRows});
        a.main.CommitWork();
    }
    const int highest = HighestValue(sa, KeyColumn::RentalItemId);
    const int firstA = NextIds(sa, KeyColumn::RentalItemId, 5);
    for (int i = 0; i < 5; ++i)
        sa.exec(QStringLiteral("INSERT INTO RENT_GOOD (ID) VALUES (?)"), {firstA + i});
    const int firstB = NextIds(sb, KeyColumn::RentalItemId, 3);
    for (int i = 0; i < 3; ++i)
        sb.exec(QStringLiteral("INSERT INTO RENT_GOOD (ID) VALUES (?)"), {firstB + i});
    b.main.CommitWork();
    a.main.CommitWork();
    QVERIFY(firstA > highest && firstB > highest);
    QVERIFY(firstB >= firstA + 5 || firstA >= firstB + 3);
    QCOMPARE(sa.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT_GOOD WHERE ID > ?"), {highest}).toInt(), 8);
    a.main.CommitWork();
}

// Evidence and invoice numbers go on from the highest present, as the shop
// reads them: no generator, a number freed at the top is used again.
void TestNewIds::numbersUsersSeeStayHighestPlusOne()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    SqlExecutor &sql = m.faktura->IBSQL1;
    const int id = NextId(sql, KeyColumn::InvoiceId);
    sql.exec(QStringLiteral("INSERT INTO INVOICE (ID, CIS_FAKT) VALUES (?, 20260007)"), {id});
    sql.exec(QStringLiteral("INSERT INTO INVOICE (ID, CIS_FAKT) VALUES (?, 20260008)"), {id + 1000});
    QCOMPARE(NextId(sql, KeyColumn::InvoiceNumber), 20260009);
    QCOMPARE(NextId(sql, KeyColumn::InvoiceNumber), 20260009);
    sql.exec(QStringLiteral("DELETE FROM INVOICE WHERE CIS_FAKT=20260008"));
    QCOMPARE(NextId(sql, KeyColumn::InvoiceNumber), 20260008);
    m.main.RollbackWork();
}

// A database whose generator is missing (it could not be made) still saves:
// the highest plus one, the write goes on in the same transaction. The schema
// upgrade at the next connection makes the generator, which starts above the rows.
void TestNewIds::withoutTheGeneratorTheHighestPlusOne()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    {
        db::Attachment admin;
        db::LoginParams login;
        login.password = QStringLiteral("tulipwand");
        admin.open(m_db->fileName(), login);
        admin.executeImmediate(QStringLiteral("DROP GENERATOR G_RESERVE_ID"));
        admin.close();
    }
    SqlExecutor &sql = m.zbozi->IBSQL1;
    const int highest = HighestValue(sql, KeyColumn::ReservationId);
    const int id = NextId(sql, KeyColumn::ReservationId);
    QCOMPARE(id, highest + 1);
    sql.exec(QStringLiteral("INSERT INTO RESERVE (ID) VALUES (?)"), {id});
    QCOMPARE(NextId(sql, KeyColumn::ReservationId), id + 1);
    m.main.CommitWork();

    QString error;
    QVERIFY2(UpgradeSchema(m.main.IBDatabase1, &error), qPrintable(error));
    QCOMPARE(m.zbozi->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='G_RESERVE_ID'"))
                 .toInt(),
             1);
    QCOMPARE(NextId(sql, KeyColumn::ReservationId), id + 1);
    QCOMPARE(NextId(sql, KeyColumn::ReservationId), id + 2);
    m.main.RollbackWork();
}

QTEST_MAIN(TestNewIds)
#include "tst_newids.moc"
