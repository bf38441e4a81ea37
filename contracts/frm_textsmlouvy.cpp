/*
 * Edits one contract text, a short description and a longer body, and stores it as a row of
 * TEXT_CONTRACT. Mode and RecordId have to be set before the user saves, because they decide
 * between a new row and a change to an existing one. Saving checks the description, writes through
 * RunWrite, and only after a commit refreshes the program, emits saved() and closes the dialog.
 */
#include "contracts/frm_textsmlouvy.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "contracts/contractlogic.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/newids.h"
#include "data/writeunit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("frmTextIvoice");
} // namespace

// Cuts the end of the text, not what was just typed: with a limit of 10, a character inserted at
// the start of a full text pushes out the last one. Setting the text fires textChanged again, but
// that nested call finds the size within the limit and returns. Lengths are QString's UTF-16
// units.
void LimitPlainText(QPlainTextEdit *edit, int limit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() <= limit)
            return;
        QTextCursor cursor = edit->textCursor();
        // Taken before setPlainText, which moves the cursor to the start. After a paste that ends
        // at 12 with a limit of 10, the cursor goes to 10, as a position past the end would be
        // invalid.
        const int pos = std::min(cursor.position(), limit);
        edit->setPlainText(text.left(limit));
        cursor = edit->textCursor();
        cursor.setPosition(pos);
        edit->setTextCursor(cursor);
    });
}

Tfrm_TextSmlouvy::Tfrm_TextSmlouvy(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_TextSmlouvy"));
    setWindowTitle(QStringLiteral("Text smlouvy"));
    resize(520, 420);

    grpText = new QGroupBox(QStringLiteral("Text smlouvy"), this);
    grpText->setObjectName(QStringLiteral("grpText"));
    lblTyp = new QLabel(QStringLiteral("Popis:"), grpText);
    lblTyp->setObjectName(QStringLiteral("lblTyp"));
    editTyp = new QLineEdit(grpText);
    editTyp->setObjectName(QStringLiteral("editTyp"));
    editTyp->setMaxLength(ContractTextPopisMax);
    lblText = new QLabel(QStringLiteral("Text:"), grpText);
    lblText->setObjectName(QStringLiteral("lblText"));
    richText = new QPlainTextEdit(grpText);
    richText->setObjectName(QStringLiteral("richText"));
    richText->setTabChangesFocus(false);
    // Connected to textChanged, so it also cuts text set by code, not just typed text.
    LimitPlainText(richText, ContractTextEditMax);

    btnSave = new QPushButton(QStringLiteral("Uložit"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnStorno = new QPushButton(QStringLiteral("Storno"), this);
    btnStorno->setObjectName(QStringLiteral("btnStorno"));

    auto *grid = new QGridLayout(grpText);
    grid->addWidget(lblTyp, 0, 0);
    grid->addWidget(editTyp, 0, 1);
    grid->addWidget(lblText, 1, 0, Qt::AlignTop);
    grid->addWidget(richText, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpText);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnStorno);
    layout->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &Tfrm_TextSmlouvy::btnSaveClick);
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come after the widgets are built, since it passes their current texts to Tr.
    Jazyk();
}

Tfrm_TextSmlouvy::~Tfrm_TextSmlouvy() = default;

void Tfrm_TextSmlouvy::Jazyk()
{
    setWindowTitle(Tr(kSection, QStringLiteral("Caption"), QStringLiteral("Text smlouvy")));
    grpText->setTitle(Tr(kSection, QStringLiteral("TextSmlouvy"), grpText->title()));
    lblTyp->setText(Tr(kSection, QStringLiteral("Info"), lblTyp->text()));
    lblText->setText(Tr(kSection, QStringLiteral("Text"), lblText->text()));
    btnSave->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnSave"), btnSave->text()));
    btnStorno->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnStorno"), btnStorno->text()));
}

void Tfrm_TextSmlouvy::btnSaveClick()
{
    const QString popis = editTyp->text().trimmed();
    // A description of blanks alone counts as empty after trimming; the dialog stays open.
    if (popis.isEmpty()) {
        ShowInfo(Tr(kSection, QStringLiteral("STR_NO_POPIS"), QStringLiteral("Vyplňte popis textu smlouvy.")));
        editTyp->setFocus();
        return;
    }
    const QString text = richText->toPlainText().left(ContractTextTextMax);
    TDataModule_vypujcka *dm = DataModule_vypujcka;
    if (!dm || !dm->main().connected())
        return;
    const bool committed = RunWrite(dm->main(), [&] {
        if (Mode == QLatin1String("INSERT")) {
            const int id = NextId(dm->IBSQL1, KeyColumn::ContractTextId);
            dm->IBSQL1.exec(QStringLiteral("INSERT INTO TEXT_CONTRACT (ID, POPIS, TEXT) VALUES (?, ?, ?)"), {id, popis, text});
            // RecordId holds the new key by the time saved() is emitted.
            RecordId = id;
        } else {
            // Any Mode other than INSERT ends up here and needs a valid RecordId.
            dm->IBSQL1.exec(QStringLiteral("UPDATE TEXT_CONTRACT SET POPIS = ?, TEXT = ? WHERE ID = ?"), {popis, text, RecordId});
        }
    });
    // Without a commit the dialog stays open and keeps the input.
    if (!committed)
        return;
    if (!Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
    emit saved();
    accept();
}
