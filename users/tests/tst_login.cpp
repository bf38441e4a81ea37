// Logging in and out: the login dialog, the automatic login of the main window's
// show step, logout, the login guard, and how passwords are stored and checked.
#include "base/shared.h"
#include "users/login.h"
#include "users/session.h"
#include "users/tests/shop.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QThreadPool>
#include <QTimer>

// Each test runs against its own Shop: Qt Test calls init and cleanup around every row of a
// matching _data slot, so rows can't see each other's users or counters. Dialogs opened by the
// program are driven from ScriptedMessages::onModal; the tests about events during a check build
// the dialog themselves and send it real key strokes. Settings is global, and the Shop constructor
// resets its user parts.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void login_data();
    void login();
    void loginListsEveryUserInOrderOfId();
    void passwordsAreStoredHashed();
    void legacyPlainPasswordIsUpgradedAtLogin_data();
    void legacyPlainPasswordIsUpgradedAtLogin();
    void automaticLoginAtShow_data();
    void automaticLoginAtShow();
    void automaticLoginKeepsTheUserWhoIsLoggedIn();
    void logout_data();
    void logout();
    void loginGuard_data();
    void loginGuard();
    void secondEnterWhileChecking_data();
    void secondEnterWhileChecking();
    void closedWhileChecking_data();
    void closedWhileChecking();

private:
    std::unique_ptr<Shop> m_shop;
};

namespace {

// Chooses `user` in the login dialog, types `password` and presses OK.
int LoginWith(QDialog *d, const QString &user, const QString &password)
{
    // Any other dialog gives -1, which is neither Accepted (1) nor Rejected (0), so a wrong window
    // fails the comparison of results.
    auto *dlg = qobject_cast<Tfrm_login *>(d);
    if (!dlg)
        return -1;
    // findText answers -1 for a name that isn't listed. Nothing is chosen then, and OK does
    // nothing.
    dlg->comboUser->setCurrentIndex(dlg->comboUser->findText(user));
    dlg->editPass->setText(password);
    // The click returns only when the password check has been answered, because the dialog waits
    // for it in its own event loop. The result read next is therefore final.
    dlg->btnLogin->click();
    return dlg->result();
}

} // namespace

void TestLogin::init()
{
    // When one of the checks here fails, Qt Test skips the test function, so the tests may rely on
    // an open database.
    m_shop = std::make_unique<Shop>();
    QVERIFY2(m_shop->db.ok(), qPrintable(m_shop->db.error()));
    QVERIFY(m_shop->m.connected);
}

void TestLogin::cleanup()
{
    // Needed before the next init: that one builds the new Shop first and only then lets the
    // assignment destroy the old one, whose destructor would set Settings.Db.Connected back to
    // false under the new Shop.
    m_shop.reset();
}

void TestLogin::login_data()
{
    QTest::addColumn<QString>("before");   // who is logged in before ("" nobody)
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    // An empty `before` opens the dialog through Prihlas. The two rows with anna logged in check
    // that a refusal keeps her and that a success replaces her.
    QTest::newRow("right password") << "" << "chief" << ChiefPassword << true;
    QTest::newRow("wrong password") << "" << "chief" << "wrong" << false;
    QTest::newRow("letter case counts") << "" << "chief" << ChiefPassword.toUpper() << false;
    QTest::newRow("empty password of a user without one") << "" << "anna" << "" << true;
    QTest::newRow("anything typed for a user without one") << "" << "anna" << "x" << false;
    QTest::newRow("wrong password while anna is logged in") << "anna" << "chief" << "wrong" << false;
    QTest::newRow("right password while anna is logged in") << "anna" << "chief" << ChiefPassword << true;
}

