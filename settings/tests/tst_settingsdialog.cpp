// The settings dialog: filling from the settings, the touched groups applied by
// "Uložit", the database location, the column lists, rounding, the proxy port,
// the language list, start with the system and the installation in the main window.
#include "base/settings.h"
#include "app/zelmanto.h"
#include "data/dbcreate.h"
#include "base/programfolder.h"
#include "settings/autostart.h"
#include "lists/columnviews.h"
#include "settings/frm_nastaveni.h"
#include "settings/frm_select.h"
#include "settings/install.h"
#include "settings/settingslogic.h"
#include "tests/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Builds a new IniFile for each call, so a test compares what is in the settings file at that
// moment and not the Settings held in memory.
QString iniValue(const QString &section, const QString &key)
{
    return IniFile(SettingsFilePath()).readString(section, key);
}

// Each entry is section, key, value. The whole list goes through one IniFile and one save. A
// QVERIFY that fails here marks the running test as failed but returns just from this helper.
void writeIni(const QList<std::array<QString, 3>> &values)
{
    IniFile ini(SettingsFilePath());
    for (const auto &v : values)
        ini.writeString(v[0], v[1], v[2]);
    QVERIFY(ini.save());
}

// Finds an entry by the language file name in column 3, which stays the same when captions and
// markers change. Returns nullptr if the file is not listed, so callers check the result or know
// that the file is there.
QTreeWidgetItem *languageItem(QTreeWidget *list, const QString &file)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(3) == file)
            return list->topLevelItem(i);
    return nullptr;
}

class RecordingWindow : public Localizable {
public:
    void Jazyk() override { texts << Tr(QStringLiteral("frmSettings"), QStringLiteral("Caption")); }
    QStringList texts;
};

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot named like another with _data
// added supplies the rows for it, and init and cleanup run around every row, so no row sees what
// an earlier one stored in Settings.
class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showingFillsControlsAndClearsTheFlags();
    void onlyCurrencyChangedLeavesTheConnectionAlone();
    void localOtherFolderGetsItsSeparatorAndOpens();
    void remoteLocationGetsItsSeparator();
    void folderPickerFillsTheFolder();
    void locationKinds_data();
    void locationKinds();
    void roundingList_data();
    void roundingList();
    void unknownRoundOnKeepsTheListEntry();
    void customersTypeAndNameCannotBeHidden();
    void columnChoicesSavedAndApplied();
    void rateNamesRetitleGoodsPrices();
    void proxyPortRefused_data();
    void proxyPortRefused();
    void backgroundTakenOnlyWhenTouchedAndPresent();
    void languageSwitch();
    void autostartEntryWrittenAndRemoved();
    void desktopExecQuoting_data();
    void desktopExecQuoting();
    void installedInTheMainWindow();
    void reachableWithoutAConnection();
    void locationWithoutADatabaseIsAskedFor_data();
    void locationWithoutADatabaseIsAskedFor();
    void emptyCurrencyKeepsThePreviousOne();
    void opensInTheSamePlaceEveryTime();

private:
    // Made anew by init for each test or row. m_msgs answers the message boxes and modal dialogs
    // from a script and records what was asked or announced; onModal receives the dialog and
    // returns its result code.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_msgs;
};

// Settings is a global, so it goes back to its defaults before anything else is made. If the test
// database can't be created, the failed check here keeps Qt Test from running the test function,
// which would otherwise use m_msgs before it exists.
void TestSettingsDialog::init()
{
    Settings = TSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_msgs = std::make_unique<ScriptedMessages>();
}

// Undoes init in reverse order. Dropping m_msgs also drops its onModal callback, which often
// captures locals of the test that has just returned.
void TestSettingsDialog::cleanup()
{
    m_msgs.reset();
    m_db.reset();
    Settings = TSettings();
}

