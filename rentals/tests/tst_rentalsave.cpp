// The rental save against a real database: the running figures of goods and
// customers through lending and return (written relative to what the database
// holds), the edit of a lent rental, a typed-in customer's return, the earnings
// shared among the goods, two workstations lending at the same moment, and the
// indexes of RENT no statement needs dropped from older databases.
#include "base/settings.h"
#include "data/schemaupgrade.h"
#include "rentals/rentalsave.h"
#include "rentals/tests/rentalrows.h"
#include "tests/testdb.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace rentrows;

// The tests save rentals through SaveNewRental and SaveExistingRental, then read the tables back
// with plain SQL, so what they compare is what the database holds. rental() builds the input of a
// first save. slotsOf() reads back the item identifiers the database gave, which a second save of
// the same rental has to carry. A second workstation is another TestModules on the same database
// file, with its own connection, sometimes driven from a thread. m_m is the workstation under
// test, and some tests close and reopen it because the upgrade of indexes happens on connecting.
class TestRentalSave : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each test function, and again for each row of a
    // _data slot, so no test sees another's rentals.
    void init();
    void cleanup();
    void figuresThroughLendingAndReturn();
    void figuresAreRelativeToTheDatabase();
    void editOfALentRentalMovesThePeriod();
    void returnOfATypedInCustomer();
    void editOfAReturnedRentalMovesTheTakings();
    void numberTakenInsideTheSave();
    void olderDatabaseWithRepeatedNumbers();
    void returnedRentalCannotBeReturnedTwice();
    void twoWorkstations_data();
    void twoWorkstations();
    void goodLockedByAnotherWorkstation_data();
    void goodLockedByAnotherWorkstation();
    void itemIdTakenByAnotherWorkstation();
    void unusedRentIndexesAreDropped_data();
    void unusedRentIndexesAreDropped();

private:
    // The three modules come from one TestModules, so the save runs on that workstation's
    // connection. Passing another TestModules makes the same save act as the other workstation.
    RentalModules modules(TestModules &m) { return {*m.vypujcka, *m.zbozi, *m.zakaznik}; }
    RentalValues rental(int customer, const QList<int> &goods, double total = 1000);
    QList<RentalSlot> slotsOf(int rentId);

    // Declared in the order they depend on each other: members are destroyed in reverse, so the
    // connection closes before the database it uses.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
};

void TestRentalSave::init()
{
    // Settings is global, so it is reset here to keep one test's changes from reaching the next.
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.User.Id = 1;
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    addCustomer(sql, 1, QStringLiteral("Jan Novák"));
    // Goods 1 and 2 start with a count of 3 and takings of 500, so a save that overwrites the
    // figures instead of adding to them shows up. Good 3 is given neither, and its first price is
    // 0.
    addGood(sql, 1, QStringLiteral("Vrtačka"), QStringLiteral("V1"), 300, 500, 0, 0, 3, 500);
    addGood(sql, 2, QStringLiteral("Bruska"), QStringLiteral("B1"), 100, 300, 0, 0, 3, 500);
    addGood(sql, 3, QStringLiteral("Pila"), QStringLiteral("P1"), 0, 200);
    // Committed, because the other connections the tests open could not see uncommitted rows.
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
}

// Takes down in the reverse order of init(): the modules must disconnect before their database
// goes.
void TestRentalSave::cleanup()
{
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
}

// Slots are numbered from 1 in the order of the list, so {2, 1} puts good 2 in slot 1 and good 1
// in slot 2. Customer 0 stands for a typed-in one, who has no row in CUSTOMERS. Tests that store
// more than one rental must change evidCislo, which is 1 here.
RentalValues TestRentalSave::rental(int customer, const QList<int> &goods, double total)
{
    RentalValues v;
    v.evidCislo = 1;
    v.start = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
    v.end = QDateTime(QDate(2024, 6, 3), QTime(12, 30));
    v.total = total;
    v.customerId = customer;
    v.user = 1;
    if (customer == 0)
        v.typed.insert(QStringLiteral("ZAK_JMENO"), QStringLiteral("Karel Ručně"));
    int slot = 0;
    for (int g : goods) {
        RentalSlot s;
        s.slot = ++slot;
        s.goodId = g;
        // The same first prices as init() gives the goods. They set the shares of the takings: 300
        // and 100 split a total of 1000 into 750 and 250.
        s.cena1 = g == 1 ? 300 : (g == 2 ? 100 : 0);
        s.zaloha = 100;
        v.goods << s;
    }
    return v;
}

