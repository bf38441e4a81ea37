/*
 * Shows the rentals out and the returned ones in two grids beside a statistics tab, and turns the
 * menu commands into calls on the rental editor, the delete, the invoice editor, the contract
 * print and the export. ViewRents fills the grids: it reads the filter panel, prepares the goods
 * search both lists share and lets viewOne either fetch a list again or only rearrange it.
 * Commands find their rental through currentId, where 0 means nothing is selected. The other
 * windows are reached through the hooks of Open(), each tested before it is called.
 */
#include "rentals/frm_vypujcky.h"
#include "base/localformat.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "base/shared.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "lists/gridexport.h"
#include "lists/openers.h"
#include "rentals/panel_zakazky.h"
#include "rentals/rentaldelete.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrm_vypujcky *frm_vypujcky = nullptr;

namespace {

const QString kSection = QStringLiteral("frmRents");

// Looks a text up in the section of this list, so callers pass only the key.
QString fr(const char *key)
{
    return Tr(kSection, QLatin1String(key));
}

const QString kId = QStringLiteral("ID");

// A busy cursor while the lists are fetched.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Leaving that to
    // the destructor keeps the two paired when a fetch throws.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

Tfrm_vypujcky::Tfrm_vypujcky(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_vypujcky"));
    setWindowTitle(QStringLiteral("Vypůjčky"));

    pageVypujcky = new QTabWidget(this);
    pageVypujcky->setObjectName(QStringLiteral("pageVypujcky"));
    pageVypujcky->setTabPosition(QTabWidget::West);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));

    TDataModule_vypujcka *dm = DataModule_vypujcka;
    // Both grids get the same columns in the same order. syncWidth and the shared RentsColumn
    // settings rely on that, since they address a column by its index alone. The query is null
    // when there is no data module, and currentId allows for a grid without one.
    auto makeGrid = [](QWidget *tab, const char *name, RentalQuery *query) {
        auto *grid = new ListGrid(tab);
        grid->setObjectName(QLatin1String(name));
        grid->setColumns(query, RentsColumns());
        auto *l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(grid);
        return grid;
    };
    gridRentsLend = makeGrid(TabSheet1, "gridRentsLend", dm ? dm->IBQVypujckyP : nullptr);
    gridRentsReturn = makeGrid(TabSheet2, "gridRentsReturn", dm ? dm->IBQVypujckyV : nullptr);
    buildStatisticsTab();

    pageVypujcky->addTab(TabSheet1, QStringLiteral("Právě půjčené"));
    pageVypujcky->addTab(TabSheet2, QStringLiteral("Přehledy zákazníků"));
    pageVypujcky->addTab(TabSheet3, QStringLiteral("Přehled vypůjček"));
    pageVypujcky->setCurrentIndex(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageVypujcky);

    // The grids, the statistics tab and the menus must all exist before Jazyk runs at the end of
    // the constructor, because it sets texts on them without testing for null.
    buildMenus();

    connect(gridRentsLend, &ListGrid::titleClicked, this, &Tfrm_vypujcky::gridRentsLendTitleClick);
    connect(gridRentsReturn, &ListGrid::titleClicked, this, &Tfrm_vypujcky::gridRentsReturnTitleClick);
    // A column keeps one width in both grids, and the settings keep it.
    connect(gridRentsLend, &ListGrid::columnWidthChanged, this,
            [this](int column, int width) { syncWidth(gridRentsReturn, column, width); });
    connect(gridRentsReturn, &ListGrid::columnWidthChanged, this,
            [this](int column, int width) { syncWidth(gridRentsLend, column, width); });
    connect(pageVypujcky, &QTabWidget::currentChanged, this, &Tfrm_vypujcky::pageVypujckyChange);

    if (dm) {
        // A reload after a commit keeps the selected rentals selected.
        const QList<QPair<Query *, QVariant *>> kept{{dm->IBQVypujckyP, &m_selectedLend},
                                                           {dm->IBQVypujckyV, &m_selectedReturn}};
        for (const auto &[q, selected] : kept) {
            // Only a real row overwrites the remembered ID. A negative row, meaning no current
            // row, leaves it as it was, so it is still there to be located when the query opens
            // again. Passing this as the context ends the connection with the widget, so the
            // pointer to the member cannot outlive it.
            connect(q, &Query::currentRowChanged, this, [q, selected](int row) {
                if (row >= 0)
                    *selected = q->value(row, kId);
            });
            connect(q, &Query::opened, this, [q, selected] {
                // The remembered ID is an invalid QVariant until a row has been selected for the
                // first time, and then there is nothing to locate.
                if (selected->isValid())
                    q->locate(kId, *selected);
            });
        }
        // The look-up tables are fetched anew after each commit: so are the goods the search matches.
        connect(&dm->main(), &TDataModule_main::queriesClosed, this, [this] {
            // The member is read when the signal arrives, so it is the search in use at that
            // moment, even if ViewRents has replaced it since. It is null until the first
            // ViewRents that finds the database connected.
            if (m_goodsSearch)
                m_goodsSearch->invalidate();
        });
        // The statistics are drawn when their query reports that it is open, not at the place
        // where it is asked for.
        connect(dm->IBQVypFinance, &Query::opened, this, &Tfrm_vypujcky::showStatistics);
    }
    resize(760, 460);

    // The first instance becomes the global one. A later instance leaves the pointer alone, and
    // the destructor clears it only if it points to the object being destroyed.
    if (!frm_vypujcky)
        frm_vypujcky = this;
    RegisterLocalizable(this);
    Jazyk();
}

