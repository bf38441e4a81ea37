/*
 * Returns the fixed time while a valid one is set, otherwise the system's local time.
 */
#include "base/clock.h"

namespace {
QDateTime g_fixed;
}

namespace Clock {
QDateTime now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}
QDate today()
{
    return now().date();
}
void setFixed(const QDateTime &at)
{
    g_fixed = at;
}
} // namespace Clock
