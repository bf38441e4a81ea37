// A text the database cannot store (outside Windows-1250) that reaches a save
// some way other than typing (set by the program, a path, a paste the field
// did not see) is a refusal: the user is told which characters, nothing is
// written, the window stays open with its values, and the program goes on;
// the handler of unexpected errors neither logs it nor ends the program.
#include "base/appexception.h"
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "customers/frm_zakaznik.h"
#include "goods/frm_good.h"
#include "goods/tests/goodrows.h"
#include "tests/testdb.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestUnstorableText : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void goodEditorKeepsTheWindow();
    void customerEditorKeepsTheWindow();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    int m_terminated = 0;
};

void TestUnstorableText::init()
{
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    m_terminated = 0;
    ResetTerminateRequested();
    TerminateHook() = [this](int) { ++m_terminated; };
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    goodrows::addGood(m_m->zbozi->IBSQL1, 1, QStringLiteral("Vrtačka"));
    m_m->main.CommitWork();
    m_m->openAll();
    m_msgs = std::make_unique<ScriptedMessages>();
}

void TestUnstorableText::cleanup()
{
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
}

void TestUnstorableText::goodEditorKeepsTheWindow()
{
    Tfrm_good editor;
    editor.Mode = QStringLiteral("EDIT");
    editor.RecordId = 1;
    editor.show();
    QCoreApplication::processEvents();
    editor.editNazev->setText(QStringLiteral("Vrtačka Ω"));
    editor.editPopis->setText(QStringLiteral("SDS-plus"));
    // The real button, through the application's event handling.
    QTest::mouseClick(editor.btnSave, Qt::LeftButton);
    QCOMPARE(m_terminated, 0);
    QVERIFY(!TerminateRequested());
    QVERIFY(m_msgs->errors.isEmpty());
    QCOMPARE(m_msgs->infos.size(), 1);
    QVERIFY2(m_msgs->infos[0].contains(QStringLiteral("Ω")), qPrintable(m_msgs->infos[0]));
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.editNazev->text(), QStringLiteral("Vrtačka Ω"));
    QCOMPARE(editor.editPopis->text(), QStringLiteral("SDS-plus"));
    QCOMPARE(m_m->zbozi->IBSQL1.scalar(QStringLiteral("SELECT NAZEV FROM GOODS WHERE ID=1")).toString(), QStringLiteral("Vrtačka"));
    QVERIFY(!QFile::exists(m_db->folder() + QStringLiteral("/bug.log")));
    // Corrected, the same window saves.
    editor.editNazev->setText(QStringLiteral("Vrtačka"));
    QTest::mouseClick(editor.btnSave, Qt::LeftButton);
    QVERIFY(!editor.isVisible());
    QCOMPARE(m_m->zbozi->IBSQL1.scalar(QStringLiteral("SELECT POPIS FROM GOODS WHERE ID=1")).toString(), QStringLiteral("SDS-plus"));
}

void TestUnstorableText::customerEditorKeepsTheWindow()
{
    Tfrm_zakaznik editor;
    editor.Mode = QStringLiteral("INSERT");
    editor.show();
    QCoreApplication::processEvents();
    editor.editJmeno->setText(QStringLiteral("Jan Nový"));
    editor.editFMesto->setText(QStringLiteral("Kraków ✓"));
    QTest::mouseClick(editor.btnSave, Qt::LeftButton);
    QCOMPARE(m_terminated, 0);
    QCOMPARE(m_msgs->infos.size(), 1);
    QVERIFY2(m_msgs->infos[0].contains(QStringLiteral("✓")), qPrintable(m_msgs->infos[0]));
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.editJmeno->text(), QStringLiteral("Jan Nový"));
    QCOMPARE(m_m->zakaznik->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS")).toInt(), 0);
}

int main(int argc, char **argv)
{
    KolvexApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestUnstorableText t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_unstorabletext.moc"
