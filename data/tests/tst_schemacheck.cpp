// The check of the schema on connect: the tables and columns come from the
// program's own schema.sql; a database that lacks a column gets it added, one
// that lacks a table is refused with a message naming it, at once (no attempts
// again and again), and the program never meets the missing object in a query.
#include "data/datamodule_main.h"
#include "data/fbclient.h"
#include "data/schemacheck.h"
#include "tests/testdb.h"

#include <QtTest>

namespace {

// Prepares a test database by running the statements in the given order over an attachment of its
// own. It is closed before returning, so the code under test then connects to the altered file by
// itself.
void exec(const QString &file, const QStringList &ddl)
{
    db::Attachment att;
    db::LoginParams login;
    login.password = QStringLiteral("tulipwand");
    att.open(file, login);
    for (const QString &s : ddl)
        att.executeImmediate(s);
    att.close();
}

// Asks the system tables through a short transaction of its own, leaving any other on this
// attachment untouched. The names are compared as stored, so they must be given in capitals; att
// must be open.
bool hasColumn(db::Attachment &att, const QString &table, const QString &column)
{
    db::Transaction t(att);
    t.start();
    const int n = db::Statement(t, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                                  "AND RDB$FIELD_NAME = ?"))
                      .scalar({table, column})
                      .toInt();
    t.commit();
    return n > 0;
}

} // namespace

