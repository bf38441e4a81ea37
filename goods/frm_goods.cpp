/*
 * Shows the list of goods with its menus, two ranking charts on a second tab, a status bar and a
 * timer that raises inspection reminders. ViewGoods is the centre: it turns the panel's filter and
 * the chosen sort into SQL and reruns the data module's shared queries, whose signals then update
 * the status bar, the charts and the selected row. Commands take the good from the query's current
 * row and lead to one reused editor or to a write followed by a reload. Many methods return
 * quietly when the data module, the connection or the editor is not there.
 */
#include "goods/frm_goods.h"
#include "base/localformat.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/modalwindow.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "base/shared.h"
#include "lists/barcharts.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "goods/frm_good.h"
#include "goods/panel_zbozi.h"
#include "lists/openers.h"
#include "settings/settingslogic.h"

#include <QAction>
#include <QActionGroup>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include <algorithm>

Tfrm_goods *frm_goods = nullptr;

namespace {

const QString kSection = QStringLiteral("frmGoods");

QString fz(const char *key)
{
    return Tr(kSection, QLatin1String(key));
}

} // namespace

// Counts the rental lines that name the good. COUNT(*) yields one row even when nothing matches,
// so a good that was never rented gives 0. mnuGoodsDelClick uses this to refuse a deletion.
bool GoodInRentals(SqlExecutor &sql, int goodId)
{
    return sql.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT_GOOD WHERE ID_ZBOZI=?"), {goodId}).toLongLong() > 0;
}

// Neither checks for rentals nor opens a transaction: the caller asks GoodInRentals first and runs
// this inside RunWrite, so that both deletes take effect together.
void DeleteGood(SqlExecutor &sql, int goodId)
{
    // Every reservation of the good goes with it, whatever its counter says.
    sql.exec(QStringLiteral("DELETE FROM RESERVE WHERE ID_ZBOZI=?"), {goodId});
    // The good goes last, so at no point does a reservation refer to a good that is missing.
    sql.exec(QStringLiteral("DELETE FROM GOODS WHERE ID=?"), {goodId});
}

