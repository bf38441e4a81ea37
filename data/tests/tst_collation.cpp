// Lists ordered by the Czech collation (ORDER BY ... COLLATE PXW_CSY) are
// ordered by the program exactly as the database orders them: tricky Czech
// names (accents, "ch", case, names equal but for case or accents, spaces,
// digits, signs, empty and missing names) and every WIN1250 character are
// compared with the database's own order of the same rows, and a commit that
// adds, renames or deletes goods patches the list in place to the order a
// fresh fetch gives. A name the program cannot place for sure (a control
// character) makes the list fetch again instead of guessing.
#include "data/collation.h"
#include "data/query.h"
#include "data/sqlshape.h"
#include "tests/testdb.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

namespace {

const QStringList kTricky = {
    QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("á"), QStringLiteral("Á"), QStringLiteral("c"),
    QStringLiteral("č"), QStringLiteral("Č"), QStringLiteral("ch"), QStringLiteral("Ch"), QStringLiteral("cH"),
    QStringLiteral("CH"), QStringLiteral("h"), QStringLiteral("H"), QStringLiteral("i"), QStringLiteral("chyba"),
    QStringLiteral("Chlup"), QStringLiteral("hruška"), QStringLiteral("cibule"), QStringLiteral("čaj"),
    QStringLiteral("Cech"), QStringLiteral("Čech"), QStringLiteral("Chmelař"), QStringLiteral("r"),
    QStringLiteral("ř"), QStringLiteral("Ř"), QStringLiteral("s"), QStringLiteral("š"), QStringLiteral("Š"),
    QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("SS"), QStringLiteral("z"), QStringLiteral("ž"),
    QStringLiteral("Novák"), QStringLiteral("novák"), QStringLiteral("Novak"), QStringLiteral("NOVÁK"),
    QStringLiteral("Nováková"), QStringLiteral("Nováček"), QStringLiteral("Nov ák"), QStringLiteral("Novák Jan"),
    QStringLiteral("Novák  Jan"), QStringLiteral("Novák-Jan"), QStringLiteral("Novák, Jan"), QStringLiteral("Novákjan"),
    QStringLiteral("Novák "), QStringLiteral(" Novák"), QStringLiteral("Dvořák"), QStringLiteral("Dvorak"),
    QStringLiteral("Dvorák"), QStringLiteral("a b"), QStringLiteral("ab"), QStringLiteral("a-b"),
    QStringLiteral("a_b"), QStringLiteral("a1"), QStringLiteral("a10"), QStringLiteral("a2"), QStringLiteral("1"),
    QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("-"), QStringLiteral("'"), QStringLiteral("@"),
    QStringLiteral("Äbc"), QStringLiteral("abc"), QStringLiteral("Abc"), QStringLiteral("ABC"), QStringLiteral("ábc"),
    QStringLiteral("áBc"), QStringLiteral("Žlutý kůň"), QStringLiteral("žlutý"), QStringLiteral("Zlutý"),
    QStringLiteral("Ivan"), QStringLiteral("Íva"), QStringLiteral("Ján"), QStringLiteral("jan"), QStringLiteral("")};

// Every WIN1250 character from the space up, alone.
QStringList win1250Characters()
{
    QStringList chars;
    for (int b = 0x20; b <= 0xFF; ++b) {
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            continue; // not used by WIN1250
        const char c = char(b);
        chars << db::win1250::decode(&c, 1);
    }
    return chars;
}

// Short random names from the letters and signs that differ most between
// collations.
QStringList randomNames(int count, quint32 seed)
{
    const QStringList alphabet = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("á"), QStringLiteral("ä"),
                                  QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("č"), QStringLiteral("h"),
                                  QStringLiteral("H"), QStringLiteral("ch"), QStringLiteral("r"), QStringLiteral("ř"),
                                  QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("ß"), QStringLiteral("š"),
                                  QStringLiteral("ě"), QStringLiteral("E"), QStringLiteral(" "), QStringLiteral("-"),
                                  QStringLiteral("1"), QStringLiteral("_"), QStringLiteral(".")};
    QRandomGenerator random(seed);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name;
        const int length = random.bounded(7);
        for (int k = 0; k < length; ++k)
            name += alphabet[random.bounded(int(alphabet.size()))];
        names << name.left(32);
    }
    return names;
}

