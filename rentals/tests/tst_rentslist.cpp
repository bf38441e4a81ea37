// The rentals list and its filter panel: what the filter lets through (type
// boxes, customer, goods in any slot, evidence number), sorting each grid by a
// title, column widths and settings, the commands through the openers (editor,
// invoice with its prefill, contract), the statistics, deleting a rental and
// the plugging into the main window.
#include "app/zelmanto.h"
#include "base/clock.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "lists/barcharts.h"
#include "customers/tests/customerrows.h"
#include "lists/columnviews.h"
#include "lists/filterboxes.h"
#include "lists/openers.h"
#include "rentals/frm_vypujcky.h"
#include "rentals/install.h"
#include "rentals/panel_zakazky.h"
#include "tests/testdb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

// Expected messages are looked up in the language section frmRents rather than written out, so the
// tests follow the wording of the loaded language. The key passes through QLatin1String, so it has
// to stay plain Latin-1.
QString fr(const char *key)
{
    return Tr(QStringLiteral("frmRents"), QLatin1String(key));
}

// Anchor of all fixture dates. Rentals still out start here and returned ones are offset backwards
// from it; even the earliest, 20 days before, falls on 10 February 2024, so the whole fixture lies
// in one statistics year.
const QDateTime kStart(QDate(2024, 3, 1), QTime(9, 0));

// Rentals of the fixture: ID → slot goods (GOODS IDs).
struct Call {
    // Mode string the rental editor opener received, for example VYPUJC or EDIT_VRAC.
    QString mode;
    // Rental ID received along with the mode; a new rental arrives as 0.
    int id = 0;
};

} // namespace

// Qt Test runs init before and cleanup after every data row, not just once per function, so each
// row of a _data table starts with its own database, settings and windows. A slot named X_data
// supplies the rows for X.
class TestRentsList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filter_data();
    void filter();
    void typeBoxesForEveryCustomerType();
    void sortEachGridByTitle();
    void columnWidthsAndSettings();
    void editorCommands_data();
    void editorCommands();
    void loginGuard();
    void invoice_data();
    void invoice();
    void invoiceText();
    void printContract_data();
    void printContract();
    void statistics();
    void deleteRental_data();
    void deleteRental();
    void deleteRefusedChangesNothing();
    void reloadKeepsTheSelectedRental();
    void installedInTheMainWindow();
    void screenshots();

private:
    // Kept apart from init so that a test can first add rows, change settings or write the
    // settings file; the views pick those up while they are being built.
    void build();
    QList<int> ids(bool lent) const;

    // The database is declared first and so destroyed last, after the modules, the messages, the
    // panel and the list that depend on it. cleanup follows the same dependency explicitly.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tpanel_zakazky> m_panel;
    std::unique_ptr<Tfrm_vypujcky> m_list;
    // Copy of the global openers as they were before the test, put back by cleanup.
    Openers m_openers;
};

// Prepares global state, database and fixture rows but no window. Later checks count on exact IDs,
// evidence numbers, dates and prices from here, so a changed or added row shifts the expected
// lists in many tests.
void TestRentsList::init()
{
    // Settings is global and several tests alter it (column views, login, connection), so each run
    // starts from default values.
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    // Tests replace the openers with lambdas that capture their local variables by reference. The
    // saved copy lets cleanup remove them before anything could call into a finished test.
    m_openers = Open();
    // With the date pinned to June 2024 the year list ends at 2024 and the statistics open on that
    // year, whenever the tests are run.
    Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    // Types 2 and 3 are added to the type 1 that the test database already holds, hence the three
    // boxes expected in the main window test.
    rows::addType(sql, 2, QStringLiteral("Stálý zákazník"), 5);
    rows::addType(sql, 3, QStringLiteral("Firma"), 10);
    // The numbers after the connection are customer ID and type ID; the last argument is the
    // AKT_PUJC marker that the delete tests check. Customer n has type n, so unticking box n hides
    // exactly the rentals of customer n.
    rows::addCustomer(sql, 1, 1, QStringLiteral("Jan Novák"), QString(), 2);
    rows::addCustomer(sql, 2, 2, QStringLiteral("Eva Malá"), QStringLiteral("Malá a spol."), 2,
                      {{"ICO", "12345678"}, {"DIC", "CZ12345678"}, {"FA_ULICE", "Lipová"}, {"FA_CISLO", "9"},
                       {"FA_MESTO", "Tišnov"}, {"FA_PSC", "666 01"}, {"POCET_PRONAJMU", 7}, {"VYDELANO", 4321.0}});
    // This customer has a firm but no personal name, and the firm is in accented capitals, so a
    // search must look at the firm as well and fold case beyond ASCII.
    rows::addCustomer(sql, 3, 3, QString(), QStringLiteral("ČÁP servis"), 0);
    rows::addGood(sql, 1, QStringLiteral("Vrtačka Bosch"));
    rows::addGood(sql, 2, QStringLiteral("Sekačka"));
    rows::addGood(sql, 3, QStringLiteral("Žebřík hliníkový"));
    rows::addGood(sql, 4, QStringLiteral("Kompresor"));
    // The addRental arguments run: rental ID, evidence number, customer ID (0 when the customer
    // was typed in), 1 for still out or 0 for returned, start, end, price, the goods slot by slot,
    // and optionally further columns. Rental 2, for instance, has number 15, customer 2 and goods
    // 2 and 3.
    const QDateTime t = kStart;
    // Out now.
    rows::addRental(sql, 1, 10, 1, 1, t, t.addDays(5), 300, {1});
    rows::addRental(sql, 2, 15, 2, 1, t, t.addDays(1), 1234.5, {2, 3});
    // A discount other than zero, so the invoice test can tell a copied discount from a default
    // one.
    sql.exec(QStringLiteral("UPDATE RENT SET SLEVA=10 WHERE ID=2"));
    // Customer ID 0 means no stored customer: name, firm and address exist only in the ZAK_
    // columns of the rental itself.
    rows::addRental(sql, 3, 20, 0, 1, t, t.addDays(3), 250, {4},
                    {{"ZAK_JMENO", "Karel Nováček"}, {"ZAK_FIRMA", "Nováček a syn"}, {"ZAK_ICO", "87654321"},
                     {"ZAK_DIC", "CZ87654321"}, {"ZAK_FULICE", "Dlouhá"}, {"ZAK_FCISLO", "12"},
                     {"ZAK_FMESTO", "Brno"}, {"ZAK_FPSC", "602 00"}});
    // Slot 1 leads to no good: never listed.
    rows::addRental(sql, 7, 60, 1, 1, t, t.addDays(2), 100, {});
    // Returned; rental 4 has a compressor in its last slot only.
    QList<int> fifteen(14, 2);
    // Fourteen times good 2 and then good 4 puts the compressor into slot 15, so a goods search
    // that stops at an earlier slot misses rental 4.
    fifteen << 4;
    rows::addRental(sql, 4, 30, 3, 0, t.addDays(-20), t.addDays(-18), 800, fifteen);
    // The representative Pavel Nový is the only thing in this rental that matches "nov"; its
    // customer is Eva Malá.
    rows::addRental(sql, 5, 40, 2, 0, t.addDays(-10), t.addDays(-8), 120, {1}, {{"ZAS_JMENO", "Pavel Nový"}});
    // A filled CIS_FAKT marks the rental as already invoiced, which the invoice command has to
    // refuse.
    rows::addRental(sql, 6, 50, 0, 0, t.addDays(-5), t.addDays(-4), 90, {3},
                    {{"ZAK_FIRMA", "Stavby Novosad"}, {"CIS_FAKT", "2024001"}});
    // A stored customer of type 3 whose name the rental also holds as a copy.
    rows::addRental(sql, 9, 70, 3, 0, t.addDays(-3), t.addDays(-2), 60, {2}, {{"ZAK_FIRMA", "ČÁP servis"}});
    // Committed here so that a rollback inside a test, such as after a refused delete, cannot take
    // the fixture rows with it.
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
}

