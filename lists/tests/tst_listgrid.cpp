// The list grid over a query (columns, titles, settings, sort arrow, current
// row) and the export of its rows to each format, every file read back.
#include "lists/gridexport.h"
#include "lists/listgrid.h"
#include "base/settings.h"
#include "tests/testdb.h"

#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The rows the grid shows: names with commas, quotes, line breaks and markup.
const QList<QStringList> kNames{
    {QStringLiteral("Čáp, \"Kuba\""), QStringLiteral("ČÁP servis")},
    {QStringLiteral("Žofie <b>Nová</b>"), QString()},
    {QStringLiteral(" mezera "), QStringLiteral("Řádek 1\nřádek 2")},
};

// Runs the external unzip tool, which -p makes write the member to its standard output, and waits
// up to 30 seconds. Without the tool or the member the result is empty, and the callers' checks
// for content fail.
QByteArray unzipped(const QString &archive, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// The character data of an XML document, element by element.
QStringList xmlTexts(const QByteArray &xml)
{
    QStringList texts;
    QXmlStreamReader r(xml);
    QString current;
    // Text is collected up to the next end element, so pieces the reader delivers separately are
    // joined, and pieces of whitespace alone are dropped. Text before an inner element goes with
    // it: x, an inner element holding y, then z give "xy" and "z".
    while (!r.atEnd()) {
        r.readNext();
        if (r.isCharacters() && !r.isWhitespace())
            current += r.text();
        else if (r.isEndElement() && !current.isEmpty()) {
            texts << current;
            current.clear();
        }
    }
    return texts;
}

// A comma-separated file as a list of records (quotes and doubled quotes).
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    // Between an opening quote and its closing one, quoted is true and commas and line breaks are
    // plain text. The other flag tells whether a record has begun: after a line end it is false,
    // so no empty record is added at the end of the text; after a comma it is true, so "a," gives
    // two fields, the second empty.
    bool quoted = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, and the second must be skipped or it
            // would close the field: "5"" disk" reads 5" disk.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            record << field;
            field.clear();
            any = true;
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            any = false;
            ++i;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty())
        records << (record << field);
    return records;
}

} // namespace

// The slots share one database, its modules, one query and one grid, all built in initTestCase(),
// and run in the order declared. The order matters: fittedToTheRowsInView() adds 300 customers to
// the table m_query reads without a condition, so it stands after the exports, which expect three
// rows. ScriptedMessages supplies the answers to questions and ExportFileChooser() the file to
// write, so the exports run without a user.
class TestListGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void columnsTitlesAndSettings();
    void sortArrowAndCurrentRow();
    void csvLine_data();
    void csvLine();
    void exportEachFormat_data();
    void exportEachFormat();
    void exportAsksBeforeReplacing();
    void exportNameChoosesTheFormat_data();
    void exportNameChoosesTheFormat();
    void fittedToTheRowsInView();

private:
    ExportTable expectedTable() const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<ListGrid> m_grid;
};