// Widgets come first, then the menus, then the signals, and the language texts last. Jazyk writes
// into the actions and the grid, so it cannot run before buildMenus.
Tfrm_goods::Tfrm_goods(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_goods"));
    setWindowTitle(QStringLiteral("Zboží"));

    pageZbozi = new QTabWidget(this);
    pageZbozi->setObjectName(QStringLiteral("pageZbozi"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));

    gridGoods = new ListGrid(TabSheet1);
    gridGoods->setObjectName(QStringLiteral("gridGoods"));
    gridGoods->setColumns(DataModule_zbozi ? DataModule_zbozi->IBQZbozi : nullptr, GoodsColumns());
    // The state's colour, when set, over the type's.
    gridGoods->columnsModel()->setRowColorFields({QStringLiteral("BARVA"), QStringLiteral("BARVA1")});
    // Several goods at once (Ctrl, Shift) for their labels.
    gridGoods->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *l1 = new QVBoxLayout(TabSheet1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(gridGoods);

    checkFiltrGraf = new QCheckBox(QStringLiteral("Zobrazovat grafy pro všechno zboží (bez ohledu na nastavený filtr)"), TabSheet2);
    checkFiltrGraf->setObjectName(QStringLiteral("checkFiltrGraf"));
    DBChart3 = NewChartView(TabSheet2, QStringLiteral("DBChart3"));
    DBChart4 = NewChartView(TabSheet2, QStringLiteral("DBChart4"));
    // Side by side: each ranking gets the page's full height for its ten names.
    auto *l2 = new QVBoxLayout(TabSheet2);
    auto *charts = new QHBoxLayout;
    charts->addWidget(DBChart3, 1);
    charts->addWidget(DBChart4, 1);
    l2->addLayout(charts, 1);
    l2->addWidget(checkFiltrGraf);

    pageZbozi->addTab(TabSheet1, QStringLiteral("Seznam zboží"));
    pageZbozi->addTab(TabSheet2, QStringLiteral("Přehledy zboží"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(120);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pageZbozi, 1);
    layout->addWidget(StatusBar1);

    TimerKontroly = new QTimer(this);
    TimerKontroly->setObjectName(QStringLiteral("TimerKontroly"));
    // The interval is seven seconds, but the timer is not started here. TimerKontrolyTimer stops
    // it on the first tick, so the reminders come once for each start.
    TimerKontroly->setInterval(7000);
    connect(TimerKontroly, &QTimer::timeout, this, &Tfrm_goods::TimerKontrolyTimer);

    buildMenus();

    connect(gridGoods, &ListGrid::titleClicked, this, &Tfrm_goods::gridGoodsTitleClick);
    // A width the user drags is stored as text in the settings, in a field called Height. The
    // range check keeps a column beyond MaxListColumns from writing outside the array.
    // ZobrazVybraneSloupce hands the same settings back to the grid.
    connect(gridGoods, &ListGrid::columnWidthChanged, this, [](int column, int width) {
        if (column >= 0 && column < MaxListColumns)
            Settings.GoodsColumn.Height[size_t(column)] = QString::number(width);
    });
    // When a login is required and nobody is logged in (user id 0), a double-click only shows the
    // good; otherwise it opens it for editing. Going through the menu action keeps the login check
    // in one place.
    connect(gridGoods, &QAbstractItemView::doubleClicked, this, [this] {
        (Settings.UserSettings.RequireLogin && Settings.User.Id == 0 ? mnuGoodsShow : mnuGoodsEdit)->trigger();
    });
    // Connected after the tabs were added and the menus built, so adding the first tab does not
    // call the handler, which needs the menu actions.
    connect(pageZbozi, &QTabWidget::currentChanged, this, &Tfrm_goods::pageZboziChange);
    connect(checkFiltrGraf, &QCheckBox::clicked, this, &Tfrm_goods::ViewGoods);
    if (DataModule_zbozi) {
        Query *q = DataModule_zbozi->IBQZbozi;
        connect(q, &Query::currentRowChanged, this, &Tfrm_goods::DataSource1DataChange);
        // Remembers the good by its ID, because its row number can change with every sort or
        // filter. Row -1 is ignored, so the remembered good outlives a moment when the query has
        // no current row.
        connect(q, &Query::currentRowChanged, this, [this, q](int row) {
            if (row >= 0)
                m_selectedId = q->value(row, QStringLiteral("ID"));
        });
        // After each reload the cursor returns to the remembered good. If the new filter leaves
        // that good out, there is no such row to find.
        connect(q, &Query::opened, this, [this, q] {
            if (m_selectedId.isValid())
                q->locate(QStringLiteral("ID"), m_selectedId);
        });
        // Qt calls directly connected slots in the order they were connected. This one therefore
        // runs after the row has been restored, and the status bar shows the restored position.
        connect(q, &Query::opened, this, &Tfrm_goods::DataSource1DataChange);
        connect(q, &Query::closed, this, &Tfrm_goods::DataSource1DataChange);
        connect(DataModule_zbozi->IBQZboziAll, &Query::opened, this, &Tfrm_goods::showCount);
        connect(DataModule_zbozi->IBQZboziGraf1, &Query::opened, this, &Tfrm_goods::showCharts);
        connect(DataModule_zbozi->IBQZboziGraf2, &Query::opened, this, &Tfrm_goods::showCharts);
    }
    resize(760, 460);

    // The first window created becomes the global one. A later instance leaves the pointer alone,
    // and the destructor clears it only if it points to the window being destroyed.
    if (!frm_goods)
        frm_goods = this;
    RegisterLocalizable(this);
    Jazyk();
}

Tfrm_goods::~Tfrm_goods()
{
    UnregisterLocalizable(this);
    if (frm_goods == this)
        frm_goods = nullptr;
}

void Tfrm_goods::buildMenus()
{
    // Creates an action owned by the window. Only the menu bar's Insert and Delete actions get a
    // key; their popup twins have none, because Qt triggers neither of two actions that share a
    // shortcut in the same context.
    auto action = [this](const char *name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Only while the list has the focus: the other lists use the same keys.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // A shortcut limited to a widget works only if the action has been added to that
            // widget; being in a menu is not enough.
            addAction(a);
        }
        return a;
    };
    mnuGoodsNew = action("mnuGoodsNew", QStringLiteral("Přidat nové"), QKeySequence(Qt::Key_Insert));
    mnuGoodsEdit = action("mnuGoodsEdit", QStringLiteral("Upravit"));
    mnuGoodsShow = action("mnuGoodsShow", QStringLiteral("Zobrazit"));
    mnuGoodsDel = action("mnuGoodsDel", QStringLiteral("Smazat"), QKeySequence(Qt::Key_Delete));
    mnuZalozka1 = action("mnuZalozka1", QStringLiteral("Seznam zboží"));
    mnuZalozka2 = action("mnuZalozka2", QStringLiteral("Přehledy zboží"));
    popGoodsNew = action("popGoodsNew", QStringLiteral("Přidat nového"));
    popGoodsEdit = action("popGoodsEdit", QStringLiteral("Upravit"));
    popGoodsShow = action("popGoodsShow", QStringLiteral("Zobrazit"));
    popGoodsDel = action("popGoodsDel", QStringLiteral("Smazat"));
    mnuGoodsLabels = action("mnuGoodsLabels", QStringLiteral("Tisk štítků"));
    popGoodsLabels = action("popGoodsLabels", QStringLiteral("Tisk štítků"));
    popZalozka1 = action("popZalozka1", QStringLiteral("Seznam zboží"));
    popZalozka2 = action("popZalozka2", QStringLiteral("Přehledy zboží"));
    // Each menu has its own pair of tab entries and so its own group. In one common group only one
    // of the four entries could be ticked, and one of the menus would show no tick.
    m_tabGroup = new QActionGroup(this);
    m_popTabGroup = new QActionGroup(this);
    for (QAction *a : {mnuZalozka1, mnuZalozka2})
        m_tabGroup->addAction(a)->setCheckable(true);
    for (QAction *a : {popZalozka1, popZalozka2})
        m_popTabGroup->addAction(a)->setCheckable(true);
    mnuZalozka1->setChecked(true);
    popZalozka1->setChecked(true);

    mnuGoods = new QMenu(QStringLiteral("Zboží"), this);
    mnuGoods->setObjectName(QStringLiteral("mnuGoods"));
    mnuGoods->addAction(mnuGoodsNew);
    mnuGoods->addAction(mnuGoodsEdit);
    mnuGoods->addAction(mnuGoodsShow);
    mnuGoods->addAction(mnuGoodsDel);
    mnuGoods->addSeparator();
    mnuGoods->addAction(mnuGoodsLabels);
    mnuGoods->addSeparator();
    mnuZalozky = mnuGoods->addMenu(QStringLiteral("Záložka"));
    mnuZalozky->setObjectName(QStringLiteral("mnuZalozky"));
    mnuZalozky->addAction(mnuZalozka1);
    mnuZalozky->addAction(mnuZalozka2);

    PopupMenuGoods = new QMenu(this);
    PopupMenuGoods->setObjectName(QStringLiteral("PopupMenuGoods"));
    PopupMenuGoods->addAction(popGoodsNew);
    PopupMenuGoods->addAction(popGoodsEdit);
    PopupMenuGoods->addAction(popGoodsShow);
    PopupMenuGoods->addAction(popGoodsDel);
    PopupMenuGoods->addSeparator();
    PopupMenuGoods->addAction(popGoodsLabels);
    PopupMenuGoods->addSeparator();
    PopupMenuGoods->addAction(popZalozka1);
    PopupMenuGoods->addAction(popZalozka2);

    // Each command exists twice, in the main menu and in the popup menu, and both copies share one
    // handler. Jazyk walks the same pairs for their texts.
    for (QAction *a : {mnuGoodsNew, popGoodsNew})
        connect(a, &QAction::triggered, this, &Tfrm_goods::mnuGoodsNewClick);
    for (QAction *a : {mnuGoodsEdit, popGoodsEdit})
        connect(a, &QAction::triggered, this, &Tfrm_goods::mnuGoodsEditClick);
    for (QAction *a : {mnuGoodsShow, popGoodsShow})
        connect(a, &QAction::triggered, this, &Tfrm_goods::mnuGoodsShowClick);
    for (QAction *a : {mnuGoodsDel, popGoodsDel})
        connect(a, &QAction::triggered, this, &Tfrm_goods::mnuGoodsDelClick);
    for (QAction *a : {mnuGoodsLabels, popGoodsLabels})
        connect(a, &QAction::triggered, this, &Tfrm_goods::mnuGoodsLabelsClick);
    // The entry only switches the tab. pageZboziChange then sets the ticks in both menus, so they
    // also stay right when the user clicks the tab itself.
    for (QAction *a : {mnuZalozka1, popZalozka1})
        connect(a, &QAction::triggered, this, [this] { pageZbozi->setCurrentIndex(0); });
    for (QAction *a : {mnuZalozka2, popZalozka2})
        connect(a, &QAction::triggered, this, [this] { pageZbozi->setCurrentIndex(1); });
}

// ------------------------------------------------------------- language step

void Tfrm_goods::Jazyk()
{
    // Replaces the fixed texts given at construction. It may be called again at any time, for it
    // only sets texts and redraws what contains them.
    setWindowTitle(fz("Caption"));
    mnuGoods->setTitle(fz("mnuMain"));
    for (QAction *a : {mnuGoodsNew, popGoodsNew})
        a->setText(fz("mnuAdd"));
    for (QAction *a : {mnuGoodsEdit, popGoodsEdit})
        a->setText(fz("mnuEdit"));
    for (QAction *a : {mnuGoodsShow, popGoodsShow})
        a->setText(fz("mnuShow"));
    for (QAction *a : {mnuGoodsDel, popGoodsDel})
        a->setText(fz("mnuDel"));
    for (QAction *a : {mnuGoodsLabels, popGoodsLabels})
        a->setText(fz("mnuLabels"));
    mnuZalozky->setTitle(fz("mnuBookmark"));
    for (QAction *a : {mnuZalozka1, popZalozka1})
        a->setText(fz("mnuBookmark1"));
    for (QAction *a : {mnuZalozka2, popZalozka2})
        a->setText(fz("mnuBookmark2"));
    pageZbozi->setTabText(0, fz("mnuBookmark1"));
    pageZbozi->setTabText(1, fz("mnuBookmark2"));
    checkFiltrGraf->setText(fz("GrafNoFiltr"));
    // The general titles must be set before the price loop, which would otherwise have its titles
    // overwritten.
    gridGoods->applyTitles(QStringLiteral("GoodsColumn"), Settings.Currency);
    // The price columns carry the names of the price rates when they have them.
    for (int rate = 1; rate <= 3; ++rate) {
        // The loop covers CENA1, CENA2 and CENA3. A negative result means that the grid has no
        // such column, and the rate is skipped.
        const int col = gridGoods->columnsModel()->columnOf(QStringLiteral("CENA%1").arg(rate));
        if (col >= 0)
            gridGoods->columnsModel()->setTitle(col, GoodsPriceTitle(rate, Settings.CenSazba, Settings.Currency));
    }
    // The count and the chart captions contain translated words, so they are built again from the
    // data already loaded; nothing is read from the database.
    showCount();
    showCharts();
    // The "row of rows" text in the new language.
    DataSource1DataChange();
}

// ---------------------------------------------------------------- the views

GoodsFilter Tfrm_goods::currentFilter() const
{
    // Without a panel a default filter is used, so the list works on its own.
    return m_panel ? m_panel->filter() : GoodsFilter();
}

void Tfrm_goods::ViewGoods()
{
    if (!Settings.Db.Connected || !DataModule_zbozi)
        return;
    TDataModule_zbozi &dm = *DataModule_zbozi;
    // The filter is taken once, so the list and the charts describe the same choice of goods.
    const GoodsFilter filter = currentFilter();

    Query *list = dm.IBQZbozi;
    // The statement and its parameters are produced together and must be set as a pair; mixing
    // them with those of an earlier filter would bind the wrong values.
    const SqlText listSql = GoodsListSql(filter, Sort.field, Sort.descending);
    list->setSQL(listSql.sql);
    list->setParams(listSql.params);
    list->close();
    list->open();

    // The charts are read when their tab is shown (or by the next reload), so a
    // keystroke in the search field costs one statement.
    const bool all = checkFiltrGraf->isChecked();
    // Graf1 ranks by POCET_PUJC and Graf2 by VYDELANO. showCharts reads the same field from the
    // same query, so a change to this pairing has to be made in both places.
    const QList<QPair<Query *, QString>> charts{{dm.IBQZboziGraf1, QStringLiteral("POCET_PUJC")},
                                                {dm.IBQZboziGraf2, QStringLiteral("VYDELANO")}};
    for (const auto &[q, field] : charts) {
        const SqlText s = GoodsChartSql(filter, all, field);
        // The chart queries get their new SQL but stay closed, so old rankings cannot pass for
        // current ones. openCharts runs them when they are needed.
        q->setSQL(s.sql);
        q->setParams(s.params);
        q->close();
    }
    if (pageZbozi->currentWidget() == TabSheet2)
        openCharts();

    // This query gets no filter here, so the number in the left panel does not shrink while the
    // user searches.
    dm.IBQZboziAll->open();
    showCount();
}

void Tfrm_goods::showCount()
{
    // While the query is closed the last count stays on display instead of dropping to zero.
    if (!DataModule_zbozi || !DataModule_zbozi->IBQZboziAll->isOpen())
        return;
    StatusPanel0->setText(QStringLiteral(" ") + fz("STR_ZBOZI_CELKEM") + QStringLiteral(" ")
                          + QString::number(DataModule_zbozi->IBQZboziAll->recordCount()));
}

void Tfrm_goods::showCharts()
{
    if (!DataModule_zbozi)
        return;
    auto show = [](QChartView *view, Query &q, const QString &field, const QColor &colour, const QString &title,
                   const QString &axis) {
        QStringList labels;
        QList<double> values;
        // At most ten names are drawn: 37 rows give 10 and 4 rows give 4. A closed query gives 0,
        // which draws an empty ranking. The first rows are taken as they come, so the order set in
        // the SQL decides who is in the chart.
        const int n = std::min(10, q.isOpen() ? q.recordCount() : 0);
        for (int r = 0; r < n; ++r) {
            labels << q.asString(r, QStringLiteral("NAZEV"));
            values << q.asDouble(r, field);
        }
        ShowRanking(view, labels, values, colour, title, axis);
    };
    // Mind the crossed numbers: DBChart3 with Graf1Caption shows the earnings from IBQZboziGraf2,
    // and DBChart4 with Graf2Caption shows the rental counts from IBQZboziGraf1.
    show(DBChart3, *DataModule_zbozi->IBQZboziGraf2, QStringLiteral("VYDELANO"), QColor(0, 127, 192), fz("Graf1Caption"),
         Settings.Currency);
    show(DBChart4, *DataModule_zbozi->IBQZboziGraf1, QStringLiteral("POCET_PUJC"), QColor(255, 128, 128),
         fz("Graf2Caption"), Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_GRAF_Y_POCET")));
}

void Tfrm_goods::openCharts()
{
    if (!Settings.Db.Connected || !DataModule_zbozi)
        return;
    // Each opened signal calls showCharts, which draws both charts. After the first query opens,
    // the other chart may be drawn empty for a moment until its own query is ready.
    DataModule_zbozi->IBQZboziGraf1->open();
    DataModule_zbozi->IBQZboziGraf2->open();
}

void Tfrm_goods::DataSource1DataChange()
{
    // Jazyk calls this from the constructor as well, so it can be reached early.
    if (!FormsReady())
        return;
    // Without a connection the panel is blank, not "0 of 0", which would look like an empty list.
    if (!Settings.Db.Connected) {
        StatusPanel1->clear();
        return;
    }
    Query *q = DataModule_zbozi ? DataModule_zbozi->IBQZbozi : nullptr;
    const int count = q && q->isOpen() ? q->recordCount() : 0;
    // Rows count from 0 but are shown from 1: row 0 of 25 reads as 1 and 25. With no current row
    // (-1) the position becomes 0.
    const int current = count > 0 ? q->currentRow() + 1 : 0;
    // The text loaded in LangStr is preferred; if it is empty, the one in the main window's
    // section is used.
    QString format = LangStr().STR_RECORD_NUM_OF;
    if (format.isEmpty())
        format = Tr(QStringLiteral("frmMain"), QStringLiteral("STR_RECORD_NUM_OF"));
    StatusPanel1->setText(FormatText(format, {QString::number(current), QString::number(count)}));
}

void Tfrm_goods::ZobrazVybraneSloupce()
{
    gridGoods->applyColumnSettings(Settings.GoodsColumn);
}

void Tfrm_goods::showEvent(QShowEvent *event)
{
    // The column settings are applied at every showing, so changes made while the window was
    // hidden take effect.
    QWidget::showEvent(event);
    ZobrazVybraneSloupce();
}

void Tfrm_goods::gridGoodsTitleClick(const QString &field)
{
    // The previously marked field has to be read before markSorted replaces it, and the mark is
    // set after Sort has its new direction. ViewGoods stands between them because it builds its
    // SQL from Sort.
    Sort.titleClick(field, gridGoods->markedField());
    ViewGoods();
    gridGoods->markSorted(field, Sort.descending);
}

void Tfrm_goods::pageZboziChange(int index)
{
    // ViewGoods leaves the chart queries closed while the list is in front, so they are opened on
    // arrival. Setting the ticks below does not lead back here, because setChecked does not emit
    // triggered.
    if (index == 1)
        openCharts();
    (index == 1 ? mnuZalozka2 : mnuZalozka1)->setChecked(true);
    (index == 1 ? popZalozka2 : popZalozka1)->setChecked(true);
}

// ---------------------------------------------------------------- commands

bool Tfrm_goods::hasRows() const
{
    // Both conditions are needed: a list can have rows and still no current one. Commands call
    // this before they read the current ID.
    return gridGoods->hasRows() && gridGoods->query()->currentRow() >= 0;
}

void Tfrm_goods::openEditor(const QString &mode, int goodId)
{
    // One editor object serves all calls, so the mode and the id must be set anew before each
    // showing. Without an editor the command does nothing.
    if (!m_editor)
        return;
    m_editor->Mode = mode;
    m_editor->RecordId = goodId;
    ShowModal(m_editor);
}

void Tfrm_goods::mnuGoodsNewClick()
{
    // The login check comes before anything else. Id 0 then stands for a good that does not exist
    // yet.
    if (!PassLoginGuard())
        return;
    openEditor(QStringLiteral("INSERT"), 0);
}

void Tfrm_goods::mnuGoodsEditClick()
{
    if (!PassLoginGuard() || !hasRows())
        return;
    openEditor(QStringLiteral("EDIT"), int(gridGoods->query()->current(QStringLiteral("ID")).toLongLong()));
}

void Tfrm_goods::mnuGoodsShowClick()
{
    // Showing needs no login, which is why a double-click can fall back on it.
    if (!hasRows())
        return;
    openEditor(QStringLiteral("SHOW"), int(gridGoods->query()->current(QStringLiteral("ID")).toLongLong()));
}

void Tfrm_goods::mnuGoodsDelClick()
{
    if (!PassLoginGuard() || !hasRows() || !DataModule_zbozi)
        return;
    TDataModule_zbozi &dm = *DataModule_zbozi;
    // The id is taken before the selection is changed and before any question is asked, so the
    // checks, the question and the delete all concern the same good.
    const int id = int(gridGoods->query()->current(QStringLiteral("ID")).toLongLong());
    // One good is deleted, the current one: the rows selected with it for
    // their labels are let go, so the question is about what is highlighted.
    gridGoods->selectionModel()->select(gridGoods->currentIndex(),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A good that appears in a rental is never deleted: the user gets a message and no question.
    if (GoodInRentals(dm.IBSQL1, id)) {
        ShowInfo(fz("STR_NODEL1"));
        return;
    }
    if (!AskYesNo(fz("STR_DEL_ZBOZI_TEXT"), fz("STR_DEL_ZBOZI_CAPT")))
        return;
    // If the write was not committed, the method ends here and the list stays as it was.
    if (!RunWrite(dm.main(), [&] { DeleteGood(dm.IBSQL1, id); }))
        return;
    ViewGoods();
    if (!Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
}

QList<int> Tfrm_goods::SelectedGoodIds() const
{
    QList<int> ids;
    Query *q = gridGoods->query();
    if (!q || !gridGoods->hasRows())
        return ids;
    QList<int> rows;
    // Qt returns the selected rows in no guaranteed order, so they are sorted to print the labels
    // in list order. Rows picked as 7, 2, 5 come out as 2, 5, 7.
    for (const QModelIndex &index : gridGoods->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    // With nothing selected, the current row stands in, so one good can be printed without
    // selecting it.
    if (rows.isEmpty() && q->currentRow() >= 0)
        rows << q->currentRow();
    for (int row : rows)
        ids << int(q->value(row, QStringLiteral("ID")).toLongLong());
    return ids;
}

void Tfrm_goods::mnuGoodsLabelsClick()
{
    const QList<int> ids = SelectedGoodIds();
    // The printing function is a hook that may not be set; the command then does nothing.
    if (!ids.isEmpty() && Open().printGoodsLabels)
        Open().printGoodsLabels(ids);
}

// ---------------------------------------------------------------- reminders

void Tfrm_goods::TimerKontrolyTimer()
{
    // Stopped first, since the questions below can stay open longer than the interval and the
    // timer would otherwise tick again behind them.
    TimerKontroly->stop();
    // One question at a time: while another message or window is open (the
    // update pass at the start, an editor), the reminders wait their turn.
    if (ModalWindowOpen()) {
        // The wait starts over, so the next try comes seven seconds later, and this repeats until
        // no modal window is open.
        TimerKontroly->start();
        return;
    }
    Kontroly();
    // The news messages that came since the last start.
    const int unread = Open().unreadMessages ? Open().unreadMessages() : 0;
    if (unread > 0 && AskYesNo(FormatText(fz("STR_NEW_MSG_TEXT"), {QString::number(unread)}), fz("STR_NEW_MSG_CAPT"))) {
        if (Open().showMessages)
            Open().showMessages();
    }
}

void Tfrm_goods::Kontroly()
{
    if (!Settings.Db.Connected || !Settings.RemindControlsUse || !DataModule_zbozi)
        return;
    // The reminders go through IBQZboziAll, not the filtered list, so a search in the panel does
    // not hide a due inspection.
    Query *all = DataModule_zbozi->IBQZboziAll;
    all->open();
    // The goods are copied and the reminders worked out before the first question. A good edited
    // during the loop can cause the query to reload, and row numbers read from it would then no
    // longer hold.
    QList<GoodInspections> goods;
    goods.reserve(all->recordCount());
    for (int r = 0; r < all->recordCount(); ++r)
        goods << GoodInspections{int(all->asInt(r, QStringLiteral("ID"))), all->asString(r, QStringLiteral("NAZEV")),
                                 all->asDateTime(r, QStringLiteral("KONTROLA1")), all->asDateTime(r, QStringLiteral("KONTROLA2"))};
    const QList<InspectionReminder> reminders = InspectionReminders(goods, Clock::now(), Settings.RemindControls);
    // The questions come one after another. A yes opens the editor, and the loop goes on to the
    // next reminder once it is closed.
    for (const InspectionReminder &r : reminders) {
        // No question while the editor is open.
        if (m_editor && m_editor->isVisible())
            continue;
        // The two texts take their values in different order: the expired one gets the name and
        // then the inspection's number, the coming one the number, the name and the days. The days
        // are joined with one of three word forms, because Czech uses different ones after 1,
        // after 2 to 4 and after 5 or more.
        const bool yes = r.expired
                             ? AskYesNo(FormatText(fz("STR_KONTROLA_EXP_TEXT"), {r.name, QString::number(r.inspection)}),
                                        fz("STR_KONTROLA_EXP_CAPT"))
                             : AskYesNo(FormatText(fz("STR_KONTROLA_TEXT"),
                                                   {QString::number(r.inspection), r.name,
                                                    QStringLiteral("%1 %2").arg(r.days).arg(PluralWord(
                                                        r.days, fz("STR_DEN"), fz("STR_DNY"), fz("STR_DNU")))}),
                                        fz("STR_KONTROLA_CAPT"));
        if (yes)
            openEditor(QStringLiteral("EDIT"), r.goodId);
    }
}
