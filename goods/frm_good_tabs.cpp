// The goods editor's tabs about the good's use: its reservations (calendar and
// list), the rentals that included it and its rentals per month.
#include "goods/frm_good.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "lists/barcharts.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "goods/frm_rezerv.h"
#include "goods/goodscalendar.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("frmGood");
// One heading row (row 0), twelve months (rows 1 to 12) and the year's total (row 13). The table's
// fixed height and the bold last row both follow from this number.
constexpr int kStatRows = 14;
// The smallest width of each statistics column in pixels. There are three entries, so
// setStatisticsHeadings can take at most three columns.
const int kStatWidths[3] = {120, 110, 110};

QString fg(const char *key)
{
    return Tr(kSection, QLatin1String(key));
}

// Months count from 1 here, and the number itself is the key of the text, so March is looked up as
// "3".
QString monthName(int month)
{
    return Tr(QStringLiteral("Month"), QString::number(month), QString::number(month));
}

// A small coloured square of the calendar's legend.
QLabel *legendSquare(QWidget *parent, const QColor &colour)
{
    auto *l = new QLabel(parent);
    l->setFixedSize(12, 12);
    // A plain label does not paint its own background, so without this the palette colour set
    // below would not show.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, colour);
    l->setPalette(pal);
    return l;
}

QList<ListColumn> reserveColumns()
{
    // The three arrays run in parallel: entry i of each describes the same column. An empty title
    // key belongs to a hidden column. The same six fields are repeated in zobrazRezervace as the
    // permitted sort fields, so a new column has to be added there too before its title can sort.
    const char *fields[6] = {"ID", "OD_CAS", "DO_CAS", "VLASTNIK", "TEXT", "ID_ZBOZI"};
    const char *titles[6] = {"", "gridRezervS1", "gridRezervS2", "gridRezervS3", "gridRezervS4", ""};
    const int widths[6] = {40, 130, 130, 200, 260, 40};
    QList<ListColumn> cols;
    for (int i = 0; i < 6; ++i) {
        ListColumn c;
        c.field = QLatin1String(fields[i]);
        c.key = c.field;
        c.titleKey = QLatin1String(titles[i]);
        c.width = widths[i];
        // ID and ID_ZBOZI are carried in the grid without being shown.
        c.visible = i != 0 && i != 5;
        cols << c;
    }
    return cols;
}

} // namespace

// ------------------------------------------------------------- building

