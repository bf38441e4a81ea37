// The user administration: who reaches it, creating, deleting and changing the
// password of users, the overview counts and the login settings page.
#include "users/edituser.h"
#include "users/login.h"
#include "users/session.h"
#include "users/tests/shop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>

// Tests that work on the administration window get it from admin(), which builds it once and shows
// it. The window loads users, counts and settings when shown, so a test first writes its rows and
// settings and only then calls admin() or select(). Tests that come in through a menu command meet
// the window in ScriptedMessages::onModal instead, where it lives only as long as the modal run.
class TestUserAdmin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reachingTheAdministration_data();
    void reachingTheAdministration();
    void overviewShowsOnlyItsPageAndEveryUser();
    void overviewCounts();
    void createUser_data();
    void createUser();
    void deleteUser_data();
    void deleteUser();
    void deletingTheLoggedInUserLogsOut();
    void changePassword_data();
    void changePassword();
    void emptyPasswordThenEmptyLoginWorks();
    void storedPasswordShowsOnlyAMask();
    void settingsPageShowsTheSettings_data();
    void settingsPageShowsTheSettings();
    void autoLoginChoiceChangesAtOnce();
    void saveWritesTheSettingsStornoDoesNot();
    void enterInAFieldPressesNoButton();

private:
    std::unique_ptr<Shop> m_shop;
    // Declared after m_shop so that it is destroyed before it, even if cleanup didn't run: the
    // window works on the shop's database.
    std::unique_ptr<Tfrm_editUser> m_admin;
    Tfrm_editUser &admin();
    QString fe(const char *key) { return Text("frmEditUsers", key); }
    void select(const QString &name);
};

void TestUserAdmin::init()
{
    m_shop = std::make_unique<Shop>();
    QVERIFY2(m_shop->db.ok(), qPrintable(m_shop->db.error()));
    QVERIFY(m_shop->m.connected);
}

void TestUserAdmin::cleanup()
{
    // The window goes first, while the database is still open. Resetting the Shop here also keeps
    // its destructor from clearing Settings.Db.Connected after the next init has set it.
    m_admin.reset();
    m_shop.reset();
}

// The administration in full mode, shown (so activated) as ShowModal shows it.
Tfrm_editUser &TestUserAdmin::admin()
{
    // Later calls give the same window without loading it again, so rows written after the first
    // call don't appear by themselves. A test that needs a fresh load resets m_admin first.
    if (!m_admin) {
        m_admin = std::make_unique<Tfrm_editUser>(Tfrm_editUser::Mode::Full);
        m_admin->show();
    }
    return *m_admin;
}

void TestUserAdmin::select(const QString &name)
{
    // Builds the window too if there is none yet. The exact, case-sensitive match keeps "chief"
    // and "Chief" apart, and making the item current is what enables the buttons and fields that
    // depend on a selection.
    QListWidget *list = admin().listBoxUsers;
    const auto items = list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QCOMPARE(items.size(), 1);
    list->setCurrentItem(items.first());
}

