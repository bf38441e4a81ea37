/*
 * Shows one good in a dialog and lets the user view, add or edit it. The caller sets Mode, and for
 * most modes RecordId, before showing the window; each showing then runs FormActivate(), which
 * loads the codebooks, fills the controls from the row and keeps a copy of the resulting form
 * values. Saving builds the same list of values again and, for an existing good, writes only those
 * that differ from the copy. Two flags run through all of this: m_filling marks dates set by code
 * and not by the user, and m_kontrolaUnset marks an inspection that has no date.
 */
#include "goods/frm_good.h"
#include "base/imageload.h"
#include "base/localformat.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/fbclient.h"
#include "data/newids.h"
#include "data/writeunit.h"
#include "goods/goodscalendar.h"
#include "lists/fieldlimits.h"
#include "lists/numberfield.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTabWidget>
#include <QValidator>
#include <QVBoxLayout>

// Points to the first window built and is cleared when that one is destroyed; a further window
// built meanwhile does not replace it.
Tfrm_good *frm_good = nullptr;

namespace {

// The calendar of a date field that shows no date opens at this month, not
// at the blank lowest date.
class BlankDateCalendar : public QObject {
public:
    // The date field is also the parent, so the filter lives exactly as long as the field it
    // points to.
    explicit BlankDateCalendar(QDateEdit *edit) : QObject(edit), m_edit(edit) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The lowest date stands for "no date" in these fields, so a field holding a real date
        // keeps the calendar page it would open at anyway.
        if (event->type() == QEvent::Show && m_edit->date() == m_edit->minimumDate()) {
            const QDate today = Clock::today();
            // Only turns the page: no date is selected, so looking into the calendar and closing
            // it leaves the field blank.
            static_cast<QCalendarWidget *>(watched)->setCurrentPage(today.year(), today.month());
        }
        // The event is passed on, since the calendar still has to handle its own showing.
        return false;
    }

private:
    QDateEdit *m_edit;
};

} // namespace

namespace {

const QString kSection = QStringLiteral("frmGood");

// Looks a text up in this window's own section of the language file.
QString fg(const char *key)
{
    return Tr(kSection, QLatin1String(key));
}

constexpr int kNotesLength = 1024;

// Drops every typed (or pasted) character that the filter refuses.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Checks the whole text, not just the new character, so one wrong character in a paste refuses
    // the whole edit. An empty text passes, which lets the user clear a field; btnSaveClick()
    // turns it into "0".
    State validate(QString &input, int &) const override
    {
        for (QChar c : input)
            if (!KeyFilterDigits(c))
                return Invalid;
        return Acceptable;
    }
};

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QGroupBox *group(QWidget *parent, const char *name, const QString &title)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

// Compares the whole word and its case, so "SHOW" does not match "SHOW_ZVYPUJCEK".
bool isMode(const QString &mode, const char *m)
{
    return mode == QLatin1String(m);
}

} // namespace

// Hands out a reference to the one stored function, so a caller can put another in its place and
// choose a photo without the file dialog. An empty result means nothing was chosen.
std::function<QString(QWidget *)> &Tfrm_good::PhotoChooser()
{
    static std::function<QString(QWidget *)> chooser = [](QWidget *parent) {
        QStringList patterns;
        // Builds the filter from the formats this Qt can read, for example "(*.jpg *.png)", so the
        // list follows the installed image plugins.
        for (const QByteArray &f : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(f);
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            QStringLiteral("(%1)").arg(patterns.join(u' ')));
    };
    return chooser;
}

