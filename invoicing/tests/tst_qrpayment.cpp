// Payment by transfer on the invoice: the QR payment descriptor for a table of
// cases, the QR code in the invoice's PDF read back with zbarimg, and the
// invoices exported as ISDOC files from the invoice book, their elements in the
// order the ISDOC schema requires.
//
// With KOLVEX_SCREENSHOT_DIR set, the invoice with its QR code is written there
// as a PDF (docs/screenshots/invoice-qr-payment.png is made from it).
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "customers/tests/customerrows.h"
#include "invoicing/frm_knihafakt.h"
#include "invoicing/frm_vystavfakt.h"
#include "invoicing/install.h"
#include "invoicing/isdocexport.h"
#include "invoicing/qrpayment.h"
#include "invoicing/report_faktura.h"
#include "invoicing/report_prehledfakt.h"
#include "invoicing/tests/invoicerows.h"
#include "tests/testdb.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Returns the standard output of a tool, or an empty string if it does not start or finish within
// a minute. The exit code is not looked at, so a tool that finds nothing and says so by its code
// simply yields no text.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A simple tree of the XML: each element's name, its text and its children.
struct Node {
    // text holds the element's own characters, not those of its children. Attributes are not kept.
    QString name, text;
    QList<Node> children;
    // Finds the first child of that name, or null. The pointer leads into the children list, so it
    // holds as long as this node lives unchanged.
    const Node *child(const QString &n) const
    {
        for (const Node &c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
    // Keeps the order of the document and repeated names, which is what inOrder needs to judge the
    // sequence.
    QStringList childNames() const
    {
        QStringList names;
        for (const Node &c : children)
            names << c.name;
        return names;
    }
    // The text at a path of child names ("Party/PartyName/Name").
    QString at(const QString &path) const
    {
        // The path starts below this node, whose own name is not part of it. A missing step gives
        // a text that names the path, so a failed comparison shows which element was not there
        // instead of crashing on a null pointer.
        const Node *n = this;
        for (const QString &part : path.split(u'/')) {
            n = n->child(part);
            if (!n)
                return QStringLiteral("<missing %1>").arg(path);
        }
        return n->text;
    }
};

// Expects the reader to stand on a start element and leaves it on the matching end element.
// Because the call for a child consumes that child's end, the next end element seen in this loop
// is the node's own. A parse error makes atEnd() true and so ends every level of the recursion.
Node readNode(QXmlStreamReader &x)
{
    Node n;
    n.name = x.name().toString();
    while (!x.atEnd()) {
        x.readNext();
        // Text may arrive in several pieces and is appended; the white space that only indents the
        // tags is dropped.
        if (x.isStartElement())
            n.children << readNode(x);
        else if (x.isCharacters() && !x.isWhitespace())
            n.text += x.text();
        else if (x.isEndElement())
            break;
    }
    return n;
}

// Skips the XML declaration to reach the root, stores the root's namespace in ns and reads the
// tree. On a parse error the returned node carries the message as its name, so the comparison of
// the root's name fails with the reason in view.
Node readXml(const QByteArray &data, QString *ns)
{
    QXmlStreamReader x(data);
    while (!x.atEnd() && !x.isStartElement())
        x.readNext();
    *ns = x.namespaceUri().toString();
    Node root = readNode(x);
    return x.hasError() ? Node{QStringLiteral("error: ") + x.errorString(), {}, {}} : root;
}

// The schema's order of the elements the export writes (ISDOC 6.0.2; the
// elements left out are optional ones the shop has nothing for).
const QStringList kInvoiceOrder{"DocumentType", "ID", "UUID", "IssuingSystem", "IssueDate", "TaxPointDate", "VATApplicable",
                                "ElectronicPossibilityAgreementReference", "Note", "LocalCurrencyCode", "CurrRate",
                                "RefCurrRate", "AccountingSupplierParty", "AccountingCustomerParty", "InvoiceLines",
                                "TaxTotal", "LegalMonetaryTotal", "PaymentMeans"};
// PartyTaxScheme is in the order but not among the elements the test requires of a party.
const QStringList kPartyOrder{"PartyIdentification", "PartyName", "PostalAddress", "PartyTaxScheme"};
const QStringList kAddressOrder{"StreetName", "BuildingNumber", "CityName", "PostalZone", "Country"};
const QStringList kLineOrder{"ID", "InvoicedQuantity", "LineExtensionAmount", "LineExtensionAmountTaxInclusive",
                             "LineExtensionTaxAmount", "UnitPrice", "UnitPriceTaxInclusive", "ClassifiedTaxCategory", "Item"};
// Given as both the order and the required list, so the subtotal must have all of these and
// nothing else.
const QStringList kSubTotalOrder{"TaxableAmount", "TaxAmount", "TaxInclusiveAmount", "AlreadyClaimedTaxableAmount",
                                 "AlreadyClaimedTaxAmount", "AlreadyClaimedTaxInclusiveAmount", "DifferenceTaxableAmount",
                                 "DifferenceTaxAmount", "DifferenceTaxInclusiveAmount", "TaxCategory"};
const QStringList kMonetaryOrder{"TaxExclusiveAmount", "TaxInclusiveAmount", "AlreadyClaimedTaxExclusiveAmount",
                                 "AlreadyClaimedTaxInclusiveAmount", "DifferenceTaxExclusiveAmount",
                                 "DifferenceTaxInclusiveAmount", "PayableRoundingAmount", "PaidDepositsAmount",
                                 "PayableAmount"};
// Required in full for invoice 1, which is paid to a Czech account with a due date.
const QStringList kDetailsOrder{"PaymentDueDate", "ID", "BankCode", "Name", "IBAN", "BIC", "VariableSymbol"};

// The names in `actual` keep the order of `order`, and every required one is there.
bool inOrder(const QStringList &actual, const QStringList &order, const QStringList &required, QString *why)
{
    // Position of the previous name in order. Each name must lie further on, which also refuses a
    // repeated one. With kAddressOrder, the names StreetName, CityName, BuildingNumber have
    // positions 0, 2, 1 and fail at the third.
    int last = -1;
    for (const QString &n : actual) {
        const int at = int(order.indexOf(n));
        // An unknown name is an error in itself, so an element newly added to the export has to be
        // entered in its order list too.
        if (at < 0) {
            *why = n + QStringLiteral(" is not expected here: ") + actual.join(u',');
            return false;
        }
        if (at <= last) {
            *why = n + QStringLiteral(" out of order: ") + actual.join(u',');
            return false;
        }
        last = at;
    }
    // Looked at last, once the sequence is known to be right. Passing the same list as order and
    // as required asks for exactly that list. why is written only when the result is false.
    for (const QString &r : required)
        if (!actual.contains(r)) {
            *why = r + QStringLiteral(" missing: ") + actual.join(u',');
            return false;
        }
    return true;
}

// Empty when the variable is not set, and then no PDF is copied.
QString shotDir()
{
    return qEnvironmentVariable("KOLVEX_SCREENSHOT_DIR");
}

} // namespace

// The first two tests call the payment functions on plain values; the others go through the
// database, the report or the book that init prepares.
class TestQrPayment : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void spayd_data();
    void spayd();
    void variableSymbol_data();
    void variableSymbol();
    void qrInThePdf_data();
    void qrInThePdf();
    void isdoc_data();
    void isdoc();
    void isdocFromTheBook();

private:
    std::unique_ptr<TestDatabase> m_db;
    // Works on the database file of m_db and is therefore released before it.
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    QTemporaryDir m_dir;
};

