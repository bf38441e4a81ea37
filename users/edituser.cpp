/*
 * Builds and drives the window that deletes users, creates them, changes their passwords, shows an
 * overview row per user and edits the login settings. The constructor makes the widgets and
 * connections; each show from within the program then runs Activate, which loads the data, and
 * Jazyk, which sets the translated texts. m_users mirrors the rows of the list box and the combo
 * box, so LoadUsers refills all three together, and LoadOverview works from m_users and has to
 * follow it. User changes are carried out at once. The automatic login choice also goes straight
 * into Settings and is taken back by reject, while the other two settings wait for btnSaveClick.
 */
#include "users/edituser.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "base/settings.h"
#include "users/login.h"
#include "users/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("frmEditUsers");

// Looks up a text of this window under kSection. The default is decoded as UTF-8 because the
// design texts contain Czech letters; the keys are plain Latin-1.
QString tu(const char *key, const char *def = "")
{
    return Tr(kSection, QLatin1String(key), QString::fromUtf8(def));
}

// Sizes the width table, the title table and the cell array in LoadOverview, so a new column needs
// an entry in each of them.
constexpr int kGridColumns = 6;
constexpr int kGridWidths[kGridColumns] = {110, 105, 105, 105, 105, 105};
// Each pair holds the language key first and the Czech default second. The order has to match the
// cells LoadOverview fills, since only the position links a title to its values.
constexpr const char *kGridTitles[kGridColumns][2] = {
    {"gridSloupec1", "Uživatel"},         {"gridSloupec2", "Přihlášení"},
    {"gridSloupec3", "Vytvořené výp."},   {"gridSloupec4", "Editované výp."},
    {"gridSloupec5", "Vystavené fakt."},  {"gridSloupec6", "Editované fakt."}};

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A maxLength of 0 sets no limit and leaves the default of QLineEdit in place; editOrginalPass
// uses that.
QLineEdit *passwordField(QWidget *parent, const char *name, int maxLength)
{
    auto *e = named(new QLineEdit(parent), name);
    MakePasswordField(e);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Design texts of the settings page (the language file may replace them).
constexpr const char *kNotLogin =
    "Povolit práci s programem nepřihlášeným uživatelům (vytváření a editování vypůjček, zobží a zákazníků).";
constexpr const char *kAutoLogin =
    "Při startu programu automaticky přihlásit k uživatelskému účtu (nebude požadováno zadání hesla):";
constexpr const char *kAutoOpenLoginForm = "Při startu programu automaticky otevírat přihlašovací okno.";

// Applies to a password field and to its repetition alike. With different limits a long password
// would be cut in one field only, and the two entries would not compare equal.
constexpr int kPasswordMaxLength = 12;
constexpr int kNameMaxLength = 32;

} // namespace

QString Tfrm_editUser::passwordMask()
{
    return QStringLiteral("********");
}

