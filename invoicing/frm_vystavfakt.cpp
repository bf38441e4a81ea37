/*
 * Runs the modal window that creates, edits or shows one invoice and writes it to the database.
 * The caller sets the mode, the prefilled values or the record's ID and then calls Execute;
 * showing the window fills it through FormActivate, which reloads customers, accounts and payment
 * forms first. While the user works, a price before discount is kept beside the visible price
 * fields, so that changes of price and discount stay consistent. Saving checks the inputs, writes
 * the invoice and the number on its rental within one RunWrite call, and leaves a small result
 * record behind. Execute reads that record after the window has closed and only then calls the
 * caller's handlers.
 */
#include "invoicing/frm_vystavfakt.h"

#include "base/applog.h"
#include "base/clock.h"
#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "base/shared.h"
#include "customers/customerlogic.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/newids.h"
#include "data/writeunit.h"
#include "invoicing/invoicelogic.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

Tfrm_vystavFakt *frm_vystavFakt = nullptr;

namespace {

const QString kSection = QStringLiteral("frmCreateInvoice");

// Looks a text up in this window's language section. The optional default is handed on to Tr,
// which is how Jazyk offers a control's present caption as the fallback.
QString tx(const char *key, const QString &def = QString())
{
    return Tr(kSection, QLatin1String(key), def);
}

// Accepts a decimal comma or point and drops plain and non-breaking spaces first, so "1 234,50"
// becomes "1234.50" and yields 1234.5. Text that is no number, the empty one included, gives 0
// without any sign of failure.
double parseAmount(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

QString amountField(double v)
{
    return QString::number(v, 'f', 2);
}

// A maxLength of 0 sets no limit of its own and leaves Qt's default in place; the two price fields
// use that.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

} // namespace

// The controls must exist before Jazyk runs, because it dereferences nearly all of them to set
// their captions. The global pointer goes to the first window constructed; a second instance
// leaves it alone.
Tfrm_vystavFakt::Tfrm_vystavFakt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_vystavFakt"));
    setWindowTitle(QStringLiteral("faktura"));
    build();
    if (!frm_vystavFakt)
        frm_vystavFakt = this;
    RegisterLocalizable(this);
    Jazyk();
}

// Unregistering keeps the language switch from calling into a destroyed window. The global pointer
// is cleared only by the instance it points to.
Tfrm_vystavFakt::~Tfrm_vystavFakt()
{
    UnregisterLocalizable(this);
    if (frm_vystavFakt == this)
        frm_vystavFakt = nullptr;
}