// The order matters: the fields must exist before they are limited to their columns, and Jazyk()
// comes last because it writes to widgets from all the tabs. The tabs are also added in the order
// in which Jazyk() numbers their titles.
Tfrm_good::Tfrm_good(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_good"));
    setWindowTitle(QStringLiteral("Zboží"));
    setModal(true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    buildMainTab();
    for (const auto &[e, col] : QList<QPair<QLineEdit *, const char *>>{
             {editNazev, "NAZEV"}, {editPopis, "POPIS"}, {editKod1, "KOD1"}, {editKod2, "KOD2"},
             {editKontrola1, "KONTROLA1_POPIS"}, {editKontrola2, "KONTROLA2_POPIS"}})
        LimitToColumn(e, QStringLiteral("GOODS"), QLatin1String(col));
    buildNotesTab();
    buildReservationsTab();
    buildOverviewTabs();

    btnSave = new QPushButton(QStringLiteral("Uložit"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Enter saves. Storno has its auto-default switched off so that it does not become the default
    // button when it gets the focus.
    btnSave->setDefault(true);
    btnSave->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_good::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    resize(900, 640);

    if (!frm_good)
        frm_good = this;
    // Registering covers later changes of language; the direct call below gives the window its
    // first texts in place of the Czech ones set while building.
    RegisterLocalizable(this);
    Jazyk();
}

// Unregisters first, so that a later change of language does not reach a destroyed window.
Tfrm_good::~Tfrm_good()
{
    UnregisterLocalizable(this);
    if (frm_good == this)
        frm_good = nullptr;
}

// --------------------------------------------------------------- main tab

void Tfrm_good::buildMainTab()
{
    // Made without a parent: addTab() at the end of this method hands the page over to
    // PageControl, which then owns it.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));

    grpHlavni = group(TabSheet1, "grpHlavni", QStringLiteral("Hlavní údaje:"));
    editNazev = lineEdit(grpHlavni, "editNazev", 32);
    comboTyp = new QComboBox(grpHlavni);
    comboTyp->setObjectName(QStringLiteral("comboTyp"));
    comboStav = new QComboBox(grpHlavni);
    comboStav->setObjectName(QStringLiteral("comboStav"));
    editPopis = lineEdit(grpHlavni, "editPopis", 256);
    lblNazev = label(grpHlavni, "lblNazev", QStringLiteral("Název:"));
    lblTyp = label(grpHlavni, "lblTyp", QStringLiteral("Typ:"));
    lblStav = label(grpHlavni, "lblStav", QStringLiteral("Stav:"));
    lblPopis = label(grpHlavni, "lblPopis", QStringLiteral("Popis:"));
    auto *h = new QGridLayout(grpHlavni);
    h->addWidget(lblNazev, 0, 0);
    h->addWidget(editNazev, 0, 1, 1, 3);
    h->addWidget(lblTyp, 1, 0);
    h->addWidget(comboTyp, 1, 1);
    h->addWidget(lblStav, 1, 2);
    h->addWidget(comboStav, 1, 3);
    h->addWidget(lblPopis, 2, 0);
    h->addWidget(editPopis, 2, 1, 1, 3);
    h->setColumnStretch(1, 1);
    h->setColumnStretch(3, 1);

    grpCeny = group(TabSheet1, "grpCeny", QStringLiteral("Cenavá sazba:"));
    // Eight digits at most, so the largest price is 99999999, which still fits the int that
    // formValues() converts it to.
    editCena1 = lineEdit(grpCeny, "editCena1", 8);
    editCena2 = lineEdit(grpCeny, "editCena2", 8);
    editCena3 = lineEdit(grpCeny, "editCena3", 8);
    editZaloha = lineEdit(grpCeny, "editZaloha", 8);
    lblCena1 = label(grpCeny, "lblCena1", QStringLiteral("Cena 1:"));
    lblCena2 = label(grpCeny, "lblCena2", QStringLiteral("Cena 2:"));
    lblCena3 = label(grpCeny, "lblCena3", QStringLiteral("Cena 3:"));
    lblZaloha = label(grpCeny, "lblZaloha", QStringLiteral("Požadovaná záloha:"));
    lblMena1 = label(grpCeny, "lblMena1", QStringLiteral("Kč"));
    lblMena2 = label(grpCeny, "lblMena2", QStringLiteral("Kč"));
    lblMena3 = label(grpCeny, "lblMena3", QStringLiteral("Kč"));
    lblMena4 = label(grpCeny, "lblMena4", QStringLiteral("Kč"));
    auto *c = new QGridLayout(grpCeny);
    // Each row is a label, a field and a currency label; the deposit is laid out as the fourth
    // price.
    const QList<std::tuple<QLabel *, QLineEdit *, QLabel *>> prices{
        {lblCena1, editCena1, lblMena1}, {lblCena2, editCena2, lblMena2}, {lblCena3, editCena3, lblMena3},
        {lblZaloha, editZaloha, lblMena4}};
    for (int i = 0; i < prices.size(); ++i) {
        const auto &[l, e, m] = prices[i];
        c->addWidget(l, i, 0);
        c->addWidget(e, i, 1);
        c->addWidget(m, i, 2);
        e->setAlignment(Qt::AlignRight);
    }
    c->setColumnStretch(1, 1);

    grpID = group(TabSheet1, "grpID", QStringLiteral("Identifikace:"));
    editKod1 = lineEdit(grpID, "editKod1", 32);
    editKod2 = lineEdit(grpID, "editKod2", 32);
    editRokVyroby = lineEdit(grpID, "editRokVyroby", 4);
    lblKod1 = label(grpID, "lblKod1", QStringLiteral("Výrobní číslo:"));
    lblKod2 = label(grpID, "lblKod2", QStringLiteral("Identifikační číslo:"));
    lblRokVyroby = label(grpID, "lblRokVyroby", QStringLiteral("Rok výroby (pořízení):"));
    auto *i = new QGridLayout(grpID);
    i->addWidget(lblKod1, 0, 0);
    i->addWidget(editKod1, 0, 1);
    i->addWidget(lblKod2, 1, 0);
    i->addWidget(editKod2, 1, 1);
    i->addWidget(lblRokVyroby, 2, 0);
    i->addWidget(editRokVyroby, 2, 1);
    i->setColumnStretch(1, 1);

    // The prices, the deposit and the year are whole numbers without a sign. Each validator
    // belongs to its field and goes with it.
    for (QLineEdit *e : {editCena1, editCena2, editCena3, editZaloha, editRokVyroby}) {
        e->setValidator(new DigitsValidator(e));
        InstallNumberField(e);
    }

    grpKontroly = group(TabSheet1, "grpKontroly", QStringLiteral("Kontroly:"));
    auto dateEdit = [this](const char *name) {
        auto *d = new QDateEdit(grpKontroly);
        d->setObjectName(QLatin1String(name));
        // Must come before calendarWidget() is used below, which returns null while the calendar
        // popup is off.
        d->setCalendarPopup(true);
        d->setDisplayFormat(DateFormat());
        d->setAutoFillBackground(true);
        // Shown in place of the lowest date, which is how a missing date looks blank. It has to be
        // a space, because an empty text would switch this feature off.
        d->setSpecialValueText(QStringLiteral(" "));
        d->calendarWidget()->installEventFilter(new BlankDateCalendar(d));
        return d;
    };
    dateKontrola1 = dateEdit("dateKontrola1");
    dateKontrola2 = dateEdit("dateKontrola2");
    editKontrola1 = lineEdit(grpKontroly, "editKontrola1", 64);
    editKontrola2 = lineEdit(grpKontroly, "editKontrola2", 64);
    lblKontrola1 = label(grpKontroly, "lblKontrola1", QStringLiteral("Kontrola 1:"));
    lblKontrola2 = label(grpKontroly, "lblKontrola2", QStringLiteral("Kontrola 2:"));
    lblKontrolaDatum = label(grpKontroly, "lblKontrolaDatum", QStringLiteral("Datum:"));
    lblKontrolaDatum2 = label(grpKontroly, "lblKontrolaDatum2", QStringLiteral("(datum vypršení)"));
    lblKontrolaPopis = label(grpKontroly, "lblKontrolaPopis", QStringLiteral("Popis:"));
    auto *k = new QGridLayout(grpKontroly);
    auto *dateHead = new QHBoxLayout;
    dateHead->addWidget(lblKontrolaDatum);
    dateHead->addWidget(lblKontrolaDatum2);
    dateHead->addStretch(1);
    k->addLayout(dateHead, 0, 1);
    k->addWidget(lblKontrolaPopis, 0, 2);
    k->addWidget(lblKontrola1, 1, 0);
    k->addWidget(dateKontrola1, 1, 1);
    k->addWidget(editKontrola1, 1, 2);
    k->addWidget(lblKontrola2, 2, 0);
    k->addWidget(dateKontrola2, 2, 1);
    k->addWidget(editKontrola2, 2, 2);
    k->setColumnStretch(2, 1);
    // The signal comes for changes made by code as well, and m_filling tells them apart. The flag
    // is cleared before the recolouring, since BarvaKontrol() reads it: a date picked for a good
    // that had none is then coloured like any other.
    connect(dateKontrola1, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling) {
            m_kontrolaUnset[0] = false;
            dateKontrola1Change();
        }
    });
    connect(dateKontrola2, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling) {
            m_kontrolaUnset[1] = false;
            dateKontrola2Change();
        }
    });

    lblNazev->setBuddy(editNazev);
    lblTyp->setBuddy(comboTyp);
    lblStav->setBuddy(comboStav);
    lblPopis->setBuddy(editPopis);
    lblCena1->setBuddy(editCena1);
    lblCena2->setBuddy(editCena2);
    lblCena3->setBuddy(editCena3);
    lblZaloha->setBuddy(editZaloha);
    lblKod1->setBuddy(editKod1);
    lblKod2->setBuddy(editKod2);
    lblRokVyroby->setBuddy(editRokVyroby);
    lblKontrola1->setBuddy(dateKontrola1);
    lblKontrola2->setBuddy(dateKontrola2);

    auto *right = new QVBoxLayout;
    right->addWidget(grpCeny);
    right->addWidget(grpID);
    right->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(grpHlavni);
    left->addWidget(grpKontroly);
    left->addStretch(1);
    // The left column with the main data and the inspections gets three parts of the width, the
    // prices and the identification two.
    auto *top = new QHBoxLayout(TabSheet1);
    top->addLayout(left, 3);
    top->addLayout(right, 2);
    PageControl->addTab(TabSheet1, QStringLiteral("Hlavní údaje"));
}

