// Tfrm_nastaveni, the settings dialog ("Nastavení programu"): database
// location, the columns of the customers, goods and rentals lists, the
// codebooks, language, currency and rounding, backups, background picture,
// updates and proxy, inspection reminders, start with the system, the error
// report and the names of the price rates. Created once at start-up and shown
// modally from the main window.
#pragma once

#include "base/language.h"
#include "settings/codebooks.h"

#include <QDialog>

class CodebookModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tfrm_nastaveni : public QDialog, public Localizable {
    Q_OBJECT
public:
    // Fills the column lists with placeholder entries, then checks the language
    // setting, lists the languages and applies the chosen one to every window.
    explicit Tfrm_nastaveni(QWidget *parent = nullptr);
    ~Tfrm_nastaveni() override;

    QTabWidget *pageNastaveni = nullptr;

    // Page 1: database
    QGroupBox *grpData = nullptr;
    QLabel *lblData = nullptr;
    QRadioButton *rbLocal = nullptr, *rbLocalOther = nullptr, *rbRemote = nullptr;
    QLabel *lblLocal = nullptr, *lblLocalOther = nullptr, *lblRemote = nullptr, *lblRemote2 = nullptr;
    QLineEdit *editFolder = nullptr, *editFolder2 = nullptr;
    QPushButton *btnBrowseData = nullptr;

    // Page 2: customers list
    QGroupBox *grpCustomerAttr = nullptr;
    QLabel *lblCustomersAttr = nullptr;
    QListWidget *chkCustomersColumn = nullptr;
    QGroupBox *grpCustomersType = nullptr;
    QTableView *gridTypyZakazniku = nullptr;
    QPushButton *btnAddTypeCust = nullptr, *btnDelTypeCust = nullptr, *btnEditTypeCust = nullptr;

    // Page 3: goods list
    QTabWidget *pgZbozi = nullptr;
    QGroupBox *grpGoodsAttr = nullptr;
    QLabel *lblGoodsAttr = nullptr;
    QListWidget *chkGoodsColumn = nullptr;
    QLabel *lblBarvyInfo = nullptr;
    QGroupBox *grpGoodsType = nullptr;
    QTableView *gridZboziTypy = nullptr;
    QPushButton *btnAddTypeGoods = nullptr, *btnDelTypeGoods = nullptr, *btnEditTypeGoods = nullptr;
    QGroupBox *grpGoodsState = nullptr;
    QTableView *gridZboziStavy = nullptr;
    QPushButton *btnAddStateGoods = nullptr, *btnDelStateGoods = nullptr, *btnEditStateGoods = nullptr;

    // Page 4: rentals list
    QGroupBox *grpRentsAttr = nullptr;
    QLabel *lblRentsAttr = nullptr;
    QListWidget *chkRentsColumn = nullptr;

    // Page 5: language, currency, rounding
    QLabel *lblLangTxt = nullptr, *lblLang = nullptr;
    QTreeWidget *lvLng = nullptr;
    QGroupBox *grpCurrency = nullptr;
    QLabel *lblCurrency = nullptr;
    QLineEdit *editCurrency = nullptr;
    QGroupBox *grpRound = nullptr;
    QLabel *lblRound = nullptr;
    QComboBox *comboZaokrouhlovani = nullptr;

    // Page 6, sub-page "Část 1"
    QTabWidget *pgNastaveni = nullptr;
    QGroupBox *grpBackups = nullptr;
    QCheckBox *chkAutoBackupsData = nullptr, *chkDeleteOld = nullptr;
    QGroupBox *grpBackground = nullptr;
    QCheckBox *chkBckgUse = nullptr, *chkbckgStretch = nullptr;
    QLabel *lblBckgFile = nullptr;
    QLineEdit *editBckgFile = nullptr;
    QPushButton *btnBckgSelect = nullptr;
    QGroupBox *grpAutoupdates = nullptr;
    QCheckBox *chkAutoCheck = nullptr, *chkDownloadMessages = nullptr, *chkProxyUse = nullptr;
    QLabel *lblProxyServer = nullptr, *lblProxyPort = nullptr;
    QLineEdit *editProxyServer = nullptr, *editProxyPort = nullptr;
    QToolButton *udProxyPortUp = nullptr, *udProxyPortDown = nullptr;

    // Page 6, sub-page "Část 2"
    QGroupBox *grpRemind = nullptr;
    QCheckBox *checkRemindControls = nullptr;
    QLabel *lblRemindDayBefore = nullptr;
    QSpinBox *editPripominkyKontrol = nullptr;
    QGroupBox *grpAutoRun = nullptr;
    QCheckBox *checkAutoRun = nullptr, *checkAutoEvents = nullptr;
    QGroupBox *grpOthers = nullptr;
    QCheckBox *checkFaultMail = nullptr;
    QGroupBox *grpPriceType = nullptr;
    QLabel *lblCenSazba1 = nullptr, *lblCenSazba2 = nullptr, *lblCenSazba3 = nullptr;
    QLineEdit *editCenSazba1 = nullptr, *editCenSazba2 = nullptr, *editCenSazba3 = nullptr;

    QPushButton *btnSave = nullptr, *btnStorno = nullptr;

    // The groups the user touched since the dialog was shown; "Uložit" applies
    // only those.
    bool rateNamesTouched = false;
    bool backgroundTouched = false;
    bool locationTouched = false;
    bool updateTouched = false;
    bool customerTypesTouched = false; // kept, but nothing depends on it

    // Fills the controls from the settings and shows the dialog modally.
    void ShowDialog();
    // Fills every control from the settings (each showing).
    void FormShow();
    void btnSaveClick();
    void Jazyk() override;
    // Checks the language setting, fills lvLng and applies the chosen language.
    void NastavZobrazJazyk();
    void lvLngClick(QTreeWidgetItem *item);

    void btnBrowseDataClick();
    void btnBckgSelectClick();
    void checkAutoRunClick();
    void comboZaokrouhlovaniChange(int index);

    void btnAddTypeCustClick();
    void btnEditTypeCustClick();
    void btnDelTypeCustClick();
    void btnAddTypeGoodsClick();
    void btnEditTypeGoodsClick();
    void btnDelTypeGoodsClick();
    void btnAddStateGoodsClick();
    void btnEditStateGoodsClick();
    void btnDelStateGoodsClick();

    // The nine codebook buttons (usable only while the database is open).
    QList<QWidget *> codebookButtons() const;
    // The grid showing a codebook.
    QTableView *gridOf(Codebook codebook) const;

private:
    void buildPage1();
    void buildPage2();
    void buildPage3();
    void buildPage4();
    void buildPage5();
    void buildPage6();
    void radioToggled();
    void fillColumnTitles();
    void recaptionGoodsPrices(const QString &currency);
    void addEntry(Codebook codebook);
    void editEntry(Codebook codebook);
    void deleteEntry(Codebook codebook);
    void openCodebooks();
    void stepProxyPort(int delta);

    CodebookModel *m_customerTypes = nullptr;
    CodebookModel *m_goodsTypes = nullptr;
    CodebookModel *m_goodsStates = nullptr;
};

// The program's one settings dialog (nullptr until it is created).
extern Tfrm_nastaveni *frm_nastaveni;
