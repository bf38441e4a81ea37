/*
 * Shows the book of issued invoices on one tab and a month-by-month comparison of two years on the
 * other. The filter widgets and the sort state become one SQL statement, which fills a query
 * shared through DataModule_faktura; totals, counts, printing and export then read the rows held
 * by the queries. Monthly figures come from a statement of their own, run only while their tab is
 * in front. While m_loading is set, changes to the filter boxes and the year trigger no reload.
 * Commands that write go through RunWrite and afterwards refresh the host if database events do
 * not.
 */
#include "invoicing/frm_knihafakt.h"
#include "base/localformat.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "base/shared.h"
#include "lists/barcharts.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "invoicing/frm_vystavfakt.h"
#include "invoicing/isdocexport.h"
#include "invoicing/report_faktura.h"
#include "invoicing/report_prehledfakt.h"

#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QAction>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

Tfrm_knihaFakt *frm_knihaFakt = nullptr;

namespace {

const QString kSection = QStringLiteral("frmInvoices");

// Looks a text up in this form's own section; texts shared with other forms are fetched from
// "CommonStrings" by calling Tr directly.
QString tx(const char *key, const QString &def = QString())
{
    return Tr(kSection, QLatin1String(key), def);
}

const QColor kCancelled(255, 251, 240);

// Cancelled invoices on a cream background, every other row white.
class InvoiceRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the option from the model first; the colours set below would
        // otherwise be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        auto *model = qobject_cast<const ListColumnsModel *>(index.model());
        Query *q = model ? model->query() : nullptr;
        // A row without a record behind it keeps the standard look.
        if (!q || index.row() >= q->recordCount())
            return;
        const bool cancelled = q->value(index.row(), QStringLiteral("STORNO")).toLongLong() != 0;
        option->backgroundBrush = cancelled ? kCancelled : QColor(Qt::white);
        // Both backgrounds are light, so the text is forced to black whatever the palette of the
        // desktop says.
        option->palette.setColor(QPalette::Text, Qt::black);
    }
};

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

QList<ListColumn> InvoicesColumns()
{
    struct Def {
        const char *field, *title;
    };
    // The order matters in several places: entry i is paired with InvoicesColumnKeys[i], the
    // formats below go by position, and ApplyVatPayer addresses columns 2, 3 and 6 by number.
    // Moving or inserting an entry means changing all of these.
    static const Def defs[20] = {
        {"CIS_FAKT", "EvidCis"},     {"EVID_CISLO", "CisVyp"},   {"CENA_S_DPH", "CenaSDph"}, {"CENA_BEZ_DPH", "CenaBezDph"},
        {"SLEVA", "Sleva"},          {"DAT_VYSTAV", "DatumVys"}, {"DAT_UZP", "DatumUZP"},    {"DAT_SPLAT", "DatumSplat"},
        {"NAZEV", "Nazev"},          {"JMENO", "Jmeno"},         {"ICO", "Ico"},             {"DIC", "Dic"},
        {"ULICE", "Ulice"},          {"CISLO", "Cislo"},         {"MESTO", "Mesto"},         {"PSC", "Psc"},
        {"FORMA_UHRADY", "Forma"},   {"JMENO_VYSTAV", "Vystavil"}, {"JMENO_EDIT", "Editoval"},
        {"ODESLANO", "Odeslano"}};
    QList<ListColumn> cols;
    for (int i = 0; i < 20; ++i) {
        ListColumn c;
        c.field = QLatin1String(defs[i].field);
        c.key = QLatin1String(InvoicesColumnKeys[size_t(i)]);
        c.titleKey = QLatin1String(defs[i].title);
        // A missing price is shown as an empty cell, not as a zero amount.
        if (i == 2 || i == 3)
            c.format = [](const QVariant &v) { return v.isNull() ? QString() : FormatMoney(v.toDouble()); };
        if (i == 5 || i == 6 || i == 7)
            c.format = [](const QVariant &v) { return v.isNull() ? QString() : FormatDate(v.toDateTime().date()); };
        // When the invoice went out by e-mail.
        if (i == 19)
            c.format = [](const QVariant &v) { return v.isNull() ? QString() : FormatDateTime(v.toDateTime(), false); };
        cols << c;
    }
    return cols;
}

Tfrm_knihaFakt::Tfrm_knihaFakt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_knihaFakt"));
    setWindowTitle(QStringLiteral("Kniha faktur"));
    build();

    // The period and the cancelled box from the settings.
    const TInvoicesBookSettings book = ReadInvoicesBookSettings(IniFile(SettingsFilePath()));
    // build() has already connected the filter widgets, so setting them here would start a reload
    // for each change. The flag makes filterChanged return at once.
    m_loading = true;
    // Without stored dates the period runs from 365 days back to 31 days ahead: on 2023-06-15 that
    // is 2022-06-15 to 2023-07-16.
    dateOd->setDate(book.DatumOd.isValid() ? book.DatumOd : Clock::today().addDays(-365));
    dateDo->setDate(book.DatumDo.isValid() ? book.DatumDo : Clock::today().addDays(31));
    checkStorno->setChecked(book.checkStrono);
    m_loading = false;

    // The first living copy of the book becomes the global one; further copies leave the pointer
    // alone.
    if (!frm_knihaFakt)
        frm_knihaFakt = this;
    RegisterLocalizable(this);
    // Needs the finished widgets, since it takes their present texts as defaults.
    Jazyk();
}

Tfrm_knihaFakt::~Tfrm_knihaFakt()
{
    UnregisterLocalizable(this);
    // Closing a second copy must not clear the pointer to the first.
    if (frm_knihaFakt == this)
        frm_knihaFakt = nullptr;
}