void Tfrm_good::buildNotesTab()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    grpPoznamky = group(TabSheet2, "grpPoznamky", QStringLiteral("Poznámky:"));
    richPoznamky = new QPlainTextEdit(grpPoznamky);
    richPoznamky->setObjectName(QStringLiteral("richPoznamky"));
    connect(richPoznamky, &QPlainTextEdit::textChanged, this, [this] {
        // The column holds 1024 characters: typing stops there, as in a line edit.
        const QString text = richPoznamky->toPlainText();
        if (text.size() > kNotesLength) {
            // Without the block, setting the text here would send textChanged again from inside
            // its own handler.
            QSignalBlocker block(richPoznamky);
            richPoznamky->setPlainText(text.left(kNotesLength));
            // Setting the text puts the cursor at the start, so it is moved back to the end, where
            // typing can go on.
            richPoznamky->moveCursor(QTextCursor::End);
        }
    });
    (new QVBoxLayout(grpPoznamky))->addWidget(richPoznamky);

    grpFoto = group(TabSheet2, "grpFoto", QStringLiteral("Fotografie:"));
    lblCestaPopis = label(grpFoto, "lblCestaPopis", QStringLiteral("Cesta:"));
    lblCesta = label(grpFoto, "lblCesta", QStringLiteral("-"));
    lblCesta->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCesta->setWordWrap(true);
    lblNahled = label(grpFoto, "lblNahled", QStringLiteral("Náhled:"));
    imageZbozi = label(grpFoto, "imageZbozi", QString());
    imageZbozi->setAlignment(Qt::AlignCenter);
    // The same 240 by 180 that showPhoto() takes as the smallest size to read a picture in.
    imageZbozi->setMinimumSize(240, 180);
    imageZbozi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    btnFotoAdd = new QPushButton(QStringLiteral("Vybrat"), grpFoto);
    btnFotoAdd->setObjectName(QStringLiteral("btnFotoAdd"));
    btnFotoClear = new QPushButton(QStringLiteral("Odebrat"), grpFoto);
    btnFotoClear->setObjectName(QStringLiteral("btnFotoClear"));
    connect(btnFotoAdd, &QPushButton::clicked, this, &Tfrm_good::btnFotoAddClick);
    connect(btnFotoClear, &QPushButton::clicked, this, &Tfrm_good::btnFotoClearClick);
    auto *path = new QHBoxLayout;
    path->addWidget(lblCestaPopis);
    path->addWidget(lblCesta, 1);
    path->addWidget(btnFotoAdd);
    path->addWidget(btnFotoClear);
    auto *f = new QVBoxLayout(grpFoto);
    f->addLayout(path);
    f->addWidget(lblNahled);
    f->addWidget(imageZbozi, 1);

    auto *l = new QHBoxLayout(TabSheet2);
    l->addWidget(grpPoznamky, 1);
    l->addWidget(grpFoto, 1);
    PageControl->addTab(TabSheet2, QStringLiteral("Poznámky, fotografie"));
}

