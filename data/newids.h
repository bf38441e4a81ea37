// Identifiers and numbers of new rows: the highest value present, read by one
// `SELECT MAX(<column>) FROM <table>` in the transaction of the write that uses
// it, so it sees that write's own rows and everything committed before it (the
// large tables answer it from a descending index). Two workstations that take
// the same number meanwhile are stopped by the primary key (RunWrite tries
// once more) or, for invoice numbers, by their unique index.
#pragma once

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
// The highest value plus one.
int NextId(SqlExecutor &sql, KeyColumn key);
// The wished number when no row holds it; the highest plus one when one does;
// the highest when the wish is 0.
int FreeNumber(SqlExecutor &sql, KeyColumn key, int wished);
// The number of rows of the column's table.
int RowCount(SqlExecutor &sql, KeyColumn key);
