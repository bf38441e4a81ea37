/*
 * Edits one reservation of a good and writes it to the database. The caller fills the public
 * fields first, since showing the dialog runs FormActivate, which loads the customers and then the
 * stored reservation or the proposed times. Saving checks the entry against the good's current
 * rental and its reservations read afresh, writes in one unit of work and only then accepts the
 * dialog. Each failed check returns with the dialog still open and the entries kept.
 */
#include "goods/frm_rezerv.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "base/shared.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/newids.h"
#include "data/writeunit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("frmRezervation");
constexpr int kOwnerLength = 128;
// Applied while typing and again on saving.
constexpr int kNoteLength = 255;

QString fr(const char *key)
{
    return Tr(kSection, QLatin1String(key));
}

// Uses the same format as the date editors, so that messages read like the entered values;
// timeText does the same for the time editors.
QString dateText(const QDateTime &t)
{
    return t.date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString timeText(const QDateTime &t)
{
    return t.time().toString(QStringLiteral("HH:mm"));
}

} // namespace

Tfrm_rezerv::Tfrm_rezerv(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_rezerv"));
    setWindowTitle(QStringLiteral("Rezervace zboží:"));
    setModal(true);

    grpRezerv = new QGroupBox(QStringLiteral("Specifikace rezervace:"), this);
    grpRezerv->setObjectName(QStringLiteral("grpRezerv"));
    // Names the widget and returns it with its own type, so that creating, naming and storing fit
    // in one statement.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    datumOd = named(new QDateEdit(grpRezerv), "datumOd");
    datumDo = named(new QDateEdit(grpRezerv), "datumDo");
    for (QDateEdit *d : {datumOd, datumDo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    casOd = named(new QTimeEdit(grpRezerv), "casOd");
    casDo = named(new QTimeEdit(grpRezerv), "casDo");
    for (QTimeEdit *t : {casOd, casDo})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    comboVlastnik = named(new QComboBox(grpRezerv), "comboVlastnik");
    comboVlastnik->setEditable(true);
    // The owner may be free text. Without NoInsert, pressing Enter would add the typed name to the
    // list of customers.
    comboVlastnik->setInsertPolicy(QComboBox::NoInsert);
    comboVlastnik->lineEdit()->setMaxLength(kOwnerLength);
    comboVlastnik->setMinimumContentsLength(30);
    memoPoznamka = named(new QPlainTextEdit(grpRezerv), "memoPoznamka");
    memoPoznamka->setFixedHeight(80);
    // QPlainTextEdit has no length limit of its own, so the text is cut after each change: of 300
    // pasted characters the first 255 stay. The blocker keeps setPlainText from calling this
    // handler again, and the cursor goes to the end because setPlainText puts it at the start.
    connect(memoPoznamka, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = memoPoznamka->toPlainText();
        if (text.size() > kNoteLength) {
            QSignalBlocker block(memoPoznamka);
            memoPoznamka->setPlainText(text.left(kNoteLength));
            memoPoznamka->moveCursor(QTextCursor::End);
        }
    });
    lblOd = named(new QLabel(QStringLiteral("Rezervovat od:"), grpRezerv), "lblOd");
    lblDo = named(new QLabel(QStringLiteral("Rezervovat do:"), grpRezerv), "lblDo");
    lblVlastnik = named(new QLabel(QStringLiteral("Rezervovat pro:"), grpRezerv), "lblVlastnik");
    lblPoznamka = named(new QLabel(QStringLiteral("Poznámka:"), grpRezerv), "lblPoznamka");
    lblVypujceno1 = named(new QLabel(grpRezerv), "lblVypujceno1");
    lblVypujceno2 = named(new QLabel(grpRezerv), "lblVypujceno2");
    lblOd->setBuddy(datumOd);
    lblDo->setBuddy(datumDo);
    lblVlastnik->setBuddy(comboVlastnik);
    lblPoznamka->setBuddy(memoPoznamka);

    auto *g = new QGridLayout(grpRezerv);
    g->addWidget(lblOd, 0, 0);
    g->addWidget(datumOd, 0, 1);
    g->addWidget(casOd, 0, 2);
    g->addWidget(lblDo, 1, 0);
    g->addWidget(datumDo, 1, 1);
    g->addWidget(casDo, 1, 2);
    g->addWidget(lblVlastnik, 2, 0);
    g->addWidget(comboVlastnik, 2, 1, 1, 2);
    g->addWidget(lblPoznamka, 3, 0, Qt::AlignTop);
    g->addWidget(memoPoznamka, 3, 1, 1, 2);
    g->addWidget(lblVypujceno1, 4, 0, 1, 3);
    g->addWidget(lblVypujceno2, 5, 0, 1, 3);
    g->setColumnStretch(1, 1);

    btnSave = new QPushButton(QStringLiteral("Uložit"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnStorno = new QPushButton(QStringLiteral("Storno"), this);
    btnStorno->setObjectName(QStringLiteral("btnStorno"));
    // Keeps Storno from becoming the default button when it gets the focus, so Enter isn't taken
    // over by it.
    btnStorno->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_rezerv::btnSaveClick);
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnStorno);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpRezerv);
    layout->addLayout(buttons);

    // Paired with the call in the destructor; the registration must not outlive the dialog.
    RegisterLocalizable(this);
    Jazyk();
}

