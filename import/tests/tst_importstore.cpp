// Storing imported customers and goods: one unit of work for the whole file
// (a refusal on a late row leaves nothing, a cancel leaves nothing), the
// figures of new rows, duplicates left out or refused with a report line, the
// mapping remembered in settings.ini, a large file seen in the customers list,
// unknown types and states created or mapped, and the window's Cancel.
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "customers/frm_customers.h"
#include "customers/frm_zakaznik.h"
#include "customers/panel_zakaznici.h"
#include "import/csvfile.h"
#include "import/frm_import.h"
#include "import/importer.h"
#include "tests/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
QByteArray customersCsv(int count, int boomAt = -1)
{
    QByteArray csv = QString("Jméno;Firma;IČO;E-mail;Sleva\n").toUtf8();
    csv.reserve(count * 60);
    for (int i = 1; i <= count; ++i) {
        // Padding to five digits makes the text order of the names equal to their numeric order up
        // to 99999, which the list test relies on.
        const QString name = i == boomAt ? QStringLiteral("BOOM") : QStringLiteral("Zákazník %1").arg(i, 5, 10, QChar(u'0'));
        csv += QStringLiteral("%1;\"Firma %2; s.r.o.\";%3;z%2@example.cz;%4\n").arg(name).arg(i).arg(10000000 + i).arg(i % 20).toUtf8();
    }
    return csv;
}

// Counts the rows with a positive ID, so rows stored under zero or a negative ID don't enter the
// figures. The table name is pasted into the SQL text, so pass only fixed names. The customers
// module's executor is used whichever table is asked for.
int count(TestModules &m, const QString &table)
{
    return m.zakaznik->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID > 0").arg(table)).toInt();
}
} // namespace

class TestImportStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void allOrNothing();
    void cancelStoresNothing();
    void refusedAndSkippedRowsReported();
    void goodsStored();
    void mappingRemembered();
    void tenThousandInTheCustomersList();
    void theWindowFromFileToReport();
    void unknownTypeCreatedStateMapped();
    void idCardAndMoreAddressesStored();
    void cancelButtonDuringLongImport();

private:
    QList<PreparedRow> prepare(ImportKind kind, const QByteArray &csv);
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
};

// Qt Test runs this before each test slot, so a test starts with its own database, modules and
// message script. The database comes first because the modules open its path.
void TestImportStore::init()
{
    // Settings is global and some tests reload it from settings.ini, so values left by an earlier
    // test are dropped here.
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    m_msgs = std::make_unique<ScriptedMessages>();
}

// Tears down in the reverse order of init: the modules opened on the database file go before the
// TestDatabase that owns it.
void TestImportStore::cleanup()
{
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
}

// Takes a file through the same steps as the window, without the window: sniffed format, guessed
// mapping, then the checks against what the database holds. The context is loaded on every call,
// so rows are judged by the data stored at that moment; call it again after an import to see the
// new rows counted. Faulty rows stay in the result with their problems listed, so its size is the
// number of data rows.
QList<PreparedRow> TestImportStore::prepare(ImportKind kind, const QByteArray &csv)
{
    const ImportTable t = ReadCsv(csv, SniffCsv(csv));
    return PrepareRows(kind, t, GuessMapping(kind, t.header), LoadImportContext(m_m->main, kind));
}

