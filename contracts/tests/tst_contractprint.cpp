// Printing a rental's contract: the print dialog's choices, the contract page
// filled from the shop and the rental (parties, period, goods, totals), and the
// contract and contract-text PDFs read back with pdftotext.
#include "base/language.h"
#include "base/settings.h"
#include "contracts/frm_tisksmlouvy.h"
#include "contracts/report_smlouva.h"
#include "contracts/report_smlouvatext.h"
#include "contracts/tests/contractrows.h"
#include "tests/testdb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

// Checks the printed contract on two levels: the sheet that Prepare() fills, compared field by
// field, and the finished PDF, turned back into text by the command line tools pdftotext and
// pdfinfo. init() gives each test row a new database with the same shop, two goods and rentals 10
// to 16, each rental standing for one case of who borrows and what is stored about them. The
// reports are real objects; only the modal dialogs are answered by script.
class TestContractPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogChoices_data();
    void dialogChoices();
    void printButtonFollowsTheChecks();
    void parties_data();
    void parties();
    void slotsWithoutGoodsPrintDashes();
    void rentalWithoutAGoodInSlotOne();
    void logo_data();
    void logo();
    void contractPdf();
    void printBothThroughThePreviews();
    void noRentalPrintsNothing();
    void longNamesWrapped();

private:
    // The text of a PDF file (pdftotext, layout kept); its page count in `pages`.
    static QString pdfText(const QString &file, int *pages = nullptr);
    // The text in drawing order with every space and line end taken out.
    static QString rawCharacters(const QString &file);
    void seedShopAndRentals();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Treport_smlouva> m_report;
    std::unique_ptr<Treport_smlouvaText> m_textReport;
    // Lives as long as the test object, not just one test, so files of earlier tests are still
    // there when a later one runs. File names are chosen with that in mind.
    QTemporaryDir m_out;
};

void TestContractPrint::init()
{
    Settings = TSettings();
    Settings.Db.Connected = true;
    // The names of the three price rates, which the legend on the page prints.
    Settings.CenSazba = {QStringLiteral("Hodina"), QStringLiteral("Den"), QStringLiteral("Víkend")};
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Must come before the reports are built, because the text report reads its page caption in
    // its constructor.
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    seedShopAndRentals();
    m_msgs = std::make_unique<ScriptedMessages>();
    m_report = std::make_unique<Treport_smlouva>();
    // Registers itself as the global text report, which works only because cleanup() destroyed the
    // one from the test before.
    m_textReport = std::make_unique<Treport_smlouvaText>();
}

void TestContractPrint::cleanup()
{
    // The reports go before the modules and the database, in the opposite order to init().
    m_textReport.reset();
    m_report.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
}

