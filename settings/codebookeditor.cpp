/*
 * Builds the dialogs that edit one codebook entry and keeps everything entered in the controls
 * themselves. The base constructor creates the shared controls but places only the name row and
 * the buttons; each subclass adds the colour row to the grid and connects the save button.
 * prepareNew or prepareEdit fills the controls, and name(), colorText() and, for customer types,
 * discount() read them back. The colour text, its sample and the choose button follow the tick
 * box, so code that changes one has to bring the others along.
 */
#include "settings/codebookeditor.h"

#include "base/colortext.h"
#include "lists/numberfield.h"
#include "settings/customcolors.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TCodebookEditor::TCodebookEditor(QWidget *parent) : QDialog(parent)
{
    auto *outer = new QVBoxLayout(this);
    grpTypZak = new QGroupBox(this);
    grpTypZak->setObjectName(QStringLiteral("grpTypZak"));
    outer->addWidget(grpTypZak);
    fields = new QGridLayout(grpTypZak);

    lblTyp = label("lblTyp", QStringLiteral("Typ:"), grpTypZak);
    editTyp = new QLineEdit(grpTypZak);
    editTyp->setObjectName(QStringLiteral("editTyp"));
    // The limit holds for setText too, so prepareEdit shows only the first 16 characters of a
    // longer name.
    editTyp->setMaxLength(16);
    fields->addWidget(lblTyp, 0, 0);
    fields->addWidget(editTyp, 0, 1, 1, 2);

    // The colour controls are created here but join the grid in the subclass, because their row
    // number differs: 2 and 3 with a discount row above them, 1 and 2 without. Having the group
    // box as parent, they are owned by it even before they are placed.
    chkBarva = new QCheckBox(grpTypZak);
    chkBarva->setObjectName(QStringLiteral("chkBarva"));
    lblColor = label("lblColor", QStringLiteral("Barva:"), grpTypZak);
    editColor = new QLineEdit(grpTypZak);
    editColor->setObjectName(QStringLiteral("editColor"));
    editColor->setReadOnly(true);
    panColor = new QFrame(grpTypZak);
    panColor->setObjectName(QStringLiteral("panColor"));
    panColor->setFrameShape(QFrame::Box);
    panColor->setFixedSize(40, 21);
    // Without this the frame would not paint the palette's Window colour, which is what setSample
    // changes.
    panColor->setAutoFillBackground(true);
    btnVybrat = new QPushButton(QStringLiteral("Vybrat"), grpTypZak);
    btnVybrat->setObjectName(QStringLiteral("btnVybrat"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Uložit"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnStrono = new QPushButton(QStringLiteral("Storno"), this);
    btnStrono->setObjectName(QStringLiteral("btnStrono"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnStrono);
    outer->addLayout(buttons);

    // textChanged also fires when code sets the text, whereas clicked on the box comes only from a
    // click, not from setChecked. That is why prepareNew and prepareEdit set the choose button and
    // the sample themselves. The save button is left unconnected here because one subclass has to
    // correct its discount before accepting.
    connect(editTyp, &QLineEdit::textChanged, this, [this] { editTypChange(); });
    connect(chkBarva, &QCheckBox::clicked, this, [this] { chkBarvaClick(); });
    connect(btnVybrat, &QPushButton::clicked, this, [this] { btnVybratClick(); });
    connect(btnStrono, &QPushButton::clicked, this, &QDialog::reject);

    setSample(Qt::white);
    btnOk->setEnabled(false);
    btnVybrat->setEnabled(false);
}

void TCodebookEditor::setSample(const QColor &color)
{
    QPalette pal = panColor->palette();
    // An invalid colour is shown as white, the same as no colour at all.
    pal.setColor(QPalette::Window, color.isValid() ? color : QColor(Qt::white));
    panColor->setPalette(pal);
}

void TCodebookEditor::applyCommonTexts(const QString &section)
{
    // The keys are those of the language section and differ in places from the member names, as
    // with "btnVyber" for btnVybrat and "btnStorno" for btnStrono.
    auto t = [&](const char *key) { return Tr(section, QLatin1String(key)); };
    lblTyp->setText(t("Typ"));
    lblColor->setText(t("Barva"));
    btnVybrat->setText(t("btnVyber"));
    btnOk->setText(t("btnOk"));
    btnStrono->setText(t("btnStorno"));
}

void TCodebookEditor::prepareNew()
{
    editTyp->clear();
    btnOk->setEnabled(false);
    chkBarva->setChecked(false);
    editColor->clear();
    btnVybrat->setEnabled(false);
    setSample(Qt::white);
}

void TCodebookEditor::prepareEdit(const QString &name, const QString &colorText)
{
    editTyp->setText(name);
    // setText emits no textChanged when the text is already the same, so the save button's state
    // is worked out explicitly.
    editTypChange();
    const QString c = colorText.trimmed();
    // The text is trimmed first, so " - " also counts as no colour.
    if (!c.isEmpty() && c != QLatin1String("-")) {
        chkBarva->setChecked(true);
        btnVybrat->setEnabled(true);
        editColor->setText(c);
        // A text that gives no valid colour stays in the field with the box ticked; only the
        // sample falls back to white.
        setSample(ColorFromText(c));
    } else {
        chkBarva->setChecked(false);
        btnVybrat->setEnabled(false);
        editColor->clear();
        setSample(Qt::white);
    }
}

QString TCodebookEditor::name() const
{
    return editTyp->text().trimmed();
}

QString TCodebookEditor::colorText() const
{
    const QString c = editColor->text().trimmed();
    // A ticked box with no colour chosen yet still gives "-", so the result is never an empty
    // string.
    return chkBarva->isChecked() && !c.isEmpty() ? c : QStringLiteral("-");
}

void TCodebookEditor::editTypChange()
{
    // A name of spaces only is no name.
    btnOk->setEnabled(!editTyp->text().trimmed().isEmpty());
}

void TCodebookEditor::chkBarvaClick()
{
    if (chkBarva->isChecked()) {
        btnVybrat->setEnabled(true);
    } else {
        // Unticking discards the colour: ticking the box again starts with an empty field, not
        // with the earlier choice.
        btnVybrat->setEnabled(false);
        editColor->clear();
        setSample(Qt::white);
    }
}

void TCodebookEditor::btnVybratClick()
{
    // The present colour is passed to the chooser. An empty answer leaves the text and the sample
    // as they were and skips saving the custom colours.
    const QString chosen = ChooseColorText(this, ColorFromText(editColor->text()));
    if (!chosen.isEmpty())
        editColor->setText(chosen);
    if (chosen.isEmpty() || editColor->text().isEmpty())
        return;
    setSample(ColorFromText(editColor->text()));
    SaveCustomColors();
}

// ---------------------------------------------------------------------------

Tfrm_edittypyzak::Tfrm_edittypyzak(QWidget *parent) : TCodebookEditor(parent)
{
    setObjectName(QStringLiteral("frm_edittypyzak"));
    setWindowTitle(QStringLiteral("Editace typů zákazníka"));
    grpTypZak->setTitle(QStringLiteral("Nastavení typu zákazníka"));
    chkBarva->setText(QStringLiteral("Barevně zvýrazňovat typ zákazníka v tabulce zákazníků"));

    lblSleva = new QLabel(QStringLiteral("Sleva:"), grpTypZak);
    lblSleva->setObjectName(QStringLiteral("lblSleva"));
    editSleva = new QLineEdit(grpTypZak);
    editSleva->setObjectName(QStringLiteral("editSleva"));
    editSleva->setMaxLength(3);
    // The pattern accepts an empty field, so the number can be deleted while typing, and anything
    // up to 999; btnOkClick brings the value into range.
    editSleva->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), editSleva));
    InstallNumberField(editSleva);
    editSleva->setMaximumWidth(60);
    lblProcento = new QLabel(QStringLiteral("%"), grpTypZak);
    lblProcento->setObjectName(QStringLiteral("lblProcento"));
    auto *discountRow = new QHBoxLayout;
    discountRow->addWidget(editSleva);
    discountRow->addWidget(lblProcento);
    discountRow->addStretch();
    fields->addWidget(lblSleva, 1, 0);
    fields->addLayout(discountRow, 1, 1, 1, 3);

    fields->addWidget(chkBarva, 2, 0, 1, 4);
    fields->addWidget(lblColor, 3, 0);
    fields->addWidget(editColor, 3, 1);
    fields->addWidget(panColor, 3, 2);
    fields->addWidget(btnVybrat, 3, 3);

    // The click goes through btnOkClick instead of straight to accept, so that the discount is
    // corrected before the dialog closes.
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    editSleva->setText(QStringLiteral("0"));
    // Created for one edit: its language step runs now.
    Jazyk();
}

