// Tfrm_zakaznik: the customer editor, a modal window created once and reused.
// The caller sets Mode ("INSERT", "EDIT", "SHOW", "SHOW_ZVYPUJCEK") and, for
// "SHOW_ZVYPUJCEK", RecordId, then shows it with ShowModal. Besides the customer's
// data it holds the overview of the customer's rentals and monthly takings.
#pragma once

#include "base/language.h"
#include "lists/listgrid.h"
#include "customers/customerlogic.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QChartView;

class Tfrm_zakaznik : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_zakaznik(QWidget *parent = nullptr);
    ~Tfrm_zakaznik() override;

    // The open state, set by the caller.
    QString Mode;
    int RecordId = 0;

    // Tabs and buttons.
    QTabWidget *PageControl = nullptr;
    QWidget *tabUdaje = nullptr, *tabPoznamky = nullptr, *tabVypujcky = nullptr, *TabSheet1 = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

    // The customer's data.
    QGroupBox *grpkontakt = nullptr, *grpFirma = nullptr, *grpID = nullptr, *grpDodaciAdresa = nullptr,
              *grpFakturacniAdresa = nullptr, *grpOstatni = nullptr, *grpPoznamky = nullptr;
    QLineEdit *editJmeno = nullptr, *editIcq = nullptr, *editTel1 = nullptr, *editTel2 = nullptr, *editTel3 = nullptr,
              *editEmail = nullptr, *editWeb = nullptr;
    QLineEdit *editFirma = nullptr, *editIco = nullptr, *editDic = nullptr;
    QLineEdit *editCisloOP = nullptr, *editVystaveniOP = nullptr, *editRodneCis = nullptr;
    QDateEdit *dtDenVydaniOP = nullptr;
    QLineEdit *editD1Ulice = nullptr, *editD2Ulice = nullptr, *editD3Ulice = nullptr;
    QLineEdit *editD1Cislo = nullptr, *editD2Cislo = nullptr, *editD3Cislo = nullptr;
    QLineEdit *editD1Mesto = nullptr, *editD2Mesto = nullptr, *editD3Mesto = nullptr;
    QLineEdit *editD1Psc = nullptr, *editD2Psc = nullptr, *editD3Psc = nullptr;
    QLineEdit *editFUlice = nullptr, *editFCislo = nullptr, *editFMesto = nullptr, *editFPsc = nullptr;
    QComboBox *comboTyp = nullptr;
    QLineEdit *editSleva = nullptr;
    QPlainTextEdit *richPoznamky = nullptr;
    QLabel *lblJmeno = nullptr, *lblIcq = nullptr, *lblTel1 = nullptr, *lblTel2 = nullptr, *lblTel3 = nullptr,
           *lblMail = nullptr, *lblWeb = nullptr, *lblFirma = nullptr, *lblIco = nullptr, *lblDic = nullptr,
           *lblCisloOP = nullptr, *lblVydalOP = nullptr, *lblDatumOP = nullptr, *lblRodneCis = nullptr,
           *lblTypUctu = nullptr, *lblSleva = nullptr, *lblProcenta = nullptr;
    QLabel *lblUlice = nullptr, *lblCislo = nullptr, *lblMesto = nullptr, *lblPsc = nullptr;
    QLabel *lblFUlice = nullptr, *lblFCislo = nullptr, *lblFMesto = nullptr, *lblFPsc = nullptr;
    QLabel *lblD1 = nullptr, *lblD2 = nullptr, *lblD3 = nullptr;

    // The rentals overview and the statistics.
    QGroupBox *grpVypujcky = nullptr, *grpFinance = nullptr;
    QCheckBox *checkVypujcene = nullptr, *checkVracene = nullptr;
    ListGrid *gridRentCust = nullptr;
    QLabel *lblPorovnatZak = nullptr, *lblRok = nullptr;
    QComboBox *comboAllCustomers = nullptr, *comboRok = nullptr;
    QTableWidget *StringGrid = nullptr;
    QChartView *DBChart1 = nullptr;

    // The customer types (first ten) and the comparison list (entry 0: none).
    QList<TTypTakaznika> TypTakaznika;
    QList<TCustomersCompare> CustomersCompare;
    // The rentals grid's sort, kept for the whole run.
    ListSort RentSort;

    // The 33 input controls and the field labels.
    QList<QWidget *> inputControls() const;
    QList<QLabel *> fieldLabels() const;

    void Jazyk() override;
    // Runs every time the window opens: loads the types and the record by Mode.
    void FormActivate();
    void btnSaveClick();
    void comboTypChange(int index);
    // The rentals overview and statistics.
    void nacteniZakazniku();
    void prehledVypujcek();
    void gridRentCustTitleClick(const QString &field);

    // Text inputs and their columns of CUSTOMERS.
    struct FieldControl {
        QLineEdit *edit;
        const char *column;
    };
    QList<FieldControl> textFields() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildDataTab();
    void buildOverviewTabs();
    void setInputsEnabled(bool on);
    void setOverviewTabsVisible(bool on);
    void loadTypes();
    void fillFromRow(Query &query, int row);
    int selectedType() const;
    // The state boxes' captions with the counts of the last rebuild.
    void prehledCaptions();
    void setStatisticsHeadings(int columns);
    void fitStatisticsColumns();

    bool m_filling = false;
    bool m_opDateUnset = false;
    RentalCounts m_counts;
};

extern Tfrm_zakaznik *frm_zakaznik;
