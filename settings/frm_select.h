// Tfrm_select: the folder picker of the settings dialog ("Výběr adresáře"), a
// folder tree `dirs` with "OK" and "Storno".
#pragma once

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

class Tfrm_select : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_select(QWidget *parent = nullptr);

    QTreeView *dirs = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnStorno = nullptr;

    // Selects `folder` in the tree (when it exists) and scrolls to it.
    void setFolder(const QString &folder);
    // The selected folder, empty when none is selected.
    QString folder() const;
    void Jazyk();

private:
    QFileSystemModel *m_model = nullptr;
};
