// Tfrm_planner: the planner, a list window of the main window: every good down
// the side under its type, the days of a day, week, month or quarter across,
// the rentals and reservations as bars. A double-click opens the rental or the
// reservation under it, or on an empty day a new reservation of that good;
// "Volné zboží" finds the goods free for a period and starts a rental with
// them. Another copy's commit reaches it through the change journal.
#pragma once

#include "base/language.h"
#include "planner/plannerview.h"

#include <QWidget>

class ChangeSet;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPrinter;
class QToolButton;
class Tfrm_volneZbozi;

class Tfrm_planner : public QWidget, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_planner(QWidget *parent = nullptr);
    ~Tfrm_planner() override;

    QToolButton *btnPrev = nullptr, *btnToday = nullptr, *btnNext = nullptr;
    QDateEdit *datePlanner = nullptr;
    QComboBox *comboZoom = nullptr;
    QLabel *lblZoom = nullptr, *lblSearch = nullptr, *lblLegendRent = nullptr, *lblLegendReturned = nullptr,
           *lblLegendReserve = nullptr, *lblLegendOverdue = nullptr;
    QLineEdit *editSearch = nullptr;
    QToolButton *btnFreeGoods = nullptr, *btnPrint = nullptr, *btnPdf = nullptr;
    PlannerView *gridPlanner = nullptr;

    void Jazyk() override;
    // Reads the goods and the bars of the span again (the window opens, F5).
    void FormActivate();
    // Shows the span of the zoom holding `day`.
    void setSpan(PlannerZoom zoom, const QDate &day);
    PlannerZoom zoom() const;
    // Takes the filter panel's boxes and the search field.
    void ApplyFilter();
    // Brings the bars up to date with the rows another copy (or this one) changed.
    void ApplyChanges(const ChangeSet &changes);

    // A double-click: the rental or reservation of a bar, a new reservation on a day.
    void OpenBar(int barIndex);
    void NewReservation(int goodId, const QDate &day);
    void btnFreeGoodsClick();
    // The shown span on A4 landscape pages: all lines the filter keeps.
    void DrawPages(QPrinter *printer);
    void btnPrintClick();
    bool SavePdf(const QString &fileName);

    QString text(const char *key) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadBars();
    PlannerTexts drawTexts() const;
    bool m_loaded = false;
    Tfrm_volneZbozi *m_freeGoods = nullptr;
};