namespace {

// Keeps the order shown, so comparisons check the sorting as well as the names.
QStringList ListTexts(QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

QStringList ComboTexts(QComboBox *combo)
{
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    return names;
}

} // namespace

void TestUserAdmin::reachingTheAdministration_data()
{
    QTest::addColumn<QString>("loggedIn");   // "" nobody
    QTest::addColumn<QString>("typed");      // administrator password typed, when asked
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QString>("message");

    const QString login = QStringLiteral("frm_loginAdmin");
    const QString edit = QStringLiteral("frm_editUser");
    // The window names are listed in the order they open. A wrong password must end the list after
    // the login window.
    QTest::newRow("chief logged in: directly") << "chief" << "" << QStringList{edit} << "";
    QTest::newRow("nobody, right password") << "" << ChiefPassword << QStringList{login, edit} << "STR_PASS_OK";
    QTest::newRow("nobody, wrong password") << "" << "nope" << QStringList{login} << "STR_WRONG_PASS";
    QTest::newRow("Chief in other letter case needs the password")
        << "Chief" << ChiefPassword << QStringList{login, edit} << "STR_PASS_OK";
}

void TestUserAdmin::reachingTheAdministration()
{
    QFETCH(QString, loggedIn);
    QFETCH(QString, typed);
    QFETCH(QStringList, windows);
    QFETCH(QString, message);
    Shop &s = *m_shop;
    s.addUserRow(2, QStringLiteral("Chief"), QString());
    // "Chief" is the second user, ID 2, so neither the name in another letter case nor that ID may
    // open the administration without the password.
    if (!loggedIn.isEmpty())
        LogInAs(loggedIn, loggedIn == QLatin1String("chief") ? 1 : 2);

    ScriptedMessages msgs;
    QStringList shown;
    QString passAfterWrong = QStringLiteral("unset");
    // Both flags start true because some rows never open the window in question: chief gets in
    // without the administrator login, and a wrong password never reaches the administration. They
    // turn false only when a window that did open looks wrong.
    bool adminFieldsRight = true;
    bool fullMode = true;
    msgs.onModal = [&](QDialog *d) {
        shown << d->objectName();
        if (auto *a = qobject_cast<Tfrm_loginAdmin *>(d)) {
            adminFieldsRight = a->editUser->text() == QLatin1String("chief") && !a->editUser->isEnabled() &&
                               a->editPass->echoMode() == QLineEdit::Password;
            a->editPass->setText(typed);
            a->btnLogin->click();
            // Read while the dialog exists. It is compared only after a refusal, which must have
            // emptied the field.
            passAfterWrong = a->editPass->text();
            return a->result();
        }
        if (auto *e = qobject_cast<Tfrm_editUser *>(d)) {
            // Full mode: every page.
            fullMode = e->mode() == Tfrm_editUser::Mode::Full && e->pageUsers->isTabVisible(0) &&
                       e->pageUsers->isTabVisible(1) && e->pageUsers->isTabVisible(2);
        }
        // Closes the administration at once and also refuses any window that isn't expected; its
        // name in `shown` then fails the comparison.
        return int(QDialog::Rejected);
    };
    s.main.NastavUser->trigger();
    QCOMPARE(shown, windows);
    QVERIFY(adminFieldsRight);
    QVERIFY(fullMode);
    QCOMPARE(msgs.infos, message.isEmpty() ? QStringList() : QStringList{Text("frmLoginAdmin", qPrintable(message))});
    if (message == QLatin1String("STR_WRONG_PASS"))
        QCOMPARE(passAfterWrong, QString());
    // The administrator login logs nobody in.
    QCOMPARE(Settings.User.Name, loggedIn);
}

void TestUserAdmin::overviewShowsOnlyItsPageAndEveryUser()
{
    Shop &s = *m_shop;
    // More users than the grid of old had room for.
    for (int id = 2; id <= 16; ++id)
        s.addUserRow(id, QStringLiteral("user%1").arg(id), QString(), id);
    ScriptedMessages msgs;
    // What the window showed (it is freed when it closes).
    struct {
        int windows = 0;
        bool overviewMode = false;
        bool tabs[3] = {};
        int currentPage = -1;
        int rows = -1, columns = -1;
        QStringList titles, lastRow;
        QList<int> widths;
    } seen;
    msgs.onModal = [&](QDialog *d) {
        // Counted before the type is checked, so an unexpected window also shows up as a second
        // one.
        ++seen.windows;
        auto *e = qobject_cast<Tfrm_editUser *>(d);
        if (!e)
            return int(QDialog::Rejected);
        seen.overviewMode = e->mode() == Tfrm_editUser::Mode::Overview;
        for (int i = 0; i < 3; ++i)
            seen.tabs[i] = e->pageUsers->isTabVisible(i);
        seen.currentPage = e->pageUsers->currentIndex();
        QTableWidget *g = e->stringGridUsers;
        seen.rows = g->rowCount();
        seen.columns = g->columnCount();
        for (int c = 0; c < g->columnCount(); ++c) {
            seen.titles << g->horizontalHeaderItem(c)->text();
            seen.widths << g->columnWidth(c);
            // An empty grid has no item to read, so the guard puts in an empty text instead of
            // following a null pointer.
            seen.lastRow << (g->rowCount() ? g->item(g->rowCount() - 1, c)->text() : QString());
        }
        return int(QDialog::Rejected);
    };
    s.main.Pehledy1->trigger();
    QCOMPARE(seen.windows, 1);
    QVERIFY(seen.overviewMode);
    // Of the three pages only the one at index 1 may be visible, and it must also be the current
    // one.
    QVERIFY(!seen.tabs[0]);
    QVERIFY(seen.tabs[1]);
    QVERIFY(!seen.tabs[2]);
    QCOMPARE(seen.currentPage, 1);
    QCOMPARE(seen.rows, 16);
    QCOMPARE(seen.columns, 6);
    QCOMPARE(seen.titles.first(), fe("gridSloupec1"));
    QCOMPARE(seen.titles.last(), fe("gridSloupec6"));
    QCOMPARE(seen.widths, (QList<int>{110, 105, 105, 105, 105, 105}));
    // The name, the 16 logins and four zero counts, as no rentals or invoices were written.
    QCOMPARE(seen.lastRow, (QStringList{"user16", "16", "0", "0", "0", "0"}));
    QVERIFY(msgs.all().isEmpty());
}

void TestUserAdmin::overviewCounts()
{
    Shop &s = *m_shop;
    s.addUserRow(2, QStringLiteral("anna"), QString(), 7);
    s.addUserRow(3, QStringLiteral("bohous"), QString(), 0);
    // Rentals: anna created 3 and last edited 1 of them; bohous edited 2.
    const int rents[][3] = {{1, 2, 3}, {2, 2, 2}, {3, 2, 3}, {4, 1, 0}, {5, 0, 0}};
    // Grid columns 2 and 3 come from these rows. Anna's ID 2 stands in USER_PUJC three times and
    // in USER_EDIT once, giving 3 and 1; bohous gets 0 and 2, chief 1 and 0. The last rental has 0
    // in both columns and counts for nobody.
    for (const auto &r : rents)
        s.sql().exec(QStringLiteral("INSERT INTO RENT (ID, USER_PUJC, USER_EDIT) VALUES (?, ?, ?)"), {r[0], r[1], r[2]});
    // Invoices: bohous issued 2, anna edited 1.
    const int invoices[][3] = {{1, 3, 0}, {2, 3, 2}, {3, 1, 1}};
    // Columns 4 and 5: bohous issued invoices 1 and 2, chief the third; anna and chief edited one
    // each. The edit by 0 on the first belongs to nobody.
    for (const auto &i : invoices)
        s.sql().exec(QStringLiteral("INSERT INTO INVOICE (ID, USER_VYSTAV, USER_EDIT) VALUES (?, ?, ?)"), {i[0], i[1], i[2]});
    s.m.main.CommitWork();

    // Asked for only now, because the grid is filled when the window is shown.
    QTableWidget *g = admin().stringGridUsers;
    QCOMPARE(g->rowCount(), 3);
    auto row = [g](int r) {
        QStringList cells;
        for (int c = 0; c < g->columnCount(); ++c)
            cells << g->item(r, c)->text();
        return cells;
    };
    // The stored POCET_ columns are 0 for the two added users, so anna's 3 and bohous's 2 must
    // have been counted from RENT and INVOICE.
    QCOMPARE(row(0), (QStringList{"chief", "0", "1", "0", "1", "1"}));
    QCOMPARE(row(1), (QStringList{"anna", "7", "3", "1", "0", "1"}));
    QCOMPARE(row(2), (QStringList{"bohous", "0", "0", "2", "2", "0"}));
}

void TestUserAdmin::createUser_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedName");

