// Copies of the program on several computers share one database on a Firebird
// server and keep in step through EVENT_DB. Needs the server that the test
// script starts on 127.0.0.1.
#include "tests/testdb.h"

#include <QThread>
#include <QtTest>

class TestEventsServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commitOfOneCopyReachesTheOther();
    void wrongPasswordIsRefused();

private:
    std::unique_ptr<ServerShopDatabase> m_shop;
    QString m_path; // host:/folder/
};

void TestEventsServer::initTestCase()
{
    QVERIFY2(!TestServer::host().isEmpty(), "no test server: run scripts/fbserver.sh start build/fbserver (scripts/test.sh does)");
    m_shop = std::make_unique<ServerShopDatabase>(QStringLiteral("events"));
    QVERIFY2(m_shop->ok(), qPrintable(m_shop->error()));
    m_path = m_shop->path();
}

void TestEventsServer::cleanupTestCase()
{
    m_shop.reset();
}

void TestEventsServer::commitOfOneCopyReachesTheOther()
{
    TestModules a(m_path, TestServer::password());
    TestModules b(m_path, TestServer::password());
    QVERIFY(a.connected && b.connected);
    int alertsA = 0, alertsB = 0;
    bool onWindowThread = true;
    connect(&a.main, &TDataModule_main::databaseChanged, this, [&] {
        ++alertsA;
        onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
    });
    connect(&b.main, &TDataModule_main::databaseChanged, this, [&] { ++alertsB; });
    a.main.IBEvents1.registerEvents(a.main.IBDatabase1);
    b.main.IBEvents1.registerEvents(b.main.IBDatabase1);
    QTest::qWait(300);
    QCOMPARE(alertsA, 0);

    b.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, AKT_PUJC) VALUES (1, 1, 'Šťastný', -1)"));
    b.main.CommitWork();
    QVERIFY(WaitFor([&] { return alertsA >= 1 && alertsB >= 1; }));
    QVERIFY(onWindowThread);
    a.main.CommitWork();
    a.zakaznik->IBCustomers->open();
    QCOMPARE(a.zakaznik->IBCustomers->recordCount(), 1);
    QCOMPARE(a.zakaznik->IBCustomers->asString(0, QStringLiteral("JMENO")), QStringLiteral("Šťastný"));

    // Still listening after the first delivery, and after a copy leaves.
    const int before = alertsA;
    b.main.CloseDatabase();
    TestModules c(m_path, TestServer::password());
    QVERIFY(c.connected);
    c.zakaznik->IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET FIRMA = 'Firma' WHERE ID = 1"));
    c.main.CommitWork();
    QVERIFY(WaitFor([&] { return alertsA > before; }));
}

void TestEventsServer::wrongPasswordIsRefused()
{
    // A server checks the password (the embedded engine does not).
    TDataModule_main dm;
    dm.retryPauseMs = 1;
    dm.attemptCounter = 8; // one attempt left
    dm.password = QStringLiteral("not-the-password");
    QVERIFY(!dm.ConnectDatabase(m_path));
    QVERIFY(!dm.lastError().isEmpty());
}

QTEST_MAIN(TestEventsServer)
#include "tst_events_server.moc"
