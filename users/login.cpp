/*
 * Implements the two password dialogs, one for logging a user in and one that guards the user
 * administration. Both fill their fields when shown and pass the typed password to
 * LoginDialog::checkPassword, which waits in a local event loop so the window keeps reacting.
 * Closing or destroying the dialog during that wait ends the loop and yields no answer, and the
 * click handlers then stop without a message. Only a true answer leads on to CompleteLogin or to
 * the administration window.
 */
#include "users/login.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "users/edituser.h"
#include "users/session.h"

#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

namespace {

QString tl(const char *key, const char *def = "")
{
    return Tr(QStringLiteral("frmLogin"), QLatin1String(key), QString::fromUtf8(def));
}

QString ta(const char *key, const char *def = "")
{
    return Tr(QStringLiteral("frmLoginAdmin"), QLatin1String(key), QString::fromUtf8(def));
}

QLineEdit *passwordField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    MakePasswordField(e);
    return e;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLabel *picture(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Image1"));
    l->setPixmap(LoginPicture());
    l->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return l;
}

QPushButton *okButton(QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("OK"), parent);
    b->setObjectName(QStringLiteral("btnLogin"));
    // Enter in the password field presses this button. While checkPassword holds it disabled,
    // Enter does nothing.
    b->setDefault(true);
    b->setAutoDefault(true);
    b->setMinimumWidth(90);
    return b;
}

// Picture at the left, the fields in a grid, OK at the lower right.
void arrange(QDialog *dlg, QLabel *image, QWidget *info, const QList<QPair<QLabel *, QWidget *>> &rows, QPushButton *ok)
{
    auto *outer = new QHBoxLayout(dlg);
    outer->setContentsMargins(14, 14, 14, 14);
    outer->setSpacing(16);
    outer->addWidget(image);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // With an info text the fields start in row 1, without one in row 0. Two fields plus info give
    // rows 1 and 2, the stretch in row 3 and OK in row 4.
    int row = 0;
    if (info)
        grid->addWidget(info, row++, 0, 1, 2);
    for (const auto &[l, field] : rows) {
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->setRowStretch(row++, 1);
    grid->addWidget(ok, row, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid, 1);
}

} // namespace

void MakePasswordField(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, the same sign that Tfrm_editUser::passwordMask
    // shows.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

QPixmap LoginPicture()
{
    // A padlock: body and shackle.
    QPixmap pm(64, 72);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x5f, 0x6b), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, so 180 * 16 is a half turn, the upper half of the
    // ellipse. Its box runs from x 14 to 50 with the middle at y 26, which is where the two
    // straight lines start.
    p.drawArc(QRectF(14, 6, 36, 40), 0, 180 * 16);
    p.drawLine(QPointF(14, 26), QPointF(14, 34));
    p.drawLine(QPointF(50, 26), QPointF(50, 34));
    p.setPen(Qt::NoPen);
    QLinearGradient g(0, 32, 0, 70);
    g.setColorAt(0, QColor(0xf2, 0xb6, 0x32));
    g.setColorAt(1, QColor(0xc8, 0x84, 0x12));
    p.setBrush(g);
    // Drawn after the shackle, because the body starts at y 32 and covers the line ends that reach
    // down to 34.
    p.drawRoundedRect(QRectF(6, 32, 52, 38), 6, 6);
    p.setBrush(QColor(0x4a, 0x32, 0x08));
    p.drawEllipse(QPointF(32, 47), 5, 5);
    p.drawRect(QRectF(30, 49, 4, 12));
    return pm;
}

// ----------------------------------------------------------------- LoginDialog

LoginDialog::~LoginDialog()
{
    // Ends a running wait, so checkPassword returns from its loop and finds the dialog gone.
    if (m_wait)
        m_wait->quit();
}

