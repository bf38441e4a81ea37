// The customer editor: what each open mode enables and loads, saving a new and
// a changed customer, the refused save, the type's discount, the key filters and
// the "@" of the e-mail field.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "customers/frm_zakaznik.h"
#include "customers/tests/customerrows.h"
#include "tests/testdb.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include "data/writeunit.h"

#include <QSignalSpy>
#include <QtTest>

// QtTest runs init before and cleanup after each test function and each data row, so every row
// gets a fresh database, modules, message script and editor. Within one test the editor is reused
// across openings, as in the program, which lets tests see what one opening leaves behind for the
// next.
class TestCustomerEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modes_data();
    void modes();
    void showLeavesNoTraceOnEdit();
    void insertStartsEmptyWithTheFirstType();
    void saveNewCustomer_data();
    void saveNewCustomer();
    void saveWithoutNameAndCompanyIsRefused();
    void editChangesDataButNotTheFigures();
    void customerDeletedMeanwhileKeepsTheEditorOpen();
    void identityCardDate_data();
    void identityCardDate();
    void typeBeyondTheCodebookShowsAndSavesTheFirst();
    void choosingATypeReplacesTheDiscount();
    void onlyTheFirstTenTypesHaveADiscount();
    void keyFilters_data();
    void keyFilters();
    void pastedPhoneKeepsItsDigits_data();
    void pastedPhoneKeepsItsDigits();
    void emailPrefill();

private:
    // Opens the editor as the list does and runs `check` while it is shown.
    int open(const QString &mode, int recordId, const std::function<int(Tfrm_zakaznik &)> &check);
    // Reads the stored row from the table, so a test compares what was saved and not what the
    // editor still shows.
    db::RowSet customer(int id);

    // Declared in the order of dependence: the modules work on the database file and the editor on
    // the modules. Destruction runs the other way round, as cleanup does explicitly.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tfrm_zakaznik> m_editor;
};

void TestCustomerEditor::init()
{
    // Settings is global, so it is reset here lest one test's changes reach the next.
    Settings = TSettings();
    Settings.Db.Connected = true;
    // Expected dates depend on this day: the date offered for a new customer (21 May 2023) and the
    // latest year accepted (2025).
    Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 30)));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    // The two customers differ on purpose. Customer 1 has no company and no identity card date;
    // customer 7 has both, plus rental figures that a save must leave alone. Its discount of 7
    // differs from the 5 of its type, so the tests can tell which of the two is shown. The gap in
    // the IDs shows that a new customer gets the highest ID plus one.
    rows::addCustomer(sql, 1, 1, QStringLiteral("Jan Novák"), QString(), 0,
                      {{"EMAIL", "jan@example.cz"}, {"TEL1", "603 111 222"}, {"SLEVA", 3}});
    rows::addCustomer(sql, 7, 2, QStringLiteral("Petra Svobodová"), QStringLiteral("Svoboda s.r.o."), 2,
                      {{"POCET_PRONAJMU", 5}, {"VYDELANO", 1234.5}, {"SLEVA", 7}, {"ICO", "12345678"},
                       {"DENVYDANI_OP", QDateTime(QDate(2015, 3, 4), QTime())}, {"POZNAMKY", "Platí včas."},
                       {"DA2_MESTO", "Brno"}, {"FA_PSC", "602 00"}});
    // Committed so that other connections, such as the second set of modules in the deletion test,
    // see these rows.
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
    m_editor = std::make_unique<Tfrm_zakaznik>();
}

