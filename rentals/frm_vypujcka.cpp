/*
 * Runs the dialog that creates, edits, returns or shows one rental with its customer, period,
 * price and goods slots. Mode, and RecordId for a stored rental, must be set before it is shown;
 * the show event then reloads the customer and goods lists, fills the form from defaults or from
 * the database, and enables fields by mode. Lists over one model share row numbers, with row 0
 * standing for no choice. Saving completes the fields, checks them, collects them into one value
 * object and hands it to the save functions, whose result decides whether the dialog closes.
 */
#include "rentals/frm_vypujcka.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "base/shared.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "lists/openers.h"
#include "rentals/frm_edittext.h"
#include "rentals/rentalchoice.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

// Points at the dialog that was built while the pointer was null. A second dialog built meanwhile
// does not take it over, and the destructor clears it only for the dialog it names, so it does not
// outlive its target.
Tfrm_vypujcka *frm_vypujcka = nullptr;

namespace {

const QString kSection = QStringLiteral("frmRent");

// Fills Delphi-style placeholders (%d, %s) in order.
QString formatText(QString text, const QStringList &args)
{
    // The search goes on from here after each replacement, so the arguments land in the order in
    // which the placeholders stand.
    qsizetype pos = 0;
    for (const QString &a : args) {
        const qsizetype d = text.indexOf(QLatin1String("%d"), pos);
        const qsizetype s = text.indexOf(QLatin1String("%s"), pos);
        qsizetype at = -1;
        // The nearer of the two placeholders is taken. Its kind does not matter: the argument is
        // already a string, so %d and %s are filled alike.
        if (d >= 0 && (s < 0 || d < s))
            at = d;
        else
            at = s;
        // With more arguments than placeholders the rest are dropped; with fewer, the surplus
        // placeholders stay in the text as they are.
        if (at < 0)
            break;
        text.replace(at, 2, a);
        // Skipping the inserted text keeps a placeholder inside an argument from being filled. "%s
        // (%d)" with "a%d" and "5" first becomes "a%d (%d)" with pos 3, so the next hit is the %d
        // at 5 and the result is "a%d (5)".
        pos = at + a.size();
    }
    return text;
}

// Goods name list items: rented on red, reserved on orange (from the model);
// grey text while the list is disabled; one line, vertically centred.
class GoodsItemDelegate : public QStyledItemDelegate {
public:
    // The combo is also the parent, so it deletes the delegate with itself. A view does not own
    // its delegate, and m_combo must stay valid as long as the delegate can paint.
    GoodsItemDelegate(QComboBox *combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The option comes in const, so the changes go into a copy, which the base class then
        // paints along with the colours the model supplies.
        QStyleOptionViewItem opt(option);
        if (!m_combo->isEnabled())
            opt.palette.setColor(QPalette::Text, QColor(128, 128, 128));
        opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.features &= ~QStyleOptionViewItem::WrapText;
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    QComboBox *m_combo;
};

// The photo preview of a good: the path and the picture.
class PhotoPreview : public QDialog {
public:
    PhotoPreview(const QString &path, QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("frm_imagePreview"));
        setWindowTitle(QFileInfo(path).fileName());
        auto *lblCesta = new QLabel(path, this);
        lblCesta->setObjectName(QStringLiteral("lblCesta"));
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Image1"));
        QPixmap pix(path);
        // Large pictures are shrunk to fit 900 by 650 with their proportions kept: 1800 by 1000
        // becomes 900 by 500. Smaller ones keep their size. A file that is no readable picture
        // gives an empty pixmap of width 0, which skips the scaling and leaves the label blank.
        if (pix.width() > 900 || pix.height() > 650)
            pix = pix.scaled(900, 650, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture->setPixmap(pix);
        picture->setAlignment(Qt::AlignCenter);
        auto *close = new QPushButton(QStringLiteral("OK"), this);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        auto *l = new QVBoxLayout(this);
        l->addWidget(lblCesta);
        l->addWidget(picture, 1);
        l->addWidget(close, 0, Qt::AlignRight);
    }
};

QValidator *digitsOnly(QObject *parent)
{
    // The pattern also matches empty text, so a field may be cleared and still report the end of
    // editing; the code that reads the fields puts a 0 in later. The field passed as parent owns
    // the validator.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

QString money(double v)
{
    // The decimal separator is a point whatever the system's language is, and there are two
    // decimals: 1250 gives "1250.00".
    return QString::number(v, 'f', 2);
}

} // namespace

// The order of building matters. The two models exist before the lists that are attached to them,
// the slots and the "next" buttons before the tabs that take them in, and all labels before Jazyk
// sets their texts. The form holds no rental yet after this; the data come when the dialog is
// shown.
Tfrm_vypujcka::Tfrm_vypujcka(QWidget *parent)
    : QDialog(parent), m_customers(new CustomerChoiceModel(this)), m_goods(new GoodsChoiceModel(this))
{
    setObjectName(QStringLiteral("frm_vypujcka"));
    setWindowTitle(QStringLiteral("Vypůjčka"));
    setModal(true);

    PageControlMain = new QTabWidget(this);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    buildMainTab();
    for (int i = 0; i < 4; ++i) {
        btnNext[size_t(i)] = new QPushButton(QStringLiteral("Vypůjčit další zboží  >>"), this);
        btnNext[size_t(i)]->setObjectName(QStringLiteral("btnNext%1").arg(i + 1));
        // The index is captured by value, since the loop variable is gone when the button is
        // clicked. Handlers count from 1, so the first button calls btnNextClick(1).
        connect(btnNext[size_t(i)], &QPushButton::clicked, this, [this, i] { btnNextClick(i + 1); });
    }
    for (int k = 0; k < SlotCount; ++k)
        buildSlot(k);
    // The argument is the first slot's number, counted from 1. Each goods tab takes three slots,
    // so the five tabs hold slots 1 to 3, 4 to 6, 7 to 9, 10 to 12 and 13 to 15. The last one has
    // no further tab to open and gets no button.
    TabSheet2 = buildGoodsTab(1, btnNext[0]);
    TabSheet3 = buildGoodsTab(4, btnNext[1]);
    TabSheet4 = buildGoodsTab(7, btnNext[2]);
    TabSheet5 = buildGoodsTab(10, btnNext[3]);
    TabSheet6 = buildGoodsTab(13, nullptr);
    const QStringList captions{QStringLiteral("Hlavní údaje, vypůjčitel"), QStringLiteral("Vypůjčené zboží č.1, 2, 3"),
                               QStringLiteral("č.4, 5, 6"), QStringLiteral("č.7, 8, 9"), QStringLiteral("č.10, 11, 12"),
                               QStringLiteral("č.13, 14, 15")};
    const QList<QWidget *> tabs{TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet5, TabSheet6};
    for (int i = 0; i < tabs.size(); ++i) {
        tabs[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        PageControlMain->addTab(tabs[i], captions[i]);
    }

    btnSave = new QPushButton(QStringLiteral("Uložit"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without this the button would become the default one while it has the focus, and Enter would
    // then discard the form.
    btnCancel->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_vypujcka::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControlMain, 1);
    layout->addLayout(buttons);
    resize(1000, 720);

    if (!frm_vypujcka)
        frm_vypujcka = this;
    RegisterLocalizable(this);
    Jazyk();
}

Tfrm_vypujcka::~Tfrm_vypujcka()
{
    // Taken off the list before the widgets are destroyed, as the constructor registered this
    // dialog by its address.
    UnregisterLocalizable(this);
    if (frm_vypujcka == this)
        frm_vypujcka = nullptr;
}

// ------------------------------------------------------------------ building

void Tfrm_vypujcka::buildMainTab()
{
    // Created without a parent: the tab widget takes it over when the constructor adds it as a
    // page. The controls below start as children of the dialog and move to their group box when a
    // layout places them.
    TabSheet1 = new QWidget;
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    auto dateEdit = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return d;
    };
    auto timeEdit = [this](const char *name) {
        auto *t = new QTimeEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        return t;
    };

    // Main data.
    grpkontakt = new QGroupBox(QStringLiteral("Hlavní údaje:"), this);
    grpkontakt->setObjectName(QStringLiteral("grpkontakt"));
    lblCislo = label("lblCislo", QStringLiteral("Evidenční číslo:"));
    editCislo = edit("editCislo", 32);
    editCislo->setValidator(digitsOnly(editCislo));
    lblStav = label("lblStav", QStringLiteral("Stav vypůjčky"));
    comboStav = new QComboBox(this);
    comboStav->setObjectName(QStringLiteral("comboStav"));
    comboStav->addItems({QStringLiteral("Půjčeno"), QStringLiteral("Vráceno")});
    // The list merely displays the state. The user changes it through btnVratit, and the code sets
    // the row: 0 for lent, 1 for returned.
    comboStav->setEnabled(false);
    QFont bold = comboStav->font();
    bold.setBold(true);
    comboStav->setFont(bold);
    btnVratit = new QPushButton(QStringLiteral("Vrátit"), this);
    btnVratit->setObjectName(QStringLiteral("btnVratit"));
    connect(btnVratit, &QPushButton::clicked, this, &Tfrm_vypujcka::btnVratitClick);
    lblOd = label("lblOd", QStringLiteral("Vypůjčeno od:"));
    lblDo = label("lblDo", QStringLiteral("Vypůjčeno do:"));
    DateTimePickerOdDatum = dateEdit("DateTimePickerOdDatum");
    DateTimePickerDoDatum = dateEdit("DateTimePickerDoDatum");
    DateTimePickerOdCas = timeEdit("DateTimePickerOdCas");
    DateTimePickerDoCas = timeEdit("DateTimePickerDoCas");
    // The four pickers share one handler that looks at the whole period. Code that fills several
    // of them blocks their signals, because the handler would otherwise judge a mix of old and new
    // values and might show its message.
    for (QDateEdit *d : {DateTimePickerOdDatum, DateTimePickerDoDatum})
        connect(d, &QDateEdit::dateChanged, this, &Tfrm_vypujcka::DateTimePickerDoDatumChange);
    for (QTimeEdit *t : {DateTimePickerOdCas, DateTimePickerDoCas})
        connect(t, &QTimeEdit::timeChanged, this, &Tfrm_vypujcka::DateTimePickerDoDatumChange);
    lblDobaPujceni = label("lblDobaPujceni", QStringLiteral("Půjčeno celkem %d dnů, %d hodin a %d minut"));
    {
        auto *g = new QGridLayout(grpkontakt);
        g->addWidget(lblCislo, 0, 0);
        g->addWidget(editCislo, 0, 1, 1, 2);
        g->addWidget(lblStav, 1, 0);
        g->addWidget(comboStav, 1, 1);
        g->addWidget(btnVratit, 1, 2);
        g->addWidget(lblOd, 2, 0);
        g->addWidget(DateTimePickerOdDatum, 2, 1);
        g->addWidget(DateTimePickerOdCas, 2, 2);
        g->addWidget(lblDo, 3, 0);
        g->addWidget(DateTimePickerDoDatum, 3, 1);
        g->addWidget(DateTimePickerDoCas, 3, 2);
        g->addWidget(lblDobaPujceni, 4, 0, 1, 3);
        g->setColumnStretch(1, 1);
        lblCislo->setBuddy(editCislo);
    }

    // Prices.
    grpCeny = new QGroupBox(QStringLiteral("Cenové podmínky:"), this);
    grpCeny->setObjectName(QStringLiteral("grpCeny"));
    lblZalohaCelk = label("lblZalohaCelk", QStringLiteral("Celková záloha:"));
    editZalohaCelk = edit("editZalohaCelk", 6);
    editZalohaCelk->setValidator(digitsOnly(editZalohaCelk));
    editZalohaCelk->setEnabled(false);
    lblMena20 = label("lblMena20", QStringLiteral("Kč"));
    lblSleva = label("lblSleva", QStringLiteral("Poskytnutá sleva:"));
    editSleva = edit("editSleva", 3);
    editSleva->setValidator(digitsOnly(editSleva));
    lblProcento = label("lblProcento", QStringLiteral("%"));
    lblCena = label("lblCena", QStringLiteral("Celková cena s DPH:"));
    editCenaCelk = edit("editCenaCelk", 9);
    // Up to six digits, then optionally a comma or a point with at most two decimals. The longest
    // such text, 123456.78, has nine characters, which is the field's maximum length.
    editCenaCelk->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,6}([.,][0-9]{0,2})?")), editCenaCelk));
    lblMena21 = label("lblMena21", QStringLiteral("Kč"));
    for (QLineEdit *e : {editZalohaCelk, editSleva, editCenaCelk})
        e->setAlignment(Qt::AlignRight);
    // The two fields listen to different signals on purpose of direction. textChanged also reports
    // text set by code, so the discount that comes with a chosen customer reprices the rental;
    // textEdited reports typing alone, so a total shown by showTotal is not read back as the
    // user's input.
    connect(editSleva, &QLineEdit::textChanged, this, &Tfrm_vypujcka::editSlevaChange);
    connect(editCenaCelk, &QLineEdit::textEdited, this, &Tfrm_vypujcka::editCenaCelkChange);
    // On leaving the field the held total is written back with two decimals. Text that could not
    // be read as money thereby gives way to the last total that could.
    connect(editCenaCelk, &QLineEdit::editingFinished, this, [this] { showTotal(m_price.total()); });
    {
        auto *g = new QGridLayout(grpCeny);
        const QList<std::tuple<QLabel *, QLineEdit *, QLabel *>> rows{
            {lblZalohaCelk, editZalohaCelk, lblMena20}, {lblSleva, editSleva, lblProcento}, {lblCena, editCenaCelk, lblMena21}};
        for (int r = 0; r < rows.size(); ++r) {
            g->addWidget(std::get<0>(rows[r]), r, 0);
            g->addWidget(std::get<1>(rows[r]), r, 1);
            g->addWidget(std::get<2>(rows[r]), r, 2);
            std::get<0>(rows[r])->setBuddy(std::get<1>(rows[r]));
        }
        g->setColumnStretch(3, 1);
    }

    grpVypujcitel = new QGroupBox(QStringLiteral("Vypůjčitel:"), this);
    grpVypujcitel->setObjectName(QStringLiteral("grpVypujcitel"));
    buildCustomerGroup(grpVypujcitel);

    auto *left = new QVBoxLayout;
    left->addWidget(grpkontakt);
    left->addWidget(grpCeny);
    left->addStretch(1);
    auto *main = new QHBoxLayout(TabSheet1);
    main->addLayout(left, 2);
    main->addWidget(grpVypujcitel, 3);
}

// Prepares one of the four lists that show different columns of the same customer model. As the
// model is shared, a row number means the same customer in each of them, which is what lets
// NastavZak move them together.
void Tfrm_vypujcka::setupCustomerList(QComboBox *c, int column)
{
    // Has to come first: a combo box has a completer and a line edit only while it is editable,
    // and both are used below.
    c->setEditable(true);
    // Without this, Enter on unknown text would try to add it to the model that the other lists
    // share.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setModel(m_customers);
    c->setModelColumn(column);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(18);
    c->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Completion finds the typed letters anywhere in the entry, not just at its start, and ignores
    // their case.
    c->completer()->setFilterMode(Qt::MatchContains);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // NastavZak moves all four lists itself and sets the flag meanwhile, so that each move does
    // not call it again. Index -1, which a list reports when its model is emptied, is no choice
    // either.
    connect(c, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_settingCustomer && index >= 0)
            NastavZak(index);
    });
    // Text typed that names no entry gives way to the chosen entry again.
    connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, c] {
        // The whole text has to match, but case does not count: "novak" chooses the entry "Novak".
        const int found = c->findText(c->currentText(), Qt::MatchFixedString);
        if (found >= 0 && found != c->currentIndex())
            c->setCurrentIndex(found);
        else
            c->setEditText(c->itemText(c->currentIndex()));
    });
}

