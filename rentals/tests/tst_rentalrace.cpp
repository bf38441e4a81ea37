// Two workstations lending the same good at the same moment, each with its own
// connection to one database: an embedded file, and the Firebird test server on
// loopback (scripts/fbserver.sh; the row is skipped when none is configured).
//
// The saves really overlap: the other workstation's save has locked and lent
// the good and is held, uncommitted, behind a third connection's lock on its
// customer while the editor's save starts and waits for the good. Then the
// third connection lets go. Exactly one rental is stored; the editor answers
// with the rented-good message and stays open with everything the user entered.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "rentals/frm_vypujcka.h"
#include "rentals/rentalchoice.h"
#include "rentals/rentallogic.h"
#include "rentals/rentalsave.h"
#include "rentals/tests/rentalrows.h"
#include "tests/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace rentrows;

namespace {

const QDateTime kNow(QDate(2024, 6, 10), QTime(8, 0, 30));

// Waits until the attachment runs a statement containing `text` that has not
// finished (it is waiting for a lock). Each look is a new monitoring snapshot.
bool waitForRunningStatement(TestModules &watcher, const std::atomic<qint64> &attachment, const QString &text,
                             int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (attachment.load() > 0) {
            const int running = watcher.zakaznik->IBSQL1
                                    .scalar(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID=? "
                                                           "AND MON$STATE=1 AND MON$SQL_TEXT CONTAINING ?"),
                                            {attachment.load(), text})
                                    .toInt();
            watcher.main.RollbackWork();
            if (running > 0)
                return true;
        }
        QThread::msleep(5);
    }
    return false;
}

bool waitForFlag(const std::atomic<bool> &flag, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!flag.load() && !deadline.hasExpired())
        QThread::msleep(2);
    return flag.load();
}

qint64 connectionId(TestModules &m)
{
    return m.vypujcka->IBSQL1.scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
}

} // namespace

class TestRentalRace : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sameGoodAtTheSameMoment_data();
    void sameGoodAtTheSameMoment();
    void sameNumberAtTheSameMoment_data();
    void sameNumberAtTheSameMoment();
};

void TestRentalRace::init()
{
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.User.Id = 1;
    Clock::setFixed(kNow);
    SetCurrentLanguage(QStringLiteral("czech.ini"));
}

void TestRentalRace::cleanup()
{
    Clock::setFixed(QDateTime());
}

void TestRentalRace::sameGoodAtTheSameMoment_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded file") << false;
    QTest::newRow("server") << true;
}

