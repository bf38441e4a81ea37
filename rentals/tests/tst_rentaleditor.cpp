// The rental editor as the user meets it: what each mode enables, hides and
// fills; goods slots (the same good twice, deposits, typed codes, compacted
// storage); the discount and the rounding in the window; the period; the
// checks of the save (customer, evidence number, rented goods, reservation
// collisions); a failing write that keeps the window open; a rental whose good
// and customer were deleted since.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "data/columnlimits.h"
#include "lists/fieldlimits.h"
#include "rentals/frm_edittext.h"
#include "rentals/frm_vypujcka.h"
#include "rentals/rentalchoice.h"
#include "rentals/tests/rentalrows.h"
#include "tests/testdb.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QPainter>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QApplication>
#include <QtTest>

using namespace rentrows;

// Drives the real rental window against a fresh test database and checks both what the window
// shows and what the tables hold afterwards. init() builds the database, the modules, the scripted
// message boxes and one editor; open() then shows that editor modally and runs a test's lambda
// inside it, and the lambda's return value becomes the dialog's result. Messages and questions
// land in m_msgs, where the answers are queued beforehand. Checks inside those lambdas sit in
// nested void lambdas, because the QtTest macros leave a function with a plain return, which a
// lambda returning int cannot do.
class TestRentalEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newRentalActivation();
    void existingModes_data();
    void existingModes();
    void typedInCustomerIsLoadedIntoItsFields();
    void sameGoodInTwoSlotsIsRefused_data();
    void sameGoodInTwoSlotsIsRefused();
    void typingACodeChoosesTheGood();
    void scannerEnterNeverSaves();
    void typedTotalPrice_data();
    void typedTotalPrice();
    void typedInFieldsHoldWhatTheirColumnsHold();
    void spacesAreNoCustomerName();
    void depositsAreSummed();
    void discountInTheWindow();
    void roundingAtSave_data();
    void roundingAtSave();
    void periodCheckAndRentalTime();
    void returnButton();
    void newRentalIsStoredCompacted();
    void presetGoodsAndPeriod();
    void evidenceNumber_data();
    void evidenceNumber();
    void customerChecks();
    void rentedGoodsInSlotOrder();
    void reservationCollision();
    void failingWriteKeepsTheWindowOpen_data();
    void failingWriteKeepsTheWindowOpen();
    void deletedGoodAndCustomerAreMarked();
    void noteEditor();
    void screenshots();

private:
    // Shows the editor in the given mode and runs the check while it is open. The result is that
    // of the modal dialog, so a test can tell a stored rental (Accepted) from a refused or
    // abandoned one.
    int open(const QString &mode, int recordId, const std::function<int(Tfrm_vypujcka &)> &check);
    // Checks slot k and chooses the good with this ID in it.
    void pick(Tfrm_vypujcka &e, int slot, int goodId);
    // ID 0 stands for no customer and selects the placeholder in the first row of the list.
    void chooseCustomer(Tfrm_vypujcka &e, int customerId);
    // A rental stored through the editor: customer 1, the goods in slots 1, 2, …
    int storeRental(const QList<int> &goods, double total = 1000, int customer = 1);
    // The executor belongs to the editor's own module, so these reads and writes go through the
    // same object family the window works with. Direct changes are followed by CommitWork() before
    // the editor is opened on them.
    SqlExecutor &sql() { return m_m->vypujcka->IBSQL1; }

    // Declared in the order of dependence: the modules connect to the database file and the editor
    // works on the modules. Members are destroyed in reverse order, which matches the explicit
    // resets in cleanup().
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tfrm_vypujcka> m_editor;
};

// The 30 seconds are there on purpose for the checks: a new rental must start at 8:00 sharp, so
// the window is seen to drop the seconds of the clock.
const QDateTime kNow(QDate(2024, 6, 10), QTime(8, 0, 30));

// Builds the whole world anew for each test function and each data row, so IDs and evidence
// numbers start from the same state and a stored rental never leaks into the next case. Settings,
// clock and language are global and are therefore set here too, before the editor is constructed.
void TestRentalEditor::init()
{
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.User.Id = 1;
    Clock::setFixed(kNow);
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &s = sql();
    // Customer 1 brings a 20 % discount, which many expected prices below depend on, and starts
    // with AKT_PUJC at -1. Customer 2 has no discount and starts at 0, so tests that want a typed
    // price stored unchanged choose customer 2.
    addCustomer(s, 1, QStringLiteral("Jan Novák"), 2, 20);
    addCustomer(s, 2, QStringLiteral("Petra Svobodová"), 1, 0, 0);
    addGood(s, 1, QStringLiteral("Bruska"), QStringLiteral("B-100"), 100, 500);
    addGood(s, 2, QStringLiteral("Pila"), QStringLiteral("P-200"), 200, 300);
    // Goods 3 and 7 are marked as out on rent by the last argument, PUJCENI. The tests of refused
    // goods need two of them to see that both are reported.
    addGood(s, 3, QStringLiteral("Vrtačka"), QStringLiteral("V-300"), 300, 100, 1);
    addGood(s, 4, QStringLiteral("Sekačka"), QStringLiteral("S-400"), 400, 200, 0, 1);
    addGood(s, 5, QStringLiteral("Žebřík"), QStringLiteral("Z-500"), 50, 100);
    addGood(s, 6, QStringLiteral("Lešení"), QStringLiteral("L-600"), 60, 100);
    addGood(s, 7, QStringLiteral("Míchačka"), QStringLiteral("M-700"), 70, 100, 1);
    addGood(s, 8, QStringLiteral("Kompresor"), QStringLiteral("K-800"), 80, 100);
    // The reservation belongs to good 4, whose row above carries the matching REZERVACE flag. Both
    // have to agree, because the collision test checks that the row goes and the flag falls back
    // to 0.
    addReservation(s, 1, 4, QDateTime(kNow.date(), QTime(10, 0)), QDateTime(kNow.date(), QTime(12, 0)),
                   QStringLiteral("Karel Dvořák"));
    // The rows were inserted in an open transaction; committing them keeps a later rollback by a
    // failing save from taking the test data away with it.
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
    m_editor = std::make_unique<Tfrm_vypujcka>();
}

// Takes things down from the user of a thing to the thing itself: window, messages, modules,
// database. Removing the database earlier would pull it from under modules that are still
// connected. The fixed clock is global, so kNow is replaced by a null time as well.
void TestRentalEditor::cleanup()
{
    m_editor.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

// Mode and record ID have to be set before the dialog is shown, since the checks find the fields
// already filled. The handler answers for any modal dialog: the editor gets the test's check,
// another dialog is rejected. It is installed anew on each call, so a handler that a test puts in
// its place lasts until the next open().
int TestRentalEditor::open(const QString &mode, int recordId, const std::function<int(Tfrm_vypujcka &)> &check)
{
    m_editor->Mode = mode;
    m_editor->RecordId = recordId;
    m_msgs->onModal = [&](QDialog *d) { return d == m_editor.get() ? check(*m_editor) : QDialog::Rejected; };
    return ShowModal(m_editor.get());
}

// Slots are counted from 1 as the user sees them, while the array starts at 0. The box is clicked
// only when it is unticked, because a click toggles it and a second one would empty the slot. Good
// ID 0 selects row 0, the "no good" entry.
void TestRentalEditor::pick(Tfrm_vypujcka &e, int slot, int goodId)
{
    Tfrm_vypujcka::Slot &s = e.goodsSlots[size_t(slot - 1)];
    if (!s.check->isChecked())
        s.check->click();
    s.nazev->setCurrentIndex(goodId ? e.goods()->find(goodId) : 0);
}

// Goes through the name list; the row is looked up in the customer model that this list shares
// with the other customer lists, so one index fits them all.
void TestRentalEditor::chooseCustomer(Tfrm_vypujcka &e, int customerId)
{
    e.comboJmeno->setCurrentIndex(customerId ? e.customers()->find(customerId) : 0);
}

// Fills and saves a new rental as a user would and returns its ID, or 0 when the save was refused.
// Customer 0 means a typed-in firm on the second customer tab. The price comes last because
// choosing a customer recalculates it: 900 set before customer 1 with 20 % would turn into 720.
int TestRentalEditor::storeRental(const QList<int> &goods, double total, int customer)
{
    const int before = sql().scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM RENT")).toInt();
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        if (customer)
            chooseCustomer(e, customer);
        else
            e.PageControlZak->setCurrentIndex(1), e.editNovyZakFirma->setText(QStringLiteral("ABC s.r.o."));
        for (int i = 0; i < goods.size(); ++i) {
            // A goods tab holds three slots, so from the fourth good on the button leading to the
            // slot's tab is clicked first. Index 3 gives 3 / 3 - 1 = 0, the first button; index 6
            // gives 1, the second.
            if (i >= 3)
                e.btnNext[size_t(i / 3 - 1)]->click();
            pick(e, i + 1, goods[i]);
        }
        e.editCenaCelk->setText(QString::number(total));
        // setText() emits textChanged but not textEdited. The signal is sent by hand so that the
        // price counts as typed by the user.
        emit e.editCenaCelk->textEdited(e.editCenaCelk->text());
        e.btnSaveClick();
        return e.result();
    });
    // A window closed without success returns 0. The comparison with the highest ID from before
    // also yields 0 when the dialog was accepted but no row was added, so callers can simply test
    // for a positive ID.
    if (r != QDialog::Accepted)
        return 0;
    return sql().scalar(QStringLiteral("SELECT MAX(ID) FROM RENT")).toInt() > before
        ? sql().scalar(QStringLiteral("SELECT MAX(ID) FROM RENT")).toInt()
        : 0;
}