void TestListGrid::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    sql.exec(QStringLiteral("UPDATE TYPE_CUSTOMER SET BARVA='clYellow' WHERE ID=2"));
    const double earned[] = {1234.5, 0, 99.99};
    // Row i gets ID and type i + 1 and AKT_PUJC i - 1, that is -1, 0 and 1: one row for each case
    // of the marker column, no icon, icon 0 and icon 1. ICO holds a text that must not turn up in
    // an export, as its column is hidden below.
    for (int i = 0; i < kNames.size(); ++i)
        sql.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, FIRMA, AKT_PUJC, VYDELANO, ICO) "
                                "VALUES (?, ?, ?, ?, ?, ?, 'skryté')"),
                 {i + 1, i + 1, kNames[i][0], kNames[i][1], i - 1, earned[i]});
    m_m->main.CommitWork();
    // Ordered by ID, so grid row i is kNames[i], which the row numbers in the tests rely on. BARVA
    // comes from the customer type and is no column of the grid; the model reads it for the row
    // colour.
    m_query = std::make_unique<Query>(m_m->main, QStringLiteral("IBTest"),
                                      QStringLiteral("SELECT A.*, B.TYP, B.BARVA FROM CUSTOMERS A "
                                                     "JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID ORDER BY A.ID"));
    m_query->open();
    QList<ListColumn> cols;
    auto col = [&](const char *field, const char *key, bool marker = false) {
        ListColumn c;
        c.field = QLatin1String(field);
        c.key = QLatin1String(key);
        c.titleKey = marker ? QString() : c.key;
        c.marker = marker;
        if (c.field == QLatin1String("VYDELANO"))
            c.format = MoneyText;
        cols << c;
    };
    col("AKT_PUJC", "PocetPujceni", true);
    col("JMENO", "Jmeno");
    col("FIRMA", "Firma");
    col("ICO", "Ico");
    col("VYDELANO", "Vydelano");
    m_grid = std::make_unique<ListGrid>();
    m_grid->setColumns(m_query.get(), cols);
    m_grid->columnsModel()->setRowColorFields({QStringLiteral("BARVA")});
    // Set directly, the titles do not depend on the language files. The comma and the angle
    // brackets in them put CSV quoting and HTML escaping to work in the header line too.
    m_grid->columnsModel()->setTitle(1, QStringLiteral("Jméno"));
    m_grid->columnsModel()->setTitle(2, QStringLiteral("Firma, s.r.o."));
    m_grid->columnsModel()->setTitle(3, QStringLiteral("IČO"));
    m_grid->columnsModel()->setTitle(4, QStringLiteral("Vyděláno <Kč>"));
    m_grid->setColumnHidden(3, true);
    m_grid->resize(600, 300);
    m_grid->show();
}

// The grid shows the query, the query works through the modules' connection, and the modules work
// on the test database, so each goes before what it rests on.
void TestListGrid::cleanupTestCase()
{
    m_grid.reset();
    m_query.reset();
    m_m.reset();
    m_db.reset();
}

