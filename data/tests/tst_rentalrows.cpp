// The wide rental rows, assembled in the program, are exactly what the 45 joins
// would give: compared row by row and column by column with that statement.
#include "data/query.h"
#include "data/rentalquery.h"
#include "tests/testdb.h"

#include <QtTest>

namespace {

// Builds the reference statement that the program's own rows are measured against. Each of the 15
// slots adds three joins, RENT_GOOD to GOODS to TYPE_GOOD, which gives the 45. Both arguments are
// pasted in as raw SQL, so they must use the aliases made here (A, R1 to R15, G1 to G15, T1 to
// T15, C, U1, U2). The order has to end in a unique key such as A.ID, otherwise equal rows could
// come in a different order from the rows under test.
QString wideJoinSql(const QString &where, const QString &order)
{
    QString cols = QStringLiteral("A.*");
    QString joins;
    for (int n = 1; n <= 15; ++n) {
        // arg(n) replaces every %1 in the text, so one call numbers the aliases and the result
        // names together: for n = 2, R2.CENA1 becomes Z2_CENA1. These eight columns per slot must
        // keep their order, because sameAsTheJoins compares fields by position.
        cols += QStringLiteral(", R%1.CENA1 AS Z%1_CENA1, R%1.CENA2 AS Z%1_CENA2, R%1.CENA3 AS Z%1_CENA3, "
                               "R%1.ZALOHA AS Z%1_ZALOHA, R%1.POZNAMKA AS Z%1_POZN, R%1.ID_ZBOZI AS Z%1_IDZBOZI, "
                               "G%1.NAZEV AS Z%1_NAZEV, T%1.TYP AS Z%1_TYP").arg(n);
        joins += QStringLiteral(" LEFT JOIN RENT_GOOD R%1 ON A.ID_ZBOZI%1 = R%1.ID").arg(n);
        // Only slot 1 uses an inner join to GOODS. A rental whose first slot is empty or leads to
        // a missing good therefore drops out of the result, while a broken slot 2 to 15 just
        // yields nulls.
        joins += (n == 1 ? QStringLiteral(" JOIN") : QStringLiteral(" LEFT JOIN"))
                 + QStringLiteral(" GOODS G%1 ON R%1.ID_ZBOZI = G%1.ID LEFT JOIN TYPE_GOOD T%1 ON G%1.ID_TYP = T%1.ID").arg(n);
    }
    cols += QStringLiteral(", C.JMENO, C.FIRMA, C.ICO, C.DIC, C.FA_ULICE, C.FA_CISLO, C.FA_MESTO, C.FA_PSC, "
                           "U1.JMENO AS JMENO_EDIT, U2.JMENO AS JMENO_VYSTAV");
    joins += QStringLiteral(" LEFT JOIN CUSTOMERS C ON A.ID_ZAK = C.ID LEFT JOIN USERS U1 ON A.USER_EDIT = U1.ID "
                            "LEFT JOIN USERS U2 ON A.USER_PUJC = U2.ID");
    return QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM RENT A") + joins + QStringLiteral(" WHERE ") + where
           + QStringLiteral(" ORDER BY ") + order;
}

} // namespace

// Runs against one database that initTestCase fills for all the tests. Qt Test calls the slots in
// the order of declaration, and that order matters: lookupsFollowCommits commits a new name for
// good 2, while rowFilterSeesJoinedValues looks for the old one. Tests that share IBQVypujckyP
// must also undo any sort or filter they set.
class TestRentalRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsTheJoins_data();
    void sameAsTheJoins();
    void sortsByJoinedFields_data();
    void sortsByJoinedFields();
    void rowFilterSeesJoinedValues();
    void lookupsFollowCommits();

private:
    // Declared before m_mod so that it is destroyed after it: members go in reverse order, and the
    // modules work on this database.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_mod;
};

