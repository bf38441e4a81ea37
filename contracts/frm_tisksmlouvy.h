// Tfrm_tiskSmlouvy ("Tisk smlouvy"): the small dialog the rentals list opens for
// the selected rental. It lets the user print the contract, one of the shop's
// contract texts, or both, and opens their print previews. Created for one use:
// the caller sets RentId and RentNumber, shows it with ShowModal and frees it.
#pragma once

#include "base/language.h"
#include "contracts/contractlogic.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class Tfrm_tiskSmlouvy : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_tiskSmlouvy(QWidget *parent = nullptr);
    ~Tfrm_tiskSmlouvy() override;

    // The rental: RENT.ID and its evidence number RENT.EVID_CISLO.
    int RentId = 0;
    int RentNumber = 0;

    QCheckBox *checkDetail = nullptr, *checkText = nullptr;
    QLabel *lblSmlouvy = nullptr;
    QComboBox *comboSmlouvy = nullptr;
    QPushButton *btnPrint = nullptr, *btnStrono = nullptr;

    // The contract texts listed in comboSmlouvy, in the same order.
    QList<TTextSmlouv> Smlouvy;
    // The heading format of the printed contract text (one integer placeholder).
    QString STR_PRINT_NUM;

    // Section "frmPrintInvoice".
    void Jazyk() override;
    // Fills the contract-text list and proposes the default text.
    void FormCreate();
    void checkChange();
    void btnPrintClick();

protected:
    void showEvent(QShowEvent *event) override;
};
