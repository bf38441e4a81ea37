// Tfrm_imagePreview: a good's photo in a small modal window, for the rental
// editor. The caller creates it, puts the path into lblCesta with setPhoto (only
// for a path that names an existing file), shows it modally and destroys it.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class Tfrm_imagePreview : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_imagePreview(QWidget *parent = nullptr);

    QGroupBox *grpFoto = nullptr;
    QLabel *lblCestaPopis = nullptr, *lblCesta = nullptr, *lblNahled = nullptr, *imageZbozi = nullptr;
    QPushButton *btnStorno = nullptr;

    // The path into lblCesta and the picture into the preview; false when the
    // file holds no picture.
    bool setPhoto(const QString &path);
    // Texts of section frmFotoPreview and CommonStrings/btnStorno.
    void Jazyk();

protected:
    void showEvent(QShowEvent *event) override;
};
