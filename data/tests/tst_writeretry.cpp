// Two copies saving at once: a save that meets another copy's lock or
// update is retried on fresh rows and succeeds; one behind a lock that is never
// released gives up within a few seconds, tells the user and writes nothing.
#include "data/fbclient.h"
#include "data/writeunit.h"
#include "tests/testdb.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Another copy: its own attachment on its own thread, changing the one KOLVEX
// row and holding the change uncommitted for `holdMs` before committing.
class OtherCopy {
public:
    OtherCopy(const QString &file, int holdMs)
    {
        m_thread = std::thread([this, file, holdMs] {
            try {
                db::Attachment att;
                db::LoginParams login;
                login.password = QStringLiteral("tulipwand");
                att.open(file, login);
                db::Transaction t(att);
                t.start();
                db::execSql(t, QStringLiteral("UPDATE KOLVEX SET TEXT = 'other copy' WHERE ID = 1"));
                m_holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                t.commit();
                att.close();
            } catch (const std::exception &e) {
                m_error = QString::fromUtf8(e.what());
                m_holding = true;
            }
        });
        while (!m_holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~OtherCopy() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    QString error() const { return m_error; }

private:
    std::thread m_thread;
    std::atomic<bool> m_holding{false};
    QString m_error;
};

} // namespace

class TestWriteRetry : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    }
    void cleanup() { m_db.reset(); }

    void bothWritersOfOneRowSucceed_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("attempts");
        // Committed while this copy waits for the lock: one update conflict.
        QTest::newRow("other commits during the wait") << 300 << 2;
        // Held beyond one lock wait: a lock time-out, then the row is free.
        QTest::newRow("other holds longer than a lock wait") << 2600 << 3;
    }

    void bothWritersOfOneRowSucceed()
    {
        QFETCH(int, holdMs);
        QFETCH(int, attempts);
        ScriptedMessages msgs;
        TestModules a(m_db->dbPath());
        QVERIFY(a.connected);
        a.main.CommitWork();
        OtherCopy other(m_db->fileName(), holdMs);
        int tries = 0;
        const bool ok = RunWrite(a.main, [&] {
            ++tries;
            a.zbozi->IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET TEXT = ? WHERE ID = 1"),
                                 {QStringLiteral("this copy")});
        });
        other.join();
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
        QVERIFY(ok);
        QVERIFY2(tries >= 2 && tries <= attempts, qPrintable(QString::number(tries)));
        QVERIFY(msgs.all().isEmpty());
        QCOMPARE(a.zbozi->IBSQL1.scalar(QStringLiteral("SELECT TEXT FROM KOLVEX WHERE ID = 1")).toString(),
                 QStringLiteral("this copy"));
    }

    void aLockNeverReleasedGivesUpSoon()
    {
        ScriptedMessages msgs;
        TestModules a(m_db->dbPath());
        QVERIFY(a.connected);
        a.main.CommitWork();
        OtherCopy other(m_db->fileName(), 15000);
        QElapsedTimer spent;
        spent.start();
        const bool ok = RunWrite(a.main, [&] {
            a.zbozi->IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET TEXT = 'this copy' WHERE ID = 1"));
        });
        const qint64 ms = spent.elapsed();
        QVERIFY(!ok);
        // No new attempt after the budget; the last one waits one lock wait at most.
        QVERIFY2(ms < kRunWriteBudgetMs + 3000, qPrintable(QString::number(ms)));
        QCOMPARE(msgs.errors, QStringList{BusyMessage()});
        other.join();
        QCOMPARE(a.zbozi->IBSQL1.scalar(QStringLiteral("SELECT TEXT FROM KOLVEX WHERE ID = 1")).toString(),
                 QStringLiteral("other copy"));
    }
};

QTEST_MAIN(TestWriteRetry)
#include "tst_writeretry.moc"