// The rentals have the IDs 10 to 16 and the printed numbers 42 to 48, so a page showing the ID
// instead of the number would be noticed. Several customers carry a second address that must not
// be printed; a wrong choice of address then shows up as a wrong street rather than an empty one.
void TestContractPrint::seedShopAndRentals()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    rows::setShop(sql, {{QStringLiteral("NAZEV"), QStringLiteral("Půjčovna Tulipán s.r.o.")},
                        {QStringLiteral("JMENO"), QStringLiteral("Karel Tulipán")},
                        {QStringLiteral("ULICE"), QStringLiteral("Dlouhá")},
                        {QStringLiteral("CISLO"), QStringLiteral("12")},
                        {QStringLiteral("MESTO"), QStringLiteral("Olomouc")},
                        {QStringLiteral("PSC"), QStringLiteral("779 00")},
                        {QStringLiteral("ICO"), QStringLiteral("27114321")},
                        {QStringLiteral("TEL1"), QStringLiteral("603 123 456")},
                        {QStringLiteral("TEL2"), QStringLiteral("585 111 222")},
                        {QStringLiteral("EMAIL"), QStringLiteral("info@tulipan.cz")}});
    // The types 2 and 3 are printed by name: the slot test expects "Stavební stroje" and "Zahradní
    // technika" for them.
    rows::addGood(sql, 1, QStringLiteral("Vibrační deska"), QStringLiteral("VD-01"), 2, 300, 900, 1500);
    rows::addGood(sql, 2, QStringLiteral("Křovinořez"), QStringLiteral("KR-07"), 3, 150, 450, 800);

    // Stored customers: a firm printing its second delivery address, a person
    // printing the first, a person whose TISK names no delivery address.
    rows::insert(sql, QStringLiteral("CUSTOMERS"),
                 {{QStringLiteral("ID"), 5}, {QStringLiteral("ID_TYP"), 3}, {QStringLiteral("JMENO"), QStringLiteral("Petra Svobodová")},
                  {QStringLiteral("FIRMA"), QStringLiteral("Svoboda stavby a.s.")}, {QStringLiteral("TISK"), 2},
                  {QStringLiteral("ICO"), QStringLiteral("45612378")}, {QStringLiteral("TEL1"), QStringLiteral("777 000 111")},
                  {QStringLiteral("TEL2"), QStringLiteral("541 222 333")}, {QStringLiteral("CISLO_OP"), QStringLiteral("OP123456")},
                  {QStringLiteral("FA_ULICE"), QStringLiteral("Fakturační")}, {QStringLiteral("FA_MESTO"), QStringLiteral("Praha")},
                  {QStringLiteral("DA1_ULICE"), QStringLiteral("První")}, {QStringLiteral("DA1_MESTO"), QStringLiteral("Zlín")},
                  {QStringLiteral("DA2_ULICE"), QStringLiteral("Nádražní")}, {QStringLiteral("DA2_CISLO"), QStringLiteral("8")},
                  {QStringLiteral("DA2_MESTO"), QStringLiteral("Brno")}, {QStringLiteral("DA2_PSC"), QStringLiteral("602 00")},
                  {QStringLiteral("DENVYDANI_OP"), QDateTime(QDate(2019, 4, 2), QTime())}});
    rows::insert(sql, QStringLiteral("CUSTOMERS"),
                 {{QStringLiteral("ID"), 6}, {QStringLiteral("ID_TYP"), 1}, {QStringLiteral("JMENO"), QStringLiteral("Jan Novák")},
                  {QStringLiteral("TISK"), 1}, {QStringLiteral("DA1_ULICE"), QStringLiteral("Lipová")},
                  {QStringLiteral("DA1_CISLO"), QStringLiteral("3")}, {QStringLiteral("DA1_MESTO"), QStringLiteral("Přerov")},
                  {QStringLiteral("FA_ULICE"), QStringLiteral("Jiná")}});
    rows::insert(sql, QStringLiteral("CUSTOMERS"),
                 {{QStringLiteral("ID"), 7}, {QStringLiteral("ID_TYP"), 1}, {QStringLiteral("JMENO"), QStringLiteral("Eva Malá")},
                  {QStringLiteral("TISK"), 0}, {QStringLiteral("FA_ULICE"), QStringLiteral("Školní")},
                  {QStringLiteral("FA_CISLO"), QStringLiteral("44")}, {QStringLiteral("FA_MESTO"), QStringLiteral("Kroměříž")},
                  {QStringLiteral("DA1_ULICE"), QStringLiteral("Nepoužitá")}});

    // Goods 1 and 2 fill the slots 1 and 2 with the RENT_GOOD rows 1001 and 1002; the other
    // thirteen slots hold 0.
    rows::addRental(sql, 10, 42, {1, 2}, {{QStringLiteral("ID_ZAK"), 5}, {QStringLiteral("ZAS_JMENO"), QStringLiteral("Ota Zástupce")}});
    rows::addRental(sql, 11, 43, {1}, {{QStringLiteral("ID_ZAK"), 6}});
    // This customer has both a billing and a delivery street, and the billing one is expected on
    // the page.
    rows::addRental(sql, 12, 44, {2}, {{QStringLiteral("ID_ZAK"), 7}});
    // Customers typed into the rental: without and with a firm.
    rows::addRental(sql, 13, 45, {2},
                    {{QStringLiteral("ZAK_JMENO"), QStringLiteral("Tomáš Ručně")}, {QStringLiteral("ZAK_TEL"), QStringLiteral("606 555 444")},
                     {QStringLiteral("ZAK_FULICE"), QStringLiteral("Polní")}, {QStringLiteral("ZAK_FCISLO"), QStringLiteral("9")},
                     {QStringLiteral("ZAK_FMESTO"), QStringLiteral("Hranice")}, {QStringLiteral("ZAK_FPSC"), QStringLiteral("753 01")},
                     {QStringLiteral("ZAK_CISLOOP"), QStringLiteral("OP999")}});
    rows::addRental(sql, 14, 46, {1},
                    {{QStringLiteral("ZAK_JMENO"), QStringLiteral("Lída Firemní")}, {QStringLiteral("ZAK_FIRMA"), QStringLiteral("Lída s.r.o.")},
                     {QStringLiteral("ZAK_FMESTO"), QStringLiteral("Opava")}});
    // A stored customer's ID whose row is gone: the rental's own copy prints.
    rows::addRental(sql, 15, 47, {1},
                    {{QStringLiteral("ID_ZAK"), 99}, {QStringLiteral("ZAK_JMENO"), QStringLiteral("Bývalý Zákazník")},
                     {QStringLiteral("ZAK_FMESTO"), QStringLiteral("Jeseník")}});
    // Slot 1 without goods.
    rows::addRental(sql, 16, 48, {}, {{QStringLiteral("ZAK_JMENO"), QStringLiteral("Nikdo")}});
    QVERIFY(m_m->main.CommitWork() || true);
}

