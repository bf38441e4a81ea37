// Reading tables from CSV files and checking their rows before an import: the
// encoding and separator guessed, quoted fields, the headings mapped, and each
// row that cannot be stored marked with the reason.
#include "data/fbclient.h"
#include "import/csvfile.h"
#include "import/importfields.h"
#include "import/importrows.h"
#include "import/xlsxfile.h"

#include <xlsxwriter.h>

#include <QRandomGenerator>
#include <QtTest>

// Lets the enum travel as a test data column, through addColumn and QFETCH.
Q_DECLARE_METATYPE(TextEncoding)

namespace {
QByteArray win1250(const QString &s)
{
    return db::win1250::encode(s);
}

// The stored data the row tests run against. The keys are made with DuplicateKey, as PrepareRow
// expects, and each discount stands at the position of its type. The fixed date makes the default
// inspection dates predictable.
ImportContext shop()
{
    ImportContext c;
    c.types = {QStringLiteral("Běžný"), QStringLiteral("Stálý zákazník")};
    c.typeDiscounts = {0, 5};
    c.states = {QStringLiteral("V pořádku"), QStringLiteral("V opravě")};
    c.goodsCodes = {DuplicateKey(QStringLiteral("SN-1"))};
    c.customerIcos = {DuplicateKey(QStringLiteral("12345678"))};
    c.customerNameBirth = {DuplicateKey(QStringLiteral("Jan Novák")) + u'\t' + DuplicateKey(QStringLiteral("800101/1234"))};
    c.now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    return c;
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name.
class TestCsvImport : public QObject {
    Q_OBJECT
private slots:
    void files_data();
    void files();
    void garbageIsNoTable();
    void headingsGuessed_data();
    void headingsGuessed();
    void rememberedMappingWins();
    void rowsChecked_data();
    void rowsChecked();
    void newRowsGetTheEditorsFigures();
    void duplicatesWithinTheFile();
    void xlsxFirstSheet();
    void xlsxThatIsNone();
};

// Each row lists its values in the order of the addColumn calls. `encoding` and `separator` are
// what SniffCsv should guess, the rest is what ReadCsv should return.
void TestCsvImport::files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("lastRow");
    QTest::addColumn<QString>("problem");

    const QStringList h{QStringLiteral("Jméno"), QStringLiteral("Město")};
    QTest::newRow("semicolon utf-8") << QString("Jméno;Město\nČáp;Tišnov\nŘeha;Brno\n").toUtf8() << TextEncoding::Utf8
                                     << ";" << h << 2 << QStringList{"Řeha", "Brno"} << QString();
    // The byte order mark must not end up in the first heading, nor the carriage returns in the
    // last cells.
    QTest::newRow("comma with bom, crlf") << QByteArray("\xEF\xBB\xBF") + QString("Jméno,Město\r\nČáp,Tišnov\r\n").toUtf8()
                                          << TextEncoding::Utf8Bom << "," << h << 1 << QStringList{"Čáp", "Tišnov"} << QString();
    // In Windows-1250 "é" is a single byte followed here by a plain "n", which is not valid UTF-8,
    // so the encoding can be told from the bytes.
    QTest::newRow("tab windows-1250") << win1250("Jméno\tMěsto\nŽofie Šťastná\tČeské Budějovice\n") << TextEncoding::Windows1250
                                      << "\t" << h << 1 << QStringList{"Žofie Šťastná", "České Budějovice"} << QString();
    // A separator inside quotes belongs to the text, and two quotes in a row stand for one.
    QTest::newRow("quoted separators and quotes")
        << QString("Jméno;Město\n\"Novák; Jan\";\"Praha \"\"Na Hradě\"\"\"\n").toUtf8() << TextEncoding::Utf8 << ";" << h << 1
        << QStringList{"Novák; Jan", "Praha \"Na Hradě\""} << QString();
    // Line breaks inside quotes do not end the row: four line breaks after the heading make only
    // two rows, and the last cell keeps its own.
    QTest::newRow("quoted line breaks") << QString("Jméno,Město\n\"Eva\r\nMalá\",Brno\nIvo,\"Zlín\n\"\n").toUtf8()
                                        << TextEncoding::Utf8 << "," << h << 2 << QStringList{"Ivo", "Zlín\n"} << QString();
    // There are six commas and six semicolons in all, so a plain count would not decide. The
    // semicolons come two to a line, the commas 0, 2 and 4.
    QTest::newRow("commas inside a semicolon file")
        << QString("Jméno;Město;Poznámka\nA;B;x, y, z\nC;D;1,2,3,4,5\n").toUtf8() << TextEncoding::Utf8 << ";"
        << QStringList{"Jméno", "Město", "Poznámka"} << 2 << QStringList{"C", "D", "1,2,3,4,5"} << QString();
    // With nothing to go by, the expected guess is UTF-8 and a semicolon.
    QTest::newRow("empty file") << QByteArray() << TextEncoding::Utf8 << ";" << QStringList() << 0 << QStringList() << "Empty";
    QTest::newRow("only blank lines") << QByteArray("\n\r\n\n") << TextEncoding::Utf8 << ";" << QStringList() << 0 << QStringList() << "Empty";
    // A heading without rows is a valid table with no rows, not an "Empty" one.
    QTest::newRow("header only") << QByteArray("Jméno;Město\n") << TextEncoding::Utf8 << ";" << h << 0 << QStringList() << QString();
    QTest::newRow("header only, bom, no line end") << QByteArray("\xEF\xBB\xBFJméno;Město") << TextEncoding::Utf8Bom << ";" << h << 0
                                                   << QStringList() << QString();
    // The reader keeps the surplus cells; it is PrepareRow that refuses such a row, as
    // TooManyColumns.
    QTest::newRow("too many columns kept") << QByteArray("Jméno;Město\nA;B;C;D\n") << TextEncoding::Utf8 << ";" << h << 1
                                           << QStringList{"A", "B", "C", "D"} << QString();
    // A line of separators alone is a row of three empty cells, unlike a blank line.
    QTest::newRow("empty fields") << QByteArray("a;b;c\n;;\n") << TextEncoding::Utf8 << ";" << QStringList{"a", "b", "c"} << 1
                                  << QStringList{"", "", ""} << QString();
}

// Guesses the format and reads with that guess, so a wrong separator would also show up in the
// header and the row count.
void TestCsvImport::files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, separator);
    QFETCH(QStringList, header);
    QFETCH(int, rows);
    QFETCH(QStringList, lastRow);
    QFETCH(QString, problem);

    const CsvFormat f = SniffCsv(bytes);
    QCOMPARE(int(f.encoding), int(encoding));
    QCOMPARE(QString(f.separator), separator);
    const ImportTable t = ReadCsv(bytes, f);
    QCOMPARE(t.problem, problem);
    QCOMPARE(t.header, header);
    QCOMPARE(t.rows.size(), rows);
    // last() needs a list that is not empty, and the rows without data have nothing to compare.
    if (rows > 0)
        QCOMPARE(t.rows.last(), lastRow);
}

