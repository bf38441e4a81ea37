/*
 * Lets the user choose what to print for one rental and opens the matching previews. The
 * constructor builds and connects the widgets, sets the translated texts, then loads the contract
 * texts into Smlouvy and the combo box, which share their indexes. Ticking either check box
 * enables printing. The print step hands the rental to the global report objects, one modal
 * preview after the other, so RentId and RentNumber must be set before the button is used.
 */
#include "contracts/frm_tisksmlouvy.h"

#include "base/settings.h"
#include "contracts/report_smlouva.h"
#include "contracts/report_smlouvatext.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("frmPrintInvoice");
}

Tfrm_tiskSmlouvy::Tfrm_tiskSmlouvy(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_tiskSmlouvy"));
    setWindowTitle(QStringLiteral("Tisk smlouvy"));

    checkDetail = new QCheckBox(QStringLiteral("Tisknout detail smlouvy"), this);
    checkDetail->setObjectName(QStringLiteral("checkDetail"));
    checkText = new QCheckBox(QStringLiteral("Tisknout text smlouvy"), this);
    checkText->setObjectName(QStringLiteral("checkText"));
    lblSmlouvy = new QLabel(QStringLiteral("Popis tisknutého textu smlouvy:"), this);
    lblSmlouvy->setObjectName(QStringLiteral("lblSmlouvy"));
    comboSmlouvy = new QComboBox(this);
    comboSmlouvy->setObjectName(QStringLiteral("comboSmlouvy"));
    comboSmlouvy->setMinimumWidth(260);
    btnPrint = new QPushButton(QStringLiteral("Tisk"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefault(true);
    btnStrono = new QPushButton(QStringLiteral("Storno"), this);
    btnStrono->setObjectName(QStringLiteral("btnStrono"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(checkDetail);
    layout->addWidget(checkText);
    layout->addSpacing(6);
    layout->addWidget(lblSmlouvy);
    layout->addWidget(comboSmlouvy);
    layout->addSpacing(10);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnStrono);
    layout->addLayout(buttons);

    connect(checkDetail, &QCheckBox::toggled, this, &Tfrm_tiskSmlouvy::checkChange);
    connect(checkText, &QCheckBox::toggled, this, &Tfrm_tiskSmlouvy::checkChange);
    connect(btnPrint, &QPushButton::clicked, this, &Tfrm_tiskSmlouvy::btnPrintClick);
    connect(btnStrono, &QPushButton::clicked, this, &QDialog::reject);

    // The widgets must exist by now: Jazyk() passes their current texts as defaults, and
    // FormCreate() fills them.
    Jazyk();
    FormCreate();
}

Tfrm_tiskSmlouvy::~Tfrm_tiskSmlouvy() = default;

void Tfrm_tiskSmlouvy::Jazyk()
{
    setWindowTitle(Tr(kSection, QStringLiteral("Caption"), QStringLiteral("Tisk smlouvy")));
    STR_PRINT_NUM = Tr(kSection, QStringLiteral("STR_PRINT_NUM"), QStringLiteral("Text smlouvy č. %d"));
    checkDetail->setText(Tr(kSection, QStringLiteral("TiskDetail"), checkDetail->text()));
    checkText->setText(Tr(kSection, QStringLiteral("TiskText"), checkText->text()));
    lblSmlouvy->setText(Tr(kSection, QStringLiteral("TiskTextVyber"), lblSmlouvy->text()));
    btnPrint->setText(Tr(kSection, QStringLiteral("btnTisk"), btnPrint->text()));
    btnStrono->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnStorno"), btnStrono->text()));
}

void Tfrm_tiskSmlouvy::FormCreate()
{
    checkDetail->setChecked(false);
    checkText->setChecked(false);
    // Clearing a box that is already clear emits no toggled signal, so checkChange() may not have
    // run and the button is disabled directly.
    btnPrint->setEnabled(false);

    Smlouvy.clear();
    comboSmlouvy->clear();
    // Without a connection Smlouvy stays empty, so choice below is false and the text controls end
    // up disabled.
    if (DataModule_vypujcka && DataModule_vypujcka->main().connected()) {
        Query &q = *DataModule_vypujcka->IBQSmlouvy;
        q.reopen();
        Smlouvy = ReadContractTexts(q);
    }
    for (const TTextSmlouv &t : Smlouvy)
        comboSmlouvy->addItem(t.POPIS);
    if (!Smlouvy.isEmpty())
        comboSmlouvy->setCurrentIndex(0);

    // One text needs no choice.
    const bool choice = Smlouvy.size() >= 2;
    checkText->setEnabled(choice);
    comboSmlouvy->setEnabled(choice);
    lblSmlouvy->setEnabled(choice);
    // Replaces the first entry selected above with the one ContractTextIndex() finds for the
    // configured default. The index fits the combo box because both lists have the same order.
    if (choice)
        comboSmlouvy->setCurrentIndex(ContractTextIndex(Smlouvy, Settings.DefaultTextContract, 0));
}

void Tfrm_tiskSmlouvy::checkChange()
{
    btnPrint->setEnabled(checkDetail->isChecked() || checkText->isChecked());
}

void Tfrm_tiskSmlouvy::btnPrintClick()
{
    // With no rental set, nothing is previewed and the dialog just closes.
    if (RentId > 0) {
        if (checkDetail->isChecked() && report_smlouva) {
            // Prepare() has to come first, because Preview() draws the sheet it stored.
            report_smlouva->Prepare(RentId);
            report_smlouva->Preview(this);
        }
        // currentIndex() is -1 for an empty combo box, hence the range test before Smlouvy is
        // read.
        const int index = comboSmlouvy->currentIndex();
        if (checkText->isChecked() && report_smlouvaText && index >= 0 && index < Smlouvy.size()) {
            // For RentNumber 125 the Czech heading is "Text smlouvy č. 125".
            report_smlouvaText->labCisloSmlouvy = FillPlaceholders(STR_PRINT_NUM, {QString::number(RentNumber)});
            report_smlouvaText->richText = Smlouvy[index].TEXT;
            report_smlouvaText->RentId = RentId;
            report_smlouvaText->Preview(this);
        }
    }
    accept();
}

void Tfrm_tiskSmlouvy::showEvent(QShowEvent *event)
{
    Jazyk();
    QDialog::showEvent(event);
}