void TestRentalRace::sameGoodAtTheSameMoment()
{
    QFETCH(bool, server);
    // The program folder (language files, settings) and, for the file row, the database.
    TestDatabase file;
    QVERIFY2(file.ok(), qPrintable(file.error()));
    QString path = file.dbPath(), password = QStringLiteral("tulipwand");
    std::unique_ptr<ServerShopDatabase> shop;
    if (server) {
        if (TestServer::host().isEmpty())
            QSKIP("no test server configured (scripts/fbserver.sh start <build>/fbserver, or KOLVEX_TEST_FBENV)");
        shop = std::make_unique<ServerShopDatabase>(QStringLiteral("rentalrace"));
        QVERIFY2(shop->ok(), qPrintable(shop->error()));
        path = shop->path();
        password = shop->password();
    }

    // This workstation: its modules are the program's (the editor uses them).
    TestModules mine(path, password);
    QVERIFY(mine.connected);
    QCOMPARE(DataModule_vypujcka, mine.vypujcka.get());
    SqlExecutor &sql = mine.vypujcka->IBSQL1;
    addCustomer(sql, 1, QStringLiteral("Jan Novák"));
    addCustomer(sql, 2, QStringLiteral("Petra Svobodová"));
    addGood(sql, 1, QStringLiteral("Bruska"), QStringLiteral("B-100"), 100, 500);
    addGood(sql, 2, QStringLiteral("Pila"), QStringLiteral("P-200"), 200, 300);
    mine.main.CommitWork();
    const GoodFigures goodBefore = good(sql, 1);
    std::atomic<qint64> myConnection{connectionId(mine)};
    mine.main.CommitWork();

    ScriptedMessages msgs;
    Tfrm_vypujcka editor;
    editor.Mode = QStringLiteral("VYPUJC");
    editor.RecordId = 0;

    // The other workstation lends good 1 to customer 2, for another period.
    const QDateTime otherStart(QDate(2024, 6, 10), QTime(7, 55)), otherEnd(QDate(2024, 6, 12), QTime(18, 0));
    std::atomic<bool> held{false}, otherWaits{false}, editorWaited{false}, setupFailed{false};
    std::atomic<qint64> otherConnection{0};
    SaveResult otherResult;

    // The third connection: holds customer 2 until the editor's save waits for
    // the good, so the other save stays open and uncommitted until then.
    std::thread holderThread([&] {
        TestModules holder(path, password), watcher(path, password);
        if (!holder.connected || !watcher.connected) {
            setupFailed = true;
            held = true;
            return;
        }
        holder.zakaznik->IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=AKT_PUJC WHERE ID=2"));
        held = true;
        otherWaits = waitForRunningStatement(watcher, otherConnection, QStringLiteral("UPDATE CUSTOMERS"), 20000);
        if (otherWaits)
            editorWaited = waitForRunningStatement(watcher, myConnection, QStringLiteral("WITH LOCK"), 20000);
        holder.main.RollbackWork();
    });
    std::unique_ptr<std::thread> otherThread;
    const auto joinAll = qScopeGuard([&] {
        holderThread.join();
        if (otherThread)
            otherThread->join();
    });
    QVERIFY(waitForFlag(held, 30000));
    QVERIFY(!setupFailed);
    otherThread = std::make_unique<std::thread>([&] {
        TestModules other(path, password);
        if (!other.connected) {
            otherResult.error = other.main.lastError();
            return;
        }
        otherConnection = connectionId(other);
        RentalValues v;
        v.evidCislo = 50;
        v.start = otherStart;
        v.end = otherEnd;
        v.total = 300;
        v.customerId = 2;
        v.user = 1;
        RentalSlot s;
        s.slot = 1;
        s.goodId = 1;
        s.cena1 = 100;
        s.zaloha = 500;
        v.goods << s;
        otherResult = SaveNewRental({*other.vypujcka, *other.zbozi, *other.zakaznik}, v);
    });

    msgs.onModal = [&](QDialog *d) {
        if (d != &editor)
            return int(QDialog::Rejected);
        Tfrm_vypujcka &e = editor;
        e.comboJmeno->setCurrentIndex(e.customers()->find(1));
        for (const auto &[slot, goodId] : {std::pair{1, 2}, std::pair{2, 1}}) {
            Tfrm_vypujcka::Slot &s = e.goodsSlots[size_t(slot - 1)];
            s.check->click();
            s.nazev->setCurrentIndex(e.goods()->find(goodId));
        }
        e.goodsSlots[1].poznamky->setText(QStringLiteral("nový kotouč"));
        e.editZastupJmeno->setText(QStringLiteral("Marie Nováková"));
        e.PageControlMain->setCurrentIndex(0);
        const QString price = e.editCenaCelk->text();

        // The other save has good 1 locked and lent, and is not committed.
        if (!waitForFlag(otherWaits, 30000))
            return int(QDialog::Rejected);
        e.btnSaveClick();
        [&] {
            QVERIFY2(editorWaited, "the editor's save did not wait for the other workstation's lock");
            QCOMPARE(msgs.infos, QStringList{Tr("frmRent", "STR_GOOD_ISRENTED").replace("%d", "2")});
            QVERIFY(msgs.errors.isEmpty());
            // The window stays with the user's values, on the tab of the rented good.
            QVERIFY(e.isVisible());
            QCOMPARE(e.result(), int(QDialog::Rejected));
            QCOMPARE(e.PageControlMain->currentIndex(), TabOfSlot(2));
            QCOMPARE(e.comboJmeno->currentText(), QStringLiteral("Jan Novák"));
            QCOMPARE(e.goodsSlots[0].nazev->currentText(), QStringLiteral("Pila"));
            QCOMPARE(e.goodsSlots[1].nazev->currentText(), QStringLiteral("Bruska"));
            QVERIFY(e.goodsSlots[0].check->isChecked() && e.goodsSlots[1].check->isChecked());
            QCOMPARE(e.goodsSlots[1].poznamky->text(), QStringLiteral("nový kotouč"));
            QCOMPARE(e.editZastupJmeno->text(), QStringLiteral("Marie Nováková"));
            QCOMPARE(e.editCenaCelk->text(), price);
        }();
        if (QTest::currentTestFailed())
            return int(QDialog::Rejected);
        // The user takes the rented good out and saves the rest.
        e.goodsSlots[1].check->click();
        e.btnSaveClick();
        return e.result();
    };
    const int shown = ShowModal(&editor);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(otherWaits, "the other workstation's save never waited with the good locked");
    QCOMPARE(shown, int(QDialog::Accepted));
    otherThread->join();
    otherThread.reset();
    QCOMPARE(otherResult.status, SaveResult::Saved);

    // Good 1 went out once, with the other workstation's rental and period.
    mine.main.CommitWork();
    QCOMPARE(count(sql, QStringLiteral("RENT")), 2);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT_GOOD WHERE ID_ZBOZI=1")).toInt(), 1);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT_GOOD WHERE ID_ZBOZI=2")).toInt(), 1);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT ID_ZAK FROM RENT WHERE ID=?"), {otherResult.rentId}).toInt(), 2);
    const GoodFigures g1 = good(sql, 1);
    QCOMPARE(g1.pujceni, 1);
    QCOMPARE(g1.od, otherStart);
    QCOMPARE(g1.to, otherEnd);
    QCOMPARE(g1.pocet, goodBefore.pocet);
    QCOMPARE(customer(sql, 2).akt, 1);
    // This workstation's rental holds only the good it could lend.
    const int mineId = sql.scalar(QStringLiteral("SELECT ID FROM RENT WHERE ID_ZAK=1")).toInt();
    QVERIFY(mineId > 0 && mineId != otherResult.rentId);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT G.ID_ZBOZI FROM RENT R JOIN RENT_GOOD G ON G.ID=R.ID_ZBOZI1 WHERE R.ID=?"),
                        {mineId})
                 .toInt(),
             2);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT ZAS_JMENO FROM RENT WHERE ID=?"), {mineId}).toString(),
             QStringLiteral("Marie Nováková"));
    QCOMPARE(good(sql, 2).pujceni, 1);
    QCOMPARE(customer(sql, 1).akt, 1);

    // Returned, the good counts one rental more: once, not twice.
    RentalValues back;
    back.evidCislo = 50;
    back.start = otherStart;
    back.end = otherEnd;
    back.total = 300;
    back.customerId = 2;
    back.user = 1;
    RentalSlot s;
    s.slot = 1;
    s.goodId = 1;
    s.rentGoodId = sql.scalar(QStringLiteral("SELECT ID FROM RENT_GOOD WHERE ID_ZBOZI=1")).toInt();
    s.cena1 = 100;
    s.zaloha = 500;
    back.goods << s;
    mine.main.CommitWork();
    QCOMPARE(SaveExistingRental({*mine.vypujcka, *mine.zbozi, *mine.zakaznik}, otherResult.rentId, back, true, false).status,
             SaveResult::Saved);
    QCOMPARE(good(sql, 1).pocet, goodBefore.pocet + 1);
    QCOMPARE(good(sql, 1).vydelano, goodBefore.vydelano + 300);
    QCOMPARE(customer(sql, 2), (CustomerFigures{0, 1, 300}));
}

