// Lists patched from the change journal hold exactly what a full reload gives:
// a random sequence of inserts, updates and deletes on every table, from this
// copy and from a second connection, compared after each step with the same
// statements fetched afresh, row by row and value by value. The models'
// signals are checked by QAbstractItemModelTester all along.
#include "data/changejournal.h"
#include "data/query.h"
#include "data/rentalquery.h"
#include "data/sqlshape.h"
#include "tests/testdb.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Sample texts for the random test. "Novák" and "novák" differ only in case and several names
// start with an accented letter, so a patched list has to place such rows exactly where the
// server's ORDER BY puts them. With ten texts for up to 30 rows, equal sort values are common too.
const QStringList kNames = {QStringLiteral("Novák"),  QStringLiteral("Čermák"), QStringLiteral("Šťastný"),
                            QStringLiteral("Adam"),   QStringLiteral("Žák"),    QStringLiteral("novák"),
                            QStringLiteral("Bruska"), QStringLiteral("Vrtačka"), QStringLiteral("Žebřík"),
                            QStringLiteral("")};

// A writer: this copy (its statement executor and CommitWork) or a second connection.
struct Writer {
    // Exactly one of the two pointers is meant to be set. If both are, copy wins; with neither,
    // run would dereference a null pointer. Neither object is owned.
    TestModules *copy = nullptr;
    db::Attachment *other = nullptr;
    // Runs one statement in a transaction of its own and commits it, so each call is a separate
    // change for the journal. If the statement throws, the commit is skipped; on the copy path the
    // transaction started here then stays open and the caller has to roll it back.
    void run(const QString &sql, const QVariantList &params)
    {
        if (copy) {
            copy->main.StartTransaction();
            copy->zakaznik->IBSQL1.exec(sql, params);
            copy->main.CommitWork();
            return;
        }
        // Nothing on this path touches the lists of the copy under test. They learn of the change
        // only when the test calls ApplyJournal or journal.read.
        db::Transaction t(*other);
        t.start();
        db::execSql(t, sql, params);
        t.commit();
    }
};

} // namespace

// Apart from shapes, which needs no database, each test declares its own TestDatabase, so rows,
// identifiers and journal positions of one test do not matter to another. Most of them compare a
// patched list with a Query built afresh from the same statement, through describeDifference.
class TestQueryPatch : public QObject {
    Q_OBJECT
private slots:
    void shapes_data();
    void shapes();
    void journalRecordsEveryTable();
    void holesFilledLater();
    void randomChangesMatchFullReload();
    void currentRowFollowsItsKey();
    void backgroundLoadThenJournal();
    void listsHandedOverOnePerTurn();
    void relatedChangeSeenNowhere_data();
    void relatedChangeSeenNowhere();
};

// The expected shape is written as short texts that shapes rebuilds from the parsed result:
// relations as TABLE:column separated by spaces, order as column names separated by commas, with
// "-" for descending and "#n" for an ordinal.
void TestQueryPatch::shapes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("main");
    QTest::addColumn<bool>("aggregate");
    QTest::addColumn<QString>("relations");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("patched");
    // The old condition must be put in parentheses. Without them AND binds tighter than OR, and
    // "A.JMENO=? OR A.ID=1 AND A.ID IN (?)" would return rows of that name whatever their ID. The
    // added placeholder comes after the statement's own, so the key values go at the end of the
    // parameters.
    QTest::newRow("join") << "SELECT A.*, B.TYP FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID WHERE A.JMENO=? OR A.ID=1 ORDER BY A.JMENO DESC"
                          << "CUSTOMERS" << false << "TYPE_CUSTOMER:A.ID_TYP" << "JMENO-"
                          << "SELECT A.*, B.TYP FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID WHERE (A.JMENO=? OR A.ID=1) AND (A.ID IN (?)) ORDER BY A.JMENO DESC";
    // With no WHERE the condition brings one, and with no alias the key is the bare ID.
    QTest::newRow("plain") << "SELECT * FROM RESERVE" << "RESERVE" << false << "" << ""
                           << "SELECT * FROM RESERVE WHERE ID IN (?) ";
    // A table that appears only inside a subquery counts as a relation as well, since a change
    // there can add or remove rows of the list. The subquery's own WHERE must not be taken for the
    // outer one.
    QTest::newRow("exists") << "SELECT A.* FROM RENT A WHERE A.STAV_PUJC=1 AND NOT EXISTS (SELECT 1 FROM CUSTOMERS C WHERE C.ID=A.ID_ZAK AND C.ID_TYP IN (2))"
                            << "RENT" << false << "CUSTOMERS:A.ID_ZAK" << ""
                            << "SELECT A.* FROM RENT A WHERE (A.STAV_PUJC=1 AND NOT EXISTS (SELECT 1 FROM CUSTOMERS C WHERE C.ID=A.ID_ZAK AND C.ID_TYP IN (2))) AND (A.ID IN (?)) ";
    // An aggregate row stands for many table rows, so it cannot be fetched again by key. The
    // patched column is not compared for these two cases.
    QTest::newRow("count") << "SELECT COUNT(*) AS POCET FROM INVOICE WHERE STORNO=1" << "INVOICE" << true << "" << "" << "";
    QTest::newRow("group") << "SELECT FORMA, SUM(CENA) FROM INVOICE GROUP BY FORMA" << "INVOICE" << true << "" << "" << "";
    // The word FROM inside the quoted text must not be read as a clause. The ordinal in "ORDER BY
    // 2, ID" is kept as a position, which gives "#2,ID".
    QTest::newRow("literal") << "SELECT * FROM GOODS WHERE NAZEV='x FROM Y' ORDER BY 2, ID" << "GOODS" << false << "" << "#2,ID"
                             << "SELECT * FROM GOODS WHERE (NAZEV='x FROM Y') AND (ID IN (?)) ORDER BY 2, ID";
}