// The dialog is constructed before Settings gets its values, so whatever the controls show
// afterwards must have been put there by FormShow and not by the constructor.
void TestSettingsDialog::showingFillsControlsAndClearsTheFlags()
{
    Tfrm_nastaveni dlg;
    Settings.RoundOn = 10;
    Settings.FaultMailReport = false;
    Settings.CenSazba = {QStringLiteral("Den"), QStringLiteral("Víkend"), QString()};
    Settings.AutoRun = false;
    Settings.PanelEvents = true;
    Settings.Db.Typ = QStringLiteral("Remote");
    Settings.Db.Cesta = QStringLiteral("127.0.0.1:/srv/db/");
    Settings.Db.AutoBackups = true;
    Settings.RemindControls = 21;
    Settings.RemindControlsUse = true;
    // Filled by position: automatic check, message download, proxy use, proxy server, proxy port.
    // The single false lets the checks notice if the message box were filled from one of its
    // neighbours.
    Settings.UpdateSW = {true, false, true, QStringLiteral("proxy.local"), 3128};
    Settings.Currency = QStringLiteral("EUR");
    Settings.Background.Visible = true;
    Settings.Background.Cesta = m_db->folder() + QStringLiteral("/missing.png");

    // Raised by hand first. Flags that were already false would pass the checks below even if
    // FormShow did not clear them, or if filling the fields did not leave them cleared.
    dlg.rateNamesTouched = dlg.backgroundTouched = dlg.locationTouched = dlg.updateTouched = true;
    dlg.FormShow();
    // The list stands for 1, 2, 5, 10 and 100, so a RoundOn of 10 is entry 3, counted from zero.
    QCOMPARE(dlg.comboZaokrouhlovani->currentIndex(), 3);
    QVERIFY(!dlg.checkFaultMail->isChecked());
    QCOMPARE(dlg.editCenSazba2->text(), QStringLiteral("Víkend"));
    QVERIFY(!dlg.checkAutoRun->isChecked());
    QVERIFY(dlg.checkAutoEvents->isChecked());
    QVERIFY(dlg.rbRemote->isChecked());
    // With the remote kind chosen, only its own field is open for typing; the local folder field
    // and its browse button are disabled.
    QCOMPARE(dlg.editFolder2->text(), QStringLiteral("127.0.0.1:/srv/db/"));
    QVERIFY(dlg.editFolder2->isEnabled());
    QVERIFY(!dlg.btnBrowseData->isEnabled());
    QVERIFY(!dlg.editFolder->isEnabled());
    QVERIFY(dlg.chkAutoBackupsData->isChecked());
    QCOMPARE(dlg.editPripominkyKontrol->value(), 21);
    QVERIFY(dlg.checkRemindControls->isChecked());
    QVERIFY(dlg.chkAutoCheck->isChecked());
    QVERIFY(!dlg.chkDownloadMessages->isChecked());
    QVERIFY(dlg.chkProxyUse->isChecked());
    QCOMPARE(dlg.editProxyServer->text(), QStringLiteral("proxy.local"));
    QCOMPARE(dlg.editProxyPort->text(), QStringLiteral("3128"));
    QCOMPARE(dlg.editCurrency->text(), QStringLiteral("EUR"));
    // A background file that is gone: empty field, box unticked.
    QVERIFY(dlg.editBckgFile->text().isEmpty());
    QVERIFY(!dlg.chkBckgUse->isChecked());
    QVERIFY(!dlg.rateNamesTouched);
    QVERIFY(!dlg.backgroundTouched);
    QVERIFY(!dlg.locationTouched);
    QVERIFY(!dlg.updateTouched);

    // Choosing another kind enables its controls and counts as a change.
    QTest::mouseClick(dlg.rbLocalOther, Qt::LeftButton);
    QVERIFY(dlg.locationTouched);
    QVERIFY(dlg.editFolder->isEnabled());
    QVERIFY(dlg.btnBrowseData->isEnabled());
    QVERIFY(!dlg.editFolder2->isEnabled());
    // Real key presses, because QLineEdit emits textEdited for typing but not for setText. One
    // character is enough to raise the flag of its group.
    QTest::keyClicks(dlg.editCenSazba3, QStringLiteral("x"));
    QVERIFY(dlg.rateNamesTouched);
    QTest::keyClicks(dlg.editProxyServer, QStringLiteral("x"));
    QVERIFY(dlg.updateTouched);
    QTest::mouseClick(dlg.chkbckgStretch, Qt::LeftButton);
    QVERIFY(dlg.backgroundTouched);

    // "Storno" closes without applying anything.
    dlg.show();
    QTest::mouseClick(dlg.btnStorno, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    // By now the local kind is chosen and an x stands in the third rate name. Neither may reach
    // Settings, so the kind is still Remote and the third name is still empty.
    QCOMPARE(Settings.Db.Typ, QStringLiteral("Remote"));
    QCOMPARE(Settings.CenSazba.Sazba3, QString());
}

// Saves with the location untouched and checks that the open connection is neither dropped nor
// opened again, while the new currency reaches both Settings and the file.
void TestSettingsDialog::onlyCurrencyChangedLeavesTheConnectionAlone()
{
    writeIni({{{QStringLiteral("Database"), QStringLiteral("Typ"), QStringLiteral("Local")}},
              {{QStringLiteral("Database"), QStringLiteral("Cesta"), m_db->dbPath()}}});
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    TZelmanto main(false);
    main.ConnectOpenDB();
    QVERIFY(Settings.Db.Connected);
    Tfrm_nastaveni dlg(&main);

    // Taken after the first connection is up. An equal count after the save shows that no further
    // attempt was made, which Connected alone could not tell from a quick reconnect.
    const int attempts = m.main.attemptCounter;
    dlg.FormShow();
    dlg.editCurrency->clear();
    QTest::keyClicks(dlg.editCurrency, QStringLiteral("EUR"));
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);

    QCOMPARE(Settings.Currency, QStringLiteral("EUR"));
    QCOMPARE(iniValue(QStringLiteral("PriceType"), QStringLiteral("CURRENCY")), QStringLiteral("EUR"));
    QVERIFY(Settings.Db.Connected);
    QCOMPARE(m.main.attemptCounter, attempts);
    QCOMPARE(Settings.Db.Typ, QStringLiteral("Local"));
    QVERIFY(m_msgs->all().isEmpty());
    // The views are open again after the save's commit.
    QVERIFY(m.zakaznik->IBCustomersType->isOpen());
}

// Starts with the first database open, so the save has to move a live connection to another file
// and not merely store a path.
void TestSettingsDialog::localOtherFolderGetsItsSeparatorAndOpens()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    TZelmanto main(false);
    main.ConnectOpenDB();
    QVERIFY(Settings.Db.Connected);
    Tfrm_nastaveni dlg(&main);

    // A second shop database in a folder of its own.
    const QString other = m_db->folder() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(other));
    CreateOptions o;
    o.chiefPassword = QStringLiteral("x");
    o.databasePassword = QStringLiteral("tulipwand");
    CreateShopDatabase(other + QStringLiteral("/ZELM07.GDB"), o);

    dlg.FormShow();
    QTest::mouseClick(dlg.rbLocalOther, Qt::LeftButton);
    // keyClicks inserts into whatever the field holds, so text left by FormShow would be joined to
    // the typed path.
    dlg.editFolder->clear();
    QTest::keyClicks(dlg.editFolder, other);
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);

    QCOMPARE(Settings.Db.Typ, QStringLiteral("LocalOther"));
    // The folder is typed without a final slash. The slash must be added in Settings, in the field
    // and in the file alike, since the database name is appended straight to it: "…/elsewhere/"
    // gives "…/elsewhere/ZELM07.GDB".
    QCOMPARE(Settings.Db.Cesta, other + QStringLiteral("/"));
    QCOMPARE(dlg.editFolder->text(), other + QStringLiteral("/"));
    QCOMPARE(iniValue(QStringLiteral("Database"), QStringLiteral("Cesta")), other + QStringLiteral("/"));
    QCOMPARE(iniValue(QStringLiteral("Database"), QStringLiteral("Typ")), QStringLiteral("LocalOther"));
    QVERIFY(Settings.Db.Connected);
    QCOMPARE(m.main.IBDatabase1.fileName(), other + QStringLiteral("/ZELM07.GDB"));
    QVERIFY(m_msgs->all().isEmpty());
}

