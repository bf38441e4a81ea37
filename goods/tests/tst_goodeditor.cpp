// The goods editor: what each mode lets the user do, a new good's stored
// defaults, the inspection colours at their boundaries, the price labels, the
// photo (choose, remove, a path too long for the database), saving without
// changes, and the rentals and monthly statistics tabs.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "goods/frm_good.h"
#include "goods/goodscalendar.h"
#include "goods/tests/goodrows.h"
#include "tests/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fixed present of these tests. Rental 3 and good 2's rental, both 10 to 20 December 2026,
// span it; the other rentals lie in the past.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));

// Expected texts come from the same language section as the editor's, so rewording a translation
// does not break a test.
QString fg(const char *key)
{
    return Tr(QStringLiteral("frmGood"), QLatin1String(key));
}

QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

// QtTest runs init() and cleanup() around each test function, and around each row of a data-driven
// one, so every case starts with a new database, new modules and a new editor. Rows changed in one
// test do not reach the next.
class TestGoodEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void inspectionColour_data();
    void inspectionColour();
    void modes_data();
    void modes();
    void newGoodStoresItsDefaults();
    void emptyNameIsRefused_data();
    void emptyNameIsRefused();
    void pickersShowTheInspectionColours();
    void priceLabelsFollowTheRateNames();
    void digitsOnlyInPrices();
    void savingUnchangedKeepsEveryColumn();
    void olderGoodUnchangedKeepsItsEmptyColumns();
    void photoChooseRemoveAndTooLong();
    void photoPathTheDatabaseCannotStore();
    void photosAreReadScaledAndBrokenFilesTold();
    void rentalIdsFromEitherSource_data();
    void rentalIdsFromEitherSource();
    void rentalIdsFollowTheReloadedRentals();
    void rentalsTabCountsAndLists();
    void monthlyStatisticsWithComparison();
    void sortsOfTheTwoGridsAreSeparate();

private:
    void open(const QString &mode, int id);
    db::RowSet goodRow(int id);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tfrm_good> m_editor;
    // The chooser as it was before the tests. PhotoChooser() gives access to one shared function
    // that tests replace with lambdas over their local variables, so cleanup() must put this one
    // back before those dangling references could be called.
    std::function<QString(QWidget *)> m_chooser = Tfrm_good::PhotoChooser();
};

void TestGoodEditor::init()
{
    // Starts from default settings, because a test may change them, as the one on price labels
    // does with the rate names.
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    Clock::setFixed(kNow);
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    // Opens the database file by path, so the test database has to exist first.
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // Fills many columns with distinct values, type 2 and state 3 among them, so the
    // unchanged-save test would notice a column that is lost or swapped.
    goodrows::addGood(sql, 1, QStringLiteral("Vrtačka"), 2, 3,
                      {{"POPIS", "SDS-plus"}, {"KOD1", "SN-1"}, {"KOD2", "ID-7"}, {"ROK_PORIZENI", 2019},
                       {"KONTROLA1", at(2027, 6, 1)}, {"KONTROLA2", at(2027, 7, 1)},
                       {"KONTROLA1_POPIS", "revize"}, {"KONTROLA2_POPIS", "kalibrace"},
                       {"POZNAMKY", "kufr"}, {"POCET_PUJC", 3}, {"VYDELANO", 1234.5}, {"PRISLUSENTSVI", "vrtáky"}});
    // Rented at kNow and without inspection dates; the SHOW mode and the empty-date checks rely on
    // this.
    goodrows::addGood(sql, 2, QStringLiteral("Bruska"), 1, 1,
                      {{"PUJCENI", 1}, {"PUJCENO_OD", at(2026, 12, 10, 8)}, {"PUJCENO_DO", at(2026, 12, 20, 18)}});
    rows::addCustomer(sql, 1, 1, QStringLiteral("Jan Novák"), QString(), 1);
    // Good 1: two returned rentals in March (once in slot 3), one out now, one in 2025.
    rows::addRental(sql, 1, 101, 1, 0, at(2026, 3, 1), at(2026, 3, 10), 500, {1});
    // The list gives the good in each slot: good 2 sits in slots 1 and 2, good 1 in slot 3. Good 2
    // is in this rental twice, yet must be counted as one rental.
    rows::addRental(sql, 2, 102, 1, 0, at(2026, 3, 15), at(2026, 3, 20), 500, {2, 2, 1});
    rows::addRental(sql, 3, 103, 1, 1, at(2026, 12, 10), at(2026, 12, 20), 500, {1, 2});
    rows::addRental(sql, 4, 104, 1, 0, at(2025, 5, 1), at(2025, 5, 3), 500, {1});
    // The rows are committed before the modules open their queries, and the editor is made last,
    // when the data it shows is ready.
    m_m->main.CommitWork();
    m_m->openAll();
    m_msgs = std::make_unique<ScriptedMessages>();
    m_editor = std::make_unique<Tfrm_good>();
}