// Both tools must be installed. If one cannot run, nothing is thrown: the text is empty or the
// page count is -1, and the comparisons in the calling test fail.
QString TestContractPrint::pdfText(const QString &file, int *pages)
{
    QProcess p;
    // The closing "-" sends the text to standard output; -layout keeps columns side by side, so a
    // label and its value stay on one line.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    if (pages) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        info.waitForFinished(30000);
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
        *pages = m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Used for names that may wrap. In the layout text the second line of a wrapped name is mixed with
// the neighbouring columns; in drawing order with the blanks removed, the pieces join up again and
// can be counted.
QString TestContractPrint::rawCharacters(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    QString t = QString::fromUtf8(p.readAllStandardOutput());
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

// ------------------------------------------------------------ the dialog

void TestContractPrint::dialogChoices_data()
{
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("defaultId");
    QTest::addColumn<bool>("textChoice");
    QTest::addColumn<QString>("proposed");

    // The new database holds one text, ID 1 "Všeobecné podmínky".
    QTest::newRow("one text: no choice") << 1 << 1 << false << QStringLiteral("Všeobecné podmínky");
    QTest::newRow("two texts: the default proposed") << 2 << 2 << true << QStringLiteral("Krátkodobý nájem");
    QTest::newRow("three texts, default the third") << 3 << 3 << true << QStringLiteral("Firemní klienti");
    // No text has the ID 9, as after deleting the default text; the first one is proposed instead
    // of nothing.
    QTest::newRow("default missing: the first") << 3 << 9 << true << QStringLiteral("Všeobecné podmínky");
}

void TestContractPrint::dialogChoices()
{
    QFETCH(int, texts);
    QFETCH(int, defaultId);
    QFETCH(bool, textChoice);
    QFETCH(QString, proposed);
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    // The added texts get the IDs 2 and 3, so the row's number of texts is also the highest ID.
    if (texts >= 2)
        rows::addText(sql, 2, QStringLiteral("Krátkodobý nájem"), QStringLiteral("Text B"));
    if (texts >= 3)
        rows::addText(sql, 3, QStringLiteral("Firemní klienti"), QStringLiteral("Text C"));
    m_m->main.CommitWork();
    // Set before the dialog is built, because the dialog selects the proposed text in its
    // constructor.
    Settings.DefaultTextContract = defaultId;

    Tfrm_tiskSmlouvy dialog;
    QCOMPARE(dialog.comboSmlouvy->count(), texts);
    // With a single text there is nothing to choose, so the check box, the list and its label are
    // all disabled.
    QCOMPARE(dialog.checkText->isEnabled(), textChoice);
    QCOMPARE(dialog.comboSmlouvy->isEnabled(), textChoice);
    QCOMPARE(dialog.lblSmlouvy->isEnabled(), textChoice);
    QCOMPARE(dialog.comboSmlouvy->currentText(), proposed);
    QVERIFY(!dialog.checkDetail->isChecked());
    QVERIFY(!dialog.checkText->isChecked());
    // Nothing is ticked yet, so there is nothing to print.
    QVERIFY(!dialog.btnPrint->isEnabled());
}

void TestContractPrint::printButtonFollowsTheChecks()
{
    // With only the supplied text the text check box would be disabled, so a second text is added.
    rows::addText(m_m->vypujcka->IBSQL1, 2, QStringLiteral("B"), QStringLiteral("Text B"));
    m_m->main.CommitWork();
    Tfrm_tiskSmlouvy dialog;
    dialog.checkDetail->setChecked(true);
    QVERIFY(dialog.btnPrint->isEnabled());
    // Ticked before the other box is cleared, so the button is tested with the text alone as well;
    // either box is enough to enable it.
    dialog.checkText->setChecked(true);
    dialog.checkDetail->setChecked(false);
    QVERIFY(dialog.btnPrint->isEnabled());
    dialog.checkText->setChecked(false);
    QVERIFY(!dialog.btnPrint->isEnabled());
}

// ------------------------------------------------------------ the page

void TestContractPrint::parties_data()
{
    QTest::addColumn<int>("rentId");
    QTest::addColumn<bool>("shopFirm");
    QTest::addColumn<QStringList>("borrower"); // name, second line, signature, street, city, psc, tel, mobil
    QTest::addColumn<QStringList>("shop");     // name, second line, signature

    const QStringList firmShop{QStringLiteral("Půjčovna Tulipán s.r.o."), QStringLiteral("Karel Tulipán"),
                               QStringLiteral("Půjčovna Tulipán s.r.o.")};
    // Without a company name the person moves to the first line and signs, and the second line
    // stays empty.
    const QStringList personShop{QStringLiteral("Karel Tulipán"), QString(), QStringLiteral("Karel Tulipán")};

    // A firm prints its own name first and as the signature, with the contact person below. TEL2
    // is printed as the telephone and TEL1 as the mobile number.
    QTest::newRow("firm, TISK 2: second delivery address")
        << 10 << true
        << QStringList{QStringLiteral("Svoboda stavby a.s."), QStringLiteral("Petra Svobodová"), QStringLiteral("Svoboda stavby a.s."),
                       QStringLiteral("Nádražní 8"), QStringLiteral("Brno"), QStringLiteral("602 00"),
                       QStringLiteral("541 222 333"), QStringLiteral("777 000 111")}
        << firmShop;
    // The billing street "Jiná" must not appear; missing columns such as the post code come out as
    // empty strings.
    QTest::newRow("person, TISK 1; shop without a firm")
        << 11 << false
        << QStringList{QStringLiteral("Jan Novák"), QString(), QStringLiteral("Jan Novák"), QStringLiteral("Lipová 3"),
                       QStringLiteral("Přerov"), QString(), QString(), QString()}
        << personShop;
    QTest::newRow("TISK 0: billing address")
        << 12 << true
        << QStringList{QStringLiteral("Eva Malá"), QString(), QStringLiteral("Eva Malá"), QStringLiteral("Školní 44"),
                       QStringLiteral("Kroměříž"), QString(), QString(), QString()}
        << firmShop;
    // The telephone typed into the rental fills the telephone field, and the mobile field stays
    // empty.
    QTest::newRow("typed in, no firm")
        << 13 << true
        << QStringList{QStringLiteral("Tomáš Ručně"), QString(), QStringLiteral("Tomáš Ručně"), QStringLiteral("Polní 9"),
                       QStringLiteral("Hranice"), QStringLiteral("753 01"), QStringLiteral("606 555 444"), QString()}
        << firmShop;
    QTest::newRow("typed in with a firm")
        << 14 << true
        << QStringList{QStringLiteral("Lída s.r.o."), QStringLiteral("Lída Firemní"), QStringLiteral("Lída s.r.o."), QString(),
                       QStringLiteral("Opava"), QString(), QString(), QString()}
        << firmShop;
    // Customer 99 has no row, so the name and city kept in the rental itself are used instead of
    // an empty party.
    QTest::newRow("stored customer gone: the rental's copy")
        << 15 << true
        << QStringList{QStringLiteral("Bývalý Zákazník"), QString(), QStringLiteral("Bývalý Zákazník"), QString(),
                       QStringLiteral("Jeseník"), QString(), QString(), QString()}
        << firmShop;
}

void TestContractPrint::parties()
{
    QFETCH(int, rentId);
    QFETCH(bool, shopFirm);
    QFETCH(QStringList, borrower);
    QFETCH(QStringList, shop);
    if (!shopFirm) {
        // Changed before Prepare(), which reads the shop's row on each call.
        rows::setShop(m_m->vypujcka->IBSQL1, {{QStringLiteral("NAZEV"), QString()}});
        m_m->main.CommitWork();
    }
    m_report->Prepare(rentId);
    const ContractSheet &s = m_report->sheet();
    QVERIFY(s.rentFound);
    const ContractParty &b = s.borrower;
    // The outer parentheses keep the commas of the list from being taken as separate macro
    // arguments. Comparing whole lists checks all eight fields at once.
    QCOMPARE((QStringList{b.name, b.nameSecond, b.signature, b.street, b.city, b.psc, b.tel, b.mobil}), borrower);
    QCOMPARE((QStringList{s.shop.name, s.shop.nameSecond, s.shop.signature}), shop);
    // Street and house number are stored in two columns and joined with a blank on the page.
    QCOMPARE(s.shop.street, QStringLiteral("Dlouhá 12"));
}

void TestContractPrint::slotsWithoutGoodsPrintDashes()
{
    // Differs from the currency "Kč" seen in the PDF test, so it shows that the unit comes from
    // Settings.
    Settings.Currency = QStringLiteral("EUR");
    m_report->Prepare(10);
    const ContractSheet &s = m_report->sheet();
    const ContractSlot &first = s.goods[0];
    QCOMPARE((QStringList{first.nazev, first.typ, first.kod, first.cena1, first.cena2, first.cena3}),
             (QStringList{QStringLiteral("Vibrační deska"), QStringLiteral("Stavební stroje"), QStringLiteral("VD-01"),
                          QStringLiteral("300 EUR"), QStringLiteral("900 EUR"), QStringLiteral("1500 EUR")}));
    QCOMPARE(s.goods[1].nazev, QStringLiteral("Křovinořez"));
    QCOMPARE(s.goods[1].typ, QStringLiteral("Zahradní technika"));
    const QStringList dashes(6, QStringLiteral("-"));
    // Rental 10 has two goods, so the slots from index 2 on must print a dash in each of their six
    // fields rather than stay blank or show a zero price.
    for (int i = 2; i < ContractSlots; ++i) {
        const ContractSlot &slot = s.goods[size_t(i)];
        QCOMPARE((QStringList{slot.nazev, slot.typ, slot.kod, slot.cena1, slot.cena2, slot.cena3}), dashes);
    }
    // The stored 1234.5 gets two decimals, a comma and a no-break space between the thousands. The
    // deposit and the rate prices are whole numbers and print without a separator.
    QCOMPARE(s.cenaCelk, QStringLiteral("1\u00A0234,50 EUR"));
    QCOMPARE(s.zaloha, QStringLiteral("2000 EUR"));
    QCOMPARE(s.sleva, QStringLiteral("5 %"));
    // The legend counts from 1 in print and from 0 in the list, so index 1 is rate 2.
    QCOMPARE(s.legend[1], QStringLiteral("Cen. saz.2: Den"));
    // One stored date with time fills two fields on the page: 1 June 2024 09:15 becomes
    // "01.06.2024" and "09:15".
    QCOMPARE((QStringList{s.datumOd, s.casOd, s.datumDo, s.casDo}),
             (QStringList{QStringLiteral("01.06.2024"), QStringLiteral("09:15"), QStringLiteral("03.06.2024"), QStringLiteral("17:45")}));
}

// Rental 16 has a row and a borrower's name, but nothing in slot 1. It is then treated as not
// found: the borrower stays empty although "Nikdo" is stored, while the shop's part is still
// filled.
void TestContractPrint::rentalWithoutAGoodInSlotOne()
{
    m_report->Prepare(16);
    const ContractSheet &s = m_report->sheet();
    QVERIFY(!s.rentFound);
    QVERIFY(s.borrower.name.isEmpty());
    QCOMPARE(s.shop.name, QStringLiteral("Půjčovna Tulipán s.r.o."));
    QCOMPARE(s.goods[0].nazev, QStringLiteral("-"));
}

// The logo prints only if its file can be read and its use is switched on; each of the other rows
// takes away one of the two.
void TestContractPrint::logo_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("use");
    QTest::addColumn<bool>("printed");

    QTest::newRow("file and use") << true << true << true;
    QTest::newRow("not used") << true << false << false;
    QTest::newRow("file missing") << false << true << false;
}

void TestContractPrint::logo()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, use);
    QFETCH(bool, printed);
    // The file is named after the row, for example "file_and_use.png". The folder is shared by all
    // rows, so with one fixed name the row without a file would find the picture of an earlier
    // row.
    const QString file = m_out.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + QStringLiteral(".png"));
    if (fileExists) {
        QImage picture(260, 160, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // The block ends the painter, so the drawing is complete when the image is saved.
            QPainter p(&picture);
            p.setBrush(QColor(200, 40, 90));
            p.drawEllipse(QRect(10, 10, 140, 140));
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 26, QFont::Bold));
            p.drawText(QRect(140, 50, 120, 60), Qt::AlignCenter, QStringLiteral("Tulip"));
        }
        QVERIFY(picture.save(file));
    }
    // The third value is the switch that is tested; the two around it, fitting and centring, stay
    // on.
    Settings.Logo = {file, true, use, true};
    m_report->Prepare(10);
    QCOMPARE(!m_report->logo().isNull(), printed);
    // The page prints either way.
    QVERIFY(m_report->SaveAsPdf(m_out.filePath(QStringLiteral("logo.pdf"))));
    QVERIFY(pdfText(m_out.filePath(QStringLiteral("logo.pdf"))).contains(QStringLiteral("Svoboda stavby a.s.")));

    // The page for the documentation, when asked for.
    const QString shots = qEnvironmentVariable("KOLVEX_SCREENSHOTS");
    // Only the row with a printed logo supplies the sample page. QFile::copy does not replace an
    // existing file.
    if (!shots.isEmpty() && printed)
        QFile::copy(m_out.filePath(QStringLiteral("logo.pdf")), shots + QStringLiteral("/contract.pdf"));
}