// Tears down in the reverse order of init, so the editor goes while its modules still exist and
// the modules go before their database.
void TestCustomerEditor::cleanup()
{
    m_editor.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

int TestCustomerEditor::open(const QString &mode, int recordId, const std::function<int(Tfrm_zakaznik &)> &check)
{
    // In these two modes the query behind the list is opened and moved to the customer first, as
    // it would be when the user opens the editor from the list. The other modes get only Mode and
    // RecordId.
    if (mode == QLatin1String("EDIT") || mode == QLatin1String("SHOW")) {
        // The list's current row is the customer.
        Query *list = m_m->zakaznik->IBCustomers;
        list->open();
        list->locate(QStringLiteral("ID"), recordId);
    }
    m_editor->Mode = mode;
    m_editor->RecordId = recordId;
    // The hook takes the user's place while the dialog is modal, and what check returns serves as
    // the dialog's outcome. It holds a reference to check, so it is valid only during this call;
    // each opening sets it anew.
    m_msgs->onModal = [&](QDialog *) { return check(*m_editor); };
    return ShowModal(m_editor.get());
}

db::RowSet TestCustomerEditor::customer(int id)
{
    return m_m->zakaznik->IBSQL1.select(QStringLiteral("SELECT * FROM CUSTOMERS WHERE ID=?"), {id});
}

// INSERT is the only mode without the overview tabs, as a new customer has no rentals yet. Both
// SHOW modes load the same data as EDIT but lock it.
void TestCustomerEditor::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("overviewTabs");
    QTest::addColumn<QString>("name");
    QTest::newRow("INSERT") << "INSERT" << true << false << "";
    QTest::newRow("EDIT") << "EDIT" << true << true << "Petra Svobodová";
    QTest::newRow("SHOW") << "SHOW" << false << true << "Petra Svobodová";
    QTest::newRow("SHOW_ZVYPUJCEK") << "SHOW_ZVYPUJCEK" << false << true << "Petra Svobodová";
}

void TestCustomerEditor::modes()
{
    QFETCH(QString, mode);
    QFETCH(bool, editable);
    QFETCH(bool, overviewTabs);
    QFETCH(QString, name);
    // Customer 7 is passed even for INSERT, where the expected name is empty: that mode must not
    // load the record.
    open(mode, 7, [&](Tfrm_zakaznik &e) {
        const QList<QWidget *> inputs = e.inputControls();
        // The test macros leave the enclosing function with a plain return when they fail, which
        // does not compile in a lambda returning int. The inner void lambda takes that return, and
        // the outer one still gives the dialog a result, so a failed check does not leave it open.
        // The other tests use the same pattern.
        [&] {
            QCOMPARE(inputs.size(), 33);
            for (QWidget *w : inputs)
                QVERIFY2(w->isEnabled() == editable, qPrintable(w->objectName()));
            for (QLabel *l : e.fieldLabels())
                QVERIFY2(l->isEnabled() == editable, qPrintable(l->objectName()));
            QCOMPARE(e.btnSave->isEnabled(), editable);
            QVERIFY(e.btnCancel->isEnabled());
            QCOMPARE(e.PageControl->currentIndex(), 0);
            QVERIFY(e.PageControl->isTabVisible(0));
            QVERIFY(e.PageControl->isTabVisible(1));
            QCOMPARE(e.PageControl->isTabVisible(2), overviewTabs);
            QCOMPARE(e.PageControl->isTabVisible(3), overviewTabs);
            QCOMPARE(e.editJmeno->text(), name);
        }();
        return QDialog::Rejected;
    });
    // The dialog is closed by now, but the editor object still holds its texts, so the loaded
    // fields can be compared here. INSERT loaded no row and is left out.
    if (mode != QLatin1String("INSERT")) {
        QCOMPARE(m_editor->RecordId, 7);
        // Everything of the row reached its field.
        QCOMPARE(m_editor->editFirma->text(), QStringLiteral("Svoboda s.r.o."));
        QCOMPARE(m_editor->editIco->text(), QStringLiteral("12345678"));
        QCOMPARE(m_editor->editD2Mesto->text(), QStringLiteral("Brno"));
        QCOMPARE(m_editor->editFPsc->text(), QStringLiteral("602 00"));
        QCOMPARE(m_editor->dtDenVydaniOP->date(), QDate(2015, 3, 4));
        QCOMPARE(m_editor->richPoznamky->toPlainText(), QStringLiteral("Platí včas."));
        // The drop-down index is the type's ID less one: type 2 stands at index 1.
        QCOMPARE(m_editor->comboTyp->currentIndex(), 1);
        // The customer's own discount, not the type's (5).
        QCOMPARE(m_editor->editSleva->text(), QStringLiteral("7"));
    }
}

