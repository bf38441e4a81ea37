/*
 * Builds a tool window with a search field and two scrolling pages of check boxes, and turns their
 * state into a GoodsFilter. The text field and both box groups feed one signal, filterChanged,
 * after which a listener calls filter() to read everything at once. LoadBoxes() fills the boxes
 * from the codebooks and then resizes the window, since its height depends on how many are shown.
 * The box groups and WriteLayout() share one settings section, so box states and window position
 * are kept together.
 */
#include "goods/panel_zbozi.h"

#include "base/settings.h"
#include "lists/filterboxes.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolBox>
#include <QVBoxLayout>

// Points to the first panel constructed while none is set, and is cleared by that same panel's
// destructor.
Tpanel_zbozi *panel_zbozi = nullptr;

namespace {

const QString kIniSection = QStringLiteral("panelGoods");
// Used twice: passed to the state box group, and as the cap on rows that fitSize() makes room for.
constexpr int kStateBoxes = 10;
constexpr int kTypeBoxes = 12;

// A page of the navigation pane: a bold header, a line and the boxes, scrolling
// when the codebook holds more entries than the panel shows.
QWidget *page(const char *name, QLabel *&head, QVBoxLayout *&boxes)
{
    // Created without a parent; the tool box takes ownership when the page is added with addItem.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *l = new QVBoxLayout(inner);
    l->setContentsMargins(4, 2, 4, 2);
    l->setSpacing(0);
    head = new QLabel(inner);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    auto *line = new QFrame(inner);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    l->addWidget(head);
    l->addWidget(line);
    boxes = new QVBoxLayout;
    boxes->setSpacing(0);
    l->addLayout(boxes);
    // Takes up spare height, so a short set of boxes stays at the top of the page.
    l->addStretch(1);
    // Comes after the layout is set: a scroll area does not show a widget whose layout is added
    // later.
    scroll->setWidget(inner);
    return scroll;
}

} // namespace