// Uses one editor object twice, because the window is kept between openings. The first round
// stores a rental and leaves text in a customer field; the second must show none of it, neither
// goods nor prices nor the typed name.
void TestRentalEditor::newRentalActivation()
{
    // An earlier opening filled everything.
    const int id = storeRental({1});
    QVERIFY(id > 0);
    m_editor->editNovyZakJmeno->setText(QStringLiteral("zbytek"));
    open(QStringLiteral("VYPUJC"), 0, [](Tfrm_vypujcka &e) {
        [&] {
            // The rental stored just before took number 1, so 2 is offered. LoadedNumber stays 0,
            // since a new rental has no number of its own yet; an existing one reports its stored
            // number there.
            QCOMPARE(e.editCislo->text(), QStringLiteral("2"));
            QCOMPARE(e.LoadedNumber, 0);
            QVERIFY(e.LentBefore && e.LentAfter);
            QCOMPARE(e.DateTimePickerOdDatum->date(), QDate(2024, 6, 10));
            QCOMPARE(e.DateTimePickerOdCas->time(), QTime(8, 0));
            // The default period is one day: from 10 June 8:00 to 11 June 8:00.
            QCOMPARE(e.DateTimePickerDoDatum->date(), QDate(2024, 6, 11));
            QCOMPARE(e.DateTimePickerDoCas->time(), QTime(8, 0));
            // The expected date is 365 days before the fixed day. The leap day of February 2024
            // lies between them, hence 11 June and not 10 June.
            QCOMPARE(e.DateTimePickerZasVydaniOP->date(), QDate(2023, 6, 11));
            QCOMPARE(e.comboStav->currentIndex(), 0);
            QVERIFY(!e.comboStav->isEnabled());
            QVERIFY(e.btnSave->isEnabled());
            QVERIFY(e.btnVratit->isHidden());
            QVERIFY(e.lblDobaPujceni->isHidden());
            QVERIFY(e.PageControlZak->isTabVisible(0) && e.PageControlZak->isTabVisible(1));
            QCOMPARE(e.PageControlZak->currentIndex(), 0);
            QVERIFY(e.comboJmeno->isEnabled() && e.comboRazeni->isVisible());
            QCOMPARE(e.comboJmeno->currentIndex(), 0);
            // The fields come as pairs, the edit first and a text second; the text names the field
            // when a check fails.
            for (const auto &f : e.typedCustomerFields())
                QVERIFY2(f.first->text().isEmpty() && f.first->isEnabled(), qPrintable(f.second));
            QVERIFY(e.PageControlMain->isTabVisible(1));
            // Tab 1 holds the first three slots. The later goods tabs stay hidden until a good or
            // a "next" button needs them.
            for (int t = 2; t <= 5; ++t)
                QVERIFY(!e.PageControlMain->isTabVisible(t));
            for (QPushButton *b : e.btnNext)
                QVERIFY(!b->isHidden());
            QCOMPARE(e.editZalohaCelk->text(), QStringLiteral("0"));
            QCOMPARE(e.editCenaCelk->text(), QStringLiteral("0,00"));
            for (const auto &s : e.goodsSlots) {
                QVERIFY(s.check->isEnabled() && !s.check->isChecked());
                QVERIFY(!s.nazev->isEnabled() && !s.cena[0]->isEnabled());
                QCOMPARE(s.nazev->currentIndex(), 0);
            }
            // 8 goods and "no good"; 2 customers and the placeholder.
            QCOMPARE(e.goodsSlots[0].nazev->count(), 9);
            QCOMPARE(e.comboFirma->count(), 3);
            // The customers' lists all show one shared model.
            QCOMPARE(e.comboJmeno->model(), e.comboIco->model());
            QCOMPARE(e.goodsSlots[0].nazev->model(), e.goodsSlots[14].kod->model());
        }();
        return QDialog::Rejected;
    });
}

// The four modes are two independent choices: lent or returned, editable or just shown. The
// expectations in the test are derived from these two flags, so a new mode needs only its row
// here.
void TestRentalEditor::existingModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("returned");
    QTest::addColumn<bool>("editable");
    QTest::newRow("EDIT_VYPUJC") << "EDIT_VYPUJC" << false << true;
    QTest::newRow("SHOW_VYPUJC") << "SHOW_VYPUJC" << false << false;
    QTest::newRow("EDIT_VRAC") << "EDIT_VRAC" << true << true;
    QTest::newRow("SHOW_VRAC") << "SHOW_VRAC" << true << false;
}

