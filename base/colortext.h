// Colour texts as the codebooks store them: a colour name ("clRed", "clMoneyGreen",
// the system colour names …), "$00BBGGRR", or "-" (or nothing) for no colour.
#pragma once

#include <QColor>
#include <QString>

// The colour a text names; an invalid QColor for "-", an empty or an unknown text.
QColor ColorFromText(const QString &text);
// The text for a colour: its name when it is one of the named colours, otherwise
// "$00BBGGRR"; "-" for an invalid colour.
QString ColorToText(const QColor &color);