Tpanel_zbozi::Tpanel_zbozi(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("panel_zbozi"));
    setWindowTitle(QStringLiteral("Zboží - filtry"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    lblFind = new QLabel(QStringLiteral("Vyhledat:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    editSearchOrder = new QLineEdit(this);
    editSearchOrder->setObjectName(QStringLiteral("editSearchOrder"));
    editSearchOrder->setMaxLength(32);
    editSearchOrder->setClearButtonEnabled(true);
    lblFind->setBuddy(editSearchOrder);

    navPanel = new QToolBox(this);
    navPanel->setObjectName(QStringLiteral("navPanel"));
    QVBoxLayout *stateLayout = nullptr, *typeLayout = nullptr;
    navPanStav = page("navPanStav", headStav, stateLayout);
    headStav->setObjectName(QStringLiteral("headStav"));
    navPanTyp = page("navPanTyp", headTyp, typeLayout);
    headTyp->setObjectName(QStringLiteral("headTyp"));
    // The cast holds because page() creates a QScrollArea and returns it as a QWidget. The boxes
    // belong to the inner widget, which is the part that scrolls.
    auto *stateInner = static_cast<QScrollArea *>(navPanStav)->widget();
    auto *typeInner = static_cast<QScrollArea *>(navPanTyp)->widget();
    stateBoxes = new CodebookFilterBoxes(stateInner, stateLayout, QStringLiteral("checkZboziStav"), kStateBoxes,
                                         kIniSection, QStringLiteral("checkZboziStav"), this);
    typeBoxes = new CodebookFilterBoxes(typeInner, typeLayout, QStringLiteral("checkZboziTyp"), kTypeBoxes,
                                        kIniSection, QStringLiteral("checkZboziTyp"), this);
    // Boxes are numbered from 1. They stay hidden until LoadBoxes() has names for them.
    for (int n = 1; n <= stateBoxes->boxCount(); ++n)
        stateBoxes->box(n)->hide();
    for (int n = 1; n <= typeBoxes->boxCount(); ++n)
        typeBoxes->box(n)->hide();
    navPanel->addItem(navPanStav, QStringLiteral("1: Stavy zboží"));
    navPanel->addItem(navPanTyp, QStringLiteral("2: Typy zboží"));

    layout->addWidget(lblFind);
    layout->addWidget(editSearchOrder);
    layout->addWidget(navPanel, 1);

    connect(editSearchOrder, &QLineEdit::textChanged, this, &Tpanel_zbozi::filterChanged);
    connect(stateBoxes, &CodebookFilterBoxes::changed, this, &Tpanel_zbozi::filterChanged);
    connect(typeBoxes, &CodebookFilterBoxes::changed, this, &Tpanel_zbozi::filterChanged);

    if (!panel_zbozi)
        panel_zbozi = this;
    RegisterLocalizable(this);
    // Needs both tool box pages in place, because it sets their titles by index; fitSize() follows
    // so that it measures the final texts.
    Jazyk();
    fitSize();
}

Tpanel_zbozi::~Tpanel_zbozi()
{
    UnregisterLocalizable(this);
    if (panel_zbozi == this)
        panel_zbozi = nullptr;
}

GoodsFilter Tpanel_zbozi::filter() const
{
    // The lists hold the unticked entries, so with every shown box ticked nothing is hidden.
    GoodsFilter f;
    f.hiddenStates = stateBoxes->uncheckedIds();
    f.hiddenTypes = typeBoxes->uncheckedIds();
    f.search = editSearchOrder->text();
    return f;
}

void Tpanel_zbozi::Jazyk()
{
    const QString s = QStringLiteral("panGoods");
    setWindowTitle(Tr(s, QStringLiteral("Caption")));
    lblFind->setText(Tr(s, QStringLiteral("Find1")));
    const QString states = Tr(s, QStringLiteral("StavZbozi")), types = Tr(s, QStringLiteral("TypZbozi"));
    navPanel->setItemText(0, QStringLiteral("1: ") + states);
    navPanel->setItemText(1, QStringLiteral("2: ") + types);
    headStav->setText(states);
    headTyp->setText(types);
}

void Tpanel_zbozi::LoadBoxes()
{
    // Both groups are loaded before fitSize(), which reads their shownCount().
    stateBoxes->load(GoodsStateNames());
    typeBoxes->load(GoodsTypeNames());
    fitSize();
}

void Tpanel_zbozi::fitSize()
{
    // As tall as ten states or twelve types need; a longer codebook scrolls.
    const int states = std::min(stateBoxes->shownCount(), kStateBoxes);
    const int types = std::min(typeBoxes->shownCount(), kTypeBoxes);
    const int rowHeight = std::max(16, fontMetrics().height() + 4);
    // The page with more rows decides, and the first two rows add nothing. With 5 states, 8 types
    // and 20-pixel rows, extra is 20 * max(0, 3, 6) = 120, so the pane is at least 235 high.
    const int extra = rowHeight * std::max({0, states - 2, types - 2});
    const int pane = std::max(GoodsFilterPaneHeight(states, types), 115 + extra);
    navPanel->setMinimumHeight(pane);
    // Recalculates the layout with the new minimum height, so that the sizeHint() read next
    // already includes it.
    layout()->activate();
    setFixedSize(std::max(200, sizeHint().width()), std::max(GoodsFilterPanelHeight(states, types), sizeHint().height()));
}

void Tpanel_zbozi::WriteLayout(IniFile &ini) const
{
    WritePanelLayout(ini, kIniSection, isVisible(), pos().x(), pos().y());
    stateBoxes->writeStates(ini);
    typeBoxes->writeStates(ini);
}

void Tpanel_zbozi::closeEvent(QCloseEvent *event)
{
    // Keeps the menu tick in step when the window is closed by its own button. The item stays null
    // for a panel that nobody attached to a menu.
    if (menuItem)
        menuItem->setChecked(false);
    QWidget::closeEvent(event);
}
