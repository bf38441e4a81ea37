/*
 * Runs the customers window: a grid page, a page with two rankings, a status bar and the commands
 * on the selected customer. ViewCustomers is the centre: it takes the panel's filter and the sort
 * order and sets the statements of the queries in DataModule_zakaznik. The queries' opened and
 * closed signals then lead to showCount, showCharts and DataSource1DataChange, which refill the
 * display. The commands work on the grid's current row and pass on to the editor, DeleteCustomer
 * or the URL opener. Menus and widgets must exist before Jazyk runs, because it writes to them.
 */
#include "customers/frm_customers.h"

#include "base/dialogs.h"
#include "lists/gridexport.h"
#include "base/settings.h"
#include "base/shared.h"
#include "base/mainhost.h"
#include "lists/barcharts.h"
#include "customers/frm_zakaznik.h"
#include "customers/panel_zakaznici.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"

#include <QAction>
#include <QActionGroup>
#include <QChartView>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by a window constructed while it is null and cleared by that same window's destructor, so
// users must test it for null.
Tfrm_customers *frm_customers = nullptr;

namespace {

const QString kSection = QStringLiteral("frmCustomers");

QString fc(const char *key)
{
    return Tr(kSection, QLatin1String(key));
}

// The customer's fields copied into each of his rentals when he is deleted,
// with the width of the rental's column (a longer value is cut to fit).
struct CopiedField {
    const char *rentColumn;
    const char *customerColumn;
    int width;
};
// The order of the entries is shared by the SELECT, the SET list and the parameters in
// DeleteCustomer, which are all built from this table.
constexpr CopiedField kCopied[] = {
    {"ZAK_JMENO", "JMENO", 64},      {"ZAK_FIRMA", "FIRMA", 64},     {"ZAK_ICO", "ICO", 32},
    {"ZAK_DIC", "DIC", 32},          {"ZAK_CISLOOP", "CISLO_OP", 32}, {"ZAK_VYSTAVOP", "VYDANO_OP", 64},
    {"ZAK_RODNEC", "RODNE_CIS", 16}, {"ZAK_FULICE", "FA_ULICE", 64}, {"ZAK_FCISLO", "FA_CISLO", 16},
    {"ZAK_FMESTO", "FA_MESTO", 64},  {"ZAK_FPSC", "FA_PSC", 16},     {"ZAK_TEL", "TEL1", 32},
};

bool formsReady()
{
    return FormsReady();
}

} // namespace

// Keeps the rentals when their customer goes: his data is read, written into his rentals, which
// are detached with ID_ZAK=0, and then his row is deleted. The order matters, since the copy needs
// the row and the UPDATE finds the rentals by the very ID it clears. The statements belong in one
// write unit; mnuCustomersDelClick runs them through RunWrite.
void DeleteCustomer(SqlExecutor &sql, int customerId)
{
    QStringList customerCols, sets;
    for (const CopiedField &f : kCopied) {
        customerCols << QLatin1String(f.customerColumn);
        sets << QLatin1String(f.rentColumn) + QStringLiteral("=?");
    }
    const db::RowSet row = sql.select(
        QStringLiteral("SELECT %1 FROM CUSTOMERS WHERE ID=?").arg(customerCols.join(u',')), {customerId});
    if (row.rowCount() > 0) {
        QVariantList params;
        // NULL stays NULL instead of becoming an empty text. A name of 70 characters is cut to its
        // first 64, the width given for ZAK_JMENO.
        for (int i = 0; i < int(std::size(kCopied)); ++i)
            params << (row.isNull(0, i) ? QVariant() : QVariant(row.toString(0, i).left(kCopied[i].width)));
        // Last, because the question mark of the WHERE follows the twelve of the SET list.
        params << customerId;
        sql.exec(QStringLiteral("UPDATE RENT SET %1, ID_ZAK=0 WHERE ID_ZAK=?").arg(sets.join(u',')), params);
    }
    sql.exec(QStringLiteral("DELETE FROM CUSTOMERS WHERE ID=?"), {customerId});
}

// Returned by reference, so a caller can assign another function, which the e-mail and web
// commands of all these windows then use. It must return false when nothing could open the URL, as
// that brings up the message.
std::function<bool(const QUrl &)> &Tfrm_customers::UrlOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