void Tfrm_edittypyzak::prepareNew()
{
    // This hides the base method and does not override it: a call through a TCodebookEditor
    // pointer would leave the old discount in place.
    TCodebookEditor::prepareNew();
    editSleva->setText(QStringLiteral("0"));
}

void Tfrm_edittypyzak::prepareEdit(const QString &name, int discount, const QString &colorText)
{
    TCodebookEditor::prepareEdit(name, colorText);
    editSleva->setText(QString::number(discount));
}

int Tfrm_edittypyzak::discount() const
{
    // An empty field reads as 0. The upper limit of 100 is certain only after btnOkClick has run.
    return editSleva->text().toInt();
}

void Tfrm_edittypyzak::btnOkClick()
{
    // The corrections are written back into the field because discount() reads it again after the
    // dialog has closed. For example, 250 is stored as 100, while 100 stays as it is.
    if (editSleva->text().isEmpty())
        editSleva->setText(QStringLiteral("0"));
    if (editSleva->text().toInt() > 100)
        editSleva->setText(QStringLiteral("100"));
    accept();
}

void Tfrm_edittypyzak::Jazyk()
{
    const QString section = QStringLiteral("frmEditTypeCustomer");
    setWindowTitle(Tr(section, QStringLiteral("Caption")));
    grpTypZak->setTitle(Tr(section, QStringLiteral("Nastaveni")));
    lblSleva->setText(Tr(section, QStringLiteral("Sleva")));
    chkBarva->setText(Tr(section, QStringLiteral("Zvyraznit")));
    applyCommonTexts(section);
}

