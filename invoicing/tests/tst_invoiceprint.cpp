// The invoice and the invoice overview as PDF files, read back with pdftotext:
// the number, both parties, the dates, the VAT table or the non-payer note, the
// bank line of a transfer and the amounts; the overview's rows, recipient line,
// totals and pages; the preview's "PDF" action.
//
// With KOLVEX_SCREENSHOT_DIR set, the PDFs and a picture of the invoice book are
// written there as well (docs/screenshots is made from them).
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "customers/customerlogic.h"
#include "invoicing/frm_knihafakt.h"
#include "invoicing/frm_vystavfakt.h"
#include "invoicing/install.h"
#include "invoicing/report_faktura.h"
#include "invoicing/report_prehledfakt.h"
#include "invoicing/tests/invoicerows.h"
#include "tests/testdb.h"

#include <QAction>
#include <QCheckBox>
#include <QRegularExpression>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns what pdftotext writes to standard output (the last "-"). With -layout the cells of a row
// stay side by side on one line, so a label and its amount can be matched together. A program that
// does not start or needs more than 30 seconds gives an empty string, which then fails the
// callers' checks for expected text.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    // The thousands of a Czech amount are grouped by a no-break space.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0x00A0), u' ');
}

// The text in the order it is drawn, every space and line end taken out: a
// name wrapped over lines is found whole when every character was printed.
QString pdfCharacters(const QString &file)
{
    QProcess p;
    // -raw follows the order of drawing instead of the page's columns, so the second line of a
    // wrapped cell comes after its first and not after the neighbouring cell.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    QString t = QString::fromUtf8(p.readAllStandardOutput());
    // This takes out the form feeds between pages too, so pages cannot be counted from this
    // result; pdfText is used for that.
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

// Brings an expected name into the form of pdfCharacters' result, so the two compare equal
// wherever the lines broke: "v.o.s. CZ" becomes "v.o.s.CZ".
QString withoutSpaces(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// The words of a PDF page with their boxes in points.
struct Word {
    QString text;
    // Measured from the top left corner of the page: a greater yMin lies lower.
    double xMin, yMin, xMax, yMax;
};
// Takes the words from the HTML that pdftotext -bbox writes. If the program does not finish, the
// list is empty and a loop over it checks nothing, which is why longNames counts the words it
// recognised.
QList<Word> pdfWords(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Groups 1 to 4 are the box and group 5 is the text. A "less than" sign inside a word arrives
    // escaped, so the text group ends at the closing tag.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text is the fifth capture but the first field of Word. Of the escaped characters,
        // the ampersand alone is turned back.
        words << Word{m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")), m.captured(1).toDouble(),
                      m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
    }
    return words;
}

// A position of the printouts (pixels of 96 dpi inside 10 mm margins) in points.
double pt(double px)
{
    // The margin is 10 mm = 28.35 points and a pixel is 72/96 = 0.75 point, so pt(362) = 28.35 +
    // 271.5 = 299.85.
    return 10 / 25.4 * 72 + px * 0.75;
}

// pdftotext ends each page with a form feed, so their number is the number of pages. The empty
// text of a failed run gives 0.
int pdfPages(const QString &text)
{
    return int(text.count(QChar(u'\f')));
}

// Empty when the variable is not set; the tests then skip their copies and pictures.
QString screenshotDir()
{
    return qEnvironmentVariable("KOLVEX_SCREENSHOT_DIR");
}

} // namespace

// Each test works on the database, modules and scripted dialogs that init creates anew. m_dir
// lives as long as the object, so a PDF saved under a name used before takes the earlier one's
// place.
class TestInvoicePrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void invoice_data();
    void invoice();
    void overview();
    void previewOffersPdf();
    void longNames();
    void titleForNonPayer_data();
    void titleForNonPayer();
    void totalsWithHellersAndCancelled();

private:
    std::unique_ptr<TestDatabase> m_db;
    // Connected to the file that m_db holds, so it has to go before m_db does.
    std::unique_ptr<TestModules> m_m;
    // Lets a test answer modal dialogs through onModal and records the questions asked.
    std::unique_ptr<ScriptedMessages> m_msgs;
    QTemporaryDir m_dir;
};