void TestRentalRows::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_mod = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_mod->connected);
    SqlExecutor &s = m_mod->vypujcka->IBSQL1;
    // Only user 2 is added, as the created database already holds user 1. User 7, named by rental
    // 2, stays unknown on purpose.
    s.exec(QStringLiteral("INSERT INTO USERS (ID, JMENO) VALUES (2, 'Věra')"));
    s.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, FIRMA, ICO, FA_MESTO) VALUES (1, 1, 'Jan Čermák', 'Čermák s.r.o.', '123', 'Brno')"));
    s.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (2, 9, 'Bez typu')"));
    // Goods: 4 has a type that does not exist.
    s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (1, 'Vrtačka', 1, 1)"));
    s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (2, 'Bruska', 2, 1)"));
    s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (3, 'Žebřík', 3, 1)"));
    s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (4, 'Aku šroubovák', 77, 1)"));
    // Rental slots: 6 leads to a good that does not exist.
    const QString rg = QStringLiteral("INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA) VALUES (?, ?, ?, ?, ?, ?, ?)");
    s.exec(rg, {1, 1, 100, 80, 60, 1000, QStringLiteral("nabitá")});
    s.exec(rg, {2, 2, 200, 150, 100, 2000, QVariant()});
    s.exec(rg, {3, 3, 50, 40, 30, 500, QStringLiteral("")});
    s.exec(rg, {4, 4, 120, 100, 90, 800, QStringLiteral("dvě baterie")});
    // Points to good 1 again, as row 1 does, but at 110 instead of 100. The name must thus come
    // from GOODS and the price from RENT_GOOD; a lookup keyed by the good alone would mix up the
    // two rows.
    s.exec(rg, {5, 1, 110, 90, 70, 1000, QVariant()});
    s.exec(rg, {6, 99, 10, 10, 10, 10, QVariant()});
    s.exec(rg, {7, 2, 210, 160, 110, 2100, QVariant()});
    // Slots 5 to 14 are not named in the insert, so slot 15 is reached across a long gap. Code
    // that stopped at the first unused slot would miss it.
    const QString rent = QStringLiteral(
        "INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, PUJC_OD, PUJC_DO, CENA_CELK, ID_ZAK, ZAK_JMENO, "
        "ID_ZBOZI1, ID_ZBOZI2, ID_ZBOZI3, ID_ZBOZI4, ID_ZBOZI15, USER_PUJC, USER_EDIT) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDateTime t(QDate(2026, 12, 1), QTime(9, 30));
    // Lent: three goods with a hole (slot 3 points nowhere), a stored customer, two users.
    s.exec(rent, {1, 101, 1, t, t.addDays(2), 930.5, 1, QStringLiteral("Jan Čermák"), 1, 2, 42, 0, 4, 1, 2});
    // Lent: typed-in customer, unknown user, good without a type, slot 15 used.
    s.exec(rent, {2, 102, 1, t, t.addDays(1), 120.0, 0, QStringLiteral("Ruční zákazník"), 4, 0, 0, 0, 3, 7, 0});
    // Lent: slot 1 leads to a missing good: not listed.
    s.exec(rent, {3, 103, 1, t, t.addDays(1), 10.0, 2, QString(), 6, 1, 0, 0, 0, 1, 1});
    // Lent: slot 1 empty: not listed.
    s.exec(rent, {4, 104, 1, t, t.addDays(1), 10.0, 2, QString(), 0, 2, 0, 0, 0, 1, 1});
    // Lent: customer whose type is missing is still joined by ID; nulls in slot ids.
    s.exec(rent, {5, 105, 1, t, t.addDays(3), 330.0, 2, QString(), 5, 7, QVariant(), QVariant(), QVariant(), QVariant(), 2});
    // Returned.
    s.exec(rent, {6, 106, 0, t.addDays(-9), t.addDays(-7), 400.0, 1, QString(), 2, 0, 0, 0, 0, 2, 2});
    m_mod->main.CommitWork();
}

// With the rows from initTestCase the three conditions select rentals 1, 2, 5, then 6, then 1, 2,
// 5, 6. Rentals 3 and 4 satisfy "lent" and "all" but fall out through the inner join of slot 1.
void TestRentalRows::sameAsTheJoins_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("lent") << QStringLiteral("A.STAV_PUJC=1");
    QTest::newRow("returned") << QStringLiteral("A.STAV_PUJC=0");
    QTest::newRow("all") << QStringLiteral("A.ID>0");
}

void TestRentalRows::sameAsTheJoins()
{
    QFETCH(QString, where);
    RentalQuery *q = m_mod->vypujcka->IBQVypujckyP;
    q->setSQL(TDataModule_vypujcka::wideBaseSql(where) + QStringLiteral(" ORDER BY A.ID"));
    // An empty field name turns sorting off, so the rows keep the ORDER BY A.ID of the base
    // statement and can be matched by position.
    q->setSortField(QString(), false);
    q->reopen();
    const db::RowSet expected = m_mod->vypujcka->IBSQL1.select(wideJoinSql(where, QStringLiteral("A.ID")));
    // The counts come first because QCOMPARE leaves the function on a mismatch. The loops below
    // run to the expected counts and so cannot index past the end of q.
    QCOMPARE(q->recordCount(), expected.rowCount());
    QCOMPARE(q->fieldCount(), expected.fieldCount());
    for (int c = 0; c < expected.fieldCount(); ++c)
        QCOMPARE(q->fieldName(c), expected.field(c).name);
    for (int r = 0; r < expected.rowCount(); ++r)
        for (int c = 0; c < expected.fieldCount(); ++c)
            QVERIFY2(q->value(r, c) == expected.value(r, c),
                     qPrintable(QStringLiteral("row %1 %2: %3 vs %4").arg(r).arg(expected.field(c).name,
                                q->value(r, c).toString(), expected.value(r, c).toString())));
}