void Tfrm_knihaFakt::build()
{
    // Widgets are created and filled first and the signals connected at the end, so that nothing
    // added during construction calls a slot of a half-built form.
    pageInvoices = new QTabWidget(this);
    pageInvoices->setObjectName(QStringLiteral("pageInvoices"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pageInvoices->addTab(TabSheet1, QStringLiteral("Kniha faktur"));
    pageInvoices->addTab(TabSheet2, QStringLiteral("Měsíční přehledy"));

    // Commands.
    btnStornovat = button(TabSheet1, "btnStornovat", QStringLiteral("Stornovat"));
    btnDel = button(TabSheet1, "btnDel", QStringLiteral("Odstranit"));
    btnEdit = button(TabSheet1, "btnEdit", QStringLiteral("Upravit"));
    btnShow = button(TabSheet1, "btnShow", QStringLiteral("Zobrazit"));
    btnTiskFaktur = button(TabSheet1, "btnTiskFaktur", QStringLiteral("Tisk"));
    btnTiskPrehled = button(TabSheet1, "btnTiskPrehled", QStringLiteral("Tisk přehledu"));
    btnCreateFakt = button(TabSheet1, "btnCreateFakt", QStringLiteral("Vystavit novou fakturu"));
    btnIsdoc = button(TabSheet1, "btnIsdoc", QStringLiteral("Export ISDOC"));
    // Two rows of commands, so that at the window's default width every
    // button keeps its whole text.
    auto *commands = new QGridLayout;
    commands->setHorizontalSpacing(6);
    commands->setVerticalSpacing(4);
    {
        int i = 0;
        for (QPushButton *b : {btnCreateFakt, btnEdit, btnShow, btnStornovat, btnDel, btnTiskFaktur, btnTiskPrehled, btnIsdoc}) {
            // Four buttons to a row: the fifth (i = 4) lands in row 1, column 0.
            commands->addWidget(b, i / 4, i % 4);
            ++i;
        }
        // The empty fifth column takes the spare width, so the buttons stay together on the left.
        commands->setColumnStretch(4, 1);
    }

    gridInvoices = new ListGrid(TabSheet1);
    gridInvoices->setObjectName(QStringLiteral("gridInvoices"));
    // Several invoices can be chosen for the export.
    gridInvoices->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without the data module the grid has no query; the commands therefore test for rows or for
    // the query before they use it.
    gridInvoices->setColumns(DataModule_faktura ? DataModule_faktura->IBQKnihaFaktur : nullptr, InvoicesColumns());
    // The grid is given as parent because a view does not take ownership of its delegate.
    gridInvoices->setItemDelegate(new InvoiceRowDelegate(gridInvoices));

    // Filter.
    grpFiltr = new QGroupBox(QStringLiteral("Filtr faktur:"), TabSheet1);
    grpFiltr->setObjectName(QStringLiteral("grpFiltr"));
    comboOdberatel = new QComboBox(grpFiltr);
    comboOdberatel->setObjectName(QStringLiteral("comboOdberatel"));
    comboOdberatel->setMinimumWidth(180);
    // A shop has thousands of recipients: the box is not widened to the
    // longest of them (measuring every entry held the book's first show up);
    // the list it drops down is as wide as its longest entry.
    comboOdberatel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboOdberatel->setMinimumContentsLength(24);
    comboForma = new QComboBox(grpFiltr);
    comboForma->setObjectName(QStringLiteral("comboForma"));
    dateOd = new QDateEdit(grpFiltr);
    dateOd->setObjectName(QStringLiteral("dateOd"));
    dateDo = new QDateEdit(grpFiltr);
    dateDo->setObjectName(QStringLiteral("dateDo"));
    for (QDateEdit *d : {dateOd, dateDo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(DateFormat());
    }
    checkStorno = new QCheckBox(QStringLiteral("Zobrazit stornované"), grpFiltr);
    checkStorno->setObjectName(QStringLiteral("checkStorno"));
    lblOdberatel = label(grpFiltr, "lblOdberatel", QStringLiteral("Odběratel:"));
    lblDatumOd = label(grpFiltr, "lblDatumOd", QStringLiteral("Datum vystavení od:"));
    lblDatumDo = label(grpFiltr, "lblDatumDo", QStringLiteral("do:"));
    lblForma = label(grpFiltr, "lblForma", QStringLiteral("Forma úhrady:"));
    auto *fg = new QGridLayout(grpFiltr);
    fg->addWidget(lblOdberatel, 0, 0);
    fg->addWidget(comboOdberatel, 0, 1);
    fg->addWidget(lblForma, 1, 0);
    fg->addWidget(comboForma, 1, 1);
    fg->addWidget(lblDatumOd, 2, 0);
    fg->addWidget(dateOd, 2, 1);
    fg->addWidget(lblDatumDo, 3, 0);
    fg->addWidget(dateDo, 3, 1);
    fg->addWidget(checkStorno, 4, 0, 1, 2);

    // Totals.
    grpPrehled = new QGroupBox(QStringLiteral("Přehled zobrazených faktur:"), TabSheet1);
    grpPrehled->setObjectName(QStringLiteral("grpPrehled"));
    lblPocetCelk = label(grpPrehled, "lblPocetCelk", QStringLiteral("Počet faktur celkem:"));
    labPocetCelk = label(grpPrehled, "labPocetCelk", QStringLiteral("0"));
    lblPocetStorno = label(grpPrehled, "lblPocetStorno", QStringLiteral("Počet faktur stornovaných:"));
    labPocetStorno = label(grpPrehled, "labPocetStorno", QStringLiteral("0"));
    lblPocetZobraz = label(grpPrehled, "lblPocetZobraz", QStringLiteral("Počet faktur zobrazených:"));
    labPocetZobraz = label(grpPrehled, "labPocetZobraz", QStringLiteral("0"));
    lblCenaSDph = label(grpPrehled, "lblCenaSDph", QStringLiteral("Celková cena s DPH:"));
    labCenaSDphZobraz = label(grpPrehled, "labCenaSDphZobraz", QStringLiteral("0"));
    lblCenaBezDph1 = label(grpPrehled, "lblCenaBezDph1", QStringLiteral("Celková cena bez DPH:"));
    lblCenaBezDph2 = label(grpPrehled, "lblCenaBezDph2", QStringLiteral("0"));
    auto *pg = new QGridLayout(grpPrehled);
    // Caption and value of each total, in display order; the loop puts the caption on the left and
    // the bold, right-aligned value beside it.
    const QList<QPair<QLabel *, QLabel *>> totals{{lblPocetCelk, labPocetCelk},
                                                  {lblPocetStorno, labPocetStorno},
                                                  {lblPocetZobraz, labPocetZobraz},
                                                  {lblCenaSDph, labCenaSDphZobraz},
                                                  {lblCenaBezDph1, lblCenaBezDph2}};
    for (int i = 0; i < totals.size(); ++i) {
        pg->addWidget(totals[i].first, i, 0);
        totals[i].second->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = totals[i].second->font();
        bold.setBold(true);
        totals[i].second->setFont(bold);
        pg->addWidget(totals[i].second, i, 1);
    }
    labStornoSum = label(grpPrehled, "labStornoSum", QString());
    // Stays hidden until showTotals finds cancelled invoices in the list.
    labStornoSum->hide();
    pg->addWidget(labStornoSum, int(totals.size()), 0, 1, 2);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(grpFiltr);
    bottom->addWidget(grpPrehled);
    bottom->addStretch(1);
    auto *l1 = new QVBoxLayout(TabSheet1);
    l1->addLayout(commands);
    l1->addWidget(gridInvoices, 1);
    l1->addLayout(bottom);

    // Month comparison.
    grpMesicniPrehled = new QGroupBox(QStringLiteral("Měsíční přehled faktur"), TabSheet2);
    grpMesicniPrehled->setObjectName(QStringLiteral("grpMesicniPrehled"));
    checkZohlednitFiltr = new QCheckBox(
        QStringLiteral("Zohledňovat nastavení filtru faktur v záložce kniha faktur"), grpMesicniPrehled);
    checkZohlednitFiltr->setObjectName(QStringLiteral("checkZohlednitFiltr"));
    lblRok = label(grpMesicniPrehled, "lblRok", QStringLiteral("Rok:"));
    comboRok = new QComboBox(grpMesicniPrehled);
    comboRok->setObjectName(QStringLiteral("comboRok"));
    lblZobrazGraf = label(grpMesicniPrehled, "lblZobrazGraf", QStringLiteral("Zobrazit graf:"));
    comboGraf = new QComboBox(grpMesicniPrehled);
    comboGraf->setObjectName(QStringLiteral("comboGraf"));
    comboGraf->addItems({QStringLiteral("Cena celkem"), QStringLiteral("Počet faktur")});
    lblGrafBar1 = label(grpMesicniPrehled, "lblGrafBar1", QStringLiteral("Současný(nastavený rok)"));
    lblGrafBar2 = label(grpMesicniPrehled, "lblGrafBar2", QStringLiteral("Předchozí rok"));
    // Makes a small colour sample to stand beside a caption. An outline drawn with width and
    // height 11 covers pixels 0 to 11 and so just fits the 12-pixel square.
    auto legend = [](QLabel *l, const QColor &c) {
        QPixmap px(12, 12);
        px.fill(c);
        QPainter p(&px);
        p.setPen(Qt::gray);
        p.drawRect(0, 0, 11, 11);
        auto *box = new QLabel(l->parentWidget());
        box->setPixmap(px);
        return box;
    };
    QLabel *legend1 = legend(lblGrafBar1, QColor(0, 128, 192));
    QLabel *legend2 = legend(lblGrafBar2, QColor(255, 255, 128));
    // Fourteen rows are the header, twelve months and the year's total; five columns are the
    // month, the sum, the count and the two differences from the year before.
    StringGrid = new QTableWidget(14, 5, grpMesicniPrehled);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setColumnWidth(0, 120);
    StringGrid->setColumnWidth(1, 100);
    StringGrid->setColumnWidth(2, 100);
    StringGrid->setColumnWidth(3, 150);
    StringGrid->setColumnWidth(4, 150);
    for (int r = 0; r < 14; ++r)
        StringGrid->setRowHeight(r, 20);
    // The table scrolls rather than squeezing the chart below it: at the
    // window's default size both show, the chart at least kChartMinHeight high.
    StringGrid->setMinimumWidth(200);
    // Room for five rows of 20 pixels, plus 4 pixels over; the remaining rows are reached by
    // scrolling.
    StringGrid->setMinimumHeight(5 * 20 + 4);
    DBChart1 = NewChartView(grpMesicniPrehled, QStringLiteral("DBChart1"));
    auto *mg = new QGridLayout(grpMesicniPrehled);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(lblRok);
    row1->addWidget(comboRok);
    row1->addSpacing(16);
    row1->addWidget(checkZohlednitFiltr);
    row1->addStretch(1);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(lblZobrazGraf);
    row2->addWidget(comboGraf);
    row2->addSpacing(16);
    row2->addWidget(legend1);
    row2->addWidget(lblGrafBar1);
    row2->addSpacing(8);
    row2->addWidget(legend2);
    row2->addWidget(lblGrafBar2);
    row2->addStretch(1);
    mg->addLayout(row1, 0, 0, 1, 2);
    mg->addWidget(StringGrid, 1, 0);
    mg->addLayout(row2, 2, 0, 1, 2);
    mg->addWidget(DBChart1, 3, 0, 1, 2);
    mg->setRowStretch(1, 1);
    mg->setRowStretch(3, 1);
    auto *l2 = new QVBoxLayout(TabSheet2);
    l2->addWidget(grpMesicniPrehled);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageInvoices);
    resize(900, 600);

    connect(btnStornovat, &QPushButton::clicked, this, &Tfrm_knihaFakt::btnStornovatClick);
    connect(btnDel, &QPushButton::clicked, this, &Tfrm_knihaFakt::btnDelClick);
    connect(btnEdit, &QPushButton::clicked, this, &Tfrm_knihaFakt::btnEditClick);
    connect(btnShow, &QPushButton::clicked, this, &Tfrm_knihaFakt::btnShowClick);
    connect(btnTiskFaktur, &QPushButton::clicked, this, &Tfrm_knihaFakt::btnTiskFakturClick);
    connect(btnTiskPrehled, &QPushButton::clicked, this, &Tfrm_knihaFakt::btnTiskPrehledClick);
    connect(btnCreateFakt, &QPushButton::clicked, this, &Tfrm_knihaFakt::btnCreateFaktClick);
    connect(btnIsdoc, &QPushButton::clicked, this, &Tfrm_knihaFakt::btnIsdocClick);
    connect(gridInvoices, &ListGrid::titleClicked, this, &Tfrm_knihaFakt::gridInvoicesTitleClick);
    connect(gridInvoices, &ListGrid::doubleClicked, this, [this] { btnShowClick(); });
    // A width changed by the user goes straight into the settings under the column's position, as
    // text. The range check protects the fixed-size array.
    connect(gridInvoices, &ListGrid::columnWidthChanged, this, [](int column, int width) {
        if (column >= 0 && column < int(InvoicesColumnKeys.size()))
            Settings.InvoicesColumn.Height[size_t(column)] = QString::number(width);
    });
    connect(comboOdberatel, &QComboBox::currentIndexChanged, this, &Tfrm_knihaFakt::filterChanged);
    connect(comboForma, &QComboBox::currentIndexChanged, this, &Tfrm_knihaFakt::filterChanged);
    connect(dateOd, &QDateEdit::dateChanged, this, &Tfrm_knihaFakt::filterChanged);
    connect(dateDo, &QDateEdit::dateChanged, this, &Tfrm_knihaFakt::filterChanged);
    connect(checkStorno, &QCheckBox::toggled, this, &Tfrm_knihaFakt::filterChanged);
    // Roky empties and refills this box on every activation; the flag keeps those changes from
    // running the monthly statement each time.
    connect(comboRok, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            MesicniPrehled();
    });
    connect(comboGraf, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            MesicniPrehled();
    });
    // Connected without a check of its own, since MesicniPrehled tests the flag and the visible
    // tab itself.
    connect(checkZohlednitFiltr, &QCheckBox::toggled, this, &Tfrm_knihaFakt::MesicniPrehled);
    // The monthly figures are not kept up while their tab is hidden, so coming to it (index 1) has
    // to fetch them.
    connect(pageInvoices, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            MesicniPrehled();
    });
    // The queries are wired once, here, so the data module has to exist before the book is created
    // for these updates to work.
    if (DataModule_faktura) {
        Query *q = DataModule_faktura->IBQKnihaFaktur;
        // Remembers the chosen invoice by its ID, because a row number means nothing after a
        // reload with another filter or order. A row of -1 leaves the remembered ID in place for
        // the reopening below.
        connect(q, &Query::currentRowChanged, this, [this, q](int row) {
            if (row >= 0)
                m_selectedId = q->value(row, QStringLiteral("ID"));
        });
        connect(q, &Query::opened, this, [this, q] {
            if (m_selectedId.isValid())
                q->locate(QStringLiteral("ID"), m_selectedId);
            // A reload after a commit (this copy's or another's) brings new totals.
            showTotals();
            if (pageInvoices->currentWidget() == TabSheet2)
                MesicniPrehled();
        });
        // The counts come from every invoice's row, which a commit patches.
        connect(DataModule_faktura->IBQFakturyAll, &Query::opened, this, &Tfrm_knihaFakt::showCounts);
    }
}

