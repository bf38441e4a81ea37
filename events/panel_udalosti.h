// Tpanel_udalosti: the events panel, a small tool window that stays on top and
// tells the operator how many reservations and rentals there are, how many
// start or end today, how many are ahead or overdue, and how long it is to the
// nearest reservation and to the nearest rental due back. It refreshes itself
// every six seconds while the database is open.
#pragma once

#include "base/language.h"
#include "events/eventslogic.h"

#include <QWidget>

class QAction;
class QLabel;
class QTimer;

class Tpanel_udalosti : public QWidget, public Localizable {
    Q_OBJECT
public:
    explicit Tpanel_udalosti(QWidget *parent = nullptr);
    ~Tpanel_udalosti() override;

    // The four text labels, top to bottom.
    QLabel *Label1, *Label2, *Label3, *Label4;
    // Reservations: total, starting today, coming, expired; the same for rentals.
    QLabel *lblCelkRez, *lblDnesRez, *lblNaslRez, *lblVypRez;
    QLabel *lblCelkPujc, *lblDnesPujc, *lblNaslPujc, *lblVypPujc;
    // Time left to the nearest reservation and to the nearest rental due.
    QLabel *lblNejRez, *lblNejPujc;
    QTimer *TimerMain, *TimerRezervaceBlink, *TimerVypujckaBlink;

    // The main window's "Události" and the tray's "Zobrazovat panel událostí",
    // unticked when the operator closes the panel (set when installed).
    QAction *mnuWindowsViewEvents = nullptr;
    QAction *Zobrazovatpaneludlost1 = nullptr;

    void Jazyk() override;
    // Starts the refresh while the database is open (and refreshes at once);
    // otherwise shows "0" everywhere. Runs at every showing.
    void FormShow();
    // One refresh: both queries read completely, every value recomputed.
    void TimerMainTimer();
    // The countdown of `minutes` into `label`, with its colour and blinking.
    void ZobrazZbyvajiciCas(qint64 minutes, QLabel *label);

    const CountdownUnits &units() const { return m_units; }
    // The hint texts before the name and the evidence number.
    QString reservationHint() const { return m_hintRez; }
    QString rentalHint() const { return m_hintPujc; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormClose();
    void showNearest(const EventCounts &counts, QLabel *label, const QString &hint);
    QTimer *blinkTimerOf(QLabel *label) const;

    CountdownUnits m_units;
    QString m_hintRez;
    QString m_hintPujc;
};

extern Tpanel_udalosti *panel_udalosti;
