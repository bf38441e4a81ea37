/*
 * Holds stateless helpers for the windows: reading the clock, rounding prices, resetting or
 * switching lists of controls, and a login check that reads the global Settings record.
 */
#include "base/shared.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/language.h"
#include "base/settings.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cfenv>
#include <cmath>

QTime TimeWithoutSeconds()
{
    const QTime t = Clock::now().time();
    return QTime(t.hour(), t.minute());
}

double RoundToStep(double value, double n)
{
    // Zero would make the final division invalid, so it and negative counts fall back to whole
    // units.
    if (n <= 0)
        n = 1;
    // With n = 2, 10.3 becomes 20.6, rounds to 21 and returns as 10.5.
    const double q = value * n;
    // nearbyint follows the rounding mode, which is round-half-to-even by default.
    const int old = std::fegetround();
    // The caller's rounding mode is put back right after the rounding, so other arithmetic is
    // unaffected.
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(q);
    std::fesetround(old);
    return r / n;
}

void ClearControls(const QList<QWidget *> &controls)
{
    for (QWidget *w : controls) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            t->clear();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            p->clear();
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // Typed text goes first, since selecting an entry below fills the edit line again; an
            // empty list gets -1, no selection.
            if (c->isEditable())
                c->clearEditText();
            c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        } else if (auto *d = qobject_cast<QDateTimeEdit *>(w))
            d->setDateTime(Clock::now());
        if (w)
            w->setEnabled(true);
    }
}

void EnableButtons(const QList<QWidget *> &buttons)
{
    for (QWidget *w : buttons)
        if (w)
            w->setEnabled(true);
}

void DisableButtons(const QList<QWidget *> &buttons)
{
    for (QWidget *w : buttons)
        if (w)
            w->setEnabled(false);
}

bool PassLoginGuard()
{
    if (Settings.UserSettings.RequireLogin && Settings.User.Id <= 0) {
        ShowInfo(LangStr().STR_ONLYLOGIN);
        return false;
    }
    return true;
}