void TestLogin::login()
{
    QFETCH(QString, before);
    QFETCH(QString, user);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Shop &s = *m_shop;
    // Anna is stored with an empty password, which only an empty field matches. Chief comes with
    // the test database as ID 1.
    s.addUserRow(2, QStringLiteral("anna"), QString());
    const QMap<QString, int> ids{{QStringLiteral("chief"), 1}, {QStringLiteral("anna"), 2}};
    if (!before.isEmpty())
        LogInAs(before, ids[before]);
    // Read after LogInAs, which sets the state without counting a login, so any difference later
    // comes from the dialog.
    const int loginsBefore = s.numLogin(ids[user]);

    ScriptedMessages msgs;
    // Both start with values no login can produce. If the dialog never opens, -1 fails the
    // comparison of results, and "unset" fails the check that a refusal empties the field.
    int result = -1;
    QString passAfter = QStringLiteral("unset");
    msgs.onModal = [&](QDialog *d) {
        result = LoginWith(d, user, typed);
        // Taken here because the dialog is freed once its modal run ends.
        passAfter = qobject_cast<Tfrm_login *>(d)->editPass->text();
        return result;
    };
    // Prihlas is disabled while someone is logged in, so open the dialog itself.
    if (before.isEmpty())
        s.main.Prihlas->trigger();
    else
        ShowLoginDialog();

    // For the wrong password while anna is logged in this is "anna", so ID 2 is expected and the
    // result is Rejected. With the right password it is "chief" and ID 1.
    const QString expectedUser = accepted ? user : before;
    QCOMPARE(Settings.User.Name, expectedUser);
    QCOMPARE(Settings.User.Id, expectedUser.isEmpty() ? 0 : ids[expectedUser]);
    QCOMPARE(result, accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(msgs.infos, QStringList{Text("frmLogin", accepted ? "STR_PASS_OK" : "STR_WRONG_PASS")});
    QCOMPARE(s.numLogin(ids[user]), loginsBefore + (accepted ? 1 : 0));
    if (!accepted)
        QCOMPARE(passAfter, QString());
    // The menu and the caption show who is logged in now.
    QCOMPARE(s.prihlasEnabled(), expectedUser.isEmpty());
    QCOMPARE(s.odhlasEnabled(), !expectedUser.isEmpty());
    // With nobody expected the suffix looked for is " []", which must be missing. The next check
    // then rules out a bracket anywhere, so a name left over from before would be noticed too.
    QCOMPARE(s.main.windowTitle().endsWith(QStringLiteral(" [%1]").arg(expectedUser)), !expectedUser.isEmpty());
    QCOMPARE(s.main.windowTitle().contains(QLatin1Char('[')), !expectedUser.isEmpty());
}

void TestLogin::loginListsEveryUserInOrderOfId()
{
    Shop &s = *m_shop;
    // ID 7 is written before ID 3, and by name bohous would come before chief. The order chief,
    // bohous, zdena can thus come only from the IDs 1, 3, 7.
    s.addUserRow(7, QStringLiteral("zdena"), QString());
    s.addUserRow(3, QStringLiteral("bohous"), QString());
    Tfrm_login dlg;
    // Showing the dialog is what fills the list; before that the combo has no users to compare.
    dlg.show();
    QCOMPARE(dlg.comboUser->count(), 3);
    QCOMPARE(dlg.comboUser->itemText(0), QStringLiteral("chief"));
    QCOMPARE(dlg.comboUser->itemText(1), QStringLiteral("bohous"));
    QCOMPARE(dlg.comboUser->itemText(2), QStringLiteral("zdena"));
    QCOMPARE(dlg.comboUser->currentIndex(), 0);
    QVERIFY(!dlg.comboUser->isEditable());
    QCOMPARE(dlg.editPass->echoMode(), QLineEdit::Password);
    QCOMPARE(dlg.windowTitle(), Text("frmLogin", "Caption"));
    QCOMPARE(dlg.lblUser->text(), Text("frmLogin", "User"));
    // No user chosen: OK does nothing.
    ScriptedMessages msgs;
    dlg.comboUser->setCurrentIndex(-1);
    dlg.btnLogin->click();
    QVERIFY(msgs.all().isEmpty());
    QCOMPARE(Settings.User.Id, 0);
}

void TestLogin::passwordsAreStoredHashed()
{
    Shop &s = *m_shop;
    // The database was created with chief's password: only its hash is stored.
    const QString stored = s.storedPassword(1);
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(!stored.contains(ChiefPassword));
    QVERIFY(VerifyPassword(ChiefPassword, stored));
    // The user name, which is also the beginning of the real password, must not pass.
    QVERIFY(!VerifyPassword(QStringLiteral("chief"), stored));
}

void TestLogin::legacyPlainPasswordIsUpgradedAtLogin_data()
{
    QTest::addColumn<bool>("adminLogin");
    // Both dialogs check the same row, chief's, so each has to replace the plain value after a
    // successful check.
    QTest::newRow("login dialog") << false;
    QTest::newRow("administrator login") << true;
}

void TestLogin::legacyPlainPasswordIsUpgradedAtLogin()
{
    QFETCH(bool, adminLogin);
    Shop &s = *m_shop;
    // A database of an older installation kept the password as typed.
    const QString plain = QStringLiteral("stary12");
    // Written by SQL so that no hashing takes place on the way. A password set through the
    // administration would already be a hash.
    s.sql().exec(QStringLiteral("UPDATE USERS SET HESLO=? WHERE ID=1"), {plain});
    s.m.main.CommitWork();

    ScriptedMessages msgs;
    QStringList windows;
    msgs.onModal = [&](QDialog *d) {
        windows << d->objectName();
        // The administrator path opens two windows in turn. The first gets the password here; the
        // second, frm_editUser, falls through to Rejected and closes again.
        if (auto *a = qobject_cast<Tfrm_loginAdmin *>(d)) {
            a->editPass->setText(plain);
            a->btnLogin->click();
            return a->result();
        }
        if (qobject_cast<Tfrm_login *>(d))
            return LoginWith(d, QStringLiteral("chief"), plain);
        return int(QDialog::Rejected);
    };
    if (adminLogin)
        s.main.NastavUser->trigger();
    else
        s.main.Prihlas->trigger();

    if (adminLogin)
        QCOMPARE(windows, (QStringList{QStringLiteral("frm_loginAdmin"), QStringLiteral("frm_editUser")}));
    else
        QCOMPARE(Settings.User.Name, QStringLiteral("chief"));
    const QString stored = s.storedPassword(1);
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(VerifyPassword(plain, stored));

    // From now on the hash is checked: the same password works, another does not.
    LogOut();
    windows.clear();
    msgs.clear();
    // Tries "STARY12" against the hash of "stary12". LogOut had to come first, since Prihlas is
    // disabled while someone is logged in.
    msgs.onModal = [&](QDialog *d) { return LoginWith(d, QStringLiteral("chief"), plain.toUpper()); };
    s.main.Prihlas->trigger();
    QCOMPARE(Settings.User.Id, 0);
    msgs.onModal = [&](QDialog *d) { return LoginWith(d, QStringLiteral("chief"), plain); };
    s.main.Prihlas->trigger();
    QCOMPARE(Settings.User.Id, 1);
    // A login against a value that is already a hash leaves the stored text as it was.
    QCOMPARE(s.storedPassword(1), stored);
}

void TestLogin::automaticLoginAtShow_data()
{
    QTest::addColumn<QString>("autoName");
    QTest::addColumn<int>("autoId");
    QTest::addColumn<bool>("loggedIn");

    // Traced through RunAutoLogin: "anna" with ID 1 fails on both rows, as row 1 is chief and
    // anna's ID is 2. ID 0 and the empty name fail the first condition, before any user is read.
    QTest::newRow("name and id match") << "anna" << 2 << true;
    QTest::newRow("name differs in letter case") << "Anna" << 2 << false;
    QTest::newRow("name of another id") << "anna" << 1 << false;
    QTest::newRow("id 0 switches it off") << "anna" << 0 << false;
    QTest::newRow("empty name") << "" << 2 << false;
    QTest::newRow("user no longer there") << "petr" << 5 << false;
}

void TestLogin::automaticLoginAtShow()
{
    QFETCH(QString, autoName);
    QFETCH(int, autoId);
    QFETCH(bool, loggedIn);
    Shop &s = *m_shop;
    // Anna has a real password, so a login here proves that none is asked for. Her counter starts
    // at 4 and must read 5 afterwards, or stay at 4 when nothing matches.
    s.addUserRow(2, QStringLiteral("anna"), HashPassword(QStringLiteral("a")), 4);
    Settings.UserSettings.AutoLoginName = autoName;
    Settings.UserSettings.AutoLoginId = autoId;
    Settings.UserSettings.ViewLogScreen = true;

    ScriptedMessages msgs;
    QStringList windows;
    msgs.onModal = [&](QDialog *d) {
        windows << d->objectName();
        // The login window is turned away, so it can't log anyone in and blur the outcome of the
        // automatic login.
        return int(QDialog::Rejected);
    };
    s.main.show();

    QCOMPARE(Settings.User.Id, loggedIn ? 2 : 0);
    QCOMPARE(Settings.User.Name, loggedIn ? QStringLiteral("anna") : QString());
    QCOMPARE(s.numLogin(2), loggedIn ? 5 : 4);
    QCOMPARE(s.prihlasEnabled(), !loggedIn);
    QCOMPARE(s.odhlasEnabled(), loggedIn);
    QCOMPARE(s.main.windowTitle().endsWith(QStringLiteral(" [anna]")), loggedIn);
    // With ViewLogScreen on, the login window opens only when nobody got logged in.
    QCOMPARE(windows, loggedIn ? QStringList() : QStringList{QStringLiteral("frm_login")});
    // The automatic login gives no message, unlike the dialog with its STR_PASS_OK.
    QVERIFY(msgs.all().isEmpty());
    s.main.hide();
}

void TestLogin::automaticLoginKeepsTheUserWhoIsLoggedIn()
{
    // The show step runs again when the window comes back from the tray; whoever
    // logged in meanwhile stays logged in and is not counted again.
    Shop &s = *m_shop;
    s.addUserRow(2, QStringLiteral("anna"), QString(), 0);
    Settings.UserSettings.AutoLoginName = QStringLiteral("anna");
    Settings.UserSettings.AutoLoginId = 2;
    ScriptedMessages msgs;
    s.main.show();
    QCOMPARE(Settings.User.Id, 2);
    s.main.hide();
    // Changes the user directly, without counting. At the second show Settings.User.Id is 1, so
    // RunAutoLogin passes over its search although the settings still name anna.
    LogInAs(QStringLiteral("chief"), 1);
    s.main.show();
    QCOMPARE(Settings.User.Name, QStringLiteral("chief"));
    // The first show counted anna from 0 to 1. A 2 here would mean that the second show logged her
    // in again.
    QCOMPARE(s.numLogin(2), 1);
    QVERIFY(!s.prihlasEnabled());
    QVERIFY(s.odhlasEnabled());
    QVERIFY(s.main.windowTitle().endsWith(QStringLiteral(" [chief]")));
    s.main.hide();
}

void TestLogin::logout_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestLogin::logout()
{
    QFETCH(bool, answer);
    Shop &s = *m_shop;
    LogInAs(QStringLiteral("chief"), 1);
    QVERIFY(s.odhlasEnabled());
    ScriptedMessages msgs;
    // The scripted reply to the Yes/No question; true stands for Yes.
    msgs.answers = {answer};
    s.main.Odhlas->trigger();
    QCOMPARE(msgs.questions, QStringList{Text("frmMain", "STR_ODHLASIT_TEXT")});
    QCOMPARE(Settings.User.Id, answer ? 0 : 1);
    QCOMPARE(Settings.User.Name, answer ? QString() : QStringLiteral("chief"));
    QCOMPARE(s.prihlasEnabled(), answer);
    QCOMPARE(s.odhlasEnabled(), !answer);
    QCOMPARE(s.main.windowTitle().contains(QStringLiteral("[chief]")), !answer);
}

void TestLogin::loginGuard_data()
{
    QTest::addColumn<bool>("requireLogin");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("passes");
    // The guard refuses in one case of the four: a login is required and nobody is logged in.
    QTest::newRow("required, nobody logged in") << true << false << false;
    QTest::newRow("required, logged in") << true << true << true;
    QTest::newRow("not required, nobody logged in") << false << false << true;
    QTest::newRow("not required, logged in") << false << true << true;
}

void TestLogin::loginGuard()
{
    QFETCH(bool, requireLogin);
    QFETCH(bool, loggedIn);
    QFETCH(bool, passes);
    Settings.UserSettings.RequireLogin = requireLogin;
    if (loggedIn)
        LogInAs(QStringLiteral("chief"), 1);
    ScriptedMessages msgs;
    // Called once only, since a refusal shows a message and a second call would add another to the
    // list compared next.
    QCOMPARE(PassLoginGuard(), passes);
    QCOMPARE(msgs.infos, passes ? QStringList() : QStringList{Text("CommonStrings", "STR_ONLYLOGIN")});
    // After logging out the guard holds again whenever logging in is required.
    LogOut();
    msgs.clear();
    QCOMPARE(PassLoginGuard(), !requireLogin);
}

void TestLogin::secondEnterWhileChecking_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << ChiefPassword << true;
    QTest::newRow("wrong password") << "wrong" << false;
}