// Five goods fill slots 1 to 5 and so exactly two goods tabs. The price of 900 was entered with
// customer 1's 20 % already in force, so it must come back as 900 and not be discounted again on
// loading.
void TestRentalEditor::existingModes()
{
    QFETCH(QString, mode);
    QFETCH(bool, returned);
    QFETCH(bool, editable);
    const int id = storeRental({1, 2, 8, 5, 6}, 900);
    QVERIFY(id > 0);
    // Only the state column is switched, directly in the table. The goods and the customer keep
    // the figures of a lent rental, which does not matter here because the test looks at the
    // window alone.
    if (returned)
        sql().exec(QStringLiteral("UPDATE RENT SET STAV_PUJC=0 WHERE ID=?"), {id}), m_m->main.CommitWork();
    open(mode, id, [&](Tfrm_vypujcka &e) {
        [&] {
            QCOMPARE(e.LentBefore, !returned);
            QCOMPARE(e.comboStav->currentIndex(), returned ? 1 : 0);
            // Returning makes sense for a rental that is still lent and may be changed, so the
            // button shows in EDIT_VYPUJC alone of the four modes.
            QCOMPARE(e.btnVratit->isHidden(), returned || !editable);
            QCOMPARE(e.lblDobaPujceni->isHidden(), !returned);
            QCOMPARE(e.btnSave->isEnabled(), editable);
            QCOMPARE(e.LoadedNumber, 1);
            QCOMPARE(e.editCislo->text(), QStringLiteral("1"));
            QCOMPARE(e.editCenaCelk->text(), QStringLiteral("900,00"));
            QCOMPARE(e.editSleva->text(), QStringLiteral("20"));
            // The sum of the five deposits: 500 + 300 + 100 + 100 + 100.
            QCOMPARE(e.editZalohaCelk->text(), QStringLiteral("1100"));
            // The stored customer, alone and fixed.
            QVERIFY(e.PageControlZak->isTabVisible(0));
            QVERIFY(!e.PageControlZak->isTabVisible(1));
            QCOMPARE(e.comboJmeno->currentText(), QStringLiteral("Jan Novák"));
            QVERIFY(!e.comboJmeno->isEnabled());
            QVERIFY(e.comboRazeni->isHidden() && e.btnShowZakaznik->isHidden());
            for (const auto &f : e.typedCustomerFields())
                QVERIFY(f.first->text().isEmpty());
            QCOMPARE(e.editZastupJmeno->isEnabled(), editable);
            QCOMPARE(e.editCenaCelk->isEnabled(), editable);
            // Goods tabs of used slots only; no adding.
            QVERIFY(e.PageControlMain->isTabVisible(1) && e.PageControlMain->isTabVisible(2));
            for (int t = 3; t <= 5; ++t)
                QVERIFY(!e.PageControlMain->isTabVisible(t));
            for (QPushButton *b : e.btnNext)
                QVERIFY(b->isHidden());
            // In the order of the stored IDs 1, 2, 8, 5, 6, not sorted by ID or name; the slots
            // must keep the order in which the goods were chosen.
            const QStringList names{"Bruska", "Pila", "Kompresor", "Žebřík", "Lešení"};
            for (int k = 0; k < 15; ++k) {
                const auto &s = e.goodsSlots[size_t(k)];
                // Which goods are in an existing rental is fixed even in the edit modes. What the
                // editable flag opens is the prices and the deposit of the used slots, while the
                // buttons for the good and its note work in both cases.
                QVERIFY(!s.check->isEnabled());
                QVERIFY(!s.nazev->isEnabled() && !s.kod->isEnabled());
                QCOMPARE(s.check->isChecked(), k < 5);
                if (k < 5) {
                    QCOMPARE(s.nazev->currentText(), names[k]);
                    QCOMPARE(s.cena[0]->isEnabled(), editable);
                    QCOMPARE(s.zaloha->isEnabled(), editable);
                    QVERIFY(s.btnShow->isEnabled() && s.btnPoznamky->isEnabled());
                } else {
                    QVERIFY(!s.cena[0]->isEnabled() && !s.zaloha->isEnabled() && !s.btnPoznamky->isEnabled());
                }
            }
        }();
        return QDialog::Rejected;
    });
}

// Builds the rental by SQL, so the loading is tested apart from the saving. ID_ZAK 0 with names in
// the ZAK_ columns is what makes it a rental of a typed-in customer; the tab of stored customers
// must then be hidden.
void TestRentalEditor::typedInCustomerIsLoadedIntoItsFields()
{
    // The entry has ID 1 and refers to good 2. ID_ZBOZI1 in the rental below holds the entry's ID,
    // not the good's, so mixing the two up would show a different good.
    sql().exec(QStringLiteral("INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA) VALUES (1, 2, 1, 2, 3, 4, 'x')"));
    sql().exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, PUJC_OD, PUJC_DO, CENA_CELK, ZALOHA_CELK, SLEVA, ID_ZAK, "
                              "ZAK_JMENO, ZAK_DIC, ZAK_OSTATNI, ZAK_FMESTO, ID_ZBOZI1) VALUES (1, 7, 1, ?, ?, 100, 4, 0, 0, "
                              "'Karel Ručně', 'CZ123', 'řidičák', 'Brno', 1)"),
               {kNow, kNow.addDays(1)});
    m_m->main.CommitWork();
    open(QStringLiteral("EDIT_VYPUJC"), 1, [](Tfrm_vypujcka &e) {
        [&] {
            QVERIFY(!e.PageControlZak->isTabVisible(0));
            QVERIFY(e.PageControlZak->isTabVisible(1));
            QCOMPARE(e.editNovyZakJmeno->text(), QStringLiteral("Karel Ručně"));
            QCOMPARE(e.editNovyZakDic->text(), QStringLiteral("CZ123"));
            QCOMPARE(e.editNovyZakOstatni->text(), QStringLiteral("řidičák"));
            QCOMPARE(e.editNovyZakMesto->text(), QStringLiteral("Brno"));
            QCOMPARE(e.goodsSlots[0].poznamky->text(), QStringLiteral("x"));
            // cena[0] to cena[2] stand for CENA1 to CENA3, so index 2 shows the stored 3.
            QCOMPARE(e.goodsSlots[0].cena[2]->text(), QStringLiteral("3"));
        }();
        return QDialog::Rejected;
    });
}

// A good can be chosen from the list of names or the list of codes; the refusal has to work the
// same from both.
void TestRentalEditor::sameGoodInTwoSlotsIsRefused_data()
{
    QTest::addColumn<bool>("byCode");
    QTest::newRow("by name") << false;
    QTest::newRow("by code") << true;
}

// The second slot must fall back completely: box unticked, both lists on "no good", fields
// disabled. The first slot keeps its good, and the total deposit stays at 300 instead of counting
// the same good as 600.
void TestRentalEditor::sameGoodInTwoSlotsIsRefused()
{
    QFETCH(bool, byCode);
    open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] {
            pick(e, 1, 2);
            auto &s2 = e.goodsSlots[1];
            // The slot has to be ticked first, since its lists are disabled until then. pick() is
            // not used here because the test needs to choose by code as well.
            s2.check->click();
            (byCode ? s2.kod : s2.nazev)->setCurrentIndex(e.goods()->find(2));
            QCOMPARE(m_msgs->infos, QStringList{Tr("frmRent", "STR_GOODONLY1")});
            QVERIFY(!s2.check->isChecked());
            QCOMPARE(s2.nazev->currentIndex(), 0);
            QCOMPARE(s2.kod->currentIndex(), 0);
            QVERIFY(!s2.nazev->isEnabled());
            QCOMPARE(e.goodsSlots[0].nazev->currentText(), QStringLiteral("Pila"));
            QCOMPARE(e.editZalohaCelk->text(), QStringLiteral("300"));
        }();
        return QDialog::Rejected;
    });
}

// The code is typed in lower case while the good carries L-600, so the search must ignore the
// case. The name list and the price have to follow the code.
void TestRentalEditor::typingACodeChoosesTheGood()
{
    open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] {
            auto &s = e.goodsSlots[0];
            s.check->click();
            // A scanner types the code and Enter.
            s.kod->lineEdit()->setText(QStringLiteral("l-600"));
            // Qt emits editingFinished on Enter or when the focus leaves, not on setText(), so the
            // test sends it.
            emit s.kod->lineEdit()->editingFinished();
            QCOMPARE(s.nazev->currentText(), QStringLiteral("Lešení"));
            QCOMPARE(s.cena[0]->text(), QStringLiteral("60"));
            // Text naming no good gives way to the chosen good.
            s.nazev->lineEdit()->setText(QStringLiteral("neexistuje"));
            emit s.nazev->lineEdit()->editingFinished();
            QCOMPARE(s.nazev->currentText(), QStringLiteral("Lešení"));
        }();
        return QDialog::Rejected;
    });
}

