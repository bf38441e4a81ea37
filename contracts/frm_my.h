// Tfrm_my ("Editace organizace/ pronajimatele"): the shop's own details (row
// ID 1 of KOLVEX), the company logo printed on the invoice and the contract,
// the VAT settings of invoicing and the shop's contract texts. Created once,
// opened (not modally) from the main window's "Údajů o nás". Every opening
// reloads it from the database and the settings.
#pragma once

#include "base/language.h"
#include "contracts/contractlogic.h"
#include "mail/documentmail.h"

#include <QDialog>
#include <QImage>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class Tfrm_my : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_my(QWidget *parent = nullptr);
    ~Tfrm_my() override;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;

    // "Základní údaje:"
    QGroupBox *grpMain = nullptr;
    QLineEdit *editFirma = nullptr, *editJmeno = nullptr, *editIco = nullptr, *editDic = nullptr, *editUlice = nullptr,
              *editCislo = nullptr, *editMesto = nullptr, *editPsc = nullptr;
    QLabel *lblFirma = nullptr, *lblJmeno = nullptr, *lblIco = nullptr, *lblDic = nullptr, *lblUlice = nullptr,
           *lblCislo = nullptr, *lblMesto = nullptr, *lblPsc = nullptr;
    // "Kontakt:"
    QGroupBox *grpKontakt = nullptr;
    QLineEdit *editTel1 = nullptr, *editTel2 = nullptr, *editTel3 = nullptr, *editEmail = nullptr, *editWeb = nullptr;
    QLabel *lblTel1 = nullptr, *lblTel2 = nullptr, *lblTel3 = nullptr, *lblMail = nullptr, *lblWeb = nullptr;
    // "Bankovní spojení:"
    QGroupBox *grpUcty = nullptr;
    QLineEdit *editPopisU1 = nullptr, *editPopisU2 = nullptr, *editPopisU3 = nullptr;
    QLineEdit *editCisloU1 = nullptr, *editCisloU2 = nullptr, *editCisloU3 = nullptr;
    // Under each account: its IBAN, or that the number is not valid (no QR payment then).
    QLabel *lblIbanU1 = nullptr, *lblIbanU2 = nullptr, *lblIbanU3 = nullptr;
    void showIban(QLineEdit *account, QLabel *label);
    QLabel *lblPopisUctu = nullptr, *lblCisloUctu = nullptr;
    // "Logo společnosti:"
    QGroupBox *grpLogo = nullptr;
    QLabel *imgLogo = nullptr, *lblPix = nullptr;
    QPushButton *btnVybrat = nullptr;
    QCheckBox *checkUse = nullptr, *checkStretch = nullptr, *checkCenter = nullptr;
    // "Ostatní:"
    QGroupBox *grpOther = nullptr;
    QCheckBox *checkPlatceDPH = nullptr;
    QLineEdit *editDPH = nullptr, *editSplatnostFakt = nullptr;
    QLabel *lblDph = nullptr, *lblSplatnost = nullptr;

    // "Text smluv" tab.
    QGroupBox *grpTextZak = nullptr, *grpTextSmluv = nullptr;
    QLabel *lblTextZakInfo = nullptr, *lblPopis = nullptr, *lblText = nullptr, *lblStandard = nullptr;
    QPlainTextEdit *memoTextZakon = nullptr;
    QComboBox *comboPopisSmlouvy = nullptr, *comboPopisSmlouvy2 = nullptr;
    QPlainTextEdit *richTextSmlouvy = nullptr;
    QPushButton *btnNovaSmlouva = nullptr, *btnUpravSmlouvu = nullptr, *btnSmazSmlouvu = nullptr;

    // "E-mail" tab: the subject and the text of the mails that send invoices
    // and contracts (KOLVEX.MAIL_*; empty: the language file's).
    QGroupBox *grpMailFakt = nullptr, *grpMailSml = nullptr;
    QLabel *lblMailInfo = nullptr, *lblMailFaktPredmet = nullptr, *lblMailFaktText = nullptr,
           *lblMailSmlPredmet = nullptr, *lblMailSmlText = nullptr;
    QLineEdit *editMailFaktPredmet = nullptr, *editMailSmlPredmet = nullptr;
    QPlainTextEdit *memoMailFaktText = nullptr, *memoMailSmlText = nullptr;

    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

    // The contract texts listed in both drop-down lists, in the same order.
    QList<TTextSmlouv> TextSmlouv;
    // The logo path that "Uložit" stores.
    QString pendingLogo;

    // Section "frmOurCompany".
    void Jazyk() override;
    // Reloads everything from the database and the settings.
    void FormActivate();
    void ZobrazTypySmlouv();
    void ZobrazTextSmlouvy();
    void btnVybratClick();
    void checkPlatceDPHClick();
    void comboPopisSmlouvyChange();
    void btnSaveClick();
    void btnNovaSmlouvaClick();
    void btnUpravSmlouvuClick();
    void btnSmazSmlouvuClick();
    // Shows the logo file in the preview by the two check boxes; the file is
    // read on a worker thread (logoShown follows). A `chosen` file that is no
    // readable image is told and not taken.
    void showLogo(const QString &path, bool chosen = false);

signals:
    void logoShown(bool ok);

public:

    // The edits and the KOLVEX columns they show.
    struct FieldControl {
        QLineEdit *edit;
        const char *column;
    };
    QList<FieldControl> textFields() const;
    // The template edits of a kind of mail.
    QLineEdit *mailSubjectEdit(MailKind kind) const;
    QPlainTextEdit *mailBodyEdit(MailKind kind) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openTextEditor(const QString &mode, int id, const QString &popis, const QString &text);
    void applyLogoOptions();
    // The preview's three pictures: fitted to it, and the part of the picture
    // at its own size that shows from the top left corner and from the centre.
    QImage m_logoFitted, m_logoTopLeft, m_logoCentre;
    QString m_logoPath;   // the file being shown or read
    QString m_delText, m_delCapt, m_minOne, m_ibanText, m_accountInvalid;
};

// The program's one company details window (nullptr until it is created).
extern Tfrm_my *frm_my;