void TestLogin::secondEnterWhileChecking()
{
    // The password is checked while the dialog goes on taking events: Enter
    // pressed again, or OK clicked, meanwhile starts no second check.
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Shop &s = *m_shop;
    const int loginsBefore = s.numLogin(1);
    ScriptedMessages msgs;
    Tfrm_login dlg;
    dlg.show();
    QCOMPARE(dlg.comboUser->currentText(), QStringLiteral("chief"));
    QTest::keyClicks(dlg.editPass, typed);

    // Each starts with the opposite of what is expected, so the test fails if the timer's code
    // never ran during the check.
    bool checkingMeanwhile = false, okEnabledMeanwhile = true, readOnlyMeanwhile = false, comboEnabledMeanwhile = true;
    // Queued before Return is pressed. It runs when events are handled again, which happens in the
    // event loop the dialog waits in, that is, in the middle of the check.
    QTimer::singleShot(0, &dlg, [&] {
        checkingMeanwhile = dlg.checking();
        okEnabledMeanwhile = dlg.btnLogin->isEnabled();
        comboEnabledMeanwhile = dlg.comboUser->isEnabled();
        readOnlyMeanwhile = dlg.editPass->isReadOnly();
        QTest::keyClick(dlg.editPass, Qt::Key_Return);
        QTest::keyClick(dlg.editPass, Qt::Key_Enter);
        QTest::mouseClick(dlg.btnLogin, Qt::LeftButton);
    });
    // Comes back only after the check is answered and its message given, so everything below sees
    // the final state.
    QTest::keyClick(dlg.editPass, Qt::Key_Return);

    QVERIFY(checkingMeanwhile);
    QVERIFY(!okEnabledMeanwhile);
    QVERIFY(!comboEnabledMeanwhile);
    QVERIFY(readOnlyMeanwhile);
    // One check, one answer, one login counted.
    QCOMPARE(msgs.infos, QStringList{Text("frmLogin", accepted ? "STR_PASS_OK" : "STR_WRONG_PASS")});
    QCOMPARE(s.numLogin(1), loginsBefore + (accepted ? 1 : 0));
    QCOMPARE(Settings.User.Id, accepted ? 1 : 0);
    QCOMPARE(dlg.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(dlg.isVisible(), !accepted);
    // After a refusal the dialog takes the next try.
    QVERIFY(!dlg.checking());
    QVERIFY(dlg.btnLogin->isEnabled());
    QVERIFY(dlg.comboUser->isEnabled());
    QVERIFY(!dlg.editPass->isReadOnly());
    // The wrong password was cleared from the field, so typing starts afresh. The second try must
    // give one message and raise the counter by exactly one over both tries.
    if (!accepted) {
        QCOMPARE(dlg.editPass->text(), QString());
        msgs.clear();
        QTest::keyClicks(dlg.editPass, ChiefPassword);
        QTest::keyClick(dlg.editPass, Qt::Key_Return);
        QCOMPARE(msgs.infos, QStringList{Text("frmLogin", "STR_PASS_OK")});
        QCOMPARE(Settings.User.Id, 1);
        QCOMPARE(s.numLogin(1), loginsBefore + 1);
    }
}

void TestLogin::closedWhileChecking_data()
{
    QTest::addColumn<bool>("admin");  // the administrator login, or the login dialog
    QTest::addColumn<bool>("escape"); // Escape pressed, or the window closed
    QTest::newRow("login, Escape") << false << true;
    QTest::newRow("login, window closed") << false << false;
    QTest::newRow("administrator login, Escape") << true << true;
    QTest::newRow("administrator login, window closed") << true << false;
}

void TestLogin::closedWhileChecking()
{
    // Closing the dialog while the right password is being checked: nobody is
    // logged in, nothing is counted or opened, no message comes after the dialog.
    QFETCH(bool, admin);
    QFETCH(bool, escape);
    Shop &s = *m_shop;
    const int loginsBefore = s.numLogin(1);
    ScriptedMessages msgs;
    QStringList windows;
    msgs.onModal = [&](QDialog *d) {
        windows << d->objectName();
        return int(QDialog::Rejected);
    };
    std::unique_ptr<LoginDialog> dlg;
    if (admin)
        dlg = std::make_unique<Tfrm_loginAdmin>();
    else
        dlg = std::make_unique<Tfrm_login>();
    dlg->show();
    // Looked up by object name because LoginDialog has no such member; each of the two dialogs
    // declares its own editPass.
    auto *pass = Find<QLineEdit>(dlg.get(), "editPass");
    QVERIFY(pass);
    QTest::keyClicks(pass, ChiefPassword);
    bool checkingMeanwhile = false;
    QTimer::singleShot(0, dlg.get(), [&] {
        checkingMeanwhile = dlg->checking();
        // Escape and closing the window both end in QDialog's reject and so in the overridden
        // done, which has to end the wait as well.
        if (escape)
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        else
            dlg->close();
    });
    // The password is the right one, so only the closing can account for the Rejected result and
    // the unchanged counter.
    QTest::keyClick(pass, Qt::Key_Return);

    QVERIFY(checkingMeanwhile);
    QVERIFY(!dlg->isVisible());
    QVERIFY(!dlg->checking());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    QCOMPARE(Settings.User.Id, 0);
    QCOMPARE(s.numLogin(1), loginsBefore);
    QVERIFY(msgs.all().isEmpty());
    QVERIFY(windows.isEmpty());
    QVERIFY(s.prihlasEnabled());
    // The check's late answer changes nothing either.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(Settings.User.Id, 0);
    QVERIFY(msgs.all().isEmpty());
    QVERIFY(windows.isEmpty());
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below;
// without it the program doesn't link.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