void Tfrm_good::buildReservationsTab()
{
    // The page holds an inner tab control with two views of the same reservations: the calendar on
    // TabSheet6 and the list with its buttons on TabSheet7. The pages are created without a parent
    // because addTab hands them to their tab control at the end.
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControlRezervace = new QTabWidget(TabSheet3);
    PageControlRezervace->setObjectName(QStringLiteral("PageControlRezervace"));

    TabSheet6 = new QWidget;
    TabSheet6->setObjectName(QStringLiteral("TabSheet6"));
    grpkalendar = new QGroupBox(TabSheet6);
    grpkalendar->setObjectName(QStringLiteral("grpkalendar"));
    kalendar = new ReservationCalendar(grpkalendar);
    lblRezervacePopis = new QLabel(QStringLiteral("rezervace"), grpkalendar);
    lblRezervacePopis->setObjectName(QStringLiteral("lblRezervacePopis"));
    lblvypujckyPopis = new QLabel(QStringLiteral("vypůjčení"), grpkalendar);
    lblvypujckyPopis->setObjectName(QStringLiteral("lblvypujckyPopis"));
    auto *legend = new QHBoxLayout;
    legend->addWidget(legendSquare(grpkalendar, ReservationBlue));
    legend->addWidget(lblRezervacePopis);
    legend->addSpacing(16);
    legend->addWidget(legendSquare(grpkalendar, RentalRed));
    legend->addWidget(lblvypujckyPopis);
    legend->addStretch(1);
    auto *kl = new QVBoxLayout(grpkalendar);
    kl->addWidget(kalendar, 1);
    kl->addLayout(legend);
    (new QVBoxLayout(TabSheet6))->addWidget(grpkalendar);

    TabSheet7 = new QWidget;
    TabSheet7->setObjectName(QStringLiteral("TabSheet7"));
    grpRezervaceSeznam = new QGroupBox(TabSheet7);
    grpRezervaceSeznam->setObjectName(QStringLiteral("grpRezervaceSeznam"));
    gridReserve = new ListGrid(grpRezervaceSeznam);
    gridReserve->setObjectName(QStringLiteral("gridReserve"));
    // The grid shows the data module's own query, so whatever zobrazRezervace runs on that query
    // appears here. Without a data module the grid gets its columns but no data.
    gridReserve->setColumns(DataModule_zbozi ? DataModule_zbozi->IBQRezervace : nullptr, reserveColumns());
    lblPocetRezerv = new QLabel(grpRezervaceSeznam);
    lblPocetRezerv->setObjectName(QStringLiteral("lblPocetRezerv"));
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, grpRezervaceSeznam);
        b->setObjectName(QLatin1String(name));
        // In a dialog, Enter can press an auto-default button. With this off, Enter pressed
        // elsewhere does not add or delete a reservation.
        b->setAutoDefault(false);
        return b;
    };
    btnAddRerezv = button("btnAddRerezv", QStringLiteral("Přidat rezervaci"));
    btnEditRezerv = button("btnEditRezerv", QStringLiteral("Editovat rezervaci"));
    btnDeleteRezerv = button("btnDeleteRezerv", QStringLiteral("Odstranit rezervaci"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblPocetRezerv);
    buttons->addStretch(1);
    buttons->addWidget(btnAddRerezv);
    buttons->addWidget(btnEditRezerv);
    buttons->addWidget(btnDeleteRezerv);
    auto *rl = new QVBoxLayout(grpRezervaceSeznam);
    rl->addWidget(gridReserve, 1);
    rl->addLayout(buttons);
    (new QVBoxLayout(TabSheet7))->addWidget(grpRezervaceSeznam);
    connect(btnAddRerezv, &QPushButton::clicked, this, &Tfrm_good::btnAddRerezvClick);
    connect(btnEditRezerv, &QPushButton::clicked, this, &Tfrm_good::btnEditRezervClick);
    connect(btnDeleteRezerv, &QPushButton::clicked, this, &Tfrm_good::btnDeleteRezervClick);
    connect(gridReserve, &ListGrid::titleClicked, this, &Tfrm_good::gridReserveTitleClick);
    // A double-click follows the state of the edit button, so disabling that button also closes
    // this second way into the editor.
    connect(gridReserve, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnEditRezerv->isEnabled())
            btnEditRezervClick();
    });

    PageControlRezervace->addTab(TabSheet6, QStringLiteral("Přehled vozidla"));
    PageControlRezervace->addTab(TabSheet7, QStringLiteral("Seznam rezervací"));
    (new QVBoxLayout(TabSheet3))->addWidget(PageControlRezervace);
    PageControl->addTab(TabSheet3, QStringLiteral("Rezervace"));
}

