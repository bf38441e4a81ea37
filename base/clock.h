// The program's clock. Everything that depends on the current date and time asks
// here, so tests can fix it.
#pragma once

#include <QDateTime>

namespace Clock {
QDateTime now();
QDate today();
// Fixes the clock at `at` (an invalid value lets it run again).
void setFixed(const QDateTime &at);
}
