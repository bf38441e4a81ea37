// The customer editor's overview of the customer's rentals and his monthly
// takings: the state boxes with their counts, the grid and its sorting, the
// statistics table with a comparison customer, the chart and the year list.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "lists/barcharts.h"
#include "customers/frm_zakaznik.h"
#include "customers/tests/customerrows.h"
#include "tests/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

namespace {
// The expected captions come from the frmCustomer section of the language file, so the tests
// follow a change of wording there. The list window's tests read another section, frmCustomers.
QString fc(const char *key)
{
    return Tr(QStringLiteral("frmCustomer"), QLatin1String(key));
}
// Every rental starts and ends at 10:00, so the tests differ by date alone.
QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(10, 0));
}
} // namespace

// One database serves all the tests. initTestCase() fills it and the tests issue no SQL of their
// own, so their order does not matter. The modules, the scripted messages and the editor are new
// for each test.
class TestCustomerOverview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void customerWithoutRentals();
    void stateBoxesCountsAndGrid();
    void statistics_data();
    void statistics();
    void comparison();
    void comparisonWithHimselfIsZero();
    void comparisonList();
    void yearsAndResetOnReopening();
    void sortByTitle();

private:
    // The check runs while the editor is open, because the grid, the table and the chart are to be
    // seen in that state. Without a check the editor is just opened and closed.
    void openShow(int id, const std::function<void(Tfrm_zakaznik &)> &check = {});
    QList<int> gridEvid() const;
    QString cell(int row, int col) const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tfrm_zakaznik> m_editor;
};

void TestCustomerOverview::initTestCase()
{
    // Today is 20 May 2024 for the whole run. The year list must therefore end with 2024, and
    // rental 14, due on 25 May, is still running.
    Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 30)));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    // These modules live for this function alone. init() opens the same database file again for
    // each test, which is why the rows have to be committed below.
    TestModules m(m_db->dbPath());
    SqlExecutor &sql = m.zakaznik->IBSQL1;
    rows::addCustomer(sql, 1, 1, QStringLiteral("Jan Novák"), QString(), 1);
    rows::addCustomer(sql, 2, 2, QStringLiteral("Petra Svobodová"), QStringLiteral("Svoboda s.r.o."), 0);
    rows::addCustomer(sql, 3, 3, QString(), QStringLiteral("ABC"), -1);
    // No type 9 is added, so comparisonList() expects this customer to be left out.
    rows::addCustomer(sql, 4, 9, QStringLiteral("Bez typu"), QString(), -1);
    rows::addGood(sql, 1, QStringLiteral("Vrtačka"));
    rows::addGood(sql, 2, QStringLiteral("Bruska"));
    rows::addGood(sql, 3, QStringLiteral("Aku šroubovák"));
    // Customer 1: four returned rentals listed, one out now, one whose first
    // slot leads to no good (not listed, but its takings count).
    rows::addRental(sql, 1, 11, 1, 0, at(2024, 1, 14), at(2024, 1, 15), 100.5, {1});
    // Bruska is in slot 1 and Vrtačka in slot 2. Sorting by Z1_NAZEV has to go by the first of
    // them.
    rows::addRental(sql, 2, 12, 1, 0, at(2024, 1, 18), at(2024, 1, 20), 101.5, {2, 1});
    // It starts in February and ends on 2 March, so its 250 belongs to March.
    rows::addRental(sql, 3, 13, 1, 0, at(2024, 2, 28), at(2024, 3, 2), 250.4, {3});
    // State 1 means still out. Its 999 must not turn up in the takings for May.
    rows::addRental(sql, 4, 14, 1, 1, at(2024, 5, 19), at(2024, 5, 25), 999, {2});
    rows::addRental(sql, 5, 15, 1, 0, at(2023, 12, 30), at(2023, 12, 31), 77, {1});
    // It runs from 30 January to 1 February and so puts 500 into February, although the grid
    // leaves it out.
    rows::addRental(sql, 6, 16, 1, 0, at(2024, 1, 30), at(2024, 2, 1), 500, {});
    // Customer 2.
    rows::addRental(sql, 7, 17, 2, 0, at(2024, 1, 9), at(2024, 1, 10), 300, {1});
    rows::addRental(sql, 8, 18, 2, 0, at(2024, 3, 4), at(2024, 3, 5), 250, {2});
    // The shop's earliest rental belongs to customer 2, yet the year list of customer 1 must also
    // begin with 2021.
    rows::addRental(sql, 9, 19, 2, 0, at(2021, 6, 1), at(2021, 6, 3), 50, {3});
    m.main.CommitWork();
}

