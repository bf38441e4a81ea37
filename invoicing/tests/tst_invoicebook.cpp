// The invoice book: what the filter lists (both period days included), the
// totals, cancelling and deleting with the rental's invoice number, the month
// comparison with its year list and filter box, the VAT-payer columns, sorting,
// the cream background of cancelled invoices and the login condition.
#include "app/zelmanto.h"
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "lists/barcharts.h"
#include "customers/tests/customerrows.h"
#include "invoicing/frm_knihafakt.h"
#include "invoicing/frm_vystavfakt.h"
#include "invoicing/install.h"
#include "invoicing/report_faktura.h"
#include "invoicing/report_prehledfakt.h"
#include "invoicing/tests/invoicerows.h"
#include "lists/columnviews.h"
#include "lists/openers.h"
#include "tests/testdb.h"

#include <QAction>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
// Looks the text up in the language in force, so the expected captions follow the loaded language
// file and are not written into the tests. The key is read as Latin-1 and must be plain ASCII.
QString tx(const char *key)
{
    return Tr(QStringLiteral("frmInvoices"), QLatin1String(key));
}
} // namespace

// A test adds its rows through IBSQL1, commits them and only then calls build, so the forms open
// on data that is already stored. installedInTheMainWindow differs: it creates its own modules and
// lets InstallInvoicing make the forms. Slots ending in _data supply the rows for the slot of the
// same name.
class TestInvoiceBook : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filter_data();
    void filter();
    void totals_data();
    void totals();
    void cancelAndDelete_data();
    void cancelAndDelete();
    void reloadAfterCancelling();
    void monthComparison();
    void monthComparisonFollowsTheFilterWhenTicked();
    void monthComparisonCountsAnInvoiceAddedWhileTheListShows();
    void recipientsInTheDatabasesOrder();
    void vatPayerColumns();
    void sortByTitle();
    void cancelledOnCream();
    void loginCondition();
    void installedInTheMainWindow();
    void monthComparisonTakesANewLanguage_data();
    void monthComparisonTakesANewLanguage();

private:
    void build();
    // Reads the query behind the list, not the grid, and so also shows the order the rows are in.
    QList<int> listed() const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    // The four forms are made by build and stay null in a test that does not call it.
    std::unique_ptr<Tfrm_knihaFakt> m_book;
    std::unique_ptr<Tfrm_vystavFakt> m_editor;
    std::unique_ptr<Treport_faktura> m_report;
    std::unique_ptr<Treport_prehledFakt> m_overview;
};

// Runs before each test and each data row, so every case starts from a new database, default
// settings and the Czech texts.
void TestInvoiceBook::init()
{
    // Amounts in a known number format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Tests change these global settings, such as PlatceDPH or RequireLogin; starting from
    // defaults keeps one test's changes out of the next.
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    Settings.PlatceDPH = true;
    // The fixed day makes 2026 the current year, which decides the year the month comparison
    // starts with.
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    // The texts are loaded for CurrentLanguage(), so the language has to be set first.
    LoadLangStr(CurrentLanguage());
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    m_msgs = std::make_unique<ScriptedMessages>();
}

// Creates the forms, connects them with each other, opens the data and shows the book for March
// 2026. Call it after the test's rows are committed.
void TestInvoiceBook::build()
{
    m_book = std::make_unique<Tfrm_knihaFakt>();
    m_editor = std::make_unique<Tfrm_vystavFakt>();
    m_report = std::make_unique<Treport_faktura>();
    m_overview = std::make_unique<Treport_prehledFakt>();
    ConnectInvoicing(m_book.get(), m_editor.get(), m_report.get(), m_overview.get());
    m_m->openAll();
    // The expected lists count on this period: 28 February and 1 April fall outside it, 1 and 31
    // March inside.
    m_book->dateOd->setDate(QDate(2026, 3, 1));
    m_book->dateDo->setDate(QDate(2026, 3, 31));
    m_book->resize(1000, 600);
    // The book has to be shown, because isVisible() is false for a label in a hidden window.
    m_book->show();
}