// Qt Test runs this before each test function and before each data row, so a test may change the
// settings, the language and the invoices without putting them back for the next one.
void TestInvoicePrint::init()
{
    // Settings is global. Starting from a new TSettings drops what the previous test left in it,
    // such as PlatceDPH.
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    Settings.DPH = 21;
    // A machine whose own locale is not the program's language: the printouts
    // still read the Czech way.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    LoadLangStr(CurrentLanguage());
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    // An UPDATE, not an INSERT: it relies on a new TestDatabase already holding the shop's row.
    sql.exec(QStringLiteral("UPDATE KOLVEX SET NAZEV=?, JMENO=?, ULICE=?, CISLO=?, MESTO=?, PSC=?, ICO=?, DIC=?, TEL1=?, "
                            "EMAIL=?, WEB=?, TEXT=?"),
             {QStringLiteral("Půjčovna Kolo s.r.o."), QStringLiteral("Tomáš Veselý"), QStringLiteral("Nádražní"),
              QStringLiteral("12"), QStringLiteral("Brno"), QStringLiteral("602 00"), QStringLiteral("27182818"),
              QStringLiteral("CZ27182818"), QStringLiteral("777 123 456"), QStringLiteral("info@kolo.example.cz"),
              QStringLiteral("www.kolo.example.cz"),
              QStringLiteral("Společnost je zapsána v obchodním rejstříku vedeném Krajským soudem v Brně, oddíl C, vložka 1234.")});
    // Invoice 1 is a transfer with all its data filled in: 10 000 without VAT and 21 % of it, 2
    // 100, make 12 100. The dates of issue, taxable supply and payment all differ, so each has to
    // be printed to be found.
    rows::addInvoice(sql, 1, 2026042, QDate(2026, 3, 9), 12100, QStringLiteral("Stavby Hora a.s."), QStringLiteral("Ing. Jana Horová"),
                     {{"CENA_BEZ_DPH", 10000.0}, {"ICO", "45678912"}, {"DIC", "CZ45678912"}, {"ULICE", "Polní"},
                      {"CISLO", "7"}, {"MESTO", "Tišnov"}, {"PSC", "666 01"}, {"DAT_UZP", QDateTime(QDate(2026, 3, 8), QTime())},
                      {"DAT_SPLAT", QDateTime(QDate(2026, 4, 8), QTime())}, {"FORMA", 2}, {"UCET", "123456789/0100"},
                      {"TEXT", "Fakturujeme Vám pronájem lešení od 01.03.2026 do 08.03.2026."}});
    // Invoice 2 is paid in cash by a person without a firm: 1020.25 * 1.21 = 1234.50 after
    // rounding. Its account is filled in to show that a cash invoice leaves it out.
    rows::addInvoice(sql, 2, 2026043, QDate(2026, 3, 10), 1234.5, QString(), QStringLiteral("Petr Dlouhý"),
                     {{"CENA_BEZ_DPH", 1020.25}, {"FORMA", 1}, {"UCET", "should-not-print"}});
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
    QVERIFY(m_dir.isValid());
}

// Takes things down in the reverse order of init, so the modules let go of the database before it
// is removed. The clock and the default locale belong to the whole process and are reset as well.
void TestInvoicePrint::cleanup()
{
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
    QLocale::setDefault(QLocale::system());
}