void TestContractPrint::contractPdf()
{
    // The shop is no VAT payer here, which must remove the words "s DPH" from the price line.
    Settings.PlatceDPH = false;
    m_report->Prepare(10);
    const QString file = m_out.filePath(QStringLiteral("smlouva.pdf"));
    QVERIFY(m_report->SaveAsPdf(file));
    int pages = 0;
    const QString text = pdfText(file, &pages);
    // The contract must fit on one page even with all fifteen slots printed.
    QCOMPARE(pages, 1);
    const QStringList expected{
        QStringLiteral("SMLOUVA O ZAPŮJČENÍ VOZIDLA A PŘEDÁVACÍ PROTOKOL"),
        QStringLiteral("Číslo dokladu :"), QStringLiteral("42"),
        QStringLiteral("Půjčovna Tulipán s.r.o."), QStringLiteral("Karel Tulipán"), QStringLiteral("Dlouhá 12"),
        QStringLiteral("27114321"), QStringLiteral("info@tulipan.cz"),
        QStringLiteral("Svoboda stavby a.s."), QStringLiteral("Petra Svobodová"), QStringLiteral("Nádražní 8"),
        QStringLiteral("OP123456"), QStringLiteral("02.04.2019"), QStringLiteral("Ota Zástupce"),
        QStringLiteral("01.06.2024"), QStringLiteral("09:15"), QStringLiteral("03.06.2024"), QStringLiteral("17:45"),
        QStringLiteral("Zboží č. 1:"), QStringLiteral("Zboží č. 15:"), QStringLiteral("Vibrační deska"),
        QStringLiteral("Křovinořez"), QStringLiteral("VD-01"), QStringLiteral("1500 Kč"),
        // Not a VAT payer: the price without "s DPH".
        QStringLiteral("Celková cena vypůjčky: 1 234,50 Kč"), QStringLiteral("Vybraná záloha: 2000 Kč"),
        QStringLiteral("Poskytnutá sleva: 5 %"), QStringLiteral("Cen. saz.3: Víkend"),
        QStringLiteral("Stav zboží při vrácení:"), QStringLiteral("Stránka 1")};
    // On a failure the message holds the missing string and the whole text read from the PDF, so
    // the cause can be seen without opening the file.
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(QStringLiteral("missing: ") + e + QStringLiteral("\n") + text));
    QVERIFY(!text.contains(QStringLiteral("s DPH")));
    // Both signature blocks of each party carry its name: shop twice, borrower twice.
    const QString chars = rawCharacters(file);
    // Three in total: once in the party block and once under each of the two signatures.
    QCOMPARE(int(chars.count(QStringLiteral("PůjčovnaTulipáns.r.o."))), 3);
    QCOMPARE(int(chars.count(QStringLiteral("Svobodastavbya.s."))), 3);
}

