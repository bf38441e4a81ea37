// The contracts part inside the whole program: "Údajů o nás" opens the company
// details, the rentals list's print entry opens the print dialog for a rental,
// and the printouts take a new language with the other windows.
#include "app/program.h"
#include "app/zelmanto.h"
#include "base/language.h"
#include "base/settings.h"
#include "contracts/frm_my.h"
#include "contracts/frm_tisksmlouvy.h"
#include "contracts/report_smlouva.h"
#include "contracts/tests/contractrows.h"
#include "lists/openers.h"
#include "tests/testdb.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

class TestContractsInstall : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wiredIntoTheProgram();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_msgs;
};

void TestContractsInstall::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_msgs = std::make_unique<ScriptedMessages>();
    Settings = TSettings();
    Settings.UserSettings.RequireLogin = false;
    SetCurrentLanguage(QStringLiteral("czech.ini"));
}

void TestContractsInstall::cleanup()
{
    m_msgs.reset();
    m_db.reset();
}

void TestContractsInstall::wiredIntoTheProgram()
{
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(Settings.Db.Connected);
    QVERIFY(frm_my);
    QVERIFY(report_smlouva);
    // The printouts come after the company details among the windows that take a language.
    const QList<Localizable *> order = RegisteredLocalizables();
    QVERIFY(order.indexOf(frm_my) >= 0);
    QVERIFY(order.indexOf(frm_my) < order.indexOf(report_smlouva));

    QAction *our = p.main->command(QStringLiteral("mnuToolsOur"));
    QVERIFY(our);
    our->setEnabled(true);
    our->trigger();
    QVERIFY(frm_my->isVisible());
    QCOMPARE(frm_my->editFirma->text(), QStringLiteral("Půjčovna"));
    frm_my->close();

    QVERIFY(Open().printContract);
    int rentId = -1;
    int texts = -1;
    m_msgs->onModal = [&](QDialog *d) {
        if (auto *dialog = qobject_cast<Tfrm_tiskSmlouvy *>(d)) {
            rentId = dialog->RentId;
            texts = dialog->comboSmlouvy->count();
        }
        return int(QDialog::Rejected);
    };
    Open().printContract(7, 1007);
    QCOMPARE(rentId, 7);
    QCOMPARE(texts, 1);

    SetCurrentLanguage(QStringLiteral("english.ini"));
    ApplyLanguageToAllWindows();
    QCOMPARE(report_smlouva->caption(QStringLiteral("Zbozi15")), QStringLiteral("Item 15:"));
    QCOMPARE(frm_my->windowTitle(), QStringLiteral("Our company / lessor details"));
}

QTEST_MAIN(TestContractsInstall)
#include "tst_contractsinstall.moc"