// The mode is only stored here. It takes effect in Activate, which hides the pages that do not
// belong to it.
Tfrm_editUser::Tfrm_editUser(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("frm_editUser"));
    setWindowTitle(QStringLiteral("Editace uživatelů"));
    pageUsers = named(new QTabWidget(this), "pageUsers");
    TabSheet1 = named(new QWidget(pageUsers), "TabSheet1");
    TabSheet2 = named(new QWidget(pageUsers), "TabSheet2");
    TabSheet3 = named(new QWidget(pageUsers), "TabSheet3");
    // The order of these calls fixes the page indexes 0, 1 and 2 that Activate and Jazyk use.
    pageUsers->addTab(TabSheet1, QStringLiteral("Editace uživatelů"));
    pageUsers->addTab(TabSheet2, QStringLiteral("Přehled uživatelů"));
    pageUsers->addTab(TabSheet3, QStringLiteral("Nastavení"));
    // The pages have to exist before the button loop and the connections below, because both work
    // on widgets created in these three calls.
    buildPage1();
    buildPage2();
    buildPage3();

    btnSave = named(new QPushButton(QStringLiteral("Uložit"), this), "btnSave");
    btnStorno = named(new QPushButton(QStringLiteral("Storno"), this), "btnStorno");
    for (QPushButton *b : {btnSave, btnStorno})
        b->setMinimumWidth(90);
    // Enter in a field presses no button: the window's buttons delete users
    // and change passwords, and none of them may run by a stray Enter.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        // Push buttons inside a QDialog are auto-default unless told otherwise, so clearing the
        // default flag alone would still let Enter press one of them.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnStorno);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(pageUsers, 1);
    outer->addLayout(buttons);
    resize(700, 500);

    // Covers selection by keyboard as well as by mouse. Row -1 means that the list has no current
    // row any more, and then there is nobody to show.
    connect(listBoxUsers, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            listBoxUsersClick();
    });
    // A click on the row that is already current changes no row and raises no currentRowChanged. A
    // click on another row runs the handler twice, which does no harm because it sets the same
    // state again.
    connect(listBoxUsers, &QListWidget::itemClicked, this, [this] { listBoxUsersClick(); });
    connect(btnChangePass, &QPushButton::clicked, this, &Tfrm_editUser::btnChangePassClick);
    connect(btnDelUser, &QPushButton::clicked, this, &Tfrm_editUser::btnDelUserClick);
    connect(btnNewUser, &QPushButton::clicked, this, &Tfrm_editUser::btnNewUserClick);
    // The clicked signal comes from the user's action and not from setChecked, so LoadUsers can
    // set the box without writing into Settings.
    connect(checkAutoLog, &QCheckBox::clicked, this, &Tfrm_editUser::checkAutoLogClick);
    // Unlike clicked, this signal also fires when code changes the index. LoadUsers and
    // checkAutoLogClick therefore block it while they set the combo box themselves.
    connect(comboAutoLog, &QComboBox::currentIndexChanged, this, &Tfrm_editUser::checkAutoLogClick);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_editUser::btnSaveClick);
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_editUser::buildPage1()
{
    grpSeznam = named(new QGroupBox(QStringLiteral(" Seznam existujících uživatelů:"), TabSheet1), "grpSeznam");
    listBoxUsers = named(new QListWidget(grpSeznam), "listBoxUsers");
    btnDelUser = named(new QPushButton(QStringLiteral("Odebrat vybraného uživatele"), grpSeznam), "btnDelUser");
    // Stays off until listBoxUsersClick finds a valid row; the same holds for the password change
    // fields and their button.
    btnDelUser->setEnabled(false);
    auto *seznam = new QVBoxLayout(grpSeznam);
    seznam->addWidget(listBoxUsers, 1);
    seznam->addWidget(btnDelUser);

    grpOrgPass = named(new QGroupBox(QStringLiteral(" Původní heslo :"), TabSheet1), "grpOrgPass");
    editOrginalPass = passwordField(grpOrgPass, "editOrginalPass", 0);
    // Stays disabled for good: the field only displays whether a password exists, and nothing is
    // read back from it.
    editOrginalPass->setEnabled(false);
    (new QVBoxLayout(grpOrgPass))->addWidget(editOrginalPass);

    grpChangePass = named(new QGroupBox(QStringLiteral(" Změna hesla: "), TabSheet1), "grpChangePass");
    lblHeslo = named(new QLabel(QStringLiteral("Heslo :"), grpChangePass), "lblHeslo");
    editNewPass = passwordField(grpChangePass, "editNewPass", kPasswordMaxLength);
    lblHesloZnovu = named(new QLabel(QStringLiteral("Heslo znovu :"), grpChangePass), "lblHesloZnovu");
    editNewPassConfirm = passwordField(grpChangePass, "editNewPassConfirm", kPasswordMaxLength);
    btnChangePass = named(new QPushButton(QStringLiteral("Změnit heslo"), grpChangePass), "btnChangePass");
    btnChangePass->setEnabled(false);
    for (QLineEdit *e : {editNewPass, editNewPassConfirm})
        e->setEnabled(false);
    auto *change = new QGridLayout(grpChangePass);
    change->addWidget(lblHeslo, 0, 0);
    change->addWidget(editNewPass, 0, 1);
    change->addWidget(lblHesloZnovu, 1, 0);
    change->addWidget(editNewPassConfirm, 1, 1);
    change->addWidget(btnChangePass, 2, 1, Qt::AlignRight);
    change->setColumnStretch(1, 1);

    grpNewUser = named(new QGroupBox(QStringLiteral("Vytvoření nového uživatele:"), TabSheet1), "grpNewUser");
    lblJmeno = named(new QLabel(QStringLiteral("Jméno:"), grpNewUser), "lblJmeno");
    editNewUserName = named(new QLineEdit(grpNewUser), "editNewUserName");
    editNewUserName->setMaxLength(kNameMaxLength);
    lblHeslo2 = named(new QLabel(QStringLiteral("Heslo:"), grpNewUser), "lblHeslo2");
    editNewUserPass = passwordField(grpNewUser, "editNewUserPass", kPasswordMaxLength);
    lblHesloZnovu2 = named(new QLabel(QStringLiteral("Heslo znovu:"), grpNewUser), "lblHesloZnovu2");
    editNewUserPassConfirm = passwordField(grpNewUser, "editNewUserPassConfirm", kPasswordMaxLength);
    btnNewUser = named(new QPushButton(QStringLiteral("Vytvořit uživatele"), grpNewUser), "btnNewUser");
    auto *create = new QGridLayout(grpNewUser);
    create->addWidget(lblJmeno, 0, 0);
    create->addWidget(editNewUserName, 0, 1);
    create->addWidget(lblHeslo2, 0, 2);
    create->addWidget(editNewUserPass, 0, 3);
    create->addWidget(lblHesloZnovu2, 1, 2);
    create->addWidget(editNewUserPassConfirm, 1, 3);
    create->addWidget(btnNewUser, 2, 3, Qt::AlignRight);
    create->setColumnStretch(1, 1);
    create->setColumnStretch(3, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(grpOrgPass);
    right->addWidget(grpChangePass);
    right->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(grpSeznam, 1);
    top->addLayout(right, 1);
    auto *page = new QVBoxLayout(TabSheet1);
    page->addLayout(top, 1);
    page->addWidget(grpNewUser);
}

void Tfrm_editUser::buildPage2()
{
    grpPrehled = named(new QGroupBox(QStringLiteral("Přehled uživatelů:"), TabSheet2), "grpPrehled");
    // Starts without rows; LoadOverview sets the row count from the data.
    stringGridUsers = named(new QTableWidget(0, kGridColumns, grpPrehled), "stringGridUsers");
    stringGridUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stringGridUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    stringGridUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    stringGridUsers->verticalHeader()->hide();
    stringGridUsers->verticalHeader()->setDefaultSectionSize(22);
    stringGridUsers->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < kGridColumns; ++c)
        stringGridUsers->setColumnWidth(c, kGridWidths[c]);
    (new QVBoxLayout(grpPrehled))->addWidget(stringGridUsers);
    (new QVBoxLayout(TabSheet2))->addWidget(grpPrehled);
}

