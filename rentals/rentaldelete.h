// Deleting a rental: its RENT row and its RENT_GOOD rows. A rental still out
// also gives its goods back to the shop and lowers its customer's count of
// rentals out now; the running totals (rentals counted, money earned) and an
// invoice issued for the rental stay as they are.
#pragma once

class SqlExecutor;

// What the delete found and did.
enum class RentalDeleted { Missing, Lent, Returned };

// Runs the statements of the delete in the shared transaction: the customer's
// through `customers`, the goods' through `goods`, the rental rows' through
// `rentals`. Does not commit (run it inside RunWrite). Whether the rental is
// out is read from the database in the same transaction, so a rental that
// another copy returned meanwhile is deleted as a returned one.
RentalDeleted DeleteRental(SqlExecutor &customers, SqlExecutor &goods, SqlExecutor &rentals, int rentId);
