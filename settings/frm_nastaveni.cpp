/*
 * Builds the settings dialog, fills it from the global Settings, and writes it back on Save.
 * ShowDialog runs FormShow, which copies the settings into the widgets and clears the "touched"
 * flags; user actions set those flags again, and btnSaveClick uses them to skip groups nobody
 * changed. Some controls do not wait for Save: the language, the rounding, the start with the
 * system, the events panel and the codebook entries take effect at once, and Storno does not take
 * them back. The codebook grids show the data modules' queries through models, and their changes
 * go through the codebook functions.
 */
#include "settings/frm_nastaveni.h"

#include "base/dialogs.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "base/mainhost.h"
#include "base/windowplace.h"
#include "data/datamodule_main.h"
#include "data/query.h"
#include "lists/numberfield.h"
#include "settings/autostart.h"
#include "settings/codebookeditor.h"
#include "settings/codebookgrid.h"
#include "lists/columnviews.h"
#include "settings/frm_select.h"
#include "settings/settingslogic.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

Tfrm_nastaveni *frm_nastaveni = nullptr;

namespace {

const QString kSection = QStringLiteral("frmSettings");

// Sets the object name and hands back the same pointer with its own type, so a widget is created,
// named and assigned in one expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *wrappedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *l = named(new QLabel(text, parent), name);
    l->setWordWrap(true);
    return l;
}

// Makes one ticked row for each column key, with placeholder texts. The row number is the link to
// everything else: fillColumnTitles sets the text of row i, and fillView and storeView read and
// write View[i]. Rows must therefore not be sorted, inserted or removed.
QListWidget *checkList(const char *name, int entries, QWidget *parent)
{
    auto *list = named(new QListWidget(parent), name);
    for (int i = 0; i < entries; ++i) {
        auto *item = new QListWidgetItem(QStringLiteral("Item %1").arg(i + 1), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
    return list;
}

// The grid takes ownership of neither its model nor its delegate, so the delegate is made a child
// of the grid and the model belongs to the dialog. No sorting is put between them, so a grid row
// is used directly as a row of the codebook query in editEntry and deleteEntry.
QTableView *codebookGrid(const char *name, CodebookModel *model, QWidget *parent)
{
    auto *grid = named(new QTableView(parent), name);
    grid->setModel(model);
    grid->setItemDelegate(new CodebookDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(19);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setAlternatingRowColors(false);
    return grid;
}

// A column of Add / Delete / Edit buttons beside a codebook grid.
QVBoxLayout *codebookButtonsColumn(QPushButton *&add, QPushButton *&del, QPushButton *&edit, const char *addName,
                                   const char *delName, const char *editName, QWidget *parent)
{
    // The three pointers come in by reference, so the dialog's members are filled here. The
    // buttons already have their parent; the returned layout has none until the caller adds it to
    // its own.
    add = named(new QPushButton(QStringLiteral("Přidat"), parent), addName);
    del = named(new QPushButton(QStringLiteral("Smazat"), parent), delName);
    edit = named(new QPushButton(QStringLiteral("Upravit"), parent), editName);
    auto *column = new QVBoxLayout;
    column->addWidget(add);
    column->addWidget(del);
    column->addWidget(edit);
    column->addStretch();
    return column;
}

// Stops at the shorter of the two, so a title too many is ignored and a row without a title keeps
// its text.
void setTexts(const QStringList &titles, QListWidget *list)
{
    for (int i = 0; i < list->count() && i < titles.size(); ++i)
        list->item(i)->setText(titles.at(i));
}

void fillView(QListWidget *list, const TParamsColumn &columns)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // A row that cannot be ticked by the user is one that always shows, whatever the settings
        // say. For the others only the exact text "False" hides the column; an empty text counts
        // as shown.
        const bool locked = !(item->flags() & Qt::ItemIsUserCheckable);
        const bool on = locked || columns.View[size_t(i)] != QLatin1String("False");
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// Locked rows were ticked by fillView, so they are stored as shown.
void storeView(const QListWidget *list, TParamsColumn &columns)
{
    for (int i = 0; i < list->count() && i < MaxListColumns; ++i)
        columns.View[size_t(i)] = BoolText(list->item(i)->checkState() == Qt::Checked);
}

} // namespace

Tfrm_nastaveni::Tfrm_nastaveni(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_nastaveni"));
    setWindowTitle(QStringLiteral("Nastavení programu"));
    resize(740, 520);

    pageNastaveni = named(new QTabWidget(this), "pageNastaveni");
    buildPage1();
    buildPage2();
    buildPage3();
    buildPage4();
    buildPage5();
    buildPage6();

    btnSave = named(new QPushButton(QStringLiteral("Uložit"), this), "btnSave");
    btnSave->setDefault(true);
    btnStorno = named(new QPushButton(QStringLiteral("Storno"), this), "btnStorno");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnStorno);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pageNastaveni);
    layout->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    // Storno only closes the dialog. The edited fields are lost at the next FormShow, which fills
    // them from Settings again, while everything that acted at once stays.
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);

    frm_nastaveni = this;
    // Jazyk sets texts on widgets of every page, so the dialog may be registered for language
    // changes only when all six pages exist. NastavZobrazJazyk also needs them, because it fills
    // the language list of page 5.
    RegisterLocalizable(this);
    NastavZobrazJazyk();
}

// Unregistered first, so that no language change reaches a dialog being destroyed. The global
// pointer is cleared only when it still points here; a dialog created later may have taken it
// over.
Tfrm_nastaveni::~Tfrm_nastaveni()
{
    UnregisterLocalizable(this);
    if (frm_nastaveni == this)
        frm_nastaveni = nullptr;
}

// ------------------------------------------------------------------ pages

void Tfrm_nastaveni::buildPage1()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    grpData = named(new QGroupBox(QStringLiteral("Přístup k datům:"), page), "grpData");
    pageLayout->addWidget(grpData);
    pageLayout->addStretch();

    lblData = wrappedLabel("lblData", QStringLiteral("Vyberte, kde je uložena databáze programu."), grpData);
    rbLocal = named(new QRadioButton(QStringLiteral("Lokální (výchozí)"), grpData), "rbLocal");
    lblLocal = wrappedLabel("lblLocal", QStringLiteral("Databáze ve složce programu."), grpData);
    rbLocalOther = named(new QRadioButton(QStringLiteral("Lokální (volitelné umístění)"), grpData), "rbLocalOther");
    lblLocalOther = wrappedLabel("lblLocalOther", QStringLiteral("Databáze v jiné složce tohoto počítače."), grpData);
    editFolder = named(new QLineEdit(grpData), "editFolder");
    btnBrowseData = named(new QPushButton(QStringLiteral("Vybrat složku"), grpData), "btnBrowseData");
    rbRemote = named(new QRadioButton(QStringLiteral("Vzdálený"), grpData), "rbRemote");
    lblRemote = wrappedLabel("lblRemote", QStringLiteral("Databáze na databázovém serveru."), grpData);
    lblRemote2 = wrappedLabel("lblRemote2", QStringLiteral("Zadejte IP adresu serveru, dvojtečku a složku se souborem databáze."), grpData);
    editFolder2 = named(new QLineEdit(grpData), "editFolder2");

    auto *radios = new QButtonGroup(this);
    radios->addButton(rbLocal);
    radios->addButton(rbLocalOther);
    radios->addButton(rbRemote);

    auto *g = new QGridLayout(grpData);
    // Column 0 is only an indent of 18 pixels: the radio buttons span all columns, while their
    // descriptions and fields start in column 1.
    g->setColumnMinimumWidth(0, 18);
    g->addWidget(lblData, 0, 0, 1, 3);
    g->addWidget(rbLocal, 1, 0, 1, 3);
    g->addWidget(lblLocal, 2, 1, 1, 2);
    g->addWidget(rbLocalOther, 3, 0, 1, 3);
    g->addWidget(lblLocalOther, 4, 1, 1, 2);
    g->addWidget(editFolder, 5, 1);
    g->addWidget(btnBrowseData, 5, 2);
    g->addWidget(rbRemote, 6, 0, 1, 3);
    g->addWidget(lblRemote, 7, 1, 1, 2);
    g->addWidget(lblRemote2, 8, 1, 1, 2);
    g->addWidget(editFolder2, 9, 1);
    g->setColumnStretch(1, 1);

    for (QRadioButton *rb : {rbLocal, rbLocalOther, rbRemote}) {
        // Two signals with different jobs. clicked comes only from the user, so the setChecked
        // calls in FormShow do not mark the location as touched. toggled comes from both, so the
        // fields are enabled correctly either way. A change toggles two buttons, one off and one
        // on; only the one going on is acted on.
        connect(rb, &QRadioButton::clicked, this, [this] { locationTouched = true; });
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                radioToggled();
        });
    }
    // textEdited is not sent for setText, so filling the fields from Settings leaves the flag
    // alone. Code that sets a field on the user's behalf, such as btnBrowseDataClick, has to set
    // the flag itself.
    connect(editFolder, &QLineEdit::textEdited, this, [this] { locationTouched = true; });
    connect(editFolder2, &QLineEdit::textEdited, this, [this] { locationTouched = true; });
    connect(btnBrowseData, &QPushButton::clicked, this, [this] { btnBrowseDataClick(); });

    pageNastaveni->addTab(page, QStringLiteral("Databázový systém"));
}