// Builds the customer side: a tab widget whose page 0 chooses a stored customer and whose page 1
// takes one typed in by hand, with the representative below both. The page numbers carry meaning
// elsewhere: runChecks and collectValues tell the two kinds of customer apart by the current page.
void Tfrm_vypujcka::buildCustomerGroup(QWidget *parent)
{
    // The object names given here are more than decoration. Labels without a member of their own
    // are found again by name, in Jazyk for their text and in finalEnabling by the prefixes
    // "lblNovyZak" and "lblZastup".
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(32);
        return e;
    };
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    PageControlZak = new QTabWidget(parent);
    PageControlZak->setObjectName(QStringLiteral("PageControlZak"));
    PageControlZak->setDocumentMode(true);
    TabSheet7 = new QWidget;
    TabSheet7->setObjectName(QStringLiteral("TabSheet7"));
    TabSheet8 = new QWidget;
    TabSheet8->setObjectName(QStringLiteral("TabSheet8"));

    // A stored customer.
    lblJmeno = label("lblJmeno", QStringLiteral("Jméno a příjmení:"));
    lblFirma = label("lblFirma", QStringLiteral("Firma:"));
    lblRodneC = label("lblRodneC", QStringLiteral("Rodné číslo:"));
    lblIco = label("lblIco", QStringLiteral("IČO:"));
    comboJmeno = combo("comboJmeno");
    comboFirma = combo("comboFirma");
    comboRodneC = combo("comboRodneC");
    comboIco = combo("comboIco");
    setupCustomerList(comboJmeno, CustomerChoiceModel::ColJmeno);
    setupCustomerList(comboFirma, CustomerChoiceModel::ColFirma);
    setupCustomerList(comboRodneC, CustomerChoiceModel::ColRodneC);
    setupCustomerList(comboIco, CustomerChoiceModel::ColIco);
    lblTypZak = label("lblTypZak", QStringLiteral("Typ vybraného zákazníka:"));
    editTypZak = new QLineEdit(this);
    editTypZak->setObjectName(QStringLiteral("editTypZak"));
    editTypZak->setEnabled(false);
    lblRazeni = label("lblRazeni", QStringLiteral("Řadit zákazníky dle pole:"));
    comboRazeni = combo("comboRazeni");
    // The order of the entries must match the column list in PoleZakaznikuClearAndSet, which is
    // indexed by the chosen row. Jazyk translates them by the same positions.
    comboRazeni->addItems({QStringLiteral("Firma"), QStringLiteral("IČO"), QStringLiteral("Jméno a příjmení"),
                           QStringLiteral("Rodné číslo")});
    // This signal comes from the user's choice alone, so FormActivate can put the list back to row
    // 0 without loading the customers an extra time.
    connect(comboRazeni, &QComboBox::activated, this, &Tfrm_vypujcka::comboRazeniChange);
    btnShowZakaznik = new QPushButton(QStringLiteral("Zobrazit zákazníka"), this);
    btnShowZakaznik->setObjectName(QStringLiteral("btnShowZakaznik"));
    connect(btnShowZakaznik, &QPushButton::clicked, this, &Tfrm_vypujcka::btnShowZakaznikClick);
    lblStatusZak = label("lblStatusZak", QString());
    {
        auto *g = new QGridLayout(TabSheet7);
        const QList<QPair<QLabel *, QWidget *>> rows{{lblJmeno, comboJmeno}, {lblFirma, comboFirma}, {lblRodneC, comboRodneC},
                                                     {lblIco, comboIco},     {lblTypZak, editTypZak}, {lblRazeni, comboRazeni}};
        for (int r = 0; r < rows.size(); ++r) {
            g->addWidget(rows[r].first, r, 0);
            g->addWidget(rows[r].second, r, 1);
        }
        g->addWidget(btnShowZakaznik, int(rows.size()), 1, Qt::AlignLeft);
        g->addWidget(lblStatusZak, int(rows.size()) + 1, 0, 1, 2);
        g->setColumnStretch(1, 1);
        g->setRowStretch(int(rows.size()) + 2, 1);
    }

    // A customer typed in by hand.
    editNovyZakJmeno = edit("editNovyZakJmeno");
    editNovyZakFirma = edit("editNovyZakFirma");
    editNovyZakIco = edit("editNovyZakIco");
    editNovyZakDic = edit("editNovyZakDic");
    editNovyZakCisloOP = edit("editNovyZakCisloOP");
    editNovyZakOPVydan = edit("editNovyZakOPVydan");
    editNovyZakRodneC = edit("editNovyZakRodneC");
    editNovyZakTel = edit("editNovyZakTel");
    editNovyZakOstatni = edit("editNovyZakOstatni");
    editNovyZakUlice = edit("editNovyZakUlice");
    editNovyZakCislo = edit("editNovyZakCislo");
    editNovyZakMesto = edit("editNovyZakMesto");
    editNovyZakPsc = edit("editNovyZakPsc");
    DateTimePickerNovyZakDenOP = new QDateEdit(this);
    DateTimePickerNovyZakDenOP->setObjectName(QStringLiteral("DateTimePickerNovyZakDenOP"));
    DateTimePickerNovyZakDenOP->setCalendarPopup(true);
    DateTimePickerNovyZakDenOP->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    lblNovyZakDenVydaniOP = label("lblNovyZakDenVydaniOP", QStringLiteral("Datum vydání OP:"));
    lblAdresa = label("lblAdresa", QStringLiteral("Adresa:"));
    {
        auto *g = new QGridLayout(TabSheet8);
        const QList<QPair<const char *, QPair<QString, QLineEdit *>>> rows{
            {"lblNovyZakJmeno", {QStringLiteral("Jméno a příjmení:"), editNovyZakJmeno}},
            {"lblNovyZakFirma", {QStringLiteral("Firma:"), editNovyZakFirma}},
            {"lblNovyZakIco", {QStringLiteral("IČO:"), editNovyZakIco}},
            {"lblNovyZakDic", {QStringLiteral("DIČ:"), editNovyZakDic}},
            {"lblNovyZakRodneC", {QStringLiteral("Rodné číslo:"), editNovyZakRodneC}},
            {"lblNovyZakCisloOP", {QStringLiteral("Číslo OP:"), editNovyZakCisloOP}},
            {"lblNovyZakOPVydan", {QStringLiteral("OP vydal:"), editNovyZakOPVydan}},
            {"lblNovyZakTel", {QStringLiteral("Telefon:"), editNovyZakTel}},
            {"lblNovyZakOstatni", {QStringLiteral("Ostatní údaje:"), editNovyZakOstatni}}};
        int r = 0;
        // One row for each field, its edit spanning four columns, because the address below needs
        // columns 1 to 4 for its four parts.
        for (const auto &[name, pair] : rows) {
            QLabel *l = label(name, pair.first);
            l->setBuddy(pair.second);
            g->addWidget(l, r, 0);
            g->addWidget(pair.second, r, 1, 1, 4);
            ++r;
        }
        g->addWidget(lblNovyZakDenVydaniOP, r, 0);
        g->addWidget(DateTimePickerNovyZakDenOP, r, 1, 1, 2);
        ++r;
        g->addWidget(lblAdresa, r, 0);
        const QList<QPair<const char *, QPair<QString, QLineEdit *>>> address{
            {"lblNovyZakUlice", {QStringLiteral("Ulice:"), editNovyZakUlice}},
            {"lblNovyZakCislo", {QStringLiteral("Číslo:"), editNovyZakCislo}},
            {"lblNovyZakMesto", {QStringLiteral("Město:"), editNovyZakMesto}},
            {"lblNovyZakPsc", {QStringLiteral("PSČ:"), editNovyZakPsc}}};
        int c = 1;
        // The address runs sideways: the captions in row r and the fields under them in row r + 1,
        // which is why the stretch below goes to row r + 2.
        for (const auto &[name, pair] : address) {
            QLabel *l = label(name, pair.first);
            g->addWidget(l, r, c);
            g->addWidget(pair.second, r + 1, c);
            ++c;
        }
        g->setColumnStretch(1, 5);
        g->setColumnStretch(2, 2);
        g->setColumnStretch(3, 5);
        g->setColumnStretch(4, 2);
        g->setRowStretch(r + 2, 1);
    }
    PageControlZak->addTab(TabSheet7, QStringLiteral("Zákazník z DB"));
    PageControlZak->addTab(TabSheet8, QStringLiteral("Nový zákazník (není-li v DB)"));
    // Connected after the pages have been added, since adding the first page already reports a
    // change of page and would run the handler while the form is being built.
    connect(PageControlZak, &QTabWidget::currentChanged, this, &Tfrm_vypujcka::PageControlZakChange);

    // The representative.
    lblZastoupen = label("lblZastoupen", QStringLiteral("Zastoupen:"));
    editZastupJmeno = edit("editZastupJmeno");
    editZastupRodneC = edit("editZastupRodneC");
    editZastupCisloOP = edit("editZastupCisloOP");
    editZastupOPVydan = edit("editZastupOPVydan");
    DateTimePickerZasVydaniOP = new QDateEdit(this);
    DateTimePickerZasVydaniOP->setObjectName(QStringLiteral("DateTimePickerZasVydaniOP"));
    DateTimePickerZasVydaniOP->setCalendarPopup(true);
    DateTimePickerZasVydaniOP->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    lblZasDenVydaniOP = label("lblZasDenVydaniOP", QStringLiteral("Den vydání OP:"));
    auto *rep = new QGridLayout;
    rep->addWidget(lblZastoupen, 0, 0, 1, 4);
    const QList<QPair<const char *, QPair<QString, QLineEdit *>>> reps{
        {"lblZastupJmeno", {QStringLiteral("Jméno a příjmení:"), editZastupJmeno}},
        {"lblZastupRodneC", {QStringLiteral("Rodné číslo:"), editZastupRodneC}},
        {"lblZastupCisloOP", {QStringLiteral("Číslo OP:"), editZastupCisloOP}},
        {"lblZastupOPVydan", {QStringLiteral("OP vydal:"), editZastupOPVydan}}};
    int i = 0;
    for (const auto &[name, pair] : reps) {
        QLabel *l = label(name, pair.first);
        // Two fields share a row, each taking a caption column and an edit column. Number 0 goes
        // to row 1, columns 0 and 1; number 1 to row 1, columns 2 and 3; number 2 starts row 2.
        // That leaves row 3 for the date.
        rep->addWidget(l, 1 + i / 2, (i % 2) * 2);
        rep->addWidget(pair.second, 1 + i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    rep->addWidget(lblZasDenVydaniOP, 3, 0);
    rep->addWidget(DateTimePickerZasVydaniOP, 3, 1);
    rep->setColumnStretch(1, 1);
    rep->setColumnStretch(3, 1);

    auto *v = new QVBoxLayout(parent);
    v->addWidget(PageControlZak, 1);
    v->addLayout(rep);
}

// The goods counterpart of setupCustomerList: a slot's name list and code list show two columns of
// one model. That model is shared by the lists of the other slots too, so equal row numbers in two
// slots mean the same good.
void Tfrm_vypujcka::setupGoodsList(QComboBox *c, int column)
{
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setModel(m_goods);
    c->setModelColumn(column);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(column == GoodsChoiceModel::ColNazev ? 24 : 12);
    c->completer()->setCompletionMode(QCompleter::PopupCompletion);
    c->completer()->setFilterMode(Qt::MatchContains);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // The name lists get the delegate that paints the goods' state; the code lists keep the
    // standard look. It is set on the popup's view, so the closed box is not affected.
    if (column == GoodsChoiceModel::ColNazev)
        c->view()->setItemDelegate(new GoodsItemDelegate(c));
    // The handler is told which list changed, from which NastavZbozi works out the slot. The flag
    // is set while setSlotGood moves both lists or the model is reloaded.
    connect(c, &QComboBox::currentIndexChanged, this, [this, c](int index) {
        if (!m_settingGood && index >= 0)
            NastavZbozi(index, c);
    });
    // Typing or scanning a name or code chooses that good; other text gives way
    // to the chosen good again.
    connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, c] {
        // Spaces around the text are dropped before the search, so a code entered with a trailing
        // space is still found. With no current row the typed text is left standing.
        const int found = c->findText(c->currentText().trimmed(), Qt::MatchFixedString);
        if (found >= 0 && found != c->currentIndex())
            c->setCurrentIndex(found);
        else if (c->currentIndex() >= 0)
            c->setEditText(c->itemText(c->currentIndex()));
    });
}