void TestCustomerOverview::cleanupTestCase()
{
    m_db.reset();
    Clock::setFixed(QDateTime());
}

void TestCustomerOverview::init()
{
    // Settings is global. A new value for each test keeps one test's changes from reaching the
    // next.
    Settings = TSettings();
    Settings.Db.Connected = true;
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    // When a check in init() fails, Qt Test skips the test function, so openShow() is not reached
    // without an editor.
    QVERIFY(m_m->connected);
    m_msgs = std::make_unique<ScriptedMessages>();
    m_editor = std::make_unique<Tfrm_zakaznik>();
}

void TestCustomerOverview::cleanup()
{
    // Taken down in the reverse order of init(): the editor shows data of the modules and must go
    // before them.
    m_editor.reset();
    m_msgs.reset();
    m_m.reset();
}

void TestCustomerOverview::openShow(int id, const std::function<void(Tfrm_zakaznik &)> &check)
{
    // Mode and record are set before ShowModal(), as the editor has to know whom to show when it
    // opens.
    m_editor->Mode = QStringLiteral("SHOW_ZVYPUJCEK");
    m_editor->RecordId = id;
    // The handler plays the user's part while the editor is modal. It refers to the check by
    // reference, which lasts as long as this call; every openShow() installs its own handler
    // before showing the editor.
    m_msgs->onModal = [&](QDialog *) {
        if (check)
            check(*m_editor);
        // Rejected ends the dialog as Cancel would.
        return QDialog::Rejected;
    };
    ShowModal(m_editor.get());
}

// Returns the rental numbers in the order of the grid's rows, so one compare checks both the
// filter and the sorting.
QList<int> TestCustomerOverview::gridEvid() const
{
    QList<int> evid;
    const QAbstractItemModel *model = m_editor->gridRentCust->model();
    for (int r = 0; r < model->rowCount(); ++r)
        evid << model->index(r, 0).data(Qt::EditRole).toInt();
    return evid;
}

// A missing cell reads as an empty text, so it ends in a failed compare and not in a null pointer.
QString TestCustomerOverview::cell(int row, int col) const
{
    const QTableWidgetItem *item = m_editor->StringGrid->item(row, col);
    return item ? item->text() : QString();
}

void TestCustomerOverview::customerWithoutRentals()
{
    openShow(3, [this](Tfrm_zakaznik &e) {
        [&] {
            QCOMPARE(e.checkVypujcene->text(), FormatText(fc("check1"), {QStringLiteral("0")}));
            QCOMPARE(e.checkVracene->text(), FormatText(fc("check2"), {QStringLiteral("0")}));
            // The compare above builds its expectation from the same language text. The literal
            // proves that the number really reaches the caption.
            QVERIFY(e.checkVypujcene->text().contains(QStringLiteral("(0)")));
            QCOMPARE(e.gridRentCust->model()->rowCount(), 0);
            // One row of titles, twelve months and the year's total make 14. The columns are
            // month, takings and count.
            QCOMPARE(e.StringGrid->rowCount(), 14);
            QCOMPARE(e.StringGrid->columnCount(), 3);
            for (int r = 1; r <= 13; ++r) {
                QCOMPARE(cell(r, 1), QStringLiteral("0"));
                QCOMPARE(cell(r, 2), QStringLiteral("0"));
            }
            // Series2 holds the customer's own takings and has a zero for each month. Series1
            // belongs to the comparison customer and stays empty until one is chosen.
            QCOMPARE(ChartSetValues(e.DBChart1, QStringLiteral("Series2")), QList<double>(12, 0.0));
            QVERIFY(ChartSetValues(e.DBChart1, QStringLiteral("Series1")).isEmpty());
        }();
    });
}

