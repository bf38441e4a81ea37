// Storing a rental: a new rental, the edit of a lent or a returned rental, and
// the return. Everything runs in the shared transaction and is committed as a
// whole or rolled back as a whole. The goods and the customer are locked and
// read again inside that transaction, and their running figures are written
// relative to what the database holds at that moment, so several workstations
// saving at once neither lend one good twice nor lose each other's counts.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class TDataModule_vypujcka;
class TDataModule_zbozi;
class TDataModule_zakaznik;
class SqlExecutor;

// The data modules the rental save writes through (all on one connection).
struct RentalModules {
    TDataModule_vypujcka &vypujcka;
    TDataModule_zbozi &zbozi;
    TDataModule_zakaznik &zakaznik;
};

// One good of the rental with the prices agreed for it.
struct RentalSlot {
    int slot = 0;        // 1 … 15, the slot of the window
    int goodId = 0;      // GOODS.ID
    int rentGoodId = 0;  // RENT_GOOD.ID of an existing rental
    int cena1 = 0, cena2 = 0, cena3 = 0, zaloha = 0;
    QString poznamka;
};

// The columns of a customer typed in by hand, in the order they are stored.
const QStringList &TypedCustomerColumns();

struct RentalValues {
    int evidCislo = 0;
    int keptNumber = 0;                 // the rental's own number as loaded (0: new rental)
    QDateTime start, end;
    double total = 0;
    int zalohaCelk = 0;
    int sleva = 0;
    int customerId = 0;                 // 0: typed in by hand
    QMap<QString, QString> typed;       // ZAK_JMENO … ZAK_OSTATNI of a typed-in customer
    QDate typedIdCardDate;              // ZAK_DENVYDANIOP
    QString zasJmeno, zasCisloOP, zasVystavOP, zasRodneC;
    QDate zasIdCardDate;                // ZAS_DENVYDANIOP
    int user = 0;
    QList<RentalSlot> goods;            // in slot order
};

// Something the save found on its way, in slot order.
struct SaveEvent {
    enum Kind { Rented, Collision };
    Kind kind = Rented;
    int slot = 0;
    int goodId = 0;
    int reserveId = 0;  // Collision: the reservation
    QString owner;      // Collision: its VLASTNIK
};

struct SaveResult {
    enum Status {
        Saved,
        Refused,        // a good is out on rent or a reservation collides (see events)
        NoGoods,        // no slot holds a good
        Changed,        // the rental was returned or deleted meanwhile by another workstation
        FailedGood,     // storing entry `failedOrdinal` failed; nothing stored
        Failed,         // another write failed; nothing stored
        DuplicateId,    // another copy took the same identifier twice; nothing stored
        NumberTaken     // another rental holds the evidence number (see nextNumber); nothing stored
    };
    Status status = Failed;
    QList<SaveEvent> events;
    int failedOrdinal = 0;
    int rentId = 0;
    int nextNumber = 0;  // NumberTaken: the next free evidence number
    QString error;
};

// A new rental over the given slots (checked and holding a good, in slot order).
SaveResult SaveNewRental(const RentalModules &m, const RentalValues &v);

// An existing rental `rentId`: slot values, and by lentBefore/lentAfter the
// edit of a lent rental (true/true), the return (true/false) or the edit of a
// returned rental (false/false). v.customerId is the rental's ID_ZAK.
SaveResult SaveExistingRental(const RentalModules &m, int rentId, const RentalValues &v, bool lentBefore,
                              bool lentAfter);

// Deletes a reservation that collided with a rental and lowers its good's
// REZERVACE, committed on its own. False when it failed (the message is shown).
bool DeleteReservation(TDataModule_zbozi &zbozi, int reserveId, int goodId);

// The evidence number for a wished one, from the stored rentals (OverEvidCislo).
int OverEvidCisloDb(SqlExecutor &sql, int wished);
