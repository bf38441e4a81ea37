// Tfrm_vypujcky: the rentals list, a child window of the main window. Tab 0
// lists the rentals out now, tab 1 the returned ones (both filtered by the
// rentals filter panel), tab 2 the takings and rentals per month of one year.
#pragma once

#include "base/language.h"
#include "customers/customerlogic.h"
#include "lists/listgrid.h"
#include "rentals/rentsview.h"

#include <QDateTime>
#include <QVariant>
#include <QWidget>
#include <memory>

class QAction;
class QActionGroup;
class QChartView;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTableWidget;
class RentalQuery;
class Tpanel_zakazky;

class Tfrm_vypujcky : public QWidget, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_vypujcky(QWidget *parent = nullptr);
    ~Tfrm_vypujcky() override;

    QTabWidget *pageVypujcky = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    ListGrid *gridRentsLend = nullptr, *gridRentsReturn = nullptr;
    // The statistics tab.
    QLabel *lblRok = nullptr, *lblGraf = nullptr;
    QComboBox *comboRok = nullptr, *comboTypGrafu = nullptr;
    QTableWidget *StringGrid = nullptr;
    QChartView *DBChart1 = nullptr;

    // The menu merged into the main menu and the grids' pop-up menu.
    QMenu *mnuRents = nullptr, *mnuZalozky = nullptr, *PopupMenuRents = nullptr, *popZalozky = nullptr;
    QAction *mnuRentsNew = nullptr, *mnuRentsEdit = nullptr, *mnuRentsShow = nullptr, *mnuRentsDel = nullptr,
            *mnuRentsFaktur = nullptr, *mnuRentsTisk = nullptr, *Export1 = nullptr;
    QAction *mnuZalozka1 = nullptr, *mnuZalozka2 = nullptr, *mnuZalozka3 = nullptr;
    QAction *popZalozka1 = nullptr, *popZalozka2 = nullptr, *popZalozka3 = nullptr;

    // Each grid's sort, kept for the whole run (an empty field sorts by EVID_CISLO).
    ListSort SortLend, SortReturn;

    void setFilterPanel(Tpanel_zakazky *panel) { m_panel = panel; }
    RentFilter currentFilter() const;

    // Rebuilds the lists from the filter panel and the sort: 0 both, 1 the lent
    // list, 2 the returned list (only while the database is connected).
    void ViewRents(int which = 0);
    // Rebuilds the statistics of the year shown in comboRok.
    void Zobraz();
    // The years of the shop's rentals up to this year in comboRok, this year shown.
    void LoadYears();
    // The column choices of the settings (visibility and widths) in both grids.
    void ZobrazVybraneSloupce();
    void Jazyk() override;

    void mnuRentsNewClick();
    void mnuRentsEditClick();
    void mnuRentsShowClick();
    void mnuRentsDelClick();
    void mnuRentsFakturClick();
    void mnuRentsTiskClick();
    void Export1Click();
    void gridRentsLendTitleClick(const QString &field);
    void gridRentsReturnTitleClick(const QString &field);
    void pageVypujckyChange(int index);

    // The grid of tab 0 or 1; the lent grid on tab 2.
    ListGrid *currentGrid() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    void buildStatisticsTab();
    void showStatistics();
    void statisticsHeadings();
    void selectTab(int index);
    void syncWidth(ListGrid *to, int column, int width);
    void viewOne(RentalQuery *query, int state, const ListSort &sort, const RentFilter &filter);
    // The current row's ID of a grid, 0 when it lists nothing.
    int currentId(ListGrid *grid) const;

    Tpanel_zakazky *m_panel = nullptr;
    std::shared_ptr<GoodsSearch> m_goodsSearch;
    QVariant m_selectedLend, m_selectedReturn; // the rentals selected last
    bool m_syncing = false;
    bool m_fillingYears = false;
};

// The invoice text proposed for a rental: `format` (STR_TEXT of the invoice
// editor) with the start's date and time of day, then the end's.
QString InvoiceTextForRental(const QString &format, const QDateTime &from, const QDateTime &to);

extern Tfrm_vypujcky *frm_vypujcky;