void Tfrm_nastaveni::buildPage2()
{
    auto *page = new QWidget;
    auto *pageLayout = new QHBoxLayout(page);

    grpCustomerAttr = named(new QGroupBox(QStringLiteral("Vybrat atributy:"), page), "grpCustomerAttr");
    lblCustomersAttr = wrappedLabel("lblCustomersAttr", QStringLiteral("(zaškrtnuté se budou v tabulce ukazovat)"), grpCustomerAttr);
    chkCustomersColumn = checkList("chkCustomersColumn", int(CustomersColumnKeys.size()), grpCustomerAttr);
    // The type and the name always show.
    for (int i : {1, 2})
        chkCustomersColumn->item(i)->setFlags(Qt::ItemIsSelectable);
    auto *a = new QVBoxLayout(grpCustomerAttr);
    a->addWidget(lblCustomersAttr);
    a->addWidget(chkCustomersColumn);

    grpCustomersType = named(new QGroupBox(QStringLiteral("Typy zákazníků:"), page), "grpCustomersType");
    // The query is looked up once, when the page is built, and the model keeps that pointer. The
    // order of the fields fixes the order of the columns, and the titles given in Jazyk must
    // follow it: name, discount, colour.
    m_customerTypes = new CodebookModel(CodebookQuery(Codebook::CustomerTypes),
                                        {QStringLiteral("TYP"), QStringLiteral("SLEVA"), QStringLiteral("BARVA")}, this);
    gridTypyZakazniku = codebookGrid("gridTypyZakazniku", m_customerTypes, grpCustomersType);
    gridTypyZakazniku->setColumnWidth(0, 150);
    gridTypyZakazniku->setColumnWidth(1, 90);   // room for "Discount %"
    auto *t = new QHBoxLayout(grpCustomersType);
    t->addWidget(gridTypyZakazniku, 1);
    t->addLayout(codebookButtonsColumn(btnAddTypeCust, btnDelTypeCust, btnEditTypeCust, "btnAddTypeCust",
                                       "btnDelTypeCust", "btnEditTypeCust", grpCustomersType));

    pageLayout->addWidget(grpCustomerAttr, 2);
    pageLayout->addWidget(grpCustomersType, 3);

    connect(btnAddTypeCust, &QPushButton::clicked, this, [this] { btnAddTypeCustClick(); });
    connect(btnEditTypeCust, &QPushButton::clicked, this, [this] { btnEditTypeCustClick(); });
    connect(btnDelTypeCust, &QPushButton::clicked, this, [this] { btnDelTypeCustClick(); });
    // A double click does the same as the Edit button: both go through editEntry, which works on
    // the grid's current row.
    connect(gridTypyZakazniku, &QTableView::doubleClicked, this, [this] { btnEditTypeCustClick(); });

    pageNastaveni->addTab(page, QStringLiteral("Seznam zákazníků"));
}

void Tfrm_nastaveni::buildPage3()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pgZbozi = named(new QTabWidget(page), "pgZbozi");
    pageLayout->addWidget(pgZbozi);

    auto *columns = new QWidget;
    auto *cl = new QVBoxLayout(columns);
    grpGoodsAttr = named(new QGroupBox(QStringLiteral("Vybrat atributy:"), columns), "grpGoodsAttr");
    lblGoodsAttr = wrappedLabel("lblGoodsAttr", QStringLiteral("(zaškrtnuté se budou v tabulce ukazovat)"), grpGoodsAttr);
    // recaptionGoodsPrices counts on this list having the three price columns in rows 9 to 11, so
    // a change to the order of GoodsColumnKeys must be carried over there.
    chkGoodsColumn = checkList("chkGoodsColumn", int(GoodsColumnKeys.size()), grpGoodsAttr);
    auto *a = new QVBoxLayout(grpGoodsAttr);
    a->addWidget(lblGoodsAttr);
    a->addWidget(chkGoodsColumn);
    cl->addWidget(grpGoodsAttr);
    pgZbozi->addTab(columns, QStringLiteral("Zobrazované sloupce"));

    auto *codebooks = new QWidget;
    auto *kl = new QVBoxLayout(codebooks);
    lblBarvyInfo = wrappedLabel("lblBarvyInfo",
                                QStringLiteral("Barevné zvýraznění stavů zboží má vyšší prioritu než zvýraznění "
                                               "jednotlivých typů zboží."),
                                codebooks);
    kl->addWidget(lblBarvyInfo);

    grpGoodsType = named(new QGroupBox(QStringLiteral("Typy zboží:"), codebooks), "grpGoodsType");
    // Two columns only: of the three codebooks, the customer types alone have a discount.
    m_goodsTypes = new CodebookModel(CodebookQuery(Codebook::GoodsTypes), {QStringLiteral("TYP"), QStringLiteral("BARVA")}, this);
    gridZboziTypy = codebookGrid("gridZboziTypy", m_goodsTypes, grpGoodsType);
    gridZboziTypy->setColumnWidth(0, 200);
    auto *tl = new QHBoxLayout(grpGoodsType);
    tl->addWidget(gridZboziTypy, 1);
    tl->addLayout(codebookButtonsColumn(btnAddTypeGoods, btnDelTypeGoods, btnEditTypeGoods, "btnAddTypeGoods",
                                        "btnDelTypeGoods", "btnEditTypeGoods", grpGoodsType));
    kl->addWidget(grpGoodsType);

    grpGoodsState = named(new QGroupBox(QStringLiteral("Stavy zboží:"), codebooks), "grpGoodsState");
    m_goodsStates = new CodebookModel(CodebookQuery(Codebook::GoodsStates), {QStringLiteral("STAV"), QStringLiteral("BARVA")}, this);
    gridZboziStavy = codebookGrid("gridZboziStavy", m_goodsStates, grpGoodsState);
    gridZboziStavy->setColumnWidth(0, 200);
    auto *sl = new QHBoxLayout(grpGoodsState);
    sl->addWidget(gridZboziStavy, 1);
    sl->addLayout(codebookButtonsColumn(btnAddStateGoods, btnDelStateGoods, btnEditStateGoods, "btnAddStateGoods",
                                        "btnDelStateGoods", "btnEditStateGoods", grpGoodsState));
    kl->addWidget(grpGoodsState);
    pgZbozi->addTab(codebooks, QStringLiteral("Typy a stavy"));

    connect(btnAddTypeGoods, &QPushButton::clicked, this, [this] { btnAddTypeGoodsClick(); });
    connect(btnEditTypeGoods, &QPushButton::clicked, this, [this] { btnEditTypeGoodsClick(); });
    connect(btnDelTypeGoods, &QPushButton::clicked, this, [this] { btnDelTypeGoodsClick(); });
    connect(gridZboziTypy, &QTableView::doubleClicked, this, [this] { btnEditTypeGoodsClick(); });
    connect(btnAddStateGoods, &QPushButton::clicked, this, [this] { btnAddStateGoodsClick(); });
    connect(btnEditStateGoods, &QPushButton::clicked, this, [this] { btnEditStateGoodsClick(); });
    connect(btnDelStateGoods, &QPushButton::clicked, this, [this] { btnDelStateGoodsClick(); });
    connect(gridZboziStavy, &QTableView::doubleClicked, this, [this] { btnEditStateGoodsClick(); });

    pageNastaveni->addTab(page, QStringLiteral("Seznam zboží"));
}