// Runs before each test function and data row. The five invoices it stores are chosen by ID in the
// tests, and the expected numbers, amounts and file names below follow from them.
void TestQrPayment::init()
{
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    Settings.DPH = 21;
    // The sign, not the code: the payment string and the ISDOC file are expected to say CZK.
    Settings.Currency = QStringLiteral("Kč");
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    LoadLangStr(CurrentLanguage());
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    // The shop's own account is the one that invoice 1 carries, with a prefix before the dash.
    sql.exec(QStringLiteral("UPDATE KOLVEX SET NAZEV=?, JMENO=?, ULICE=?, CISLO=?, MESTO=?, PSC=?, ICO=?, DIC=?, "
                            "UCET1_CISLO=?, UCET1_POPIS=?"),
             {QStringLiteral("Půjčovna Kolo s.r.o."), QStringLiteral("Tomáš Veselý"), QStringLiteral("Nádražní"),
              QStringLiteral("12"), QStringLiteral("Brno"), QStringLiteral("602 00"), QStringLiteral("27182818"),
              QStringLiteral("CZ27182818"), QStringLiteral("19-2000145399/0800"), QStringLiteral("Hlavní účet")});
    // 1: transfer to a valid account; 2: cash; 3: transfer to an account that fails the bank check;
    // 4: a rental's invoice, cancelled later; 5: the rental's new invoice.
    const QVariantMap transfer{{"FORMA", 2}, {"UCET", "19-2000145399/0800"}, {"CENA_BEZ_DPH", 10000.0},
                               {"ICO", "45678912"}, {"DIC", "CZ45678912"}, {"ULICE", "Polní"}, {"CISLO", "7"},
                               {"MESTO", "Tišnov"}, {"PSC", "666 01"}, {"DAT_UZP", QDateTime(QDate(2026, 3, 8), QTime())},
                               {"DAT_SPLAT", QDateTime(QDate(2026, 4, 8), QTime())},
                               {"TEXT", "Fakturujeme Vám pronájem lešení od 01.03.2026 do 08.03.2026."}};
    // 10 000 and 21 % VAT make 12 100. The account passes the Czech check, a weighted sum of the
    // digits that must divide by 11: 2000145399 gives 121 and the prefix 19 gives 11.
    rows::addInvoice(sql, 1, 2026042, QDate(2026, 3, 9), 12100, QStringLiteral("Stavby Hora a.s."),
                     QStringLiteral("Ing. Jana Horová"), transfer);
    // No firm and no account: the person's name has to serve as the customer's, and there is
    // nothing to make a QR code from.
    rows::addInvoice(sql, 2, 2026043, QDate(2026, 3, 10), 1234.5, QString(), QStringLiteral("Petr Dlouhý"),
                     {{"CENA_BEZ_DPH", 1020.25}, {"FORMA", 1}});
    // A copy of the map, so changing the account here leaves invoice 1 as it is. The digits of
    // 123456789 give the weighted sum 210, which leaves 1 when divided by 11.
    QVariantMap bad = transfer;
    bad[QStringLiteral("UCET")] = QStringLiteral("123456789/0100");
    rows::addInvoice(sql, 3, 2026044, QDate(2026, 3, 10), 500, QStringLiteral("Stavby Hora a.s."), QString(), bad);
    // The type and the two goods are stored for the rental below, whose goods are given by the IDs
    // 11 and 12.
    rows::addType(sql, 1, QStringLiteral("Běžný"), 0);
    rows::addGood(sql, 11, QStringLiteral("Lešení rámové"));
    rows::addGood(sql, 12, QStringLiteral("Míchačka 150 l"));
    // The rental carries the number of its new invoice, 2026046, and not that of the cancelled
    // one.
    rows::addRental(sql, 7, 107, 0, 2, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QDateTime(QDate(2026, 3, 8), QTime(9, 0)),
                    2420, {11, 12}, {{"CIS_FAKT", "2026046"}});
    // Shares rental 7 with invoice 5 but is cancelled, so the export from the book has to leave it
    // out.
    rows::addInvoice(sql, 4, 2026045, QDate(2026, 3, 10), 2420, QStringLiteral("Stavby Hora a.s."), QString(),
                     {{"ID_VYP", 7}, {"STORNO", 1}, {"CENA_BEZ_DPH", 2000.0}});
    // The same account as invoice 1, typed as an IBAN in groups of four. No due date and no text
    // are given here.
    rows::addInvoice(sql, 5, 2026046, QDate(2026, 3, 10), 2420, QStringLiteral("Stavby Hora a.s."), QString(),
                     {{"ID_VYP", 7}, {"CENA_BEZ_DPH", 2000.0}, {"FORMA", 2}, {"UCET", "CZ65 0800 0000 1920 0014 5399"}});
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
    QVERIFY(m_dir.isValid());
}