void TestSettingsDialog::remoteLocationGetsItsSeparator()
{
    Tfrm_nastaveni dlg;
    // The stored kind is Local here, so FormShow leaves the remote field empty and the address can
    // be typed without clearing it first.
    Settings.Db.Typ = QStringLiteral("Local");
    dlg.FormShow();
    QTest::mouseClick(dlg.rbRemote, Qt::LeftButton);
    // (No server listens there: the save asks first, and Yes stores it.)
    QTest::keyClicks(dlg.editFolder2, QStringLiteral("127.0.0.1/3059:/data/kolvex"));
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QCOMPARE(Settings.Db.Typ, QStringLiteral("Remote"));
    QCOMPARE(Settings.Db.Cesta, QStringLiteral("127.0.0.1/3059:/data/kolvex/"));
    QCOMPARE(dlg.editFolder2->text(), QStringLiteral("127.0.0.1/3059:/data/kolvex/"));
    QCOMPARE(TDataModule_main::databaseFileName(Settings.Db.Cesta), QStringLiteral("127.0.0.1/3059:/data/kolvex/ZELM07.GDB"));
    // Storing the address and being connected are separate matters: after the Yes the new location
    // is kept although nothing answers there.
    QVERIFY(!Settings.Db.Connected);
    QCOMPARE(m_msgs->questions.size(), 1);
}

void TestSettingsDialog::folderPickerFillsTheFolder()
{
    Tfrm_nastaveni dlg;
    Settings.Db.Typ = QStringLiteral("LocalOther");
    dlg.FormShow();
    const QString target = m_db->folder() + QStringLiteral("/db");
    QString caption;
    // Plays the user in the folder picker. A dialog of another class is rejected, which leaves the
    // field unfilled and makes the check below fail. Rejected is cast to int because a lambda
    // without a stated return type needs the same type in each return, and result() gives an int.
    m_msgs->onModal = [&](QDialog *d) {
        auto *picker = qobject_cast<Tfrm_select *>(d);
        if (!picker)
            return int(QDialog::Rejected);
        caption = picker->windowTitle();
        picker->setFolder(target);
        QTest::mouseClick(picker->btnOk, Qt::LeftButton);
        return picker->result();
    };
    QTest::mouseClick(dlg.btnBrowseData, Qt::LeftButton);
    // The field gets the folder just as the picker returned it, without a final slash; that is
    // added at saving. The location counts as changed although nobody typed.
    QCOMPARE(dlg.editFolder->text(), target);
    QVERIFY(dlg.locationTouched);
    QCOMPARE(caption, Tr(QStringLiteral("frmSelectFolder"), QStringLiteral("Caption")));
    QVERIFY(!caption.isEmpty());

    // Storno leaves the field alone.
    m_msgs->onModal = [](QDialog *d) {
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnStorno")), Qt::LeftButton);
        return d->result();
    };
    // A value that the picker could not have supplied, so finding it again proves that the
    // rejected dialog wrote nothing.
    dlg.editFolder->setText(QStringLiteral("/kept"));
    QTest::mouseClick(dlg.btnBrowseData, Qt::LeftButton);
    QCOMPARE(dlg.editFolder->text(), QStringLiteral("/kept"));
}

void TestSettingsDialog::locationKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("cesta");
    // A marker for the test database's own folder. Qt Test calls the _data function before init,
    // when m_db is not yet there, so the real path can't be put into a row; locationKinds replaces
    // the marker later.
    const QString own = QStringLiteral("<db>");
    QTest::newRow("local ignores the fields") << int(DbLocationKind::Local) << QStringLiteral("/x") << QStringLiteral("Local") << own;
    QTest::newRow("other without separator") << int(DbLocationKind::LocalOther) << QStringLiteral("/data/shop")
                                             << QStringLiteral("LocalOther") << QStringLiteral("/data/shop/");
    QTest::newRow("other with separator") << int(DbLocationKind::LocalOther) << QStringLiteral("/data/shop/")
                                          << QStringLiteral("LocalOther") << QStringLiteral("/data/shop/");
    // An empty field keeps the chosen kind but falls back to the program's own folder. The remote
    // kind does the same in the last row.
    QTest::newRow("other empty") << int(DbLocationKind::LocalOther) << QString() << QStringLiteral("LocalOther") << own;
    QTest::newRow("remote") << int(DbLocationKind::Remote) << QStringLiteral("10.0.0.2:/srv/db")
                            << QStringLiteral("Remote") << QStringLiteral("10.0.0.2:/srv/db/");
    QTest::newRow("remote empty") << int(DbLocationKind::Remote) << QString() << QStringLiteral("Remote") << own;
}

// Tests ResolveDbLocation without a dialog. Typed text must end in exactly one slash: "/data/shop"
// and "/data/shop/" both give "/data/shop/". The kind travels as an int, so the enum needs no
// metatype of its own for the test table.
void TestSettingsDialog::locationKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, typ);
    QFETCH(QString, cesta);
    const DbLocation l = ResolveDbLocation(DbLocationKind(kind), typed);
    QCOMPARE(l.typ, typ);
    QCOMPARE(l.cesta, cesta == QLatin1String("<db>") ? m_db->folder() + QStringLiteral("/db/") : cesta);
}

// RoundOn is the number of parts a whole is divided into, so 10 means tenths and 100 means
// hundredths. The entry is the position in the list, counted from zero.
void TestSettingsDialog::roundingList_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("roundOn");
    QTest::newRow("whole") << 0 << 1;
    QTest::newRow("halves") << 1 << 2;
    QTest::newRow("fifths") << 2 << 5;
    QTest::newRow("tenths") << 3 << 10;
    QTest::newRow("hundredths") << 4 << 100;
}

