// The customer editor's two overview tabs: the customer's rentals ("Vypůjčené
// zboží") and the monthly takings with a comparison ("Finanční přehled").
#include "lists/barcharts.h"
#include "base/localformat.h"
#include "customers/frm_zakaznik.h"

#include "base/clock.h"
#include "base/settings.h"
#include "data/datamodules.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Section for Tr that holds the grid headings, the check box captions and the "Zadny" entry. Month
// names and the yearly total label come from the "Month" section instead.
const QString kSection = QStringLiteral("frmCustomer");
// Row 0 holds the headings, rows 1 to 12 the months and row 13 the yearly total. The refresh
// writes to row 13 by number, so a change here has to be carried over there.
constexpr int kStatRows = 14;
// Smallest column widths in pixels. They are indexed by column, so the statistics grid can't have
// more than five columns without a longer array here and in the heading keys.
const int kStatWidths[5] = {120, 100, 100, 100, 100};

QString monthName(int month)
{
    return Tr(QStringLiteral("Month"), QString::number(month), QString::number(month));
}

} // namespace

// Creates the widgets of both tabs, connects them and adds the tabs to PageControl, which has to
// exist already. No data is read here: nacteniZakazniku fills the combo boxes and prehledVypujcek
// the grids and the chart.
void Tfrm_zakaznik::buildOverviewTabs()
{
    // Rentals.
    tabVypujcky = new QWidget;
    tabVypujcky->setObjectName(QStringLiteral("tabVypujcky"));
    grpVypujcky = new QGroupBox(QStringLiteral("Vypůjčky zákazníka"), tabVypujcky);
    grpVypujcky->setObjectName(QStringLiteral("grpVypujcky"));
    checkVypujcene = new QCheckBox(QStringLiteral("Momentálně půjčené (x)"), grpVypujcky);
    checkVypujcene->setObjectName(QStringLiteral("checkVypujcene"));
    checkVracene = new QCheckBox(QStringLiteral("Již vrácené (x)"), grpVypujcky);
    checkVracene->setObjectName(QStringLiteral("checkVracene"));
    gridRentCust = new ListGrid(grpVypujcky);
    gridRentCust->setObjectName(QStringLiteral("gridRentCust"));
    // The grid is bound once to the shared query object. Later refreshes change and reopen that
    // same query, so the columns needn't be set up again.
    gridRentCust->setColumns(DataModule_vypujcka ? DataModule_vypujcka->IBQVypujckyZakaznika : nullptr, RentsColumns());
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(checkVypujcene);
    boxes->addSpacing(16);
    boxes->addWidget(checkVracene);
    boxes->addStretch(1);
    auto *rentals = new QVBoxLayout(grpVypujcky);
    rentals->addLayout(boxes);
    rentals->addWidget(gridRentCust, 1);
    (new QVBoxLayout(tabVypujcky))->addWidget(grpVypujcky);
    // The clicked signal comes from the user's action only, so setting a box with setChecked in
    // code doesn't start a refresh.
    connect(checkVypujcene, &QCheckBox::clicked, this, &Tfrm_zakaznik::prehledVypujcek);
    connect(checkVracene, &QCheckBox::clicked, this, &Tfrm_zakaznik::prehledVypujcek);
    connect(gridRentCust, &ListGrid::titleClicked, this, &Tfrm_zakaznik::gridRentCustTitleClick);

    // Statistics.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    grpFinance = new QGroupBox(QStringLiteral("Finanční přehled zákazníka"), TabSheet1);
    grpFinance->setObjectName(QStringLiteral("grpFinance"));
    lblPorovnatZak = new QLabel(QStringLiteral("Porovnat se zákazníkem:"), grpFinance);
    lblPorovnatZak->setObjectName(QStringLiteral("lblPorovnatZak"));
    comboAllCustomers = new QComboBox(grpFinance);
    comboAllCustomers->setObjectName(QStringLiteral("comboAllCustomers"));
    comboAllCustomers->setMinimumContentsLength(28);
    comboAllCustomers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblRok = new QLabel(QStringLiteral("Rok:"), grpFinance);
    lblRok->setObjectName(QStringLiteral("lblRok"));
    comboRok = new QComboBox(grpFinance);
    comboRok->setObjectName(QStringLiteral("comboRok"));
    lblPorovnatZak->setBuddy(comboAllCustomers);
    lblRok->setBuddy(comboRok);
    StringGrid = new QTableWidget(kStatRows, 3, grpFinance);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid->setFocusPolicy(Qt::NoFocus);
    // Row height follows the font but never drops below 18: a font height of 12 gives 18, one of
    // 20 gives 24. fitStatisticsColumns multiplies this size by the row count.
    StringGrid->verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    DBChart1 = NewChartView(grpFinance, QStringLiteral("DBChart1"));
    DBChart1->setMinimumHeight(220);

    auto *top = new QHBoxLayout;
    top->addWidget(lblPorovnatZak);
    top->addWidget(comboAllCustomers);
    top->addSpacing(16);
    top->addWidget(lblRok);
    top->addWidget(comboRok);
    top->addStretch(1);
    // The chart under the table, as wide as the window: the month names fit.
    auto *finance = new QVBoxLayout(grpFinance);
    finance->addLayout(top);
    finance->addWidget(StringGrid, 0, Qt::AlignLeft);
    finance->addWidget(DBChart1, 1);
    (new QVBoxLayout(TabSheet1))->addWidget(grpFinance);
    // Clearing and filling a combo box also changes its current index. m_filling keeps those
    // changes from running the queries while the lists are half built.
    connect(comboAllCustomers, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            prehledVypujcek();
    });
    connect(comboRok, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            prehledVypujcek();
    });
    setStatisticsHeadings(3);

    PageControl->addTab(tabVypujcky, QStringLiteral("Vypůjčené zboží"));
    PageControl->addTab(TabSheet1, QStringLiteral("Finanční přehled"));
}

