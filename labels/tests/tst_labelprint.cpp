// The goods labels from the goods list to the paper and back through a
// scanner: each barcode in the PDF the label sheet writes reads back (zbarimg)
// as the good's code, EAN-13 or Code 128, at the label's place on the sheet,
// with the good's Czech name whole beside it; what a scanner reads from a
// label, typed into a rental's goods slot with Enter, chooses that good; goods
// without a code get the next free numbers in one transaction, or are left
// out when the user declines; the goods selected in the list are the labels
// printed, in the list's order; the sheet dialog keeps its choices in
// settings.ini.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "goods/frm_goods.h"
#include "goods/panel_zbozi.h"
#include "labels/frm_stitky.h"
#include "labels/labelsheet.h"
#include "labels/printlabels.h"
#include "lists/openers.h"
#include "rentals/frm_vypujcka.h"
#include "rentals/tests/rentalrows.h"
#include "tests/testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// pdftoppm and pdftotext get this resolution as -r and px() uses it to work out the crop, so both
// must use the same number or the cut-out misses its label. One millimetre is about 11.8 pixels.
constexpr int kDpi = 300;

// Rounds to the nearest pixel instead of cutting off: 52.5 mm gives 620.08 and so 620, 105 mm
// gives 1240.16 and so 1240.
int px(double mm)
{
    return int(std::lround(mm / 25.4 * kDpi));
}

// Blocks until the program ends, for at most 60 seconds, and returns only its standard output. A
// program that can't be started gives an empty string, so the callers notice a failure when the
// text they expect isn't there.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One label of a PDF sheet as a 300 dpi picture, cut out at its rectangle.
QString labelPicture(const QString &pdf, int page, const QRectF &mm, const QString &out)
{
    // The same number for -f and -l limits the work to one page. The -x, -y, -W and -H values are
    // pixels at the -r resolution, and -singlefile keeps a page number out of the file name.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), QStringLiteral("-x"), QString::number(px(mm.left())), QStringLiteral("-y"),
         QString::number(px(mm.top())), QStringLiteral("-W"), QString::number(px(mm.width())), QStringLiteral("-H"),
         QString::number(px(mm.height())), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, out});
    // pdftoppm takes the output name without its suffix and appends .png itself, so the suffix is
    // added here only for the path handed back.
    return out + QStringLiteral(".png");
}

// What zbarimg reads from a picture: "--raw" gives the data as a scanner types it.
QString scan(const QString &png, bool withType = false)
{
    // Without --raw zbarimg puts the symbol's type before the data, as in "EAN-13:4006381333931";
    // the option goes ahead of the file name.
    QStringList args{QStringLiteral("-q"), png};
    if (!withType)
        args.prepend(QStringLiteral("--raw"));
    // The output ends with a line break, which trimmed() takes off. If the picture held two
    // barcodes the result would have two lines and match no single code.
    return run(QStringLiteral("zbarimg"), args).trimmed();
}

// The text of one label of the PDF.
QString labelText(const QString &pdf, int page, const QRectF &mm)
{
    // The crop is given in the same pixels as for the picture, so both tools look at the same
    // rectangle. The closing "-" sends the text to standard output, where run() picks it up.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), QStringLiteral("-x"), QString::number(px(mm.left())),
                QStringLiteral("-y"), QString::number(px(mm.top())), QStringLiteral("-W"),
                QString::number(px(mm.width())), QStringLiteral("-H"), QString::number(px(mm.height())), pdf,
                QStringLiteral("-")});
}

// A name wrapped on the label comes back with line breaks where it had spaces, so whitespace is
// dropped from both sides before they are compared.
QString squashed(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// Takes the expected message from the language texts by its key, so the tests don't repeat the
// wording.
QString fl(const char *key)
{
    return Tr(QStringLiteral("frmLabels"), QLatin1String(key));
}

} // namespace