// Checks both directions: from RoundOn to the list entry when the dialog is shown, and from a
// chosen entry back to RoundOn. The language keys count from 1, so entry 0 takes its text from
// ZaokrouhleniVolba1.
void TestSettingsDialog::roundingList()
{
    QFETCH(int, entry);
    QFETCH(int, roundOn);
    Tfrm_nastaveni dlg;
    Settings.RoundOn = roundOn;
    dlg.FormShow();
    QCOMPARE(dlg.comboZaokrouhlovani->currentIndex(), entry);
    QCOMPARE(dlg.comboZaokrouhlovani->count(), 5);
    QCOMPARE(dlg.comboZaokrouhlovani->itemText(entry),
             Tr(QStringLiteral("frmSettings"), QStringLiteral("ZaokrouhleniVolba%1").arg(entry + 1)));

    // Choosing an entry takes effect at once, "Storno" or not.
    const int other = (entry + 2) % 5;
    // Adding 2 modulo 5 gives a different entry for each row; entry 4, for instance, leads to
    // entry 1 and RoundOn 2. setCurrentIndex does not emit activated, which QComboBox keeps for
    // choices by the user, so the signal is sent by hand.
    dlg.comboZaokrouhlovani->setCurrentIndex(other);
    emit dlg.comboZaokrouhlovani->activated(other);
    // RoundOn is a double and QCOMPARE needs both sides to have the same type, hence the cast.
    QCOMPARE(Settings.RoundOn, double(IndexToRoundOn(other)));
}

// A RoundOn that is not in the list can come from the settings file. The dialog must neither fail
// on it nor replace it quietly with a listed value.
void TestSettingsDialog::unknownRoundOnKeepsTheListEntry()
{
    Tfrm_nastaveni dlg;
    // The first showing puts the list on entry 2. The second, with the unlisted value 3, has to
    // leave it there, so entry 2 then says nothing about the value in force.
    Settings.RoundOn = 5;
    dlg.FormShow();
    QCOMPARE(dlg.comboZaokrouhlovani->currentIndex(), 2);

    writeIni({{{QStringLiteral("Application"), QStringLiteral("RoundOn"), QStringLiteral("3")}}});
    LoadSettings();
    QCOMPARE(Settings.RoundOn, 3.0);
    dlg.FormShow();
    QCOMPARE(dlg.comboZaokrouhlovani->currentIndex(), 2);
    // Saving without touching the list keeps the odd value.
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QCOMPARE(Settings.RoundOn, 3.0);
    // This works because RoundOn changes when an entry is chosen and not at saving: the save
    // writes the 3 and not the 5 that the list still shows.
    QCOMPARE(iniValue(QStringLiteral("Application"), QStringLiteral("RoundOn")), QStringLiteral("3"));
}

void TestSettingsDialog::customersTypeAndNameCannotBeHidden()
{
    Tfrm_nastaveni dlg;
    // The number of items in each list. Items and View entries share one index counted from zero,
    // so the last ones are 19, 16 and 33.
    QCOMPARE(dlg.chkCustomersColumn->count(), 20);
    QCOMPARE(dlg.chkGoodsColumn->count(), 17);
    QCOMPARE(dlg.chkRentsColumn->count(), 34);
    // View holds the words "True" and "False" as strings. Columns 1 and 2 are switched off here,
    // as a settings file might have them.
    Settings.CustomersColumn.View[1] = QStringLiteral("False");
    Settings.CustomersColumn.View[2] = QStringLiteral("False");
    dlg.FormShow();
    for (int i : {1, 2}) {
        QListWidgetItem *item = dlg.chkCustomersColumn->item(i);
        QCOMPARE(item->checkState(), Qt::Checked);
        QVERIFY(!(item->flags() & Qt::ItemIsEnabled));
        QVERIFY(!(item->flags() & Qt::ItemIsUserCheckable));
    }
    // The counterexample: column 0 can still be ticked, so the lock belongs to the two columns and
    // not to the entire list.
    QVERIFY(dlg.chkCustomersColumn->item(0)->flags() & Qt::ItemIsUserCheckable);
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    // Saving reads the boxes back into View. As FormShow ticked both, the save also puts the
    // stored values right.
    QCOMPARE(Settings.CustomersColumn.View[1], QStringLiteral("True"));
    QCOMPARE(Settings.CustomersColumn.View[2], QStringLiteral("True"));
}

void TestSettingsDialog::columnChoicesSavedAndApplied()
{
    Tfrm_nastaveni dlg;
    // Set before the dialog is filled, so that item 4 comes up unticked and its neighbour, item 3,
    // shows that the rest is not affected.
    Settings.GoodsColumn.View[4] = QStringLiteral("False");
    Settings.Currency = QStringLiteral("Kč");
    dlg.Jazyk();
    dlg.FormShow();
    QCOMPARE(dlg.chkGoodsColumn->item(4)->checkState(), Qt::Unchecked);
    QCOMPARE(dlg.chkGoodsColumn->item(3)->checkState(), Qt::Checked);
    // Titles from the column sections, the money ones with the currency.
    QCOMPARE(dlg.chkGoodsColumn->item(3)->text(), Tr(QStringLiteral("GoodsColumn"), QStringLiteral("Nazev")));
    QCOMPARE(dlg.chkGoodsColumn->item(12)->text(),
             FormatWithCurrency(Tr(QStringLiteral("GoodsColumn"), QStringLiteral("Zaloha")), QStringLiteral("Kč")));
    QVERIFY(dlg.chkGoodsColumn->item(12)->text().contains(QStringLiteral("Kč")));
    QVERIFY(dlg.chkRentsColumn->item(4)->text().contains(QStringLiteral("Kč")));
    // The money titles carry a place for the currency, and no raw %s may remain once it has been
    // filled in.
    QVERIFY(!dlg.chkRentsColumn->item(4)->text().contains(QStringLiteral("%s")));
    QVERIFY(!dlg.chkCustomersColumn->item(2)->text().isEmpty());

    QStringList applied;
    // Registered in the reverse of the order expected below, so calling the views simply in the
    // order of registration would fail the test. The callbacks hold a reference to the local list.
    const int ids[] = {RegisterColumnView(QStringLiteral("Rents"), [&] { applied << QStringLiteral("Rents"); }),
                       RegisterColumnView(QStringLiteral("Goods"), [&] { applied << QStringLiteral("Goods"); }),
                       RegisterColumnView(QStringLiteral("Customers"), [&] { applied << QStringLiteral("Customers"); })};
    dlg.chkGoodsColumn->item(4)->setCheckState(Qt::Checked);
    dlg.chkRentsColumn->item(32)->setCheckState(Qt::Unchecked);
    dlg.chkCustomersColumn->item(19)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    // Done before the first check: a failing QCOMPARE returns at once and would leave callbacks
    // registered that point to a list that is gone.
    for (int id : ids)
        UnregisterColumnView(id);

    // One entry for each view: the save applies every list once, in the order customers, goods,
    // rents.
    QCOMPARE(applied, QStringList({QStringLiteral("Customers"), QStringLiteral("Goods"), QStringLiteral("Rents")}));
    QCOMPARE(Settings.GoodsColumn.View[4], QStringLiteral("True"));
    QCOMPARE(Settings.RentsColumn.View[32], QStringLiteral("False"));
    QCOMPARE(Settings.CustomersColumn.View[19], QStringLiteral("False"));
}