void TestGoodEditor::cleanup()
{
    // Taken down in the reverse order of init(): the editor uses the modules, and the modules use
    // the database file.
    m_editor.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed({});
    Tfrm_good::PhotoChooser() = m_chooser;
}

void TestGoodEditor::open(const QString &mode, int id)
{
    // Mode and record are set before show(), which is where the editor loads its data. Showing it
    // without a modal loop lets the test carry on, and processEvents() handles what the opening
    // has queued.
    m_editor->Mode = mode;
    m_editor->RecordId = id;
    m_editor->show();
    QCoreApplication::processEvents();
}

db::RowSet TestGoodEditor::goodRow(int id)
{
    // Reads the row straight from the database, so a test sees what was stored and not what the
    // editor still displays.
    return m_m->zbozi->IBSQL1.select(QStringLiteral("SELECT * FROM GOODS WHERE ID=?"), {id});
}

void TestGoodEditor::inspectionColour_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<int>("days");
    QTest::addColumn<QColor>("colour");
    // The rows pin both edges. With 14 days of lead, a date before 15 December 10:00 is red, from
    // that moment it is orange, and from 29 December 10:00 it is white.
    QTest::newRow("a second ago: red") << kNow.addSecs(-1) << 14 << InspectionRed;
    QTest::newRow("now exactly: orange") << kNow << 14 << InspectionOrange;
    QTest::newRow("14 days less a second: orange") << kNow.addDays(14).addSecs(-1) << 14 << InspectionOrange;
    QTest::newRow("14 days exactly: white") << kNow.addDays(14) << 14 << InspectionWhite;
    QTest::newRow("a year ahead: white") << kNow.addDays(365) << 14 << InspectionWhite;
    // The lead time is not capped at a year: 365 days ahead is still within 400.
    QTest::newRow("lead time longer than a year") << kNow.addDays(365) << 400 << InspectionOrange;
    // With no lead time the orange span is empty, so any later moment is already white.
    QTest::newRow("no lead time, tomorrow") << kNow.addDays(1) << 0 << InspectionWhite;
}

void TestGoodEditor::inspectionColour()
{
    QFETCH(QDateTime, date);
    QFETCH(int, days);
    QFETCH(QColor, colour);
    QCOMPARE(BarvaKontrol(kNow, date, days), colour);
}

void TestGoodEditor::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("inputs");
    QTest::addColumn<bool>("reservationButtons");
    QTest::addColumn<bool>("usageTabs");
    QTest::addColumn<QString>("name");
    QTest::newRow("INSERT") << "INSERT" << 0 << true << false << false << "";
    QTest::newRow("EDIT") << "EDIT" << 1 << true << true << true << "Vrtačka";
    // The ID passed is 0, so the name Bruska can come only from the list's current row.
    QTest::newRow("SHOW (list's current row)") << "SHOW" << 0 << false << false << true << "Bruska";
    // Unlike SHOW, this mode takes the ID it was given: the list stands on good 2, yet good 1 is
    // expected.
    QTest::newRow("SHOW_ZVYPUJCEK") << "SHOW_ZVYPUJCEK" << 1 << false << false << true << "Vrtačka";
}

void TestGoodEditor::modes()
{
    QFETCH(QString, mode);
    QFETCH(int, id);
    QFETCH(bool, inputs);
    QFETCH(bool, reservationButtons);
    QFETCH(bool, usageTabs);
    QFETCH(QString, name);
    // "SHOW" reads the goods list's current row: make it good 2.
    Query *list = m_m->zbozi->IBQZbozi;
    list->open();
    QVERIFY(list->locate(QStringLiteral("ID"), 2));
    open(mode, id);
    QCOMPARE(m_editor->PageControl->currentIndex(), 0);
    // Goes through the editor's own list of inputs, and a failure names the control that has the
    // wrong state.
    for (QWidget *w : m_editor->inputControls())
        QVERIFY2(w->isEnabled() == inputs, qPrintable(w->objectName()));
    for (QLabel *l : m_editor->fieldLabels())
        QVERIFY2(l->isEnabled() == inputs, qPrintable(l->objectName()));
    QCOMPARE(m_editor->btnSave->isEnabled(), inputs);
    QCOMPARE(m_editor->btnFotoAdd->isEnabled(), inputs);
    QCOMPARE(m_editor->btnAddRerezv->isEnabled(), reservationButtons);
    QCOMPARE(m_editor->btnDeleteRezerv->isEnabled(), reservationButtons);
    // Pages 2 to 4 are about a stored good's usage, so a good that is just being inserted does not
    // show them.
    for (int t = 2; t <= 4; ++t)
        QCOMPARE(m_editor->PageControl->isTabVisible(t), usageTabs);
    QCOMPARE(m_editor->editNazev->text(), name);
    if (mode == QLatin1String("SHOW")) {
        // In SHOW the editor writes the ID it found back to RecordId, replacing the 0 set by
        // open().
        QCOMPARE(m_editor->RecordId, 2);
        QVERIFY(m_editor->Rental.rented);
        QCOMPARE(m_editor->Rental.to, at(2026, 12, 20, 18));
    }
}

