// Checking on connect that the database has every table and column this
// version of the program uses. The reference is data/schema.sql, the script
// that makes new databases (built into the program): its CREATE TABLE
// statements are read at run time, so the list is never kept twice.
//
// A column that an older database lacks is added (ALTER TABLE ... ADD, each
// committed on its own, without NOT NULL so the existing rows stay valid). A
// database that lacks more (a table, a key column, a column the database would
// not add) is refused with a message naming what is missing: working on it
// would end in raw SQL errors in the middle of the shop's work.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Attachment;
}

struct SchemaColumn {
    QString name;
    // The column's type as the script writes it ("VARCHAR(64)", "INTEGER
    // DEFAULT 0"), without NOT NULL, PRIMARY KEY or UNIQUE.
    QString type;
    // Part of the primary key or declared NOT NULL: cannot be added to a table with rows.
    bool key = false;
};

struct SchemaTable {
    QString name;
    QList<SchemaColumn> columns;
};

// The tables and columns of a schema script (CREATE TABLE statements; comments,
// indexes, triggers and constraints are skipped). Names in upper case.
QList<SchemaTable> ParseSchemaTables(const QString &script);
// The tables of the program's own schema.sql.
const QList<SchemaTable> &RequiredSchema();

// Adds the columns the open database lacks in tables it has. `added` gets
// "TABLE.COLUMN" of each one added, `refused` the ones the database would not
// add (with its reason).
void AddMissingColumns(db::Attachment &attachment, const QList<SchemaTable> &required,
                       QStringList *added = nullptr, QStringList *refused = nullptr);

// What the open database still lacks: "TABLE" for a missing table,
// "TABLE.COLUMN" for a missing column. Empty when everything is there.
QStringList MissingSchemaObjects(db::Attachment &attachment, const QList<SchemaTable> &required);

// The whole check on connect: adds what can be added, then answers what is
// still missing (empty: the database can be used). Errors of the database are
// thrown on (db::DbError).
QStringList CheckSchema(db::Attachment &attachment, const QList<SchemaTable> &required = RequiredSchema());

// The message that refuses a database lacking `missing` (from the language file).
QString SchemaMissingMessage(const QStringList &missing);
