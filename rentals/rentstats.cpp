// The statistics tab of the rentals list: the year, the chart kind, the table
// of the twelve months and the bar chart.
#include "rentals/rentstats.h"
#include "base/localformat.h"

#include "base/clock.h"
#include "base/settings.h"
#include "lists/barcharts.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "rentals/frm_vypujcky.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("frmRents");
// Row 0 holds the headings, rows 1 to 12 the months and row 13 the year's total, so a month's
// number is also its row.
constexpr int kStatRows = 14;
// The least widths; the columns grow to their headings and values, and the
// chart beside the table gets the rest of the page.
const int kStatWidths[3] = {70, 60, 50};

QString monthName(int month)
{
    return Tr(QStringLiteral("Month"), QString::number(month), QString::number(month));
}

} // namespace

// Adds each row to the month in its MESIC column, with CENA_CELK as the amount. A query that isn't
// open gives figures to which nothing was added.
MonthlyFigures RentFigures(const Query &finance)
{
    MonthlyFigures f;
    if (!finance.isOpen())
        return f;
    for (int r = 0; r < finance.recordCount(); ++r)
        f.add(int(finance.asInt(r, QStringLiteral("MESIC"))), finance.asDouble(r, QStringLiteral("CENA_CELK")));
    return f;
}

// Builds the widgets and must run before the tab's other methods, which use them unchecked. The
// heading row gets no items and the chart kinds stay empty here; statisticsHeadings supplies both.
void Tfrm_vypujcky::buildStatisticsTab()
{
    lblRok = new QLabel(QStringLiteral("Kalendářní rok:"), TabSheet3);
    lblRok->setObjectName(QStringLiteral("lblRok"));
    comboRok = new QComboBox(TabSheet3);
    comboRok->setObjectName(QStringLiteral("comboRok"));
    lblRok->setBuddy(comboRok);
    lblGraf = new QLabel(QStringLiteral("Zobrazovaný graf:"), TabSheet3);
    lblGraf->setObjectName(QStringLiteral("lblGraf"));
    comboTypGrafu = new QComboBox(TabSheet3);
    comboTypGrafu->setObjectName(QStringLiteral("comboTypGrafu"));
    lblGraf->setBuddy(comboTypGrafu);
    // This year until the database tells which years hold rentals.
    comboRok->addItem(QString::number(Clock::today().year()));

    StringGrid = new QTableWidget(kStatRows, 3, TabSheet3);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid->setFocusPolicy(Qt::NoFocus);
    // A row is at least 18 pixels high, more for a larger font: a font height of 20 gives 24. The
    // table's fixed height below is reckoned from this value, so it has to be set first.
    StringGrid->verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    int width = 0;
    for (int c = 0; c < 3; ++c) {
        StringGrid->setColumnWidth(c, kStatWidths[c]);
        width += kStatWidths[c];
    }
    StringGrid->setFixedWidth(width + StringGrid->frameWidth() * 2 + 2);
    StringGrid->setFixedHeight(kStatRows * StringGrid->verticalHeader()->defaultSectionSize()
                               + StringGrid->frameWidth() * 2 + 2);
    // The cells of rows 1 to 13 are created once, here. showStatistics only sets their texts
    // through item(), which returns null for a cell without an item.
    for (int r = 1; r < kStatRows; ++r)
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem;
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StringGrid->setItem(r, c, item);
        }

    DBChart1 = NewChartView(TabSheet3, QStringLiteral("DBChart1"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblRok);
    top->addWidget(comboRok);
    top->addSpacing(24);
    top->addWidget(lblGraf);
    top->addWidget(comboTypGrafu);
    top->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(StringGrid, 0, Qt::AlignTop);
    body->addWidget(DBChart1, 1);
    auto *l = new QVBoxLayout(TabSheet3);
    l->addLayout(top);
    l->addLayout(body, 1);

    // Connected after the first year was added, because adding to an empty box already emits
    // currentIndexChanged and would run Zobraz too early. Later refills are kept quiet by
    // m_fillingYears.
    connect(comboRok, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fillingYears)
            Zobraz();
    });
    // A change of the chart kind also goes through Zobraz. When the query is already open for the
    // chosen year, this only redraws from the loaded rows.
    connect(comboTypGrafu, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fillingYears)
            Zobraz();
    });
}

// May be run again: setItem deletes the heading item it replaces, and the kinds box is emptied
// before it is refilled. Each run puts the chart back to the first kind.
void Tfrm_vypujcky::statisticsHeadings()
{
    lblRok->setText(Tr(kSection, QStringLiteral("Rok")));
    lblGraf->setText(Tr(kSection, QStringLiteral("Graf"), QStringLiteral("Zobrazovaný graf:")));
    const char *keys[3] = {"Mesic", "CelkCena", "PocetVypujcek"};
    for (int c = 0; c < 3; ++c) {
        auto *item = new QTableWidgetItem(Tr(kSection, QLatin1String(keys[c])));
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        item->setBackground(palette().button());
        StringGrid->setItem(0, c, item);
    }
    // The given widths, wider where a heading needs more.
    int width = 0;
    for (int c = 0; c < 3; ++c) {
        // Fits the column to its contents, then adds 6 pixels but never goes below the least
        // width. In the first column, contents of 80 give 86, while contents of 40 give 46 and so
        // stay at 70.
        StringGrid->resizeColumnToContents(c);
        const int w = std::max(kStatWidths[c], StringGrid->columnWidth(c) + 6);
        StringGrid->setColumnWidth(c, w);
        width += w;
    }
    StringGrid->setFixedWidth(width + StringGrid->frameWidth() * 2 + 2);
    {
        // The chart kinds: emptied, refilled and set to the first.
        const QSignalBlocker block(comboTypGrafu);
        // Without the blocker, clearing the box and adding its first entry would each emit
        // currentIndexChanged and run Zobraz in the middle of the refill.
        comboTypGrafu->clear();
        comboTypGrafu->addItem(Tr(kSection, QStringLiteral("Graf1")));
        // The order matters: showStatistics goes by position, index 0 being the takings and index
        // 1 the number of rentals.
        comboTypGrafu->addItem(Tr(kSection, QStringLiteral("Graf2")));
        comboTypGrafu->setCurrentIndex(0);
    }
    // The blocked signals caused no redraw, so it is asked for here. It does nothing unless the
    // query is open for the chosen year.
    showStatistics();
}