// Sets the number of columns and writes row 0. Going from five columns to three also discards the
// cells of the last comparison, so no stale figures stay behind. The columns argument must be
// between 0 and 5.
void Tfrm_zakaznik::setStatisticsHeadings(int columns)
{
    StringGrid->setColumnCount(columns);
    const char *keys[5] = {"Mesic", "CelkCena", "PocetVyp", "CelkCena2", "PocetVyp2"};
    // The 4 is spare room beside the columns. Three columns give 4 + 120 + 100 + 100 = 324, plus
    // the frame on both sides.
    int width = 4;
    for (int c = 0; c < columns; ++c) {
        auto *item = new QTableWidgetItem(Tr(kSection, QLatin1String(keys[c])));
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        item->setBackground(palette().button());
        StringGrid->setItem(0, c, item);
        StringGrid->setColumnWidth(c, kStatWidths[c]);
        width += kStatWidths[c];
    }
    StringGrid->setFixedWidth(width + StringGrid->frameWidth() * 2);
}

// Has to run after the cells are filled, because it measures their contents. It replaces the
// preliminary width set by setStatisticsHeadings.
void Tfrm_zakaznik::fitStatisticsColumns()
{
    // The given widths, wider where a heading or a comparison needs more.
    int width = 4;
    for (int c = 0; c < StringGrid->columnCount(); ++c) {
        StringGrid->resizeColumnToContents(c);
        // A column whose contents need 130 becomes 136 wide, while one that needs 60 stays at its
        // minimum of 100 or 120.
        const int w = std::max(kStatWidths[c], StringGrid->columnWidth(c) + 6);
        StringGrid->setColumnWidth(c, w);
        width += w;
    }
    StringGrid->setFixedWidth(width + StringGrid->frameWidth() * 2);
    // Fixed to the height of all the rows, so the year total in the last one shows without
    // scrolling. With rows of 18 that is 14 * 18 + 2 = 254 plus the frame.
    StringGrid->setFixedHeight(kStatRows * StringGrid->verticalHeader()->defaultSectionSize()
                               + StringGrid->frameWidth() * 2 + 2);
}

// Only formats the counts already in m_counts and runs no query, so ReadRentalCounts has to have
// filled them first.
void Tfrm_zakaznik::prehledCaptions()
{
    checkVypujcene->setText(FormatText(Tr(kSection, QStringLiteral("check1")), {QString::number(m_counts.lent)}));
    checkVracene->setText(FormatText(Tr(kSection, QStringLiteral("check2")), {QString::number(m_counts.returned)}));
}

// Fills the comparison and year lists and resets both selections. Since m_filling mutes the
// signals, the overview isn't refreshed from here; the caller has to run prehledVypujcek for the
// new selection to show.
void Tfrm_zakaznik::nacteniZakazniku()
{
    m_filling = true;
    comboAllCustomers->clear();
    comboAllCustomers->addItem(Tr(kSection, QStringLiteral("Zadny")));
    // The blank first entry stands for the "Zadny" item, so a combo box index is also the index
    // into CustomersCompare. Both lists must grow together and stay unsorted, or the wrong
    // customer is compared.
    CustomersCompare = {TCustomersCompare{}};
    if (DataModule_zakaznik) {
        // The inner join leaves out customers whose ID_TYP has no match in TYPE_CUSTOMER.
        const db::RowSet rows = DataModule_zakaznik->IBSQL1.select(
            QStringLiteral("SELECT A.ID, A.JMENO, A.FIRMA FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID "
                           "WHERE A.ID>0 ORDER BY A.ID"));
        for (int r = 0; r < rows.rowCount(); ++r) {
            TCustomersCompare c{rows.toString(r, 1), rows.toString(r, 2), int(rows.toInt(r, 0))};
            CustomersCompare << c;
            comboAllCustomers->addItem(CompareItemText(c.FIRMA, c.JMENO));
        }
    }
    comboAllCustomers->setCurrentIndex(0);

    // Every year that has rentals, up to this one, which is selected.
    const int current = Clock::today().year();
    const int earliest = DataModule_zakaznik ? EarliestRentalYear(DataModule_zakaznik->IBSQL1) : 0;
    comboRok->clear();
    for (int y : OfferedYears(earliest, current))
        comboRok->addItem(QString::number(y));
    comboRok->setCurrentIndex(comboRok->count() - 1);
    m_filling = false;
}