// Rebuilds the goods of a stored rental for a second save. Only the slot, the two identifiers and
// the first price are filled in; the other fields, such as zaloha and poznamka, keep their
// defaults.
QList<RentalSlot> TestRentalSave::slotsOf(int rentId)
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    const db::RowSet rent = sql.select(QStringLiteral("SELECT * FROM RENT WHERE ID=?"), {rentId});
    QList<RentalSlot> out;
    for (int k = 1; k <= 15; ++k) {
        // ID_ZBOZI1 to ID_ZBOZI15 of RENT hold identifiers of RENT_GOOD rows, not of goods. The
        // good itself is found one step further, in ID_ZBOZI of that row.
        const int rg = int(rent.toInt(0, rent.indexOf(QStringLiteral("ID_ZBOZI%1").arg(k))));
        if (rg <= 0)
            continue;
        const db::RowSet r = sql.select(QStringLiteral("SELECT ID_ZBOZI, CENA1 FROM RENT_GOOD WHERE ID=?"), {rg});
        RentalSlot s;
        s.slot = k;
        s.rentGoodId = rg;
        s.goodId = int(r.toInt(0, 0));
        s.cena1 = int(r.toInt(0, 1));
        out << s;
    }
    return out;
}

void TestRentalSave::figuresThroughLendingAndReturn()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // A customer who has not rented yet reads as -1 in the first figure. The first lending must
    // take it to 1, where a plain addition would give 0.
    QCOMPARE(customer(sql, 1), (CustomerFigures{-1, 0, 0}));
    RentalValues v = rental(1, {1, 2}, 800);
    // 15 characters and 497 more make 512, which is over 1000 bytes in UTF-8. The note must come
    // back whole, so a limit counted in bytes would fail here.
    const QString note = QStringLiteral("Žluťoučký kůň, ") + QString(497, u'ř');
    v.goods[1].poznamka = note;
    const SaveResult made = SaveNewRental(modules(*m_m), v);
    QCOMPARE(made.status, SaveResult::Saved);
    QCOMPARE(slotsOf(made.rentId).size(), 2);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT POZNAMKA FROM RENT_GOOD WHERE ID=?"), {slotsOf(made.rentId)[1].rentGoodId}).toString(),
             note);
    // Lent: one rental out; money and the count come at the return.
    QCOMPARE(customer(sql, 1), (CustomerFigures{1, 0, 0}));
    for (int g : {1, 2}) {
        const GoodFigures f = good(sql, g);
        QCOMPARE(f.pujceni, 1);
        QCOMPARE(f.od, v.start);
        QCOMPARE(f.to, v.end);
        // The count and the takings still have their starting values, as lending moves neither.
        QCOMPARE(f.pocet, 3);
        QCOMPARE(f.vydelano, 500.0);
    }

    v.goods = slotsOf(made.rentId);
    QCOMPARE(v.goods.size(), 2);
    // The two flags give the lent state before and after the save: true, false is a return; true,
    // true edits a rental that stays lent; false, false edits one already returned.
    const SaveResult back = SaveExistingRental(modules(*m_m), made.rentId, v, true, false);
    QCOMPARE(back.status, SaveResult::Saved);
    QCOMPARE(customer(sql, 1), (CustomerFigures{0, 1, 800}));
    // 800 shared by the first prices 300 : 100.
    const GoodFigures g1 = good(sql, 1), g2 = good(sql, 2);
    QCOMPARE(g1.pujceni, 0);
    // The return must clear the period too, not just the lent mark, or the good would still show
    // the dates of a finished rental.
    QVERIFY(!g1.od.isValid() && !g1.to.isValid());
    QCOMPARE(g1.pocet, 4);
    QCOMPARE(g1.vydelano, 500.0 + 600);
    QCOMPARE(g2.pocet, 4);
    QCOMPARE(g2.vydelano, 500.0 + 200);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT STAV_PUJC FROM RENT WHERE ID=?"), {made.rentId}).toInt(), 0);
}

