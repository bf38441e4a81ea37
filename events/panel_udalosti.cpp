/*
 * Shows the reservation and rental counts and two countdowns in a small window that stays on top.
 * Showing it runs FormShow, which starts the main timer and refreshes at once; each tick reads the
 * totals with ReadEventCounts and passes them to the labels, the nearest time going through
 * showNearest and ZobrazZbyvajiciCas. Each countdown label has its own blink timer, and wherever
 * one is stopped the label must be made visible again, unless the whole panel is closing. Without
 * a connection the panel shows zeros and the main timer rests.
 */
#include "events/panel_udalosti.h"

#include "base/clock.h"
#include "base/settings.h"
#include "data/datamodules.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

// Points to the first panel created; a later one does not replace it, and the destructor clears it
// just for the panel it names.
Tpanel_udalosti *panel_udalosti = nullptr;

namespace {

const QString kSection = QStringLiteral("panEvents");

// The value labels' hints, by object name, as the Czech design has them.
struct ValueLabel {
    const char *name;
    const char *hint;
};
// The constructor pairs these with its label pointers by position, so the order here and there
// must match. The names also serve Jazyk, for finding the labels and for building their language
// keys.
constexpr ValueLabel kValueLabels[] = {
    {"lblCelkRez", "Rezervací celkem"},
    {"lblDnesRez", "Rezervací začínajících dnes"},
    {"lblNaslRez", "Blížících se rezervací"},
    {"lblVypRez", "Již vypršených rezervací"},
    {"lblCelkPujc", "Celkem vypůjček"},
    {"lblDnesPujc", "Vypůjček s dnešním termínem vrácení"},
    {"lblNaslPujc", "Blížících se termínů ukončení vypůjček"},
    {"lblVypPujc", "Již vypršených termínů vypůjček"},
};

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, bool bold)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Changes the text colour alone and keeps the rest of the label's palette.
void setColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

// The labels must exist before the rows take them in, and before Jazyk, which reads their texts as
// defaults.
Tpanel_udalosti::Tpanel_udalosti(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("panel_udalosti"));
    setWindowTitle(QStringLiteral("Aktuální události"));
    setFixedSize(346, 73);
    setAutoFillBackground(true);
    QPalette bg = palette();
    bg.setColor(QPalette::Window, QColor(240, 240, 240));
    bg.setColor(QPalette::WindowText, Qt::black);
    setPalette(bg);
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Počet rezervací celkem, začínající dnes"), false);
    Label2 = makeLabel(this, "Label2", QStringLiteral("P. půjčených voz. celk., vracejících se dnes"), false);
    Label3 = makeLabel(this, "Label3", QStringLiteral("Do nejbližšího začátku rezervace zbývá"), false);
    Label4 = makeLabel(this, "Label4", QStringLiteral("Do nejbližšího termínu vrácení zbývá"), false);
    // Same order and number as kValueLabels: the loop runs over this array and indexes that one.
    QLabel **values[] = {&lblCelkRez, &lblDnesRez, &lblNaslRez, &lblVypRez,
                         &lblCelkPujc, &lblDnesPujc, &lblNaslPujc, &lblVypPujc};
    for (size_t k = 0; k < std::size(values); ++k) {
        *values[k] = makeLabel(this, kValueLabels[k].name, QStringLiteral("0"), true);
        (*values[k])->setToolTip(QString::fromUtf8(kValueLabels[k].hint));
    }
    for (QLabel *l : {lblNaslRez, lblNaslPujc})
        setColor(l, CountdownGreen);
    for (QLabel *l : {lblVypRez, lblVypPujc})
        setColor(l, CountdownRed);
    lblNejRez = makeLabel(this, "lblNejRez", QStringLiteral("0"), true);
    lblNejPujc = makeLabel(this, "lblNejPujc", QStringLiteral("0"), true);

    // Four rows of 16 pixels from the top edge: text, then the values with
    // their fixed separators.
    auto row = [this](int top, QLabel *text, const QList<QWidget *> &parts) {
        auto *box = new QWidget(this);
        // Leaves 4 pixels on both sides, 338 of the 346. The last row starts at 52 and ends at 68,
        // inside the height of 73.
        box->setGeometry(4, top, width() - 8, 16);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        text->setParent(box);
        h->addWidget(text);
        h->addSpacing(4);
        for (QWidget *w : parts) {
            w->setParent(box);
            h->addWidget(w);
        }
        h->addStretch(1);
    };
    auto sep = [this](const char *s) { return new QLabel(QString::fromLatin1(s), this); };
    row(4, Label1, {lblCelkRez, sep(","), lblDnesRez, sep("("), lblNaslRez, sep("/"), lblVypRez, sep(")")});
    row(20, Label2, {lblCelkPujc, sep(","), lblDnesPujc, sep("("), lblNaslPujc, sep("/"), lblVypPujc, sep(")")});
    row(36, Label3, {lblNejRez});
    row(52, Label4, {lblNejPujc});

    TimerMain = new QTimer(this);
    TimerMain->setObjectName(QStringLiteral("TimerMain"));
    TimerMain->setInterval(6000);
    connect(TimerMain, &QTimer::timeout, this, &Tpanel_udalosti::TimerMainTimer);
    TimerRezervaceBlink = new QTimer(this);
    TimerRezervaceBlink->setObjectName(QStringLiteral("TimerRezervaceBlink"));
    TimerRezervaceBlink->setInterval(1000);
    // Each tick flips the label, so it shows for a second and is gone for a second. isVisible is
    // also false while the panel itself is hidden, so the flip makes sense just for a panel on
    // screen.
    connect(TimerRezervaceBlink, &QTimer::timeout, this, [this] { lblNejRez->setVisible(!lblNejRez->isVisible()); });
    TimerVypujckaBlink = new QTimer(this);
    TimerVypujckaBlink->setObjectName(QStringLiteral("TimerVypujckaBlink"));
    TimerVypujckaBlink->setInterval(1000);
    connect(TimerVypujckaBlink, &QTimer::timeout, this, [this] { lblNejPujc->setVisible(!lblNejPujc->isVisible()); });

    if (!panel_udalosti)
        panel_udalosti = this;
    RegisterLocalizable(this);
    Jazyk();
}