// Refills the year box only. Zobraz isn't run from here, even when the selection ends up on
// another year.
void Tfrm_vypujcky::LoadYears()
{
    const int thisYear = Clock::today().year();
    int earliest = 0;
    if (Settings.Db.Connected && DataModule_vypujcka)
        earliest = EarliestRentalYear(DataModule_vypujcka->IBSQL1);
    // Remembered as text, since a year's position can shift when the list is rebuilt.
    const QString shown = comboRok->currentText();
    m_fillingYears = true;
    comboRok->clear();
    for (int y : OfferedYears(earliest, thisYear))
        comboRok->addItem(QString::number(y));
    // The year shown stays when it is still offered; otherwise this year.
    const int keep = comboRok->findText(shown);
    // findText returns -1 for a year no longer offered, and the last entry is taken instead. The
    // flag is lowered only after this, as setting the index can emit the signal too.
    comboRok->setCurrentIndex(keep >= 0 ? keep : comboRok->count() - 1);
    m_fillingYears = false;
}

// Empties the chart, then either redraws at once from the open query or reopens it for the chosen
// year. Without a connection the chart stays empty, while the table keeps its texts.
void Tfrm_vypujcky::Zobraz()
{
    DBChart1->chart()->removeAllSeries();
    for (QAbstractAxis *a : DBChart1->chart()->axes())
        DBChart1->chart()->removeAxis(a);
    if (!Settings.Db.Connected || !DataModule_vypujcka)
        return;
    Query *q = DataModule_vypujcka->IBQVypFinance;
    const QVariantList year{comboRok->currentText().toInt()};
    // Open for the year it is current: the start loads it with the lists and
    // the change journal patches it.
    if (q->isOpen() && q->params() == year) {
        showStatistics();
        return;
    }
    // While the query is closed, showStatistics returns early and the table keeps the previous
    // figures.
    q->close();
    q->setParams(year);
    // A year's rentals are found among all of them: read on the worker thread,
    // the window keeps painting meanwhile.
    DataModule_vypujcka->main().OpenOnWorker({q}); // showStatistics follows
}

// Fills the table and the chart from the open query and loads nothing itself. The year is compared
// because the box may have moved on while a load was running; the rows of the earlier year are
// then ignored.
void Tfrm_vypujcky::showStatistics()
{
    if (!DataModule_vypujcka || !Settings.Db.Connected)
        return;
    Query *q = DataModule_vypujcka->IBQVypFinance;
    if (!q->isOpen())
        return;
    // The figures are those of the year the query was opened for.
    if (q->params().value(0).toInt() != comboRok->currentText().toInt())
        return;
    const MonthlyFigures f = RentFigures(*q);
    QStringList months;
    QList<double> values;
    // An index of -1, an empty kinds box, also counts as takings.
    const bool takings = comboTypGrafu->currentIndex() <= 0;
    for (int m = 1; m <= 12; ++m) {
        months << monthName(m);
        // The figures are indexed from 0 and the months from 1: January is entry 0, December entry
        // 11.
        values << double(takings ? f.takings[size_t(m - 1)] : f.counts[size_t(m - 1)]);
        StringGrid->item(m, 0)->setText(monthName(m));
        StringGrid->item(m, 1)->setText(FormatCount(f.takings[size_t(m - 1)]));
        StringGrid->item(m, 2)->setText(QString::number(f.counts[size_t(m - 1)]));
    }
    StringGrid->item(13, 0)->setText(Tr(QStringLiteral("Month"), QStringLiteral("CelkemRok")));
    StringGrid->item(13, 1)->setText(FormatCount(f.totalTakings()));
    StringGrid->item(13, 2)->setText(QString::number(f.totalCount()));
    int width = 0;
    for (int c = 0; c < 3; ++c) {
        // Starts again from contents and least widths, so a column widened for one year's long
        // values can shrink for the next. The headings are items of row 0 and are measured too.
        StringGrid->resizeColumnToContents(c);
        const int w = std::max(kStatWidths[c], StringGrid->columnWidth(c) + 6);
        StringGrid->setColumnWidth(c, w);
        width += w;
    }
    StringGrid->setFixedWidth(width + StringGrid->frameWidth() * 2 + 2);
    ShowMonths(DBChart1, months, values, std::nullopt,
               takings ? Settings.Currency : Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_GRAF_Y_POCET")));
}