// ------------------------------------------------------------- language step

void Tfrm_knihaFakt::Jazyk()
{
    setWindowTitle(tx("Caption", QStringLiteral("Kniha faktur")));
    // From here on the text in place is passed as the default for its key. Calling this again for
    // another language is therefore possible at any time.
    pageInvoices->setTabText(0, tx("Tab1", pageInvoices->tabText(0)));
    pageInvoices->setTabText(1, tx("Tab2", pageInvoices->tabText(1)));
    btnStornovat->setText(tx("btnStornovat", btnStornovat->text()));
    btnShow->setText(tx("btnShow", btnShow->text()));
    btnTiskFaktur->setText(tx("btnTisk", btnTiskFaktur->text()));
    btnTiskPrehled->setText(tx("btnTisk2", btnTiskPrehled->text()));
    btnCreateFakt->setText(tx("btnCreate", btnCreateFakt->text()));
    btnIsdoc->setText(tx("btnIsdoc", btnIsdoc->text()));
    // Message texts are kept in members, ready for the handlers that show them later.
    STR_ISDOC_FOLDER = tx("STR_ISDOC_FOLDER");
    STR_ISDOC_DONE = tx("STR_ISDOC_DONE");
    STR_ISDOC_FAILED = tx("STR_ISDOC_FAILED");
    btnDel->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnDel"), btnDel->text()));
    btnEdit->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnEdit"), btnEdit->text()));
    grpFiltr->setTitle(tx("filtr", grpFiltr->title()));
    lblOdberatel->setText(tx("Odberatel", lblOdberatel->text()));
    lblDatumOd->setText(tx("DatumVystavOd", lblDatumOd->text()));
    lblDatumDo->setText(tx("DatumVystavDo", lblDatumDo->text()));
    lblForma->setText(tx("Forma", lblForma->text()));
    checkStorno->setText(tx("ZobrazStorno", checkStorno->text()));
    grpPrehled->setTitle(tx("Prehled", grpPrehled->title()));
    lblPocetCelk->setText(tx("PocetCelk", lblPocetCelk->text()));
    lblPocetStorno->setText(tx("PocetStorno", lblPocetStorno->text()));
    lblPocetZobraz->setText(tx("PocetZobraz", lblPocetZobraz->text()));
    lblCenaBezDph1->setText(tx("CelkCenaBezDph", lblCenaBezDph1->text()));
    grpMesicniPrehled->setTitle(tx("MesicniPrehled", grpMesicniPrehled->title()));
    checkZohlednitFiltr->setText(tx("PrehledFiltr", checkZohlednitFiltr->text()));
    lblRok->setText(tx("Rok", lblRok->text()));
    lblZobrazGraf->setText(tx("ZobrazGraf", lblZobrazGraf->text()));
    lblGrafBar1->setText(tx("Bar1", lblGrafBar1->text()));
    lblGrafBar2->setText(tx("Bar2", lblGrafBar2->text()));
    {
        // Refilling the box changes its index, which would run the monthly overview in the middle
        // of the language change. The box returns to its first entry, the sums.
        const QSignalBlocker block(comboGraf);
        comboGraf->clear();
        comboGraf->addItems({tx("Graf1", QStringLiteral("Cena celkem")), tx("Graf2", QStringLiteral("Počet faktur"))});
        comboGraf->setCurrentIndex(0);
    }
    STR_ALLCUSTOMERS = tx("STR_ALLCUSTOMERS");
    STR_ALLINVOCIE_FORM = tx("STR_ALLINVOCIE_FORM");
    STR_NOINVOICE_OVERVIEW = tx("STR_NOINVOICE_OVERVIEW");
    STR_STORNOVATF_TEXT = tx("STR_STORNOVATF_TEXT");
    STR_STORNOVATF_CAPT = tx("STR_STORNOVATF_CAPT");
    STR_DELF_TEXT = tx("STR_DELF_TEXT");
    STR_DELF_CAPT = tx("STR_DELF_CAPT");
    STR_NOINVOICE_PRINT = tx("STR_NOINVOICE_PRINT");
    STR_STORNO_SUM = tx("STR_STORNO_SUM");
    // Only the first entry is a translated text; the others are data. The box is still empty when
    // the constructor calls this, as Odberatele runs at the first show.
    if (comboOdberatel->count() > 0)
        comboOdberatel->setItemText(0, STR_ALLCUSTOMERS);
    if (comboForma->count() > 0)
        comboForma->setItemText(0, STR_ALLINVOCIE_FORM);
    // Sets the price captions, which depend on the VAT setting as well as on the language, and the
    // column titles.
    ApplyVatPayer();
    // A new language changes the overview's texts, not its figures: shown
    // again from the figures held, and only while its page is in view (its
    // page and the book's activation fetch them anew).
    if (m_monthsHeld && isVisible() && pageInvoices->currentWidget() == TabSheet2)
        showMonthFigures();
}

