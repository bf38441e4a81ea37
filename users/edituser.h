// Tfrm_editUser: the user administration (users, passwords, login settings) and,
// in overview mode, only the per-user overview. Created for one use, shown with
// ShowModal and freed afterwards.
#pragma once

#include "users/userdata.h"

#include <QDialog>
#include <QList>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

class Tfrm_editUser : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Full, Overview };
    explicit Tfrm_editUser(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }

    QTabWidget *pageUsers;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    // Page 1: users.
    QGroupBox *grpSeznam, *grpOrgPass, *grpChangePass, *grpNewUser;
    QListWidget *listBoxUsers;
    QPushButton *btnDelUser;
    QLineEdit *editOrginalPass;
    QLabel *lblHeslo, *lblHesloZnovu;
    QLineEdit *editNewPass, *editNewPassConfirm;
    QPushButton *btnChangePass;
    QLabel *lblJmeno, *lblHeslo2, *lblHesloZnovu2;
    QLineEdit *editNewUserName, *editNewUserPass, *editNewUserPassConfirm;
    QPushButton *btnNewUser;
    // Page 2: overview.
    QGroupBox *grpPrehled;
    QTableWidget *stringGridUsers;
    // Page 3: settings.
    QGroupBox *grpSettings;
    QCheckBox *checkNoLog, *checkAutoLog, *checkCreateLog;
    QComboBox *comboAutoLog;
    QPushButton *btnSave, *btnStorno;

    // What editOrginalPass shows for a user who has a password (never the stored value).
    static QString passwordMask();

    // The activation step: pages by mode, fields emptied, users and overview
    // loaded, the settings page filled from Settings.
    void Activate();
    void Jazyk();
    void LoadUsers();
    void LoadOverview();

    void listBoxUsersClick();
    void btnChangePassClick();
    void btnDelUserClick();
    void btnNewUserClick();
    void checkAutoLogClick();
    void btnSaveClick();
    // "Storno" (and Escape, and the close box) also undo the automatic-login choice.
    void reject() override;

    const QList<UserRecord> &users() const { return m_users; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildPage1();
    void buildPage2();
    void buildPage3();
    // The selected user of listBoxUsers; nullptr when none (or an empty entry) is selected.
    const UserRecord *selectedUser() const;

    Mode m_mode;
    QList<UserRecord> m_users;
    std::pair<QString, int> m_autoLoginAtOpen;
};
