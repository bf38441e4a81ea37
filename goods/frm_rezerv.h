// Tfrm_rezerv: the reservation editor, a small modal window the goods editor
// creates for one reservation of its good, shows and destroys. The caller sets
// Mode ("INSERT" or "EDIT"), RecordId (the good), ReservationId (for "EDIT") and
// the good's current rental (GoodRented, RentedFrom, RentedTo).
#pragma once

#include "base/language.h"
#include "goods/goodslogic.h"

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

class Tfrm_rezerv : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_rezerv(QWidget *parent = nullptr);
    ~Tfrm_rezerv() override;

    QString Mode;
    int RecordId = 0;
    int ReservationId = 0;
    bool GoodRented = false;
    QDateTime RentedFrom, RentedTo;
    // "INSERT": the start to propose (its day at the time of day now, ending a
    // day later); invalid: today.
    QDate ProposedStart;

    QGroupBox *grpRezerv = nullptr;
    QDateEdit *datumOd = nullptr, *datumDo = nullptr;
    QTimeEdit *casOd = nullptr, *casDo = nullptr;
    QComboBox *comboVlastnik = nullptr;
    QPlainTextEdit *memoPoznamka = nullptr;
    QLabel *lblOd = nullptr, *lblDo = nullptr, *lblVlastnik = nullptr, *lblPoznamka = nullptr,
           *lblVypujceno1 = nullptr, *lblVypujceno2 = nullptr;
    QPushButton *btnSave = nullptr, *btnStorno = nullptr;

    void Jazyk() override;
    void FormActivate();
    void btnSaveClick();
    void nacteniZakazniku();

    // The start and end as entered.
    QDateTime start() const;
    QDateTime end() const;

protected:
    void showEvent(QShowEvent *event) override;
};
