// The invoice editor: the VAT arithmetic and rounding, the discount taken once
// from the price before discount, the number checks, the payment form with its
// account, issuing an invoice for a rental (kept or removed after the preview),
// a number change reaching the rental, a refused insert keeping the window, and
// the unique invoice number with its schema upgrade.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "customers/customerlogic.h"
#include "customers/tests/customerrows.h"
#include "data/schemaupgrade.h"
#include "invoicing/frm_knihafakt.h"
#include "invoicing/frm_vystavfakt.h"
#include "invoicing/install.h"
#include "invoicing/report_faktura.h"
#include "invoicing/report_prehledfakt.h"
#include "invoicing/tests/invoicerows.h"
#include "tests/testdb.h"

#include "data/fbclient.h"
#include "data/writeunit.h"

#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <thread>

namespace {
// Takes the expected text from the same language table as the program, so a check depends on the
// key and not on the wording. This one reads the section of the printed invoice.
QString tx_report(const char *key)
{
    return Tr(QStringLiteral("reportFaktura"), QLatin1String(key));
}

// The same lookup in the editor's own section. Keys pass through QLatin1String, so they have to
// stay plain ASCII.
QString tx(const char *key)
{
    return Tr(QStringLiteral("frmCreateInvoice"), QLatin1String(key));
}
} // namespace

// Drives the real editor window against a temporary database. A test puts rows in and commits
// them, calls open() with a lambda that types and clicks while the window is up, and afterwards
// reads the stored rows back through invoices(). A slot ending in _data() supplies the rows for
// the slot of the same name, and Qt runs init() and cleanup() around every such row, so no state
// passes from one row to the next.
class TestInvoiceEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void vatArithmetic_data();
    void vatArithmetic();
    void discountAppliesOnce_data();
    void discountAppliesOnce();
    void editOpensStoredDiscountAndPrice();
    void numberChecks_data();
    void numberChecks();
    void numberTakenByAnotherWorkstation();
    void recipientRequired_data();
    void recipientRequired();
    void paymentFormAndAccount_data();
    void paymentFormAndAccount();
    void accountNoLongerListed();
    void insertFromRental_data();
    void insertFromRental();
    void numberChangeReachesTheRental();
    void failedInsertKeepsTheWindow();
    void uniqueNumberAndSchemaUpgrade();
    void concurrentSaveOfOneNumber();
    void invoiceGoneBeforeThePreview();
    void numberRange_data();
    void numberRange();
    void numbersUsedUp();
    void transferWithoutAccount();

private:
    // Opens the editor in `mode` and runs `check` while it is shown; previews answer at once.
    void open(const QString &mode, const std::function<void()> &check, int recordId = 0, int original = 0);
    // The stored invoices ordered by ID, read by column position; the positions are listed at the
    // definition.
    db::RowSet invoices();
    QString rentalNumber(int rentId);

    // Declared first, so that the database would be destroyed last even if the members were
    // released by the destructor instead of by cleanup().
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tfrm_knihaFakt> m_book;
    std::unique_ptr<Tfrm_vystavFakt> m_editor;
    std::unique_ptr<Treport_faktura> m_report;
    std::unique_ptr<Treport_prehledFakt> m_overview;
    // Print previews seen by the handler in open() since init().
    int m_previews = 0;
    // Depth of editor loops now running, previews that opened inside such a loop, and previews
    // whose invoice was not stored with a number. The last two have to stay 0.
    int m_modalDepth = 0, m_nestedPreviews = 0, m_emptyPreviews = 0;
    // Runs when the editor's window has closed, before the editor goes on.
    std::function<void()> m_afterEditor;
};

// Runs before each data row. A failed QVERIFY here returns early, and Qt then skips the test
// function, so the tests can use the members without checking them for null.
void TestInvoiceEditor::init()
{
    // Settings is global, so it is reset as a whole before the values the tests rely on are set:
    // 19 % VAT, rounding to whole units and 30 days until payment.
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    Settings.DPH = 19;
    Settings.RoundOn = 1;
    Settings.PlatceDPH = true;
    Settings.DatumSplatnosti = 30;
    // Freezes today at 10 March 2026. The due dates expected in paymentFormAndAccount() are
    // counted from this day.
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    // Accounts 1 and 3 have numbers and account 2 has none, so the editor's list holds two entries
    // and its index 1 is the third account, not the second.
    sql.exec(QStringLiteral("UPDATE KOLVEX SET UCET1_CISLO='123456789/0100', UCET1_POPIS='Komerční banka', "
                            "UCET2_CISLO='', UCET3_CISLO='987654321/0300', UCET3_POPIS='ČSOB'"));
    rows::addType(sql, 1, QStringLiteral("Běžný"), 0);
    // Customer 3 has a firm and an invoice address, customer 4 only a name. After the placeholder
    // at index 0 they are entries 1 and 2 of the recipient lists.
    rows::addCustomer(sql, 3, 1, QStringLiteral("Eva Malá"), QStringLiteral("Malá a spol."), 0,
                      {{"ICO", "12345678"}, {"FA_ULICE", "Lipová"}, {"FA_CISLO", "9"}, {"FA_MESTO", "Tišnov"}, {"FA_PSC", "666 01"}});
    rows::addCustomer(sql, 4, 1, QStringLiteral("Petr Dlouhý"), QString(), 0);
    // Commits the common rows, so that a later rollback, such as the ones in
    // uniqueNumberAndSchemaUpgrade(), cannot take them away.
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
    m_book = std::make_unique<Tfrm_knihaFakt>();
    m_editor = std::make_unique<Tfrm_vystavFakt>();
    m_report = std::make_unique<Treport_faktura>();
    m_overview = std::make_unique<Treport_prehledFakt>();
    // Joins the four windows. The editor alone would not do: the tests also follow what happens
    // after it closes, when m_report shows the preview.
    ConnectInvoicing(m_book.get(), m_editor.get(), m_report.get(), m_overview.get());
    // As the book opens an invoice: its recipient typed in.
    m_editor->Prefill.recipient.jmeno = QStringLiteral("Jan Novák");
    m_previews = 0;
    m_modalDepth = m_nestedPreviews = m_emptyPreviews = 0;
    m_afterEditor = nullptr;
}