void TestListGrid::columnsTitlesAndSettings()
{
    ListGrid grid;
    ListColumn a, b, c;
    a.field = QStringLiteral("ID");
    a.titleKey = QStringLiteral("Cislo");
    b.field = QStringLiteral("CENA_CELK");
    b.titleKey = QStringLiteral("CelkCena");
    c.field = QStringLiteral("MISSING");
    grid.setColumns(m_query.get(), {a, b, c});
    QCOMPARE(grid.model()->columnCount(), 3);
    // A field the query lacks shows nothing rather than failing.
    QVERIFY(grid.model()->index(0, 2).data().toString().isEmpty());
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(grid.model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    grid.applyTitles(QStringLiteral("RentsColumn"), QStringLiteral("Kč"));
    const QString title = grid.model()->headerData(1, Qt::Horizontal).toString();
    QVERIFY(!title.contains(QStringLiteral("%s")));
    // Position i of View and Height belongs to column i, and Height holds widths. The "x" is
    // neither empty nor a number, so column 2 is expected to keep the 100 that ListColumn starts
    // with.
    TParamsColumn p;
    p.View[0] = QStringLiteral("False");
    p.View[1] = QStringLiteral("false"); // only "False" hides
    p.Height[1] = QStringLiteral("155");
    p.Height[2] = QStringLiteral("x");
    grid.applyColumnSettings(p);
    QVERIFY(grid.isColumnHidden(0));
    QVERIFY(!grid.isColumnHidden(1));
    QCOMPARE(grid.columnWidth(1), 155);
    QCOMPARE(grid.columnWidth(2), 100);
    const QList<ColumnState> states = grid.columnStates();
    QCOMPARE(states.size(), 3);
    QVERIFY(!states[0].visible);
    QCOMPARE(states[1].width, 155);
}

void TestListGrid::sortArrowAndCurrentRow()
{
    // titleClick() decides by the marked field, not by sort.field: nothing is marked yet, so the
    // first click sorts ascending. Once JMENO is marked, the second click flips to descending, and
    // FIRMA, being another column, starts ascending again.
    ListSort sort{QStringLiteral("JMENO "), false};
    // Nothing marked: the first click sorts ascending.
    sort.titleClick(QStringLiteral("JMENO"), m_grid->markedField());
    QVERIFY(!sort.descending);
    m_grid->markSorted(sort.field, sort.descending);
    QCOMPARE(m_grid->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(m_grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    sort.titleClick(QStringLiteral("JMENO"), m_grid->markedField());
    QVERIFY(sort.descending);
    m_grid->markSorted(sort.field, sort.descending);
    QCOMPARE(m_grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    sort.titleClick(QStringLiteral("FIRMA"), m_grid->markedField());
    QVERIFY(!sort.descending);
    // A field the grid does not show: no arrow, but it counts as marked.
    m_grid->markSorted(QStringLiteral("ID"), false);
    QVERIFY(!m_grid->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(m_grid->markedField(), QStringLiteral("ID"));

    // The selection and the query's current row follow each other.
    m_grid->selectRow(2);
    QCOMPARE(m_query->currentRow(), 2);
    m_query->locate(QStringLiteral("ID"), 2);
    QCOMPARE(m_grid->currentIndex().row(), 1);
    // Reopened, the grid selects the query's current row.
    m_query->reopen();
    // Reopening puts the query back on its first row, and the selection has to follow it there
    // from row 1.
    QCOMPARE(m_grid->currentIndex().row(), 0);
    QCOMPARE(m_grid->model()->rowCount(), 3);
    // Row colours: type 2 is yellow, the marker column keeps its own.
    QCOMPARE(m_grid->model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    // An invalid value leaves the cell to the grid's own background: the marker column even in the
    // coloured row, and row 0 because its type is expected to have no colour.
    QVERIFY(!m_grid->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(!m_grid->model()->index(0, 1).data(Qt::BackgroundRole).isValid());
}

// A field is quoted for a comma, a quote, a line break or a blank at its edge; blanks inside, as
// in "b c", and empty fields need no quotes. The expected line has no line end.
void TestListGrid::csvLine_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << QStringList{"a", "b c", ""} << "a,b c,";
    QTest::newRow("comma") << QStringList{"Novák, Jan"} << "\"Novák, Jan\"";
    QTest::newRow("quote") << QStringList{"5\" disk"} << "\"5\"\" disk\"";
    QTest::newRow("line break") << QStringList{"a\nb", "x"} << "\"a\nb\",x";
    QTest::newRow("edge blanks") << QStringList{" a"} << "\" a\"";
}

void TestListGrid::csvLine()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, line);
    QCOMPARE(CsvLine(fields), line);
    QCOMPARE(parseCsv(line + QStringLiteral("\r\n")), QList<QStringList>{fields});
}

// What the exports must contain: the visible columns that are not markers. The sums go through
// MoneyText(), as in the grid, so the expected texts follow the locale's number format.
ExportTable TestListGrid::expectedTable() const
{
    ExportTable t;
    t.headers = QStringList{QStringLiteral("Jméno"), QStringLiteral("Firma, s.r.o."), QStringLiteral("Vyděláno <Kč>")};
    const QStringList money{MoneyText(1234.5), MoneyText(0.0), MoneyText(99.99)};
    for (int i = 0; i < kNames.size(); ++i)
        t.rows << QList<ExportCell>{{kNames[i][0], {}}, {kNames[i][1], {}}, {money[i], {}}};
    return t;
}

void TestListGrid::exportEachFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("MS Word") << int(ExportFormat::Word) << "odt";
    QTest::newRow("MS Excel") << int(ExportFormat::Excel) << "xlsx";
    QTest::newRow("HTML") << int(ExportFormat::Html) << "html";
    QTest::newRow("CSV") << int(ExportFormat::Csv) << "csv";
    QTest::newRow("XML") << int(ExportFormat::Xml) << "xml";
}

void TestListGrid::exportEachFormat()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    ScriptedMessages msgs;
    const QString base = m_db->folder() + QStringLiteral("/export");
    // Gives a name without an extension, so ExportGrid() has to add the one of the format. The
    // function holds the test's local variables by reference and so has to be cleared before they
    // go.
    ExportFileChooser() = [&](QWidget *) { return std::optional<ExportTarget>(ExportTarget{base, ExportFormat(format)}); };
    QVERIFY(ExportGrid(nullptr, *m_grid, QStringLiteral("Zákazníci"), ExportTexts{}));
    ExportFileChooser() = {};
    QVERIFY(msgs.all().isEmpty());
    const QString file = base + u'.' + suffix;
    QVERIFY(QFileInfo::exists(file));
    const ExportTable want = expectedTable();
    // Empty cells are left out: xmlTexts() yields nothing for them, and looking for an empty text
    // would succeed in any file.
    QStringList wantTexts = want.headers;
    for (const auto &row : want.rows)
        for (const ExportCell &c : row)
            if (!c.text.isEmpty())
                wantTexts << c.text;

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    switch (ExportFormat(format)) {
    case ExportFormat::Word: {
        QCOMPARE(unzipped(file, QStringLiteral("mimetype")), QByteArray("application/vnd.oasis.opendocument.text"));
        const QString text = xmlTexts(unzipped(file, QStringLiteral("content.xml"))).join(u'|');
        QVERIFY(text.contains(QStringLiteral("Zákazníci")));
        // Each text is looked for line by line, since a line break within a cell need not reach
        // the document's character data as a line feed.
        for (const QString &t : wantTexts)
            for (const QString &line : t.split(u'\n'))
                QVERIFY2(text.contains(line), qPrintable(line));
        // The marker column and the hidden column are not written.
        QVERIFY(!text.contains(QStringLiteral("skryté")));
        break;
    }
    case ExportFormat::Excel: {
        const QStringList strings = xmlTexts(unzipped(file, QStringLiteral("xl/sharedStrings.xml")));
        for (const QString &h : want.headers)
            QVERIFY2(strings.contains(h), qPrintable(h));
        QVERIFY(strings.contains(kNames[2][1]));
        QVERIFY(!strings.contains(QStringLiteral("skryté")));
        // Money as numbers, not texts.
        const QByteArray sheet = unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        QList<double> numbers;
        // Matches cells of column C, the third one written, that have at most a style attribute. A
        // shared text cell carries a type attribute as well and does not match, so the header is
        // passed over and the three sums remain.
        static const QRegularExpression value(QStringLiteral("<c r=\"C\\d+\"(?: s=\"\\d+\")?><v>([^<]*)</v>"));
        for (const QRegularExpressionMatch &m : value.globalMatch(QString::fromUtf8(sheet)))
            numbers << m.captured(1).toDouble();
        QCOMPARE(numbers.size(), 3);
        QCOMPARE(numbers[0], 1234.5);
        QCOMPARE(numbers[1], 0.0);
        // 99.99 has no exact binary value, so it is compared with a tolerance; the other two are
        // exact, and qFuzzyCompare() does not work against 0.
        QVERIFY(qFuzzyCompare(numbers[2], 99.99));
        QVERIFY(unzipped(file, QStringLiteral("xl/workbook.xml")).contains("Zákazníci"));
        break;
    }
    case ExportFormat::Html: {
        const QString html = QString::fromUtf8(bytes);
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(html.contains(QStringLiteral("<th>Vyděláno &lt;Kč&gt;</th>")));
        QVERIFY(html.contains(QStringLiteral("<td>Žofie &lt;b&gt;Nová&lt;/b&gt;</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>Čáp, &quot;Kuba&quot;</td>")));
        QCOMPARE(html.count(QStringLiteral("<tr>")), 4);
        break;
    }
    case ExportFormat::Csv: {
        // The three bytes of the UTF-8 byte order mark are cut off before parsing; otherwise they
        // would stick to the first title.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[0], want.headers);
        for (int r = 0; r < want.rows.size(); ++r) {
            QStringList texts;
            for (const ExportCell &c : want.rows[r])
                texts << c.text;
            QCOMPARE(records[r + 1], texts);
        }
        break;
    }
    case ExportFormat::Xml: {
        QXmlStreamReader r(bytes);
        QStringList headers, fields;
        QList<QStringList> rows;
        QString title;
        // readElementText() reads up to the end of its element, so the loop goes on behind it. A
        // cell joins the latest row, which its row element has added before. Malformed XML ends
        // the loop as well, hence the error check after it.
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            if (r.name() == QLatin1String("export"))
                title = r.attributes().value(QStringLiteral("title")).toString();
            else if (r.name() == QLatin1String("column")) {
                fields << r.attributes().value(QStringLiteral("name")).toString();
                headers << r.readElementText();
            } else if (r.name() == QLatin1String("row"))
                rows << QStringList();
            else if (r.name() == QLatin1String("cell"))
                rows.last() << r.readElementText();
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        QCOMPARE(title, QStringLiteral("Zákazníci"));
        QCOMPARE(fields, (QStringList{"JMENO", "FIRMA", "VYDELANO"}));
        QCOMPARE(headers, want.headers);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2], (QStringList{kNames[2][0], kNames[2][1], MoneyText(99.99)}));
        break;
    }
    }
}