// Rows 1 to 8999 are acceptable to the database and row 9000 is not, so the count can stay
// unchanged only if the rows already inserted are rolled back.
void TestImportStore::allOrNothing()
{
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    // The database refuses one late row of the file, as it would refuse a row for any reason of its own.
    sql.exec(QStringLiteral("CREATE EXCEPTION E_IMPORT_TEST 'refused'"));
    // Commits the exception on its own, so that the trigger created next refers to something
    // already in the database. The second commit puts the trigger in force before the import
    // begins.
    m_m->main.CommitWork();
    sql.exec(QStringLiteral("CREATE TRIGGER T_IMPORT_TEST FOR CUSTOMERS BEFORE INSERT AS BEGIN "
                            "IF (NEW.JMENO = 'BOOM') THEN EXCEPTION E_IMPORT_TEST; END"));
    m_m->main.CommitWork();
    const int before = count(*m_m, QStringLiteral("CUSTOMERS"));

    const QList<PreparedRow> rows = prepare(ImportKind::Customers, customersCsv(10000, 9000));
    // BOOM passes the preparation like any other name; the refusal comes from the database alone,
    // during RunImport.
    QCOMPARE(rows.size(), 10000);
    bool thrown = false;
    try {
        // A refusal by the database leaves RunImport as a DbError, unlike a row with problems
        // found in preparation, which is counted as refused while the rest is stored.
        RunImport(m_m->main, ImportKind::Customers, rows, false);
    } catch (const db::DbError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(count(*m_m, QStringLiteral("CUSTOMERS")), before);
}

// A cancel is an ordinary result, not an exception: RunImport returns an outcome marked cancelled,
// with imported at 0 even though the work was well under way.
void TestImportStore::cancelStoresNothing()
{
    const QList<PreparedRow> rows = prepare(ImportKind::Customers, customersCsv(3000));
    int calls = 0;
    const ImportOutcome out = RunImport(m_m->main, ImportKind::Customers, rows, false, [&](int done, int total) {
        ++calls;
        // Returning false asks the import to stop. With a total of 3000 that happens at the first
        // report where done is 1500 or more.
        return done < total / 2;
    });
    QVERIFY(out.cancelled);
    QVERIFY(!out.committed);
    QCOMPARE(out.imported, 0);
    // More than one call means that at least one report let the import go on, so the cancel came
    // in the middle and not at the very start.
    QVERIFY(calls > 1);
    QCOMPARE(count(*m_m, QStringLiteral("CUSTOMERS")), 0);
}

void TestImportStore::refusedAndSkippedRowsReported()
{
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    // The stored customer whose IČO the third line of the file repeats. It must be committed
    // before prepare loads its context.
    sql.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, ICO, AKT_PUJC) VALUES (1, 1, 'Stará firma', '11111111', -1)"));
    m_m->main.CommitWork();
    const QByteArray csv = QString("Jméno;IČO;Sleva\n"
                                   "Eva;;5\n"
                                   "Nová firma;11111111;0\n"
                                   "%1;;0\n"
                                   "Ivo;;hodně\n"
                                   "Iva;22222222;\n")
                               .arg(QString(70, u'x'))
                               .toUtf8();
    const QList<PreparedRow> rows = prepare(ImportKind::Customers, csv);
    // The last argument leaves duplicates out. They are counted as skipped, apart from the refused
    // rows, but get a report line too: 1 skipped and 2 refused make 3 lines, in file order.
    ImportOutcome out = RunImport(m_m->main, ImportKind::Customers, rows, true);
    QVERIFY(out.committed);
    QCOMPARE(out.imported, 2);
    QCOMPARE(out.skipped, 1);
    QCOMPARE(out.refused, 2);
    QCOMPARE(out.report.size(), 3);
    QVERIFY2(out.report[0].startsWith(QStringLiteral("Řádek 3: už je uložen")), qPrintable(out.report[0]));
    QVERIFY2(out.report[1].startsWith(QStringLiteral("Řádek 4: Jméno a příjmení: příliš dlouhé (70/64")), qPrintable(out.report[1]));
    QVERIFY2(out.report[2].contains(QStringLiteral("hodně")), qPrintable(out.report[2]));
    // The customer inserted by hand plus Eva and Iva.
    QCOMPARE(count(*m_m, QStringLiteral("CUSTOMERS")), 3);

    const db::RowSet r = sql.select(QStringLiteral("SELECT ID, SLEVA, AKT_PUJC, POCET_PRONAJMU, VYDELANO, ID_TYP FROM CUSTOMERS WHERE JMENO = 'Eva'"));
    QCOMPARE(r.rowCount(), 1);
    // ID 1 is taken by the customer inserted above, so the new row must have been given a higher
    // one.
    QVERIFY(r.toInt(0, 0) > 1);
    QCOMPARE(r.toInt(0, 1), 5);
    // Columns absent from the file get the figures of a new customer: no current rental is -1, not
    // 0, while the number of rentals starts at 0.
    QCOMPARE(r.toInt(0, 2), -1);
    QCOMPARE(r.toInt(0, 3), 0);
    QCOMPARE(r.toInt(0, 5), 1);

    // Without leaving duplicates out, the customer with a stored IČO is stored as well.
    const QList<PreparedRow> again = prepare(ImportKind::Customers, csv);
    out = RunImport(m_m->main, ImportKind::Customers, again, false);
    QCOMPARE(out.skipped, 0);
    // Eva again (nothing makes her a duplicate), the firm with the stored IČO, and Iva, whose IČO is now stored too.
    QCOMPARE(out.imported, 3);
}

