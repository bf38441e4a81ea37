/*
 * Runs a dialog that finds which goods of a given list are free in a chosen period and passes the
 * ticked ones on to a new rental. prepare() comes first: it stores the goods and the filter,
 * proposes the period and empties the table. btnHledatClick() then fills the table from the
 * database, and btnVypujckaClick() reads the ticks back from it. Each row carries the ID of its
 * good in its first cell, so the table itself is the only record of the result. The period
 * likewise lives only in the four edits, and from() and to() read it anew at each call.
 */
#include "planner/frm_volnezbozi.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "customers/customerlogic.h"
#include "data/datamodules.h"
#include "lists/openers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString kSection = QStringLiteral("frmFreeGoods");
// Equals the number of goods slots the planner's rental statements read, ID_ZBOZI1 to ID_ZBOZI15.
constexpr int kMaxGoods = 15;
}

Tfrm_volneZbozi::Tfrm_volneZbozi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_volneZbozi"));
    setWindowTitle(QStringLiteral("Volné zboží"));
    // Returns the pointer it was given with its own type, so a widget can be created, named and
    // stored in one expression.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    lblOd = named(new QLabel(QStringLiteral("Od:"), this), "lblOd");
    lblDo = named(new QLabel(QStringLiteral("Do:"), this), "lblDo");
    lblTyp = named(new QLabel(QStringLiteral("Typ zboží:"), this), "lblTyp");
    lblPocet = named(new QLabel(this), "lblPocet");
    dateOd = named(new QDateEdit(this), "dateOd");
    dateDo = named(new QDateEdit(this), "dateDo");
    for (QDateEdit *d : {dateOd, dateDo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    casOd = named(new QTimeEdit(this), "casOd");
    casDo = named(new QTimeEdit(this), "casDo");
    for (QTimeEdit *t : {casOd, casDo})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    comboTyp = named(new QComboBox(this), "comboTyp");
    btnHledat = named(new QPushButton(QStringLiteral("Vyhledat"), this), "btnHledat");
    btnHledat->setDefault(true);
    btnVypujcka = named(new QPushButton(QStringLiteral("Nová vypůjčka s vybraným zbožím"), this), "btnVypujcka");
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter presses a focused
    // one. Switching this off here and on btnZavrit leaves Enter to the search.
    btnVypujcka->setAutoDefault(false);
    btnZavrit = named(new QPushButton(QStringLiteral("Zavřít"), this), "btnZavrit");
    btnZavrit->setAutoDefault(false);
    gridFree = named(new QTableWidget(0, 4, this), "gridFree");
    gridFree->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridFree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFree->verticalHeader()->hide();
    gridFree->horizontalHeader()->setStretchLastSection(true);
    gridFree->setMinimumSize(560, 320);

    auto *g = new QGridLayout;
    g->addWidget(lblOd, 0, 0);
    g->addWidget(dateOd, 0, 1);
    g->addWidget(casOd, 0, 2);
    g->addWidget(lblDo, 1, 0);
    g->addWidget(dateDo, 1, 1);
    g->addWidget(casDo, 1, 2);
    g->addWidget(lblTyp, 2, 0);
    g->addWidget(comboTyp, 2, 1, 1, 2);
    g->addWidget(btnHledat, 2, 3);
    g->setColumnStretch(4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblPocet);
    buttons->addStretch(1);
    buttons->addWidget(btnVypujcka);
    buttons->addWidget(btnZavrit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addWidget(gridFree, 1);
    layout->addLayout(buttons);

    connect(btnHledat, &QPushButton::clicked, this, &Tfrm_volneZbozi::btnHledatClick);
    connect(btnVypujcka, &QPushButton::clicked, this, &Tfrm_volneZbozi::btnVypujckaClick);
    connect(btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after all widgets exist, because Jazyk() uses gridFree and comboTyp without checking
    // them for null.
    RegisterLocalizable(this);
    Jazyk();
}

Tfrm_volneZbozi::~Tfrm_volneZbozi()
{
    UnregisterLocalizable(this);
}

QString Tfrm_volneZbozi::text(const char *key) const
{
    return Tr(kSection, QLatin1String(key));
}

void Tfrm_volneZbozi::Jazyk()
{
    ApplySectionToChildren(this, kSection);
    gridFree->setHorizontalHeaderLabels({text("colNazev"), text("colKod"), text("colTyp"), text("colStav")});
    // Only entry 0 is a translated text; the others are type names from the data. The list is
    // still empty when the constructor calls this, before the first prepare().
    if (comboTyp->count() > 0)
        comboTyp->setItemText(0, text("AllTypes"));
}

// Keeps its own copies of the goods and the filter for later searches. Without this call m_goods
// is empty and a search lists nothing.
void Tfrm_volneZbozi::prepare(const QList<PlannerGood> &goods, const PlannerFilter &filter, const QDateTime &from,
                              const QDateTime &to)
{
    m_goods = goods;
    m_filter = filter;
    dateOd->setDate(from.date());
    casOd->setTime(from.time());
    dateDo->setDate(to.date());
    casDo->setTime(to.time());
    // Keyed by name, the map offers a type once, in name order, however many goods have it. Type
    // IDs of 0 or less are left out, as 0 stands for all types in the box.
    QMap<QString, int> types;
    for (const PlannerGood &g : goods)
        if (g.typeId > 0)
            types.insert(g.typeName, g.typeId);
    // Keeps the type chosen last time. On the first call the box is empty and this gives 0; if the
    // type is gone, findData() returns -1 and max() falls back to entry 0.
    const int chosen = comboTyp->currentData().toInt();
    comboTyp->clear();
    comboTyp->addItem(text("AllTypes"), 0);
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        comboTyp->addItem(it.key(), it.value());
    comboTyp->setCurrentIndex(std::max(0, comboTyp->findData(chosen)));
    gridFree->setRowCount(0);
    lblPocet->clear();
}

QDateTime Tfrm_volneZbozi::from() const
{
    // The edits show hours and minutes only, so any seconds are dropped here and cannot upset the
    // comparison with to() unseen.
    return QDateTime(dateOd->date(), QTime(casOd->time().hour(), casOd->time().minute()));
}

QDateTime Tfrm_volneZbozi::to() const
{
    return QDateTime(dateDo->date(), QTime(casDo->time().hour(), casDo->time().minute()));
}

void Tfrm_volneZbozi::btnHledatClick()
{
    // Equal ends pass, so a period of a single moment can be searched.
    if (from() > to()) {
        ShowInfo(text("STR_WRONG_TIME"));
        return;
    }
    if (!DataModule_zbozi)
        return;
    // The result holds positions in m_goods, not IDs, and is valid only for the list passed here.
    // The present time is needed because a rental that is late coming back blocks its good.
    const QList<int> free = ReadFreeGoods(DataModule_zbozi->IBSQL1, m_goods, m_filter, comboTyp->currentData().toInt(),
                                          ToMinutes(from()), ToMinutes(to()), ToMinutes(Clock::now()));
    gridFree->setRowCount(0);
    gridFree->setRowCount(int(free.size()));
    for (int r = 0; r < free.size(); ++r) {
        const PlannerGood &g = m_goods[free[r]];
        auto *name = new QTableWidgetItem(g.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Unchecked);
        // listed() and ticked() read this ID and use the cell without a null check, so every row
        // must get its first cell.
        name->setData(Qt::UserRole, g.id);
        gridFree->setItem(r, 0, name);
        gridFree->setItem(r, 1, new QTableWidgetItem(g.code));
        gridFree->setItem(r, 2, new QTableWidgetItem(g.typeName));
        gridFree->setItem(r, 3, new QTableWidgetItem(g.stateName));
    }
    gridFree->resizeColumnsToContents();
    lblPocet->setText(FormatText(text("STR_COUNT"), {QString::number(free.size())}));
}

QList<int> Tfrm_volneZbozi::listed() const
{
    QList<int> ids;
    for (int r = 0; r < gridFree->rowCount(); ++r)
        ids << gridFree->item(r, 0)->data(Qt::UserRole).toInt();
    return ids;
}

QList<int> Tfrm_volneZbozi::ticked() const
{
    QList<int> ids;
    for (int r = 0; r < gridFree->rowCount(); ++r)
        if (gridFree->item(r, 0)->checkState() == Qt::Checked)
            ids << gridFree->item(r, 0)->data(Qt::UserRole).toInt();
    return ids;
}

void Tfrm_volneZbozi::btnVypujckaClick()
{
    const QList<int> goods = ticked();
    if (goods.isEmpty()) {
        ShowInfo(text("STR_NONE_TICKED"));
        return;
    }
    if (goods.size() > kMaxGoods) {
        ShowInfo(FormatText(text("STR_TOO_MANY"), {QString::number(kMaxGoods)}));
        return;
    }
    // Tested before accept(), so the dialog stays open with its ticks when nothing is there to
    // start the rental.
    if (!Open().newRentalWithGoods)
        return;
    // The goods and both ends are held in local variables before the dialog closes; the rental is
    // opened from these after accept().
    const QDateTime a = from(), b = to();
    accept();
    Open().newRentalWithGoods(goods, a, b);
}