// Qt Test runs each slot that has a _data partner once per row, and calls init() and cleanup()
// around every single run. The database, modules and scripted messages are therefore new for each
// row, while the temporary folder and the saved openers last as long as the test object.
class TestLabelPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void barcodeReadsBackFromThePdf_data();
    void barcodeReadsBackFromThePdf();
    void scannedLabelChoosesTheGood_data();
    void scannedLabelChoosesTheGood();
    void goodsWithoutCodes_data();
    void goodsWithoutCodes();
    void selectionHandedToTheSheet();
    void sheetDialogKeepsItsChoices();
    void screenshots();

private:
    // Belongs to the modules, so it can be used only between init() and cleanup(). What the tests
    // write through it they commit with m_m->main.CommitWork().
    SqlExecutor &sql() { return m_m->zbozi->IBSQL1; }
    // The PDF of these goods as the dialog writes it, with the settings' sheet.
    QString writePdf(const QList<int> &goodIds, const QString &name);

    // Declared before the modules because they connect to this database's path; members are
    // destroyed in reverse order, so the modules go first even without cleanup().
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    // One folder for all rows: rows that use the same file name write over each other's PDF and
    // picture. It is deleted with the test object.
    QTemporaryDir m_out;
    // A copy taken when the test object is built, before a test puts its own function into Open().
    Openers m_openers = Open();
};

// Builds the world in order: global settings first, then the database, then the modules that
// connect to it, and the scripted messages last.
void TestLabelPrint::init()
{
    // Settings is global, so the sheet, margins and login state left by the previous row are wiped
    // here.
    Settings = TSettings();
    Settings.Db.Connected = true;
    // Giving out numbers needs a logged-in user; these two lines provide one, and the loginMissing
    // row of goodsWithoutCodes() turns both around.
    Settings.UserSettings.RequireLogin = false;
    Settings.User.Id = 1;
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    m_msgs = std::make_unique<ScriptedMessages>();
}

// Takes things down in the reverse order of init(), so the modules let go of the database before
// it is removed.
void TestLabelPrint::cleanup()
{
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed({});
    // Some tests replace printGoodsLabels; without this their function would stay in place for the
    // tests after them.
    Open() = m_openers;
}

// Settings.Labels must be filled before the call, because FormCreate() takes the sheet, margins
// and start from there. The dialog is never shown. An empty path means the PDF was not written,
// which callers check first.
QString TestLabelPrint::writePdf(const QList<int> &goodIds, const QString &name)
{
    Tfrm_stitky dialog;
    // The goods are handed over before FormCreate(), the order kept wherever this dialog is built
    // here.
    dialog.Goods = ReadLabelGoods(sql(), goodIds);
    dialog.FormCreate();
    const QString pdf = m_out.filePath(name + QStringLiteral(".pdf"));
    if (!dialog.SavePdf(pdf))
        return {};
    return pdf;
}

void TestLabelPrint::barcodeReadsBackFromThePdf_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // The start counts labels from 1, as the user sees them, while LabelRectMm() counts from 0.
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    // Spelled as zbarimg prints it, since it is compared with the scanner's own output.
    QTest::addColumn<QString>("type");
    QTest::newRow("3x8 Code 128") << "3x8" << 0.0 << 0.5 << 5 << "Bruska" << "B-100" << "CODE-128";
    QTest::newRow("3x8 EAN-13, Czech name") << "3x8" << 0.0 << 0.5 << 1 << "Vysokotlaký čistič Kärcher" << "4006381333931"
                                            << "EAN-13";
    // The first twelve digits give 20 + 3 × 23 = 89, so the right check digit is 1. With a 2 at
    // the end the code is no EAN-13 and has to be printed as Code 128, with all thirteen digits
    // kept.
    QTest::newRow("3x8 wrong check digit is Code 128") << "3x8" << 0.0 << 0.5 << 24 << "Pila" << "4006381333932"
                                                       << "CODE-128";
    // Label 40 has index 39, the last place on a sheet of 4 by 10. The leading zeros of the code
    // must survive, which they would not if it were handled as a number.
    QTest::newRow("4x10 Code 128 digits, last label") << "4x10" << 0.0 << 0.0 << 40 << "Žebřík hliníkový 3×9 příček"
                                                      << "0042" << "CODE-128";
    QTest::newRow("4x10 EAN-13") << "4x10" << 0.0 << 0.0 << 7 << "Míchačka" << "5901234123457" << "EAN-13";
    // The top margin is 1.0 here against 0.5 in the other 3x8 rows, so a margin ignored by the
    // printing would show.
    QTest::newRow("3x8 own top margin") << "3x8" << 0.0 << 1.0 << 14 << "Úhlová bruska" << "UB-7" << "CODE-128";
    QTest::newRow("2x7 own margins, long code") << "2x7" << 3.0 << 10.0 << 3 << "Lešení" << "LES-2024/0815-A"
                                                << "CODE-128";
}