// Creates one slot's controls and connects them. The parameter counts from 0 as the array does,
// while object names, captions and the click handlers count from 1: k = 0 gives "checkZbozi1" and
// checkZboziClick(1). Mixing up the two would address the neighbouring slot.
void Tfrm_vypujcka::buildSlot(int k)
{
    Slot &s = goodsSlots[size_t(k)];
    const int n = k + 1;
    auto name = [n](const char *base) { return QString::fromLatin1(base).arg(n); };
    auto label = [this, &name](const char *base, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name(base));
        return l;
    };
    auto edit = [this, &name](const char *base, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name(base));
        e->setMaxLength(maxLength);
        return e;
    };
    s.grp = new QGroupBox(QStringLiteral("Vypůjčené zboží č.%1:").arg(n), this);
    s.grp->setObjectName(name("grpZbozi%1"));
    s.check = new QCheckBox(QStringLiteral("Vypůjčit toto zboží"), this);
    s.check->setObjectName(name("checkZbozi%1"));
    s.lblNazev = label("lblNazevZbozi%1", QStringLiteral("Název vybraného zboží:"));
    s.lblKod = label("lblKod1Zbozi%1", QStringLiteral("Kód 1 vybraného zboží:"));
    s.nazev = new QComboBox(this);
    s.nazev->setObjectName(name("comboNazevZbozi%1"));
    s.kod = new QComboBox(this);
    s.kod->setObjectName(name("comboKod1Zbozi%1"));
    setupGoodsList(s.nazev, GoodsChoiceModel::ColNazev);
    setupGoodsList(s.kod, GoodsChoiceModel::ColKod);
    s.lblZaloha = label("lblZalohaZbozi%1", QStringLiteral("Záloha"));
    s.zaloha = edit("editZalohaZbozi%1", 8);
    for (int i = 0; i < 3; ++i) {
        s.lblCena[i] = new QLabel(QStringLiteral("Cena %1:").arg(i + 1), this);
        s.lblCena[i]->setObjectName(QStringLiteral("lblCena%1Zbozi%2").arg(i + 1).arg(n));
        s.cena[i] = new QLineEdit(this);
        s.cena[i]->setObjectName(QStringLiteral("editCena%1Zbozi%2").arg(i + 1).arg(n));
        s.cena[i]->setMaxLength(8);
    }
    for (QLineEdit *e : {s.zaloha, s.cena[0], s.cena[1], s.cena[2]}) {
        e->setValidator(digitsOnly(e));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(90);
    }
    // The total follows once the user leaves the field. Deposits set by code do not raise this
    // signal, so such code has to call VypoctiZalohu itself or set the total in another way.
    connect(s.zaloha, &QLineEdit::editingFinished, this, &Tfrm_vypujcka::VypoctiZalohu);
    s.lblMena = label("lblMena%1", QStringLiteral("Kč"));
    s.lblPoznamky = label("lblPoznamky%1", QStringLiteral("Poznámky k tomuto zboží při vypůjčení:"));
    // The limit equals that of the note editor, so a note accepted there is not cut here. The line
    // itself is read-only and changes through UpravaPoznamky.
    s.poznamky = edit("editPoznamkyZbozi%1", Tfrm_editText::MaxLength);
    s.poznamky->setReadOnly(true);
    s.btnPoznamky = new QPushButton(QStringLiteral("..."), this);
    s.btnPoznamky->setObjectName(name("btnPoznamkyZbozi%1"));
    s.btnPoznamky->setMaximumWidth(32);
    s.btnShow = new QPushButton(QStringLiteral("Zobrazit kompletně zboží"), this);
    s.btnShow->setObjectName(name("btnShowZbozi%1"));
    s.btnFoto = new QPushButton(QStringLiteral("Zobrazit fotografii"), this);
    s.btnFoto->setObjectName(name("btnFotoZbozi%1"));
    // This signal is raised by the user's click and not by setChecked. Code that ticks or unticks
    // the box must therefore bring the rest of the slot into line itself, as applyPreset does by
    // calling checkZboziClick.
    connect(s.check, &QCheckBox::clicked, this, [this, n] { checkZboziClick(n); });
    connect(s.btnPoznamky, &QPushButton::clicked, this, [this, n] { UpravaPoznamky(n); });
    connect(s.btnShow, &QPushButton::clicked, this, [this, n] { btnShowZboziClick(n); });
    connect(s.btnFoto, &QPushButton::clicked, this, [this, n] { btnFotoZboziClick(n); });

    auto *g = new QGridLayout(s.grp);
    g->setVerticalSpacing(3);
    g->addWidget(s.check, 0, 0, 1, 3);
    g->addWidget(s.btnShow, 0, 6, 1, 2);
    g->addWidget(s.btnFoto, 0, 8, 1, 2);
    g->addWidget(s.lblNazev, 1, 0, 1, 2);
    g->addWidget(s.nazev, 1, 2, 1, 4);
    g->addWidget(s.lblKod, 1, 6, 1, 2);
    g->addWidget(s.kod, 1, 8, 1, 2);
    g->addWidget(s.lblZaloha, 2, 0);
    g->addWidget(s.zaloha, 2, 1);
    for (int i = 0; i < 3; ++i) {
        g->addWidget(s.lblCena[i], 2, 2 + 2 * i);
        g->addWidget(s.cena[i], 2, 3 + 2 * i);
    }
    g->addWidget(s.lblMena, 2, 8);
    g->addWidget(s.lblPoznamky, 3, 0, 1, 3);
    g->addWidget(s.poznamky, 3, 3, 1, 6);
    g->addWidget(s.btnPoznamky, 3, 9);
    g->setColumnStretch(5, 1);
    g->setColumnStretch(9, 1);
}