void TestGoodEditor::newGoodStoresItsDefaults()
{
    open(QStringLiteral("INSERT"), 0);
    QCOMPARE(m_editor->lblCesta->text(), QStringLiteral("-"));
    QVERIFY(!m_editor->imageZbozi->isVisible());
    // 365 days after 15 December 2026 is 15 December 2027.
    QCOMPARE(m_editor->dateKontrola1->date(), kNow.addDays(365).date());
    QCOMPARE(m_editor->dateKontrola2->date(), kNow.addDays(365).date());
    QCOMPARE(m_editor->comboTyp->currentText(), QStringLiteral("Nářadí"));
    QCOMPARE(m_editor->comboStav->currentText(), QStringLiteral("Nové"));
    m_editor->editNazev->setText(QStringLiteral("Sekačka"));
    // Picks the third state while the type stays at its first entry; the stored IDs checked below
    // are 3 and 1.
    m_editor->comboStav->setCurrentIndex(2);
    m_editor->btnSaveClick();
    QVERIFY(m_msgs->all().isEmpty());
    QVERIFY(!m_editor->isVisible());
    // After the insert the editor holds the new ID, the next one after goods 1 and 2.
    QCOMPARE(m_editor->RecordId, 3);
    const db::RowSet r = goodRow(3);
    QCOMPARE(r.rowCount(), 1);
    auto v = [&](const char *col) { return r.toString(0, r.indexOf(QLatin1String(col))); };
    QCOMPARE(v("NAZEV"), QStringLiteral("Sekačka"));
    for (const char *zero : {"CENA1", "CENA2", "CENA3", "ZALOHA", "ROK_PORIZENI", "REZERVACE", "POCET_PUJC"})
        QVERIFY2(v(zero) == QLatin1String("0"), zero);
    QCOMPARE(r.toDouble(0, r.indexOf(QStringLiteral("VYDELANO"))), 0.0);
    // A new good is stored with -1 here, not with the 0 that addGood() writes, so code reading
    // this column has to cope with both.
    QCOMPARE(v("PUJCENI"), QStringLiteral("-1"));
    QCOMPARE(v("FOTO"), QStringLiteral("-"));
    QCOMPARE(v("ID_TYP"), QStringLiteral("1"));
    QCOMPARE(v("ID_STAV"), QStringLiteral("3"));
    // The picker holds a day without a time, so midnight is stored although kNow is at 10:00.
    QCOMPARE(r.toDateTime(0, r.indexOf(QStringLiteral("KONTROLA1"))), kNow.addDays(365).date().startOfDay());
}

void TestGoodEditor::emptyNameIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    // Spaces count as no name, so a plain check for an empty string would not be enough.
    QTest::newRow("spaces only") << "   ";
}

void TestGoodEditor::emptyNameIsRefused()
{
    QFETCH(QString, name);
    open(QStringLiteral("INSERT"), 0);
    m_editor->editNazev->setText(name);
    // Another field is filled in, so the refusal can be put down to the name alone.
    m_editor->editCena1->setText(QStringLiteral("100"));
    m_editor->btnSaveClick();
    QCOMPARE(m_msgs->infos, QStringList{fg("STR_NOFILL")});
    QVERIFY(m_editor->isVisible());
    // Still the two goods from init(): the refused save has inserted nothing.
    QCOMPARE(goodrows::count(m_m->zbozi->IBSQL1, QStringLiteral("SELECT COUNT(*) FROM GOODS")), 2);
}