    QTest::newRow("new user") << "anna" << "tajne" << "tajne" << "STR_USER_CREATED" << "anna";
    QTest::newRow("new user without a password") << "anna" << "" << "" << "STR_USER_CREATED" << "anna";
    QTest::newRow("same name exactly") << "chief" << "x" << "x" << "STR_USER_EXISTS" << "";
    // Names are compared exactly, so this is a new user. The password also takes a letter outside
    // ASCII through hashing and checking.
    QTest::newRow("name differing in letter case") << "Chief" << "Heslo-Ů1" << "Heslo-Ů1" << "STR_USER_CREATED" << "Chief";
    QTest::newRow("no name") << "" << "x" << "x" << "STR_NONAME_PASS" << "";
    QTest::newRow("passwords differ") << "anna" << "x" << "y" << "STR_NONAME_PASS" << "";
    // Blanks at the ends are cut off before the checks: three blanks count as no name, and "chief
    // " below is the existing "chief".
    QTest::newRow("name of blanks") << "   " << "x" << "x" << "STR_NONAME_PASS" << "";
    QTest::newRow("blanks around the name") << "  anna " << "tajne" << "tajne" << "STR_USER_CREATED" << "anna";
    QTest::newRow("an existing name with a blank") << "chief " << "x" << "x" << "STR_USER_EXISTS" << "";
}