// Creates panel and list, joins them and fills them. The panel is handed over before the first
// ViewRents because the list reads its filter from there, and the years are loaded before Zobraz,
// which shows the year chosen in the combo box.
void TestRentsList::build()
{
    m_panel = std::make_unique<Tpanel_zakazky>();
    m_list = std::make_unique<Tfrm_vypujcky>();
    m_list->setFilterPanel(m_panel.get());
    // The lambda runs directly inside the signal, so both lists are already rebuilt when a click
    // or setText returns and the tests need no waiting. With the list as context object the
    // connection ends when the list is destroyed.
    connect(m_panel.get(), &Tpanel_zakazky::filterChanged, m_list.get(), [this] { m_list->ViewRents(0); });
    m_m->openAll();
    m_panel->LoadTypeBoxes();
    m_list->resize(900, 500);
    m_list->show();
    m_list->ViewRents(0);
    m_list->LoadYears();
    m_list->Zobraz();
}

// Tears down in order of dependency: the list holds a plain pointer to the panel and shows the
// queries of the modules, and the modules use the database. Tests that never called build leave
// null pointers here, on which reset does nothing.
void TestRentsList::cleanup()
{
    m_list.reset();
    m_panel.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    // Drops whatever lambdas the test installed; their captured locals no longer exist at this
    // point.
    Open() = m_openers;
    Clock::setFixed(QDateTime());
    Settings.User.Id = 0;
}

// Returns the rental IDs in the order of the query rows, so a comparison checks sorting as well as
// content. Rows are read by number rather than by stepping a current row, which keeps the
// selection out of it.
QList<int> TestRentsList::ids(bool lent) const
{
    QList<int> out;
    Query *q = lent ? m_m->vypujcka->IBQVypujckyP : m_m->vypujcka->IBQVypujckyV;
    for (int r = 0; r < q->recordCount(); ++r)
        out << int(q->asInt(r, QStringLiteral("ID")));
    return out;
}

// ------------------------------------------------------------------ filter

void TestRentsList::filter_data()
{
    // Each row names the boxes to untick and the texts of the three search fields, then the
    // rentals expected in the lent and the returned list, in order of evidence number.
    QTest::addColumn<QList<int>>("untickedTypes");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("evidence");
    QTest::addColumn<QList<int>>("lent");
    QTest::addColumn<QList<int>>("returned");
    const QList<int> none;
    // Rental 7 is in the database with no good in slot 1, so even the unfiltered lent list is 1,
    // 2, 3.
    QTest::newRow("everything") << none << "" << "" << "" << QList<int>{1, 2, 3} << QList<int>{4, 5, 6, 9};
    // Customer 2 owns rentals 2 and 5, so just these two go.
    QTest::newRow("type 2 off") << QList<int>{2} << "" << "" << "" << QList<int>{1, 3} << QList<int>{4, 6, 9};
    // Rental 9 carries a copied firm name like a typed-in customer, but it also has customer ID 3.
    // The ID counts, so it disappears with rental 4.
    QTest::newRow("type 3 off: the stored customer decides, not the copy of his name")
        << QList<int>{3} << "" << "" << "" << QList<int>{1, 2, 3} << QList<int>{5, 6};
    // Rentals 3 and 6 have customer ID 0 and therefore no type, so no box can hide them.
    QTest::newRow("all types off: typed-in customers stay")
        << QList<int>{1, 2, 3} << "" << "" << "" << QList<int>{3} << QList<int>{6};
    // Each hit comes from a different field: Jan Novák stored (1), Karel Nováček typed in (3),
    // Pavel Nový as representative (5) and the firm Stavby Novosad (6).
    QTest::newRow("nov: stored, typed-in name and firm, representative")
        << none << "nov" << "" << "" << QList<int>{1, 3} << QList<int>{5, 6};
    QTest::newRow("MALÁ: stored name or firm") << none << "MALÁ" << "" << "" << QList<int>{2} << QList<int>{5};
    // Rental 4 has no copied name, so it can only be found through the stored firm of customer 3.
    // Lower-case accented letters must match the capitals.
    QTest::newRow("čáp finds ČÁP") << none << "čáp" << "" << "" << none << QList<int>{4, 9};
    QTest::newRow("a % is a plain letter") << none << "50%" << "" << "" << none << none;
    // Rental 3 has the compressor in slot 1, rental 4 in slot 15.
    QTest::newRow("goods in slot 1 and slot 15") << none << "" << "kompres" << "" << QList<int>{3} << QList<int>{4};
    QTest::newRow("goods in slot 2, Czech capitals") << none << "" << "ŽEBŘÍK" << "" << QList<int>{2} << QList<int>{6};
    QTest::newRow("evidence 15") << none << "" << "" << "15" << QList<int>{2} << none;
    // Blanks around the number are ignored: " 40 " finds rental 5.
    QTest::newRow("evidence with blanks") << none << "" << "" << " 40 " << none << QList<int>{5};
    // Text that is no number gives empty lists; it neither switches the filter off nor matches on
    // its leading digit.
    QTest::newRow("evidence not a number") << none << "" << "" << "1a" << none << none;
    // Eleven digits do not fit a 32-bit integer. The result must be empty lists rather than a
    // wrapped number or an error.
    QTest::newRow("evidence too long") << none << "" << "" << "99999999999" << none << none;
    // The fields narrow each other. "nov" alone gives 1, 3 and 5, 6; good 1 is in rentals 1 and 5;
    // what both share is 1 and 5.
    QTest::newRow("customer and goods") << none << "nov" << "vrt" << "" << QList<int>{1} << QList<int>{5};
    // "malá" matches only rentals 2 and 5, and both belong to the type that is switched off, so
    // nothing is left.
    QTest::newRow("type off and customer") << QList<int>{2} << "malá" << "" << "" << none << none;
}

// Sets the panel up as a user would, compares both lists, then undoes everything to show that no
// filter state remains behind.
void TestRentsList::filter()
{
    QFETCH(QList<int>, untickedTypes);
    QFETCH(QString, customer);
    QFETCH(QString, goods);
    QFETCH(QString, evidence);
    QFETCH(QList<int>, lent);
    QFETCH(QList<int>, returned);
    build();
    // Each change of the panel rebuilds both lists at once.
    for (int k : untickedTypes)
        m_panel->typeBoxes->box(k)->click();
    m_panel->editSearchRents1->setText(customer);
    m_panel->editSearchRents2->setText(goods);
    m_panel->editSearchRents3->setText(evidence);
    QCOMPARE(ids(true), lent);
    QCOMPARE(ids(false), returned);
    // The query and the grid model are counted separately, because a grid that missed the rebuild
    // would still show the old rows.
    QCOMPARE(m_list->gridRentsLend->model()->rowCount(), lent.size());
    QCOMPARE(m_list->gridRentsReturn->model()->rowCount(), returned.size());
    // Emptying the fields and ticking the boxes shows everything again.
    for (int k : untickedTypes)
        m_panel->typeBoxes->box(k)->click();
    for (QLineEdit *e : {m_panel->editSearchRents1, m_panel->editSearchRents2, m_panel->editSearchRents3})
        e->clear();
    QCOMPARE(ids(true), (QList<int>{1, 2, 3}));
    QCOMPARE(ids(false), (QList<int>{4, 5, 6, 9}));
}