// Goods columns 9 and 10 are titled by the first two rate names. A rate without a name falls back
// to the column's text from the language file, so "Den" gives "Den Kč" while column 10 starts with
// the text of Cena2.
void TestSettingsDialog::rateNamesRetitleGoodsPrices()
{
    Tfrm_nastaveni dlg;
    Settings.Currency = QStringLiteral("Kč");
    Settings.CenSazba = {QStringLiteral("Den"), QString(), QString()};
    dlg.Jazyk();
    dlg.FormShow();
    QCOMPARE(dlg.chkGoodsColumn->item(9)->text(), QStringLiteral("Den Kč"));
    QCOMPARE(dlg.chkGoodsColumn->item(10)->text(),
             FormatWithCurrency(Tr(QStringLiteral("GoodsColumn"), QStringLiteral("Cena2")), QStringLiteral("Kč")));

    int goodsLanguageSteps = 0;
    // Stands in for the goods list, which must get new titles after a rate was renamed. The check
    // inside runs during the save and proves that the new name is already in Settings when the
    // step is called; the other way round the list would show the old one.
    const int id = RegisterListLanguageStep(QStringLiteral("Goods"), [&] {
        ++goodsLanguageSteps;
        QCOMPARE(Settings.CenSazba.Sazba2, QStringLiteral("Víkend"));
    });
    // Typed (key clicks carry only ASCII, so the text is set as typing sets it).
    dlg.editCenSazba2->setText(QStringLiteral("Víkend"));
    // setText alone does not emit this signal, and without it the rate names would not count as
    // touched and the save would skip them.
    emit dlg.editCenSazba2->textEdited(dlg.editCenSazba2->text());
    // Changed in the same save to pin down the order: the titles are rebuilt before the new
    // currency is stored, so column 10 ends as "Víkend Kč" and not as "Víkend EUR".
    dlg.editCurrency->setText(QStringLiteral("EUR"));
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    UnregisterColumnView(id);

    QCOMPARE(goodsLanguageSteps, 1);
    QCOMPARE(Settings.CenSazba.Sazba2, QStringLiteral("Víkend"));
    QCOMPARE(iniValue(QStringLiteral("PriceType"), QStringLiteral("Sazba2")), QStringLiteral("Víkend"));
    // Retitled with the currency as it was before this save.
    QCOMPARE(dlg.chkGoodsColumn->item(10)->text(), QStringLiteral("Víkend Kč"));
    QCOMPARE(Settings.Currency, QStringLiteral("EUR"));

    // Untouched names are not taken from the fields.
    dlg.FormShow();
    // FormShow has just cleared the flag and setText does not raise it, so the text in the field
    // differs from Settings and is still ignored.
    dlg.editCenSazba1->setText(QStringLiteral("set but not typed"));
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QCOMPARE(Settings.CenSazba.Sazba1, QStringLiteral("Den"));
}

// Ports from 0 to 65535 are accepted, and an empty field counts as 0. The last row doesn't fit a
// 32-bit int, so it must be refused as a failed conversion and not taken as some other number. For
// refused rows the port column is not used.
void TestSettingsDialog::proxyPortRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("port");
    QTest::newRow("8080") << QStringLiteral("8080") << true << 8080;
    QTest::newRow("empty is 0") << QString() << true << 0;
    QTest::newRow("65535") << QStringLiteral("65535") << true << 65535;
    QTest::newRow("65536") << QStringLiteral("65536") << false << 0;
    QTest::newRow("negative") << QStringLiteral("-1") << false << 0;
    QTest::newRow("letters") << QStringLiteral("80a") << false << 0;
    QTest::newRow("huge") << QStringLiteral("99999999999") << false << 0;
}

// A refused port must stop the save before anything is stored, not just leave out the port.
void TestSettingsDialog::proxyPortRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(int, port);
    Tfrm_nastaveni dlg;
    // Differs from each accepted row, so both a port that was stored and one that was kept can be
    // recognised.
    Settings.UpdateSW.ProxyPort = 3128;
    Settings.Currency = QStringLiteral("Kč");
    dlg.FormShow();
    // Shown for real, because whether the window is still visible after the click is what
    // separates a refused save from a completed one.
    dlg.show();
    dlg.editProxyPort->clear();
    QTest::keyClicks(dlg.editProxyPort, typed);
    // For the empty row keyClicks sends nothing, and clear() does not emit textEdited, so the
    // change has to be announced by hand.
    if (typed.isEmpty())
        emit dlg.editProxyPort->textEdited(QString());
    // A valid change in another group. With a refused port it must stay out of Settings too, which
    // shows that the port is checked first.
    dlg.editCurrency->setText(QStringLiteral("USD"));
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    if (accepted) {
        QVERIFY(m_msgs->infos.isEmpty());
        QCOMPARE(Settings.UpdateSW.ProxyPort, port);
        QCOMPARE(iniValue(QStringLiteral("Update"), QStringLiteral("ProxyPort")), QString::number(port));
        // The field is written back from the accepted number, so an empty one shows 0 afterwards.
        QCOMPARE(dlg.editProxyPort->text(), QString::number(port));
        QVERIFY(!dlg.isVisible());
    } else {
        QCOMPARE(m_msgs->infos, QStringList({Tr(QStringLiteral("frmSettings"), QStringLiteral("STR_PROXYPORT_WRONG"))}));
        QVERIFY(!m_msgs->infos.first().isEmpty());
        QCOMPARE(Settings.UpdateSW.ProxyPort, 3128);
        QCOMPARE(Settings.Currency, QStringLiteral("Kč"));
        // No settings file exists at the start of this test, so its absence shows that the refused
        // save wrote nothing.
        QVERIFY(!QFile::exists(SettingsFilePath()));
        QVERIFY(dlg.isVisible());
    }
}

