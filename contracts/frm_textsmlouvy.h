// Tfrm_TextSmlouvy ("Text smlouvy"): adds or edits one contract text. Created
// for one edit by the company details window with Mode "INSERT" or "EDIT" (and
// for "EDIT" RecordId, the text's ID); the caller fills editTyp and richText
// and shows it with ShowModal. "Uložit" writes TEXT_CONTRACT and closes.
#pragma once

#include "base/language.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Keeps a plain-text edit within `limit` characters, typed and pasted alike
// (the company window's legal text uses it as well).
void LimitPlainText(QPlainTextEdit *edit, int limit);

class Tfrm_TextSmlouvy : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_TextSmlouvy(QWidget *parent = nullptr);
    ~Tfrm_TextSmlouvy() override;

    QString Mode; // "INSERT" or "EDIT"
    int RecordId = 0;

    QGroupBox *grpText = nullptr;
    QLabel *lblTyp = nullptr, *lblText = nullptr;
    QLineEdit *editTyp = nullptr;     // the description, at most 32 characters (POPIS)
    QPlainTextEdit *richText = nullptr; // the text, at most 1000 characters
    QPushButton *btnSave = nullptr, *btnStorno = nullptr;

    // Section "frmTextIvoice".
    void Jazyk() override;
    void btnSaveClick();

signals:
    // A text was written (the company window refreshes its lists).
    void saved();
};
