/*
 * Builds and runs the modal window that shows, adds or changes one row of CUSTOMERS. The caller
 * sets Mode, and RecordId too for SHOW_ZVYPUJCEK; showing the window then runs FormActivate, which
 * reloads the customer types, fills the controls and decides what may be edited and which tabs are
 * visible. textFields pairs each text control with its column, and loading, clearing, enabling and
 * saving go through that one list. btnSaveClick turns the controls into a single INSERT or UPDATE
 * and closes the window once the write is committed. TypTakaznika and the entries of comboTyp run
 * in parallel, so a position in the combo stands for both a type and its discount.
 */
#include "customers/frm_zakaznik.h"
#include "base/localformat.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/settings.h"
#include "base/mainhost.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/newids.h"
#include "data/writeunit.h"
#include "lists/fieldlimits.h"
#include "lists/numberfield.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

// Points to the first editor constructed while it was null; that editor's destructor sets it back
// to null.
Tfrm_zakaznik *frm_zakaznik = nullptr;

namespace {

const QString kSection = QStringLiteral("frmCustomer");

// Passes no fallback text, unlike the window title in Jazyk, which hands Tr a default.
QString fc(const char *key)
{
    return Tr(kSection, QLatin1String(key));
}

// Counted in QString units, the UTF-16 code units that text.size() and left() work with.
constexpr int kNotesLength = 2048;
// Identity cards issued from 1900 to the end of next year; the day before shows as no date.
const QDate kNoOpDate(1899, 12, 31);

// Drops every typed (or pasted) character that the filter refuses and keeps
// the rest: "tel. 777 123" pasted into a phone field leaves " 777 123".
class CharFilterValidator : public QValidator {
public:
    // The filter is a plain function pointer, so a lambda with captures cannot be passed. The
    // field given as parent owns the validator.
    CharFilterValidator(bool (*accept)(QChar), QObject *parent) : QValidator(parent), m_accept(accept) {}
    // Cleans the text instead of rejecting it: the reference parameters carry the shortened text
    // and the moved caret back to the line edit.
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        // Each character dropped before the caret moves the caret one place left. With "7a7" and
        // the caret at 2, the "a" at index 1 goes, the text becomes "77" and the caret 1.
        // Characters dropped behind the caret leave it where it is.
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            if (m_accept(input.at(i)))
                kept += input.at(i);
            else if (i < pos)
                --newPos;
        }
        input = kept;
        pos = newPos;
        // Acceptable in each case, even for an empty result, because what is left has passed the
        // filter. Invalid would make the line edit refuse a whole paste for one wrong character.
        return Acceptable;
    }

private:
    bool (*m_accept)(QChar);
};

} // namespace