// The reverse of init: dialogs, modules, then the database they are connected to. The clock
// belongs to the whole process and is reset last.
void TestQrPayment::cleanup()
{
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

// Each row gives the input of one payment and the whole string expected for it; an empty string
// means that no code may be made.
void TestQrPayment::spayd_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("expected");
    const QDate due(2026, 4, 8);
    Q_UNUSED(due);
    // The IBAN is built from the bank code 0800, the prefix padded to six digits, 000019, and the
    // number 2000145399, after the check digits 65. The amount gets two decimals with a point, and
    // the message loses its diacritics.
    QTest::newRow("VAT payer, hellers, prefix")
        << "19-2000145399/0800" << 12100.5 << "Kč" << "2026042" << "Půjčovna Kolo s.r.o."
        << "SPD*1.0*ACC:CZ6508000000192000145399*AM:12100.50*CC:CZK*X-VS:2026042*DT:20260408"
           "*MSG:Pujcovna Kolo s.r.o., 2026042";
    // Without a prefix six zeros stand in its place: 0800, 000000, 1234567899.
    QTest::newRow("not a VAT payer, whole crowns, no prefix")
        << "1234567899/0800" << 500.0 << "CZK" << "17" << "Jan Novák"
        << "SPD*1.0*ACC:CZ5508000000001234567899*AM:500.00*CC:CZK*X-VS:17*DT:20260408*MSG:Jan Novak, 17";
    // The spaces go and the IBAN is used as it stands, which gives the same account as in the
    // first row.
    QTest::newRow("account typed as IBAN")
        << "CZ65 0800 0000 1920 0014 5399" << 99.9 << "Kč" << "5" << "Kolo"
        << "SPD*1.0*ACC:CZ6508000000192000145399*AM:99.90*CC:CZK*X-VS:5*DT:20260408*MSG:Kolo, 5";
    // The asterisk separates the fields of the string, so one inside a name has to be written as
    // %2A or it would end the message early.
    QTest::newRow("an asterisk in the name is escaped")
        << "19-2000145399/0800" << 10.0 << "Kč" << "8" << "Kola*Lyže"
        << "SPD*1.0*ACC:CZ6508000000192000145399*AM:10.00*CC:CZK*X-VS:8*DT:20260408*MSG:Kola%2ALyze, 8";
    // 30 + 1 + 33 = 64 characters. Of the 60 allowed, ", 500" takes 5, which leaves 55 for the
    // name: 30 A, the space and 24 B.
    const QString longName = QString(30, u'A') + u' ' + QString(33, u'B');
    QTest::newRow("a 64-character name cut so the number stays")
        << "19-2000145399/0800" << 10.0 << "Kč" << "500" << longName
        << "SPD*1.0*ACC:CZ6508000000192000145399*AM:10.00*CC:CZK*X-VS:500*DT:20260408*MSG:" + QString(30, u'A') + u' '
               + QString(24, u'B') + ", 500";
    QTest::newRow("euro") << "19-2000145399/0800" << 10.0 << "€" << "9" << "Kolo"
                          << "SPD*1.0*ACC:CZ6508000000192000145399*AM:10.00*CC:EUR*X-VS:9*DT:20260408*MSG:Kolo, 9";
    // The account fails the modulo 11 check, so the result is an empty string rather than a code
    // that would send money elsewhere.
    QTest::newRow("invalid account: no code") << "123456789/0100" << 10.0 << "Kč" << "9" << "Kolo" << "";
    QTest::newRow("no account: no code") << "" << 10.0 << "Kč" << "9" << "Kolo" << "";
    // A currency that cannot be turned into a code gives nothing; crowns are not assumed.
    QTest::newRow("unknown currency: no code") << "19-2000145399/0800" << 10.0 << "Kčs" << "9" << "Kolo" << "";
}