void Tfrm_good::buildOverviewTabs()
{
    // The first page lists the good's rentals, narrowed by the two check boxes. The second counts
    // them by month and can set another good beside this one. Both are filled later by
    // prehledVypujcek, after findRentals and nacteniZbozi have prepared the rental ids and the
    // combo boxes.
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    grpVypujcky = new QGroupBox(TabSheet4);
    grpVypujcky->setObjectName(QStringLiteral("grpVypujcky"));
    checkVypujcene = new QCheckBox(grpVypujcky);
    checkVypujcene->setObjectName(QStringLiteral("checkVypujcene"));
    checkVracene = new QCheckBox(grpVypujcky);
    checkVracene->setObjectName(QStringLiteral("checkVracene"));
    gridRentGood = new ListGrid(grpVypujcky);
    gridRentGood->setObjectName(QStringLiteral("gridRentGood"));
    gridRentGood->setColumns(DataModule_vypujcka ? DataModule_vypujcka->IBQVypujckyZbozi : nullptr, RentsColumns());
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(checkVypujcene);
    boxes->addSpacing(16);
    boxes->addWidget(checkVracene);
    boxes->addStretch(1);
    auto *rentals = new QVBoxLayout(grpVypujcky);
    rentals->addLayout(boxes);
    rentals->addWidget(gridRentGood, 1);
    (new QVBoxLayout(TabSheet4))->addWidget(grpVypujcky);
    // clicked comes only from the user, unlike toggled, so code that sets the boxes with
    // setChecked does not start a query for each of them.
    connect(checkVypujcene, &QCheckBox::clicked, this, &Tfrm_good::checkVypujceneClick);
    connect(checkVracene, &QCheckBox::clicked, this, &Tfrm_good::checkVypujceneClick);
    connect(gridRentGood, &ListGrid::titleClicked, this, &Tfrm_good::gridRentGoodTitleClick);

    TabSheet5 = new QWidget;
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    grpMesicni = new QGroupBox(TabSheet5);
    grpMesicni->setObjectName(QStringLiteral("grpMesicni"));
    lblPorovnat = new QLabel(grpMesicni);
    lblPorovnat->setObjectName(QStringLiteral("lblPorovnat"));
    comboAllGoods = new QComboBox(grpMesicni);
    comboAllGoods->setObjectName(QStringLiteral("comboAllGoods"));
    comboAllGoods->setMinimumContentsLength(28);
    comboAllGoods->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblRok = new QLabel(grpMesicni);
    lblRok->setObjectName(QStringLiteral("lblRok"));
    comboRok = new QComboBox(grpMesicni);
    comboRok->setObjectName(QStringLiteral("comboRok"));
    lblPorovnat->setBuddy(comboAllGoods);
    lblRok->setBuddy(comboRok);
    // Row 0 and column 0 serve as the headings, which is why the table's own headers are hidden
    // below.
    StringGrid = new QTableWidget(kStatRows, 2, grpMesicni);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid->setFocusPolicy(Qt::NoFocus);
    // A row is at least 18 pixels high and grows with the font: a font height of 12 gives 18, one
    // of 20 gives 24. setStatisticsHeadings reads this size back to fix the table's height.
    StringGrid->verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    DBChart1 = NewChartView(grpMesicni, QStringLiteral("DBChart1"));
    DBChart1->setMinimumHeight(200);
    auto *top = new QHBoxLayout;
    top->addWidget(lblPorovnat);
    top->addWidget(comboAllGoods);
    top->addSpacing(16);
    top->addWidget(lblRok);
    top->addWidget(comboRok);
    top->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(StringGrid, 0, Qt::AlignTop);
    body->addWidget(DBChart1, 1);
    auto *m = new QVBoxLayout(grpMesicni);
    m->addLayout(top);
    m->addLayout(body, 1);
    (new QVBoxLayout(TabSheet5))->addWidget(grpMesicni);
    // nacteniZbozi clears and refills both combo boxes, and each step can change the index.
    // m_filling keeps those changes from computing statistics from half-filled lists.
    connect(comboAllGoods, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            comboAllGoodsChange();
    });
    connect(comboRok, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            comboAllGoodsChange();
    });
    setStatisticsHeadings(2);

    // Tab positions matter: the reservation commands ask PageControl about the tab at index 3
    // before they reopen the rentals, so inserting or moving a tab changes which page they test.
    PageControl->addTab(TabSheet4, QStringLiteral("Přehled vypůjček"));
    PageControl->addTab(TabSheet5, QStringLiteral("Měsíční přehled"));
}

// ------------------------------------------------------- reservations

