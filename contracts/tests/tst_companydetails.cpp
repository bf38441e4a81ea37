// The company details window: loading and saving the shop's row and the
// settings it edits (VAT rate and due period corrected on save), the VAT payer
// acting at once on the invoice book, the logo, and adding, editing and
// deleting contract texts with the default text proposed by the print dialog.
#include "base/language.h"
#include "base/settings.h"
#include "contracts/frm_my.h"
#include "contracts/frm_textsmlouvy.h"
#include "contracts/frm_tisksmlouvy.h"
#include "contracts/tests/contractrows.h"
#include "lists/columnviews.h"
#include "tests/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// Drives the company window as a user would, by filling fields and clicking buttons, and then
// compares three places: the database row read with plain SQL, the global Settings, and the
// settings file. init() builds a new database, modules, scripted dialog answers and window for
// each test row, so a test may change the shop, the texts or Settings without affecting the next
// one.
class TestCompanyDetails : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithTheShopAndTheSettings();
    void accountCheckedAsTyped_data();
    void accountCheckedAsTyped();
    void saveWritesTheShopAndTheSettings_data();
    void saveWritesTheShopAndTheSettings();
    void stornoKeepsTheRowButNotTheVatPayer();
    void vatPayerActsAtOnce();
    void logo();
    void addEditAndDeleteTexts();
    void textDescriptions_data();
    void textDescriptions();
    void defaultTextIsProposedBeforeSaving();
    void englishTexts();

private:
    QString shopValue(const QString &column);
    int textCount();

    // The later members work on the earlier ones, so they are built in this order in init() and
    // released in the opposite order in cleanup().
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tfrm_my> m_form;
};

void TestCompanyDetails::init()
{
    // Settings is global and survives from test to test, so it goes back to its defaults first.
    // Some tests build on those defaults, such as the VAT rate 19 and the VAT payer switched on.
    Settings = TSettings();
    Settings.Db.Connected = true;
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Set before the window exists, since the tests compare captions and messages with the Czech
    // texts.
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    rows::setShop(m_m->faktura->IBSQL1, {{QStringLiteral("NAZEV"), QStringLiteral("Půjčovna Tulipán")},
                                         {QStringLiteral("UCET2_CISLO"), QStringLiteral("123-456/0100")},
                                         {QStringLiteral("TEXT"), QStringLiteral("Zapsáno v OR Ostrava.")}});
    // Committed, so the rows are there whichever transaction reads them later.
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();
    m_form = std::make_unique<Tfrm_my>();
}

void TestCompanyDetails::cleanup()
{
    // The window goes first because it still uses the modules and messages, and the database last,
    // after the modules that opened its file are gone.
    m_form.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
}

// The column name has to be part of the SQL text, because a placeholder can stand only for a
// value; callers pass literals. A NULL column comes back as an empty string.
QString TestCompanyDetails::shopValue(const QString &column)
{
    return m_m->faktura->IBSQL1.scalar(QStringLiteral("SELECT %1 FROM KOLVEX WHERE ID = 1").arg(column)).toString();
}

// A new database already holds one contract text, so the counts in the tests start at 1, not at 0.
int TestCompanyDetails::textCount()
{
    return m_m->faktura->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM TEXT_CONTRACT")).toInt();
}

void TestCompanyDetails::opensWithTheShopAndTheSettings()
{
    // The window was built in init() before these values changed, so they appear in the fields
    // only because show() loads them anew.
    Settings.DPH = 21;
    Settings.DatumSplatnosti = 14;
    Settings.PlatceDPH = false;
    m_form->show();
    QCOMPARE(m_form->editFirma->text(), QStringLiteral("Půjčovna Tulipán"));
    QCOMPARE(m_form->editCisloU2->text(), QStringLiteral("123-456/0100"));
    QCOMPARE(m_form->memoTextZakon->toPlainText(), QStringLiteral("Zapsáno v OR Ostrava."));
    QCOMPARE(m_form->editDPH->text(), QStringLiteral("21"));
    QCOMPARE(m_form->editSplatnostFakt->text(), QStringLiteral("14"));
    QVERIFY(!m_form->checkPlatceDPH->isChecked());
    QCOMPARE(m_form->comboPopisSmlouvy->count(), 1);
    // The first 16 characters, the closing blank included, are enough to recognise the text
    // supplied with a new database.
    QCOMPARE(m_form->richTextSmlouvy->toPlainText().left(16), QStringLiteral("Nájemce přebírá "));
    // Without a logo file the preview is hidden and the logo not used.
    QVERIFY(!m_form->imgLogo->isVisible());
    QVERIFY(!m_form->checkUse->isChecked());
    // The limits of the columns.
    QCOMPARE(m_form->editCislo->maxLength(), 16);
    QCOMPARE(m_form->editTel1->maxLength(), 32);
    // QPlainTextEdit has no length limit of its own, so the cut from 600 to 512 characters has to
    // come from the window, and it must also work for text set by code.
    m_form->memoTextZakon->setPlainText(QString(600, QLatin1Char('x')));
    QCOMPARE(m_form->memoTextZakon->toPlainText().size(), 512);
}