Tfrm_vypujcky::~Tfrm_vypujcky()
{
    UnregisterLocalizable(this);
    if (frm_vypujcky == this)
        frm_vypujcky = nullptr;
}

void Tfrm_vypujcky::buildMenus()
{
    // Creates an action owned by the list. An action without a key can be reached only through the
    // menus.
    auto action = [this](const char *name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Only while the list has the focus: the other lists use the same keys.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // A shortcut with the widget-with-children context works only from a widget the action
            // was added to. Adding it to the list makes Insert and Delete act while a grid inside
            // it has the focus.
            addAction(a);
        }
        return a;
    };
    mnuRentsNew = action("mnuRentsNew", QStringLiteral("Přidat novou"), QKeySequence(Qt::Key_Insert));
    mnuRentsEdit = action("mnuRentsEdit", QStringLiteral("Upravit"));
    mnuRentsShow = action("mnuRentsShow", QStringLiteral("Zobrazit"));
    mnuRentsDel = action("mnuRentsDel", QStringLiteral("Smazat"), QKeySequence(Qt::Key_Delete));
    mnuRentsFaktur = action("mnuRentsFaktur", QStringLiteral("Vystavit fakturu"));
    mnuRentsTisk = action("mnuRentsTisk", QStringLiteral("Tisk smlouvy"));
    Export1 = action("Export1", QStringLiteral("Export"));
    mnuZalozka1 = action("mnuZalozka1", QStringLiteral("1"));
    mnuZalozka2 = action("mnuZalozka2", QStringLiteral("2"));
    mnuZalozka3 = action("mnuZalozka3", QStringLiteral("3"));
    popZalozka1 = action("popZalozka1", QStringLiteral("1"));
    popZalozka2 = action("popZalozka2", QStringLiteral("2"));
    popZalozka3 = action("popZalozka3", QStringLiteral("3"));
    // Groups are exclusive by default, so each keeps one checked tab. The main menu and the pop-up
    // need a group each: with all six actions in one, checking a tab in one menu would uncheck it
    // in the other.
    auto *tabGroup = new QActionGroup(this);
    auto *popTabGroup = new QActionGroup(this);
    for (QAction *a : {mnuZalozka1, mnuZalozka2, mnuZalozka3})
        tabGroup->addAction(a)->setCheckable(true);
    for (QAction *a : {popZalozka1, popZalozka2, popZalozka3})
        popTabGroup->addAction(a)->setCheckable(true);
    mnuZalozka1->setChecked(true);
    popZalozka1->setChecked(true);

    mnuRents = new QMenu(QStringLiteral("Vypůjčky"), this);
    mnuRents->setObjectName(QStringLiteral("mnuRents"));
    PopupMenuRents = new QMenu(this);
    PopupMenuRents->setObjectName(QStringLiteral("PopupMenuRents"));
    // Both menus hold the same action objects, so a text or an enabled state set once shows in
    // both. Only the tab actions exist twice, to keep their own check marks.
    for (QMenu *m : {mnuRents, PopupMenuRents}) {
        m->addAction(mnuRentsNew);
        m->addAction(mnuRentsEdit);
        m->addAction(mnuRentsShow);
        m->addAction(mnuRentsDel);
        m->addSeparator();
        m->addAction(mnuRentsFaktur);
        m->addAction(mnuRentsTisk);
        m->addSeparator();
    }
    mnuZalozky = mnuRents->addMenu(QStringLiteral("Záložka"));
    mnuZalozky->setObjectName(QStringLiteral("mnuZalozky"));
    mnuZalozky->addActions({mnuZalozka1, mnuZalozka2, mnuZalozka3});
    mnuRents->addAction(Export1);
    popZalozky = PopupMenuRents->addMenu(QStringLiteral("Záložka"));
    popZalozky->setObjectName(QStringLiteral("popZalozky"));
    popZalozky->addActions({popZalozka1, popZalozka2, popZalozka3});

    connect(mnuRentsNew, &QAction::triggered, this, &Tfrm_vypujcky::mnuRentsNewClick);
    connect(mnuRentsEdit, &QAction::triggered, this, &Tfrm_vypujcky::mnuRentsEditClick);
    connect(mnuRentsShow, &QAction::triggered, this, &Tfrm_vypujcky::mnuRentsShowClick);
    connect(mnuRentsDel, &QAction::triggered, this, &Tfrm_vypujcky::mnuRentsDelClick);
    connect(mnuRentsFaktur, &QAction::triggered, this, &Tfrm_vypujcky::mnuRentsFakturClick);
    connect(mnuRentsTisk, &QAction::triggered, this, &Tfrm_vypujcky::mnuRentsTiskClick);
    connect(Export1, &QAction::triggered, this, &Tfrm_vypujcky::Export1Click);
    const QList<QPair<QAction *, int>> tabs{{mnuZalozka1, 0}, {mnuZalozka2, 1}, {mnuZalozka3, 2},
                                            {popZalozka1, 0}, {popZalozka2, 1}, {popZalozka3, 2}};
    // Both menus lead to selectTab with the tab's index, so the second entry of either one passes
    // 1.
    for (const auto &[a, index] : tabs)
        connect(a, &QAction::triggered, this, [this, index = index] { selectTab(index); });
}