// Each row lists texts that must be printed and texts that must not. The last column is the base
// name of the PDF, so the two rows write different files.
void TestInvoicePrint::invoice_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("payer");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("VAT payer, transfer")
        << 1 << true
        << QStringList{"FAKTURA A DAŇOVÝ DOKLAD", "Faktura č. 2026042", "Půjčovna Kolo s.r.o.", "Tomáš Veselý",
                       "Nádražní 12", "27182818", "Stavby Hora a.s.", "Ing. Jana Horová", "Polní 7", "Tišnov", "666 01",
                       "45678912", "CZ45678912", "09.03.2026", "08.03.2026", "08.04.2026", "Převodem",
                       "Bankovní spojení :", "123456789/0100", "Základ", "21 %", "10 000,00", "2 100,00", "12 100,00",
                       "Celkem k úhradě :", "Kč", "pronájem lešení", "obchodním rejstříku", "přijal a souhlasil"}
        << QStringList{"Nejsme plátci DPH"} << "invoice-payer";
    // The price without VAT is stored with this invoice too, but a non-payer's paper may show the
    // full 1 234,50 and not the 1 020,25.
    QTest::newRow("not a VAT payer, cash, no firm")
        << 2 << false
        << QStringList{"Faktura č. 2026043", "Petr Dlouhý", "10.03.2026", "Nejsme plátci DPH", "1 234,50", "Hotově"}
        << QStringList{"Základ", "21 %", "1 020,25", "Bankovní spojení", "should-not-print"} << "invoice-nonpayer";
}

// Saves a stored invoice as PDF without showing a window and searches its text. The amounts in the
// lists have a plain space between the thousands because pdfText has replaced the no-break one.
void TestInvoicePrint::invoice()
{
    QFETCH(int, id);
    QFETCH(bool, payer);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, screenshot);
    // Whether the shop pays VAT is a global setting, not something passed to the report, so it has
    // to be set before SavePdf.
    Settings.PlatceDPH = payer;
    Treport_faktura report;
    report.PrintMode = QStringLiteral("kniha");
    report.InvoiceId = id;
    const QString file = m_dir.filePath(screenshot + QStringLiteral(".pdf"));
    QVERIFY(report.SavePdf(file));
    const QString text = pdfText(file);
    for (const QString &s : present)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    for (const QString &s : absent)
        QVERIFY2(!text.contains(s), qPrintable(s));
    QCOMPARE(pdfPages(text), 1);
    if (!screenshotDir().isEmpty())
        QFile::copy(file, QDir(screenshotDir()).filePath(screenshot + QStringLiteral(".pdf")));
}