void TestLabelPrint::barcodeReadsBackFromThePdf()
{
    QFETCH(QString, sheet);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(int, start);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, type);
    rentrows::addGood(sql(), 1, name, code, 100, 500);
    m_m->main.CommitWork();
    // The fields are sheet, left margin, top margin, horizontal gap, vertical gap and start.
    Settings.Labels = {sheet, left, top, 0, 0, start};
    const QString pdf = writePdf({1}, QStringLiteral("sheet"));
    QVERIFY(!pdf.isEmpty());
    const LabelLayout layout = LabelLayoutFromSettings(Settings.Labels);
    const QRectF rect = LabelRectMm(layout, start - 1);
    const QString png = labelPicture(pdf, 1, rect, m_out.filePath(QStringLiteral("label")));
    // The picture holds this label's rectangle alone, so a right reading also proves that the
    // label lies in its place.
    QCOMPARE(scan(png), code);
    QCOMPARE(scan(png, true), type + QLatin1Char(':') + code);
    // The name whole (wrapped, never cut) and the code in text, on the label.
    const QString text = squashed(labelText(pdf, 1, rect));
    QVERIFY2(text.contains(squashed(name)), qPrintable(text));
    QVERIFY2(text.contains(code), qPrintable(text));
    // The neighbouring label is empty: it went to its own place.
    const int other = start == 1 ? 1 : start - 2;
    // With start 1 the second label (index 1) is looked at, otherwise the one before the start:
    // for start 40 that is index 38. Only one good is printed, so text there means the label was
    // misplaced.
    QVERIFY(squashed(labelText(pdf, 1, LabelRectMm(layout, other))).isEmpty());
}

void TestLabelPrint::scannedLabelChoosesTheGood_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("Code 128") << "K-800/b";
    // As a number this would turn into 815 and no longer find the good.
    QTest::newRow("Code 128 digits") << "000815";
    QTest::newRow("EAN-13") << "4006381333931";
}

void TestLabelPrint::scannedLabelChoosesTheGood()
{
    QFETCH(QString, code);
    rentrows::addCustomer(sql(), 1, QStringLiteral("Jan Novák"));
    // A second good with another code, so that the right one is chosen by what was scanned and not
    // because it is the only one.
    rentrows::addGood(sql(), 1, QStringLiteral("Bruska"), QStringLiteral("B-100"), 100, 500);
    rentrows::addGood(sql(), 2, QStringLiteral("Kompresor Atlas Copco"), code, 80, 100);
    m_m->main.CommitWork();
    Settings.Labels = {QStringLiteral("3x8"), 0, 0.5, 0, 0, 1};
    const QString pdf = writePdf({2}, QStringLiteral("scan"));
    QVERIFY(!pdf.isEmpty());
    // Exactly what the scanner reads from the printed label.
    const QString read = scan(labelPicture(pdf, 1, LabelRectMm(LabelLayoutFromSettings(Settings.Labels), 0),
                                           m_out.filePath(QStringLiteral("scan"))));
    // Checked before anything is typed, so a misread label fails here and not as a wrong choice in
    // the rental.
    QCOMPARE(read, code);

    Tfrm_vypujcka editor;
    editor.Mode = QStringLiteral("VYPUJC");
    // Nothing in here runs until ShowModal() below opens the editor. Any other dialog that comes
    // up is rejected at once.
    m_msgs->onModal = [&](QDialog *d) {
        if (d != &editor)
            return int(QDialog::Rejected);
        // QVERIFY and QCOMPARE leave with a plain return, which a lambda returning int does not
        // allow. The inner lambda returns nothing, and after a failure the outer one still closes
        // the editor.
        [&] {
            editor.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            editor.PageControlMain->setCurrentIndex(1);
            Tfrm_vypujcka::Slot &s = editor.goodsSlots[0];
            // Clicks near the left edge, where the box itself is: a check box reacts only on its
            // box and text, so the middle of a wide one may miss.
            QTest::mouseClick(s.check, Qt::LeftButton, {}, QPoint(6, s.check->height() / 2));
            QTest::mouseClick(s.kod->lineEdit(), Qt::LeftButton);
            // The scanner types the code's characters and Return into the focused field.
            QTest::keyClicks(QApplication::focusWidget(), read);
            // Return has to be used up by the code field. If it reached a default button the
            // editor could close, which the isVisible() check below would catch.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(s.nazev->currentText(), QStringLiteral("Kompresor Atlas Copco"));
            QCOMPARE(s.kod->currentText(), code);
            QVERIFY(s.lblUnknown->isHidden());
            QVERIFY(editor.isVisible());
        }();
        return int(QDialog::Rejected);
    };
    ShowModal(&editor);
}

