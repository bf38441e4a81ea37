// Two workstations issuing an invoice under the same number at the same moment,
// each with its own connection to one database: an embedded file, and the
// Firebird test server on loopback (scripts/fbserver.sh; the row is skipped
// when none is configured).
//
// The other workstation's invoice is written but not yet committed when this
// one's editor saves the same number, so this save waits for it; the other
// commits while it waits. Exactly one invoice holds the number; this editor
// says so, offers the next number and stays open, and its next save is shown
// in the preview only after the editor has closed, with the stored invoice.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "customers/customerlogic.h"
#include "data/fbclient.h"
#include "invoicing/frm_knihafakt.h"
#include "invoicing/frm_vystavfakt.h"
#include "invoicing/install.h"
#include "invoicing/report_faktura.h"
#include "invoicing/report_prehledfakt.h"
#include "tests/testdb.h"

#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QtTest>

#include <thread>

class TestInvoiceRace : public QObject {
    Q_OBJECT
private slots:
    void sameNumberAtTheSameMoment_data();
    void sameNumberAtTheSameMoment();
};

void TestInvoiceRace::sameNumberAtTheSameMoment_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestInvoiceRace::sameNumberAtTheSameMoment()
{
    QFETCH(bool, server);
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    Settings.PlatceDPH = true;
    Settings.DPH = 21;
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    TestDatabase file;
    QVERIFY2(file.ok(), qPrintable(file.error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    QString path = file.dbPath(), password = QStringLiteral("tulipwand");
    std::unique_ptr<ServerShopDatabase> shop;
    if (server) {
        if (TestServer::host().isEmpty())
            QSKIP("no test server configured (scripts/fbserver.sh start <build>/fbserver, or KOLVEX_TEST_FBENV)");
        shop = std::make_unique<ServerShopDatabase>(QStringLiteral("invoicerace"));
        QVERIFY2(shop->ok(), qPrintable(shop->error()));
        path = shop->path();
        password = shop->password();
    }
    TestModules mine(path, password);
    QVERIFY(mine.connected);
    SqlExecutor &sql = mine.faktura->IBSQL1;
    sql.exec(QStringLiteral("INSERT INTO INVOICE (ID, CIS_FAKT, STORNO, NAZEV, CENA_S_DPH) VALUES (1, 499, 0, 'Dřívější', 100)"));
    mine.main.CommitWork();

    // The other workstation: its own connection, its invoice 500 written, not committed.
    db::LoginParams login;
    login.password = password;
    db::Attachment other;
    other.open(TDataModule_main::databaseFileName(path), login);
    db::Transaction otherTr(other);
    otherTr.start();
    db::execSql(otherTr, QStringLiteral("INSERT INTO INVOICE (ID, CIS_FAKT, STORNO, NAZEV, CENA_S_DPH, FORMA) "
                                        "VALUES (90, 500, 0, 'Kopie B', 500, 1)"));

    ScriptedMessages msgs;
    Tfrm_knihaFakt book;
    Tfrm_vystavFakt editor;
    Treport_faktura report;
    Treport_prehledFakt overview;
    ConnectInvoicing(&book, &editor, &report, &overview);
    editor.Mode = QStringLiteral("INSERT_CLEAR");
    editor.Prefill = InvoicePrefill();
    int depth = 0, previews = 0, nested = 0;
    QString previewed;
    std::thread commitLater;
    msgs.onModal = [&](QDialog *d) {
        if (qobject_cast<QPrintPreviewDialog *>(d)) {
            ++previews;
            nested += depth;
            previewed = report.Data.number;
            return int(QDialog::Accepted);
        }
        ++depth;
        // Copy A proposes 500 as well: B's invoice is not committed yet.
        [&] {
            QCOMPARE(editor.editCisloFakt->text(), QStringLiteral("500"));
            QTest::keyClicks(editor.editNovyZakFirma, QStringLiteral("Kopie A"));
            commitLater = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                otherTr.commit();
            });
            QTest::mouseClick(editor.btnSave, Qt::LeftButton);
            commitLater.join();
            QVERIFY(editor.isVisible());
            QCOMPARE(msgs.infos, QStringList{FormatText(editor.STR_FALSE_NUMBER, {QStringLiteral("500")})});
            QCOMPARE(editor.editCisloFakt->text(), QStringLiteral("501"));
            QCOMPARE(previews, 0);
            QTest::mouseClick(editor.btnSave, Qt::LeftButton);
        }();
        --depth;
        return d->result();
    };
    editor.Execute();
    if (commitLater.joinable())
        commitLater.join();
    other.close();
    QCOMPARE(previews, 1);
    QCOMPARE(nested, 0);
    QCOMPARE(previewed, report.STR_CISLO_FAKT + QStringLiteral(" 501"));
    const db::RowSet r = sql.select(QStringLiteral("SELECT CIS_FAKT, NAZEV FROM INVOICE ORDER BY CIS_FAKT"));
    QCOMPARE(r.rowCount(), 3);
    QCOMPARE(int(r.toInt(1, 0)), 500);
    QCOMPARE(r.toString(1, 1), QStringLiteral("Kopie B"));
    QCOMPARE(int(r.toInt(2, 0)), 501);
    QCOMPARE(r.toString(2, 1), QStringLiteral("Kopie A"));
    Clock::setFixed(QDateTime());
}

QTEST_MAIN(TestInvoiceRace)
#include "tst_invoicerace_server.moc"