// Random bytes still get an encoding, since they are not valid UTF-8 and Windows-1250 is what
// remains, but reading them must end in a problem and no rows.
void TestCsvImport::garbageIsNoTable()
{
    QByteArray bytes(1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    // Fills the whole uninitialized buffer. With 256 possible values, about 4096 of the 1048576
    // bytes are NUL.
    for (char &c : bytes)
        c = char(rng.bounded(256));
    const CsvFormat f = SniffCsv(bytes);
    QCOMPARE(int(f.encoding), int(TextEncoding::Windows1250));
    const ImportTable t = ReadCsv(bytes, f);
    QCOMPARE(t.problem, QStringLiteral("NotText"));
    QVERIFY(t.rows.isEmpty());
    // Without NUL bytes, but full of control characters, it is no text either.
    bytes.replace('\0', '\x01');
    QCOMPARE(ReadCsv(bytes, SniffCsv(bytes)).problem, QStringLiteral("NotText"));
}

// The kind is passed as an int and cast back in the test.
void TestCsvImport::headingsGuessed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("columns"); // the table's column each file column maps to, "" for none

    // "Telefon" goes to TEL1 and "PSČ" to the invoice address, as the delivery fields need
    // "dodací" in front. "Nesmysl" matches no alias and stays free.
    QTest::newRow("czech customers") << int(ImportKind::Customers)
                                     << QStringList{"Jméno", "FIRMA", "IČO", "DIČ", "E-mail", "Telefon", "PSČ", "Rodné číslo", "Nesmysl"}
                                     << QStringList{"JMENO", "FIRMA", "ICO", "DIC", "EMAIL", "TEL1", "FA_PSC", "RODNE_CIS", ""};
    QTest::newRow("english customers") << int(ImportKind::Customers)
                                       << QStringList{"Name", "Company", "VAT number", "Mobile", "Zip code", "City", "Notes"}
                                       << QStringList{"JMENO", "FIRMA", "DIC", "TEL1", "FA_PSC", "FA_MESTO", "POZNAMKY"};
    // "Cena 1" and "Cena 2" must reach different columns, though the bare "cena" is an alias of
    // CENA1.
    QTest::newRow("czech goods") << int(ImportKind::Goods)
                                 << QStringList{"Název", "Výrobní číslo", "Typ", "Stav", "Cena 1", "Cena 2", "Záloha", "Rok výroby", "Kontrola 1"}
                                 << QStringList{"NAZEV", "KOD1", "ID_TYP", "ID_STAV", "CENA1", "CENA2", "ZALOHA", "ROK_PORIZENI", "KONTROLA1"};
    // "Price" and "price" fold to the same text. The lookup finds the first, and the second is
    // left unmapped instead of falling to CENA2.
    QTest::newRow("english goods, one heading twice") << int(ImportKind::Goods)
                                                      << QStringList{"Name", "Price", "price", "Deposit", "Year"}
                                                      << QStringList{"NAZEV", "CENA1", "", "ZALOHA", "ROK_PORIZENI"};
}