// The window active, as at the counter: focus and key events reach its fields.
static bool activate(QWidget &w)
{
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

// Enter normally presses a dialog's default button, and a scanner sends Enter after each code. The
// test works with real key events to see that scanning three goods, one of them misread, stores
// nothing until the save button is clicked.
void TestRentalEditor::scannerEnterNeverSaves()
{
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] { QVERIFY(activate(e)); }();
        chooseCustomer(e, 1);
        e.PageControlMain->setCurrentIndex(1);
        // A scanner: the code's characters and Enter, into the slot's code field.
        auto scan = [&](int slot, const QString &code, bool tick) {
            Tfrm_vypujcka::Slot &s = e.goodsSlots[size_t(slot - 1)];
            // The click is aimed at the tick mark near the left edge. By default QtTest clicks the
            // centre of a widget, which in a wide check box can lie beyond its text and have no
            // effect.
            if (tick)
                QTest::mouseClick(s.check, Qt::LeftButton, {}, QPoint(6, s.check->height() / 2));
            // Clicking is skipped when the code field already has the focus. A click would drop
            // the selection of the misread code, and the next scan would be added to it instead of
            // replacing it. The combo box is compared, not its line edit, because QComboBox acts
            // as the focus proxy of its line edit.
            if (e.focusWidget() != s.kod)
                QTest::mouseClick(s.kod->lineEdit(), Qt::LeftButton);
            // Keys go where the application sends them: the focused widget.
            QTest::keyClicks(QApplication::focusWidget(), code);
            // The focused widget is asked for again instead of being remembered, so that the Enter
            // goes wherever the focus is after the typing.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        scan(1, QStringLiteral("B-100"), true);
        scan(2, QStringLiteral("p-200"), true);
        [&] {
            QCOMPARE(e.goodsSlots[0].nazev->currentText(), QStringLiteral("Bruska"));
            QCOMPARE(e.goodsSlots[1].nazev->currentText(), QStringLiteral("Pila"));
            QVERIFY(e.isVisible());
        }();
        scan(3, QStringLiteral("Q999"), true);
        [&] {
            // Nothing saved, no message box: the slot says it and keeps the focus.
            QVERIFY(e.isVisible());
            // Rejected is the result of a dialog nobody has accepted yet, so together with the
            // visible window it shows that Enter did not end it.
            QCOMPARE(e.result(), int(QDialog::Rejected));
            QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), 0);
            QVERIFY(m_msgs->all().isEmpty());
            const Tfrm_vypujcka::Slot &s3 = e.goodsSlots[2];
            QVERIFY(s3.lblUnknown->isVisible());
            QCOMPARE(s3.lblUnknown->text(), Tr("frmRent", "STR_UNKNOWN_CODE").replace("%s", "Q999"));
            QCOMPARE(QApplication::focusWidget(), s3.kod);
            // The whole code is selected, which is what lets the next scan overwrite it without a
            // click.
            QCOMPARE(s3.kod->lineEdit()->selectedText(), QStringLiteral("Q999"));
            QCOMPARE(s3.nazev->currentIndex(), 0);
        }();
        // The next scan replaces the misread code.
        scan(3, QStringLiteral("K-800"), false);
        [&] {
            QCOMPARE(e.goodsSlots[2].nazev->currentText(), QStringLiteral("Kompresor"));
            QVERIFY(e.goodsSlots[2].lblUnknown->isHidden());
            QVERIFY(e.isVisible());
            QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), 0);
        }();
        // Enter in a name field does not save either; the button does.
        QTest::mouseClick(e.goodsSlots[0].nazev->lineEdit(), Qt::LeftButton);
        // Key_Enter is the key of the numeric keypad; the scans above used Key_Return. Both have
        // to be harmless.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        [&] { QVERIFY(e.isVisible()); }();
        QTest::mouseClick(e.btnSave, Qt::LeftButton);
        return e.result();
    });
    QCOMPARE(r, int(QDialog::Accepted));
    QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT_GOOD")), 3);
    // Slot 3 is the one that was misread first. Joining through ID_ZBOZI3 proves that it was
    // stored with good 8 and not left out or kept empty.
    QCOMPARE(sql().scalar(QStringLiteral("SELECT G.ID_ZBOZI FROM RENT R JOIN RENT_GOOD G ON G.ID=R.ID_ZBOZI3")).toInt(), 8);
}

// These are the ways the focus can reach the price. QLineEdit selects its text by itself on Tab
// but not on a mouse click or a focus set by the program, so they need separate cases.
void TestRentalEditor::typedTotalPrice_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("click in the empty left part") << "left";
    QTest::newRow("click at the right end") << "right";
    QTest::newRow("Tab from the discount") << "tab";
    QTest::newRow("focus set by the program") << "program";
}

// The price field holds a formatted amount ending in ",00". Typing 1000 must replace it: with the
// cursor merely placed in the text, the digits would be mixed into the old amount. Customer 2 has
// no discount, so the typed price is also the stored one.
void TestRentalEditor::typedTotalPrice()
{
    QFETCH(QString, entry);
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] { QVERIFY(activate(e)); }();
        chooseCustomer(e, 2);
        pick(e, 1, 1);
        e.PageControlMain->setCurrentIndex(0);
        QLineEdit *price = e.editCenaCelk;
        [&] { QVERIFY(price->text().endsWith(QLatin1String(",00"))); }();
        // Puts the focus on another field first, so that the entry under test really brings it to
        // the price.
        QTest::mouseClick(e.editZastupJmeno, Qt::LeftButton);
        if (entry == QLatin1String("left")) {
            QTest::mouseClick(price, Qt::LeftButton, {}, QPoint(4, price->height() / 2));
        } else if (entry == QLatin1String("right")) {
            QTest::mouseClick(price, Qt::LeftButton, {}, QPoint(price->width() - 3, price->height() / 2));
        } else if (entry == QLatin1String("tab")) {
            QTest::mouseClick(e.editSleva, Qt::LeftButton);
            QTest::keyClick(e.editSleva, Qt::Key_Tab);
        } else {
            // Put there by the program, as after a refused save.
            price->setFocus(Qt::OtherFocusReason);
        }
        // Lets the event loop run before the typing, so that work queued by the focus change or
        // the click is done.
        QTest::qWait(20);
        [&] { QCOMPARE(e.focusWidget(), price); }();
        QTest::keyClicks(e.focusWidget(), QStringLiteral("1000"));
        [&] { QCOMPARE(price->text(), QStringLiteral("1000")); }();
        QTest::mouseClick(e.btnSave, Qt::LeftButton);
        return e.result();
    });
    QCOMPARE(r, int(QDialog::Accepted));
    QCOMPARE(sql().scalar(QStringLiteral("SELECT CENA_CELK FROM RENT")).toDouble(), 1000.0);
}

// Takes the expected limit from the database's column list and not from numbers written here, so a
// column that is widened needs no change in the loop. Each edit names its column in a property,
// and the test insists on that name, because an edit without one could not be compared.
void TestRentalEditor::typedInFieldsHoldWhatTheirColumnsHold()
{
    // Every typed-in customer's and representative's field takes at most what
    // its RENT column holds; typed to its end, the rental saves.
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] { QVERIFY(activate(e)); }();
        e.PageControlZak->setCurrentIndex(1);
        pick(e, 1, 1);
        e.PageControlMain->setCurrentIndex(0);
        QList<QLineEdit *> edits;
        for (const auto &f : e.typedCustomerFields())
            edits << f.first;
        edits << e.representativeEdits();
        for (QLineEdit *edit : edits) {
            const QString column = edit->property("kolvexColumn").toString();
            [&] {
                QVERIFY2(column.startsWith(QLatin1String("RENT.")), qPrintable(edit->objectName()));
                // mid(5) cuts off the "RENT." that was checked on the line before.
                QCOMPARE(FieldTextLimit(edit), ColumnTextLength(QStringLiteral("RENT"), column.mid(5)));
            }();
            edit->setFocus();
            // Forty characters are more than the 16 of the shorter columns and may be fewer than a
            // long one takes. The expected length is therefore the smaller of 40 and the limit.
            QTest::keyClicks(edit, QString(40, QLatin1Char('7')));
            [&] { QCOMPARE(edit->text().size(), std::min(40, FieldTextLimit(edit))); }();
        }
        [&] {
            // Four columns are checked against the number itself, so an error in the limits shared
            // by the window and the test would still show.
            QCOMPARE(e.editNovyZakRodneC->text().size(), 16);
            QCOMPARE(e.editNovyZakCislo->text().size(), 16);
            QCOMPARE(e.editNovyZakPsc->text().size(), 16);
            QCOMPARE(e.editZastupRodneC->text().size(), 16);
        }();
        e.btnSaveClick();
        return e.result();
    });
    // Checked before the result, so a failing save reports the database's message and not just a
    // wrong return code.
    QVERIFY2(m_msgs->errors.isEmpty(), qPrintable(m_msgs->errors.join('\n')));
    QCOMPARE(r, int(QDialog::Accepted));
    QCOMPARE(sql().scalar(QStringLiteral("SELECT ZAK_RODNEC FROM RENT")).toString(), QString(16, QLatin1Char('7')));

    // A text too long that still reaches the database is refused naming its column.
    try {
        // The first value fits and the second does not: 32 characters for a column of 16. The
        // message must point at the second column, not simply at the first one in the statement.
        sql().exec(QStringLiteral("UPDATE RENT SET ZAK_JMENO=?, ZAS_RODNEC=? WHERE ID>0"),
                   {QStringLiteral("Jan"), QString(32, QLatin1Char('1'))});
        QFAIL("the database took a text longer than its column");
    } catch (const db::DbError &err) {
        QCOMPARE(err.message(), OverlongTextMessage(QStringLiteral("RENT.ZAS_RODNEC"), 16));
    }
    // Ends the transaction of the refused update without keeping anything from it.
    m_m->main.RollbackWork();
}