void TestInvoiceEditor::cleanup()
{
    // The windows go first, then the message script, then the modules, and the database last,
    // because the modules were opened on its path.
    m_editor.reset();
    m_report.reset();
    m_overview.reset();
    m_book.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

// Runs the editor once, from opening to the end of whatever follows its closing. A failed QCOMPARE
// inside `check` returns only from the lambda, so the depth counter stays balanced and the test
// goes on to its own checks after open().
void TestInvoiceEditor::open(const QString &mode, const std::function<void()> &check, int recordId, int original)
{
    // The three values have to be set before Execute(). The insert modes leave both numbers at 0,
    // while EDIT and SHOW name the row and the number it had when it was opened.
    m_editor->Mode = mode;
    m_editor->RecordId = recordId;
    m_editor->OriginalNumber = original;
    // Called in place of the user for each dialog that is run modally. `check` is captured by
    // value because the handler stays in m_msgs after open() has returned, when the reference
    // parameter is no longer valid.
    m_msgs->onModal = [this, check](QDialog *d) {
        if (qobject_cast<QPrintPreviewDialog *>(d)) {
            ++m_previews;
            // The preview opens only after the editor's own modal loop has ended,
            // for an invoice that is stored under the number it shows.
            if (m_modalDepth != 0)
                ++m_nestedPreviews;
            if (m_m->faktura->IBSQL1
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM INVOICE WHERE ID=? AND CIS_FAKT IS NOT NULL"),
                            {m_report->InvoiceId})
                    .toLongLong()
                != 1)
                ++m_emptyPreviews;
            return int(QDialog::Accepted);
        }
        // Raised only while the editor's window is being driven. A preview opened from inside the
        // save click would find it at 1 and be counted as nested.
        ++m_modalDepth;
        check();
        --m_modalDepth;
        // Still inside the modal call: the window has been dealt with, but Execute() has not yet
        // got its result. That makes this the point between the save and the preview.
        if (m_afterEditor)
            m_afterEditor();
        // Hands back what the clicks left in the dialog, so Execute() goes on as it would after a
        // real user.
        return d->result();
    };
    m_editor->Execute();
}

// Column positions used by the tests: 0 ID, 1 CIS_FAKT, 2 FORMA, 3 UCET, 4 SLEVA, 5 CENA_S_DPH, 6
// CENA_BEZ_DPH, 7 ID_VYP, 8 JMENO, 9 NAZEV, 10 PSC, 11 DAT_VYSTAV, 12 DAT_SPLAT. Add a new column
// at the end, or the numbers in the tests shift. The order by ID puts an invoice saved by the
// editor after the ones prepared with lower IDs.
db::RowSet TestInvoiceEditor::invoices()
{
    return m_m->faktura->IBSQL1.select(QStringLiteral("SELECT ID, CIS_FAKT, FORMA, UCET, SLEVA, CENA_S_DPH, CENA_BEZ_DPH, "
                                                      "ID_VYP, JMENO, NAZEV, PSC, DAT_VYSTAV, DAT_SPLAT FROM INVOICE ORDER BY ID"));
}

// The invoice number kept in the rental's own row. A NULL and an empty string both come back as an
// empty QString, so "no invoice" is compared with QString().
QString TestInvoiceEditor::rentalNumber(int rentId)
{
    return m_m->faktura->IBSQL1.scalar(QStringLiteral("SELECT CIS_FAKT FROM RENT WHERE ID=?"), {rentId}).toString();
}

// Both amounts are rounded to steps of 1/roundOn, a half going to the even neighbour, and the
// price without VAT is worked out from the price already rounded.
void TestInvoiceEditor::vatArithmetic_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("roundOn");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("withoutVat");
    QTest::newRow("19 %: 119 is 100 without VAT") << 19 << 1.0 << "119" << "119,00" << "100,00";
    // 100.5 lies halfway and goes to the even 100; 100 / 1.19 = 84.03, which gives 84. Rounding
    // halves upwards would give 101 here, and the next row shows the other direction.
    QTest::newRow("100.5 rounds to the even 100") << 19 << 1.0 << "100.5" << "100,00" << "84,00";
    QTest::newRow("101.5 rounds to the even 102") << 19 << 1.0 << "101.5" << "102,00" << "86,00";
    // With 100 steps to the unit the price stays as typed, and 121.37 / 1.21 = 100.306 becomes
    // 100.31. The comma is accepted as decimal separator here, the point in the rows above.
    QTest::newRow("21 %, hundredths kept") << 21 << 100.0 << "121,37" << "121,37" << "100,31";
    // Two steps to the unit: 100.3 * 2 = 200.6 rounds to 201, so 100.50. Then 100.5 / 1.19 =
    // 84.45, doubled 168.9, rounds to 169, so 84.50.
    QTest::newRow("halves") << 19 << 2.0 << "100.3" << "100,50" << "84,50";
}