// Adapts the list and the totals to whether the seller pays VAT. A non-payer sees a single price,
// titled without mention of VAT, and neither the price without VAT (column 3) nor the tax date
// (column 6).
void Tfrm_knihaFakt::ApplyVatPayer()
{
    const bool payer = Settings.PlatceDPH;
    gridInvoices->applyTitles(QStringLiteral("InvoicesColumn"), Settings.Currency);
    // Must follow applyTitles, which sets the titles in general; this one then replaces the title
    // of the price column.
    gridInvoices->columnsModel()->setTitle(
        2, Tr(QStringLiteral("InvoicesColumn"), payer ? QStringLiteral("CenaSDph") : QStringLiteral("Cena"),
              payer ? QStringLiteral("Cena s DPH") : QStringLiteral("Cena")));
    gridInvoices->setColumnHidden(3, !payer);
    gridInvoices->setColumnHidden(6, !payer);
    lblCenaSDph->setText(payer ? tx("CelkCenaSDph", QStringLiteral("Celková cena s DPH:")) : tx("CelkCena", QStringLiteral("Celková cena:")));
    lblCenaBezDph1->setVisible(payer);
    lblCenaBezDph2->setVisible(payer);
}

void Tfrm_knihaFakt::ZobrazVybraneSloupce()
{
    gridInvoices->applyColumnSettings(Settings.InvoicesColumn);
    // Comes second so that the VAT rule has the last word on columns 3 and 6, whatever the stored
    // column settings say.
    ApplyVatPayer();
}