// Names made of blanks count as empty. Both fields are filled this way, because either one with
// real text would be enough for the save to go on.
void TestRentalEditor::spacesAreNoCustomerName()
{
    open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        e.PageControlZak->setCurrentIndex(1);
        pick(e, 1, 1);
        e.editNovyZakJmeno->setText(QStringLiteral("   "));
        e.editNovyZakFirma->setText(QStringLiteral(" "));
        e.btnSaveClick();
        [&] { QCOMPARE(m_msgs->infos, QStringList{Tr("frmRent", "STR_NOCUSTOMERS2")}); }();
        return e.result();
    });
    QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), 0);
}

// The total counts what the ticked slots show: 500 + 300 = 800, then 845 with 45 typed into a slot
// that has no good. Unticking slots 2 and 3 takes 300 and 45 away again and leaves 500.
void TestRentalEditor::depositsAreSummed()
{
    open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] {
            pick(e, 1, 1);
            pick(e, 2, 2);
            QCOMPARE(e.editZalohaCelk->text(), QStringLiteral("800"));
            e.goodsSlots[2].check->click();
            e.goodsSlots[2].zaloha->setText(QStringLiteral("45"));
            emit e.goodsSlots[2].zaloha->editingFinished();
            QCOMPARE(e.editZalohaCelk->text(), QStringLiteral("845"));
            e.goodsSlots[1].check->click();
            e.goodsSlots[2].check->click();
            QCOMPARE(e.editZalohaCelk->text(), QStringLiteral("500"));
        }();
        return QDialog::Rejected;
    });
}

// The window keeps the price before the discount and derives the shown one from it. Changing 10 %
// to 20 % on 1000 gives 800, not 720, and dropping the customer brings back 1000. A typed price
// stays as typed, while a calculated one is shown with two decimals.
void TestRentalEditor::discountInTheWindow()
{
    open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] {
            e.editCenaCelk->clear();
            QTest::keyClicks(e.editCenaCelk, QStringLiteral("1000"));
            QCOMPARE(e.editCenaCelk->text(), QStringLiteral("1000"));
            e.editSleva->clear();
            QTest::keyClicks(e.editSleva, QStringLiteral("10"));
            QCOMPARE(e.editCenaCelk->text(), QStringLiteral("900,00"));
            chooseCustomer(e, 1); // 20 %
            QCOMPARE(e.editSleva->text(), QStringLiteral("20"));
            QCOMPARE(e.editCenaCelk->text(), QStringLiteral("800,00"));
            chooseCustomer(e, 0);
            QCOMPARE(e.editCenaCelk->text(), QStringLiteral("1000,00"));
            // A price typed at a discount is the price after it.
            chooseCustomer(e, 1);
            e.editCenaCelk->clear();
            QTest::keyClicks(e.editCenaCelk, QStringLiteral("400"));
            // With 400 typed at 20 %, the full price is 400 / 0.8 = 500, which shows once the
            // discount is 0. setText() emits textChanged and not textEdited, so the price must
            // follow changes made by the program as well as typed ones.
            e.editSleva->setText(QStringLiteral("0"));
            QCOMPARE(e.editCenaCelk->text(), QStringLiteral("500,00"));
            e.editSleva->setText(QStringLiteral("100"));
            QCOMPARE(e.editCenaCelk->text(), QStringLiteral("0,00"));
            // Letters never reach the discount.
            e.editSleva->clear();
            QTest::keyClicks(e.editSleva, QStringLiteral("1a5"));
            QCOMPARE(e.editSleva->text(), QStringLiteral("15"));
        }();
        return QDialog::Rejected;
    });
}

// Ties go to the even neighbour: 891.5 and 892.5 both end as 892. In the row with RoundOn 2,
// 891,25 lies midway between 891.0 and 891.5 and ends as 891.0. The rows also mix the decimal
// point and comma, so both must be understood.
void TestRentalEditor::roundingAtSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("roundOn");
    QTest::addColumn<double>("stored");
    QTest::newRow("891.5 up") << "891.5" << 1.0 << 892.0;
    QTest::newRow("892.5 to even") << "892.5" << 1.0 << 892.0;
    QTest::newRow("halves kept") << "891,25" << 2.0 << 891.0;
    QTest::newRow("empty is 0") << "" << 1.0 << 0.0;
}

// The price is typed by keys after customer 2 is chosen, so no discount interferes with the
// rounding. The emptied discount must be stored as 0. RoundOn is a global setting; init() puts the
// defaults back before the next row.
void TestRentalEditor::roundingAtSave()
{
    QFETCH(QString, typed);
    QFETCH(double, roundOn);
    QFETCH(double, stored);
    Settings.RoundOn = roundOn;
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        chooseCustomer(e, 2);
        pick(e, 1, 1);
        e.editCenaCelk->clear();
        QTest::keyClicks(e.editCenaCelk, typed);
        e.editSleva->clear();
        e.btnSaveClick();
        return e.result();
    });
    QCOMPARE(r, int(QDialog::Accepted));
    QCOMPARE(sql().scalar(QStringLiteral("SELECT CENA_CELK FROM RENT")).toDouble(), stored);
    QCOMPARE(sql().scalar(QStringLiteral("SELECT SLEVA FROM RENT")).toInt(), 0);
}

// An end before the start is reported and corrected to the next day. Setting the end to 10 June
// passes without a message, because 8:00 to 8:00 is an empty period but not a reversed one. The
// time 7:00 then falls before the start, so the date moves to 11 June while the typed time stays.
void TestRentalEditor::periodCheckAndRentalTime()
{
    open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] {
            e.DateTimePickerDoDatum->setDate(QDate(2024, 6, 5));
            QCOMPARE(m_msgs->infos, QStringList{Tr("frmRent", "STR_WRONG_DATE")});
            QCOMPARE(e.DateTimePickerDoDatum->date(), QDate(2024, 6, 11));
            m_msgs->clear();
            e.DateTimePickerDoDatum->setDate(QDate(2024, 6, 10));
            QCOMPARE(m_msgs->infos.size(), 0);
            e.DateTimePickerDoCas->setTime(QTime(7, 0));
            QCOMPARE(m_msgs->infos.size(), 1);
            QCOMPARE(e.DateTimePickerDoDatum->date(), QDate(2024, 6, 11));
            QCOMPARE(e.DateTimePickerDoCas->time(), QTime(7, 0));
            // The start is moved back before the end is, so no step in between has an end before
            // its start and no correction spoils the dates. From 1 June 10:00 to 3 June 12:30 are
            // 2 days, 2 hours and 30 minutes.
            e.DateTimePickerOdDatum->setDate(QDate(2024, 6, 1));
            e.DateTimePickerOdCas->setTime(QTime(10, 0));
            e.DateTimePickerDoDatum->setDate(QDate(2024, 6, 3));
            e.DateTimePickerDoCas->setTime(QTime(12, 30));
            QCOMPARE(e.lblDobaPujceni->text(), QStringLiteral("Půjčeno celkem 2 dnů, 2 hodin a 30 minut"));
        }();
        return QDialog::Rejected;
    });
}