Tfrm_zakaznik::Tfrm_zakaznik(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_zakaznik"));
    setWindowTitle(QStringLiteral("Zákazník"));
    setModal(true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Must come before the loop below: textFields returns the member pointers, and these are set
    // here.
    buildDataTab();
    for (const FieldControl &f : textFields())
        LimitToColumn(f.edit, QStringLiteral("CUSTOMERS"), QLatin1String(f.column));
    // Must come before Jazyk, which dereferences gridRentCust and comboAllCustomers, and after
    // buildDataTab, so that the data and notes tabs keep the first two positions.
    buildOverviewTabs();

    btnSave = new QPushButton(QStringLiteral("Uložit"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnSave->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without this, Storno would become the default button on getting the focus, and Enter would
    // cancel instead of save.
    btnCancel->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_zakaznik::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    resize(980, 700);

    // A second editor created while the first one lives does not replace it.
    if (!frm_zakaznik)
        frm_zakaznik = this;
    // Registered only now that the widgets exist, since Jazyk uses them without null checks.
    RegisterLocalizable(this);
    Jazyk();
}

Tfrm_zakaznik::~Tfrm_zakaznik()
{
    // Takes the window off the language list before it is gone, so that a later language change
    // does not call into a destroyed object.
    UnregisterLocalizable(this);
    // A second editor being destroyed must not clear the pointer to the first.
    if (frm_zakaznik == this)
        frm_zakaznik = nullptr;
}

// --------------------------------------------------------------- the data tab

void Tfrm_zakaznik::buildDataTab()
{
    // The two pages start without a parent; addTab at the end of this method hands them to
    // PageControl.
    tabUdaje = new QWidget;
    tabUdaje->setObjectName(QStringLiteral("tabUdaje"));
    tabPoznamky = new QWidget;
    tabPoznamky->setObjectName(QStringLiteral("tabPoznamky"));

    // The helpers make the dialog the first parent, so a control is owned from the start; adding
    // it to the layout of a group box later moves it under that box.
    auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto group = [this](const char *name, const QString &title) {
        auto *g = new QGroupBox(title, this);
        g->setObjectName(QLatin1String(name));
        return g;
    };
    // A group of labelled fields, one per row.
    auto rows = [](QGroupBox *g, const QList<QPair<QLabel *, QWidget *>> &fields) {
        auto *form = new QGridLayout(g);
        form->setVerticalSpacing(4);
        for (int i = 0; i < fields.size(); ++i) {
            form->addWidget(fields[i].first, i, 0);
            form->addWidget(fields[i].second, i, 1);
            fields[i].first->setBuddy(fields[i].second);
        }
        form->setColumnStretch(1, 1);
        // The empty row after the last field takes the spare height and keeps the fields together
        // at the top. With seven fields in rows 0 to 6, row 7 stretches.
        form->setRowStretch(int(fields.size()), 1);
        return form;
    };

    // Contact.
    grpkontakt = group("grpkontakt", QStringLiteral("Kontaktní údaje:"));
    editJmeno = edit("editJmeno", 64);
    editIcq = edit("editIcq", 32);
    editTel1 = edit("editTel1", 32);
    editTel2 = edit("editTel2", 32);
    editTel3 = edit("editTel3", 32);
    editEmail = edit("editEmail", 64);
    editWeb = edit("editWeb", 64);
    lblJmeno = label("lblJmeno", QStringLiteral("Jméno a příjmení:"));
    lblIcq = label("lblIcq", QStringLiteral("ICQ:"));
    lblTel1 = label("lblTel1", QStringLiteral("Mobilní telefon:"));
    lblTel2 = label("lblTel2", QStringLiteral("Pevný telefon:"));
    lblTel3 = label("lblTel3", QStringLiteral("FAX:"));
    lblMail = label("lblMail", QStringLiteral("E-mail:"));
    lblWeb = label("lblWeb", QStringLiteral("WWW stránky:"));
    rows(grpkontakt, {{lblJmeno, editJmeno}, {lblIcq, editIcq}, {lblTel1, editTel1}, {lblTel2, editTel2},
                      {lblTel3, editTel3}, {lblMail, editEmail}, {lblWeb, editWeb}});
    // Each field gets its own validator and owns it, so they are deleted together.
    for (QLineEdit *e : {editIcq, editTel1, editTel2, editTel3})
        e->setValidator(new CharFilterValidator(KeyFilterA, e));
    // Leads to eventFilter, which puts in and takes out the "@" as the focus comes and goes.
    editEmail->installEventFilter(this);

    // Company.
    grpFirma = group("grpFirma", QStringLiteral("Firemní údaje:"));
    editFirma = edit("editFirma", 64);
    editIco = edit("editIco", 32);
    editDic = edit("editDic", 32);
    lblFirma = label("lblFirma", QStringLiteral("Firma:"));
    lblIco = label("lblIco", QStringLiteral("IČO:"));
    lblDic = label("lblDic", QStringLiteral("DIČ:"));
    rows(grpFirma, {{lblFirma, editFirma}, {lblIco, editIco}, {lblDic, editDic}});

    // Identification.
    grpID = group("grpID", QStringLiteral("Osobní identifikační údaje:"));
    editCisloOP = edit("editCisloOP", 32);
    editVystaveniOP = edit("editVystaveniOP", 32);
    dtDenVydaniOP = new QDateEdit(this);
    dtDenVydaniOP->setObjectName(QStringLiteral("dtDenVydaniOP"));
    dtDenVydaniOP->setCalendarPopup(true);
    dtDenVydaniOP->setDisplayFormat(DateFormat());
    // The day before the earliest date stands for "no date" and shows empty.
    dtDenVydaniOP->setMinimumDate(kNoOpDate);
    // A single space, because Qt takes an empty special text as "none set" and would show the
    // minimum date itself.
    dtDenVydaniOP->setSpecialValueText(QStringLiteral(" "));
    // Picking any later date makes the date count as set, and going back to the minimum unsets it.
    // The signal comes only when the date really changes, so code that loads a customer sets the
    // flag itself after setDate.
    connect(dtDenVydaniOP, &QDateEdit::dateChanged, this, [this](const QDate &d) { m_opDateUnset = d <= kNoOpDate; });
    editRodneCis = edit("editRodneCis", 16);
    lblCisloOP = label("lblCisloOP", QStringLiteral("Číslo občanského průkazu (dokladu):"));
    lblVydalOP = label("lblVydalOP", QStringLiteral("Vydáno OP (doklad):"));
    lblDatumOP = label("lblDatumOP", QStringLiteral("Datum vydání OP:"));
    lblRodneCis = label("lblRodneCis", QStringLiteral("Rodné číslo:"));
    rows(grpID, {{lblCisloOP, editCisloOP}, {lblVydalOP, editVystaveniOP}, {lblDatumOP, dtDenVydaniOP},
                 {lblRodneCis, editRodneCis}});

    // Delivery addresses: three rows under four headings.
    grpDodaciAdresa = group("grpDodaciAdresa", QStringLiteral("Dodací adresa:"));
    lblUlice = label("lblUlice", QStringLiteral("Ulice:"));
    lblCislo = label("lblCislo", QStringLiteral("Číslo:"));
    lblMesto = label("lblMesto", QStringLiteral("Město:"));
    lblPsc = label("lblPsc", QStringLiteral("PSČ:"));
    lblD1 = label("lblD1", QStringLiteral("1:"));
    lblD2 = label("lblD2", QStringLiteral("2:"));
    lblD3 = label("lblD3", QStringLiteral("3:"));
    editD1Ulice = edit("editD1Ulice", 64);
    editD2Ulice = edit("editD2Ulice", 64);
    editD3Ulice = edit("editD3Ulice", 64);
    editD1Cislo = edit("editD1Cislo", 16);
    editD2Cislo = edit("editD2Cislo", 16);
    editD3Cislo = edit("editD3Cislo", 16);
    editD1Mesto = edit("editD1Mesto", 64);
    editD2Mesto = edit("editD2Mesto", 64);
    editD3Mesto = edit("editD3Mesto", 64);
    editD1Psc = edit("editD1Psc", 16);
    editD2Psc = edit("editD2Psc", 16);
    editD3Psc = edit("editD3Psc", 16);
    {
        auto *g = new QGridLayout(grpDodaciAdresa);
        g->setVerticalSpacing(4);
        g->addWidget(lblUlice, 0, 1);
        g->addWidget(lblCislo, 0, 2);
        g->addWidget(lblMesto, 0, 3);
        g->addWidget(lblPsc, 0, 4);
        // The order inside a line is the column order of the grid. Row 0 holds the headings, hence
        // r + 1 below: editD2Mesto, at r = 1 and c = 3, lands in row 2 under lblMesto.
        const QList<QList<QWidget *>> lines{{lblD1, editD1Ulice, editD1Cislo, editD1Mesto, editD1Psc},
                                            {lblD2, editD2Ulice, editD2Cislo, editD2Mesto, editD2Psc},
                                            {lblD3, editD3Ulice, editD3Cislo, editD3Mesto, editD3Psc}};
        for (int r = 0; r < lines.size(); ++r)
            for (int c = 0; c < lines[r].size(); ++c)
                g->addWidget(lines[r][c], r + 1, c);
        g->setColumnStretch(1, 5);
        g->setColumnStretch(2, 2);
        g->setColumnStretch(3, 5);
        g->setColumnStretch(4, 2);
        // Row 4 lies below the three address lines and takes the spare height.
        g->setRowStretch(4, 1);
    }

    // Invoice address: one row under its four headings.
    grpFakturacniAdresa = group("grpFakturacniAdresa", QStringLiteral("Fakturační adresa:"));
    lblFUlice = label("lblFUlice", QStringLiteral("Ulice:"));
    lblFCislo = label("lblFCislo", QStringLiteral("Číslo:"));
    lblFMesto = label("lblFMesto", QStringLiteral("Město:"));
    lblFPsc = label("lblFPsc", QStringLiteral("PSČ:"));
    editFUlice = edit("editFUlice", 64);
    editFCislo = edit("editFCislo", 16);
    editFMesto = edit("editFMesto", 64);
    editFPsc = edit("editFPsc", 16);
    {
        auto *g = new QGridLayout(grpFakturacniAdresa);
        g->setVerticalSpacing(4);
        const QList<QPair<QLabel *, QLineEdit *>> cols{
            {lblFUlice, editFUlice}, {lblFCislo, editFCislo}, {lblFMesto, editFMesto}, {lblFPsc, editFPsc}};
        for (int c = 0; c < cols.size(); ++c) {
            g->addWidget(cols[c].first, 0, c);
            g->addWidget(cols[c].second, 1, c);
            cols[c].first->setBuddy(cols[c].second);
        }
        g->setColumnStretch(0, 5);
        g->setColumnStretch(1, 2);
        g->setColumnStretch(2, 5);
        g->setColumnStretch(3, 2);
        g->setRowStretch(2, 1);
    }

    // Type and discount.
    grpOstatni = group("grpOstatni", QStringLiteral("Ostatní údaje:"));
    comboTyp = new QComboBox(this);
    comboTyp->setObjectName(QStringLiteral("comboTyp"));
    comboTyp->setMinimumContentsLength(16);
    editSleva = edit("editSleva", 3);
    // The filter decides which characters may be typed, and the maximum length of 3 how many.
    editSleva->setValidator(new CharFilterValidator(KeyFilterB, editSleva));
    editSleva->setMaximumWidth(60);
    editSleva->setAlignment(Qt::AlignRight);
    InstallNumberField(editSleva);
    lblTypUctu = label("lblTypUctu", QStringLiteral("Typ účtu:"));
    lblSleva = label("lblSleva", QStringLiteral("Sleva:"));
    lblProcenta = label("lblProcenta", QStringLiteral("%"));
    {
        auto *g = new QGridLayout(grpOstatni);
        g->addWidget(lblTypUctu, 0, 0);
        g->addWidget(comboTyp, 0, 1, 1, 2);
        g->addWidget(lblSleva, 1, 0);
        auto *sleva = new QHBoxLayout;
        sleva->addWidget(editSleva);
        sleva->addWidget(lblProcenta);
        sleva->addStretch(1);
        g->addLayout(sleva, 1, 1, 1, 2);
        g->setColumnStretch(2, 1);
        g->setRowStretch(2, 1);
        lblTypUctu->setBuddy(comboTyp);
        lblSleva->setBuddy(editSleva);
    }
    // activated comes only from a choice by the user. With currentIndexChanged, the
    // setCurrentIndex in fillFromRow would replace the customer's own discount with that of the
    // type.
    connect(comboTyp, &QComboBox::activated, this, &Tfrm_zakaznik::comboTypChange);

    auto *grid = new QGridLayout(tabUdaje);
    grid->addWidget(grpkontakt, 0, 0);
    grid->addWidget(grpID, 0, 1);
    grid->addWidget(grpFirma, 1, 0);
    grid->addWidget(grpFakturacniAdresa, 1, 1);
    grid->addWidget(grpOstatni, 2, 0);
    grid->addWidget(grpDodaciAdresa, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    // Notes.
    grpPoznamky = group("grpPoznamky", QStringLiteral("Poznámky:"));
    richPoznamky = new QPlainTextEdit(this);
    richPoznamky->setObjectName(QStringLiteral("richPoznamky"));
    connect(richPoznamky, &QPlainTextEdit::textChanged, this, [this] {
        // At most 2048 characters, as the column keeps.
        const QString text = richPoznamky->toPlainText();
        if (text.size() <= kNotesLength)
            return;
        // setPlainText would emit textChanged again from inside this handler.
        QSignalBlocker block(richPoznamky);
        // Cuts at the end of the text, wherever the typing took place: text inserted in the middle
        // of full notes pushes out their last characters. Replacing the text also resets the caret
        // and the undo history, so the caret is then put at the end.
        richPoznamky->setPlainText(text.left(kNotesLength));
        richPoznamky->moveCursor(QTextCursor::End);
    });
    auto *notes = new QVBoxLayout(grpPoznamky);
    notes->addWidget(richPoznamky);
    auto *notesTab = new QVBoxLayout(tabPoznamky);
    notesTab->addWidget(grpPoznamky);

    // The order counts: Jazyk titles the tabs by position (Tab1, Tab2 and so on), and FormActivate
    // opens position 0.
    PageControl->addTab(tabUdaje, QStringLiteral("Údaje"));
    PageControl->addTab(tabPoznamky, QStringLiteral("Poznámky"));
}

QList<Tfrm_zakaznik::FieldControl> Tfrm_zakaznik::textFields() const
{
    // The column names go into the SQL text as they are, so they must stay constants that match
    // CUSTOMERS. A new pair here is at once limited, loaded, cleared, enabled and saved, but its
    // control has to be created in buildDataTab first.
    return {{editJmeno, "JMENO"},       {editIcq, "ICQ"},           {editTel1, "TEL1"},
            {editTel2, "TEL2"},         {editTel3, "TEL3"},         {editEmail, "EMAIL"},
            {editWeb, "WEB"},           {editFirma, "FIRMA"},       {editIco, "ICO"},
            {editDic, "DIC"},           {editCisloOP, "CISLO_OP"},  {editVystaveniOP, "VYDANO_OP"},
            {editRodneCis, "RODNE_CIS"}, {editD1Ulice, "DA1_ULICE"}, {editD2Ulice, "DA2_ULICE"},
            {editD3Ulice, "DA3_ULICE"}, {editD1Cislo, "DA1_CISLO"}, {editD2Cislo, "DA2_CISLO"},
            {editD3Cislo, "DA3_CISLO"}, {editD1Mesto, "DA1_MESTO"}, {editD2Mesto, "DA2_MESTO"},
            {editD3Mesto, "DA3_MESTO"}, {editD1Psc, "DA1_PSC"},     {editD2Psc, "DA2_PSC"},
            {editD3Psc, "DA3_PSC"},     {editFUlice, "FA_ULICE"},   {editFCislo, "FA_CISLO"},
            {editFMesto, "FA_MESTO"},   {editFPsc, "FA_PSC"}};
}

QList<QWidget *> Tfrm_zakaznik::inputControls() const
{
    QList<QWidget *> list;
    for (const FieldControl &f : textFields())
        list << f.edit;
    // The four controls that are not in textFields, because each is loaded and saved in its own
    // way.
    list << dtDenVydaniOP << comboTyp << editSleva << richPoznamky;
    return list;
}

QList<QLabel *> Tfrm_zakaznik::fieldLabels() const
{
    // The labels that grey out together with the inputs. lblPorovnatZak and lblRok are left out,
    // as setInputsEnabled does not touch them.
    return {lblJmeno, lblIcq,   lblTel1,  lblTel2,  lblTel3,    lblMail,   lblWeb,    lblFirma,  lblIco,
            lblDic,   lblCisloOP, lblVydalOP, lblDatumOP, lblRodneCis, lblTypUctu, lblSleva, lblProcenta, lblUlice,
            lblCislo, lblMesto, lblPsc,   lblFUlice, lblFCislo, lblFMesto, lblFPsc,  lblD1,     lblD2,
            lblD3};
}

// ------------------------------------------------------------- language step

void Tfrm_zakaznik::Jazyk()
{
    setWindowTitle(Tr(kSection, QStringLiteral("Caption"), QStringLiteral("Zákazník")));
    const QList<QPair<QGroupBox *, const char *>> groups{
        {grpkontakt, "KontaktUdaje"}, {grpFirma, "FiremniUdaj"},  {grpID, "OsobniUdaje"},
        {grpDodaciAdresa, "DodaciAdresa"}, {grpFakturacniAdresa, "FakturAdresa"}, {grpOstatni, "Ostatni"},
        {grpPoznamky, "Poznamky"},    {grpVypujcky, "VypujckyZak"}, {grpFinance, "FinanceZak"}};
    for (const auto &[g, key] : groups)
        g->setTitle(fc(key));
    // The delivery and the invoice headings share their keys, so "Ulice" is translated once for
    // both. lblD1 to lblD3 and lblProcenta are not listed and keep their number or sign in each
    // language.
    const QList<QPair<QLabel *, const char *>> labels{
        {lblJmeno, "Jmeno"},     {lblIcq, "Icq"},         {lblTel1, "Tel1"},         {lblTel2, "Tel2"},
        {lblTel3, "Tel3"},       {lblMail, "Mail"},       {lblWeb, "Web"},           {lblFirma, "Firma"},
        {lblIco, "Ico"},         {lblDic, "Dic"},         {lblCisloOP, "CisloOP"},   {lblVydalOP, "VydalOP"},
        {lblDatumOP, "DatumOP"}, {lblRodneCis, "RodneCis"}, {lblTypUctu, "TypUctu"}, {lblSleva, "Sleva"},
        {lblUlice, "Ulice"},     {lblCislo, "Cislo"},     {lblMesto, "Mesto"},       {lblPsc, "Psc"},
        {lblFUlice, "Ulice"},    {lblFCislo, "Cislo"},    {lblFMesto, "Mesto"},      {lblFPsc, "Psc"},
        {lblPorovnatZak, "Porovnat"}, {lblRok, "Rok"}};
    for (const auto &[l, key] : labels)
        l->setText(fc(key));
    // Position 0 takes the key "Tab1", position 3 "Tab4"; a tab after the fourth would keep its
    // title. The temporary byte array behind constData lives until the call of fc has ended.
    for (int i = 0; i < PageControl->count() && i < 4; ++i)
        PageControl->setTabText(i, fc(QStringLiteral("Tab%1").arg(i + 1).toLatin1().constData()));
    btnSave->setText(fc("btnUloz"));
    btnCancel->setText(fc("btnStorno"));
    // Only entry 0 is a text to translate. The combo may still be empty, for instance when the
    // constructor calls this.
    if (comboAllCustomers->count() > 0)
        comboAllCustomers->setItemText(0, fc("Zadny"));
    gridRentCust->applyTitles(QStringLiteral("RentsColumn"), Settings.Currency);
    prehledCaptions();
}

// --------------------------------------------------------------- activation

void Tfrm_zakaznik::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, such as when a minimised window is
    // restored. Activating then would reload the record over what the user has typed.
    if (!event->spontaneous())
        FormActivate();
}

void Tfrm_zakaznik::setInputsEnabled(bool on)
{
    // btnCancel and the overview tabs are not touched, so a read-only window can still be browsed
    // and closed.
    for (QWidget *w : inputControls())
        w->setEnabled(on);
    for (QLabel *l : fieldLabels())
        l->setEnabled(on);
    btnSave->setEnabled(on);
}

void Tfrm_zakaznik::setOverviewTabsVisible(bool on)
{
    // Looks the pages up by widget, so the code does not depend on their positions.
    PageControl->setTabVisible(PageControl->indexOf(tabVypujcky), on);
    PageControl->setTabVisible(PageControl->indexOf(TabSheet1), on);
}

void Tfrm_zakaznik::loadTypes()
{
    // Both lists are emptied and refilled from the same rows, so that entry i of the combo and
    // TypTakaznika[i] are the same type. Without a data module both stay empty, and the code that
    // uses them has to allow for that.
    comboTyp->clear();
    TypTakaznika.clear();
    if (!DataModule_zakaznik)
        return;
    Query *types = DataModule_zakaznik->IBCustomersType;
    types->open();
    for (int r = 0; r < types->recordCount(); ++r) {
        const QString typ = types->asString(r, QStringLiteral("TYP"));
        comboTyp->addItem(typ);
        // The combo takes each type, but the discounts stop at MaxTypTakaznika. For a type beyond
        // that, comboTypChange leaves the discount as it is.
        if (TypTakaznika.size() < MaxTypTakaznika)
            TypTakaznika << TTypTakaznika{typ, int(types->asInt(r, QStringLiteral("SLEVA")))};
    }
}

void Tfrm_zakaznik::fillFromRow(Query &query, int row)
{
    for (const FieldControl &f : textFields())
        f.edit->setText(query.asString(row, QLatin1String(f.column)));
    const QDateTime op = query.asDateTime(row, QStringLiteral("DENVYDANI_OP"));
    // A customer without the date shows none and keeps none unless the user picks one.
    dtDenVydaniOP->setDate(op.isValid() ? op.date() : kNoOpDate);
    // Set after setDate and not left to the dateChanged handler, which stays silent when the
    // control already shows that date.
    m_opDateUnset = !op.isValid();
    richPoznamky->setPlainText(query.asString(row, QStringLiteral("POZNAMKY")));
    // A missing discount shows as an empty field and not as 0; btnSaveClick turns an empty field
    // into 0.
    editSleva->setText(query.isNull(row, QStringLiteral("SLEVA")) ? QString()
                                                                   : QString::number(query.asInt(row, QStringLiteral("SLEVA"))));
    // The customer's type; a type past the loaded ones shows the first type.
    const int typ = int(query.asInt(row, QStringLiteral("ID_TYP")));
    // ID_TYP counts from 1 and the combo from 0, the reverse of selectedType. With five types
    // loaded, 3 gives index 2, while 0 and 7 both give index 0; with no types the index is -1.
    comboTyp->setCurrentIndex(comboTyp->count() == 0 ? -1 : (typ > comboTyp->count() || typ < 1 ? 0 : typ - 1));
}

void Tfrm_zakaznik::FormActivate()
{
    gridRentCust->applyColumnSettings(Settings.RentsColumn);
    PageControl->setCurrentIndex(0);
    // Worked out at each activation, so a program left running over New Year moves on: on any day
    // of 2024 the last date offered is 31 December 2025.
    dtDenVydaniOP->setMaximumDate(QDate(Clock::today().year() + 1, 12, 31));
    // Must come before the branches below: INSERT picks the first type, and fillFromRow checks the
    // customer's type against the number of entries.
    loadTypes();

    if (Mode == QLatin1String("SHOW") || Mode == QLatin1String("SHOW_ZVYPUJCEK")) {
        setInputsEnabled(false);
    } else if (Mode == QLatin1String("INSERT")) {
        comboTyp->setCurrentIndex(comboTyp->count() > 0 ? 0 : -1);
        // setCurrentIndex does not emit activated, so comboTypChange does not run and the discount
        // of the first type is filled in here.
        editSleva->setText(TypTakaznika.isEmpty() ? QString() : QString::number(TypTakaznika.first().SLEVA));
        for (const FieldControl &f : textFields())
            f.edit->clear();
        richPoznamky->clear();
        dtDenVydaniOP->setDate(Clock::now().addDays(-365).date());
        // The proposed date of 365 days ago counts as a real one: it is saved unless the user sets
        // the field back to its empty value.
        m_opDateUnset = false;
        setInputsEnabled(true);
        // A customer not yet saved has no ID that rentals could refer to.
        setOverviewTabsVisible(false);
        editJmeno->setFocus();
        // INSERT reads no source row, and RecordId keeps its old value until btnSaveClick has
        // assigned the new ID.
        return;
    } else if (Mode == QLatin1String("EDIT")) {
        setInputsEnabled(true);
    } else {
        // With any other Mode the window keeps its contents; only the column settings, the tab
        // position, the latest date and the types have been renewed.
        return;
    }

    // SHOW, EDIT, SHOW_ZVYPUJCEK: the source row.
    Query *source = nullptr;
    // Stays -1 when no customer is found, which leads to the empty window below.
    int row = -1;
    if (DataModule_zakaznik) {
        if (Mode == QLatin1String("SHOW_ZVYPUJCEK")) {
            source = DataModule_zakaznik->IBCustomersAll;
            source->open();
            // Looked up once, ahead of the loop over the rows.
            const int idCol = source->fieldIndex(QStringLiteral("ID"));
            for (int r = 0; r < source->recordCount(); ++r)
                if (source->value(r, idCol).toLongLong() == RecordId) {
                    // Here RecordId is an input: the caller names the customer, and the current
                    // row of IBCustomersAll plays no part.
                    row = r;
                    break;
                }
        } else {
            source = DataModule_zakaznik->IBCustomers;
            source->open();
            // For SHOW and EDIT it is the other way round: the current row decides, and RecordId
            // is overwritten with its ID. The UPDATE later uses that ID, so moving to another row
            // in the meantime does not change which customer is saved.
            row = source->currentRow();
            if (row >= 0)
                RecordId = int(source->asInt(row, QStringLiteral("ID")));
        }
    }
    if (!source || row < 0) {
        // No such customer: an empty, read-only window.
        for (const FieldControl &f : textFields())
            f.edit->clear();
        richPoznamky->clear();
        editSleva->clear();
        // This also disables btnSave, so the emptied fields cannot be written over a customer in
        // EDIT mode.
        setInputsEnabled(false);
        setOverviewTabsVisible(false);
        return;
    }
    // Undoes the hiding that an earlier INSERT or an unsuccessful search left behind in this same
    // window.
    setOverviewTabsVisible(true);
    gridRentCust->markSorted(QStringLiteral("ID"), false);
    nacteniZakazniku();
    prehledVypujcek();
    fillFromRow(*source, row);
    if (Mode == QLatin1String("EDIT"))
        editJmeno->setFocus();
}

int Tfrm_zakaznik::selectedType() const
{
    // Gives the value stored in ID_TYP: the first entry is 1, and 0 means that nothing is
    // selected.
    return comboTyp->currentIndex() + 1;
}

void Tfrm_zakaznik::comboTypChange(int index)
{
    // Choosing a type replaces the discount, including one typed by hand. The upper check covers
    // entries that have no stored discount.
    if (index >= 0 && index < TypTakaznika.size())
        editSleva->setText(QString::number(TypTakaznika[index].SLEVA));
}

// ---------------------------------------------------------------- key filters

bool Tfrm_zakaznik::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editEmail) {
        if (event->type() == QEvent::FocusIn && editEmail->text().isEmpty()) {
            // Only an empty field gets the "@"; an address already there stays as it is.
            editEmail->setText(QStringLiteral("@"));
            // The caret before the "@" once the click that brought the focus has placed it.
            editEmail->setCursorPosition(0);
            // Runs after the pending events. If the user has typed something by then, the text is
            // no longer "@" and the caret stays put. With editEmail as the context object, the
            // call is dropped if the field is destroyed first.
            QTimer::singleShot(0, editEmail, [e = editEmail] {
                if (e->text() == QLatin1String("@"))
                    e->setCursorPosition(0);
            });
        } else if (event->type() == QEvent::FocusOut && editEmail->text() == QLatin1String("@")) {
            // A lone "@" is only the prompt put in above, so it is removed when the field is left.
            editEmail->clear();
        }
    }
    // The event is passed on in each case, since the field still needs its focus events to show
    // the caret.
    return QDialog::eventFilter(watched, event);
}

// ----------------------------------------------------------------------- save

void Tfrm_zakaznik::btnSaveClick()
{
    // Spaces alone are no name.
    if (editJmeno->text().trimmed().isEmpty() && editFirma->text().trimmed().isEmpty()) {
        // Either a name or a company is enough; only when both are blank does the focus go to the
        // name and nothing get saved.
        editJmeno->setFocus();
        ShowInfo(fc("NeniVyplneno"));
        return;
    }
    if (editSleva->text().isEmpty())
        editSleva->setText(QStringLiteral("0"));
    if (!DataModule_zakaznik)
        return;
    const bool insert = Mode == QLatin1String("INSERT");
    // Saving exists for INSERT and EDIT alone; any other Mode ends here without a write.
    if (!insert && Mode != QLatin1String("EDIT"))
        return;

    // Columns and values are two parallel lists, bound by position. Whatever is added to one must
    // be added to the other at the same place.
    QStringList columns;
    QVariantList values;
    for (const FieldControl &f : textFields()) {
        columns << QLatin1String(f.column);
        values << f.edit->text();
    }
    columns << QStringLiteral("DENVYDANI_OP") << QStringLiteral("ID_TYP") << QStringLiteral("SLEVA")
            << QStringLiteral("POZNAMKY");
    // The four values follow the four names above in the same order. An unset date goes in as
    // NULL, a set one as the start of that day.
    values << (m_opDateUnset ? QVariant() : QVariant(dtDenVydaniOP->date().startOfDay())) << selectedType() << editSleva->text().toInt()
           << richPoznamky->toPlainText();

    TDataModule_zakaznik &dm = *DataModule_zakaznik;
    bool gone = false;
    const bool committed = RunWrite(dm.main(), [&] {
        // Reset on entry, so that a repeated run of this block would not inherit the outcome of an
        // earlier one. For the same reason both branches work on copies of the lists instead of
        // extending the originals.
        gone = false;
        if (insert) {
            // The ID is taken inside the write, next to the INSERT that uses it.
            const int id = NextId(dm.IBSQL1, KeyColumn::CustomerId);
            QStringList cols = columns;
            QVariantList vals = values;
            // These columns are written only for a new customer. The UPDATE leaves them out, so
            // editing a customer does not reset them.
            cols << QStringLiteral("POCET_PRONAJMU") << QStringLiteral("VYDELANO") << QStringLiteral("AKT_PUJC")
                 << QStringLiteral("ID");
            vals << 0 << 0.0 << -1 << id;
            // One mark for each column: 29 text fields, 4 other inputs and the 4 columns added
            // here make 37.
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            dm.IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')),
                           vals);
            // After a successful save the caller can read the new customer's ID from RecordId.
            RecordId = id;
        } else {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral("=?");
            QVariantList vals = values;
            // The ID goes in last because its mark stands in the WHERE clause, behind the marks of
            // all the SET columns.
            vals << RecordId;
            // The ID matches one row at most, so a count of 0 means that the customer no longer
            // exists.
            gone = dm.IBSQL1.exec(QStringLiteral("UPDATE CUSTOMERS SET %1 WHERE ID=?").arg(sets.join(u',')), vals) == 0;
        }
    });
    // The window stays open with its values, so the user can try again or cancel.
    if (!committed)
        return;
    if (gone) {
        // Another copy deleted the customer: nothing was saved, the window keeps the values.
        ShowInfo(RecordDeletedMessage());
        return;
    }
    // The views reload through EVENT_DB; without it the editor reloads them itself.
    if (!Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
    // Reached only after a committed write that hit a row, so an accepted result tells the caller
    // that the customer was saved.
    accept();
}