// Takes things down in the reverse direction of init: the forms first, then the modules whose
// queries they show, and the database last. Resetting an empty pointer does nothing, so tests that
// made no forms or dropped their modules need no special case.
void TestInvoiceBook::cleanup()
{
    QLocale::setDefault(QLocale::system());
    m_book.reset();
    m_editor.reset();
    m_report.reset();
    m_overview.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

QList<int> TestInvoiceBook::listed() const
{
    QList<int> n;
    Query *q = DataModule_faktura->IBQKnihaFaktur;
    for (int r = 0; r < q->recordCount(); ++r)
        n << int(q->asInt(r, QStringLiteral("CIS_FAKT")));
    return n;
}

// The forma column is an index in comboForma, where 0 lists every form of payment. An empty
// recipient leaves the combo on its first entry, which stands for all customers.
void TestInvoiceBook::filter_data()
{
    QTest::addColumn<int>("forma");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("the period, both days included") << 0 << false << "" << QList<int>{2, 3, 4, 7};
    QTest::newRow("with the cancelled one") << 0 << true << "" << QList<int>{2, 3, 4, 6, 7};
    QTest::newRow("transfer only") << 2 << true << "" << QList<int>{3, 6};
    // Invoice 3 has the same firm but no person's name, so it does not belong to this recipient.
    QTest::newRow("firm and name") << 0 << false << "Stavby a.s.,Jan Novák" << QList<int>{2, 7};
    QTest::newRow("a person without firm") << 0 << true << "Eva Malá" << QList<int>{4, 6};
}

// Seven invoices are placed around the edges of March, and each data row sets the three filters
// and names the invoices that should remain.
void TestInvoiceBook::filter()
{
    QFETCH(int, forma);
    QFETCH(bool, cancelled);
    QFETCH(QString, recipient);
    QFETCH(QList<int>, numbers);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    const QString stavby = QStringLiteral("Stavby a.s."), jan = QStringLiteral("Jan Novák"), eva = QStringLiteral("Eva Malá");
    rows::addInvoice(sql, 1, 1, QDate(2026, 2, 28), 100, stavby, jan);
    rows::addInvoice(sql, 2, 2, QDate(2026, 3, 1), 100, stavby, jan);
    rows::addInvoice(sql, 3, 3, QDate(2026, 3, 2), 100, stavby, QString(), {{"FORMA", 2}});
    rows::addInvoice(sql, 4, 4, QDate(2026, 3, 15), 100, QString(), eva);
    rows::addInvoice(sql, 5, 5, QDate(2026, 4, 1), 100, stavby, jan);
    // The one cancelled invoice also has form 2, so it shows up in the transfer case and in the
    // case of the person without a firm.
    rows::addInvoice(sql, 6, 6, QDate(2026, 3, 20), 100, QString(), eva, {{"STORNO", 1}, {"FORMA", 2}});
    rows::addInvoice(sql, 7, 7, QDate(2026, 3, 31), 100, stavby, jan);
    m_m->main.CommitWork();
    build();
    QCOMPARE(m_book->comboOdberatel->itemText(0), tx("STR_ALLCUSTOMERS"));
    m_book->comboForma->setCurrentIndex(forma);
    m_book->checkStorno->setChecked(cancelled);
    if (!recipient.isEmpty()) {
        const int at = m_book->comboOdberatel->findText(recipient);
        // Index 0 is the entry for all customers and findText returns -1 when nothing matches, so
        // a real recipient is above 0.
        QVERIFY2(at > 0, qPrintable(recipient));
        m_book->comboOdberatel->setCurrentIndex(at);
    }
    QList<int> got = listed();
    // Only the set of invoices matters here, so the order is evened out; sortByTitle checks the
    // order.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, numbers);
    QCOMPARE(m_book->labPocetZobraz->text(), QString::number(numbers.size()));
    // The overall count and the cancelled count ignore the filter: they stay at 7 and 1 even when
    // the list shows two invoices.
    QCOMPARE(m_book->labPocetCelk->text(), QStringLiteral("7"));
    QCOMPARE(m_book->labPocetStorno->text(), QStringLiteral("1"));
}

void TestInvoiceBook::totals_data()
{
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<QString>("total");
    QTest::newRow("99.5 + 100.5") << QList<double>{99.5, 100.5} << "200,00";
    QTest::newRow("hellers are kept") << QList<double>{632.23, 1710.74} << "2\u00A0342,97";
    // Each price is rounded before it is added: 0.13 + 0.13 = 0.26. Adding first would give 0.25.
    QTest::newRow("each row as shown") << QList<double>{0.125, 0.125} << "0,26";
    QTest::newRow("below 1") << QList<double>{0.4} << "0,40";
    QTest::newRow("none") << QList<double>{} << "0,00";
}

// Both totals are checked against one expected text, which works because the price without VAT is
// set to the same figure as the price with it.
void TestInvoiceBook::totals()
{
    QFETCH(QList<double>, prices);
    QFETCH(QString, total);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    for (int i = 0; i < prices.size(); ++i)
        rows::addInvoice(sql, i + 1, i + 1, QDate(2026, 3, 5), prices[i], QStringLiteral("Firma"), QString(),
                         {{"CENA_BEZ_DPH", prices[i]}});
    m_m->main.CommitWork();
    build();
    QCOMPARE(m_book->labCenaSDphZobraz->text(), total);
    QCOMPARE(m_book->lblCenaBezDph2->text(), total);
}

// The columns rental7 and rental8 hold the invoice number each rental should have afterwards; an
// empty text means that the number was taken off.
void TestInvoiceBook::cancelAndDelete_data()
{
    QTest::addColumn<bool>("del");
    QTest::addColumn<int>("invoiceId");
    QTest::addColumn<QString>("rental7");
    QTest::addColumn<QString>("rental8");
    QTest::newRow("cancel the rental's invoice") << false << 1 << "" << "3";
    QTest::newRow("delete the rental's invoice") << true << 1 << "" << "3";
    QTest::newRow("delete a free invoice") << true << 2 << "1" << "3";
    // Invoice 4 has number 9 while rental 7 holds number 1, so cancelling it must leave the
    // rental's number alone.
    QTest::newRow("cancel an old invoice of a rental invoiced anew") << false << 4 << "1" << "3";
}

// Presses the real button on a chosen invoice and then reads the tables, to see that only the
// rental holding that invoice's number loses it. Rental 8 is there to show that other rentals are
// untouched.
void TestInvoiceBook::cancelAndDelete()
{
    QFETCH(bool, del);
    QFETCH(int, invoiceId);
    QFETCH(QString, rental7);
    QFETCH(QString, rental8);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    const QDateTime od(QDate(2026, 3, 1), QTime(9, 0)), to(QDate(2026, 3, 2), QTime(9, 0));
    rows::addType(sql, 1, QStringLiteral("Běžný"), 0);
    rows::addRental(sql, 7, 107, 0, 0, od, to, 100, {}, {{"CIS_FAKT", "1"}});
    rows::addRental(sql, 8, 108, 0, 0, od, to, 100, {}, {{"CIS_FAKT", "3"}});
    rows::addInvoice(sql, 1, 1, QDate(2026, 3, 5), 100, QStringLiteral("A"), QString(), {{"ID_VYP", 7}});
    rows::addInvoice(sql, 2, 2, QDate(2026, 3, 6), 100, QStringLiteral("B"));
    rows::addInvoice(sql, 3, 3, QDate(2026, 3, 7), 100, QStringLiteral("C"), QString(), {{"ID_VYP", 8}});
    // Rental 7 was invoiced before (invoice 4, since cancelled) and then again with invoice 1.
    rows::addInvoice(sql, 4, 9, QDate(2026, 3, 4), 100, QStringLiteral("A"), QString(), {{"ID_VYP", 7}, {"STORNO", 1}});
    m_m->main.CommitWork();
    build();
    // Invoice 4 is already cancelled and is listed only with this box ticked; without it locate
    // would not find the row.
    m_book->checkStorno->setChecked(true);
    QVERIFY(DataModule_faktura->IBQKnihaFaktur->locate(QStringLiteral("ID"), invoiceId));
    (del ? m_book->btnDel : m_book->btnStornovat)->click();
    // Comparing the whole list also proves that exactly one question was asked, and that it was
    // the right one of the two.
    QCOMPARE(m_msgs->questions, QStringList{tx(del ? "STR_DELF_TEXT" : "STR_STORNOVATF_TEXT")});
    auto rentNo = [&](int id) {
        return sql.scalar(QStringLiteral("SELECT CIS_FAKT FROM RENT WHERE ID=?"), {id}).toString();
    };
    QCOMPARE(rentNo(7), rental7);
    QCOMPARE(rentNo(8), rental8);
    const db::RowSet inv = sql.select(QStringLiteral("SELECT STORNO FROM INVOICE WHERE ID=?"), {invoiceId});
    // Deleting removes the row from the table, while cancelling keeps it and sets STORNO to 1.
    if (del)
        QCOMPARE(inv.rowCount(), 0);
    else
        QCOMPARE(int(inv.toInt(0, 0)), 1);
}

void TestInvoiceBook::reloadAfterCancelling()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addInvoice(sql, 1, 1, QDate(2026, 3, 2), 100);
    rows::addInvoice(sql, 2, 2, QDate(2026, 3, 3), 50.5);
    m_m->main.CommitWork();
    build();
    QCOMPARE(m_book->labCenaSDphZobraz->text(), QStringLiteral("150,50"));
    // The button works on the query's current row, so the invoice to cancel has to be made current
    // first.
    QVERIFY(DataModule_faktura->IBQKnihaFaktur->locate(QStringLiteral("ID"), 2));
    m_book->btnStornovat->click();
    // The list comes back through the reload that follows every commit.
    m_m->openAll();
    // The box for cancelled invoices is not ticked, so invoice 2 leaves the list and the total,
    // yet it is counted as cancelled below.
    QCOMPARE(listed(), QList<int>{1});
    QCOMPARE(m_book->labPocetZobraz->text(), QStringLiteral("1"));
    QCOMPARE(m_book->labCenaSDphZobraz->text(), QStringLiteral("100,00"));
    QCOMPARE(m_book->labPocetStorno->text(), QStringLiteral("1"));
}