void TestGoodEditor::pickersShowTheInspectionColours()
{
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // 14 December is already past at kNow, so it turns red. 20 December is 4 days and 14 hours
    // ahead, inside the default lead time, so it turns orange.
    sql.exec(QStringLiteral("UPDATE GOODS SET KONTROLA1=?, KONTROLA2=? WHERE ID=1"), {at(2026, 12, 14), at(2026, 12, 20)});
    // Commit and reopen, so that the editor reads the changed dates and not rows loaded by init().
    m_m->main.CommitWork();
    m_m->openAll();
    open(QStringLiteral("EDIT"), 1);
    // The picker publishes its colour as a dynamic property, which spares the test from examining
    // painted pixels.
    QCOMPARE(m_editor->dateKontrola1->property("inspectionColour").value<QColor>(), InspectionRed);
    QCOMPARE(m_editor->dateKontrola2->property("inspectionColour").value<QColor>(), InspectionOrange);
    QCOMPARE(m_editor->editKontrola1->text(), QStringLiteral("revize"));
    // Moving a date recolours it at once.
    m_editor->dateKontrola1->setDate(QDate(2027, 12, 1));
    QCOMPARE(m_editor->dateKontrola1->property("inspectionColour").value<QColor>(), InspectionWhite);
    // A new good's dates a year ahead are white with the usual lead time.
    m_editor->hide();
    open(QStringLiteral("INSERT"), 0);
    QCOMPARE(m_editor->dateKontrola1->property("inspectionColour").value<QColor>(), InspectionWhite);
}

void TestGoodEditor::priceLabelsFollowTheRateNames()
{
    // The names are set before the editor opens, since the labels are filled on opening. Sazba2 is
    // left at its default, and there the label falls back to the language file's text.
    Settings.CenSazba.Sazba1 = QStringLiteral("Den");
    Settings.CenSazba.Sazba3 = QStringLiteral("Týden");
    open(QStringLiteral("EDIT"), 1);
    QCOMPARE(m_editor->lblCena1->text(), QStringLiteral("Den:"));
    QCOMPARE(m_editor->lblCena2->text(), fg("Cena2"));
    QCOMPARE(m_editor->lblCena3->text(), QStringLiteral("Týden:"));
    QCOMPARE(m_editor->lblMena1->text(), QStringLiteral("Kč"));
}

void TestGoodEditor::digitsOnlyInPrices()
{
    open(QStringLiteral("INSERT"), 0);
    for (QLineEdit *e : {m_editor->editCena1, m_editor->editZaloha, m_editor->editRokVyroby}) {
        e->setFocus();
        // Sent as key presses, because setText() would bypass the filtering of typed characters.
        // The letter, the hyphen, the space and the comma are dropped, leaving 1234.
        QTest::keyClicks(e, QStringLiteral("1a2-3 ,4"));
        QCOMPARE(e->text(), e == m_editor->editRokVyroby ? QStringLiteral("1234") : QStringLiteral("1234"));
        // Backspace must still get through the filter, or a wrong digit could not be removed.
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("123"));
    }
}

void TestGoodEditor::savingUnchangedKeepsEveryColumn()
{
    // Read before the editor opens, so a write on opening would show up as a difference too.
    const db::RowSet before = goodRow(1);
    open(QStringLiteral("EDIT"), 1);
    QCOMPARE(m_editor->editKontrola2->text(), QStringLiteral("kalibrace"));
    m_editor->btnSaveClick();
    QVERIFY(m_msgs->all().isEmpty());
    const db::RowSet after = goodRow(1);
    // Both rows come from the same SELECT *, so equal indexes mean equal columns; a failure names
    // the column.
    for (int c = 0; c < before.fieldCount(); ++c)
        QVERIFY2(before.toString(0, c) == after.toString(0, c), qPrintable(before.field(c).name));
    // A good without inspection dates keeps none.
    m_editor->Mode = QStringLiteral("EDIT");
    // The same editor object has just shown good 1 with both dates set. Good 2 must not inherit
    // them.
    open(QStringLiteral("EDIT"), 2);
    m_editor->btnSaveClick();
    const db::RowSet two = goodRow(2);
    QVERIFY(two.isNull(0, two.indexOf(QStringLiteral("KONTROLA1"))));
}