// Puts three finished slots on a new page, so buildSlot must have run for them. The slot number
// counts from 1: firstSlot 4 places the array elements 3, 4 and 5. The page has no parent until
// the constructor adds it to the tab widget.
QWidget *Tfrm_vypujcka::buildGoodsTab(int firstSlot, QPushButton *next)
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    for (int k = firstSlot; k < firstSlot + 3; ++k)
        v->addWidget(goodsSlots[size_t(k - 1)].grp);
    v->addStretch(1);
    if (next)
        v->addWidget(next, 0, Qt::AlignRight);
    return tab;
}

// Pairs each typed-in customer field with its database column, so that loading, clearing, enabling
// and collecting can share one list.
QList<QPair<QLineEdit *, QString>> Tfrm_vypujcka::typedCustomerFields() const
{
    const QStringList &cols = TypedCustomerColumns();
    // The pairing goes by position alone: these edits must stand in the order of
    // TypedCustomerColumns, and that list needs at least as many entries. A new field has to be
    // added at the same place in both, or values end up under the wrong column.
    const QList<QLineEdit *> edits{editNovyZakJmeno, editNovyZakFirma,  editNovyZakIco,    editNovyZakDic,
                                   editNovyZakCisloOP, editNovyZakOPVydan, editNovyZakRodneC, editNovyZakUlice,
                                   editNovyZakCislo, editNovyZakMesto,  editNovyZakPsc,    editNovyZakTel,
                                   editNovyZakOstatni};
    QList<QPair<QLineEdit *, QString>> out;
    for (int i = 0; i < edits.size(); ++i)
        out << qMakePair(edits[i], cols[i]);
    return out;
}

QList<QLineEdit *> Tfrm_vypujcka::representativeEdits() const
{
    return {editZastupJmeno, editZastupRodneC, editZastupCisloOP, editZastupOPVydan};
}

// ------------------------------------------------------------- language step

QString Tfrm_vypujcka::text(const char *key) const
{
    return Tr(kSection, QLatin1String(key));
}

// Sets the visible texts in the current language. Where a key yields no text, the one given while
// building stays, so a gap in the language file does not blank a label. The constructor calls it
// once everything is built, and it may run again while the dialog is open.
void Tfrm_vypujcka::Jazyk()
{
    auto set = [this](auto *w, const char *key) {
        const QString t = text(key);
        if (t.isEmpty())
            return;
        // Decided at compile time because a group box has setTitle but no setText; with an
        // ordinary if, both branches would have to compile for each type of control.
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(w)>, QGroupBox>)
            w->setTitle(t);
        else
            w->setText(t);
    };
    setWindowTitle(Tr(kSection, QStringLiteral("Caption"), QStringLiteral("Vypůjčka")));
    for (int i = 0; i < 6; ++i) {
        const QString t = Tr(kSection, QStringLiteral("Tab%1").arg(i + 1));
        if (!t.isEmpty())
            PageControlMain->setTabText(i, t);
    }
    const QString t1a = text("Tab1a"), t1b = text("Tab1b");
    if (!t1a.isEmpty())
        PageControlZak->setTabText(0, t1a);
    if (!t1b.isEmpty())
        PageControlZak->setTabText(1, t1b);
    set(grpkontakt, "HlavniUdaje");
    set(grpCeny, "Ceny");
    set(lblCislo, "EvidCis");
    set(lblStav, "StavVyp");
    set(lblOd, "VypujcOd");
    set(lblDo, "VypujcDo");
    set(btnVratit, "btnVratit");
    set(btnShowZakaznik, "btnZobraz");
    for (QPushButton *b : btnNext)
        set(b, "btnNextGoods");
    set(lblZalohaCelk, "Zaloha");
    set(lblSleva, "Sleva");
    set(lblCena, "Cena");
    set(lblJmeno, "Jmeno");
    set(lblFirma, "Firma");
    set(lblIco, "Ico");
    set(lblRodneC, "RodneCis");
    set(lblTypZak, "TypZak");
    set(lblRazeni, "Razeni");
    set(lblAdresa, "Adresa");
    set(lblZastoupen, "Zastoupen");
    set(lblNovyZakDenVydaniOP, "DatumOP");
    set(lblZasDenVydaniOP, "DatumOP");
    set(grpVypujcitel, "Vypujcitel");
    // These labels have no member pointer and are looked up by object name. A name that no longer
    // matches is skipped without a message, and its label then keeps its Czech text.
    const QList<QPair<const char *, const char *>> labels{
        {"lblNovyZakJmeno", "Jmeno"},       {"lblZastupJmeno", "Jmeno"},     {"lblNovyZakFirma", "Firma"},
        {"lblNovyZakIco", "Ico"},           {"lblNovyZakRodneC", "RodneCis"}, {"lblZastupRodneC", "RodneCis"},
        {"lblNovyZakCisloOP", "CisloOP"},   {"lblZastupCisloOP", "CisloOP"}, {"lblNovyZakOPVydan", "VydalOP"},
        {"lblZastupOPVydan", "VydalOP"},    {"lblNovyZakTel", "Tel"},        {"lblNovyZakDic", "Dic"},
        {"lblNovyZakUlice", "Ulice"},       {"lblNovyZakCislo", "Cislo"},    {"lblNovyZakMesto", "Mesto"},
        {"lblNovyZakPsc", "Psc"},           {"lblNovyZakOstatni", "OstatníUdaje"}};
    for (const auto &[name, key] : labels)
        if (auto *l = findChild<QLabel *>(QLatin1String(name)))
            set(l, key);
    for (int i = 0; i < comboRazeni->count() && i < 4; ++i) {
        const QString t = Tr(kSection, QStringLiteral("RezeniPole%1").arg(i + 1));
        if (!t.isEmpty())
            comboRazeni->setItemText(i, t);
    }
    for (int k = 0; k < SlotCount; ++k) {
        Slot &s = goodsSlots[size_t(k)];
        const QString g = Tr(kSection, QStringLiteral("Zbozi%1").arg(k + 1));
        if (!g.isEmpty())
            s.grp->setTitle(g);
        set(s.check, "ZboziNazev");
        set(s.lblNazev, "ZboziNazevLbl");
        set(s.lblKod, "zboziKod");
        set(s.lblZaloha, "ZboziZaloha");
        set(s.lblPoznamky, "ZboziPoznamky");
        set(s.btnShow, "btnShowGood");
        set(s.btnFoto, "btnShowPicture");
    }
    btnSave->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnSave"), btnSave->text()));
    btnCancel->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnStorno"), btnCancel->text()));
    setPriceLabels();
    // The duration text is made from a translated pattern and so must be rebuilt after a change of
    // language. While the label is hidden that can wait, since the paths that show it compute it
    // themselves.
    if (lblDobaPujceni->isVisible())
        dobaPujceni();
}

void Tfrm_vypujcka::setPriceLabels()
{
    // A price name from the settings goes before the translation: "Den" is shown as "Den:", while
    // an empty name falls back to the language file and finally to "Cena 1:". FormActivate runs
    // this again, so names changed in the settings appear at the next opening.
    const QString names[3] = {Settings.CenSazba.Sazba1, Settings.CenSazba.Sazba2, Settings.CenSazba.Sazba3};
    for (int i = 0; i < 3; ++i) {
        const QString fallback = Tr(kSection, QStringLiteral("ZboziCena%1").arg(i + 1), QStringLiteral("Cena %1:").arg(i + 1));
        const QString label = names[i].isEmpty() ? fallback : names[i] + QStringLiteral(":");
        for (Slot &s : goodsSlots)
            s.lblCena[i]->setText(label);
    }
}

// ---------------------------------------------------------------- activation

void Tfrm_vypujcka::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Filling the form again then would throw away what the user has typed.
    if (!event->spontaneous())
        FormActivate();
}

// Loads the customers in the chosen order and ends with row 0 selected. Whoever wants to keep a
// customer has to remember the ID beforehand, as comboRazeniChange does, because the row numbers
// change with the order.
void Tfrm_vypujcka::PoleZakaznikuClearAndSet()
{
    static const QStringList fields{QStringLiteral("FIRMA"), QStringLiteral("ICO"), QStringLiteral("JMENO"),
                                    QStringLiteral("RODNE_CIS")};
    const int item = comboRazeni->currentIndex();
    // A missing or unexpected row in the sort list falls back to FIRMA, so the query gets a column
    // from this fixed list.
    const QString field = item >= 0 && item < fields.size() ? fields[item] : fields[0];
    const QString manual = Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_MANUAL_CUSTOMER"));
    {
        // Reloading the model makes the lists drop or change their current row. Their signals are
        // held back so that NastavZak does not run against a half-loaded model; the call after
        // this block then sets the four lists to one row.
        QSignalBlocker b1(comboJmeno), b2(comboFirma), b3(comboRodneC), b4(comboIco);
        if (DataModule_zakaznik)
            m_customers->load(DataModule_zakaznik->IBSQL1, field, manual);
    }
    NastavZak(0);
}

void Tfrm_vypujcka::comboRazeniChange(int)
{
    // Keeps the chosen customer through the new order.
    const int id = selectedCustomer() > 0 ? m_customers->at(selectedCustomer()).ID : 0;
    PoleZakaznikuClearAndSet();
    // Searched by ID, since the customer may now stand in another row. If the reload no longer
    // contains the ID, row 0 stays selected.
    const int found = id > 0 ? m_customers->find(id) : -1;
    if (found > 0)
        NastavZak(found);
}

// Reloads the goods and empties each slot: unticked, on row 0 and disabled. The check box itself
// is not enabled or disabled here; that depends on whether a new or a stored rental follows.
void Tfrm_vypujcka::PoleZboziClearAndSet()
{
    // The flag covers the reload, during which the lists of the slots change their rows.
    // NastavZbozi would otherwise run once for such a change and recompute the slot against
    // incomplete data.
    m_settingGood = true;
    if (DataModule_zbozi)
        m_goods->load(DataModule_zbozi->IBSQL1, Tr(kSection, QStringLiteral("STR_NO_GOOD"), QStringLiteral("Žádné zboží")));
    m_settingGood = false;
    for (Slot &s : goodsSlots) {
        s.check->setChecked(false);
        setSlotGood(s, 0);
        setSlotEnabled(s, false, false);
    }
    VypoctiZalohu();
}