// Covers more types than the panel shows at once, box states stored in the settings file, and an
// emptied panel when the database is closed.
void TestRentsList::typeBoxesForEveryCustomerType()
{
    {
        // The states have to be on disk before build, since LoadTypeBoxes applies them while
        // creating the boxes.
        IniFile ini(SettingsFilePath());
        ini.writeString(QStringLiteral("panelRents"), QStringLiteral("checkZakTyp2"), QStringLiteral("False"));
        ini.writeString(QStringLiteral("panelRents"), QStringLiteral("checkZakTyp8"), QStringLiteral("False"));
        QVERIFY(ini.save());
    }
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    // Types 4 to 8 join the three of the fixture, which makes the eight boxes expected below.
    for (int id = 4; id <= 8; ++id)
        rows::addType(sql, id, QStringLiteral("Typ %1").arg(id), 0);
    rows::addCustomer(sql, 8, 8, QStringLiteral("Osmý"), QString(), 1);
    rows::addRental(sql, 8, 80, 8, 1, kStart, kStart.addDays(1), 10, {1});
    m_m->main.CommitWork();
    build();
    CodebookFilterBoxes *boxes = m_panel->typeBoxes;
    QCOMPARE(boxes->shownCount(), 8);
    // The widget is named checkVypZakTyp2 while its key in the settings file is checkZakTyp2; the
    // two must not be mixed up.
    QCOMPARE(boxes->box(2)->objectName(), QStringLiteral("checkVypZakTyp2"));
    QCOMPARE(boxes->box(2)->text(), QStringLiteral("Stálý zákazník"));
    QCOMPARE(boxes->box(8)->text(), QStringLiteral("Typ 8"));
    // The stored states hide types 2 and 8 from the start.
    QVERIFY(!boxes->box(2)->isChecked());
    // Rentals 2 and 8 belong to these types, so the first lent list is already reduced to 1 and 3
    // without any click.
    QVERIFY(!boxes->box(8)->isChecked());
    QCOMPARE(ids(true), (QList<int>{1, 3}));
    boxes->box(8)->click();
    QCOMPARE(ids(true), (QList<int>{1, 3, 8}));
    // Six boxes in view, the rest scroll; the panel does not grow past them.
    QVERIFY(m_panel->scrollTypZak->viewport()->height() < m_panel->scrollTypZak->widget()->sizeHint().height());
    QVERIFY(m_panel->windowFlags() & Qt::WindowStaysOnTopHint);
    // Written back under panelRents.
    m_panel->move(300, 200);
    IniFile ini(SettingsFilePath());
    m_panel->WriteLayout(ini);
    // Box 2 was never touched and keeps its stored False, while box 8 was ticked above and must
    // come back as True.
    QCOMPARE(ini.readString(QStringLiteral("panelRents"), QStringLiteral("checkZakTyp2")), QStringLiteral("False"));
    QCOMPARE(ini.readString(QStringLiteral("panelRents"), QStringLiteral("checkZakTyp8")), QStringLiteral("True"));
    QCOMPARE(ini.readInt(QStringLiteral("panelRents"), QStringLiteral("Left"), 0), 300);
    // Closed database: no boxes.
    Settings.Db.Connected = false;
    // The same box container is emptied and not replaced, so the pointer taken earlier can still
    // be asked for its count.
    m_panel->LoadTypeBoxes();
    QCOMPARE(boxes->shownCount(), 0);
}

// ---------------------------------------------------------- grids, sorting