void TestGoodEditor::photoChooseRemoveAndTooLong()
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("vrtacka.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(photo));
    // A real file whose path is longer than the column.
    QString longDir = dir.path();
    // Adds folders until the path has at least 140 characters, beyond the limit of 128 that the
    // message names.
    while (longDir.size() < 140)
        longDir += QStringLiteral("/podslozka_s_dlouhym_nazvem");
    QVERIFY(QDir().mkpath(longDir));
    const QString longPhoto = longDir + QStringLiteral("/foto.png");
    QVERIFY(image.save(longPhoto));

    QString chosen = photo;
    // Captures chosen by reference, so assigning to it later changes what the next click picks.
    Tfrm_good::PhotoChooser() = [&](QWidget *) { return chosen; };
    open(QStringLiteral("EDIT"), 1);
    m_editor->PageControl->setCurrentIndex(1);
    m_editor->btnFotoAdd->click();
    QCOMPARE(m_editor->lblCesta->text(), photo);
    // The photo appears some time after the click, so the test waits for it while events are
    // processed.
    QTRY_VERIFY(m_editor->imageZbozi->isVisible());
    QVERIFY(!m_editor->imageZbozi->pixmap().isNull());

    chosen = longPhoto;
    m_editor->btnFotoAdd->click();
    QCOMPARE(m_msgs->infos.size(), 1);
    QVERIFY(m_msgs->infos.first().contains(QStringLiteral("128")));
    // The refused path does not replace the photo chosen before it.
    QCOMPARE(m_editor->lblCesta->text(), photo);

    m_editor->btnSaveClick();
    QCOMPARE(goodRow(1).toString(0, goodRow(1).indexOf(QStringLiteral("FOTO"))), photo);

    // Reopens the queries, so that the editor loads the path saved a moment ago.
    m_m->openAll();
    open(QStringLiteral("EDIT"), 1);
    // Asks isHidden() because the editor reopens on its first page: a label on another page is not
    // visible, even when the editor has not hidden it.
    QTRY_VERIFY(!m_editor->imageZbozi->isHidden());
    m_editor->btnFotoClear->click();
    QCOMPARE(m_editor->lblCesta->text(), QStringLiteral("-"));
    QVERIFY(m_editor->imageZbozi->isHidden());
    // Removing the photo changes the window alone; the database gets the "-" with this save.
    m_editor->btnSaveClick();
    const db::RowSet r = goodRow(1);
    QCOMPARE(r.toString(0, r.indexOf(QStringLiteral("FOTO"))), QStringLiteral("-"));
}

void TestGoodEditor::olderGoodUnchangedKeepsItsEmptyColumns()
{
    // A good stored by an older version: a name and nothing else.
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // Inserted by hand, because addGood() would fill prices, photo and counters. Here all columns
    // but ID and NAZEV are left out.
    sql.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV) VALUES (5, 'Hoblík')"));
    m_m->main.CommitWork();
    m_m->openAll();
    const db::RowSet before = goodRow(5);
    open(QStringLiteral("EDIT"), 5);
    QCOMPARE(m_editor->editNazev->text(), QStringLiteral("Hoblík"));
    // No inspection date is shown as none, not as today.
    QVERIFY2(m_editor->dateKontrola1->text().trimmed().isEmpty(), qPrintable(m_editor->dateKontrola1->text()));
    QVERIFY(m_editor->dateKontrola2->text().trimmed().isEmpty());
    m_editor->btnSaveClick();
    QVERIFY(m_msgs->all().isEmpty());
    QVERIFY(!m_editor->isVisible());
    const db::RowSet after = goodRow(5);
    for (int c = 0; c < before.fieldCount(); ++c) {
        // Compares NULL separately from the text, since a NULL turned into an empty string may
        // look the same as text.
        QVERIFY2(before.isNull(0, c) == after.isNull(0, c), qPrintable(before.field(c).name));
        QVERIFY2(before.toString(0, c) == after.toString(0, c), qPrintable(before.field(c).name));
    }
    // A change writes what was changed; the rest stays as it was.
    m_m->openAll();
    open(QStringLiteral("EDIT"), 5);
    m_editor->editNazev->setText(QStringLiteral("Hoblík ruční"));
    m_editor->btnSaveClick();
    const db::RowSet changed = goodRow(5);
    QCOMPARE(changed.toString(0, changed.indexOf(QStringLiteral("NAZEV"))), QStringLiteral("Hoblík ruční"));
    // These columns stay NULL after the name has changed; FOTO in particular does not become the
    // "-" that a new good gets.
    for (const char *col : {"POPIS", "KOD1", "ROK_PORIZENI", "FOTO", "KONTROLA1", "CENA1", "ID_TYP"})
        QVERIFY2(changed.isNull(0, changed.indexOf(QLatin1String(col))), col);
}