// Goes through three saves in one dialog: the box ticked without a path, a path to a file that
// does not exist, and a file chosen in the picker. The stored path changes only with the third.
void TestSettingsDialog::backgroundTakenOnlyWhenTouchedAndPresent()
{
    const QString picture = m_db->folder() + QStringLiteral("/pozadi.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The picture has to be really on disk, since the dialog takes a path only if the file is
    // there.
    QVERIFY(image.save(picture));

    Tfrm_nastaveni dlg;
    dlg.FormShow();
    // Ticked but not typed: the box counts as a change, the empty path does not.
    QTest::mouseClick(dlg.chkBckgUse, Qt::LeftButton);
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QVERIFY(Settings.Background.Visible);
    QVERIFY(Settings.Background.Cesta.isEmpty());

    // A missing file is not taken.
    dlg.FormShow();
    // Typing raises the flag, so the path is refused here for the missing file and not for being
    // untouched.
    QTest::keyClicks(dlg.editBckgFile, m_db->folder() + QStringLiteral("/none.png"));
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QVERIFY(Settings.Background.Cesta.isEmpty());

    // A chosen file is taken.
    m_msgs->onModal = [&](QDialog *d) {
        // Qt's own file dialog has a line edit with this object name. If the dialog or its field
        // is not found, the answer is Rejected, and the check on editBckgFile fails instead of a
        // null pointer being used.
        auto *files = qobject_cast<QFileDialog *>(d);
        if (!files)
            return int(QDialog::Rejected);
        // The user types the picture's path into the file name field.
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return int(QDialog::Rejected);
        name->setText(picture);
        return int(QDialog::Accepted);
    };
    dlg.FormShow();
    QTest::mouseClick(dlg.btnBckgSelect, Qt::LeftButton);
    QCOMPARE(dlg.editBckgFile->text(), picture);
    // Picking a file fills the field from code, which emits no textEdited, so the dialog has to
    // raise the flag itself for the save to take the path.
    QVERIFY(dlg.backgroundTouched);
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QCOMPARE(Settings.Background.Cesta, picture);
    QCOMPARE(iniValue(QStringLiteral("Background"), QStringLiteral("Cesta")), picture);
}

void TestSettingsDialog::languageSwitch()
{
    Settings.Language = QStringLiteral("czech.ini");
    RecordingWindow other;
    RegisterLocalizable(&other);
    Tfrm_nastaveni dlg;
    QCOMPARE(Settings.Language, QStringLiteral("czech.ini"));
    // The starting count: one Jazyk call has been made by now. It must stay at one after No and
    // reach two after Yes.
    QCOMPARE(other.texts.size(), 1);

    QTreeWidgetItem *czech = languageItem(dlg.lvLng, QStringLiteral("czech.ini"));
    QTreeWidgetItem *english = languageItem(dlg.lvLng, QStringLiteral("english.ini"));
    QVERIFY(czech && english);
    // Columns of the list: marker of the language in use, language code, name, and the file name
    // by which languageItem searches.
    QCOMPARE(czech->text(0), LanguageMarker());
    QCOMPARE(czech->text(1), QStringLiteral("CZ"));
    QCOMPARE(czech->text(2), QStringLiteral("Čeština"));
    QVERIFY(!czech->icon(0).isNull());
    QVERIFY(english->text(0).isEmpty());
    const QString czechCaption = dlg.windowTitle();
    QCOMPARE(czechCaption, QStringLiteral("Nastavení programu"));

    // Clicking the chosen language asks nothing.
    dlg.lvLngClick(czech);
    QVERIFY(m_msgs->questions.isEmpty());

    // No: nothing changes. The question is asked in the language being left.
    const QString askText = Tr(QStringLiteral("frmSettings"), QStringLiteral("STR_CHANGELANG_TEXT"));
    QVERIFY(!askText.isEmpty());
    m_msgs->answers = {false};
    dlg.lvLngClick(english);
    QCOMPARE(m_msgs->questions, QStringList({askText}));
    QCOMPARE(Settings.Language, QStringLiteral("czech.ini"));
    QCOMPARE(other.texts.size(), 1);

    // Yes: every window takes English at once.
    m_msgs->answers = {true};
    // The item is looked up again and not reused, so the test does not depend on the list keeping
    // its items when it is refilled.
    dlg.lvLngClick(languageItem(dlg.lvLng, QStringLiteral("english.ini")));
    QCOMPARE(m_msgs->questions.size(), 2);
    QCOMPARE(m_msgs->questions.last(), askText);
    QCOMPARE(Settings.Language, QStringLiteral("english.ini"));
    QCOMPARE(CurrentLanguageFileName(), QStringLiteral("english.ini"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Program settings"));
    // The second entry is already English, so the new texts were loaded before the windows were
    // told to change.
    QCOMPARE(other.texts, QStringList({czechCaption, QStringLiteral("Program settings")}));
    QCOMPARE(languageItem(dlg.lvLng, QStringLiteral("english.ini"))->text(0), LanguageMarker());
    QVERIFY(languageItem(dlg.lvLng, QStringLiteral("czech.ini"))->text(0).isEmpty());
    QCOMPARE(dlg.btnSave->text(), QStringLiteral("Save"));

    // The setting reaches settings.ini with the next save.
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QCOMPARE(iniValue(QStringLiteral("Application"), QStringLiteral("language")), QStringLiteral("english.ini"));
    // The registry holds a pointer to a local object, which must be taken out before the test
    // returns.
    UnregisterLocalizable(&other);
    // The loaded language is kept apart from Settings, so cleanup would not bring it back and the
    // following tests would compare against English texts.
    SetCurrentLanguage(QStringLiteral("czech.ini"));
}

// Switching the box writes or deletes a real desktop entry. The configuration folder is redirected
// to a temporary one, so the user's own autostart folder stays out of the test.
void TestSettingsDialog::autostartEntryWrittenAndRemoved()
{
    QTemporaryDir home;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The cfg folder is not created here. Writing the entry has to make it and the autostart
    // folder inside it.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/cfg")).toLocal8Bit());
    const QString entry = home.path() + QStringLiteral("/cfg/autostart/Kolvex07.desktop");
    QCOMPARE(AutostartFilePath(), entry);

    Tfrm_nastaveni dlg;
    // A fresh install: the setting reads on, but no entry exists, and the box says so.
    Settings.AutoRun = true;
    dlg.FormShow();
    QVERIFY(!dlg.checkAutoRun->isChecked());
    // FormShow corrects the setting as well as the box: the entry on disk decides, not the stored
    // value.
    QVERIFY(!Settings.AutoRun);
    QTest::mouseClick(dlg.checkAutoRun, Qt::LeftButton);
    QVERIFY(Settings.AutoRun);
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    QVERIFY(text.contains(QStringLiteral("\nName=Kolvex07\n")));
    QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
    // The entry starts this program folder's program.
    QVERIFY(text.contains(QStringLiteral("\nExec=env %1 %2 -m\n")
                              .arg(DesktopExecArgument(QStringLiteral("KOLVEX_HOME=") + ProgramFolder()),
                                   DesktopExecArgument(QCoreApplication::applicationFilePath()))));

    // Storno keeps it: it acted at once.
    dlg.reject();
    QVERIFY(QFile::exists(entry));

    // Now the entry exists, so the box comes up ticked and the next click removes the file.
    dlg.FormShow();
    QVERIFY(dlg.checkAutoRun->isChecked());
    QTest::mouseClick(dlg.checkAutoRun, Qt::LeftButton);
    QVERIFY(!Settings.AutoRun);
    QVERIFY(!QFile::exists(entry));

    // The events panel option acts at once too.
    Settings.PanelEvents = false;
    dlg.FormShow();
    QTest::mouseClick(dlg.checkAutoEvents, Qt::LeftButton);
    QVERIFY(Settings.PanelEvents);

    // With HOME alone, the entry goes under ~/.config.
    qunsetenv("XDG_CONFIG_HOME");
    // HOME is changed for the whole process, so the old value is kept and put back below, as is
    // XDG_CONFIG_HOME if it was set.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    QCOMPARE(AutostartFilePath(), home.path() + QStringLiteral("/.config/autostart/Kolvex07.desktop"));
    QVERIFY(WriteAutostartEntry(QStringLiteral("/opt/kolvex/kolvex07")));
    QVERIFY(AutostartEntryExists());
    QVERIFY(RemoveAutostartEntry());
    QVERIFY(!AutostartEntryExists());
    qputenv("HOME", oldHome);
    if (!oldConfig.isEmpty())
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

// Two layers of escaping apply to the Exec line. Inside the quotes a backslash goes before a
// dollar, quote, backtick or backslash; then the desktop file's own string rules double each
// backslash. So $ ends up with two backslashes before it and a single backslash becomes four. A
// percent sign is doubled because it starts a field code.
void TestSettingsDialog::desktopExecQuoting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << QStringLiteral("/opt/kolvex/kolvex07") << QStringLiteral("\"/opt/kolvex/kolvex07\"");
    QTest::newRow("blank") << QStringLiteral("/home/a b/kolvex07") << QStringLiteral("\"/home/a b/kolvex07\"");
    QTest::newRow("dollar and quote") << QStringLiteral("/x/$y\"z") << QStringLiteral("\"/x/\\\\$y\\\\\"z\"");
    QTest::newRow("backslash") << QStringLiteral("/x\\y") << QStringLiteral("\"/x\\\\\\\\y\"");
    QTest::newRow("percent") << QStringLiteral("/100%/k") << QStringLiteral("\"/100%%/k\"");
    QTest::newRow("backtick") << QStringLiteral("/a`b") << QStringLiteral("\"/a\\\\`b\"");
}

// Compares the whole argument with its outer quotes, which are put even around a path that has no
// blanks.
void TestSettingsDialog::desktopExecQuoting()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(DesktopExecArgument(path), exec);
}

// Covers what InstallSettings adds to the main window: the dialog, the hook that opens it, and the
// switching of the codebook buttons with the connection.
void TestSettingsDialog::installedInTheMainWindow()
{
    TestModules m(m_db->dbPath());
    QVERIFY(m.connected);
    TZelmanto main(false);
    // The hook is an empty function until the installation, so testing it as a bool shows whether
    // the settings dialog can be opened.
    QVERIFY(!main.showSettingsDialog);
    InstallSettings(main);
    QVERIFY(main.showSettingsDialog);
    Tfrm_nastaveni *dlg = frm_nastaveni;
    QVERIFY(dlg);
    // The main window is the parent and so owns the dialog; deleting the window deletes it, and
    // nobody else may do so.
    QCOMPARE(dlg->parent(), &main);
    // The codebook buttons work only with the database open.
    for (QWidget *button : dlg->codebookButtons())
        QVERIFY(!button->isEnabled());
    // The connection comes after the installation, so the buttons have to be enabled by the event
    // of connecting and not by a single check when the dialog is made.
    main.ConnectOpenDB();
    QVERIFY(Settings.Db.Connected);
    for (QWidget *button : dlg->codebookButtons())
        QVERIFY(button->isEnabled());
    // A second call creates nothing more.
    InstallSettings(main);
    QCOMPARE(frm_nastaveni, dlg);

    // The hook shows the dialog filled from the settings.
    Settings.Currency = QStringLiteral("CHF");
    QString shownCurrency;
    m_msgs->onModal = [&](QDialog *d) {
        shownCurrency = d->findChild<QLineEdit *>(QStringLiteral("editCurrency"))->text();
        return int(QDialog::Rejected);
    };
    main.showSettingsDialog();
    QCOMPARE(shownCurrency, QStringLiteral("CHF"));
    // The customer types come from the database, which holds three of them in the test set, so the
    // grid is filled through the open connection.
    QCOMPARE(dlg->gridTypyZakazniku->model()->rowCount(), 3);
}

void TestSettingsDialog::reachableWithoutAConnection()
{
    // A location where no database answers: no user can log in.
    writeIni({{{QStringLiteral("Database"), QStringLiteral("Typ"), QStringLiteral("LocalOther")}},
              {{QStringLiteral("Database"), QStringLiteral("Cesta"), m_db->folder() + QStringLiteral("/typo/")}}});
    // Login is required, yet without a database nobody can log in. The settings must open all the
    // same, or a wrong location could not be corrected from within the program.
    TZelmanto main(false);
    InstallSettings(main);
    QVERIFY(Settings.UserSettings.RequireLogin);
    QVERIFY(!Settings.Db.Connected);
    int shown = 0;
    m_msgs->onModal = [&](QDialog *) {
        ++shown;
        return int(QDialog::Rejected);
    };
    // The menu item and the button are separate ways to the dialog, so both are tried, and the
    // count must reach two.
    main.mnuToolsSettings->trigger();
    main.btnSetup->trigger();
    QCOMPARE(shown, 2);
    QVERIFY(m_msgs->infos.isEmpty());
    // With the database open the login guard holds again.
    Settings.Db.Connected = true;
    main.mnuToolsSettings->trigger();
    QCOMPARE(shown, 2);
    QCOMPARE(m_msgs->infos, QStringList{LangStr().STR_ONLYLOGIN});
    Settings.Db.Connected = false;
}

void TestSettingsDialog::locationWithoutADatabaseIsAskedFor_data()
{
    QTest::addColumn<QString>("folder"); // under the test folder
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stored");
    QTest::newRow("mistyped, keep the old") << "/tpyo" << false << true << false;
    QTest::newRow("mistyped, store all the same") << "/tpyo" << true << true << true;
    // No question is expected here. The scripted No makes sure that a needless one would show up,
    // because the location would then not be stored.
    QTest::newRow("a database answers") << "/db" << false << false << true;
}

// Before storing a new location the save tries whether a database answers there. If none does, it
// asks: Yes stores the location anyway, No keeps "/kept/" and the kind Local and does not accept
// the dialog.
void TestSettingsDialog::locationWithoutADatabaseIsAskedFor()
{
    QFETCH(QString, folder);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, stored);
    Settings.Db.Typ = QStringLiteral("Local");
    Settings.Db.Cesta = QStringLiteral("/kept/");
    Tfrm_nastaveni dlg;
    dlg.FormShow();
    QTest::mouseClick(dlg.rbLocalOther, Qt::LeftButton);
    // setText is enough here, because the click on the other kind has already marked the location
    // as touched.
    dlg.editFolder->setText(m_db->folder() + folder);
    m_msgs->answers = {answer};
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QCOMPARE(m_msgs->questions.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY(m_msgs->questions.first().contains(m_db->folder() + folder + QStringLiteral("/ZELM07.GDB")));
    QCOMPARE(Settings.Db.Cesta, stored ? m_db->folder() + folder + QStringLiteral("/") : QStringLiteral("/kept/"));
    QCOMPARE(Settings.Db.Typ, stored ? QStringLiteral("LocalOther") : QStringLiteral("Local"));
    // Not stored: the dialog stays open on the location.
    QCOMPARE(dlg.result() == QDialog::Accepted, stored);
    // Either no settings file was written at all or it has no path in it; both mean that the
    // refused location did not get out of the dialog.
    if (!stored)
        QVERIFY(!QFileInfo::exists(SettingsFilePath()) || iniValue(QStringLiteral("Database"), QStringLiteral("Cesta")).isEmpty());
}

// The currency is trimmed before it is used. Three blanks become empty and leave EUR in place,
// also in the file, while " Kč " is stored as "Kč".
void TestSettingsDialog::emptyCurrencyKeepsThePreviousOne()
{
    Settings.Currency = QStringLiteral("EUR");
    Tfrm_nastaveni dlg;
    dlg.FormShow();
    // The currency has no touched flag, unlike the rate names: the save takes the field as it
    // stands, even when it was set from code.
    dlg.editCurrency->setText(QStringLiteral("   "));
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QCOMPARE(Settings.Currency, QStringLiteral("EUR"));
    QCOMPARE(iniValue(QStringLiteral("PriceType"), QStringLiteral("CURRENCY")), QStringLiteral("EUR"));
    dlg.FormShow();
    dlg.editCurrency->setText(QStringLiteral(" Kč "));
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    QCOMPARE(Settings.Currency, QStringLiteral("Kč"));
}

// Guards against a window that wanders a little with each opening, as happens when a position is
// restored with or without its frame.
void TestSettingsDialog::opensInTheSamePlaceEveryTime()
{
    TZelmanto main(false);
    // The main window gets a fixed place and is shown, so the dialog is placed against the same
    // window each time.
    main.setGeometry(100, 80, 700, 560);
    main.show();
    InstallSettings(main);
    QList<QRect> places;
    m_msgs->onModal = [&](QDialog *d) {
        // The dialog is really shown before it is measured, since the window's final position may
        // be settled only at that point, and hidden again so that the next round starts the same
        // way.
        d->show();
        places << d->geometry();
        d->hide();
        return int(QDialog::Rejected);
    };
    for (int i = 0; i < 3; ++i)
        main.showSettingsDialog();
    QCOMPARE(places.size(), 3);
    QCOMPARE(places[1], places[0]);
    QCOMPARE(places[2], places[0]);
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this .cpp and not in a header; it has to come after
// the class.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