// Goes the way of a user: sets the period in the book, picks the recipient and presses the print
// button, then saves what the book handed to the overview.
void TestInvoicePrint::overview()
{
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    // The prices 1000 to 1059 add up to 61 770; with the 12 100 of invoice 1 that is the 73 870
    // expected below. i % 28 keeps the dates in February 2026, inside the period chosen in the
    // book.
    for (int i = 0; i < 60; ++i)
        rows::addInvoice(sql, 10 + i, 2026100 + i, QDate(2026, 2, 1).addDays(i % 28), 1000 + i, QStringLiteral("Stavby Hora a.s."),
                         QStringLiteral("Ing. Jana Horová"), {{"CENA_BEZ_DPH", (1000 + i) / 1.21}});
    m_m->main.CommitWork();
    Tfrm_knihaFakt book;
    Tfrm_vystavFakt editor;
    Treport_faktura report;
    Treport_prehledFakt overview;
    // Ties the book to the overview, so it has to come before the click that fills overview.Rows.
    ConnectInvoicing(&book, &editor, &report, &overview);
    m_m->openAll();
    book.resize(1100, 640);
    book.show();
    book.dateOd->setDate(QDate(2026, 1, 1));
    book.dateDo->setDate(QDate(2026, 3, 31));
    // An entry is the firm and the person joined by a comma. Asking for more than 0 refuses both
    // the -1 of a missing entry and the first entry of the list.
    const int at = book.comboOdberatel->findText(QStringLiteral("Stavby Hora a.s.,Ing. Jana Horová"));
    QVERIFY(at > 0);
    book.comboOdberatel->setCurrentIndex(at);
    // The 60 invoices added here and invoice 1; invoice 2 has another recipient.
    QCOMPARE(book.labPocetZobraz->text(), QStringLiteral("61"));
    // What "Tisk přehledu" hands to the overview, printed to a file.
    m_msgs->onModal = [](QDialog *) { return int(QDialog::Accepted); };
    book.btnTiskPrehled->click();
    QCOMPARE(overview.Rows.size(), 61);
    const QString file = m_dir.filePath(QStringLiteral("invoice-overview.pdf"));
    QVERIFY(overview.SavePdf(file));
    const QString text = pdfText(file);
    // 2026042 and 2026159 (2026100 + 59) are the lowest and the highest number, so both ends of
    // the list have to be on paper. The label's no-break space is replaced because pdfText did the
    // same to the text.
    for (const QString &s : {QStringLiteral("PŘEHLED FAKTUR PRO VYBRANÉ OBDOBÍ"), QStringLiteral("01.01.2026"),
                             QStringLiteral("31.03.2026"), QStringLiteral("Odběratel: Stavby Hora a.s.,Ing. Jana Horová"),
                             QStringLiteral("2026042"), QStringLiteral("2026159"), QStringLiteral("Cena s DPH"),
                             QStringLiteral("Cena bez DPH"), QStringLiteral("12 100,00"), QStringLiteral("Celkem"),
                             book.labCenaSDphZobraz->text().replace(QChar(0x00A0), u' '), QStringLiteral("Strana 1"), QStringLiteral("Strana 2")})
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing")));
    QCOMPARE(pdfPages(text), 2);
    QCOMPARE(book.labCenaSDphZobraz->text(), QStringLiteral("73\u00A0870,00"));
    if (!screenshotDir().isEmpty()) {
        QFile::copy(file, QDir(screenshotDir()).filePath(QStringLiteral("invoice-overview.pdf")));
        book.comboOdberatel->setCurrentIndex(0);
        book.grab().save(QDir(screenshotDir()).filePath(QStringLiteral("invoice-book.png")));
        book.pageInvoices->setCurrentIndex(1);
        book.grab().save(QDir(screenshotDir()).filePath(QStringLiteral("invoice-book-months.png")));
    }
    // A non-payer's overview leaves the price-without-VAT column out.
    Settings.PlatceDPH = false;
    // The overview still holds the 61 rows from the click. Only the setting has changed, so the
    // columns are chosen while saving and not when the rows are handed over.
    QVERIFY(overview.SavePdf(file));
    const QString nonPayer = pdfText(file);
    QVERIFY(nonPayer.contains(QStringLiteral("Cena")));
    QVERIFY(!nonPayer.contains(QStringLiteral("Cena bez DPH")));
    // The price without VAT of invoice 1, which stood in the column now left out.
    QVERIFY(!nonPayer.contains(QStringLiteral("10 000,00")));
}

// The preview dialog exists only while Preview() runs, so its action names are collected inside
// onModal and checked after the call has returned.
void TestInvoicePrint::previewOffersPdf()
{
    Treport_faktura report;
    report.PrintMode = QStringLiteral("kniha");
    report.InvoiceId = 1;
    bool broughtToFront = false;
    report.bringBookToFront = [&] { broughtToFront = true; };
    QStringList actions;
    m_msgs->onModal = [&](QDialog *d) {
        if (qobject_cast<QPrintPreviewDialog *>(d))
            for (QAction *a : d->findChildren<QAction *>())
                actions << a->objectName();
        return int(QDialog::Accepted);
    };
    report.Preview();
    QVERIFY(actions.contains(QStringLiteral("actPdf")));
    QVERIFY(broughtToFront);
    QVERIFY(m_msgs->questions.isEmpty()); // no keep question outside "create"
}

