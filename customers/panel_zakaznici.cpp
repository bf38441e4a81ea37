/*
 * Builds the filter panel, hands its state out as a CustomerFilter and keeps the window just large
 * enough for its type boxes. The search text and the boxes feed one signal, filterChanged, which
 * carries no data; the state is read through filter(). typeBox creates type boxes on demand and
 * checkZakTyp only grows, while LoadTypeBoxes decides by the codebook's rows which are shown. A
 * box's object name is also its settings key, so typeBox and WriteLayout must go on using the same
 * name.
 */
#include "customers/panel_zakaznici.h"

#include "base/settings.h"
#include "base/windowplace.h"
#include "data/datamodules.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Points to the first panel constructed; a second one leaves it alone, and only the panel it
// points to clears it.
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
    // The state is set before toggled is connected below, so restoring it emits no filterChanged.
    checkZakVypujceno->setChecked(ini.readBool(kSection, QStringLiteral("checkZakVypujceno"), YesNo::OnUnlessFalse));
    typesArea = new QScrollArea(this);
    typesArea->setObjectName(QStringLiteral("typesArea"));
    typesArea->setFrameShape(QFrame::NoFrame);
    typesArea->setWidgetResizable(true);
    typesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_typesBox = new QWidget(typesArea);
    auto *boxes = new QVBoxLayout(m_typesBox);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(layout->spacing());
    // The stretch stays the last item and keeps the boxes at the top; typeBox inserts in front of
    // it.
    boxes->addStretch(1);
    typesArea->setWidget(m_typesBox);
    layout->addWidget(typesArea, 1);
    for (int k = 0; k < CustomerTypeBoxes; ++k)
        typeBox(k);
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

// Returns box k and first creates whatever is missing up to it: with six boxes, k = 7 adds
// checkZakTyp7 and checkZakTyp8. k counts from 0, the names from 1. m_typesBox and its layout must
// exist before the first call.
QCheckBox *Tpanel_zakaznici::typeBox(int k)
{
    while (int(checkZakTyp.size()) <= k) {
        const int n = int(checkZakTyp.size());
        auto *box = new QCheckBox(QStringLiteral("Typ %1").arg(n + 1), m_typesBox);
        box->setObjectName(QStringLiteral("checkZakTyp%1").arg(n + 1));
        // Every box starts ticked unless its stored state says otherwise.
        box->setChecked(IniFile(SettingsFilePath()).readBool(kSection, box->objectName(), YesNo::OnUnlessFalse));
        // Hidden explicitly until LoadTypeBoxes has a codebook row for it; fitSize counts by this
        // flag.
        box->hide();
        auto *boxes = static_cast<QVBoxLayout *>(m_typesBox->layout());
        boxes->insertWidget(boxes->count() - 1, box);
        checkZakTyp.push_back(box);
        connect(box, &QCheckBox::toggled, this, &Tpanel_zakaznici::filterChanged);
    }
    return checkZakTyp[size_t(k)];
}

// typ gets one entry per box in box order, hidden boxes included with the state they hold. The
// index is the row's position in the type query, not the type's ID.
CustomerFilter Tpanel_zakaznici::filter() const
{
    CustomerFilter f;
    f.typ.assign(checkZakTyp.size(), true);
    for (size_t k = 0; k < checkZakTyp.size(); ++k)
        f.typ[k] = checkZakTyp[k]->isChecked();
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
    // Hiding all boxes first clears those whose type is gone, and leaves none shown when the
    // database is closed.
    for (QCheckBox *box : checkZakTyp)
        box->hide();
    if (Settings.Db.Connected && DataModule_zakaznik) {
        Query *types = DataModule_zakaznik->IBCustomersType;
        types->open();
        const int n = types->recordCount();
        {
            // Boxes added for new types are no change of the filter: they start ticked.
            const QSignalBlocker quiet(this);
            for (int r = 0; r < n; ++r)
                typeBox(r);
        }
        for (int r = 0; r < n; ++r) {
            checkZakTyp[size_t(r)]->setText(types->asString(r, QStringLiteral("TYP")));
            checkZakTyp[size_t(r)]->show();
        }
    }
    fitSize();
}

void Tpanel_zakaznici::fitSize()
{
    // As tall as its boxes need, up to twelve boxes; more scroll.
    constexpr int kBoxesShown = 12;
    // Boxes may just have been shown, hidden or renamed; without this the size hint below could be
    // the old one.
    m_typesBox->layout()->activate();
    int shown = 0, boxHeight = 0;
    // isHidden, not isVisible: while the panel itself is closed no box is visible, yet the boxes
    // meant to be shown must count.
    for (QCheckBox *b : checkZakTyp)
        if (!b->isHidden()) {
            ++shown;
            boxHeight = b->sizeHint().height() + m_typesBox->layout()->spacing();
        }
    const int want = m_typesBox->sizeHint().height();
    const bool scrolls = shown > kBoxesShown;
    typesArea->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // With boxes 20 pixels high and the spacing of 4, thirteen boxes give a height of 12 * 24 =
    // 288 and the thirteenth is reached by scrolling.
    typesArea->setFixedHeight(scrolls ? kBoxesShown * boxHeight : want);
    // The horizontal bar is switched off, so the width must hold the widest caption plus the
    // vertical bar when there is one.
    typesArea->setMinimumWidth(m_typesBox->sizeHint().width()
                               + (scrolls ? typesArea->verticalScrollBar()->sizeHint().width() : 0));
    layout()->activate();
    const QSize hint = sizeHint();
    setFixedSize(std::max(200, hint.width()), hint.height());
}

// Hidden boxes are written too, so their states are kept even if the program closes without a
// database connection.
void Tpanel_zakaznici::WriteLayout(IniFile &ini) const
{
    const QPoint at = StoredWindowPoint(this);
    WritePanelLayout(ini, kSection, isVisible(), at.x(), at.y());
    ini.writeBool(kSection, QStringLiteral("checkZakVypujceno"), checkZakVypujceno->isChecked());
    for (QCheckBox *box : checkZakTyp)
        ini.writeBool(kSection, box->objectName(), box->isChecked());
}

void Tpanel_zakaznici::closeEvent(QCloseEvent *event)
{
    // menuItem is set from outside after construction, so a panel used on its own has none.
    if (menuItem)
        menuItem->setChecked(false);
    QWidget::closeEvent(event);
}