void TestInvoiceEditor::vatArithmetic()
{
    QFETCH(int, rate);
    QFETCH(double, roundOn);
    QFETCH(QString, typed);
    QFETCH(QString, price);
    QFETCH(QString, withoutVat);
    // Set after init() has already built the editor, so the row with 21 % passes only if the rate
    // is read when the window opens.
    Settings.DPH = rate;
    Settings.RoundOn = roundOn;
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        QCOMPARE(m_editor->editDph->text(), QString::number(rate));
        m_editor->editCena->clear();
        QTest::keyClicks(m_editor->editCena, typed);
        // Return ends the entry. Only then is the typed text expected to be rounded and written
        // with a comma and two decimals.
        QTest::keyClick(m_editor->editCena, Qt::Key_Return);
        QCOMPARE(m_editor->editCena->text(), price);
        QCOMPARE(m_editor->editCenaBez->text(), withoutVat);
    });
}

// Each discount is taken from the undiscounted 200, not from the price now shown. 10 and then 20 %
// gives 160; taking 20 % of the shown 180 would give 144.
void TestInvoiceEditor::discountAppliesOnce_data()
{
    QTest::addColumn<QStringList>("discounts");
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QString>("finalDiscount");
    QTest::newRow("10 then 20 % of 200") << QStringList{"10", "20"} << QStringList{"180,00", "160,00"} << "20";
    QTest::newRow("back to no discount") << QStringList{"10", "0"} << QStringList{"180,00", "200,00"} << "0";
    // Typing 25 passes through 2. The price drops to 196 for a moment and must still end at 150,
    // where a discount on top of the first would end at 147.
    QTest::newRow("typed digit by digit") << QStringList{"2", "25"} << QStringList{"196,00", "150,00"} << "25";
    QTest::newRow("101 is 0") << QStringList{"101"} << QStringList{"200,00"} << "0";
    QTest::newRow("-5 is 0") << QStringList{"-5"} << QStringList{"200,00"} << "0";
    QTest::newRow("empty is 0") << QStringList{"15", ""} << QStringList{"170,00", "200,00"} << "0";
}

void TestInvoiceEditor::discountAppliesOnce()
{
    QFETCH(QStringList, discounts);
    QFETCH(QStringList, prices);
    QFETCH(QString, finalDiscount);
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        m_editor->editCena->clear();
        QTest::keyClicks(m_editor->editCena, QStringLiteral("200"));
        QTest::keyClick(m_editor->editCena, Qt::Key_Return);
        for (int i = 0; i < discounts.size(); ++i) {
            // setText() emits textChanged() without any Return key, and the price has to follow at
            // once, after each intermediate value.
            m_editor->editSleva->setText(discounts[i]);
            QCOMPARE(m_editor->editCena->text(), prices[i]);
        }
        // A value that is refused is also replaced in the field itself, so what the user sees is
        // the 0 that was used for the price.
        QCOMPARE(m_editor->editSleva->text(), finalDiscount);
    });
}

void TestInvoiceEditor::editOpensStoredDiscountAndPrice()
{
    // 180 is the price after the stored 10 %, so the price before discount is 180 / 0.9 = 200.
    rows::addInvoice(m_m->faktura->IBSQL1, 1, 5, QDate(2026, 3, 1), 180, QStringLiteral("Firma"), QStringLiteral("Jan"),
                     {{"SLEVA", 10}, {"CENA_BEZ_DPH", 151.26}});
    m_m->main.CommitWork();
    open(QStringLiteral("EDIT"), [&] {
        QCOMPARE(m_editor->editSleva->text(), QStringLiteral("10"));
        QCOMPARE(m_editor->editCena->text(), QStringLiteral("180,00"));
        // The stored amount is shown as it is. Working it out again with whole-unit rounding would
        // give 180 / 1.19 = 151.26, shown as 151,00, and merely opening an old invoice would
        // change it.
        QCOMPARE(m_editor->editCenaBez->text(), QStringLiteral("151,26"));
        QCOMPARE(m_editor->editCisloFakt->text(), QStringLiteral("5"));
        QCOMPARE(m_editor->pageZakaznik->currentWidget(), m_editor->TabSheet2);
        // 20 % of the price before the stored 10 %.
        m_editor->editSleva->setText(QStringLiteral("20"));
        QCOMPARE(m_editor->editCena->text(), QStringLiteral("160,00"));
        m_editor->btnSave->click();
    }, 1, 5);
    // What is stored is the new price and the new discount together, so the next opening can get
    // back to the same 200.
    const db::RowSet r = invoices();
    QCOMPARE(r.toDouble(0, 5), 160.0);
    QCOMPARE(int(r.toInt(0, 4)), 20);
}