// Each row gives the typed VAT rate and due period and what must be stored. A value that is out of
// range, empty or no number becomes 19 for the rate and 30 for the days.
void TestCompanyDetails::saveWritesTheShopAndTheSettings_data()
{
    QTest::addColumn<QString>("dph");
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("savedDph");
    QTest::addColumn<int>("savedDue");

    QTest::newRow("in range") << QStringLiteral("21") << QStringLiteral("14") << 21 << 14;
    // Zero is a valid entry in both fields and must not be mistaken for a missing one.
    QTest::newRow("bounds") << QStringLiteral("0") << QStringLiteral("0") << 0 << 0;
    QTest::newRow("150 and empty") << QStringLiteral("150") << QString() << 19 << 30;
    QTest::newRow("negative") << QStringLiteral("-1") << QStringLiteral("-5") << 19 << 30;
    QTest::newRow("not numbers") << QStringLiteral("abc") << QStringLiteral("xy") << 19 << 30;
    // The two fields are corrected independently: the empty rate becomes 19 while the 45 days are
    // kept.
    QTest::newRow("empty rate") << QString() << QStringLiteral("45") << 19 << 45;
}

// Follows one save through the closed window, the table row, Settings and the settings file, and
// then opens the window again to see what it loads.
void TestCompanyDetails::saveWritesTheShopAndTheSettings()
{
    QFETCH(QString, dph);
    QFETCH(QString, due);
    QFETCH(int, savedDph);
    QFETCH(int, savedDue);

    m_form->show();
    m_form->editFirma->setText(QStringLiteral("Nová firma s.r.o."));
    // The apostrophe would end the string early in an SQL statement put together from raw text, so
    // this name shows that values are passed correctly.
    m_form->editJmeno->setText(QStringLiteral("Jana O'Brien"));
    m_form->editPsc->setText(QStringLiteral("779 00"));
    m_form->editWeb->setText(QStringLiteral("www.tulipan.cz"));
    m_form->editPopisU3->setText(QStringLiteral("Eurový účet"));
    m_form->memoTextZakon->setPlainText(QStringLiteral("Spisová značka C 123"));
    m_form->editDPH->setText(dph);
    m_form->editSplatnostFakt->setText(due);
    m_form->btnSave->click();

    QVERIFY(!m_form->isVisible());
    QCOMPARE(shopValue(QStringLiteral("NAZEV")), QStringLiteral("Nová firma s.r.o."));
    QCOMPARE(shopValue(QStringLiteral("JMENO")), QStringLiteral("Jana O'Brien"));
    QCOMPARE(shopValue(QStringLiteral("PSC")), QStringLiteral("779 00"));
    QCOMPARE(shopValue(QStringLiteral("WEB")), QStringLiteral("www.tulipan.cz"));
    QCOMPARE(shopValue(QStringLiteral("UCET3_POPIS")), QStringLiteral("Eurový účet"));
    // Not edited here: the account number loaded by show() must be written back unchanged.
    QCOMPARE(shopValue(QStringLiteral("UCET2_CISLO")), QStringLiteral("123-456/0100"));
    QCOMPARE(shopValue(QStringLiteral("TEXT")), QStringLiteral("Spisová značka C 123"));
    // Columns the window does not show stay as they were.
    QCOMPARE(shopValue(QStringLiteral("STAT")), QStringLiteral("Česká republika"));

    QCOMPARE(Settings.DPH, savedDph);
    QCOMPARE(Settings.DatumSplatnosti, savedDue);
    const IniFile ini(SettingsFilePath());
    // The fallback -99 equals no expected value, so a key missing from the file fails the
    // comparison instead of passing by chance.
    QCOMPARE(ini.readInt(QStringLiteral("Others"), QStringLiteral("DPH"), -99), savedDph);
    QCOMPARE(ini.readInt(QStringLiteral("Others"), QStringLiteral("DatumSplatnosti"), -99), savedDue);

    // Opened again, the window shows the corrected values.
    m_form->show();
    QCOMPARE(m_form->editDPH->text(), QString::number(savedDph));
    QCOMPARE(m_form->editSplatnostFakt->text(), QString::number(savedDue));
    QCOMPARE(m_form->editFirma->text(), QStringLiteral("Nová firma s.r.o."));
}