void Tfrm_nastaveni::buildPage4()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    grpRentsAttr = named(new QGroupBox(QStringLiteral("Vybrat atributy:"), page), "grpRentsAttr");
    lblRentsAttr = wrappedLabel("lblRentsAttr", QStringLiteral("(zaškrtnuté se budou v tabulce ukazovat)"), grpRentsAttr);
    chkRentsColumn = checkList("chkRentsColumn", int(RentsColumnKeys.size()), grpRentsAttr);
    // Fills the list downwards and goes on in a further column when the height is used up; Adjust
    // lays the rows out again whenever the list is resized.
    chkRentsColumn->setFlow(QListView::TopToBottom);
    chkRentsColumn->setWrapping(true);
    chkRentsColumn->setResizeMode(QListView::Adjust);
    auto *a = new QVBoxLayout(grpRentsAttr);
    a->addWidget(lblRentsAttr);
    a->addWidget(chkRentsColumn);
    pageLayout->addWidget(grpRentsAttr);
    pageNastaveni->addTab(page, QStringLiteral("Seznam vypůjček"));
}

void Tfrm_nastaveni::buildPage5()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    lblLangTxt = wrappedLabel("lblLangTxt", QStringLiteral("Jazyk programu se změní ihned po výběru."), page);
    lblLang = named(new QLabel(QStringLiteral("Vyberte jazyk:"), page), "lblLang");
    lvLng = named(new QTreeWidget(page), "lvLng");
    // Column 0 carries the icon and the marker of the language in use, then come the code, the
    // name and the file name. lvLngClick identifies the clicked language by the text in column 3,
    // so that column must keep the plain file name.
    lvLng->setColumnCount(4);
    lvLng->setRootIsDecorated(false);
    lvLng->setHeaderLabels({QString(), QStringLiteral("Kód jazyka:"), QStringLiteral("Jazyk:"), QStringLiteral("Soubor s jazykem:")});
    lvLng->setColumnWidth(0, 70);
    lvLng->setColumnWidth(1, 100);
    lvLng->setColumnWidth(2, 160);
    pageLayout->addWidget(lblLangTxt);
    pageLayout->addWidget(lblLang);
    pageLayout->addWidget(lvLng, 1);

    auto *row = new QHBoxLayout;
    grpCurrency = named(new QGroupBox(QStringLiteral("Měna:"), page), "grpCurrency");
    lblCurrency = named(new QLabel(QStringLiteral("Zkratka měny:"), grpCurrency), "lblCurrency");
    editCurrency = named(new QLineEdit(grpCurrency), "editCurrency");
    editCurrency->setMaxLength(8);
    editCurrency->setMaximumWidth(90);
    auto *c = new QHBoxLayout(grpCurrency);
    c->addWidget(lblCurrency);
    c->addWidget(editCurrency);
    c->addStretch();

    grpRound = named(new QGroupBox(QStringLiteral("Zaokrouhlování:"), page), "grpRound");
    lblRound = named(new QLabel(QStringLiteral("Zakrouhlovat částku na přesnost:"), grpRound), "lblRound");
    comboZaokrouhlovani = named(new QComboBox(grpRound), "comboZaokrouhlovani");
    // The position in this list is what gets translated to and from the stored rounding step, by
    // IndexToRoundOn and RoundOnToIndex. Adding or moving an entry means changing those two, the
    // texts numbered 1 to 5 in Jazyk and the limit of 5 in comboZaokrouhlovaniChange.
    comboZaokrouhlovani->addItems({QStringLiteral("celé (1,00)"), QStringLiteral("padesátníky (0,50)"),
                                   QStringLiteral("dvacetníky (0,20)"), QStringLiteral("desetníky (0,10)"),
                                   QStringLiteral("jedníky (0,01)")});
    comboZaokrouhlovani->setCurrentIndex(0);
    auto *r = new QHBoxLayout(grpRound);
    r->addWidget(lblRound);
    r->addWidget(comboZaokrouhlovani);
    row->addWidget(grpCurrency);
    row->addWidget(grpRound, 1);
    pageLayout->addLayout(row);

    connect(lvLng, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { lvLngClick(item); });
    // activated is sent only when the user picks an entry. Setting the index in FormShow therefore
    // does not write the rounding back to Settings.
    connect(comboZaokrouhlovani, &QComboBox::activated, this, [this](int index) { comboZaokrouhlovaniChange(index); });

    pageNastaveni->addTab(page, QStringLiteral("Jazyk"));
}