void TestUserAdmin::createUser()
{
    QFETCH(QString, name);
    QFETCH(QString, pass);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, storedName);
    Shop &s = *m_shop;
    // With IDs 1 and 5 taken the next one must be 6. Numbering by the count of users would give 3.
    s.addUserRow(5, QStringLiteral("bohous"), QString());
    Tfrm_editUser &a = admin();
    QCOMPARE(a.editNewUserName->maxLength(), 32);
    QCOMPARE(a.editNewUserPass->maxLength(), 12);
    QCOMPARE(a.editNewUserPassConfirm->echoMode(), QLineEdit::Password);
    a.editNewUserName->setText(name);
    a.editNewUserPass->setText(pass);
    a.editNewUserPassConfirm->setText(confirm);
    ScriptedMessages msgs;
    a.btnNewUser->click();
    QCOMPARE(msgs.infos, QStringList{fe(qPrintable(message))});

    const bool created = message == QLatin1String("STR_USER_CREATED");
    QCOMPARE(s.userCount(), created ? 3 : 2);
    if (!created) {
        // A refusal leaves the name as typed, blanks included, so that it can be corrected.
        QCOMPARE(a.editNewUserName->text(), name);
        return;
    }
    // The highest ID plus one, zero counters, the password hashed.
    const db::RowSet row = s.sql().select(
        QStringLiteral("SELECT ID, HESLO, NUM_LOGIN, POCET_NEWVYP, POCET_EDITVYP, POCET_NEWFAKT, POCET_EDITFAKT, PRAVA "
                       "FROM USERS WHERE JMENO=?"),
        {storedName});
    // Looked up by the trimmed name: "  anna " must be found as "anna".
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.value(0, 0).toInt(), 6);
    const QString stored = row.value(0, 1).toString();
    // An empty password is stored as an empty text and not as the hash of one. That is how the
    // login tells a user without a password.
    QCOMPARE(IsPasswordHash(stored), !pass.isEmpty());
    // Every string contains the empty string, so the check makes sense only for a password that
    // was given.
    QVERIFY(pass.isEmpty() || !stored.contains(pass));
    QVERIFY(VerifyPassword(pass, stored));
    // Columns 2 to 7 are NUM_LOGIN, the four POCET_ counters and PRAVA.
    for (int c = 2; c < 8; ++c)
        QCOMPARE(row.value(0, c).toInt(), 0);
    // The lists show the new user; the three fields are empty again.
    QCOMPARE(ListTexts(a.listBoxUsers).last(), storedName);
    // The lists are ordered by ID, so the new user with the highest one comes last, in the combo
    // for the automatic login too.
    QCOMPARE(ComboTexts(a.comboAutoLog).last(), storedName);
    QCOMPARE(a.stringGridUsers->rowCount(), 3);
    for (QLineEdit *e : {a.editNewUserName, a.editNewUserPass, a.editNewUserPassConfirm})
        QVERIFY(e->text().isEmpty());
}

void TestUserAdmin::deleteUser_data()
{
    QTest::addColumn<QString>("selected"); // "" nothing selected
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QStringList>("infos");
    QTest::addColumn<bool>("asked");

    QTest::newRow("anna, yes") << "anna" << true << QStringList{"chief", "bohous"} << QStringList{"STR_USER_DELETED"} << true;
    QTest::newRow("anna, no") << "anna" << false << QStringList{"chief", "anna", "bohous"} << QStringList{} << true;
    // The scripted Yes is never used here: chief is refused before any question is asked. The same
    // holds when nothing is selected.
    QTest::newRow("chief refused") << "chief" << true << QStringList{"chief", "anna", "bohous"}
                                   << QStringList{"STR_ADMIN_NO_DEL"} << false;
    QTest::newRow("nothing selected") << "" << true << QStringList{"chief", "anna", "bohous"}
                                      << QStringList{"STR_NO_USER_SELECTED"} << false;
}