// Puts a payment together from the helpers, the variable symbol and the message both coming from
// the invoice number, and compares the finished string.
void TestQrPayment::spayd()
{
    QFETCH(QString, account);
    QFETCH(double, amount);
    QFETCH(QString, currency);
    QFETCH(QString, number);
    QFETCH(QString, shop);
    QFETCH(QString, expected);
    QrPayment p;
    p.account = account;
    p.amount = amount;
    p.currency = currency;
    p.variableSymbol = InvoiceVariableSymbol(number);
    // This is the DT:20260408 in the rows of spayd_data; the two have to be changed together.
    p.due = QDate(2026, 4, 8);
    p.message = SpaydMessage(shop, number);
    QCOMPARE(SpaydString(p), expected);
    // Holds for the rows without a code as well, since the message is made before the account is
    // looked at.
    QVERIFY(p.message.size() <= 60);
}

// A variable symbol has at most ten digits. Of a longer number the last ten are kept, because the
// end is what tells invoices apart: 123456789012 becomes 3456789012.
void TestQrPayment::variableSymbol_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("vs");
    QTest::newRow("plain") << "2026042" << "2026042";
    // The largest 32-bit integer has exactly ten digits, so it passes uncut.
    QTest::newRow("largest number") << "2147483647" << "2147483647";
    QTest::newRow("digits only") << "FA-2026/042" << "2026042";
    QTest::newRow("at most ten, the last ones") << "123456789012" << "3456789012";
    QTest::newRow("no leading zeros") << "000123" << "123";
}