void TestRentalRace::sameNumberAtTheSameMoment_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded file") << false;
    QTest::newRow("server") << true;
}

// Two workstations lend different goods at the same moment, both under the
// evidence number proposed to them. The editor's save has checked the number
// and waits (its customer is held by a third connection) when the other
// workstation stores a rental with that number. The editor is told, offered
// the next number, and stores its rental under it; no number is held twice.
void TestRentalRace::sameNumberAtTheSameMoment()
{
    QFETCH(bool, server);
    TestDatabase file;
    QVERIFY2(file.ok(), qPrintable(file.error()));
    QString path = file.dbPath(), password = QStringLiteral("tulipwand");
    std::unique_ptr<ServerShopDatabase> shop;
    if (server) {
        if (TestServer::host().isEmpty())
            QSKIP("no test server configured (scripts/fbserver.sh start <build>/fbserver, or KOLVEX_TEST_FBENV)");
        shop = std::make_unique<ServerShopDatabase>(QStringLiteral("numberrace"));
        QVERIFY2(shop->ok(), qPrintable(shop->error()));
        path = shop->path();
        password = shop->password();
    }
    TestModules mine(path, password);
    QVERIFY(mine.connected);
    SqlExecutor &sql = mine.vypujcka->IBSQL1;
    addCustomer(sql, 1, QStringLiteral("Jan Novák"));
    addCustomer(sql, 2, QStringLiteral("Petra Svobodová"));
    addGood(sql, 1, QStringLiteral("Bruska"), QStringLiteral("B-100"), 100, 500);
    addGood(sql, 2, QStringLiteral("Pila"), QStringLiteral("P-200"), 200, 300);
    mine.main.CommitWork();
    std::atomic<qint64> myConnection{connectionId(mine)};
    mine.main.CommitWork();

    ScriptedMessages msgs;
    Tfrm_vypujcka editor;
    editor.Mode = QStringLiteral("VYPUJC");

    std::atomic<bool> held{false}, editorWaits{false}, otherReady{false}, otherDone{false}, setupFailed{false};
    SaveResult otherResult;
    // The third connection holds the editor's customer until the other
    // workstation has stored its rental.
    std::thread holderThread([&] {
        TestModules holder(path, password), watcher(path, password);
        if (!holder.connected || !watcher.connected) {
            setupFailed = true;
            held = true;
            return;
        }
        holder.zakaznik->IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=AKT_PUJC WHERE ID=1"));
        held = true;
        editorWaits = waitForRunningStatement(watcher, myConnection, QStringLiteral("UPDATE CUSTOMERS"), 20000);
        waitForFlag(otherDone, 20000);
        holder.main.RollbackWork();
    });
    std::thread otherThread([&] {
        TestModules other(path, password);
        otherReady = true;
        if (!other.connected) {
            otherResult.error = other.main.lastError();
            otherDone = true;
            return;
        }
        if (!waitForFlag(editorWaits, 30000)) {
            otherDone = true;
            return;
        }
        RentalValues v;
        v.evidCislo = 1;
        v.start = kNow;
        v.end = kNow.addDays(2);
        v.total = 200;
        v.customerId = 2;
        v.user = 1;
        RentalSlot s;
        s.slot = 1;
        s.goodId = 2;
        s.cena1 = 200;
        s.zaloha = 300;
        v.goods << s;
        otherResult = SaveNewRental({*other.vypujcka, *other.zbozi, *other.zakaznik}, v);
        otherDone = true;
    });
    const auto joinAll = qScopeGuard([&] {
        otherDone = true;
        holderThread.join();
        otherThread.join();
    });
    QVERIFY(waitForFlag(held, 30000));
    QVERIFY(waitForFlag(otherReady, 30000));
    QVERIFY(!setupFailed);

    msgs.onModal = [&](QDialog *d) {
        if (d != &editor)
            return int(QDialog::Rejected);
        Tfrm_vypujcka &e = editor;
        [&] { QCOMPARE(e.editCislo->text(), QStringLiteral("1")); }();
        e.comboJmeno->setCurrentIndex(e.customers()->find(1));
        e.goodsSlots[0].check->click();
        e.goodsSlots[0].nazev->setCurrentIndex(e.goods()->find(1));
        e.editZastupJmeno->setText(QStringLiteral("Marie Nováková"));
        e.btnSaveClick();
        [&] {
            QVERIFY2(editorWaits, "the editor's save did not wait for its customer");
            QCOMPARE(otherResult.status, SaveResult::Saved);
            QCOMPARE(msgs.infos, QStringList{Tr("frmRent", "STR_NUMBER_TAKEN").replace("%s", "1")});
            QVERIFY(msgs.errors.isEmpty());
            QVERIFY(e.isVisible());
            QCOMPARE(e.editCislo->text(), QStringLiteral("2"));
            QCOMPARE(e.PageControlMain->currentIndex(), 0);
            QCOMPARE(e.focusWidget(), e.editCislo);
            QCOMPARE(e.editZastupJmeno->text(), QStringLiteral("Marie Nováková"));
            QCOMPARE(e.goodsSlots[0].nazev->currentText(), QStringLiteral("Bruska"));
        }();
        if (QTest::currentTestFailed())
            return int(QDialog::Rejected);
        e.btnSaveClick();
        return e.result();
    };
    const int shown = ShowModal(&editor);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown, int(QDialog::Accepted));
    mine.main.CommitWork();
    const db::RowSet rows = sql.select(QStringLiteral("SELECT EVID_CISLO, ID_ZAK FROM RENT ORDER BY EVID_CISLO"));
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.toInt(0, 0), 1);
    QCOMPARE(rows.toInt(0, 1), 2);
    QCOMPARE(rows.toInt(1, 0), 2);
    QCOMPARE(rows.toInt(1, 1), 1);
    QCOMPARE(customer(sql, 1).akt, 1);
    QCOMPARE(good(sql, 1).pujceni, 1);
    QCOMPARE(count(sql, QStringLiteral("RENT_GOOD")), 2);
}

QTEST_MAIN(TestRentalRace)
#include "tst_rentalrace.moc"