// --------------------------------------------------------- language step

void Tfrm_good::Jazyk()
{
    setWindowTitle(Tr(kSection, QStringLiteral("Caption"), QStringLiteral("Zboží")));
    const QList<QPair<QGroupBox *, const char *>> groups{
        {grpHlavni, "HlavniUdaje"}, {grpCeny, "CenovaSazba"},      {grpID, "Identifikace"},
        {grpKontroly, "Kontroly"},  {grpPoznamky, "Poznamky"},     {grpFoto, "Foto"},
        {grpVypujcky, "VypujckyZbozi"}, {grpMesicni, "MesicniPrehled"}, {grpkalendar, "RezervPujc"},
        {grpRezervaceSeznam, "Rezerv"}};
    for (const auto &[g, key] : groups)
        g->setTitle(fg(key));
    const QList<QPair<QLabel *, const char *>> labels{
        {lblNazev, "Nazev"},         {lblTyp, "Typ"},           {lblStav, "Stav"},
        {lblPopis, "Popis"},         {lblZaloha, "Zaloha"},     {lblKod1, "Kod1"},
        {lblKod2, "Kod2"},           {lblRokVyroby, "RokVyroby"}, {lblKontrola1, "Kontrola1"},
        {lblKontrola2, "Kontrola2"}, {lblKontrolaDatum, "KontrolaDatum"}, {lblKontrolaDatum2, "KontrolaDatum2"},
        {lblKontrolaPopis, "KontrolaPopis"}, {lblCestaPopis, "Cesta"}, {lblNahled, "Nahled"},
        {lblPorovnat, "PorovnatZbozi"}, {lblRok, "Rok"}, {lblRezervacePopis, "PopisRezervace"},
        {lblvypujckyPopis, "PopisVypujcka"}};
    for (const auto &[l, key] : labels)
        l->setText(fg(key));
    btnFotoAdd->setText(fg("VybratFoto"));
    btnFotoClear->setText(fg("OdebratFoto"));
    // The key follows the position of the page, so page 0 takes "Tab1" and page 4 "Tab5". Pages
    // hidden while adding a good keep their position, so the numbering holds for them too.
    for (int t = 0; t < PageControl->count() && t < 5; ++t)
        PageControl->setTabText(t, fg(QStringLiteral("Tab%1").arg(t + 1).toLatin1().constData()));
    PageControlRezervace->setTabText(0, fg("Tab3a"));
    PageControlRezervace->setTabText(1, fg("Tab3b"));
    btnAddRerezv->setText(fg("btnNewRezerv"));
    btnEditRezerv->setText(fg("btnEditRezerv"));
    btnDeleteRezerv->setText(fg("btnDelRezerv"));
    btnSave->setText(fg("btnUloz"));
    btnCancel->setText(fg("btnStorno"));
    // Only the first entry is a text of the program; the list may still be empty when the language
    // is set for the first time.
    if (comboAllGoods->count() > 0)
        comboAllGoods->setItemText(0, fg("Zadny"));
    for (QLabel *m : {lblMena1, lblMena2, lblMena3, lblMena4})
        m->setText(Settings.Currency);
    gridRentGood->applyTitles(QStringLiteral("RentsColumn"), Settings.Currency);
    gridReserve->applyTitles(kSection);
    QStringList months, days;
    for (int m = 1; m <= 12; ++m)
        months << Tr(QStringLiteral("Month"), QString::number(m), QString::number(m));
    // Days are numbered as Qt numbers them, with 1 for Monday, and the system's short day name
    // goes along with each key.
    for (int d = 1; d <= 7; ++d)
        days << Tr(kSection, QStringLiteral("Den%1").arg(d), QLocale().dayName(d, QLocale::ShortFormat));
    kalendar->setTexts(months, days, fg("KalendarPredRok"), fg("KalendarPredMesic"), fg("KalendarDalsiMesic"),
                       fg("KalendarDalsiRok"));
    // The three price labels are not in the list above because a name from the settings goes
    // before the language text.
    priceLabels();
    prehledCaptions();
    setStatisticsHeadings(StringGrid->columnCount());
}