void TestLabelPrint::goodsWithoutCodes_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("loginMissing");
    QTest::addColumn<QStringList>("printed");  // "name code" on the sheet, in order; empty: no sheet
    QTest::addColumn<QString>("code3");
    QTest::addColumn<QString>("code2");
    QTest::addColumn<QString>("info");
    // The highest own number is a second code, 0042; the maker's EAN is no
    // shop number: the next free are 0043 and 0044.
    QTest::newRow("codes given") << QList<int>{3, 1, 2} << true << false
                                 << QStringList{"Vrtačka 0043", "Bruska B-100", "Pila 0044"} << "0043" << "0044" << "";
    // The names in the message follow the order of the selection, 3 before 2, so Vrtačka comes
    // before Pila.
    QTest::newRow("declined: left out") << QList<int>{3, 1, 2} << false << false << QStringList{"Bruska B-100"} << ""
                                        << "" << fl("STR_LEFT_OUT").replace("%s", "„Vrtačka“, „Pila“");
    // The same two goods selected the other way round, so the names change places too. With
    // nothing left to print no sheet opens.
    QTest::newRow("declined, none left") << QList<int>{2, 3} << false << false << QStringList{} << "" << ""
                                         << fl("STR_NONE_LEFT").replace("%s", "„Pila“, „Vrtačka“");
    // The user agrees, but with nobody logged in no number is given, so the good is left out just
    // as if the answer had been no.
    QTest::newRow("nobody logged in: left out") << QList<int>{1, 3} << true << true << QStringList{"Bruska B-100"}
                                                << "" << "" << fl("STR_LEFT_OUT").replace("%s", "„Vrtačka“");
}