// The last column is what the number field holds after a refusal. A taken number is replaced, by
// the next free one for a new invoice (4) and by its own number for an edited one (2), while text
// that is not a number stays for the user to correct.
void TestInvoiceEditor::numberChecks_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("original");  // EDIT: the invoice with ID 2 and this number
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("fieldAfter");
    QTest::newRow("new, proposed") << "INSERT_CLEAR" << 0 << "" << true << "";
    QTest::newRow("new, free number") << "INSERT_CLEAR" << 0 << "17" << true << "";
    QTest::newRow("new, taken") << "INSERT_CLEAR" << 0 << "2" << false << "4";
    // The invoice's own row already carries the number 2, so the check for duplicates must not
    // count the invoice being edited.
    QTest::newRow("edit, unchanged") << "EDIT" << 2 << "2" << true << "";
    QTest::newRow("edit, another invoice's number") << "EDIT" << 2 << "3" << false << "2";
    QTest::newRow("edit, free number") << "EDIT" << 2 << "40" << true << "";
    QTest::newRow("not a number") << "INSERT_CLEAR" << 0 << "12a" << false << "12a";
}

void TestInvoiceEditor::numberChecks()
{
    QFETCH(QString, mode);
    QFETCH(int, original);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    QFETCH(QString, fieldAfter);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    // With 1 to 3 in use, the number proposed for a new invoice is 4.
    rows::addInvoice(sql, 1, 1, QDate(2026, 1, 5), 100);
    rows::addInvoice(sql, 2, 2, QDate(2026, 1, 6), 100);
    rows::addInvoice(sql, 3, 3, QDate(2026, 1, 7), 100);
    m_m->main.CommitWork();
    const bool edit = mode == QLatin1String("EDIT");
    open(mode, [&] {
        if (!edit) {
            QCOMPARE(m_editor->editCisloFakt->text(), QStringLiteral("4"));
            m_editor->editNovyZakJmeno->setText(QStringLiteral("Karel"));
        }
        if (!typed.isEmpty())
            m_editor->editCisloFakt->setText(typed);
        m_editor->btnSave->click();
        if (!saved) {
            QVERIFY(m_editor->isVisible());
            QCOMPARE(m_editor->editCisloFakt->text(), fieldAfter);
        }
    }, edit ? 2 : 0, original);
    const db::RowSet r = invoices();
    // Only a saved insert adds a row. An edit changes its row in place and a refusal leaves the
    // three as they were.
    QCOMPARE(r.rowCount(), (saved && !edit) ? 4 : 3);
    if (saved) {
        const int expected = typed.isEmpty() ? 4 : typed.toInt();
        // Rows are in ID order: the edited invoice with ID 2 is at index 1, and the new one
        // follows the three prepared ones at index 3.
        const int row = edit ? 1 : 3;
        QCOMPARE(int(r.toInt(row, 1)), expected);
        QVERIFY(m_msgs->infos.isEmpty());
    } else {
        QCOMPARE(m_msgs->infos.size(), 1);
        // "12a" converts to 0, so for that row only the number of messages is checked and not the
        // text.
        if (typed.toInt() > 0)
            QCOMPARE(m_msgs->infos[0], FormatText(tx("STR_FALSE_NUMBER"), {typed}));
        // After a refusal invoice 2 must still have its number, which matters most for the refused
        // edit.
        QCOMPARE(int(r.toInt(1, 1)), 2);
    }
}

void TestInvoiceEditor::numberTakenByAnotherWorkstation()
{
    // The proposal is made when the window opens, so it can be out of date by the time of the
    // save. The save therefore has to look at the number again instead of relying on the proposal.
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        QCOMPARE(m_editor->editCisloFakt->text(), QStringLiteral("1"));
        m_editor->editNovyZakFirma->setText(QStringLiteral("Stavby a.s."));
        // Meanwhile another copy of the program issues invoice 1.
        const QString out = RunIsql(m_db->fileName(),
                                    QStringLiteral("INSERT INTO INVOICE (ID, CIS_FAKT, STORNO) VALUES (1, 1, 0); COMMIT;"));
        Q_UNUSED(out);
        m_editor->btnSave->click();
        // Told, and proposed the next free number, which the next click takes.
        QVERIFY(m_editor->isVisible());
        QCOMPARE(m_msgs->infos, QStringList{FormatText(tx("STR_FALSE_NUMBER"), {QStringLiteral("1")})});
        QCOMPARE(m_editor->editCisloFakt->text(), QStringLiteral("2"));
        m_editor->btnSave->click();
    });
    // Row 0 is the invoice of the other copy and row 1 the one saved by the second click, with the
    // number offered after the refusal and the firm typed before it.
    const db::RowSet r = invoices();
    QCOMPARE(r.rowCount(), 2);
    QCOMPARE(int(r.toInt(1, 1)), 2);
    QCOMPARE(r.toString(1, 9), QStringLiteral("Stavby a.s."));
}

void TestInvoiceEditor::recipientRequired_data()
{
    QTest::addColumn<bool>("fromList");   // the recipient tab "Zákazní z DB"
    QTest::addColumn<int>("entry");       // its list entry; 0 is the placeholder
    QTest::addColumn<QString>("firm");    // typed on the other tab
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("storedName");
    const QString noFill = QStringLiteral("STR_NOFILL_CUSTOMERS");
    QTest::newRow("placeholder") << true << 0 << "" << "" << QStringList{noFill} << "";
    QTest::newRow("a customer from the list") << true << 2 << "" << "" << QStringList{} << "Petr Dlouhý";
    QTest::newRow("typed tab left empty") << false << 0 << "" << "" << QStringList{noFill} << "";
    QTest::newRow("a firm typed in") << false << 0 << "Stavby a.s." << "" << QStringList{} << "";
    // Invoice 1 exists, so the typed number is refused, and the recipient is empty as well. The
    // first failure must not end the checks, and the message about the number comes first.
    QTest::newRow("both messages on one click") << false << 0 << "" << "1" << QStringList{"STR_FALSE_NUMBER", noFill} << "";
}

