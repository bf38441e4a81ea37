// A shop that gives the program a server user of its own instead of SYSDBA,
// set up as the README shows: the program connects with it, reads and saves,
// and keeps in step with another copy. Needs the test server.
#include "data/writeunit.h"
#include "tests/testdb.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestServerUser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void shopUserWorksAsTheReadmeSetsItUp();

private:
    std::unique_ptr<ServerShopDatabase> m_shop;
    QString m_user;
};

void TestServerUser::initTestCase()
{
    QVERIFY2(!TestServer::host().isEmpty(), "no test server: run scripts/fbserver.sh start build/fbserver (scripts/test.sh does)");
    m_shop = std::make_unique<ServerShopDatabase>(QStringLiteral("shopuser"));
    QVERIFY2(m_shop->ok(), qPrintable(m_shop->error()));
    m_user = QStringLiteral("PUJCOVNA_%1").arg(QCoreApplication::applicationPid());
}

void TestServerUser::cleanupTestCase()
{
    if (m_shop)
        RunIsql(TDataModule_main::databaseFileName(m_shop->path()), QStringLiteral("DROP USER %1;").arg(m_user), m_shop->password());
    m_shop.reset();
}

void TestServerUser::shopUserWorksAsTheReadmeSetsItUp()
{
    // The README's own statements, with the user's name of this test.
    QFile readme(QStringLiteral(KOLVEX_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const int from = text.indexOf(QStringLiteral("    SET TERM ^;"));
    const int to = text.indexOf(QStringLiteral("    COMMIT;"), from);
    QVERIFY(from > 0 && to > from);
    QString grants = text.mid(from, to - from);
    grants.replace(QStringLiteral("PUJCOVNA"), m_user);
    const QString db = TDataModule_main::databaseFileName(m_shop->path());
    int code = -1;
    QString out = RunIsql(db, QStringLiteral("CREATE USER %1 PASSWORD 'shop-pw';").arg(m_user), m_shop->password(), &code);
    QVERIFY2(code == 0, qPrintable(out));
    out = RunIsql(db, grants, m_shop->password(), &code);
    QVERIFY2(code == 0 && !out.contains(QStringLiteral("Statement failed")), qPrintable(out));

    TDataModule_main dm;
    dm.retryPauseMs = 1;
    dm.attemptCounter = TDataModule_main::kMaxAttempts - 1;
    dm.user = m_user;
    dm.password = QStringLiteral("shop-pw");
    QVERIFY2(dm.ConnectDatabase(m_shop->path()), qPrintable(dm.lastError()));
    TDataModule_zakaznik zakaznik(dm);
    QVERIFY(RunWrite(dm, [&] {
        zakaznik.IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, AKT_PUJC) VALUES (1, 1, 'Pavel', -1)"));
    }));
    zakaznik.IBCustomersAll->open();
    QCOMPARE(zakaznik.IBCustomersAll->recordCount(), 1);
    // The change journal works for that user too.
    QVERIFY(dm.journalReady);

    // A wrong password for it is refused.
    TDataModule_main wrong;
    wrong.retryPauseMs = 1;
    wrong.attemptCounter = TDataModule_main::kMaxAttempts - 1;
    wrong.user = m_user;
    wrong.password = QStringLiteral("not-it");
    QVERIFY(!wrong.ConnectDatabase(m_shop->path()));
}

QTEST_MAIN(TestServerUser)
#include "tst_serveruser_server.moc"
