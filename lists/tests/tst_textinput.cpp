// Text typed or pasted into the program's fields, and stored: composed form,
// characters the database cannot hold refused where they are entered.
#include "base/language.h"
#include "lists/textinput.h"
#include "data/query.h"
#include "tests/testdb.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QtTest>

// Runs the checks on real widgets and against a test database. QtTest calls initTestCase once
// before the other slots, so the filter it installs is in force for the fields that the later
// tests create.
class TestTextInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pastedText_data();
    void pastedText();
    void typedCharacterRefused();
    void notesRefuseToo();
    void storedComposedAndFound();
    void encodingNeverReplacesSilently();

private:
    // Made once in initTestCase and shared by the whole run, so a test that writes must undo its
    // rows.
    std::unique_ptr<TestDatabase> m_db;
};

void TestTextInput::initTestCase()
{
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    InstallTextInputChecks();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestTextInput::pastedText_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("refused");
    const QString nfd = QStringLiteral("C\u030Cerna\u0301"); // "Černá" as base letters and combining marks
    QTest::newRow("composed Czech") << QStringLiteral("Žluťoučký Kůň") << 64 << QStringLiteral("Žluťoučký Kůň") << QString();
    QTest::newRow("decomposed Czech") << nfd << 64 << QStringLiteral("Černá") << QString();
    QTest::newRow("Greek and Cyrillic") << QStringLiteral("Kůň ΩЖ") << 64 << QStringLiteral("Kůň ") << QStringLiteral("ΩЖ");
    // The emoji takes two UTF-16 units but is one character, so it must go as a whole, with the
    // "!" behind it kept.
    QTest::newRow("emoji") << QStringLiteral("Kůň \U0001F434!") << 64 << QStringLiteral("Kůň !") << QStringLiteral("\U0001F434");
    // Seven UTF-16 units that compose to five. Qt's own limit of 5 would keep the first five
    // units, which compose to "Čern".
    QTest::newRow("decomposed at the length limit") << nfd << 5 << QStringLiteral("Černá") << QString();
    QTest::newRow("beyond the length limit") << QStringLiteral("Černá Hora") << 5 << QStringLiteral("Černá") << QString();
}

void TestTextInput::pastedText()
{
    QFETCH(QString, pasted);
    QFETCH(int, limit);
    QFETCH(QString, kept);
    QFETCH(QString, refused);
    QWidget window;
    auto *edit = new QLineEdit(&window);
    // Set before show(): the check reads the limit when the field is polished.
    edit->setMaxLength(limit);
    window.show();
    QGuiApplication::clipboard()->setText(pasted);
    edit->setFocus();
    edit->paste();
    QCOMPARE(edit->text(), kept);
    const QString shown = edit->property("kolvexTextRefused").toString();
    if (refused.isEmpty()) {
        QVERIFY(shown.isEmpty());
    } else {
        QVERIFY2(shown.contains(refused), qPrintable(shown));
        QCOMPARE(QToolTip::text(), shown);
    }
}

void TestTextInput::typedCharacterRefused()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    window.show();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    // Typed letters as a keyboard sends them: a key event carrying the text.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("Ω"), Qt::NoModifier);
    // Sent after the refusal, to show that the field still takes letters and the caret was left
    // behind "ab".
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("č"), Qt::NoModifier);
    QCOMPARE(edit->text(), QStringLiteral("abč"));
    QCOMPARE(edit->cursorPosition(), 3);
    QVERIFY(edit->property("kolvexTextRefused").toString().contains(QStringLiteral("Ω")));
}

void TestTextInput::notesRefuseToo()
{
    QWidget window;
    auto *notes = new QPlainTextEdit(&window);
    window.show();
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("Pozn"));
    // Inserted by code, without a key event: the check of this field listens to textChanged. The
    // text joins "Pozn" at the caret.
    notes->insertPlainText(QStringLiteral("ámka ΩC\u030C"));
    QCOMPARE(notes->toPlainText(), QStringLiteral("Poznámka Č"));
}

void TestTextInput::storedComposedAndFound()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    const QString nfd = QStringLiteral("C\u030Cerna\u0301 Z\u030Cofie");
    // This write goes past the input fields, so composing the name is up to the data layer alone.
    m.zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (?, ?, ?)"), {77, 1, nfd});
    // The pattern is composed, so a row stored as base letters with marks would not match.
    db::Statement find(m.main.transaction(), QStringLiteral("SELECT JMENO FROM CUSTOMERS WHERE JMENO LIKE ?"));
    QCOMPARE(find.scalar({QStringLiteral("Černá%")}).toString(), QStringLiteral("Černá Žofie"));
    // Takes customer 77 back out of the shared database.
    m.main.RollbackWork();
}

void TestTextInput::encodingNeverReplacesSilently()
{
    QCOMPARE(db::win1250::encode(QStringLiteral("C\u030C")), QByteArray("\xC8"));
    // One character without a Windows-1250 form fails the whole text; no substitute such as "?" is
    // written.
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::win1250::encode(QStringLiteral("Kůň ΩЖ")));
    // Refused characters come back in their order, without the spaces between them.
    QCOMPARE(db::win1250::unencodable(QStringLiteral("Kůň ΩЖ \U0001F434")), QStringLiteral("ΩЖ\U0001F434"));
}

QTEST_MAIN(TestTextInput)
#include "tst_textinput.moc"