void TestListGrid::exportAsksBeforeReplacing()
{
    ScriptedMessages msgs;
    const QString file = m_db->folder() + QStringLiteral("/stary.csv");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("puvodni");
    }
    ExportFileChooser() = [&](QWidget *) { return std::optional<ExportTarget>(ExportTarget{file, ExportFormat::Csv}); };
    ExportTexts texts{QStringLiteral("Soubor %s existuje. Přepsat?"), QStringLiteral("Export"), QStringLiteral("Chyba")};
    msgs.answers = {false};
    QVERIFY(!ExportGrid(nullptr, *m_grid, QStringLiteral("X"), texts));
    // The %s of the question has to be filled with the full path; the same text is built here with
    // %1 for arg().
    QCOMPARE(msgs.questions, QStringList{QStringLiteral("Soubor %1 existuje. Přepsat?").arg(file)});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("puvodni"));
    f.close();
    msgs.answers = {true};
    QVERIFY(ExportGrid(nullptr, *m_grid, QStringLiteral("X"), texts));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Jméno"));
    f.close();
    // A file that cannot be written is reported.
    ExportFileChooser() = [&](QWidget *) {
        return std::optional<ExportTarget>(ExportTarget{m_db->folder() + QStringLiteral("/chybi/x.xlsx"), ExportFormat::Excel});
    };
    // The folder chybi was never created, so the file cannot be opened for writing. One error in
    // total also shows that the steps before reported none.
    QVERIFY(!ExportGrid(nullptr, *m_grid, QStringLiteral("X"), texts));
    QCOMPARE(msgs.errors.size(), 1);
    QVERIFY(msgs.errors.first().startsWith(QStringLiteral("Chyba")));
    // Cancelled: nothing happens.
    ExportFileChooser() = [](QWidget *) { return std::optional<ExportTarget>(); };
    QVERIFY(!ExportGrid(nullptr, *m_grid, QStringLiteral("X"), texts));
    ExportFileChooser() = {};
}