QString listSql(bool descending)
{
    return QStringLiteral("SELECT A.*, B.TYP, B.BARVA, C.STAV, C.BARVA AS BARVA1 FROM GOODS A "
                          "JOIN TYPE_GOOD B ON A.ID_TYP=B.ID JOIN STATE_GOOD C ON A.ID_STAV=C.ID WHERE A.ID>0 "
                          "ORDER BY A.NAZEV COLLATE PXW_CSY%1, A.ID")
        .arg(descending ? QStringLiteral(" DESC") : QString());
}

// The IDs in the order the database gives them.
QList<qint64> databaseOrder(TestModules &m, const QString &sql)
{
    const db::RowSet rows = m.zbozi->IBSQL1.select(sql);
    const int id = rows.indexOf(QStringLiteral("ID"));
    QList<qint64> ids;
    for (int r = 0; r < rows.rowCount(); ++r)
        ids << rows.toInt(r, id);
    return ids;
}

QList<qint64> listedOrder(Query &q)
{
    QList<qint64> ids;
    for (int r = 0; r < q.recordCount(); ++r)
        ids << q.asInt(r, QStringLiteral("ID"));
    return ids;
}

// The names of the IDs where two orders first part, for the failure message.
QString firstDifference(TestModules &m, const QList<qint64> &got, const QList<qint64> &want)
{
    for (int i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i]) {
            auto name = [&](qint64 id) {
                return m.zbozi->IBSQL1.scalar(QStringLiteral("SELECT NAZEV FROM GOODS WHERE ID=?"), {id}).toString();
            };
            return QStringLiteral("at %1: program \"%2\", database \"%3\"").arg(i).arg(name(got[i]), name(want[i]));
        }
    return QStringLiteral("lengths %1 and %2").arg(got.size()).arg(want.size());
}

void addGood(SqlExecutor &s, int id, const QVariant &name)
{
    s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (?, ?, 1, 1)"), {id, name});
}

} // namespace

class TestCollation : public QObject {
    Q_OBJECT
private slots:
    void orderItems_data();
    void orderItems();
    void sameOrderAsTheDatabase_data();
    void sameOrderAsTheDatabase();
    void patchPutsRowsWhereTheDatabaseDoes_data();
    void patchPutsRowsWhereTheDatabaseDoes();
    void unsureNameFetchesAgain();
};

void TestCollation::orderItems_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("collation");
    QTest::addColumn<bool>("descending");
    QTest::newRow("collated") << "SELECT * FROM GOODS A ORDER BY A.NAZEV COLLATE PXW_CSY, A.ID" << true << "PXW_CSY" << false;
    QTest::newRow("collated desc") << "SELECT * FROM GOODS A ORDER BY A.NAZEV collate pxw_csy desc, A.ID" << true
                                   << "PXW_CSY" << true;
    QTest::newRow("other collation") << "SELECT * FROM GOODS A ORDER BY A.NAZEV COLLATE WIN_CZ, A.ID" << false << ""
                                     << false;
    QTest::newRow("expression") << "SELECT * FROM GOODS A ORDER BY UPPER(A.NAZEV), A.ID" << false << "" << false;
}

void TestCollation::orderItems()
{
    QFETCH(QString, sql);
    QFETCH(bool, known);
    QFETCH(QString, collation);
    QFETCH(bool, descending);
    const SqlShape s = AnalyzeSql(sql);
    QCOMPARE(s.orderKnown, known);
    if (known) {
        QCOMPARE(s.order.size(), 2);
        QCOMPARE(s.order[0].column, QStringLiteral("NAZEV"));
        QCOMPARE(s.order[0].collation, collation);
        QCOMPARE(s.order[0].descending, descending);
        QVERIFY(s.order[1].collation.isEmpty());
    }
}

void TestCollation::sameOrderAsTheDatabase_data()
{
    QTest::addColumn<bool>("descending");
    QTest::newRow("ascending") << false;
    QTest::newRow("descending") << true;
}