void Tfrm_nastaveni::buildPage6()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pgNastaveni = named(new QTabWidget(page), "pgNastaveni");
    pageLayout->addWidget(pgNastaveni);

    // Sub-page "Část 1"
    auto *part1 = new QWidget;
    auto *p1 = new QVBoxLayout(part1);
    grpBackups = named(new QGroupBox(QStringLiteral("Záloha dat:"), part1), "grpBackups");
    chkAutoBackupsData = named(new QCheckBox(QStringLiteral("Zálohovat data automaticky po ukončení programu"), grpBackups), "chkAutoBackupsData");
    chkDeleteOld = named(new QCheckBox(QStringLiteral("Mazat staré soubory záloh"), grpBackups), "chkDeleteOld");
    auto *b = new QVBoxLayout(grpBackups);
    b->addWidget(chkAutoBackupsData);
    b->addWidget(chkDeleteOld);
    p1->addWidget(grpBackups);

    grpBackground = named(new QGroupBox(QStringLiteral("Obrázek na pozadí:"), part1), "grpBackground");
    chkBckgUse = named(new QCheckBox(QStringLiteral("Použít obrázek na pozadí"), grpBackground), "chkBckgUse");
    chkbckgStretch = named(new QCheckBox(QStringLiteral("Automaticky přizpůsobovat velikost oknu"), grpBackground), "chkbckgStretch");
    lblBckgFile = named(new QLabel(QStringLiteral("Zobrazovaný obrázek:"), grpBackground), "lblBckgFile");
    editBckgFile = named(new QLineEdit(grpBackground), "editBckgFile");
    btnBckgSelect = named(new QPushButton(QStringLiteral("Vybrat"), grpBackground), "btnBckgSelect");
    auto *g = new QGridLayout(grpBackground);
    g->addWidget(chkBckgUse, 0, 0, 1, 3);
    g->addWidget(chkbckgStretch, 1, 0, 1, 3);
    g->addWidget(lblBckgFile, 2, 0);
    g->addWidget(editBckgFile, 2, 1);
    g->addWidget(btnBckgSelect, 2, 2);
    g->setColumnStretch(1, 1);
    p1->addWidget(grpBackground);

    grpAutoupdates = named(new QGroupBox(QStringLiteral("Automatické aktualizace:"), part1), "grpAutoupdates");
    chkAutoCheck = named(new QCheckBox(QStringLiteral("Automaticky kontrolovat, je-li dostupná novější verze"), grpAutoupdates), "chkAutoCheck");
    chkDownloadMessages = named(new QCheckBox(QStringLiteral("Automaticky stahovat nové zprávy."), grpAutoupdates), "chkDownloadMessages");
    chkProxyUse = named(new QCheckBox(QStringLiteral("Použít server proxy pro stažení aktualizací a nových zpráv."), grpAutoupdates), "chkProxyUse");
    lblProxyServer = named(new QLabel(QStringLiteral("Adresa serveru proxy:"), grpAutoupdates), "lblProxyServer");
    editProxyServer = named(new QLineEdit(grpAutoupdates), "editProxyServer");
    lblProxyPort = named(new QLabel(QStringLiteral("Port:"), grpAutoupdates), "lblProxyPort");
    editProxyPort = named(new QLineEdit(grpAutoupdates), "editProxyPort");
    editProxyPort->setMaximumWidth(70);
    // The port is a plain line edit with two small arrow buttons beside it, so it can hold any
    // text. It is parsed when an arrow is pressed and again on Save. Auto-repeat keeps stepping
    // while a button is held down.
    udProxyPortUp = named(new QToolButton(grpAutoupdates), "udProxyPortUp");
    udProxyPortUp->setArrowType(Qt::UpArrow);
    udProxyPortUp->setAutoRepeat(true);
    udProxyPortDown = named(new QToolButton(grpAutoupdates), "udProxyPortDown");
    udProxyPortDown->setArrowType(Qt::DownArrow);
    udProxyPortDown->setAutoRepeat(true);
    for (QToolButton *ud : {udProxyPortUp, udProxyPortDown})
        ud->setFixedSize(16, 11);
    auto *ud = new QVBoxLayout;
    ud->setSpacing(0);
    ud->addWidget(udProxyPortUp);
    ud->addWidget(udProxyPortDown);
    auto *proxy = new QHBoxLayout;
    proxy->addWidget(lblProxyServer);
    proxy->addWidget(editProxyServer, 1);
    proxy->addWidget(lblProxyPort);
    proxy->addWidget(editProxyPort);
    proxy->setSpacing(4);
    proxy->addLayout(ud);
    auto *u = new QVBoxLayout(grpAutoupdates);
    u->addWidget(chkAutoCheck);
    u->addWidget(chkDownloadMessages);
    u->addWidget(chkProxyUse);
    u->addLayout(proxy);
    p1->addWidget(grpAutoupdates);
    p1->addStretch();
    pgNastaveni->addTab(part1, QStringLiteral("Část 1"));

    // Sub-page "Část 2"
    auto *part2 = new QWidget;
    auto *p2 = new QVBoxLayout(part2);
    grpRemind = named(new QGroupBox(QStringLiteral("Připomínky:"), part2), "grpRemind");
    checkRemindControls = named(new QCheckBox(QStringLiteral("Zobrazovat automatické připomínky před vypršením termínu kontrol zboží."), grpRemind), "checkRemindControls");
    lblRemindDayBefore = named(new QLabel(QStringLiteral("Připomínat dnů před vypršením:"), grpRemind), "lblRemindDayBefore");
    editPripominkyKontrol = named(new QSpinBox(grpRemind), "editPripominkyKontrol");
    InstallNumberField(editPripominkyKontrol);
    // The range also applies to values set by the program: a stored 0 would show as 1 and be saved
    // as 1 with the next Save, touched or not.
    editPripominkyKontrol->setRange(1, 365);
    auto *rm = new QGridLayout(grpRemind);
    rm->addWidget(checkRemindControls, 0, 0, 1, 3);
    rm->addWidget(lblRemindDayBefore, 1, 0);
    rm->addWidget(editPripominkyKontrol, 1, 1);
    rm->setColumnStretch(2, 1);
    p2->addWidget(grpRemind);

    grpAutoRun = named(new QGroupBox(QStringLiteral("Automatické spouštění programu:"), part2), "grpAutoRun");
    checkAutoRun = named(new QCheckBox(QStringLiteral("Automaticky spouštet program při startu počítače (do tray ikony)."), grpAutoRun), "checkAutoRun");
    checkAutoEvents = named(new QCheckBox(QStringLiteral("Automaticky otevírat panel událostí při minimalizaci programu do tray ikony."), grpAutoRun), "checkAutoEvents");
    auto *ar = new QVBoxLayout(grpAutoRun);
    ar->addWidget(checkAutoRun);
    ar->addWidget(checkAutoEvents);
    p2->addWidget(grpAutoRun);

    grpOthers = named(new QGroupBox(QStringLiteral("Ostatní nastavení programu:"), part2), "grpOthers");
    checkFaultMail = named(new QCheckBox(QStringLiteral("Při výskytu chyby automaticky zasílat autorům programu chybový report."), grpOthers), "checkFaultMail");
    auto *ot = new QVBoxLayout(grpOthers);
    ot->addWidget(checkFaultMail);
    p2->addWidget(grpOthers);

    grpPriceType = named(new QGroupBox(QStringLiteral("Popis cenových sazeb zboží:"), part2), "grpPriceType");
    auto *pt = new QGridLayout(grpPriceType);
    // Pointers to the member pointers let one loop create the three pairs and still fill the named
    // members. The widgets are called lblCenSazba1 to lblCenSazba3 and editCenSazba1 to
    // editCenSazba3, matching the members.
    QLabel **labels[3] = {&lblCenSazba1, &lblCenSazba2, &lblCenSazba3};
    QLineEdit **edits[3] = {&editCenSazba1, &editCenSazba2, &editCenSazba3};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(QStringLiteral("Cenová sazba č.%1:").arg(i + 1), grpPriceType);
        (*labels[i])->setObjectName(QStringLiteral("lblCenSazba%1").arg(i + 1));
        *edits[i] = new QLineEdit(grpPriceType);
        (*edits[i])->setObjectName(QStringLiteral("editCenSazba%1").arg(i + 1));
        (*edits[i])->setMaxLength(24);
        pt->addWidget(*labels[i], i, 0);
        pt->addWidget(*edits[i], i, 1);
        connect(*edits[i], &QLineEdit::textEdited, this, [this] { rateNamesTouched = true; });
    }
    pt->setColumnStretch(2, 1);
    p2->addWidget(grpPriceType);
    p2->addStretch();
    pgNastaveni->addTab(part2, QStringLiteral("Část 2"));

    pageNastaveni->addTab(page, QStringLiteral("Další nastavení"));

    // As on the first page, clicked and textEdited come from the user alone, so FormShow can fill
    // these widgets without setting the flags. Each flag covers its whole group: one change makes
    // Save take over all the fields of that group.
    for (QCheckBox *box : {chkBckgUse, chkbckgStretch})
        connect(box, &QCheckBox::clicked, this, [this] { backgroundTouched = true; });
    connect(editBckgFile, &QLineEdit::textEdited, this, [this] { backgroundTouched = true; });
    connect(btnBckgSelect, &QPushButton::clicked, this, [this] { btnBckgSelectClick(); });
    for (QCheckBox *box : {chkAutoCheck, chkDownloadMessages, chkProxyUse})
        connect(box, &QCheckBox::clicked, this, [this] { updateTouched = true; });
    for (QLineEdit *edit : {editProxyServer, editProxyPort})
        connect(edit, &QLineEdit::textEdited, this, [this] { updateTouched = true; });
    // The arrows change the port through setText, which sends no textEdited; stepProxyPort
    // therefore sets the update flag itself.
    connect(udProxyPortUp, &QToolButton::clicked, this, [this] { stepProxyPort(1); });
    connect(udProxyPortDown, &QToolButton::clicked, this, [this] { stepProxyPort(-1); });
    connect(checkAutoRun, &QCheckBox::clicked, this, [this] { checkAutoRunClick(); });
    // Written to Settings at the click and not read again on Save. No touched flag is involved,
    // and Storno does not undo it.
    connect(checkAutoEvents, &QCheckBox::clicked, this, [](bool on) { Settings.PanelEvents = on; });
}

