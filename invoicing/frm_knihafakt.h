// Tfrm_knihaFakt: the invoice book, a child window of the main window. The grid
// lists the issued invoices of the filter with their totals; the commands issue
// a free invoice, edit, show, cancel, delete and print invoices and print an
// overview; a second tab compares a year's months with the year before.
#pragma once

#include "base/language.h"
#include "invoicing/invoicelogic.h"
#include "lists/listgrid.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QChartView;
class Tfrm_vystavFakt;
class Treport_faktura;
class Treport_prehledFakt;

// The grid's columns, in their fixed order.
QList<ListColumn> InvoicesColumns();

class Tfrm_knihaFakt : public QWidget, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_knihaFakt(QWidget *parent = nullptr);
    ~Tfrm_knihaFakt() override;

    QTabWidget *pageInvoices = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    QPushButton *btnStornovat = nullptr, *btnDel = nullptr, *btnEdit = nullptr, *btnShow = nullptr,
                *btnTiskFaktur = nullptr, *btnTiskPrehled = nullptr, *btnCreateFakt = nullptr, *btnIsdoc = nullptr;
    ListGrid *gridInvoices = nullptr;

    QGroupBox *grpFiltr = nullptr, *grpPrehled = nullptr;
    QComboBox *comboOdberatel = nullptr, *comboForma = nullptr;
    QDateEdit *dateOd = nullptr, *dateDo = nullptr;
    QCheckBox *checkStorno = nullptr;
    QLabel *lblOdberatel = nullptr, *lblDatumOd = nullptr, *lblDatumDo = nullptr, *lblForma = nullptr;
    QLabel *lblPocetCelk = nullptr, *labPocetCelk = nullptr, *lblPocetStorno = nullptr, *labPocetStorno = nullptr,
           *lblPocetZobraz = nullptr, *labPocetZobraz = nullptr, *lblCenaSDph = nullptr, *labCenaSDphZobraz = nullptr,
           *lblCenaBezDph1 = nullptr, *lblCenaBezDph2 = nullptr;
    // The listed cancelled invoices' count and sum, shown apart from the totals.
    QLabel *labStornoSum = nullptr;

    QGroupBox *grpMesicniPrehled = nullptr;
    QCheckBox *checkZohlednitFiltr = nullptr;
    QLabel *lblRok = nullptr, *lblZobrazGraf = nullptr, *lblGrafBar1 = nullptr, *lblGrafBar2 = nullptr;
    QComboBox *comboRok = nullptr, *comboGraf = nullptr;
    QTableWidget *StringGrid = nullptr;
    QChartView *DBChart1 = nullptr;

    // The recipient filter's entries after entry 0 (firm, name).
    using TCustomers = Recipient;
    QList<TCustomers> Recipients;

    ListSort Sort{InvoicesDefaultSort, false};
    // The month figures of the last rebuild: the chosen year and the one before.
    MonthFigures Current, Previous;

    // Kept message texts.
    QString STR_ALLCUSTOMERS, STR_ALLINVOCIE_FORM, STR_NOINVOICE_OVERVIEW, STR_STORNOVATF_TEXT, STR_STORNOVATF_CAPT,
        STR_DELF_TEXT, STR_DELF_CAPT, STR_NOINVOICE_PRINT, STR_STORNO_SUM,
        STR_ISDOC_FOLDER, STR_ISDOC_DONE, STR_ISDOC_FAILED;

    // Chooses the folder of the ISDOC export (a folder dialog unless set).
    std::function<QString()> chooseIsdocFolder;
    // The IDs of the invoices the export writes.
    QList<int> invoicesToExport() const;
    void btnIsdocClick();

    void setEditor(Tfrm_vystavFakt *editor) { m_editor = editor; }
    void setReports(Treport_faktura *invoice, Treport_prehledFakt *overview)
    {
        m_report = invoice;
        m_overview = overview;
    }

    InvoiceBookFilter currentFilter() const;
    void Jazyk() override;
    void FormActivate();
    void ViewInvoices();
    void Odberatele();
    void FormyUhrady();
    void Roky();
    void MesicniPrehled();
    void ZobrazVybraneSloupce();
    // The VAT-payer columns, totals and titles after the setting.
    void ApplyVatPayer();
    void gridInvoicesTitleClick(const QString &field);

    void btnStornovatClick();
    void btnDelClick();
    void btnEditClick();
    void btnShowClick();
    void btnTiskFakturClick();
    void btnTiskPrehledClick();
    void btnCreateFaktClick();

    // The counts of all and of cancelled invoices.
    void showCounts();
    // The count and the two totals of the listed invoices.
    void showTotals();
    // The text the recipient filter shows (empty for entry 0).
    QString recipientFilterText() const;
    // What the program writes when it closes (section InvoicesBook).
    void WriteLayout(class IniFile &ini) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    // The month overview's grid and chart from Current and Previous, in the
    // current language (nothing fetched).
    void showMonthFigures();
    bool hasRows() const;
    bool loginCondition() const;
    void openEditor(const QString &mode);
    // The month figures of the year and the year before, read in one statement.
    std::pair<MonthFigures, MonthFigures> monthFigures(int year);
    // Every invoice's row, loaded when it is not in yet.
    Query *allInvoices();
    void filterChanged();

    Tfrm_vystavFakt *m_editor = nullptr;
    Treport_faktura *m_report = nullptr;
    Treport_prehledFakt *m_overview = nullptr;
    QVariant m_selectedId;
    bool m_loading = false;
    bool m_monthsHeld = false; // Current and Previous hold fetched figures
};

extern Tfrm_knihaFakt *frm_knihaFakt;