void TestQrPayment::variableSymbol()
{
    QFETCH(QString, number);
    QFETCH(QString, vs);
    QCOMPARE(InvoiceVariableSymbol(number), vs);
}

// The first two rows must show a code, the last two must not: one is paid in cash, the other has
// an account that fails the check.
void TestQrPayment::qrInThePdf_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("payer");
    QTest::addColumn<QString>("expected"); // the decoded code; empty: no code on the page
    QTest::newRow("payer, transfer")
        << 1 << true
        << "SPD*1.0*ACC:CZ6508000000192000145399*AM:12100.00*CC:CZK*X-VS:2026042*DT:20260408"
           "*MSG:Pujcovna Kolo s.r.o., 2026042";
    // Invoice 5 was stored without a due date; the one expected here is 24 March, 14 days after
    // its issue on 10 March.
    QTest::newRow("not a payer, transfer to an IBAN")
        << 5 << false
        << "SPD*1.0*ACC:CZ6508000000192000145399*AM:2420.00*CC:CZK*X-VS:2026046*DT:20260324"
           "*MSG:Pujcovna Kolo s.r.o., 2026046";
    QTest::newRow("cash") << 2 << true << "";
    QTest::newRow("account failing the bank check") << 3 << true << "";
}

// Checks the code at three places: the string the report holds, the picture on the page as a
// reader decodes it, and the text printed with it.
void TestQrPayment::qrInThePdf()
{
    QFETCH(int, id);
    QFETCH(bool, payer);
    QFETCH(QString, expected);
    Settings.PlatceDPH = payer;
    Treport_faktura report;
    report.PrintMode = QStringLiteral("kniha");
    report.InvoiceId = id;
    const QString pdf = m_dir.filePath(QStringLiteral("invoice-%1.pdf").arg(id));
    QVERIFY(report.SavePdf(pdf));
    // Compared after SavePdf, which fills report.Data. If this holds and the decoded text below
    // differs, the fault lies in the drawing of the code.
    QCOMPARE(report.Data.qrPayment, expected);
    const QString prefix = m_dir.filePath(QStringLiteral("page-%1").arg(id));
    // -singlefile makes pdftoppm write exactly prefix.png, without a page number in the name. The
    // ID in the prefix keeps the rows' pictures apart.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    // Needed for the rows without a code: zbarimg gives no output for a missing picture either,
    // and that would look like the expected empty result.
    QVERIFY(QFile::exists(prefix + QStringLiteral(".png")));
    // All kinds of code are switched off and QR alone is switched on again, so lines of the page
    // cannot be taken for a bar code. --raw leaves out the kind of code before the text, and
    // trimmed() removes the line end.
    const QString decoded = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                            QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"),
                                                            prefix + QStringLiteral(".png")})
                                .trimmed();
    QCOMPARE(decoded, expected);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!expected.isEmpty()) {
        // The caption, the variable symbol and the IBAN appear together with the code. Both rows
        // with a code expect the same IBAN, although one invoice stores the account in the Czech
        // form.
        QVERIFY2(text.contains(QStringLiteral("QR Platba")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Variabilní symbol :")));
        QVERIFY(text.contains(QStringLiteral("CZ65 0800 0000 1920 0014 5399")));
    } else {
        QVERIFY(!text.contains(QStringLiteral("QR Platba")));
    }
    // The transfer of a VAT payer is the one used as the picture.
    if (id == 1 && !shotDir().isEmpty())
        QFile::copy(pdf, QDir(shotDir()).filePath(QStringLiteral("invoice-qr-payment.pdf")));
}

// One invoice of each kind: a text of its own and a transfer, a person paying cash to a non-payer,
// and a rental whose goods describe the line.
void TestQrPayment::isdoc_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("payer");
    QTest::newRow("VAT payer, transfer") << 1 << true;
    QTest::newRow("not a VAT payer, cash") << 2 << false;
    QTest::newRow("a rental's goods, transfer to an IBAN") << 5 << true;
}