// ------------------------------------------------------------- language

void Tfrm_nastaveni::Jazyk()
{
    // Two shorthands for the two sections used here: the dialog's own texts, and the common ones
    // for the Add, Delete and Edit buttons. A new widget with a visible text needs a line in this
    // method, or it keeps the Czech text it was built with after a change of language.
    auto t = [](const char *key) { return Tr(kSection, QLatin1String(key)); };
    auto common = [](const char *key) { return Tr(QStringLiteral("CommonStrings"), QLatin1String(key)); };

    setWindowTitle(t("Caption"));
    // Tab i takes the key "Tab" and i + 1, from Tab1 to Tab6, so the keys follow the order in
    // which the constructor builds the pages.
    for (int i = 0; i < 6; ++i)
        pageNastaveni->setTabText(i, Tr(kSection, QStringLiteral("Tab%1").arg(i + 1)));
    pgZbozi->setTabText(0, t("Tab3a"));
    pgZbozi->setTabText(1, t("Tab3b"));
    pgNastaveni->setTabText(0, t("Tab6a"));
    pgNastaveni->setTabText(1, t("Tab6b"));
    btnSave->setText(t("btnSave"));
    btnStorno->setText(t("btnStorno"));

    grpData->setTitle(t("VolbaDat"));
    lblData->setText(t("VolbaDatPopis"));
    rbLocal->setText(t("Lokalni"));
    lblLocal->setText(t("LokalniPopis"));
    rbLocalOther->setText(t("Lokalni2"));
    lblLocalOther->setText(t("Lokalni2Popis"));
    rbRemote->setText(t("Vzdaleny"));
    lblRemote->setText(t("VzdalenyPopis"));
    lblRemote2->setText(t("VzdalenyPopis2"));
    btnBrowseData->setText(t("btnVyberDB"));

    for (QGroupBox *grp : {grpCustomerAttr, grpGoodsAttr, grpRentsAttr})
        grp->setTitle(t("VyberSloupcu"));
    for (QLabel *lbl : {lblCustomersAttr, lblGoodsAttr, lblRentsAttr})
        lbl->setText(t("VyberSloupcuPopis"));
    grpCustomersType->setTitle(t("TypyZak"));
    // The titles go by position and must match the fields given to the model in buildPage2: TYP,
    // SLEVA, BARVA.
    m_customerTypes->setTitles({t("TypyZakGridPopis"), t("TypyZakGridSleva"), t("TypyZakGridBarva")});
    for (QPushButton *add : {btnAddTypeCust, btnAddTypeGoods, btnAddStateGoods})
        add->setText(common("btnAdd"));
    for (QPushButton *del : {btnDelTypeCust, btnDelTypeGoods, btnDelStateGoods})
        del->setText(common("btnDel"));
    for (QPushButton *edit : {btnEditTypeCust, btnEditTypeGoods, btnEditStateGoods})
        edit->setText(common("btnEdit"));

    lblBarvyInfo->setText(t("BarvyInfo"));
    grpGoodsType->setTitle(t("TypyZbozi"));
    m_goodsTypes->setTitles({t("TypyZboziGridPopis"), t("TypyZboziGridBarva")});
    grpGoodsState->setTitle(t("StavyZbozi"));
    m_goodsStates->setTitles({t("StavyZboziGridPopis"), t("StavyZboziGridBarva")});

    lblLangTxt->setText(t("JazykInfo"));
    lblLang->setText(t("JazykVyber"));
    lvLng->setHeaderLabels({QString(), t("JazykGridKod"), t("JazykGridNazev"), t("JazykGridSoubor")});
    grpCurrency->setTitle(t("Mena"));
    lblCurrency->setText(t("MenaZkratka"));
    grpRound->setTitle(t("Zaokrouhleni"));
    lblRound->setText(t("ZaokrouhleniNastav"));
    // Only the texts are replaced. Clearing and refilling the box would lose the chosen rounding
    // step.
    for (int i = 0; i < 5; ++i)
        comboZaokrouhlovani->setItemText(i, Tr(kSection, QStringLiteral("ZaokrouhleniVolba%1").arg(i + 1)));

    grpBackups->setTitle(t("Zaloha"));
    chkAutoBackupsData->setText(t("AutoZaloha"));
    chkDeleteOld->setText(t("DelZaloha"));
    grpBackground->setTitle(t("Obrazek"));
    chkBckgUse->setText(t("ObrazekUse"));
    chkbckgStretch->setText(t("ObrazekStretch"));
    lblBckgFile->setText(t("ObrazekCesta"));
    btnBckgSelect->setText(t("btnVyberObrazek"));
    grpAutoupdates->setTitle(t("Aktualizace"));
    chkAutoCheck->setText(t("AutoKontrolaAkt"));
    chkDownloadMessages->setText(t("AutoDownloadMsg"));
    chkProxyUse->setText(t("UseProxy"));
    lblProxyServer->setText(t("ProxyName"));
    lblProxyPort->setText(t("ProxyPort"));

    grpRemind->setTitle(t("Pripominky"));
    checkRemindControls->setText(t("PripominkyUse"));
    lblRemindDayBefore->setText(t("PripominkyDnu"));
    grpAutoRun->setTitle(t("AutoRun"));
    checkAutoRun->setText(t("AutoRunUSe"));
    checkAutoEvents->setText(t("AutoShowPanEventsMinimalized"));
    grpOthers->setTitle(t("Ostatni"));
    checkFaultMail->setText(t("SendError"));
    grpPriceType->setTitle(t("CenoveSazby"));
    lblCenSazba1->setText(t("CenovaSazba1"));
    lblCenSazba2->setText(t("CenovaSazba2"));
    lblCenSazba3->setText(t("CenovaSazba3"));

    fillColumnTitles();
}

// The titles are built from the stored currency and rate names, not from what stands in the edit
// fields. Names typed but not yet saved therefore do not appear in the lists.
void Tfrm_nastaveni::fillColumnTitles()
{
    setTexts(CustomersColumnTitles(Settings.Currency), chkCustomersColumn);
    setTexts(GoodsColumnTitles(Settings.Currency, Settings.CenSazba), chkGoodsColumn);
    setTexts(RentsColumnTitles(Settings.Currency), chkRentsColumn);
}

// The prices for rates 1, 2 and 3 stand in rows 9, 10 and 11 of the goods list, hence 8 + rate.
// The item is used unchecked, so the list must have at least 12 rows.
void Tfrm_nastaveni::recaptionGoodsPrices(const QString &currency)
{
    for (int rate = 1; rate <= 3; ++rate)
        chkGoodsColumn->item(8 + rate)->setText(GoodsPriceTitle(rate, Settings.CenSazba, currency));
}

void Tfrm_nastaveni::NastavZobrazJazyk()
{
    // The leading colons call the program-wide function of the same name; without them the method
    // would look for itself. The setting it returns is stored back, so Settings holds the language
    // reported by the setup even if that is not the one asked for.
    const LanguageSetup setup = ::NastavZobrazJazyk(Settings.Language);
    Settings.Language = setup.setting;

    // Rebuilt from nothing each time. clear() deletes the old items, so no item pointer may be
    // kept across a call of this method.
    lvLng->clear();
    for (qsizetype i = 0; i < setup.languages.size(); ++i) {
        const LanguageInfo &lang = setup.languages.at(i);
        auto *item = new QTreeWidgetItem(lvLng);
        item->setIcon(0, QIcon(QPixmap::fromImage(lang.icon)));
        item->setText(1, lang.langId);
        item->setText(2, lang.langDesc);
        item->setText(3, lang.fileName);
        // Only the language in use gets the marker and becomes the current row. When the selected
        // index matches no language, no row is marked.
        if (i == setup.selected) {
            item->setText(0, LanguageMarker());
            lvLng->setCurrentItem(item);
        }
    }
}