Tfrm_rezerv::~Tfrm_rezerv()
{
    UnregisterLocalizable(this);
}

// Leaves out the two rental lines: they depend on GoodRented and are filled by FormActivate.
void Tfrm_rezerv::Jazyk()
{
    setWindowTitle(fr("Caption"));
    grpRezerv->setTitle(fr("Rezervace"));
    lblOd->setText(fr("RezervaceOd"));
    lblDo->setText(fr("RezervaceDo"));
    lblVlastnik->setText(fr("RezervacePro"));
    lblPoznamka->setText(fr("RezervaceInfo"));
    btnSave->setText(fr("btnSave"));
    btnStorno->setText(fr("btnStorno"));
}

void Tfrm_rezerv::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show by the program loads the data. Doing it on a restore from the window system as
    // well would overwrite what the user has entered.
    if (!event->spontaneous())
        FormActivate();
}

// Fills the owner list with the customers in order of ID. The inner join leaves out customers
// whose type has no row in TYPE_CUSTOMER. Either data module will do, the customer one first; with
// neither the list stays empty.
void Tfrm_rezerv::nacteniZakazniku()
{
    // The dialog can be shown more than once, and the items would otherwise pile up.
    comboVlastnik->clear();
    if (!DataModule_zakaznik && !DataModule_zbozi)
        return;
    SqlExecutor &sql = DataModule_zakaznik ? DataModule_zakaznik->IBSQL1 : DataModule_zbozi->IBSQL1;
    const db::RowSet rows = sql.select(QStringLiteral("SELECT A.JMENO, A.FIRMA FROM CUSTOMERS A JOIN TYPE_CUSTOMER B "
                                                      "ON A.ID_TYP=B.ID WHERE A.ID>0 ORDER BY A.ID"));
    QStringList items;
    items.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r)
        items << CompareItemText(rows.toString(r, 1), rows.toString(r, 0));
    comboVlastnik->addItems(items);
}

void Tfrm_rezerv::FormActivate()
{
    Jazyk();
    // Has to run before the owner is set below: adding items to an empty combo box selects the
    // first one and puts its text into the edit line.
    nacteniZakazniku();
    if (Mode == QLatin1String("EDIT") && DataModule_zbozi) {
        const db::RowSet row = DataModule_zbozi->IBSQL1.select(
            QStringLiteral("SELECT OD_CAS, DO_CAS, VLASTNIK, TEXT FROM RESERVE WHERE ID=?"), {ReservationId});
        if (row.rowCount() > 0) {
            const QDateTime od = row.toDateTime(0, 0), to = row.toDateTime(0, 1);
            datumOd->setDate(od.date());
            casOd->setTime(od.time());
            datumDo->setDate(to.date());
            casDo->setTime(to.time());
            comboVlastnik->setEditText(row.toString(0, 2));
            memoPoznamka->setPlainText(row.toString(0, 3));
        }
    } else {
        const QDateTime now = Clock::now();
        // Drops the seconds, which the editors don't show: 14:37:25 becomes 14:37.
        const QTime time = QTime(now.time().hour(), now.time().minute());
        const QDate first = ProposedStart.isValid() ? ProposedStart : now.date();
        datumOd->setDate(first);
        datumDo->setDate(first.addDays(1));
        casOd->setTime(time);
        casDo->setTime(time);
        // Removes the first customer, selected by the filling of the list, so that the user must
        // choose an owner.
        comboVlastnik->setEditText(QString());
        memoPoznamka->clear();
    }
    // Both branches set the colour, so a dialog shown again for a good that is no longer rented
    // doesn't stay red.
    QPalette pal = lblVypujceno1->palette();
    if (GoodRented) {
        lblVypujceno1->setText(fr("STR_IS_PUJCENO"));
        pal.setColor(QPalette::WindowText, Qt::red);
        lblVypujceno2->setText(FormatText(fr("STR_PUJCENO_TIME"), {dateText(RentedFrom), timeText(RentedFrom),
                                                                   dateText(RentedTo), timeText(RentedTo)}));
    } else {
        lblVypujceno1->setText(fr("STR_NO_PUJCENO"));
        pal.setColor(QPalette::WindowText, Qt::black);
        lblVypujceno2->clear();
    }
    lblVypujceno1->setPalette(pal);
    comboVlastnik->setFocus();
}

