/*
 * Lets the user edit the shop's own details, its logo, VAT settings, legal and contract texts and
 * the mail templates. The constructor only builds the three tabs and connects them; each real
 * opening runs FormActivate, which loads the fields from Settings and from the KOLVEX row with ID
 * 1, and btnSaveClick writes both back. The VAT-payer box, the default contract text and the
 * contract-text buttons act at once, without waiting for the save. TextSmlouv runs parallel to
 * both combo boxes, so a combo index is also an index into it. Logos are read in the background,
 * and m_logoPath tells which answer is still wanted.
 */
#include "contracts/frm_my.h"
#include "base/imageload.h"

#include "base/bankaccount.h"
#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "contracts/frm_textsmlouvy.h"
#include "customers/customerlogic.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "lists/columnviews.h"
#include "mail/documentmail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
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
#include <QVBoxLayout>

// Points to the first window that was constructed while it was null. The destructor of that window
// clears it again; a second window leaves it alone.
Tfrm_my *frm_my = nullptr;

namespace {

// Sections for Tr: kSection holds this window's own texts, kCommon the texts it shares, such as
// the button captions.
const QString kSection = QStringLiteral("frmOurCompany");
const QString kCommon = QStringLiteral("CommonStrings");

// Used twice, as the typing limit of the memo and as the cut when saving, so both stay equal.
constexpr int kLegalTextMax = 512;
// The preview label has this size, and showLogo cuts and scales the pictures to it. The caption of
// lblPix names the same numbers and has to change with it.
constexpr QSize kLogoPreview(130, 90);

} // namespace

