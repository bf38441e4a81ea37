// The customers list and its filter panel: what the filter lets through (type
// boxes, current rental, search with Czech letters), sorting by a title, the
// type colours, the columns from the settings, the status bar, the commands
// (delete with the rentals keeping the customer, e-mail, web, export, the
// login guard), the charts and the plugging into the main window.
#include "lists/gridexport.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "app/zelmanto.h"
#include "lists/barcharts.h"
#include "customers/frm_customers.h"
#include "customers/frm_zakaznik.h"
#include "customers/install.h"
#include "customers/panel_zakaznici.h"
#include "customers/tests/customerrows.h"
#include "lists/codebookfilters.h"
#include "lists/columnviews.h"
#include "tests/testdb.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
// Texts of the list window, taken from the frmCustomers section of the current language.
QString fc(const char *key)
{
    return Tr(QStringLiteral("frmCustomers"), QLatin1String(key));
}
} // namespace

// Each test gets its own database, because several of them change or delete customers. init()
// stores the rows; the windows come later, in build(), so a test can still alter settings or rows
// that the windows are to find when they are created.
class TestCustomersList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filter_data();
    void filter();
    void typeBoxesFollowTheCodebook();
    void everyCustomerTypeGetsABox();
    void panelKeepsItsBoxesInTheSettings();
    void sortByTitle();
    void rowsInTheirTypeColour();
    void columnsFromTheSettings();
    void statusBar();
    void addressWithNothingToOpenItIsReported();
    void reloadKeepsTheSelectedCustomer();
    void deleteKeepsTheCustomerInHisRentals_data();
    void deleteKeepsTheCustomerInHisRentals();
    void loginGuard();
    void emailAndWeb_data();
    void emailAndWeb();
    void exportListsVisibleColumns();
    void chartsFollowTheFilterUnlessTicked();
    void chartsFollowACommitInPlace();
    void installedInTheMainWindow();

private:
    QList<int> listedIds() const;
    void build();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tpanel_zakaznici> m_panel;
    std::unique_ptr<Tfrm_customers> m_list;
    std::unique_ptr<Tfrm_zakaznik> m_editor;
    // Holds the address opener as it was before any test replaced it. cleanup() puts it back
    // through the reference that UrlOpener() returns.
    std::function<bool(const QUrl &)> m_opener = Tfrm_customers::UrlOpener();
};

void TestCustomersList::init()
{
    Settings = TSettings();
    Settings.Db.Connected = true;
    // Without this the commands would ask for a login; loginGuard() turns the requirement on for
    // itself.
    Settings.UserSettings.RequireLogin = false;
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    // Type 1 is not added here: the new database already has it, under the name Běžný zákazník.
    // Type 1 has no colour of its own, which rowsInTheirTypeColour() relies on.
    rows::addType(sql, 2, QStringLiteral("Stálý zákazník"), 5, QStringLiteral("clRed"));
    rows::addType(sql, 3, QStringLiteral("Firma"), 10, QStringLiteral("$0080FF00"));
    // The number after the company is the rental marker, AKT_PUJC. Customers with a marker above 0
    // count as having a current rental; 0 and -1 do not.
    rows::addCustomer(sql, 1, 1, QStringLiteral("Jan Novák"), QString(), 0, {{"VYDELANO", 9000.0}, {"POCET_PRONAJMU", 1}});
    rows::addCustomer(sql, 2, 2, QStringLiteral("Čáp"), QString(), 1, {{"VYDELANO", 1234.5}, {"POCET_PRONAJMU", 9}});
    // No name, so he sorts before every customer who has one. His company is spelled in capitals
    // for the search tests.
    rows::addCustomer(sql, 3, 3, QString(), QStringLiteral("ČÁP servis"), 2, {{"VYDELANO", 500.0}, {"POCET_PRONAJMU", 4}});
    // No takings and no rentals are given, so he shares the lowest place with customer 7 when
    // sorted by takings.
    rows::addCustomer(sql, 4, 1, QStringLiteral("Čapek"), QString(), -1);
    // The one customer with every detail filled in. Deleting him must carry these values into his
    // rentals, and the e-mail and web tests work on him too.
    rows::addCustomer(sql, 5, 2, QStringLiteral("Eva Malá"), QStringLiteral("Malá a spol."), 3,
                      {{"EMAIL", "eva@example.cz"}, {"WEB", "www.mala.example.cz"}, {"ICO", "12345678"},
                       {"DIC", "CZ12345678"}, {"CISLO_OP", "AB123"}, {"VYDANO_OP", "MěÚ Brno"}, {"RODNE_CIS", "855101/1234"},
                       {"FA_ULICE", "Lipová"}, {"FA_CISLO", "9"}, {"FA_MESTO", "Tišnov"}, {"FA_PSC", "666 01"},
                       {"TEL1", "721 555 666"}, {"VYDELANO", 3000.0}, {"POCET_PRONAJMU", 3}});
    // A customer whose type does not exist, one with ID 0 and a company with a "%".
    rows::addCustomer(sql, 6, 5, QStringLiteral("Bez typu"), QString(), 1);
    rows::addCustomer(sql, 0, 1, QStringLiteral("Nula"), QString(), 1);
    // The percent sign would match anything if the search passed it to LIKE as a wildcard.
    rows::addCustomer(sql, 7, 1, QString(), QStringLiteral("Sleva 50% s.r.o."), 0);
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
}

// The panel is connected before the data is opened, so each later change of a box or of the search
// text rebuilds the list without further calls. The list gets plain pointers to the panel and the
// editor; the test keeps ownership of both.
void TestCustomersList::build()
{
    m_panel = std::make_unique<Tpanel_zakaznici>();
    m_list = std::make_unique<Tfrm_customers>();
    m_editor = std::make_unique<Tfrm_zakaznik>();
    m_list->setFilterPanel(m_panel.get());
    m_list->setEditor(m_editor.get());
    connect(m_panel.get(), &Tpanel_zakaznici::filterChanged, m_list.get(), &Tfrm_customers::ViewCustomers);
    m_m->openAll();
    // The boxes are labelled from the customer types, so the modules are opened first. The list is
    // built last, when the boxes are there to filter by.
    m_panel->LoadTypeBoxes();
    // Title clicks and the painted colour test need a grid with a real size on screen.
    m_list->resize(900, 500);
    m_list->show();
    m_list->ViewCustomers();
}