void TestRentalSave::figuresAreRelativeToTheDatabase()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    RentalValues v = rental(1, {1});
    const SaveResult made = SaveNewRental(modules(*m_m), v);
    QCOMPARE(made.status, SaveResult::Saved);
    // Another workstation returns a different rental of the customer and good meanwhile.
    TestModules other(m_db->dbPath());
    QVERIFY(other.connected);
    // These changes are made after the rental was stored and before it is returned, so figures
    // remembered from the lending are out of date by then.
    other.zbozi->IBSQL1.exec(QStringLiteral("UPDATE GOODS SET POCET_PUJC=POCET_PUJC+5, VYDELANO=VYDELANO+50 WHERE ID=1"));
    other.zbozi->IBSQL1.exec(
        QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=AKT_PUJC+1, POCET_PRONAJMU=7, VYDELANO=70 WHERE ID=1"));
    // The commit makes the changes visible and releases both rows, which the return below has to
    // update.
    other.main.CommitWork();

    v.goods = slotsOf(made.rentId);
    QCOMPARE(SaveExistingRental(modules(*m_m), made.rentId, v, true, false).status, SaveResult::Saved);
    // Each sum is the database's value plus this rental's part. For the customer, the rentals out
    // go 1 + 1 - 1 = 1, the count 7 + 1 = 8 and the money 70 + 1000 = 1070.
    QCOMPARE(good(sql, 1).pocet, 3 + 5 + 1);
    QCOMPARE(good(sql, 1).vydelano, 500.0 + 50 + 1000);
    QCOMPARE(customer(sql, 1), (CustomerFigures{1, 8, 1070}));
}

void TestRentalSave::editOfALentRentalMovesThePeriod()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    RentalValues v = rental(1, {1, 3});
    const SaveResult made = SaveNewRental(modules(*m_m), v);
    QCOMPARE(made.status, SaveResult::Saved);
    v.goods = slotsOf(made.rentId);
    v.end = v.end.addDays(4);
    // Index 1 is slot 2, which holds good 3. The new price and note must land in that item's row.
    v.goods[1].cena1 = 77;
    v.goods[1].poznamka = QStringLiteral("poškrábaná");
    QCOMPARE(SaveExistingRental(modules(*m_m), made.rentId, v, true, true).status, SaveResult::Saved);
    for (int g : {1, 3}) {
        QCOMPARE(good(sql, g).to, QDateTime(QDate(2024, 6, 7), QTime(12, 30)));
        QCOMPARE(good(sql, g).pujceni, 1);
    }
    // An edit is not another lending: the customer still has one rental out, and no money or count
    // is added.
    QCOMPARE(customer(sql, 1), (CustomerFigures{1, 0, 0}));
    const db::RowSet rg = sql.select(QStringLiteral("SELECT CENA1, POZNAMKA FROM RENT_GOOD WHERE ID=?"), {v.goods[1].rentGoodId});
    QCOMPARE(rg.toInt(0, 0), 77);
    QCOMPARE(rg.toString(0, 1), QStringLiteral("poškrábaná"));
    QCOMPARE(sql.scalar(QStringLiteral("SELECT PUJC_DO FROM RENT WHERE ID=?"), {made.rentId}).toDateTime(), v.end);
}

void TestRentalSave::returnOfATypedInCustomer()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    RentalValues v = rental(0, {2});
    const SaveResult made = SaveNewRental(modules(*m_m), v);
    QCOMPARE(made.status, SaveResult::Saved);
    // Customer 1 stands by as a control: a rental without a customer row must leave the figures of
    // CUSTOMERS alone, both here and after the return.
    QCOMPARE(customer(sql, 1), (CustomerFigures{-1, 0, 0}));
    QCOMPARE(sql.scalar(QStringLiteral("SELECT ZAK_JMENO FROM RENT WHERE ID=?"), {made.rentId}).toString(),
             QStringLiteral("Karel Ručně"));
    v.goods = slotsOf(made.rentId);
    QCOMPARE(SaveExistingRental(modules(*m_m), made.rentId, v, true, false).status, SaveResult::Saved);
    QCOMPARE(good(sql, 2).pocet, 4);
    // The only good takes the whole total: 500 + 1000.
    QCOMPARE(good(sql, 2).vydelano, 1500.0);
    QCOMPARE(customer(sql, 1), (CustomerFigures{-1, 0, 0}));
    QCOMPARE(sql.scalar(QStringLiteral("SELECT ID_ZAK FROM RENT WHERE ID=?"), {made.rentId}).toInt(), 0);
}