// ------------------------------------------------------------- language step

void Tfrm_vypujcky::Jazyk()
{
    setWindowTitle(fr("Caption"));
    mnuRents->setTitle(fr("mnuMain"));
    mnuRentsNew->setText(fr("mnuAdd"));
    mnuRentsEdit->setText(fr("mnuEdit"));
    mnuRentsShow->setText(fr("mnuShow"));
    mnuRentsDel->setText(fr("mnuDel"));
    mnuRentsFaktur->setText(fr("mnuVystavFakt"));
    mnuRentsTisk->setText(fr("mnuTisk"));
    Export1->setText(fr("Export1"));
    mnuZalozky->setTitle(fr("mnuBookmark"));
    popZalozky->setTitle(fr("mnuBookmark"));
    const char *tabKeys[3] = {"mnuBookmark1", "mnuBookmark2", "mnuBookmark3"};
    for (int i = 0; i < 3; ++i)
        pageVypujcky->setTabText(i, fr(tabKeys[i]));
    mnuZalozka1->setText(fr("mnuBookmark1"));
    mnuZalozka2->setText(fr("mnuBookmark2"));
    mnuZalozka3->setText(fr("mnuBookmark3"));
    popZalozka1->setText(fr("mnuBookmark1"));
    popZalozka2->setText(fr("mnuBookmark2"));
    popZalozka3->setText(fr("mnuBookmark3"));
    // The column titles are given the currency as well, so they have to be applied again when it
    // changes, not only when the language does.
    for (ListGrid *g : {gridRentsLend, gridRentsReturn})
        g->applyTitles(QStringLiteral("RentsColumn"), Settings.Currency);
    statisticsHeadings();
}

// ---------------------------------------------------------------- the views

RentFilter Tfrm_vypujcky::currentFilter() const
{
    // Until setFilterPanel has been called the lists are built with a default filter.
    return m_panel ? m_panel->filter() : RentFilter();
}

