// The first start of an installed copy: the window that asks for the password
// of "chief" and makes the database in the program folder, typed into as a
// user would.
#include "app/newdatabase.h"
#include "base/language.h"
#include "base/passwordhash.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "tests/testdb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestNewDatabase : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void passwordsAreChecked_data();
    void passwordsAreChecked();
    void existingDatabaseIsKept();
    void builtCopyNeverAsks();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestNewDatabase::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("KOLVEX_HOME", m_home->path().toLocal8Bit());
}

void TestNewDatabase::cleanup()
{
    qunsetenv("KOLVEX_HOME");
    m_home.reset();
}

void TestNewDatabase::passwordsAreChecked_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message"); // the key of the text shown, empty for none
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("STR_EMPTY_PASS");
    QTest::newRow("empty, second given") << QString() << QStringLiteral("x") << QStringLiteral("STR_EMPTY_PASS");
    QTest::newRow("differ") << QStringLiteral("s3cret") << QStringLiteral("s3creT") << QStringLiteral("STR_PASS_DIFFER");
    QTest::newRow("same") << QStringLiteral("s3cret pass") << QStringLiteral("s3cret pass") << QString();
}

void TestNewDatabase::passwordsAreChecked()
{
    QFETCH(QString, password);
    QFETCH(QString, again);
    QFETCH(QString, message);
    ScriptedMessages messages;
    Tfrm_newDatabase window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(window.editPass, password);
    QTest::keyClicks(window.editPassConfirm, again);
    QTest::mouseClick(window.btnCreate, Qt::LeftButton);

    const QString file = m_home->path() + QStringLiteral("/db/ZELM07.GDB");
    QCOMPARE(ProgramDatabaseFile(), file);
    if (!message.isEmpty()) {
        // Told why, nothing made, the window still open.
        QCOMPARE(messages.infos, QStringList{Tr(QStringLiteral("frmNewDatabase"), message)});
        QVERIFY(!Tr(QStringLiteral("frmNewDatabase"), message).isEmpty());
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(window.isVisible());
        return;
    }
    QVERIFY2(messages.all().isEmpty(), qPrintable(messages.all().join(u'\n')));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo::exists(file));
    // No half-made file beside it, and no password left in the window.
    QCOMPARE(QDir(m_home->path() + QStringLiteral("/db")).entryList(QDir::Files), QStringList{QStringLiteral("ZELM07.GDB")});
    QVERIFY(window.editPass->text().isEmpty());
    // A complete shop whose administrator has the password typed.
    TestModules m(m_home->path() + QStringLiteral("/db/"));
    QVERIFY(m.connected);
    db::Statement s(m.main.transaction(), QStringLiteral("SELECT HESLO FROM USERS WHERE JMENO = 'chief'"));
    QVERIFY(VerifyPassword(password, s.scalar().toString()));
}

void TestNewDatabase::existingDatabaseIsKept()
{
    TestDatabase db; // its own KOLVEX_HOME, with a shop in it
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QFile f(db.fileName());
    const qint64 size = f.size();
    const QDateTime modified = QFileInfo(f).lastModified();
    const NewDatabaseResult r = CreateProgramDatabase(QStringLiteral("other"), false);
    QCOMPARE(r.kind, NewDatabaseResult::Exists);
    QCOMPARE(r.file, db.fileName());
    QCOMPARE(QFileInfo(f).size(), size);
    QCOMPARE(QFileInfo(f).lastModified(), modified);
}

void TestNewDatabase::builtCopyNeverAsks()
{
    // A copy in a folder of its own gets its database from the command line;
    // its start shows no window even without one.
    QVERIFY(!IsInstalledCopy());
    ScriptedMessages messages;
    bool asked = false;
    messages.onModal = [&](QDialog *) {
        asked = true;
        return int(QDialog::Rejected);
    };
    Settings.Db.Cesta.clear();
    QVERIFY(!OfferNewDatabase());
    QVERIFY(!asked);
}

QTEST_MAIN(TestNewDatabase)
#include "tst_newdatabase.moc"
