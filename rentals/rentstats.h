// The rentals list's statistics: takings and rentals per month of one year,
// counted from the returned rentals by the month of their end.
#pragma once

#include "customers/customerlogic.h"

class Query;

// The figures of the rows of IBQVypFinance (MESIC, CENA_CELK).
MonthlyFigures RentFigures(const Query &finance);