// The button asks first. The queued answers are no and then yes, so the first click must leave the
// state alone and the second must switch it. The switch is made in the window only; the table
// keeps state 1 until the save.
void TestRentalEditor::returnButton()
{
    const int id = storeRental({1, 2}, 800);
    QVERIFY(id > 0);
    m_msgs->answers = {false, true};
    const int r = open(QStringLiteral("EDIT_VYPUJC"), id, [&](Tfrm_vypujcka &e) {
        e.btnVratit->click();
        [&] {
            QCOMPARE(e.comboStav->currentIndex(), 0);
            QVERIFY(e.LentAfter);
        }();
        e.btnVratit->click();
        [&] {
            QCOMPARE(e.comboStav->currentIndex(), 1);
            QVERIFY(!e.LentAfter);
            QVERIFY(e.btnVratit->isHidden());
            QVERIFY(!e.lblDobaPujceni->isHidden());
            QCOMPARE(e.lblDobaPujceni->text(), QStringLiteral("Půjčeno celkem 1 dnů, 0 hodin a 0 minut"));
            // Nothing stored before "Uložit".
            QCOMPARE(sql().scalar(QStringLiteral("SELECT STAV_PUJC FROM RENT WHERE ID=?"), {id}).toInt(), 1);
        }();
        e.btnSaveClick();
        return e.result();
    });
    QCOMPARE(r, int(QDialog::Accepted));
    QCOMPARE(sql().scalar(QStringLiteral("SELECT STAV_PUJC FROM RENT WHERE ID=?"), {id}).toInt(), 0);
    // The return takes the rental off the current ones, raises the count of rentals to 1 and adds
    // the price to the customer's total.
    QCOMPARE(customer(sql(), 1), (CustomerFigures{0, 1, 800}));
    // 800 shared by the first prices 100 : 200, to the crown.
    QCOMPARE(good(sql(), 1).vydelano, 267.0);
    // 800 split 1 : 2 is 266.67 and 533.33, rounded to 267 and 533, which together still make 800.
    QCOMPARE(good(sql(), 2).vydelano, 533.0);
}

// Fills slots 1, 3 and 5 and leaves slot 2 ticked without a good. The save must close the gaps, so
// the three entries take the first three columns and the rest are 0. Opening the rental again
// shows the goods moved up, with no second goods tab.
void TestRentalEditor::newRentalIsStoredCompacted()
{
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        chooseCustomer(e, 1);
        pick(e, 1, 1);
        e.goodsSlots[1].check->click(); // checked, no good
        pick(e, 3, 2);
        // Slot 5 lies on the second goods tab, which this button opens.
        e.btnNext[0]->click();
        pick(e, 5, 5);
        // A price changed by hand must win over the one from the goods table, where good 2 has 100
        // as its second price.
        e.goodsSlots[2].cena[1]->setText(QStringLiteral("222"));
        e.goodsSlots[4].poznamky->setText(QStringLiteral("bez baterie"));
        e.btnSaveClick();
        return e.result();
    });
    QCOMPARE(r, int(QDialog::Accepted));
    const db::RowSet rent = sql().select(QStringLiteral("SELECT * FROM RENT"));
    QCOMPARE(rent.rowCount(), 1);
    QList<int> ids;
    for (int k = 1; k <= 15; ++k)
        ids << int(rent.toInt(0, rent.indexOf(QStringLiteral("ID_ZBOZI%1").arg(k))));
    // These are IDs of RENT_GOOD entries. They run 1, 2, 3 because the table was empty, while the
    // goods themselves are 1, 2 and 5, as the entries read below show.
    QCOMPARE(ids, (QList<int>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(rent.toInt(0, rent.indexOf(QStringLiteral("USER_PUJC"))), 1);
    QCOMPARE(rent.toInt(0, rent.indexOf(QStringLiteral("ZALOHA_CELK"))), 500 + 300 + 100);
    const db::RowSet rg = sql().select(QStringLiteral("SELECT ID, ID_ZBOZI, CENA2, POZNAMKA FROM RENT_GOOD ORDER BY ID"));
    QCOMPARE(rg.rowCount(), 3);
    QCOMPARE(rg.toInt(0, 1), 1);
    QCOMPARE(rg.toInt(1, 1), 2);
    QCOMPARE(rg.toInt(1, 2), 222);
    QCOMPARE(rg.toInt(2, 1), 5);
    QCOMPARE(rg.toString(2, 3), QStringLiteral("bez baterie"));
    // Lending changes the current rentals alone; the count and the earnings stay 0 until the
    // return, as returnButton() shows. The starting -1 becomes 1, not 0, so it counts as no
    // rental.
    QCOMPARE(customer(sql(), 1), (CustomerFigures{1, 0, 0}));
    open(QStringLiteral("EDIT_VYPUJC"), int(rent.toInt(0, 0)), [](Tfrm_vypujcka &e) {
        [&] {
            QCOMPARE(e.goodsSlots[0].nazev->currentText(), QStringLiteral("Bruska"));
            QCOMPARE(e.goodsSlots[1].nazev->currentText(), QStringLiteral("Pila"));
            QCOMPARE(e.goodsSlots[2].nazev->currentText(), QStringLiteral("Žebřík"));
            QVERIFY(!e.goodsSlots[3].check->isChecked());
            QVERIFY(!e.PageControlMain->isTabVisible(2));
        }();
        return QDialog::Rejected;
    });
}

// The planner's free goods start a rental: the goods in the first slots, the
// period in the dates, once; the save stores them as chosen by hand.
void TestRentalEditor::presetGoodsAndPeriod()
{
    const QDateTime from(QDate(2024, 6, 14), QTime(8, 0)), to(QDate(2024, 6, 17), QTime(18, 30));
    // The presets are set before open(), because the editor takes them over when it is shown. Four
    // goods are used so that the fourth lands on the second goods tab, which must appear without a
    // click.
    m_editor->PresetGoods = {2, 5, 6, 8};
    m_editor->PresetFrom = from;
    m_editor->PresetTo = to;
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] {
            const QStringList names{QStringLiteral("Pila"), QStringLiteral("Žebřík"), QStringLiteral("Lešení"),
                                    QStringLiteral("Kompresor")};
            for (int k = 0; k < 4; ++k) {
                QVERIFY(e.goodsSlots[size_t(k)].check->isChecked());
                QCOMPARE(e.goodsSlots[size_t(k)].nazev->currentText(), names[k]);
                QVERIFY(e.goodsSlots[size_t(k)].nazev->isEnabled());
            }
            QVERIFY(!e.goodsSlots[4].check->isChecked());
            QCOMPARE(e.goodsSlots[0].cena[0]->text(), QStringLiteral("200"));
            // The deposits of goods 2, 5, 6 and 8: 300 + 100 + 100 + 100. The preset goods have to
            // run through the same filling as goods chosen by hand, with prices and sums.
            QCOMPARE(e.editZalohaCelk->text(), QStringLiteral("600"));
            QVERIFY(e.PageControlMain->isTabVisible(2));
            QVERIFY(!e.PageControlMain->isTabVisible(3));
            QCOMPARE(e.DateTimePickerOdDatum->date(), from.date());
            QCOMPARE(e.DateTimePickerOdCas->time(), from.time());
            QCOMPARE(e.DateTimePickerDoDatum->date(), to.date());
            QCOMPARE(e.DateTimePickerDoCas->time(), to.time());
        }();
        chooseCustomer(e, 1);
        e.btnSaveClick();
        return e.result();
    });
    QCOMPARE(r, int(QDialog::Accepted));
    const db::RowSet rg = sql().select(QStringLiteral("SELECT ID_ZBOZI FROM RENT_GOOD ORDER BY ID"));
    QCOMPARE(rg.rowCount(), 4);
    QCOMPARE(rg.toInt(3, 0), 8);
    // The end is compared with its time, 18:30, so a save that kept just the date would fail.
    QCOMPARE(sql().scalar(QStringLiteral("SELECT PUJC_DO FROM RENT")).toDateTime(), to);
    // Taken once: the next new rental starts empty.
    open(QStringLiteral("VYPUJC"), 0, [](Tfrm_vypujcka &e) {
        [&] { QVERIFY(!e.goodsSlots[0].check->isChecked()); }();
        return QDialog::Rejected;
    });
}