void TestRentsList::sortEachGridByTitle()
{
    build();
    ListGrid *lend = m_list->gridRentsLend;
    QHeaderView *header = lend->horizontalHeader();
    // Clicks the real header so that the whole way from mouse to sorted query is tested. The point
    // lies 5 pixels inside the section, away from the edge where a header would begin resizing.
    // Returns the column number for the indicator checks.
    auto click = [&](const QString &field) {
        const int col = lend->columnsModel()->columnOf(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
        return col;
    };
    // By evidence number from the start.
    QCOMPARE(ids(true), (QList<int>{1, 2, 3}));
    // "Vypůjčeno do": ascending, then descending.
    const int col = click(QStringLiteral("PUJC_DO"));
    // Rentals 2, 3 and 1 are due 1, 3 and 5 days after the start, which gives this order.
    QCOMPARE(ids(true), (QList<int>{2, 3, 1}));
    QCOMPARE(header->sortIndicatorSection(), col);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(QStringLiteral("PUJC_DO"));
    QCOMPARE(ids(true), (QList<int>{1, 3, 2}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Another column (a good's name, joined in) ascending again.
    click(QStringLiteral("Z1_NAZEV"));
    QCOMPARE(m_list->SortLend.descending, false);
    // The first goods are Kompresor (3), Sekačka (2) and Vrtačka Bosch (1), so sorting by name
    // gives 3, 2, 1.
    QCOMPARE(ids(true), (QList<int>{3, 2, 1}));
    // The returned grid keeps its own order and sort state.
    QCOMPARE(ids(false), (QList<int>{4, 5, 6, 9}));
    // An empty field means no title was clicked yet; the rows then stand by evidence number and no
    // arrow is shown.
    QVERIFY(m_list->SortReturn.field.isEmpty());
    QVERIFY(!m_list->gridRentsReturn->horizontalHeader()->isSortIndicatorShown());
    // The first call sorts ascending, which looks just like the initial order; only the second
    // one, descending, proves that the sort works: numbers 70, 50, 40, 30 are rentals 9, 6, 5, 4.
    m_list->gridRentsReturnTitleClick(QStringLiteral("EVID_CISLO"));
    m_list->gridRentsReturnTitleClick(QStringLiteral("EVID_CISLO"));
    QCOMPARE(ids(false), (QList<int>{9, 6, 5, 4}));
    QCOMPARE(ids(true), (QList<int>{3, 2, 1}));
    // The sorts stay when the filter changes.
    m_panel->editSearchRents1->setText(QStringLiteral("s"));
    // All four returned rentals contain an "s" in a name or firm, so the filter removes none and
    // the comparison is purely about the order.
    QCOMPARE(ids(false), (QList<int>{9, 6, 5, 4}));
}

// Both grids share one set of column settings, so hiding or resizing a column in one must show in
// the other and in Settings.
void TestRentsList::columnWidthsAndSettings()
{
    Settings.RentsColumn.View[1] = QStringLiteral("False");
    // The values are kept as text, and despite its name Height holds the column width in pixels.
    Settings.RentsColumn.Height[2] = QStringLiteral("250");
    build();
    for (ListGrid *g : {m_list->gridRentsLend, m_list->gridRentsReturn}) {
        QCOMPARE(g->model()->columnCount(), 34);
        QVERIFY(g->isColumnHidden(1));
        QCOMPARE(g->columnWidth(2), 250);
        QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), Tr(QStringLiteral("RentsColumn"), QStringLiteral("Cislo")));
        // The title of column 4 contains a placeholder for the currency, which must be filled in
        // before it reaches the header.
        QVERIFY(g->model()->headerData(4, Qt::Horizontal).toString().contains(QStringLiteral("Kč")));
        QVERIFY(!g->model()->headerData(4, Qt::Horizontal).toString().contains(QStringLiteral("%s")));
    }
    // Widening a column of one grid widens it in the other, both ways, and the settings keep it.
    m_list->gridRentsLend->horizontalHeader()->resizeSection(3, 180);
    // The width travels inside the resize signal, so the other grid and the settings can be
    // checked straight away.
    QCOMPARE(m_list->gridRentsReturn->columnWidth(3), 180);
    QCOMPARE(Settings.RentsColumn.Height[3], QStringLiteral("180"));
    m_list->gridRentsReturn->horizontalHeader()->resizeSection(16, 90);
    QCOMPARE(m_list->gridRentsLend->columnWidth(16), 90);
    // The joined columns show the joined values.
    const ListColumnsModel *model = m_list->gridRentsLend->columnsModel();
    // Row 1 is rental 2, second by evidence number (10, 15, 20). Its slot 2 holds good 3, and its
    // firm comes from the stored customer, not from the rental row.
    QCOMPARE(model->index(1, model->columnOf(QStringLiteral("Z2_NAZEV"))).data().toString(), QStringLiteral("Žebřík hliníkový"));
    QCOMPARE(model->index(1, model->columnOf(QStringLiteral("FIRMA"))).data().toString(), QStringLiteral("Malá a spol."));
    // The settings change while the list is hidden; showing it applies them.
    m_list->hide();
    Settings.RentsColumn.View[1] = QStringLiteral("True");
    Settings.RentsColumn.View[32] = QStringLiteral("False");
    m_list->show();
    QVERIFY(!m_list->gridRentsReturn->isColumnHidden(1));
    QVERIFY(m_list->gridRentsReturn->isColumnHidden(32));
}

// ---------------------------------------------------------------- commands

void TestRentsList::editorCommands_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("evidence");  // the filter: "999" empties the lists
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("mode");      // empty: the editor is not opened
    QTest::addColumn<int>("id");
    QTest::newRow("new") << 0 << "" << "mnuRentsNew" << "VYPUJC" << 0;
    // A new rental needs no selected row, so the command also works on the statistics tab, where
    // edit and show do nothing.
    QTest::newRow("new from the statistics") << 2 << "" << "mnuRentsNew" << "VYPUJC" << 0;
    QTest::newRow("edit lent") << 0 << "" << "mnuRentsEdit" << "EDIT_VYPUJC" << 2;
    QTest::newRow("edit returned") << 1 << "" << "mnuRentsEdit" << "EDIT_VRAC" << 5;
    QTest::newRow("edit on the statistics") << 2 << "" << "mnuRentsEdit" << "" << 0;
    // No rental has evidence number 999, so this filter leaves both lists without a row to edit.
    QTest::newRow("edit an empty list") << 0 << "999" << "mnuRentsEdit" << "" << 0;
    QTest::newRow("show lent") << 0 << "" << "mnuRentsShow" << "SHOW_VYPUJC" << 2;
    QTest::newRow("show returned") << 1 << "" << "mnuRentsShow" << "SHOW_VRAC" << 5;
    QTest::newRow("show on the statistics") << 2 << "" << "mnuRentsShow" << "" << 0;
    QTest::newRow("show an empty list") << 1 << "999" << "mnuRentsShow" << "" << 0;
}

// Checks which mode and ID reach the editor for each tab. Different rentals are selected in the
// two lists, so the ID also reveals from which list the command took it.
void TestRentsList::editorCommands()
{
    QFETCH(int, tab);
    QFETCH(QString, evidence);
    QFETCH(QString, command);
    QFETCH(QString, mode);
    QFETCH(int, id);
    build();
    m_panel->editSearchRents3->setText(evidence);
    // The locate runs only without an evidence filter; with one the lists are empty and the first
    // half of the condition already satisfies the check.
    QVERIFY(!evidence.isEmpty() || m_m->vypujcka->IBQVypujckyP->locate(QStringLiteral("ID"), 2));
    QVERIFY(!evidence.isEmpty() || m_m->vypujcka->IBQVypujckyV->locate(QStringLiteral("ID"), 5));
    m_list->pageVypujcky->setCurrentIndex(tab);
    QList<Call> calls;
    Open().rentalEditor = [&](const QString &m, int rentId) { calls.append({m, rentId}); };
    QAction *a = m_list->findChild<QAction *>(command);
    QVERIFY(a);
    a->trigger();
    QCOMPARE(calls.size(), mode.isEmpty() ? 0 : 1);
    if (!mode.isEmpty()) {
        QCOMPARE(calls.first().mode, mode);
        QCOMPARE(calls.first().id, id);
    }
    QVERIFY(m_msgs->all().isEmpty());
    // Without a rental editor the commands do nothing.
    Open().rentalEditor = {};
    // The opener was emptied, so the command has to test it before calling; it neither fails nor
    // shows a message.
    a->trigger();
    QVERIFY(m_msgs->all().isEmpty());
}

// Nobody is logged in after init, so requiring a login must stop the commands that change data. A
// single counter covers all three openers, which shows that none of them was reached.
void TestRentsList::loginGuard()
{
    Settings.UserSettings.RequireLogin = true;
    build();
    LoadLangStr(CurrentLanguage());
    int opened = 0;
    Open().rentalEditor = [&](const QString &, int) { ++opened; };
    Open().invoiceEditor = [&](const QString &, const InvoicePrefill &, int) { ++opened; };
    Open().printContract = [&](int, int) { ++opened; };
    const QString onlyLogin = Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_ONLYLOGIN"));
    for (QAction *a : {m_list->mnuRentsNew, m_list->mnuRentsEdit, m_list->mnuRentsDel, m_list->mnuRentsFaktur})
        a->trigger();
    QCOMPARE(m_msgs->infos, QStringList(4, onlyLogin));
    // Delete has to be refused before its confirmation appears; a recorded question would mean the
    // guard came too late.
    QVERIFY(m_msgs->questions.isEmpty());
    QCOMPARE(opened, 0);
    // Showing and printing need no login.
    m_list->mnuRentsShow->trigger();
    m_list->mnuRentsTisk->trigger();
    // One call from the rental editor through Show and one from the contract printing.
    QCOMPARE(opened, 2);
    // The eight rows are rentals 1 to 7 and 9, including rental 7, which the lists leave out.
    // Nothing was deleted.
    QCOMPARE(m_m->vypujcka->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT")).toInt(), 8);
}

void TestRentsList::invoice_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("rental");    // selected in the tab's list (or the lent list on tab 2); 0: empty lists
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("recipient");
    QTest::addColumn<int>("customerId");
    QTest::newRow("stored customer") << 0 << 2 << ""
                                     << QStringList{"Eva Malá", "Malá a spol.", "12345678", "CZ12345678", "Lipová",
                                                    "9", "Tišnov", "666 01"}
                                     << 2;
    // With no stored customer every field comes from the ZAK_ columns and the customer ID stays 0.
    QTest::newRow("customer typed in") << 0 << 3 << ""
                                       << QStringList{"Karel Nováček", "Nováček a syn", "87654321", "CZ87654321",
                                                      "Dlouhá", "12", "Brno", "602 00"}
                                       << 0;
    QTest::newRow("returned rental") << 1 << 5 << ""
                                     << QStringList{"Eva Malá", "Malá a spol.", "12345678", "CZ12345678", "Lipová",
                                                    "9", "Tišnov", "666 01"}
                                     << 2;
    // Here the invoice command falls back on the row selected in the lent list, unlike the editor
    // and contract commands, which do nothing with it on this tab.
    QTest::newRow("statistics tab: the lent list's row") << 2 << 2 << ""
                                                         << QStringList{"Eva Malá", "Malá a spol.", "12345678",
                                                                        "CZ12345678", "Lipová", "9", "Tišnov", "666 01"}
                                                         << 2;
    // Rental 6 carries an invoice number, so a message appears in place of the invoice editor.
    QTest::newRow("already invoiced") << 1 << 6 << "STR_FAKTUREXIST" << QStringList{} << 0;
    QTest::newRow("no rental") << 0 << 0 << "STR_NOSELECT_RENT" << QStringList{} << 0;
}

// Follows one rental from the selected row to the prefill handed to the invoice editor, or to the
// message when there is nothing to invoice.
void TestRentsList::invoice()
{
    QFETCH(int, tab);
    QFETCH(int, rental);
    QFETCH(QString, message);
    QFETCH(QStringList, recipient);
    QFETCH(int, customerId);
    build();
    if (rental == 0)
        m_panel->editSearchRents3->setText(QStringLiteral("999"));
    else
        QVERIFY((tab == 1 ? m_m->vypujcka->IBQVypujckyV : m_m->vypujcka->IBQVypujckyP)->locate(QStringLiteral("ID"), rental));
    m_list->pageVypujcky->setCurrentIndex(tab);
    QList<InvoicePrefill> prefills;
    QStringList modes;
    // The prefill arrives as a reference and is copied for the checks after the trigger. An ID of
    // 0 stands for an invoice that does not exist yet. A failing QCOMPARE in here leaves only the
    // lambda, yet it still marks the test as failed.
    Open().invoiceEditor = [&](const QString &mode, const InvoicePrefill &p, int invoiceId) {
        modes << mode;
        prefills << p;
        QCOMPARE(invoiceId, 0);
    };
    m_list->mnuRentsFaktur->trigger();
    if (!message.isEmpty()) {
        // The data row holds just the key. The temporary byte array lives until the end of this
        // full expression, so the pointer passed to fr stays valid.
        QCOMPARE(m_msgs->infos, QStringList{fr(message.toLatin1().constData())});
        QVERIFY(prefills.isEmpty());
        // Without a prefill the list is empty, and calling first() on it below would be invalid.
        return;
    }
    QVERIFY(m_msgs->infos.isEmpty());
    QCOMPARE(modes, QStringList{QStringLiteral("INSERT_FROM_RENT")});
    const InvoicePrefill &p = prefills.first();
    const TOdberatel &r = p.recipient;
    QCOMPARE((QStringList{r.jmeno, r.firma, r.ico, r.dic, r.ulice, r.cislo, r.mesto, r.psc}), recipient);
    QCOMPARE(r.id, customerId);
    // The flag has to agree with the customer ID: true for stored customer 2, false for one typed
    // in with ID 0.
    QCOMPARE(p.fromDatabase, customerId > 0);
    QCOMPARE(p.rentalId, rental);
    // The expected figures are read from the rental itself, so the data rows need not repeat them.
    // Columns 0 to 3 are price, discount, start and end; rental 2 gives 1234.5 and 10.
    const db::RowSet rent = m_m->vypujcka->IBSQL1.select(
        QStringLiteral("SELECT CENA_CELK, SLEVA, PUJC_OD, PUJC_DO FROM RENT WHERE ID=?"), {rental});
    QCOMPARE(p.price, rent.toDouble(0, 0));
    QCOMPARE(p.discount, double(rent.toInt(0, 1)));
    QCOMPARE(p.text, InvoiceTextForRental(Tr(QStringLiteral("frmCreateInvoice"), QStringLiteral("STR_TEXT")),
                                          rent.value(0, 2).toDateTime(), rent.value(0, 3).toDateTime()));
}

void TestRentsList::invoiceText()
{
    // The four placeholders are filled in the order date, time, date, time. Day and month keep
    // their leading zero and the hour does not: 9:05:00.
    QCOMPARE(InvoiceTextForRental(QStringLiteral("Pronájem od %s %s do %s %s."), QDateTime(QDate(2024, 3, 1), QTime(9, 5)),
                                  QDateTime(QDate(2024, 3, 12), QTime(17, 30, 15))),
             QStringLiteral("Pronájem od 01.03.2024 9:05:00 do 12.03.2024 17:30:15."));
}

void TestRentsList::printContract_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("rental");
    QTest::addColumn<int>("number");   // 0: STR_NOSELECT_RENT
    QTest::newRow("lent") << 0 << 2 << 15;
    QTest::newRow("returned") << 1 << 5 << 40;
    // Rental 2 is selected in the lent list, but on the statistics tab no contract is printed from
    // it.
    QTest::newRow("statistics tab") << 2 << 2 << 0;
    QTest::newRow("empty list") << 1 << 0 << 0;
}