// Brings one list in line with the filter and the sort at the lowest cost. The order matters:
// statement and parameters first, as they decide whether the rows must be fetched, then the row
// filters and the sort, which have to be in place before rearrange or open uses them.
void Tfrm_vypujcky::viewOne(RentalQuery *query, int state, const ListSort &sort, const RentFilter &filter)
{
    const SqlText s = RentsListSql(filter, state);
    // A new statement or new parameters fetch the rows again; a new sort, goods
    // search or evidence number only orders and filters the rows the list holds.
    query->setSQL(s.sql);
    // The comparison must come before setParams, which would make both sides equal. Closing the
    // query here is what makes the isOpen test below choose a new fetch.
    if (query->params() != s.params)
        query->close();
    query->setParams(s.params);
    query->setRowFilter(GoodsRowFilter(m_goodsSearch));
    query->setNumberFilter(QStringLiteral("EVID_CISLO"), EvidenceSearch(filter.evidence));
    // A blank sort field falls back to the evidence number but keeps the direction, so an empty
    // field with descending set lists the highest numbers first.
    const QString field = sort.field.trimmed().isEmpty() ? QStringLiteral("EVID_CISLO") : sort.field.trimmed();
    query->setSortField(field, sort.descending);
    // Still open here means that the rows held are the right ones and only their order or
    // selection may differ.
    if (query->isOpen())
        query->rearrange();
    else
        query->open();
}

// Does nothing without a connection or a data module, leaving the lists as they are. A title click
// passes 1 or 2 to rebuild only its own list, while a changed filter passes 0 for both.
void Tfrm_vypujcky::ViewRents(int which)
{
    if (!Settings.Db.Connected || !DataModule_vypujcka)
        return;
    TDataModule_vypujcka &dm = *DataModule_vypujcka;
    const RentFilter filter = currentFilter();
    // Both lists share one goods search, so its matches are found once; it is
    // kept while its text stays, so a reload after a commit refreshes it for both.
    if (!m_goodsSearch || m_goodsSearch->key() != SearchKey(filter.goods))
        m_goodsSearch = std::make_shared<GoodsSearch>(filter.goods, dm.lookups);
    // Declared after the early return, so the busy cursor appears only when there is work, and it
    // lasts until the function is left.
    BusyCursor busy;
    if (which == 0 || which == 1)
        viewOne(dm.IBQVypujckyP, RentLent, SortLend, filter);
    if (which == 0 || which == 2)
        viewOne(dm.IBQVypujckyV, RentReturned, SortReturn, filter);
}

void Tfrm_vypujcky::ZobrazVybraneSloupce()
{
    gridRentsLend->applyColumnSettings(Settings.RentsColumn);
    gridRentsReturn->applyColumnSettings(Settings.RentsColumn);
}

void Tfrm_vypujcky::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The column choices are applied on every show, so changes made in the settings while the list
    // was hidden take effect.
    ZobrazVybraneSloupce();
}

void Tfrm_vypujcky::syncWidth(ListGrid *to, int column, int width)
{
    // The width is stored before the early return below, so it is kept even when the other grid
    // already has it. The range test guards the fixed-size array against a column index outside
    // it.
    if (column >= 0 && column < MaxListColumns)
        Settings.RentsColumn.Height[size_t(column)] = QString::number(width);
    // Setting the width of the other grid can raise its own signal, which leads back here with the
    // grids swapped. Say column 3 is dragged to 120 in the lent grid: the returned grid is set to
    // 120, and a call coming back from it stops at m_syncing.
    if (m_syncing || to->columnWidth(column) == width)
        return;
    m_syncing = true;
    to->setColumnWidth(column, width);
    m_syncing = false;
}

void Tfrm_vypujcky::gridRentsLendTitleClick(const QString &field)
{
    // titleClick needs the column marked before the click, so markSorted must come last, after the
    // list has been rebuilt. Marking first would make each clicked column look as if it had been
    // the sorted one already.
    SortLend.titleClick(field, gridRentsLend->markedField());
    ViewRents(1);
    gridRentsLend->markSorted(field, SortLend.descending);
}

void Tfrm_vypujcky::gridRentsReturnTitleClick(const QString &field)
{
    SortReturn.titleClick(field, gridRentsReturn->markedField());
    ViewRents(2);
    gridRentsReturn->markSorted(field, SortReturn.descending);
}

void Tfrm_vypujcky::selectTab(int index)
{
    pageVypujcky->setCurrentIndex(index);
    // QTabWidget emits currentChanged only when the index really changes. The direct call brings
    // the check marks of both menus into line in the other case too, and repeating it does no
    // harm.
    pageVypujckyChange(index);
}

void Tfrm_vypujcky::pageVypujckyChange(int index)
{
    const QList<QAction *> mnu{mnuZalozka1, mnuZalozka2, mnuZalozka3};
    const QList<QAction *> pop{popZalozka1, popZalozka2, popZalozka3};
    // setChecked emits toggled but not triggered, so setting the marks does not run selectTab
    // again.
    if (index >= 0 && index < 3) {
        mnu[index]->setChecked(true);
        pop[index]->setChecked(true);
    }
}