void Tfrm_good::zobrazRezervace()
{
    if (!DataModule_zbozi)
        return;
    // This query feeds the grid, the calendar and selectedReservationId, so all three see the rows
    // read here.
    Query *q = DataModule_zbozi->IBQRezervace;
    static const QStringList fields{QStringLiteral("ID"), QStringLiteral("OD_CAS"), QStringLiteral("DO_CAS"),
                                    QStringLiteral("VLASTNIK"), QStringLiteral("TEXT"), QStringLiteral("ID_ZBOZI")};
    // The sort field comes from the grid's own columns only.
    QString field = ReserveSort.field.trimmed().toUpper();
    // A column name in ORDER BY cannot be bound as a parameter, so it is checked against the list
    // instead. An empty or unknown field falls back to ID.
    if (!fields.contains(field))
        field = QStringLiteral("ID");
    // The parts must be appended in this order, since SQL wants COLLATE before DESC. Sorting by
    // VLASTNIK downwards gives " ORDER BY VLASTNIK COLLATE PXW_CSY DESC, ID"; the collation puts
    // accented Czech letters in their alphabetical place.
    QString order = QStringLiteral(" ORDER BY ") + field;
    if (field == QLatin1String("VLASTNIK") || field == QLatin1String("TEXT"))
        order += QStringLiteral(" COLLATE PXW_CSY");
    if (ReserveSort.descending)
        order += QStringLiteral(" DESC");
    // Rows with equal values keep a steady order by ID. The tie-break stays ascending even when
    // the main sort is descending.
    if (field != QLatin1String("ID"))
        order += QStringLiteral(", ID");
    q->setSQL(QStringLiteral("SELECT * FROM RESERVE WHERE ID_ZBOZI=?") + order);
    q->setParams({RecordId});
    q->close();
    q->open();
    // With no reservations the current row is -1, which selectedReservationId turns into 0, so
    // editing and deleting do nothing.
    q->setCurrentRow(q->recordCount() > 0 ? 0 : -1);
    lblPocetRezerv->setText(FormatText(fg("PocetRezerv"), {QString::number(q->recordCount())}));
}

void Tfrm_good::zobrazKalendar()
{
    // The calendar always opens on the current month; it re-reads the list.
    zobrazRezervace();
    kalendar->setMonth(Clock::today());
    // The rows are copied from the query that zobrazRezervace has just opened, so that call has to
    // stay first. They come in the list's sort order.
    QList<ReservationRow> rows;
    if (DataModule_zbozi) {
        Query *q = DataModule_zbozi->IBQRezervace;
        for (int r = 0; r < q->recordCount(); ++r)
            rows << ReservationRow{int(q->asInt(r, QStringLiteral("ID"))), q->asDateTime(r, QStringLiteral("OD_CAS")),
                                   q->asDateTime(r, QStringLiteral("DO_CAS")), q->asString(r, QStringLiteral("VLASTNIK"))};
    }
    // The good's present rental is handed over beside its reservations. Without a data module the
    // reservation list is empty and only the rental is passed.
    kalendar->setItems(CalendarItems(rows, Rental, Tr(kSection, QStringLiteral("KalendarVypujceno"), QStringLiteral("Vypůjčené"))));
}

void Tfrm_good::gridReserveTitleClick(const QString &field)
{
    // The marked field must be read before markSorted changes it: titleClick needs both the old
    // and the new column to settle the sort. The mark is set last, once ReserveSort holds the new
    // direction.
    ReserveSort.titleClick(field, gridReserve->markedField());
    zobrazRezervace();
    gridReserve->markSorted(field, ReserveSort.descending);
}

int Tfrm_good::selectedReservationId() const
{
    // Returns 0 when nothing can be acted on: no data module, a closed query or no current row.
    // Callers treat any id of 0 or less as "nothing selected".
    if (!DataModule_zbozi)
        return 0;
    Query *q = DataModule_zbozi->IBQRezervace;
    if (!q->isOpen() || q->currentRow() < 0)
        return 0;
    return int(q->current(QStringLiteral("ID")).toLongLong());
}

void Tfrm_good::openReservationEditor(const QString &mode, int reservationId)
{
    // The editor is filled completely before ShowModal, which returns only when it is closed.
    // ReservationId is 0 for a new reservation. The rental fields tell the editor whether the good
    // is out now and for what period.
    Tfrm_rezerv editor(this);
    editor.Mode = mode;
    editor.RecordId = RecordId;
    editor.ReservationId = reservationId;
    editor.GoodRented = Rental.rented;
    editor.RentedFrom = Rental.from;
    editor.RentedTo = Rental.to;
    ShowModal(&editor);
    // A commit closed the queries this window shows.
    zobrazKalendar();
    // Only a closed query is reopened, with the SQL it already has. isTabVisible says whether the
    // tab is offered at all, not whether it is the current one, so the rentals are read again even
    // while another tab is in front.
    if (DataModule_vypujcka && !DataModule_vypujcka->IBQVypujckyZbozi->isOpen() && PageControl->isTabVisible(3))
        DataModule_vypujcka->IBQVypujckyZbozi->open();
}