void TestRentalSave::editOfAReturnedRentalMovesTheTakings()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // Goods 1 and 2 (first prices 300 and 100, 500 earned each) returned at 1000:
    // shares 750 and 250.
    RentalValues v = rental(1, {1, 2}, 1000);
    const SaveResult made = SaveNewRental(modules(*m_m), v);
    v.goods = slotsOf(made.rentId);
    QCOMPARE(SaveExistingRental(modules(*m_m), made.rentId, v, true, false).status, SaveResult::Saved);
    QCOMPARE(good(sql, 1).vydelano, 1250.0);
    QCOMPARE(good(sql, 2).vydelano, 750.0);
    QCOMPARE(customer(sql, 1), (CustomerFigures{0, 1, 1000}));

    // The price corrected afterwards: the takings follow, shared as at the return.
    v.total = 1400;
    QCOMPARE(SaveExistingRental(modules(*m_m), made.rentId, v, false, false).status, SaveResult::Saved);
    // 1400 split 300 : 100 gives 1050 and 350. These replace the earlier 750 and 250; adding them
    // on top would give 2300 and 1100.
    QCOMPARE(good(sql, 1).vydelano, 500.0 + 1050);
    QCOMPARE(good(sql, 2).vydelano, 500.0 + 350);
    QCOMPARE(customer(sql, 1), (CustomerFigures{0, 1, 1400}));
    // The count stays at 3 + 1, as a corrected price is not a second return.
    QCOMPARE(good(sql, 1).pocet, 4);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT CENA_CELK FROM RENT WHERE ID=?"), {made.rentId}).toDouble(), 1400.0);

    // Saved again unchanged: nothing moves.
    QCOMPARE(SaveExistingRental(modules(*m_m), made.rentId, v, false, false).status, SaveResult::Saved);
    QCOMPARE(good(sql, 1).vydelano, 1550.0);
    QCOMPARE(customer(sql, 1).vydelano, 1400.0);

    // A new first price moves the shares; down to nothing leaves the base.
    v.goods[1].cena1 = 300;
    v.total = 0;
    QCOMPARE(SaveExistingRental(modules(*m_m), made.rentId, v, false, false).status, SaveResult::Saved);
    // The old shares must come off by the prices they were shared by, 300 : 100, which removes
    // 1050 and 350. Using the new equal prices would take 700 from each and leave 850 and 150
    // instead of 500.
    QCOMPARE(good(sql, 1).vydelano, 500.0);
    QCOMPARE(good(sql, 2).vydelano, 500.0);
    QCOMPARE(customer(sql, 1).vydelano, 0.0);
}

void TestRentalSave::numberTakenInsideTheSave()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // Another workstation stores number 7 after this one proposed it.
    {
        // The inner block closes the other workstation's connection before this one saves, so here
        // the number is already committed and no save has to wait.
        TestModules other(m_db->dbPath());
        QVERIFY(other.connected);
        RentalValues o = rental(1, {3});
        o.evidCislo = 7;
        QCOMPARE(SaveNewRental(modules(other), o).status, SaveResult::Saved);
    }
    RentalValues v = rental(1, {1, 2});
    v.evidCislo = 7;
    const SaveResult r = SaveNewRental(modules(*m_m), v);
    QCOMPARE(r.status, SaveResult::NumberTaken);
    // One above the number 7 already stored, so the caller can offer it at once.
    QCOMPARE(r.nextNumber, 8);
    // The refused save must leave nothing behind. The one rental, its one item and the customer's
    // one rental out all belong to the other workstation.
    QCOMPARE(count(sql, QStringLiteral("RENT")), 1);
    QCOMPARE(count(sql, QStringLiteral("RENT_GOOD")), 1);
    QCOMPARE(good(sql, 1).pujceni, 0);
    QCOMPARE(customer(sql, 1).akt, 1);

    // The database itself refuses a second rental with one number.
    QVERIFY_THROWS_EXCEPTION(db::DbError, sql.exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC) VALUES (99, 7, 0)")));
    // Ends the transaction of the refused INSERT, so the next save starts from a new one.
    m_m->main.RollbackWork();

    v.evidCislo = 8;
    const SaveResult mine = SaveNewRental(modules(*m_m), v);
    QCOMPARE(mine.status, SaveResult::Saved);
    // An edit may keep its own number, not take another rental's.
    v.goods = slotsOf(mine.rentId);
    // keptNumber is the number the rental had when it was opened. Moving to 7 is refused because
    // another rental has it, staying at 8 is allowed, and so is jumping to the free number 20.
    v.keptNumber = 8;
    v.evidCislo = 7;
    QCOMPARE(SaveExistingRental(modules(*m_m), mine.rentId, v, true, true).status, SaveResult::NumberTaken);
    v.evidCislo = 8;
    QCOMPARE(SaveExistingRental(modules(*m_m), mine.rentId, v, true, true).status, SaveResult::Saved);
    v.evidCislo = 20;
    QCOMPARE(SaveExistingRental(modules(*m_m), mine.rentId, v, true, true).status, SaveResult::Saved);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT EVID_CISLO FROM RENT WHERE ID=?"), {mine.rentId}).toInt(), 20);
}