// Checks the grid and the chart on amounts ending in a half. Row 0 holds the headings, rows 1 to
// 12 the months and row 13 the year. Columns 1 and 2 are the chosen year's amount and count,
// columns 3 and 4 those of the year before with the difference in brackets.
void TestInvoiceBook::monthComparison()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addInvoice(sql, 1, 1, QDate(2026, 1, 10), 300);
    rows::addInvoice(sql, 2, 2, QDate(2025, 1, 11), 499.5);
    rows::addInvoice(sql, 3, 3, QDate(2026, 2, 12), 250.5);
    rows::addInvoice(sql, 4, 4, QDate(2026, 2, 13), 250);
    rows::addInvoice(sql, 5, 5, QDate(2025, 2, 14), 300);
    rows::addInvoice(sql, 6, 6, QDate(2024, 6, 1), 10);
    m_m->main.CommitWork();
    build();
    // The years that hold invoices up to this year, this year chosen.
    QStringList years;
    for (int i = 0; i < m_book->comboRok->count(); ++i)
        years << m_book->comboRok->itemText(i);
    QCOMPARE(years, (QStringList{"2024", "2025", "2026"}));
    QCOMPARE(m_book->comboRok->currentText(), QStringLiteral("2026"));
    m_book->pageInvoices->setCurrentIndex(1);
    QTableWidget *g = m_book->StringGrid;
    // A cell without an item reads as an empty text, so a gap in the grid fails the comparison and
    // does not crash the test.
    auto cell = [g](int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); };
    QCOMPARE(cell(0, 0), tx("gridSloupec1"));
    QCOMPARE(cell(1, 0), LangStr().Month[0]);
    QCOMPARE(cell(1, 1), QStringLiteral("300"));
    QCOMPARE(cell(1, 2), QStringLiteral("1"));
    // The difference is the year before less the chosen year: 499.5 is shown as 500, and 500 - 300
    // = +200.
    QCOMPARE(cell(1, 3), QStringLiteral("500  (+200)"));
    QCOMPARE(cell(1, 4), QStringLiteral("1  (0)"));
    // 250.5 + 250 = 500.5 is shown as 500 although 499.5 above became 500 too: halves go to the
    // even number.
    QCOMPARE(cell(2, 1), QStringLiteral("500"));
    QCOMPARE(cell(2, 3), QStringLiteral("300  (-200)"));
    QCOMPARE(cell(2, 4), QStringLiteral("1  (-1)"));
    QCOMPARE(cell(5, 1), QStringLiteral("0"));
    QCOMPARE(cell(13, 0), LangStr().CelkemRok);
    QCOMPARE(cell(13, 1), QStringLiteral("800"));
    // The difference is taken from rounded figures, 800 - 800 = 0; the exact sums 799.5 and 800.5
    // would differ by 1.
    QCOMPARE(cell(13, 3), QStringLiteral("800  (0)"));
    // Series2 is the chosen year and Series1 the year before; the first three months are enough to
    // compare.
    QCOMPARE(ChartSetValues(m_book->DBChart1, QStringLiteral("Series2")).mid(0, 3), (QList<double>{300, 500, 0}));
    QCOMPARE(ChartSetValues(m_book->DBChart1, QStringLiteral("Series1")).mid(0, 3), (QList<double>{500, 300, 0}));
    // Entry 1 switches the chart from amounts to the number of invoices: one in January, two in
    // February.
    m_book->comboGraf->setCurrentIndex(1);
    QCOMPARE(ChartSetValues(m_book->DBChart1, QStringLiteral("Series2")).mid(0, 3), (QList<double>{1, 2, 0}));
    m_book->comboRok->setCurrentIndex(0);
    QCOMPARE(cell(6, 1), QStringLiteral("10"));
    // The first year is compared with 2023, which holds no invoices and counts as 0.
    QCOMPARE(cell(6, 3), QStringLiteral("0  (-10)"));
}

