// Tfrm_goods: the goods list, a child window of the main window. The grid lists
// the goods its filter panel lets through, coloured by type and state; a second
// tab shows the goods that earned most and those rented most often. The window
// also owns the one-shot reminder of expired and coming inspections.
#pragma once

#include "base/language.h"
#include "goods/goodslogic.h"
#include "lists/listgrid.h"

#include <QWidget>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTimer;
class QChartView;
class Tfrm_good;
class Tpanel_zbozi;

class Tfrm_goods : public QWidget, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_goods(QWidget *parent = nullptr);
    ~Tfrm_goods() override;

    QTabWidget *pageZbozi = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    ListGrid *gridGoods = nullptr;
    QCheckBox *checkFiltrGraf = nullptr;
    QChartView *DBChart3 = nullptr; // most earned (upper)
    QChartView *DBChart4 = nullptr; // most rented (lower)
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel0 = nullptr, *StatusPanel1 = nullptr;
    QTimer *TimerKontroly = nullptr;

    QMenu *mnuGoods = nullptr, *mnuZalozky = nullptr, *PopupMenuGoods = nullptr;
    QAction *mnuGoodsNew = nullptr, *mnuGoodsEdit = nullptr, *mnuGoodsShow = nullptr, *mnuGoodsDel = nullptr,
            *mnuZalozka1 = nullptr, *mnuZalozka2 = nullptr, *popGoodsNew = nullptr, *popGoodsEdit = nullptr,
            *popGoodsShow = nullptr, *popGoodsDel = nullptr, *popZalozka1 = nullptr, *popZalozka2 = nullptr,
            *mnuGoodsLabels = nullptr, *popGoodsLabels = nullptr;

    // The list's sort, kept for the whole run.
    ListSort Sort{GoodsDefaultSort, false};

    void setFilterPanel(Tpanel_zbozi *panel) { m_panel = panel; }
    void setEditor(Tfrm_good *editor) { m_editor = editor; }
    Tfrm_good *editor() const { return m_editor; }
    GoodsFilter currentFilter() const;

    // Rebuilds the list, the charts and the goods count (only while connected).
    void ViewGoods();
    void ZobrazVybraneSloupce();
    void Jazyk() override;

    void mnuGoodsNewClick();
    void mnuGoodsEditClick();
    void mnuGoodsShowClick();
    void mnuGoodsDelClick();
    // The label sheets of the selected goods (the current one when none is selected).
    void mnuGoodsLabelsClick();
    // The IDs of the selected goods in the order of the list; the current good
    // when no row is selected; none for an empty list.
    QList<int> SelectedGoodIds() const;
    void gridGoodsTitleClick(const QString &field);
    void pageZboziChange(int index);
    void DataSource1DataChange();

    // The reminders: once, 7 s after the start.
    void TimerKontrolyTimer();
    void Kontroly();
    // Opens the editor for a good in a mode (the reminder and the other windows use it).
    void openEditor(const QString &mode, int goodId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    void showCount();
    void showCharts();
    void openCharts();
    bool hasRows() const;

    Tpanel_zbozi *m_panel = nullptr;
    Tfrm_good *m_editor = nullptr;
    QActionGroup *m_tabGroup = nullptr, *m_popTabGroup = nullptr;
    QVariant m_selectedId;
};

// Deletes a good and its reservations. Does not commit.
void DeleteGood(SqlExecutor &sql, int goodId);
// Whether any rental item (current or returned) holds the good.
bool GoodInRentals(SqlExecutor &sql, int goodId);

extern Tfrm_goods *frm_goods;