void TestGoodEditor::photoPathTheDatabaseCannotStore()
{
    QTemporaryDir dir;
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    // The unusual letter is in the folder's name and not in the file's, so the check has to cover
    // the whole path.
    const QString folder = dir.filePath(QStringLiteral("fotky_ñ"));
    QVERIFY(QDir().mkpath(folder));
    const QString photo = folder + QStringLiteral("/vrtacka.png");
    QVERIFY(image.save(photo));
    Tfrm_good::PhotoChooser() = [&](QWidget *) { return photo; };
    open(QStringLiteral("EDIT"), 1);
    // Changed before the photo is refused, to show below that the refusal does not discard other
    // edits.
    m_editor->editPopis->setText(QStringLiteral("SDS-max"));
    m_editor->PageControl->setCurrentIndex(1);
    m_editor->btnFotoAdd->click();
    // The message names the offending character, put in place of its %s.
    QCOMPARE(m_msgs->infos, QStringList{fg("STR_FOTO_CHARS").replace(QStringLiteral("%s"), QStringLiteral("ñ"))});
    QCOMPARE(m_editor->lblCesta->text(), QStringLiteral("-"));
    QVERIFY(m_editor->isVisible());
    // The window goes on and saves the rest.
    m_msgs->clear();
    m_editor->btnSaveClick();
    QVERIFY(m_msgs->all().isEmpty());
    const db::RowSet r = goodRow(1);
    QCOMPARE(r.toString(0, r.indexOf(QStringLiteral("POPIS"))), QStringLiteral("SDS-max"));
    // The "-" from addGood() is still there: nothing of the refused path was written.
    QCOMPARE(r.toString(0, r.indexOf(QStringLiteral("FOTO"))), QStringLiteral("-"));
}

void TestGoodEditor::photosAreReadScaledAndBrokenFilesTold()
{
    QTemporaryDir dir;
    // A 48-megapixel camera picture: more than Qt's default allocation limit
    // when decoded whole.
    const QString big = dir.filePath(QStringLiteral("fotak.jpg"));
    {
        // 8000 by 6000 pixels at 4 bytes each take 192,000,000 bytes. The block frees them before
        // the editor opens the file.
        QImage image(8000, 6000, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        QVERIFY(image.save(big, "JPG", 80));
    }
    const QString broken = dir.filePath(QStringLiteral("rozbita.jpg"));
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xFF\xD8\xFF\xE0 not really a picture", 30));
    }
    QString chosen = big;
    Tfrm_good::PhotoChooser() = [&](QWidget *) { return chosen; };
    open(QStringLiteral("EDIT"), 1);
    m_editor->PageControl->setCurrentIndex(1);
    // Attached before the click, so the signal is counted even if it comes at once.
    QSignalSpy shown(m_editor.get(), &Tfrm_good::photoShown);
    m_editor->btnFotoAdd->click();
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toBool(), true);
    QVERIFY(m_editor->imageZbozi->isVisible());
    const QSize got = m_editor->imageZbozi->pixmap().size();
    // The bound is the label's size, but at least 240 by 180. A picture decoded whole would be
    // 8000 by 6000 and fail here.
    QVERIFY2(got.width() <= std::max(240, m_editor->imageZbozi->width()) && got.height() <= std::max(180, m_editor->imageZbozi->height()),
             qPrintable(QStringLiteral("%1x%2").arg(got.width()).arg(got.height())));
    QVERIFY(m_msgs->infos.isEmpty());

    // A broken file is told and not kept: the big photo stays.
    chosen = broken;
    m_editor->btnFotoAdd->click();
    // The failure is reported after the click has returned, hence the wait.
    QTRY_COMPARE(m_msgs->infos.size(), 1);
    QVERIFY(m_msgs->infos.first().contains(broken));
    // The label is back on the earlier file, so a save now would not store the broken one.
    QCOMPARE(m_editor->lblCesta->text(), big);
    QTRY_VERIFY(m_editor->imageZbozi->isVisible());
}

void TestGoodEditor::rentalIdsFromEitherSource_data()
{
    QTest::addColumn<int>("good");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("good 1, slots 1 and 3") << 1 << QList<int>{1, 2, 3, 4};
    // Rental 2 holds this good in two slots, but its ID may appear once.
    QTest::newRow("good 2, slots 1 and 2") << 2 << QList<int>{2, 3};
    // No good has the ID 7, and the result is an empty list, not an error.
    QTest::newRow("no rentals") << 7 << QList<int>{};
}