void Tfrm_nastaveni::lvLngClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Copied before anything else: NastavZobrazJazyk at the end clears the tree and deletes the
    // clicked item, which must not be used after that.
    const QString file = item->text(3);
    // A click on the language already in use ends here without a question.
    if (!IsLanguageChange(file, Settings.Language))
        return;
    if (!AskYesNo(Tr(kSection, QStringLiteral("STR_CHANGELANG_TEXT")), Tr(kSection, QStringLiteral("STR_CHANGELANG_CAPT"))))
        return;
    Settings.Language = file;
    NastavZobrazJazyk();
}

// --------------------------------------------------------------- showing

void Tfrm_nastaveni::ShowDialog()
{
    // Filled before every showing, so a dialog opened again starts from the current settings and
    // not from what was left in its fields.
    FormShow();
    // Centred on the main window each time, placed by its inner area, so it
    // opens in the same place however often it is opened.
    if (QWidget *over = parentWidget() ? parentWidget()->window() : nullptr) {
        // Polishing and activating the layout bring the size up to date before it is measured;
        // otherwise the first opening could be centred by a size that still changes.
        ensurePolished();
        if (layout())
            layout()->activate();
        QRect r(QPoint(), size());
        // A main window whose inner area is 1000 by 700 at (100, 100) has its centre at (599,
        // 449); a dialog of 740 by 520 then gets its corner at (230, 190).
        r.moveCenter(over->geometry().center());
        PlaceWindow(this, r);
    }
    ShowModal(this);
}

// Does nothing without a connection, which both the settings and the main data module must
// confirm. The try block surrounds the whole loop, so when one query fails to open, those after it
// are not tried.
void Tfrm_nastaveni::openCodebooks()
{
    if (!Settings.Db.Connected || !DataModule_main || !DataModule_main->connected())
        return;
    try {
        for (Codebook cb : {Codebook::CustomerTypes, Codebook::GoodsTypes, Codebook::GoodsStates})
            if (Query *q = CodebookQuery(cb))
                q->open();
    } catch (const std::exception &) {
        // A lost connection leaves the grids empty; the main window reports it
        // at its next reload.
    }
}

void Tfrm_nastaveni::FormShow()
{
    // 1. Rounding: an unknown step leaves the list as it was.
    const int round = RoundOnToIndex(Settings.RoundOn);
    if (round >= 0)
        comboZaokrouhlovani->setCurrentIndex(round);

    // 2. Error report and rate names.
    checkFaultMail->setChecked(Settings.FaultMailReport);
    editCenSazba1->setText(Settings.CenSazba.Sazba1);
    // The flag is cleared after the three names are filled. From here on, only typing in one of
    // the fields sets it.
    editCenSazba2->setText(Settings.CenSazba.Sazba2);
    editCenSazba3->setText(Settings.CenSazba.Sazba3);
    rateNamesTouched = false;

    // 3. Start with the system, events panel, background picture.
    // The box tells whether the entry is there (the setting only mirrors it).
    Settings.AutoRun = AutostartEntryExists();
    checkAutoRun->setChecked(Settings.AutoRun);
    checkAutoEvents->setChecked(Settings.PanelEvents);
    backgroundTouched = false;
    chkBckgUse->setChecked(Settings.Background.Visible);
    chkbckgStretch->setChecked(Settings.Background.Stretch);
    // A picture that is no longer there shows as an empty field and an unticked box. Only the
    // widgets change: the stored path and visibility stay as they are unless the user touches the
    // background group and saves.
    if (!Settings.Background.Cesta.isEmpty() && QFileInfo::exists(Settings.Background.Cesta)) {
        editBckgFile->setText(Settings.Background.Cesta);
    } else {
        editBckgFile->clear();
        chkBckgUse->setChecked(false);
    }

    // 4. Database location.
    const QString &kind = Settings.Db.Typ;
    if (kind == QLatin1String("Local")) {
        rbLocal->setChecked(true);
        editFolder2->setEnabled(false);
        btnBrowseData->setEnabled(false);
    } else if (kind == QLatin1String("LocalOther")) {
        rbLocalOther->setChecked(true);
        editFolder->setText(Settings.Db.Cesta);
        editFolder2->setEnabled(false);
        btnBrowseData->setEnabled(true);
    } else if (kind == QLatin1String("Remote")) {
        rbRemote->setChecked(true);
        editFolder2->setEnabled(true);
        editFolder2->setText(Settings.Db.Cesta);
        btnBrowseData->setEnabled(false);
    }
    customerTypesTouched = false;

    // 5. Backups; the location counts as untouched after the radio buttons were set.
    chkAutoBackupsData->setChecked(Settings.Db.AutoBackups);
    chkDeleteOld->setChecked(Settings.Db.AutoDelBackups);
    locationTouched = false;

    // 6. Reminders and updates.
    editPripominkyKontrol->setValue(Settings.RemindControls);
    checkRemindControls->setChecked(Settings.RemindControlsUse);
    chkAutoCheck->setChecked(Settings.UpdateSW.AutoCheckVersion);
    chkDownloadMessages->setChecked(Settings.UpdateSW.AutoDownloadMessages);
    chkProxyUse->setChecked(Settings.UpdateSW.ProxyUse);
    editProxyServer->setText(Settings.UpdateSW.ProxyName);
    // The stored number always gives a readable text here, whatever was left in the field the last
    // time.
    editProxyPort->setText(QString::number(Settings.UpdateSW.ProxyPort));
    updateTouched = false;

    // 7. Currency and the column lists.
    editCurrency->setText(Settings.Currency);
    fillView(chkCustomersColumn, Settings.CustomersColumn);
    fillView(chkGoodsColumn, Settings.GoodsColumn);
    fillView(chkRentsColumn, Settings.RentsColumn);

    // Comes last, once all widgets are filled; without a connection the rest of the dialog still
    // works.
    openCodebooks();
}

// Asks the buttons themselves, so it does not matter which one sent the signal. With the local
// database in the program folder both answers are no, and both fields and the browse button are
// off.
void Tfrm_nastaveni::radioToggled()
{
    const bool other = rbLocalOther->isChecked();
    const bool remote = rbRemote->isChecked();
    editFolder->setEnabled(other);
    btnBrowseData->setEnabled(other);
    editFolder2->setEnabled(remote);
}

// ------------------------------------------------------------ acting at once

void Tfrm_nastaveni::btnBrowseDataClick()
{
    Tfrm_select picker(this);
    // The folder window starts at the folder already entered, or at the program folder when the
    // field is empty.
    picker.setFolder(editFolder->text().isEmpty() ? ProgramFolder() : editFolder->text());
    if (ShowModal(&picker) != QDialog::Accepted)
        return;
    const QString chosen = picker.folder();
    if (chosen.isEmpty())
        return;
    // setText does not count as typing, so the flag has to be set by hand, or Save would ignore
    // the folder just chosen.
    editFolder->setText(chosen);
    locationTouched = true;
}