void TestRentalSave::olderDatabaseWithRepeatedNumbers()
{
    // A database of an older version, where two workstations once stored number 7 twice.
    db::Attachment &att = m_m->main.IBDatabase1;
    // The open transaction is ended before the index is dropped, as a transaction still using RENT
    // can stand in the way.
    m_m->main.CommitWork();
    att.executeImmediate(QStringLiteral("DROP INDEX UX_RENT_EVID_CISLO"));
    // The older, non-unique index takes the place of the unique one, which would refuse the second
    // row with number 7.
    att.executeImmediate(QStringLiteral("CREATE DESCENDING INDEX IX_RENT_EVID_DESC ON RENT (EVID_CISLO)"));
    SqlExecutor &sql0 = m_m->vypujcka->IBSQL1;
    for (int id : {1, 2})
        sql0.exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, ID_ZAK) VALUES (?, 7, 0, 0)"), {id});
    m_m->main.CommitWork();
    m_m.reset();
    // The log is removed while nothing is connected, so what is read from it later was written by
    // the next connection.
    QFile::remove(m_db->folder() + QStringLiteral("/bug.log"));

    // Lists only the indexes with EVID in their name, joined into one string, so a single
    // comparison shows both which one exists and that there is no other. TRIM removes the padding
    // Firebird gives system names.
    auto indexes = [](SqlExecutor &sql) {
        QStringList names;
        const db::RowSet r = sql.select(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                                       "WHERE RDB$RELATION_NAME='RENT' ORDER BY 1"));
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.toString(i, 0).contains(QLatin1String("EVID")))
                names << r.toString(i, 0);
        return names.join(u',');
    };
    // It opens and works; bug.log names the repeated number.
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // The unique index cannot be built over the repeated 7, so connecting has to leave the old one
    // in place and go on.
    QCOMPARE(indexes(sql), QStringLiteral("IX_RENT_EVID_DESC"));
    QFile log(m_db->folder() + QStringLiteral("/bug.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    QVERIFY2(logged.contains(QStringLiteral("Evidence numbers held by more than one rental: 7 (2x)")), qPrintable(logged));
    log.close();
    RentalValues v = rental(1, {1});
    v.evidCislo = 7;
    // Without the unique index, the refusal has to come from the save's own check of the number.
    QCOMPARE(SaveNewRental(modules(*m_m), v).status, SaveResult::NumberTaken);
    v.evidCislo = 8;
    const SaveResult made = SaveNewRental(modules(*m_m), v);
    QCOMPARE(made.status, SaveResult::Saved);
    // A rental of the repeated number keeps it when edited.
    RentalValues old = rental(0, {});
    // Rental 2 shares its number with rental 1, yet the save must pass: a number equal to
    // keptNumber is not treated as newly taken.
    old.keptNumber = old.evidCislo = 7;
    QCOMPARE(SaveExistingRental(modules(*m_m), 2, old, false, false).status, SaveResult::Saved);

    // Renumbered, the next connection guards the numbers.
    sql.exec(QStringLiteral("UPDATE RENT SET EVID_CISLO=9 WHERE ID=2"));
    m_m->main.CommitWork();
    m_m.reset();
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    QCOMPARE(indexes(m_m->vypujcka->IBSQL1), QStringLiteral("UX_RENT_EVID_CISLO"));
}

void TestRentalSave::returnedRentalCannotBeReturnedTwice()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    RentalValues v = rental(1, {1});
    const SaveResult made = SaveNewRental(modules(*m_m), v);
    v.goods = slotsOf(made.rentId);
    // Two workstations opened the lent rental; both press "Vrátit".
    QCOMPARE(SaveExistingRental(modules(*m_m), made.rentId, v, true, false).status, SaveResult::Saved);
    // v still describes the rental as lent, like an editor left open. The save must go by the
    // state in the database, answer Changed and add nothing, so the good's count is 3 + 1 and the
    // customer is charged once.
    QCOMPARE(SaveExistingRental(modules(*m_m), made.rentId, v, true, false).status, SaveResult::Changed);
    QCOMPARE(customer(sql, 1), (CustomerFigures{0, 1, 1000}));
    QCOMPARE(good(sql, 1).pocet, 4);
}

