// Money and number fields take what is typed as the user sees it: the whole
// content is selected whichever way the focus comes in (a click in the empty
// left part, a click at the right end, Tab, the program), so "1000" typed is
// 1000. Tried on the fields of the program's own windows with real mouse and
// key events.
#include "base/language.h"
#include "base/settings.h"
#include "customers/frm_zakaznik.h"
#include "goods/frm_good.h"
#include "invoicing/frm_vystavfakt.h"
#include "lists/numberfield.h"
#include "rentals/frm_vypujcka.h"
#include "settings/codebookeditor.h"
#include "settings/frm_nastaveni.h"
#include "tests/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include <map>

namespace {

// Makes the page of every tab or stack that holds `w` the current one, and
// the field itself usable, so a click can reach it.
void reveal(QWidget *w)
{
    for (QWidget *child = w, *p = w->parentWidget(); p; child = p, p = p->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(p))
            stack->setCurrentWidget(child);
    w->setEnabled(true);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setReadOnly(false);
}

// Another widget of the same window that can hold the focus, to start from.
QWidget *otherField(QWidget *window, QWidget *field)
{
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w != field && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
            && !field->isAncestorOf(w) && !qobject_cast<QAbstractSpinBox *>(w))
            return w;
    return nullptr;
}

// Whether Tab from `w` moves on to the next widget (a date or time field
// moves between its own sections instead).
bool tabLeaves(QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractSpinBox *>(w)
        && !qobject_cast<QAbstractSpinBox *>(w->parentWidget());
}

// Shown and the active window, so focus and keys reach it.
void show(QWidget *w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class TestNumberField : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedReplacesTheShownValue_data();
    void typedReplacesTheShownValue();
    void secondClickPlacesTheCursor();
    void spinBoxToo();

private:
    QWidget *window(const QString &name);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::map<QString, std::unique_ptr<QWidget>> m_windows;
};

void TestNumberField::initTestCase()
{
    Settings = TSettings();
    Settings.Db.Connected = true;
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    m_msgs = std::make_unique<ScriptedMessages>();
}

void TestNumberField::cleanupTestCase()
{
    m_windows.clear();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
}

QWidget *TestNumberField::window(const QString &name)
{
    auto &w = m_windows[name];
    if (!w) {
        if (name == QLatin1String("rental"))
            w = std::make_unique<Tfrm_vypujcka>();
        else if (name == QLatin1String("good"))
            w = std::make_unique<Tfrm_good>();
        else if (name == QLatin1String("invoice"))
            w = std::make_unique<Tfrm_vystavFakt>();
        else if (name == QLatin1String("customer"))
            w = std::make_unique<Tfrm_zakaznik>();
        else if (name == QLatin1String("customer type"))
            w = std::make_unique<Tfrm_edittypyzak>();
        else if (name == QLatin1String("settings"))
            w = std::make_unique<Tfrm_nastaveni>();
    }
    return w.get();
}

void TestNumberField::typedReplacesTheShownValue_data()
{
    QTest::addColumn<QString>("win");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    const QList<std::tuple<const char *, const char *, const char *, const char *>> fields{
        {"rental", "editCenaCelk", "0.00", "1000"},      {"rental", "editSleva", "0", "15"},
        {"rental", "editCislo", "121", "1000"},          {"rental", "editZalohaZbozi1", "0", "1000"},
        {"rental", "editCena1Zbozi1", "0", "1000"},      {"rental", "editCena3Zbozi15", "0", "1000"},
        {"good", "editCena1", "0", "1000"},              {"good", "editCena2", "0", "1000"},
        {"good", "editCena3", "0", "1000"},              {"good", "editZaloha", "0", "1000"},
        {"good", "editRokVyroby", "0", "2024"},          {"invoice", "editCena", "0.00", "1000"},
        {"invoice", "editSleva", "0", "15"},             {"invoice", "editCisloFakt", "1", "1000"},
        {"customer", "editSleva", "0", "15"},            {"customer type", "editSleva", "0", "15"}};
    for (const auto &[win, field, shown, typed] : fields)
        for (const char *where : {"left", "right", "tab"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2, %3").arg(QLatin1String(win), QLatin1String(field), QLatin1String(where))))
                << QString::fromLatin1(win) << QString::fromLatin1(field) << QString::fromLatin1(shown)
                << QString::fromLatin1(typed);
}

void TestNumberField::typedReplacesTheShownValue()
{
    QFETCH(QString, win);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    const QString where = QString::fromLatin1(QTest::currentDataTag()).section(QStringLiteral(", "), -1);
    QWidget *w = window(win);
    QVERIFY(w);
    auto *edit = w->findChild<QLineEdit *>(field);
    QVERIFY2(edit, qPrintable(field));
    QVERIFY(IsNumberField(edit));
    show(w);
    reveal(edit);
    QVERIFY(edit->isVisible());
    edit->setText(shown);
    QWidget *start = otherField(w, edit);
    QVERIFY(start);
    start->setFocus(Qt::OtherFocusReason);
    QVERIFY(!edit->hasFocus());
    if (where == QLatin1String("left")) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
    } else if (where == QLatin1String("right")) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
    } else {
        // From the widget before it in the Tab order, Tab; or, where that is a
        // date or time field, from the one after it, Shift+Tab.
        QWidget *before = edit->previousInFocusChain();
        while (before != edit && !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
            before = before->previousInFocusChain();
        if (tabLeaves(before)) {
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } else {
            QWidget *after = edit->nextInFocusChain();
            while (after != edit && !(after->isVisible() && after->isEnabled() && (after->focusPolicy() & Qt::TabFocus)))
                after = after->nextInFocusChain();
            QVERIFY(tabLeaves(after));
            after->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        }
    }
    QTest::qWait(10);
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
}

void TestNumberField::secondClickPlacesTheCursor()
{
    // Once in the field, a click is a click: it moves the cursor to correct one digit.
    QWidget *w = window(QStringLiteral("rental"));
    auto *edit = w->findChild<QLineEdit *>(QStringLiteral("editCenaCelk"));
    show(w);
    reveal(edit);
    edit->setText(QStringLiteral("1250.00"));
    otherField(w, edit)->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
    QCOMPARE(edit->selectedText(), QStringLiteral("1250.00"));
    // Later than a double click would be.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2), 600);
    QVERIFY(!edit->hasSelectedText());
    // The cursor where the click was, near the end (it is not selected again).
    QVERIFY2(edit->cursorPosition() >= 5, qPrintable(QString::number(edit->cursorPosition())));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_5);
    QCOMPARE(edit->text(), QStringLiteral("1250.05"));
}

void TestNumberField::spinBoxToo()
{
    auto *w = static_cast<Tfrm_nastaveni *>(window(QStringLiteral("settings")));
    QSpinBox *box = w->editPripominkyKontrol;
    QVERIFY(IsNumberField(box));
    show(w);
    reveal(box);
    box->setRange(0, 365);
    box->setValue(7);
    otherField(w, box)->setFocus(Qt::OtherFocusReason);
    auto *edit = box->findChild<QLineEdit *>();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 2, edit->height() / 2));
    QTest::keyClicks(edit, QStringLiteral("14"));
    QCOMPARE(box->value(), 14);
}

QTEST_MAIN(TestNumberField)
#include "tst_numberfield.moc"