// Fills the form afresh at each opening. The customers and goods must be loaded before the rental,
// because loadRental looks up their rows by ID, and the enabling by mode comes last, since the
// steps before it switch controls on and off for their own reasons.
void Tfrm_vypujcka::FormActivate()
{
    setPriceLabels();
    PageControlMain->setCurrentIndex(0);
    m_typeNames.clear();
    if (DataModule_zakaznik) {
        Query *types = DataModule_zakaznik->IBCustomersType;
        types->open();
        // The names are later looked up by position: a customer with ID_TYP 2 gets the second row,
        // index 1. The order of this query therefore decides which name is shown.
        for (int r = 0; r < types->recordCount(); ++r)
            m_typeNames << types->asString(r, QStringLiteral("TYP"));
    }
    comboRazeni->setCurrentIndex(0);
    PoleZakaznikuClearAndSet();
    PoleZboziClearAndSet();
    // The same dialog object may be shown again. Left from an earlier rental, these IDs would make
    // collectValues report goods that do not belong to the present one.
    m_loadedCustomer = 0;
    m_loadedRentGood.fill(0);
    m_loadedGood.fill(0);

    if (Mode == QLatin1String("VYPUJC")) {
        activateNew();
        applyPreset();
    } else {
        const bool returned = Mode == QLatin1String("EDIT_VRAC") || Mode == QLatin1String("SHOW_VRAC");
        lblDobaPujceni->setVisible(returned);
        // Both flags start alike; btnVratitClick clears LentAfter alone. Comparing the two is how
        // a save can tell that the goods came back in this session.
        LentBefore = LentAfter = !returned;
        btnVratit->setVisible(!returned);
        comboStav->setCurrentIndex(returned ? 1 : 0);
        if (!loadRental()) {
            // The rental is gone: nothing to change.
            btnSave->setEnabled(false);
            btnVratit->setVisible(false);
            // Leaves before finalEnabling, which would switch the save button on again in an
            // editing mode.
            return;
        }
    }
    finalEnabling();
}

// Shows the state as a row of the list and in colour, red for lent and green for returned. The
// list is permanently disabled, so the colour must reach the disabled palette group, or the text
// would be drawn grey.
void Tfrm_vypujcka::setStateShown(bool lent)
{
    comboStav->setCurrentIndex(lent ? 0 : 1);
    QPalette p = comboStav->palette();
    const QColor c = lent ? QColor(Qt::red) : QColor(0, 128, 0);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Disabled, QPalette::Text, c);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c);
    comboStav->setPalette(p);
}

// Sets the form to the defaults of a new rental. It also shows and enables again what loadRental
// hides or locks, such as the customer lists, the sort list and the number, because the dialog may
// have displayed a stored rental before.
void Tfrm_vypujcka::activateNew()
{
    for (QWidget *w : QList<QWidget *>{lblJmeno, lblFirma, lblRodneC, lblIco, lblRazeni, comboJmeno, comboFirma, comboRodneC,
                                       comboIco, comboRazeni})
        w->setEnabled(true);
    const QDateTime now = Clock::now();
    // Seconds are dropped because the pickers display hours and minutes; a hidden remainder would
    // otherwise enter the period and its length.
    const QTime time(now.time().hour(), now.time().minute());
    {
        // The four values are set as one step. The default period runs from now to the same time
        // on the next day, for example 14:35 today to 14:35 tomorrow.
        QSignalBlocker b1(DateTimePickerOdDatum), b2(DateTimePickerOdCas), b3(DateTimePickerDoDatum), b4(DateTimePickerDoCas);
        DateTimePickerOdDatum->setDate(now.date());
        DateTimePickerOdCas->setTime(time);
        DateTimePickerDoDatum->setDate(now.date().addDays(1));
        DateTimePickerDoCas->setTime(time);
    }
    DateTimePickerZasVydaniOP->setDate(now.date().addDays(-365));
    DateTimePickerNovyZakDenOP->setDate(now.date().addDays(-365));
    setStateShown(true);
    lblDobaPujceni->setVisible(false);
    btnVratit->setVisible(false);
    lblRazeni->setVisible(true);
    comboRazeni->setVisible(true);
    btnShowZakaznik->setVisible(true);
    PageControlZak->setTabVisible(0, true);
    PageControlZak->setTabVisible(1, true);
    lblStatusZak->setVisible(false);
    lblAdresa->setVisible(false);
    {
        // The page handler is held back; what it would do on a switch to page 0, hiding the
        // address label and clearing the typed fields, is done in this method directly.
        QSignalBlocker b(PageControlZak);
        PageControlZak->setCurrentIndex(0);
    }
    // The number 0 tells runChecks that the rental has no number of its own yet, so whatever
    // stands in the field is checked against the database.
    LentBefore = LentAfter = true;
    LoadedNumber = 0;
    // The number returned for the request 0 is offered as the new one. It is a proposal that the
    // user may change; it is checked again when saving.
    editCislo->setText(QString::number(DataModule_vypujcka ? OverEvidCisloDb(DataModule_vypujcka->IBSQL1, 0) : 1));
    // Page 0 with the main data and page 1 with slots 1 to 3 stay visible. The further goods pages
    // appear one after another through the "next" buttons.
    for (int i = 2; i <= 5; ++i)
        PageControlMain->setTabVisible(i, false);
    for (QPushButton *b : btnNext)
        b->setVisible(true);
    editZalohaCelk->setText(QStringLiteral("0"));
    m_price.load(0, 0);
    {
        // The price was just reset, so the discount text is set quietly; otherwise its handler
        // would recalculate and write the total once more.
        QSignalBlocker b(editSleva);
        editSleva->setText(QStringLiteral("0"));
    }
    showTotal(0);
    for (Slot &s : goodsSlots)
        s.check->setEnabled(true);
    editCislo->setEnabled(true);
    for (const auto &f : typedCustomerFields()) {
        f.first->clear();
        f.first->setEnabled(true);
    }
    for (QLineEdit *e : representativeEdits()) {
        e->clear();
        e->setEnabled(true);
    }
}

// Carries goods and a period chosen elsewhere into a new rental. It runs after activateNew, whose
// default period it replaces and whose empty slots it fills from the first one on.
void Tfrm_vypujcka::applyPreset()
{
    const QList<int> goods = PresetGoods;
    const QDateTime from = PresetFrom, to = PresetTo;
    // The presets serve one opening. They are copied and cleared at once, so the next new rental
    // does not start with the same goods and dates.
    PresetGoods.clear();
    PresetFrom = PresetTo = QDateTime();
    if (from.isValid() && to.isValid()) {
        QSignalBlocker b1(DateTimePickerOdDatum), b2(DateTimePickerOdCas), b3(DateTimePickerDoDatum), b4(DateTimePickerDoCas);
        DateTimePickerOdDatum->setDate(from.date());
        DateTimePickerOdCas->setTime(QTime(from.time().hour(), from.time().minute()));
        DateTimePickerDoDatum->setDate(to.date());
        DateTimePickerDoCas->setTime(QTime(to.time().hour(), to.time().minute()));
    }
    int k = 0;
    for (int id : goods) {
        // A good that is not in the list is skipped without using up a slot, so the goods found
        // stand side by side. What goes beyond the number of slots is left out.
        const int position = m_goods->find(id);
        if (position <= 0 || k >= SlotCount)
            continue;
        Slot &s = goodsSlots[size_t(k)];
        // The box must be ticked first, because NastavZbozi resets an unticked slot to row 0.
        // checkZboziClick then opens the slot empty, and the last call puts the good in. The pages
        // up to the slot's own are shown: for k = 4 these are pages 1 and 2.
        s.check->setChecked(true);
        checkZboziClick(k + 1);
        NastavZbozi(position, s.nazev);
        // The tab of the slot and those before it are shown, as "Další" shows them.
        for (int tab = 1; tab <= 1 + k / 3; ++tab)
            PageControlMain->setTabVisible(tab, true);
        ++k;
    }
    // The pickers were filled with their signals blocked, so the check for an end before the start
    // has not run yet. dobaPujceni makes it here, without a message.
    if (from.isValid() && to.isValid())
        dobaPujceni();
}