// Exports one invoice and checks it from the outside in: well-formed XML, then the order of the
// elements at each level, then the values. The order comes first because the value checks follow
// pointers to elements it has shown to exist.
void TestQrPayment::isdoc()
{
    QFETCH(int, id);
    QFETCH(bool, payer);
    Settings.PlatceDPH = payer;
    const IsdocInvoice inv = IsdocFromDatabase(m_m->faktura->IBSQL1, id);
    const QByteArray xml = IsdocXml(inv);
    const QString file = m_dir.filePath(QStringLiteral("check.isdoc"));
    {
        // The block closes the file, and with it writes out what is buffered, before xmllint opens
        // it. Each row overwrites the file of the one before.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    // Well-formed UTF-8 XML, as xmllint reads it.
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    // False also when xmllint is not installed, so the test then fails instead of passing
    // unchecked.
    QVERIFY(lint.waitForFinished(30000));
    QCOMPARE(lint.exitCode(), 0);
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    QString ns;
    const Node root = readXml(xml, &ns);
    QCOMPARE(root.name, QStringLiteral("Invoice"));
    // The elements are found by their local names, so the namespace needs a check of its own.
    QCOMPARE(ns, QStringLiteral("http://isdoc.cz/namespace/2013"));
    QString why;
    // Leaves out those that depend on the invoice, such as TaxPointDate, which a non-payer's
    // invoice does not have.
    const QStringList required{"DocumentType", "ID", "UUID", "IssueDate", "VATApplicable",
                               "ElectronicPossibilityAgreementReference", "LocalCurrencyCode", "CurrRate", "RefCurrRate",
                               "AccountingSupplierParty", "AccountingCustomerParty", "InvoiceLines", "TaxTotal",
                               "LegalMonetaryTotal"};
    QVERIFY2(inOrder(root.childNames(), kInvoiceOrder, required, &why), qPrintable(why));
    // Both parties have the same structure. The role elements can be followed without a null check
    // because they are in the required list just verified.
    for (const char *role : {"AccountingSupplierParty", "AccountingCustomerParty"}) {
        const Node *party = root.child(QLatin1String(role))->child(QStringLiteral("Party"));
        QVERIFY(party);
        QVERIFY2(inOrder(party->childNames(), kPartyOrder, {"PartyIdentification", "PartyName", "PostalAddress"}, &why),
                 qPrintable(why));
        // The same list twice: all five parts of the address have to be there, in this order.
        QVERIFY2(inOrder(party->child(QStringLiteral("PostalAddress"))->childNames(), kAddressOrder, kAddressOrder, &why),
                 qPrintable(why));
    }
    const Node *line = root.child(QStringLiteral("InvoiceLines"))->child(QStringLiteral("InvoiceLine"));
    QVERIFY(line);
    QVERIFY2(inOrder(line->childNames(), kLineOrder, kLineOrder, &why), qPrintable(why));
    const Node *tax = root.child(QStringLiteral("TaxTotal"));
    // Compared exactly: one subtotal, since an invoice has a single VAT rate, and after it the tax
    // of the whole document.
    QCOMPARE(tax->childNames(), (QStringList{"TaxSubTotal", "TaxAmount"}));
    const Node *sub = tax->child(QStringLiteral("TaxSubTotal"));
    QVERIFY2(inOrder(sub->childNames(), kSubTotalOrder, kSubTotalOrder, &why), qPrintable(why));
    QVERIFY2(inOrder(root.child(QStringLiteral("LegalMonetaryTotal"))->childNames(), kMonetaryOrder, kMonetaryOrder, &why),
             qPrintable(why));

    // The values.
    QCOMPARE(root.at(QStringLiteral("DocumentType")), QStringLiteral("1"));
    // Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(root.at(QStringLiteral("UUID")))
                .hasMatch());
    QCOMPARE(root.at(QStringLiteral("LocalCurrencyCode")), QStringLiteral("CZK"));
    QCOMPARE(root.at(QStringLiteral("AccountingSupplierParty/Party/PartyName/Name")), QStringLiteral("Půjčovna Kolo s.r.o."));
    QCOMPARE(root.at(QStringLiteral("AccountingSupplierParty/Party/PartyIdentification/ID")), QStringLiteral("27182818"));
    QCOMPARE(root.at(QStringLiteral("AccountingSupplierParty/Party/PostalAddress/BuildingNumber")), QStringLiteral("12"));
    QCOMPARE(root.at(QStringLiteral("VATApplicable")), payer ? QStringLiteral("true") : QStringLiteral("false"));
    // A non-payer's invoice still has a tax category, with the rate 0.
    QCOMPARE(sub->at(QStringLiteral("TaxCategory/Percent")), payer ? QStringLiteral("21") : QStringLiteral("0"));
    if (id == 1) {
        QCOMPARE(root.at(QStringLiteral("ID")), QStringLiteral("2026042"));
        QCOMPARE(root.at(QStringLiteral("IssueDate")), QStringLiteral("2026-03-09"));
        // The day before the issue, taken from DAT_UZP; the two dates differ so that they cannot
        // be mixed up unnoticed.
        QCOMPARE(root.at(QStringLiteral("TaxPointDate")), QStringLiteral("2026-03-08"));
        QCOMPARE(root.at(QStringLiteral("AccountingCustomerParty/Party/PartyName/Name")), QStringLiteral("Stavby Hora a.s."));
        QCOMPARE(root.at(QStringLiteral("AccountingCustomerParty/Party/PartyIdentification/ID")), QStringLiteral("45678912"));
        QCOMPARE(root.at(QStringLiteral("AccountingCustomerParty/Party/PartyTaxScheme/CompanyID")), QStringLiteral("CZ45678912"));
        QCOMPARE(line->at(QStringLiteral("Item/Description")),
                 QStringLiteral("Fakturujeme Vám pronájem lešení od 01.03.2026 do 08.03.2026."));
        // 10000.00 + 2100.00 = 12100.00. With one rate the tax of the subtotal and that of the
        // whole document are the same.
        QCOMPARE(sub->at(QStringLiteral("TaxableAmount")), QStringLiteral("10000.00"));
        QCOMPARE(sub->at(QStringLiteral("TaxAmount")), QStringLiteral("2100.00"));
        QCOMPARE(tax->at(QStringLiteral("TaxAmount")), QStringLiteral("2100.00"));
        QCOMPARE(root.at(QStringLiteral("LegalMonetaryTotal/PayableAmount")), QStringLiteral("12100.00"));
        const Node *payment = root.child(QStringLiteral("PaymentMeans"))->child(QStringLiteral("Payment"));
        QCOMPARE(payment->childNames(), (QStringList{"PaidAmount", "PaymentMeansCode", "Details"}));
        // 42 stands for the transfer, 10 further below for cash.
        QCOMPARE(payment->at(QStringLiteral("PaymentMeansCode")), QStringLiteral("42"));
        const Node *details = payment->child(QStringLiteral("Details"));
        QVERIFY2(inOrder(details->childNames(), kDetailsOrder, kDetailsOrder, &why), qPrintable(why));
        QCOMPARE(details->at(QStringLiteral("PaymentDueDate")), QStringLiteral("2026-04-08"));
        // The account is split at the slash: the prefix and number go here and the bank code into
        // its own element. The IBAN and the BIC are worked out from the two.
        QCOMPARE(details->at(QStringLiteral("ID")), QStringLiteral("19-2000145399"));
        QCOMPARE(details->at(QStringLiteral("BankCode")), QStringLiteral("0800"));
        QCOMPARE(details->at(QStringLiteral("IBAN")), QStringLiteral("CZ6508000000192000145399"));
        QCOMPARE(details->at(QStringLiteral("BIC")), QStringLiteral("GIBACZPX"));
        QCOMPARE(details->at(QStringLiteral("VariableSymbol")), QStringLiteral("2026042"));
    } else if (id == 2) {
        // A non-payer: no taxable-supply date, the whole price without VAT at 0 %.
        QVERIFY(!root.child(QStringLiteral("TaxPointDate")));
        // The stored price without VAT, 1020.25, must not appear: for a non-payer the full 1234.50
        // is the base and the tax is nothing.
        QCOMPARE(sub->at(QStringLiteral("TaxableAmount")), QStringLiteral("1234.50"));
        QCOMPARE(sub->at(QStringLiteral("TaxAmount")), QStringLiteral("0.00"));
        QCOMPARE(sub->at(QStringLiteral("TaxCategory/VATApplicable")), QStringLiteral("false"));
        QCOMPARE(root.at(QStringLiteral("LegalMonetaryTotal/TaxExclusiveAmount")), QStringLiteral("1234.50"));
        QCOMPARE(root.at(QStringLiteral("LegalMonetaryTotal/PayableAmount")), QStringLiteral("1234.50"));
        QCOMPARE(root.at(QStringLiteral("AccountingCustomerParty/Party/PartyName/Name")), QStringLiteral("Petr Dlouhý"));
        const Node *payment = root.child(QStringLiteral("PaymentMeans"))->child(QStringLiteral("Payment"));
        QCOMPARE(payment->at(QStringLiteral("PaymentMeansCode")), QStringLiteral("10"));
        // Cash has no account to describe.
        QVERIFY(!payment->child(QStringLiteral("Details")));
    } else {
        // Invoice 5 was stored without a text, so the line is described by the names of the goods
        // of rental 7, joined by a comma.
        QCOMPARE(line->at(QStringLiteral("Item/Description")), QStringLiteral("Lešení rámové, Míchačka 150 l"));
        const Node *details = root.child(QStringLiteral("PaymentMeans"))->child(QStringLiteral("Payment"))->child(QStringLiteral("Details"));
        // Taken back out of the IBAN: after CZ65 come the bank code 0800, the prefix 000019,
        // printed without its zeros, and the number 2000145399.
        QCOMPARE(details->at(QStringLiteral("ID")), QStringLiteral("19-2000145399"));
        QCOMPARE(details->at(QStringLiteral("BankCode")), QStringLiteral("0800"));
    }
    // The same invoice keeps its identifier from one export to the next.
    QCOMPARE(IsdocFromDatabase(m_m->faktura->IBSQL1, id).uuid, inv.uuid);
}