void TestCsvImport::headingsGuessed()
{
    QFETCH(int, kind);
    QFETCH(QStringList, header);
    QFETCH(QStringList, columns);
    const auto k = ImportKind(kind);
    const ImportMapping m = GuessMapping(k, header);
    // A mapping runs from field to file column; this turns it round, to be compared in the order
    // of the header. It starts as one empty string for each heading, which is also what an
    // unmapped column is expected to give.
    QStringList got(header.size());
    for (int f = 0; f < m.size(); ++f)
        if (m[f] >= 0)
            got[m[f]] = ImportFields(k)[f].column;
    QCOMPARE(got, columns);
}

// Sends a mapping set by hand through MappingText and back through GuessMapping, with the file's
// columns in another order.
void TestCsvImport::rememberedMappingWins()
{
    const QStringList header{"Kdo", "Telefon", "Mobil"};
    // Nothing in the headings names a customer; the shop mapped them by hand last time.
    ImportMapping m = GuessMapping(ImportKind::Customers, header);
    const QList<ImportField> &fields = ImportFields(ImportKind::Customers);
    // Positions in the customer table, which change if a field is put in before them; the next two
    // lines catch that for the phone columns.
    const int jmeno = 0, tel1 = 4, tel2 = 5;
    QCOMPARE(fields[tel1].column, QStringLiteral("TEL1"));
    QCOMPARE(fields[tel2].column, QStringLiteral("TEL2"));
    QCOMPARE(m[jmeno], -1);
    // The user's choices as indexes into `header`: "Kdo" is 0, "Mobil" 2 and "Telefon" 1.
    m[jmeno] = 0;
    m[tel1] = 2;
    m[tel2] = 1;
    const QString remembered = MappingText(ImportKind::Customers, m, header);
    // The next file has the same headings in another order.
    const QStringList next{"Mobil", "Kdo", "Telefon"};
    const ImportMapping again = GuessMapping(ImportKind::Customers, next, remembered);
    // By aliases alone "Kdo" would find no field, and "Telefon" would stay free because TEL1 takes
    // "Mobil". The first and third results therefore come from the remembered pairs.
    QCOMPARE(again[jmeno], 1);
    QCOMPARE(again[tel1], 0);
    QCOMPARE(again[tel2], 2);
}