// Fills the form from the stored rental and its goods; false means that the data module or the row
// is absent and the form holds no usable rental. The order of the steps counts: choosing the
// customer or a good also sets discount, prices and notes, and the rental's stored values have to
// be written over these afterwards.
bool Tfrm_vypujcka::loadRental()
{
    if (!DataModule_vypujcka)
        return false;
    SqlExecutor &sql = DataModule_vypujcka->IBSQL1;
    const db::RowSet rent = sql.select(QStringLiteral("SELECT * FROM RENT WHERE ID=?"), {RecordId});
    if (rent.rowCount() == 0)
        return false;
    auto col = [&rent](const char *name) { return rent.indexOf(QLatin1String(name)); };
    auto str = [&](const char *name) { return rent.toString(0, col(name)); };
    auto num = [&](const char *name) { return int(rent.toInt(0, col(name))); };
    auto when = [&](const char *name) { return rent.toDateTime(0, col(name)); };

    // 1. The customer.
    const int idZak = num("ID_ZAK");
    // Kept for saving: collectValues takes the customer of a stored rental from here and not from
    // the lists. A value below 1 means that the customer was typed in by hand.
    m_loadedCustomer = idZak;
    {
        // With signals on, switching pages would clear the typed fields or reset the chosen
        // customer. The page that does not apply is hidden, so the kind of customer cannot be
        // changed later.
        QSignalBlocker b(PageControlZak);
        if (idZak < 1) {
            PageControlZak->setCurrentIndex(1);
            PageControlZak->setTabVisible(0, false);
            PageControlZak->setTabVisible(1, true);
            for (const auto &f : typedCustomerFields())
                f.first->setText(rent.toString(0, rent.indexOf(f.second)));
            const QDateTime op = when("ZAK_DENVYDANIOP");
            DateTimePickerNovyZakDenOP->setDate(op.isValid() ? op.date() : Clock::today().addDays(-365));
            lblAdresa->setVisible(true);
        } else {
            PageControlZak->setCurrentIndex(0);
            PageControlZak->setTabVisible(1, false);
            PageControlZak->setTabVisible(0, true);
            for (const auto &f : typedCustomerFields())
                f.first->clear();
            // The search covers the customers loaded for this opening. When it fails, a row marked
            // as deleted is added to the model, so the lists have something to stand on and
            // btnShowZakaznikClick knows that there is nothing to open.
            int found = m_customers->find(idZak);
            if (found < 0) {
                // A customer deleted since: the rental's own copy of the customer, marked.
                TZakaznik gone;
                gone.ID = idZak;
                // The rental's copy may lack a person's name, as with a company; then the
                // company's name stands in for it.
                const QString who = !str("ZAK_JMENO").isEmpty() ? str("ZAK_JMENO") : str("ZAK_FIRMA");
                gone.JMENO = formatText(Tr(kSection, QStringLiteral("STR_DELETED_CUSTOMER"), QStringLiteral("%s (smazaný zákazník)")),
                                        {who});
                gone.FIRMA = str("ZAK_FIRMA");
                gone.ICO = str("ZAK_ICO");
                gone.RODNE_CIS = str("ZAK_RODNEC");
                gone.deleted = true;
                found = m_customers->append(gone);
            }
            NastavZak(found);
            for (QWidget *w : QList<QWidget *>{lblJmeno, lblFirma, lblRodneC, lblIco, lblRazeni, comboJmeno, comboFirma,
                                               comboRodneC, comboIco, comboRazeni})
                w->setEnabled(false);
            lblAdresa->setVisible(false);
        }
    }

    // 2. The period and the representative's date.
    {
        // The stored period is shown as it is. Running the handler between the single settings
        // could compare a new start with an old end and change the date.
        QSignalBlocker b1(DateTimePickerOdDatum), b2(DateTimePickerOdCas), b3(DateTimePickerDoDatum), b4(DateTimePickerDoCas);
        const QDateTime od = when("PUJC_OD"), to = when("PUJC_DO");
        DateTimePickerOdDatum->setDate(od.date());
        DateTimePickerOdCas->setTime(od.time());
        DateTimePickerDoDatum->setDate(to.date());
        DateTimePickerDoCas->setTime(to.time());
    }
    const QDateTime zasOp = when("ZAS_DENVYDANIOP");
    DateTimePickerZasVydaniOP->setDate(zasOp.isValid() ? zasOp.date() : Clock::today().addDays(-365));

    // 3. The state.
    const bool lent = num("STAV_PUJC") == 1;
    setStateShown(lent);
    // The length is computed just for returned rentals, as FormActivate hides its label for the
    // others until btnVratitClick shows it.
    if (!lent)
        dobaPujceni();

    // 4. Representative, money, number.
    editZastupJmeno->setText(str("ZAS_JMENO"));
    editZastupRodneC->setText(str("ZAS_RODNEC"));
    editZastupCisloOP->setText(str("ZAS_CISLOOP"));
    editZastupOPVydan->setText(str("ZAS_VYSTAVOP"));
    editZalohaCelk->setText(QString::number(num("ZALOHA_CELK")));
    const double total = rent.toDouble(0, col("CENA_CELK"));
    const int sleva = num("SLEVA");
    // Comes after NastavZak, which has put the customer's present discount into the field and
    // repriced the rental. Loading total and discount together restores what was agreed, and the
    // blocked signal below keeps the discount from being applied to the total again.
    m_price.load(total, sleva);
    {
        QSignalBlocker b(editSleva);
        editSleva->setText(QString::number(sleva));
    }
    showTotal(total);
    editCislo->setText(QString::number(num("EVID_CISLO")));
    // Remembered so that saving with an unchanged number does not report the rental's own number
    // as taken.
    LoadedNumber = num("EVID_CISLO");

    // 5. No adding of goods or re-sorting of customers.
    lblRazeni->setVisible(false);
    comboRazeni->setVisible(false);
    btnShowZakaznik->setVisible(false);
    for (int i = 2; i <= 5; ++i)
        PageControlMain->setTabVisible(i, false);
    for (QPushButton *b : btnNext)
        b->setVisible(false);

    // 6. Every slot off.
    for (Slot &s : goodsSlots) {
        s.check->setChecked(false);
        setSlotEnabled(s, false, false);
        s.check->setEnabled(false);
    }

    // 7. The used slots.
    QVariantList rentGoodIds;
    QStringList marks;
    for (int k = 0; k < SlotCount; ++k) {
        // Despite their names, the columns ID_ZBOZI1 and so on hold IDs of rows in RENT_GOOD, not
        // of goods. The good's own ID comes from the ID_ZBOZI column of that row, so the two
        // arrays m_loadedRentGood and m_loadedGood must not be mixed up. An empty slot is stored
        // as 0.
        const int id = int(rent.toInt(0, rent.indexOf(QStringLiteral("ID_ZBOZI%1").arg(k + 1))));
        m_loadedRentGood[size_t(k)] = id > 0 ? id : 0;
        if (id > 0) {
            rentGoodIds << id;
            // One placeholder for each ID, so the values are bound and not written into the
            // statement: three used slots give "IN (?,?,?)".
            marks << QStringLiteral("?");
        }
    }
    db::RowSet rg;
    // Skipped when no slot is used, since an empty IN list is not valid SQL. The result then has
    // no rows.
    if (!rentGoodIds.isEmpty())
        rg = sql.select(QStringLiteral("SELECT ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA FROM RENT_GOOD WHERE ID IN (%1)")
                            .arg(marks.join(u',')),
                        rentGoodIds);
    for (int k = 0; k < SlotCount; ++k) {
        const int id = m_loadedRentGood[size_t(k)];
        if (id <= 0)
            continue;
        Slot &s = goodsSlots[size_t(k)];
        int row = -1;
        // The query promises no order, so each slot looks for its row by ID instead of counting
        // along.
        for (int r = 0; r < rg.rowCount(); ++r)
            if (rg.toInt(r, 0) == id)
                row = r;
        const int goodId = row >= 0 ? int(rg.toInt(row, 1)) : 0;
        m_loadedGood[size_t(k)] = goodId;
        s.check->setChecked(true);
        int position = m_goods->find(goodId);
        // The added row keeps the good's ID and carries the deleted mark. Its code and photo are
        // dashes, which btnFotoZboziClick treats as no photo.
        if (position < 0) {
            // A good deleted since: shown by its number, marked as deleted.
            TZbozi gone;
            gone.ID = goodId;
            gone.NAZEV = formatText(Tr(kSection, QStringLiteral("STR_DELETED_GOOD"), QStringLiteral("smazané zboží č. %d")),
                                    {QString::number(goodId)});
            gone.KOD1 = QStringLiteral("-");
            gone.FOTO = QStringLiteral("-");
            gone.deleted = true;
            position = m_goods->append(gone);
        }
        // This puts in the good's present prices and deposit and clears the note. The values
        // stored with the rental follow below and replace them, so the two steps cannot change
        // places.
        setSlotGood(s, position);
        // Prices and note may be edited, but the good itself is fixed: its lists stay off and the
        // box cannot be unticked.
        setSlotEnabled(s, true, false);
        s.check->setEnabled(false);
        if (row >= 0) {
            // The column numbers follow the SELECT above: 0 is the row's ID, 1 the good's, 2 to 4
            // are the prices, 5 the deposit and 6 the note. A change to that list must be carried
            // over here.
            s.zaloha->setText(QString::number(rg.toInt(row, 5)));
            for (int i = 0; i < 3; ++i)
                s.cena[i]->setText(QString::number(rg.toInt(row, 2 + i)));
            s.poznamky->setText(rg.toString(row, 6));
        }
        // Slots 1 to 3 are on a page that is visible anyway. From k = 3, which is slot 4, the page
        // that holds the slot has to be shown.
        if (k >= 3)
            PageControlMain->setTabVisible(TabOfSlot(k + 1), true);
    }
    return true;
}

// Has the last word on which fields can be edited: the two SHOW modes switch them off, the other
// modes on. It does not open the slots or the customer lists, whose state comes from activateNew
// or loadRental; in the SHOW modes it just closes them further.
void Tfrm_vypujcka::finalEnabling()
{
    const bool show = Mode == QLatin1String("SHOW_VYPUJC") || Mode == QLatin1String("SHOW_VRAC");
    const QList<QWidget *> representative{lblZastoupen,      editZastupJmeno, editZastupRodneC, editZastupCisloOP,
                                          editZastupOPVydan, DateTimePickerZasVydaniOP, lblZasDenVydaniOP};
    const QList<QWidget *> mainGroup{editCislo, lblStav, lblOd, lblDo, DateTimePickerOdDatum, DateTimePickerOdCas,
                                     DateTimePickerDoDatum, DateTimePickerDoCas, lblMena20, lblMena21, lblProcento,
                                     editSleva, lblCena, editCenaCelk, lblZalohaCelk, lblSleva, lblCislo};
    QList<QWidget *> typedGroup{lblAdresa, DateTimePickerNovyZakDenOP, lblNovyZakDenVydaniOP};
    for (const auto &f : typedCustomerFields())
        typedGroup << f.first;
    // The labels of the typed-in customer's and the representative's fields go with them.
    for (QLabel *l : findChildren<QLabel *>())
        if (l->objectName().startsWith(QLatin1String("lblNovyZak")) || l->objectName().startsWith(QLatin1String("lblZastup")))
            typedGroup << l;
    for (QWidget *w : representative + mainGroup + typedGroup)
        w->setEnabled(!show);
    lblTypZak->setEnabled(!show);
    // The total deposit is the sum of the slots' deposits.
    editZalohaCelk->setEnabled(false);
    btnSave->setEnabled(!show);
    btnVratit->setEnabled(!show);
    if (show) {
        for (QWidget *w : QList<QWidget *>{lblJmeno, lblFirma, lblRodneC, lblIco, lblRazeni, comboJmeno, comboFirma, comboRodneC,
                                           comboIco, comboRazeni})
            w->setEnabled(false);
        for (Slot &s : goodsSlots) {
            // The buttons for the note, the good and the photo are left out on purpose of viewing:
            // they change nothing here, and UpravaPoznamky disables its text in these modes.
            for (QWidget *w : QList<QWidget *>{s.zaloha, s.cena[0], s.cena[1], s.cena[2], s.lblMena, s.lblPoznamky})
                w->setEnabled(false);
        }
        btnVratit->setVisible(false);
    }
}

// ------------------------------------------------------------------ customers

int Tfrm_vypujcka::selectedCustomer() const
{
    // NastavZak keeps the four lists on the same row, so one of them can speak for the others. Row
    // 0 means no stored customer, and -1 an empty list.
    return comboJmeno->currentIndex();
}