// The number offered is 121. A refused number gives way to it again, while an empty field is taken
// as 1, which is free here. Zero is refused with the same message as a number in use.
void TestRentalEditor::evidenceNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0 refused") << "0" << false << "121";
    QTest::newRow("unused number") << "500" << true << "500";
    QTest::newRow("another rental's number") << "7" << false << "121";
    QTest::newRow("empty becomes 1") << "" << true << "1";
}

void TestRentalEditor::evidenceNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    // Two rentals with the numbers 7 and 120 leave a gap: the number offered has to follow the
    // highest one, not fill the first free place or count the rows.
    for (int n : {7, 120})
        sql().exec(QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, ID_ZAK) VALUES (?, ?, 0, 0)"), {n, n});
    m_m->main.CommitWork();
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        [&] { QCOMPARE(e.editCislo->text(), QStringLiteral("121")); }();
        chooseCustomer(e, 2);
        pick(e, 1, 1);
        e.editCislo->setText(typed);
        // Moves to the goods tab before saving, so that the return to tab 0, where the number is,
        // can be seen after a refusal.
        e.PageControlMain->setCurrentIndex(1);
        e.btnSaveClick();
        [&] {
            QCOMPARE(e.editCislo->text(), shown);
            if (!accepted) {
                QCOMPARE(m_msgs->infos, QStringList{Tr("frmRent", "STR_NUMBER_ISUSED").replace("%s", typed)});
                QCOMPARE(e.PageControlMain->currentIndex(), 0);
            }
        }();
        return e.result();
    });
    QCOMPARE(r == QDialog::Accepted, accepted);
    QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), accepted ? 3 : 2);
    if (accepted) {
        // An edit that keeps its own number passes.
        const int id = sql().scalar(QStringLiteral("SELECT MAX(ID) FROM RENT")).toInt();
        m_msgs->clear();
        // The search for a number in use must leave out the rental being edited; otherwise no
        // stored rental could be saved again.
        QCOMPARE(open(QStringLiteral("EDIT_VYPUJC"), id, [](Tfrm_vypujcka &e) {
                     e.btnSaveClick();
                     return e.result();
                 }),
                 int(QDialog::Accepted));
        QVERIFY(m_msgs->all().isEmpty());
    }
}

// Goes through the refusals in the order of the save: customer first, goods after. Which customer
// message comes depends on the tab in front, stored customers or typed-in ones. At the end slot 1
// is still ticked but holds no good, and that counts as a rental without goods.
void TestRentalEditor::customerChecks()
{
    open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        pick(e, 1, 1);
        e.btnSaveClick();
        [&] { QCOMPARE(m_msgs->infos, QStringList{Tr("frmRent", "STR_NOCUSTOMERS")}); }();
        m_msgs->clear();
        e.PageControlZak->setCurrentIndex(1);
        e.btnSaveClick();
        [&] { QCOMPARE(m_msgs->infos, QStringList{Tr("frmRent", "STR_NOCUSTOMERS2")}); }();
        m_msgs->clear();
        // The firm alone is enough; no good at all is refused.
        e.editNovyZakFirma->setText(QStringLiteral("ABC"));
        e.goodsSlots[0].nazev->setCurrentIndex(0);
        e.btnSaveClick();
        [&] { QCOMPARE(m_msgs->infos, QStringList{Tr("frmRent", "STR_NOGOODS")}); }();
        [&] { QVERIFY(e.isVisible()); }();
        return QDialog::Rejected;
    });
    QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), 0);
}

// Slots 2 and 8 hold goods that are out. Both must be reported, in slot order and by slot number,
// before the save gives up. The window then stands on tab 3, where slots 7 to 9 are. Good 1 is
// free but must not be marked as lent, since nothing is stored.
void TestRentalEditor::rentedGoodsInSlotOrder()
{
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        chooseCustomer(e, 2);
        pick(e, 1, 1);
        pick(e, 2, 3); // out on rent
        e.btnNext[0]->click();
        e.btnNext[1]->click();
        pick(e, 8, 7); // out on rent
        e.PageControlMain->setCurrentIndex(0);
        e.btnSaveClick();
        [&] {
            QCOMPARE(m_msgs->infos, (QStringList{Tr("frmRent", "STR_GOOD_ISRENTED").replace("%d", "2"),
                                                 Tr("frmRent", "STR_GOOD_ISRENTED").replace("%d", "8")}));
            QCOMPARE(e.PageControlMain->currentIndex(), 3);
        }();
        return e.result();
    });
    QCOMPARE(r, int(QDialog::Rejected));
    QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), 0);
    QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT_GOOD")), 0);
    QCOMPARE(good(sql(), 1).pujceni, 0);
}

// The rental runs from 8:00 to 10:00 and the reservation starts at 10:00, so touching ends already
// count as a collision. Three saves follow: one answered no, one answered yes, and one without a
// question.
void TestRentalEditor::reservationCollision()
{
    m_msgs->answers = {false, true};
    int rounds = 0;
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        chooseCustomer(e, 2);
        pick(e, 1, 4); // reserved 10:00–12:00
        // The date goes first and gives 8:00 to 8:00, which is allowed; the time then moves the
        // end to 10:00. No correction of the period gets in the way.
        e.DateTimePickerDoDatum->setDate(kNow.date());
        e.DateTimePickerDoCas->setTime(QTime(10, 0));
        // No: nothing written, window open.
        e.btnSaveClick();
        ++rounds;
        [&] {
            QCOMPARE(m_msgs->questions.size(), 1);
            QVERIFY(m_msgs->questions[0].contains(QStringLiteral("Karel Dvořák")));
            QVERIFY(m_msgs->questions[0].contains(QStringLiteral("Sekačka")));
            QCOMPARE(rentrows::count(sql(), QStringLiteral("RESERVE")), 1);
            QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), 0);
            QCOMPARE(e.result(), int(QDialog::Rejected));
        }();
        // Yes: the reservation goes, nothing else is written, window open.
        e.btnSaveClick();
        [&] {
            QCOMPARE(m_msgs->questions.size(), 2);
            QCOMPARE(rentrows::count(sql(), QStringLiteral("RESERVE")), 0);
            // Deleting the reservation also has to clear the flag on the good, or it would go on
            // showing as reserved.
            QCOMPARE(sql().scalar(QStringLiteral("SELECT REZERVACE FROM GOODS WHERE ID=4")).toInt(), 0);
            QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), 0);
        }();
        // The next save stores the rental.
        e.btnSaveClick();
        return e.result();
    });
    QCOMPARE(rounds, 1);
    QCOMPARE(r, int(QDialog::Accepted));
    // Still two questions after three saves: with the reservation gone, the last save had nothing
    // to ask.
    QCOMPARE(m_msgs->questions.size(), 2);
    QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), 1);
    QCOMPARE(good(sql(), 4).pujceni, 1);
}

// The two tables are written at different steps of the save, and each has its own message. Failing
// in either one must leave nothing of the other behind.
void TestRentalEditor::failingWriteKeepsTheWindowOpen_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("the rental row") << "RENT" << "STR_ERROR";
    QTest::newRow("a goods entry") << "RENT_GOOD" << "STR_ERROR_GOOD";
}