void Tfrm_good::btnAddRerezvClick()
{
    openReservationEditor(QStringLiteral("INSERT"), 0);
}

void Tfrm_good::btnEditRezervClick()
{
    const int id = selectedReservationId();
    if (id <= 0)
        return;
    openReservationEditor(QStringLiteral("EDIT"), id);
}

void Tfrm_good::btnDeleteRezervClick()
{
    const int id = selectedReservationId();
    if (id <= 0 || !DataModule_zbozi)
        return;
    if (!AskYesNo(fg("STR_DEL_REZERV_TEXT"), fg("STR_DEL_REZERV_CAPT")))
        return;
    TDataModule_zbozi &dm = *DataModule_zbozi;
    // The delete and the counter update run in one write, and committed tells whether it went
    // through. Keep both statements inside, or the counter in GOODS could drift from the rows in
    // RESERVE.
    const bool committed = RunWrite(dm.main(), [&] {
        // The counter goes down with the row it counts.
        const int removed = dm.IBSQL1.exec(QStringLiteral("DELETE FROM RESERVE WHERE ID=?"), {id});
        // If the reservation is already gone, removed is 0 and the counter is left alone, so one
        // reservation is never subtracted twice. COALESCE is there because NULL minus 1 stays NULL
        // in SQL.
        if (removed > 0)
            dm.IBSQL1.exec(QStringLiteral("UPDATE GOODS SET REZERVACE=COALESCE(REZERVACE,0)-1 WHERE ID=?"), {RecordId});
    });
    // With EventRefresh on, no refresh is requested from here. Otherwise the main window is asked
    // to reload, if there is one.
    if (committed && !Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
    // This runs whether or not the write was committed, so the list and the calendar show what the
    // database holds now.
    zobrazKalendar();
    if (DataModule_vypujcka && !DataModule_vypujcka->IBQVypujckyZbozi->isOpen() && PageControl->isTabVisible(3))
        DataModule_vypujcka->IBQVypujckyZbozi->open();
}

// ----------------------------------------------------- rentals and statistics

void Tfrm_good::nacteniZbozi()
{
    // While this is set, the combo boxes' handlers do nothing. The statistics are therefore not
    // computed here; prehledVypujcek does that at its end.
    m_filling = true;
    comboAllGoods->clear();
    comboAllGoods->addItem(fg("Zadny"));
    // An empty entry stands for the "none" item, so a combo index is also the index into
    // GoodsCompare. The good in query row 2, for example, is item 3 in both.
    GoodsCompare = {TGoodsCompare{}};
    if (DataModule_zbozi) {
        Query *all = DataModule_zbozi->IBQZboziAll;
        all->open();
        // The column positions are looked up once instead of by name in every row.
        const int nameCol = all->fieldIndex(QStringLiteral("NAZEV")), idCol = all->fieldIndex(QStringLiteral("ID"));
        QStringList names;
        names.reserve(all->recordCount());
        GoodsCompare.reserve(all->recordCount() + 1);
        for (int r = 0; r < all->recordCount(); ++r) {
            TGoodsCompare g{all->value(r, nameCol).toString(), int(all->value(r, idCol).toLongLong())};
            GoodsCompare << g;
            names << g.NAZEV;
        }
        // The names go in with one call after the loop, which is cheaper for a long list than
        // adding them one at a time.
        comboAllGoods->addItems(names);
    }
    comboAllGoods->setCurrentIndex(0);
    // Every year that has rentals, up to this one, which is selected.
    const int current = Clock::today().year();
    const int earliest = DataModule_zbozi ? EarliestRentalYear(DataModule_zbozi->IBSQL1) : 0;
    comboRok->clear();
    for (int y : OfferedYears(earliest, current))
        comboRok->addItem(QString::number(y));
    // The last item is selected, so this depends on OfferedYears returning the current year last.
    comboRok->setCurrentIndex(comboRok->count() - 1);
    m_filling = false;
}

void Tfrm_good::prehledCaptions()
{
    // The figures cover all the good's rentals, so ticking a box changes the grid but not the
    // numbers in the captions.
    checkVypujcene->setText(FormatText(fg("VypujckyPujcene"), {QString::number(m_figures.lent)}));
    checkVracene->setText(FormatText(fg("VypujckyVracene"), {QString::number(m_figures.returned)}));
}

void Tfrm_good::setStatisticsHeadings(int columns)
{
    // columns must be 2 or 3, the size of the key and width arrays. Going from 3 back to 2 also
    // removes the cells of the comparison column.
    StringGrid->setColumnCount(columns);
    const char *keys[3] = {"grafMesic", "grafPocetVypZ1", "grafPocetVypZ2"};
    int width = 4;
    for (int c = 0; c < columns; ++c) {
        auto *item = new QTableWidgetItem(fg(keys[c]));
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        item->setBackground(palette().button());
        StringGrid->setItem(0, c, item);
        // The column is first fitted to its cells, then widened to its minimum if needed. In the
        // first column, contents of 90 pixels give max(120, 96) = 120, and contents of 130 give
        // 136.
        StringGrid->resizeColumnToContents(c);
        const int w = std::max(kStatWidths[c], StringGrid->columnWidth(c) + 6);
        StringGrid->setColumnWidth(c, w);
        width += w;
    }
    // The table gets exactly the size of its contents, so it needs no scroll bars. With 20-pixel
    // rows and a frame of 1, the height is 14 * 20 + 2 + 2 = 284.
    StringGrid->setFixedWidth(width + StringGrid->frameWidth() * 2);
    StringGrid->setFixedHeight(kStatRows * StringGrid->verticalHeader()->defaultSectionSize() + StringGrid->frameWidth() * 2 + 2);
}

void Tfrm_good::findRentals()
{
    // Every rental's slots, kept open (commits patch it) so that which rental
    // holds each rental item is learnt once, not read again at every opening.
    if (DataModule_vypujcka && DataModule_vypujcka->main().connected() && !DataModule_vypujcka->IBQVypujckyAll->isOpen())
        DataModule_vypujcka->IBQVypujckyAll->open();
    // The ids found for RecordId are kept in m_rentalIds, which both the grid's SQL and the
    // figures in prehledVypujcek use. This has to run again when the window turns to another good
    // or the good's rentals change.
    m_rentalIds = DataModule_zbozi ? GoodRentalIds(DataModule_zbozi->IBSQL1, RecordId,
                                                   DataModule_vypujcka ? DataModule_vypujcka->IBQVypujckyAll : nullptr)
                                   : QList<int>();
}

void Tfrm_good::prehledVypujcek()
{
    if (!DataModule_zbozi)
        return;
    // The grid: the good's rentals in the chosen states and order.
    if (DataModule_vypujcka) {
        RentalQuery *q = DataModule_vypujcka->IBQVypujckyZbozi;
        // This condition gives the later AND parts something to follow. With both boxes ticked no
        // state is added and all the good's rentals are listed; state 1 selects the lent ones and
        // 0 the returned ones.
        QString condition = QStringLiteral("A.ID>0");
        const bool lent = checkVypujcene->isChecked(), returned = checkVracene->isChecked();
        if (lent && !returned)
            condition += QStringLiteral(" AND A.STAV_PUJC=1");
        else if (!lent && returned)
            condition += QStringLiteral(" AND A.STAV_PUJC=0");
        if (!lent && !returned) {
            // An empty grid, without a read of the rentals.
            q->setSQL(TDataModule_vypujcka::wideBaseSql(RentalIdCondition({})));
            q->setParams({});
        } else {
            q->setSQL(TDataModule_vypujcka::wideBaseSql(condition + QStringLiteral(" AND ") + RentalIdCondition(m_rentalIds))
                      + QStringLiteral(" ORDER BY A.ID"));
            q->setParams({});
        }
        // The query belongs to the data module, so a row filter may still be set on it and would
        // hide rows of this good.
        q->setRowFilter({});
        // The user's order is passed through setSortField and is not part of the SQL, which orders
        // by A.ID. With no field chosen, EVID_CISLO is used.
        const QString field = RentSort.field.trimmed().isEmpty() ? QStringLiteral("EVID_CISLO") : RentSort.field.trimmed();
        q->setSortField(field, RentSort.descending);
        q->close();
        q->open();
        q->setCurrentRow(0);
    }

    // The counts and the months: one pass over the good's rentals.
    SqlExecutor &sql = DataModule_zbozi->IBSQL1;
    // These figures depend only on m_rentalIds, not on the boxes or the chosen year. They must be
    // read before the two calls below, which display them.
    m_figures = ReadGoodRentalFigures(sql, m_rentalIds);
    prehledCaptions();
    comboAllGoodsChange();
}

void Tfrm_good::comboAllGoodsChange()
{
    const int year = comboRok->currentText().toInt();
    // The good's own months come from the figures already in memory, so a change of year reads the
    // database only when another good is compared.
    const std::array<int, 12> mine = m_figures.months(year);
    const int other = comboAllGoods->currentIndex();
    // Index 0 is the "none" item and -1 means an empty box; neither starts a comparison.
    const bool compare = other > 0 && other < GoodsCompare.size() && DataModule_zbozi;
    // The columns must exist before cells are put into them.
    setStatisticsHeadings(compare ? 3 : 2);
    auto cell = [this](int row, int col, const QString &text, bool number) {
        auto *item = new QTableWidgetItem(text);
        if (number)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (row == kStatRows - 1) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
        StringGrid->setItem(row, col, item);
    };
    int total = 0;
    QStringList months;
    QList<double> values;
    // Month m is table row m but array element m - 1: March goes to row 3 from mine[2].
    for (int m = 1; m <= 12; ++m) {
        cell(m, 0, monthName(m), false);
        cell(m, 1, QString::number(mine[size_t(m - 1)]), true);
        total += mine[size_t(m - 1)];
        months << monthName(m);
        values << mine[size_t(m - 1)];
    }
    cell(13, 0, Tr(QStringLiteral("Month"), QStringLiteral("CelkemRok")), false);
    cell(13, 1, QString::number(total), true);
    // It stays without a value when no good is compared, which differs from a good with twelve
    // zero months.
    std::optional<QList<double>> otherValues;
    if (compare) {
        // The other good's rental ids are not cached: they are looked up again at every change of
        // good or year.
        const std::array<int, 12> theirs = ReadGoodMonthlyCounts(
            DataModule_zbozi->IBSQL1,
            GoodRentalIds(DataModule_zbozi->IBSQL1, GoodsCompare[other].ID,
                          DataModule_vypujcka ? DataModule_vypujcka->IBQVypujckyAll : nullptr),
            year);
        QList<double> v;
        int theirTotal = 0;
        for (int m = 1; m <= 12; ++m) {
            // The other good's count comes first and this good's second; the total row below keeps
            // the same order.
            cell(m, 2, ComparisonText(theirs[size_t(m - 1)], mine[size_t(m - 1)]), true);
            theirTotal += theirs[size_t(m - 1)];
            v << theirs[size_t(m - 1)];
        }
        cell(13, 2, ComparisonText(theirTotal, total), true);
        otherValues = v;
    }
    // The second call fits the widths to the cells just filled in, which may be wider than the
    // headings.
    setStatisticsHeadings(compare ? 3 : 2);
    ShowMonths(DBChart1, months, values, otherValues, Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_GRAF_Y_POCET")));
}

void Tfrm_good::checkVypujceneClick()
{
    // Both check boxes come here. Their state is part of the SQL, so the rentals have to be
    // queried again.
    prehledVypujcek();
}

void Tfrm_good::gridRentGoodTitleClick(const QString &field)
{
    // The order of steps is the same as in gridReserveTitleClick: old mark, new query, new mark.
    RentSort.titleClick(field, gridRentGood->markedField());
    prehledVypujcek();
    gridRentGood->markSorted(field, RentSort.descending);
}