// Goes through the whole path of a print: the dialog opens one preview for the contract and one
// for the text, and in each preview the PDF action opens a file dialog. All of these dialogs are
// answered by the one callback below.
void TestContractPrint::printBothThroughThePreviews()
{
    rows::addText(m_m->vypujcka->IBSQL1, 2, QStringLiteral("Krátkodobý nájem"),
                  QStringLiteral("Nájemce vrátí zboží čisté.\nZáloha propadá při poškození."));
    m_m->main.CommitWork();
    // Makes the added text the proposed one, as the test does not touch the list itself.
    Settings.DefaultTextContract = 2;

    Tfrm_tiskSmlouvy dialog;
    dialog.RentId = 10;
    // The rental's data are found by RentId; RentNumber is what the heading of the text shows.
    dialog.RentNumber = 42;
    dialog.checkDetail->setChecked(true);
    dialog.checkText->setChecked(true);

    QStringList previews;
    QStringList pdfs;
    // Called again while it is still running: triggering the PDF action inside a preview opens the
    // file dialog, which comes back here. The file branch therefore stands on its own and notes
    // its file before it returns.
    m_msgs->onModal = [&](QDialog *d) {
        if (auto *fd = qobject_cast<QFileDialog *>(d)) {
            // Numbered by the files saved so far, so the contract goes to preview0.pdf and the
            // text to preview1.pdf.
            const QString file = m_out.filePath(QStringLiteral("preview%1.pdf").arg(pdfs.size()));
            fd->setDirectory(m_out.path());
            if (auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(file).fileName());
            pdfs << file;
            return int(QDialog::Accepted);
        }
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(d)) {
            previews << preview->objectName();
            const QString shots = qEnvironmentVariable("KOLVEX_SCREENSHOTS");
            // Only the first preview, the contract, is pictured.
            if (!shots.isEmpty() && previews.size() == 1) {
                preview->resize(900, 700);
                QCoreApplication::processEvents();
                preview->grab().save(shots + QStringLiteral("/contract-preview.png"));
            }
            auto *pdf = preview->findChild<QAction *>(QStringLiteral("actionPdf"));
            // If the action is missing, the preview is closed and no file is noted, so the count
            // of two below fails.
            if (!pdf)
                return int(QDialog::Rejected);
            pdf->trigger();
        }
        // Closes the preview without printing. The print dialog does not take that for a cancel
        // and still ends as accepted.
        return int(QDialog::Rejected);
    };
    dialog.btnPrint->click();
    // The contract comes first and the text second, whatever order the boxes were ticked in.
    QCOMPARE(previews, (QStringList{QStringLiteral("previewSmlouva"), QStringLiteral("previewSmlouvaText")}));
    QCOMPARE(pdfs.size(), 2);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QString contract = pdfText(pdfs[0]);
    QVERIFY(contract.contains(QStringLiteral("Svoboda stavby a.s.")));
    int pages = 0;
    const QString text = pdfText(pdfs[1], &pages);
    QCOMPARE(pages, 1);
    QVERIFY2(text.contains(QStringLiteral("Text smlouvy č. 42")), qPrintable(text));
    // The two lines of the text are looked for separately, because the line break between them may
    // be read back in another form.
    QVERIFY(text.contains(QStringLiteral("Nájemce vrátí zboží čisté.")));
    QVERIFY(text.contains(QStringLiteral("Záloha propadá při poškození.")));
    QVERIFY(text.contains(QStringLiteral("Stránka 1")));

    const QString shots = qEnvironmentVariable("KOLVEX_SCREENSHOTS");
    if (!shots.isEmpty())
        QFile::copy(pdfs[1], shots + QStringLiteral("/contract-text.pdf"));
}