// Both rows carry the code A-1. The first is stored and the second refused, not skipped, even
// though duplicates are to be left out: a code repeated within the file is treated differently
// from one already stored.
void TestImportStore::goodsStored()
{
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // Tabs separate the columns here, and "1 000" has a space between the thousands that must be
    // read as 1000.
    const QByteArray csv = QString("Název\tKód\tCena\tZáloha\tRok\nLyže\tA-1\t250\t1 000\t2020\nHelma\tA-1\t50\t0\t\n").toUtf8();
    const QList<PreparedRow> rows = prepare(ImportKind::Goods, csv);
    const ImportOutcome out = RunImport(m_m->main, ImportKind::Goods, rows, true);
    QCOMPARE(out.imported, 1);
    QCOMPARE(out.refused, 1);
    const db::RowSet r = sql.select(QStringLiteral("SELECT NAZEV, KOD1, CENA1, ZALOHA, ROK_PORIZENI, PUJCENI, FOTO, REZERVACE FROM GOODS WHERE ID > 0"));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.toString(0, 0), QStringLiteral("Lyže"));
    QCOMPARE(r.toInt(0, 2), 250);
    QCOMPARE(r.toInt(0, 3), 1000);
    QCOMPARE(r.toInt(0, 4), 2020);
    // As with customers, -1 stands for not rented, and a missing photo is stored as "-", not as an
    // empty text.
    QCOMPARE(r.toInt(0, 5), -1);
    QCOMPARE(r.toString(0, 6), QStringLiteral("-"));
    // Once stored, its code counts for the next file.
    QVERIFY(prepare(ImportKind::Goods, csv).first().duplicate);
}

// A mapping has one entry per import field, holding the column index in the file or -1 for none.
// The saved text must tie fields to heading names and not to positions: the columns are swapped on
// reading, so field 0 moves from column 0 to 1 and field 4 from column 1 to 0.
void TestImportStore::mappingRemembered()
{
    const QStringList header{"Kdo", "Mobil"};
    ImportMapping m(ImportFields(ImportKind::Customers).size(), -1);
    m[0] = 0;
    m[4] = 1;
    Settings.Import.Customers = MappingText(ImportKind::Customers, m, header);
    QVERIFY(SaveImportSettings());
    // Clears the values in memory, so that what GuessMapping receives can only have come from the
    // saved file.
    Settings = TSettings();
    LoadSettings();
    QCOMPARE(GuessMapping(ImportKind::Customers, {"Mobil", "Kdo"}, Settings.Import.Customers).mid(0, 5),
             (ImportMapping{1, -1, -1, -1, 0}));
    // Customers and goods keep separate mappings; saving one leaves the other empty.
    QVERIFY(Settings.Import.Goods.isEmpty());
}