void TestCustomerOverview::stateBoxesCountsAndGrid()
{
    openShow(1, [this](Tfrm_zakaznik &e) {
        [&] {
            // Slot 1 must lead to a good: rental 16 is neither listed nor counted.
            QCOMPARE(e.checkVypujcene->text(), FormatText(fc("check1"), {QStringLiteral("1")}));
            // The four are rentals 11, 12, 13 and 15; rental 14 is the one still out.
            QCOMPARE(e.checkVracene->text(), FormatText(fc("check2"), {QStringLiteral("4")}));
            // Both boxes start unticked: nothing listed.
            QVERIFY(!e.checkVypujcene->isChecked());
            QVERIFY(!e.checkVracene->isChecked());
            QCOMPARE(gridEvid(), QList<int>{});
            e.checkVracene->click();
            QCOMPARE(gridEvid(), (QList<int>{11, 12, 13, 15}));
            e.checkVypujcene->click();
            QCOMPARE(gridEvid(), (QList<int>{11, 12, 13, 14, 15}));
            // The third click unticks the returned rentals again, which leaves rental 14 alone.
            e.checkVracene->click();
            QCOMPARE(gridEvid(), (QList<int>{14}));
            // The columns: 34, the goods' names and the stored customer's name.
            const ListColumnsModel *model = e.gridRentCust->columnsModel();
            QCOMPARE(model->columnCount(), 34);
            // Row 0 is rental 14, whose first slot holds good 2.
            QCOMPARE(model->index(0, model->columnOf(QStringLiteral("Z1_NAZEV"))).data().toString(), QStringLiteral("Bruska"));
            QCOMPARE(model->index(0, model->columnOf(QStringLiteral("JMENO"))).data().toString(), QStringLiteral("Jan Novák"));
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), Tr(QStringLiteral("RentsColumn"), QStringLiteral("Cislo")));
            QVERIFY(model->headerData(4, Qt::Horizontal).toString().contains(QStringLiteral("Kč")));
        }();
    });
    // The boxes keep their ticks for the next opening.
    openShow(1, [this](Tfrm_zakaznik &e) {
        [&] {
            QVERIFY(e.checkVypujcene->isChecked());
            QVERIFY(!e.checkVracene->isChecked());
            QCOMPARE(gridEvid(), (QList<int>{14}));
        }();
    });
}