void TestGoodEditor::rentalIdsFromEitherSource()
{
    QFETCH(int, good);
    QFETCH(QList<int>, ids);
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // From the rentals a reload keeps, and from the database when they are not there.
    Query *all = m_m->vypujcka->IBQVypujckyAll;
    all->open();
    // The same IDs in the same order are expected three times: from the open query, with the query
    // closed, and with no query at all.
    QCOMPARE(GoodRentalIds(sql, good, all), ids);
    all->close();
    QCOMPARE(GoodRentalIds(sql, good, all), ids);
    QCOMPARE(GoodRentalIds(sql, good, nullptr), ids);
    // More IDs than one list of the database takes.
    QList<int> many;
    // IDs 1 to 2500 include the four rentals that exist, so the count is 4 only if the condition
    // splits the list without losing or excluding a part.
    for (int i = 1; i <= 2500; ++i)
        many << i;
    const int listed = int(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT A WHERE ") + RentalIdCondition(many)).toLongLong());
    QCOMPARE(listed, 4);
    // None: no rental, also beside another condition.
    QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM RENT A WHERE A.ID>0 AND ") + RentalIdCondition({})).toInt(), 0);
}

void TestGoodEditor::rentalIdsFollowTheReloadedRentals()
{
    // What a first opening learnt about the rentals is not kept past a reload
    // of them: a rental saved since (the good in slot 2) is found, a deleted one is not.
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    Query *all = m_m->vypujcka->IBQVypujckyAll;
    all->open();
    // This first call gives the lookup a chance to keep what it read; the later calls check that
    // it does not answer from that.
    QCOMPARE(GoodRentalIds(sql, 2, all), (QList<int>{2, 3}));
    // Good 1 is in slot 1 and good 2 in slot 2, so the new rental must turn up for both.
    rows::addRental(sql, 5, 105, 1, 1, at(2026, 12, 21), at(2026, 12, 22), 100, {1, 2});
    sql.exec(QStringLiteral("DELETE FROM RENT WHERE ID=2"));
    m_m->main.CommitWork();
    all->open();
    // Rental 2 is gone and rental 5 has come in. Good 1 loses and gains the same two in the check
    // that follows.
    QCOMPARE(GoodRentalIds(sql, 2, all), (QList<int>{3, 5}));
    QCOMPARE(GoodRentalIds(sql, 1, all), (QList<int>{1, 3, 4, 5}));
    // Reopened without a commit in between, too.
    sql.exec(QStringLiteral("DELETE FROM RENT WHERE ID=5"));
    // With no commit here, closing and opening the query has to be enough to make the kept data
    // stale.
    all->close();
    all->open();
    QCOMPARE(GoodRentalIds(sql, 2, all), (QList<int>{3}));
}

void TestGoodEditor::rentalsTabCountsAndLists()
{
    open(QStringLiteral("EDIT"), 1);
    // Good 1 is in four rentals: number 3 is still out, while 1, 2 and 4 are back.
    QCOMPARE(m_editor->checkVypujcene->text(), QStringLiteral("Momentálně půjčené (1)"));
    QCOMPARE(m_editor->checkVracene->text(), QStringLiteral("Již vrácené (3)"));
    Query *q = m_editor->gridRentGood->query();
    // Reads the rows the grid shows at the moment of the call. The test data numbers rentals 101
    // to 104 for IDs 1 to 4.
    auto listed = [q] {
        QList<int> ids;
        for (int r = 0; r < q->recordCount(); ++r)
            ids << int(q->asInt(r, QStringLiteral("EVID_CISLO")));
        return ids;
    };
    // Both boxes start unticked: nothing listed, the counts still shown.
    QCOMPARE(listed(), QList<int>{});
    m_editor->checkVracene->click();
    // 103 is left out because it has not been returned.
    QCOMPARE(listed(), (QList<int>{101, 102, 104}));
    m_editor->checkVypujcene->click();
    QCOMPARE(listed(), (QList<int>{101, 102, 103, 104}));
    // Unticks the returned ones again, so just the rental still out remains.
    m_editor->checkVracene->click();
    QCOMPARE(listed(), QList<int>{103});
    // Good 2 is in rentals 2 and 3 only.
    m_editor->hide();
    m_m->openAll();
    open(QStringLiteral("SHOW_ZVYPUJCEK"), 2);
    QCOMPARE(m_editor->checkVypujcene->text(), QStringLiteral("Momentálně půjčené (1)"));
    // Rental 2 counts once although the good fills two of its slots.
    QCOMPARE(m_editor->checkVracene->text(), QStringLiteral("Již vrácené (1)"));
}

void TestGoodEditor::monthlyStatisticsWithComparison()
{
    open(QStringLiteral("EDIT"), 1);
    // The years that hold rentals, up to this one, which is selected.
    QCOMPARE(m_editor->comboRok->count(), 2);
    // Rental 4 is the one that brings 2025 into the list; the other three are from 2026.
    QCOMPARE(m_editor->comboRok->itemText(0), QStringLiteral("2025"));
    QCOMPARE(m_editor->comboRok->currentText(), QStringLiteral("2026"));
    // Row 0 holds the headings, rows 1 to 12 the months and row 13 the year's total. Column 1 is
    // the good being edited, column 2 the one compared with it.
    QTableWidget *t = m_editor->StringGrid;
    QCOMPARE(t->columnCount(), 2);
    QCOMPARE(t->item(3, 1)->text(), QStringLiteral("2"));  // March
    QCOMPARE(t->item(12, 1)->text(), QStringLiteral("0")); // December: still out
    QCOMPARE(t->item(13, 1)->text(), QStringLiteral("2"));
    QCOMPARE(t->item(0, 1)->text(), fg("grafPocetVypZ1"));
    // Compare with good 2 (one returned rental in March).
    QCOMPARE(m_editor->comboAllGoods->itemText(0), fg("Zadny"));
    QCOMPARE(m_editor->comboAllGoods->itemText(2), QStringLiteral("Bruska"));
    m_editor->comboAllGoods->setCurrentIndex(2);
    QCOMPARE(t->columnCount(), 3);
    // The compared good's count, then its difference from column 1: 1 - 2 = -1. The total in row
    // 13 is formed the same way.
    QCOMPARE(t->item(3, 2)->text(), QStringLiteral("1  (-1)"));
    QCOMPARE(t->item(1, 2)->text(), QStringLiteral("0  (0)"));
    QCOMPARE(t->item(13, 2)->text(), QStringLiteral("1  (-1)"));
    // Changing the year refills both columns and keeps the comparison. In May 2025 good 1 has
    // rental 4 and good 2 has none, hence 0 - 1 = -1.
    m_editor->comboRok->setCurrentIndex(0);
    QCOMPARE(t->item(5, 1)->text(), QStringLiteral("1")); // May 2025
    QCOMPARE(t->item(5, 2)->text(), QStringLiteral("0  (-1)"));
    // Reopening resets the comparison and the year.
    m_editor->hide();
    open(QStringLiteral("EDIT"), 1);
    // The window object is the same one, so its choices would survive if opening did not reset
    // them.
    QCOMPARE(m_editor->comboAllGoods->currentIndex(), 0);
    QCOMPARE(m_editor->comboRok->currentText(), QStringLiteral("2026"));
    QCOMPARE(t->columnCount(), 2);
}

void TestGoodEditor::sortsOfTheTwoGridsAreSeparate()
{
    SqlExecutor &sql = m_m->zbozi->IBSQL1;
    // Reservation 1 starts on 5 January and reservation 2 on 1 January, so ordering by ID and by
    // start put different owners first.
    goodrows::addReservation(sql, 1, 1, at(2027, 1, 5, 9), at(2027, 1, 6, 9), QStringLiteral("Bára"));
    goodrows::addReservation(sql, 2, 1, at(2027, 1, 1, 9), at(2027, 1, 2, 9), QStringLiteral("Adam"));
    m_m->main.CommitWork();
    m_m->openAll();
    open(QStringLiteral("EDIT"), 1);
    // The rentals grid is empty until a box is ticked; this lists 101, 102 and 104.
    m_editor->checkVracene->click();
    Query *rentals = m_editor->gridRentGood->query();
    Query *reservations = m_editor->gridReserve->query();
    // Both helpers read the first row anew at each call, so they follow every sort.
    auto firstEvid = [rentals] { return rentals->asInt(0, QStringLiteral("EVID_CISLO")); };
    auto firstOwner = [reservations] { return reservations->asString(0, QStringLiteral("VLASTNIK")); };
    QCOMPARE(firstEvid(), 101);
    QCOMPARE(firstOwner(), QStringLiteral("Bára")); // by ID
    m_editor->gridReserveTitleClick(QStringLiteral("OD_CAS"));
    QCOMPARE(firstOwner(), QStringLiteral("Adam"));
    // Sorting the reservations has left the rentals in their order.
    QCOMPARE(firstEvid(), 101);
    m_editor->gridRentGoodTitleClick(QStringLiteral("EVID_CISLO"));
    // The first click sorts by this column upwards, the second on the same column turns it round,
    // which brings 104 to the top.
    m_editor->gridRentGoodTitleClick(QStringLiteral("EVID_CISLO"));
    QCOMPARE(firstEvid(), 104); // descending
    QCOMPARE(firstOwner(), QStringLiteral("Adam"));
    // Reopening resets both sort fields, the reservation grid keeps its direction.
    m_editor->hide();
    open(QStringLiteral("EDIT"), 1);
    // An empty field means that no column has been chosen for sorting.
    QVERIFY(m_editor->ReserveSort.field.isEmpty());
    QVERIFY(m_editor->RentSort.field.isEmpty());
}

// Supplies the main function with the QApplication that the widgets need, and runs the test
// functions in the order of their declaration.
QTEST_MAIN(TestGoodEditor)
#include "tst_goodeditor.moc"
