// Tfrm_vystavFakt: the invoice editor, a modal window created once and reused.
// The caller sets Mode ("INSERT_FROM_RENT", "INSERT_CLEAR", "EDIT", "SHOW"),
// the prefill (recipient, price, discount, rental, text) and, for "EDIT" and
// "SHOW", RecordId and OriginalNumber, then shows it with ShowModal.
#pragma once

#include "base/language.h"
#include "lists/openers.h"

#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class Query;

class Tfrm_vystavFakt : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_vystavFakt(QWidget *parent = nullptr);
    ~Tfrm_vystavFakt() override;

    // The open state.
    QString Mode;
    int RecordId = 0;
    int OriginalNumber = 0;
    // What the insert modes propose; kept between openings until a caller sets it again.
    InvoicePrefill Prefill;

    QGroupBox *grpFakturUdaje = nullptr, *grpOdberatel = nullptr, *grpTextFaktur = nullptr;
    QLineEdit *editCisloFakt = nullptr, *editCena = nullptr, *editCenaBez = nullptr, *editSleva = nullptr,
              *editDph = nullptr, *editCisloUctu = nullptr;
    QComboBox *comboForma = nullptr, *comboUcty = nullptr;
    // Beside the number: shown when no number above the highest is left.
    QLabel *lblNumberInfo = nullptr;
    QDateEdit *datumVystaveni = nullptr, *datumSplatnosti = nullptr, *datumUzp = nullptr;
    QLabel *lblCisloFakt = nullptr, *lblForma = nullptr, *lblCena = nullptr, *lblMena1 = nullptr, *lblCenaBez = nullptr,
           *lblMena2 = nullptr, *lblSleva = nullptr, *lblProcento1 = nullptr, *lblDph = nullptr, *lblProcento2 = nullptr,
           *lblDatVystav = nullptr, *lblDatSplat = nullptr, *lblDatUzp = nullptr, *lblUcty = nullptr,
           *lblCisloUctu = nullptr;

    QTabWidget *pageZakaznik = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    QComboBox *comboJmenoZak = nullptr, *comboFirmaZak = nullptr;
    QLineEdit *editIco = nullptr, *editDic = nullptr, *editUlice = nullptr, *editCislo = nullptr, *editMesto = nullptr,
              *editPsc = nullptr;
    QLabel *lblJmeno = nullptr, *lblFirma = nullptr, *lblIco = nullptr, *lblDic = nullptr, *lblUlice = nullptr,
           *lblCislo = nullptr, *lblMesto = nullptr, *lblPsc = nullptr;
    QLineEdit *editNovyZakJmeno = nullptr, *editNovyZakFirma = nullptr, *editNovyZakIco = nullptr,
              *editNovyZakDic = nullptr, *editNovyZakUlice = nullptr, *editNovyZakCislo = nullptr,
              *editNovyZakMesto = nullptr, *editNovyZakPsc = nullptr;

    QPlainTextEdit *memoText = nullptr;
    QPushButton *btnSave = nullptr, *btnStorno = nullptr;

    // The customer list (entry 0: the placeholder) and the company's accounts.
    QList<TOdberatel> Customers;
    struct Account {
        QString cislo, popis;
    };
    QList<Account> Accounts;

    // Kept message texts.
    QString STR_TEXT, STR_FALSE_NUMBER, STR_NOFILL_CUSTOMERS, STR_MANUAL_CUSTOMER, STR_BAD_NUMBER, STR_BAD_DISCOUNT,
        STR_SAVE_FAILED, STR_NUMBER_RANGE, STR_NUMBERS_USED_UP, STR_NO_ACCOUNT, STR_NOT_WRITTEN;

    // Invoice numbers run from 1 to the largest the column holds.
    static constexpr qint64 kMaxInvoiceNumber = 2147483647;

    // After a committed insert: the new invoice's ID and the rental it was
    // issued for (the install step refreshes the book and opens the preview).
    // Called by Execute once the window is closed and the invoice is found
    // stored, never from inside the save.
    std::function<void(int invoiceId, int rentId)> onInserted;
    // After a committed update.
    std::function<void()> onUpdated;

    // Shows the window modally; after it has closed, hands a new invoice to
    // onInserted (or an update to onUpdated). Every caller opens it this way.
    int Execute();

    void Jazyk() override;
    // Every opening: the lists, the VAT controls and the fields by Mode.
    void FormActivate();
    void btnSaveClick();
    void zmenaZakaznika(int index);
    void pageZakaznikChange(int index);
    void comboFormaChange(int index);
    void comboUctyChange(int index);
    // The price typed (every change) and the price field left.
    void editCenaChange();
    void editCenaExit();
    void editSlevaChange();
    void VypoctiCenu();

    // The two amounts as the fields hold them.
    double price() const;
    double priceWithoutVat() const;
    // Every input of the window (both areas, their labels, the text and "Uložit").
    QList<QWidget *> inputControls() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void applyVatControls();
    void setAccountControlsVisible(bool on);
    void loadCustomers();
    void loadAccountsAndForms();
    void setPriceFields(double price);
    void showPriceWithoutVat(double value);
    bool checkNumber(int *number);
    bool checkRecipient();
    TOdberatel recipientToStore() const;

    // The number to propose: the highest plus one; 0 when the numbers are used up.
    qint64 nextNumber();

    bool m_filling = false;
    double m_basePrice = 0; // the price before the discount
    // What the last save wrote, handed on by Execute.
    struct Saved {
        bool inserted = false, updated = false;
        int id = 0, rentId = 0, number = 0;
    } m_saved;
};

// The invoice number is taken by another invoice (thrown inside the save's unit).
struct InvoiceNumberTaken {
    qint64 next; // the next free number; 0 when none is left
};

extern Tfrm_vystavFakt *frm_vystavFakt;