// ---------------------------------------------------------------- the views

void Tfrm_knihaFakt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for instance on restoring a minimized
    // window; the contents are not loaded again for it.
    if (event->spontaneous())
        return;
    ZobrazVybraneSloupce();
    // Has to precede FormActivate: it sets the recipient back to "all", and the list is then
    // fetched with that filter.
    Odberatele();
    FormActivate();
}

// The event is passed on to QWidget after the refresh, so normal handling of the activation still
// takes place.
bool Tfrm_knihaFakt::event(QEvent *event)
{
    // The book's activation: every time its child window becomes the active one.
    if (event->type() == QEvent::WindowActivate && isVisible() && FormsReady())
        FormActivate();
    return QWidget::event(event);
}

void Tfrm_knihaFakt::closeEvent(QCloseEvent *event)
{
    // Keeps the check mark of the window's menu item in step with the closed book; there may be no
    // host or no such command.
    if (Host())
        if (QAction *item = Host()->command(QStringLiteral("mnuWindowsKnihaFakt")))
            item->setChecked(false);
    QWidget::closeEvent(event);
}

void Tfrm_knihaFakt::FormActivate()
{
    // The order counts: the payment forms and the years are refilled first because ViewInvoices
    // reads the chosen form and MesicniPrehled the chosen year.
    FormyUhrady();
    Roky();
    ViewInvoices();
    MesicniPrehled();
}

void Tfrm_knihaFakt::filterChanged()
{
    if (m_loading)
        return;
    // The list is brought up to date first; the monthly view follows and returns at once unless
    // its tab is in front.
    ViewInvoices();
    MesicniPrehled();
}

InvoiceBookFilter Tfrm_knihaFakt::currentFilter() const
{
    InvoiceBookFilter f;
    // Index 0 is the entry for all payment forms; an empty box reports -1 and is taken as 0 too.
    f.forma = std::max(0, comboForma->currentIndex());
    f.showCancelled = checkStorno->isChecked();
    const int r = comboOdberatel->currentIndex();
    // The box has the "all" entry in front, so box index 3 means Recipients[2]. The upper check
    // covers a box and a list of different length.
    if (r > 0 && r - 1 < Recipients.size()) {
        f.recipient = true;
        f.nazev = Recipients[r - 1].nazev;
        f.jmeno = Recipients[r - 1].jmeno;
    }
    f.from = dateOd->date();
    f.to = dateDo->date();
    return f;
}

void Tfrm_knihaFakt::Odberatele()
{
    // The former value is restored at the end instead of false, so that a caller that has already
    // set the flag keeps its protection.
    const bool was = m_loading;
    m_loading = true;
    comboOdberatel->clear();
    Recipients.clear();
    comboOdberatel->addItem(STR_ALLCUSTOMERS);
    // From the invoices' rows the program holds (and the change journal keeps
    // current): a statement of its own would read and sort every invoice again.
    if (Query *all = allInvoices()) {
        Recipients = InvoiceRecipients(*all);
        QStringList entries;
        entries.reserve(Recipients.size());
        // Entries follow the order of Recipients exactly, since currentFilter finds the recipient
        // by position.
        for (const TCustomers &c : std::as_const(Recipients))
            entries << RecipientEntryText(c.nazev, c.jmeno);
        comboOdberatel->addItems(entries);
    }
    // The choice falls back to "all" without a signal being acted on. The caller has to reload the
    // list afterwards, as showEvent and btnDelClick do.
    comboOdberatel->setCurrentIndex(0);
    m_loading = was;
}

void Tfrm_knihaFakt::FormyUhrady()
{
    const bool was = m_loading;
    m_loading = true;
    // The choice is remembered by its text, because positions may shift when payment forms are
    // added or removed.
    const QString chosen = comboForma->currentIndex() > 0 ? comboForma->currentText() : QString();
    comboForma->clear();
    comboForma->addItem(STR_ALLINVOCIE_FORM);
    if (Settings.Db.Connected && DataModule_faktura) {
        const db::RowSet rows =
            DataModule_faktura->IBSQL1.select(QStringLiteral("SELECT FORMA FROM INVOICE_FORM ORDER BY ID"));
        for (int r = 0; r < rows.rowCount(); ++r)
            comboForma->addItem(rows.toString(r, 0));
    }
    // The choice stays while its payment form exists.
    comboForma->setCurrentIndex(std::max(0, chosen.isEmpty() ? 0 : int(comboForma->findText(chosen))));
    m_loading = was;
}

void Tfrm_knihaFakt::Roky()
{
    const int current = Clock::today().year();
    QList<int> have;
    if (Settings.Db.Connected && DataModule_faktura) {
        // Only the first year counts; the date's index finds it at once.
        const QVariant first = DataModule_faktura->IBSQL1.scalar(
            QStringLiteral("SELECT EXTRACT(YEAR FROM MIN(DAT_VYSTAV)) FROM INVOICE WHERE ID>0"));
        // MIN over no rows is null; have then stays empty and only the current year is passed on.
        if (!first.isNull())
            have << first.toInt();
    }
    const QList<int> years = InvoiceYears(have, current);
    const QString chosen = comboRok->currentText();
    const bool was = m_loading;
    m_loading = true;
    comboRok->clear();
    for (int y : years)
        comboRok->addItem(QString::number(y));
    // On the first fill the current year is looked for, later the year chosen before. If it is not
    // among the entries, the last one is selected.
    const int at = comboRok->findText(chosen.isEmpty() ? QString::number(current) : chosen);
    comboRok->setCurrentIndex(at >= 0 ? at : comboRok->count() - 1);
    m_loading = was;
}

