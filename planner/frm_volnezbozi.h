// Tfrm_volneZbozi: "Volné zboží", the goods free for a whole period: nobody has
// them out then (a rental still out after its end keeps them) and no
// reservation touches the period. The goods the planner's filter hides are not
// offered. The chosen goods (at most fifteen) start a new rental for the period.
#pragma once

#include "base/language.h"
#include "planner/plannerlogic.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimeEdit;

class Tfrm_volneZbozi : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_volneZbozi(QWidget *parent = nullptr);
    ~Tfrm_volneZbozi() override;

    QDateEdit *dateOd = nullptr, *dateDo = nullptr;
    QTimeEdit *casOd = nullptr, *casDo = nullptr;
    QComboBox *comboTyp = nullptr;
    QLabel *lblOd = nullptr, *lblDo = nullptr, *lblTyp = nullptr, *lblPocet = nullptr;
    QPushButton *btnHledat = nullptr, *btnVypujcka = nullptr, *btnZavrit = nullptr;
    QTableWidget *gridFree = nullptr;

    // The goods and the filter to choose from, and the period to propose.
    void prepare(const QList<PlannerGood> &goods, const PlannerFilter &filter, const QDateTime &from, const QDateTime &to);
    void Jazyk() override;
    // Lists the free goods of the period.
    void btnHledatClick();
    // A new rental with the ticked goods.
    void btnVypujckaClick();
    // The goods listed (IDs, in order) and those ticked.
    QList<int> listed() const;
    QList<int> ticked() const;
    QDateTime from() const;
    QDateTime to() const;

private:
    QString text(const char *key) const;
    QList<PlannerGood> m_goods;
    PlannerFilter m_filter;
};