// Unticked, the comparison takes in every invoice of the year, cancelled ones too: 100 + 40 in
// March and 7 in January make 147. Ticked, it keeps to what the book's filter lets through.
void TestInvoiceBook::monthComparisonFollowsTheFilterWhenTicked()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addInvoice(sql, 1, 1, QDate(2026, 3, 2), 100);
    rows::addInvoice(sql, 2, 2, QDate(2026, 3, 3), 40, QStringLiteral("Firma"), QString(), {{"STORNO", 1}});
    rows::addInvoice(sql, 3, 3, QDate(2026, 1, 3), 7);
    m_m->main.CommitWork();
    build();
    m_book->pageInvoices->setCurrentIndex(1);
    auto march = [this] { return m_book->StringGrid->item(3, 1)->text(); };
    auto year = [this] { return m_book->StringGrid->item(13, 1)->text(); };
    QCOMPARE(march(), QStringLiteral("140"));
    QCOMPARE(year(), QStringLiteral("147"));
    m_book->checkZohlednitFiltr->setChecked(true);
    QCOMPARE(march(), QStringLiteral("100"));
    QCOMPARE(year(), QStringLiteral("100")); // January lies outside the book's period
    // Changing the filter must reach the table at once, with the comparison page in view and no
    // turning of pages.
    m_book->checkStorno->setChecked(true);
    QCOMPARE(march(), QStringLiteral("140"));
}

