// The rental editor: one rental entered, changed, returned or looked at.
// Modes: "VYPUJC" (new rental), "EDIT_VYPUJC", "EDIT_VRAC", "SHOW_VYPUJC",
// "SHOW_VRAC"; RecordId names the rental of the four last ones.
#pragma once

#include "base/language.h"
#include "rentals/rentallogic.h"
#include "rentals/rentalsave.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class CustomerChoiceModel;
class GoodsChoiceModel;

class Tfrm_vypujcka : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_vypujcka(QWidget *parent = nullptr);
    ~Tfrm_vypujcka() override;

    void Jazyk() override;

    QString Mode;
    int RecordId = 0;
    bool LentBefore = true;
    bool LentAfter = true;
    int LoadedNumber = 0;
    // "VYPUJC" from the planner: these goods go into the first slots and the
    // period into the dates; taken once by the next activation.
    QList<int> PresetGoods;
    QDateTime PresetFrom, PresetTo;

    // One goods slot's controls.
    struct Slot {
        QGroupBox *grp;
        QCheckBox *check;
        QLabel *lblNazev, *lblKod, *lblZaloha, *lblCena[3], *lblMena, *lblPoznamky;
        QComboBox *nazev, *kod;
        QLineEdit *zaloha, *cena[3], *poznamky;
        QPushButton *btnPoznamky, *btnShow, *btnFoto;
    };
    static constexpr int SlotCount = 15;
    std::array<Slot, SlotCount> goodsSlots{};

    QTabWidget *PageControlMain, *PageControlZak;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5, *TabSheet6, *TabSheet7, *TabSheet8;
    QPushButton *btnSave, *btnCancel, *btnVratit, *btnShowZakaznik;
    std::array<QPushButton *, 4> btnNext{};
    QGroupBox *grpkontakt, *grpCeny, *grpVypujcitel;
    QLineEdit *editCislo, *editZalohaCelk, *editSleva, *editCenaCelk, *editTypZak;
    QComboBox *comboStav, *comboJmeno, *comboFirma, *comboRodneC, *comboIco, *comboRazeni;
    QDateEdit *DateTimePickerOdDatum, *DateTimePickerDoDatum, *DateTimePickerNovyZakDenOP, *DateTimePickerZasVydaniOP;
    QTimeEdit *DateTimePickerOdCas, *DateTimePickerDoCas;
    QLabel *lblCislo, *lblStav, *lblOd, *lblDo, *lblDobaPujceni, *lblZalohaCelk, *lblSleva, *lblCena, *lblMena20,
        *lblMena21, *lblProcento, *lblJmeno, *lblFirma, *lblRodneC, *lblIco, *lblTypZak, *lblRazeni, *lblStatusZak,
        *lblAdresa, *lblZastoupen, *lblNovyZakDenVydaniOP, *lblZasDenVydaniOP;
    // The customer typed in by hand and the representative.
    QLineEdit *editNovyZakJmeno, *editNovyZakFirma, *editNovyZakIco, *editNovyZakDic, *editNovyZakCisloOP,
        *editNovyZakOPVydan, *editNovyZakRodneC, *editNovyZakTel, *editNovyZakOstatni, *editNovyZakUlice,
        *editNovyZakCislo, *editNovyZakMesto, *editNovyZakPsc;
    QLineEdit *editZastupJmeno, *editZastupRodneC, *editZastupCisloOP, *editZastupOPVydan;

    CustomerChoiceModel *customers() const { return m_customers; }
    GoodsChoiceModel *goods() const { return m_goods; }
    const RentalPrice &price() const { return m_price; }

    // The thirteen typed-in customer edits with their RENT columns, in storage order.
    QList<QPair<QLineEdit *, QString>> typedCustomerFields() const;
    QList<QLineEdit *> representativeEdits() const;

    // Handlers.
    void FormActivate();
    void NastavZak(int position);
    void NastavZbozi(int position, QComboBox *list);
    void VypoctiZalohu();
    void editSlevaChange(const QString &text);
    void editCenaCelkChange(const QString &text);
    void DateTimePickerDoDatumChange();
    void dobaPujceni();
    void comboRazeniChange(int index);
    void PageControlZakChange(int index);
    void btnShowZakaznikClick();
    void checkZboziClick(int slot);
    void btnNextClick(int which);
    void UpravaPoznamky(int slot);
    void btnShowZboziClick(int slot);
    void btnFotoZboziClick(int slot);
    void btnVratitClick();
    void btnSaveClick();

    // The stored customer's position in the customer lists.
    int selectedCustomer() const;
    // The slot (1 … 15) whose name or code list this is; 0 for none.
    int slotOf(const QComboBox *list) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildMainTab();
    void buildCustomerGroup(QWidget *parent);
    QWidget *buildGoodsTab(int firstSlot, QPushButton *next);
    void buildSlot(int k);
    void setupGoodsList(QComboBox *c, int column);
    void setupCustomerList(QComboBox *c, int column);
    void setSlotEnabled(Slot &s, bool on, bool goodsLists);
    void setSlotGood(Slot &s, int position);
    void setPriceLabels();
    void setStateShown(bool lent);
    void showTotal(double total);
    void PoleZakaznikuClearAndSet();
    void PoleZboziClearAndSet();
    void activateNew();
    void applyPreset();
    bool loadRental();
    void finalEnabling();
    QString text(const char *key) const;
    RentalValues collectValues() const;
    bool completeValues();
    bool runChecks();
    void handleResult(const SaveResult &result, bool isNew);
    void askCollision(const SaveEvent &e);

    CustomerChoiceModel *m_customers;
    GoodsChoiceModel *m_goods;
    RentalPrice m_price;
    QList<QString> m_typeNames;
    bool m_settingGood = false;
    bool m_settingCustomer = false;
    bool m_settingPrice = false;
    // The rental as loaded: its customer and its slots' RENT_GOOD rows.
    int m_loadedCustomer = 0;
    std::array<int, SlotCount> m_loadedRentGood{};
    std::array<int, SlotCount> m_loadedGood{};
};

extern Tfrm_vypujcka *frm_vypujcka;