void TestCustomerOverview::statistics_data()
{
    // Both lists have twelve entries, January first. The year's totals are not listed here, as the
    // test adds them up itself.
    QTest::addColumn<QString>("year");
    QTest::addColumn<QList<double>>("takings");
    QTest::addColumn<QList<int>>("counts");
    // 100.5 → 100 and 101.5 → 102 (halves to the even number), 250.4 → 250; the
    // rental still out adds nothing; months by the end date.
    QTest::newRow("2024") << "2024" << QList<double>{202, 500, 250, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                          << QList<int>{2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Rental 15 ended on 31 December 2023 and is the customer's one rental of that year.
    QTest::newRow("2023") << "2023" << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77}
                          << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
}

void TestCustomerOverview::statistics()
{
    QFETCH(QString, year);
    QFETCH(QList<double>, takings);
    QFETCH(QList<int>, counts);
    openShow(1, [&](Tfrm_zakaznik &e) {
        // 2024 is already chosen when the editor opens, so that data row checks the table as first
        // filled. The row for 2023 checks that a change of year fills it again.
        e.comboRok->setCurrentText(year);
        [&] {
            QCOMPARE(e.StringGrid->columnCount(), 3);
            QCOMPARE(cell(0, 0), fc("Mesic"));
            QCOMPARE(cell(0, 1), fc("CelkCena"));
            QCOMPARE(cell(0, 2), fc("PocetVyp"));
            // The totals are summed along the way: 202 + 500 + 250 = 952 with four rentals for
            // 2024, and 77 with one for 2023.
            double total = 0;
            int count = 0;
            for (int m = 1; m <= 12; ++m) {
                QCOMPARE(cell(m, 0), Tr(QStringLiteral("Month"), QString::number(m)));
                // Table rows count months from 1, the expected list from 0. The cast drops the
                // decimals, as the cells show whole numbers. January tells the kinds of rounding
                // apart: 100 + 102 = 202, where halves rounded up would give 101 + 102 = 203.
                QCOMPARE(cell(m, 1), QString::number(qint64(takings[m - 1])));
                QCOMPARE(cell(m, 2), QString::number(counts[m - 1]));
                total += takings[m - 1];
                count += counts[m - 1];
            }
            QCOMPARE(cell(13, 0), Tr(QStringLiteral("Month"), QStringLiteral("CelkemRok")));
            QCOMPARE(cell(13, 1), QString::number(qint64(total)));
            QCOMPARE(cell(13, 2), QString::number(count));
            // The chart takes the twelve months without the total.
            QCOMPARE(ChartSetValues(e.DBChart1, QStringLiteral("Series2")), takings);
        }();
    });
}

void TestCustomerOverview::comparison()
{
    openShow(1, [this](Tfrm_zakaznik &e) {
        // Company and name are joined by a comma with no space after it, and findText() needs the
        // exact text.
        const int petra = e.comboAllCustomers->findText(QStringLiteral("Svoboda s.r.o.,Petra Svobodová"));
        e.comboAllCustomers->setCurrentIndex(petra);
        [&] {
            // findText() returns -1 for a missing text and entry 0 stands for nobody. Both must be
            // ruled out before the number is used as an index below.
            QVERIFY(petra > 0);
            // CustomersCompare runs parallel to the combo box: the entry's position leads to the
            // customer's ID.
            QCOMPARE(e.CustomersCompare[petra].ID, 2);
            QCOMPARE(e.StringGrid->columnCount(), 5);
            QCOMPARE(cell(0, 3), fc("CelkCena2"));
            QCOMPARE(cell(0, 4), fc("PocetVyp2"));
            // January: 300 against 202, one rental against two.
            QCOMPARE(cell(1, 3), QStringLiteral("300  (+98)"));
            QCOMPARE(cell(1, 4), QStringLiteral("1  (-1)"));
            // She has nothing in February against his 500, so the whole sum appears as the
            // difference.
            QCOMPARE(cell(2, 3), QStringLiteral("0  (-500)"));
            // March is 250 on both sides. An equal month shows a plain 0 without a sign.
            QCOMPARE(cell(3, 3), QStringLiteral("250  (0)"));
            QCOMPARE(cell(3, 4), QStringLiteral("1  (0)"));
            QCOMPARE(cell(4, 3), QStringLiteral("0  (0)"));
            // 300 + 250 = 550 against 952 gives -402. Her 50 from 2021 lies outside the chosen
            // year.
            QCOMPARE(cell(13, 3), QStringLiteral("550  (-402)"));
            QCOMPARE(cell(13, 4), QStringLiteral("2  (-2)"));
            QCOMPARE(ChartSetValues(e.DBChart1, QStringLiteral("Series1")),
                     (QList<double>{300, 0, 250, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
            QCOMPARE(ChartSetValues(e.DBChart1, QStringLiteral("Series2")).first(), 202.0);
            // Back to none: three columns, no second series.
            e.comboAllCustomers->setCurrentIndex(0);
            QCOMPARE(e.StringGrid->columnCount(), 3);
            QVERIFY(ChartSetValues(e.DBChart1, QStringLiteral("Series1")).isEmpty());
        }();
    });
}

void TestCustomerOverview::comparisonWithHimselfIsZero()
{
    openShow(1, [this](Tfrm_zakaznik &e) {
        e.comboAllCustomers->setCurrentIndex(e.comboAllCustomers->findText(QStringLiteral("Jan Novák")));
        [&] {
            // All twelve months and the total are checked, for the takings and for the count.
            for (int r = 1; r <= 13; ++r)
                for (int c = 3; c <= 4; ++c) {
                    QVERIFY2(cell(r, c).endsWith(QStringLiteral("  (0)")), qPrintable(cell(r, c)));
                    QVERIFY(!cell(r, c).contains(u'+'));
                }
        }();
    });
}

void TestCustomerOverview::comparisonList()
{
    openShow(2, [](Tfrm_zakaznik &e) {
        [&] {
            QStringList items;
            for (int i = 0; i < e.comboAllCustomers->count(); ++i)
                items << e.comboAllCustomers->itemText(i);
            // Customers with an existing type, by ID; company and name, or the one there is.
            QCOMPARE(items, (QStringList{fc("Zadny"), QStringLiteral("Jan Novák"),
                                         QStringLiteral("Svoboda s.r.o.,Petra Svobodová"), QStringLiteral("ABC")}));
            // Entry 0 stands for nobody, so three customers make four entries and positions 1 to 3
            // lead to the IDs.
            QCOMPARE(e.CustomersCompare.size(), 4);
            QCOMPARE(e.CustomersCompare[3].ID, 3);
            QCOMPARE(e.comboAllCustomers->currentIndex(), 0);
        }();
    });
}

void TestCustomerOverview::yearsAndResetOnReopening()
{
    openShow(1, [](Tfrm_zakaznik &e) {
        // A failed compare returns from this inner lambda alone. The choices below are still made,
        // so the second opening is tested either way.
        [&] {
            QStringList years;
            for (int i = 0; i < e.comboRok->count(); ++i)
                years << e.comboRok->itemText(i);
            // From the shop's earliest rental (2021) to this year, this year chosen.
            QCOMPARE(years, (QStringList{"2021", "2022", "2023", "2024"}));
            QCOMPARE(e.comboRok->currentText(), QStringLiteral("2024"));
        }();
        e.comboRok->setCurrentText(QStringLiteral("2023"));
        e.comboAllCustomers->setCurrentIndex(2);
        e.checkVracene->setChecked(true);
    });
    openShow(1, [](Tfrm_zakaznik &e) {
        [&] {
            // Year and comparison go back to their defaults although the same editor object is
            // reopened, while the tick survives.
            QCOMPARE(e.comboRok->currentText(), QStringLiteral("2024"));
            QCOMPARE(e.comboAllCustomers->currentIndex(), 0);
            QCOMPARE(e.StringGrid->columnCount(), 3);
            QVERIFY(e.checkVracene->isChecked());
        }();
    });
}

void TestCustomerOverview::sortByTitle()
{
    openShow(1, [this](Tfrm_zakaznik &e) {
        e.checkVypujcene->setChecked(true);
        e.checkVracene->setChecked(true);
        QHeaderView *header = e.gridRentCust->horizontalHeader();
        // Clicks a little inside the left end of the title, since the very edge is for resizing
        // the column.
        auto click = [&](const QString &field) {
            const int col = e.gridRentCust->columnsModel()->columnOf(field);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
        };
        [&] {
            // The grid starts out marked by ID. The first click on any other column therefore
            // sorts ascending and the second turns it round.
            QCOMPARE(e.gridRentCust->markedField(), QStringLiteral("ID"));
            click(QStringLiteral("EVID_CISLO"));
            QCOMPARE(gridEvid(), (QList<int>{11, 12, 13, 14, 15}));
            QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
            click(QStringLiteral("EVID_CISLO"));
            QCOMPARE(gridEvid(), (QList<int>{15, 14, 13, 12, 11}));
            QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
            // A looked-up column: the first slot's good, ascending (Aku, Bruska, Vrtačka).
            click(QStringLiteral("Z1_NAZEV"));
            // 12 and 14 both have Bruska, 11 and 15 both Vrtačka; equal names stay in the order of
            // their IDs.
            QCOMPARE(gridEvid(), (QList<int>{13, 12, 14, 11, 15}));
            // The first click sorts by end date ascending, the second descending: 25 May, 2 March,
            // 20 January, 15 January and 31 December 2023.
            click(QStringLiteral("PUJC_DO"));
            click(QStringLiteral("PUJC_DO"));
            QCOMPARE(gridEvid(), (QList<int>{14, 13, 12, 11, 15}));
        }();
    });
    // Reopened: the stored order stays, but the grid marks ID, so the next
    // click on the same column sorts ascending.
    openShow(1, [this](Tfrm_zakaznik &e) {
        [&] {
            QCOMPARE(gridEvid(), (QList<int>{14, 13, 12, 11, 15}));
            QCOMPARE(e.gridRentCust->markedField(), QStringLiteral("ID"));
            // The title handler is called directly with the field name, without a mouse click.
            e.gridRentCustTitleClick(QStringLiteral("PUJC_DO"));
            QCOMPARE(e.RentSort.descending, false);
            QCOMPARE(gridEvid(), (QList<int>{15, 11, 12, 13, 14}));
        }();
    });
}

// The class is defined in this source file, so its moc output has to be included at the end.
QTEST_MAIN(TestCustomerOverview)
#include "tst_customeroverview.moc"