void Tfrm_vystavFakt::build()
{
    // Invoice data (left).
    grpFakturUdaje = new QGroupBox(QStringLiteral("Fakturační údaje:"), this);
    grpFakturUdaje->setObjectName(QStringLiteral("grpFakturUdaje"));
    auto *g = new QGridLayout(grpFakturUdaje);
    editCisloFakt = lineEdit(grpFakturUdaje, "editCisloFakt", 16);
    lblCisloFakt = label(grpFakturUdaje, "lblCisloFakt", QStringLiteral("Číslo faktury:"));
    lblNumberInfo = label(grpFakturUdaje, "lblNumberInfo", QString());
    lblNumberInfo->setWordWrap(true);
    lblNumberInfo->setStyleSheet(QStringLiteral("color: #b00020;"));
    lblNumberInfo->hide();
    comboForma = new QComboBox(grpFakturUdaje);
    comboForma->setObjectName(QStringLiteral("comboForma"));
    lblForma = label(grpFakturUdaje, "lblForma", QStringLiteral("Forma úhrady:"));
    editCena = lineEdit(grpFakturUdaje, "editCena", 0);
    editCena->setAlignment(Qt::AlignRight);
    // Up to twelve digits, then optionally a comma or point with at most two decimals: "1234,5"
    // passes, "12,345" is refused. The empty text matches as well, so editCenaExit and the save
    // both have to turn it into 0.
    editCena->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}([.,]\\d{0,2})?")), editCena));
    lblCena = label(grpFakturUdaje, "lblCena", QStringLiteral("Cena s DPH:"));
    lblMena1 = label(grpFakturUdaje, "lblMena1", QStringLiteral("Kč"));
    editCenaBez = lineEdit(grpFakturUdaje, "editCenaBez", 0);
    editCenaBez->setAlignment(Qt::AlignRight);
    // The user can't type here. The field is filled from the price with VAT, or from the stored
    // row, and the save reads its text back.
    editCenaBez->setReadOnly(true);
    lblCenaBez = label(grpFakturUdaje, "lblCenaBez", QStringLiteral("Cena bez DPH:"));
    lblMena2 = label(grpFakturUdaje, "lblMena2", QStringLiteral("Kč"));
    editSleva = lineEdit(grpFakturUdaje, "editSleva", 3);
    editSleva->setAlignment(Qt::AlignRight);
    lblSleva = label(grpFakturUdaje, "lblSleva", QStringLiteral("Sleva:"));
    lblProcento1 = label(grpFakturUdaje, "lblProcento1", QStringLiteral("%"));
    editDph = lineEdit(grpFakturUdaje, "editDph", 3);
    editDph->setAlignment(Qt::AlignRight);
    editDph->setReadOnly(true);
    lblDph = label(grpFakturUdaje, "lblDph", QStringLiteral("DPH"));
    lblProcento2 = label(grpFakturUdaje, "lblProcento2", QStringLiteral("%"));
    datumVystaveni = dateEdit(grpFakturUdaje, "datumVystaveni");
    lblDatVystav = label(grpFakturUdaje, "lblDatVystav", QStringLiteral("Datum vystavení:"));
    datumSplatnosti = dateEdit(grpFakturUdaje, "datumSplatnosti");
    lblDatSplat = label(grpFakturUdaje, "lblDatSplat", QStringLiteral("Datum splatnosti:"));
    datumUzp = dateEdit(grpFakturUdaje, "datumUzp");
    lblDatUzp = label(grpFakturUdaje, "lblDatUzp", QStringLiteral("Datum UZP:"));
    comboUcty = new QComboBox(grpFakturUdaje);
    comboUcty->setObjectName(QStringLiteral("comboUcty"));
    lblUcty = label(grpFakturUdaje, "lblUcty", QStringLiteral("Číslo účtu:"));
    editCisloUctu = lineEdit(grpFakturUdaje, "editCisloUctu", 32);
    editCisloUctu->setReadOnly(true);
    lblCisloUctu = label(grpFakturUdaje, "lblCisloUctu", QStringLiteral("Popis účtu:"));
    int r = 0;
    g->addWidget(lblCisloFakt, r, 0);
    g->addWidget(editCisloFakt, r++, 1);
    g->addWidget(lblNumberInfo, r++, 0, 1, 3);
    g->addWidget(lblForma, r, 0);
    g->addWidget(comboForma, r++, 1);
    g->addWidget(lblCena, r, 0);
    g->addWidget(editCena, r, 1);
    g->addWidget(lblMena1, r++, 2);
    g->addWidget(lblCenaBez, r, 0);
    g->addWidget(editCenaBez, r, 1);
    g->addWidget(lblMena2, r++, 2);
    g->addWidget(lblSleva, r, 0);
    g->addWidget(editSleva, r, 1);
    g->addWidget(lblProcento1, r++, 2);
    g->addWidget(lblDph, r, 0);
    g->addWidget(editDph, r, 1);
    g->addWidget(lblProcento2, r++, 2);
    g->addWidget(lblDatVystav, r, 0);
    g->addWidget(datumVystaveni, r++, 1);
    g->addWidget(lblDatSplat, r, 0);
    g->addWidget(datumSplatnosti, r++, 1);
    g->addWidget(lblDatUzp, r, 0);
    g->addWidget(datumUzp, r++, 1);
    g->addWidget(lblUcty, r, 0);
    g->addWidget(comboUcty, r++, 1, 1, 2);
    g->addWidget(lblCisloUctu, r, 0);
    g->addWidget(editCisloUctu, r++, 1, 1, 2);
    g->setRowStretch(r, 1);

    // The recipient (right).
    grpOdberatel = new QGroupBox(QStringLiteral("Odběratel:"), this);
    grpOdberatel->setObjectName(QStringLiteral("grpOdberatel"));
    pageZakaznik = new QTabWidget(grpOdberatel);
    pageZakaznik->setObjectName(QStringLiteral("pageZakaznik"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // The order of the two tabs matters: pageZakaznikChange takes index 1 to be the tab for a new
    // customer.
    pageZakaznik->addTab(TabSheet1, QStringLiteral("Zákazní z DB"));
    pageZakaznik->addTab(TabSheet2, QStringLiteral("Nový zákazník (není-li v DB)"));
    auto *og = new QVBoxLayout(grpOdberatel);
    og->addWidget(pageZakaznik);

    auto *t1 = new QGridLayout(TabSheet1);
    comboJmenoZak = new QComboBox(TabSheet1);
    comboJmenoZak->setObjectName(QStringLiteral("comboJmenoZak"));
    comboFirmaZak = new QComboBox(TabSheet1);
    comboFirmaZak->setObjectName(QStringLiteral("comboFirmaZak"));
    lblJmeno = label(TabSheet1, "lblJmeno", QStringLiteral("Jméno:"));
    lblFirma = label(TabSheet1, "lblFirma", QStringLiteral("Firma:"));
    editIco = lineEdit(TabSheet1, "editIco", 16);
    editDic = lineEdit(TabSheet1, "editDic", 16);
    editUlice = lineEdit(TabSheet1, "editUlice", 64);
    editCislo = lineEdit(TabSheet1, "editCislo", 16);
    editMesto = lineEdit(TabSheet1, "editMesto", 64);
    editPsc = lineEdit(TabSheet1, "editPsc", 16);
    lblIco = label(TabSheet1, "lblIco", QStringLiteral("IČO:"));
    lblDic = label(TabSheet1, "lblDic", QStringLiteral("DIČ:"));
    lblUlice = label(TabSheet1, "lblUlice", QStringLiteral("Ulice:"));
    lblCislo = label(TabSheet1, "lblCislo", QStringLiteral("Číslo:"));
    lblMesto = label(TabSheet1, "lblMesto", QStringLiteral("Město:"));
    lblPsc = label(TabSheet1, "lblPsc", QStringLiteral("PSČ:"));
    const QList<QPair<QLabel *, QWidget *>> rows1{{lblJmeno, comboJmenoZak}, {lblFirma, comboFirmaZak}, {lblIco, editIco},
                                                 {lblDic, editDic},     {lblUlice, editUlice},         {lblCislo, editCislo},
                                                 {lblMesto, editMesto}, {lblPsc, editPsc}};
    for (int i = 0; i < rows1.size(); ++i) {
        t1->addWidget(rows1[i].first, i, 0);
        t1->addWidget(rows1[i].second, i, 1);
    }
    t1->setRowStretch(rows1.size(), 1);

    auto *t2 = new QGridLayout(TabSheet2);
    editNovyZakJmeno = lineEdit(TabSheet2, "editNovyZakJmeno", 16);
    editNovyZakFirma = lineEdit(TabSheet2, "editNovyZakFirma", 16);
    editNovyZakIco = lineEdit(TabSheet2, "editNovyZakIco", 16);
    editNovyZakDic = lineEdit(TabSheet2, "editNovyZakDic", 16);
    editNovyZakUlice = lineEdit(TabSheet2, "editNovyZakUlice", 64);
    editNovyZakCislo = lineEdit(TabSheet2, "editNovyZakCislo", 16);
    editNovyZakMesto = lineEdit(TabSheet2, "editNovyZakMesto", 64);
    editNovyZakPsc = lineEdit(TabSheet2, "editNovyZakPsc", 16);
    const QList<QPair<QString, QLineEdit *>> rows2{
        {QStringLiteral("Jméno:"), editNovyZakJmeno}, {QStringLiteral("Firma:"), editNovyZakFirma},
        {QStringLiteral("IČO:"), editNovyZakIco},     {QStringLiteral("DIČ:"), editNovyZakDic},
        {QStringLiteral("Ulice:"), editNovyZakUlice}, {QStringLiteral("Číslo:"), editNovyZakCislo},
        {QStringLiteral("Město:"), editNovyZakMesto}, {QStringLiteral("PSČ:"), editNovyZakPsc}};
    for (int i = 0; i < rows2.size(); ++i) {
        t2->addWidget(new QLabel(rows2[i].first, TabSheet2), i, 0);
        t2->addWidget(rows2[i].second, i, 1);
    }
    t2->setRowStretch(rows2.size(), 1);

    // The text (bottom).
    grpTextFaktur = new QGroupBox(QStringLiteral("Text smlouvy:"), this);
    grpTextFaktur->setObjectName(QStringLiteral("grpTextFaktur"));
    memoText = new QPlainTextEdit(grpTextFaktur);
    memoText->setObjectName(QStringLiteral("memoText"));
    auto *tl = new QVBoxLayout(grpTextFaktur);
    tl->addWidget(memoText);

    btnSave = new QPushButton(QStringLiteral("Uložit"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnStorno = new QPushButton(QStringLiteral("Storno"), this);
    btnStorno->setObjectName(QStringLiteral("btnStorno"));

    auto *top = new QHBoxLayout;
    top->addWidget(grpFakturUdaje, 1);
    top->addWidget(grpOdberatel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnStorno);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grpTextFaktur);
    layout->addLayout(buttons);
    memoText->setMaximumHeight(110);
    resize(760, 560);

    connect(btnSave, &QPushButton::clicked, this, &Tfrm_vystavFakt::btnSaveClick);
    // Rejecting leaves m_saved as Execute reset it, so no handler is called after a cancel.
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
    // The signal activated comes only from a choice by the user. zmenaZakaznika can therefore set
    // both combo boxes itself without being called again.
    connect(comboJmenoZak, &QComboBox::activated, this, &Tfrm_vystavFakt::zmenaZakaznika);
    connect(comboFirmaZak, &QComboBox::activated, this, &Tfrm_vystavFakt::zmenaZakaznika);
    connect(pageZakaznik, &QTabWidget::currentChanged, this, &Tfrm_vystavFakt::pageZakaznikChange);
    connect(comboForma, &QComboBox::activated, this, &Tfrm_vystavFakt::comboFormaChange);
    // Unlike activated, currentIndexChanged also follows changes made by the program, but it stays
    // silent when the index is set to the value it already has. That is why several places call
    // comboUctyChange directly after setting the index.
    connect(comboUcty, &QComboBox::currentIndexChanged, this, &Tfrm_vystavFakt::comboUctyChange);
    // textEdited ignores setText, so the price handlers can rewrite this field without a loop. The
    // discount below uses textChanged, which does react to setText; its handler therefore needs
    // m_filling and the callers need signal blockers.
    connect(editCena, &QLineEdit::textEdited, this, &Tfrm_vystavFakt::editCenaChange);
    connect(editCena, &QLineEdit::editingFinished, this, &Tfrm_vystavFakt::editCenaExit);
    connect(editSleva, &QLineEdit::textChanged, this, &Tfrm_vystavFakt::editSlevaChange);
}

// ------------------------------------------------------------- language step

void Tfrm_vystavFakt::Jazyk()
{
    setWindowTitle(tx("Caption", QStringLiteral("Faktura")));
    grpFakturUdaje->setTitle(tx("FakturUdaje", grpFakturUdaje->title()));
    grpOdberatel->setTitle(tx("Odberatel", grpOdberatel->title()));
    grpTextFaktur->setTitle(tx("TextFakt", grpTextFaktur->title()));
    lblCisloFakt->setText(tx("CisloFakt", lblCisloFakt->text()));
    lblSleva->setText(tx("Sleva", lblSleva->text()));
    lblDph->setText(tx("Dph", lblDph->text()));
    lblForma->setText(tx("FormaUhrady", lblForma->text()));
    lblCena->setText(Settings.PlatceDPH ? tx("CenaSDph", QStringLiteral("Cena s DPH:")) : tx("Cena", QStringLiteral("Cena:")));
    lblCenaBez->setText(tx("CenaBezDph", lblCenaBez->text()));
    lblDatVystav->setText(tx("DatumVystav", lblDatVystav->text()));
    lblDatSplat->setText(tx("DatumSplat", lblDatSplat->text()));
    lblDatUzp->setText(tx("DatumUzp", lblDatUzp->text()));
    lblUcty->setText(tx("CisloUctu", lblUcty->text()));
    lblCisloUctu->setText(tx("PopisUctu", lblCisloUctu->text()));
    lblJmeno->setText(tx("Jmeno", lblJmeno->text()));
    lblFirma->setText(tx("Firma", lblFirma->text()));
    lblIco->setText(tx("Ico", lblIco->text()));
    lblDic->setText(tx("Dic", lblDic->text()));
    lblUlice->setText(tx("Ulice", lblUlice->text()));
    lblCislo->setText(tx("Cislo", lblCislo->text()));
    lblMesto->setText(tx("Mesto", lblMesto->text()));
    lblPsc->setText(tx("Psc", lblPsc->text()));
    btnSave->setText(tx("btnSave", btnSave->text()));
    // The key is looked up exactly as spelled here, so it has to match the entry in the language
    // texts.
    btnStorno->setText(tx("btnStrono", btnStorno->text()));
    lblMena1->setText(Settings.Currency);
    lblMena2->setText(Settings.Currency);
    STR_TEXT = tx("STR_TEXT");
    STR_FALSE_NUMBER = tx("STR_FALSE_NUMBER");
    STR_NOFILL_CUSTOMERS = tx("STR_NOFILL_CUSTOMERS");
    STR_BAD_NUMBER = tx("STR_BAD_NUMBER");
    STR_BAD_DISCOUNT = tx("STR_BAD_DISCOUNT");
    STR_SAVE_FAILED = tx("STR_SAVE_FAILED");
    STR_NUMBER_RANGE = tx("STR_NUMBER_RANGE");
    STR_NUMBERS_USED_UP = tx("STR_NUMBERS_USED_UP");
    STR_NO_ACCOUNT = tx("STR_NO_ACCOUNT");
    STR_NOT_WRITTEN = tx("STR_NOT_WRITTEN");
    STR_MANUAL_CUSTOMER = Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_MANUAL_CUSTOMER"));
}

// ---------------------------------------------------------------- activation

void Tfrm_vystavFakt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

// The controls that FormActivate enables for entry and disables for mode SHOW. btnStorno is left
// out on purpose of the list's use: with it disabled, a window that only shows an invoice would
// lose its close button.
QList<QWidget *> Tfrm_vystavFakt::inputControls() const
{
    return {editCisloFakt,    comboForma,       editCena,         editCenaBez,      editSleva,        editDph,
            datumVystaveni,   datumSplatnosti,  datumUzp,         comboUcty,        editCisloUctu,    lblCisloFakt,
            lblForma,         lblCena,          lblCenaBez,       lblSleva,         lblDph,           lblDatVystav,
            lblDatSplat,      lblDatUzp,        lblUcty,          lblCisloUctu,     pageZakaznik,     comboJmenoZak,
            comboFirmaZak,    editIco,          editDic,          editUlice,        editCislo,        editMesto,
            editPsc,          editNovyZakJmeno, editNovyZakFirma, editNovyZakIco,   editNovyZakDic,   editNovyZakUlice,
            editNovyZakCislo, editNovyZakMesto, editNovyZakPsc,   memoText,         btnSave};
}

// Shows or hides everything that concerns VAT. The field for the price without VAT keeps being
// calculated while hidden, and the save stores its value for a shop that pays no VAT too. The
// caption is set here as well as in Jazyk, so a changed setting shows at the next activation
// without a language switch.
void Tfrm_vystavFakt::applyVatControls()
{
    const bool payer = Settings.PlatceDPH;
    for (QWidget *w : QList<QWidget *>{editDph, lblProcento2, editCenaBez, lblMena2, lblCenaBez, datumUzp, lblDatUzp, lblDph})
        w->setVisible(payer);
    lblCena->setText(payer ? tx("CenaSDph", QStringLiteral("Cena s DPH:")) : tx("Cena", QStringLiteral("Cena:")));
}

void Tfrm_vystavFakt::setAccountControlsVisible(bool on)
{
    for (QWidget *w : QList<QWidget *>{lblUcty, comboUcty, editCisloUctu, lblCisloUctu})
        w->setVisible(on);
}

// Rebuilds the customer list and both combo boxes, which share one index: entry n of either box is
// Customers[n]. Entry 0 is the placeholder for a recipient typed by hand and is there even without
// a connection, so index 0 can always be selected and real customers start at 1.
void Tfrm_vystavFakt::loadCustomers()
{
    Customers.clear();
    TOdberatel placeholder;
    placeholder.jmeno = STR_MANUAL_CUSTOMER;
    placeholder.firma = STR_MANUAL_CUSTOMER;
    Customers << placeholder;
    if (DataModule_zakaznik && Settings.Db.Connected) {
        Query *q = DataModule_zakaznik->IBQCustomersVyber;
        // Closing first makes the open run the query again, so customers added since the last
        // activation appear.
        q->close();
        q->open();
        for (int r = 0; r < q->recordCount(); ++r) {
            TOdberatel c;
            const QString jmeno = q->asString(r, QStringLiteral("JMENO"));
            const QString firma = q->asString(r, QStringLiteral("FIRMA"));
            // An empty name or firm is listed as "-" so that the entry isn't blank in its box.
            // recipientToStore turns the dash back into an empty text before the save.
            c.jmeno = jmeno.isEmpty() ? QStringLiteral("-") : jmeno;
            c.firma = firma.isEmpty() ? QStringLiteral("-") : firma;
            c.ico = q->asString(r, QStringLiteral("ICO"));
            c.dic = q->asString(r, QStringLiteral("DIC"));
            c.ulice = q->asString(r, QStringLiteral("FA_ULICE"));
            c.cislo = q->asString(r, QStringLiteral("FA_CISLO"));
            c.mesto = q->asString(r, QStringLiteral("FA_MESTO"));
            c.psc = q->asString(r, QStringLiteral("FA_PSC"));
            c.id = int(q->asInt(r, QStringLiteral("ID")));
            Customers << c;
        }
    }
    comboJmenoZak->clear();
    comboFirmaZak->clear();
    for (const TOdberatel &c : std::as_const(Customers)) {
        comboJmenoZak->addItem(c.jmeno);
        comboFirmaZak->addItem(c.firma);
    }
    comboJmenoZak->setCurrentIndex(0);
    comboFirmaZak->setCurrentIndex(0);
}

// Refills the shop's accounts and the payment forms. Without a connection all three lists end up
// empty, and the callers then select index -1. It has to run before FormActivate selects a form or
// an account, because it clears both boxes.
void Tfrm_vystavFakt::loadAccountsAndForms()
{
    Accounts.clear();
    comboForma->clear();
    comboUcty->clear();
    if (!DataModule_faktura || !Settings.Db.Connected)
        return;
    SqlExecutor &sql = DataModule_faktura->IBSQL1;
    const db::RowSet kolvex = sql.select(QStringLiteral(
        "SELECT UCET1_CISLO, UCET2_CISLO, UCET3_CISLO, UCET1_POPIS, UCET2_POPIS, UCET3_POPIS FROM KOLVEX ORDER BY ID"));
    if (kolvex.rowCount() > 0)
        for (int i = 0; i < 3; ++i) {
            // The row holds three numbers followed by three descriptions, so account i pairs
            // column i with column i + 3: the second account (i = 1) takes columns 1 and 4. Slots
            // without a number are skipped, and Accounts can hold fewer than three.
            const Account a{kolvex.toString(0, i).trimmed(), kolvex.toString(0, i + 3)};
            if (!a.cislo.isEmpty())
                Accounts << a;
        }
    const db::RowSet forms = sql.select(QStringLiteral("SELECT FORMA FROM INVOICE_FORM ORDER BY ID"));
    // The box's position is what gets stored: the save writes index + 1 as FORMA. The order by ID
    // therefore decides which form a stored value means.
    for (int r = 0; r < forms.rowCount(); ++r)
        comboForma->addItem(forms.toString(r, 0));
    // Adding the first item to an empty box selects it. With the signals blocked, that doesn't run
    // comboUctyChange; FormActivate calls it once the account to show is known.
    const QSignalBlocker block(comboUcty);
    for (const Account &a : std::as_const(Accounts))
        comboUcty->addItem(a.cislo);
}

// Fills the whole window for the current mode. The order counts: the customer list must be there
// before the recipient is searched in it, and accounts and forms before their indexes are set.
// m_filling is on throughout, so the tab and discount handlers don't treat these settings as input
// by the user.
void Tfrm_vystavFakt::FormActivate()
{
    m_filling = true;
    // 1. The VAT controls.
    applyVatControls();
    // 2. The customer list.
    loadCustomers();
    // 3. Inputs.
    if (Mode != QLatin1String("SHOW"))
        EnableButtons(inputControls());
    // 4. The recipient.
    int found = -1;
    // The search starts at 1 to pass over the placeholder. When the recipient isn't from the
    // database or is no longer listed, found stays -1 and the recipient goes to the second tab as
    // free text.
    if (Prefill.fromDatabase)
        for (int i = 1; i < Customers.size(); ++i)
            if (Customers[i].id == Prefill.recipient.id) {
                found = i;
                break;
            }
    if (found > 0) {
        pageZakaznik->setCurrentWidget(TabSheet1);
        // The fields take the customer's present record from the list, not the copy in Prefill.
        // The second tab is cleared by hand, because pageZakaznikChange does nothing while
        // m_filling is on.
        zmenaZakaznika(found);
        for (QLineEdit *e : {editNovyZakJmeno, editNovyZakFirma, editNovyZakIco, editNovyZakDic, editNovyZakUlice,
                             editNovyZakCislo, editNovyZakMesto, editNovyZakPsc})
            e->clear();
    } else {
        zmenaZakaznika(0);
        pageZakaznik->setCurrentWidget(TabSheet2);
        const TOdberatel &o = Prefill.recipient;
        editNovyZakJmeno->setText(o.jmeno);
        editNovyZakFirma->setText(o.firma);
        editNovyZakIco->setText(o.ico);
        editNovyZakDic->setText(o.dic);
        editNovyZakUlice->setText(o.ulice);
        editNovyZakCislo->setText(o.cislo);
        editNovyZakMesto->setText(o.mesto);
        editNovyZakPsc->setText(o.psc);
    }
    // 5. Accounts and payment forms.
    loadAccountsAndForms();
    editDph->setText(QString::number(Settings.DPH));

    // 6. By mode.
    if (Mode.startsWith(QLatin1String("INSERT"))) {
        memoText->setPlainText(Prefill.text);
        // With m_filling on, this doesn't start VypoctiCenu, which would calculate from the base
        // price of the invoice shown before.
        editSleva->setText(QString::number(qRound(Prefill.discount)));
        setPriceFields(Prefill.price);
        // The prefilled price counts as the price after the discount, so the price before it is
        // worked back from the two. Later changes of the discount start from that value.
        m_basePrice = PriceBeforeDiscount(Prefill.price, DiscountValue(editSleva->text()).value_or(0));
        const QDate today = Clock::today();
        datumVystaveni->setDate(today);
        datumUzp->setDate(today);
        datumSplatnosti->setDate(today);
        comboForma->setCurrentIndex(comboForma->count() > 0 ? 0 : -1);
        comboUcty->setCurrentIndex(comboUcty->count() > 0 ? 0 : -1);
        // The index is often 0 already after the list was filled, and then setCurrentIndex emits
        // nothing. The direct call makes sure the description matches the account.
        comboUctyChange(comboUcty->currentIndex());
        setAccountControlsVisible(false);
        // Past the largest number there is no proposal: the user is told beside
        // the field and may still take a free lower number.
        const qint64 next = nextNumber();
        // For a new invoice this holds the proposed number, so checkNumber accepts it without a
        // query and the write itself checks it again. With no number left it is 0, which
        // checkNumber treats as no number of its own.
        OriginalNumber = int(next);
        editCisloFakt->setText(next > 0 ? QString::number(next) : QString());
        lblNumberInfo->setText(STR_NUMBERS_USED_UP);
        lblNumberInfo->setVisible(next == 0);
    } else {
        lblNumberInfo->hide();
        if (Mode == QLatin1String("SHOW"))
            DisableButtons(inputControls());
        editCisloFakt->setText(QString::number(OriginalNumber));
        db::RowSet row;
        if (DataModule_faktura && Settings.Db.Connected)
            row = DataModule_faktura->IBSQL1.select(QStringLiteral("SELECT * FROM INVOICE WHERE ID=?"), {RecordId});
        if (row.rowCount() > 0) {
            auto col = [&](const char *name) { return row.indexOf(QLatin1String(name)); };
            editSleva->setText(QString::number(row.toInt(0, col("SLEVA"))));
            // Stored amounts are shown as they were saved, without setPriceFields. That would
            // round by today's step and apply today's VAT rate, so merely opening and saving an
            // old invoice could change its amounts.
            editCena->setText(amountField(row.toDouble(0, col("CENA_S_DPH"))));
            editCenaBez->setText(amountField(row.toDouble(0, col("CENA_BEZ_DPH"))));
            m_basePrice = PriceBeforeDiscount(row.toDouble(0, col("CENA_S_DPH")), int(row.toInt(0, col("SLEVA"))));
            datumVystaveni->setDate(row.toDateTime(0, col("DAT_VYSTAV")).date());
            datumUzp->setDate(row.toDateTime(0, col("DAT_UZP")).date());
            datumSplatnosti->setDate(row.toDateTime(0, col("DAT_SPLAT")).date());
            memoText->setPlainText(row.toString(0, col("TEXT")));
            // FORMA counts from 1 and the box from 0: a stored 2 selects index 1, the form that
            // needs an account. A value outside the list, such as 0, leaves the box without a
            // selection.
            const int position = int(row.toInt(0, col("FORMA"))) - 1;
            comboForma->setCurrentIndex(position >= 0 && position < comboForma->count() ? position : -1);
            if (position == 1) {
                const QString ucet = row.toString(0, col("UCET"));
                int at = comboUcty->findText(ucet);
                if (at < 0) {
                    // An account the company no longer lists stays on the invoice.
                    comboUcty->addItem(ucet);
                    at = comboUcty->count() - 1;
                }
                comboUcty->setCurrentIndex(at);
                comboUctyChange(at);
                setAccountControlsVisible(true);
            } else {
                setAccountControlsVisible(false);
            }
        }
    }
    m_filling = false;
    if (Mode != QLatin1String("SHOW"))
        editCisloFakt->setFocus();
}

// ----------------------------------------------------------------- recipient

void Tfrm_vystavFakt::zmenaZakaznika(int index)
{
    if (index < 0 || index >= Customers.size())
        return;
    comboJmenoZak->setCurrentIndex(index);
    comboFirmaZak->setCurrentIndex(index);
    const TOdberatel &c = Customers[index];
    editIco->setText(c.ico);
    editDic->setText(c.dic);
    editUlice->setText(c.ulice);
    editCislo->setText(c.cislo);
    editMesto->setText(c.mesto);
    editPsc->setText(c.psc);
}

// Empties the tab the user has just left, so that only the visible one holds a recipient. Index 1,
// the new customer, puts the list back to its placeholder; the other way round, the typed fields
// are cleared.
void Tfrm_vystavFakt::pageZakaznikChange(int index)
{
    if (m_filling)
        return;
    if (index == 1) {
        zmenaZakaznika(0);
    } else {
        for (QLineEdit *e : {editNovyZakJmeno, editNovyZakFirma, editNovyZakIco, editNovyZakDic, editNovyZakUlice,
                             editNovyZakCislo, editNovyZakMesto, editNovyZakPsc})
            e->clear();
    }
}

// ---------------------------------------------------------- payment and account

void Tfrm_vystavFakt::comboFormaChange(int index)
{
    const QDate issued = datumVystaveni->date();
    if (index <= 0) {
        setAccountControlsVisible(false);
        datumUzp->setDate(issued);
        datumSplatnosti->setDate(issued);
    } else {
        setAccountControlsVisible(true);
        if (comboUcty->count() > 0)
            comboUcty->setCurrentIndex(0);
        comboUctyChange(comboUcty->currentIndex());
        datumUzp->setDate(issued);
        datumSplatnosti->setDate(issued.addDays(Settings.DatumSplatnosti));
    }
}

// Finds the description by the number's text, not by the index, because FormActivate may add an
// account to the box that isn't in Accounts. Such an account, or an empty box, gets an empty
// description.
void Tfrm_vystavFakt::comboUctyChange(int)
{
    // The description always belongs to the number shown.
    const QString number = comboUcty->currentText();
    QString popis;
    for (const Account &a : std::as_const(Accounts))
        if (a.cislo == number) {
            popis = a.popis;
            break;
        }
    editCisloUctu->setText(popis);
}

// ------------------------------------------------------------------ prices

double Tfrm_vystavFakt::price() const
{
    return parseAmount(editCena->text());
}

double Tfrm_vystavFakt::priceWithoutVat() const
{
    return parseAmount(editCenaBez->text());
}

// Only positive amounts are rounded to the configured step; zero and negative ones are shown as
// they are, to two decimals.
void Tfrm_vystavFakt::showPriceWithoutVat(double value)
{
    if (value > 0)
        value = RoundToStep(value, Settings.RoundOn);
    editCenaBez->setText(amountField(value));
}

// Sets both price fields together. The price without VAT is derived from the price already
// rounded, so the two belong to the same amount. m_basePrice is left to the caller, since
// VypoctiCenu must keep it and the other callers replace it.
void Tfrm_vystavFakt::setPriceFields(double p)
{
    if (p > 0)
        p = RoundToStep(p, Settings.RoundOn);
    editCena->setText(amountField(p));
    showPriceWithoutVat(PriceWithoutVat(p, Settings.DPH));
}

// The price field itself isn't rewritten here, which would move the cursor and round a number half
// typed. editCenaExit does that when the user has finished.
void Tfrm_vystavFakt::editCenaChange()
{
    // While typing: the price without VAT follows, and the typed price is the
    // price after the discount shown.
    const double p = price();
    showPriceWithoutVat(PriceWithoutVat(p, Settings.DPH));
    m_basePrice = PriceBeforeDiscount(p, DiscountValue(editSleva->text()).value_or(0));
}

// The price before discount is worked back from the amount as typed, read before setPriceFields
// rounds it, so the rounding doesn't enter the base of later discounts.
void Tfrm_vystavFakt::editCenaExit()
{
    if (editCena->text().trimmed().isEmpty())
        editCena->setText(QStringLiteral("0"));
    const double p = price();
    setPriceFields(p);
    m_basePrice = PriceBeforeDiscount(p, DiscountValue(editSleva->text()).value_or(0));
}

void Tfrm_vystavFakt::editSlevaChange()
{
    if (m_filling)
        return;
    VypoctiCenu();
}

// Recalculates the price whenever the discount changes. Starting from m_basePrice keeps discounts
// from piling up: with a base of 1000, going from 10 to 20 percent takes the 20 from 1000, not
// from the price already lowered by 10. A text that isn't a whole number leaves the prices
// untouched.
void Tfrm_vystavFakt::VypoctiCenu()
{
    const QString text = editSleva->text();
    const std::optional<int> d = DiscountValue(text);
    if (!d)
        return; // not a whole number (yet): the save reports it
    if (text.trimmed() != QString::number(*d)) {
        // Empty or out of range: the field shows 0 (which runs this again).
        const QSignalBlocker block(editSleva);
        editSleva->setText(QString::number(*d));
    }
    // The discount applies once, to the price before any discount.
    setPriceFields(DiscountedPrice(m_basePrice, *d));
}

// ------------------------------------------------------------------- saving

qint64 Tfrm_vystavFakt::nextNumber()
{
    qint64 highest = 0;
    if (DataModule_faktura && Settings.Db.Connected)
        highest = HighestValue(DataModule_faktura->IBSQL1, KeyColumn::InvoiceNumber);
    return highest < kMaxInvoiceNumber ? highest + 1 : 0;
}

// Checks the typed number, tells the user what is wrong and puts the focus on the field. The value
// in *number is to be used only when the result is true. It queries DataModule_faktura without
// testing it, so the caller has to make sure it exists, as btnSaveClick does.
bool Tfrm_vystavFakt::checkNumber(int *number)
{
    QString text = editCisloFakt->text().trimmed();
    if (text.isEmpty()) {
        text = QStringLiteral("1");
        editCisloFakt->setText(text);
    }
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) {
        // Digits beyond what a number holds are a number out of range, not a typo.
        static const QRegularExpression digits(QStringLiteral("^[-+]?\\d+$"));
        // The two messages keep cases apart that both fail to convert: "12a" is no number at all,
        // while a string of 25 digits is one, only too large.
        ShowInfo(digits.match(text).hasMatch() ? FormatText(STR_NUMBER_RANGE, {text}) : FormatText(STR_BAD_NUMBER, {text}));
        editCisloFakt->setFocus();
        return false;
    }
    if (n < 1 || n > kMaxInvoiceNumber) {
        ShowInfo(FormatText(STR_NUMBER_RANGE, {text}));
        editCisloFakt->setFocus();
        return false;
    }
    *number = int(n);
    // The invoice's own number would be found as taken by the invoice itself, so an unchanged
    // number skips the query.
    if (n == OriginalNumber && OriginalNumber != 0)
        return true;
    const qint64 taken = DataModule_faktura->IBSQL1
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM INVOICE WHERE CIS_FAKT=?"), {int(n)})
                             .toLongLong();
    if (taken == 0)
        return true;
    ShowInfo(FormatText(STR_FALSE_NUMBER, {text}));
    // Puts the invoice's own or first proposed number back if there is one, and otherwise asks for
    // a fresh proposal. When that is 0 the field is left empty.
    const qint64 proposal = OriginalNumber != 0 ? OriginalNumber : nextNumber();
    editCisloFakt->setText(proposal > 0 ? QString::number(proposal) : QString());
    editCisloFakt->setFocus();
    return false;
}

// Looks only at the visible tab, the same one recipientToStore reads. The list needs a real
// customer, index 1 or higher; the typed recipient needs a name or a firm, and one of them is
// enough.
bool Tfrm_vystavFakt::checkRecipient()
{
    if (pageZakaznik->currentWidget() == TabSheet1) {
        if (comboJmenoZak->currentIndex() <= 0) {
            ShowInfo(STR_NOFILL_CUSTOMERS);
            comboJmenoZak->setFocus();
            return false;
        }
        return true;
    }
    if (editNovyZakJmeno->text().trimmed().isEmpty() && editNovyZakFirma->text().trimmed().isEmpty()) {
        ShowInfo(STR_NOFILL_CUSTOMERS);
        editNovyZakFirma->setFocus();
        editNovyZakJmeno->setFocus();
        return false;
    }
    return true;
}

// Collects the recipient as the fields show it, so an address corrected by hand for a listed
// customer goes onto this invoice while the customer's own record stays unchanged. The id isn't
// set, because the invoice stores the recipient as text.
TOdberatel Tfrm_vystavFakt::recipientToStore() const
{
    TOdberatel o;
    if (pageZakaznik->currentWidget() == TabSheet1) {
        auto noDash = [](const QString &s) { return s == QLatin1String("-") ? QString() : s; };
        o.jmeno = noDash(comboJmenoZak->currentText());
        o.firma = noDash(comboFirmaZak->currentText());
        o.ico = editIco->text();
        o.dic = editDic->text();
        o.ulice = editUlice->text();
        o.cislo = editCislo->text();
        o.mesto = editMesto->text();
        o.psc = editPsc->text();
    } else {
        o.jmeno = editNovyZakJmeno->text();
        o.firma = editNovyZakFirma->text();
        o.ico = editNovyZakIco->text();
        o.dic = editNovyZakDic->text();
        o.ulice = editNovyZakUlice->text();
        o.cislo = editNovyZakCislo->text();
        o.mesto = editNovyZakMesto->text();
        o.psc = editNovyZakPsc->text();
    }
    return o;
}

// Checks everything, then writes the invoice and closes the window. Each refusal returns with the
// window open and the user's values in it, apart from fields the checks have corrected. The new
// number and ID become final only after the write has succeeded.
void Tfrm_vystavFakt::btnSaveClick()
{
    if (Mode == QLatin1String("SHOW") || !DataModule_faktura)
        return;
    // 1. The number (both messages can appear on one click).
    int number = 0;
    const bool numberOk = checkNumber(&number);
    // 2.-3. The amounts and the discount.
    if (editCena->text().trimmed().isEmpty())
        editCena->setText(QStringLiteral("0"));
    if (editCenaBez->text().trimmed().isEmpty())
        editCenaBez->setText(QStringLiteral("0"));
    const std::optional<int> discount = DiscountValue(editSleva->text());
    if (!discount) {
        ShowInfo(FormatText(STR_BAD_DISCOUNT, {editSleva->text()}));
        editSleva->setFocus();
        return;
    }
    {
        // Without the blocker this would start VypoctiCenu, which recalculates the price from its
        // base and could replace the amount about to be saved.
        const QSignalBlocker block(editSleva);
        editSleva->setText(QString::number(*discount));
    }
    // 4. The recipient.
    const bool recipientOk = checkRecipient();
    if (!numberOk || !recipientOk)
        return;
    // 5. The account: a transfer needs one of the shop's accounts to pay to.
    const QString ucet = comboForma->currentIndex() == 1 ? comboUcty->currentText().trimmed() : QString();
    if (comboForma->currentIndex() == 1 && ucet.isEmpty()) {
        ShowInfo(STR_NO_ACCOUNT);
        comboForma->setFocus();
        return;
    }

    const TOdberatel o = recipientToStore();
    // Brings the amounts to whole hundredths before they are stored: 10.126 becomes 1012.6, is
    // rounded to 1013 and stored as 10.13.
    const double withVat = std::round(price() * 100) / 100;
    const double withoutVat = std::round(priceWithoutVat() * 100) / 100;
    const int forma = comboForma->currentIndex() + 1;
    auto dateOf = [](QDateEdit *d) { return QDateTime(d->date(), QTime(0, 0)); };
    const bool insert = Mode.startsWith(QLatin1String("INSERT"));
    const bool fromRent = Mode == QLatin1String("INSERT_FROM_RENT");
    const int rentId = Prefill.rentalId;
    const int userId = Settings.User.Id;
    // Longer texts are cut to their first 1023 characters without a message.
    const QString text = memoText->toPlainText().left(1023);
    TDataModule_faktura &dm = *DataModule_faktura;
    int newId = 0;

    try {
        const bool done = RunWrite(dm.main(), [&] {
            SqlExecutor &sql = dm.IBSQL1;
            // Another workstation may have taken the number since the check.
            const qint64 taken = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM INVOICE WHERE CIS_FAKT=? AND ID<>?"),
                                            {number, insert ? 0 : RecordId})
                                     .toLongLong();
            if (taken > 0) {
                const qint64 highest = HighestValue(sql, KeyColumn::InvoiceNumber);
                // The exception leaves the write block before any statement has changed data and
                // carries the next number to propose, or 0 if there is none. The message waits for
                // the handler below, so that no dialog is open during the transaction.
                throw InvoiceNumberTaken{highest < kMaxInvoiceNumber ? highest + 1 : 0};
            }
            const QVariantList recipient{o.jmeno, o.firma, o.ico, o.dic, o.ulice, o.cislo, o.mesto, o.psc};
            if (insert) {
                // Marks the rental as invoiced in the same write as the invoice, so that neither
                // is stored without the other. RENT keeps the number as text, which is why it is
                // converted here.
                if (fromRent && rentId > 0)
                    sql.exec(QStringLiteral("UPDATE RENT SET CIS_FAKT=? WHERE ID=?"), {QString::number(number), rentId});
                newId = NextId(sql, KeyColumn::InvoiceId);
                // The values are bound by position, 23 in all, and must keep the order of the
                // column list below. The first 0 is STORNO, a new invoice not being cancelled, and
                // the second is USER_EDIT, since nobody has edited it yet.
                QVariantList p{newId, forma, 0, number, rentId, userId, 0, *discount};
                p << recipient;
                p << dateOf(datumVystaveni) << dateOf(datumUzp) << dateOf(datumSplatnosti) << text << ucet << withVat
                  << withoutVat;
                sql.exec(QStringLiteral("INSERT INTO INVOICE (ID, FORMA, STORNO, CIS_FAKT, ID_VYP, USER_VYSTAV, USER_EDIT, "
                                        "SLEVA, JMENO, NAZEV, ICO, DIC, ULICE, CISLO, MESTO, PSC, DAT_VYSTAV, DAT_UZP, "
                                        "DAT_SPLAT, TEXT, UCET, CENA_S_DPH, CENA_BEZ_DPH) "
                                        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                         p);
            } else {
                // The rental invoiced keeps pointing at this invoice's number.
                if (number != OriginalNumber)
                    sql.exec(QStringLiteral("UPDATE RENT SET CIS_FAKT=? WHERE ID=(SELECT ID_VYP FROM INVOICE WHERE ID=?) "
                                            "AND CIS_FAKT=?"),
                             {QString::number(number), RecordId, QString::number(OriginalNumber)});
                // Again bound by position, with RecordId last for the WHERE clause. STORNO, ID_VYP
                // and USER_VYSTAV aren't in the statement, so an edit keeps the cancelled state,
                // the rental and the user who issued the invoice.
                QVariantList p{number, forma, userId, *discount};
                p << recipient;
                p << dateOf(datumVystaveni) << dateOf(datumUzp) << dateOf(datumSplatnosti) << text << ucet << withVat
                  << withoutVat << RecordId;
                sql.exec(QStringLiteral("UPDATE INVOICE SET CIS_FAKT=?, FORMA=?, USER_EDIT=?, SLEVA=?, JMENO=?, NAZEV=?, "
                                        "ICO=?, DIC=?, ULICE=?, CISLO=?, MESTO=?, PSC=?, DAT_VYSTAV=?, DAT_UZP=?, "
                                        "DAT_SPLAT=?, TEXT=?, UCET=?, CENA_S_DPH=?, CENA_BEZ_DPH=? WHERE ID=?"),
                         p);
            }
        });
        if (!done)
            return; // told by RunWrite; the window keeps the values
    } catch (const InvoiceNumberTaken &t) {
        // Another copy took the number meanwhile: told here, after the save's
        // transaction has ended, with the next free number proposed.
        ShowInfo(FormatText(STR_FALSE_NUMBER, {QString::number(number)}));
        editCisloFakt->setText(t.next > 0 ? QString::number(t.next) : QString());
        // The refused proposal must stop counting as this window's own number; otherwise
        // checkNumber would accept it again without a query. A manually chosen number leaves the
        // earlier proposal in force.
        if (insert && OriginalNumber == number)
            OriginalNumber = int(t.next);
        editCisloFakt->setFocus();
        return;
    } catch (const db::DbError &e) {
        // Nothing was written; the user's values stay in the window.
        ShowError(STR_SAVE_FAILED + QStringLiteral("\n\n") + e.message());
        if (Host())
            Host()->RefreshAll();
        return;
    }

    // With EventRefresh off, nothing else here brings the other windows up to date, so the refresh
    // is asked for directly.
    if (!Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
    m_saved = Saved();
    m_saved.inserted = insert;
    m_saved.updated = !insert;
    m_saved.id = insert ? newId : RecordId;
    m_saved.rentId = rentId;
    m_saved.number = number;
    if (insert)
        OriginalNumber = number;
    // The preview and the book's refresh follow in Execute, once this window's
    // own loop has ended.
    accept();
}

// Shows the window modally and passes the outcome on. m_saved is cleared before, so a cancel can't
// report an earlier save, and copied and cleared after, so a handler that opens this window again
// doesn't disturb the values still in use here.
int Tfrm_vystavFakt::Execute()
{
    m_saved = Saved();
    const int result = ShowModal(this);
    const Saved saved = m_saved;
    m_saved = Saved();
    if (saved.inserted) {
        // Only an invoice that is there with its number is previewed.
        qint64 stored = 0;
        if (DataModule_faktura && Settings.Db.Connected)
            stored = DataModule_faktura->IBSQL1
                         .scalar(QStringLiteral("SELECT COUNT(*) FROM INVOICE WHERE ID=? AND CIS_FAKT=?"),
                                 {saved.id, saved.number})
                         .toLongLong();
        if (stored == 0) {
            AppendLog(QStringLiteral("Invoice %1 (ID %2) not found after its save; no preview").arg(saved.number).arg(saved.id));
            ShowInfo(FormatText(STR_NOT_WRITTEN, {QString::number(saved.number)}));
            if (onUpdated)
                onUpdated();
        } else if (onInserted) {
            onInserted(saved.id, saved.rentId);
        }
    } else if (saved.updated && onUpdated) {
        onUpdated();
    }
    return result;
}