// The cells follow the headings `ch` or `gh`, and both go through GuessMapping, so the headings
// must stay among the aliases. Problems are expected in the order PrepareRow finds them.
void TestCsvImport::rowsChecked_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("reasons"); // reason:field of each problem
    QTest::addColumn<bool>("duplicate");

    const QStringList ch{"Jméno", "Firma", "E-mail", "Sleva", "Typ", "IČO", "Rodné číslo"};
    QTest::newRow("fine") << int(ImportKind::Customers) << ch << QStringList{"Eva", "", "eva@example.cz", "10", "Stálý zákazník", "", ""}
                          << QStringList() << false;
    // One character more than the 64 that JMENO holds.
    QTest::newRow("name too long") << int(ImportKind::Customers) << ch << QStringList{QString(65, u'a'), "", "", "", "", "", ""}
                                   << QStringList{"TooLong:FJmeno"} << false;
    // The letter is U+010D, two bytes in UTF-8. The 64 letters take 128 bytes there and still fit,
    // because the width counts characters.
    QTest::newRow("64 letters with carons fit") << int(ImportKind::Customers) << ch
                                                << QStringList{QString(64, QChar(0x10D)), "", "", "", "", "", ""} << QStringList() << false;
    // 32 + 32 letters and a combining caron are 65 characters as read. The caron joins the last
    // "C" to make "Č", which leaves 64.
    QTest::newRow("decomposed letters fit when composed")
        << int(ImportKind::Customers) << ch << QStringList{QString(32, u'c') + QString(32, u'C') + QString(QChar(0x30C)), "", "", "", "", "", ""}
        << QStringList() << false;
    // The smiley has no place in Windows-1250, but the euro sign has, so the e-mail passes and
    // only the name is reported.
    QTest::newRow("outside windows-1250") << int(ImportKind::Customers) << ch
                                          << QStringList{"Eva ☺", "", "€uro@ex.cz", "", "", "", ""}
                                          << QStringList{"NotWin1250:FJmeno"} << false;
    QTest::newRow("discount not a number") << int(ImportKind::Customers) << ch << QStringList{"Eva", "", "", "deset", "", "", ""}
                                           << QStringList{"NotNumber:FSleva"} << false;
    // The space and the percent sign are taken off, which leaves 15.
    QTest::newRow("discount with a percent sign") << int(ImportKind::Customers) << ch << QStringList{"Eva", "", "", "15 %", "", "", ""}
                                                  << QStringList() << false;
    QTest::newRow("unknown type") << int(ImportKind::Customers) << ch << QStringList{"Eva", "", "", "", "VIP", "", ""}
                                  << QStringList{"UnknownType:FTyp"} << false;
    // "2" is taken as the ID of the second type in shop().
    QTest::newRow("type by number") << int(ImportKind::Customers) << ch << QStringList{"Eva", "", "", "", "2", "", ""} << QStringList()
                                    << false;
    // The e-mail is in order, but a customer needs a name or a company. The problem concerns the
    // whole row, so nothing follows the colon.
    QTest::newRow("neither name nor company") << int(ImportKind::Customers) << ch << QStringList{"", "", "x@y.cz", "", "", "", ""}
                                              << QStringList{"NoName:"} << false;
    // Eight cells under seven headings.
    QTest::newRow("too many columns") << int(ImportKind::Customers) << ch << QStringList{"Eva", "", "", "", "", "", "", "navíc"}
                                      << QStringList{"TooManyColumns:"} << false;
    // Without its spaces the number equals the stored 12345678; the different name does not
    // matter.
    QTest::newRow("stored ico") << int(ImportKind::Customers) << ch << QStringList{"Jiná firma", "", "", "", "", "123 45 678", ""}
                                << QStringList{"Duplicate:"} << true;
    // The case of the letters is levelled, so the key equals that of the stored "Jan Novák" with
    // the same birth number.
    QTest::newRow("stored name and birth number") << int(ImportKind::Customers) << ch
                                                  << QStringList{"jan novák", "", "", "", "", "", "800101/1234"}
                                                  << QStringList{"Duplicate:"} << true;
    QTest::newRow("same name, other birth number") << int(ImportKind::Customers) << ch
                                                   << QStringList{"Jan Novák", "", "", "", "", "", "900101/1234"} << QStringList() << false;

    const QStringList gh{"Název", "Kód", "Typ", "Stav", "Cena", "Rok", "Kontrola 1"};
    // Takes the accepted spellings together: a type by number, a state by name, a price with
    // thousands space and currency, and a date as d.m.yyyy.
    QTest::newRow("good fine") << int(ImportKind::Goods) << gh << QStringList{"Lyže", "SN-2", "2", "V opravě", "1 200 Kč", "2019", "1.4.2027"}
                               << QStringList() << false;
    // Differs from the stored SN-1 only in case. Unlike a customer's, a good's duplicate names the
    // field, FKod1.
    QTest::newRow("good code taken") << int(ImportKind::Goods) << gh << QStringList{"Lyže", "sn-1", "", "", "", "", ""}
                                     << QStringList{"Duplicate:FKod1"} << true;
    // One bad cell does not stop the checks: all three are reported, in the order of the goods
    // table. "12,50" fails for its fraction.
    QTest::newRow("good unknown state, bad price and date")
        << int(ImportKind::Goods) << gh << QStringList{"Lyže", "", "", "Rozbité", "12,50", "", "zítra"}
        << QStringList{"UnknownState:FStav", "NotNumber:FCena1", "NotDate:FKontrola1"} << false;
    // A code alone does not make up for the missing name.
    QTest::newRow("good without a name") << int(ImportKind::Goods) << gh << QStringList{"", "SN-9", "", "", "", "", ""}
                                         << QStringList{"NoName:"} << false;
}

