// EVENT_DB: a commit by another copy of the program sharing the local database
// file (here a separate isql process) reaches this copy on the window thread.
#include "tests/testdb.h"

#include <QThread>
#include <QtTest>

class TestEvents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commitInAnotherProcessArrivesOnWindowThread();
    void ownCommitArrivesToo();
    void burstOfCommitsIsNotLost();
    void unregisteredListenerStaysQuiet();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestEvents::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestEvents::commitInAnotherProcessArrivesOnWindowThread()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    int alerts = 0;
    bool onWindowThread = true;
    connect(&m.main, &TDataModule_main::databaseChanged, this, [&] {
        ++alerts;
        onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
    });
    m.main.IBEvents1.registerEvents(m.main.IBDatabase1);
    // The first delivery only tells the current count: no alert.
    QTest::qWait(200);
    QCOMPARE(alerts, 0);
    int code = -1;
    const QString out = RunIsql(m_db->fileName(), QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (900, 'druhá kopie');"), QStringLiteral("x"), &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(WaitFor([&] { return alerts >= 1; }));
    QVERIFY(onWindowThread);
    // The other copy's row is visible after the reload the event starts.
    m.main.CommitWork();
    m.zbozi->IBQZboziAll->open();
    QVERIFY(m.zbozi->IBQZboziAll->locate(QStringLiteral("ID"), 900));
    QCOMPARE(m.zbozi->IBQZboziAll->current(QStringLiteral("NAZEV")).toString(), QStringLiteral("druhá kopie"));
    m.zbozi->IBSQL1.exec(QStringLiteral("DELETE FROM GOODS"));
    m.main.CommitWork();
}

void TestEvents::ownCommitArrivesToo()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    int alerts = 0;
    connect(&m.main, &TDataModule_main::databaseChanged, this, [&] { ++alerts; });
    m.main.IBEvents1.registerEvents(m.main.IBDatabase1);
    QTest::qWait(100);
    m.zbozi->IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET TEXT = 'x' WHERE ID = 1"));
    QTest::qWait(100);
    QCOMPARE(alerts, 0); // nothing before the commit
    m.main.CommitWork();
    QVERIFY(WaitFor([&] { return alerts == 1; }));
}

void TestEvents::burstOfCommitsIsNotLost()
{
    TestModules m(m_db->dbPath());
    TestModules other(m_db->dbPath());
    QVERIFY(m.connected && other.connected);
    int alerts = 0;
    connect(&m.main, &TDataModule_main::databaseChanged, this, [&] { ++alerts; });
    m.main.IBEvents1.registerEvents(m.main.IBDatabase1);
    QTest::qWait(100);
    for (int i = 0; i < 20; ++i) {
        other.zbozi->IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET TEXT = ? WHERE ID = 1"), {QString::number(i)});
        other.main.CommitWork();
    }
    // A burst may merge into fewer deliveries, but at least one arrives and the
    // listener keeps listening afterwards.
    QVERIFY(WaitFor([&] { return alerts >= 1; }));
    QTest::qWait(200);
    const int before = alerts;
    other.zbozi->IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET TEXT = 'last' WHERE ID = 1"));
    other.main.CommitWork();
    QVERIFY(WaitFor([&] { return alerts > before; }));
}

void TestEvents::unregisteredListenerStaysQuiet()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    int alerts = 0;
    connect(&m.main, &TDataModule_main::databaseChanged, this, [&] { ++alerts; });
    m.main.IBEvents1.registerEvents(m.main.IBDatabase1);
    QTest::qWait(100);
    m.main.IBEvents1.unregisterEvents();
    QVERIFY(!m.main.IBEvents1.registered());
    m.zbozi->IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET TEXT = 'y' WHERE ID = 1"));
    m.main.CommitWork();
    QTest::qWait(300);
    QCOMPARE(alerts, 0);
}

QTEST_MAIN(TestEvents)
#include "tst_events.moc"