void TestInvoiceEditor::recipientRequired()
{
    QFETCH(bool, fromList);
    QFETCH(int, entry);
    QFETCH(QString, firm);
    QFETCH(QString, number);
    QFETCH(QStringList, messages);
    QFETCH(QString, storedName);
    rows::addInvoice(m_m->faktura->IBSQL1, 1, 1, QDate(2026, 1, 5), 100);
    m_m->main.CommitWork();
    // Clears the recipient that init() filled in; with it the typed tab would never be empty.
    m_editor->Prefill = InvoicePrefill();
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        QCOMPARE(m_editor->pageZakaznik->currentWidget(), m_editor->TabSheet2);
        if (fromList) {
            m_editor->pageZakaznik->setCurrentWidget(m_editor->TabSheet1);
            m_editor->comboFirmaZak->setCurrentIndex(entry);
            // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made
            // by the user. It is emitted by hand so that the list of names follows the list of
            // firms to the same entry.
            emit m_editor->comboFirmaZak->activated(entry);
            QCOMPARE(m_editor->comboJmenoZak->currentIndex(), entry);
        }
        m_editor->editNovyZakFirma->setText(firm);
        if (!number.isEmpty())
            m_editor->editCisloFakt->setText(number);
        m_editor->btnSave->click();
    });
    QStringList expected;
    for (const QString &key : messages)
        expected << (key == QLatin1String("STR_FALSE_NUMBER") ? FormatText(tx("STR_FALSE_NUMBER"), {number}) : tx(key.toLatin1().constData()));
    QCOMPARE(m_msgs->infos, expected);
    const db::RowSet r = invoices();
    // One invoice was there before, so a save makes two and a refusal leaves one.
    QCOMPARE(r.rowCount(), messages.isEmpty() ? 2 : 1);
    if (messages.isEmpty()) {
        QCOMPARE(r.toString(1, 8), storedName);
        QCOMPARE(r.toString(1, 9), fromList ? QString() : firm); // a "-" firm is stored empty
    }
}

// The account -1 means that none is chosen. dueDays is counted from the frozen day: cash is due on
// 10 March itself, a transfer 30 days later, on 9 April 2026.
void TestInvoiceEditor::paymentFormAndAccount_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("dueDays");
    QTest::newRow("cash") << 0 << -1 << "" << "" << 0;
    QTest::newRow("transfer, first account") << 1 << 0 << "Komerční banka" << "123456789/0100" << 30;
    QTest::newRow("transfer, the other account") << 1 << 1 << "ČSOB" << "987654321/0300" << 30;
}

void TestInvoiceEditor::paymentFormAndAccount()
{
    QFETCH(int, form);
    QFETCH(int, account);
    QFETCH(QString, description);
    QFETCH(QString, stored);
    QFETCH(int, dueDays);
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        // isVisibleTo() asks whether the list would be visible with its window shown, so the
        // answer does not depend on the state of the window itself.
        QVERIFY(!m_editor->comboUcty->isVisibleTo(m_editor.get()));
        QCOMPARE(m_editor->comboUcty->count(), 2); // the empty account 2 is left out
        m_editor->editNovyZakJmeno->setText(QStringLiteral("Karel"));
        m_editor->comboForma->setCurrentIndex(form);
        // The handler is called directly, because setting the index from code does not send the
        // activated() signal of a user's choice.
        m_editor->comboFormaChange(form);
        QCOMPARE(m_editor->comboUcty->isVisibleTo(m_editor.get()), form == 1);
        if (account >= 0) {
            m_editor->comboUcty->setCurrentIndex(account);
            QCOMPARE(m_editor->editCisloUctu->text(), description);
        }
        m_editor->btnSave->click();
    });
    const db::RowSet r = invoices();
    QCOMPARE(r.rowCount(), 1);
    // FORMA is stored as the list index plus one: 1 for cash, 2 for a transfer.
    QCOMPARE(int(r.toInt(0, 2)), form + 1);
    QCOMPARE(r.toString(0, 3), stored);
    QCOMPARE(r.toDateTime(0, 12).date(), QDate(2026, 3, 10).addDays(dueDays));
}

// An invoice keeps the account it was issued with, even when the settings no longer contain it.
// The list then gets a third entry for it, which is selected; without that, the window would show
// another account than the one stored.
void TestInvoiceEditor::accountNoLongerListed()
{
    rows::addInvoice(m_m->faktura->IBSQL1, 1, 8, QDate(2026, 2, 1), 300, QStringLiteral("Firma"), QString(),
                     {{"FORMA", 2}, {"UCET", "55555/0800"}});
    m_m->main.CommitWork();
    open(QStringLiteral("SHOW"), [&] {
        QCOMPARE(m_editor->comboUcty->count(), 3);
        QCOMPARE(m_editor->comboUcty->currentText(), QStringLiteral("55555/0800"));
        QVERIFY(m_editor->comboUcty->isVisibleTo(m_editor.get()));
        // SHOW is for reading only: neither the save button nor the price can be used.
        QVERIFY(!m_editor->btnSave->isEnabled());
        QVERIFY(!m_editor->editCena->isEnabled());
    }, 1, 8);
}

void TestInvoiceEditor::insertFromRental_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept") << true;
    QTest::newRow("removed after the preview") << false;
}