// The list is opened while still empty, so the 10000 rows can reach it only by a refresh after the
// import, not by its first load.
void TestImportStore::tenThousandInTheCustomersList()
{
    Tpanel_zakaznici panel;
    Tfrm_customers list;
    Tfrm_zakaznik editor;
    list.setFilterPanel(&panel);
    list.setEditor(&editor);
    m_m->openAll();
    panel.LoadTypeBoxes();
    // Every customer, not only those with a rental out (new ones have none).
    panel.checkZakVypujceno->setChecked(false);
    list.resize(900, 500);
    list.show();
    list.ViewCustomers();
    QCOMPARE(DataModule_zakaznik->IBCustomers->recordCount(), 0);

    const QList<PreparedRow> rows = prepare(ImportKind::Customers, customersCsv(10000));
    const ImportOutcome out = RunImport(m_m->main, ImportKind::Customers, rows, true);
    QVERIFY(out.committed);
    QCOMPARE(out.imported, 10000);
    // The commit's journal brings the rows into the open list.
    QVERIFY(WaitFor([] { return DataModule_zakaznik->IBCustomers->recordCount() == 10000; }, 20000));
    Query *q = DataModule_zakaznik->IBCustomers;
    // The padded names sort in numeric order, so position 0 is customer 00001 and position 9999 is
    // customer 10000. The semicolon in the company name shows that the quoted field was not split.
    QCOMPARE(q->asString(0, QStringLiteral("JMENO")), QStringLiteral("Zákazník 00001"));
    QCOMPARE(q->asString(9999, QStringLiteral("FIRMA")), QStringLiteral("Firma 10000; s.r.o."));
}

