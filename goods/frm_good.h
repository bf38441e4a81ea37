// Tfrm_good: the goods editor, a modal window created once and reused. The
// caller sets Mode ("INSERT", "EDIT", "SHOW", "SHOW_ZVYPUJCEK") and, except for
// "SHOW", RecordId, then shows it with ShowModal. Besides the good's data it
// holds the good's reservations (a month calendar and a list), the rentals that
// included the good and the number of its rentals per month.
#pragma once

#include "base/language.h"
#include "goods/goodslogic.h"
#include "lists/listgrid.h"

#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QChartView;
class ReservationCalendar;

class Tfrm_good : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_good(QWidget *parent = nullptr);
    ~Tfrm_good() override;

    // The open state, set by the caller.
    QString Mode;
    int RecordId = 0;

    QTabWidget *PageControl = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
            *TabSheet5 = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

    // Main data.
    QGroupBox *grpHlavni = nullptr, *grpCeny = nullptr, *grpID = nullptr, *grpKontroly = nullptr;
    QLineEdit *editNazev = nullptr, *editPopis = nullptr;
    QComboBox *comboTyp = nullptr, *comboStav = nullptr;
    QLineEdit *editCena1 = nullptr, *editCena2 = nullptr, *editCena3 = nullptr, *editZaloha = nullptr;
    QLineEdit *editKod1 = nullptr, *editKod2 = nullptr, *editRokVyroby = nullptr;
    QDateEdit *dateKontrola1 = nullptr, *dateKontrola2 = nullptr;
    QLineEdit *editKontrola1 = nullptr, *editKontrola2 = nullptr;
    QLabel *lblNazev = nullptr, *lblTyp = nullptr, *lblStav = nullptr, *lblPopis = nullptr, *lblCena1 = nullptr,
           *lblCena2 = nullptr, *lblCena3 = nullptr, *lblZaloha = nullptr, *lblKod1 = nullptr, *lblKod2 = nullptr,
           *lblRokVyroby = nullptr, *lblKontrola1 = nullptr, *lblKontrola2 = nullptr, *lblKontrolaDatum = nullptr,
           *lblKontrolaDatum2 = nullptr, *lblKontrolaPopis = nullptr;
    QLabel *lblMena1 = nullptr, *lblMena2 = nullptr, *lblMena3 = nullptr, *lblMena4 = nullptr;

    // Notes and photo.
    QGroupBox *grpPoznamky = nullptr, *grpFoto = nullptr;
    QPlainTextEdit *richPoznamky = nullptr;
    QLabel *lblCestaPopis = nullptr, *lblCesta = nullptr, *lblNahled = nullptr, *imageZbozi = nullptr;
    QPushButton *btnFotoAdd = nullptr, *btnFotoClear = nullptr;

    // Reservations.
    QTabWidget *PageControlRezervace = nullptr;
    QWidget *TabSheet6 = nullptr, *TabSheet7 = nullptr;
    QGroupBox *grpkalendar = nullptr, *grpRezervaceSeznam = nullptr;
    ReservationCalendar *kalendar = nullptr;
    QLabel *lblRezervacePopis = nullptr, *lblvypujckyPopis = nullptr, *lblPocetRezerv = nullptr;
    ListGrid *gridReserve = nullptr;
    QPushButton *btnAddRerezv = nullptr, *btnEditRezerv = nullptr, *btnDeleteRezerv = nullptr;

    // Rentals and statistics.
    QGroupBox *grpVypujcky = nullptr, *grpMesicni = nullptr;
    QCheckBox *checkVypujcene = nullptr, *checkVracene = nullptr;
    ListGrid *gridRentGood = nullptr;
    QLabel *lblPorovnat = nullptr, *lblRok = nullptr;
    QComboBox *comboAllGoods = nullptr, *comboRok = nullptr;
    QTableWidget *StringGrid = nullptr;
    QChartView *DBChart1 = nullptr;

    // The comparison list (entry 0: none).
    QList<TGoodsCompare> GoodsCompare;
    // The good's rental when the editor opened it.
    CurrentRental Rental;
    // The two grids' sorts: the field is reset on each opening, the direction kept.
    ListSort ReserveSort, RentSort;

    // The data controls and the field labels.
    QList<QWidget *> inputControls() const;
    QList<QLabel *> fieldLabels() const;

    void Jazyk() override;
    void FormActivate();
    void btnSaveClick();
    void btnFotoAddClick();
    void btnFotoClearClick();
    // Recolours the inspection dates.
    void BarvaKontrol();
    void dateKontrola1Change();
    void dateKontrola2Change();

    // Rentals and statistics.
    void nacteniZbozi();
    void prehledVypujcek();
    // The good's rentals (their IDs), found once per opening.
    void findRentals();
    void checkVypujceneClick();
    void comboAllGoodsChange();
    void gridRentGoodTitleClick(const QString &field);

    // Reservations.
    void zobrazRezervace();
    void zobrazKalendar();
    void btnAddRerezvClick();
    void btnEditRezervClick();
    void btnDeleteRezervClick();
    void gridReserveTitleClick(const QString &field);

    // Shows a picture file in the preview, read scaled on a worker thread
    // (photoShown follows); false (preview hidden) when there is no file. A
    // `chosen` file that is no readable image is told and not kept.
    bool showPhoto(const QString &path, bool chosen = false);

signals:
    void photoShown(bool ok);

public:
    // Chooses a picture file (tests replace it); empty when none was chosen.
    static std::function<QString(QWidget *)> &PhotoChooser();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_photoPath;       // the photo being shown or read
    QString m_previousPhoto;   // the photo before the last choice
    void buildMainTab();
    void buildNotesTab();
    void buildReservationsTab();
    void buildOverviewTabs();
    void setInputsEnabled(bool on);
    void setReservationButtonsEnabled(bool on);
    void loadCodebooks();
    void priceLabels();
    void fillFromRow(Query &query, int row);
    // The GOODS columns the window writes and their values as it shows them.
    static QStringList formColumns();
    QVariantList formValues() const;
    QVariantList m_loadedValues;
    void setStatisticsHeadings(int columns);
    void prehledCaptions();
    void openReservationEditor(const QString &mode, int reservationId);
    int selectedReservationId() const;

    bool m_filling = false;
    bool m_kontrolaUnset[2] = {false, false};
    GoodRentalFigures m_figures;
    QList<int> m_rentalIds;
};

extern Tfrm_good *frm_good;