// New rows are committed while the comparison page is hidden, so returning to it has to recount
// both years and not show the figures from before.
void TestInvoiceBook::monthComparisonCountsAnInvoiceAddedWhileTheListShows()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addInvoice(sql, 1, 1, QDate(2026, 3, 2), 100);
    rows::addInvoice(sql, 2, 2, QDate(2025, 3, 2), 30);
    m_m->main.CommitWork();
    build();
    auto cell = [this](int r, int c) { return m_book->StringGrid->item(r, c)->text(); };
    m_book->pageInvoices->setCurrentIndex(1);
    QCOMPARE(cell(3, 1), QStringLiteral("100"));
    QCOMPARE(cell(3, 3), QStringLiteral("30  (-70)"));
    // Invoices of both years come while the list tab shows.
    m_book->pageInvoices->setCurrentIndex(0);
    rows::addInvoice(sql, 3, 3, QDate(2026, 3, 20), 50);
    rows::addInvoice(sql, 4, 4, QDate(2025, 12, 31), 7);
    m_m->main.CommitWork();
    m_book->pageInvoices->setCurrentIndex(1);
    QCOMPARE(cell(3, 1), QStringLiteral("150"));
    QCOMPARE(cell(3, 2), QStringLiteral("2"));
    // December 2026 is empty, so the 7 of the year before appears as a gain of 7.
    QCOMPARE(cell(12, 3), QStringLiteral("7  (+7)"));
    // 30 + 7 = 37 for 2025 against 100 + 50 = 150 for 2026 gives -113.
    QCOMPARE(cell(13, 3), QStringLiteral("37  (-113)"));
    // Choosing the year before compares it with the one before that.
    m_book->comboRok->setCurrentIndex(m_book->comboRok->findText(QStringLiteral("2025")));
    QCOMPARE(cell(3, 1), QStringLiteral("30"));
    QCOMPARE(cell(12, 1), QStringLiteral("7"));
    QCOMPARE(cell(13, 3), QStringLiteral("0  (-37)"));
}

