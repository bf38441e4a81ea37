// The login dialog and the administrator login. Both are created for one use,
// shown with ShowModal and freed afterwards.
#pragma once

#include "users/userdata.h"

#include <QDialog>
#include <QList>
#include <optional>

class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

// What both login dialogs share: the password is checked on a worker thread
// while the dialog goes on answering. Meanwhile its OK button is disabled (a
// second Enter or click starts no second check), the password field is read
// only and the other fields disabled; closing the dialog drops the answer.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    ~LoginDialog() override;
    // Whether a password is being checked now.
    bool checking() const { return m_wait != nullptr; }
    void done(int result) override;

protected:
    // Checks `typed` against `user`'s stored password, the dialog's events
    // running meanwhile. No answer when the dialog was closed during the check.
    std::optional<bool> checkPassword(const UserRecord &user, const QString &typed, QLineEdit *pass,
                                      const QList<QWidget *> &held);

private:
    QEventLoop *m_wait = nullptr;
    bool m_closedWhileChecking = false;
};

// Tfrm_login: choose a user, type the password, OK.
class Tfrm_login : public LoginDialog {
    Q_OBJECT
public:
    explicit Tfrm_login(QWidget *parent = nullptr);

    QLabel *Image1, *lblUser, *lblPass;
    QComboBox *comboUser;  // names only, no typing
    QLineEdit *editPass;   // masked
    QPushButton *btnLogin;

    // The activation step: the user list read afresh, the first name chosen,
    // the password field emptied.
    void Activate();
    void Jazyk();
    void btnLoginClick();
    const QList<UserRecord> &users() const { return m_users; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<UserRecord> m_users;
};

// Tfrm_loginAdmin: the password of "chief" opens the user administration.
class Tfrm_loginAdmin : public LoginDialog {
    Q_OBJECT
public:
    explicit Tfrm_loginAdmin(QWidget *parent = nullptr);

    QLabel *Image1, *lblInfo, *lblUser, *lblPass;
    QLineEdit *editUser; // shows "chief"; not used
    QLineEdit *editPass; // masked
    QPushButton *btnLogin;

    // The activation step: the password field emptied, the row of "chief"
    // remembered (the last one when there are several).
    void Activate();
    void Jazyk();
    void btnLoginClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<UserRecord> m_chief;
};

// A masked field: one "*" per typed character, the text never shown.
void MakePasswordField(QLineEdit *edit);
// The picture at the left of both login dialogs.
QPixmap LoginPicture();