void Tfrm_editUser::buildPage3()
{
    grpSettings = named(new QGroupBox(QStringLiteral("Nastavení uživateslých účtů:"), TabSheet3), "grpSettings");
    checkNoLog = named(new QCheckBox(QString::fromUtf8(kNotLogin), grpSettings), "checkNoLog");
    checkAutoLog = named(new QCheckBox(QString::fromUtf8(kAutoLogin), grpSettings), "checkAutoLog");
    comboAutoLog = named(new QComboBox(grpSettings), "comboAutoLog");
    comboAutoLog->setEditable(false);
    comboAutoLog->setMinimumWidth(200);
    checkCreateLog = named(new QCheckBox(QString::fromUtf8(kAutoOpenLoginForm), grpSettings), "checkCreateLog");
    auto *combo = new QHBoxLayout;
    // The left margin indents the combo box under checkAutoLog, to show that it belongs to that
    // choice.
    combo->setContentsMargins(24, 0, 0, 0);
    combo->addWidget(comboAutoLog);
    combo->addStretch(1);
    auto *settings = new QVBoxLayout(grpSettings);
    settings->setSpacing(10);
    settings->addWidget(checkNoLog);
    settings->addWidget(checkAutoLog);
    settings->addLayout(combo);
    settings->addWidget(checkCreateLog);
    settings->addStretch(1);
    (new QVBoxLayout(TabSheet3))->addWidget(grpSettings);
}

void Tfrm_editUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. Loading again then would wipe half-typed fields and replace the remembered
    // automatic login with the current one.
    if (event->spontaneous())
        return;
    Activate();
    Jazyk();
}