void Tfrm_nastaveni::btnBckgSelectClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The second filter admits any file. Whether the path names an existing file is checked again
    // on Save, because it can also be typed in.
    dialog.setNameFilters({QStringLiteral("*.bmp *.jpg *.jpeg *.png *.gif *.ico"), QStringLiteral("*")});
    if (!editBckgFile->text().isEmpty())
        dialog.selectFile(editBckgFile->text());
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return;
    // Choosing a picture only fills the field; the path reaches Settings on Save, and the flag
    // makes sure that Save looks at it.
    editBckgFile->setText(files.first());
    backgroundTouched = true;
}

void Tfrm_nastaveni::checkAutoRunClick()
{
    // The box has already changed when clicked arrives, so this is its new state.
    if (checkAutoRun->isChecked()) {
        if (!WriteAutostartEntry()) {
            ShowError(Tr(kSection, QStringLiteral("STR_AUTORUN_ERR")) + QStringLiteral("\n") + AutostartFilePath());
            // When the entry could not be written, the box goes back to unticked, and the setting
            // is left as it was. setChecked sends no clicked, so this method is not entered again.
            checkAutoRun->setChecked(false);
            return;
        }
        Settings.AutoRun = true;
    } else {
        RemoveAutostartEntry();
        Settings.AutoRun = false;
    }
}

void Tfrm_nastaveni::comboZaokrouhlovaniChange(int index)
{
    // Guards the conversion: only the five entries 0 to 4 have a rounding step, and a box without
    // a choice reports -1.
    if (index >= 0 && index < 5)
        Settings.RoundOn = IndexToRoundOn(index);
}

void Tfrm_nastaveni::stepProxyPort(int delta)
{
    int port = 0;
    // A text that is no port counts as 0, so one press of the up arrow turns it into 1. The result
    // stays within 0 and 65535: down from 0 stays 0, up from 65535 stays 65535.
    if (!ParseProxyPort(editProxyPort->text(), &port))
        port = 0;
    port = std::clamp(port + delta, 0, 65535);
    editProxyPort->setText(QString::number(port));
    updateTouched = true;
}

// ------------------------------------------------------------------ saving

void Tfrm_nastaveni::btnSaveClick()
{
    // A port that is no port refuses the whole save.
    int proxyPort = Settings.UpdateSW.ProxyPort;
    // The two checks that can stop the save, this one and the one for the location, come before
    // the first write to Settings, so a refusal leaves the stored values as they were. An
    // untouched port is not parsed; proxyPort then keeps the stored number.
    if (updateTouched && !ParseProxyPort(editProxyPort->text(), &proxyPort)) {
        ShowInfo(Tr(kSection, QStringLiteral("STR_PROXYPORT_WRONG")));
        // Brings the faulty field into view: the sixth page, its first sub-page, with the cursor
        // in the port.
        pageNastaveni->setCurrentIndex(5);
        pgNastaveni->setCurrentIndex(0);
        editProxyPort->setFocus();
        return;
    }

    // The database location: a place where no database answers is stored only
    // when the user says so (a mistyped folder would otherwise lock the shop out).
    bool chosen = false;
    DbLocation location;
    // The new location is only worked out here and kept in a local variable. It goes into Settings
    // at step 5, after the question below has been answered.
    if (locationTouched) {
        chosen = true;
        if (rbLocal->isChecked()) {
            location = ResolveDbLocation(DbLocationKind::Local, QString());
        } else if (rbLocalOther->isChecked()) {
            location = ResolveDbLocation(DbLocationKind::LocalOther, editFolder->text());
            // The field takes the path in its resolved form, so the user sees what will be stored.
            // A blank field is left blank, even though the resolved location is used all the same.
            if (!editFolder->text().trimmed().isEmpty())
                editFolder->setText(location.cesta);
        } else if (rbRemote->isChecked()) {
            location = ResolveDbLocation(DbLocationKind::Remote, editFolder2->text());
            if (!editFolder2->text().trimmed().isEmpty())
                editFolder2->setText(location.cesta);
        } else {
            // With no button on there is no location to take: type and path stay, though step 5
            // still connects anew.
            chosen = false;
        }
        // The database is tried only when the type or the path really changes. Clicking another
        // button and then the old one again sets the flag but asks nothing.
        const bool moved = chosen && (location.cesta != Settings.Db.Cesta || location.typ != Settings.Db.Typ);
        if (moved && !TDataModule_main::DatabaseAnswers(location.cesta, Settings.Db.Heslo)) {
            QString question = Tr(kSection, QStringLiteral("STR_NODB_AT_LOCATION"),
                                  QStringLiteral("Na zvoleném místě (%s) žádná databáze neodpovídá. Přesto toto umístění uložit?"));
            // The texts use %s as their placeholder, which QString::arg does not know, so it is
            // replaced by hand.
            question.replace(QStringLiteral("%s"), TDataModule_main::databaseFileName(location.cesta));
            if (!AskYesNo(question)) {
                pageNastaveni->setCurrentIndex(0);
                pgNastaveni->setCurrentIndex(0);
                return;
            }
        }
    }

    // 1.
    Settings.FaultMailReport = checkFaultMail->isChecked();

    // 2. Rate names; the goods list titles its price columns after them.
    if (rateNamesTouched) {
        Settings.CenSazba.Sazba1 = editCenSazba1->text();
        Settings.CenSazba.Sazba2 = editCenSazba2->text();
        Settings.CenSazba.Sazba3 = editCenSazba3->text();
        // Runs after the three names are stored, because the titles are built from Settings. The
        // goods list and this dialog's own column list are separate, so each is retitled.
        RunListLanguageStep(QStringLiteral("Goods"));
        recaptionGoodsPrices(Settings.Currency);
    }

    // 3. An empty currency keeps the one there was.
    if (!editCurrency->text().trimmed().isEmpty())
        Settings.Currency = editCurrency->text().trimmed();
    else
        editCurrency->setText(Settings.Currency);

    // 4. Background picture: a file that does not exist is not taken.
    if (backgroundTouched) {
        // The two boxes are taken over whether or not the path is. An empty field, a folder or a
        // missing file leaves the earlier path in force. The main window then draws the background
        // at once, without waiting for the end of the save.
        Settings.Background.Visible = chkBckgUse->isChecked();
        Settings.Background.Stretch = chkbckgStretch->isChecked();
        const QString file = editBckgFile->text();
        if (!file.isEmpty() && QFileInfo(file).isFile())
            Settings.Background.Cesta = file;
        if (Host())
            Host()->showBackground();
    }

    // 5. Database location: the database opens at once in the new place.
    if (locationTouched) {
        if (chosen) {
            // Type and path must be in place and the connection marked as closed before
            // ConnectOpenDB runs, for it opens whatever Settings names. The steps after this one
            // may therefore find the program connected to the new database or not connected at
            // all.
            Settings.Db.Typ = location.typ;
            Settings.Db.Cesta = location.cesta;
        }
        Settings.Db.Connected = false;
        if (Host())
            Host()->ConnectOpenDB();
        SaveProgramSettings();
    }

    // 6. Updates and proxy.
    if (updateTouched) {
        Settings.UpdateSW.AutoCheckVersion = chkAutoCheck->isChecked();
        Settings.UpdateSW.AutoDownloadMessages = chkDownloadMessages->isChecked();
        Settings.UpdateSW.ProxyUse = chkProxyUse->isChecked();
        // Only the display is completed with a 0; the stored number is the one parsed at the
        // beginning of the save.
        if (editProxyPort->text().trimmed().isEmpty())
            editProxyPort->setText(QStringLiteral("0"));
        Settings.UpdateSW.ProxyName = editProxyServer->text();
        Settings.UpdateSW.ProxyPort = proxyPort;
    }

    // 7.
    Settings.Db.AutoBackups = chkAutoBackupsData->isChecked();
    Settings.Db.AutoDelBackups = chkDeleteOld->isChecked();
    // This and its neighbours have no touched flag and are written on every Save, which gives the
    // same values back when nothing was changed.
    Settings.RemindControls = editPripominkyKontrol->value();
    Settings.RemindControlsUse = checkRemindControls->isChecked();

    // 8. Columns.
    storeView(chkCustomersColumn, Settings.CustomersColumn);
    storeView(chkGoodsColumn, Settings.GoodsColumn);
    storeView(chkRentsColumn, Settings.RentsColumn);

    // 9.
    SaveProgramSettings();
    // accept() hides the dialog and sets its result but does not leave this method, so the commit
    // and the reload below still run.
    accept();
    if (DataModule_main && DataModule_main->connected())
        DataModule_main->CommitWork();
    // Checked anew, since step 5 may have changed the connection. The columns are applied last,
    // when the lists have been reloaded.
    if (Host() && Settings.Db.Connected)
        Host()->RefreshAll();
    ZobrazVybraneSloupce();
}

