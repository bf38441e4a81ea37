// Tpanel_zakaznici: the customers list's filter panel, a small tool window that
// stays on top: the name search, "only with a current rental" and one box per
// customer type.
#pragma once

#include "base/language.h"
#include "customers/customerlogic.h"

#include <QWidget>
#include <vector>

class IniFile;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;

class Tpanel_zakaznici : public QWidget, public Localizable {
    Q_OBJECT
public:
    // Reads the boxes' stored states (section panelCustomers of settings.ini).
    explicit Tpanel_zakaznici(QWidget *parent = nullptr);
    ~Tpanel_zakaznici() override;

    QLabel *lblFind = nullptr;
    QLineEdit *editSearchCustomers = nullptr;
    QCheckBox *checkZakVypujceno = nullptr;
    QLabel *headTypZak = nullptr;
    // One box per customer type: the first six always exist, more are added
    // when the codebook holds more types (the boxes then scroll).
    std::vector<QCheckBox *> checkZakTyp;
    QScrollArea *typesArea = nullptr;

    // The main window's menu item "Zákazníci - filtry", unticked when the panel closes.
    QAction *menuItem = nullptr;

    CustomerFilter filter() const;
    void Jazyk() override;
    // One box per customer type (its name as the caption), however many there
    // are, and the panel sized to them (beyond twelve the boxes scroll); every
    // box hidden while the database is closed.
    void LoadTypeBoxes();
    // Visible, Left, Top and the boxes, under panelCustomers.
    void WriteLayout(IniFile &ini) const;

signals:
    // The search text or a box changed (editSearchCustomersChange).
    void filterChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fitSize();
    QCheckBox *typeBox(int k);
    QWidget *m_typesBox = nullptr;
};

extern Tpanel_zakaznici *panel_zakaznici;