// A trigger that raises an exception makes the database refuse the insert, so the failure passes
// through the real save code. Afterwards no row may remain, the good and the customer must have
// their old figures, and the window must still hold what was typed.
void TestRentalEditor::failingWriteKeepsTheWindowOpen()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    db::Attachment &att = m_m->main.IBDatabase1;
    att.executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
    att.executeImmediate(QStringLiteral("CREATE TRIGGER T_REFUSE FOR %1 BEFORE INSERT AS BEGIN EXCEPTION E_REFUSED; END").arg(table));
    const int r = open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        chooseCustomer(e, 1);
        pick(e, 1, 1);
        pick(e, 2, 2);
        e.editZastupJmeno->setText(QStringLiteral("Marie Nováková"));
        e.btnSaveClick();
        [&] {
            QCOMPARE(m_msgs->errors.size(), 1);
            // The 1 is the slot of the first good, whose entry is the first to fail. Just the
            // beginning of the message is compared, because more text may follow it.
            const QString expected = Tr("frmRent", message).replace("%d", "1");
            QVERIFY2(m_msgs->errors[0].startsWith(expected), qPrintable(m_msgs->errors[0]));
            QVERIFY(e.isVisible());
            QCOMPARE(e.result(), int(QDialog::Rejected));
            QCOMPARE(e.editZastupJmeno->text(), QStringLiteral("Marie Nováková"));
            QCOMPARE(e.goodsSlots[1].nazev->currentText(), QStringLiteral("Pila"));
            QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT")), 0);
            QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT_GOOD")), 0);
            QCOMPARE(good(sql(), 1).pujceni, 0);
            // The -1 is the value from init(), so the customer's row was not touched or was rolled
            // back.
            QCOMPARE(customer(sql(), 1), (CustomerFigures{-1, 0, 0}));
        }();
        // The cause removed, the same values save.
        att.executeImmediate(QStringLiteral("DROP TRIGGER T_REFUSE"));
        e.btnSaveClick();
        return e.result();
    });
    QCOMPARE(r, int(QDialog::Accepted));
    QCOMPARE(rentrows::count(sql(), QStringLiteral("RENT_GOOD")), 2);
    QCOMPARE(sql().scalar(QStringLiteral("SELECT ZAS_JMENO FROM RENT")).toString(), QStringLiteral("Marie Nováková"));
}

// A rental outlives the records it refers to, so it must still open and be returned. The
// customer's name comes from the copy in the rental, written below as part of the deletion. The
// missing good gets a substitute text in its slot, while the remaining one shows as usual.
void TestRentalEditor::deletedGoodAndCustomerAreMarked()
{
    const int id = storeRental({1, 2}, 600);
    QVERIFY(id > 0);
    // The customer and the second good are deleted since (the customer's identity copied first).
    sql().exec(QStringLiteral("UPDATE RENT SET ZAK_JMENO='Jan Novák' WHERE ID=?"), {id});
    sql().exec(QStringLiteral("DELETE FROM CUSTOMERS WHERE ID=1"));
    sql().exec(QStringLiteral("DELETE FROM GOODS WHERE ID=2"));
    m_m->main.CommitWork();
    const int r = open(QStringLiteral("EDIT_VYPUJC"), id, [&](Tfrm_vypujcka &e) {
        [&] {
            QCOMPARE(e.comboJmeno->currentText(), QStringLiteral("Jan Novák (smazaný zákazník)"));
            QCOMPARE(e.goodsSlots[1].nazev->currentText(), QStringLiteral("smazané zboží č. 2"));
            QCOMPARE(e.goodsSlots[0].nazev->currentText(), QStringLiteral("Bruska"));
        }();
        // Answers the question of the return button with yes.
        m_msgs->answers = {true};
        e.btnVratit->click();
        e.btnSaveClick();
        return e.result();
    });
    QCOMPARE(r, int(QDialog::Accepted));
    QCOMPARE(sql().scalar(QStringLiteral("SELECT STAV_PUJC FROM RENT WHERE ID=?"), {id}).toInt(), 0);
    // The remark about the deleted customer belongs to the display. Were it saved with the name,
    // it would grow in the table with each edit.
    QCOMPARE(sql().scalar(QStringLiteral("SELECT ZAK_JMENO FROM RENT WHERE ID=?"), {id}).toString(), QStringLiteral("Jan Novák"));
    QCOMPARE(good(sql(), 1).pujceni, 0);
}

// The note dialog opens from within the editor, so the test swaps the handler once the editor is
// up; open() sets it back in the next round. In the show mode the text is disabled, and even a
// note dialog closed with Accepted must not change the slot's note. The editor is rejected both
// times, so the first round's note is not stored and the second starts empty.
void TestRentalEditor::noteEditor()
{
    const int id = storeRental({1});
    QVERIFY(id > 0);
    for (const QString mode : {QStringLiteral("EDIT_VYPUJC"), QStringLiteral("SHOW_VYPUJC")}) {
        open(mode, id, [&](Tfrm_vypujcka &e) {
            m_msgs->onModal = [&](QDialog *d) {
                auto *note = qobject_cast<Tfrm_editText *>(d);
                // Any other dialog is closed without effect, so an unexpected one makes the check
                // of the note fail instead of blocking the test.
                if (!note)
                    return int(QDialog::Rejected);
                [&] { QCOMPARE(note->editText->isEnabled(), mode == QLatin1String("EDIT_VYPUJC")); }();
                note->editText->setPlainText(QStringLiteral("nová poznámka"));
                return int(QDialog::Accepted);
            };
            e.goodsSlots[0].btnPoznamky->click();
            [&] {
                QCOMPARE(e.goodsSlots[0].poznamky->text(),
                         mode == QLatin1String("EDIT_VYPUJC") ? QStringLiteral("nová poznámka") : QString());
            }();
            return QDialog::Rejected;
        });
    }
}

// Makes pictures and checks nothing; without the environment variable it is skipped, so an
// ordinary run writes no files.
void TestRentalEditor::screenshots()
{
    const QString dir = qEnvironmentVariable("KOLVEX_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("KOLVEX_SCREENSHOTS names the folder for the pictures");
    QDir().mkpath(dir);
    const int id = storeRental({1, 2}, 1200);
    sql().exec(QStringLiteral("UPDATE RENT SET ZAS_JMENO='Marie Nováková' WHERE ID=?"), {id});
    m_m->main.CommitWork();
    m_editor->resize(1000, 720);
    open(QStringLiteral("VYPUJC"), 0, [&](Tfrm_vypujcka &e) {
        chooseCustomer(e, 1);
        e.editCenaCelk->clear();
        QTest::keyClicks(e.editCenaCelk, QStringLiteral("1500"));
        // keyClicks() leaves the field in the middle of editing; the signal finishes the entry
        // before the picture is taken.
        emit e.editCenaCelk->editingFinished();
        e.grab().save(dir + QStringLiteral("/rental-editor.png"));
        pick(e, 1, 5);
        pick(e, 2, 6);
        e.PageControlMain->setCurrentIndex(1);
        e.goodsSlots[2].check->click();
        e.goodsSlots[2].nazev->showPopup();
        // The list needs the event loop to open and paint itself before it can be grabbed.
        QTest::qWait(200);
        const QPixmap window = e.grab();
        // The list is a window of its own and is missing from a grab of the editor. It is grabbed
        // separately and painted over the editor's picture at the place it has on the screen.
        QWidget *popup = e.goodsSlots[2].nazev->view()->window();
        QPixmap shot = window;
        {
            // The block ends the painter before the pixmap is saved.
            QPainter p(&shot);
            const QPoint at = e.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
            p.drawPixmap(at, popup->grab());
        }
        shot.save(dir + QStringLiteral("/rental-goods.png"));
        e.goodsSlots[2].nazev->hidePopup();
        return QDialog::Rejected;
    });
    // 5400 seconds are an hour and a half, so the returned rental shows a length with days, hours
    // and minutes.
    sql().exec(QStringLiteral("UPDATE RENT SET STAV_PUJC=0, PUJC_DO=? WHERE ID=?"), {kNow.addDays(3).addSecs(5400), id});
    m_m->main.CommitWork();
    open(QStringLiteral("SHOW_VRAC"), id, [&](Tfrm_vypujcka &e) {
        e.grab().save(dir + QStringLiteral("/rental-returned.png"));
        return QDialog::Rejected;
    });
}

QTEST_MAIN(TestRentalEditor)
#include "tst_rentaleditor.moc"