void TestRentsList::printContract()
{
    QFETCH(int, tab);
    QFETCH(int, rental);
    QFETCH(int, number);
    build();
    if (rental == 0)
        m_panel->editSearchRents3->setText(QStringLiteral("999"));
    else
        QVERIFY((tab == 1 ? m_m->vypujcka->IBQVypujckyV : m_m->vypujcka->IBQVypujckyP)->locate(QStringLiteral("ID"), rental));
    // Goes to the statistics first so that the next action really has to change the tab; the list
    // opens on tab 0, where a dead menu item would otherwise go unnoticed.
    m_list->mnuZalozka3->trigger();
    (tab == 0 ? m_list->mnuZalozka1 : tab == 1 ? m_list->popZalozka2 : m_list->popZalozka3)->trigger();
    QCOMPARE(m_list->pageVypujcky->currentIndex(), tab);
    QList<QPair<int, int>> printed;
    // Both numbers are recorded because the contract needs the ID and the evidence number, which
    // differ: rental 2 has number 15.
    Open().printContract = [&](int id, int evid) { printed.append({id, evid}); };
    m_list->mnuRentsTisk->trigger();
    if (number == 0) {
        QCOMPARE(m_msgs->infos, QStringList{fr("STR_NOSELECT_RENT")});
        QVERIFY(printed.isEmpty());
    } else {
        QVERIFY(m_msgs->infos.isEmpty());
        QCOMPARE(printed, (QList<QPair<int, int>>{{rental, number}}));
    }
}

// -------------------------------------------------------------- statistics