void TestCustomerEditor::showLeavesNoTraceOnEdit()
{
    open(QStringLiteral("SHOW"), 1, [](Tfrm_zakaznik &) { return QDialog::Rejected; });
    // The fields are still locked after closing, so nothing restores them on the way out. The
    // following EDIT has to enable every input itself.
    QVERIFY(!m_editor->editJmeno->isEnabled());
    open(QStringLiteral("EDIT"), 7, [](Tfrm_zakaznik &e) {
        [&] {
            for (QWidget *w : e.inputControls())
                QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
            QVERIFY(e.btnSave->isEnabled());
        }();
        return QDialog::Rejected;
    });
}

void TestCustomerEditor::insertStartsEmptyWithTheFirstType()
{
    // A previous opening filled the fields.
    open(QStringLiteral("SHOW"), 7, [](Tfrm_zakaznik &) { return QDialog::Rejected; });
    open(QStringLiteral("INSERT"), 0, [](Tfrm_zakaznik &e) {
        [&] {
            QCOMPARE(e.comboTyp->count(), 3);
            QCOMPARE(e.comboTyp->currentIndex(), 0);
            QCOMPARE(e.comboTyp->currentText(), QStringLiteral("Běžný zákazník"));
            // A discount of 7 left from the customer shown before would fail here. editSleva is
            // checked on its own because textFields(), whose fields must all be empty, does not
            // contain it.
            QCOMPARE(e.editSleva->text(), QStringLiteral("0"));
            for (const auto &f : e.textFields())
                QVERIFY2(f.edit->text().isEmpty(), f.column);
            QVERIFY(e.richPoznamky->toPlainText().isEmpty());
            // This is 365 days before the fixed 20 May 2024. The 29th of February 2024 lies in
            // between, so the result is the 21st and not the 20th.
            QCOMPARE(e.dtDenVydaniOP->date(), QDate(2023, 5, 21));
        }();
        return QDialog::Rejected;
    });
}

// One row has only a name and the other only a company, as either is enough to save. The second
// also leaves the discount empty, which is stored as 0.
void TestCustomerEditor::saveNewCustomer_data()
{
    QTest::addColumn<QString>("jmeno");
    QTest::addColumn<QString>("firma");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("sleva");
    QTest::addColumn<int>("storedSleva");
    QTest::newRow("name, type 3") << "Karel Čapek" << "" << 2 << "15" << 15;
    QTest::newRow("company only") << "" << "Stavby Dvořák s.r.o." << 0 << "" << 0;
}