// A known extension wins over the filter, and the name stays as typed, its case included. Without
// one, or with an unknown one, the filter decides and its extension is appended rather than put in
// place of the old: shop.2024 under Word becomes shop.2024.odt.
void TestListGrid::exportNameChoosesTheFormat_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("format");
    const int word = int(ExportFormat::Word), excel = int(ExportFormat::Excel), csv = int(ExportFormat::Csv);
    QTest::newRow("csv under the Word filter") << "mismatch.csv" << word << "mismatch.csv" << csv;
    QTest::newRow("upper-case extension") << "LIST.XLSX" << csv << "LIST.XLSX" << excel;
    QTest::newRow("htm") << "page.htm" << excel << "page.htm" << int(ExportFormat::Html);
    QTest::newRow("txt is comma-separated") << "notes.txt" << word << "notes.txt" << csv;
    QTest::newRow("no extension") << "export" << excel << "export.xlsx" << excel;
    QTest::newRow("unknown extension") << "shop.2024" << word << "shop.2024.odt" << word;
}

void TestListGrid::exportNameChoosesTheFormat()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(int, format);
    ScriptedMessages msgs;
    const QString dir = m_db->folder() + u'/';
    ExportFileChooser() = [&](QWidget *) { return std::optional<ExportTarget>(ExportTarget{dir + typed, ExportFormat(filter)}); };
    QVERIFY(ExportGrid(nullptr, *m_grid, QStringLiteral("Zákazníci"), ExportTexts{}));
    ExportFileChooser() = {};
    QFile f(dir + written);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(written));
    const QByteArray bytes = f.readAll();
    // Zip containers (OpenDocument, xlsx) start with "PK"; the text formats do not.
    const bool zipped = bytes.startsWith("PK");
    QCOMPARE(zipped, format == int(ExportFormat::Word) || format == int(ExportFormat::Excel));
    if (format == int(ExportFormat::Csv))
        QVERIFY(bytes.contains("Jméno") || QString::fromUtf8(bytes).contains(QStringLiteral("Jméno")));
    if (format == int(ExportFormat::Html))
        QVERIFY(bytes.toLower().contains("<table"));
    // An odt file is a zip too; the member sharedStrings.xml shows that this one is a workbook.
    if (format == int(ExportFormat::Excel))
        QVERIFY(!unzipped(dir + written, QStringLiteral("xl/sharedStrings.xml")).isEmpty());
}

