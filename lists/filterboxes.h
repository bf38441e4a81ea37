// What the filter panels need to show the codebooks: the entries' names, the
// panels' heights and a row of check boxes that grows with its codebook.
//
// A panel creates one CodebookFilterBoxes per codebook and registers, with
// RegisterCustomerTypeFilter or RegisterGoodsTypeStateFilter
// (settings/codebookfilters.h), a loader such as
//     boxes.load(CustomerTypeNames());
//     panel->setFixedHeight(CustomersFilterPanelHeight(boxes.shownCount()));
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QCheckBox;
class QWidget;
class IniFile;

// The names of the codebook entries in ID order (entry n is ID n); empty while
// the database is not open.
QStringList CustomerTypeNames();   // TYP of IBCustomersType
QStringList GoodsTypeNames();      // TYP of IBQZboziType
QStringList GoodsStateNames();     // STAV of IBQZboziStavy

// Heights in pixels for the number of entries shown.
// Customers filter panel: 145 plus 16 for every type after the first.
int CustomersFilterPanelHeight(int customerTypes);
// Rentals filter panel: 55 more than the customers filter panel.
int RentsFilterPanelHeight(int customerTypes);
// Goods filter panel's navigation pane: 115 plus 16 for every entry beyond the
// second of the longer codebook; the panel: 190 plus the same.
int GoodsFilterPaneHeight(int states, int types);
int GoodsFilterPanelHeight(int states, int types);

// The check boxes of one codebook on a filter panel. Box n (objectName
// boxPrefix + n) stands for the entry with ID n. The panel's own boxes are
// created at once; a longer codebook gets one more box per entry, so every entry
// is offered. Each box starts with the state stored in settings.ini under
// iniSection / iniKeyPrefix + n (ticked unless "False").
class CodebookFilterBoxes : public QObject {
    Q_OBJECT
public:
    CodebookFilterBoxes(QWidget *container, QBoxLayout *layout, const QString &boxPrefix, int designBoxes,
                        const QString &iniSection, const QString &iniKeyPrefix, QObject *parent = nullptr);

    // Shows box n with the n-th name for every name and hides the other boxes.
    void load(const QStringList &names);
    // Box n (from 1), nullptr when there is none.
    QCheckBox *box(int n) const;
    int boxCount() const { return int(m_boxes.size()); }
    int shownCount() const { return m_shown; }
    // IDs of the shown boxes that are ticked / not ticked.
    QList<int> checkedIds() const;
    QList<int> uncheckedIds() const;
    // Writes the state of every box under iniKeyPrefix + n ("True"/"False").
    void writeStates(IniFile &ini) const;

signals:
    // A box was ticked or unticked by the user.
    void changed();

private:
    QCheckBox *createBox(int n);

    QWidget *m_container;
    QBoxLayout *m_layout;
    QString m_boxPrefix;
    QString m_iniSection;
    QString m_iniKeyPrefix;
    QList<QCheckBox *> m_boxes;
    int m_shown = 0;
};