// ---------------------------------------------------------------- commands

ListGrid *Tfrm_vypujcky::currentGrid() const
{
    // The statistics tab has no list of its own, so it falls to the lent grid here. Commands that
    // must not act from that tab test for index 2 themselves.
    return pageVypujcky->currentIndex() == 1 ? gridRentsReturn : gridRentsLend;
}

int Tfrm_vypujcky::currentId(ListGrid *grid) const
{
    Query *q = grid ? grid->query() : nullptr;
    // A missing query, a closed one, an empty list and a list without a current row all give 0,
    // which callers treat as no rental selected.
    if (!q || !q->isOpen() || q->recordCount() == 0 || q->currentRow() < 0)
        return 0;
    return int(q->current(kId).toLongLong());
}

void Tfrm_vypujcky::mnuRentsNewClick()
{
    if (!PassLoginGuard())
        return;
    // ID 0 goes with the mode for a new rental, as there is no record to load yet.
    if (Open().rentalEditor)
        Open().rentalEditor(QStringLiteral("VYPUJC"), 0);
    Zobraz();
}

void Tfrm_vypujcky::mnuRentsEditClick()
{
    if (!PassLoginGuard())
        return;
    const int tab = pageVypujcky->currentIndex();
    if (tab == 2)
        return;
    ListGrid *grid = tab == 0 ? gridRentsLend : gridRentsReturn;
    const int id = currentId(grid);
    if (!grid->hasRows() || id == 0)
        return;
    // The tab decides the mode: the same command opens a rental from tab 0 as one still out and a
    // rental from tab 1 as a returned one.
    if (Open().rentalEditor)
        Open().rentalEditor(tab == 0 ? QStringLiteral("EDIT_VYPUJC") : QStringLiteral("EDIT_VRAC"), id);
    Zobraz();
}

void Tfrm_vypujcky::mnuRentsShowClick()
{
    const int tab = pageVypujcky->currentIndex();
    if (tab == 2)
        return;
    ListGrid *grid = tab == 0 ? gridRentsLend : gridRentsReturn;
    if (!grid->hasRows())
        return;
    if (Open().rentalEditor)
        Open().rentalEditor(tab == 0 ? QStringLiteral("SHOW_VYPUJC") : QStringLiteral("SHOW_VRAC"), currentId(grid));
}

void Tfrm_vypujcky::mnuRentsDelClick()
{
    if (!PassLoginGuard() || !DataModule_vypujcka)
        return;
    const int tab = pageVypujcky->currentIndex();
    if (tab == 2)
        return;
    ListGrid *grid = tab == 0 ? gridRentsLend : gridRentsReturn;
    const int id = currentId(grid);
    // The question comes last in the condition, so it is asked only when there is a rental to
    // delete.
    if (grid->hasRows() && id != 0 && AskYesNo(fr("STR_DEL_VYP1"), fr("STR_DEL_VYP2"))) {
        TDataModule_vypujcka &dm = *DataModule_vypujcka;
        // The customer and goods parts of the delete use the executors of their own modules when
        // those exist, otherwise the one of the rentals module.
        SqlExecutor *customers = DataModule_zakaznik ? &DataModule_zakaznik->IBSQL1 : &dm.IBSQL1;
        SqlExecutor *goods = DataModule_zbozi ? &DataModule_zbozi->IBSQL1 : &dm.IBSQL1;
        bool done = false;
        try {
            // All three executors work inside one RunWrite, so the changes to customer, goods and
            // rental belong to a single write. Its result stays false unless it reports success,
            // and then nothing is refreshed.
            done = RunWrite(dm.main(), [&] { DeleteRental(*customers, *goods, dm.IBSQL1, id); });
        } catch (const std::exception &e) {
            // Nothing of the delete was committed; the list stays as it was.
            ShowError(fr("STR_DEL_FAILED") + QStringLiteral("\n\n") + QString::fromUtf8(e.what()));
            ViewRents(0);
            return;
        }
        if (done) {
            ViewRents(0);
            // With EventRefresh off the other windows are refreshed from here.
            if (!Settings.Db.EventRefresh && Host())
                Host()->RefreshAll();
        }
    }
    // The returned rentals count in the statistics.
    if (tab == 1)
        Zobraz();
}

