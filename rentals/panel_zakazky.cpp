/*
 * Gathers three search texts and the customer-type boxes of a small tool window into one
 * RentFilter. Edits in the fields and changes of the boxes are passed on as filterChanged; a
 * listener then calls filter() to read the current state. The constructor creates the widgets
 * before it calls Jazyk(), which writes their texts. Jazyk() and LoadTypeBoxes() both end in
 * fitSize(), because captions and boxes decide how large the fixed-size window must be.
 */
#include "rentals/panel_zakazky.h"

#include "base/settings.h"
#include "lists/filterboxes.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

// Set by the first panel constructed and cleared when that same panel is destroyed, so it can be
// null.
Tpanel_zakazky *panel_zakazky = nullptr;

namespace {
const QString kSection = QStringLiteral("panelRents");
constexpr int kBoxesInView = 6;
} // namespace

Tpanel_zakazky::Tpanel_zakazky(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("panel_zakazky"));
    setWindowTitle(QStringLiteral("Zakázky - filtry"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(3);
    // Builds one label and field pair and hands both back through the reference parameters, so the
    // members are valid once the call returns.
    auto labelled = [&](const char *label, const char *edit, const QString &caption, QLabel *&l, QLineEdit *&e) {
        l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(label));
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(edit));
        e->setClearButtonEnabled(true);
        l->setBuddy(e);
        layout->addWidget(l);
        layout->addWidget(e);
        // textChanged also fires when code sets the text, so the filter follows those changes as
        // well as typing.
        connect(e, &QLineEdit::textChanged, this, &Tpanel_zakazky::filterChanged);
    };
    labelled("lblSearchRents1", "editSearchRents1", QStringLiteral("Vyhledat dle vypůjčitele:"), lblSearchRents1,
             editSearchRents1);
    labelled("lblSearchRents2", "editSearchRents2", QStringLiteral("Vyhledat dle zboží:"), lblSearchRents2,
             editSearchRents2);
    labelled("lblSearchRents3", "editSearchRents3", QStringLiteral("Vyhledat dle evid. čísla:"), lblSearchRents3,
             editSearchRents3);
    editSearchRents3->setMaxLength(11);

    headTypZak = new QLabel(QStringLiteral("Typy zákazníka"), this);
    headTypZak->setObjectName(QStringLiteral("headTypZak"));
    QFont bold = headTypZak->font();
    bold.setBold(true);
    headTypZak->setFont(bold);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addSpacing(4);
    layout->addWidget(headTypZak);
    layout->addWidget(line);

    // The boxes: as many as there are customer types; beyond six they scroll.
    scrollTypZak = new QScrollArea(this);
    scrollTypZak->setObjectName(QStringLiteral("scrollTypZak"));
    scrollTypZak->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the width of the scroll area, which matters because the horizontal
    // scroll bar is switched off.
    scrollTypZak->setWidgetResizable(true);
    scrollTypZak->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_boxes = new QWidget;
    m_boxes->setObjectName(QStringLiteral("boxesTypZak"));
    auto *boxLayout = new QVBoxLayout(m_boxes);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(2);
    typeBoxes = new CodebookFilterBoxes(m_boxes, boxLayout, QStringLiteral("checkVypZakTyp"), kBoxesInView, kSection,
                                        QStringLiteral("checkZakTyp"), this);
    // Boxes are numbered from 1. They stay hidden here until LoadTypeBoxes() supplies the customer
    // types.
    for (int n = 1; n <= typeBoxes->boxCount(); ++n)
        typeBoxes->box(n)->hide();
    // The stretch takes up spare height, keeping the boxes packed at the top.
    boxLayout->addStretch(1);
    scrollTypZak->setWidget(m_boxes);
    layout->addWidget(scrollTypZak);
    connect(typeBoxes, &CodebookFilterBoxes::changed, this, &Tpanel_zakazky::filterChanged);

    // A second panel does not replace the one already registered here.
    if (!panel_zakazky)
        panel_zakazky = this;
    RegisterLocalizable(this);
    Jazyk();
    fitSize();
}

Tpanel_zakazky::~Tpanel_zakazky()
{
    // Unregistered before the object goes away, so that a later language change cannot reach a
    // destroyed panel.
    UnregisterLocalizable(this);
    if (panel_zakazky == this)
        panel_zakazky = nullptr;
}

RentFilter Tpanel_zakazky::filter() const
{
    RentFilter f;
    // Types are given by their unticked boxes, so ticking every box yields an empty list.
    f.hiddenTypes = typeBoxes->uncheckedIds();
    f.customer = editSearchRents1->text();
    f.goods = editSearchRents2->text();
    f.evidence = editSearchRents3->text();
    return f;
}

void Tpanel_zakazky::Jazyk()
{
    const QString s = QStringLiteral("panRents");
    setWindowTitle(Tr(s, QStringLiteral("Caption")));
    lblSearchRents1->setText(Tr(s, QStringLiteral("Find1")));
    lblSearchRents2->setText(Tr(s, QStringLiteral("Find2")));
    lblSearchRents3->setText(Tr(s, QStringLiteral("Find3")));
    headTypZak->setText(Tr(s, QStringLiteral("TypZak")));
    fitSize();
}

void Tpanel_zakazky::LoadTypeBoxes()
{
    typeBoxes->load(CustomerTypeNames());
    fitSize();
}

// The height covers at most six boxes, each with 2 pixels for the layout spacing: with 8 types and
// boxes 20 high, min(8, 6) * (20 + 2) gives 132. With no type shown the height is 0 and the scroll
// area is hidden.
void Tpanel_zakazky::fitSize()
{
    // As tall as its boxes need, up to six of them; more scroll.
    int boxesHeight = 0;
    const int inView = std::min(typeBoxes->shownCount(), kBoxesInView);
    if (QCheckBox *first = typeBoxes->box(1))
        boxesHeight = inView * (first->sizeHint().height() + 2);
    scrollTypZak->setFixedHeight(boxesHeight);
    scrollTypZak->setVisible(typeBoxes->shownCount() > 0);
    // 220 is the least width; a wider box raises it, so a box 200 wide gives 240.
    int width = 220;
    for (int n = 1; n <= typeBoxes->shownCount(); ++n)
        width = std::max(width, typeBoxes->box(n)->sizeHint().width() + 40);
    // The layout has to take in the new height and visibility before sizeHint() is read below.
    layout()->activate();
    setFixedSize(width, sizeHint().height());
}

void Tpanel_zakazky::WriteLayout(IniFile &ini) const
{
    WritePanelLayout(ini, kSection, isVisible(), pos().x(), pos().y());
    typeBoxes->writeStates(ini);
}

// Keeps the menu tick in step when the user closes the window itself; menuItem stays null until
// someone assigns it.
void Tpanel_zakazky::closeEvent(QCloseEvent *event)
{
    if (menuItem)
        menuItem->setChecked(false);
    QWidget::closeEvent(event);
}