void TestRentalSave::twoWorkstations_data()
{
    QTest::addColumn<int>("goodA");
    QTest::addColumn<int>("goodB");
    // How many of the two rentals must end up stored.
    QTest::addColumn<int>("stored");
    QTest::newRow("the same good: one wins") << 1 << 1 << 1;
    QTest::newRow("different goods: both stored") << 1 << 2 << 2;
}

void TestRentalSave::twoWorkstations()
{
    QFETCH(int, goodA);
    QFETCH(int, goodB);
    QFETCH(int, stored);
    // Both workstations saw the goods free when they opened their editors.
    const QString path = m_db->dbPath();
    // Holds each thread until both have connected and built their rental, so that the two saves
    // start as close together as possible.
    std::atomic<int> ready{0};
    // Each thread writes only its own element, and the results are read after both joins, so no
    // lock is needed.
    SaveResult results[2];
    auto workstation = [&](int which, int goodId) {
        TestModules m(path);
        if (!m.connected)
            return;
        RentalValues v = rental(1, {goodId});
        // Numbers 10 and 11 differ, so a refusal can only be about the good and not about the
        // number.
        v.evidCislo = 10 + which;
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        results[which] = SaveNewRental(modules(m), v);
    };
    std::thread a(workstation, 0, goodA);
    std::thread b(workstation, 1, goodB);
    a.join();
    b.join();

    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // Starts a new transaction for the reads below, so they see what both threads committed.
    m_m->main.CommitWork();
    int saved = 0;
    for (const SaveResult &r : results) {
        if (r.status == SaveResult::Saved) {
            ++saved;
        } else {
            // The loser must be told why: one event, for slot 1, saying the good is already
            // rented. An error from the database or a silent failure would not pass.
            QCOMPARE(r.status, SaveResult::Refused);
            QCOMPARE(r.events.size(), 1);
            QCOMPARE(r.events[0].kind, SaveEvent::Rented);
            QCOMPARE(r.events[0].slot, 1);
        }
    }
    QCOMPARE(saved, stored);
    QCOMPARE(count(sql, QStringLiteral("RENT")), stored);
    QCOMPARE(count(sql, QStringLiteral("RENT_GOOD")), stored);
    // Both rentals are for customer 1, so even with different goods the two saves update the same
    // CUSTOMERS row. Ending at 2 shows that neither lost the other's addition.
    QCOMPARE(customer(sql, 1).akt, stored);
}

void TestRentalSave::goodLockedByAnotherWorkstation_data()
{
    QTest::addColumn<bool>("otherCommits");
    // The status travels as an int, so SaveResult's enumeration need not be made known to Qt's
    // type system.
    QTest::addColumn<int>("status");
    QTest::newRow("the other lends it") << true << int(SaveResult::Refused);
    QTest::newRow("the other gives up") << false << int(SaveResult::Saved);
}