void TestLabelPrint::goodsWithoutCodes()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, yes);
    QFETCH(bool, loginMissing);
    QFETCH(QStringList, printed);
    QFETCH(QString, code3);
    QFETCH(QString, code2);
    QFETCH(QString, info);
    SqlExecutor &s = sql();
    rentrows::addGood(s, 1, QStringLiteral("Bruska"), QStringLiteral("B-100"), 100, 500);
    // A code made only of blanks must count as no code, like the NULL set for good 3 below.
    rentrows::addGood(s, 2, QStringLiteral("Pila"), QStringLiteral("  "), 100, 500);
    rentrows::addGood(s, 3, QStringLiteral("Vrtačka"), QString(), 100, 500);
    // Sets a real NULL, whatever addGood() stores for an empty string.
    s.exec(QStringLiteral("UPDATE GOODS SET KOD1=NULL WHERE ID=3"));
    rentrows::addGood(s, 4, QStringLiteral("Sekačka"), QStringLiteral("0041"), 100, 500);
    // Taking the highest number plus one without leaving out EAN codes would give 8594000000007
    // here.
    rentrows::addGood(s, 5, QStringLiteral("Žebřík"), QStringLiteral("8594000000006"), 100, 500);
    rentrows::addGood(s, 6, QStringLiteral("Kompresor"), QStringLiteral("K-800"), 100, 500);
    // Without this second code the next free number would be 0042, since the highest first code is
    // 0041.
    s.exec(QStringLiteral("UPDATE GOODS SET KOD2='0042' WHERE ID=6"));
    m_m->main.CommitWork();
    if (loginMissing) {
        Settings.UserSettings.RequireLogin = true;
        Settings.User = TUser();
    }
    // One answer is enough for all goods without a code, because they are asked about in a single
    // question.
    m_msgs->answers = {yes};
    QStringList shown;
    bool dialog = false;
    // Notes what the sheet was given and rejects it, so nothing is printed. The new codes are
    // expected in the database all the same: they are saved before the sheet opens.
    m_msgs->onModal = [&](QDialog *d) {
        if (auto *sheet = qobject_cast<Tfrm_stitky *>(d)) {
            dialog = true;
            for (const LabelGood &g : sheet->Goods)
                shown << g.name + QLatin1Char(' ') + g.code;
            [&] { QVERIFY(sheet->btnPreview->isEnabled()); }();
        }
        return int(QDialog::Rejected);
    };
    Open().printGoodsLabels = [](const QList<int> &ids) { PrintGoodsLabels(ids, nullptr); };
    Open().printGoodsLabels(selected);

    QCOMPARE(m_msgs->questions.size(), 1);
    QVERIFY2(m_msgs->questions.first().contains(QStringLiteral("„Vrtačka“")) || !selected.contains(3),
             qPrintable(m_msgs->questions.first()));
    QCOMPARE(dialog, !printed.isEmpty());
    // Compares the order too: for the selection 3, 1, 2 the sheet starts with Vrtačka, which
    // therefore also gets the lower number, 0043.
    QCOMPARE(shown, printed);
    // What the database holds, committed: a fresh transaction reads it.
    m_m->main.CommitWork();
    // A NULL reads as an empty string and the two blanks of good 2 are trimmed away, so an empty
    // expected code means that the good was left without one.
    QCOMPARE(s.scalar(QStringLiteral("SELECT KOD1 FROM GOODS WHERE ID=3")).toString().trimmed(), code3);
    QCOMPARE(s.scalar(QStringLiteral("SELECT KOD1 FROM GOODS WHERE ID=2")).toString().trimmed(), code2);
    QCOMPARE(s.scalar(QStringLiteral("SELECT KOD1 FROM GOODS WHERE ID=4")).toString(), QStringLiteral("0041"));
    if (info.isEmpty())
        QVERIFY2(m_msgs->infos.isEmpty(), qPrintable(m_msgs->infos.join(u'|')));
    else
        QVERIFY2(m_msgs->infos.contains(info), qPrintable(m_msgs->infos.join(u'|')));
    // Two messages: the one about the goods left out, checked above, and one more that appears
    // only in this case.
    if (loginMissing)
        QVERIFY(m_msgs->infos.size() == 2);
}