// Takes the expected order from the database itself and compares it with the entries in the combo
// box, so the two must sort alike for every awkward pair below.
void TestInvoiceBook::recipientsInTheDatabasesOrder()
{
    // Firms and names that the database orders by their Windows-1250 bytes:
    // capitals before small letters, accented letters after z, a missing firm
    // before an empty one, a trailing space equal to none.
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    // Each pair is a firm and a person's name. QVariant() is stored as NULL and differs from the
    // empty string. Zeman with Jan is there twice and has to be offered once.
    const QList<std::pair<QVariant, QVariant>> names{
        {QStringLiteral("Zeman"), QStringLiteral("Jan")},      {QStringLiteral("Čapek"), QStringLiteral("Karel")},
        {QStringLiteral("abc"), QStringLiteral("Eva")},        {QStringLiteral("Abc"), QStringLiteral("Eva")},
        {QStringLiteral("Abc"), QStringLiteral("eva")},        {QStringLiteral("Abc "), QStringLiteral("Eva")},
        {QStringLiteral("Abc"), QVariant()},                   {QVariant(), QStringLiteral("Petr")},
        {QString(""), QStringLiteral("Petr")},                 {QStringLiteral("Abc!"), QStringLiteral("Eva")},
        {QStringLiteral("Ábc"), QStringLiteral("Eva")},        {QStringLiteral("Zeman"), QStringLiteral("Jan")},
        {QVariant(), QVariant()},                              {QStringLiteral("1 Stavby"), QStringLiteral("Ota")},
        {QStringLiteral("Šťastný"), QStringLiteral("Ota")},     {QStringLiteral("Stavby"), QStringLiteral("Řehoř")},
        {QStringLiteral("Stavby"), QStringLiteral("Rudolf")},
    };
    for (int i = 0; i < names.size(); ++i)
        rows::addInvoice(sql, i + 1, i + 1, QDate(2026, 3, 2), 10, QString(), QString(),
                         {{"NAZEV", names[i].first}, {"JMENO", names[i].second}});
    // A draft (no number, ID below 1) is nobody's invoice yet.
    rows::addInvoice(sql, -1, 100, QDate(2026, 3, 2), 10, QStringLiteral("Koncept"), QStringLiteral("Karel"));
    m_m->main.CommitWork();
    build();
    // The database treats "Abc" and "Abc " as equal, so DISTINCT may return either spelling.
    // Cutting the trailing spaces on both sides makes the comparison independent of that choice.
    auto chopped = [](QString s) {
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    };
    QStringList expected{tx("STR_ALLCUSTOMERS")};
    const db::RowSet rows = sql.select(QStringLiteral("SELECT DISTINCT NAZEV, JMENO FROM INVOICE WHERE ID>0 ORDER BY NAZEV, JMENO"));
    // A row with neither firm nor name is no recipient and is not expected in the combo box.
    for (int r = 0; r < rows.rowCount(); ++r)
        if (!rows.toString(r, 0).isEmpty() || !rows.toString(r, 1).isEmpty())
            expected << RecipientEntryText(chopped(rows.toString(r, 0)), chopped(rows.toString(r, 1)));
    QStringList shown;
    for (int i = 0; i < m_book->comboOdberatel->count(); ++i)
        shown << m_book->comboOdberatel->itemText(i);
    // Entry 0 stands for all customers and has no partner in Recipients, so entry i belongs to
    // Recipients[i - 1].
    for (int i = 1; i < shown.size(); ++i)
        shown[i] = RecipientEntryText(chopped(m_book->Recipients[i - 1].nazev), chopped(m_book->Recipients[i - 1].jmeno));
    QCOMPARE(shown, expected);
    QVERIFY(!shown.contains(QStringLiteral("Koncept,Karel")));
    // A recipient of a later invoice is offered when the book is shown again.
    rows::addInvoice(sql, 50, 50, QDate(2026, 3, 3), 10, QStringLiteral("Nová firma"), QString());
    m_m->main.CommitWork();
    // Showing the book again makes it read the recipients anew, so the invoice has to be committed
    // before this.
    m_book->hide();
    m_book->show();
    QVERIFY(m_book->comboOdberatel->findText(QStringLiteral("Nová firma")) > 0);
}

// Switches the VAT payer setting off and on again while the book is open. The two columns and the
// label for prices without VAT must go and come back, and the remaining price gets a plain
// caption.
void TestInvoiceBook::vatPayerColumns()
{
    rows::addInvoice(m_m->faktura->IBSQL1, 1, 1, QDate(2026, 3, 2), 100);
    m_m->main.CommitWork();
    build();
    QVERIFY(!m_book->gridInvoices->isColumnHidden(3));
    QVERIFY(!m_book->gridInvoices->isColumnHidden(6));
    QVERIFY(m_book->lblCenaBezDph2->isVisible());
    // The company details switch the VAT payer off.
    Settings.PlatceDPH = false;
    // Changing the setting alone does not alter the open grid; applying the column view does.
    ApplyColumnView(QStringLiteral("Invoices"));
    QVERIFY(m_book->gridInvoices->isColumnHidden(3));
    QVERIFY(m_book->gridInvoices->isColumnHidden(6));
    QVERIFY(!m_book->lblCenaBezDph2->isVisible());
    QCOMPARE(m_book->gridInvoices->model()->headerData(2, Qt::Horizontal).toString(),
             Tr(QStringLiteral("InvoicesColumn"), QStringLiteral("Cena")));
    QCOMPARE(m_book->lblCenaSDph->text(), tx("CelkCena"));
    Settings.PlatceDPH = true;
    ApplyColumnView(QStringLiteral("Invoices"));
    QVERIFY(!m_book->gridInvoices->isColumnHidden(3));
    QVERIFY(m_book->lblCenaBezDph2->isVisible());
}

// Numbers fall as the issue dates rise, so sorting by date and sorting by number cannot be
// mistaken for one another.
void TestInvoiceBook::sortByTitle()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addInvoice(sql, 1, 30, QDate(2026, 3, 2), 100);
    rows::addInvoice(sql, 2, 10, QDate(2026, 3, 4), 100);
    rows::addInvoice(sql, 3, 20, QDate(2026, 3, 3), 100);
    m_m->main.CommitWork();
    build();
    QCOMPARE(listed(), (QList<int>{30, 20, 10})); // by issue date
    // The first click on a title sorts upwards and each further click on the same title turns the
    // direction round.
    m_book->gridInvoicesTitleClick(QStringLiteral("CIS_FAKT"));
    QCOMPARE(listed(), (QList<int>{10, 20, 30}));
    m_book->gridInvoicesTitleClick(QStringLiteral("CIS_FAKT"));
    QCOMPARE(listed(), (QList<int>{30, 20, 10}));
    m_book->gridInvoicesTitleClick(QStringLiteral("CIS_FAKT"));
    QCOMPARE(listed(), (QList<int>{10, 20, 30}));
    // A field the statement does not know never reaches it.
    m_book->gridInvoicesTitleClick(QStringLiteral("ID; DELETE FROM INVOICE"));
    QCOMPARE(listed().size(), 3);
}