void TestCustomersList::cleanup()
{
    // The list holds pointers to the editor and the panel, so it goes first. The modules must
    // outlive the windows, and the database file outlives the modules.
    m_list.reset();
    m_editor.reset();
    m_panel.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    // A test's opener may refer to that test's local variables and must not stay behind.
    Tfrm_customers::UrlOpener() = m_opener;
}

// Reads the global data module and not m_m, so it also works in installedInTheMainWindow(), which
// throws m_m away. The IDs come in the order of the list.
QList<int> TestCustomersList::listedIds() const
{
    QList<int> ids;
    Query *q = DataModule_zakaznik->IBCustomers;
    for (int r = 0; r < q->recordCount(); ++r)
        ids << int(q->asInt(r, QStringLiteral("ID")));
    return ids;
}

// The expected IDs are in ascending order, because the test sorts what it finds before comparing.
void TestCustomersList::filter_data()
{
    QTest::addColumn<QList<int>>("untickedTypes");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("ids");
    // Customers 6 and 0 have the marker 1 as well, but 6 has a type that does not exist and 0 has
    // no usable ID. Both stay out of every row of this table.
    QTest::newRow("as shipped: current rentals only") << QList<int>{} << true << "" << QList<int>{2, 3, 5};
    QTest::newRow("everybody with a type") << QList<int>{} << false << "" << QList<int>{1, 2, 3, 4, 5, 7};
    // Customers 2 and 5 are of type 2.
    QTest::newRow("without type 2") << QList<int>{2} << false << "" << QList<int>{1, 3, 4, 7};
    // Type 2 is left, and both of its customers have something rented now.
    QTest::newRow("types 1 and 3 off, current") << QList<int>{1, 3} << true << "" << QList<int>{2, 5};
    // Case is ignored but accents count: Čapek has a plain "a" and is not found. Customer 2
    // matches by name, customer 3 by company.
    QTest::newRow("čáp finds ČÁP and Čáp") << QList<int>{} << false << "čáp" << QList<int>{2, 3};
    QTest::newRow("ČÁP upper case") << QList<int>{} << false << "ČÁP" << QList<int>{2, 3};
    QTest::newRow("part of a company") << QList<int>{} << false << "SERVIS" << QList<int>{3};
    QTest::newRow("name or company") << QList<int>{} << false << "malá" << QList<int>{5};
    // The text finds Čapek alone, and his marker of -1 fails the test for a current rental. Both
    // conditions must hold.
    QTest::newRow("search and current") << QList<int>{} << true << "čap" << QList<int>{};
    QTest::newRow("a % is a plain letter") << QList<int>{} << false << "50%" << QList<int>{7};
    QTest::newRow("nothing") << QList<int>{} << false << "xyz" << QList<int>{};
}

// Box k - 1 belongs to type k. The unticking, the current box and the search text are applied one
// after another, and the list is checked after the last.
void TestCustomersList::filter()
{
    QFETCH(QList<int>, untickedTypes);
    QFETCH(bool, current);
    QFETCH(QString, search);
    QFETCH(QList<int>, ids);
    build();
    // Each change of the panel rebuilds the list at once.
    for (int k : untickedTypes)
        m_panel->checkZakTyp[size_t(k - 1)]->setChecked(false);
    m_panel->checkZakVypujceno->setChecked(current);
    m_panel->editSearchCustomers->setText(search);
    // Here it matters who is listed, not in what order; sortByTitle() checks the order.
    QList<int> listed = listedIds();
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, ids);
    // The grid must agree with the query behind it.
    QCOMPARE(m_list->gridCustomers->model()->rowCount(), ids.size());
}

void TestCustomersList::typeBoxesFollowTheCodebook()
{
    build();
    // The type's number less one is the index of its box: type 1 is at 0 and type 3 at 2.
    QCOMPARE(m_panel->checkZakTyp[0]->text(), QStringLiteral("Běžný zákazník"));
    QCOMPARE(m_panel->checkZakTyp[2]->text(), QStringLiteral("Firma"));
    // The panel itself is never shown in this test, so isVisible() would be false for every box.
    // isVisibleTo() tells whether a box would appear once the panel does.
    auto shown = [this] {
        int n = 0;
        for (QCheckBox *b : m_panel->checkZakTyp)
            n += b->isVisibleTo(m_panel.get()) ? 1 : 0;
        return n;
    };
    QCOMPARE(shown(), 3);
    const int height3 = m_panel->height();
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    for (int id = 4; id <= 8; ++id)
        rows::addType(sql, id, QStringLiteral("Typ %1").arg(id), 0);
    m_m->main.CommitWork();
    // New types reach the boxes in two steps: the modules read them again, then the panel lays out
    // its boxes.
    m_m->openAll();
    m_panel->LoadTypeBoxes();
    // A box for every type, the sixth and beyond included.
    QCOMPARE(shown(), 8);
    QCOMPARE(m_panel->checkZakTyp[5]->text(), QStringLiteral("Typ 6"));
    // Three boxes have become eight, so the panel has to grow.
    QVERIFY(m_panel->height() > height3);
    // Every box fits in the panel.
    QVERIFY(m_panel->checkZakTyp[5]->geometry().bottom() <= m_panel->height());
    // With the database closed there are no types to offer, so no box may remain visible.
    Settings.Db.Connected = false;
    m_panel->LoadTypeBoxes();
    QCOMPARE(shown(), 0);
}