void TestQueryPatch::shapes()
{
    QFETCH(QString, sql);
    QFETCH(QString, main);
    QFETCH(bool, aggregate);
    QFETCH(QString, relations);
    QFETCH(QString, order);
    QFETCH(QString, patched);
    // AnalyzeSql works on the text alone, so no connection is needed here.
    const SqlShape s = AnalyzeSql(sql);
    QCOMPARE(s.mainTable, main);
    QCOMPARE(s.aggregate, aggregate);
    QStringList rel;
    for (const auto &r : s.relations)
        rel << r.table + QLatin1Char(':') + r.column;
    QCOMPARE(rel.join(u' '), relations);
    QStringList ord;
    // A nonzero ordinal is written as a position, otherwise the column is used without its alias:
    // "A.JMENO DESC" becomes "JMENO-".
    for (const auto &o : s.order)
        ord << (o.ordinal ? QStringLiteral("#%1").arg(o.ordinal) : o.column) + (o.descending ? QStringLiteral("-") : QString());
    QCOMPARE(ord.join(u','), order);
    if (!aggregate)
        QCOMPARE(s.withCondition(s.keyExpression() + QStringLiteral(" IN (?)")), patched);
}

void TestQueryPatch::journalRecordsEveryTable()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    QVERIFY(m.main.journalReady);
    // Taken before the changes below, so that entries written while the database was being set up
    // are left out of the comparison.
    const qint64 start = m.main.journal.position();
    SqlExecutor &s = m.zakaznik->IBSQL1;
    // The update changes the key itself, from 900 to 901, which is the case where one statement
    // has to leave two entries in the journal.
    for (const QString &table : ChangeJournal::tables()) {
        const QString idCol = QStringLiteral("ID");
        s.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, idCol), {900});
        s.exec(QStringLiteral("UPDATE %1 SET ID=901 WHERE ID=900").arg(table));
        s.exec(QStringLiteral("DELETE FROM %1 WHERE ID=901").arg(table));
    }
    m.main.CommitWork();
    const db::RowSet rows = m.zakaznik->IBSQL1.select(
        QStringLiteral("SELECT TABLE_NAME, ROW_ID, KIND FROM CHANGE_LOG WHERE SEQ > ? ORDER BY SEQ"), {start});
    // Each entry becomes one text with the key and the kind run together, such as "GOODS 900I".
    QStringList got;
    for (int r = 0; r < rows.rowCount(); ++r)
        got << rows.toString(r, 0).trimmed() + QLatin1Char(' ') + rows.toString(r, 1) + rows.toString(r, 2);
    QStringList want;
    // Four entries come from three statements. The change of key is logged as an update of the new
    // ID 901 and a deletion of the old ID 900, so a list drops the row it knew and fetches the one
    // it did not. The order within a table is part of what is checked.
    for (const QString &table : ChangeJournal::tables())
        want << table + QStringLiteral(" 900I") << table + QStringLiteral(" 901U") << table + QStringLiteral(" 900D")
             << table + QStringLiteral(" 901D");
    QCOMPARE(got, want);
    // The journal was read by the commit: nothing is left for the next read.
    QVERIFY(m.main.journal.read(m.main.transaction()).empty());
}

