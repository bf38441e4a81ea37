// The database the creation command makes: every table and column the program
// uses, with types wide enough, and the triggers that post EVENT_DB.
#include "data/dbcreate.h"
#include "data/query.h"
#include "tests/testdb.h"

#include <QtTest>

namespace {

// Column lists as the shop's data needs them: I integer, S small integer,
// F floating point, D date-and-time, Tn text of n characters.
const QMap<QString, QString> kTables = {
    {"CUSTOMERS",
     "ID:I ID_TYP:I JMENO:T64 FIRMA:T64 ICO:T34 DIC:T34 TEL1:T32 TEL2:T32 TEL3:T32 EMAIL:T64 WEB:T64 ICQ:T64 "
     "RODNE_CIS:T16 CISLO_OP:T32 VYDANO_OP:T64 DENVYDANI_OP:D FA_ULICE:T64 FA_CISLO:T16 FA_MESTO:T64 FA_PSC:T16 "
     "FA_NAZEV:T64 DA1_ULICE:T64 DA1_CISLO:T16 DA1_MESTO:T64 DA1_PSC:T16 DA2_ULICE:T64 DA2_CISLO:T16 DA2_MESTO:T64 "
     "DA2_PSC:T16 DA3_ULICE:T64 DA3_CISLO:T16 DA3_MESTO:T64 DA3_PSC:T16 DA1_NAZEV:T64 DA2_NAZEV:T64 DA3_NAZEV:T64 "
     "SLEVA:I AKT_PUJC:S POCET_PRONAJMU:I VYDELANO:F POZNAMKY:T2056 TISK:I"},
    {"TYPE_CUSTOMER", "ID:I TYP:T32 SLEVA:I BARVA:T32"},
    {"GOODS",
     "ID:I NAZEV:T32 POPIS:T258 ID_TYP:I ID_STAV:I CENA1:I CENA2:I CENA3:I ZALOHA:I KOD1:T32 KOD2:T32 ROK_PORIZENI:I "
     "KONTROLA1:D KONTROLA2:D KONTROLA1_POPIS:T66 KONTROLA2_POPIS:T66 POZNAMKY:T1024 FOTO:T128 PRISLUSENTSVI:T128 "
     "PUJCENI:S PUJCENO_OD:D PUJCENO_DO:D POCET_PUJC:I VYDELANO:F REZERVACE:S"},
    {"TYPE_GOOD", "ID:I TYP:T32 BARVA:T16"},
    {"STATE_GOOD", "ID:I STAV:T32 BARVA:T16"},
    {"RESERVE", "ID:I ID_ZBOZI:I OD_CAS:D DO_CAS:D VLASTNIK:T128 TEXT:T256"},
    {"RENT",
     "ID:I EVID_CISLO:I STAV_PUJC:S PUJC_OD:D PUJC_DO:D CENA_CELK:F ZALOHA_CELK:I SLEVA:I CIS_FAKT:T14 ID_ZAK:I "
     "ZAK_JMENO:T64 ZAK_FIRMA:T64 ZAK_ICO:T32 ZAK_DIC:T32 ZAK_CISLOOP:T32 ZAK_VYSTAVOP:T64 ZAK_DENVYDANIOP:D "
     "ZAK_RODNEC:T16 ZAK_FULICE:T64 ZAK_FCISLO:T16 ZAK_FMESTO:T64 ZAK_FPSC:T16 ZAK_TEL:T32 ZAK_OSTATNI:T128 "
     "ZAS_JMENO:T64 ZAS_CISLOOP:T32 ZAS_VYSTAVOP:T64 ZAS_RODNEC:T16 ZAS_DENVYDANIOP:D ID_ZBOZI1:I ID_ZBOZI2:I "
     "ID_ZBOZI3:I ID_ZBOZI4:I ID_ZBOZI5:I ID_ZBOZI6:I ID_ZBOZI7:I ID_ZBOZI8:I ID_ZBOZI9:I ID_ZBOZI10:I ID_ZBOZI11:I "
     "ID_ZBOZI12:I ID_ZBOZI13:I ID_ZBOZI14:I ID_ZBOZI15:I USER_PUJC:I USER_EDIT:I"},
    {"RENT_GOOD", "ID:I ID_ZBOZI:I CENA1:I CENA2:I CENA3:I ZALOHA:I POZNAMKA:T512"},
    {"INVOICE",
     "ID:I CIS_FAKT:I ID_VYP:I FORMA:S STORNO:S USER_VYSTAV:I USER_EDIT:I SLEVA:I NAZEV:T64 JMENO:T64 ICO:T32 "
     "DIC:T32 ULICE:T64 CISLO:T16 MESTO:T64 PSC:T16 STAT:T64 DAT_VYSTAV:D DAT_UZP:D DAT_SPLAT:D TEXT:T1024 UCET:T32 "
     "CENA_S_DPH:F CENA_BEZ_DPH:F"},
    {"INVOICE_FORM", "ID:I FORMA:T64"},
    {"TEXT_CONTRACT", "ID:I POPIS:T32 TEXT:T1024"},
    {"KOLVEX",
     "ID:I NAZEV:T64 JMENO:T64 ULICE:T64 CISLO:T16 MESTO:T64 PSC:T16 STAT:T64 ICO:T32 DIC:T32 TEL1:T32 TEL2:T32 "
     "TEL3:T32 EMAIL:T64 WEB:T64 UCET1_CISLO:T34 UCET2_CISLO:T34 UCET3_CISLO:T34 UCET1_POPIS:T32 UCET2_POPIS:T32 "
     "UCET3_POPIS:T32 SPLATNOST_FAKT:I TEXT:T512"},
    // The password column holds a hash: at least 128 characters.
    {"USERS",
     "ID:I JMENO:T64 HESLO:T128 NUM_LOGIN:I POCET_NEWVYP:I POCET_EDITVYP:I POCET_NEWFAKT:I POCET_EDITFAKT:I PRAVA:S"},
};

// Turns Firebird's RDB$FIELD_TYPE code into the letters used by kTables; charLength matters only
// for text, so 37 with length 64 gives "T64". An unlisted type becomes "?" and its number. That
// matches no wanted code, so the comparison fails and its message shows which type was found.
// Fixed-length CHAR is among the unlisted ones, since its values would come back padded.
QString typeCode(int fieldType, int charLength)
{
    switch (fieldType) {
    case 7: return QStringLiteral("S");
    case 8: return QStringLiteral("I");
    case 27: return QStringLiteral("F");
    case 35: return QStringLiteral("D");
    case 37: return QStringLiteral("T%1").arg(charLength);
    default: return QStringLiteral("?%1").arg(fieldType);
    }
}

} // namespace