// A rate named in the settings is shown with a colon added, so "Den" becomes "Den:"; an unnamed
// one takes the text Cena1 to Cena3. It also runs at each showing, so a rate renamed in the
// settings appears the next time the window opens.
void Tfrm_good::priceLabels()
{
    const QString names[3] = {Settings.CenSazba.Sazba1, Settings.CenSazba.Sazba2, Settings.CenSazba.Sazba3};
    QLabel *labels[3] = {lblCena1, lblCena2, lblCena3};
    for (int n = 0; n < 3; ++n)
        labels[n]->setText(names[n].isEmpty() ? fg(QStringLiteral("Cena%1").arg(n + 1).toLatin1().constData())
                                              : names[n] + u':');
}

// ------------------------------------------------------------ activation

QList<QWidget *> Tfrm_good::inputControls() const
{
    // Only the fields that are saved with the good. The controls of the other tabs are not here,
    // so the read-only modes do not disable them through this list.
    return {editNazev, comboTyp,      comboStav,     editPopis,     editCena1,     editCena2,
            editCena3, editZaloha,    editKod1,      editKod2,      editRokVyroby, dateKontrola1,
            editKontrola1, dateKontrola2, editKontrola2, richPoznamky};
}

QList<QLabel *> Tfrm_good::fieldLabels() const
{
    return {lblNazev, lblTyp,       lblStav,          lblPopis,          lblCena1,        lblCena2,
            lblCena3, lblZaloha,    lblKod1,          lblKod2,           lblRokVyroby,    lblKontrola1,
            lblKontrola2, lblKontrolaDatum, lblKontrolaDatum2, lblKontrolaPopis, lblCestaPopis, lblNahled,
            lblMena1, lblMena2, lblMena3, lblMena4};
}

// The save button goes with the fields, so a window that only shows a good offers no saving;
// Storno is left alone and still closes it.
void Tfrm_good::setInputsEnabled(bool on)
{
    for (QWidget *w : inputControls())
        w->setEnabled(on);
    for (QLabel *l : fieldLabels())
        l->setEnabled(on);
    btnFotoAdd->setEnabled(on);
    btnFotoClear->setEnabled(on);
    btnSave->setEnabled(on);
}

void Tfrm_good::setReservationButtonsEnabled(bool on)
{
    for (QPushButton *b : {btnAddRerezv, btnEditRezerv, btnDeleteRezerv})
        b->setEnabled(on);
}

void Tfrm_good::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous showings come from the window system, for instance after the window was
    // minimized. Loading again then would throw away what the user has typed.
    if (!event->spontaneous())
        FormActivate();
}

// An entry's position stands for its number: fillFromRow() selects ID - 1 and formValues() saves
// position + 1. Both queries therefore have to give the entries in the order of their IDs, from 1
// and without gaps. Without the data module both lists stay empty.
void Tfrm_good::loadCodebooks()
{
    comboTyp->clear();
    comboStav->clear();
    if (!DataModule_zbozi)
        return;
    Query *types = DataModule_zbozi->IBQZboziType;
    types->open();
    for (int r = 0; r < types->recordCount(); ++r)
        comboTyp->addItem(types->asString(r, QStringLiteral("TYP")));
    Query *states = DataModule_zbozi->IBQZboziStavy;
    states->open();
    for (int r = 0; r < states->recordCount(); ++r)
        comboStav->addItem(states->asString(r, QStringLiteral("STAV")));
}

// Puts the row into the controls and then takes the copy that saving compares with. The copy must
// come last, since a control filled after it would look like a change made by the user.
void Tfrm_good::fillFromRow(Query &q, int row)
{
    const QList<QPair<QLineEdit *, const char *>> texts{
        {editNazev, "NAZEV"}, {editPopis, "POPIS"}, {editKod1, "KOD1"}, {editKod2, "KOD2"},
        {editKontrola1, "KONTROLA1_POPIS"}, {editKontrola2, "KONTROLA2_POPIS"}};
    for (const auto &[e, col] : texts)
        e->setText(q.asString(row, QLatin1String(col)));
    richPoznamky->setPlainText(q.asString(row, QStringLiteral("POZNAMKY")));
    const QList<QPair<QLineEdit *, const char *>> numbers{
        {editCena1, "CENA1"}, {editCena2, "CENA2"}, {editCena3, "CENA3"}, {editZaloha, "ZALOHA"},
        {editRokVyroby, "ROK_PORIZENI"}};
    for (const auto &[e, col] : numbers)
        e->setText(QString::number(q.asInt(row, QLatin1String(col))));
    // Keeps the date handlers quiet; otherwise setting the dates would clear the unset flags that
    // are being decided here.
    m_filling = true;
    QDateEdit *dates[2] = {dateKontrola1, dateKontrola2};
    for (int n = 0; n < 2; ++n) {
        const QDateTime d = q.asDateTime(row, QStringLiteral("KONTROLA%1").arg(n + 1));
        // A good without the date keeps none unless the user picks one, and
        // shows none (the lowest date reads as blank).
        m_kontrolaUnset[n] = !d.isValid();
        dates[n]->setDate(d.isValid() ? d.date() : dates[n]->minimumDate());
    }
    m_filling = false;
    const QString foto = q.asString(row, QStringLiteral("FOTO"));
    // This label is not just for show: formValues() takes the photo's path from it when saving.
    lblCesta->setText(foto);
    showPhoto(foto);
    const int typ = int(q.asInt(row, QStringLiteral("ID_TYP")));
    // With 4 types loaded, type 3 selects position 2, while 0 or 7 falls back to the first entry.
    // An empty list gives -1, no selection.
    comboTyp->setCurrentIndex(comboTyp->count() == 0 ? -1 : (typ > comboTyp->count() || typ < 1 ? 0 : typ - 1));
    const int stav = int(q.asInt(row, QStringLiteral("ID_STAV")));
    // A stored state outside the list shows as the first entry, but the copy below holds that same
    // entry, so the stored number is kept unless the user picks another.
    comboStav->setCurrentIndex(comboStav->count() == 0 ? -1 : (stav > comboStav->count() || stav < 1 ? 0 : stav - 1));
    // What a save would write were nothing changed.
    m_loadedValues = formValues();
}