void TestUserAdmin::deleteUser()
{
    QFETCH(QString, selected);
    QFETCH(bool, answer);
    QFETCH(QStringList, remaining);
    QFETCH(QStringList, infos);
    QFETCH(bool, asked);
    Shop &s = *m_shop;
    s.addUserRow(2, QStringLiteral("anna"), QString());
    s.addUserRow(3, QStringLiteral("bohous"), QString());
    // RENT rows of anna (2) and bohous (3); an invoice of anna.
    const int rents[][3] = {{1, 2, 3}, {2, 3, 2}, {3, 2, 2}};
    // Anna's ID stands in the first rental as the creator, in the second as the editor and in the
    // third as both, so each column is checked alone and together.
    for (const auto &r : rents)
        s.sql().exec(QStringLiteral("INSERT INTO RENT (ID, USER_PUJC, USER_EDIT) VALUES (?, ?, ?)"), {r[0], r[1], r[2]});
    s.sql().exec(QStringLiteral("INSERT INTO INVOICE (ID, USER_VYSTAV, USER_EDIT) VALUES (1, 2, 2)"));
    s.m.main.CommitWork();
    // Someone other than the user being deleted, and not chief either, so a logout at the end
    // would be a mistake of the deletion.
    LogInAs(QStringLiteral("bohous"), 3);

    Tfrm_editUser &a = admin();
    if (!selected.isEmpty())
        select(selected);
    // With nothing selected the button starts out disabled; selecting a user enables it.
    QCOMPARE(a.btnDelUser->isEnabled(), !selected.isEmpty());
    ScriptedMessages msgs;
    msgs.answers = {answer};
    // The button works from code as well when nothing is selected.
    a.btnDelUser->setEnabled(true);
    a.btnDelUser->click();

    QStringList expectedInfos;
    for (const QString &k : infos)
        expectedInfos << fe(qPrintable(k));
    QCOMPARE(msgs.infos, expectedInfos);
    QCOMPARE(msgs.questions, asked ? QStringList{fe("STR_DEL_USER_TEXT")} : QStringList());
    QCOMPARE(ListTexts(a.listBoxUsers), remaining);
    QCOMPARE(a.stringGridUsers->rowCount(), int(remaining.size()));
    QCOMPARE(s.userCount(), int(remaining.size()));

    // Taken from the expected list, so one set of checks serves all rows. Only the first row of
    // the table deletes anna.
    const bool deleted = !remaining.contains(QStringLiteral("anna"));
    // anna's rentals lose her id in both columns; bohous's stay; invoices keep theirs.
    const db::RowSet r = s.sql().select(QStringLiteral("SELECT USER_PUJC, USER_EDIT FROM RENT ORDER BY ID"));
    // After the deletion the rentals read 0/3, 3/0 and 0/0. toInt gives 0 for NULL as well, so
    // either way of clearing the column passes.
    QCOMPARE(r.value(0, 0).toInt(), deleted ? 0 : 2);
    QCOMPARE(r.value(0, 1).toInt(), 3);
    QCOMPARE(r.value(1, 0).toInt(), 3);
    QCOMPARE(r.value(1, 1).toInt(), deleted ? 0 : 2);
    QCOMPARE(r.value(2, 0).toInt(), deleted ? 0 : 2);
    QCOMPARE(r.value(2, 1).toInt(), deleted ? 0 : 2);
    QCOMPARE(s.scalar(QStringLiteral("SELECT USER_VYSTAV FROM INVOICE WHERE ID=1")).toInt(), 2);
    // Someone else was deleted: bohous stays logged in.
    QCOMPARE(Settings.User.Id, 3);
}

void TestUserAdmin::deletingTheLoggedInUserLogsOut()
{
    Shop &s = *m_shop;
    s.addUserRow(2, QStringLiteral("anna"), QString());
    LogInAs(QStringLiteral("anna"), 2);
    QVERIFY(s.main.windowTitle().endsWith(QStringLiteral("[anna]")));
    select(QStringLiteral("anna"));
    ScriptedMessages msgs;
    // No answer was scripted, and the question then counts as Yes, as the logout below shows.
    // select had already built the window, so the button belongs to a loaded list.
    admin().btnDelUser->click();
    QCOMPARE(msgs.questions.size(), 1);
    QCOMPARE(Settings.User.Id, 0);
    QCOMPARE(Settings.User.Name, QString());
    // Checks the menu and the caption as well as Settings.User, so clearing the user without
    // showing the new state would fail.
    QVERIFY(s.prihlasEnabled());
    QVERIFY(!s.odhlasEnabled());
    QVERIFY(!s.main.windowTitle().contains(QLatin1Char('[')));
}