// Checks one freshly created database, shared by all the tests, mostly by asking Firebird's system
// tables instead of reading the creation script. kTables is the measure for the columns, the list
// of tables and the triggers, so a new table must be entered there too. The tests leave no rows
// behind: the one insert is rolled back.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tableColumns_data();
    void tableColumns();
    void noOtherTables();
    void dialectAndCharacterSet();
    void everyTablePostsTheEvent();
    void textsComeBackUnpadded();
    void starterRows();
    void scriptSplitting();
    void refusesToOverwrite();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_mod;
};

void TestSchema::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_mod = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_mod->connected);
}

// Makes one data row per table, so a failure names its table and the remaining tables are still
// checked.
void TestSchema::tableColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    for (auto it = kTables.begin(); it != kTables.end(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

// Reads the real columns of a table into a map and looks up each wanted one. The check goes one
// way: a column that the database has and kTables lacks is not reported.
void TestSchema::tableColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    SqlExecutor sql(m_mod->main);
    // A column's type is not stored with the column but in the RDB$FIELDS row that
    // RDB$FIELD_SOURCE names, hence the join. The names are trimmed because the system tables may
    // pad them with blanks, and a padded key would not be found in the map. The length is taken in
    // characters, the unit of kTables, not in bytes.
    const db::RowSet rows = sql.select(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON RF.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME WHERE RF.RDB$RELATION_NAME = ?"), {table});
    QMap<QString, QString> actual;
    for (int r = 0; r < rows.rowCount(); ++r)
        actual.insert(rows.toString(r, 0), typeCode(int(rows.toInt(r, 1)), int(rows.toInt(r, 2))));
    for (const QString &column : columns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "JMENO:T64" splits into the name JMENO and the wanted type T64.
        const QString name = column.section(QLatin1Char(':'), 0, 0);
        const QString want = column.section(QLatin1Char(':'), 1);
        QVERIFY2(actual.contains(name), qPrintable(table + "." + name + " is missing"));
        const QString got = actual.value(name);
        if (want.startsWith(QLatin1Char('T'))) {
            // The kind is checked before the width, so that mid(1) below is a plain number on both
            // sides.
            QVERIFY2(got.startsWith(QLatin1Char('T')), qPrintable(table + "." + name + " is " + got));
            // The width is a minimum: for a wanted T64, T128 passes and T32 fails. Other types
            // must match exactly, so an integer where a small integer is wanted is an error.
            QVERIFY2(got.mid(1).toInt() >= want.mid(1).toInt(), qPrintable(table + "." + name + " is " + got));
        } else {
            QCOMPARE(got, want);
        }
    }
    // The identifier is the primary key: a second row with the same ID is refused.
    const QVariant pk = sql.scalar(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$INDEX_SEGMENTS S ON C.RDB$INDEX_NAME = S.RDB$INDEX_NAME "
        "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND TRIM(S.RDB$FIELD_NAME) = 'ID'"), {table});
    // The count is 0 when the table has no primary key or the key does not include ID.
    QCOMPARE(pk.toInt(), 1);
}

// Compares the complete list of names, so a table left out and a table too many both fail. Views
// are rows of RDB$RELATIONS as well and would be reported too.
void TestSchema::noOtherTables()
{
    SqlExecutor sql(m_mod->main);
    // COALESCE counts a null system flag as 0, that is, as an object made by a user.
    const db::RowSet rows = sql.select(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    QStringList names;
    for (int r = 0; r < rows.rowCount(); ++r)
        names << rows.toString(r, 0);
    // The shop's tables and the journal of changed rows.
    QStringList want = kTables.keys();
    want << QStringLiteral("CHANGE_LOG");
    // keys() is already sorted, but CHANGE_LOG was appended at the end and belongs before
    // CUSTOMERS. The query returns the names in order, so the lists match only after sorting.
    want.sort();
    QCOMPARE(names, want);
}

// Reads the two settings from the system tables, then proves their effect by writing a row and
// reading it back.
void TestSchema::dialectAndCharacterSet()
{
    SqlExecutor sql(m_mod->main);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE")).toInt(), 1);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")).toString(),
             QStringLiteral("WIN1250"));
    // Dialect 1: a DATE holds the time of day, and double-quoted literals are texts.
    sql.exec(QStringLiteral("INSERT INTO RESERVE (ID, OD_CAS, VLASTNIK) VALUES (77, ?, \"Tomáš\")"),
             {QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7))});
    // Reads within the transaction that made the insert, so no commit is needed to see the row.
    const db::RowSet r = sql.select(QStringLiteral("SELECT OD_CAS, VLASTNIK FROM RESERVE WHERE ID = 77"));
    // In dialect 3 a DATE would keep only the day, and 9:05:07 would be lost.
    QCOMPARE(r.toDateTime(0, 0), QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)));
    QCOMPARE(r.toString(0, 1), QStringLiteral("Tomáš"));
    // Takes back reserve row 77, so the shared database stays as it was created.
    m_mod->main.RollbackWork();
}