Tfrm_my::Tfrm_my(QWidget *parent) : QDialog(parent)
{
    // The small factories below give each widget its object name and this dialog as its first
    // parent. No data is loaded here; that waits for showEvent. The translation comes last because
    // Jazyk touches nearly all the widgets made before it.
    setObjectName(QStringLiteral("frm_my"));
    setWindowTitle(QStringLiteral("Editace organizace/ pronajimatele"));
    if (!frm_my)
        frm_my = this;

    auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // QLineEdit cuts text set by the program to this length as well, so a longer database
        // value is shown, and later saved, shortened.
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
    auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default otherwise, and Enter would press the one with
        // the focus. Switched off, Enter stays with btnSave, the one default button.
        b->setAutoDefault(false);
        return b;
    };

    // ---- tab 1: the shop
    grpMain = group("grpMain", QStringLiteral("Základní údaje:"));
    editFirma = edit("editFirma", 64);
    editJmeno = edit("editJmeno", 64);
    editIco = edit("editIco", 32);
    editDic = edit("editDic", 32);
    editUlice = edit("editUlice", 64);
    editCislo = edit("editCislo", 16);
    editMesto = edit("editMesto", 64);
    editPsc = edit("editPsc", 16);
    lblFirma = label("lblFirma", QStringLiteral("Firma:"));
    lblJmeno = label("lblJmeno", QStringLiteral("Jméno:"));
    lblIco = label("lblIco", QStringLiteral("IČO:"));
    lblDic = label("lblDic", QStringLiteral("DIČ"));
    lblUlice = label("lblUlice", QStringLiteral("Ulice:"));
    lblCislo = label("lblCislo", QStringLiteral("Číslo:"));
    lblMesto = label("lblMesto", QStringLiteral("Město:"));
    lblPsc = label("lblPsc", QStringLiteral("PSČ"));
    {
        // Two label and field pairs share a row; the firm and the person's name span the three
        // columns after their label.
        auto *g = new QGridLayout(grpMain);
        g->addWidget(lblFirma, 0, 0);
        g->addWidget(editFirma, 0, 1, 1, 3);
        g->addWidget(lblJmeno, 1, 0);
        g->addWidget(editJmeno, 1, 1, 1, 3);
        g->addWidget(lblIco, 2, 0);
        g->addWidget(editIco, 2, 1);
        g->addWidget(lblDic, 2, 2);
        g->addWidget(editDic, 2, 3);
        g->addWidget(lblUlice, 3, 0);
        g->addWidget(editUlice, 3, 1);
        g->addWidget(lblCislo, 3, 2);
        g->addWidget(editCislo, 3, 3);
        g->addWidget(lblMesto, 4, 0);
        g->addWidget(editMesto, 4, 1);
        g->addWidget(lblPsc, 4, 2);
        g->addWidget(editPsc, 4, 3);
        g->setColumnStretch(1, 3);
        g->setColumnStretch(3, 1);
    }

    grpKontakt = group("grpKontakt", QStringLiteral("Kontakt:"));
    editTel1 = edit("editTel1", 32);
    editTel2 = edit("editTel2", 32);
    editTel3 = edit("editTel3", 32);
    editEmail = edit("editEmail", 64);
    editWeb = edit("editWeb", 64);
    lblTel1 = label("lblTel1", QStringLiteral("Mobilní telefon:"));
    lblTel2 = label("lblTel2", QStringLiteral("Pevný telefon:"));
    lblTel3 = label("lblTel3", QStringLiteral("FAX:"));
    lblMail = label("lblMail", QStringLiteral("E-mail:"));
    lblWeb = label("lblWeb", QStringLiteral("WWW stránky:"));
    {
        auto *g = new QGridLayout(grpKontakt);
        // The position in this list is the grid row, so a new contact line only needs a new pair.
        const QList<QPair<QLabel *, QLineEdit *>> rows{
            {lblTel1, editTel1}, {lblTel2, editTel2}, {lblTel3, editTel3}, {lblMail, editEmail}, {lblWeb, editWeb}};
        for (int i = 0; i < rows.size(); ++i) {
            g->addWidget(rows[i].first, i, 0);
            g->addWidget(rows[i].second, i, 1);
        }
    }

    grpUcty = group("grpUcty", QStringLiteral("Bankovní spojení:"));
    editPopisU1 = edit("editPopisU1", 32);
    editPopisU2 = edit("editPopisU2", 32);
    editPopisU3 = edit("editPopisU3", 32);
    editCisloU1 = edit("editCisloU1", 32);
    editCisloU2 = edit("editCisloU2", 32);
    editCisloU3 = edit("editCisloU3", 32);
    lblPopisUctu = label("lblPopisUctu", QStringLiteral("Popis účtu:"));
    lblCisloUctu = label("lblCisloUctu", QStringLiteral("Číslo účtu:"));
    {
        auto *g = new QGridLayout(grpUcty);
        g->addWidget(lblPopisUctu, 0, 0);
        g->addWidget(lblCisloUctu, 0, 1);
        // Each description is paired with its account number, and ibans below follows the same
        // order, so one index serves all three lists.
        const QList<QPair<QLineEdit *, QLineEdit *>> rows{
            {editPopisU1, editCisloU1}, {editPopisU2, editCisloU2}, {editPopisU3, editCisloU3}};
        lblIbanU1 = label("lblIbanU1", QString());
        lblIbanU2 = label("lblIbanU2", QString());
        lblIbanU3 = label("lblIbanU3", QString());
        const QList<QLabel *> ibans{lblIbanU1, lblIbanU2, lblIbanU3};
        // Row 0 holds the headings, and each account takes two rows: i = 1 puts its fields in row
        // 3 and its IBAN line in row 4. The connection below captures both pointers by value,
        // because the lists are gone when the constructor returns.
        for (int i = 0; i < rows.size(); ++i) {
            g->addWidget(rows[i].first, 2 * i + 1, 0);
            g->addWidget(rows[i].second, 2 * i + 1, 1);
            // The message for an invalid account is a whole sentence and would otherwise widen the
            // window.
            ibans[i]->setWordWrap(true);
            g->addWidget(ibans[i], 2 * i + 2, 0, 1, 2);
            // The account is checked as it is typed: its IBAN, or why there is none.
            connect(rows[i].second, &QLineEdit::textChanged, this, [this, e = rows[i].second, l = ibans[i]] { showIban(e, l); });
        }
    }

    grpLogo = group("grpLogo", QStringLiteral("Logo společnosti:"));
    imgLogo = label("imgLogo", QString());
    imgLogo->setFixedSize(kLogoPreview);
    imgLogo->setFrameShape(QFrame::StyledPanel);
    lblPix = label("lblPix", QStringLiteral("(130 x 90 pixelů)"));
    btnVybrat = button("btnVybrat", QStringLiteral("Vybrat"));
    checkUse = check("checkUse", QStringLiteral("Použít logo společnosti při tisku."));
    checkStretch = check("checkStretch", QStringLiteral("Automaticky přizpůsobit velikost."));
    checkCenter = check("checkCenter", QStringLiteral("Zarovnat na střed."));
    {
        auto *g = new QGridLayout(grpLogo);
        g->addWidget(imgLogo, 0, 0, 3, 1);
        g->addWidget(btnVybrat, 0, 1, Qt::AlignTop);
        g->addWidget(lblPix, 1, 1, Qt::AlignTop);
        g->addWidget(checkUse, 3, 0, 1, 2);
        g->addWidget(checkStretch, 4, 0, 1, 2);
        g->addWidget(checkCenter, 5, 0, 1, 2);
        g->setRowStretch(2, 1);
    }

    grpOther = group("grpOther", QStringLiteral("Ostatní:"));
    checkPlatceDPH = check("checkPlatceDPH", QStringLiteral("Plátce DPH"));
    // Three characters are enough for 100. The field accepts any characters; VatRateFromText
    // checks the value when it is saved.
    editDPH = edit("editDPH", 3);
    // Four characters limit the period to 9999 days, the upper bound that DueDaysFromText itself
    // does not set.
    editSplatnostFakt = edit("editSplatnostFakt", 4);
    lblDph = label("lblDph", QStringLiteral("Výše DPH (%)"));
    lblSplatnost = label("lblSplatnost", QStringLiteral("Splatnost faktury"));
    {
        auto *g = new QGridLayout(grpOther);
        g->addWidget(checkPlatceDPH, 0, 0, 1, 2);
        g->addWidget(lblDph, 1, 0);
        g->addWidget(editDPH, 1, 1);
        g->addWidget(lblSplatnost, 2, 0);
        g->addWidget(editSplatnostFakt, 2, 1);
    }

    // The pages are created without a parent and pass to the tab widget in addTab. The group boxes
    // move from the dialog to their page when the page's layout takes them in.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    {
        auto *left = new QVBoxLayout;
        left->addWidget(grpMain);
        left->addWidget(grpKontakt);
        left->addWidget(grpUcty);
        left->addStretch();
        auto *right = new QVBoxLayout;
        right->addWidget(grpLogo);
        right->addWidget(grpOther);
        right->addStretch();
        auto *h = new QHBoxLayout(TabSheet1);
        h->addLayout(left, 3);
        h->addLayout(right, 2);
    }

    // ---- tab 2: the legal text and the contract texts
    grpTextZak = group("grpTextZak", QStringLiteral("Text dle zákona"));
    lblTextZakInfo = label("lblTextZakInfo",
                           QStringLiteral("Tento text bude zobrazován ve faktuře a také smlouvě o pronájmu zboží."));
    lblTextZakInfo->setWordWrap(true);
    memoTextZakon = new QPlainTextEdit(this);
    memoTextZakon->setObjectName(QStringLiteral("memoTextZakon"));
    // QPlainTextEdit has no length limit of its own, unlike QLineEdit, hence the helper.
    LimitPlainText(memoTextZakon, kLegalTextMax);
    {
        auto *v = new QVBoxLayout(grpTextZak);
        v->addWidget(lblTextZakInfo);
        v->addWidget(memoTextZakon);
    }

    grpTextSmluv = group("grpTextSmluv", QStringLiteral("Text smluv"));
    lblPopis = label("lblPopis", QStringLiteral("Popis:"));
    lblText = label("lblText", QStringLiteral("Text:"));
    lblStandard = label("lblStandard", QStringLiteral("Standardně nabízet text smlouvy typu:"));
    comboPopisSmlouvy = new QComboBox(this);
    comboPopisSmlouvy->setObjectName(QStringLiteral("comboPopisSmlouvy"));
    comboPopisSmlouvy2 = new QComboBox(this);
    comboPopisSmlouvy2->setObjectName(QStringLiteral("comboPopisSmlouvy2"));
    richTextSmlouvy = new QPlainTextEdit(this);
    richTextSmlouvy->setObjectName(QStringLiteral("richTextSmlouvy"));
    // Display only: a contract text is changed in the Tfrm_TextSmlouvy window that the buttons
    // beside it open.
    richTextSmlouvy->setReadOnly(true);
    btnNovaSmlouva = button("btnNovaSmlouva", QStringLiteral("Přidat"));
    btnUpravSmlouvu = button("btnUpravSmlouvu", QStringLiteral("Upravit"));
    btnSmazSmlouvu = button("btnSmazSmlouvu", QStringLiteral("Smazat"));
    {
        auto *g = new QGridLayout(grpTextSmluv);
        g->addWidget(lblPopis, 0, 0);
        g->addWidget(comboPopisSmlouvy, 0, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(btnNovaSmlouva);
        buttons->addWidget(btnUpravSmlouvu);
        buttons->addWidget(btnSmazSmlouvu);
        g->addLayout(buttons, 0, 2);
        g->addWidget(lblText, 1, 0, Qt::AlignTop);
        g->addWidget(richTextSmlouvy, 1, 1, 1, 2);
        g->addWidget(lblStandard, 2, 0, 1, 2);
        g->addWidget(comboPopisSmlouvy2, 3, 1);
        g->setColumnStretch(1, 1);
    }

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    {
        auto *v = new QVBoxLayout(TabSheet2);
        v->addWidget(grpTextZak, 1);
        v->addWidget(grpTextSmluv, 2);
    }

    // ---- tab 3: the e-mails that send the documents
    lblMailInfo = label("lblMailInfo", QString());
    lblMailInfo->setWordWrap(true);
    // Builds one subject and body group and returns the created widgets through the reference
    // parameters, so that Jazyk, loading and saving can reach them as members.
    auto mailGroup = [&](const char *name, const QString &title, QLabel *&subjectLabel, QLineEdit *&subject,
                         QLabel *&bodyLabel, QPlainTextEdit *&body, const char *subjectName, const char *bodyName) {
        QGroupBox *g = group(name, title);
        // The label takes the field's name plus "Label", for example editMailFaktPredmetLabel. The
        // temporary byte array lives until the end of the statement, long enough for label to copy
        // the name.
        subjectLabel = label((QByteArray(subjectName) + "Label").constData(), QStringLiteral("Předmět:"));
        subject = edit(subjectName, MailSubjectMax);
        bodyLabel = label((QByteArray(bodyName) + "Label").constData(), QStringLiteral("Text:"));
        body = new QPlainTextEdit(this);
        body->setObjectName(QLatin1String(bodyName));
        LimitPlainText(body, MailBodyMax);
        auto *grid = new QGridLayout(g);
        grid->addWidget(subjectLabel, 0, 0);
        grid->addWidget(subject, 0, 1);
        grid->addWidget(bodyLabel, 1, 0, Qt::AlignTop);
        grid->addWidget(body, 1, 1);
        grid->setColumnStretch(1, 1);
        return g;
    };
    grpMailFakt = mailGroup("grpMailFakt", QStringLiteral("Faktura"), lblMailFaktPredmet, editMailFaktPredmet,
                            lblMailFaktText, memoMailFaktText, "editMailFaktPredmet", "memoMailFaktText");
    grpMailSml = mailGroup("grpMailSml", QStringLiteral("Smlouva a text smlouvy"), lblMailSmlPredmet, editMailSmlPredmet,
                           lblMailSmlText, memoMailSmlText, "editMailSmlPredmet", "memoMailSmlText");
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    {
        auto *v = new QVBoxLayout(TabSheet3);
        v->addWidget(lblMailInfo);
        v->addWidget(grpMailFakt, 1);
        v->addWidget(grpMailSml, 1);
    }

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Jazyk addresses the pages by number, 0 to 2, so a change of this order has to be made there
    // too.
    PageControl1->addTab(TabSheet1, QStringLiteral("Základní údaje"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Text smluv"));
    PageControl1->addTab(TabSheet3, QStringLiteral("E-mail"));

    btnSave = button("btnSave", QStringLiteral("Uložit"));
    btnSave->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("Storno"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnVybrat, &QPushButton::clicked, this, &Tfrm_my::btnVybratClick);
    // toggled also fires when the program sets the box, which is why FormActivate blocks these two
    // boxes while it loads them.
    connect(checkStretch, &QCheckBox::toggled, this, [this] { applyLogoOptions(); });
    connect(checkCenter, &QCheckBox::toggled, this, [this] { applyLogoOptions(); });
    // clicked fires for the user only. The setChecked in FormActivate therefore does not run the
    // handler and does not rebuild the invoice book each time the window opens.
    connect(checkPlatceDPH, &QCheckBox::clicked, this, &Tfrm_my::checkPlatceDPHClick);
    // Both combos share one handler: the first chooses the text to view, the second the default
    // text.
    connect(comboPopisSmlouvy, &QComboBox::currentIndexChanged, this, &Tfrm_my::comboPopisSmlouvyChange);
    connect(comboPopisSmlouvy2, &QComboBox::currentIndexChanged, this, &Tfrm_my::comboPopisSmlouvyChange);
    connect(btnNovaSmlouva, &QPushButton::clicked, this, &Tfrm_my::btnNovaSmlouvaClick);
    connect(btnUpravSmlouvu, &QPushButton::clicked, this, &Tfrm_my::btnUpravSmlouvuClick);
    connect(btnSmazSmlouvu, &QPushButton::clicked, this, &Tfrm_my::btnSmazSmlouvuClick);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_my::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Registered once all the widgets exist, and paired with the call in the destructor. Jazyk is
    // then run directly, so the texts are in place before the window is first shown.
    RegisterLocalizable(this);
    Jazyk();
}

Tfrm_my::~Tfrm_my()
{
    // Taken off the list first, so that no later language change can reach a destroyed window.
    UnregisterLocalizable(this);
    if (frm_my == this)
        frm_my = nullptr;
}

QLineEdit *Tfrm_my::mailSubjectEdit(MailKind kind) const
{
    // Any kind other than Invoice gets the contract's field; mailBodyEdit makes the same choice,
    // so the two stay a pair.
    return kind == MailKind::Invoice ? editMailFaktPredmet : editMailSmlPredmet;
}

QPlainTextEdit *Tfrm_my::mailBodyEdit(MailKind kind) const
{
    return kind == MailKind::Invoice ? memoMailFaktText : memoMailSmlText;
}

QList<Tfrm_my::FieldControl> Tfrm_my::textFields() const
{
    // The one table that ties text fields to KOLVEX columns: FormActivate clears and fills by it,
    // btnSaveClick builds its SQL from it. A new pair is loaded and saved without further code,
    // provided the column exists. The names go into the statement as they are, so they must stay
    // literals. The legal text and the mail templates are handled apart.
    return {{editFirma, "NAZEV"},       {editJmeno, "JMENO"},       {editIco, "ICO"},
            {editDic, "DIC"},           {editUlice, "ULICE"},       {editCislo, "CISLO"},
            {editMesto, "MESTO"},       {editPsc, "PSC"},           {editTel1, "TEL1"},
            {editTel2, "TEL2"},         {editTel3, "TEL3"},         {editEmail, "EMAIL"},
            {editWeb, "WEB"},           {editPopisU1, "UCET1_POPIS"}, {editPopisU2, "UCET2_POPIS"},
            {editPopisU3, "UCET3_POPIS"}, {editCisloU1, "UCET1_CISLO"}, {editCisloU2, "UCET2_CISLO"},
            {editCisloU3, "UCET3_CISLO"}};
}

// Can run again while the window is open. Most captions hand their present text to Tr as the
// default, and the typed values are not touched.
void Tfrm_my::Jazyk()
{
    auto t = [](const char *key, const QString &def) { return Tr(kSection, QLatin1String(key), def); };
    setWindowTitle(t("Caption", QStringLiteral("Editace organizace/ pronajimatele")));
    m_delText = t("STR_DEL_TEXTSMLOUVY_TEXT", QStringLiteral("Opravdu chcete smazat vybraný text smlouvy?"));
    m_delCapt = t("STR_DEL_TEXTSMLOUVY_CAPT", QStringLiteral("Smazat text smlouvy"));
    m_ibanText = t("STR_IBAN", QStringLiteral("IBAN: %s"));
    m_accountInvalid = t("STR_ACCOUNT_INVALID", QStringLiteral("Neplatné číslo účtu (tvar nebo kontrolní součet): faktury budou bez QR Platby."));
    // The IBAN lines are composed from the two texts just read, so they are rebuilt here;
    // otherwise they would keep the earlier language until the account was edited. This has to
    // follow the two assignments above.
    for (auto [e, l] : {std::pair{editCisloU1, lblIbanU1}, std::pair{editCisloU2, lblIbanU2}, std::pair{editCisloU3, lblIbanU3}})
        showIban(e, l);
    m_minOne = Tr(kCommon, QStringLiteral("STR_MINONERECORD"),
                  QStringLiteral("Musí zůstat alespoň jeden záznam, poslední záznam nelze smazat."));
    PageControl1->setTabText(0, t("Tab1", PageControl1->tabText(0)));
    PageControl1->setTabText(1, t("Tab2", PageControl1->tabText(1)));
    PageControl1->setTabText(2, t("Tab3", PageControl1->tabText(2)));
    // The replace turns a backslash followed by n, as it can stand in a one-line language entry,
    // into a real line break. The built-in default already contains real breaks and passes
    // unchanged.
    const QString placeholders = t("MailPlaceholders", QStringLiteral(
        "Do předmětu a textu se doplní:\n{cislo} číslo dokladu\n{zakaznik} jméno zákazníka\n{castka} částka s měnou\n"
        "{splatnost} datum splatnosti faktury (u smlouvy datum vrácení)\n{firma} název naší firmy")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // The placeholders are listed under the note as well as in the tooltips.
    lblMailInfo->setText(t("MailInfo", QStringLiteral("Předmět a text e-mailu, kterým se z náhledu tisku posílá faktura nebo smlouva. "
                                                       "Prázdné pole: text z jazykového souboru."))
                         + QStringLiteral("\n") + placeholders);
    // The list casts each pointer to QWidget because the fields are of different classes.
    for (QWidget *w : {static_cast<QWidget *>(editMailFaktPredmet), static_cast<QWidget *>(memoMailFaktText),
                       static_cast<QWidget *>(editMailSmlPredmet), static_cast<QWidget *>(memoMailSmlText),
                       static_cast<QWidget *>(lblMailInfo)})
        w->setToolTip(placeholders);
    const QList<QPair<QGroupBox *, const char *>> groups{{grpMain, "ZakladniUdaje"}, {grpKontakt, "Kontakt"},
                                                         {grpUcty, "Banka"},          {grpOther, "Ostatni"},
                                                         {grpLogo, "Logo"},           {grpTextZak, "TextZakon"},
                                                         {grpTextSmluv, "TextSmlouva"}, {grpMailFakt, "MailFaktura"},
                                                         {grpMailSml, "MailSmlouva"}};
    for (const auto &[g, key] : groups)
        g->setTitle(t(key, g->title()));
    // The invoice and contract mail labels share the keys MailPredmet and MailText, so one
    // translation serves both groups.
    const QList<QPair<QLabel *, const char *>> labels{
        {lblFirma, "Firma"},       {lblJmeno, "Jmeno"},         {lblIco, "Ico"},
        {lblDic, "Dic"},           {lblUlice, "Ulice"},         {lblCislo, "Cislo"},
        {lblMesto, "Mesto"},       {lblPsc, "Psc"},             {lblTel1, "Tel1"},
        {lblTel2, "Tel2"},         {lblTel3, "Tel3"},           {lblMail, "Mail"},
        {lblWeb, "Web"},           {lblPopisUctu, "PopisUctu"}, {lblCisloUctu, "CisloUctu"},
        {lblDph, "Dph"},           {lblSplatnost, "SplatnostFakt"}, {lblPix, "Pixels"},
        {lblTextZakInfo, "TextZakonInfo"}, {lblPopis, "TextSmlouvaPopis"}, {lblText, "TextSmlouvaText"},
        {lblStandard, "StandardTextSmlouva"}, {lblMailFaktPredmet, "MailPredmet"}, {lblMailFaktText, "MailText"},
        {lblMailSmlPredmet, "MailPredmet"}, {lblMailSmlText, "MailText"}};
    for (const auto &[l, key] : labels)
        l->setText(t(key, l->text()));
    const QList<QPair<QAbstractButton *, const char *>> own{{btnVybrat, "btnVybrat"},   {checkUse, "LogoUse"},
                                                            {checkStretch, "LogoStretch"}, {checkCenter, "LogoCenter"},
                                                            {checkPlatceDPH, "PlatceDph"}};
    for (const auto &[b, key] : own)
        b->setText(t(key, b->text()));
    // These captions come from the common section, so they read the same here as elsewhere in the
    // program.
    const QList<QPair<QAbstractButton *, const char *>> common{{btnNovaSmlouva, "btnAdd"}, {btnUpravSmlouvu, "btnEdit"},
                                                               {btnSmazSmlouvu, "btnDel"}, {btnSave, "btnSave"},
                                                               {btnCancel, "btnStorno"}};
    for (const auto &[b, key] : common)
        b->setText(Tr(kCommon, QLatin1String(key), b->text()));
}

// ------------------------------------------------------------ loading

void Tfrm_my::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Opening the window reloads it; coming back from the task bar does not,
    // so nothing typed is lost.
    if (!event->spontaneous())
        FormActivate();
}

// Overwrites everything in the window. The fields are cleared and the mail defaults set before the
// database is looked at, so each early return leaves a complete window without values from an
// earlier opening.
void Tfrm_my::FormActivate()
{
    ZobrazTypySmlouv();

    // The logo.
    pendingLogo = Settings.Logo.Cesta;
    {
        // Without the blockers each changed box would call applyLogoOptions with the pictures of
        // the previous opening. They end with this block, before showLogo starts reading.
        const QSignalBlocker b1(checkStretch), b2(checkCenter);
        checkStretch->setChecked(Settings.Logo.Stretch);
        checkCenter->setChecked(Settings.Logo.Center);
    }
    // A logo file that has gone missing hides the preview and clears the use box, but pendingLogo
    // keeps the path, so saving does not drop it.
    if (!Settings.Logo.Cesta.isEmpty() && QFileInfo::exists(Settings.Logo.Cesta)) {
        // Returns before the picture has been read; the preview follows when the reading is done,
        // while the use box is set straight away.
        showLogo(Settings.Logo.Cesta);
        checkUse->setChecked(Settings.Logo.Visible);
    } else {
        // An empty path also discards a reading still under way, since its path no longer matches
        // in showLogo.
        m_logoPath.clear();
        m_logoFitted = m_logoTopLeft = m_logoCentre = QImage();
        imgLogo->clear();
        imgLogo->setVisible(false);
        checkUse->setChecked(false);
    }

    // VAT and the due period.
    checkPlatceDPH->setChecked(Settings.PlatceDPH);
    // Settings hold numbers, the fields hold text; btnSaveClick converts them back through the
    // checking functions.
    editDPH->setText(QString::number(Settings.DPH));
    editSplatnostFakt->setText(QString::number(Settings.DatumSplatnosti));

    // The shop's row.
    for (const FieldControl &f : textFields())
        f.edit->clear();
    memoTextZakon->clear();
    // The mail templates: the language file's until the shop writes its own.
    for (MailKind kind : {MailKind::Invoice, MailKind::Contract}) {
        // Set first so that a missing connection, a missing row or an empty column leaves the
        // default in place.
        mailSubjectEdit(kind)->setText(DefaultMailSubject(kind));
        mailBodyEdit(kind)->setPlainText(DefaultMailBody(kind));
    }
    if (!DataModule_faktura || !DataModule_faktura->main().connected())
        return;
    Query &q = *DataModule_faktura->IBQOrganizace;
    // Reopened so that the window shows the present state of the table and not what the query read
    // earlier.
    q.reopen();
    int row = -1;
    for (int r = 0; r < q.recordCount(); ++r)
        if (q.asInt(r, QStringLiteral("ID")) == 1)
            row = r;
    // No row with ID 1 yet: the fields stay empty, and btnSaveClick inserts the row.
    if (row < 0)
        return;
    // Setting an account number emits textChanged, which refreshes its IBAN line through showIban.
    for (const FieldControl &f : textFields())
        f.edit->setText(q.asString(row, QLatin1String(f.column)));
    memoTextZakon->setPlainText(q.asString(row, QStringLiteral("TEXT")));
    for (MailKind kind : {MailKind::Invoice, MailKind::Contract}) {
        const QString subject = q.asString(row, MailSubjectColumn(kind)), body = q.asString(row, MailBodyColumn(kind));
        // Trimming is for the test only: a template of blanks counts as empty and keeps the
        // default, while a real one is shown with its blanks. This mirrors the rule in
        // btnSaveClick, which stores blanks as null.
        if (!subject.trimmed().isEmpty())
            mailSubjectEdit(kind)->setText(subject);
        if (!body.trimmed().isEmpty())
            mailBodyEdit(kind)->setPlainText(body);
    }
}

// Reloads the contract texts and both combos without touching the other fields, so it can also run
// after an edit or a deletion.
void Tfrm_my::ZobrazTypySmlouv()
{
    // Emptied before the connection is tested, so without a database the combos end up empty
    // instead of outdated.
    TextSmlouv.clear();
    if (DataModule_vypujcka && DataModule_vypujcka->main().connected()) {
        Query &q = *DataModule_vypujcka->IBQSmlouvy;
        q.reopen();
        TextSmlouv = ReadContractTexts(q);
    }
    {
        // Filling a combo changes its current index, and comboPopisSmlouvyChange would store the
        // text at that index as the default. With the default at position 2, adding the first item
        // would already replace it with the ID at position 0, and the search below would look for
        // the wrong one.
        const QSignalBlocker b1(comboPopisSmlouvy), b2(comboPopisSmlouvy2);
        comboPopisSmlouvy->clear();
        comboPopisSmlouvy2->clear();
        for (const TTextSmlouv &t : TextSmlouv) {
            comboPopisSmlouvy->addItem(t.POPIS);
            comboPopisSmlouvy2->addItem(t.POPIS);
        }
        if (!TextSmlouv.isEmpty()) {
            comboPopisSmlouvy->setCurrentIndex(0);
            // When the default text no longer exists, the first one is shown. Signals are blocked,
            // so the setting itself stays as it was until the user picks a text or saves.
            comboPopisSmlouvy2->setCurrentIndex(ContractTextIndex(TextSmlouv, Settings.DefaultTextContract, 0));
        }
    }
    // Called directly because the blocked signals did not do it.
    ZobrazTextSmlouvy();
}

void Tfrm_my::ZobrazTextSmlouvy()
{
    richTextSmlouvy->clear();
    // An empty combo reports -1, so the range test covers the case without texts and leaves the
    // box empty.
    const int i = comboPopisSmlouvy->currentIndex();
    if (i >= 0 && i < TextSmlouv.size())
        richTextSmlouvy->setPlainText(TextSmlouv[i].TEXT);
}

// ------------------------------------------------------------ the logo

void Tfrm_my::showLogo(const QString &path, bool chosen)
{
    // Remembers the wanted file before the reading starts. The answers arrive later and are
    // compared with it, so when a second file is asked for meanwhile, the first one's answer is
    // dropped.
    m_logoPath = path;
    imgLogo->setVisible(true);
    // Read off the window's thread: a scanned logo of many megabytes takes the
    // best part of a second to decode. The whole picture is read once, for the
    // two parts shown at its own size, and once scaled, for the fitted view.
    ReadImageLater(this, path, QSize(), [this, chosen](const ImageRead &r) {
        if (r.path != m_logoPath)
            return;
        // A file the user has just chosen gets a message, and the preview goes back to
        // pendingLogo, which still names the previous logo. In the other case the preview is
        // emptied without a message.
        if (!r.ok()) {
            if (chosen) {
                QString text = Tr(kSection, QStringLiteral("STR_LOGO_NOIMAGE"));
                // Each pass replaces the first "%s" still left, so the path takes the first place
                // and the reason the second. A text with fewer places leaves out the rest.
                for (const QString &part : {r.path, r.error}) {
                    const qsizetype at = text.indexOf(QLatin1String("%s"));
                    if (at >= 0)
                        text.replace(at, 2, part);
                }
                ShowInfo(text);
                showLogo(pendingLogo);
            } else {
                m_logoFitted = m_logoTopLeft = m_logoCentre = QImage();
                imgLogo->clear();
                emit logoShown(false);
            }
            return;
        }
        if (chosen)
            pendingLogo = r.path;
        const QSize box = kLogoPreview;
        // copy pads a rectangle that reaches beyond the picture, so the box is first cut to the
        // real area: a picture of 100 x 200 gives a part of 100 x 90.
        m_logoTopLeft = r.image.copy(QRect(QPoint(0, 0), box).intersected(r.image.rect()));
        // A picture of 330 x 290 gives the corner (100, 100). For one smaller than the box the
        // corner is negative, -15 for a width of 100, and the intersection then keeps the full
        // width.
        const QPoint centreCorner((r.image.width() - box.width()) / 2, (r.image.height() - box.height()) / 2);
        m_logoCentre = r.image.copy(QRect(centreCorner, box).intersected(r.image.rect()));
        // The preview is updated only after this second reading, when all three pictures belong to
        // the same file. The path is compared again because another logo may have been asked for
        // in the meantime.
        ReadImageLater(this, r.path, box, [this](const ImageRead &fitted) {
            if (fitted.path != m_logoPath)
                return;
            m_logoFitted = fitted.image;
            applyLogoOptions();
            // Tells listeners that the preview is done, and whether the scaled reading succeeded.
            emit logoShown(fitted.ok());
        });
    });
}

// Switches between the three prepared pictures without reading the file again. Stretching takes
// precedence over centring in the choice of the picture; centring still sets the alignment, which
// shows where the picture is smaller than the label.
void Tfrm_my::applyLogoOptions()
{
    const QImage &picture = checkStretch->isChecked() ? m_logoFitted
                            : checkCenter->isChecked() ? m_logoCentre
                                                       : m_logoTopLeft;
    // Null before the first reading is finished, without a logo, or after a failed one; the label
    // is then emptied.
    if (picture.isNull()) {
        imgLogo->clear();
        return;
    }
    imgLogo->setPixmap(QPixmap::fromImage(picture));
    imgLogo->setAlignment(checkCenter->isChecked() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

void Tfrm_my::btnVybratClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The second filter shows all files, so a picture with an unusual ending can be chosen;
    // whether it is one is decided by reading it.
    dialog.setNameFilters({QStringLiteral("*.bmp *.jpg *.jpeg *.png *.gif *.ico"), QStringLiteral("*")});
    if (!pendingLogo.isEmpty())
        dialog.selectFile(pendingLogo);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return;
    // pendingLogo takes the file once it has been read as a picture.
    showLogo(files.first(), true);
}

// ------------------------------------------------------------ acting at once

void Tfrm_my::checkPlatceDPHClick()
{
    // Has to be set before the two calls below, which rebuild the invoice list from it. The change
    // takes effect without btnSave, but the settings file is written only in btnSaveClick.
    Settings.PlatceDPH = checkPlatceDPH->isChecked();
    // The invoice book shows its "Cena bez DPH" column and its price texts by it.
    ApplyColumnView(QStringLiteral("Invoices"));
    RunListLanguageStep(QStringLiteral("Invoices"));
}

// Serves both combos. It reads the second one whichever of them changed; when the first one did,
// this stores the same default again.
void Tfrm_my::comboPopisSmlouvyChange()
{
    ZobrazTextSmlouvy();
    const int i = comboPopisSmlouvy2->currentIndex();
    if (i >= 0 && i < TextSmlouv.size())
        Settings.DefaultTextContract = TextSmlouv[i].ID;
}

// ------------------------------------------------------------ saving

void Tfrm_my::btnSaveClick()
{
    // Three steps in a fixed order: the settings in memory, the shop's row, then the settings
    // file. A database write that is not committed ends the method before the file is written and
    // leaves the window open with everything typed.
    Settings.Logo.Cesta = pendingLogo;
    Settings.Logo.Stretch = checkStretch->isChecked();
    Settings.Logo.Center = checkCenter->isChecked();
    Settings.Logo.Visible = checkUse->isChecked();
    // The checking functions replace unusable input: an empty VAT field is stored as 19 and an
    // empty due period as 30.
    Settings.DPH = VatRateFromText(editDPH->text());
    Settings.DatumSplatnosti = DueDaysFromText(editSplatnostFakt->text());
    const int i = comboPopisSmlouvy2->currentIndex();
    // Needed besides the combo's handler: when the stored default was missing, the combo shows the
    // first text with its signals blocked, and only this line makes that text the default.
    if (i >= 0 && i < TextSmlouv.size())
        Settings.DefaultTextContract = TextSmlouv[i].ID;

    // Without a connection the shop's data is skipped and only the settings are saved.
    if (DataModule_faktura && DataModule_faktura->main().connected()) {
        TDataModule_faktura &dm = *DataModule_faktura;
        // The three lists grow in step, because the question marks are filled by position. A
        // column added to one has to go into all three at the same place.
        QStringList sets;
        QStringList columns;
        QVariantList values;
        for (const FieldControl &f : textFields()) {
            columns << QLatin1String(f.column);
            sets << QLatin1String(f.column) + QStringLiteral(" = ?");
            values << f.edit->text();
        }
        columns << QStringLiteral("TEXT");
        sets << QStringLiteral("TEXT = ?");
        values << memoTextZakon->toPlainText().left(kLegalTextMax);
        // A template left as the language file has it is stored empty, so it
        // follows the language the program runs in.
        for (MailKind kind : {MailKind::Invoice, MailKind::Contract}) {
            const QString subject = mailSubjectEdit(kind)->text(), body = mailBodyEdit(kind)->toPlainText();
            columns << MailSubjectColumn(kind) << MailBodyColumn(kind);
            sets << MailSubjectColumn(kind) + QStringLiteral(" = ?") << MailBodyColumn(kind) + QStringLiteral(" = ?");
            // An empty QVariant stores null. FormActivate then finds no text and shows the default
            // of the current language, whereas a changed subject is stored as typed, cut to its
            // limit.
            values << (subject.trimmed().isEmpty() || subject == DefaultMailSubject(kind) ? QVariant() : QVariant(subject.left(MailSubjectMax)));
            values << (body.trimmed().isEmpty() || body == DefaultMailBody(kind) ? QVariant() : QVariant(body.left(MailBodyMax)));
        }
        // The update and the possible insert run inside one RunWrite call, whose result tells
        // whether they were committed.
        const bool committed = RunWrite(dm.main(), [&] {
            // Works on a copy, so that the insert below starts from the same values without the
            // added ID.
            QVariantList params = values;
            params << 1;
            const int n = dm.IBSQL1.exec(QStringLiteral("UPDATE KOLVEX SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))),
                                         params);
            // A database without the shop's row gets it.
            if (n == 0) {
                QStringList marks;
                // One mark more than there are columns, for the ID: 19 text fields, the legal text
                // and 4 mail columns make 24, so 25 marks are written.
                for (int k = 0; k <= columns.size(); ++k)
                    marks << QStringLiteral("?");
                QVariantList insert = values;
                // The ID comes last, as in the column list, and must be 1, since FormActivate and
                // the update look for that row.
                insert << 1;
                dm.IBSQL1.exec(QStringLiteral("INSERT INTO KOLVEX (%1, ID) VALUES (%2)")
                                   .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                               insert);
            }
        });
        if (!committed)
            return;
        // With EventRefresh on, no refresh is asked for here; otherwise the main window, if there
        // is one, is told to reload.
        if (!Settings.Db.EventRefresh && Host())
            Host()->RefreshAll();
    }
    // A failure shows the path of the settings file, and the window closes all the same, since the
    // shop's data has already been handled.
    if (!SaveProgramSettings())
        ShowError(SettingsFilePath());
    accept();
}

// ------------------------------------------------------------ contract texts

void Tfrm_my::openTextEditor(const QString &mode, int id, const QString &popis, const QString &text)
{
    // The editor lives for this call only, and its fields are filled before it is shown. Mode and
    // the ID tell it whether it works on a new text or an existing one.
    Tfrm_TextSmlouvy editor(this);
    editor.Mode = mode;
    editor.RecordId = id;
    editor.editTyp->setText(popis);
    editor.richText->setPlainText(text);
    ShowModal(&editor);
    // Only the lists reload: what is typed in the other fields stays.
    ZobrazTypySmlouv();
}

void Tfrm_my::btnNovaSmlouvaClick()
{
    // A new text has no ID yet, so 0 is passed along with empty fields.
    openTextEditor(QStringLiteral("INSERT"), 0, QString(), QString());
}

void Tfrm_my::btnUpravSmlouvuClick()
{
    // The first combo names the text to edit. The range test covers -1, the index when there are
    // no texts.
    const int i = comboPopisSmlouvy->currentIndex();
    if (i < 0 || i >= TextSmlouv.size())
        return;
    openTextEditor(QStringLiteral("EDIT"), TextSmlouv[i].ID, TextSmlouv[i].POPIS, TextSmlouv[i].TEXT);
}

void Tfrm_my::btnSmazSmlouvuClick()
{
    // Tested before the question is asked, so the user is not made to confirm a deletion that
    // cannot happen.
    if (TextSmlouv.size() < 2) {
        ShowInfo(m_minOne);
        return;
    }
    const int i = comboPopisSmlouvy->currentIndex();
    if (i < 0 || i >= TextSmlouv.size())
        return;
    if (!AskYesNo(m_delText, m_delCapt))
        return;
    TDataModule_vypujcka *dm = DataModule_vypujcka;
    if (!dm)
        return;
    // Taken from the list before the write; the reload at the end replaces the list.
    const int id = TextSmlouv[i].ID;
    const bool committed = RunWrite(dm->main(), [&] {
        dm->IBSQL1.exec(QStringLiteral("DELETE FROM TEXT_CONTRACT WHERE ID = ?"), {id});
    });
    // The same rule as in btnSaveClick, and only after a committed deletion.
    if (committed && !Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
    // Runs after a failed deletion too, so the combos show what the table holds. If the default
    // text was deleted, the second combo falls back to the first entry.
    ZobrazTypySmlouv();
}

void Tfrm_my::showIban(QLineEdit *account, QLabel *label)
{
    // Gives the line under an account one of three states: hidden for an empty field, the IBAN, or
    // the message in red. It runs on each change of the text, so a half-typed number shows the
    // message until it is complete.
    const QString text = account->text().trimmed();
    const QString iban = AccountIban(text);
    // An empty account is not an error, so it is handled before the IBAN is judged.
    if (text.isEmpty()) {
        label->clear();
        label->hide();
        return;
    }
    label->show();
    if (!iban.isEmpty()) {
        label->setText(FormatText(m_ibanText, {IbanForPrint(iban)}));
        // Removes the red left by an earlier invalid number; setting the text alone would keep the
        // colour.
        label->setStyleSheet(QString());
    } else {
        label->setText(m_accountInvalid);
        label->setStyleSheet(QStringLiteral("color: #b00020;"));
    }
}