void TestLabelPrint::selectionHandedToTheSheet()
{
    SqlExecutor &s = sql();
    const QStringList names{QStringLiteral("Bruska"), QStringLiteral("Čerpadlo"), QStringLiteral("Kompresor"),
                            QStringLiteral("Pila"), QStringLiteral("Vrtačka")};
    // The ids run from 10 to 14 while rows count from 0, so a row number passed on as an id would
    // be noticed.
    for (int i = 0; i < names.size(); ++i)
        rentrows::addGood(s, 10 + i, names[i], QStringLiteral("C-%1").arg(i), 100, 500);
    m_m->main.CommitWork();
    m_m->openAll();
    Tpanel_zbozi panel;
    Tfrm_goods list;
    list.setFilterPanel(&panel);
    panel.LoadBoxes();
    list.resize(900, 400);
    list.show();
    list.ViewGoods();
    // The clicks below are aimed at cell rectangles, which need the window on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.mnuGoods->actions().contains(list.mnuGoodsLabels));
    QVERIFY(list.PopupMenuGoods->actions().contains(list.popGoodsLabels));
    QCOMPARE(list.popGoodsLabels->text(), QStringLiteral("Tisk štítků"));

    QList<LabelGood> onSheet;
    m_msgs->onModal = [&](QDialog *d) {
        if (auto *sheet = qobject_cast<Tfrm_stitky *>(d))
            onSheet = sheet->Goods;
        return int(QDialog::Rejected);
    };
    // Both menu actions reach the sheet through this opener, so it has to be set before they are
    // triggered.
    Open().printGoodsLabels = [](const QList<int> &ids) { PrintGoodsLabels(ids, nullptr); };
    ListGrid *grid = list.gridGoods;
    Query *q = grid->query();
    QCOMPARE(q->recordCount(), 5);
    auto click = [&](int row, Qt::KeyboardModifiers keys) {
        const QRect r = grid->visualRect(grid->model()->index(row, 3));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, r.center());
    };
    // Ids are looked up by row, so the test does not depend on how the list sorts the Czech names.
    auto idAt = [&](int row) { return int(q->asInt(row, QStringLiteral("ID"))); };
    // Rows 3, 0 and 4 picked with Ctrl, in that order: the sheet takes the list's order.
    click(3, {});
    click(0, Qt::ControlModifier);
    click(4, Qt::ControlModifier);
    QCOMPARE(list.SelectedGoodIds(), (QList<int>{idAt(0), idAt(3), idAt(4)}));
    list.popGoodsLabels->trigger();
    QList<int> ids;
    for (const LabelGood &g : onSheet)
        ids << g.id;
    QCOMPARE(ids, (QList<int>{idAt(0), idAt(3), idAt(4)}));
    QCOMPARE(onSheet.first().name, q->asString(0, QStringLiteral("NAZEV")));
    QCOMPARE(onSheet.first().code, q->asString(0, QStringLiteral("KOD1")));
    // Shift takes the rows between.
    click(1, {});
    // The plain click on row 1 drops the earlier selection and sets the anchor; Shift extends it
    // to row 3, which makes rows 1, 2 and 3.
    click(3, Qt::ShiftModifier);
    list.mnuGoodsLabels->trigger();
    QCOMPARE(onSheet.size(), 3);
    QCOMPARE(onSheet.last().id, idAt(3));
    // Every row unselected again: the current good alone.
    for (int row : {1, 2, 3})
        click(row, Qt::ControlModifier);
    // A Ctrl click on a selected row unselects it but still makes it current, so row 3, clicked
    // last, is the current one with nothing highlighted.
    QVERIFY(grid->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(q->currentRow(), 3);
    // Emptied so that goods from the previous sheet can't be taken for the result if no sheet
    // opens.
    onSheet.clear();
    list.mnuGoodsLabels->trigger();
    QCOMPARE(onSheet.size(), 1);
    QCOMPARE(onSheet.first().id, idAt(3));
    // Delete asks about the current good alone, and only it stays highlighted.
    click(0, {});
    click(2, Qt::ShiftModifier);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 3);
    // The question is answered with no, so all five goods must still be there at the end.
    m_msgs->answers = {false};
    list.mnuGoodsDel->trigger();
    QCOMPARE(m_msgs->questions.size(), 1);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
    // Row 2 was clicked last and is the current one, so it is the row that stays highlighted out
    // of 0 to 2.
    QCOMPARE(grid->selectionModel()->selectedRows().first().row(), 2);
    QCOMPARE(q->recordCount(), 5);
}