void TestUserAdmin::changePassword_data()
{
    QTest::addColumn<bool>("selectUser");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");

    QTest::newRow("changed") << true << "nove" << "nove" << "STR_PASS_CHANGED";
    // The two differ only in the case of the first letter, which is enough for a refusal.
    QTest::newRow("passwords differ") << true << "nove" << "Nove" << "STR_PASS_DIFERENT";
    // Two faults at once: the differing passwords are reported ahead of the missing selection,
    // which fixes the order of the checks.
    QTest::newRow("differ, nothing selected") << false << "a" << "b" << "STR_PASS_DIFERENT";
    QTest::newRow("nothing selected") << false << "nove" << "nove" << "STR_NO_USER_SELECTED";
}

void TestUserAdmin::changePassword()
{
    QFETCH(bool, selectUser);
    QFETCH(QString, pass);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    Shop &s = *m_shop;
    // Stored as plain text, so after a refusal the column can be compared with the very same word.
    // A change must replace it by a hash.
    s.addUserRow(2, QStringLiteral("anna"), QStringLiteral("stare"));
    Tfrm_editUser &a = admin();
    // Nothing is selected when the window has just been shown, so there is no user whose password
    // could be changed.
    QVERIFY(!a.editNewPass->isEnabled());
    QVERIFY(!a.editNewPassConfirm->isEnabled());
    QVERIFY(!a.btnChangePass->isEnabled());
    if (selectUser) {
        select(QStringLiteral("anna"));
        QVERIFY(a.editNewPass->isEnabled());
        QVERIFY(a.editNewPassConfirm->isEnabled());
        QVERIFY(a.btnChangePass->isEnabled());
    }
    QCOMPARE(a.editNewPass->maxLength(), 12);
    a.editNewPass->setText(pass);
    a.editNewPassConfirm->setText(confirm);
    ScriptedMessages msgs;
    // After the list reloads nothing is selected while the button stays enabled.
    a.btnChangePass->setEnabled(true);
    a.btnChangePass->click();
    QCOMPARE(msgs.infos, QStringList{fe(qPrintable(message))});
    const QString stored = s.storedPassword(2);
    if (message == QLatin1String("STR_PASS_CHANGED")) {
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPassword(pass, stored));
        QVERIFY(!VerifyPassword(QStringLiteral("stare"), stored));
    } else {
        // A refused change writes nothing, and it doesn't turn the old plain value into a hash
        // either; that happens at a login.
        QCOMPARE(stored, QStringLiteral("stare"));
    }
}

void TestUserAdmin::emptyPasswordThenEmptyLoginWorks()
{
    Shop &s = *m_shop;
    s.addUserRow(2, QStringLiteral("anna"), HashPassword(QStringLiteral("stare")));
    Tfrm_editUser &a = admin();
    select(QStringLiteral("anna"));
    ScriptedMessages msgs;
    // Two empty fields are equal, so this passes as a change and removes the password.
    a.btnChangePass->click(); // both fields empty
    QCOMPARE(msgs.infos, QStringList{fe("STR_PASS_CHANGED")});
    QCOMPARE(s.storedPassword(2), QString());
    // Closes the administration before the login dialog opens; the reference `a` must not be used
    // after this.
    m_admin.reset();

    auto loginAs = [&](const QString &typed) {
        msgs.clear();
        // Set anew on every call because it refers to `typed`, which lives only as long as the
        // call. ShowLoginDialog uses it before the call ends.
        msgs.onModal = [&](QDialog *d) {
            auto *l = qobject_cast<Tfrm_login *>(d);
            l->comboUser->setCurrentIndex(l->comboUser->findText(QStringLiteral("anna")));
            l->editPass->setText(typed);
            l->btnLogin->click();
            return l->result();
        };
        ShowLoginDialog();
    };
    // The password from before the change must fail now: against an empty stored value only an
    // empty field passes.
    loginAs(QStringLiteral("stare"));
    QCOMPARE(Settings.User.Id, 0);
    QCOMPARE(msgs.infos, QStringList{Text("frmLogin", "STR_WRONG_PASS")});
    loginAs(QString());
    QCOMPARE(Settings.User.Id, 2);
    QCOMPARE(msgs.infos, QStringList{Text("frmLogin", "STR_PASS_OK")});
}

