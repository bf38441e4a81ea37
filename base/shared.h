// Small routines every window of the program uses.
#pragma once

#include <QList>
#include <QTime>

class QWidget;

// The current time of day with seconds and milliseconds cleared.
QTime TimeWithoutSeconds();
// The multiple of 1/n nearest to value; a value exactly halfway goes to the even
// multiple (891.5 → 892 and 892.5 → 892 with n = 1). n is the setting RoundOn.
double RoundToStep(double value, double n);
// Edits and memos emptied, combo boxes set to their first entry, date pickers to
// now; then each control enabled.
void ClearControls(const QList<QWidget *> &controls);
void EnableButtons(const QList<QWidget *> &buttons);
void DisableButtons(const QList<QWidget *> &buttons);

// The login guard: when RequireLogin is on and nobody is logged in, shows
// STR_ONLYLOGIN and answers false; the command then does nothing else.
bool PassLoginGuard();
