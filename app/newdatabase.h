// A new shop database in the program folder: made by the command line
// (--create-database) and, for an installed copy, on its first start through a
// window that asks for the administrator's password.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

struct NewDatabaseResult {
    enum Kind { Created, Exists, Failed } kind = Failed;
    QString file;   // db/ZELM07.GDB in the program folder
    QString reason; // the engine's or the system's words when it failed
};

// Creates db/ZELM07.GDB in the program folder with the starter rows (and the
// demo shop), never over an existing one. A creation killed half-way leaves
// nothing that blocks the next one.
NewDatabaseResult CreateProgramDatabase(const QString &chiefPassword, bool demo);

// The program folder's own database file (db/ZELM07.GDB).
QString ProgramDatabaseFile();

// Tfrm_newDatabase: asks for the password of "chief" twice and creates the
// database. Accepted once the database exists.
class Tfrm_newDatabase : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_newDatabase(QWidget *parent = nullptr);

    QLabel *lblInfo, *lblFolder, *lblPass, *lblPassConfirm;
    QLineEdit *editPass, *editPassConfirm;
    QPushButton *btnCreate, *btnCancel;

    void Jazyk();
    void btnCreateClick();
};

// On an installed copy's first start (local database, none in the program
// folder yet), shows Tfrm_newDatabase. Returns whether a database was made.
bool OfferNewDatabase();