void TestRentsList::statistics()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // In 2023 February has 28 days, so rental 20, three days long, ends on 2 March. This separates
    // counting by return date from counting by start date.
    const QDateTime feb(QDate(2023, 2, 27), QTime(10, 0));
    // Two returned in March 2023 (one began in February), one in April, one
    // still out in March, one returned in March 2022.
    rows::addRental(sql, 20, 200, 1, 0, feb, feb.addDays(3), 100.5, {1});
    // Runs from 9 to 11 March 2023; with rental 20 it makes the two rentals and the takings of 300
    // in March.
    rows::addRental(sql, 21, 201, 2, 0, feb.addDays(10), feb.addDays(12), 200, {2});
    rows::addRental(sql, 22, 202, 0, 0, feb.addDays(40), feb.addDays(41), 50, {3});
    // Due in March but still out: its 999 must appear neither in the takings nor in the counts.
    rows::addRental(sql, 23, 203, 1, 1, feb.addDays(10), feb.addDays(11), 999, {4});
    rows::addRental(sql, 24, 204, 1, 0, feb.addYears(-1).addDays(10), feb.addYears(-1).addDays(11), 70, {4});
    m_m->main.CommitWork();
    build();
    // The years that hold rentals up to this year; this year shown.
    QStringList years;
    for (int i = 0; i < m_list->comboRok->count(); ++i)
        years << m_list->comboRok->itemText(i);
    QCOMPARE(years, (QStringList{"2022", "2023", "2024"}));
    QCOMPARE(m_list->comboRok->currentText(), QStringLiteral("2024"));
    QCOMPARE(m_list->comboTypGrafu->count(), 2);
    QCOMPARE(m_list->comboTypGrafu->itemText(0), fr("Graf1"));

    m_list->pageVypujcky->setCurrentIndex(2);
    // Changing the year refills the table and the chart at once, so the cells can be read right
    // after it.
    m_list->comboRok->setCurrentText(QStringLiteral("2023"));
    QTableWidget *grid = m_list->StringGrid;
    // A title row, twelve months and the yearly total make 14 rows; the columns are month, takings
    // and number of rentals.
    QCOMPARE(grid->rowCount(), 14);
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(grid->item(0, 2)->text(), fr("PocetVypujcek"));
    QCOMPARE(grid->item(3, 0)->text(), Tr(QStringLiteral("Month"), QStringLiteral("3")));
    QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("300"));   // 100.5 counts as 100
    QCOMPARE(grid->item(3, 2)->text(), QStringLiteral("2"));
    QCOMPARE(grid->item(4, 1)->text(), QStringLiteral("50"));
    // Rental 20 began in February but is counted in March, so February stays at 0.
    QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("0"));
    QCOMPARE(grid->item(13, 0)->text(), Tr(QStringLiteral("Month"), QStringLiteral("CelkemRok")));
    // 300 from March and 50 from April; the count beside it is 2 + 1 = 3.
    QCOMPARE(grid->item(13, 1)->text(), QStringLiteral("350"));
    QCOMPARE(grid->item(13, 2)->text(), QStringLiteral("3"));
    QList<double> takings(12, 0.0);
    // The chart values start at 0 for January, so March is index 2 here but row 3 in the table,
    // where row 0 holds the titles.
    takings[2] = 300;
    takings[3] = 50;
    QCOMPARE(ChartSetValues(m_list->DBChart1, QStringLiteral("Series2")), takings);
    // The counts chart.
    m_list->comboTypGrafu->setCurrentIndex(1);
    QList<double> counts(12, 0.0);
    counts[2] = 2;
    counts[3] = 1;
    // Both kinds of chart draw into the same series, so switching must replace the takings and not
    // add to them.
    QCOMPARE(ChartSetValues(m_list->DBChart1, QStringLiteral("Series2")), counts);
    // The filter panel does not touch the statistics.
    m_panel->editSearchRents1->setText(QStringLiteral("xyz"));
    QCOMPARE(grid->item(13, 2)->text(), QStringLiteral("3"));
    // 2022.
    m_list->comboRok->setCurrentText(QStringLiteral("2022"));
    QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("70"));
    QCOMPARE(grid->item(13, 2)->text(), QStringLiteral("1"));
    // A closed database empties the chart and keeps the table.
    Settings.Db.Connected = false;
    // The table still holds the figures of 2022 chosen before, because only the chart is cleared
    // when there is no connection.
    m_list->Zobraz();
    QVERIFY(ChartSetValues(m_list->DBChart1, QStringLiteral("Series2")).isEmpty());
    QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("70"));
}

// ------------------------------------------------------------------ delete

void TestRentsList::deleteRental_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("rental");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("customer");        // whose marker is checked
    QTest::addColumn<int>("marker");          // AKT_PUJC afterwards
    QTest::addColumn<QList<int>>("freed");    // goods no longer out
    // The marker of customer 2 goes from 2 to 1, and both goods of the rental become available.
    QTest::newRow("lent, stored customer, two goods") << 0 << 2 << true << 2 << 1 << QList<int>{2, 3};
    // There is no stored customer whose marker could be lowered. Customer 2 is checked as a
    // bystander and must keep 2.
    QTest::newRow("lent, customer typed in") << 0 << 3 << true << 2 << 2 << QList<int>{4};
    // The goods and the marker were settled when the rental came back, so deleting it must not
    // touch them again, even though good 1 is out at the moment.
    QTest::newRow("returned") << 1 << 5 << true << 2 << 2 << QList<int>{};
    QTest::newRow("returned, invoiced") << 1 << 6 << true << 2 << 2 << QList<int>{};
    // Answering No has to leave the rental, the marker and the goods as they were.
    QTest::newRow("No") << 0 << 2 << false << 2 << 2 << QList<int>{};
}

// Marks every good as out, deletes one rental through the menu and then checks what is stored in
// the database: rental, slot rows, customer marker, goods and invoice.
void TestRentsList::deleteRental()
{
    QFETCH(int, tab);
    QFETCH(int, rental);
    QFETCH(bool, yes);
    QFETCH(int, customer);
    QFETCH(int, marker);
    QFETCH(QList<int>, freed);
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // The goods out now, with their running figures; an invoice for rental 6.
    sql.exec(QStringLiteral("UPDATE GOODS SET PUJCENI=1, PUJCENO_OD=?, PUJCENO_DO=?, POCET_PUJC=5, VYDELANO=700"),
             {kStart, kStart.addDays(1)});
    sql.exec(QStringLiteral("INSERT INTO INVOICE (ID, CIS_FAKT, ID_VYP, STORNO, CENA_S_DPH) VALUES (1, 2024001, 6, 0, 90)"));
    // Rental 5 ends this year, so the statistics count it.
    sql.exec(QStringLiteral("UPDATE RENT SET PUJC_DO=? WHERE ID=5"), {QDateTime(QDate(2024, 5, 2), QTime(10, 0))});
    m_m->main.CommitWork();
    build();
    // The yearly count before the delete, against which the statistics are compared for a returned
    // rental.
    const QString before = m_list->StringGrid->item(13, 2)->text();
    QVERIFY((tab == 1 ? m_m->vypujcka->IBQVypujckyV : m_m->vypujcka->IBQVypujckyP)->locate(QStringLiteral("ID"), rental));
    m_list->pageVypujcky->setCurrentIndex(tab);
    const int rentalsBefore = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT")).toInt();
    // Must be set before the trigger, since the confirmation is answered while the command runs.
    m_msgs->answers = {yes};
    m_list->mnuRentsDel->trigger();
    QCOMPARE(m_msgs->questions, QStringList{fr("STR_DEL_VYP1")});
    QVERIFY(m_msgs->errors.isEmpty());

    // What another copy of the program would read now.
    TestModules other(m_db->dbPath());
    // A second connection sees only committed data, so these checks fail if the delete was done
    // but never committed.
    SqlExecutor &db = other.vypujcka->IBSQL1;
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT")).toInt(), rentalsBefore - (yes ? 1 : 0));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE ID=?"), {rental}).toInt(), yes ? 0 : 1);
    // Slot rows are numbered rental ID times 100 plus slot: rental 2 owns 201 and 202, searched as
    // 200 up to but not including 300. If the rental stays, it has one row per filled slot, which
    // is two for rental 2.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT_GOOD WHERE ID>=? AND ID<?"), {rental * 100, rental * 100 + 100}).toInt(),
             yes ? 0 : 1 + (rental == 2 ? 1 : 0));
    QCOMPARE(db.scalar(QStringLiteral("SELECT AKT_PUJC FROM CUSTOMERS WHERE ID=?"), {customer}).toInt(), marker);
    // The totals stay.
    QCOMPARE(db.scalar(QStringLiteral("SELECT POCET_PRONAJMU FROM CUSTOMERS WHERE ID=2")).toInt(), 7);
    // All four goods are checked, so freeing one that belongs to another rental is noticed too. A
    // freed good loses the flag and both dates but keeps its rental count and takings.
    for (int good = 1; good <= 4; ++good) {
        const db::RowSet g = db.select(
            QStringLiteral("SELECT PUJCENI, PUJCENO_OD, PUJCENO_DO, POCET_PUJC, VYDELANO FROM GOODS WHERE ID=?"), {good});
        const bool isFreed = freed.contains(good);
        QCOMPARE(g.toInt(0, 0), isFreed ? 0 : 1);
        QCOMPARE(g.isNull(0, 1), isFreed);
        QCOMPARE(g.isNull(0, 2), isFreed);
        QCOMPARE(g.toInt(0, 3), 5);
        QCOMPARE(g.toDouble(0, 4), 700.0);
    }
    // An invoice stays in the invoice book.
    QCOMPARE(db.scalar(QStringLiteral("SELECT ID_VYP FROM INVOICE WHERE ID=1")).toInt(), 6);
    // The list no longer shows it.
    QCOMPARE(ids(tab == 0).contains(rental), !yes);
    // Deleting a returned rental rebuilds the statistics.
    if (rental == 5)
        QCOMPARE(m_list->StringGrid->item(13, 2)->text(), QString::number(before.toInt() - 1));
}

