// Identifiers and numbers of new rows.
//
// Identifiers (the ID of customers, goods, reservations, rentals and their
// goods, invoices, users, contract texts) come from a generator per table,
// G_<TABLE>_ID. A generator stands outside transactions, so two copies saving
// at once never get the same value, however their transactions interleave.
// The value is checked against the table's highest ID (rows written with
// numbers of their own) and the generator jumps past it when it is behind.
// A database without the generator gets the highest plus one.
//
// The numbers users see (evidence numbers, invoice numbers) and the code books'
// identifiers (kept numbered 1..n) are the highest value present plus one, read
// by `SELECT MAX(<column>) FROM <table>` in the transaction of the write that
// uses it, so it sees that write's own rows and everything committed before it
// (the large tables answer it from a descending index). Two workstations that
// take the same number meanwhile are stopped by the primary key (RunWrite tries
// again) or, for invoice numbers, by their unique index.
#pragma once

#include <QStringList>

class SqlExecutor;

// Table and column pairs; the statement is built from this fixed list only.
enum class KeyColumn {
    CustomerId,     // CUSTOMERS.ID
    GoodId,         // GOODS.ID
    ReservationId,  // RESERVE.ID
    RentalId,       // RENT.ID
    RentalItemId,   // RENT_GOOD.ID
    EvidenceNumber, // RENT.EVID_CISLO
    InvoiceId,      // INVOICE.ID
    InvoiceNumber,  // INVOICE.CIS_FAKT
    UserId,         // USERS.ID
    ContractTextId, // TEXT_CONTRACT.ID
    CustomerTypeId, // TYPE_CUSTOMER.ID
    GoodTypeId,     // TYPE_GOOD.ID
    GoodStateId,    // STATE_GOOD.ID
};

// The highest value of the column; 0 for an empty table or one holding only values <= 0.
int HighestValue(SqlExecutor &sql, KeyColumn key);
// A new identifier: from the table's generator, above every row present; for
// the numbers and the code books, and without the generator, the highest value
// plus one. Values taken by a write that is then rolled back are not given again.
int NextId(SqlExecutor &sql, KeyColumn key);
// The first of `count` consecutive new identifiers (the goods of one rental):
// one step of the generator. Without a generator, the highest plus one and
// the numbers after it.
int NextIds(SqlExecutor &sql, KeyColumn key, int count);
// The generators of the identifiers (the schema makes them).
QStringList IdGenerators();
// The wished number when no row holds it; the highest plus one when one does;
// the highest when the wish is 0.
int FreeNumber(SqlExecutor &sql, KeyColumn key, int wished);
// The number of rows of the column's table.
int RowCount(SqlExecutor &sql, KeyColumn key);