namespace {
// 64 characters each: the most the company window and the invoice columns hold.
const QString kShop = QStringLiteral("Půjčovna stavebních strojů a zahradní techniky Horní Dolní spol.");
const QString kShopPerson = QStringLiteral("Ing. Marie Nováková-Dvořáková, zástupkyně vedoucího provozovny 1");
const QString kFirm = QStringLiteral("Stavební společnost Novák, Dvořák, Procházka a synové, v.o.s. CZ");
// There is no space in it, so it can be wrapped only by breaking inside the word.
const QString kPerson = QStringLiteral("Nejdelšíjménoodběratelebezjedinémezerykterésezalomívprostředslov");
} // namespace

// Checks two things about the longest names, on the invoice and in the overview: pdfCharacters
// shows that no character is lost, pdfWords that the pieces stay within their boxes.
void TestInvoicePrint::longNames()
{
    // Shorter names would not reach the limit this test is about, so an edit that changes their
    // length stops here.
    for (const QString &n : {kShop, kShopPerson, kFirm, kPerson})
        QCOMPARE(n.size(), 64);
    Settings.PlatceDPH = true;
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    sql.exec(QStringLiteral("UPDATE KOLVEX SET NAZEV=?, JMENO=?"), {kShop, kShopPerson});
    sql.exec(QStringLiteral("UPDATE INVOICE SET NAZEV=?, JMENO=? WHERE ID=1"), {kFirm, kPerson});
    m_m->main.CommitWork();
    Treport_faktura report;
    report.PrintMode = QStringLiteral("kniha");
    report.InvoiceId = 1;
    const QString file = m_dir.filePath(QStringLiteral("long-names.pdf"));
    QVERIFY(report.SavePdf(file));
    const QString chars = pdfCharacters(file);
    for (const QString &n : {kShop, kShopPerson, kFirm, kPerson})
        QVERIFY2(chars.contains(withoutSpaces(n)), qPrintable(n + QStringLiteral(" not printed whole")));
    QCOMPARE(pdfPages(pdfText(file)), 1);
    // Each name stays in its box: the shop's left of the recipient's box, the
    // recipient's inside it, nothing past the page's printable area.
    const double mid = pt(362), right = pt(711 - 8), pageRight = pt(718);
    // In points the recipient's box begins at 299.85, its text must end by 555.60, and the
    // printable width ends at 566.85.
    int shopWords = 0, recipientWords = 0;
    for (const Word &w : pdfWords(file)) {
        QVERIFY2(w.xMax <= pageRight + 0.5, qPrintable(w.text));
        // Words are told apart by their text alone. "a" occurs in the shop's name and in the
        // firm's, so it counts for neither.
        const bool shop = kShop.split(u' ').contains(w.text) || kShopPerson.split(u' ').contains(w.text);
        // The person's name is printed in pieces, so a piece is looked up inside the whole. Pieces
        // under six letters are passed over: a lone "a" would be found in the long word as well.
        const bool recipient = kFirm.split(u' ').contains(w.text) || (w.text.size() >= 6 && kPerson.contains(w.text));
        // About 208 points from the top. The check against the page's right edge stands before
        // this line and so covers the whole page.
        if (w.yMin > pt(240))
            continue; // the names' area ends above the bank line
        if (shop && !recipient) {
            ++shopWords;
            QVERIFY2(w.xMax <= mid, qPrintable(QStringLiteral("%1 ends at %2, the box at %3").arg(w.text).arg(w.xMax).arg(mid)));
        } else if (recipient && !shop) {
            ++recipientWords;
            QVERIFY2(w.xMin >= mid && w.xMax <= right,
                     qPrintable(QStringLiteral("%1 at %2…%3, the box %4…%5").arg(w.text).arg(w.xMin).arg(w.xMax).arg(mid).arg(right)));
        }
    }
    // If no word were recognised, the loop would pass without checking a box. The shop's names
    // have 15 words besides "a", the firm's has 8.
    QVERIFY(shopWords >= 10);
    QVERIFY(recipientWords >= 8);
    if (!screenshotDir().isEmpty())
        QFile::copy(file, QDir(screenshotDir()).filePath(QStringLiteral("invoice-long-names.pdf")));

    // The overview: both names of a row whole, in their columns.
    Treport_prehledFakt overview;
    // Filled by hand, without the book: the period and the rows are set directly.
    overview.Od = QDate(2026, 1, 1);
    overview.Do = QDate(2026, 3, 31);
    for (int i = 0; i < 45; ++i) {
        OverviewRow r;
        r.number = QString::number(2026100 + i);
        r.issued = QStringLiteral("09.03.2026");
        r.nazev = kFirm;
        r.jmeno = kPerson;
        r.forma = QStringLiteral("Převodem");
        r.withVat = 1210;
        r.withoutVat = 1000;
        overview.Rows << r;
    }
    const QString ofile = m_dir.filePath(QStringLiteral("long-names-overview.pdf"));
    QVERIFY(overview.SavePdf(ofile));
    const QString ochars = pdfCharacters(ofile);
    // A name that is cut, or mixed with the text of the next column, is no longer found whole and
    // lowers the count.
    QCOMPARE(int(ochars.count(withoutSpaces(kFirm))), 45);
    QCOMPARE(int(ochars.count(withoutSpaces(kPerson))), 45);
    for (const Word &w : pdfWords(ofile)) {
        QVERIFY2(w.xMax <= pageRight + 0.5, qPrintable(w.text));
        // The person's column runs from pixel 294 to 408, in points 248.85 to 334.35; half a point
        // is left for rounding.
        if (w.text.size() >= 6 && kPerson.contains(w.text))
            QVERIFY2(w.xMin >= pt(294) - 0.5 && w.xMax <= pt(294 + 114) + 0.5, qPrintable(w.text));
        // The firm's column ends at pixel 292, just before the person's begins. The length test
        // leaves out "a" and "CZ", which are too short to tell the name by.
        if (kFirm.split(u' ').contains(w.text) && w.text.size() >= 6)
            QVERIFY2(w.xMin >= pt(172) - 0.5 && w.xMax <= pt(172 + 120) + 0.5, qPrintable(w.text));
    }
    // Rows that need two lines take more room: the 45 rows run onto a second page.
    QCOMPARE(pdfPages(pdfText(ofile)), 2);
}