// The recipient comes from the customer list, the save is followed by one preview and one
// question, and the answer decides whether the invoice and the number in the rental both stay or
// both go.
void TestInvoiceEditor::insertFromRental()
{
    QFETCH(bool, keep);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addRental(sql, 7, 107, 3, 0, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QDateTime(QDate(2026, 3, 3), QTime(9, 0)),
                    500, {}, {{"CIS_FAKT", ""}});
    rows::addInvoice(sql, 1, 41, QDate(2026, 1, 5), 100);
    m_m->main.CommitWork();
    InvoicePrefill p;
    p.recipient.id = 3;
    p.fromDatabase = true;
    // The price handed over already includes the discount: the editor is expected to show 500,00
    // beside 10 %, not 450,00.
    p.price = 500;
    p.discount = 10;
    p.rentalId = 7;
    p.text = QStringLiteral("Pronájem od 01.03.2026");
    m_editor->Prefill = p;
    // The scripted reply to the single question asked after the preview, whether to keep the
    // invoice.
    m_msgs->answers = {keep};
    open(QStringLiteral("INSERT_FROM_RENT"), [&] {
        QCOMPARE(m_editor->pageZakaznik->currentWidget(), m_editor->TabSheet1);
        QCOMPARE(m_editor->comboJmenoZak->currentText(), QStringLiteral("Eva Malá"));
        QCOMPARE(m_editor->comboFirmaZak->currentText(), QStringLiteral("Malá a spol."));
        QCOMPARE(m_editor->editPsc->text(), QStringLiteral("666 01"));
        QCOMPARE(m_editor->editSleva->text(), QStringLiteral("10"));
        QCOMPARE(m_editor->editCena->text(), QStringLiteral("500,00"));
        QCOMPARE(m_editor->editCisloFakt->text(), QStringLiteral("42"));
        const QString shots = qEnvironmentVariable("KOLVEX_SCREENSHOT_DIR");
        // A picture is written only when the variable names a directory, and only for one of the
        // two rows, so the second run does not overwrite it.
        if (keep && !shots.isEmpty())
            m_editor->grab().save(shots + QStringLiteral("/invoice-editor.png"));
        m_editor->btnSave->click();
    });
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_msgs->questions.size(), 1);
    const db::RowSet r = invoices();
    // When kept, invoice and rental point at each other: ID_VYP holds rental 7, and the rental
    // holds number 42, one above the highest number in use.
    if (keep) {
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(int(r.toInt(1, 1)), 42);
        QCOMPARE(int(r.toInt(1, 7)), 7);
        QCOMPARE(r.toString(1, 8), QStringLiteral("Eva Malá"));
        QCOMPARE(r.toString(1, 10), QStringLiteral("666 01"));
        QCOMPARE(rentalNumber(7), QStringLiteral("42"));
    } else {
        QCOMPARE(r.rowCount(), 1);
        // Removing the invoice must also empty the number in the rental, or the rental would refer
        // to an invoice that does not exist.
        QCOMPARE(rentalNumber(7), QString());
    }
}

// The number is held twice, in INVOICE and in RENT. ID_VYP links the two rows, so changing 5 to 9
// in the editor has to change both.
void TestInvoiceEditor::numberChangeReachesTheRental()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addRental(sql, 7, 107, 3, 0, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QDateTime(QDate(2026, 3, 3), QTime(9, 0)),
                    500, {}, {{"CIS_FAKT", "5"}});
    rows::addInvoice(sql, 1, 5, QDate(2026, 3, 3), 500, QStringLiteral("Malá a spol."), QStringLiteral("Eva Malá"),
                     {{"ID_VYP", 7}});
    m_m->main.CommitWork();
    open(QStringLiteral("EDIT"), [&] {
        m_editor->editCisloFakt->setText(QStringLiteral("9"));
        m_editor->btnSave->click();
    }, 1, 5);
    QCOMPARE(int(invoices().toInt(0, 1)), 9);
    QCOMPARE(rentalNumber(7), QStringLiteral("9"));
}

void TestInvoiceEditor::failedInsertKeepsTheWindow()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addRental(sql, 7, 107, 3, 0, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QDateTime(QDate(2026, 3, 3), QTime(9, 0)),
                    500, {}, {{"CIS_FAKT", ""}});
    // Committed before the save that is going to fail, so undoing that save cannot remove the
    // rental itself.
    m_m->main.CommitWork();
    // The database refuses every new invoice.
    m_m->main.IBDatabase1.executeImmediate(QStringLiteral("CREATE EXCEPTION E_NO_INVOICE 'no invoices today'"));
    m_m->main.IBDatabase1.executeImmediate(
        QStringLiteral("CREATE TRIGGER T_NO_INVOICE FOR INVOICE BEFORE INSERT AS BEGIN EXCEPTION E_NO_INVOICE; END"));
    InvoicePrefill p;
    p.recipient.jmeno = QStringLiteral("Eva Malá");
    p.price = 500;
    p.rentalId = 7;
    m_editor->Prefill = p;
    open(QStringLiteral("INSERT_FROM_RENT"), [&] {
        m_editor->editNovyZakPsc->setText(QStringLiteral("602 00"));
        m_editor->btnSave->click();
        QVERIFY(m_editor->isVisible());
        QCOMPARE(m_editor->editNovyZakPsc->text(), QStringLiteral("602 00"));
        QCOMPARE(m_editor->editNovyZakJmeno->text(), QStringLiteral("Eva Malá"));
    });
    // The count is checked first because a failed QCOMPARE returns, which keeps errors[0] from
    // being read in an empty list. Only the start of the message is compared.
    QCOMPARE(m_msgs->errors.size(), 1);
    QVERIFY(m_msgs->errors[0].startsWith(tx("STR_SAVE_FAILED")));
    QCOMPARE(m_previews, 0);
    QCOMPARE(invoices().rowCount(), 0);
    // The rental must not carry a number for an invoice that was never stored.
    QCOMPARE(rentalNumber(7), QString());
}

