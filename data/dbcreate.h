// Creating the shop's database: the schema, the starter rows every new shop
// needs, and optionally a small demo shop to try the program on.
#pragma once

#include "data/fbclient.h"

#include <QString>
#include <QStringList>

// The statements of a script, split at its terminator (`SET TERM x ;` changes it).
QStringList SplitSqlScript(const QString &script);
// The schema script shipped inside the program.
QString SchemaScript();

struct CreateOptions {
    QString chiefPassword;       // password of the user "chief"
    QString databasePassword;    // `Database`/`Heslo`
    bool demo = false;           // add a small believable shop
};

// Creates the database file (refusing to overwrite one that exists), runs the
// schema and adds the starter rows. Throws db::DbError on failure.
void CreateShopDatabase(const QString &fileName, const CreateOptions &options);
// Adds the starter rows (codebooks, payment forms, contract text, company row, chief).
void AddStarterRows(db::Transaction &t, const QString &chiefPassword);
// Adds the demo shop's customers, goods, reservations, rentals and invoices.
void AddDemoRows(db::Transaction &t);