// Reads the colour from a picture of the grid, so it checks what is really painted for a valid and
// for a cancelled invoice.
void TestInvoiceBook::cancelledOnCream()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addInvoice(sql, 1, 1, QDate(2026, 3, 2), 100);
    rows::addInvoice(sql, 2, 2, QDate(2026, 3, 3), 100, QStringLiteral("Firma"), QString(), {{"STORNO", 1}});
    m_m->main.CommitWork();
    build();
    m_book->checkStorno->setChecked(true);
    // The colour of a row that is not the selected one.
    auto colourAt = [&](int row) {
        Query *q = DataModule_faktura->IBQKnihaFaktur;
        // Works with exactly two rows: 1 - row makes the other one current, so the selection
        // colour does not cover the row being measured.
        q->setCurrentRow(1 - row);
        // Columns fit their values, so the last one may lie beyond the view.
        m_book->gridInvoices->scrollTo(m_book->gridInvoices->model()->index(row, 8));
        // Lets the scrolling and the change of row take effect before the picture is taken.
        QCoreApplication::processEvents();
        const QImage img = m_book->gridInvoices->viewport()->grab().toImage();
        const QRect r = m_book->gridInvoices->visualRect(m_book->gridInvoices->model()->index(row, 8));
        // The point lies three pixels in from the cell's right edge, at half its height.
        return img.pixelColor(r.right() - 3, r.center().y());
    };
    QCOMPARE(colourAt(0), QColor(Qt::white));
    QCOMPARE(colourAt(1), QColor(255, 251, 240));
    m_book->checkStorno->setChecked(false);
    QCOMPARE(listed(), QList<int>{1});
}

// With login required and nobody logged in, cancelling, deleting and creating each answer with a
// message and ask nothing. Editing and showing open no window and give no message either. Once a
// user is set, showing works.
void TestInvoiceBook::loginCondition()
{
    Settings.UserSettings.RequireLogin = true;
    Settings.User.Id = 0;
    LoadLangStr(CurrentLanguage());
    rows::addInvoice(m_m->faktura->IBSQL1, 1, 1, QDate(2026, 3, 2), 100);
    m_m->main.CommitWork();
    build();
    int modals = 0;
    // Counts the modal windows and closes each as rejected, so no editor waits for input.
    m_msgs->onModal = [&](QDialog *) {
        ++modals;
        return int(QDialog::Rejected);
    };
    for (QPushButton *b : {m_book->btnStornovat, m_book->btnDel, m_book->btnCreateFakt})
        b->click();
    QCOMPARE(m_msgs->infos, QStringList(3, LangStr().STR_ONLYLOGIN));
    QVERIFY(m_msgs->questions.isEmpty());
    m_book->btnEdit->click();
    m_book->btnShow->click();
    QCOMPARE(modals, 0);
    // Still the three messages from the loop above, so the last two buttons added none.
    QCOMPARE(m_msgs->infos.size(), 3);
    Settings.User.Id = 1;
    m_book->btnShow->click();
    QCOMPARE(modals, 1);
}