// Makes the customer in row p the chosen one: moves the four lists and updates type, discount and
// status line. It serves the user's choice in a list as well as calls from code, and a row outside
// the model counts as row 0. The model must hold at least that row.
void Tfrm_vypujcka::NastavZak(int p)
{
    if (p < 0 || p >= m_customers->count())
        p = 0;
    m_settingCustomer = true;
    for (QComboBox *c : {comboJmeno, comboFirma, comboRodneC, comboIco})
        c->setCurrentIndex(p);
    m_settingCustomer = false;
    const TZakaznik &e = m_customers->at(p);
    // Without a type there is no customer discount. This branch also covers the way back to row 0,
    // so the discount of the customer chosen before does not linger.
    if (e.ID_TYP < 1) {
        editSleva->setText(QStringLiteral("0"));
        editTypZak->setText(QStringLiteral("-"));
        lblStatusZak->setVisible(false);
    } else {
        // Types count from 1 and the list from 0, so ID_TYP 3 reads index 2. With just two names
        // loaded, a dash is shown instead of reading past the end.
        editTypZak->setText(e.ID_TYP - 1 < m_typeNames.size() ? m_typeNames[e.ID_TYP - 1] : QStringLiteral("-"));
        // Setting a different text runs editSlevaChange, which hands the discount to the price and
        // shows the new total.
        editSleva->setText(QString::number(e.SLEVA));
        lblStatusZak->setVisible(true);
    }
    // Values from -4 to -1 say that the customer has not rented yet, 0 that nothing is out now,
    // and 1 or more that something is. For anything below -4 the line is emptied.
    if (e.AKT_PUJC >= -4 && e.AKT_PUJC <= -1)
        lblStatusZak->setText(text("STR_CUSTOMERS_NORENTYET"));
    else if (e.AKT_PUJC == 0)
        lblStatusZak->setText(text("STR_CUSTOMERS_NORENTNOW"));
    else if (e.AKT_PUJC >= 1)
        lblStatusZak->setText(text("STR_CUSTOMERS_RENTNOW"));
    else
        lblStatusZak->clear();
}

// Keeps the two sources of a customer apart. Going to the typed-in page drops the stored choice,
// and with it the discount; going back clears the typed fields. Code that fills the form blocks
// this signal.
void Tfrm_vypujcka::PageControlZakChange(int index)
{
    if (index == 1) {
        lblAdresa->setVisible(true);
        NastavZak(0);
    } else {
        lblAdresa->setVisible(false);
        for (const auto &f : typedCustomerFields())
            f.first->clear();
    }
}

void Tfrm_vypujcka::btnShowZakaznikClick()
{
    const int p = selectedCustomer();
    // Row 0 and customers marked as deleted have no record that an editor could open.
    if (p < 0 || m_customers->at(p).ID <= 0 || m_customers->at(p).deleted) {
        ShowInfo(text("STR_NOCUSTOMERS"));
        return;
    }
    // The editor is called through a replaceable function; if none is set, the click has no
    // effect.
    if (Open().customerEditor)
        Open().customerEditor(QStringLiteral("SHOW_ZVYPUJCEK"), m_customers->at(p).ID);
}

// ---------------------------------------------------------------------- goods

int Tfrm_vypujcka::slotOf(const QComboBox *list) const
{
    // The result counts from 1, which leaves 0 free to say that the list belongs to no slot.
    for (int k = 0; k < SlotCount; ++k)
        if (goodsSlots[size_t(k)].nazev == list || goodsSlots[size_t(k)].kod == list)
            return k + 1;
    return 0;
}

// The two switches are separate because a stored rental needs its prices open while the choice of
// the good stays closed. The slot's check box is left to the caller.
void Tfrm_vypujcka::setSlotEnabled(Slot &s, bool on, bool goodsLists)
{
    for (QWidget *w : QList<QWidget *>{s.lblZaloha, s.lblCena[0], s.lblCena[1], s.lblCena[2], s.lblMena, s.lblPoznamky,
                                       s.zaloha, s.cena[0], s.cena[1], s.cena[2], s.poznamky, s.btnPoznamky, s.btnShow,
                                       s.btnFoto})
        w->setEnabled(on);
    for (QWidget *w : QList<QWidget *>{s.nazev, s.kod, s.lblNazev, s.lblKod})
        w->setEnabled(goodsLists);
}

// Puts row p into the slot with that good's prices and deposit and an empty note. The total
// deposit is not touched: PoleZboziClearAndSet and NastavZbozi sum up afterwards, while loadRental
// takes the stored total. The row must exist in the model.
void Tfrm_vypujcka::setSlotGood(Slot &s, int p)
{
    m_settingGood = true;
    s.nazev->setCurrentIndex(p);
    s.kod->setCurrentIndex(p);
    m_settingGood = false;
    const TZbozi &e = m_goods->at(p);
    s.cena[0]->setText(QString::number(e.CENA1));
    s.cena[1]->setText(QString::number(e.CENA2));
    s.cena[2]->setText(QString::number(e.CENA3));
    s.zaloha->setText(QString::number(e.ZALOHA));
    s.poznamky->clear();
}

// Applies a choice of good to the slot that owns the list. The slot's check box decides the
// outcome: ticked, the slot is opened and filled; unticked, it is closed and put back to row 0,
// whatever row was asked for. Either way the total deposit is renewed at the end.
void Tfrm_vypujcka::NastavZbozi(int p, QComboBox *list)
{
    const int k = slotOf(list);
    if (k == 0)
        return;
    Slot &s = goodsSlots[size_t(k - 1)];
    if (p < 0 || p >= m_goods->count())
        p = 0;
    // A good may stand in one slot at a time. Since the slots share the model, comparing row
    // numbers is enough, and row 0 is exempt because several slots may be open without a good.
    if (p > 0 && s.check->isChecked()) {
        for (int other = 0; other < SlotCount; ++other) {
            if (other != k - 1 && goodsSlots[size_t(other)].nazev->currentIndex() == p) {
                ShowInfo(text("STR_GOODONLY1"));
                // The slot that would repeat the good is unticked and emptied. The call below
                // comes back into NastavZbozi with row 0, which skips this check, so it goes one
                // level deep and no further.
                s.check->setChecked(false);
                checkZboziClick(k);
                VypoctiZalohu();
                return;
            }
        }
    }
    if (s.check->isChecked()) {
        setSlotEnabled(s, true, true);
        setSlotGood(s, p);
    } else {
        setSlotEnabled(s, false, false);
        setSlotGood(s, 0);
    }
    VypoctiZalohu();
}

void Tfrm_vypujcka::checkZboziClick(int slot)
{
    // Row 0 suits both directions: after ticking, the slot is open and waits for a choice; after
    // unticking, it is empty and closed.
    NastavZbozi(0, goodsSlots[size_t(slot - 1)].nazev);
}

// Adds up the deposits of all slots. Unticked slots are included, but they carry the values of row
// 0 and not of a good. An empty field is set to 0 first: 500, 300 and an empty field give 800.
void Tfrm_vypujcka::VypoctiZalohu()
{
    qint64 sum = 0;
    for (Slot &s : goodsSlots) {
        if (s.zaloha->text().isEmpty())
            s.zaloha->setText(QStringLiteral("0"));
        sum += s.zaloha->text().toLongLong();
    }
    editZalohaCelk->setText(QString::number(sum));
}

void Tfrm_vypujcka::btnNextClick(int which)
{
    // Pages 0 and 1 are visible from the start, so button 1 opens page 2 with slots 4 to 6. The
    // page has to be shown before it can become the current one.
    PageControlMain->setTabVisible(which + 1, true);
    PageControlMain->setCurrentIndex(which + 1);
}

void Tfrm_vypujcka::UpravaPoznamky(int slot)
{
    Slot &s = goodsSlots[size_t(slot - 1)];
    Tfrm_editText editor(this);
    editor.editText->setPlainText(s.poznamky->text());
    // In the SHOW modes the note can be read but not changed. The test after closing looks at the
    // same switch, so even an accepted dialog then leaves the slot's note alone.
    editor.editText->setEnabled(Mode != QLatin1String("SHOW_VRAC") && Mode != QLatin1String("SHOW_VYPUJC"));
    if (ShowModal(&editor) == QDialog::Accepted && editor.editText->isEnabled())
        s.poznamky->setText(editor.editText->toPlainText());
}

void Tfrm_vypujcka::btnShowZboziClick(int slot)
{
    const int p = goodsSlots[size_t(slot - 1)].nazev->currentIndex();
    // An open slot without a good stands on row 0, and a deleted good has no record left; both get
    // the message instead of the editor.
    if (p <= 0 || m_goods->at(p).ID <= 0 || m_goods->at(p).deleted) {
        ShowInfo(text("STR_NOGOODS"));
        return;
    }
    if (Open().goodEditor)
        Open().goodEditor(QStringLiteral("SHOW_ZVYPUJCEK"), m_goods->at(p).ID);
}

void Tfrm_vypujcka::btnFotoZboziClick(int slot)
{
    const int p = goodsSlots[size_t(slot - 1)].nazev->currentIndex();
    const QString path = p >= 0 ? m_goods->at(p).FOTO : QString();
    // The path comes from the goods record, and the picture may have been moved or removed since,
    // so the file is looked for before the preview opens.
    if (path.isEmpty() || path == QLatin1String("-") || !QFileInfo(path).isFile()) {
        ShowInfo(text("STR_NOFOTO"));
        return;
    }
    PhotoPreview preview(path, this);
    ShowModal(&preview);
}

// ---------------------------------------------------------- prices and period

void Tfrm_vypujcka::showTotal(double total)
{
    // Marks the text as written by code, so that editCenaCelkChange would not take it for the
    // user's. The method changes the display alone; the held price is up to the caller.
    m_settingPrice = true;
    editCenaCelk->setText(money(total));
    m_settingPrice = false;
}

// Runs for typed discounts as well as for those set by NastavZak, hands the value to the price and
// shows the resulting total.
void Tfrm_vypujcka::editSlevaChange(const QString &value)
{
    int d = ClampDiscount(value);
    bool ok = false;
    // Three digits allow values up to 999, so 150 is replaced in the field by 100 and counted as
    // 100. The signal is blocked, or the correction would run this method a second time. Empty
    // text does not convert and keeps the value from ClampDiscount.
    if (value.toLongLong(&ok) > 100 && ok) {
        QSignalBlocker b(editSleva);
        editSleva->setText(QStringLiteral("100"));
        d = 100;
    }
    m_price.setDiscount(d);
    showTotal(m_price.total());
}

void Tfrm_vypujcka::editCenaCelkChange(const QString &value)
{
    if (m_settingPrice)
        return;
    bool ok = false;
    // While the user is typing, the text may not be a readable amount. The last good total is then
    // kept, and the field is not rewritten under the cursor.
    const double v = MoneyValue(value, &ok);
    if (ok)
        m_price.setTotal(v);
}

// Checks the period after a change to one of the four pickers. Whichever of them caused the
// conflict, the end date gives way and the end time stays: start 10 May 09:00 with end 9 May 08:00
// becomes 11 May 08:00, which is 23 hours.
void Tfrm_vypujcka::DateTimePickerDoDatumChange()
{
    if (PeriodBackwards(DateTimePickerOdDatum->date(), DateTimePickerOdCas->time(), DateTimePickerDoDatum->date(),
                        DateTimePickerDoCas->time())) {
        ShowInfo(text("STR_WRONG_DATE"));
        QSignalBlocker b(DateTimePickerDoDatum);
        DateTimePickerDoDatum->setDate(DateTimePickerOdDatum->date().addDays(1));
    }
    dobaPujceni();
}