void Tfrm_knihaFakt::ViewInvoices()
{
    // Without a connection the list keeps what it shows.
    if (!Settings.Db.Connected || !DataModule_faktura)
        return;
    TDataModule_faktura &dm = *DataModule_faktura;
    Query *list = dm.IBQKnihaFaktur;
    // Filter and sort order are both part of the statement, so a change in either makes it differ
    // from the open one below.
    const SqlText s = InvoiceBookSql(currentFilter(), Sort.field, Sort.descending);
    // An open list of the same statement is current: the change journal patches
    // it after every commit. Activating the book fetches nothing.
    if (list->isOpen() && list->sql() == s.sql && list->params() == s.params && dm.IBQFakturyAll->isOpen()) {
        showTotals();
        showCounts();
        return;
    }
    // Reached only when something differs. The new statement and its parameters are set before the
    // query is closed and opened again.
    list->setSQL(s.sql);
    list->setParams(s.params);
    list->close();
    // Fetched on the worker thread (20 000 invoices take a few hundred
    // milliseconds); the window keeps painting meanwhile.
    dm.main().OpenOnWorker({list, dm.IBQFakturyAll});
    showTotals();
    showCounts();
}

void Tfrm_knihaFakt::showTotals()
{
    Query *list = DataModule_faktura ? DataModule_faktura->IBQKnihaFaktur : nullptr;
    // A query that is missing or not open counts as empty, so the labels show zero totals, not the
    // figures of an earlier list.
    const int n = list && list->isOpen() ? list->recordCount() : 0;
    labPocetZobraz->setText(QString::number(n));
    InvoiceSums sums;
    if (n > 0) {
        // The columns are looked up by name once and then read by index, which spares a name
        // lookup for each row and field.
        const int withVat = list->fieldIndex(QStringLiteral("CENA_S_DPH")),
                  withoutVat = list->fieldIndex(QStringLiteral("CENA_BEZ_DPH")), storno = list->fieldIndex(QStringLiteral("STORNO"));
        for (int r = 0; r < n; ++r)
            sums.add(list->value(r, withVat).toDouble(), list->value(r, withoutVat).toDouble(),
                     list->value(r, storno).toLongLong() == 1);
    }
    labCenaSDphZobraz->setText(TotalText(sums.withVat));
    lblCenaBezDph2->setText(TotalText(sums.withoutVat));
    // Listed cancelled invoices are summed apart, never in the total.
    labStornoSum->setText(FormatText(STR_STORNO_SUM, {QString::number(sums.cancelled), TotalText(sums.cancelledWithVat)}));
    labStornoSum->setVisible(sums.cancelled > 0);
}

void Tfrm_knihaFakt::showCounts()
{
    // These counts cover the whole book and do not depend on the filter, unlike the totals of the
    // listed invoices.
    if (!DataModule_faktura)
        return;
    // Issued invoices (a number, ID above 0) and cancelled ones (a number, STORNO 1).
    Query *all = DataModule_faktura->IBQFakturyAll;
    int issued = 0, cancelled = 0;
    if (all->isOpen()) {
        const int id = all->fieldIndex(QStringLiteral("ID")), number = all->fieldIndex(QStringLiteral("CIS_FAKT")),
                  storno = all->fieldIndex(QStringLiteral("STORNO"));
        for (int r = 0; r < all->recordCount(); ++r) {
            // A row without an invoice number is in neither count.
            if (all->value(r, number).isNull())
                continue;
            // The two tests are independent: a row with ID 5, a number and STORNO 1 raises both
            // counts, so the cancelled ones are normally part of the issued ones.
            if (all->value(r, id).toLongLong() > 0)
                ++issued;
            if (all->value(r, storno).toInt() == 1)
                ++cancelled;
        }
    }
    labPocetCelk->setText(QString::number(issued));
    labPocetStorno->setText(QString::number(cancelled));
}

void Tfrm_knihaFakt::gridInvoicesTitleClick(const QString &field)
{
    // While no column is marked, the default sort field stands in for the marked one. Sort must be
    // updated before ViewInvoices, which builds the ORDER of the statement from it.
    Sort.titleClick(field, gridInvoices->markedField().isEmpty() ? InvoicesDefaultSort : gridInvoices->markedField());
    ViewInvoices();
    // Marked after the reload, with the direction that Sort settled on.
    gridInvoices->markSorted(field, Sort.descending);
}

Query *Tfrm_knihaFakt::allInvoices()
{
    // Null means there is nothing to read from; Odberatele then offers just the entry for all
    // recipients.
    if (!Settings.Db.Connected || !DataModule_faktura)
        return nullptr;
    TDataModule_faktura &dm = *DataModule_faktura;
    Query *all = dm.IBQFakturyAll;
    // Opened on first need; later calls reuse the rows already held.
    if (!all->isOpen())
        dm.main().OpenOnWorker({all});
    return all;
}

std::pair<MonthFigures, MonthFigures> Tfrm_knihaFakt::monthFigures(int year)
{
    MonthFigures current, previous;
    if (!DataModule_faktura)
        return {current, previous};
    // With the filter box unticked, the ID and the dates are the only conditions, so cancelled
    // invoices are included in the figures.
    QString where = QStringLiteral("A.ID>0");
    QVariantList params;
    if (checkZohlednitFiltr->isChecked()) {
        // Takes over the conditions of the list, its own dates among the filter values; the
        // two-year range below is applied in addition.
        const SqlText cond = InvoiceFilterConditions(currentFilter());
        where = cond.sql;
        params = cond.params;
    }
    // Both years by the issue date's index.
    params << QDateTime(QDate(year - 1, 1, 1), QTime(0, 0)) << QDateTime(QDate(year + 1, 1, 1), QTime(0, 0));
    const db::RowSet rows = DataModule_faktura->IBSQL1.select(
        QStringLiteral("SELECT EXTRACT(YEAR FROM A.DAT_VYSTAV), EXTRACT(MONTH FROM A.DAT_VYSTAV), A.CENA_S_DPH "
                       "FROM INVOICE A WHERE %1 AND A.DAT_VYSTAV>=? AND A.DAT_VYSTAV<?")
            .arg(where),
        params);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int y = int(rows.toInt(r, 0)), m = int(rows.toInt(r, 1));
        // Keeps the array index below within 0 to 11 and drops rows of other years.
        if (m < 1 || m > 12 || (y != year && y != year - 1))
            continue;
        MonthFigures &f = y == year ? current : previous;
        // Each price is rounded on its own before it is added. The same rounded value goes to the
        // month and to the year, so the total equals the sum of the months shown.
        const double v = RoundWhole(rows.toDouble(r, 2));
        f.sum[size_t(m - 1)] += v;
        f.count[size_t(m - 1)] += 1;
        // Slot 12 holds the year's total, after the months in slots 0 to 11.
        f.sum[12] += v;
        f.count[12] += 1;
    }
    return {current, previous};
}

