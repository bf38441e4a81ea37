// Two copies of the program on one database (an embedded file, and through the
// Firebird server): a change committed by one is in the other's list within a
// second, patched in place — the current row stays on its customer, the
// selection and the scroll position stay, and the list is never reset.
#include "lists/listgrid.h"
#include "tests/testdb.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QtTest>

class TestListPatch : public QObject {
    Q_OBJECT
private slots:
    void changeReachesTheOtherCopy_data();
    void changeReachesTheOtherCopy();
};

void TestListPatch::changeReachesTheOtherCopy_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded file") << false;
    QTest::newRow("server") << true;
}

void TestListPatch::changeReachesTheOtherCopy()
{
    QFETCH(bool, server);
    std::unique_ptr<TestDatabase> file;
    std::unique_ptr<ServerShopDatabase> shop;
    QString path, password = QStringLiteral("tulipwand");
    if (server) {
        QVERIFY2(!TestServer::host().isEmpty(), "no test server: run scripts/fbserver.sh start build/fbserver (scripts/test.sh does)");
        shop = std::make_unique<ServerShopDatabase>(QStringLiteral("listpatch"));
        QVERIFY2(shop->ok(), qPrintable(shop->error()));
        path = shop->path();
        password = shop->password();
    } else {
        file = std::make_unique<TestDatabase>();
        QVERIFY(file->ok());
        path = file->dbPath();
    }

    TestModules a(path, password), b(path, password);
    QVERIFY(a.connected && b.connected);
    for (int i = 1; i <= 300; ++i)
        b.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (?, 1, ?)"),
                                {i, QStringLiteral("Zákazník %1").arg(i, 3, 10, QLatin1Char('0'))});
    b.main.CommitWork();
    // A has read the journal up to here (its EVENT_DB would have done so).
    a.main.ApplyJournal();

    Query *list = a.zakaznik->IBCustomers;
    list->close();
    list->setSQL(QStringLiteral("SELECT A.*, B.TYP, B.BARVA FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID ORDER BY A.JMENO"));
    list->open();
    QCOMPARE(list->recordCount(), 300);
    ListGrid grid;
    grid.setColumns(list, {ListColumn{QStringLiteral("JMENO"), QStringLiteral("Jmeno"), {}, 200},
                           ListColumn{QStringLiteral("TYP"), QStringLiteral("Typ"), {}, 100}});
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(list->locate(QStringLiteral("ID"), 150));
    QCOMPARE(grid.currentIndex().row(), 149);
    const int scroll = grid.verticalScrollBar()->value();
    QVERIFY(scroll > 0);

    // What the program does on EVENT_DB: read the journal and patch.
    bool patched = false;
    connect(&a.main, &TDataModule_main::databaseChanged, this, [&] { patched = a.main.ApplyJournal() || patched; });
    int resets = 0;
    connect(grid.model(), &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    a.main.IBEvents1.registerEvents(a.main.IBDatabase1);
    QTest::qWait(200);

    // The other copy: three customers that sort first, one renamed, one gone.
    SqlExecutor &s = b.zakaznik->IBSQL1;
    for (int i = 0; i < 3; ++i)
        s.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (?, 1, ?)"), {1000 + i, QStringLiteral("Ábel %1").arg(i)});
    s.exec(QStringLiteral("UPDATE CUSTOMERS SET JMENO='Zákazník 150 (nový)' WHERE ID=150"));
    s.exec(QStringLiteral("UPDATE CUSTOMERS SET JMENO='Šárka' WHERE ID=20"));
    s.exec(QStringLiteral("DELETE FROM CUSTOMERS WHERE ID=7"));
    QElapsedTimer clock;
    b.main.CommitWork();
    clock.start();
    QVERIFY(WaitFor([&] { return list->recordCount() == 302; }, 3000));
    QVERIFY2(clock.elapsed() <= 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));

    QCOMPARE(resets, 0);
    QCOMPARE(list->current(QStringLiteral("ID")).toInt(), 150);
    QCOMPARE(list->asString(list->currentRow(), QStringLiteral("JMENO")), QStringLiteral("Zákazník 150 (nový)"));
    QCOMPARE(grid.currentIndex().row(), list->currentRow());
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.verticalScrollBar()->value(), scroll);
    // The same rows in the same order as the list fetched afresh.
    Query fresh(a.main, QStringLiteral("fresh"), list->sql());
    fresh.open();
    QCOMPARE(fresh.recordCount(), list->recordCount());
    for (int r = 0; r < fresh.recordCount(); ++r)
        QCOMPARE(list->value(r, QStringLiteral("ID")), fresh.value(r, QStringLiteral("ID")));
}

QTEST_MAIN(TestListPatch)
#include "tst_listpatch.moc"