void TestCsvImport::rowsChecked()
{
    QFETCH(int, kind);
    QFETCH(QStringList, header);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, reasons);
    QFETCH(bool, duplicate);
    const auto k = ImportKind(kind);
    // The line number 5 is arbitrary; the last check makes sure that it is passed on unchanged.
    const PreparedRow row = PrepareRow(k, cells, int(header.size()), 5, GuessMapping(k, header), shop());
    QStringList got;
    // For example "TooLong:FJmeno", or "NoName:" when the problem has no field.
    for (const RowProblem &p : row.problems)
        got << p.reason + u':' + p.field;
    QCOMPARE(got, reasons);
    QCOMPARE(row.duplicate, duplicate);
    QCOMPARE(row.line, 5);
}

// Checks what PrepareRow fills in where the file says nothing, for a customer and for a good.
void TestCsvImport::newRowsGetTheEditorsFigures()
{
    const ImportContext c = shop();
    // Finds a value by its column's name, as the order of `columns` is not fixed by the test. A
    // column that is not there gives an invalid QVariant.
    auto valueOf = [](const PreparedRow &r, const char *col) { return r.values.value(int(r.columns.indexOf(QLatin1String(col)))); };

    // A customer of type 2 without a discount gets the type's default, as in the editor.
    const QStringList ch{"Jméno", "Typ"};
    const PreparedRow cust = PrepareRow(ImportKind::Customers, {"Eva", "Stálý zákazník"}, 2, 2, GuessMapping(ImportKind::Customers, ch), c);
    QVERIFY(cust.ok());
    QCOMPARE(valueOf(cust, "ID_TYP").toInt(), 2);
    // The second entry of the discounts in shop(), {0, 5}.
    QCOMPARE(valueOf(cust, "SLEVA").toInt(), 5);
    QCOMPARE(valueOf(cust, "AKT_PUJC").toInt(), -1);
    QCOMPARE(valueOf(cust, "POCET_PRONAJMU").toInt(), 0);
    // The file has no such column, yet EMAIL is filled with empty text.
    QCOMPARE(valueOf(cust, "EMAIL").toString(), QString());

    const QStringList gh{"Název"};
    const PreparedRow good = PrepareRow(ImportKind::Goods, {"Helma"}, 1, 2, GuessMapping(ImportKind::Goods, gh), c);
    QVERIFY(good.ok());
    QCOMPARE(valueOf(good, "ID_TYP").toInt(), 1);
    QCOMPARE(valueOf(good, "ID_STAV").toInt(), 1);
    QCOMPARE(valueOf(good, "CENA1").toInt(), 0);
    QCOMPARE(valueOf(good, "PUJCENI").toInt(), -1);
    QCOMPARE(valueOf(good, "REZERVACE").toInt(), 0);
    QCOMPARE(valueOf(good, "FOTO").toString(), QStringLiteral("-"));
    // 365 days after 1 March 2026, the fixed date of shop().
    QCOMPARE(valueOf(good, "KONTROLA1").toDateTime().date(), QDate(2027, 3, 1));
}

// The stored codes hold only SN-1, so the duplicate must come from the file: "a-1" in the third
// row has the key of "A-1" in the first.
void TestCsvImport::duplicatesWithinTheFile()
{
    const QByteArray csv = QString("Název;Kód\nLyže;A-1\nHelma;B-2\nLyže 2;a-1\n").toUtf8();
    const ImportTable t = ReadCsv(csv, SniffCsv(csv));
    const QList<PreparedRow> rows = PrepareRows(ImportKind::Goods, t, GuessMapping(ImportKind::Goods, t.header), shop());
    QCOMPARE(rows.size(), 3);
    // The earlier row stays good; only the later one is marked.
    QVERIFY(rows[0].ok());
    QVERIFY(rows[1].ok());
    QVERIFY(rows[2].duplicate);
    QCOMPARE(rows[2].line, 4);
}