// Runs at each showing and branches on Mode. The two SHOW modes lock the fields, EDIT opens them,
// and both then load the row below; INSERT prepares an empty form and returns early. With any
// other mode only the shared preparation is done.
void Tfrm_good::FormActivate()
{
    // Drops the copy from the previous showing, so that it cannot be compared with another good.
    m_loadedValues.clear();
    priceLabels();
    gridRentGood->applyColumnSettings(Settings.RentsColumn);
    PageControl->setCurrentIndex(0);
    loadCodebooks();
    const QList<QWidget *> extraTabs{TabSheet3, TabSheet4, TabSheet5};

    if (isMode(Mode, "SHOW") || isMode(Mode, "SHOW_ZVYPUJCEK")) {
        setInputsEnabled(false);
        setReservationButtonsEnabled(false);
    } else if (isMode(Mode, "INSERT")) {
        // The same window can be shown again for another good, so the previous one's rental has to
        // be cleared too.
        Rental = CurrentRental();
        for (QLineEdit *e : {editNazev, editPopis, editCena1, editCena2, editCena3, editZaloha, editKod1, editKod2,
                             editRokVyroby, editKontrola1, editKontrola2})
            e->clear();
        richPoznamky->clear();
        comboTyp->setCurrentIndex(comboTyp->count() > 0 ? 0 : -1);
        comboStav->setCurrentIndex(comboStav->count() > 0 ? 0 : -1);
        setInputsEnabled(true);
        setReservationButtonsEnabled(false);
        lblCesta->setText(QStringLiteral("-"));
        showPhoto(QString());
        m_filling = true;
        // A new good starts with both inspections a year ahead, so 20 May 2024 gives 20 May 2025.
        const QDate inYear = Clock::now().addDays(365).date();
        dateKontrola1->setDate(inYear);
        dateKontrola2->setDate(inYear);
        // Unlike a loaded good without dates, a new one counts these as real: they are saved even
        // if the user does not touch them.
        m_kontrolaUnset[0] = m_kontrolaUnset[1] = false;
        m_filling = false;
        // Reservations, rentals and overviews belong to a stored good, and a new one has no ID
        // yet.
        for (QWidget *t : extraTabs)
            PageControl->setTabVisible(PageControl->indexOf(t), false);
        BarvaKontrol();
        editNazev->setFocus();
        return;
    } else if (isMode(Mode, "EDIT")) {
        setInputsEnabled(true);
        setReservationButtonsEnabled(true);
    } else {
        return;
    }

    // SHOW, EDIT, SHOW_ZVYPUJCEK.
    nacteniZbozi();
    Query *source = nullptr;
    int row = -1;
    if (DataModule_zbozi) {
        // SHOW takes the row that is current in the goods list and sets RecordId from it. The
        // other modes work the other way round: RecordId must already be set, and its row is
        // looked up among all goods.
        if (isMode(Mode, "SHOW")) {
            source = DataModule_zbozi->IBQZbozi;
            source->open();
            row = source->currentRow();
            if (row >= 0)
                RecordId = int(source->asInt(row, QStringLiteral("ID")));
        } else {
            source = DataModule_zbozi->IBQZboziAll;
            source->open();
            const int idCol = source->fieldIndex(QStringLiteral("ID"));
            for (int r = 0; r < source->recordCount(); ++r)
                if (source->value(r, idCol).toLongLong() == RecordId) {
                    row = r;
                    break;
                }
        }
    }
    // Also covers the case without a data module. The copy of loaded values was cleared above and
    // the save button is off, so nothing can be written from this state.
    if (!source || row < 0) {
        // No such good: an empty, read-only window.
        for (QLineEdit *e : {editNazev, editPopis, editCena1, editCena2, editCena3, editZaloha, editKod1, editKod2,
                             editRokVyroby, editKontrola1, editKontrola2})
            e->clear();
        richPoznamky->clear();
        setInputsEnabled(false);
        setReservationButtonsEnabled(false);
        for (QWidget *t : extraTabs)
            PageControl->setTabVisible(PageControl->indexOf(t), false);
        return;
    }
    // Only 1 means rented; a new good is saved with -1. The dates are taken only for a rented
    // good, so old ones left in the row are not used.
    Rental.rented = source->asInt(row, QStringLiteral("PUJCENI")) == 1;
    Rental.from = Rental.rented ? source->asDateTime(row, QStringLiteral("PUJCENO_OD")) : QDateTime();
    Rental.to = Rental.rented ? source->asDateTime(row, QStringLiteral("PUJCENO_DO")) : QDateTime();
    // Copy the row before anything reloads the query.
    fillFromRow(*source, row);

    // A sort order chosen for the previous good is dropped, and the grids below are marked as
    // sorted by ID again.
    ReserveSort.field.clear();
    RentSort.field.clear();
    // Brings back the tabs that an earlier INSERT, or a good that was not found, has hidden.
    for (QWidget *t : extraTabs)
        PageControl->setTabVisible(PageControl->indexOf(t), true);
    PageControlRezervace->setCurrentIndex(0);
    zobrazKalendar();
    gridReserve->markSorted(QStringLiteral("ID"), ReserveSort.descending);
    gridRentGood->markSorted(QStringLiteral("ID"), false);
    findRentals();
    prehledVypujcek();
    // Has to be called here, because the date handlers were kept quiet while the row was being
    // filled in.
    BarvaKontrol();
    if (isMode(Mode, "EDIT"))
        editNazev->setFocus();
}

