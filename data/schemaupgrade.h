// Bringing a database made by an older version of the program up to the
// objects this version needs. Each step is idempotent: it looks whether its
// object is there and creates it only when it is not; each runs and commits on
// its own, so one refused step does not keep the others from running.
#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Attachment;
}

// Runs every step on an open database. False when a step was refused; `error`
// then holds the database's reasons (one line per refused step).
bool UpgradeSchema(db::Attachment &attachment, QString *error = nullptr);

// The names of the steps, in the order they run (tests).
QStringList SchemaUpgradeSteps();