// Rebuilds the time from hour and minute, so that seconds carried by a loaded value are dropped:
// 14:37:25 gives 14:37:00. The checks and the stored row then hold what the user sees. end() does
// the same.
QDateTime Tfrm_rezerv::start() const
{
    return QDateTime(datumOd->date(), QTime(casOd->time().hour(), casOd->time().minute()));
}

QDateTime Tfrm_rezerv::end() const
{
    return QDateTime(datumDo->date(), QTime(casDo->time().hour(), casDo->time().minute()));
}

// Runs the checks from the cheapest to those that need the database, and writes only when all have
// passed. The dialog closes only after a commit.
void Tfrm_rezerv::btnSaveClick()
{
    const QString owner = comboVlastnik->currentText();
    // Trimming serves this test alone, so an owner of nothing but spaces is refused while other
    // text is stored as typed.
    if (owner.trimmed().isEmpty()) {
        ShowInfo(fr("STR_NO_FILL"));
        comboVlastnik->setFocus();
        return;
    }
    if (!DataModule_zbozi)
        return;
    TDataModule_zbozi &dm = *DataModule_zbozi;
    const QDateTime s = start(), e = end();
    const bool insert = Mode == QLatin1String("INSERT");
    // An unknown Mode ends here, so the write below can treat "not insert" as "EDIT".
    if (!insert && Mode != QLatin1String("EDIT"))
        return;

    // The good's other reservations as they are now.
    QList<ReservationSpan> others;
    // Read at the moment of saving, because reservations may have changed while the dialog was
    // open. When editing, the rows include the reservation itself, so its ID goes to
    // CheckReservation below; a new one passes 0.
    const db::RowSet rows = dm.IBSQL1.select(
        QStringLiteral("SELECT ID, OD_CAS, DO_CAS FROM RESERVE WHERE ID_ZBOZI=? ORDER BY ID"), {RecordId});
    for (int r = 0; r < rows.rowCount(); ++r)
        others << ReservationSpan{int(rows.toInt(r, 0)), rows.toDateTime(r, 1), rows.toDateTime(r, 2)};
    const ReservationCheck check =
        CheckReservation(s, e, CurrentRental{GoodRented, RentedFrom, RentedTo}, others, insert ? 0 : ReservationId);
    // None is the one result that goes on to the write. For a clash with a reservation the message
    // also gives the span of the other one, from check.other.
    switch (check.problem) {
    case ReservationProblem::StartAfterEnd:
        ShowInfo(fr("STR_WRONG_TIME"));
        return;
    case ReservationProblem::ClashWithRental:
        ShowInfo(fr("STR_WRONG_TIME3"));
        return;
    case ReservationProblem::ClashWithReservation:
        ShowInfo(FormatText(fr("STR_WRONG_TIME2"), {dateText(check.other.from), timeText(check.other.from),
                                                    dateText(check.other.to), timeText(check.other.to)}));
        return;
    case ReservationProblem::None:
        break;
    }

    const QString note = memoPoznamka->toPlainText().left(kNoteLength);
    // The statements form one unit, so the counter in GOODS and the row in RESERVE change together
    // or not at all.
    const bool committed = RunWrite(dm.main(), [&] {
        if (insert) {
            // COALESCE counts NULL as 0, so NULL becomes 1 and 2 becomes 3; plain NULL+1 would
            // stay NULL.
            dm.IBSQL1.exec(QStringLiteral("UPDATE GOODS SET REZERVACE=COALESCE(REZERVACE,0)+1 WHERE ID=?"), {RecordId});
            const int id = NextId(dm.IBSQL1, KeyColumn::ReservationId);
            dm.IBSQL1.exec(QStringLiteral("INSERT INTO RESERVE (ID, OD_CAS, DO_CAS, VLASTNIK, TEXT, ID_ZBOZI) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {id, s, e, owner, note, RecordId});
            // Set before the outcome of the commit is known, so the new ID is meaningful to the
            // caller only once the dialog has been accepted.
            ReservationId = id;
        } else {
            // Editing doesn't change the number of reservations, so the counter in GOODS is left
            // alone.
            dm.IBSQL1.exec(QStringLiteral("UPDATE RESERVE SET OD_CAS=?, DO_CAS=?, VLASTNIK=?, TEXT=? WHERE ID=?"),
                           {s, e, owner, note, ReservationId});
        }
    });
    // The dialog stays open with its entries, and the user can save again.
    if (!committed)
        return;
    // Refreshes the windows directly only when EventRefresh is off, and after the commit, so that
    // they read the new state.
    if (!Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
    accept();
}