// Accepting, rejecting and closing the dialog all pass through here. During a check the flag tells
// checkPassword to discard the result, even if the answer has already arrived.
void LoginDialog::done(int result)
{
    if (m_wait) {
        m_closedWhileChecking = true;
        m_wait->quit();
    }
    QDialog::done(result);
}

// Returns true or false for a finished check, and nullopt when it was abandoned or another one is
// running. The held widgets are all enabled again afterwards, so callers pass only widgets that
// were enabled before.
std::optional<bool> LoginDialog::checkPassword(const UserRecord &user, const QString &typed, QLineEdit *pass,
                                               const QList<QWidget *> &held)
{
    // The local event loop lets further clicks and keys through, so a second call can arrive
    // during the first. It must not replace m_wait.
    if (m_wait)
        return std::nullopt;
    // The dialog can be destroyed while the loop runs; the guarded pointer then turns null.
    QPointer<LoginDialog> self(this);
    QEventLoop wait;
    std::optional<bool> answer;
    m_wait = &wait;
    m_closedWhileChecking = false;
    for (QWidget *w : held)
        w->setEnabled(false);
    // Read-only instead of disabled, so the field keeps the keyboard focus during the check.
    pass->setReadOnly(true);
    // The answer reaches only this wait: once it is over, a late answer is dropped.
    PasswordMatchesLater(&wait, user, typed, [&answer, &wait](bool matches) {
        answer = matches;
        wait.quit();
    });
    // The answer has to come through this event loop. A quit issued before exec would have no
    // effect, and the wait would not end.
    wait.exec();
    // Once the dialog is gone, its members, the field and the held widgets must not be touched.
    if (!self)
        return std::nullopt;
    m_wait = nullptr;
    pass->setReadOnly(false);
    for (QWidget *w : held)
        w->setEnabled(true);
    // The answer is also empty when the loop ended for another reason, such as the application
    // quitting.
    if (m_closedWhileChecking || !answer)
        return std::nullopt;
    return answer;
}

// ------------------------------------------------------------------ Tfrm_login

Tfrm_login::Tfrm_login(QWidget *parent) : LoginDialog(parent)
{
    setObjectName(QStringLiteral("frm_login"));
    setWindowTitle(QStringLiteral("Přihlášení uživatele"));
    Image1 = picture(this);
    lblUser = label(this, "lblUser", QStringLiteral("Uživatel:"));
    comboUser = new QComboBox(this);
    comboUser->setObjectName(QStringLiteral("comboUser"));
    comboUser->setEditable(false);
    comboUser->setMinimumWidth(180);
    lblPass = label(this, "lblPass", QStringLiteral("Heslo:"));
    editPass = passwordField(this, "editPass");
    btnLogin = okButton(this);
    arrange(this, Image1, nullptr, {{lblUser, comboUser}, {lblPass, editPass}}, btnLogin);
    connect(btnLogin, &QPushButton::clicked, this, &Tfrm_login::btnLoginClick);
}

void Tfrm_login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimized window also sends a show event; loading then would reset the chosen
    // user and the typed password.
    if (event->spontaneous())
        return;
    Activate();
    Jazyk();
    editPass->setFocus();
}

void Tfrm_login::Activate()
{
    comboUser->clear();
    m_users = LoadUsers();
    for (const UserRecord &u : m_users)
        comboUser->addItem(u.name, u.id);
    // Row n of the combo box is entry n of m_users, and btnLoginClick relies on that. An empty
    // list gives -1, and the login button then does nothing.
    comboUser->setCurrentIndex(m_users.isEmpty() ? -1 : 0);
    editPass->clear();
}

void Tfrm_login::Jazyk()
{
    setWindowTitle(tl("Caption", "Přihlášení uživatele"));
    lblUser->setText(tl("User", "Uživatel:"));
    lblPass->setText(tl("Heslo", "Heslo:"));
}