// Presses the export button twice, first without a choice and then with two invoices selected, and
// compares the files written. The folder question is answered by replacing chooseIsdocFolder.
void TestQrPayment::isdocFromTheBook()
{
    Settings.PlatceDPH = true;
    Tfrm_knihaFakt book;
    Tfrm_vystavFakt editor;
    Treport_faktura report;
    Treport_prehledFakt overview;
    ConnectInvoicing(&book, &editor, &report, &overview);
    m_m->openAll();
    book.resize(1100, 640);
    book.show();
    book.dateOd->setDate(QDate(2026, 1, 1));
    book.dateDo->setDate(QDate(2026, 3, 31));
    // The cancelled invoice is put on the list on purpose: the count of 5 proves it is shown, so
    // its absence from the files is the export's doing.
    book.checkStorno->setChecked(true);
    QCOMPARE(book.labPocetZobraz->text(), QStringLiteral("5"));
    QTemporaryDir out;
    book.chooseIsdocFolder = [&] { return out.path(); };
    // Nothing chosen beyond the current row: every listed invoice but the cancelled one.
    book.btnIsdoc->click();
    QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    // 2026045 is the cancelled one. The files are named after the invoice numbers and listed by
    // name, so the order of writing does not matter.
    QCOMPARE(files, (QStringList{"2026042.isdoc", "2026043.isdoc", "2026044.isdoc", "2026046.isdoc"}));
    // One message for the whole export, with the number of files in it, and not one for each
    // invoice.
    QCOMPARE(m_msgs->infos.size(), 1);
    QVERIFY(m_msgs->infos[0].contains(QStringLiteral("4")));
    // Two invoices chosen: only those.
    QTemporaryDir out2;
    // A new folder, so that the files of the first export are not counted here.
    book.chooseIsdocFolder = [&] { return out2.path(); };
    Query *q = book.gridInvoices->query();
    QItemSelectionModel *sel = book.gridInvoices->selectionModel();
    // Drops the current row's selection, which would otherwise be exported along with the two.
    sel->clearSelection();
    // Rows are looked up by ID, so the test does not depend on how the book sorts them.
    for (int r = 0; r < q->recordCount(); ++r) {
        const int id = int(q->value(r, QStringLiteral("ID")).toLongLong());
        if (id == 2 || id == 5)
            sel->select(book.gridInvoices->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    book.btnIsdoc->click();
    files = QDir(out2.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, (QStringList{"2026043.isdoc", "2026046.isdoc"}));
}

QTEST_MAIN(TestQrPayment)
#include "tst_qrpayment.moc"