// Refreshes both tabs together, whichever check box, combo box or column title caused it. Without
// DataModule_zakaznik it returns at once and leaves the displayed contents as they were.
void Tfrm_zakaznik::prehledVypujcek()
{
    if (!DataModule_zakaznik)
        return;
    // 1–3: the grid of the customer's rentals in the chosen states and order.
    if (DataModule_vypujcka) {
        RentalQuery *q = DataModule_vypujcka->IBQVypujckyZakaznika;
        QString condition = QStringLiteral("A.ID>0 AND A.ID_ZAK=?");
        // Both boxes ticked add no state condition, so rentals in either state are listed. With
        // neither ticked, 1=0 matches no row and the grid is empty, yet the query stays valid with
        // the same single parameter.
        const bool lent = checkVypujcene->isChecked(), returned = checkVracene->isChecked();
        if (lent && !returned)
            condition += QStringLiteral(" AND A.STAV_PUJC=1");
        else if (!lent && returned)
            condition += QStringLiteral(" AND A.STAV_PUJC=0");
        else if (!lent && !returned)
            condition += QStringLiteral(" AND 1=0");
        q->setSQL(TDataModule_vypujcka::wideBaseSql(condition) + QStringLiteral(" ORDER BY A.ID"));
        q->setParams({RecordId});
        q->setRowFilter({});
        // Any column, the looked-up ones too, sorts in the program.
        const QString field = RentSort.field.trimmed().isEmpty() ? QStringLiteral("EVID_CISLO") : RentSort.field.trimmed();
        q->setSortField(field, RentSort.descending);
        // Reopening runs the query with the SQL, customer and sort order set above.
        q->close();
        q->open();
        q->setCurrentRow(0);
    }

    // 4: the counts in the captions of the state boxes.
    SqlExecutor &sql = DataModule_zakaznik->IBSQL1;
    // The counts depend on the customer alone, not on the ticked boxes, so a caption still tells
    // how many rentals an unticked box would add.
    m_counts = ReadRentalCounts(sql, RecordId);
    prehledCaptions();

    // 5–7: this customer's takings and rentals per month.
    const int year = comboRok->currentText().toInt();
    const MonthlyFigures mine = ReadMonthlyFigures(sql, RecordId, year);
    const int other = comboAllCustomers->currentIndex();
    // Index 0 is the "no customer" item and -1 means no selection; neither gives a comparison.
    const bool compare = other > 0 && other < CustomersCompare.size();
    // The columns must exist before the cells are placed, so this comes ahead of the filling.
    setStatisticsHeadings(compare ? 5 : 3);
    // The table takes ownership of each new item and deletes the one it replaces, so repeated
    // refreshes don't pile up items. The total row is set in bold.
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
    // Months count from 1 like the grid rows, the figures from 0: March is row 3 and element 2.
    for (int m = 1; m <= 12; ++m) {
        cell(m, 0, monthName(m), false);
        cell(m, 1, FormatCount(mine.takings[size_t(m - 1)]), true);
        cell(m, 2, QString::number(mine.counts[size_t(m - 1)]), true);
    }
    cell(13, 0, Tr(QStringLiteral("Month"), QStringLiteral("CelkemRok")), false);
    cell(13, 1, FormatCount(mine.totalTakings()), true);
    cell(13, 2, QString::number(mine.totalCount()), true);

    // 8: the comparison customer.
    std::optional<QList<double>> otherTakings;
    if (compare) {
        const MonthlyFigures theirs = ReadMonthlyFigures(sql, CustomersCompare[other].ID, year);
        QList<double> values;
        for (int m = 1; m <= 12; ++m) {
            cell(m, 3, ComparisonText(theirs.takings[size_t(m - 1)], mine.takings[size_t(m - 1)]), true);
            cell(m, 4, ComparisonText(theirs.counts[size_t(m - 1)], mine.counts[size_t(m - 1)]), true);
            values << double(theirs.takings[size_t(m - 1)]);
        }
        // The totals are compared as sums of their own, not derived from the monthly comparison
        // texts.
        cell(13, 3, ComparisonText(theirs.totalTakings(), mine.totalTakings()), true);
        cell(13, 4, ComparisonText(theirs.totalCount(), mine.totalCount()), true);
        otherTakings = values;
    }

    fitStatisticsColumns();

    // 9: the chart.
    QStringList months;
    QList<double> values;
    for (int m = 1; m <= 12; ++m) {
        months << monthName(m);
        values << double(mine.takings[size_t(m - 1)]);
    }
    ShowMonths(DBChart1, months, values, otherTakings, Settings.Currency);
}

// titleClick needs the column marked before this click, so it runs before markSorted moves the
// mark. It also has to precede the refresh, which reads the field and direction from RentSort.
void Tfrm_zakaznik::gridRentCustTitleClick(const QString &field)
{
    RentSort.titleClick(field, gridRentCust->markedField());
    prehledVypujcek();
    gridRentCust->markSorted(field, RentSort.descending);
}