void TestCsvImport::xlsxFirstSheet()
{
    // A workbook as a spreadsheet program writes it: shared strings, numbers,
    // a date cell, a gap, and a second sheet that is not read.
    QTemporaryDir dir;
    // Kept in a variable because workbook_new gets a pointer into it.
    const QByteArray path = (dir.path() + QStringLiteral("/zbozi.xlsx")).toUtf8();
    lxw_workbook *wb = workbook_new(path.constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Zboží");
    lxw_worksheet *other = workbook_add_worksheet(wb, "Jiný");
    lxw_format *date = workbook_add_format(wb);
    // A date in a workbook is a number; the cell's format is what shows that it means a date.
    format_set_num_format(date, "d.m.yyyy");
    worksheet_write_string(ws, 0, 0, "Název", nullptr);
    worksheet_write_string(ws, 0, 1, "Cena", nullptr);
    worksheet_write_string(ws, 0, 2, "Kontrola 1", nullptr);
    worksheet_write_string(ws, 0, 3, "Poznámka", nullptr);
    worksheet_write_string(ws, 1, 0, "Lyže Žluťoučké", nullptr);
    worksheet_write_number(ws, 1, 1, 1200, nullptr);
    lxw_datetime dt = {2027, 4, 1, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 2, &dt, date);
    worksheet_write_string(ws, 1, 3, "dva\nřádky", nullptr);
    // Rows count from 0 here, so this is row 4 of the sheet and row 3 stays blank.
    worksheet_write_string(ws, 3, 0, "Helma", nullptr);
    worksheet_write_number(ws, 3, 1, 12.5, nullptr);
    worksheet_write_string(other, 0, 0, "nic", nullptr);
    // Closing writes the file, so it has to come before the file is opened for reading.
    QCOMPARE(int(workbook_close(wb)), int(LXW_NO_ERROR));

    QFile f(QString::fromUtf8(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString sheet;
    const ImportTable t = ReadXlsx(f.readAll(), &sheet);
    QCOMPARE(t.problem, QString());
    QCOMPARE(sheet, QStringLiteral("Zboží"));
    QCOMPARE(t.header, (QStringList{"Název", "Cena", "Kontrola 1", "Poznámka"}));
    QCOMPARE(t.rows.size(), 2);
    // The number arrives without decimals and the date as yyyy-mm-dd, a form that PrepareRow
    // accepts; the line break inside the cell is kept.
    QCOMPARE(t.rows[0], (QStringList{"Lyže Žluťoučké", "1200", "2027-04-01", "dva\nřádky"}));
    // The row ends with its last filled cell. PrepareRow treats the two cells it lacks as empty.
    QCOMPARE(t.rows[1], (QStringList{"Helma", "12.5"}));
    // The blank row is skipped but still counted, so problems are reported with the number the
    // user sees in the sheet.
    QCOMPARE(t.lines, (QList<int>{2, 4}));

    // Through the checks: the date and the price as the good's columns, the fraction refused.
    const QList<PreparedRow> rows = PrepareRows(ImportKind::Goods, t, GuessMapping(ImportKind::Goods, t.header), shop());
    QVERIFY(rows[0].ok());
    QCOMPARE(rows[0].values[rows[0].columns.indexOf(QStringLiteral("KONTROLA1"))].toDateTime().date(), QDate(2027, 4, 1));
    // "12.5" has a fraction other than zero, so the price is refused.
    QCOMPARE(rows[1].problems.first().reason, QStringLiteral("NotNumber"));
}

void TestCsvImport::xlsxThatIsNone()
{
    // The bytes start like a ZIP archive, which an xlsx file is, but no archive follows.
    QCOMPARE(ReadXlsx(QByteArray("PK\x03\x04 not really")).problem, QStringLiteral("NotXlsx"));
    QCOMPARE(ReadXlsx(QByteArray()).problem, QStringLiteral("NotXlsx"));
    QCOMPARE(XlsxColumn(QStringLiteral("A1")), 0);
    // Columns count from 0: A is 1 and B is 2, so AB is 1 × 26 + 2 = 28, less one. The row number
    // plays no part.
    QCOMPARE(XlsxColumn(QStringLiteral("AB12")), 27);
    // A reference without letters names no column.
    QCOMPARE(XlsxColumn(QStringLiteral("12")), -1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