void Tfrm_editUser::Activate()
{
    const bool full = m_mode == Mode::Full;
    // Overview mode leaves only page 1 visible. Its data still depends on the full user list, so
    // the loading below runs in both modes.
    pageUsers->setTabVisible(0, full);
    pageUsers->setTabVisible(2, full);
    pageUsers->setCurrentIndex(full ? 0 : 1);
    // No user is selected yet; listBoxUsersClick enables both fields again.
    editNewPass->setEnabled(false);
    editNewPassConfirm->setEnabled(false);
    for (QLineEdit *e : {editNewPass, editNewPassConfirm, editNewUserName, editNewUserPass, editNewUserPassConfirm})
        e->clear();
    // Has to come before LoadOverview, which builds its rows from the m_users filled here.
    LoadUsers();
    LoadOverview();
    // What "Storno" brings back.
    m_autoLoginAtOpen = {Settings.UserSettings.AutoLoginName, Settings.UserSettings.AutoLoginId};
    // The box has the opposite sense of the setting: RequireLogin true shows it unchecked.
    // btnSaveClick turns it round again.
    checkNoLog->setChecked(!Settings.UserSettings.RequireLogin);
    checkCreateLog->setChecked(Settings.UserSettings.ViewLogScreen);
}

void Tfrm_editUser::Jazyk()
{
    setWindowTitle(tu("Caption", "Editace uživatelů"));
    pageUsers->setTabText(0, tu("Tab1", "Editace uživatelů"));
    pageUsers->setTabText(1, tu("Tab2", "Přehled uživatelů"));
    pageUsers->setTabText(2, tu("Tab3", "Nastavení"));
    grpSeznam->setTitle(tu("SeznamUzivatelu", " Seznam existujících uživatelů:"));
    btnDelUser->setText(tu("btnDelUser", "Odebrat vybraného uživatele"));
    grpOrgPass->setTitle(tu("PuvodniHeslo", " Původní heslo :"));
    grpChangePass->setTitle(tu("ZmenaHesla", " Změna hesla: "));
    // The keys Heslo and Heslo2 also serve the labels for a new user further down. One translation
    // changes both places; only the defaults differ in spacing.
    lblHeslo->setText(tu("Heslo", "Heslo :"));
    lblHesloZnovu->setText(tu("Heslo2", "Heslo znovu :"));
    btnChangePass->setText(tu("btnChangePass", "Změnit heslo"));
    grpNewUser->setTitle(tu("NovyUzivatel", "Vytvoření nového uživatele:"));
    lblJmeno->setText(tu("Jmeno", "Jméno:"));
    lblHeslo2->setText(tu("Heslo", "Heslo:"));
    lblHesloZnovu2->setText(tu("Heslo2", "Heslo znovu:"));
    btnNewUser->setText(tu("btnAddUser", "Vytvořit uživatele"));
    grpPrehled->setTitle(tu("Prehled", "Přehled uživatelů:"));
    QStringList titles;
    for (const auto &t : kGridTitles)
        titles << tu(t[0], t[1]);
    stringGridUsers->setHorizontalHeaderLabels(titles);
    grpSettings->setTitle(tu("NastaveniUzivatelu", "Nastavení uživateslých účtů:"));
    checkNoLog->setText(tu("NotLogin", kNotLogin));
    checkAutoLog->setText(tu("AutoLogin", kAutoLogin));
    checkCreateLog->setText(tu("AutoOpenLoginForm", kAutoOpenLoginForm));
    // The texts of these two buttons come from the CommonStrings section and not from the section
    // of this window.
    btnSave->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnSave"), QStringLiteral("Uložit")));
    btnStorno->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnStorno"), QStringLiteral("Storno")));
}