void TestUserAdmin::storedPasswordShowsOnlyAMask()
{
    Shop &s = *m_shop;
    // One stored hash (chief), one plain text (anna) and one empty value. The first two must look
    // the same, so the mask gives away neither the length nor the form of what is stored.
    s.addUserRow(2, QStringLiteral("anna"), QStringLiteral("plain-old"));
    s.addUserRow(3, QStringLiteral("bohous"), QString());
    Tfrm_editUser &a = admin();
    QLineEdit *orig = a.editOrginalPass;
    QVERIFY(!orig->isEnabled());
    QCOMPARE(orig->echoMode(), QLineEdit::Password);
    select(QStringLiteral("chief"));
    QCOMPARE(orig->text(), Tfrm_editUser::passwordMask());
    select(QStringLiteral("anna"));
    QCOMPARE(orig->text(), Tfrm_editUser::passwordMask());
    select(QStringLiteral("bohous"));
    // An empty field tells the administrator that the user has no password.
    QCOMPARE(orig->text(), QString());
}

void TestUserAdmin::settingsPageShowsTheSettings_data()
{
    QTest::addColumn<bool>("requireLogin");
    QTest::addColumn<bool>("viewLogScreen");
    QTest::addColumn<QString>("autoName");
    QTest::addColumn<int>("autoId");
    QTest::addColumn<bool>("autoChecked");
    QTest::addColumn<QString>("comboText");

    QTest::newRow("login required, anna automatic") << true << false << "anna" << 2 << true << "anna";
    QTest::newRow("login not required, login window") << false << true << "" << 0 << false << "chief";
    // The settings name someone who isn't a user any more: the box stays unchecked and the combo
    // falls back to its first entry, chief.
    QTest::newRow("automatic user not in the list") << true << true << "petr" << 9 << false << "chief";
    QTest::newRow("automatic login switched off by id 0") << true << true << "anna" << 0 << false << "chief";
}

void TestUserAdmin::settingsPageShowsTheSettings()
{
    QFETCH(bool, requireLogin);
    QFETCH(bool, viewLogScreen);
    QFETCH(QString, autoName);
    QFETCH(int, autoId);
    QFETCH(bool, autoChecked);
    QFETCH(QString, comboText);
    Shop &s = *m_shop;
    s.addUserRow(2, QStringLiteral("anna"), QString());
    // The order is name, ID, ViewLogScreen, RequireLogin. The last two are both bool, so swapping
    // them would still compile.
    Settings.UserSettings = {autoName, autoId, viewLogScreen, requireLogin};
    Tfrm_editUser &a = admin();
    // The box means the opposite of the setting: checked when no login is required.
    QCOMPARE(a.checkNoLog->isChecked(), !requireLogin);
    QCOMPARE(a.checkCreateLog->isChecked(), viewLogScreen);
    QCOMPARE(a.checkAutoLog->isChecked(), autoChecked);
    QCOMPARE(a.comboAutoLog->isEnabled(), autoChecked);
    QCOMPARE(a.comboAutoLog->currentText(), comboText);
    QCOMPARE(ComboTexts(a.comboAutoLog), (QStringList{"chief", "anna"}));
    // Loading the page leaves the settings as they were.
    QCOMPARE(Settings.UserSettings.AutoLoginName, autoName);
    // The fallback to chief in the combo must not be written back; petr with ID 9 stays in the
    // settings until someone makes a choice.
    QCOMPARE(Settings.UserSettings.AutoLoginId, autoId);
}

void TestUserAdmin::autoLoginChoiceChangesAtOnce()
{
    Shop &s = *m_shop;
    // ID 4 differs from anna's place in the list, index 1, so storing the index instead of the ID
    // would be noticed.
    s.addUserRow(4, QStringLiteral("anna"), QString());
    Tfrm_editUser &a = admin();
    QVERIFY(!a.checkAutoLog->isChecked());
    // Checking the box takes the combo's current entry at once, here the first: chief with ID 1.
    a.checkAutoLog->click();
    QVERIFY(a.comboAutoLog->isEnabled());
    QCOMPARE(Settings.UserSettings.AutoLoginName, QStringLiteral("chief"));
    QCOMPARE(Settings.UserSettings.AutoLoginId, 1);
    a.comboAutoLog->setCurrentIndex(1);
    QCOMPARE(Settings.UserSettings.AutoLoginName, QStringLiteral("anna"));
    QCOMPARE(Settings.UserSettings.AutoLoginId, 4);
    a.checkAutoLog->click();
    // Unchecking clears the name as well as the ID and puts the combo back to the first entry, so
    // checking again would start from chief and not from anna.
    QCOMPARE(Settings.UserSettings.AutoLoginName, QString());
    QCOMPARE(Settings.UserSettings.AutoLoginId, 0);
    QCOMPARE(a.comboAutoLog->currentIndex(), 0);
    QVERIFY(!a.comboAutoLog->isEnabled());
}