void TestLabelPrint::sheetDialogKeepsItsChoices()
{
    rentrows::addGood(sql(), 1, QStringLiteral("Bruska"), QStringLiteral("B-100"), 100, 500);
    m_m->main.CommitWork();
    Tfrm_stitky dialog;
    dialog.Goods = ReadLabelGoods(sql(), {1});
    dialog.FormCreate();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // init() has reset the settings, so these are the defaults: the 3x8 sheet with its top margin
    // of 0.5 mm.
    QCOMPARE(dialog.comboArch->currentData().toString(), QStringLiteral("3x8"));
    QCOMPARE(dialog.editTop->value(), 0.5);
    // Another sheet brings its own margins.
    dialog.comboArch->setCurrentIndex(dialog.comboArch->findData(QStringLiteral("4x10")));
    QCOMPARE(dialog.editTop->value(), 0.0);
    QCOMPARE(dialog.editStart->maximum(), 40);
    // A click on the seventh label of the picture makes it the start.
    const LabelLayout l = dialog.layout();
    const QRectF seventh = LabelRectMm(l, 6);
    LabelSheetPicture *picture = dialog.sheetPicture;
    QPoint at;
    // Tries the picture's pixels until one belongs to label 7, so the test needs no knowledge of
    // the drawing's scale. The point is moved 2 pixels inwards, off the label's edge; it is then
    // at least (2, 2), so isNull() reliably means nothing was found.
    for (int x = 0; x < picture->width() && at.isNull(); ++x)
        for (int y = 0; y < picture->height(); ++y)
            if (picture->positionAt(QPointF(x, y)) == 7) {
                at = QPoint(x + 2, y + 2);
                break;
            }
    QVERIFY(!at.isNull());
    QTest::mouseClick(picture, Qt::LeftButton, {}, at);
    QCOMPARE(dialog.editStart->value(), 7);
    // Labels fill the sheet row by row: index 6 on four columns is the third label of the second
    // row, 2 × 52.5 mm from the left.
    QCOMPARE(seventh.left(), 105.0);
    // Off the paper: told, and no preview.
    dialog.editLeft->setValue(1);
    // Four labels of 52.5 mm already take up the 210 mm width of A4, so a left margin of 1 mm
    // pushes the last column over the edge.
    QVERIFY(dialog.lblWarning->isVisible());
    QCOMPARE(dialog.lblWarning->text(), fl("STR_OFF_PAPER"));
    QVERIFY(!dialog.btnPreview->isEnabled());
    dialog.editLeft->setValue(0);
    // Accepted by the dialog and different from the sheet's own 0.0, so finding it again in the
    // file below shows that the user's value was saved.
    dialog.editTop->setValue(0.05);
    QVERIFY(dialog.btnPreview->isEnabled());
    QVERIFY(dialog.lblWarning->isHidden());
    QCOMPARE(dialog.lblInfo->text(), QStringLiteral("Štítků: 1, archů: 1"));

    // The preview shows the one sheet; opening it keeps the choices.
    int pages = -1;
    m_msgs->onModal = [&](QDialog *d) {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(d)) {
            auto *widget = preview->findChild<QPrintPreviewWidget *>();
            // Makes the preview draw its pages now; without it the page count could be asked for
            // before there are pages. If no preview opens, pages stays at -1.
            widget->updatePreview();
            pages = widget->pageCount();
        }
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(dialog.btnPreview, Qt::LeftButton);
    QCOMPARE(pages, 1);
    // Reads the file itself. The preview was rejected, so the choices must have been saved when it
    // was opened, not when something was printed.
    const IniFile ini(SettingsFilePath());
    QCOMPARE(ini.readString(QStringLiteral("Labels"), QStringLiteral("Sheet")), QStringLiteral("4x10"));
    QCOMPARE(ini.readDouble(QStringLiteral("Labels"), QStringLiteral("MarginTop"), -1), 0.05);
    QCOMPARE(ini.readInt(QStringLiteral("Labels"), QStringLiteral("Start"), -1), 7);
    // Clears the settings in memory, so the second dialog can have its values only from the file
    // that LoadSettings() reads.
    Settings = TSettings();
    LoadSettings();
    Tfrm_stitky again;
    again.Goods = dialog.Goods;
    again.FormCreate();
    QCOMPARE(again.comboArch->currentData().toString(), QStringLiteral("4x10"));
    QCOMPARE(again.editTop->value(), 0.05);
    QCOMPARE(again.editStart->value(), 7);
}