// Demands exactly one matching trigger per table: none would mean that changes go unannounced, two
// that the event is posted twice.
void TestSchema::everyTablePostsTheEvent()
{
    SqlExecutor sql(m_mod->main);
    // Goes through kTables only, so nothing is asked of CHANGE_LOG.
    for (const QString &table : kTables.keys()) {
        // CONTAINING ignores case, so the spelling of the trigger's source does not matter.
        const int n = sql.scalar(QStringLiteral(
            "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = ? AND RDB$TRIGGER_TYPE = 114 "
            "AND RDB$TRIGGER_SOURCE CONTAINING 'POST_EVENT' AND RDB$TRIGGER_SOURCE CONTAINING 'EVENT_DB'"), {table}).toInt();
        // 114: after insert or update or delete.
        QVERIFY2(n == 1, qPrintable(table));
    }
}

// The comparisons are exact, so a fixed-length column would fail by its trailing blanks. "Hotově"
// also shows that an accented letter survives the trip through the database's character set.
void TestSchema::textsComeBackUnpadded()
{
    SqlExecutor sql(m_mod->main);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT JMENO FROM USERS WHERE ID = 1")).toString(), QStringLiteral("chief"));
    QCOMPARE(sql.scalar(QStringLiteral("SELECT FORMA FROM INVOICE_FORM WHERE ID = 1")).toString(), QStringLiteral("Hotově"));
}