void TestInvoiceEditor::uniqueNumberAndSchemaUpgrade()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::addInvoice(sql, 1, 5, QDate(2026, 3, 3), 500);
    m_m->main.CommitWork();
    // Tries to store a second invoice with number 5 and tells whether it was refused for being a
    // duplicate; a different database error gives false. The ID differs from the first, so only
    // the rule on the number can refuse it. Both paths roll back, so the attempt leaves no
    // duplicate behind, which would stop the unique index from being built again later.
    auto duplicateRefused = [&] {
        try {
            rows::addInvoice(sql, 2, 5, QDate(2026, 3, 3), 500);
        } catch (const db::DbError &e) {
            m_m->main.RollbackWork();
            return e.isUniqueViolation();
        }
        m_m->main.RollbackWork();
        return false;
    };
    QVERIFY(duplicateRefused());
    // A database made before the rule: the upgrade adds it, and a second run changes nothing.
    m_m->main.CommitWork();
    // The commit above ends the running transaction first, since Firebird can refuse to drop an
    // index of a table that is still in use.
    m_m->main.IBDatabase1.executeImmediate(QStringLiteral("DROP INDEX UX_INVOICE_CIS_FAKT"));
    // Shows that the index alone enforces the rule; otherwise the check after the upgrade would
    // prove nothing.
    QVERIFY(!duplicateRefused());
    QString error;
    QVERIFY2(UpgradeSchema(m_m->main.IBDatabase1, &error), qPrintable(error));
    QVERIFY2(UpgradeSchema(m_m->main.IBDatabase1, &error), qPrintable(error));
    QVERIFY(duplicateRefused());
}

// Unlike in numberTakenByAnotherWorkstation(), the rival row cannot be seen yet, so looking for
// the number finds nothing. Only the unique index reveals the clash, and only once the other
// transaction has ended.
void TestInvoiceEditor::concurrentSaveOfOneNumber()
{
    // Another copy of the program is saving invoice 1 at the same moment: its
    // row is written but not yet committed when this copy saves the same number.
    db::LoginParams login;
    login.password = QStringLiteral("x");
    db::Attachment other;
    other.open(m_db->fileName(), login);
    db::Transaction otherTr(other);
    otherTr.start();
    db::execSql(otherTr, QStringLiteral("INSERT INTO INVOICE (ID, CIS_FAKT, STORNO, NAZEV, CENA_S_DPH) "
                                        "VALUES (90, 1, 0, 'Druhá kopie', 500)"));
    // Declared outside the lambda so that the thread object outlives it.
    std::thread commitLater;
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        // Still 1, because an uncommitted row of another transaction is not visible here.
        QCOMPARE(m_editor->editCisloFakt->text(), QStringLiteral("1"));
        m_editor->editNovyZakFirma->setText(QStringLiteral("Stavby a.s."));
        m_editor->editCena->setText(QStringLiteral("1210.00"));
        // The other copy commits while this save waits for its row.
        commitLater = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            otherTr.commit();
        });
        m_editor->btnSave->click();
        // Joined before the checks: a failed QCOMPARE returns at once, and destroying a thread
        // that is still joinable ends the whole program.
        commitLater.join();
        // This copy lost: told, the next number offered, the window and its values kept.
        QVERIFY(m_editor->isVisible());
        QCOMPARE(m_msgs->infos, QStringList{FormatText(tx("STR_FALSE_NUMBER"), {QStringLiteral("1")})});
        QCOMPARE(m_editor->editCisloFakt->text(), QStringLiteral("2"));
        QCOMPARE(m_editor->editNovyZakFirma->text(), QStringLiteral("Stavby a.s."));
        QCOMPARE(m_previews, 0);
        m_editor->btnSave->click();
        QCOMPARE(m_previews, 0); // not while the editor's loop runs
    });
    other.close();
    QCOMPARE(m_previews, 1);
    // Together with the single preview above: it opened after the editor's loop had ended, and for
    // an invoice that was really stored.
    QCOMPARE(m_nestedPreviews, 0);
    QCOMPARE(m_emptyPreviews, 0);
    // The report has to carry the number that was finally saved, not the 1 that was first
    // proposed.
    QCOMPARE(m_report->Data.number, tx_report("STR_CISLO_FAKT") + QStringLiteral(" 2"));
    // Ordered by number instead of using invoices(), because the other copy's row was given the ID
    // 90 and the order by ID would depend on the ID of the new one.
    const db::RowSet r = m_m->faktura->IBSQL1.select(QStringLiteral("SELECT CIS_FAKT, NAZEV FROM INVOICE ORDER BY CIS_FAKT"));
    QCOMPARE(r.rowCount(), 2);
    QCOMPARE(int(r.toInt(0, 0)), 1);
    QCOMPARE(r.toString(0, 1), QStringLiteral("Druhá kopie"));
    QCOMPARE(int(r.toInt(1, 0)), 2);
    QCOMPARE(r.toString(1, 1), QStringLiteral("Stavby a.s."));
}

