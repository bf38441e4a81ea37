// The one check of text that users type or paste into the program's fields.
// Text is kept in composed form (NFC), so "C" followed by a combining caron
// becomes "Č", and a character that the database's Windows-1250 cannot hold is
// refused where it is typed or pasted: the rest of the text stays, the field
// shows which characters were left out and why. A field's length limit counts
// the composed characters, so a pasted decomposed text that fits once composed
// is not cut short.
#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// The text as it may be stored: composed, without the characters that have no
// Windows-1250 form; `refused` (when given) receives those characters.
QString CleanInputText(const QString &text, QString *refused = nullptr);

// Checks one field (idempotent).
void InstallTextInputCheck(QLineEdit *edit);
void InstallTextInputCheck(QPlainTextEdit *edit);
void InstallTextInputCheck(QTextEdit *edit);

// Checks every text field of the program: fields that exist and fields created
// later, in every window (file and colour dialogs excepted, they name files
// and colours, not shop data). Installed once at the start of the program.
void InstallTextInputChecks();

// The message a field shows after refusing characters.
QString RefusedCharactersMessage(const QString &refused);