void TestCollation::sameOrderAsTheDatabase()
{
    QFETCH(bool, descending);
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    int id = 0;
    for (const QStringList &names : {kTricky, win1250Characters(), randomNames(600, 7)})
        for (const QString &name : names)
            addGood(s, ++id, name);
    // Equal names (and a missing one) tie on the ID.
    addGood(s, ++id, QStringLiteral("Novák"));
    addGood(s, ++id, QVariant());
    addGood(s, ++id, QVariant());
    m.main.CommitWork();
    QVERIFY(win1250Characters().size() > 200);

    Query q(m.main, QStringLiteral("collated"), listSql(descending));
    q.open();
    const QList<qint64> want = databaseOrder(m, q.sql());
    QCOMPARE(want.size(), id);
    const QList<qint64> got = listedOrder(q);
    QVERIFY2(got == want, qPrintable(firstDifference(m, got, want)));
}

void TestCollation::patchPutsRowsWhereTheDatabaseDoes_data()
{
    sameOrderAsTheDatabase_data();
}

void TestCollation::patchPutsRowsWhereTheDatabaseDoes()
{
    QFETCH(bool, descending);
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    int id = 0;
    for (const QString &name : randomNames(300, 11))
        addGood(s, ++id, name);
    m.main.CommitWork();

    Query *q = m.zbozi->IBQZbozi;
    q->close();
    q->setSQL(listSql(descending));
    q->open();
    QAbstractItemModelTester tester(q, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int resets = 0;
    connect(q, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    QVERIFY(q->locate(QStringLiteral("ID"), 150));

    // Names equal but for case and accents, "ch" and "ß", empty and missing,
    // renames across the list, deletes.
    const QList<QVariant> added = {QStringLiteral("Novák"), QStringLiteral("novák"), QStringLiteral("NOVAK"),
                                   QStringLiteral("Nováček"), QStringLiteral("Chata"), QStringLiteral("cHata"),
                                   QStringLiteral("Cibule"), QStringLiteral("hřeben"), QStringLiteral("Straße"),
                                   QStringLiteral("Strasse"), QStringLiteral(""), QVariant(), QStringLiteral("Novák ")};
    for (int round = 0; round < 3; ++round) {
        for (const QVariant &name : added)
            addGood(s, ++id, name);
        s.exec(QStringLiteral("UPDATE GOODS SET NAZEV=? WHERE ID=?"), {QStringLiteral("Čáp %1").arg(round), 150});
        s.exec(QStringLiteral("UPDATE GOODS SET NAZEV=? WHERE ID=?"), {QStringLiteral("a b"), 10 + round});
        s.exec(QStringLiteral("DELETE FROM GOODS WHERE ID=?"), {20 + round});
        m.main.CommitWork();
        const QList<qint64> want = databaseOrder(m, q->sql());
        const QList<qint64> got = listedOrder(*q);
        QVERIFY2(got == want, qPrintable(QStringLiteral("round %1, %2").arg(round).arg(firstDifference(m, got, want))));
        QCOMPARE(q->current(QStringLiteral("ID")).toInt(), 150);
    }
    // Patched in place every time, never fetched whole.
    QCOMPARE(resets, 0);
}

void TestCollation::unsureNameFetchesAgain()
{
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    int id = 0;
    for (const QString &name : kTricky)
        addGood(s, ++id, name);
    m.main.CommitWork();
    Query *q = m.zbozi->IBQZbozi;
    q->close();
    q->setSQL(listSql(false));
    q->open();
    int resets = 0;
    connect(q, &QAbstractItemModel::modelReset, this, [&] { ++resets; });

    // A tab and a line break pasted into names: their place is the database's.
    addGood(s, ++id, QStringLiteral("Nov\ták"));
    addGood(s, ++id, QStringLiteral("a\nb"));
    m.main.CommitWork();
    QVERIFY(resets > 0);
    QCOMPARE(listedOrder(*q), databaseOrder(m, q->sql()));
    // The list keeps that order while it holds them, and stays right.
    addGood(s, ++id, QStringLiteral("Nováček"));
    m.main.CommitWork();
    QCOMPARE(listedOrder(*q), databaseOrder(m, q->sql()));

    // The key itself: no key for a control character, an order for the rest.
    QByteArray key;
    QVERIFY(!CollationKey("a\tb", key));
    QVERIFY(CollationKey("ab", key));
}

QTEST_MAIN(TestCollation)
#include "tst_collation.moc"