// The search minds upper and lower case, so "Invoice" is not met by "INVOICE". "FAKTURA" also
// begins the payer's title; there the absent "DAŇOVÝ DOKLAD" makes the difference.
void TestInvoicePrint::titleForNonPayer_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("payer");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("Czech, payer") << "czech.ini" << true << QStringList{"FAKTURA A DAŇOVÝ DOKLAD"}
                                  << QStringList{"Nejsme plátci DPH"};
    QTest::newRow("Czech, not a payer") << "czech.ini" << false << QStringList{"FAKTURA", "Nejsme plátci DPH"}
                                        << QStringList{"DAŇOVÝ DOKLAD", "Základ"};
    QTest::newRow("English, payer") << "english.ini" << true << QStringList{"INVOICE AND TAX DOCUMENT"}
                                    << QStringList{"Not a VAT payer"};
    QTest::newRow("English, not a payer") << "english.ini" << false << QStringList{"Invoice", "Not a VAT payer"}
                                          << QStringList{"TAX DOCUMENT", "Net"};
}

void TestInvoicePrint::titleForNonPayer()
{
    QFETCH(QString, language);
    QFETCH(bool, payer);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    SetCurrentLanguage(language);
    LoadLangStr(CurrentLanguage());
    Settings.PlatceDPH = payer;
    Treport_faktura report;
    report.PrintMode = QStringLiteral("kniha");
    report.InvoiceId = 2;
    const QString file = m_dir.filePath(QStringLiteral("title.pdf"));
    QVERIFY(report.SavePdf(file));
    const QString text = pdfText(file);
    // Czech is put back before the checks, since a failing one leaves the function at once.
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    LoadLangStr(CurrentLanguage());
    for (const QString &s : present)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    for (const QString &s : absent)
        QVERIFY2(!text.contains(s), qPrintable(s));
}