// Walks the window through its pages with next(): file, mapping, preview, import. It then saves
// the report and opens a second window to see that the corrected mapping is kept.
void TestImportStore::theWindowFromFileToReport()
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/zakaznici.csv");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A Windows-1250 export with headings the guess does not know.
        f.write(db::win1250::encode(QStringLiteral("Zákazník;Mobil;Poznámka;Sleva\r\n"
                                                   "Eva Malá;721 111 222;\"Stálá, spolehlivá\";5\r\n"
                                                   "Ivo Řezník;602 333 444;;hodně\r\n"
                                                   "%1;;;\r\n")
                                        .arg(QString(80, u'Ž'))));
    }
    Tfrm_import w(m_m->main, ImportKind::Customers);
    w.show();
    w.openFile(file);
    QCOMPARE(w.comboEncoding->currentData().toInt(), int(TextEncoding::Windows1250));
    QCOMPARE(w.comboSeparator->currentData().toString(), QStringLiteral(";"));
    QVERIFY(w.lblFileInfo->text().contains(QStringLiteral("Zákazník | Mobil")));

    w.next();
    // The mapping boxes are found by object name, comboMap_ followed by the database column. Their
    // item data is the index of the file column, or -1 for none.
    auto combo = [&](const char *column) { return w.gridMapping->findChild<QComboBox *>(QStringLiteral("comboMap_") + QLatin1String(column)); };
    QVERIFY(combo("JMENO"));
    // "Zákazník" is a customer's name, "Mobil" the mobile phone, "Poznámka" the notes.
    QCOMPARE(combo("JMENO")->currentData().toInt(), 0);
    QCOMPARE(combo("TEL1")->currentData().toInt(), 1);
    QCOMPARE(combo("POZNAMKY")->currentData().toInt(), 2);
    // The shop keeps the mobile numbers as landlines.
    combo("TEL1")->setCurrentIndex(0);
    // Selects by item data, not by position in the box, because the entry for no column comes
    // first and shifts the positions.
    combo("TEL2")->setCurrentIndex(combo("TEL2")->findData(1));
    // Pictures are saved only when this variable names a folder; the checks are the same without
    // it.
    const QString shots = qEnvironmentVariable("KOLVEX_SCREENSHOTS");
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/import-mapping.png"));

    w.next();
    QCOMPARE(w.gridPreview->rowCount(), 3);
    QCOMPARE(w.lblPreviewInfo->text(), QStringLiteral("3 řádků, uložit lze 1, nelze 2"));
    // The last preview column gives the reason why a row can't be stored and is empty for a good
    // row.
    const int last = w.gridPreview->columnCount() - 1;
    QVERIFY(w.gridPreview->item(0, last)->text().isEmpty());
    QVERIFY(w.gridPreview->item(1, last)->text().contains(QStringLiteral("hodně")));
    QVERIFY(w.gridPreview->item(2, last)->text().contains(QStringLiteral("příliš dlouhé")));
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/import-preview.png"));

    w.next();
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(w.lblResult->text(), QStringLiteral("Importováno: 1, vynecháno: 0, odmítnuto: 2."));
    const db::RowSet r = m_m->zakaznik->IBSQL1.select(QStringLiteral("SELECT JMENO, TEL1, TEL2, POZNAMKY, SLEVA FROM CUSTOMERS WHERE ID > 0"));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.toString(0, 0), QStringLiteral("Eva Malá"));
    // TEL1 was unmapped by hand, so the number must be in TEL2 alone.
    QCOMPARE(r.toString(0, 1), QString());
    QCOMPARE(r.toString(0, 2), QStringLiteral("721 111 222"));
    QCOMPARE(r.toString(0, 3), QStringLiteral("Stálá, spolehlivá"));
    QCOMPARE(r.toInt(0, 4), 5);

    const QString report = dir.path() + QStringLiteral("/zprava.txt");
    // The chooser is shared by all import windows. It is replaced so that no file dialog waits for
    // a user, and put back right after the click because the replacement refers to a local
    // variable.
    const auto chooser = Tfrm_import::ReportFileChooser();
    Tfrm_import::ReportFileChooser() = [&](QWidget *) { return report; };
    QTest::mouseClick(w.btnSaveReport, Qt::LeftButton);
    Tfrm_import::ReportFileChooser() = chooser;
    QFile f(report);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QStringLiteral("Řádek 3: Sleva: není celé číslo: hodně")));
    QVERIFY(text.contains(QStringLiteral("Řádek 4: Jméno a příjmení: příliš dlouhé (80/64 znaků)")));

    // The next file with the same headings maps as this one did, from settings.ini.
    Settings = TSettings();
    LoadSettings();
    Tfrm_import again(m_m->main, ImportKind::Customers);
    again.show();
    again.openFile(file);
    again.next();
    auto combo2 = [&](const char *column) { return again.gridMapping->findChild<QComboBox *>(QStringLiteral("comboMap_") + QLatin1String(column)); };
    // For the heading "Mobil" the guess alone would choose TEL1, as in the first window. Getting
    // -1 here shows that the remembered choice wins over the guess.
    QCOMPARE(combo2("TEL1")->currentData().toInt(), -1);
    QCOMPARE(combo2("TEL2")->currentData().toInt(), 1);
}