// Refills the list box, the combo box and m_users in the same order, so row n means the same user
// in all three. Pointers obtained from selectedUser are invalid afterwards, and the selection in
// the list is gone.
void Tfrm_editUser::LoadUsers()
{
    const QSignalBlocker blockList(listBoxUsers);
    // Adding the first item to an empty combo box makes it current and signals a change. With
    // checkAutoLog still ticked from before, checkAutoLogClick would then store the first user as
    // the automatic login.
    const QSignalBlocker blockCombo(comboAutoLog);
    listBoxUsers->clear();
    comboAutoLog->clear();
    // The mask belonged to the previously selected user, and the refilled list has no selection.
    editOrginalPass->clear();
    m_users = ::LoadUsers();
    for (const UserRecord &u : m_users) {
        // Users with an empty name are added too. Skipping them would shift the rows against
        // m_users; selectedUser filters them out instead.
        listBoxUsers->addItem(u.name);
        // The id travels as item data, where checkAutoLogClick reads it.
        comboAutoLog->addItem(u.name, u.id);
    }
    const TUserSettings &s = Settings.UserSettings;
    // Automatic login counts as set only with a positive id and a name that is still in the list.
    // With users A and B, the name B and id 4 give row 1; the name B with id 0, or a name no
    // longer listed, gives -1.
    const int found = s.AutoLoginId > 0 && !s.AutoLoginName.isEmpty() ? comboAutoLog->findText(s.AutoLoginName) : -1;
    if (found >= 0) {
        comboAutoLog->setCurrentIndex(found);
        checkAutoLog->setChecked(true);
        comboAutoLog->setEnabled(true);
    } else {
        // Shows the first user as a mere suggestion in a disabled box, or nothing when there are
        // no users. Settings is not touched here.
        comboAutoLog->setCurrentIndex(comboAutoLog->count() > 0 ? 0 : -1);
        comboAutoLog->setEnabled(false);
        checkAutoLog->setChecked(false);
    }
}

void Tfrm_editUser::LoadOverview()
{
    // Without a database connection the grid keeps the rows it has.
    if (!Settings.Db.Connected)
        return;
    // Repeated at each load, so columns the user has dragged return to their design widths.
    for (int c = 0; c < kGridColumns; ++c)
        stringGridUsers->setColumnWidth(c, kGridWidths[c]);
    const QList<UserOverviewRow> rows = LoadUserOverview(m_users);
    // One line per user, however many there are.
    stringGridUsers->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const UserOverviewRow &r = rows.at(i);
        // In the order of kGridTitles: name, number of logins, then counts[0] to counts[3] under
        // gridSloupec3 to gridSloupec6.
        const QString cells[kGridColumns] = {r.name,
                                             QString::number(r.numLogin),
                                             QString::number(r.counts[0]),
                                             QString::number(r.counts[1]),
                                             QString::number(r.counts[2]),
                                             QString::number(r.counts[3])};
        for (int c = 0; c < kGridColumns; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one that was in the cell
            // before.
            stringGridUsers->setItem(i, c, item);
        }
    }
}

// The result points into m_users and holds only until the next LoadUsers. Callers take what they
// need from it before they reload.
const UserRecord *Tfrm_editUser::selectedUser() const
{
    const int row = listBoxUsers->currentRow();
    // A row can be current without being selected, for instance after Ctrl+click removes the
    // selection. The range test comes first because item() returns null for a row that does not
    // exist.
    if (row < 0 || row >= m_users.size() || !listBoxUsers->item(row)->isSelected())
        return nullptr;
    const UserRecord &u = m_users.at(row);
    return u.name.isEmpty() ? nullptr : &u;
}

void Tfrm_editUser::listBoxUsersClick()
{
    const int row = listBoxUsers->currentRow();
    // Guards the index into m_users; the handler can also be called directly, as it is public.
    if (row < 0 || row >= m_users.size())
        return;
    // The initializer list needs its type spelled out, because the button and line edit pointers
    // share only the base QWidget.
    for (QWidget *w : std::initializer_list<QWidget *>{btnDelUser, btnChangePass, editNewPass, editNewPassConfirm})
        w->setEnabled(true);
    // Only whether the user has a password shows, never the stored text.
    editOrginalPass->setText(m_users.at(row).password.isEmpty() ? QString() : passwordMask());
}

void Tfrm_editUser::btnChangePassClick()
{
    // Checked before the selection, so differing entries are reported even when no user is
    // selected. Two empty fields count as equal and are passed on as an empty password.
    if (editNewPass->text() != editNewPassConfirm->text()) {
        ShowInfo(tu("STR_PASS_DIFERENT"));
        return;
    }
    const UserRecord *user = selectedUser();
    // Needed although the button is enabled: after a reload the list has no selection, while the
    // button stays on.
    if (!user) {
        ShowInfo(tu("STR_NO_USER_SELECTED"));
        return;
    }
    ChangeUserPassword(user->id, editNewPass->text());
    editNewPass->clear();
    editNewPassConfirm->clear();
    ShowInfo(tu("STR_PASS_CHANGED"));
    // Reads the changed record back. It also invalidates user, so nothing may use that pointer
    // after this call.
    LoadUsers();
}