void TestRentalSave::goodLockedByAnotherWorkstation()
{
    QFETCH(bool, otherCommits);
    QFETCH(int, status);
    // Another workstation is in the middle of lending good 1 when this one saves.
    TestModules other(m_db->dbPath());
    QVERIFY(other.connected);
    // Left uncommitted, this update keeps the row of good 1 locked, and the save below runs into
    // it.
    other.zbozi->IBSQL1.exec(QStringLiteral("UPDATE GOODS SET PUJCENI=1 WHERE ID=1"));
    // Ends the other transaction from a second thread, because this one is held up inside the
    // save. The main thread leaves `other` alone until the join.
    std::thread finish([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (otherCommits)
            other.main.CommitWork();
        else
            other.main.RollbackWork();
    });
    // Good 1 is in slot 2 on purpose: the event must name the slot, not the good's identifier.
    // Good 2 is free, so a refusal also has to undo whatever was done for it.
    const SaveResult r = SaveNewRental(modules(*m_m), rental(1, {2, 1}));
    finish.join();
    QCOMPARE(int(r.status), status);
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    if (otherCommits) {
        QCOMPARE(r.events.size(), 1);
        QCOMPARE(r.events[0].slot, 2);
        QCOMPARE(good(sql, 2).pujceni, 0);
        QCOMPARE(count(sql, QStringLiteral("RENT")), 0);
    } else {
        // After the rollback the good is free again, so the waiting save must carry on and store
        // both items instead of giving up.
        QCOMPARE(good(sql, 1).pujceni, 1);
        QCOMPARE(count(sql, QStringLiteral("RENT_GOOD")), 2);
    }
}

void TestRentalSave::itemIdTakenByAnotherWorkstation()
{
    // Another workstation is storing a rental item under the identifier this
    // save takes next; it commits while this save waits for that key.
    TestModules other(m_db->dbPath());
    QVERIFY(other.connected);
    // RENT_GOOD is empty in a new database, so 1 is the identifier the save would take first. The
    // uncommitted row already holds that key.
    other.vypujcka->IBSQL1.exec(QStringLiteral("INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1) VALUES (1, 3, 0)"));
    std::thread finish([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.main.CommitWork();
    });
    RentalValues v = rental(1, {1, 2});
    v.goods[1].poznamka = QStringLiteral("bez kabelu");
    const SaveResult r = SaveNewRental(modules(*m_m), v);
    finish.join();
    QCOMPARE(r.status, SaveResult::Saved);
    const QList<RentalSlot> stored = slotsOf(r.rentId);
    QCOMPARE(stored.size(), 2);
    // Items under identifiers of their own, above the other workstation's.
    QVERIFY(stored[0].rentGoodId > 1);
    QCOMPARE(stored[0].goodId, 1);
    QCOMPARE(stored[1].rentGoodId, stored[0].rentGoodId + 1);
    QCOMPARE(stored[1].goodId, 2);
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // The note must follow its item to the new identifier.
    QCOMPARE(sql.scalar(QStringLiteral("SELECT POZNAMKA FROM RENT_GOOD WHERE ID=?"), {stored[1].rentGoodId}).toString(),
             QStringLiteral("bez kabelu"));
    // Two items of this rental and the one stored by the other workstation.
    QCOMPARE(count(sql, QStringLiteral("RENT_GOOD")), 3);
    QCOMPARE(good(sql, 1).pujceni, 1);
    QCOMPARE(good(sql, 2).pujceni, 1);
    QCOMPARE(customer(sql, 1).akt, 1);
}

void TestRentalSave::unusedRentIndexesAreDropped_data()
{
    QTest::addColumn<bool>("otherCopyUsesThem");
    QTest::newRow("no other copy") << false;
    QTest::newRow("another copy has a statement on them") << true;
}