Tfrm_customers::Tfrm_customers(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_customers"));
    setWindowTitle(QStringLiteral("Zákazníci"));

    pageZakaznici = new QTabWidget(this);
    pageZakaznici->setObjectName(QStringLiteral("pageZakaznici"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));

    gridCustomers = new ListGrid(TabSheet1);
    gridCustomers->setObjectName(QStringLiteral("gridCustomers"));
    gridCustomers->setColumns(DataModule_zakaznik ? DataModule_zakaznik->IBCustomers : nullptr, CustomersColumns());
    gridCustomers->columnsModel()->setRowColorFields({QStringLiteral("BARVA")});
    auto *l1 = new QVBoxLayout(TabSheet1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(gridCustomers);

    checkFiltrGraf = new QCheckBox(
        QStringLiteral("Zobrazovat grafy pro všechny zákzníky (bez ohledu na nastavený filtr)"), TabSheet2);
    checkFiltrGraf->setObjectName(QStringLiteral("checkFiltrGraf"));
    DBChart2 = NewChartView(TabSheet2, QStringLiteral("DBChart2"));
    DBChart1 = NewChartView(TabSheet2, QStringLiteral("DBChart1"));
    // Side by side: each ranking gets the page's full height for its ten names.
    auto *l2 = new QVBoxLayout(TabSheet2);
    l2->addWidget(checkFiltrGraf);
    auto *charts = new QHBoxLayout;
    charts->addWidget(DBChart2, 1);
    charts->addWidget(DBChart1, 1);
    l2->addLayout(charts, 1);

    pageZakaznici->addTab(TabSheet1, QStringLiteral("Seznam zákazníků"));
    pageZakaznici->addTab(TabSheet2, QStringLiteral("Přehledy zákazníků"));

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
    layout->addWidget(pageZakaznici, 1);
    layout->addWidget(StatusBar1);

    // Comes before the tab signal is connected and before Jazyk runs: pageZakazniciChange and
    // Jazyk use the actions created here without testing them.
    buildMenus();

    connect(gridCustomers, &ListGrid::titleClicked, this, &Tfrm_customers::gridCustomersTitleClick);
    connect(gridCustomers, &ListGrid::columnWidthChanged, this, [](int column, int width) {
        // The settings keep the widths the user gives the columns.
        if (column >= 0 && column < MaxListColumns)
            Settings.CustomersColumn.Height[size_t(column)] = QString::number(width);
    });
    connect(pageZakaznici, &QTabWidget::currentChanged, this, &Tfrm_customers::pageZakazniciChange);
    connect(checkFiltrGraf, &QCheckBox::clicked, this, &Tfrm_customers::ViewCustomers);
    if (DataModule_zakaznik) {
        Query *q = DataModule_zakaznik->IBCustomers;
        connect(q, &Query::currentRowChanged, this, &Tfrm_customers::DataSource1DataChange);
        // A reload after a commit keeps the selected customer selected.
        connect(q, &Query::currentRowChanged, this, [this, q](int row) {
            // A row of -1 is ignored, so the last selected ID survives while the query has no
            // current row.
            if (row >= 0)
                m_selectedId = q->value(row, QStringLiteral("ID"));
        });
        // Connected ahead of the status bar's handler for the same signal. Qt calls slots in the
        // order of connection, so the customer is located first and the record number shown is
        // that of the restored row.
        connect(q, &Query::opened, this, [this, q] {
            if (m_selectedId.isValid())
                q->locate(QStringLiteral("ID"), m_selectedId);
        });
        connect(q, &Query::opened, this, &Tfrm_customers::DataSource1DataChange);
        connect(q, &Query::closed, this, &Tfrm_customers::DataSource1DataChange);
        connect(DataModule_zakaznik->IBCustomersAll, &Query::opened, this, &Tfrm_customers::showCount);
        connect(DataModule_zakaznik->IBQCustomersGraf1, &Query::opened, this, &Tfrm_customers::showCharts);
        connect(DataModule_zakaznik->IBQCustomersGraf2, &Query::opened, this, &Tfrm_customers::showCharts);
    }
    resize(760, 460);

    if (!frm_customers)
        frm_customers = this;
    RegisterLocalizable(this);
    // Replaces the built-in texts above by those of the language in use and brings the status bar
    // and charts to their first state.
    Jazyk();
}

Tfrm_customers::~Tfrm_customers()
{
    UnregisterLocalizable(this);
    if (frm_customers == this)
        frm_customers = nullptr;
}

void Tfrm_customers::buildMenus()
{
    auto action = [this](const char *name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Only while the list has the focus: the other lists use the same keys.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // With this context Qt looks at the widgets the action was added to; adding it to the
            // window makes the key work while the grid or another child has the focus.
            addAction(a);
        }
        return a;
    };
    mnuCustomersNew = action("mnuCustomersNew", QStringLiteral("Přidat nového"), QKeySequence(Qt::Key_Insert));
    mnuCustomersEdit = action("mnuCustomersEdit", QStringLiteral("Upravit"));
    mnuCustomersShow = action("mnuCustomersShow", QStringLiteral("Zobrazit"));
    mnuCustomersDel = action("mnuCustomersDel", QStringLiteral("Smazat"), QKeySequence(Qt::Key_Delete));
    mnuCustomersEmail = action("mnuCustomersEmail", QStringLiteral("Poslat e-mail"), QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuCustomersWeb = action("mnuCustomersWeb", QStringLiteral("Navštívit www stránky"), QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuZalozka1 = action("mnuZalozka1", QStringLiteral("Seznam zákazníků"));
    mnuZalozka2 = action("mnuZalozka2", QStringLiteral("Přehledy zákazníků"));
    popZalozka1 = action("popZalozka1", QStringLiteral("Seznam zákazníků"));
    popZalozka2 = action("popZalozka2", QStringLiteral("Přehledy zákazníků"));
    Export1 = action("Export1", QStringLiteral("Export"));
    // An exclusive group allows one ticked action. The two menus need a group each, as both must
    // show the tick for the same page at once.
    m_tabGroup = new QActionGroup(this);
    m_popTabGroup = new QActionGroup(this);
    for (QAction *a : {mnuZalozka1, mnuZalozka2})
        m_tabGroup->addAction(a)->setCheckable(true);
    for (QAction *a : {popZalozka1, popZalozka2})
        m_popTabGroup->addAction(a)->setCheckable(true);
    mnuZalozka1->setChecked(true);
    popZalozka1->setChecked(true);

    mnuCustomers = new QMenu(QStringLiteral("Zákazníci"), this);
    mnuCustomers->setObjectName(QStringLiteral("mnuCustomers"));
    mnuCustomers->addAction(mnuCustomersNew);
    mnuCustomers->addAction(mnuCustomersEdit);
    mnuCustomers->addAction(mnuCustomersShow);
    mnuCustomers->addAction(mnuCustomersDel);
    mnuCustomers->addSeparator();
    mnuCustomers->addAction(mnuCustomersEmail);
    mnuCustomers->addAction(mnuCustomersWeb);
    mnuCustomers->addSeparator();
    mnuZalozky = mnuCustomers->addMenu(QStringLiteral("Záložka"));
    mnuZalozky->setObjectName(QStringLiteral("mnuZalozky"));
    mnuZalozky->addAction(mnuZalozka1);
    mnuZalozky->addAction(mnuZalozka2);
    mnuCustomers->addAction(Export1);

    // Shares the command actions with the main menu, so their texts are set once in Jazyk; only
    // the two page items are separate actions.
    PopupMenuCustomers = new QMenu(this);
    PopupMenuCustomers->setObjectName(QStringLiteral("PopupMenuCustomers"));
    PopupMenuCustomers->addAction(mnuCustomersNew);
    PopupMenuCustomers->addAction(mnuCustomersEdit);
    PopupMenuCustomers->addAction(mnuCustomersShow);
    PopupMenuCustomers->addAction(mnuCustomersDel);
    PopupMenuCustomers->addSeparator();
    PopupMenuCustomers->addAction(mnuCustomersEmail);
    PopupMenuCustomers->addAction(mnuCustomersWeb);
    PopupMenuCustomers->addSeparator();
    PopupMenuCustomers->addAction(popZalozka1);
    PopupMenuCustomers->addAction(popZalozka2);

    connect(mnuCustomersNew, &QAction::triggered, this, &Tfrm_customers::mnuCustomersNewClick);
    connect(mnuCustomersEdit, &QAction::triggered, this, &Tfrm_customers::mnuCustomersEditClick);
    connect(mnuCustomersShow, &QAction::triggered, this, &Tfrm_customers::mnuCustomersShowClick);
    connect(mnuCustomersDel, &QAction::triggered, this, &Tfrm_customers::mnuCustomersDelClick);
    connect(mnuCustomersEmail, &QAction::triggered, this, &Tfrm_customers::mnuCustomersEmailClick);
    connect(mnuCustomersWeb, &QAction::triggered, this, &Tfrm_customers::mnuCustomersWebClick);
    connect(Export1, &QAction::triggered, this, &Tfrm_customers::Export1Click);
    // The page items just switch the tab. The change signal then runs pageZakazniciChange, which
    // opens the charts if needed and moves the ticks in both menus.
    connect(mnuZalozka1, &QAction::triggered, this, [this] { pageZakaznici->setCurrentIndex(0); });
    connect(mnuZalozka2, &QAction::triggered, this, [this] { pageZakaznici->setCurrentIndex(1); });
    connect(popZalozka1, &QAction::triggered, this, [this] { pageZakaznici->setCurrentIndex(0); });
    connect(popZalozka2, &QAction::triggered, this, [this] { pageZakaznici->setCurrentIndex(1); });
}

// ------------------------------------------------------------- language step

void Tfrm_customers::Jazyk()
{
    setWindowTitle(fc("Caption"));
    mnuCustomers->setTitle(fc("mnuMain"));
    mnuCustomersNew->setText(fc("mnuAdd"));
    mnuCustomersEdit->setText(fc("mnuEdit"));
    mnuCustomersShow->setText(fc("mnuShow"));
    mnuCustomersDel->setText(fc("mnuDel"));
    mnuCustomersEmail->setText(fc("mnuEmail"));
    mnuCustomersWeb->setText(fc("mnuWeb"));
    mnuZalozky->setTitle(fc("mnuBookmark"));
    Export1->setText(fc("Export1"));
    for (QAction *a : {mnuZalozka1, popZalozka1})
        a->setText(fc("mnuBookmark1"));
    for (QAction *a : {mnuZalozka2, popZalozka2})
        a->setText(fc("mnuBookmark2"));
    pageZakaznici->setTabText(0, fc("mnuBookmark1"));
    pageZakaznici->setTabText(1, fc("mnuBookmark2"));
    checkFiltrGraf->setText(fc("GrafNoFiltr"));
    gridCustomers->applyTitles(QStringLiteral("CustomersColumn"), Settings.Currency);
    // The status bar and the charts contain translated words too, so they are rebuilt here rather
    // than left until the next reload.
    showCount();
    DataSource1DataChange();
    showCharts();
}

// ---------------------------------------------------------------- the views

CustomerFilter Tfrm_customers::currentFilter() const
{
    // Without a panel the defaults hold: all types, no search text, and only customers with a
    // rental out.
    return m_panel ? m_panel->filter() : CustomerFilter();
}

// Brings list, charts and total in line with the filter and sort order. It runs on title clicks,
// on the chart check box and after a deletion, among others; without a connection it leaves
// everything as it is.
void Tfrm_customers::ViewCustomers()
{
    if (!Settings.Db.Connected || !DataModule_zakaznik)
        return;
    TDataModule_zakaznik &dm = *DataModule_zakaznik;
    const CustomerFilter filter = currentFilter();

    // The list, keeping the selected customer when the filter still lists him.
    // Open with the same statement it is current (the change journal patches
    // it): the start and every F5 find it so, and it is not fetched again.
    Query *list = dm.IBCustomers;
    const SqlText listSql = CustomersListSql(filter, Sort.field, Sort.descending);
    // Text and parameters must both agree: the text covers the sort order and the type boxes, but
    // the search key is found only in the parameters. A search changed from "a" to "b" leaves the
    // SQL the same.
    if (!list->isOpen() || list->sql() != listSql.sql || list->params() != listSql.params) {
        list->setSQL(listSql.sql);
        list->setParams(listSql.params);
        list->close();
        // Fetched on the worker thread (10 000 customers take a few hundred
        // milliseconds); the window keeps painting meanwhile.
        dm.main().OpenOnWorker({list});
    }

    // The charts: every customer, or those the filter lists. They are read when
    // their tab is shown (or by the next reload), so typing in the search field
    // costs one statement.
    const bool all = checkFiltrGraf->isChecked();
    const QList<QPair<Query *, QString>> charts{{dm.IBQCustomersGraf1, QStringLiteral("POCET_PRONAJMU")},
                                                {dm.IBQCustomersGraf2, QStringLiteral("VYDELANO")}};
    for (const auto &[q, field] : charts) {
        const SqlText s = CustomersChartSql(filter, all, field);
        q->setSQL(s.sql);
        q->setParams(s.params);
        // Closed even if the statement is unchanged, so the next opening reads the rows again.
        q->close();
    }
    if (pageZakaznici->currentWidget() == TabSheet2)
        openCharts();

    // The total ignores the filter, so its statement is not touched here. showCount also runs on
    // this query's opened signal; the direct call covers a query that was open already.
    dm.IBCustomersAll->open();
    showCount();
}

void Tfrm_customers::showCount()
{
    // " Zákazníků celkem: 12"
    if (!DataModule_zakaznik || !DataModule_zakaznik->IBCustomersAll->isOpen())
        return;
    StatusPanel0->setText(QStringLiteral(" ") + fc("STR_ZAKAZNIKU_CELKEM") + QStringLiteral(" ")
                          + QString::number(DataModule_zakaznik->IBCustomersAll->recordCount()));
}

void Tfrm_customers::showCharts()
{
    if (!DataModule_zakaznik)
        return;
    // The numbers do not run in step: DBChart2, the left chart, takes IBQCustomersGraf2 but the
    // caption Graf1Caption, and DBChart1 takes IBQCustomersGraf1 with Graf2Caption.
    ShowRanking(DBChart2, *DataModule_zakaznik->IBQCustomersGraf2, QStringLiteral("VYDELANO"), QColor(0, 127, 192),
                fc("Graf1Caption"), Settings.Currency);
    ShowRanking(DBChart1, *DataModule_zakaznik->IBQCustomersGraf1, QStringLiteral("POCET_PRONAJMU"),
                QColor(255, 128, 128), fc("Graf2Caption"),
                Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_GRAF_Y_POCET")));
}

void Tfrm_customers::DataSource1DataChange()
{
    if (!formsReady())
        return;
    if (!Settings.Db.Connected) {
        StatusPanel1->clear();
        return;
    }
    Query *q = DataModule_zakaznik ? DataModule_zakaznik->IBCustomers : nullptr;
    const int count = q && q->isOpen() ? q->recordCount() : 0;
    // currentRow counts from 0, the user from 1: the first of 12 rows shows 1, an empty or closed
    // list 0.
    const int current = count > 0 ? q->currentRow() + 1 : 0;
    // From the language in use now (the shared texts may not have been reloaded yet).
    QString format = Tr(QStringLiteral("frmMain"), QStringLiteral("STR_RECORD_NUM_OF"));
    if (format.isEmpty())
        format = LangStr().STR_RECORD_NUM_OF;
    // FormatText fills by position, so the language text must name the current record first and
    // the count second.
    StatusPanel1->setText(FormatText(format, {QString::number(current), QString::number(count)}));
}

void Tfrm_customers::ZobrazVybraneSloupce()
{
    gridCustomers->applyColumnSettings(Settings.CustomersColumn);
}

void Tfrm_customers::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ZobrazVybraneSloupce();
}

void Tfrm_customers::gridCustomersTitleClick(const QString &field)
{
    // Sort changes first because ViewCustomers builds the ORDER BY from it; the mark comes last
    // and shows the direction just chosen.
    Sort.titleClick(field, gridCustomers->markedField());
    ViewCustomers();
    gridCustomers->markSorted(field, Sort.descending);
}

void Tfrm_customers::openCharts()
{
    if (!Settings.Db.Connected || !DataModule_zakaznik)
        return;
    DataModule_zakaznik->IBQCustomersGraf1->open();
    DataModule_zakaznik->IBQCustomersGraf2->open();
}

// Page 1 is the charts page, whose queries ViewCustomers leaves closed while it is hidden; showing
// it opens them. The ticks follow any way of changing the page, not just the menus.
void Tfrm_customers::pageZakazniciChange(int index)
{
    if (index == 1)
        openCharts();
    (index == 1 ? mnuZalozka2 : mnuZalozka1)->setChecked(true);
    (index == 1 ? popZalozka2 : popZalozka1)->setChecked(true);
}

// ---------------------------------------------------------------- commands

bool Tfrm_customers::hasRows() const
{
    // Commands test this before they read the current row, since a filled list can still have no
    // row selected.
    return gridCustomers->hasRows() && gridCustomers->query()->currentRow() >= 0;
}

// Mode is set before the editor is shown, so that it is in place when the dialog starts. Without
// an editor the command does nothing.
void Tfrm_customers::openEditor(const QString &mode)
{
    if (!m_editor)
        return;
    m_editor->Mode = mode;
    ShowModal(m_editor);
}

void Tfrm_customers::mnuCustomersNewClick()
{
    if (!PassLoginGuard())
        return;
    openEditor(QStringLiteral("INSERT"));
}

void Tfrm_customers::mnuCustomersEditClick()
{
    if (!PassLoginGuard() || !hasRows())
        return;
    if (m_editor)
        m_editor->RecordId = int(gridCustomers->query()->current(QStringLiteral("ID")).toLongLong());
    openEditor(QStringLiteral("EDIT"));
}

void Tfrm_customers::mnuCustomersShowClick()
{
    if (!hasRows())
        return;
    openEditor(QStringLiteral("SHOW"));
}

void Tfrm_customers::mnuCustomersDelClick()
{
    if (!PassLoginGuard() || !hasRows() || !DataModule_zakaznik)
        return;
    Query *q = gridCustomers->query();
    // Read before the questions: the list may reload while a dialog is open, and the customer
    // deleted must be the one asked about.
    const int id = int(q->current(QStringLiteral("ID")).toLongLong());
    // A rental still out brings a notice but does not stop the deletion; the question below
    // decides.
    if (q->current(QStringLiteral("AKT_PUJC")).toLongLong() > 0)
        ShowInfo(fc("STR_WARNINGDEL"));
    if (!AskYesNo(fc("STR_DEL_ZAK1"), fc("STR_DEL_ZAK2")))
        return;
    TDataModule_zakaznik &dm = *DataModule_zakaznik;
    if (!RunWrite(dm.main(), [&] { DeleteCustomer(dm.IBSQL1, id); }))
        return;
    // The list's statement has not changed, so an open list is kept; the charts are closed and
    // read again when their page is shown.
    ViewCustomers();
    // With EventRefresh on, no general refresh is requested from here; with it off, the host is
    // asked to refresh everything.
    if (!Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
}

// Three outcomes have messages of their own: no address stored, an address MailtoUrl refuses, and
// a URL the opener could not hand on.
void Tfrm_customers::mnuCustomersEmailClick()
{
    if (!hasRows())
        return;
    const QString email = gridCustomers->query()->current(QStringLiteral("EMAIL")).toString().trimmed();
    if (email.isEmpty()) {
        ShowInfo(fc("STR_NOEMAIL"));
        return;
    }
    const QUrl url = MailtoUrl(email);
    if (!url.isValid()) {
        ShowInfo(FormatText(fc("STR_EMAIL_REFUSED"), {email}));
        return;
    }
    if (!UrlOpener()(url))
        ShowInfo(FormatText(fc("STR_NO_HANDLER"), {url.toString()}));
}

void Tfrm_customers::mnuCustomersWebClick()
{
    if (!hasRows())
        return;
    const QString web = gridCustomers->query()->current(QStringLiteral("WEB")).toString().trimmed();
    if (web.isEmpty()) {
        ShowInfo(fc("STR_NOWEB"));
        return;
    }
    const QUrl url = WebUrl(web);
    if (!url.isValid()) {
        ShowInfo(FormatText(fc("STR_WEB_REFUSED"), {web}));
        return;
    }
    if (!UrlOpener()(url))
        ShowInfo(FormatText(fc("STR_NO_HANDLER"), {url.toString()}));
}

// Collects the translated messages first, as ExportGrid receives them ready-made together with the
// window's current title.
void Tfrm_customers::Export1Click()
{
    ExportTexts texts;
    texts.overwriteQuestion = fc("STR_EXPORT_OVERWRITE");
    texts.overwriteTitle = fc("STR_EXPORT_CAPT");
    texts.failed = fc("STR_EXPORT_FAILED");
    ExportGrid(this, *gridCustomers, windowTitle(), texts);
}