// Follows three invoices, one of them cancelled, from the book's labels to the printed totals.
void TestInvoicePrint::totalsWithHellersAndCancelled()
{
    Settings.PlatceDPH = true;
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    // Removes the two invoices of init, so the sums below come from these three alone.
    sql.exec(QStringLiteral("DELETE FROM INVOICE"));
    rows::addInvoice(sql, 1, 1, QDate(2026, 3, 2), 632.23, QStringLiteral("A"), QString(), {{"CENA_BEZ_DPH", 522.5}});
    rows::addInvoice(sql, 2, 2, QDate(2026, 3, 3), 1710.74, QStringLiteral("B"), QString(), {{"CENA_BEZ_DPH", 1413.83}});
    rows::addInvoice(sql, 3, 3, QDate(2026, 3, 4), 500, QStringLiteral("C"), QString(), {{"CENA_BEZ_DPH", 413.22}, {"STORNO", 1}});
    m_m->main.CommitWork();
    Tfrm_knihaFakt book;
    Tfrm_vystavFakt editor;
    Treport_faktura report;
    Treport_prehledFakt overview;
    ConnectInvoicing(&book, &editor, &report, &overview);
    m_m->openAll();
    book.show();
    book.dateOd->setDate(QDate(2026, 1, 1));
    book.dateDo->setDate(QDate(2026, 3, 31));
    // The rows' hellers carry into the totals.
    QCOMPARE(book.labCenaSDphZobraz->text(), QStringLiteral("2\u00A0342,97"));
    QCOMPARE(book.lblCenaBezDph2->text(), QStringLiteral("1\u00A0936,33"));
    // isVisibleTo asks whether the label is hidden within the book, whatever the state of the
    // book's own window.
    QVERIFY(!book.labStornoSum->isVisibleTo(&book));
    // Shown, the cancelled invoice is listed but never in the total; its sum stands apart.
    book.checkStorno->setChecked(true);
    QCOMPARE(book.labPocetZobraz->text(), QStringLiteral("3"));
    QCOMPARE(book.labCenaSDphZobraz->text(), QStringLiteral("2\u00A0342,97"));
    QVERIFY(book.labStornoSum->isVisibleTo(&book));
    // Built from the loaded language texts with the number of cancelled invoices and their sum, so
    // a changed wording does not break the comparison.
    QCOMPARE(book.labStornoSum->text(), FormatText(Tr(QStringLiteral("frmInvoices"), QStringLiteral("STR_STORNO_SUM")),
                                                   {QStringLiteral("1"), QStringLiteral("500,00")}));
    m_msgs->onModal = [](QDialog *) { return int(QDialog::Accepted); };
    book.btnTiskPrehled->click();
    const QString file = m_dir.filePath(QStringLiteral("totals.pdf"));
    QVERIFY(overview.SavePdf(file));
    const QString text = pdfText(file);
    // One line has to hold the label, then 632.23 + 1710.74 = 2342.97 with VAT, then 522.50 +
    // 1413.83 = 1936.33 without it.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Celkem\\s+2[\\s\\x{00A0}]?342,97 Kč\\s+1[\\s\\x{00A0}]?936,33 Kč"))), qPrintable(text));
    // The dot in the pattern matches any character, here the decimal comma.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Stornované \\(nezapočteny\\)\\s+500.00 Kč"))), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("(storno)")));
    // 2342.97 + 500: the total if the cancelled invoice were counted in.
    QVERIFY(!text.contains(QStringLiteral("2 842,97")));
}

QTEST_MAIN(TestInvoicePrint)
#include "tst_invoiceprint.moc"
