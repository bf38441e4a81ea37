/*
 * Builds a small modal dialog for one plain-text note and hands the result back through its public
 * editText. A caller fills that box, runs the dialog and reads the box again after acceptance; the
 * dialog itself stores nothing. Save and Storno merely end it as accepted or rejected, and the
 * captions are translated again at each show.
 */
#include "rentals/frm_edittext.h"

#include "base/language.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

Tfrm_editText::Tfrm_editText(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_editText"));
    setWindowTitle(QStringLiteral("Poznámky...."));
    setModal(true);
    grpNote = new QGroupBox(QStringLiteral("Poznámka:"), this);
    grpNote->setObjectName(QStringLiteral("grpNote"));
    lblText = new QLabel(QStringLiteral("Text poznámky:"), grpNote);
    lblText->setObjectName(QStringLiteral("lblText"));
    editText = new QPlainTextEdit(grpNote);
    editText->setObjectName(QStringLiteral("editText"));
    lblText->setBuddy(editText);
    // The box has no length limit of its own, so too long a text is cut after the change: 300
    // pasted characters leave the first 256. Signals are blocked while the text is replaced, or
    // the cut would run this handler again.
    connect(editText, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = editText->toPlainText();
        if (text.size() <= MaxLength)
            return;
        QSignalBlocker block(editText);
        editText->setPlainText(text.left(MaxLength));
        // Replacing the whole text puts the cursor at the start, where further typing would go.
        editText->moveCursor(QTextCursor::End);
    });
    auto *g = new QVBoxLayout(grpNote);
    g->addWidget(lblText);
    g->addWidget(editText);

    btnSave = new QPushButton(QStringLiteral("Uložit"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnStrono = new QPushButton(QStringLiteral("Storno"), this);
    btnStrono->setObjectName(QStringLiteral("btnStrono"));
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnStrono, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnStrono);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpNote, 1);
    layout->addLayout(buttons);
    resize(420, 260);
}

void Tfrm_editText::Jazyk()
{
    const QString section = QStringLiteral("frmEditTextGoodRent");
    setWindowTitle(Tr(section, QStringLiteral("Caption"), windowTitle()));
    grpNote->setTitle(Tr(section, QStringLiteral("Poznamky"), grpNote->title()));
    lblText->setText(Tr(section, QStringLiteral("TextPoznamky"), lblText->text()));
    btnSave->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnSave"), btnSave->text()));
    btnStrono->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnStorno"), btnStrono->text()));
}

void Tfrm_editText::showEvent(QShowEvent *event)
{
    Jazyk();
    QDialog::showEvent(event);
}