void Tfrm_login::btnLoginClick()
{
    const int i = comboUser->currentIndex();
    if (i < 0 || i >= m_users.size())
        return;
    // Copied, because events are processed during the check and the list could be loaded again
    // meanwhile.
    const UserRecord user = m_users.at(i);
    const QString typed = editPass->text();
    // The combo box is held as well, so the name shown stays that of the user being checked.
    const std::optional<bool> matches = checkPassword(user, typed, editPass, {btnLogin, comboUser});
    // The check was abandoned, so there is nothing to report; the dialog is closing or another
    // check is still running.
    if (!matches)
        return;
    if (!*matches) {
        ShowInfo(tl("STR_WRONG_PASS"));
        // Whoever was logged in stays so, and the menu and caption say so.
        ShowLoginState();
        editPass->clear();
        editPass->setFocus();
        return;
    }
    ShowInfo(tl("STR_PASS_OK"));
    CompleteLogin(user, typed);
    accept();
}

// ------------------------------------------------------------- Tfrm_loginAdmin

Tfrm_loginAdmin::Tfrm_loginAdmin(QWidget *parent) : LoginDialog(parent)
{
    setObjectName(QStringLiteral("frm_loginAdmin"));
    setWindowTitle(QStringLiteral("Editace uživatelů"));
    Image1 = picture(this);
    lblInfo = label(this, "lblInfo", QStringLiteral("Pro vstup do nastavení/ správy uživatelských účtů zadejte"));
    lblInfo->setWordWrap(true);
    lblUser = label(this, "lblUser", QStringLiteral("Uživatel:"));
    editUser = new QLineEdit(QString::fromLatin1(AdminUserName), this);
    editUser->setObjectName(QStringLiteral("editUser"));
    editUser->setEnabled(false);
    lblPass = label(this, "lblPass", QStringLiteral("Heslo:"));
    editPass = passwordField(this, "editPass");
    btnLogin = okButton(this);
    arrange(this, Image1, lblInfo, {{lblUser, editUser}, {lblPass, editPass}}, btnLogin);
    setMinimumWidth(380);
    connect(btnLogin, &QPushButton::clicked, this, &Tfrm_loginAdmin::btnLoginClick);
}

void Tfrm_loginAdmin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    Activate();
    Jazyk();
    editPass->setFocus();
}

void Tfrm_loginAdmin::Activate()
{
    editPass->clear();
    // Forgets the record of an earlier show, so a missing administrator is noticed. If several
    // names match, the last one in the list is kept.
    m_chief.reset();
    for (const UserRecord &u : LoadUsers())
        if (IsAdminName(u.name))
            m_chief = u;
}

void Tfrm_loginAdmin::Jazyk()
{
    setWindowTitle(ta("Caption", "Editace uživatelů"));
    lblInfo->setText(ta("Info", "Pro vstup do nastavení/ správy uživatelských účtů zadejte"));
    lblUser->setText(ta("User", "Uživatel:"));
    lblPass->setText(ta("Heslo", "Heslo:"));
}

void Tfrm_loginAdmin::btnLoginClick()
{
    const QString typed = editPass->text();
    // Without an administrator record the result stays false, and the user gets the same message
    // as for a wrong password. A true result therefore implies that m_chief is set, which the
    // dereference further down needs.
    std::optional<bool> matches = false;
    if (m_chief)
        matches = checkPassword(*m_chief, typed, editPass, {btnLogin});
    if (!matches)
        return;
    if (!*matches) {
        ShowInfo(ta("STR_WRONG_PASS"));
        editPass->clear();
        editPass->setFocus();
        return;
    }
    ShowInfo(ta("STR_PASS_OK"));
    // Done before the administration window opens, because the password may be changed in there.
    // CompleteLogin is not called on this path, unlike in Tfrm_login.
    UpgradeLegacyPassword(*m_chief, typed);
    {
        // The inner block destroys the administration window before accept closes this dialog,
        // which stays open behind it until then.
        Tfrm_editUser admin(Tfrm_editUser::Mode::Full, parentWidget());
        ShowModal(&admin);
    }
    accept();
}