void TestCustomersList::everyCustomerTypeGetsABox()
{
    build();
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    // Together with types 1 to 3 this makes twenty, far more than fit into a small window.
    for (int id = 4; id <= 20; ++id)
        rows::addType(sql, id, QStringLiteral("Typ %1").arg(id), 0);
    // One customer of type 9 and one of type 20, so that two of the added boxes can be shown to
    // filter.
    rows::addCustomer(sql, 90, 9, QStringLiteral("Devátý typ"), QString(), 1);
    rows::addCustomer(sql, 91, 20, QStringLiteral("Dvacátý typ"), QString(), 1);
    m_m->main.CommitWork();
    m_m->openAll();
    m_panel->LoadTypeBoxes();
    m_panel->checkZakVypujceno->setChecked(false);
    QCOMPARE(int(m_panel->checkZakTyp.size()), 20);
    int shown = 0;
    for (QCheckBox *b : m_panel->checkZakTyp)
        shown += b->isVisibleTo(m_panel.get()) ? 1 : 0;
    QCOMPARE(shown, 20);
    QCOMPARE(m_panel->checkZakTyp[19]->text(), QStringLiteral("Typ 20"));
    // The panel stays a panel: the boxes scroll.
    QVERIFY(m_panel->height() < 600);
    // The area is lower than its content, so part of the boxes is reached by scrolling.
    QVERIFY(m_panel->typesArea->height() < m_panel->typesArea->widget()->sizeHint().height());
    QCOMPARE(m_panel->typesArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // A box added later starts ticked; otherwise customers of a new type would vanish from the
    // list.
    QVERIFY(listedIds().contains(90));
    // Index 8 is type 9. Customer 91 must stay listed, so the two boxes work independently.
    m_panel->checkZakTyp[8]->setChecked(false);
    QVERIFY(!listedIds().contains(90));
    QVERIFY(listedIds().contains(91));
    m_panel->checkZakTyp[19]->setChecked(false);
    QVERIFY(!listedIds().contains(91));
    // Kept under their own keys.
    IniFile ini(SettingsFilePath());
    // The layout is written into this object and read back from it; the file itself is not saved
    // here.
    m_panel->WriteLayout(ini);
    QCOMPARE(ini.readString(QStringLiteral("panelCustomers"), QStringLiteral("checkZakTyp20")), QStringLiteral("False"));
}

void TestCustomersList::panelKeepsItsBoxesInTheSettings()
{
    {
        // The panel reads its boxes when it is constructed, so the file must be complete on disk
        // before that. The block ends this writer's life first.
        IniFile ini(SettingsFilePath());
        ini.writeString(QStringLiteral("panelCustomers"), QStringLiteral("checkZakVypujceno"), QStringLiteral("False"));
        ini.writeString(QStringLiteral("panelCustomers"), QStringLiteral("checkZakTyp2"), QStringLiteral("False"));
        // Neither True nor False: the box is expected to stay ticked, as if nothing were stored.
        ini.writeString(QStringLiteral("panelCustomers"), QStringLiteral("checkZakTyp3"), QStringLiteral("no"));
        QVERIFY(ini.save());
    }
    Tpanel_zakaznici panel;
    QVERIFY(!panel.checkZakVypujceno->isChecked());
    // There is no entry for type 1, and a missing entry means ticked.
    QVERIFY(panel.checkZakTyp[0]->isChecked());
    QVERIFY(!panel.checkZakTyp[1]->isChecked());
    QVERIFY(panel.checkZakTyp[2]->isChecked());
    QCOMPARE(panel.editSearchCustomers->maxLength(), 20);
    QVERIFY(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(panel.windowType(), Qt::Tool);

    panel.checkZakTyp[1]->setChecked(true);
    // No types were loaded here, yet the sixth box exists and its state is kept.
    panel.checkZakTyp[5]->setChecked(false);
    panel.move(300, 200);
    // Read from the file again, where type 2 is still False. The True expected below can therefore
    // come from WriteLayout() alone.
    IniFile ini(SettingsFilePath());
    panel.WriteLayout(ini);
    const QString s = QStringLiteral("panelCustomers");
    QCOMPARE(ini.readString(s, QStringLiteral("checkZakVypujceno")), QStringLiteral("False"));
    QCOMPARE(ini.readString(s, QStringLiteral("checkZakTyp2")), QStringLiteral("True"));
    QCOMPARE(ini.readString(s, QStringLiteral("checkZakTyp6")), QStringLiteral("False"));
    // The panel was moved but never shown.
    QCOMPARE(ini.readString(s, QStringLiteral("Visible")), QStringLiteral("False"));
    QCOMPARE(ini.readInt(s, QStringLiteral("Left"), 0), 300);
    QCOMPARE(ini.readInt(s, QStringLiteral("Top"), 0), 200);
}

void TestCustomersList::sortByTitle()
{
    build();
    // With the box off, six customers are listed. 3 and 7 have no name and come first, then Čáp,
    // Čapek, Eva and Jan.
    m_panel->checkZakVypujceno->setChecked(false);
    // Sorted by name from the start, in Czech order ("Čáp" before "Čapek" before "Eva").
    QCOMPARE(listedIds(), (QList<int>{3, 7, 2, 4, 5, 1}));
    QHeaderView *header = m_list->gridCustomers->horizontalHeader();
    auto click = [&](const QString &field) {
        const int col = m_list->gridCustomers->columnsModel()->columnOf(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
        return col;
    };
    // The list already has this order, but the first click must still sort ascending and not turn
    // it round.
    int col = click(QStringLiteral("JMENO"));
    QCOMPARE(m_list->Sort.descending, false);
    QCOMPARE(listedIds(), (QList<int>{3, 7, 2, 4, 5, 1}));
    QCOMPARE(header->sortIndicatorSection(), col);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QVERIFY(header->isSortIndicatorShown());
    click(QStringLiteral("JMENO"));
    QCOMPARE(m_list->Sort.descending, true);
    // The named customers are reversed, while 3 stays before 7: the direction does not affect
    // customers who are equal.
    QCOMPARE(listedIds(), (QList<int>{1, 5, 4, 2, 3, 7}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Another column sorts ascending again.
    col = click(QStringLiteral("VYDELANO"));
    QCOMPARE(m_list->Sort.field, QStringLiteral("VYDELANO"));
    QCOMPARE(m_list->Sort.descending, false);
    // 4 and 7 have no takings, then come 500, 1234.50, 3000 and 9000.
    QCOMPARE(listedIds(), (QList<int>{4, 7, 3, 2, 5, 1}));
    QCOMPARE(header->sortIndicatorSection(), col);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(QStringLiteral("VYDELANO"));
    // Again the tie between 4 and 7 keeps its order when the direction changes.
    QCOMPARE(listedIds(), (QList<int>{1, 5, 2, 3, 4, 7}));
    // The sort stays when the filter changes.
    m_panel->editSearchCustomers->setText(QStringLiteral("e"));
    // Eva, servis, Čapek and Sleva contain an "e"; Jan Novák and Čáp do not. What is left remains
    // sorted by takings, highest first.
    QCOMPARE(listedIds(), (QList<int>{5, 3, 4, 7}));
}

void TestCustomersList::rowsInTheirTypeColour()
{
    build();
    m_panel->checkZakVypujceno->setChecked(false);
    const ListColumnsModel *model = m_list->gridCustomers->columnsModel();
    Query *q = m_m->zakaznik->IBCustomers;
    const int name = model->columnOf(QStringLiteral("JMENO"));
    const int earned = model->columnOf(QStringLiteral("VYDELANO"));
    const int marker = model->columnOf(QStringLiteral("AKT_PUJC"));
    // The row of a customer depends on the sorting, so it is looked up by ID. The result is -1
    // when he is not listed.
    auto rowOf = [&](int id) {
        for (int r = 0; r < q->recordCount(); ++r)
            if (q->asInt(r, QStringLiteral("ID")) == id)
                return r;
        return -1;
    };
    QCOMPARE(model->index(rowOf(2), name).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    // The stored $0080FF00 has the byte order blue, green, red: blue 80, green FF, red 00 gives
    // QColor(0, 255, 128).
    QCOMPARE(model->index(rowOf(3), name).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 128));
    QVERIFY(!model->index(rowOf(1), name).data(Qt::BackgroundRole).isValid());
    // The marker column: no text, its own white background, the marker value.
    QVERIFY(model->index(rowOf(2), marker).data(Qt::DisplayRole).toString().isEmpty());
    // Customer 2 is of the red type, yet his marker cell must not report that colour.
    QVERIFY(!model->index(rowOf(2), marker).data(Qt::BackgroundRole).isValid());
    QCOMPARE(model->index(rowOf(3), marker).data(ListColumnsModel::MarkerRole).toInt(), 2);
    QCOMPARE(model->index(rowOf(4), marker).data(ListColumnsModel::MarkerRole).toInt(), -1);
    // Money with two decimals.
    QCOMPARE(model->index(rowOf(2), earned).data().toString(), QLocale().toString(1234.5, 'f', 2));
    // The painted grid shows the colour.
    QVERIFY(m_list->gridCustomers->currentIndex().row() != rowOf(2));
    const QRect cell = m_list->gridCustomers->visualRect(model->index(rowOf(2), name));
    const QImage shot = m_list->gridCustomers->viewport()->grab().toImage();
    // Sampled close to the right edge at half height, where the short name Čáp does not reach.
    QCOMPARE(shot.pixelColor(cell.right() - 2, cell.center().y()), QColor(255, 0, 0));
}

void TestCustomersList::columnsFromTheSettings()
{
    // The settings are indexed by column: 0 is the marker, 1 the type, 2 the name, 3 the company
    // and 18 the takings. They are set before build() so that the new list starts with them.
    Settings.CustomersColumn.View[1] = QStringLiteral("False");
    Settings.CustomersColumn.Height[2] = QStringLiteral("250");
    Settings.CustomersColumn.View[18] = QStringLiteral("True");
    build();
    ListGrid *grid = m_list->gridCustomers;
    // A hidden column stays in the model, so the count does not change and the indexes stay valid.
    QCOMPARE(grid->model()->columnCount(), 20);
    QVERIFY(grid->isColumnHidden(1));
    QVERIFY(!grid->isColumnHidden(2));
    QCOMPARE(grid->columnWidth(2), 250);
    // Without a stored width a column fits its content.
    QVERIFY(grid->isColumnFitted(3));
    QVERIFY(!grid->isColumnFitted(2));
    const QList<ColumnState> states = grid->columnStates();
    QVERIFY(!states[1].visible);
    QCOMPARE(states[2].width, 250);
    // Titles: the marker column has none; the takings carry the currency.
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString());
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(),
             Tr(QStringLiteral("CustomersColumn"), QStringLiteral("Jmeno")));
    QVERIFY(grid->model()->headerData(18, Qt::Horizontal).toString().contains(QStringLiteral("Kč")));
    // The settings change while the list is hidden; showing it applies them.
    m_list->hide();
    Settings.CustomersColumn.View[1] = QStringLiteral("True");
    m_list->show();
    QVERIFY(!grid->isColumnHidden(1));
    // A width the user gives a column reaches the settings.
    grid->horizontalHeader()->resizeSection(3, 180);
    QCOMPARE(Settings.CustomersColumn.Height[3], QStringLiteral("180"));
}

void TestCustomersList::statusBar()
{
    build();
    // Customers with ID > 0 and a type number > 0, listed or not.
    QCOMPARE(m_list->StatusPanel0->text(), QStringLiteral(" ") + fc("STR_ZAKAZNIKU_CELKEM") + QStringLiteral(" 7"));
    // Three customers have a current rental, and the first of them is selected after loading.
    QCOMPARE(m_list->StatusPanel1->text(), QStringLiteral("Záznam 1 z 3"));
    // Rows count from 0, the status bar from 1. Selecting a row in the grid must also move the
    // query to it.
    m_list->gridCustomers->selectRow(2);
    QCOMPARE(m_m->zakaznik->IBCustomers->currentRow(), 2);
    QCOMPARE(m_list->StatusPanel1->text(), QStringLiteral("Záznam 3 z 3"));
    m_panel->editSearchCustomers->setText(QStringLiteral("xyz"));
    // An empty list shows 0 of 0, not record 1.
    QCOMPARE(m_list->StatusPanel1->text(), QStringLiteral("Záznam 0 z 0"));
    // Switching the language changes the counter at once, before any reload.
    m_panel->editSearchCustomers->clear();
    SetCurrentLanguage(QStringLiteral("english.ini"));
    ApplyLanguageToAllWindows();
    // The third record is selected again once the search is cleared, as it was before the list
    // became empty.
    QCOMPARE(m_list->StatusPanel1->text(), QStringLiteral("Record 3 of 3"));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    ApplyLanguageToAllWindows();
    Settings.Db.Connected = false;
    // Called by hand, because changing the setting alone raises no data event.
    m_list->DataSource1DataChange();
    QVERIFY(m_list->StatusPanel1->text().isEmpty());
}

void TestCustomersList::addressWithNothingToOpenItIsReported()
{
    // The addresses are changed before build(), so the list loads them with its first rows.
    m_m->zakaznik->IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET EMAIL='jana@example.cz', WEB='www.example.cz' WHERE ID=5"));
    m_m->main.CommitWork();
    build();
    QVERIFY(m_m->zakaznik->IBCustomers->locate(QStringLiteral("ID"), 5));
    // An opener that returns false reports that nothing could open the address. The user must then
    // be told the address itself.
    Tfrm_customers::UrlOpener() = [](const QUrl &) { return false; };
    m_list->mnuCustomersEmail->trigger();
    m_list->mnuCustomersWeb->trigger();
    QCOMPARE(m_msgs->infos.size(), 2);
    QVERIFY(m_msgs->infos[0].contains(QStringLiteral("jana@example.cz")));
    QVERIFY(m_msgs->infos[1].contains(QStringLiteral("www.example.cz")));
}

void TestCustomersList::reloadKeepsTheSelectedCustomer()
{
    build();
    m_panel->checkZakVypujceno->setChecked(false);
    Query *q = m_m->zakaznik->IBCustomers;
    QVERIFY(q->locate(QStringLiteral("ID"), 5));
    const int row = q->currentRow();
    // In first place the customer would also be found after the selection had been lost, so the
    // compares below would show nothing.
    QVERIFY(row > 0);
    // A commit keeps the list (it is patched with what changed) and the customer selected.
    m_m->main.CommitWork();
    QCOMPARE(m_list->gridCustomers->model()->rowCount(), q->recordCount());
    // Opening the modules again reads the list afresh; query and grid must both return to the same
    // row.
    m_m->openAll();
    QCOMPARE(q->currentRow(), row);
    QCOMPARE(m_list->gridCustomers->currentIndex().row(), row);
    // So does a change of the filter that still lists him.
    m_panel->editSearchCustomers->setText(QStringLiteral("eva"));
    // The text also matches "Sleva 50% s.r.o.", which has no name and so comes first. Eva is
    // current because her selection was kept, not because hers is the first row.
    QCOMPARE(q->current(QStringLiteral("ID")).toInt(), 5);
}

void TestCustomersList::deleteKeepsTheCustomerInHisRentals_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestCustomersList::deleteKeepsTheCustomerInHisRentals()
{
    QFETCH(bool, yes);
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    rows::addGood(sql, 1, QStringLiteral("Vrtačka"));
    const QDateTime t(QDate(2024, 3, 1), QTime(9, 0));
    // One rental still out and two returned ones belong to customer 5; the fourth is someone
    // else's and must not change.
    rows::addRental(sql, 1, 101, 5, 1, t, t.addDays(2), 300, {1});
    rows::addRental(sql, 2, 102, 5, 0, t.addDays(-30), t.addDays(-28), 200, {1});
    rows::addRental(sql, 3, 103, 5, 0, t.addDays(-60), t.addDays(-58), 100, {1});
    rows::addRental(sql, 4, 104, 2, 0, t.addDays(-60), t.addDays(-58), 100, {1});
    m_m->main.CommitWork();
    build();
    QVERIFY(m_m->zakaznik->IBCustomers->locate(QStringLiteral("ID"), 5));
    m_msgs->answers = {yes};
    m_list->mnuCustomersDel->trigger();
    // The warning and the question come in the same way whichever answer is scripted; the answer
    // decides only what follows.
    QCOMPARE(m_msgs->infos, QStringList{fc("STR_WARNINGDEL")});
    QCOMPARE(m_msgs->questions, QStringList{fc("STR_DEL_ZAK1")});
    const db::RowSet rents = sql.select(QStringLiteral(
        "SELECT ID_ZAK, ZAK_JMENO, ZAK_FIRMA, ZAK_ICO, ZAK_DIC, ZAK_CISLOOP, ZAK_VYSTAVOP, ZAK_RODNEC, ZAK_FULICE, "
        "ZAK_FCISLO, ZAK_FMESTO, ZAK_FPSC, ZAK_TEL FROM RENT WHERE ID<=3 ORDER BY ID"));
    QCOMPARE(rents.rowCount(), 3);
    // In the order of the columns selected above, from ZAK_JMENO on. Column 0 of the result is
    // ID_ZAK, hence the index c - 1 below.
    const QStringList expected{"Eva Malá", "Malá a spol.", "12345678", "CZ12345678", "AB123", "MěÚ Brno",
                               "855101/1234", "Lipová", "9", "Tišnov", "666 01", "721 555 666"};
    for (int r = 0; r < 3; ++r) {
        // After "Yes" the rental no longer points to a customer (ID 0) and carries his details
        // itself. After "No" it still points to 5 and its own columns stay empty.
        QCOMPARE(rents.toInt(r, 0), yes ? 0 : 5);
        for (int c = 1; c <= 12; ++c)
            QCOMPARE(rents.toString(r, c), yes ? expected[c - 1] : QString());
    }
    // Another customer's rental is untouched.
    QCOMPARE(sql.scalar(QStringLiteral("SELECT ID_ZAK FROM RENT WHERE ID=4")).toInt(), 2);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS WHERE ID=5")).toInt(), yes ? 0 : 1);
    QCOMPARE(listedIds().contains(5), !yes);
}

void TestCustomersList::loginGuard()
{
    Settings.UserSettings.RequireLogin = true;
    build();
    int opened = 0;
    // Counts the dialogs that open, so a command stopped by the guard can be told from one that
    // went through.
    m_msgs->onModal = [&](QDialog *) {
        ++opened;
        return QDialog::Rejected;
    };
    const QString onlyLogin = Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_ONLYLOGIN"));
    LoadLangStr(CurrentLanguage());
    for (QAction *a : {m_list->mnuCustomersNew, m_list->mnuCustomersEdit, m_list->mnuCustomersDel})
        a->trigger();
    // Each of the three commands reports the missing login once and stops: no editor and no
    // question about deleting.
    QCOMPARE(m_msgs->infos, QStringList(3, onlyLogin));
    QCOMPARE(opened, 0);
    QVERIFY(m_msgs->questions.isEmpty());
    // Showing needs no login.
    m_list->mnuCustomersShow->trigger();
    QCOMPARE(opened, 1);
    QCOMPARE(m_editor->Mode, QStringLiteral("SHOW"));
    // Logged in, the commands open the editor in their modes.
    Settings.User.Id = 1;
    m_list->mnuCustomersEdit->trigger();
    QCOMPARE(m_editor->Mode, QStringLiteral("EDIT"));
    // Editing must open the customer selected in the list.
    QCOMPARE(m_editor->RecordId, int(m_m->zakaznik->IBCustomers->current(QStringLiteral("ID")).toInt()));
    m_list->mnuCustomersNew->trigger();
    QCOMPARE(m_editor->Mode, QStringLiteral("INSERT"));
    // Show, edit and new have opened the editor once each.
    QCOMPARE(opened, 3);
    Settings.User.Id = 0;
}

// In each row either "opened" or "message" is filled. An empty "opened" means that nothing may be
// opened and the named text is shown.
void TestCustomersList::emailAndWeb_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("no e-mail") << "EMAIL" << "" << "" << "STR_NOEMAIL";
    QTest::newRow("e-mail") << "EMAIL" << "eva@example.cz" << "mailto:eva@example.cz" << "";
    // A question mark in a mailto address starts extra fields such as an attachment, so the stored
    // value has to be a bare address.
    QTest::newRow("e-mail with an attachment") << "EMAIL" << "eva@example.cz?attach=/etc/passwd" << "" << "STR_EMAIL_REFUSED";
    // A comma would separate two recipients.
    QTest::newRow("two recipients") << "EMAIL" << "a@b.cz,c@d.cz" << "" << "STR_EMAIL_REFUSED";
    QTest::newRow("no web") << "WEB" << "" << "" << "STR_NOWEB";
    QTest::newRow("www without scheme") << "WEB" << "www.x.cz" << "http://www.x.cz" << "";
    QTest::newRow("https") << "WEB" << "https://x.cz/cenik?a=1" << "https://x.cz/cenik?a=1" << "";
    // Read as a URL, the part before the colon would pass for a scheme. It has to be taken as host
    // and port.
    QTest::newRow("host with port") << "WEB" << "www.x.cz:8080/a" << "http://www.x.cz:8080/a" << "";
    QTest::newRow("file") << "WEB" << "file:///etc/passwd" << "" << "STR_WEB_REFUSED";
    QTest::newRow("local path") << "WEB" << "/home/user/x.html" << "" << "STR_WEB_REFUSED";
    // The drive letter looks like a scheme too, but must not get through.
    QTest::newRow("windows path") << "WEB" << "C:\\Windows\\calc.exe" << "" << "STR_WEB_REFUSED";
    QTest::newRow("javascript") << "WEB" << "javascript:alert(1)" << "" << "STR_WEB_REFUSED";
    // Among these rows http and https are the schemes that get through; a known but different one
    // is turned down.
    QTest::newRow("ftp") << "WEB" << "ftp://x.cz" << "" << "STR_WEB_REFUSED";
    QTest::newRow("mailto as web") << "WEB" << "mailto:a@b.cz" << "" << "STR_WEB_REFUSED";
}

void TestCustomersList::emailAndWeb()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    // A placeholder can stand for a value but not for a column name, so the column goes into the
    // text. It comes from the table above.
    m_m->zakaznik->IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET %1=? WHERE ID=5").arg(column), {value});
    m_m->main.CommitWork();
    build();
    QVERIFY(m_m->zakaznik->IBCustomers->locate(QStringLiteral("ID"), 5));
    QList<QUrl> urls;
    // Records what would have been opened and reports success, so no browser or mail program
    // starts.
    Tfrm_customers::UrlOpener() = [&](const QUrl &url) {
        urls << url;
        return true;
    };
    (column == QLatin1String("EMAIL") ? m_list->mnuCustomersEmail : m_list->mnuCustomersWeb)->trigger();
    if (opened.isEmpty()) {
        QVERIFY(urls.isEmpty());
        QCOMPARE(m_msgs->infos.size(), 1);
        // The message is expected with the stored value filled in.
        QCOMPARE(m_msgs->infos.first(), FormatText(fc(message.toLatin1().constData()), {value}));
    } else {
        QVERIFY(m_msgs->infos.isEmpty());
        QCOMPARE(urls, QList<QUrl>{QUrl(opened)});
    }
}

void TestCustomersList::exportListsVisibleColumns()
{
    Settings.CustomersColumn.View[3] = QStringLiteral("False"); // FIRMA
    build();
    // Given without an extension; the export adds .csv itself, as the file opened below shows.
    const QString file = m_db->folder() + QStringLiteral("/zakaznici");
    // Takes the place of the file dialog and answers with a fixed target.
    ExportFileChooser() = [&](QWidget *) { return std::optional<ExportTarget>(ExportTarget{file, ExportFormat::Csv}); };
    m_list->Export1->trigger();
    QFile f(file + QStringLiteral(".csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file starts with a byte order mark and ends its lines with CR LF. Empty parts are
    // skipped, because the last line is ended as well.
    const QStringList lines = QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The titles and the three customers with a current rental: the export follows the filter.
    QCOMPARE(lines.size(), 4);
    // A plain split is enough as long as no title contains a comma.
    const QStringList header = lines[0].split(u',');
    // 20 columns less the marker and the hidden company.
    QCOMPARE(header.size(), 18);
    QCOMPARE(header[0], Tr(QStringLiteral("CustomersColumn"), QStringLiteral("Typ")));
    QVERIFY(!header.contains(Tr(QStringLiteral("CustomersColumn"), QStringLiteral("Firma"))));
    // "Firma" is here the name of the customer's type. The second comma follows the empty name
    // directly because the company column is hidden.
    QVERIFY(lines[1].startsWith(QStringLiteral("Firma,,")));   // ČÁP servis: type, no name
    // Asked before replacing the file; "No" keeps it.
    m_msgs->answers = {false};
    m_list->Export1->trigger();
    // One question in all, so the first export, with no file in the way, did not ask.
    QCOMPARE(m_msgs->questions.size(), 1);
    QVERIFY(m_msgs->questions.first().contains(QStringLiteral("zakaznici.csv")));
    // The chooser refers to local variables of this test and must not outlive it.
    ExportFileChooser() = {};
}

void TestCustomersList::chartsFollowTheFilterUnlessTicked()
{
    build();
    m_list->pageZakaznici->setCurrentIndex(1);
    // Filtered (current rentals): Eva 3000, Čáp 1234.5, ČÁP servis 500.
    QCOMPARE(ChartSetValues(m_list->DBChart2, QStringLiteral("Series1")), (QList<double>{500, 1234.5, 3000}));
    // The other chart shows the numbers of rentals, again with the highest last.
    QCOMPARE(ChartSetValues(m_list->DBChart1, QStringLiteral("Series1")), (QList<double>{3, 4, 9}));
    m_list->checkFiltrGraf->click();
    // Every customer: Jan Novák's 9000 leads; the highest bar is drawn on top.
    const QList<double> all = ChartSetValues(m_list->DBChart2, QStringLiteral("Series1"));
    // Eight customers are stored and seven are charted. The ticked box lets in those without a
    // current rental.
    QCOMPARE(all.size(), 7);
    QCOMPARE(all.last(), 9000.0);
    m_list->checkFiltrGraf->click();
    QCOMPARE(ChartSetValues(m_list->DBChart2, QStringLiteral("Series1")).size(), 3);
}

// With the rows added here the ten bars are 9000, 3000, 1234.50 and 1200 down to 600. ČÁP servis
// with 500 and Čapek with nothing stay below.
void TestCustomersList::chartsFollowACommitInPlace()
{
    // Twelve more customers, so the ten bars of every customer leave some out.
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    // Customers 20 to 31 with takings from 100 to 1200.
    for (int i = 0; i < 12; ++i)
        rows::addCustomer(sql, 20 + i, 1, QStringLiteral("Zákazník %1").arg(i), QString(), 0,
                          {{"VYDELANO", 100.0 * (i + 1)}, {"POCET_PRONAJMU", i + 1}});
    m_m->main.CommitWork();
    build();
    m_list->pageZakaznici->setCurrentIndex(1);
    m_list->checkFiltrGraf->click();
    Query *chart = DataModule_zakaznik->IBQCustomersGraf2;
    int resets = 0;
    // A reset would mean that the chart's rows were read anew. The count shows whether a commit
    // was taken over row by row.
    connect(chart, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    auto bars = [&] { return ChartFullLabels(m_list->DBChart2); };
    QVERIFY(!bars().contains(QStringLiteral("Čapek")));

    // Čapek earns 5000: he is among the ten after the commit, second from the top.
    sql.exec(QStringLiteral("UPDATE CUSTOMERS SET VYDELANO=5000 WHERE ID=4"));
    m_m->main.CommitWork();
    QCOMPARE(resets, 0);
    QCOMPARE(bars().size(), 10);
    // The highest bar is the last, at 9, so second from the top is 8. Čapek's 5000 stands between
    // 3000 and 9000, and the 600 of customer 25 drops out.
    QCOMPARE(bars().at(8), QStringLiteral("Čapek"));
    QCOMPARE(ChartSetValues(m_list->DBChart2, QStringLiteral("Series1")).at(8), 5000.0);
    // A customer below the ten changes: the bars stay.
    sql.exec(QStringLiteral("UPDATE CUSTOMERS SET VYDELANO=101 WHERE ID=20"));
    m_m->main.CommitWork();
    QCOMPARE(resets, 0);

    // Jan Novák's 9000 drops to nothing: the eleventh comes in (the program
    // does not hold it, so the ten are read again).
    sql.exec(QStringLiteral("UPDATE CUSTOMERS SET VYDELANO=0 WHERE ID=1"));
    m_m->main.CommitWork();
    QVERIFY(!bars().contains(QStringLiteral("Jan Novák")));
    // The same statement with the same parameters, run afresh, serves as the reference: the chart
    // must hold the same customers in the same order.
    Query fresh(m_m->main, QStringLiteral("fresh"), chart->sql());
    fresh.setParams(chart->params());
    fresh.open();
    QCOMPARE(chart->recordCount(), 10);
    for (int r = 0; r < fresh.recordCount(); ++r)
        QCOMPARE(chart->value(r, QStringLiteral("ID")), fresh.value(r, QStringLiteral("ID")));
}

void TestCustomersList::installedInTheMainWindow()
{
    // The program's own modules, as the start-up creates them.
    m_m.reset();
    // Declared before the other modules and the main window, which are given it or use it, and
    // therefore destroyed after them.
    TDataModule_main dm;
    dm.retryPauseMs = 0;
    TDataModule_vypujcka vypujcka(dm);
    TDataModule_zbozi zbozi(dm);
    TDataModule_faktura faktura(dm);
    TDataModule_zakaznik zakaznik(dm);
    TDataModule_user user(dm);
    TZelmanto main(false);
    // The kind and path of the database must be in place before ConnectOpenDB() below.
    Settings.Db.Typ = QStringLiteral("LocalOther");
    Settings.Db.Cesta = m_db->dbPath();
    Settings.UserSettings.RequireLogin = false;
    InstallCustomers(main);
    // InstallCustomers() sets these globals. The rest of the test dereferences them, so it must
    // stop here if one is missing.
    QVERIFY(frm_customers && frm_zakaznik && panel_zakaznici);
    // The list is the only child window; the editor and the filter panel are not placed in the MDI
    // area.
    QCOMPARE(main.mdiArea->subWindowList().size(), 1);
    QCOMPARE(main.mdiArea->subWindowList().first()->widget(), static_cast<QWidget *>(frm_customers));
    // Closed database: the commands are off.
    QVERIFY(!frm_customers->mnuCustomersNew->isEnabled());
    main.ConnectOpenDB();
    QVERIFY(Settings.Db.Connected);
    QVERIFY(frm_customers->mnuCustomersNew->isEnabled());
    // The list's menu is in the main menu bar (shown while the list is the active child).
    QVERIFY(main.menuBar()->actions().contains(frm_customers->mnuCustomers->menuAction()));
    // The view was rebuilt with the panel's filter and the type boxes loaded.
    QCOMPARE(listedIds().size(), 3);
    QCOMPARE(panel_zakaznici->checkZakTyp[1]->text(), QStringLiteral("Stálý zákazník"));
    QVERIFY(panel_zakaznici->checkZakTyp[2]->isVisibleTo(panel_zakaznici));
    // The database has three types, so the fourth box exists but stays hidden.
    QVERIFY(!panel_zakaznici->checkZakTyp[3]->isVisibleTo(panel_zakaznici));

    // The toolbar's "Nový zákazník" opens the editor for a new customer.
    QString mode;
    m_msgs->onModal = [&](QDialog *d) {
        // The cast holds because the customer editor is the dialog opened by the commands used
        // here.
        mode = static_cast<Tfrm_zakaznik *>(d)->Mode;
        return QDialog::Rejected;
    };
    main.btnNovyZakaznik->trigger();
    QCOMPARE(mode, QStringLiteral("INSERT"));

    // The panel's menu item shows and closes it; closing unticks it.
    main.mnuWindowsViewCustomers->setChecked(false);
    main.mnuWindowsViewCustomers->trigger();
    QVERIFY(panel_zakaznici->isVisible());
    QVERIFY(main.mnuWindowsViewCustomers->isChecked());
    panel_zakaznici->close();
    QVERIFY(!main.mnuWindowsViewCustomers->isChecked());
    main.mnuWindowsViewCustomers->trigger();
    QVERIFY(panel_zakaznici->isVisible());
    main.mnuWindowsViewCustomers->trigger();
    QVERIFY(!panel_zakaznici->isVisible());

    // The list's keys work while it has the focus (the window's own Ctrl+W
    // must not take the web command's key).
    auto hideMain = qScopeGuard([&main] { main.hide(); });
    main.show();
    // The panel was hidden just above; showing the main window brings it back and ticks its menu
    // item.
    QVERIFY(panel_zakaznici->isVisible());
    QVERIFY(main.mnuWindowsViewCustomers->isChecked());
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // (The offscreen platform leaves the application's active window unset.)
    QApplication::setActiveWindow(&main);
    // The list must be the active child and its grid must have the focus before keys are sent to
    // it.
    main.mdiArea->setActiveSubWindow(main.mdiArea->subWindowList().first());
    frm_customers->gridCustomers->setFocus();
    QList<QUrl> urls;
    Tfrm_customers::UrlOpener() = [&](const QUrl &url) {
        urls << url;
        return true;
    };
    // Customer 5 has both an e-mail and a web address.
    DataModule_zakaznik->IBCustomers->locate(QStringLiteral("ID"), 5);
    QTest::keyClick(frm_customers->gridCustomers, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(frm_customers->gridCustomers, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(urls, (QList<QUrl>{QUrl(QStringLiteral("http://www.mala.example.cz")),
                                QUrl(QStringLiteral("mailto:eva@example.cz"))}));
    // Ctrl+W must have opened the web page and not closed the list.
    QVERIFY(main.mdiArea->subWindowList().first()->isVisible());
    // It still holds INSERT from the toolbar button, and the next compare would pass without the
    // key doing anything.
    mode.clear();
    QTest::keyClick(frm_customers->gridCustomers, Qt::Key_Insert);
    QCOMPARE(mode, QStringLiteral("INSERT"));
    // Answered with "No", so the question appears but the customer stays.
    m_msgs->answers = {false};
    // The editor was modal in between, so the window is made active and the grid focused once
    // more.
    QApplication::setActiveWindow(&main);
    frm_customers->gridCustomers->setFocus();
    QTest::keyClick(frm_customers->gridCustomers, Qt::Key_Delete);
    QCOMPARE(m_msgs->questions.size(), 1);

    // Tabs and their radio items keep in step.
    frm_customers->mnuZalozka2->trigger();
    QCOMPARE(frm_customers->pageZakaznici->currentIndex(), 1);
    QVERIFY(frm_customers->popZalozka2->isChecked());
    frm_customers->pageZakaznici->setCurrentIndex(0);
    QVERIFY(frm_customers->mnuZalozka1->isChecked());
    QVERIFY(frm_customers->popZalozka1->isChecked());

    // The settings dialog's column choices reach the list.
    Settings.CustomersColumn.View[4] = QStringLiteral("False");
    ZobrazVybraneSloupce();
    QVERIFY(frm_customers->gridCustomers->isColumnHidden(4));

    // The layout reaches settings.ini when the program closes.
    frm_customers->gridCustomers->setColumnHidden(1, true);
    frm_customers->gridCustomers->setColumnWidth(2, 222);
    panel_zakaznici->checkZakTyp[2]->setChecked(false);
    // Shown with the main window (its setting is on), then closed by the user.
    panel_zakaznici->close();
    QVERIFY(SaveSettings());
    IniFile ini(SettingsFilePath());
    QCOMPARE(ini.readString(QStringLiteral("CustomersColumnView"), QStringLiteral("Typ")), QStringLiteral("False"));
    QCOMPARE(ini.readString(QStringLiteral("CustomersColumnView"), QStringLiteral("Jmeno")), QStringLiteral("True"));
    QCOMPARE(ini.readString(QStringLiteral("CustomersColumnHeight"), QStringLiteral("Jmeno")), QStringLiteral("222"));
    // The type column was hidden but never given a width, so no width may be stored for it.
    QVERIFY(!ini.contains(QStringLiteral("CustomersColumnHeight"), QStringLiteral("Typ")));
    QCOMPARE(ini.readString(QStringLiteral("panelCustomers"), QStringLiteral("checkZakTyp3")), QStringLiteral("False"));
    QCOMPARE(ini.readString(QStringLiteral("panelCustomers"), QStringLiteral("Visible")), QStringLiteral("False"));
    // Called while the modules and the windows declared above still exist.
    main.DisableDataViews();
}

QTEST_MAIN(TestCustomersList)
#include "tst_customerslist.moc"
