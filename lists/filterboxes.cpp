/*
 * Reads codebook names from the database queries, works out panel heights from the number of
 * entries, and manages a numbered row of check boxes. A box's number is its place in m_boxes plus
 * one and also the entry's id, so names must arrive in id order without gaps. Call load before
 * checkedIds or uncheckedIds: until then no box counts as shown and both return empty lists.
 */
#include "lists/filterboxes.h"

#include "base/settings.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/query.h"

#include <QBoxLayout>
#include <QCheckBox>

#include <algorithm>

namespace {

// The callers pass a null query when its data module does not exist; that and a closed connection
// both give an empty list.
QStringList names(Query *query, const QString &field)
{
    QStringList out;
    if (!Settings.Db.Connected || !query || !DataModule_main || !DataModule_main->connected())
        return out;
    query->open();
    for (int row = 0; row < query->recordCount(); ++row)
        out << query->asString(row, field);
    return out;
}

// Only the longer codebook counts, and its first two entries are already in the base height: 5
// states and 3 types give 16 * max(0, 3, 1) = 48.
int extraRows(int states, int types)
{
    return 16 * std::max({0, states - 2, types - 2});
}

} // namespace

QStringList CustomerTypeNames()
{
    return names(DataModule_zakaznik ? DataModule_zakaznik->IBCustomersType : nullptr, QStringLiteral("TYP"));
}

QStringList GoodsTypeNames()
{
    return names(DataModule_zbozi ? DataModule_zbozi->IBQZboziType : nullptr, QStringLiteral("TYP"));
}

QStringList GoodsStateNames()
{
    return names(DataModule_zbozi ? DataModule_zbozi->IBQZboziStavy : nullptr, QStringLiteral("STAV"));
}

int CustomersFilterPanelHeight(int customerTypes)
{
    return 145 + 16 * std::max(0, customerTypes - 1);
}

int RentsFilterPanelHeight(int customerTypes)
{
    return CustomersFilterPanelHeight(customerTypes) + 55;
}

int GoodsFilterPaneHeight(int states, int types)
{
    return 115 + extraRows(states, types);
}

int GoodsFilterPanelHeight(int states, int types)
{
    return 190 + extraRows(states, types);
}

CodebookFilterBoxes::CodebookFilterBoxes(QWidget *container, QBoxLayout *layout, const QString &boxPrefix,
                                         int designBoxes, const QString &iniSection, const QString &iniKeyPrefix,
                                         QObject *parent)
    : QObject(parent), m_container(container), m_layout(layout), m_boxPrefix(boxPrefix), m_iniSection(iniSection),
      m_iniKeyPrefix(iniKeyPrefix)
{
    for (int n = 1; n <= designBoxes; ++n)
        createBox(n);
}

QCheckBox *CodebookFilterBoxes::createBox(int n)
{
    auto *box = new QCheckBox(m_container);
    box->setObjectName(m_boxPrefix + QString::number(n));
    const IniFile ini(SettingsFilePath());
    box->setChecked(ini.readBool(m_iniSection, m_iniKeyPrefix + QString::number(n), YesNo::OnUnlessFalse));
    if (m_layout)
        m_layout->addWidget(box);
    // clicked, unlike toggled, is not emitted by setChecked, so states set from code do not raise
    // changed.
    connect(box, &QCheckBox::clicked, this, &CodebookFilterBoxes::changed);
    m_boxes.append(box);
    return box;
}

void CodebookFilterBoxes::load(const QStringList &names)
{
    for (QCheckBox *box : std::as_const(m_boxes))
        box->hide();
    // Boxes are only added, never deleted: after a longer codebook has shrunk, the surplus ones
    // stay hidden and keep their ticks.
    while (m_boxes.size() < names.size())
        createBox(int(m_boxes.size()) + 1);
    for (qsizetype i = 0; i < names.size(); ++i) {
        m_boxes[i]->setText(names.at(i));
        m_boxes[i]->show();
    }
    m_shown = int(names.size());
}

QCheckBox *CodebookFilterBoxes::box(int n) const
{
    return n >= 1 && n <= m_boxes.size() ? m_boxes.at(n - 1) : nullptr;
}

QList<int> CodebookFilterBoxes::checkedIds() const
{
    QList<int> ids;
    for (int n = 1; n <= m_shown; ++n)
        if (m_boxes.at(n - 1)->isChecked())
            ids << n;
    return ids;
}

QList<int> CodebookFilterBoxes::uncheckedIds() const
{
    QList<int> ids;
    for (int n = 1; n <= m_shown; ++n)
        if (!m_boxes.at(n - 1)->isChecked())
            ids << n;
    return ids;
}

void CodebookFilterBoxes::writeStates(IniFile &ini) const
{
    // Goes up to the size of m_boxes and not just m_shown, so the states of hidden boxes are
    // stored too.
    for (int n = 1; n <= m_boxes.size(); ++n)
        ini.writeBool(m_iniSection, m_iniKeyPrefix + QString::number(n), m_boxes.at(n - 1)->isChecked());
}