// Cancel treats the fields differently. The company name and the rate 10 are dropped, while the
// VAT payer box has already changed Settings with the click, so it stays off after Cancel and when
// the window opens again.
void TestCompanyDetails::stornoKeepsTheRowButNotTheVatPayer()
{
    m_form->show();
    m_form->editFirma->setText(QStringLiteral("Neuloženo"));
    m_form->editDPH->setText(QStringLiteral("10"));
    m_form->checkPlatceDPH->click();
    m_form->btnCancel->click();
    QCOMPARE(shopValue(QStringLiteral("NAZEV")), QStringLiteral("Půjčovna Tulipán"));
    QCOMPARE(Settings.DPH, 19);
    QCOMPARE(Settings.PlatceDPH, false);
    m_form->show();
    QCOMPARE(m_form->editFirma->text(), QStringLiteral("Půjčovna Tulipán"));
    QVERIFY(!m_form->checkPlatceDPH->isChecked());
}

void TestCompanyDetails::vatPayerActsAtOnce()
{
    QList<bool> seen;
    // The callback stands in for the invoice book and notes the setting at the moment it is
    // called. If the window announced the change before storing it, the list would hold the old
    // values.
    const int view = RegisterColumnView(QStringLiteral("Invoices"), [&seen] { seen << Settings.PlatceDPH; });
    m_form->show();
    QVERIFY(m_form->checkPlatceDPH->isChecked());
    // Filling the box while the window opens must not count as a change by the user.
    QVERIFY(seen.isEmpty());
    m_form->checkPlatceDPH->click();
    m_form->checkPlatceDPH->click();
    // Done before the comparison, because a failed QCOMPARE leaves the function at once and the
    // callback would keep a reference to a list that no longer exists.
    UnregisterColumnView(view);
    QCOMPARE(seen, (QList<bool>{false, true}));
    QVERIFY(Settings.PlatceDPH);
}

// Takes the logo through its whole life: loaded from Settings, fitted in the preview, replaced by
// another file, saved, and finally missing from the disk.
void TestCompanyDetails::logo()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("logo.png"));
    const QString second = dir.filePath(QStringLiteral("jine.png"));
    for (const QString &file : {first, second}) {
        QImage picture(260, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(file));
    }
    Settings.Logo = {first, false, true, true}; // Cesta, Stretch, Use (Visible), Center
    m_form->show();
    QVERIFY(m_form->imgLogo->isVisible());
    QVERIFY(m_form->checkUse->isChecked());
    QVERIFY(!m_form->checkStretch->isChecked());
    // Without fitting the picture keeps its own width of 260; fitting it into the preview brings
    // it down to 130.
    QCOMPARE(m_form->imgLogo->pixmap().width(), 260);
    // Fitting acts on the preview at once.
    m_form->checkStretch->setChecked(true);
    QCOMPARE(m_form->imgLogo->pixmap().width(), 130);

    // Another picture, then the save stores its path and the options.
    m_msgs->onModal = [&](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd)
            return int(QDialog::Rejected);
        // The user types the picture's path into the file name field.
        auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return int(QDialog::Rejected);
        name->setText(second);
        return int(QDialog::Accepted);
    };
    m_form->btnVybrat->click();
    // The chosen path waits in pendingLogo, and Settings keeps the old one until the save.
    QCOMPARE(m_form->pendingLogo, second);
    QCOMPARE(Settings.Logo.Cesta, first);
    m_form->checkCenter->setChecked(false);
    m_form->btnSave->click();
    QCOMPARE(Settings.Logo.Cesta, second);
    QVERIFY(Settings.Logo.Stretch);
    QVERIFY(!Settings.Logo.Center);
    QVERIFY(Settings.Logo.Visible);
    const IniFile ini(SettingsFilePath());
    QCOMPARE(ini.readString(QStringLiteral("Logo"), QStringLiteral("Cesta")), second);

    // The file gone: no preview and the logo is not used.
    QFile::remove(second);
    m_form->show();
    QVERIFY(!m_form->imgLogo->isVisible());
    QVERIFY(!m_form->checkUse->isChecked());
}

