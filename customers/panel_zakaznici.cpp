#include "customers/panel_zakaznici.h"

#include "base/settings.h"
#include "data/datamodules.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

Tpanel_zakaznici *panel_zakaznici = nullptr;

namespace {
const QString kSection = QStringLiteral("panelCustomers");
}

Tpanel_zakaznici::Tpanel_zakaznici(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("panel_zakaznici"));
    setWindowTitle(QStringLiteral("Zákazníci - filtry"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    lblFind = new QLabel(QStringLiteral("Vyhledat:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    editSearchCustomers = new QLineEdit(this);
    editSearchCustomers->setObjectName(QStringLiteral("editSearchCustomers"));
    editSearchCustomers->setMaxLength(20);
    editSearchCustomers->setClearButtonEnabled(true);
    lblFind->setBuddy(editSearchCustomers);
    checkZakVypujceno = new QCheckBox(QStringLiteral("Pouze s platnou vypůjčkou"), this);
    checkZakVypujceno->setObjectName(QStringLiteral("checkZakVypujceno"));
    headTypZak = new QLabel(QStringLiteral("Typy zákazníka"), this);
    headTypZak->setObjectName(QStringLiteral("headTypZak"));
    QFont bold = headTypZak->font();
    bold.setBold(true);
    headTypZak->setFont(bold);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    layout->addWidget(lblFind);
    layout->addWidget(editSearchCustomers);
    layout->addWidget(checkZakVypujceno);
    layout->addSpacing(4);
    layout->addWidget(headTypZak);
    layout->addWidget(line);

    // All boxes start ticked; each takes its stored state.
    const IniFile ini(SettingsFilePath());
    checkZakVypujceno->setChecked(ini.readBool(kSection, QStringLiteral("checkZakVypujceno"), YesNo::OnUnlessFalse));
    for (int k = 0; k < CustomerTypeBoxes; ++k) {
        auto *box = new QCheckBox(QStringLiteral("Typ %1").arg(k + 1), this);
        box->setObjectName(QStringLiteral("checkZakTyp%1").arg(k + 1));
        box->setChecked(ini.readBool(kSection, box->objectName(), YesNo::OnUnlessFalse));
        box->hide();
        layout->addWidget(box);
        checkZakTyp[size_t(k)] = box;
        connect(box, &QCheckBox::toggled, this, &Tpanel_zakaznici::filterChanged);
    }
    layout->addStretch(1);
    connect(editSearchCustomers, &QLineEdit::textChanged, this, &Tpanel_zakaznici::filterChanged);
    connect(checkZakVypujceno, &QCheckBox::toggled, this, &Tpanel_zakaznici::filterChanged);

    if (!panel_zakaznici)
        panel_zakaznici = this;
    RegisterLocalizable(this);
    Jazyk();
    fitSize();
}

Tpanel_zakaznici::~Tpanel_zakaznici()
{
    UnregisterLocalizable(this);
    if (panel_zakaznici == this)
        panel_zakaznici = nullptr;
}

CustomerFilter Tpanel_zakaznici::filter() const
{
    CustomerFilter f;
    for (int k = 0; k < CustomerTypeBoxes; ++k)
        f.typ[size_t(k)] = checkZakTyp[size_t(k)]->isChecked();
    f.aktVypujceno = checkZakVypujceno->isChecked();
    f.search = editSearchCustomers->text();
    return f;
}

void Tpanel_zakaznici::Jazyk()
{
    const QString s = QStringLiteral("panCustomers");
    setWindowTitle(Tr(s, QStringLiteral("Caption")));
    lblFind->setText(Tr(s, QStringLiteral("Find1")));
    checkZakVypujceno->setText(Tr(s, QStringLiteral("check1")));
    headTypZak->setText(Tr(s, QStringLiteral("TypZak")));
    fitSize();
}

void Tpanel_zakaznici::LoadTypeBoxes()
{
    for (QCheckBox *box : checkZakTyp)
        box->hide();
    if (Settings.Db.Connected && DataModule_zakaznik) {
        Query *types = DataModule_zakaznik->IBCustomersType;
        types->open();
        const int n = std::min(types->recordCount(), CustomerTypeBoxes);
        for (int r = 0; r < n; ++r) {
            checkZakTyp[size_t(r)]->setText(types->asString(r, QStringLiteral("TYP")));
            checkZakTyp[size_t(r)]->show();
        }
    }
    fitSize();
}

void Tpanel_zakaznici::fitSize()
{
    // As tall as its boxes need.
    layout()->activate();
    const QSize hint = sizeHint();
    setFixedSize(std::max(200, hint.width()), hint.height());
}

void Tpanel_zakaznici::WriteLayout(IniFile &ini) const
{
    WritePanelLayout(ini, kSection, isVisible(), pos().x(), pos().y());
    ini.writeBool(kSection, QStringLiteral("checkZakVypujceno"), checkZakVypujceno->isChecked());
    for (QCheckBox *box : checkZakTyp)
        ini.writeBool(kSection, box->objectName(), box->isChecked());
}

void Tpanel_zakaznici::closeEvent(QCloseEvent *event)
{
    if (menuItem)
        menuItem->setChecked(false);
    QWidget::closeEvent(event);
}
