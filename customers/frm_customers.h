// Tfrm_customers: the customers list, a child window of the main window. The
// grid lists the customers its filter panel lets through, coloured by type; a
// second tab shows the customers with most rentals and most takings.
#pragma once

#include "base/language.h"
#include "lists/listgrid.h"
#include "customers/customerlogic.h"

#include <QUrl>
#include <QWidget>
#include <functional>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QChartView;
class Tfrm_zakaznik;
class Tpanel_zakaznici;

class Tfrm_customers : public QWidget, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_customers(QWidget *parent = nullptr);
    ~Tfrm_customers() override;

    QTabWidget *pageZakaznici = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    ListGrid *gridCustomers = nullptr;
    QCheckBox *checkFiltrGraf = nullptr;
    QChartView *DBChart1 = nullptr; // most rentals (lower)
    QChartView *DBChart2 = nullptr; // most takings (upper)
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel0 = nullptr, *StatusPanel1 = nullptr;

    // The menu merged into the main menu and the grid's pop-up menu.
    QMenu *mnuCustomers = nullptr, *mnuZalozky = nullptr, *PopupMenuCustomers = nullptr;
    QAction *mnuCustomersNew = nullptr, *mnuCustomersEdit = nullptr, *mnuCustomersShow = nullptr,
            *mnuCustomersDel = nullptr, *mnuCustomersEmail = nullptr, *mnuCustomersWeb = nullptr,
            *mnuZalozka1 = nullptr, *mnuZalozka2 = nullptr, *Export1 = nullptr, *popZalozka1 = nullptr,
            *popZalozka2 = nullptr;

    // The list's sort, kept for the whole run.
    ListSort Sort{CustomersDefaultSort, false};

    void setFilterPanel(Tpanel_zakaznici *panel) { m_panel = panel; }
    void setEditor(Tfrm_zakaznik *editor) { m_editor = editor; }
    CustomerFilter currentFilter() const;

    // Rebuilds the list, the charts and the customer count (only while the
    // database is connected).
    void ViewCustomers();
    // The column choices of the settings (visibility and widths).
    void ZobrazVybraneSloupce();
    void Jazyk() override;

    void mnuCustomersNewClick();
    void mnuCustomersEditClick();
    void mnuCustomersShowClick();
    void mnuCustomersDelClick();
    void mnuCustomersEmailClick();
    void mnuCustomersWebClick();
    void Export1Click();
    void gridCustomersTitleClick(const QString &field);
    void pageZakazniciChange(int index);
    // Status panel 1: the current row and the number of listed rows.
    void DataSource1DataChange();

    // How the shell opens an address (tests replace it).
    static std::function<bool(const QUrl &)> &UrlOpener();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    void showCount();
    void showCharts();
    void openCharts();
    bool hasRows() const;
    void openEditor(const QString &mode);

    Tpanel_zakaznici *m_panel = nullptr;
    Tfrm_zakaznik *m_editor = nullptr;
    QActionGroup *m_tabGroup = nullptr, *m_popTabGroup = nullptr;
    QVariant m_selectedId; // the customer selected last
};

// Deletes a customer: first copies the customer's identity into each of his
// rentals (ZAK_… columns) and detaches them (ID_ZAK 0). Does not commit.
void DeleteCustomer(SqlExecutor &sql, int customerId);

extern Tfrm_customers *frm_customers;