void Tfrm_knihaFakt::MesicniPrehled()
{
    if (m_loading || !Settings.Db.Connected || !DataModule_faktura)
        return;
    // Built when its tab shows (switching to it builds it afresh): the book's
    // list tab never waits for it.
    if (pageInvoices->currentWidget() != TabSheet2)
        return;
    // An empty box gives 0, and there is then no year to ask for.
    const int year = comboRok->currentText().toInt();
    if (year <= 0)
        return;
    // Both years are kept in members so that showMonthFigures can draw them again without asking
    // the database.
    std::tie(Current, Previous) = monthFigures(year);

    // Tells Jazyk that there are figures to redraw in the new language.
    m_monthsHeld = true;
    showMonthFigures();
}

void Tfrm_knihaFakt::showMonthFigures()
{
    // Writes one cell, creating its item the first time and reusing it later; the table owns the
    // item once it is set.
    auto set = [this](int r, int c, const QString &text) {
        auto *item = StringGrid->item(r, c);
        if (!item) {
            item = new QTableWidgetItem;
            StringGrid->setItem(r, c, item);
        }
        item->setText(text);
        // Figures are aligned to the right; the header row and the column of month names keep the
        // default alignment.
        if (c > 0 && r > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    for (int c = 0; c < 5; ++c) {
        set(0, c, tx(QByteArray("gridSloupec" + QByteArray::number(c + 1)).constData()));
        QFont bold = StringGrid->font();
        bold.setBold(true);
        // The item exists by now, since the set call above has created it.
        StringGrid->item(0, c)->setFont(bold);
    }
    QStringList months;
    for (int m = 0; m < 12; ++m)
        months << LangStr().Month[size_t(m)];
    // Grid row r shows slot r - 1: row 1 is January (slot 0) and row 13 the year's total (slot
    // 12).
    for (int r = 1; r <= 13; ++r) {
        const size_t i = size_t(r - 1);
        set(r, 0, r <= 12 ? months[r - 1] : LangStr().CelkemRok);
        set(r, 1, FormatCount(qint64(Current.sum[i])));
        set(r, 2, QString::number(Current.count[i]));
        set(r, 3, MonthDiffText(Previous.sum[i], Current.sum[i]));
        set(r, 4, MonthDiffText(Previous.count[i], Current.count[i]));
    }

    QList<double> mine, other;
    // No selection (-1) is treated like the first entry, so the chart then shows sums.
    const bool sums = comboGraf->currentIndex() <= 0;
    // The chart takes the twelve months without the total in slot 12, which would dwarf them.
    for (size_t m = 0; m < 12; ++m) {
        mine << (sums ? Current.sum[m] : double(Current.count[m]));
        other << (sums ? Previous.sum[m] : double(Previous.count[m]));
    }
    ShowMonths(DBChart1, months, mine, other,
               sums ? Settings.Currency : Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_GRAF_Y_POCET")));
}

QString Tfrm_knihaFakt::recipientFilterText() const
{
    // The first entry means no recipient filter and gives an empty text; the printed overview
    // receives this.
    return comboOdberatel->currentIndex() > 0 ? comboOdberatel->currentText() : QString();
}

void Tfrm_knihaFakt::WriteLayout(IniFile &ini) const
{
    // Inside the main window the book sits in a QMdiSubWindow, and that frame carries the size,
    // position and maximized state. A book standing alone is its own frame.
    const QWidget *frame = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
    const WindowShow show = frame->isMaximized() ? WindowShow::Maximized
                            : frame->isMinimized() ? WindowShow::Minimized
                                                   : WindowShow::Normal;
    WriteInvoicesBookSettings(ini, dateOd->date(), dateDo->date(), checkStorno->isChecked(), show, frame->geometry());
}

// ---------------------------------------------------------------- commands

bool Tfrm_knihaFakt::hasRows() const
{
    // Rows alone are not enough: the commands read the current record, so one must be selected.
    return gridInvoices->hasRows() && gridInvoices->query()->currentRow() >= 0;
}

bool Tfrm_knihaFakt::loginCondition() const
{
    // True for a logged-in user, or for anyone when the settings do not require a login. Editing
    // and viewing test this silently, while cancelling, deleting and creating call PassLoginGuard.
    return Settings.User.Id > 0 || !Settings.UserSettings.RequireLogin;
}

void Tfrm_knihaFakt::btnStornovatClick()
{
    if (!PassLoginGuard())
        return;
    if (!hasRows() || !DataModule_faktura)
        return;
    // The ID is taken before the question is asked, so a reload or a move in the list while the
    // dialog is open cannot change which invoice is meant.
    const int id = int(gridInvoices->query()->current(QStringLiteral("ID")).toLongLong());
    if (!AskYesNo(STR_STORNOVATF_TEXT, STR_STORNOVATF_CAPT))
        return;
    TDataModule_faktura &dm = *DataModule_faktura;
    // The rental's invoice number is emptied and the invoice marked in the same write. The invoice
    // stays in the table with STORNO 1; if the write fails, nothing is refreshed.
    if (!RunWrite(dm.main(), [&] {
            EmptyRentalInvoiceNumber(dm.IBSQL1, id);
            dm.IBSQL1.exec(QStringLiteral("UPDATE INVOICE SET STORNO=1 WHERE ID=?"), {id});
        }))
        return;
    // With EventRefresh on, no refresh is requested here; otherwise the host has to be told.
    if (!Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
}

void Tfrm_knihaFakt::btnDelClick()
{
    if (!PassLoginGuard())
        return;
    if (!hasRows() || !DataModule_faktura)
        return;
    // Fixed before the question, for the same reason as in btnStornovatClick.
    const int id = int(gridInvoices->query()->current(QStringLiteral("ID")).toLongLong());
    if (!AskYesNo(STR_DELF_TEXT, STR_DELF_CAPT))
        return;
    TDataModule_faktura &dm = *DataModule_faktura;
    // The reference held by the rental is emptied before the row itself is deleted, while the
    // invoice still exists.
    if (!RunWrite(dm.main(), [&] {
            EmptyRentalInvoiceNumber(dm.IBSQL1, id);
            dm.IBSQL1.exec(QStringLiteral("DELETE FROM INVOICE WHERE ID=?"), {id});
        }))
        return;
    // The deleted invoice may have been the recipient's last one. Rebuilding the entries also
    // resets the choice to "all", so the list has to be loaded again right after.
    Odberatele();
    ViewInvoices();
    if (!Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
}

void Tfrm_knihaFakt::openEditor(const QString &mode)
{
    // The editor may not have been set, and without a current record there is nothing to open.
    if (!m_editor || !hasRows())
        return;
    Query *q = gridInvoices->query();
    m_editor->Mode = mode;
    m_editor->RecordId = int(q->current(QStringLiteral("ID")).toLongLong());
    // The number the invoice has now, handed over separately from the record's ID.
    m_editor->OriginalNumber = int(q->current(QStringLiteral("CIS_FAKT")).toLongLong());
    InvoicePrefill p;
    // The recipient is taken from the invoice's own row, as it was written there. The id of 0 and
    // fromDatabase = false below go with that: no customer record is named.
    p.recipient.jmeno = q->current(QStringLiteral("JMENO")).toString();
    p.recipient.firma = q->current(QStringLiteral("NAZEV")).toString();
    p.recipient.ico = q->current(QStringLiteral("ICO")).toString();
    p.recipient.dic = q->current(QStringLiteral("DIC")).toString();
    p.recipient.ulice = q->current(QStringLiteral("ULICE")).toString();
    p.recipient.cislo = q->current(QStringLiteral("CISLO")).toString();
    p.recipient.mesto = q->current(QStringLiteral("MESTO")).toString();
    p.recipient.psc = q->current(QStringLiteral("PSC")).toString();
    p.recipient.id = 0;
    p.fromDatabase = false;
    m_editor->Prefill = p;
    // Has to be last, since the editor works from the mode, record and prefill set above.
    m_editor->Execute();
}

void Tfrm_knihaFakt::btnEditClick()
{
    if (!loginCondition())
        return;
    // Differs from btnShowClick in the mode alone; openEditor does the rest.
    openEditor(QStringLiteral("EDIT"));
}

void Tfrm_knihaFakt::btnShowClick()
{
    if (!loginCondition())
        return;
    // Also reached by a double click in the list.
    openEditor(QStringLiteral("SHOW"));
}

void Tfrm_knihaFakt::btnTiskFakturClick()
{
    // 0 stands for no usable row, so a missing selection and an ID that is not positive end in the
    // same message.
    const int id = hasRows() ? int(gridInvoices->query()->current(QStringLiteral("ID")).toLongLong()) : 0;
    if (id <= 0) {
        ShowInfo(STR_NOINVOICE_PRINT);
        return;
    }
    if (!m_report)
        return;
    m_report->PrintMode = QStringLiteral("kniha");
    m_report->InvoiceId = id;
    // Set explicitly so that a rental left over from an earlier use of the report does not remain
    // beside the invoice.
    m_report->RentId = 0;
    m_report->Preview();
}

void Tfrm_knihaFakt::btnTiskPrehledClick()
{
    Query *q = gridInvoices->query();
    // An overview is made of what the list shows, so an empty or closed list ends here with a
    // message.
    if (!q || !q->isOpen() || q->recordCount() == 0) {
        ShowInfo(STR_NOINVOICE_OVERVIEW);
        return;
    }
    if (!m_overview)
        return;
    QList<OverviewRow> rows;
    // Copies the listed rows in their present order, so the printout follows the filter and
    // sorting of the list. Cancelled invoices are included, with their flag.
    for (int r = 0; r < q->recordCount(); ++r) {
        OverviewRow o;
        o.number = q->asString(r, QStringLiteral("CIS_FAKT"));
        o.issued = FormatDate(q->asDateTime(r, QStringLiteral("DAT_VYSTAV")).date());
        o.nazev = q->asString(r, QStringLiteral("NAZEV"));
        o.jmeno = q->asString(r, QStringLiteral("JMENO"));
        o.forma = q->asString(r, QStringLiteral("FORMA_UHRADY"));
        o.withVat = q->asDouble(r, QStringLiteral("CENA_S_DPH"));
        o.withoutVat = q->asDouble(r, QStringLiteral("CENA_BEZ_DPH"));
        o.cancelled = q->value(r, QStringLiteral("STORNO")).toLongLong() == 1;
        rows << o;
    }
    m_overview->Rows = rows;
    // The period and the recipient describe the filter under which the rows were listed.
    m_overview->Od = dateOd->date();
    m_overview->Do = dateDo->date();
    m_overview->Recipient = recipientFilterText();
    m_overview->Preview();
}

void Tfrm_knihaFakt::btnCreateFaktClick()
{
    if (!PassLoginGuard())
        return;
    if (!m_editor)
        return;
    m_editor->Mode = QStringLiteral("INSERT_CLEAR");
    // An empty prefill and a record ID of 0 remove what openEditor may have left in the same
    // editor object.
    m_editor->Prefill = InvoicePrefill();
    m_editor->RecordId = 0;
    m_editor->Execute();
}

QList<int> Tfrm_knihaFakt::invoicesToExport() const
{
    // The invoices chosen in the list when there are several, else all listed;
    // a cancelled invoice is no invoice for the accountant.
    Query *q = gridInvoices->query();
    QList<int> rows;
    if (!q || !q->isOpen())
        return {};
    // The grid's rows and the query's records share their numbering, which lets a selected row be
    // read from the query directly.
    const QModelIndexList chosen = gridInvoices->selectionModel()->selectedRows();
    // One selected row is simply the current record and does not count as a choice: with 1 of 40
    // selected, all 40 are considered; with 3 selected, just those 3.
    if (chosen.size() > 1) {
        for (const QModelIndex &i : chosen)
            rows << i.row();
        // The selection comes in the order it was made; sorting restores the order of the list.
        std::sort(rows.begin(), rows.end());
    } else {
        for (int r = 0; r < q->recordCount(); ++r)
            rows << r;
    }
    QList<int> ids;
    for (int r : std::as_const(rows))
        if (q->value(r, QStringLiteral("STORNO")).toLongLong() != 1)
            ids << int(q->value(r, QStringLiteral("ID")).toLongLong());
    return ids;
}

void Tfrm_knihaFakt::btnIsdocClick()
{
    if (!DataModule_faktura)
        return;
    const QList<int> ids = invoicesToExport();
    // Also the case when the chosen invoices are all cancelled.
    if (ids.isEmpty()) {
        ShowInfo(STR_NOINVOICE_PRINT);
        return;
    }
    // A function set in chooseIsdocFolder takes the place of the dialog and must return the folder
    // in the same way, empty for "cancelled".
    const QString folder = chooseIsdocFolder ? chooseIsdocFolder()
                                             : QFileDialog::getExistingDirectory(this, STR_ISDOC_FOLDER, QDir::homePath());
    if (folder.isEmpty())
        return;
    QStringList failed;
    const QStringList written = ExportIsdoc(DataModule_faktura->IBSQL1, ids, folder, &failed);
    // If any invoice failed, the failures are listed and the success message is left out, even
    // when others were written.
    if (!failed.isEmpty())
        ShowError(FormatText(STR_ISDOC_FAILED, {failed.join(QStringLiteral("\n"))}));
    else
        ShowInfo(FormatText(STR_ISDOC_DONE, {QString::number(written.size()), QDir::toNativeSeparators(folder)}));
}