// Follows two unknown values through the preview: one becomes a new codebook entry, the other is
// matched to an existing one. The number of storable rows goes from 0 to 1 to 3 as the choices are
// made.
void TestImportStore::unknownTypeCreatedStateMapped()
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/zbozi.csv");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // "Snowboardy" is no goods type of the shop yet; "zánovní" is the shop's "Dobré" under another name.
        f.write(QString("Název;Kód;Typ;Stav\n"
                        "Burton 150;SB-1;Snowboardy;zánovní\n"
                        "Nitro 155;SB-2;snowboardy;Nové\n"
                        "Vrtačka;V-1;Nářadí;ZÁNOVNÍ\n")
                    .toUtf8());
    }
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // The count before the import also gives the expected ID of the new type, types + 1, as the
    // entries are numbered from 1 without gaps.
    const int types = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM TYPE_GOOD")).toInt();
    Tfrm_import w(m_m->main, ImportKind::Goods);
    w.show();
    w.openFile(file);
    w.next();
    w.next();
    // Every row names an unknown value: none can be stored, each value is offered once.
    QCOMPARE(w.lblPreviewInfo->text(), QStringLiteral("3 řádků, uložit lze 0, nelze 3"));
    QVERIFY(w.gridUnknown->isVisible());
    // Four cells hold unknown values but only two lines are offered: spellings that differ in case
    // are joined, accented letters included, and the first spelling in the file is shown.
    QCOMPARE(w.gridUnknown->rowCount(), 2);
    QCOMPARE(w.gridUnknown->item(0, 1)->text(), QStringLiteral("Snowboardy (řádků: 2)"));
    QCOMPARE(w.gridUnknown->item(1, 1)->text(), QStringLiteral("zánovní (řádků: 2)"));
    auto *typeChoice = qobject_cast<QComboBox *>(w.gridUnknown->cellWidget(0, 2));
    auto *stateChoice = qobject_cast<QComboBox *>(w.gridUnknown->cellWidget(1, 2));
    QVERIFY(typeChoice && stateChoice);
    // Settles the type for the first two rows, but the first still has the unknown state
    // "zánovní". Only the second, whose state "Nové" is known, becomes storable.
    typeChoice->setCurrentIndex(typeChoice->findData(UnknownValue::kCreateEntry));
    // Nothing is written before the import starts.
    QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM TYPE_GOOD")).toInt(), types);
    QCOMPARE(w.lblPreviewInfo->text(), QStringLiteral("3 řádků, uložit lze 1, nelze 2"));
    stateChoice->setCurrentIndex(stateChoice->findText(QStringLiteral("použít existující: Dobré")));
    QCOMPARE(w.lblPreviewInfo->text(), QStringLiteral("3 řádků, uložit lze 3, nelze 0"));
    // The preview shows the values as they will be stored, so the mapped state appears under the
    // shop's own name and not as written in the file.
    QCOMPARE(w.gridPreview->item(0, 3)->text(), QStringLiteral("Snowboardy"));
    QCOMPARE(w.gridPreview->item(0, 4)->text(), QStringLiteral("Dobré"));
    const QString shots = qEnvironmentVariable("KOLVEX_SCREENSHOTS");
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/import-unknown.png"));

    w.next();
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(w.lblResult->text(), QStringLiteral("Importováno: 3, vynecháno: 0, odmítnuto: 0."));
    // The new type is the codebook's next entry, as the codebook editor adds it.
    const db::RowSet t = sql.select(QStringLiteral("SELECT ID, TYP, BARVA FROM TYPE_GOOD ORDER BY ID"));
    QCOMPARE(t.rowCount(), types + 1);
    // Both spellings of the new type lead to a single entry; a second one would make the row count
    // types + 2.
    QCOMPARE(t.toInt(types, 0), types + 1);
    QCOMPARE(t.toString(types, 1), QStringLiteral("Snowboardy"));
    QCOMPARE(t.toString(types, 2), QStringLiteral("-"));
    const db::RowSet g = sql.select(QStringLiteral("SELECT KOD1, ID_TYP, ID_STAV FROM GOODS WHERE ID > 0 ORDER BY KOD1"));
    QCOMPARE(g.rowCount(), 3);
    QCOMPARE(g.toString(0, 0), QStringLiteral("SB-1"));
    QCOMPARE(g.toInt(0, 1), types + 1);
    // State 2 is the shop's "Dobré", reached from "zánovní" and, in the last row, from "ZÁNOVNÍ".
    // State 1 is "Nové".
    QCOMPARE(g.toInt(0, 2), 2);
    QCOMPARE(g.toInt(1, 1), types + 1);
    QCOMPARE(g.toInt(1, 2), 1);
    QCOMPARE(g.toString(2, 0), QStringLiteral("V-1"));
    QCOMPARE(g.toInt(2, 1), 1);
    QCOMPARE(g.toInt(2, 2), 2);
}