// ------------------------------------------------------- inspection colours

void Tfrm_good::BarvaKontrol()
{
    // Read once, so both fields are judged against the same moment.
    const QDateTime now = Clock::now();
    QDateEdit *dates[2] = {dateKontrola1, dateKontrola2};
    for (int n = 0; n < 2; ++n) {
        // An unset date holds the lowest date and would be judged as long past, so it gets plain
        // white instead. The leading :: is needed: without it the name would mean this method and
        // not the function that picks the colour.
        const QColor colour = m_kontrolaUnset[n] ? InspectionWhite
                                                 : ::BarvaKontrol(now, dates[n]->date().startOfDay(), Settings.RemindControls);
        QPalette pal = dates[n]->palette();
        pal.setColor(QPalette::Base, colour);
        pal.setColor(QPalette::Window, colour);
        dates[n]->setPalette(pal);
        // The text is drawn by a line edit inside the date field, so it is given the same palette.
        if (QLineEdit *e = dates[n]->findChild<QLineEdit *>())
            e->setPalette(pal);
        // Keeps the chosen colour readable as a property, without working it out from the palette.
        dates[n]->setProperty("inspectionColour", colour);
    }
}

void Tfrm_good::dateKontrola1Change()
{
    BarvaKontrol();
}

void Tfrm_good::dateKontrola2Change()
{
    BarvaKontrol();
}

// ------------------------------------------------------------------ photo

bool Tfrm_good::showPhoto(const QString &path, bool chosen)
{
    // Names the photo now wanted. The reading ends later, and its result counts only if this path
    // is still the same: choose A and then B, and the late result for A is dropped.
    m_photoPath = path;
    // Covers no photo, the "-" that stands for none, and a file that is gone. These return false
    // at once and without the photoShown signal. The path is already set above, so a reading still
    // under way is ignored as well.
    if (path.isEmpty() || path == QLatin1String("-") || !QFileInfo::exists(path)) {
        imageZbozi->clear();
        imageZbozi->hide();
        return false;
    }
    // Read scaled to the frame off the window's thread: a camera's photo takes
    // a good half second to decode whole.
    const QSize frame = imageZbozi->size().expandedTo(QSize(240, 180));
    // Copied now, because the member may belong to a newer choice by the time the reading ends.
    const QString previous = m_previousPhoto;
    ReadImageLater(this, path, frame, [this, chosen, previous](const ImageRead &r) {
        if (r.path != m_photoPath)
            return;   // another photo was chosen meanwhile
        if (!r.ok()) {
            imageZbozi->clear();
            imageZbozi->hide();
            if (chosen) {
                // A file that is no picture is not kept as the photo.
                lblCesta->setText(previous.isEmpty() ? QStringLiteral("-") : previous);
                m_photoPath = previous;
                ShowInfo(FormatText(fg("STR_FOTO_NOIMAGE"), {r.path, r.error}));
                // The earlier photo was taken off the screen above, so it has to be read again.
                if (!previous.isEmpty() && previous != QLatin1String("-"))
                    showPhoto(previous);
            }
            emit photoShown(false);
            return;
        }
        imageZbozi->setPixmap(QPixmap::fromImage(r.image));
        imageZbozi->show();
        emit photoShown(true);
    });
    // True only says that the reading has started; whether there is a picture comes with
    // photoShown.
    return true;
}

void Tfrm_good::btnFotoAddClick()
{
    const QString chosen = PhotoChooser()(this);
    if (chosen.isEmpty())
        return;
    // A relative path would depend on the folder the program was started in, so the full one is
    // stored.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    if (path.size() > MaxPhotoPath) {
        // The database keeps 128 characters; a cut path would name another file.
        ShowInfo(FormatText(fg("STR_FOTO_LONG"), {QString::number(MaxPhotoPath)}));
        return;
    }
    if (const QString bad = db::win1250::unencodable(path); !bad.isEmpty()) {
        // The database's Windows-1250 has no such letter: the path could not
        // be stored, nor could a changed one name the same file.
        ShowInfo(FormatText(fg("STR_FOTO_CHARS"), {bad}));
        return;
    }
    // Saved before the label is overwritten; showPhoto() goes back to it if the new file turns out
    // to be no picture.
    m_previousPhoto = lblCesta->text();
    lblCesta->setText(path);
    showPhoto(path, true);
}

// Changes only the window: the stored path is replaced by "-" when the good is saved, and the
// picture file itself is not touched.
void Tfrm_good::btnFotoClearClick()
{
    lblCesta->setText(QStringLiteral("-"));
    showPhoto(QString());
}

// -------------------------------------------------------------------- save