// Sheets and the dialog for the documentation, written only when
// KOLVEX_SCREENSHOT_DIR names a folder: long Czech names, short and long codes,
// an EAN-13, a code too long for a small label and one without a barcode.
void TestLabelPrint::screenshots()
{
    const QString dir = qEnvironmentVariable("KOLVEX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("KOLVEX_SCREENSHOT_DIR is not set");
    const QList<QPair<QString, QString>> goods{
        {QStringLiteral("Vysokotlaký čistič Kärcher HD 6"), QStringLiteral("4006381333931")},
        {QStringLiteral("Bruska"), QStringLiteral("B-1")},
        {QStringLiteral("Žebřík hliníkový trojdílný 3×9"), QStringLiteral("0042")},
        {QStringLiteral("Stavební lešení pojízdné, 2 m"), QStringLiteral("LES-2024/0815-A")},
        {QStringLiteral("Míchačka"), QStringLiteral("5901234123457")},
        {QStringLiteral("Kompresor Atlas Copco"), QStringLiteral("K-800")},
        {QStringLiteral("Úhlová bruska Makita GA9020R"), QStringLiteral("UB-7")},
        {QStringLiteral("Přívěsný vozík"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ-12345")},
        {QStringLiteral("Čerpadlo kalové"), QStringLiteral("ČK-01")},
    };
    QList<int> ids;
    for (int i = 0; i < goods.size(); ++i) {
        rentrows::addGood(sql(), i + 1, goods[i].first, goods[i].second, 100, 500);
        ids << i + 1;
    }
    m_m->main.CommitWork();
    // Start 4 on the 3x8 sheet leaves the first row of three empty and shows a partly used sheet;
    // the 4x10 sheet starts at its first label.
    for (const auto &[sheet, start] : {std::pair{QStringLiteral("3x8"), 4}, std::pair{QStringLiteral("4x10"), 1}}) {
        Settings.Labels = TLabelSettings();
        const LabelLayout standard = StandardLayout(LabelSheetFor(sheet));
        // Uses the sheet's own margins and gaps, so the rectangles worked out from the standard
        // layout below fit the PDF.
        Settings.Labels = {sheet, standard.marginLeft, standard.marginTop, standard.gapX, standard.gapY, start};
        const QString pdf = writePdf(ids, QStringLiteral("labels-") + sheet);
        QVERIFY(!pdf.isEmpty());
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                         dir + QStringLiteral("/labels-sheet-") + sheet});
        // The first labels as the printer draws them.
        const QRectF first = LabelRectMm(standard, start - 1);
        // The end of the second printed row: for 3x8 with start 4 that is index 3 + 6 - 1 = 8, so
        // the joined rectangle covers the labels with index 3 to 8.
        const QRectF last = LabelRectMm(standard, start - 1 + standard.sheet.columns * 2 - 1);
        labelPicture(pdf, 1, first.united(last), dir + QStringLiteral("/labels-detail-") + sheet);
    }
    for (const QString &language : {QStringLiteral("czech.ini"), QStringLiteral("english.ini")}) {
        // Must come before the dialog is built, so that its texts are in this language.
        SetCurrentLanguage(language);
        Settings.Labels = {QStringLiteral("4x10"), 0, 0, 0, 0, 6};
        Tfrm_stitky dialog;
        dialog.Goods = ReadLabelGoods(sql(), ids);
        dialog.FormCreate();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The first two letters of the language file go into the name: labels-dialog-cz.png and
        // labels-dialog-en.png.
        QVERIFY(dialog.grab().save(dir + QStringLiteral("/labels-dialog-") + language.left(2) + QStringLiteral(".png")));
        if (language == QLatin1String("czech.ini")) {
            // The preview: the labels where the sheet has them, up to the paper's edges.
            m_msgs->onModal = [&](QDialog *d) {
                if (auto *preview = qobject_cast<QPrintPreviewDialog *>(d)) {
                    preview->resize(700, 900);
                    preview->show();
                    // Lets events run for a moment so the preview is laid out and painted before
                    // it is grabbed.
                    QTest::qWait(200);
                    preview->grab().save(dir + QStringLiteral("/labels-preview.png"));
                }
                return int(QDialog::Rejected);
            };
            QTest::mouseClick(dialog.btnPreview, Qt::LeftButton);
        }
    }
}

// Provides the main function with the application object the widgets need. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLabelPrint)
#include "tst_labelprint.moc"