QTEST_MAIN(TestListGrid)
#include "tst_listgrid.moc"

void TestListGrid::fittedToTheRowsInView()
{
    // 300 short names, and one long name far below the rows in view.
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    const QString longName = QString(40, QLatin1Char('W'));
    // IDs 101 to 400 without 103 make 299 rows. 103 is added later and then falls in third place,
    // in view; the long name has the highest ID and so the last row.
    for (int id = 101; id <= 400; ++id)
        if (id != 103)
            sql.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (?, 1, ?)"),
                     {id, id == 400 ? longName : QStringLiteral("Li")});
    m_m->main.CommitWork();
    // The condition on ID leaves out the customers of the other tests and lets the parameter
    // choose between all the new rows (101) and the long name alone (400).
    Query query(m_m->main, QStringLiteral("IBFit"),
                QStringLiteral("SELECT ID, JMENO FROM CUSTOMERS WHERE ID >= ? ORDER BY ID"));
    query.setParams({101});
    query.open();
    ListColumn name;
    name.field = QStringLiteral("JMENO");
    name.key = QStringLiteral("Jmeno");
    ListGrid grid;
    grid.setColumns(&query, {name});
    // The title is a single letter, so the values decide the width.
    grid.columnsModel()->setTitle(0, QStringLiteral("J"));
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int longWidth = grid.fontMetrics().horizontalAdvance(longName);
    // The fit runs by itself after the rows change, not within the calls above, so the width is
    // waited for; the further 50 ms let a fit still pending finish before the width is taken.
    QTRY_VERIFY(grid.columnWidth(0) >= 24);
    QTest::qWait(50);
    const int narrow = grid.columnWidth(0);
    QVERIFY2(narrow < longWidth, qPrintable(QString::number(narrow)));

    // A row another change puts in view widens the column to it.
    const QString midName = QString(15, QLatin1Char('M'));
    sql.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (103, 1, ?)"), {midName});
    m_m->main.CommitWork();
    QTRY_COMPARE(query.recordCount(), 300);
    const int midWidth = grid.fontMetrics().horizontalAdvance(midName);
    QTRY_VERIFY2(grid.columnWidth(0) >= midWidth, qPrintable(QString::number(grid.columnWidth(0))));
    // Still below the long name's width: the new row was measured, the last one, out of view, was
    // not.
    QVERIFY(grid.columnWidth(0) < longWidth);
    const int widened = grid.columnWidth(0);

    // Out of sight the rows change and nothing is measured; shown, the column
    // fits the long name now in view.
    grid.hide();
    // One row is left, the long name. The hidden grid must keep its old width, and the wait gives
    // an unwanted fit the time to show.
    query.setParams({400});
    query.close();
    query.open();
    QTest::qWait(50);
    QCOMPARE(grid.columnWidth(0), widened);
    grid.show();
    // Fitting stops at kMaxFittedWidth, so a name wider than 360 pixels need only reach that.
    QTRY_VERIFY(grid.columnWidth(0) >= std::min(longWidth, int(ListGrid::kMaxFittedWidth)));

    // The widths measured are kept per text; a larger font measures anew.
    query.setParams({101});
    query.close();
    query.open();
    // Called directly, so the width can be read on return. It has to be under the limit here, or
    // the larger font could not widen the column any further.
    grid.fitColumns();
    const int before = grid.columnWidth(0);
    QVERIFY(before < ListGrid::kMaxFittedWidth);
    QFont bigger = grid.font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
    // The new font has to put the widths kept per text out of use; otherwise the same rows would
    // be found at their old widths and the column would not grow.
    grid.setFont(bigger);
    grid.fitColumns();
    QVERIFY2(grid.columnWidth(0) > before,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(grid.columnWidth(0))));
}