// Goes through the program's own path: install into the main window, connect, open the book from
// its button, issue an invoice through the opener and close the book.
void TestInvoiceBook::installedInTheMainWindow()
{
    rows::addInvoice(m_m->faktura->IBSQL1, 1, 1, QDate(2026, 3, 2), 100);
    m_m->main.CommitWork();
    // The program's own modules, as the start-up creates them.
    m_m.reset();
    // The other modules hold on to dm, so it is declared first and destroyed after them.
    TDataModule_main dm;
    dm.retryPauseMs = 0;
    TDataModule_vypujcka vypujcka(dm);
    TDataModule_zbozi zbozi(dm);
    TDataModule_faktura faktura(dm);
    TDataModule_zakaznik zakaznik(dm);
    TDataModule_user user(dm);
    TZelmanto main(false);
    Settings.Db.Typ = QStringLiteral("LocalOther");
    Settings.Db.Cesta = m_db->dbPath();
    // Creates the four global forms and sets the two hooks checked below. It comes before the
    // connection, so the book is in place when the data opens.
    InstallInvoicing(main);
    QVERIFY(frm_knihaFakt && frm_vystavFakt && report_faktura && report_prehledFakt);
    QVERIFY(main.showInvoiceBook);
    QVERIFY(Open().invoiceEditor);
    main.ConnectOpenDB();
    QVERIFY(Settings.Db.Connected);
    QMdiSubWindow *sub = nullptr;
    // The book sits inside an MDI window, which is found through the widget it holds and stays
    // hidden until the button opens it.
    for (QMdiSubWindow *w : main.mdiArea->subWindowList())
        if (w->widget() == frm_knihaFakt)
            sub = w;
    QVERIFY(sub);
    QVERIFY(!sub->isVisible());

    // "Kniha faktur" passes the login guard first.
    Settings.UserSettings.RequireLogin = true;
    Settings.User.Id = 0;
    main.show();
    main.btnKnihaFaktur->trigger();
    // The refused attempt leaves the window hidden and gives one message.
    QVERIFY(!sub->isVisible());
    QCOMPARE(m_msgs->infos.size(), 1);
    Settings.UserSettings.RequireLogin = false;
    main.btnKnihaFaktur->trigger();
    QVERIFY(sub->isVisible());
    QVERIFY(main.mnuWindowsKnihaFakt->isChecked());
    // The period is not set here as build does it, so the book's own starting period has to
    // include 2 March.
    QCOMPARE(frm_knihaFakt->labPocetZobraz->text(), QStringLiteral("1"));

    // The rentals list issues an invoice through the opener.
    QString mode, proposed;
    m_msgs->onModal = [&](QDialog *d) {
        // The cast relies on the invoice editor being the only modal window opened from here on.
        // Its fields are read while it is still open.
        auto *e = static_cast<Tfrm_vystavFakt *>(d);
        mode = e->Mode;
        proposed = e->editCisloFakt->text();
        return int(QDialog::Rejected);
    };
    InvoicePrefill p;
    p.recipient.jmeno = QStringLiteral("Eva");
    p.rentalId = 3;
    Open().invoiceEditor(QStringLiteral("INSERT_FROM_RENT"), p, 0);
    QCOMPARE(mode, QStringLiteral("INSERT_FROM_RENT"));
    // One invoice with number 1 is stored, so the editor proposes 2.
    QCOMPARE(proposed, QStringLiteral("2"));
    QCOMPARE(frm_vystavFakt->Prefill.rentalId, 3);

    // Closing the book unchecks its menu item.
    sub->close();
    QVERIFY(!main.mnuWindowsKnihaFakt->isChecked());
    Settings.Db.Connected = false;
}

// The language can change with the comparison page in view or hidden; the hidden case shows that
// the new texts are there when the page is opened later.
void TestInvoiceBook::monthComparisonTakesANewLanguage_data()
{
    QTest::addColumn<bool>("pageInView");
    QTest::newRow("its page in view") << true;
    QTest::newRow("its page shown after the switch") << false;
}

// After the switch the month names, headings and chart labels must be English while the amounts
// stay the same.
void TestInvoiceBook::monthComparisonTakesANewLanguage()
{
    QFETCH(bool, pageInView);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addInvoice(sql, 1, 1, QDate(2026, 1, 10), 300);
    rows::addInvoice(sql, 2, 2, QDate(2025, 1, 11), 499.5);
    m_m->main.CommitWork();
    build();
    m_book->pageInvoices->setCurrentIndex(1);
    QTableWidget *g = m_book->StringGrid;
    auto cell = [g](int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); };
    QCOMPARE(cell(1, 0), QStringLiteral("Leden"));
    if (!pageInView)
        m_book->pageInvoices->setCurrentIndex(0);

    SetCurrentLanguage(QStringLiteral("english.ini"));
    LoadLangStr(CurrentLanguage());
    // Jazyk comes after the new texts are loaded; called earlier it would put the Czech ones back.
    m_book->Jazyk();
    if (!pageInView)
        m_book->pageInvoices->setCurrentIndex(1);
    QCOMPARE(cell(0, 0), QStringLiteral("Month"));
    QCOMPARE(cell(1, 0), QStringLiteral("January"));
    QCOMPARE(cell(13, 0), QStringLiteral("Year total"));
    QCOMPARE(cell(1, 1), QStringLiteral("300"));
    QCOMPARE(cell(1, 3), QStringLiteral("500  (+200)"));
    QCOMPARE(ChartFullLabels(m_book->DBChart1).value(0), QStringLiteral("January"));
    // The series are checked as well, since refilling the labels must not lose or double the
    // values.
    QCOMPARE(ChartSetValues(m_book->DBChart1, QStringLiteral("Series2")).mid(0, 2), (QList<double>{300, 0}));
    QCOMPARE(ChartSetValues(m_book->DBChart1, QStringLiteral("Series1")).mid(0, 2), (QList<double>{500, 0}));
}

// Provides main with a QApplication, which the widgets need, and runs the test slots in the order
// of their declaration.
QTEST_MAIN(TestInvoiceBook)
#include "tst_invoicebook.moc"
