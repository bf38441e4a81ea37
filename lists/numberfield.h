// Money and number fields: whatever the way into the field (a click anywhere in
// it, Tab, a label's shortcut, the program putting the focus there after a
// refused save), its whole content is selected, so what is typed replaces it:
// "1000" typed into a field showing "0.00" is 1000, wherever the click was. A
// click into a field that already has the focus places the cursor as usual.
// The piece knows nothing of number formats; the field's validator does.
#pragma once

class QAbstractSpinBox;
class QLineEdit;
class QWidget;

// Makes `edit` a number field (idempotent).
void InstallNumberField(QLineEdit *edit);
// The same selection on entry for a field a scanner fills (a good's code):
// what it shows is replaced by the scanned code.
void InstallSelectOnEntry(QLineEdit *edit);
// The same for the text part of a spin box.
void InstallNumberField(QAbstractSpinBox *box);
// True when InstallNumberField was applied to `w` (tests walk the windows with it).
bool IsNumberField(const QWidget *w);