void Tfrm_editUser::btnDelUserClick()
{
    const UserRecord *selected = selectedUser();
    if (!selected) {
        ShowInfo(tu("STR_NO_USER_SELECTED"));
        return;
    }
    // The administrator's account is refused before the question is asked, so it cannot be deleted
    // from this window.
    if (IsAdminName(selected->name)) {
        ShowInfo(tu("STR_ADMIN_NO_DEL"));
        return;
    }
    if (!AskYesNo(tu("STR_DEL_USER_TEXT"), tu("STR_DEL_USER_CAPT")))
        return;
    // Kept as a copy because the id is still needed after the row is deleted, and selected does
    // not outlive the reload.
    const int id = selected->id;
    DeleteUserRow(id);
    ShowInfo(tu("STR_USER_DELETED"));
    // Whoever deletes the account they are logged in with is logged out, so that no deleted user
    // stays the current one.
    if (Settings.User.Id == id)
        LogOut();
    // m_users is refreshed first, then the overview built from it. reject also relies on the fresh
    // list to see whether the remembered automatic login user still exists.
    LoadUsers();
    LoadOverview();
}

void Tfrm_editUser::btnNewUserClick()
{
    // CreateUser does the checking and reports the outcome. On each failure the method returns
    // early and the typed fields stay, so the entry can be corrected.
    switch (CreateUser(editNewUserName->text(), editNewUserPass->text(), editNewUserPassConfirm->text())) {
    case NewUserResult::NoNameOrPasswordsDiffer:
        ShowInfo(tu("STR_NONAME_PASS"));
        return;
    case NewUserResult::NameExists:
        ShowInfo(tu("STR_USER_EXISTS"));
        return;
    // No message is shown from here for this result; the window just stays as it was.
    case NewUserResult::NotWritten:
        return;
    case NewUserResult::Created:
        break;
    }
    ShowInfo(tu("STR_USER_CREATED"));
    LoadUsers();
    LoadOverview();
    // Cleared only after success, which leaves the form ready for the next user.
    for (QLineEdit *e : {editNewUserName, editNewUserPass, editNewUserPassConfirm})
        e->clear();
}

// Runs for a click on the box and for a change in the combo box, and copies the state of both into
// Settings at once. Nothing is saved to storage until btnSaveClick; reject restores the values
// from the time of opening.
void Tfrm_editUser::checkAutoLogClick()
{
    TUserSettings &s = Settings.UserSettings;
    if (checkAutoLog->isChecked()) {
        s.AutoLoginName = comboAutoLog->currentText();
        // With no users there is no current item, and id 0 then stands for no automatic login, as
        // in the test in LoadUsers.
        s.AutoLoginId = comboAutoLog->currentIndex() >= 0 ? comboAutoLog->currentData().toInt() : 0;
        comboAutoLog->setEnabled(true);
    } else {
        s.AutoLoginName.clear();
        s.AutoLoginId = 0;
        // Keeps setCurrentIndex from calling this method again through currentIndexChanged.
        const QSignalBlocker block(comboAutoLog);
        comboAutoLog->setCurrentIndex(comboAutoLog->count() > 0 ? 0 : -1);
        comboAutoLog->setEnabled(false);
    }
}

void Tfrm_editUser::reject()
{
    // The automatic login chosen here is undone, unless its user was deleted meanwhile.
    const auto &[name, id] = m_autoLoginAtOpen;
    // Both id and name have to match, against the list as last loaded by this window.
    const bool stillThere = std::any_of(m_users.begin(), m_users.end(),
                                        [&](const UserRecord &u) { return u.id == id && u.name == name; });
    TUserSettings &s = Settings.UserSettings;
    // An id of 0 means that no automatic login was set at opening, which can be restored without
    // any user. With a positive id the pair goes back only if the user is still listed; otherwise
    // Settings keeps its present values.
    if (id <= 0 || stillThere) {
        s.AutoLoginName = name;
        s.AutoLoginId = id;
    }
    QDialog::reject();
}

void Tfrm_editUser::btnSaveClick()
{
    // These two boxes reach Settings only here, so cancelling needs no undo for them. The
    // automatic login is already there from checkAutoLogClick and goes with them into the save.
    Settings.UserSettings.RequireLogin = !checkNoLog->isChecked();
    Settings.UserSettings.ViewLogScreen = checkCreateLog->isChecked();
    SaveProgramSettings();
    // Closes by accept and so bypasses reject, which would put the old automatic login back.
    accept();
}