// Without a rental the button opens no window at all, neither a preview nor a message, and the
// dialog still closes as accepted.
void TestContractPrint::noRentalPrintsNothing()
{
    Tfrm_tiskSmlouvy dialog;
    dialog.RentId = 0;
    dialog.checkDetail->setChecked(true);
    int shown = 0;
    // Counts any modal dialog, whatever its kind.
    m_msgs->onModal = [&](QDialog *) {
        ++shown;
        return int(QDialog::Rejected);
    };
    dialog.btnPrint->click();
    QCOMPARE(shown, 0);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestContractPrint::longNamesWrapped()
{
    // The longest names the windows take: 64 characters, one without a space.
    const QString shop = QStringLiteral("Půjčovna stavebních strojů a zahradní techniky Horní Dolní spol.");
    // Has no blank at which a line could break, so the page has to break it between letters.
    const QString firm = QStringLiteral("Nejdelšíjménoodběratelebezjedinémezerykterésezalomívprostředslov");
    // Guards the test data: a shorter name after an edit would no longer test the limit of 64.
    QCOMPARE(shop.size(), 64);
    QCOMPARE(firm.size(), 64);
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    sql.exec(QStringLiteral("UPDATE KOLVEX SET NAZEV=?"), {shop});
    // Customer 5 is the borrower of rental 10, which is printed below.
    sql.exec(QStringLiteral("UPDATE CUSTOMERS SET FIRMA=? WHERE ID=5"), {firm});
    m_m->main.CommitWork();
    m_report->Prepare(10);
    const QString file = m_out.filePath(QStringLiteral("long-names.pdf"));
    QVERIFY(m_report->SaveAsPdf(file));
    int pages = 0;
    const QString text = pdfText(file, &pages);
    // The wrapped names need more lines, but must not push the contract onto a second page.
    QCOMPARE(pages, 1);
    QVERIFY(!text.contains(QChar(0x2026))); // nothing cut with "…"
    // Every character, in the party block and under both signatures of each party.
    QString compact = shop;
    // rawCharacters() has removed the blanks, so they are taken out of the expected name too; the
    // firm's name has none.
    compact.remove(u' ');
    const QString chars = rawCharacters(file);
    QCOMPARE(int(chars.count(compact)), 3);
    QCOMPARE(int(chars.count(firm)), 3);
    // Every word within the page, the party blocks' names within their column.
    QProcess p;
    // This output lists each word with the edges of its box, measured in points from the top left
    // corner of the page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Turns a position on the page, in pixels of 1/96 inch, into PDF points: 10 mm of margin is
    // 28.35 points and a pixel is 0.75. The right edge 718 becomes 28.35 + 538.5 = 566.85 points;
    // an A4 page is about 595 wide.
    auto pt = [](double px) { return 10 / 25.4 * 72 + px * 0.75; };
    // The groups are left, top, right and bottom edge and the word itself.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    int inBlocks = 0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble(), x1 = m.captured(3).toDouble();
        const QString w = m.captured(5);
        // The half point allows for rounding in the listed edges.
        QVERIFY2(x1 <= pt(718) + 0.5, qPrintable(w));
        // A wrapped name arrives in pieces. Whole words of the shop's name count from four
        // letters, which leaves out "a", and pieces of the firm's name from six, since a shorter
        // one could match some other word by chance.
        const bool name = (shop.split(u' ').contains(w) && w.size() > 3) || (w.size() >= 6 && firm.contains(w));
        // Only the upper part of the page is checked for the column; under the signatures the same
        // names stand at other positions.
        if (name && y0 < pt(300)) {
            ++inBlocks;
            // Between the label column and the IČO column.
            QVERIFY2(x0 >= pt(105) - 0.5 && x1 <= pt(249) + 0.5,
                     qPrintable(QStringLiteral("%1 at %2…%3").arg(w).arg(x0).arg(x1)));
        }
    }
    // Eight words of the shop's name pass the filter. Without this count the loop would also
    // succeed if it recognised no name at all.
    QVERIFY(inBlocks >= 8);
    const QString shots = qEnvironmentVariable("KOLVEX_SCREENSHOTS");
    if (!shots.isEmpty())
        QFile::copy(file, shots + QStringLiteral("/contract-long-names.pdf"));
}

// Each data row runs with its own init() and cleanup(), so the rows of one test do not share a
// database.
QTEST_MAIN(TestContractPrint)
#include "tst_contractprint.moc"