void TestQueryPatch::holesFilledLater()
{
    // A change whose number was taken before a later one but committed after
    // it is still seen.
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    db::Attachment a, b;
    db::LoginParams login;
    login.password = QStringLiteral("tulipwand");
    a.open(db.fileName(), login);
    b.open(db.fileName(), login);
    // Each transaction has its own connection, so the two can be open together and commit in
    // either order. They are declared after the attachments and are therefore destroyed before
    // them.
    db::Transaction ta(a), tb(b);
    ta.start();
    tb.start();
    // The insert through ta runs first and so takes the lower journal number, but tb commits
    // first.
    db::execSql(ta, QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (50, 'první')"));
    db::execSql(tb, QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (51, 'druhé')"));
    tb.commit();
    // Only the change of tb is visible now. If ta holds number n and tb n+1, this read passes n+1
    // while n is still a hole.
    ChangeSet first = m.main.journal.read(m.main.transaction());
    QCOMPARE(first.ids(QStringLiteral("GOODS")), QSet<qint64>({51}));
    ta.commit();
    // A reader that merely asked for numbers above the highest one seen would miss row 50 here.
    // Row 51 must not be reported a second time.
    ChangeSet second = m.main.journal.read(m.main.transaction());
    QCOMPARE(second.ids(QStringLiteral("GOODS")), QSet<qint64>({50}));
    QVERIFY(m.main.journal.read(m.main.transaction()).empty());
}

namespace {

// Pairs a live list with a factory for its reference. The factory returns a new query with the
// same statement, parameters and sort, not yet opened; the caller opens it and owns it. The live
// query is not owned.
struct Watched {
    Query *query;
    std::function<std::unique_ptr<Query>()> fresh;
};

// Compares by position, so a row in the wrong place is a difference just like a wrong value.
// Returns an empty text when both agree, otherwise the first difference found.
QString describeDifference(Query &patched, Query &fresh)
{
    // The row and field counts are checked first because the loops below index both queries with
    // the bounds of the fresh one.
    if (patched.recordCount() != fresh.recordCount())
        return QStringLiteral("%1: %2 rows patched, %3 fetched").arg(patched.name()).arg(patched.recordCount()).arg(fresh.recordCount());
    if (patched.fieldCount() != fresh.fieldCount())
        return QStringLiteral("%1: field counts differ").arg(patched.name());
    for (int r = 0; r < fresh.recordCount(); ++r)
        for (int c = 0; c < fresh.fieldCount(); ++c)
            if (patched.value(r, c) != fresh.value(r, c))
                return QStringLiteral("%1: row %2 (ID %3) column %4: patched '%5', fetched '%6'")
                    .arg(patched.name())
                    .arg(r)
                    .arg(fresh.value(r, QStringLiteral("ID")).toString())
                    .arg(fresh.fieldName(c), patched.value(r, c).toString(), fresh.value(r, c).toString());
    return {};
}

} // namespace

void TestQueryPatch::randomChangesMatchFullReload()
{
    // Declared before the modules, the testers and the list of watched queries, so it is destroyed
    // after them.
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    db::Attachment other;
    db::LoginParams login;
    login.password = QStringLiteral("tulipwand");
    other.open(db.fileName(), login);

    m.openAll();
    // Lists as the windows set them: filters, joined sorts, searches in other tables.
    Query *customers = m.zakaznik->IBCustomers;
    customers->close();
    // The filter and the join both decide which customers are shown. A customer whose ID_TYP goes
    // from 2 to 3 leaves the list, and deleting a row of TYPE_CUSTOMER takes away each customer of
    // that type, although no row of CUSTOMERS changed.
    customers->setSQL(QStringLiteral("SELECT A.*, B.TYP, B.BARVA FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID "
                                     "WHERE A.ID>0 AND A.ID_TYP<>3 ORDER BY A.JMENO DESC"));
    customers->open();
    Query *goods = m.zbozi->IBQZbozi;
    goods->close();
    // The first sort key belongs to the joined table, so renaming one type can move many goods at
    // once. CENA1 takes just four values in this test (0, 50, 100, 150), which makes ties
    // frequent.
    goods->setSQL(QStringLiteral("SELECT A.*, B.TYP, B.BARVA, C.STAV, C.BARVA AS BARVA1 FROM GOODS A "
                                 "JOIN TYPE_GOOD B ON A.ID_TYP=B.ID JOIN STATE_GOOD C ON A.ID_STAV=C.ID ORDER BY B.TYP, A.CENA1 DESC"));
    goods->open();
    RentalQuery *lent = m.vypujcka->IBQVypujckyP;
    // A rental enters or leaves this list when its customer's type changes to or from 2, with no
    // change in RENT.
    const QString lentSql = TDataModule_vypujcka::wideBaseSql(
        QStringLiteral("A.ID>0 AND A.STAV_PUJC=1 AND NOT EXISTS (SELECT 1 FROM CUSTOMERS C WHERE C.ID=A.ID_ZAK AND A.ID_ZAK>0 AND C.ID_TYP IN (2))"));
    lent->close();
    lent->setSQL(lentSql);
    // The sort field is set beside the statement, not in it. Z1_NAZEV comes from another table, so
    // renaming an article can reorder the rentals.
    lent->setSortField(QStringLiteral("Z1_NAZEV"), true);
    lent->open();
    RentalQuery *returned = m.vypujcka->IBQVypujckyV;
    const QString returnedSql = TDataModule_vypujcka::wideBaseSql(
        QStringLiteral("A.STAV_PUJC=0 AND (POSITION(? IN UPPER(A.ZAK_JMENO))>0 OR EXISTS (SELECT 1 FROM CUSTOMERS C "
                       "WHERE C.ID=A.ID_ZAK AND POSITION(? IN UPPER(C.JMENO))>0))"));
    returned->close();
    returned->setSQL(returnedSql);
    // The same search text is bound twice, once for the name stored in the rental and once for the
    // name in CUSTOMERS.
    returned->setParams({QStringLiteral("N"), QStringLiteral("N")});
    returned->setSortField(QStringLiteral("JMENO"), false);
    returned->open();

    // The testers are declared after the modules and so go away before the models they observe. In
    // QtTest mode a broken model rule, such as a wrong begin/end pair of signals, fails the test.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    std::vector<Watched> watched;
    // Lookups for the reference lists alone. They are cleared before each reference is built;
    // names kept from an earlier step would make the fresh list stale and report a false
    // difference.
    RentalLookups freshLookups;
    for (Query *q : m.main.queries()) {
        if (!q->isOpen())
            continue;
        testers.push_back(std::make_unique<QAbstractItemModelTester>(q, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // sql() does not carry the sort field, so it is repeated here and must match what was set
        // above: lent by Z1_NAZEV descending, returned by JMENO ascending. If the two drift apart,
        // the comparison fails on order although the patch is right.
        if (auto *rq = qobject_cast<RentalQuery *>(q)) {
            const QString field = rq == lent ? QStringLiteral("Z1_NAZEV") : rq == returned ? QStringLiteral("JMENO") : QString();
            const bool desc = rq == lent;
            // The query, field and direction are captured by value because they are locals of this
            // loop. The modules and lookups are captured by reference and live until the test
            // ends.
            watched.push_back({q, [&m, &freshLookups, rq, field, desc] {
                                   freshLookups.clear();
                                   auto f = std::make_unique<RentalQuery>(m.main, freshLookups, QStringLiteral("fresh"), rq->sql());
                                   f->setParams(rq->params());
                                   f->setSortField(field, desc);
                                   return std::unique_ptr<Query>(std::move(f));
                               }});
        } else {
            watched.push_back({q, [&m, q] {
                                   auto f = std::make_unique<Query>(m.main, QStringLiteral("fresh"), q->sql());
                                   f->setParams(q->params());
                                   return f;
                               }});
        }
    }
    // Guards against an empty check: if the lists had failed to open they would have been skipped
    // above and the comparison would pass with nothing compared.
    QVERIFY(watched.size() >= 20);

    // The big lists are patched row by row, never reset.
    int resets = 0;
    // The casts give the braced list a single element type, which it needs to be deduced. The
    // signals are connected after the lists were opened, so the resets of those first fetches are
    // not counted.
    for (Query *q : {customers, goods, static_cast<Query *>(lent), static_cast<Query *>(returned)})
        connect(q, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
    int moved = 0, inserted = 0, removed = 0;
    for (Query *q : {customers, goods, static_cast<Query *>(lent), static_cast<Query *>(returned)}) {
        connect(q, &QAbstractItemModel::rowsMoved, this, [&moved] { ++moved; });
        connect(q, &QAbstractItemModel::rowsInserted, this, [&inserted] { ++inserted; });
        connect(q, &QAbstractItemModel::rowsRemoved, this, [&removed] { ++removed; });
    }

    // The fixed seed repeats the same sequence in each run, so the step number in a failure
    // message can be reproduced. Adding or removing a single draw changes the steps after it.
    QRandomGenerator rng(20261215);
    Writer mine{&m, nullptr}, theirs{nullptr, &other};
    // NULL one time in eight, otherwise one of the sample texts.
    auto name = [&] { return rng.bounded(8) == 0 ? QVariant() : QVariant(kNames[int(rng.bounded(kNames.size()))]); };
    // Gives 1 to n, matching identifiers that start at 1.
    auto small = [&](int n) { return int(rng.bounded(n)) + 1; };
    // Describes how to write random rows of one table. columns holds plain names separated by
    // exactly ", ", because the loop splits on that text, and values must give as many values in
    // the same order, since one index is used for both. ids is the highest identifier drawn.
    struct Table {
        QString name;
        std::function<QString()> columns; // "COL=?, COL=?" for updates, values from `values`
        std::function<QVariantList()> values;
        int ids;
    };
    const QDateTime day(QDate(2026, 12, 1), QTime(9, 0));
    // The identifier ranges are small so that steps often hit rows that exist. Some references
    // reach one past the range of their table, such as ID_ZBOZI up to 13 with goods up to 12, so
    // rows that point at nothing occur as well.
    const std::vector<Table> tables = {
        {QStringLiteral("CUSTOMERS"), [] { return QStringLiteral("ID_TYP, JMENO, FIRMA, POCET_PRONAJMU, VYDELANO"); },
         [&] { return QVariantList{small(3), name(), name(), int(rng.bounded(5)), double(rng.bounded(1000)) / 4}; }, 12},
        {QStringLiteral("TYPE_CUSTOMER"), [] { return QStringLiteral("TYP, SLEVA, BARVA"); },
         [&] { return QVariantList{name(), int(rng.bounded(20)), QStringLiteral("-")}; }, 4},
        {QStringLiteral("GOODS"), [] { return QStringLiteral("NAZEV, ID_TYP, ID_STAV, CENA1, POCET_PUJC, VYDELANO"); },
         [&] { return QVariantList{name(), small(3), small(2), int(rng.bounded(4)) * 50, int(rng.bounded(4)), double(rng.bounded(900))}; }, 12},
        {QStringLiteral("TYPE_GOOD"), [] { return QStringLiteral("TYP"); }, [&] { return QVariantList{name()}; }, 4},
        {QStringLiteral("STATE_GOOD"), [] { return QStringLiteral("STAV, BARVA"); },
         [&] { return QVariantList{name(), QStringLiteral("-")}; }, 3},
        {QStringLiteral("RESERVE"), [] { return QStringLiteral("ID_ZBOZI, OD_CAS, DO_CAS"); },
         [&] { return QVariantList{small(12), day.addDays(rng.bounded(9)), day.addDays(10)}; }, 8},
        {QStringLiteral("RENT_GOOD"), [] { return QStringLiteral("ID_ZBOZI, CENA1, ZALOHA, POZNAMKA"); },
         [&] { return QVariantList{small(13), int(rng.bounded(3)) * 100, int(rng.bounded(900)), name()}; }, 30},
        {QStringLiteral("RENT"),
         [] { return QStringLiteral("EVID_CISLO, STAV_PUJC, PUJC_OD, PUJC_DO, ID_ZAK, ZAK_JMENO, ID_ZBOZI1, ID_ZBOZI2, ID_ZBOZI3, USER_EDIT, CENA_CELK"); },
         [&] {
             // STAV_PUJC is 0 or 1, so an update can carry a rental from the returned list to the
             // lent one or back. ID_ZAK may be 0, which the condition of the lent list treats
             // apart. The second article is NULL two times in three.
             return QVariantList{int(rng.bounded(20)), int(rng.bounded(2)), day, day.addDays(rng.bounded(30)), int(rng.bounded(13)),
                                 name(), small(31), rng.bounded(3) ? QVariant() : QVariant(small(31)), small(31), small(3),
                                 double(rng.bounded(2000))};
         }, 20},
        {QStringLiteral("INVOICE"), [] { return QStringLiteral("CIS_FAKT, FORMA, ID_VYP, DAT_VYSTAV, CENA_S_DPH, STORNO, JMENO"); },
         [&] {
             return QVariantList{QVariant(), small(3), small(20), day.addDays(rng.bounded(40)), double(rng.bounded(5000)),
                                 int(rng.bounded(2)), name()};
         }, 10},
        {QStringLiteral("USERS"), [] { return QStringLiteral("JMENO, PRAVA"); }, [&] { return QVariantList{name(), 1}; }, 4},
    };

    const int steps = 300;
    for (int step = 0; step < steps; ++step) {
        const Table &t = tables[size_t(rng.bounded(int(tables.size())))];
        // About half of the changes come from the second connection, so both ways into the journal
        // are exercised.
        Writer &w = rng.bounded(2) ? mine : theirs;
        const int id = int(rng.bounded(t.ids)) + 1;
        // Of the ten values, 0 to 3 write a whole row, 4 to 7 change one column and 8 or 9 delete.
        // An update or deletion of an ID that is not there changes nothing, and the lists must
        // then stay as they are.
        const int op = int(rng.bounded(10));
        const QStringList cols = t.columns().split(QStringLiteral(", "));
        QVariantList values = t.values();
        try {
            if (op < 4) {
                QStringList marks;
                // Runs once more than there are columns, for the ID put in front of the values.
                // TYPE_GOOD with its single column gets "?,?".
                for (int i = 0; i <= cols.size(); ++i)
                    marks << QStringLiteral("?");
                values.prepend(id);
                w.run(QStringLiteral("UPDATE OR INSERT INTO %1 (ID, %2) VALUES (%3) MATCHING (ID)").arg(t.name, cols.join(u','), marks.join(u',')),
                      values);
            } else if (op < 8) {
                QStringList sets;
                // One column at a time shows whether a list notices each column it depends on,
                // without another changed column hiding a miss.
                const int k = int(rng.bounded(cols.size()));
                sets << cols[k] + QStringLiteral("=?");
                w.run(QStringLiteral("UPDATE %1 SET %2 WHERE ID=?").arg(t.name, sets.join(u',')), {values[k], id});
            } else {
                w.run(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(t.name), {id});
            }
        } catch (const db::DbError &e) {
            // An invoice number taken twice is refused by the database: that is fine.
            if (!e.isUniqueViolation())
                QFAIL(qPrintable(e.message()));
            // When this copy was the writer, the failed statement left its transaction open. It is
            // ended before the journal is applied, and watched lists found closed are opened again
            // because the comparison below requires them open.
            m.main.RollbackWork();
            m.main.ApplyJournal();
            for (Query *q : m.main.queries())
                if (!q->isOpen() && std::any_of(watched.begin(), watched.end(), [q](const Watched &x) { return x.query == q; }))
                    q->open();
        }
        // The other copy's commit reaches this one as EVENT_DB, which reads the journal.
        m.main.ApplyJournal();
        // All watched lists are compared, also those that do not name the changed table, so a
        // patch that touches the wrong list is found at the step that caused it.
        for (const Watched &x : watched) {
            QVERIFY2(x.query->isOpen(), qPrintable(x.query->name()));
            std::unique_ptr<Query> fresh = x.fresh();
            fresh->open();
            const QString diff = describeDifference(*x.query, *fresh);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("step %1 (%2): ").arg(step).arg(t.name) + diff));
        }
    }
    QCOMPARE(resets, 0);
    // The sequence did move, insert and remove rows of the lists (how many
    // moves depends on the order the changed keys are placed in).
    QVERIFY2(moved > 0, qPrintable(QString::number(moved)));
    QVERIFY2(inserted > 5, qPrintable(QString::number(inserted)));
    QVERIFY2(removed > 5, qPrintable(QString::number(removed)));
    qInfo("rows moved %d, inserted %d, removed %d", moved, inserted, removed);
}

void TestQueryPatch::currentRowFollowsItsKey()
{
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    // The number is padded to three digits so that the order by name equals the order by ID:
    // article 30 stands in row 29.
    for (int i = 1; i <= 50; ++i)
        s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (?, ?, 1, 1)"), {i, QStringLiteral("Zboží %1").arg(i, 3, 10, QLatin1Char('0'))});
    m.main.CommitWork();
    Query *q = m.zbozi->IBQZbozi;
    q->close();
    q->setSQL(QStringLiteral("SELECT A.*, B.TYP, B.BARVA, C.STAV, C.BARVA AS BARVA1 FROM GOODS A "
                             "JOIN TYPE_GOOD B ON A.ID_TYP=B.ID JOIN STATE_GOOD C ON A.ID_STAV=C.ID ORDER BY A.NAZEV"));
    q->open();
    // Makes article 30 the current row; the checks below follow it by its ID.
    QVERIFY(q->locate(QStringLiteral("ID"), 30));
    int resets = 0;
    connect(q, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    // Rows inserted before it, the row itself renamed to move, others deleted.
    s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (100, 'Aaa', 1, 1)"));
    s.exec(QStringLiteral("DELETE FROM GOODS WHERE ID IN (1, 2, 3)"));
    m.main.CommitWork();
    QCOMPARE(q->current(QStringLiteral("ID")).toInt(), 30);
    // Row 29, plus one for 'Aaa' inserted in front, minus the three deleted articles in front,
    // gives 27.
    QCOMPARE(q->currentRow(), 27);
    s.exec(QStringLiteral("UPDATE GOODS SET NAZEV='Zz poslední' WHERE ID=30"));
    m.main.CommitWork();
    QCOMPARE(q->current(QStringLiteral("ID")).toInt(), 30);
    // 'Zz' sorts after 'Zboží', so the renamed article moves to the end and the current row moves
    // with it.
    QCOMPARE(q->currentRow(), q->recordCount() - 1);
    s.exec(QStringLiteral("DELETE FROM GOODS WHERE ID=30"));
    m.main.CommitWork();
    // The current row was the last one and is now gone, so the new last row becomes current.
    QCOMPARE(q->currentRow(), q->recordCount() - 1);
    QCOMPARE(resets, 0);
}

void TestQueryPatch::backgroundLoadThenJournal()
{
    // The lists load on the worker while another copy commits: once loaded,
    // the journal brings the commit in, and what a query shows is what a
    // fresh fetch gives.
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    // Each rental item points at article 1, so renaming that one article changes what every rental
    // shows.
    for (int i = 1; i <= 2000; ++i)
        s.exec(QStringLiteral("INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1) VALUES (?, 1, ?)"), {i, i});
    s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (1, 'Vrtačka', 1, 1)"));
    // Odd IDs are lent and even ones returned, 250 of each. EVID_CISLO falls as the ID rises, so a
    // list left in ID order would not pass for one sorted by number.
    for (int i = 1; i <= 500; ++i)
        s.exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, ID_ZBOZI1) VALUES (?, ?, ?, ?)"), {i, 1000 - i, i % 2, i});
    m.main.CommitWork();
    db::Attachment other;
    db::LoginParams login;
    login.password = QStringLiteral("tulipwand");
    other.open(db.fileName(), login);

    std::vector<Query *> lists = {m.vypujcka->IBQVypujckyP, m.vypujcka->IBQVypujckyV, m.zbozi->IBQZbozi};
    for (Query *q : lists)
        q->close();
    // The load is only started here; the two checks that follow show that it is still running and
    // that the list is not open yet.
    m.main.LoadQueries(lists);
    QVERIFY(m.main.loading());
    QVERIFY(!m.vypujcka->IBQVypujckyP->isOpen());
    {
        db::Transaction t(other);
        t.start();
        // The three changes reach the lists in different ways: a name from a related table, a
        // rental that changes lists, and a row that disappears.
        db::execSql(t, QStringLiteral("UPDATE GOODS SET NAZEV='Bruska' WHERE ID=1"));
        db::execSql(t, QStringLiteral("UPDATE RENT SET STAV_PUJC=1 WHERE ID=2"));
        db::execSql(t, QStringLiteral("DELETE FROM RENT WHERE ID=3"));
        t.commit();
    }
    // EVENT_DB arrives while the load runs: the patch waits for it.
    QVERIFY(m.main.ApplyJournal());
    // The comparison has to come after this: until the load is done the lists are closed and the
    // waiting patch is not applied.
    QVERIFY(m.main.waitForLoads());
    for (Query *q : lists) {
        QVERIFY(q->isOpen());
        std::unique_ptr<Query> fresh;
        if (auto *rq = qobject_cast<RentalQuery *>(q)) {
            // Static because the fresh query is opened after this block has ended and a plain
            // local would be gone by then. It is cleared for each list so that no names are
            // carried over.
            static RentalLookups lookups;
            lookups.clear();
            auto f = std::make_unique<RentalQuery>(m.main, lookups, QStringLiteral("fresh"), q->sql());
            f->setSortField(QStringLiteral("EVID_CISLO"), false);
            fresh = std::move(f);
        } else {
            fresh = std::make_unique<Query>(m.main, QStringLiteral("fresh"), q->sql());
        }
        fresh->open();
        QCOMPARE(describeDifference(*q, *fresh), QString());
    }
    // The 250 lent rentals gain number 2 and lose number 3, which leaves 250.
    QCOMPARE(m.vypujcka->IBQVypujckyP->recordCount(), 250);
    QCOMPARE(m.vypujcka->IBQVypujckyP->asString(0, QStringLiteral("Z1_NAZEV")), QStringLiteral("Bruska"));
}

// A finished load reaches its lists one per turn of the event loop: a list
// opened meanwhile waits for the rest of the load, a list deleted meanwhile
// takes nobody else's rows, and patches wait for the last.
void TestQueryPatch::listsHandedOverOnePerTurn()
{
    TestDatabase db;
    QVERIFY(db.ok());
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &s = m.zbozi->IBSQL1;
    s.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (1, 'Vrtačka', 1, 1)"));
    for (int i = 1; i <= 300; ++i) {
        s.exec(QStringLiteral("INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1) VALUES (?, 1, ?)"), {i, i});
        s.exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, ID_ZBOZI1) VALUES (?, ?, ?, ?)"), {i, i, i % 2, i});
        s.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (?, 1, ?)"), {i, QStringLiteral("Zákazník %1").arg(i)});
    }
    m.main.CommitWork();

    // Second in the list below, so it is deleted after the first list has been handed over and
    // before its own turn comes.
    auto *doomed = new Query(m.main, QStringLiteral("doomed"), QStringLiteral("SELECT * FROM TYPE_GOOD ORDER BY ID"));
    Query *customers = m.zakaznik->IBQCustomersVyber;
    // The order matters: the first entry triggers the handler below, and customers is last so that
    // it is still waiting when the handler runs.
    std::vector<Query *> lists = {m.zbozi->IBQZbozi, doomed, m.vypujcka->IBQVypujckyP, m.vypujcka->IBQVypujckyV, customers};
    for (Query *q : lists)
        q->close();
    int resets = 0;
    connect(customers, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    // Both start with the value opposite to the expected one, so the test fails if the handler
    // never runs.
    bool loadingWhenFirstIn = false, customersOpenWhenFirstIn = true;
    // The connection is cut on the first call, because a second run would delete doomed again.
    QMetaObject::Connection first = connect(m.zbozi->IBQZbozi, &Query::opened, this, [&] {
        disconnect(first);
        // The first list is in; the others follow one turn at a time.
        loadingWhenFirstIn = m.main.loading();
        customersOpenWhenFirstIn = customers->isOpen();
        delete doomed;
        // Changed by this copy meanwhile: the patch waits until every list is in.
        s.exec(QStringLiteral("UPDATE CUSTOMERS SET JMENO='Ábel' WHERE ID=300"));
        m.main.CommitWork();
        // Customers still waits for its rows from the load. A fetch here would fill the list once
        // more and show as a second reset.
        customers->open();
    });
    m.main.LoadQueries(lists);
    QVERIFY(WaitFor([&] { return customers->isOpen(); }, 10000));
    QVERIFY(loadingWhenFirstIn);
    QVERIFY(!customersOpenWhenFirstIn);
    QVERIFY(customers->isOpen());
    QVERIFY(!m.main.loading());
    // Filled once (by the load, not a fetch of its own), then patched.
    QCOMPARE(resets, 1);
    QCOMPARE(customers->recordCount(), 300);
    // The load may have read the customer before the rename, so the new name shows that the
    // waiting patch was applied after the last list came in.
    QCOMPARE(customers->asString(299, QStringLiteral("JMENO")), QStringLiteral("Ábel"));
    QCOMPARE(m.vypujcka->IBQVypujckyP->recordCount(), 150);
    QCOMPARE(m.vypujcka->IBQVypujckyV->recordCount(), 150);
    QCOMPARE(m.vypujcka->IBQVypujckyP->asString(0, QStringLiteral("Z1_NAZEV")), QStringLiteral("Vrtačka"));
}

// Needs no window system: a QCoreApplication gives the event loop that the background loads depend
// on, and the item models work without a GUI.
QTEST_GUILESS_MAIN(TestQueryPatch)
#include "tst_querypatch.moc"

void TestQueryPatch::relatedChangeSeenNowhere_data()
{
    QTest::addColumn<QString>("where");   // the list's condition ("" none)
    QTest::addColumn<QString>("change");  // the statement run in USERS
    QTest::addColumn<bool>("refetched");  // whether the list may be fetched whole again
    // A login counts in USERS; the invoice book shows only the users' names.
    QTest::newRow("login counted") << "" << "UPDATE USERS SET NUM_LOGIN=COALESCE(NUM_LOGIN, 0)+1 WHERE ID=1" << false;
    // Without a WHERE both users change, so each of the 260 invoices is related to a changed row
    // through both joins, yet no shown value differs.
    QTest::newRow("both users' logins counted") << "" << "UPDATE USERS SET NUM_LOGIN=COALESCE(NUM_LOGIN, 0)+1" << false;
    QTest::newRow("renamed") << "" << "UPDATE USERS SET JMENO='Vedoucí' WHERE ID=1" << true;
    QTest::newRow("issuer renamed") << "" << "UPDATE USERS SET JMENO='Anna B.' WHERE ID=2" << true;
    // The left join keeps the invoices of the deleted user, so the list stays at 260 rows and
    // JMENO_VYSTAV becomes NULL in those rows.
    QTest::newRow("issuer deleted") << "" << "DELETE FROM USERS WHERE ID=2" << true;
    // A list that picks its rows by the related row itself.
    QTest::newRow("login counted, list by login count") << "WHERE U1.NUM_LOGIN < 1"
                                                        << "UPDATE USERS SET NUM_LOGIN=1 WHERE ID=1" << true;
}

void TestQueryPatch::relatedChangeSeenNowhere()
{
    // Many rows hold one user's ID (the manager issued every invoice): a change
    // of that user that shows in no column leaves the list as it is, without
    // fetching it whole; a change that shows is in every row holding the ID.
    QFETCH(QString, where);
    QFETCH(QString, change);
    QFETCH(bool, refetched);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &sql = m.zakaznik->IBSQL1;
    m.main.StartTransaction();
    // The count must start as a number: with NULL, "U1.NUM_LOGIN < 1" would not be true and the
    // list by login count would start empty instead of with 260 rows.
    sql.exec(QStringLiteral("UPDATE USERS SET NUM_LOGIN=0 WHERE ID=1"));
    sql.exec(QStringLiteral("INSERT INTO USERS (ID, JMENO, HESLO, NUM_LOGIN, PRAVA) VALUES (2, 'anna', '', 0, 0)"));
    // User 1 edited all 260 invoices, while the issuer is user 2 except where the ID divides by 3:
    // 174 invoices for user 2 and 86 for user 1.
    for (int id = 1; id <= 260; ++id)
        sql.exec(QStringLiteral("INSERT INTO INVOICE (ID, CIS_FAKT, FORMA, USER_EDIT, USER_VYSTAV, JMENO, CENA_S_DPH) "
                                "VALUES (?, ?, 1, 1, ?, ?, ?)"),
                 {id, 20260000 + id, id % 3 ? 2 : 1, QStringLiteral("Zákazník %1").arg(id), id * 10.5});
    m.main.CommitWork();

    const QString book = QStringLiteral(
        "SELECT A.*, F.FORMA AS FORMA_UHRADY, R.EVID_CISLO, U1.JMENO AS JMENO_EDIT, U2.JMENO AS JMENO_VYSTAV FROM INVOICE A "
        "LEFT JOIN INVOICE_FORM F ON A.FORMA=F.ID LEFT JOIN RENT R ON A.ID_VYP=R.ID "
        "LEFT JOIN USERS U1 ON A.USER_EDIT=U1.ID LEFT JOIN USERS U2 ON A.USER_VYSTAV=U2.ID ");
    Query list(m.main, QStringLiteral("book"), book + where);
    list.open();
    QCOMPARE(list.recordCount(), 260);
    // Counted from after the first open, so a reset seen later means that the list was fetched
    // whole again.
    int resets = 0;
    connect(&list, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });

    m.main.StartTransaction();
    sql.exec(change);
    // This commit brings the change into the open list through the journal; nothing else is called
    // before the comparison.
    m.main.CommitWork();

    // For the list by login count the update leaves no row that fits, so both queries must now be
    // empty.
    Query fresh(m.main, QStringLiteral("fresh"), book + where);
    fresh.open();
    const QString diff = describeDifference(list, fresh);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The flag permits a whole fetch but does not demand one. The content was compared above in
    // either case.
    if (!refetched)
        QCOMPARE(resets, 0);
}