// --------------------------------------------------------------- codebooks

QTableView *Tfrm_nastaveni::gridOf(Codebook codebook) const
{
    // The callers use the result without a check, so every Codebook value needs its own case here.
    switch (codebook) {
    case Codebook::CustomerTypes:
        return gridTypyZakazniku;
    case Codebook::GoodsTypes:
        return gridZboziTypy;
    case Codebook::GoodsStates:
        return gridZboziStavy;
    }
    return nullptr;
}

QList<QWidget *> Tfrm_nastaveni::codebookButtons() const
{
    // Ordered by codebook, and within each as add, delete, edit.
    return {btnAddTypeCust, btnDelTypeCust, btnEditTypeCust, btnAddTypeGoods, btnDelTypeGoods,
            btnEditTypeGoods, btnAddStateGoods, btnDelStateGoods, btnEditStateGoods};
}

namespace {

// Switches two buttons off for its own lifetime. The earlier states are read in the initialiser
// list, before the body disables anything, and are restored by the destructor, so every way out of
// addEntry, including a cancelled editor, brings the buttons back as they were. The buttons are
// not owned and must outlive the object.
struct ButtonsOff {
    // The codebook's add and edit buttons are off while its editor is open.
    ButtonsOff(QPushButton *add, QPushButton *edit)
        : m_add(add), m_edit(edit), m_addOn(add->isEnabled()), m_editOn(edit->isEnabled())
    {
        m_add->setEnabled(false);
        m_edit->setEnabled(false);
    }
    ~ButtonsOff()
    {
        m_add->setEnabled(m_addOn);
        m_edit->setEnabled(m_editOn);
    }
    QPushButton *m_add, *m_edit;
    bool m_addOn, m_editOn;
};

} // namespace

void Tfrm_nastaveni::addEntry(Codebook codebook)
{
    QPushButton *add = codebook == Codebook::CustomerTypes ? btnAddTypeCust
                       : codebook == Codebook::GoodsTypes  ? btnAddTypeGoods
                                                           : btnAddStateGoods;
    QPushButton *edit = codebook == Codebook::CustomerTypes ? btnEditTypeCust
                        : codebook == Codebook::GoodsTypes  ? btnEditTypeGoods
                                                            : btnEditStateGoods;
    // Lives to the end of the method, so the buttons stay off during the write and the reload as
    // well, not only while the editor is open.
    ButtonsOff off(add, edit);
    CodebookEntry entry;
    if (codebook == Codebook::CustomerTypes) {
        // Customer types have an editor of their own because of the discount. Goods types and
        // states share one, which is told by its mode which of the two it edits.
        Tfrm_edittypyzak editor(this);
        editor.prepareNew();
        if (ShowModal(&editor) != QDialog::Accepted)
            return;
        entry = {editor.name(), editor.discount(), editor.colorText()};
        customerTypesTouched = true;
    } else {
        Tfrm_editTypStavZbozi editor(codebook == Codebook::GoodsTypes ? Tfrm_editTypStavZbozi::Mode::Type
                                                                      : Tfrm_editTypStavZbozi::Mode::State,
                                     this);
        editor.prepareNew();
        if (ShowModal(&editor) != QDialog::Accepted)
            return;
        // Goods entries have no discount; the 0 only fills the place and is not written for these
        // tables.
        entry = {editor.name(), 0, editor.colorText()};
    }
    const int id = AddCodebookEntry(codebook, entry);
    // Identifiers run from 1 without gaps and rows from 0, so ID 6 is row 5. An ID of 0 means
    // nothing was written, and the selection stays.
    if (id > 0)
        gridOf(codebook)->selectRow(id - 1);
}

void Tfrm_nastaveni::editEntry(Codebook codebook)
{
    Query *q = CodebookQuery(codebook);
    // A grid without a current row gives -1, which the check below turns away along with a missing
    // query.
    const int row = gridOf(codebook)->currentIndex().row();
    if (!q || row < 0 || row >= q->recordCount())
        return;
    // The ID is read before the editor opens, so the update goes to the entry that was chosen,
    // whatever happens to the rows in the meantime.
    const int id = int(q->asInt(row, QStringLiteral("ID")));
    const CodebookEntry current = EntryAt(codebook, row);
    CodebookEntry entry;
    if (codebook == Codebook::CustomerTypes) {
        Tfrm_edittypyzak editor(this);
        editor.prepareEdit(current.name, current.discount, current.color);
        if (ShowModal(&editor) != QDialog::Accepted)
            return;
        entry = {editor.name(), editor.discount(), editor.colorText()};
        // Set as soon as the editor is accepted, before the write and regardless of its result;
        // the flag for a deletion is set only when the entry is really gone.
        customerTypesTouched = true;
    } else {
        Tfrm_editTypStavZbozi editor(codebook == Codebook::GoodsTypes ? Tfrm_editTypStavZbozi::Mode::Type
                                                                      : Tfrm_editTypStavZbozi::Mode::State,
                                     this);
        editor.prepareEdit(current.name, current.color);
        if (ShowModal(&editor) != QDialog::Accepted)
            return;
        entry = {editor.name(), 0, editor.colorText()};
    }
    EditCodebookEntry(codebook, id, entry);
    // The reload may drop the selection, so it is put back. The row is still right: the ID did not
    // change and the query is ordered by it.
    gridOf(codebook)->selectRow(row);
}

void Tfrm_nastaveni::deleteEntry(Codebook codebook)
{
    // Without a current row this is -1, which DeleteCodebookEntry answers with NoSelection once it
    // has ruled out a last remaining entry. The messages and the question are its work too, so
    // nothing is shown here.
    const int row = gridOf(codebook)->currentIndex().row();
    if (DeleteCodebookEntry(codebook, row) == DeleteOutcome::Deleted && codebook == Codebook::CustomerTypes)
        customerTypesTouched = true;
}

// The handlers only name the codebook; what the three kinds have in common is in addEntry,
// editEntry and deleteEntry.
void Tfrm_nastaveni::btnAddTypeCustClick() { addEntry(Codebook::CustomerTypes); }
void Tfrm_nastaveni::btnEditTypeCustClick() { editEntry(Codebook::CustomerTypes); }
void Tfrm_nastaveni::btnDelTypeCustClick() { deleteEntry(Codebook::CustomerTypes); }
void Tfrm_nastaveni::btnAddTypeGoodsClick() { addEntry(Codebook::GoodsTypes); }
void Tfrm_nastaveni::btnEditTypeGoodsClick() { editEntry(Codebook::GoodsTypes); }
void Tfrm_nastaveni::btnDelTypeGoodsClick() { deleteEntry(Codebook::GoodsTypes); }
void Tfrm_nastaveni::btnAddStateGoodsClick() { addEntry(Codebook::GoodsStates); }
void Tfrm_nastaveni::btnEditStateGoodsClick() { editEntry(Codebook::GoodsStates); }
void Tfrm_nastaveni::btnDelStateGoodsClick() { deleteEntry(Codebook::GoodsStates); }