QStringList Tfrm_good::formColumns()
{
    // The 17 names pair with formValues() by position alone. A column added, removed or moved here
    // needs the same step there, or values are written into the wrong columns.
    return {QStringLiteral("NAZEV"),     QStringLiteral("POPIS"),           QStringLiteral("ID_TYP"),
            QStringLiteral("ID_STAV"),   QStringLiteral("ROK_PORIZENI"),    QStringLiteral("KOD1"),
            QStringLiteral("KOD2"),      QStringLiteral("CENA1"),           QStringLiteral("CENA2"),
            QStringLiteral("CENA3"),     QStringLiteral("ZALOHA"),          QStringLiteral("KONTROLA1"),
            QStringLiteral("KONTROLA2"), QStringLiteral("KONTROLA1_POPIS"), QStringLiteral("KONTROLA2_POPIS"),
            QStringLiteral("POZNAMKY"),  QStringLiteral("FOTO")};
}

// Used twice, for the copy taken after loading and for saving, so an untouched control gives the
// same value both times. That holds for changed forms too: a name stored with spaces around it is
// trimmed in both and does not count as a change.
QVariantList Tfrm_good::formValues() const
{
    auto kontrola = [this](int n) {
        QDateEdit *d = n == 0 ? dateKontrola1 : dateKontrola2;
        // An unset inspection is saved as NULL, so the lowest date that the field holds does not
        // get into the database.
        return m_kontrolaUnset[n] ? QVariant() : QVariant(d->date().startOfDay());
    };
    // An empty path and "-" both mean no photo and are made the same here, so an empty stored path
    // does not look changed.
    const QString foto = lblCesta->text().isEmpty() ? QStringLiteral("-") : lblCesta->text();
    return {editNazev->text().trimmed(),
            editPopis->text(),
            comboTyp->currentIndex() + 1,
            comboStav->currentIndex() + 1,
            editRokVyroby->text().toInt(),
            editKod1->text(),
            editKod2->text(),
            editCena1->text().toInt(),
            editCena2->text().toInt(),
            editCena3->text().toInt(),
            editZaloha->text().toInt(),
            kontrola(0),
            kontrola(1),
            editKontrola1->text(),
            editKontrola2->text(),
            richPoznamky->toPlainText(),
            foto};
}

// Checks the name, collects what to write, writes it in one RunWrite() and closes the window only
// if that was committed. On an earlier return or a failed write the window stays open with what
// the user typed.
void Tfrm_good::btnSaveClick()
{
    // A name of spaces only is no name.
    if (editNazev->text().trimmed().isEmpty()) {
        ShowInfo(fg("STR_NOFILL"));
        editNazev->setFocus();
        return;
    }
    // An emptied number is shown as the 0 it will be saved as.
    for (QLineEdit *e : {editCena1, editCena2, editCena3, editZaloha, editRokVyroby})
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
    if (!DataModule_zbozi)
        return;
    const bool insert = isMode(Mode, "INSERT");
    if (!insert && !isMode(Mode, "EDIT"))
        return;

    QStringList columns = formColumns();
    QVariantList values = formValues();
    if (!insert) {
        // Only what the user changed is written: a column the window shows as
        // it was loaded keeps its stored value (an empty text stays NULL, a
        // missing year stays missing).
        for (qsizetype i = values.size() - 1; i >= 0; --i) {
            // Goes from the end, so removing an entry does not shift those still to be compared;
            // m_loadedValues keeps its full length and i fits both lists. If only the name and the
            // first price changed, NAZEV and CENA1 are left.
            if (i < m_loadedValues.size() && values[i] == m_loadedValues[i]) {
                columns.removeAt(i);
                values.removeAt(i);
            }
        }
        // With nothing changed there is nothing to write, and an UPDATE without columns would not
        // be valid SQL. The window closes as after a save.
        if (columns.isEmpty()) {
            accept();
            return;
        }
    }

    TDataModule_zbozi &dm = *DataModule_zbozi;
    const bool committed = RunWrite(dm.main(), [&] {
        if (insert) {
            // The new ID is taken inside the same write that uses it.
            const int id = NextId(dm.IBSQL1, KeyColumn::GoodId);
            QStringList cols = columns;
            QVariantList vals = values;
            // These five are not on the form, so a new good gets its starting values here: nothing
            // earned, no reservation, not rented (-1) and no rentals so far. Names and values must
            // stay in the same order. With the 17 of the form that makes 22 columns and as many
            // question marks.
            cols << QStringLiteral("ID") << QStringLiteral("VYDELANO") << QStringLiteral("REZERVACE")
                 << QStringLiteral("PUJCENI") << QStringLiteral("POCET_PUJC");
            vals << id << 0.0 << 0 << -1 << 0;
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            dm.IBSQL1.exec(QStringLiteral("INSERT INTO GOODS (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')),
                           vals);
            // From now on the window refers to the new good, so the caller can find it by
            // RecordId.
            RecordId = id;
        } else {
            // For a changed name and first price this gives "UPDATE GOODS SET NAZEV=?,CENA1=?
            // WHERE ID=?". The ID is added last because its question mark is the last one.
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral("=?");
            QVariantList vals = values;
            vals << RecordId;
            dm.IBSQL1.exec(QStringLiteral("UPDATE GOODS SET %1 WHERE ID=?").arg(sets.join(u',')), vals);
        }
    });
    if (!committed)
        return;
    // With EventRefresh switched on the main window is not refreshed from here; with it off, this
    // call makes the saved good appear in the lists.
    if (!Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
    accept();
}
