/*
 * Shows a dialog with a directory tree and hands the chosen folder back as a path. The constructor
 * builds the model, the view and the buttons, then calls Jazyk() to put the translated texts over
 * the literal ones. setFolder() moves the tree's current index and folder() turns that same index
 * back into a path, so the current index is the only state the two share.
 */
#include "settings/frm_select.h"

#include "base/language.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

Tfrm_select::Tfrm_select(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_select"));
    setWindowTitle(QStringLiteral("Výběr adresáře"));
    resize(380, 420);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());

    dirs = new QTreeView(this);
    dirs->setObjectName(QStringLiteral("dirs"));
    dirs->setModel(m_model);
    dirs->setHeaderHidden(true);
    // Column 0 holds the name; the size, type and date columns of the file system model are
    // hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        dirs->hideColumn(c);
    dirs->setRootIndex(m_model->index(QDir::rootPath()));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnStorno = new QPushButton(QStringLiteral("Storno"), this);
    btnStorno->setObjectName(QStringLiteral("btnStorno"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnStorno);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dirs);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
    connect(dirs, &QTreeView::doubleClicked, this, [this] { dirs->expand(dirs->currentIndex()); });
    // Comes last because it writes to both buttons, which must exist by then.
    Jazyk();
}

void Tfrm_select::setFolder(const QString &folder)
{
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    // Climbs to the nearest existing directory: with only /home/shop present, /home/shop/a/b ends
    // at /home/shop. A path that is its own parent and no directory becomes empty, which ends the
    // loop and leaves the selection alone.
    while (!path.isEmpty() && !QFileInfo(path).isDir())
        path = QFileInfo(path).path() == path ? QString() : QFileInfo(path).path();
    if (path.isEmpty())
        return;
    const QModelIndex index = m_model->index(path);
    if (!index.isValid())
        return;
    dirs->setCurrentIndex(index);
    dirs->scrollTo(index);
    dirs->expand(index);
}

QString Tfrm_select::folder() const
{
    const QModelIndex index = dirs->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void Tfrm_select::Jazyk()
{
    setWindowTitle(Tr(QStringLiteral("frmSelectFolder"), QStringLiteral("Caption")));
    btnOk->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnOk"), QStringLiteral("OK")));
    btnStorno->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnStorno"), QStringLiteral("Storno")));
}