// The save itself succeeds, so the program may not assume that the row is still there when it
// comes to print it. It has to look again, and report the number instead of showing an empty page.
void TestInvoiceEditor::invoiceGoneBeforeThePreview()
{
    // Another copy deletes the new invoice between its save and its preview.
    m_afterEditor = [&] {
        RunIsql(m_db->fileName(), QStringLiteral("DELETE FROM INVOICE; COMMIT;"));
    };
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        m_editor->editNovyZakFirma->setText(QStringLiteral("Stavby a.s."));
        m_editor->btnSave->click();
    });
    QCOMPARE(m_previews, 0);
    QCOMPARE(m_msgs->infos, QStringList{FormatText(tx("STR_NOT_WRITTEN"), {QStringLiteral("1")})});
    QCOMPARE(m_msgs->questions.size(), 0); // no "keep the invoice?" for one that is not there
}

// Valid numbers run from 1 to 2147483647, the largest signed 32-bit integer. The rows test both
// ends, the first value past each, and one far too long for 32 bits.
void TestInvoiceEditor::numberRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-5" << false;
    QTest::newRow("past the largest") << "2147483648" << false;
    QTest::newRow("far past the largest") << "99999999999999" << false;
    QTest::newRow("the largest") << "2147483647" << true;
    QTest::newRow("one") << "1" << true;
}

void TestInvoiceEditor::numberRange()
{
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        m_editor->editNovyZakFirma->setText(QStringLiteral("Stavby a.s."));
        m_editor->editCisloFakt->setText(typed);
        m_editor->btnSave->click();
        // A saved invoice closes the window, and a refused number leaves it open.
        QCOMPARE(m_editor->isVisible(), !saved);
        if (!saved)
            m_editor->reject();
    });
    const db::RowSet r = invoices();
    QCOMPARE(r.rowCount(), saved ? 1 : 0);
    if (saved) {
        QCOMPARE(r.toString(0, 1), typed);
        QVERIFY(m_msgs->infos.isEmpty());
    } else {
        // A number out of range gets its own message, different from the one for a number already
        // taken.
        QCOMPARE(m_msgs->infos, QStringList{FormatText(tx("STR_NUMBER_RANGE"), {typed})});
    }
}

// The proposal is normally the highest number plus one. With 2147483647 in use that sum no longer
// fits 32 bits and would wrap to a negative number, so the field has to stay empty.
void TestInvoiceEditor::numbersUsedUp()
{
    rows::addInvoice(m_m->faktura->IBSQL1, 1, 2147483647, QDate(2026, 3, 1), 100);
    m_m->main.CommitWork();
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        // No proposal past the top, and the reason beside the field.
        QCOMPARE(m_editor->editCisloFakt->text(), QString());
        QVERIFY(m_editor->lblNumberInfo->isVisibleTo(m_editor.get()));
        QCOMPARE(m_editor->lblNumberInfo->text(), tx("STR_NUMBERS_USED_UP"));
        m_editor->editNovyZakFirma->setText(QStringLiteral("Stavby a.s."));
        m_editor->editCisloFakt->setText(QStringLiteral("2147483647"));
        m_editor->btnSave->click();
        QVERIFY(m_editor->isVisible());
        QCOMPARE(m_msgs->infos, QStringList{FormatText(tx("STR_FALSE_NUMBER"), {QStringLiteral("2147483647")})});
        // After other refusals a new proposal appears here; with none left, the field is emptied.
        QCOMPARE(m_editor->editCisloFakt->text(), QString());
        // A free lower number is still taken.
        m_editor->editCisloFakt->setText(QStringLiteral("7"));
        m_editor->btnSave->click();
    });
    const db::RowSet r = invoices();
    QCOMPARE(r.rowCount(), 2);
    QCOMPARE(int(r.toInt(1, 1)), 7);
    // No stored number may have wrapped round to zero or below.
    for (int i = 0; i < r.rowCount(); ++i)
        QVERIFY(r.toInt(i, 1) > 0);
}

// The accounts are emptied after init() has built the editor, so an empty list also shows that
// they are read when the window opens.
void TestInvoiceEditor::transferWithoutAccount()
{
    m_m->faktura->IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET UCET1_CISLO='', UCET2_CISLO='', UCET3_CISLO=''"));
    m_m->main.CommitWork();
    open(QStringLiteral("INSERT_CLEAR"), [&] {
        QCOMPARE(m_editor->comboUcty->count(), 0);
        m_editor->editNovyZakFirma->setText(QStringLiteral("Stavby a.s."));
        m_editor->comboForma->setCurrentIndex(1);
        m_editor->comboFormaChange(1);
        m_editor->btnSave->click();
        QVERIFY(m_editor->isVisible());
        // A transfer needs an account to pay to, so the save is refused with this one message and
        // the window stays open for another choice.
        QCOMPARE(m_msgs->infos, QStringList{tx("STR_NO_ACCOUNT")});
        // Paid in cash instead, it is saved.
        m_editor->comboForma->setCurrentIndex(0);
        m_editor->comboFormaChange(0);
        m_editor->btnSave->click();
    });
    const db::RowSet r = invoices();
    QCOMPARE(r.rowCount(), 1);
    // 1 is cash, the form chosen after the refusal.
    QCOMPARE(int(r.toInt(0, 2)), 1);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestInvoiceEditor)
#include "tst_invoiceeditor.moc"