Tpanel_udalosti::~Tpanel_udalosti()
{
    // Takes the panel off the list, so that it does not keep a pointer to a destroyed object.
    UnregisterLocalizable(this);
    if (panel_udalosti == this)
        panel_udalosti = nullptr;
}

// Sets the texts again from the current language. A missing key leaves Label1 to Label4 with the
// text they show, while units and hints fall back to the Czech words here. A countdown on screen
// takes the new unit words at its next refresh.
void Tpanel_udalosti::Jazyk()
{
    const LanguageFile &lang = CurrentLanguage();
    auto t = [&](const char *key, const QString &def) { return lang.value(kSection, QLatin1String(key), def); };
    setWindowTitle(t("Caption", QStringLiteral("Aktuální události")));
    Label1->setText(t("PocetRezerv", Label1->text()));
    Label2->setText(t("PocetPujc", Label2->text()));
    Label3->setText(t("NejRezerv", Label3->text()));
    Label4->setText(t("NejPujc", Label4->text()));
    m_units = {t("STR_DEN", QStringLiteral("den")),       t("STR_DNY", QStringLiteral("dny")),
               t("STR_DNU", QStringLiteral("dnů")),       t("STR_HODINA", QStringLiteral("hodina")),
               t("STR_HODINY", QStringLiteral("hodiny")), t("STR_HODIN", QStringLiteral("hodin")),
               t("STR_MINUTA", QStringLiteral("minuta")), t("STR_MINUTY", QStringLiteral("minuty")),
               t("STR_MINUT", QStringLiteral("minut"))};
    m_hintRez = t("STR_HINT_REZ", QStringLiteral("Rezervace na jméno: "));
    m_hintPujc = t("STR_HINT_PUJC", QStringLiteral("Vypůjčka číslo: "));
    for (const ValueLabel &v : kValueLabels) {
        // The key is the object name with "_Hint" added, for example "lblCelkRez_Hint". findChild
        // searches all levels, which is needed because the labels sit inside the row boxes.
        if (auto *l = findChild<QLabel *>(QLatin1String(v.name)))
            l->setToolTip(t((std::string(v.name) + "_Hint").c_str(), QString::fromUtf8(v.hint)));
    }
}

void Tpanel_udalosti::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