void Tfrm_vypujcky::mnuRentsFakturClick()
{
    if (!PassLoginGuard())
        return;
    ListGrid *grid = currentGrid();
    Query *q = grid->query();
    const int id = currentId(grid);
    if (id < 1 || !q) {
        ShowInfo(fr("STR_NOSELECT_RENT"));
        return;
    }
    // A rental that already carries an invoice number gets no second invoice. A number made of
    // blanks counts as none.
    if (!q->current(QStringLiteral("CIS_FAKT")).toString().trimmed().isEmpty()) {
        ShowInfo(fr("STR_FAKTUREXIST"));
        return;
    }
    const int row = q->currentRow();
    // An ID_ZAK of 1 or more means a customer from the database, whose columns have plain names.
    // Otherwise the customer was typed into the rental itself and is read from the ZAK_ columns,
    // with 0 as the recipient's ID.
    const bool stored = q->asInt(row, QStringLiteral("ID_ZAK")) >= 1;
    auto text = [&](const char *field) { return q->asString(row, QLatin1String(field)); };
    InvoicePrefill p;
    if (stored) {
        p.recipient = {text("JMENO"), text("FIRMA"), text("ICO"), text("DIC"), text("FA_ULICE"), text("FA_CISLO"),
                       text("FA_MESTO"), text("FA_PSC"), int(q->asInt(row, QStringLiteral("ID_ZAK")))};
        p.fromDatabase = true;
    } else {
        p.recipient = {text("ZAK_JMENO"), text("ZAK_FIRMA"), text("ZAK_ICO"), text("ZAK_DIC"), text("ZAK_FULICE"),
                       text("ZAK_FCISLO"), text("ZAK_FMESTO"), text("ZAK_FPSC"), 0};
        p.fromDatabase = false;
    }
    p.price = q->asDouble(row, QStringLiteral("CENA_CELK"));
    p.discount = q->asDouble(row, QStringLiteral("SLEVA"));
    p.rentalId = id;
    // The text is built from a translated format, so its wording follows the language while the
    // period comes from the rental.
    p.text = InvoiceTextForRental(Tr(QStringLiteral("frmCreateInvoice"), QStringLiteral("STR_TEXT")),
                                  q->asDateTime(row, QStringLiteral("PUJC_OD")),
                                  q->asDateTime(row, QStringLiteral("PUJC_DO")));
    if (Open().invoiceEditor)
        Open().invoiceEditor(QStringLiteral("INSERT_FROM_RENT"), p, 0);
}

void Tfrm_vypujcky::mnuRentsTiskClick()
{
    const int tab = pageVypujcky->currentIndex();
    int rentId = 0, rentNumber = 0;
    if (tab != 2) {
        ListGrid *grid = tab == 0 ? gridRentsLend : gridRentsReturn;
        rentId = currentId(grid);
        if (rentId != 0)
            rentNumber = int(grid->query()->current(QStringLiteral("EVID_CISLO")).toLongLong());
    }
    // On the statistics tab the ID has stayed 0, so the user gets the same message as with an
    // empty list.
    if (rentId <= 0) {
        ShowInfo(fr("STR_NOSELECT_RENT"));
        return;
    }
    if (Open().printContract)
        Open().printContract(rentId, rentNumber);
}

void Tfrm_vypujcky::Export1Click()
{
    ExportTexts texts;
    texts.overwriteQuestion = fr("STR_EXPORT_OVERWRITE");
    texts.overwriteTitle = fr("STR_EXPORT_CAPT");
    texts.failed = fr("STR_EXPORT_FAILED");
    // The title joins the window's title and the tab's caption, for example "Vypůjčky - Právě
    // půjčené" with the texts set in the constructor.
    ExportGrid(this, *currentGrid(), windowTitle() + QStringLiteral(" - ") + pageVypujcky->tabText(pageVypujcky->currentIndex()),
               texts);
}

// Always passes four values in a fixed order, start date, start time, end date, end time, since
// the format refers to them by position. An invalid date gives two empty strings instead of
// shifting the rest. Hours have no leading zero, so five past nine becomes 9:05:00.
QString InvoiceTextForRental(const QString &format, const QDateTime &from, const QDateTime &to)
{
    auto date = [](const QDateTime &d) { return d.isValid() ? FormatDate(d.date()) : QString(); };
    auto time = [](const QDateTime &d) { return d.isValid() ? d.time().toString(QStringLiteral("H:mm:ss")) : QString(); };
    return FormatText(format, {date(from), time(from), date(to), time(to)});
}
