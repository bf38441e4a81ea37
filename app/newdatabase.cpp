/*
 * Makes the shop database and offers a window for doing so at the start of an installed copy.
 * CreateProgramDatabase does the work for both the command line and the window: it builds the file
 * under a temporary name, links it to the final one and reports the outcome in a NewDatabaseResult
 * instead of showing anything. The window checks the two password entries, calls it and closes
 * once a database is there. OfferNewDatabase decides whether that window is needed at all.
 */
#include "app/newdatabase.h"

#include "app/backup.h"
#include "base/leftovers.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/programicon.h"
#include "base/settings.h"
#include "data/dbcreate.h"
#include "data/fbclient.h"
#include "users/login.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("frmNewDatabase");

QString text(const char *key)
{
    return Tr(kSection, QLatin1String(key));
}

// Makes a new entry in the folder durable (the file's own data are already).
void syncFolder(const QString &folder)
{
    // A new name is stored in the folder, not in the file, so the folder itself needs the fsync. A
    // folder that cannot be opened is passed over without an error.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString ProgramDatabaseFile()
{
    return ProgramPath(QStringLiteral("db/ZELM07.GDB"));
}

// kind starts as Failed, so an early return on an error only fills in reason. Exceptions other
// than db::DbError pass on to the caller.
NewDatabaseResult CreateProgramDatabase(const QString &chiefPassword, bool demo)
{
    NewDatabaseResult result;
    const QString folder = ProgramPath(QStringLiteral("db/"));
    // Must stay the same path as ProgramDatabaseFile(), by which OfferNewDatabase decides whether
    // a database is there.
    result.file = folder + QStringLiteral("ZELM07.GDB");
    if (QFileInfo::exists(result.file)) {
        result.kind = NewDatabaseResult::Exists;
        return result;
    }
    if (!QDir().mkpath(folder)) {
        result.reason = QStringLiteral("the folder %1 cannot be made").arg(folder);
        return result;
    }
    db::prepareEnvironment(ProgramFolder(), FirebirdFolder());
    CreateOptions options;
    options.chiefPassword = chiefPassword;
    options.databasePassword = qEnvironmentVariable("KOLVEX_DB_PASSWORD", QStringLiteral("tulipwand"));
    options.demo = demo;
    // The database is made under a name of its own beside the target and moved
    // into place only when it is complete (with forced writes on): a creation
    // killed half-way leaves no broken ZELM07.GDB that blocks the next one.
    const QString partial = OwnedFileName(result.file, kCreatingMarker);
    RemoveDatabaseLeftovers(result.file);
    QFile::remove(partial);
    try {
        CreateShopDatabase(partial, options);
    } catch (const db::DbError &e) {
        result.reason = e.message();
        QFile::remove(partial);
        return result;
    }
    // link() fails when the target appeared meanwhile, so nothing is overwritten.
    if (::link(QFile::encodeName(partial).constData(), QFile::encodeName(result.file).constData()) != 0) {
        // errno is read before QFile::remove, which may change it.
        result.reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        return result;
    }
    // Drops only the temporary name; the data stay under the target's. The folder is synced after
    // this, so that both changes of name reach the disk.
    QFile::remove(partial);
    syncFolder(folder);
    result.kind = NewDatabaseResult::Created;
    return result;
}

Tfrm_newDatabase::Tfrm_newDatabase(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_newDatabase"));
    setWindowIcon(ProgramIcon());
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto field = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        MakePasswordField(e);
        return e;
    };
    lblInfo = label("lblInfo");
    lblInfo->setWordWrap(true);
    lblFolder = label("lblFolder");
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFolder->setText(QDir::toNativeSeparators(ProgramFolder()));
    lblPass = label("lblPass");
    lblPassConfirm = label("lblPassConfirm");
    editPass = field("editPass");
    editPassConfirm = field("editPassConfirm");
    btnCreate = new QPushButton(this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCreate->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCreate, &QPushButton::clicked, this, &Tfrm_newDatabase::btnCreateClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *logo = new QLabel(this);
    logo->setPixmap(ProgramLogo(48));
    auto *grid = new QGridLayout;
    grid->addWidget(lblPass, 0, 0);
    grid->addWidget(editPass, 0, 1);
    grid->addWidget(lblPassConfirm, 1, 0);
    grid->addWidget(editPassConfirm, 1, 1);
    // This local hides the text() helper for the rest of the constructor; the translated captions
    // are set in Jazyk().
    auto *text = new QVBoxLayout;
    text->addWidget(lblInfo);
    text->addWidget(lblFolder);
    text->addSpacing(8);
    text->addLayout(grid);
    auto *top = new QHBoxLayout;
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addStretch(1);
    v->addLayout(buttons);
    setMinimumWidth(460);
    // Comes after all widgets are made, because Jazyk() writes through their pointers.
    Jazyk();
}

void Tfrm_newDatabase::Jazyk()
{
    setWindowTitle(text("Caption"));
    lblInfo->setText(text("Info"));
    lblPass->setText(text("Heslo"));
    lblPassConfirm->setText(text("Heslo2"));
    btnCreate->setText(text("btnCreate"));
    btnCancel->setText(text("btnCancel"));
}

// Each refusal returns without accept(), so the window stays open for another try.
void Tfrm_newDatabase::btnCreateClick()
{
    // The administrator is the one account that can make the others: it never
    // starts without a password.
    if (editPass->text().isEmpty()) {
        ShowInfo(text("STR_EMPTY_PASS"));
        editPass->setFocus();
        return;
    }
    if (editPass->text() != editPassConfirm->text()) {
        ShowInfo(text("STR_PASS_DIFFER"));
        editPassConfirm->clear();
        editPassConfirm->setFocus();
        return;
    }
    // The creation runs on the window thread and blocks it. Override cursors stack, so each one
    // set needs its own restore.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const NewDatabaseResult result = CreateProgramDatabase(editPass->text(), false);
    QGuiApplication::restoreOverrideCursor();
    // Cleared after success and failure alike, so another try means typing both again.
    editPass->clear();
    editPassConfirm->clear();
    // Only Failed keeps the window open. Exists is accepted like Created, since a database is
    // there either way.
    if (result.kind == NewDatabaseResult::Failed) {
        ShowError(text("STR_CREATE_FAILED").arg(result.file, result.reason));
        return;
    }
    accept();
}

bool OfferNewDatabase()
{
    // A copy built from source gets its database from the command line; an
    // installed one is started from the menu, with no terminal to ask on.
    if (!IsInstalledCopy())
        return false;
    // An empty Cesta counts as local whatever Typ says. A filled Cesta with a Typ other than
    // "Local" means no offer, even when the program folder holds no database.
    const bool local = Settings.Db.Cesta.isEmpty() || Settings.Db.Typ == QLatin1String("Local");
    if (!local || QFileInfo::exists(ProgramDatabaseFile()))
        return false;
    Tfrm_newDatabase window;
    // Cancelling gives false; RunProgram does not use the result and goes on to connect.
    return ShowModal(&window) == QDialog::Accepted;
}