// Also called directly for a panel already on screen, so it must bear being run again: starting a
// running timer just restarts its six seconds.
void Tpanel_udalosti::FormShow()
{
    if (Settings.Db.Connected) {
        TimerMain->start();
        // Fills the labels now; the first tick would come six seconds later.
        TimerMainTimer();
        return;
    }
    TimerMain->stop();
    for (QLabel *l : {lblCelkRez, lblDnesRez, lblNaslRez, lblVypRez, lblCelkPujc, lblDnesPujc, lblNaslPujc, lblVypPujc,
                      lblNejRez, lblNejPujc})
        l->setText(QStringLiteral("0"));
    for (QLabel *l : {lblNejRez, lblNejPujc}) {
        // Stopping may catch the label in its hidden half, hence the setVisible that follows.
        blinkTimerOf(l)->stop();
        l->setVisible(true);
        l->setToolTip(QString());
    }
}

// Each early return leaves the shown values and the running timer alone, so the next tick tries
// again.
void Tpanel_udalosti::TimerMainTimer()
{
    if (!Settings.Db.Connected)
        return;
    if (!DataModule_zbozi)
        return;
    // One moment serves both tables, so counts and countdowns agree with each other.
    const QDateTime now = Clock::now();
    EventTotals totals;
    try {
        // One aggregate statement: the panel holds no rows of its own.
        totals = ReadEventCounts(DataModule_zbozi->IBSQL1, now);
    } catch (const std::exception &) {
        // The database went away between two refreshes: keep what is shown;
        // the main window reports the lost connection at its next reload.
        return;
    }

    const EventCounts &rez = totals.reservations;
    lblCelkRez->setText(QString::number(rez.total));
    lblDnesRez->setText(QString::number(rez.today));
    lblNaslRez->setText(QString::number(rez.coming));
    lblVypRez->setText(QString::number(rez.expired));
    showNearest(rez, lblNejRez, m_hintRez);

    const EventCounts &pujc = totals.rentals;
    lblCelkPujc->setText(QString::number(pujc.total));
    lblDnesPujc->setText(QString::number(pujc.today));
    lblNaslPujc->setText(QString::number(pujc.coming));
    lblVypPujc->setText(QString::number(pujc.expired));
    showNearest(pujc, lblNejPujc, m_hintPujc);
}

void Tpanel_udalosti::showNearest(const EventCounts &counts, QLabel *label, const QString &hint)
{
    // Nothing lies ahead (-1): a dash without a hint, steady and visible. Zero is a real countdown
    // of less than a minute and goes on below.
    if (counts.nearestMinutes < 0) {
        label->setText(QStringLiteral("-"));
        label->setToolTip(QString());
        blinkTimerOf(label)->stop();
        label->setVisible(true);
        return;
    }
    ZobrazZbyvajiciCas(counts.nearestMinutes, label);
    label->setToolTip(hint + counts.nearestName);
}

void Tpanel_udalosti::ZobrazZbyvajiciCas(qint64 minutes, QLabel *label)
{
    const Countdown c = ZbyvajiciCas(minutes, m_units);
    label->setText(c.text);
    // With 0 minutes left the colour is invalid, so the label keeps the colour it had.
    if (c.color.isValid())
        setColor(label, c.color);
    QTimer *blink = blinkTimerOf(label);
    if (c.blink) {
        // A refresh comes every six seconds; restarting a running blink timer each time would cut
        // its current second short and make the beat uneven.
        if (!blink->isActive())
            blink->start();
    } else {
        blink->stop();
        label->setVisible(true);
    }
}

// Any label other than lblNejRez gets the rentals' timer, so pass one of the two countdown labels.
QTimer *Tpanel_udalosti::blinkTimerOf(QLabel *label) const
{
    return label == lblNejRez ? TimerRezervaceBlink : TimerVypujckaBlink;
}

// Runs when the panel is closed; a plain hide() sends no close event and so leaves the timers and
// settings as they are.
void Tpanel_udalosti::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void Tpanel_udalosti::FormClose()
{
    // A closed panel has nothing to refresh or blink until it shows again.
    TimerMain->stop();
    TimerRezervaceBlink->stop();
    TimerVypujckaBlink->stop();
    // The tray state decides which setting the closing clears: "show" clears PanelEventsVisible
    // and unticks the window's menu item, "hide" clears PanelEvents and unticks the other command.
    // With any other state both settings stay. Either command may be null, so each is tested
    // first.
    if (Settings.TrayState == QLatin1String("show")) {
        if (mnuWindowsViewEvents)
            mnuWindowsViewEvents->setChecked(false);
        Settings.PanelEventsVisible = false;
    } else if (Settings.TrayState == QLatin1String("hide")) {
        Settings.PanelEvents = false;
        if (Zobrazovatpaneludlost1)
            Zobrazovatpaneludlost1->setChecked(false);
    }
}