void TestUserAdmin::saveWritesTheSettingsStornoDoesNot()
{
    // RequireLogin is on and ViewLogScreen off, so checking both boxes below asks for a change of
    // each.
    Settings.UserSettings = {QString(), 0, false, true};
    {
        // In a block of its own, so that this reference is gone before the window behind it is
        // destroyed and a second one made.
        Tfrm_editUser &a = admin();
        a.checkNoLog->setChecked(true);
        a.checkCreateLog->setChecked(true);
        a.checkAutoLog->click(); // chief
        QCOMPARE(Settings.UserSettings.AutoLoginId, 1); // changed in memory at once
        a.btnStorno->click();
        QCOMPARE(a.result(), int(QDialog::Rejected));
    }
    // Either no settings file was written or it lacks the key. Both show that "Storno" saved
    // nothing.
    QVERIFY(!QFileInfo::exists(SettingsFilePath()) ||
            !IniFile(SettingsFilePath()).contains(QStringLiteral("UsersSettings"), QStringLiteral("RequireLogin")));
    // Unlike the automatic login, these two reach the settings only with "Save", so here they
    // still have their starting values.
    QCOMPARE(Settings.UserSettings.RequireLogin, true);
    QCOMPARE(Settings.UserSettings.ViewLogScreen, false);
    // ... and "Storno" took it back.
    QCOMPARE(Settings.UserSettings.AutoLoginId, 0);
    QCOMPARE(Settings.UserSettings.AutoLoginName, QString());

    // A new window loads the restored settings, so the second half doesn't start from boxes
    // checked in the first.
    m_admin.reset();
    Tfrm_editUser &a = admin();
    a.checkNoLog->setChecked(true);
    a.checkCreateLog->setChecked(true);
    a.checkAutoLog->click(); // chief
    a.btnSave->click();
    QCOMPARE(a.result(), int(QDialog::Accepted));
    // False because checkNoLog is checked.
    QCOMPARE(Settings.UserSettings.RequireLogin, false);
    QCOMPARE(Settings.UserSettings.ViewLogScreen, true);
    // Read from the file, since the values in memory would pass without anything having been
    // saved.
    const IniFile ini(SettingsFilePath());
    QCOMPARE(ini.readString(QStringLiteral("UsersSettings"), QStringLiteral("RequireLogin")), QStringLiteral("False"));
    QCOMPARE(ini.readString(QStringLiteral("UsersSettings"), QStringLiteral("ViewLogScreen")), QStringLiteral("True"));
    QCOMPARE(ini.readString(QStringLiteral("UsersSettings"), QStringLiteral("AutoLoginName")), QStringLiteral("chief"));
    QCOMPARE(ini.readInt(QStringLiteral("UsersSettings"), QStringLiteral("AutoLoginId"), 0), 1);
}

void TestUserAdmin::enterInAFieldPressesNoButton()
{
    Shop &s = *m_shop;
    s.addUserRow(4, QStringLiteral("anna"), QString());
    Tfrm_editUser &a = admin();
    a.show();
    // Enables the delete button and the password fields, so that Enter would have a button to
    // press.
    select(QStringLiteral("anna"));
    QVERIFY(a.btnDelUser->isEnabled());
    ScriptedMessages msgs;
    for (QLineEdit *e : {a.editNewUserName, a.editNewUserPass, a.editNewUserPassConfirm, a.editNewPass}) {
        // A disabled field takes no key strokes, so typing into it would prove nothing.
        if (!e->isEnabled())
            continue;
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("eva"));
        // In a QDialog, Enter presses the default button, and push buttons become one by
        // themselves unless told not to. Both Enter keys are tried in each field.
        QTest::keyClick(e, Qt::Key_Return);
        QTest::keyClick(e, Qt::Key_Enter);
    }
    // Any message means that a button was pressed; the joined texts show which one when the check
    // fails.
    QVERIFY2(msgs.all().isEmpty(), qPrintable(msgs.all().join(u'|')));
    QCOMPARE(s.userCount(), 2);
    // Enter must not have saved and closed the window either.
    QVERIFY(a.isVisible());
}

QTEST_MAIN(TestUserAdmin)
#include "tst_useradmin.moc"