void TestRentsList::deleteRefusedChangesNothing()
{
    // The database refuses to delete rental 2 (its rows are still needed elsewhere).
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // Goods 2 and 3 are marked as out so that a freeing that was not rolled back would lower the
    // sum checked below.
    sql.exec(QStringLiteral("UPDATE GOODS SET PUJCENI=1 WHERE ID IN (2, 3)"));
    sql.exec(QStringLiteral("CREATE EXCEPTION E_KEEP 'kept'"));
    // The exception must be committed before the trigger that refers to it is created, and the
    // trigger itself before the delete runs.
    m_m->main.CommitWork();
    sql.exec(QStringLiteral("CREATE TRIGGER T_KEEP FOR RENT BEFORE DELETE AS BEGIN IF (OLD.ID=2) THEN EXCEPTION E_KEEP; END"));
    m_m->main.CommitWork();
    build();
    QVERIFY(m_m->vypujcka->IBQVypujckyP->locate(QStringLiteral("ID"), 2));
    m_list->mnuRentsDel->trigger();
    QCOMPARE(m_msgs->errors.size(), 1);
    // Only the beginning is compared, because after the translated text the message may go on with
    // details of the error.
    QVERIFY(m_msgs->errors.first().startsWith(fr("STR_DEL_FAILED")));
    // Nothing of the delete reached the database: not the customer, not the goods, not the slot rows.
    TestModules other(m_db->dbPath());
    SqlExecutor &db = other.vypujcka->IBSQL1;
    QCOMPARE(db.scalar(QStringLiteral("SELECT AKT_PUJC FROM CUSTOMERS WHERE ID=2")).toInt(), 2);
    // Both goods still carry 1, which adds up to 2; a sum of 0 or 1 would mean a partial delete
    // was kept.
    QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(PUJCENI) FROM GOODS WHERE ID IN (2, 3)")).toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT_GOOD WHERE ID IN (201, 202)")).toInt(), 2);
    QVERIFY(ids(true).contains(2));
}

