// Tpanel_zbozi: the goods list's filter panel, a small tool window that stays on
// top: the name search and a navigation pane with two pages of check boxes, the
// goods states and the goods types (one box per codebook entry).
#pragma once

#include "base/language.h"
#include "goods/goodslogic.h"

#include <QWidget>

class CodebookFilterBoxes;
class IniFile;
class QAction;
class QLabel;
class QLineEdit;
class QToolBox;

class Tpanel_zbozi : public QWidget, public Localizable {
    Q_OBJECT
public:
    // Reads the boxes' stored states (section panelGoods of settings.ini).
    explicit Tpanel_zbozi(QWidget *parent = nullptr);
    ~Tpanel_zbozi() override;

    QLabel *lblFind = nullptr;
    QLineEdit *editSearchOrder = nullptr;
    QToolBox *navPanel = nullptr;
    QWidget *navPanStav = nullptr, *navPanTyp = nullptr;
    QLabel *headStav = nullptr, *headTyp = nullptr;
    CodebookFilterBoxes *stateBoxes = nullptr, *typeBoxes = nullptr;

    // The main window's menu item "Zboží - filtry", unticked when the panel closes.
    QAction *menuItem = nullptr;

    GoodsFilter filter() const;
    void Jazyk() override;
    // One box per goods state and type (their names as captions) and the panel
    // sized to them; every box hidden while the database is closed.
    void LoadBoxes();
    // Visible, Left, Top and the boxes, under panelGoods.
    void WriteLayout(IniFile &ini) const;

signals:
    // The search text or a box changed (editSearchOrderChange).
    void filterChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fitSize();
};

extern Tpanel_zbozi *panel_zbozi;