// Checks the rows that a new database must hold before anyone has entered data.
void TestSchema::starterRows()
{
    SqlExecutor sql(m_mod->main);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM KOLVEX WHERE ID = 1")).toInt(), 1);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM TEXT_CONTRACT")).toInt(), 1);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT FORMA FROM INVOICE_FORM WHERE ID = 2")).toString(), QStringLiteral("Převodem"));
    QVERIFY(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM TYPE_CUSTOMER")).toInt() >= 1);
    // Counts the rows with a colour other than "-". A null colour is not counted, because
    // comparing null with <> is not true in SQL.
    QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM TYPE_GOOD WHERE BARVA <> '-'")).toInt(), 0);
    QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM STATE_GOOD WHERE BARVA <> '-'")).toInt(), 0);
    // Codebooks are numbered 1, 2, 3 … without gaps.
    for (const char *t : {"TYPE_CUSTOMER", "TYPE_GOOD", "STATE_GOOD"}) {
        const db::RowSet r = sql.select(QStringLiteral("SELECT MAX(ID), COUNT(*) FROM %1").arg(QLatin1String(t)));
        // As the identifiers are unique, the highest one equals the number of rows when they run
        // from 1 without gaps. With 1, 2, 4 the highest is 4 but the count 3, and the check fails.
        QCOMPARE(r.toInt(0, 0), r.toInt(0, 1));
    }
    // The chief's password is stored as a hash, never as given.
    const QString stored = sql.scalar(QStringLiteral("SELECT HESLO FROM USERS WHERE JMENO = 'chief'")).toString();
    // The encoded Argon2id text carries its parameters and salt along with the hash, so the single
    // column HESLO holds all that is needed to verify a password.
    QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!stored.contains(QStringLiteral("chief-test")));
}

// The script puts semicolons where they must not split: in both kinds of comment and inside the
// trigger body. SET TERM makes ^ the terminator, so the semicolon after POST_EVENT 'X' stays in
// the statement, and the second SET TERM restores the semicolon for the DROP. The SET TERM lines
// are not returned themselves, nor are the terminators, which leaves three statements.
void TestSchema::scriptSplitting()
{
    const QStringList s = SplitSqlScript(QStringLiteral(
        "/* a; comment */ CREATE TABLE A (ID INTEGER);\n-- another; one\nSET TERM ^ ;\n"
        "CREATE TRIGGER T FOR A AFTER INSERT AS BEGIN POST_EVENT 'X'; END^\nSET TERM ; ^\nDROP TABLE A;"));
    QCOMPARE(s.size(), 3);
    QCOMPARE(s[0], QStringLiteral("CREATE TABLE A (ID INTEGER)"));
    QVERIFY(s[1].endsWith(QStringLiteral("POST_EVENT 'X'; END")));
    QCOMPARE(s[2], QStringLiteral("DROP TABLE A"));
}

// Aims the creation at the file already in use by this test. It must end in a DbError and leave
// the file alone, which the unchanged modification time shows.
void TestSchema::refusesToOverwrite()
{
    CreateOptions o;
    o.chiefPassword = QStringLiteral("x");
    const QDateTime before = QFileInfo(m_db->fileName()).lastModified();
    QVERIFY_THROWS_EXCEPTION(db::DbError, CreateShopDatabase(m_db->fileName(), o));
    // Builds a new QFileInfo for the second reading, since an existing object may answer from its
    // cache.
    QCOMPARE(QFileInfo(m_db->fileName()).lastModified(), before);
}

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
