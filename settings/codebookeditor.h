// The small editors of a codebook entry: the customer type editor
// Tfrm_edittypyzak and the goods type and state editor Tfrm_editTypStavZbozi.
// Both have the name, the "highlight in colour" box, the colour text and sample
// and the colour choice; the customer type editor adds the discount.
#pragma once

#include "base/language.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TCodebookEditor : public QDialog {
    Q_OBJECT
public:
    QGroupBox *grpTypZak = nullptr;
    QLabel *lblTyp = nullptr;
    QLineEdit *editTyp = nullptr;
    QCheckBox *chkBarva = nullptr;
    QLabel *lblColor = nullptr;
    QLineEdit *editColor = nullptr;
    QFrame *panColor = nullptr;
    QPushButton *btnVybrat = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnStrono = nullptr;

    // Empty name, no colour, "Uložit" disabled (a new entry).
    void prepareNew();
    // Name and colour of an entry; a colour text "-" or empty means none.
    void prepareEdit(const QString &name, const QString &colorText);
    QString name() const;
    // The colour text when the box is ticked, "-" otherwise.
    QString colorText() const;

    void editTypChange();
    void chkBarvaClick();
    void btnVybratClick();

protected:
    explicit TCodebookEditor(QWidget *parent);
    // The group's grid; the subclass places its own fields and the colour row.
    QGridLayout *fields = nullptr;
    void setSample(const QColor &color);
    // Sets the texts of the common controls from `section`.
    void applyCommonTexts(const QString &section);
};

class Tfrm_edittypyzak : public TCodebookEditor {
    Q_OBJECT
public:
    explicit Tfrm_edittypyzak(QWidget *parent = nullptr);

    QLabel *lblSleva = nullptr;
    QLineEdit *editSleva = nullptr;
    QLabel *lblProcento = nullptr;

    void prepareNew();
    void prepareEdit(const QString &name, int discount, const QString &colorText);
    int discount() const;

    // "Uložit": an empty discount becomes 0 and one above 100 becomes 100.
    void btnOkClick();
    void Jazyk();
};

class Tfrm_editTypStavZbozi : public TCodebookEditor {
    Q_OBJECT
public:
    enum class Mode { Type, State };
    explicit Tfrm_editTypStavZbozi(Mode mode, QWidget *parent = nullptr);
    Mode mode() const { return m_mode; }
    void Jazyk();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Mode m_mode;
};