void TestRentalRows::sortsByJoinedFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("sqlOrder");
    // Rentals 1 and 5 both have "Vrtačka" in slot 1, so they tie. Ascending gives 2, 6, 1, 5 and
    // descending 1, 5, 6, 2: the tie stays in ID order in both directions, so a descending sort
    // must not simply reverse the ascending one.
    QTest::newRow("good of slot 1") << QStringLiteral("Z1_NAZEV") << false << QStringLiteral("G1.NAZEV, A.ID");
    QTest::newRow("good of slot 1, descending") << QStringLiteral("Z1_NAZEV") << true << QStringLiteral("G1.NAZEV DESC, A.ID");
    // Sorts by a column of RENT itself: 930.5, 400, 330, 120 gives rentals 1, 6, 5, 2.
    QTest::newRow("price") << QStringLiteral("CENA_CELK") << true << QStringLiteral("A.CENA_CELK DESC, A.ID");
}

void TestRentalRows::sortsByJoinedFields()
{
    QFETCH(QString, field);
    QFETCH(bool, descending);
    QFETCH(QString, sqlOrder);
    RentalQuery *q = m_mod->vypujcka->IBQVypujckyP;
    q->setSQL(TDataModule_vypujcka::wideBaseSql(QStringLiteral("A.ID>0")) + QStringLiteral(" ORDER BY A.ID"));
    q->setSortField(field, descending);
    q->reopen();
    const db::RowSet expected = m_mod->vypujcka->IBSQL1.select(wideJoinSql(QStringLiteral("A.ID>0"), sqlOrder));
    QCOMPARE(q->recordCount(), expected.rowCount());
    // Column 0 of the reference is the rental's ID, because A.* is selected first and ID leads the
    // table. Comparing identifiers is enough here, as sameAsTheJoins checks the values.
    for (int r = 0; r < expected.rowCount(); ++r)
        QCOMPARE(q->asInt(r, QStringLiteral("ID")), expected.toInt(r, 0));
    // rowFilterSeesJoinedValues uses the same query object and sets no sort of its own.
    q->setSortField(QString(), false);
}

void TestRentalRows::rowFilterSeesJoinedValues()
{
    RentalQuery *q = m_mod->vypujcka->IBQVypujckyP;
    q->setSQL(TDataModule_vypujcka::wideBaseSql(QStringLiteral("A.STAV_PUJC=1")));
    // Rentals with a "Bruska" in any slot.
    q->setRowFilter([](const RentalQuery &rq, int base) {
        // The filter is handed a base row index and reads it through baseValue, not through value,
        // which the other tests use with positions in the result. Rental 1 matches by slot 2, and
        // rental 5 also by slot 2, through RENT_GOOD row 7; rental 2 holds goods 4 and 3 and is
        // left out.
        for (int n = 1; n <= 15; ++n)
            if (rq.baseValue(base, rq.fieldIndex(QStringLiteral("Z%1_NAZEV").arg(n))).toString() == QStringLiteral("Bruska"))
                return true;
        return false;
    });
    q->reopen();
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->asInt(0, QStringLiteral("ID")), 1);
    QCOMPARE(q->asInt(1, QStringLiteral("ID")), 5);
    q->setRowFilter({});
}

// Follows one name through a change: rental 6 is the only returned one, its slot 1 leads to
// RENT_GOOD row 2 and from there to good 2.
void TestRentalRows::lookupsFollowCommits()
{
    RentalQuery *q = m_mod->vypujcka->IBQVypujckyV;
    q->setSQL(TDataModule_vypujcka::wideBaseSql(QStringLiteral("A.STAV_PUJC=0")));
    q->reopen();
    QCOMPARE(q->asString(0, QStringLiteral("Z1_NAZEV")), QStringLiteral("Bruska"));
    m_mod->vypujcka->IBSQL1.exec(QStringLiteral("UPDATE GOODS SET NAZEV = 'Bruska 125' WHERE ID = 2"));
    m_mod->main.CommitWork();
    // Calls open, not reopen, after the commit: the new name must show up without the caller
    // forcing a fresh read.
    q->open();
    QCOMPARE(q->asString(0, QStringLiteral("Z1_NAZEV")), QStringLiteral("Bruska 125"));
}

// Supplies main. The moc output is included after it because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestRentalRows)
#include "tst_rentalrows.moc"
