// The colour dialog's sixteen custom colours, kept in barvy.txt in the program
// folder: one line each, "ColorA" … "ColorP", "=" and the colour as six
// hexadecimal digits in the order blue, green, red (BBGGRR, as the colour texts
// "$00BBGGRR" store them).
#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QColorDialog;
class QWidget;

QString CustomColorsFilePath();

// The sixteen colours of a file; a line that is missing or unreadable gives an
// invalid colour at its place. A missing file gives sixteen invalid colours.
QList<QColor> ReadCustomColors(const QString &path);
// Writes the sixteen colours (invalid ones as white). False when it failed.
bool WriteCustomColors(const QString &path, const QList<QColor> &colors);

// barvy.txt into the colour dialog's custom colours (the valid ones), when the file exists.
void LoadCustomColors();
// The colour dialog's custom colours into barvy.txt.
bool SaveCustomColors();

// Runs the colour dialog (modally, through ShowModal) starting at `current`;
// the custom colours come from barvy.txt first. Returns the chosen colour's text
// (app/colortext.h notation), or an empty text when the dialog was cancelled.
QString ChooseColorText(QWidget *parent, const QColor &current);