// init and cleanup run around every test function and every data row, so each gets a new database.
// The tests need this, as they drop columns and tables for good.
class TestSchemaCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    }
    void cleanup() { m_db.reset(); }

    void parsesTheScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected"); // TABLE:COL type[!key];…
        // NOT NULL and PRIMARY KEY do not stay in the type; the key is shown only by the mark "!".
        QTest::newRow("plain") << "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(32));"
                               << "A:ID INTEGER!;A:N VARCHAR(32)";
        // The table inside the comment must not appear, lower-case names come back in capitals,
        // and the comma in NUMERIC(15, 2) must not start a new column. A DEFAULT stays part of the
        // type text.
        QTest::newRow("comments, several per line") << "/* CREATE TABLE X (Q INTEGER); */\ncreate table b (\n  X1 DATE, X2 DATE, -- two\n  P NUMERIC(15, 2) DEFAULT 0\n);"
                                                  << "B:X1 DATE;B:X2 DATE;B:P NUMERIC(15, 2) DEFAULT 0";
        // The constraint line must not be taken for a column named CONSTRAINT; instead it marks
        // both A and B as keys.
        QTest::newRow("table constraint") << "CREATE TABLE C (A INTEGER, B INTEGER, CONSTRAINT PK_C PRIMARY KEY (A, B));"
                                          << "C:A INTEGER!;C:B INTEGER!";
        QTest::newRow("indexes and triggers skipped") << "CREATE INDEX I ON D (X);\nCREATE TABLE D (X SMALLINT);\nSET TERM ^ ;"
                                                      << "D:X SMALLINT";
    }

    void parsesTheScript()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QStringList got;
        for (const SchemaTable &t : ParseSchemaTables(script))
            for (const SchemaColumn &c : t.columns)
                got << t.name + QLatin1Char(':') + c.name + QLatin1Char(' ') + c.type + (c.key ? QStringLiteral("!") : QString());
        QCOMPARE(got.join(QLatin1Char(';')), expected);
    }

    void theProgramsSchemaIsKnown()
    {
        QStringList names;
        for (const SchemaTable &t : RequiredSchema())
            for (const SchemaColumn &c : t.columns)
                names << t.name + QLatin1Char('.') + c.name;
        // Guards the check below: if the program's schema were read as empty, nothing could be
        // missing and that check would pass without proving anything.
        QVERIFY(names.contains(QStringLiteral("USERS.NUM_LOGIN")));
        QVERIFY(names.contains(QStringLiteral("CUSTOMERS.TISK")));
        QVERIFY(names.contains(QStringLiteral("KOLVEX.TEXT")));
        // A new database has everything.
        db::Attachment att;
        db::LoginParams login;
        login.password = QStringLiteral("tulipwand");
        att.open(m_db->fileName(), login);
        QCOMPARE(MissingSchemaObjects(att, RequiredSchema()), QStringList());
        att.close();
    }

    // One column each of integer, small integer and long text, so the restored type differs from
    // row to row.
    void olderDatabaseGetsItsColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("USERS.NUM_LOGIN") << "USERS" << "NUM_LOGIN";
        QTest::newRow("GOODS.REZERVACE") << "GOODS" << "REZERVACE";
        QTest::newRow("CUSTOMERS.POZNAMKY") << "CUSTOMERS" << "POZNAMKY";
    }

    // Drops a column, then connects as the program does. The connection must succeed and the
    // column must be back, both in the system tables and for a query on it.
    void olderDatabaseGetsItsColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        exec(m_db->fileName(), {QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column)});
        TDataModule_main dm;
        dm.retryPauseMs = 10;
        QVERIFY2(dm.ConnectDatabase(m_db->dbPath()), qPrintable(dm.lastError()));
        QVERIFY(hasColumn(dm.IBDatabase1, table, column));
        // The program's own queries on it work.
        db::Statement(dm.transaction(), QStringLiteral("SELECT %1 FROM %2").arg(column, table)).fetchAll();
        dm.CloseDatabase();
    }

    void databaseLackingATableIsRefused_data()
    {
        QTest::addColumn<QStringList>("ddl");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("a table") << QStringList{QStringLiteral("DROP TABLE RESERVE")} << QStringList{QStringLiteral("RESERVE")};
        // With two tables gone the message must name both, not just the first one found.
        QTest::newRow("two tables") << QStringList{QStringLiteral("DROP TABLE RESERVE"), QStringLiteral("DROP TABLE KOLVEX")}
                                    << QStringList{QStringLiteral("RESERVE"), QStringLiteral("KOLVEX")};
    }

    // A lost table is not created anew, unlike a lost column: connecting fails, leaves nothing
    // connected and gives the reason in lastError.
    void databaseLackingATableIsRefused()
    {
        QFETCH(QStringList, ddl);
        QFETCH(QStringList, named);
        exec(m_db->fileName(), ddl);
        TDataModule_main dm;
        dm.retryPauseMs = 10;
        QVERIFY(!dm.ConnectDatabase(m_db->dbPath()));
        QCOMPARE(dm.attemptCounter, 1); // refused at once, not tried nine times
        QVERIFY(!dm.connected());
        for (const QString &n : named)
            QVERIFY2(dm.lastError().contains(n), qPrintable(dm.lastError()));
        // Compares only the text before the first colon. A message made from an empty list has the
        // same opening, so the wording is not repeated here.
        QVERIFY(dm.lastError().startsWith(SchemaMissingMessage({}).section(QLatin1Char(':'), 0, 0)));
    }

    // Uses a small schema of its own in which KOLVEX lacks two columns. EXTRA may be null and has
    // a default, so it is added; EXTRA_KEY is NOT NULL without a default, and the row already in
    // the table would have no value for it.
    void aKeyColumnIsNotAddedButNamed()
    {
        const QList<SchemaTable> required = ParseSchemaTables(
            QStringLiteral("CREATE TABLE KOLVEX (ID INTEGER NOT NULL PRIMARY KEY, TEXT VARCHAR(64), "
                           "EXTRA_KEY INTEGER NOT NULL, EXTRA VARCHAR(10) DEFAULT 'x');"));
        db::Attachment att;
        db::LoginParams login;
        login.password = QStringLiteral("tulipwand");
        att.open(m_db->fileName(), login);
        QStringList added, refused;
        AddMissingColumns(att, required, &added, &refused);
        QCOMPARE(added, QStringList{QStringLiteral("KOLVEX.EXTRA")});
        // EXTRA_KEY is not put in this list either, so an empty list does not mean that the schema
        // is complete. Only CheckSchema, called afterwards, names it.
        QVERIFY(refused.isEmpty());
        // TEXT is asked for with 64 characters though the table's own is wider, and it is not
        // reported.
        QCOMPARE(CheckSchema(att, required), QStringList{QStringLiteral("KOLVEX.EXTRA_KEY")});
        att.close();
    }
};

QTEST_MAIN(TestSchemaCheck)
#include "tst_schemacheck.moc"