// Writes the length of the period. It repeats the correction without a message, because
// applyPreset, loadRental and btnVratitClick call it directly and not through the pickers'
// handler.
void Tfrm_vypujcka::dobaPujceni()
{
    if (PeriodBackwards(DateTimePickerOdDatum->date(), DateTimePickerOdCas->time(), DateTimePickerDoDatum->date(),
                        DateTimePickerDoCas->time())) {
        QSignalBlocker b(DateTimePickerDoDatum);
        DateTimePickerDoDatum->setDate(DateTimePickerOdDatum->date().addDays(1));
    }
    const QDateTime start = JoinDateTime(DateTimePickerOdDatum->date(), DateTimePickerOdCas->time());
    const QDateTime end = JoinDateTime(DateTimePickerDoDatum->date(), DateTimePickerDoCas->time());
    lblDobaPujceni->setText(DurationText(text("STR_DOBA_VYPUJC"), DurationBetween(start, end)));
}

// Marks the rental as returned in the form alone; the database changes when the user saves, and
// Storno leaves it as it was. LentBefore keeps its value, so the save still sees the change from
// lent to returned.
void Tfrm_vypujcka::btnVratitClick()
{
    if (!AskYesNo(text("STR_VRACENI_TEXT"), text("STR_VRACENI_CAPT")))
        return;
    setStateShown(false);
    btnVratit->setVisible(false);
    lblDobaPujceni->setVisible(true);
    LentAfter = false;
    dobaPujceni();
}

// ----------------------------------------------------------------------- save

bool Tfrm_vypujcka::completeValues()
{
    // Fills the gaps before saving, so that the checks and collectValues meet a number in each
    // money field.
    if (editZalohaCelk->text().isEmpty())
        editZalohaCelk->setText(QStringLiteral("0"));
    bool ok = false;
    double total = MoneyValue(editCenaCelk->text(), &ok);
    if (!ok)
        total = m_price.total();
    // A rounding step of 0 or less in the settings is replaced by 1.
    total = RoundToStep(total, Settings.RoundOn > 0 ? Settings.RoundOn : 1);
    const QString sleva = editSleva->text();
    // The discount is settled before the total is set. The other way round, setting the discount
    // could recalculate the total that was just rounded. The text is changed quietly for the same
    // reason.
    if (sleva.isEmpty() || sleva.toLongLong() > 100 || sleva.toLongLong() < 0) {
        QSignalBlocker b(editSleva);
        editSleva->setText(QString::number(ClampDiscount(sleva)));
        m_price.setDiscount(ClampDiscount(sleva));
    }
    // The rounded total stays the price after the discount.
    m_price.setTotal(total);
    showTotal(total);
    for (Slot &s : goodsSlots) {
        if (s.zaloha->text().isEmpty())
            s.zaloha->setText(QStringLiteral("0"));
        for (QLineEdit *e : s.cena)
            if (e->text().isEmpty())
                e->setText(QStringLiteral("0"));
    }
    return true;
}

bool Tfrm_vypujcka::runChecks()
{
    // The checks do not stop at the first failure: a missing customer and a used number are both
    // reported in one attempt.
    bool passed = true;
    if (PageControlZak->currentIndex() == 0 && selectedCustomer() <= 0) {
        ShowInfo(text("STR_NOCUSTOMERS"));
        passed = false;
    }
    if (PageControlZak->currentIndex() == 1 && editNovyZakJmeno->text().isEmpty() && editNovyZakFirma->text().isEmpty()) {
        ShowInfo(text("STR_NOCUSTOMERS2"));
        editNovyZakJmeno->setFocus();
        passed = false;
    }
    if (editCislo->text().isEmpty())
        editCislo->setText(QStringLiteral("1"));
    const int n = editCislo->text().toInt();
    // A stored rental may keep its number. A new one has LoadedNumber 0 and goes through the
    // check, as does a stored one whose number was edited.
    if (!(LoadedNumber != 0 && n == LoadedNumber)) {
        // The same number coming back means that it can be used. Another one is put into the field
        // as a proposal, and the save stops so the user sees it: if 17 comes back as 21, the field
        // shows 21 and the next save checks that.
        const int s = DataModule_vypujcka ? OverEvidCisloDb(DataModule_vypujcka->IBSQL1, n) : n;
        if (s != n) {
            ShowInfo(formatText(text("STR_NUMBER_ISUSED"), {editCislo->text()}));
            editCislo->setText(QString::number(s));
            PageControlMain->setCurrentIndex(0);
            editCislo->setFocus();
            passed = false;
        }
    }
    return passed;
}

// Gathers the form into one object without changing anything. It relies on completeValues and
// runChecks having run, since it converts the texts without reporting text that is no number.
RentalValues Tfrm_vypujcka::collectValues() const
{
    RentalValues v;
    v.evidCislo = editCislo->text().toInt();
    v.start = JoinDateTime(DateTimePickerOdDatum->date(), DateTimePickerOdCas->time());
    v.end = JoinDateTime(DateTimePickerDoDatum->date(), DateTimePickerDoCas->time());
    bool ok = false;
    v.total = MoneyValue(editCenaCelk->text(), &ok);
    v.zalohaCelk = editZalohaCelk->text().toInt();
    v.sleva = editSleva->text().toInt();
    // For a new rental the current page tells whether the customer was typed in; for a stored one
    // the loaded customer ID does, since that choice is fixed.
    const bool typed = Mode == QLatin1String("VYPUJC") ? PageControlZak->currentIndex() == 1 : m_loadedCustomer < 1;
    if (Mode == QLatin1String("VYPUJC"))
        v.customerId = typed ? 0 : m_customers->at(std::max(0, selectedCustomer())).ID;
    else
        v.customerId = m_loadedCustomer;
    if (typed) {
        for (const auto &f : typedCustomerFields())
            v.typed.insert(f.second, f.first->text());
        v.typedIdCardDate = DateTimePickerNovyZakDenOP->date();
    }
    v.zasJmeno = editZastupJmeno->text();
    v.zasCisloOP = editZastupCisloOP->text();
    v.zasVystavOP = editZastupOPVydan->text();
    v.zasRodneC = editZastupRodneC->text();
    v.zasIdCardDate = DateTimePickerZasVydaniOP->date();
    v.user = Settings.User.Id;
    for (int k = 0; k < SlotCount; ++k) {
        const Slot &s = goodsSlots[size_t(k)];
        RentalSlot rs;
        // The slot's own number goes along, so gaps survive: with slots 1 and 3 in use, the list
        // has two entries numbered 1 and 3.
        rs.slot = k + 1;
        // A new rental takes the ticked slots that have a good. A stored one goes by the IDs
        // remembered in loadRental, with rentGoodId naming the row to update, and does not look at
        // the check boxes or lists.
        if (Mode == QLatin1String("VYPUJC")) {
            const int p = s.nazev->currentIndex();
            if (!s.check->isChecked() || p <= 0)
                continue;
            rs.goodId = m_goods->at(p).ID;
        } else {
            if (m_loadedRentGood[size_t(k)] <= 0)
                continue;
            rs.rentGoodId = m_loadedRentGood[size_t(k)];
            rs.goodId = m_loadedGood[size_t(k)];
        }
        rs.cena1 = s.cena[0]->text().toInt();
        rs.cena2 = s.cena[1]->text().toInt();
        rs.cena3 = s.cena[2]->text().toInt();
        rs.zaloha = s.zaloha->text().toInt();
        rs.poznamka = s.poznamky->text();
        v.goods << rs;
    }
    return v;
}

// Offers to delete a reservation that stands in the way of a slot's good. The save is not repeated
// after a deletion; the user starts it again with the dialog still open.
void Tfrm_vypujcka::askCollision(const SaveEvent &e)
{
    const Slot &s = goodsSlots[size_t(e.slot - 1)];
    const QString question =
        formatText(text("STR_DEL_REZERV_TEXT"), {QString::number(e.slot), s.nazev->itemText(s.nazev->currentIndex()), e.owner});
    if (AskYesNo(question, text("STR_DEL_REZERV_CAPT")) && DataModule_zbozi) {
        if (!DeleteReservation(*DataModule_zbozi, e.reserveId, e.goodId))
            ShowError(text("STR_ERROR"));
    }
}

// Turns the outcome of a save into messages. The dialog closes after a successful save alone; in
// the other cases it stays open with the user's input, so the cause can be removed and the save
// tried again.
void Tfrm_vypujcka::handleResult(const SaveResult &result, bool isNew)
{
    switch (result.status) {
    case SaveResult::Saved:
        // With EventRefresh off, the host is asked directly to reload its views, and that before
        // the dialog closes.
        if (!Settings.Db.EventRefresh && Host())
            Host()->RefreshAll();
        accept();
        return;
    case SaveResult::Refused: {
        // Each obstacle is handled in turn, rented goods by a message and the others by a
        // question. Afterwards the page of the last rented slot is opened: with slots 2 and 8
        // rented, that is the page of slot 8.
        int lastRented = 0;
        for (const SaveEvent &e : result.events) {
            if (e.kind == SaveEvent::Rented) {
                ShowInfo(formatText(text("STR_GOOD_ISRENTED"), {QString::number(e.slot)}));
                lastRented = e.slot;
            } else {
                askCollision(e);
            }
        }
        if (lastRented > 0)
            PageControlMain->setCurrentIndex(TabOfSlot(lastRented));
        return;
    }
    case SaveResult::NoGoods:
        ShowInfo(text("STR_NOGOODS"));
        return;
    case SaveResult::Changed:
        ShowError(text("STR_CHANGED_MEANWHILE"));
        return;
    case SaveResult::FailedGood:
        ShowError(formatText(text("STR_ERROR_GOOD"), {QString::number(result.failedOrdinal)}) + QStringLiteral("\n\n")
                  + result.error);
        return;
    case SaveResult::Failed:
        ShowError(text("STR_ERROR") + QStringLiteral("\n\n") + result.error);
        return;
    case SaveResult::DuplicateId:
        // RunWrite has told the user.
        return;
    }
    Q_UNUSED(isNew);
}

void Tfrm_vypujcka::btnSaveClick()
{
    // The modules are dereferenced below for the save, so all three must exist.
    if (!DataModule_vypujcka || !DataModule_zbozi || !DataModule_zakaznik)
        return;
    const bool isNew = Mode == QLatin1String("VYPUJC");
    // Just the new mode and the two EDIT modes may write. This holds even if the click arrives
    // while the button should be off.
    if (!isNew && Mode != QLatin1String("EDIT_VYPUJC") && Mode != QLatin1String("EDIT_VRAC"))
        return;
    // Completing comes before checking and collecting, as both read the texts it may have changed,
    // among them the rounded total. A failed check ends here with nothing written to the rental.
    completeValues();
    if (!runChecks())
        return;
    const RentalValues v = collectValues();
    const RentalModules modules{*DataModule_vypujcka, *DataModule_zbozi, *DataModule_zakaznik};
    // The values are the user's: whatever happens below, the window keeps them
    // until the save has gone through.
    const SaveResult result = isNew ? SaveNewRental(modules, v) : SaveExistingRental(modules, RecordId, v, LentBefore, LentAfter);
    handleResult(result, isNew);
}
