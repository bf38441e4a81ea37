// Tpanel_zakazky: the rentals list's filter panel, a small tool window that
// stays on top: the customer, goods and evidence-number searches and one box
// per customer type.
#pragma once

#include "base/language.h"
#include "rentals/rentsview.h"

#include <QWidget>

class CodebookFilterBoxes;
class IniFile;
class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;

class Tpanel_zakazky : public QWidget, public Localizable {
    Q_OBJECT
public:
    // The boxes take their stored states (section panelRents of settings.ini).
    explicit Tpanel_zakazky(QWidget *parent = nullptr);
    ~Tpanel_zakazky() override;

    QLabel *lblSearchRents1 = nullptr, *lblSearchRents2 = nullptr, *lblSearchRents3 = nullptr;
    QLineEdit *editSearchRents1 = nullptr; // customer
    QLineEdit *editSearchRents2 = nullptr; // goods
    QLineEdit *editSearchRents3 = nullptr; // evidence number
    QLabel *headTypZak = nullptr;
    QScrollArea *scrollTypZak = nullptr;
    // checkVypZakTyp1 … : one per customer type, however many.
    CodebookFilterBoxes *typeBoxes = nullptr;

    // The main window's menu item "Vypůjčky - filtry", unticked when the panel closes.
    QAction *menuItem = nullptr;

    RentFilter filter() const;
    void Jazyk() override;
    // One box per customer type (its name as the caption) and the panel sized
    // to them: six boxes at most are in view, more scroll. No box while the
    // database is closed.
    void LoadTypeBoxes();
    // Visible, Left, Top and the boxes (checkZakTyp1 …), under panelRents.
    void WriteLayout(IniFile &ini) const;

signals:
    // A search text or a box changed (editSearchRents1Change).
    void filterChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fitSize();
    QWidget *m_boxes = nullptr;
};

extern Tpanel_zakazky *panel_zakazky;
