/*
 * Shows one photo in a modal dialog, scaled to a fixed frame. The constructor builds the widgets
 * with Czech captions, and showEvent replaces those through Jazyk whenever the program shows the
 * dialog. setPhoto works apart from showing, so it can be called first and its result used to
 * decide whether to open the dialog at all.
 */
#include "goods/frm_imagepreview.h"
#include "base/imageload.h"

#include "base/language.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tfrm_imagePreview::Tfrm_imagePreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_imagePreview"));
    setWindowTitle(QStringLiteral("Náhled fotografie"));
    setModal(true);
    grpFoto = new QGroupBox(QStringLiteral("Fotografie:"), this);
    grpFoto->setObjectName(QStringLiteral("grpFoto"));
    lblCestaPopis = new QLabel(QStringLiteral("Cesta:"), grpFoto);
    lblCestaPopis->setObjectName(QStringLiteral("lblCestaPopis"));
    lblCesta = new QLabel(grpFoto);
    lblCesta->setObjectName(QStringLiteral("lblCesta"));
    lblCesta->setWordWrap(true);
    lblNahled = new QLabel(QStringLiteral("Náhled:"), grpFoto);
    lblNahled->setObjectName(QStringLiteral("lblNahled"));
    imageZbozi = new QLabel(grpFoto);
    imageZbozi->setObjectName(QStringLiteral("imageZbozi"));
    imageZbozi->setAlignment(Qt::AlignCenter);
    // setPhoto reads this size before the dialog may have been laid out, so it has to be fixed
    // here; the size of a widget not yet laid out would scale the picture wrongly.
    imageZbozi->setFixedSize(400, 300);
    btnStorno = new QPushButton(QStringLiteral("Storno"), this);
    btnStorno->setObjectName(QStringLiteral("btnStorno"));
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
    auto *path = new QHBoxLayout;
    path->addWidget(lblCestaPopis);
    path->addWidget(lblCesta, 1);
    auto *g = new QVBoxLayout(grpFoto);
    g->addLayout(path);
    g->addWidget(lblNahled);
    g->addWidget(imageZbozi, 1, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnStorno);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpFoto, 1);
    layout->addLayout(buttons);
}

bool Tfrm_imagePreview::setPhoto(const QString &path)
{
    // Set before the read, so the path stands there even when the picture can't be read.
    lblCesta->setText(path);
    // Centred, proportional, read already scaled to the frame.
    const ImageRead r = ReadImageScaled(path, imageZbozi->size());
    if (!r.ok()) {
        // Without this the picture of an earlier call would stay under the new path.
        imageZbozi->clear();
        return false;
    }
    imageZbozi->setPixmap(QPixmap::fromImage(r.image));
    return true;
}

void Tfrm_imagePreview::Jazyk()
{
    const QString s = QStringLiteral("frmFotoPreview");
    setWindowTitle(Tr(s, QStringLiteral("Caption")));
    grpFoto->setTitle(Tr(s, QStringLiteral("Foto")));
    lblCestaPopis->setText(Tr(s, QStringLiteral("Cesta")));
    lblNahled->setText(Tr(s, QStringLiteral("Nahled")));
    btnStorno->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnStorno")));
}

void Tfrm_imagePreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // needs no new texts.
    if (!event->spontaneous())
        Jazyk();
}