// ---------------------------------------------------------------------------

Tfrm_editTypStavZbozi::Tfrm_editTypStavZbozi(Mode mode, QWidget *parent) : TCodebookEditor(parent), m_mode(mode)
{
    // The mode changes only the texts; controls and layout are the same for types and states. The
    // texts set here last until the first show, when Jazyk replaces them.
    setObjectName(QStringLiteral("frm_editTypStavZbozi"));
    setWindowTitle(QStringLiteral("Editace typů a stavů"));
    grpTypZak->setTitle(mode == Mode::Type ? QStringLiteral("Nastavení typu zboží") : QStringLiteral("Nastavení stavu zboží"));
    chkBarva->setText(mode == Mode::Type ? QStringLiteral("Barevně zvýrazňovat typ zboží v tabulce zboží")
                                         : QStringLiteral("Barevně zvýrazňovat stav zboží v tabulce zboží"));
    fields->addWidget(chkBarva, 1, 0, 1, 4);
    fields->addWidget(lblColor, 2, 0);
    fields->addWidget(editColor, 2, 1);
    fields->addWidget(panColor, 2, 2);
    fields->addWidget(btnVybrat, 2, 3);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfrm_editTypStavZbozi::Jazyk()
{
    // Both modes share one language section and differ by the ending of the key, Typ or Stav.
    const QString section = QStringLiteral("frmEditTypeStateGood");
    const bool type = m_mode == Mode::Type;
    setWindowTitle(Tr(section, type ? QStringLiteral("CaptionTyp") : QStringLiteral("CaptionStav")));
    grpTypZak->setTitle(Tr(section, type ? QStringLiteral("NastaveniTyp") : QStringLiteral("NastaveniStav")));
    chkBarva->setText(Tr(section, type ? QStringLiteral("ZvyraznitTyp") : QStringLiteral("ZvyraznitStav")));
    applyCommonTexts(section);
}

void Tfrm_editTypStavZbozi::showEvent(QShowEvent *event)
{
    // Its language step runs each time it is shown.
    Jazyk();
    // The texts are in place before the base class handles the show event.
    TCodebookEditor::showEvent(event);
}