void TestRentalSave::unusedRentIndexesAreDropped()
{
    QFETCH(bool, otherCopyUsesThem);
    // A database of an older version: two more indexes on RENT.
    auto indexes = [](SqlExecutor &sql) {
        QStringList names;
        const db::RowSet r = sql.select(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME='RENT' "
                                                       "AND RDB$INDEX_NAME STARTING WITH 'IX_' ORDER BY 1"));
        for (int i = 0; i < r.rowCount(); ++i)
            names << r.toString(i, 0);
        return names;
    };
    // In alphabetical order, to match the ORDER BY of the query. The unique index on the number is
    // left out, as its name starts with UX_.
    const QStringList kept{QStringLiteral("IX_RENT_DO"), QStringLiteral("IX_RENT_ID_DESC"), QStringLiteral("IX_RENT_OD"),
                           QStringLiteral("IX_RENT_STAV"), QStringLiteral("IX_RENT_ZAK")};
    QCOMPARE(indexes(m_m->vypujcka->IBSQL1), kept);
    m_m->main.CommitWork();
    db::Attachment &att = m_m->main.IBDatabase1;
    att.executeImmediate(QStringLiteral("CREATE INDEX IX_RENT_EVID ON RENT (EVID_CISLO)"));
    att.executeImmediate(QStringLiteral("CREATE INDEX IX_RENT_ZBOZI1 ON RENT (ID_ZBOZI1)"));
    QCOMPARE(indexes(m_m->vypujcka->IBSQL1).size(), kept.size() + 2);
    m_m.reset();

    // A copy still running the older version, with statements on them.
    std::unique_ptr<TestModules> old;
    // Declared after `old`, so that if a check fails and the test returns early, the statements
    // are destroyed before the connection they run on.
    std::unique_ptr<db::Statement> byNumber, bySlot;
    if (otherCopyUsesThem) {
        old = std::make_unique<TestModules>(m_db->dbPath());
        QVERIFY(old->connected);
        db::Transaction &t = old->main.transaction();
        byNumber = std::make_unique<db::Statement>(t, QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EVID_CISLO=?"));
        bySlot = std::make_unique<db::Statement>(
            t, QStringLiteral("SELECT COUNT(*) FROM RENT A JOIN RENT_GOOD B ON A.ID_ZBOZI1=B.ID WHERE B.ID_ZBOZI=?"));
        // Runs each statement once, so both are prepared and in use when the indexes are dropped.
        // RENT is still empty, hence 0.
        QCOMPARE(byNumber->scalar({1}).toInt(), 0);
        QCOMPARE(bySlot->scalar({1}).toInt(), 0);
    }
    // Connecting drops them, also while the other copy has statements on them;
    // that copy goes on working, and the database stays sound.
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    QCOMPARE(indexes(m_m->vypujcka->IBSQL1), kept);
    m_m->main.CommitWork();
    if (otherCopyUsesThem) {
        // Fills both columns whose indexes are gone, which shows the older copy can still write to
        // RENT.
        old->vypujcka->IBSQL1.exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, ID_ZBOZI1) VALUES (900, 77, 0, 5)"));
        old->main.CommitWork();
        // The statement prepared before the drop must still find the new row, without being
        // prepared again.
        QCOMPARE(byNumber->scalar({77}).toInt(), 1);
        QCOMPARE(m_m->vypujcka->IBSQL1.scalar(QStringLiteral("SELECT ID FROM RENT WHERE EVID_CISLO=77")).toInt(), 900);
        m_m->main.CommitWork();
        // The statements go before the connection they belong to.
        byNumber.reset();
        bySlot.reset();
        old.reset();
    }

    // The look-up of one evidence number runs on the unique descending index,
    // and the save works as before.
    const QString plan = RunIsql(m_db->fileName(), QStringLiteral("SET PLANONLY ON;\nSELECT COUNT(*) FROM RENT WHERE EVID_CISLO=5;"),
                                 QStringLiteral("tulipwand"));
    QVERIFY2(plan.contains(QStringLiteral("INDEX (UX_RENT_EVID_CISLO)")), qPrintable(plan));
    RentalValues v = rental(1, {1, 2});
    v.evidCislo = 5;
    QCOMPARE(SaveNewRental(modules(*m_m), v).status, SaveResult::Saved);
    // One above the highest number stored: 77 + 1 when the other copy added its rental, otherwise
    // 5 + 1.
    QCOMPARE(OverEvidCisloDb(m_m->vypujcka->IBSQL1, 5), otherCopyUsesThem ? 78 : 6);
    // Closes the last connection, as gfix needs the database to itself for a validation.
    m_m.reset();
    QProcess check;
    check.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                         QStringLiteral("-password"), QStringLiteral("tulipwand"), m_db->fileName()});
    QVERIFY(check.waitForFinished(60000));
    const QString found = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    // gfix reports what it finds as text, so any output counts as a failure, even with exit code
    // 0.
    QVERIFY2(check.exitCode() == 0 && found.trimmed().isEmpty(), qPrintable(found));
}

// The class with Q_OBJECT is declared in a .cpp, so the code moc generates for it has to be
// included at the end of the same source.
QTEST_MAIN(TestRentalSave)
#include "tst_rentalsave.moc"
