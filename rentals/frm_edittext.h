// The note editor of a rental's goods slot: one text of at most 256 characters.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class Tfrm_editText : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_editText(QWidget *parent = nullptr);
    // Texts from the language file chosen in the settings.
    void Jazyk();

    QGroupBox *grpNote;
    QLabel *lblText;
    QPlainTextEdit *editText;
    QPushButton *btnSave, *btnStrono;

    static constexpr int MaxLength = 256;

protected:
    void showEvent(QShowEvent *event) override;
};