// Adds, edits and deletes a text in one run, each step building on the rows the step before left
// behind.
void TestCompanyDetails::addEditAndDeleteTexts()
{
    m_form->show();
    // Typed but not saved, to show that refreshing the list of texts does not load the other
    // fields again.
    m_form->editFirma->setText(QStringLiteral("Rozepsáno"));
    // Add: fill the editor and save.
    m_msgs->onModal = [](QDialog *d) {
        auto *e = qobject_cast<Tfrm_TextSmlouvy *>(d);
        if (!e)
            return int(QDialog::Rejected);
        e->editTyp->setText(QStringLiteral("Firemní klienti"));
        e->richText->setPlainText(QStringLiteral("Fakturace měsíčně.\n\tSplatnost 14 dní."));
        // The click runs the editor's real save, which sets the dialog's result; that result is
        // passed on, so a refused save would reach the window as a cancel.
        e->btnSave->click();
        return e->result();
    };
    m_form->btnNovaSmlouva->click();
    QCOMPARE(textCount(), 2);
    // The supplied text has ID 1, so the new one gets 2.
    QCOMPARE(m_form->TextSmlouv.last().ID, 2);
    QCOMPARE(m_form->comboPopisSmlouvy->count(), 2);
    QCOMPARE(m_form->comboPopisSmlouvy2->itemText(1), QStringLiteral("Firemní klienti"));
    // What was typed in the other fields stays.
    QCOMPARE(m_form->editFirma->text(), QStringLiteral("Rozepsáno"));

    // Edit the selected one: the editor gets its description and text.
    m_form->comboPopisSmlouvy->setCurrentIndex(1);
    // The line break and the tab must come back exactly as typed.
    QCOMPARE(m_form->richTextSmlouvy->toPlainText(), QStringLiteral("Fakturace měsíčně.\n\tSplatnost 14 dní."));
    QString shownPopis;
    m_msgs->onModal = [&](QDialog *d) {
        auto *e = qobject_cast<Tfrm_TextSmlouvy *>(d);
        if (!e)
            return int(QDialog::Rejected);
        shownPopis = e->editTyp->text();
        e->richText->setPlainText(QStringLiteral("Nové znění."));
        e->btnSave->click();
        return e->result();
    };
    m_form->btnUpravSmlouvu->click();
    QCOMPARE(shownPopis, QStringLiteral("Firemní klienti"));
    QCOMPARE(m_m->faktura->IBSQL1.scalar(QStringLiteral("SELECT TEXT FROM TEXT_CONTRACT WHERE ID = 2")).toString(),
             QStringLiteral("Nové znění."));
    // Still two rows: the edit updated the text instead of inserting a copy.
    QCOMPARE(textCount(), 2);

    // Delete: a No keeps it, a Yes deletes the selected one, the last one stays.
    m_form->comboPopisSmlouvy->setCurrentIndex(0);
    m_msgs->answers = {false};
    m_form->btnSmazSmlouvu->click();
    QCOMPARE(textCount(), 2);
    QCOMPARE(m_msgs->questions.size(), 1);
    m_msgs->answers = {true};
    m_form->btnSmazSmlouvu->click();
    QCOMPARE(textCount(), 1);
    QCOMPARE(m_form->comboPopisSmlouvy->count(), 1);
    QCOMPARE(m_form->comboPopisSmlouvy->itemText(0), QStringLiteral("Firemní klienti"));
    // Clears the question recorded above; otherwise the check that the last text is refused
    // without a question could not pass.
    m_msgs->clear();
    m_form->btnSmazSmlouvu->click();
    QCOMPARE(textCount(), 1);
    QVERIFY(m_msgs->questions.isEmpty());
    QCOMPARE(m_msgs->infos, QStringList{Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_MINONERECORD"))});
}

void TestCompanyDetails::textDescriptions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("stored");

    QTest::newRow("empty refused") << QString() << false << QString();
    QTest::newRow("blanks refused") << QStringLiteral("   ") << false << QString();
    QTest::newRow("32 characters") << QString(32, QLatin1Char('a')) << true << QString(32, QLatin1Char('a'));
    // Too long a description is shortened and saved, whereas an empty or blank one is refused with
    // a message.
    QTest::newRow("longer is cut at 32") << QString(40, QLatin1Char('b')) << true << QString(32, QLatin1Char('b'));
}

void TestCompanyDetails::textDescriptions()
{
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    QFETCH(QString, stored);

    // The editor is used here without the company window, and without being shown.
    Tfrm_TextSmlouvy editor;
    editor.Mode = QStringLiteral("INSERT");
    editor.editTyp->clear();
    // insert() goes through the field's input rules like typing does, so of 40 characters the
    // field keeps 32.
    editor.editTyp->insert(typed);
    editor.richText->setPlainText(QString(1100, QLatin1Char('t')));
    QCOMPARE(editor.richText->toPlainText().size(), 1000);
    editor.btnSaveClick();
    // A dialog's result is Rejected until something accepts it, so a refused save leaves it as it
    // was.
    QCOMPARE(editor.result(), saved ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(textCount(), saved ? 2 : 1);
    QCOMPARE(m_msgs->infos.size(), saved ? 0 : 1);
    if (saved)
        QCOMPARE(m_m->faktura->IBSQL1.scalar(QStringLiteral("SELECT POPIS FROM TEXT_CONTRACT WHERE ID = 2")).toString(), stored);
    else
        QCOMPARE(m_msgs->infos.first(), Tr(QStringLiteral("frmTextIvoice"), QStringLiteral("STR_NO_POPIS")));
}

// The second combo box picks the default text and writes it to Settings at once. The first one
// only selects which text is shown or edited, so it starts at index 0 whatever the default is.
void TestCompanyDetails::defaultTextIsProposedBeforeSaving()
{
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    rows::addText(sql, 2, QStringLiteral("Krátkodobý nájem"), QStringLiteral("B"));
    rows::addText(sql, 3, QStringLiteral("Firemní klienti"), QStringLiteral("C"));
    m_m->main.CommitWork();
    Settings.DefaultTextContract = 2;
    m_form->show();
    QCOMPARE(m_form->comboPopisSmlouvy2->currentText(), QStringLiteral("Krátkodobý nájem"));
    QCOMPARE(m_form->comboPopisSmlouvy->currentIndex(), 0);
    // The texts have the IDs 1, 2 and 3, so index 2 stands for ID 3.
    m_form->comboPopisSmlouvy2->setCurrentIndex(2);
    QCOMPARE(Settings.DefaultTextContract, 3);

    // Created only now, with the company window still unsaved, and it already proposes the new
    // default.
    Tfrm_tiskSmlouvy dialog;
    QCOMPARE(dialog.comboSmlouvy->currentText(), QStringLiteral("Firemní klienti"));
}

void TestCompanyDetails::englishTexts()
{
    SetCurrentLanguage(QStringLiteral("english.ini"));
    // The window was built in Czech, so this also checks that an open program can change its
    // language.
    ApplyLanguageToAllWindows();
    QCOMPARE(m_form->PageControl1->tabText(1), QStringLiteral("Contract terms"));
    QCOMPARE(m_form->btnNovaSmlouva->text(), Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnAdd")));
    QCOMPARE(m_form->checkPlatceDPH->text(), QStringLiteral("VAT registered"));
    m_form->resize(820, 560);
    m_form->show();

    // The rest runs only when the variable names a folder; it fills the window with sample data
    // and stores pictures of two tabs.
    const QString shots = qEnvironmentVariable("KOLVEX_SCREENSHOTS");
    if (!shots.isEmpty()) {
        SetCurrentLanguage(QStringLiteral("czech.ini"));
        ApplyLanguageToAllWindows();
        m_form->editJmeno->setText(QStringLiteral("Karel Tulipán"));
        m_form->editIco->setText(QStringLiteral("27114321"));
        m_form->editUlice->setText(QStringLiteral("Dlouhá"));
        m_form->editCislo->setText(QStringLiteral("12"));
        m_form->editMesto->setText(QStringLiteral("Olomouc"));
        m_form->editPsc->setText(QStringLiteral("779 00"));
        m_form->editTel1->setText(QStringLiteral("603 123 456"));
        m_form->editEmail->setText(QStringLiteral("info@tulipan.cz"));
        m_form->editPopisU1->setText(QStringLiteral("Hlavní účet"));
        m_form->editCisloU1->setText(QStringLiteral("1234567899/2010"));
        m_form->editPopisU2->setText(QStringLiteral("Starý účet"));
        m_form->editCisloU2->setText(QStringLiteral("123456789/0100"));
        QImage logo(260, 180, QImage::Format_ARGB32);
        logo.fill(Qt::white);
        {
            // The block ends the painter before the image is turned into a pixmap.
            QPainter p(&logo);
            p.setBrush(QColor(200, 40, 90));
            p.drawEllipse(QRect(20, 20, 140, 140));
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28, QFont::Bold));
            p.drawText(QRect(150, 60, 110, 60), Qt::AlignCenter, QStringLiteral("Tulip"));
        }
        m_form->showLogo(QString());
        // The picture exists only in memory, so it is put on the label directly instead of being
        // loaded from a path.
        m_form->imgLogo->setPixmap(QPixmap::fromImage(logo).scaled(130, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_form->imgLogo->setAlignment(Qt::AlignCenter);
        m_form->checkUse->setChecked(true);
        // Lets pending layout and paint events finish, so the grabbed picture shows the final
        // state.
        QCoreApplication::processEvents();
        m_form->grab().save(shots + QStringLiteral("/company-details.png"));
        m_form->PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        m_form->grab().save(shots + QStringLiteral("/company-details-texts.png"));
    }
}

void TestCompanyDetails::accountCheckedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // "-": the invalid-account note; empty: nothing shown
    // The IBAN is the bank code 0800, the prefix padded to 000019 and the number 2000145399,
    // behind the check digits 65.
    QTest::newRow("Czech account with prefix") << "19-2000145399/0800" << "IBAN: CZ65 0800 0000 1920 0014 5399";
    QTest::newRow("typed as IBAN") << "CZ6508000000192000145399" << "IBAN: CZ65 0800 0000 1920 0014 5399";
    // The Czech rule weights the digits and wants a multiple of 11: 123456789 gives 210, which is
    // 19 times 11 plus 1.
    QTest::newRow("check digits wrong") << "123456789/0100" << "-";
    // The same account with 66 instead of 65 leaves the remainder 2 when divided by 97, where a
    // valid IBAN leaves 1.
    QTest::newRow("IBAN with a wrong check") << "CZ66 0800 0000 1920 0014 5399" << "-";
    QTest::newRow("empty") << "" << "";
}

void TestCompanyDetails::accountCheckedAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    m_form->show();
    m_form->editCisloU3->clear();
    // The keys arrive one by one, so the check runs on unfinished numbers too; only the note left
    // after the last key is compared.
    QTest::keyClicks(m_form->editCisloU3, typed);
    const QString invalid = Tr(QStringLiteral("frmOurCompany"), QStringLiteral("STR_ACCOUNT_INVALID"));
    QCOMPARE(m_form->lblIbanU3->text(), shown == QLatin1String("-") ? invalid : shown);
    // Asks whether the label would show together with the window, so the answer does not depend on
    // the window being on the screen.
    QCOMPARE(m_form->lblIbanU3->isVisibleTo(m_form.get()), !shown.isEmpty());
}

// Runs each private slot as a test. The class is declared in this source, so its generated moc
// code has to be included below it.
QTEST_MAIN(TestCompanyDetails)
#include "tst_companydetails.moc"