// Checks that lists, selection, search and sorting stay right while rentals and goods change in
// the database after the rows were first read.
void TestRentsList::reloadKeepsTheSelectedRental()
{
    build();
    Query *q = m_m->vypujcka->IBQVypujckyV;
    QVERIFY(q->locate(QStringLiteral("ID"), 5));
    // A commit keeps the lists (patched with what changed) and the rental selected.
    m_m->main.CommitWork();
    QCOMPARE(m_list->gridRentsReturn->model()->rowCount(), q->recordCount());
    m_m->openAll();
    // The selection is kept by rental and not by row number, and the query and the grid must agree
    // on the current row.
    QCOMPARE(q->current(QStringLiteral("ID")).toInt(), 5);
    QCOMPARE(m_list->gridRentsReturn->currentIndex().row(), q->currentRow());
    // The goods search still works on the look-ups fetched anew.
    m_m->vypujcka->IBSQL1.exec(QStringLiteral("UPDATE GOODS SET NAZEV='Lešení' WHERE ID=2"));
    m_m->main.CommitWork();
    m_m->openAll();
    m_panel->editSearchRents2->setText(QStringLiteral("lešení"));
    // Good 2 is in rental 2, the only one of the lent rentals that holds it.
    QCOMPARE(ids(true), QList<int>{2});
    m_m->vypujcka->IBSQL1.exec(QStringLiteral("UPDATE GOODS SET NAZEV='Lešení velké' WHERE ID=4"));
    m_m->main.CommitWork();
    m_m->openAll();
    // The search text was not typed again; rental 3 appears because its good 4 was renamed to
    // match.
    QCOMPARE(ids(true), (QList<int>{2, 3}));
    // After sorting one grid, both still search the goods as they are now.
    m_list->gridRentsLendTitleClick(QStringLiteral("PUJC_DO"));
    // Good 2 fills slots 1 to 14 of rental 4 and slot 1 of rental 9. Sorting the lent grid must
    // not leave the other one with old names.
    QCOMPARE(ids(false), (QList<int>{4, 9}));
    m_m->vypujcka->IBSQL1.exec(QStringLiteral("UPDATE GOODS SET NAZEV='Lešení malé' WHERE ID=1"));
    m_m->main.CommitWork();
    m_m->openAll();
    // Good 1 brings in rental 1, placed last because the lent list is now sorted by due date,
    // where it is the latest.
    QCOMPARE(ids(true), (QList<int>{2, 3, 1}));
    QCOMPARE(ids(false), (QList<int>{4, 5, 9}));
    // Rentals edited and deleted since the rows were read: a new sort or
    // search lists each rental once, as it is now, and no deleted one.
    m_panel->editSearchRents2->clear();
    m_m->vypujcka->IBSQL1.exec(QStringLiteral("UPDATE RENT SET ZAS_JMENO='Změna' WHERE ID IN (1, 4)"));
    m_m->vypujcka->IBSQL1.exec(QStringLiteral("DELETE FROM RENT WHERE ID=5"));
    m_m->main.CommitWork();
    m_m->openAll();
    m_list->gridRentsLendTitleClick(QStringLiteral("EVID_CISLO"));
    m_list->gridRentsReturnTitleClick(QStringLiteral("PUJC_DO"));
    // Works on a copy in ID order: the next checks ask which rentals are listed and how often, not
    // in what order.
    auto sorted = [](QList<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    QCOMPARE(sorted(ids(true)), (QList<int>{1, 2, 3}));
    QCOMPARE(sorted(ids(false)), (QList<int>{4, 6, 9}));
    const int number = m_m->vypujcka->IBSQL1.scalar(QStringLiteral("SELECT EVID_CISLO FROM RENT WHERE ID=4")).toInt();
    m_panel->editSearchRents3->setText(QString::number(number));
    Query *returned = m_m->vypujcka->IBQVypujckyV;
    // Rental 4 was edited after it was read. It must be found once, with the new representative,
    // and not a second time in its old form.
    QCOMPARE(returned->recordCount(), 1);
    QCOMPARE(returned->asString(0, QStringLiteral("ZAS_JMENO")), QStringLiteral("Změna"));
}

// ------------------------------------------------------ the main window

void TestRentsList::installedInTheMainWindow()
{
    // The program's own modules, as the start-up creates them.
    m_m.reset();
    // These are locals declared before the main window, so they are destroyed after it, and the
    // connection module last of all, since the others were built on it.
    TDataModule_main dm;
    // No pause between connection attempts, so a failure does not hold up the test run.
    dm.retryPauseMs = 0;
    TDataModule_vypujcka vypujcka(dm);
    TDataModule_zbozi zbozi(dm);
    TDataModule_faktura faktura(dm);
    TDataModule_zakaznik zakaznik(dm);
    TDataModule_user user(dm);
    TZelmanto main(false);
    Settings.Db.Typ = QStringLiteral("LocalOther");
    Settings.Db.Cesta = m_db->dbPath();
    Settings.UserSettings.RequireLogin = false;
    InstallRentals(main);
    QVERIFY(frm_vypujcky && panel_zakazky);
    QCOMPARE(main.mdiArea->subWindowList().size(), 1);
    QCOMPARE(main.mdiArea->subWindowList().first()->widget(), static_cast<QWidget *>(frm_vypujcky));
    QCOMPARE(frm_vypujcky->pageVypujcky->tabPosition(), QTabWidget::West);
    // The commands stay disabled until the main window has opened the database.
    QVERIFY(!frm_vypujcky->mnuRentsNew->isEnabled());
    main.ConnectOpenDB();
    QVERIFY(Settings.Db.Connected);
    QVERIFY(frm_vypujcky->mnuRentsNew->isEnabled());
    QVERIFY(main.menuBar()->actions().contains(frm_vypujcky->mnuRents->menuAction()));
    // The views were rebuilt with the panel's filter, the boxes loaded, the statistics shown.
    QCOMPARE(vypujcka.IBQVypujckyP->recordCount(), 3);
    // Rentals 4, 5, 6 and 9. They also make up the yearly total of 4 read below, because all of
    // them ended in February 2024.
    QCOMPARE(vypujcka.IBQVypujckyV->recordCount(), 4);
    QCOMPARE(panel_zakazky->typeBoxes->shownCount(), 3);
    QCOMPARE(frm_vypujcky->comboRok->currentText(), QStringLiteral("2024"));
    QCOMPARE(frm_vypujcky->StringGrid->item(13, 2)->text(), QStringLiteral("4"));
    panel_zakazky->editSearchRents3->setText(QStringLiteral("20"));
    // Number 20 is rental 3. The test made no connection between panel and list itself, so this
    // shows that InstallRentals did.
    QCOMPARE(vypujcka.IBQVypujckyP->recordCount(), 1);
    panel_zakazky->editSearchRents3->clear();

    // The toolbar's "Nová zakázka" opens the rental editor for a new rental.
    QList<Call> calls;
    Open().rentalEditor = [&](const QString &m, int id) { calls.append({m, id}); };
    main.btnNovaZakazka->trigger();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().mode, QStringLiteral("VYPUJC"));

    // The panel's menu item shows and closes it; closing unticks it.
    main.mnuWindowsRents->setChecked(false);
    // The item was unticked just before, so the trigger ticks it and has to bring the panel up.
    main.mnuWindowsRents->trigger();
    QVERIFY(panel_zakazky->isVisible());
    QVERIFY(main.mnuWindowsRents->isChecked());
    panel_zakazky->close();
    QVERIFY(!main.mnuWindowsRents->isChecked());

    // The settings dialog's column choices reach both grids at once.
    Settings.RentsColumn.View[5] = QStringLiteral("False");
    // Applies the changed settings to the visible grids; without this call they would take them
    // over only when shown again.
    ApplyColumnView(QStringLiteral("Rents"));
    QVERIFY(frm_vypujcky->gridRentsLend->isColumnHidden(5));
    QVERIFY(frm_vypujcky->gridRentsReturn->isColumnHidden(5));

    // … and settings.ini when the program closes, with the panel's boxes.
    frm_vypujcky->gridRentsLend->setColumnWidth(2, 222);
    panel_zakazky->typeBoxes->box(3)->click();
    QVERIFY(SaveSettings());
    IniFile ini(SettingsFilePath());
    // Column 5 is stored under the key CelkZaloha and column 2 under VypujcOd, so a shifted list
    // of keys would be caught here.
    QCOMPARE(ini.readString(QStringLiteral("RentsColumnView"), QStringLiteral("CelkZaloha")), QStringLiteral("False"));
    QCOMPARE(ini.readString(QStringLiteral("RentsColumnView"), QStringLiteral("VypujcOd")), QStringLiteral("True"));
    QCOMPARE(ini.readString(QStringLiteral("RentsColumnHeight"), QStringLiteral("VypujcOd")), QStringLiteral("222"));
    QCOMPARE(ini.readString(QStringLiteral("panelRents"), QStringLiteral("checkZakTyp3")), QStringLiteral("False"));
    // The panel was closed earlier in this test, and that state is saved together with its boxes.
    QCOMPARE(ini.readString(QStringLiteral("panelRents"), QStringLiteral("Visible")), QStringLiteral("False"));
    // Read back at the next start.
    LoadSettings();
    QCOMPARE(Settings.RentsColumn.View[5], QStringLiteral("False"));
    // Called while the data modules still exist, before the locals above are destroyed.
    main.DisableDataViews();
}

// Pictures of the statistics tab on the demo shop for the documentation, made
// only when KOLVEX_SCREENSHOT_DIR names a folder.
void TestRentsList::screenshots()
{
    const QString dir = qEnvironmentVariable("KOLVEX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("KOLVEX_SCREENSHOT_DIR is not set");
    // The modules are released before the next line replaces the database they are using.
    m_m.reset();
    m_db = std::make_unique<TestDatabase>(true);
    QVERIFY(m_db->ok());
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    Clock::setFixed(QDateTime());
    build();
    m_list->resize(980, 560);
    m_list->pageVypujcky->setCurrentIndex(2);
    // The year with most returned rentals.
    int best = m_list->comboRok->currentIndex(), most = -1;
    // Each change of the index refills the statistics, so the yearly total can be read directly
    // from the last row.
    for (int i = 0; i < m_list->comboRok->count(); ++i) {
        m_list->comboRok->setCurrentIndex(i);
        const int n = m_list->StringGrid->item(13, 2)->text().toInt();
        // A later year must have strictly more rentals to win, so the first of several equal years
        // is kept. Starting from -1 lets even a year with no returned rental be chosen.
        if (n > most) {
            most = n;
            best = i;
        }
    }
    // The loop ends on the last year, so the best one has to be selected again.
    m_list->comboRok->setCurrentIndex(best);
    // Lets pending layout and paint events finish before the window is captured.
    QApplication::processEvents();
    QVERIFY(m_list->grab().save(dir + QStringLiteral("/rentals-statistics.png")));
    m_list->pageVypujcky->setCurrentIndex(1);
    QApplication::processEvents();
    QVERIFY(m_list->grab().save(dir + QStringLiteral("/rentals-returned.png")));
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRentsList)
#include "tst_rentslist.moc"