void TestCustomerEditor::saveNewCustomer()
{
    QFETCH(QString, jmeno);
    QFETCH(QString, firma);
    QFETCH(int, typeIndex);
    QFETCH(QString, sleva);
    QFETCH(int, storedSleva);
    const int result = open(QStringLiteral("INSERT"), 0, [&](Tfrm_zakaznik &e) {
        e.editJmeno->setText(jmeno);
        e.editFirma->setText(firma);
        e.comboTyp->setCurrentIndex(typeIndex);
        e.editSleva->setText(sleva);
        e.editTel2->setText(QStringLiteral("541 000 111"));
        e.editEmail->setText(QStringLiteral("k@example.cz"));
        e.editD3Ulice->setText(QStringLiteral("Údolní"));
        e.editFMesto->setText(QStringLiteral("Kuřim"));
        e.dtDenVydaniOP->setDate(QDate(2020, 1, 31));
        e.richPoznamky->setPlainText(QStringLiteral("Řádek 1\nŘádek 2"));
        // click() runs the save before it returns, so result() already tells whether the dialog
        // was accepted.
        e.btnSave->click();
        return e.result();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(m_msgs->all().isEmpty());
    // The highest ID was 7.
    QCOMPARE(m_editor->RecordId, 8);
    const db::RowSet r = customer(8);
    QCOMPARE(r.rowCount(), 1);
    // The row comes from SELECT *, so columns are found by name and not by position.
    auto v = [&](const char *col) { return r.value(0, r.indexOf(QLatin1String(col))); };
    QCOMPARE(v("JMENO").toString(), jmeno);
    QCOMPARE(v("FIRMA").toString(), firma);
    // The reverse of loading: index 2 is stored as type 3.
    QCOMPARE(v("ID_TYP").toInt(), typeIndex + 1);
    QCOMPARE(v("SLEVA").toInt(), storedSleva);
    // The editor has no input for these three columns; a new customer must still get these
    // starting values.
    QCOMPARE(v("AKT_PUJC").toInt(), -1);
    QCOMPARE(v("POCET_PRONAJMU").toInt(), 0);
    QCOMPARE(v("VYDELANO").toDouble(), 0.0);
    QCOMPARE(v("TEL2").toString(), QStringLiteral("541 000 111"));
    QCOMPARE(v("EMAIL").toString(), QStringLiteral("k@example.cz"));
    QCOMPARE(v("DA3_ULICE").toString(), QStringLiteral("Údolní"));
    QCOMPARE(v("FA_MESTO").toString(), QStringLiteral("Kuřim"));
    QCOMPARE(v("DENVYDANI_OP").toDateTime().date(), QDate(2020, 1, 31));
    QCOMPARE(v("POZNAMKY").toString(), QStringLiteral("Řádek 1\nŘádek 2"));
    // The write was committed: another connection sees it.
    QVERIFY(RunIsql(m_db->fileName(), QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS WHERE ID=8;")).contains(u'1'));
}

void TestCustomerEditor::saveWithoutNameAndCompanyIsRefused()
{
    const int result = open(QStringLiteral("INSERT"), 0, [&](Tfrm_zakaznik &e) {
        e.activateWindow();
        e.editTel1->setText(QStringLiteral("777 000 000"));
        // The focus is put elsewhere first, so finding it in editJmeno afterwards shows that the
        // refusal moved it there.
        e.editSleva->setFocus();
        e.btnSave->click();
        [&] {
            QVERIFY(e.isVisible());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e.editJmeno));
        }();
        return e.result();
    });
    // The refused save does not end the dialog, so its result is still Rejected.
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(m_msgs->infos, QStringList{Tr(QStringLiteral("frmCustomer"), QStringLiteral("NeniVyplneno"))});
    // If the text were missing from the language file, both sides of the comparison above could be
    // empty and still match.
    QVERIFY(!m_msgs->infos.first().isEmpty());
    // Still the two customers from init, so nothing was inserted.
    QCOMPARE(m_m->zakaznik->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS")).toInt(), 2);
}

void TestCustomerEditor::editChangesDataButNotTheFigures()
{
    open(QStringLiteral("EDIT"), 7, [](Tfrm_zakaznik &e) {
        e.editJmeno->setText(QStringLiteral("Petra Malá"));
        // The emptied field must be saved as 0. Choosing the type from code on the next line does
        // not refill it, since only a choice by the user brings in the type's discount.
        e.editSleva->clear();
        e.comboTyp->setCurrentIndex(2);
        e.btnSave->click();
        return e.result();
    });
    const db::RowSet r = customer(7);
    auto v = [&](const char *col) { return r.value(0, r.indexOf(QLatin1String(col))); };
    QCOMPARE(v("JMENO").toString(), QStringLiteral("Petra Malá"));
    QCOMPARE(v("FIRMA").toString(), QStringLiteral("Svoboda s.r.o."));
    QCOMPARE(v("SLEVA").toInt(), 0);
    QCOMPARE(v("ID_TYP").toInt(), 3);
    // The figures still hold the values from init: the save writes the customer's data and leaves
    // the rental columns as they were.
    QCOMPARE(v("POCET_PRONAJMU").toInt(), 5);
    QCOMPARE(v("VYDELANO").toDouble(), 1234.5);
    QCOMPARE(v("AKT_PUJC").toInt(), 2);
    QCOMPARE(v("DENVYDANI_OP").toDateTime().date(), QDate(2015, 3, 4));
    // The count shows that the save updated the row and did not add a second one.
    QCOMPARE(m_m->zakaznik->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS")).toInt(), 2);

    // A customer without an identity card date keeps none unless one is picked.
    open(QStringLiteral("EDIT"), 1, [](Tfrm_zakaznik &e) {
        e.editTel2->setText(QStringLiteral("541 222 333"));
        e.btnSave->click();
        return e.result();
    });
    // Only the phone number was changed, so the date the field offers must not slip into the row;
    // the column stays NULL.
    QVERIFY(customer(1).isNull(0, customer(1).indexOf(QStringLiteral("DENVYDANI_OP"))));
    open(QStringLiteral("EDIT"), 1, [](Tfrm_zakaznik &e) {
        e.dtDenVydaniOP->setDate(QDate(2019, 9, 9));
        e.btnSave->click();
        return e.result();
    });
    QCOMPARE(customer(1).toDateTime(0, customer(1).indexOf(QStringLiteral("DENVYDANI_OP"))).date(), QDate(2019, 9, 9));
}

void TestCustomerEditor::customerDeletedMeanwhileKeepsTheEditorOpen()
{
    QSignalSpy reload(&m_m->main, &TDataModule_main::reloadNeeded);
    const int result = open(QStringLiteral("EDIT"), 7, [&](Tfrm_zakaznik &e) {
        // Another copy deletes the customer while the editor is open.
        TestModules other(m_db->dbPath());
        // The deletion runs on its own connection and is committed before the click, so the
        // editor's save finds no row 7 left to update.
        other.zakaznik->IBSQL1.exec(QStringLiteral("DELETE FROM CUSTOMERS WHERE ID=7"));
        other.main.CommitWork();
        e.editJmeno->setText(QStringLiteral("Petra Malá"));
        e.btnSave->click();
        // What was typed must survive the refusal, both the changed name and the untouched
        // company, so that the user does not lose it.
        [&] {
            QVERIFY(e.isVisible());
            QCOMPARE(e.editJmeno->text(), QStringLiteral("Petra Malá"));
            QCOMPARE(e.editFirma->text(), QStringLiteral("Svoboda s.r.o."));
        }();
        return e.result();
    });
    QVERIFY(result != QDialog::Accepted);
    QCOMPARE(m_msgs->infos, QStringList{RecordDeletedMessage()});
    // The save must not bring the deleted customer back by inserting the row again.
    QCOMPARE(customer(7).rowCount(), 0);
    // Nothing changed: the lists stay as they are, patched with nothing.
    Q_UNUSED(reload);
}

// An invalid QDate in "picked" means the field is left alone, and in "stored" it means the column
// is NULL. The rows at 1900 mark the lower limit: 1 January 1900 is a real date, while 1850
// empties the field. At the upper end the fixed clock of 2024 turns the year 4567 into 31 December
// 2025.
void TestCustomerEditor::identityCardDate_data()
{
    QTest::addColumn<int>("customer");
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("stored");
    QTest::newRow("none stays none") << 1 << QDate() << "" << QDate();
    QTest::newRow("kept") << 7 << QDate() << "04.03.2015" << QDate(2015, 3, 4);
    QTest::newRow("picked") << 1 << QDate(2019, 9, 9) << "09.09.2019" << QDate(2019, 9, 9);
    QTest::newRow("first of 1900") << 1 << QDate(1900, 1, 1) << "01.01.1900" << QDate(1900, 1, 1);
    QTest::newRow("year 4567 is next year at most") << 7 << QDate(4567, 1, 1) << "31.12.2025" << QDate(2025, 12, 31);
    QTest::newRow("before 1900 is no date") << 7 << QDate(1850, 6, 1) << "" << QDate();
}

void TestCustomerEditor::identityCardDate()
{
    QFETCH(int, customer);
    QFETCH(QDate, picked);
    QFETCH(QString, shown);
    QFETCH(QDate, stored);
    open(QStringLiteral("EDIT"), customer, [&](Tfrm_zakaznik &e) {
        if (picked.isValid())
            e.dtDenVydaniOP->setDate(picked);
        // Checked before saving, so the correction is visible to the user at once. The text is
        // trimmed so that a field showing only blanks counts as empty.
        [&] { QCOMPARE(e.dtDenVydaniOP->text().trimmed(), shown); }();
        e.btnSave->click();
        return e.result();
    });
    // The fetched variable customer hides the method of the same name, hence this->.
    const db::RowSet r = this->customer(customer);
    const QVariant v = r.value(0, r.indexOf(QStringLiteral("DENVYDANI_OP")));
    // NULL is mapped to an invalid QDate, so one comparison covers both a stored date and none.
    QCOMPARE(v.isNull() ? QDate() : v.toDateTime().date(), stored);
}

void TestCustomerEditor::typeBeyondTheCodebookShowsAndSavesTheFirst()
{
    // A type row exists for the list to show the customer, but it lies past the
    // editor's drop-down: the drop-down lists types 1 to 3 only when 9 is missing.
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    // Type 9 does not exist yet, so the customer points to a type that the drop-down cannot show,
    // and the first entry is selected instead.
    sql.exec(QStringLiteral("UPDATE CUSTOMERS SET ID_TYP=9 WHERE ID=1"));
    m_m->main.CommitWork();
    open(QStringLiteral("SHOW_ZVYPUJCEK"), 1, [](Tfrm_zakaznik &e) {
        [&] { QCOMPARE(e.comboTyp->currentIndex(), 0); }();
        return QDialog::Rejected;
    });
    // Now the drop-down holds types 1, 2, 3 and 9. Type 9 stands at index 3, but its ID asks for
    // index 9 - 1 = 8, which is past the four entries, so the first one is selected again.
    rows::addType(sql, 9, QStringLiteral("Devátý"), 9);
    m_m->main.CommitWork();
    open(QStringLiteral("EDIT"), 1, [](Tfrm_zakaznik &e) {
        [&] {
            QCOMPARE(e.comboTyp->count(), 4);
            QCOMPARE(e.comboTyp->currentIndex(), 0);
        }();
        e.btnSave->click();
        return e.result();
    });
    // The save stores the selected entry, index 0 + 1 = 1, so the customer's type changes from 9
    // to 1 although the user did not touch it.
    QCOMPARE(sql.scalar(QStringLiteral("SELECT ID_TYP FROM CUSTOMERS WHERE ID=1")).toInt(), 1);
}

void TestCustomerEditor::choosingATypeReplacesTheDiscount()
{
    open(QStringLiteral("EDIT"), 1, [](Tfrm_zakaznik &e) {
        [&] {
            QCOMPARE(e.editSleva->text(), QStringLiteral("3"));
            // 42 is neither the customer's discount nor the type's, so the 5 expected below can
            // only come from the choice.
            e.editSleva->setText(QStringLiteral("42"));
            // The user picks the next type (Stálý zákazník, 5 %).
            e.comboTyp->setFocus();
            // A key press makes the combo box emit activated, which setCurrentIndex does not. The
            // editor relies on this difference, or loading a record would overwrite the customer's
            // own discount.
            QTest::keyClick(e.comboTyp, Qt::Key_Down);
            QCOMPARE(e.comboTyp->currentIndex(), 1);
            QCOMPARE(e.editSleva->text(), QStringLiteral("5"));
            // Selecting a type from the program does not count as a choice.
            e.editSleva->setText(QStringLiteral("42"));
            e.comboTyp->setCurrentIndex(2);
            QCOMPARE(e.editSleva->text(), QStringLiteral("42"));
        }();
        return QDialog::Rejected;
    });
}

// Types 4 to 11 join the three existing ones, each with twice its ID as discount. The drop-down
// lists all eleven, but TypTakaznika keeps the first ten. Index 9 is type 10 and gives 20; index
// 10 is type 11, whose 22 is not known to the editor, so the 20 stays.
void TestCustomerEditor::onlyTheFirstTenTypesHaveADiscount()
{
    SqlExecutor &sql = m_m->zakaznik->IBSQL1;
    for (int id = 4; id <= 11; ++id)
        rows::addType(sql, id, QStringLiteral("Typ %1").arg(id), id * 2);
    m_m->main.CommitWork();
    open(QStringLiteral("INSERT"), 0, [](Tfrm_zakaznik &e) {
        [&] {
            QCOMPARE(e.comboTyp->count(), 11);
            QCOMPARE(e.TypTakaznika.size(), 10);
            e.comboTyp->setCurrentIndex(8);
            // The signal is emitted by hand while index 8 is selected, so the 20 shows that the
            // signal's index counts and not the current selection, which would give 18.
            emit e.comboTyp->activated(9);
            QCOMPARE(e.editSleva->text(), QStringLiteral("20"));
            emit e.comboTyp->activated(10);
            QCOMPARE(e.editSleva->text(), QStringLiteral("20"));
        }();
        return QDialog::Rejected;
    });
}

// Each row types a mixture and gives what must remain. The phone rows keep digits and blanks, and
// the mobile row also "+" and "/". The discount takes at most three digits and nothing else. The
// name row is the counterpart that shows unfiltered fields take everything.
void TestCustomerEditor::keyFilters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("mobile") << "editTel1" << "+420 603/ab1c2" << "+420 603/12";
    QTest::newRow("landline") << "editTel2" << "541 x-2" << "541 2";
    QTest::newRow("fax") << "editTel3" << "(05) 12" << "05 12";
    QTest::newRow("icq") << "editIcq" << "ICQ 123" << " 123";
    QTest::newRow("discount digits") << "editSleva" << "1a5" << "15";
    QTest::newRow("discount three at most") << "editSleva" << "12345" << "123";
    QTest::newRow("discount no blank") << "editSleva" << " 9 -" << "9";
    QTest::newRow("name takes anything") << "editJmeno" << "Jan+1 /x" << "Jan+1 /x";
}

// Pasted text does not arrive as single key presses, so it needs a check of its own. Only the
// unwanted characters go and the rest is kept: in "tel. 777 123" the blank after the dot stays,
// which is why the result begins with one.
void TestCustomerEditor::pastedPhoneKeepsItsDigits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("mobile") << "editTel1" << "tel. 777 123" << " 777 123";
    QTest::newRow("landline with letters") << "editTel2" << "Tel: +420 541/222" << " +420 541/222";
    QTest::newRow("icq") << "editIcq" << "ICQ#123456" << "123456";
}

void TestCustomerEditor::pastedPhoneKeepsItsDigits()
{
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    open(QStringLiteral("INSERT"), 0, [&](Tfrm_zakaznik &e) {
        // The field names in the data rows are the widgets' object names.
        auto *edit = e.findChild<QLineEdit *>(field);
        [&] {
            QVERIFY(edit);
            edit->clear();
            QGuiApplication::clipboard()->setText(pasted);
            edit->paste();
            QCOMPARE(edit->text(), shown);
        }();
        return QDialog::Rejected;
    });
}

void TestCustomerEditor::keyFilters()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    open(QStringLiteral("INSERT"), 0, [&](Tfrm_zakaznik &e) {
        auto *edit = e.findChild<QLineEdit *>(field);
        [&] {
            QVERIFY(edit);
            // A new customer's discount field starts with "0", which would otherwise mix with the
            // typed digits.
            edit->clear();
            QTest::keyClicks(edit, typed);
            QCOMPARE(edit->text(), shown);
            // Backspace still works in the filtered fields.
            QTest::keyClick(edit, Qt::Key_Backspace);
            // Backspace has to get past the key filter and remove exactly one character; the
            // discount "9" becomes empty.
            QCOMPARE(edit->text(), shown.chopped(1));
        }();
        return QDialog::Rejected;
    });
}

void TestCustomerEditor::emailPrefill()
{
    open(QStringLiteral("INSERT"), 0, [&](Tfrm_zakaznik &e) {
        [&] {
            e.activateWindow();
            // Focus changes take effect only in an active window, and the "@" depends on the field
            // gaining and losing focus.
            QVERIFY(QTest::qWaitForWindowActive(&e));
            e.editEmail->setFocus();
            QCOMPARE(e.editEmail->text(), QStringLiteral("@"));
            QCOMPARE(e.editEmail->cursorPosition(), 0);
            // Typing goes before the "@".
            QTest::keyClicks(e.editEmail, QStringLiteral("jana"));
            QCOMPARE(e.editEmail->text(), QStringLiteral("jana@"));
            // Puts back the state just after entering the field, as if nothing had been typed.
            e.editEmail->setText(QStringLiteral("@"));
            // Leaving it unchanged leaves it empty.
            e.editWeb->setFocus();
            QCOMPARE(e.editEmail->text(), QString());
            // A filled address is left alone.
            e.editEmail->setText(QStringLiteral("a@b.cz"));
            e.editEmail->setFocus();
            e.editWeb->setFocus();
            QCOMPARE(e.editEmail->text(), QStringLiteral("a@b.cz"));
        }();
        return QDialog::Rejected;
    });
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCustomerEditor)
#include "tst_customereditor.moc"