// Headings in Czech and English are mixed in one file, and the number at their end picks the
// second or third delivery address.
void TestImportStore::idCardAndMoreAddressesStored()
{
    const QByteArray csv = QString("Jméno;Číslo OP;OP vydal;Datum vydání OP;Dodací ulice 2;Dodací město 2;Delivery street 3;"
                                   "Delivery postcode 3;ICQ\n"
                                   "Eva Malá;123456789;MěÚ Tišnov;3.2.2020;Lipová 5;Brno;Main Road 1;666 01;12345678\n"
                                   "Ivo Řezník;;;31.2.2020;;;;;\n")
                           .toUtf8();
    // The second row has an impossible date, 31 February, and many empty cells. The single problem
    // expected below shows that the empty cells raise none.
    const QList<PreparedRow> rows = prepare(ImportKind::Customers, csv);
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0].ok());
    // Not a date: the row is refused with the reason.
    QCOMPARE(rows[1].problems.size(), 1);
    QCOMPARE(rows[1].problems[0].reason, QStringLiteral("NotDate"));
    QCOMPARE(rows[1].problems[0].field, QStringLiteral("FDenVydaniOP"));
    // The faulty row is handed over with the good one; RunImport itself leaves it out.
    const ImportOutcome out = RunImport(m_m->main, ImportKind::Customers, rows, true);
    QCOMPARE(out.imported, 1);
    const db::RowSet r = m_m->zakaznik->IBSQL1.select(
        QStringLiteral("SELECT CISLO_OP, VYDANO_OP, DENVYDANI_OP, DA2_ULICE, DA2_MESTO, DA3_ULICE, DA3_PSC, ICQ FROM CUSTOMERS WHERE ID > 0"));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.toString(0, 0), QStringLiteral("123456789"));
    QCOMPARE(r.toString(0, 1), QStringLiteral("MěÚ Tišnov"));
    // The day comes first: 3.2.2020 is 3 February, not 2 March.
    QCOMPARE(r.toDateTime(0, 2).date(), QDate(2020, 2, 3));
    QCOMPARE(r.toString(0, 3), QStringLiteral("Lipová 5"));
    QCOMPARE(r.toString(0, 4), QStringLiteral("Brno"));
    QCOMPARE(r.toString(0, 5), QStringLiteral("Main Road 1"));
    // The postcode is kept as text, with its space.
    QCOMPARE(r.toString(0, 6), QStringLiteral("666 01"));
    QCOMPARE(r.toString(0, 7), QStringLiteral("12345678"));
}

// Cancels through the real button while the import started by another button is still running, so
// one click is handled inside the other.
void TestImportStore::cancelButtonDuringLongImport()
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/zakaznici.csv");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(customersCsv(10000));
    }
    Tfrm_import w(m_m->main, ImportKind::Customers);
    w.show();
    w.openFile(file);
    w.next();
    w.next();
    w.next();
    // The user presses Cancel as soon as the bar first moves, while the rows go in.
    int clickedAt = -1;
    connect(w.progress, &QProgressBar::valueChanged, &w, [&](int value) {
        // Acts once, on the first value above zero. Resetting the bar to 0 must not count, and
        // later movements must not click again.
        if (clickedAt >= 0 || value <= 0)
            return;
        clickedAt = value;
        // A failed QVERIFY here leaves only this lambda, not the test; the checks after the import
        // decide about the cancel itself.
        QVERIFY(w.btnCancelImport->isEnabled());
        QTest::mouseClick(w.btnCancelImport, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    // Shows that the bar did move and the button was pressed; otherwise the checks below would say
    // nothing about cancelling.
    QVERIFY(clickedAt > 0);
    QVERIFY(w.outcome().cancelled);
    QCOMPARE(w.lblResult->text(), QStringLiteral("Import byl přerušen; nic nebylo uloženo."));
    QCOMPARE(count(*m_m, QStringLiteral("CUSTOMERS")), 0);
    // The import can be started again.
    QVERIFY(w.btnStart->isEnabled());
    // Cancel is enabled only while rows go in; afterwards the two buttons are back in their
    // starting state.
    QVERIFY(!w.btnCancelImport->isEnabled());
}

// Supplies the main function with the application object that the widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestImportStore)
#include "tst_importstore.moc"
