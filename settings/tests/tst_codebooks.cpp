// The codebooks of customer types and goods types and states, edited from the
// settings dialog: adding, editing and deleting with renumbering, the in-use
// checks, the colour texts, barvy.txt, and the filter boxes and panel heights.
#include "base/colortext.h"
#include "base/settings.h"
#include "data/query.h"
#include "settings/codebookeditor.h"
#include "lists/codebookfilters.h"
#include "settings/codebooks.h"
#include "settings/customcolors.h"
#include "lists/filterboxes.h"
#include "settings/frm_nastaveni.h"
#include "tests/testdb.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The rows of one codebook table as "ID:name:colour" in ID order.
QStringList tableRows(SqlExecutor &sql, const QString &table, const QString &nameField)
{
    // Table and column names cannot be bound as parameters, so they are put into the text; the
    // callers pass literals.
    const db::RowSet rows = sql.select(QStringLiteral("SELECT ID, %1, BARVA FROM %2 ORDER BY ID").arg(nameField, table));
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << QStringLiteral("%1:%2:%3").arg(rows.toInt(r, 0)).arg(rows.toString(r, 1), rows.toString(r, 2));
    return out;
}

// Fills whichever window the dialog opens: the editors get a name (and a
// discount), a ticked colour box and a colour chosen in the colour dialog.
struct EditorScript {
    QString name;
    QString discount;          // customer types; empty leaves the field alone
    QColor color;              // invalid: no colour
    bool cancel = false;
    QStringList captions;      // window titles seen

    int operator()(QDialog *d)
    {
        // Recorded before any branch, so the editor's title comes first and that of a colour
        // dialog after it.
        captions << d->windowTitle();
        if (auto *colours = qobject_cast<QColorDialog *>(d)) {
            colours->setCurrentColor(color);
            return QDialog::Accepted;
        }
        auto *editor = qobject_cast<TCodebookEditor *>(d);
        if (!editor)
            return QDialog::Rejected;
        if (cancel)
            return QDialog::Rejected;
        editor->editTyp->setText(name);
        // The check is for null, not for empty: QString() leaves the field as prepared, while an
        // empty but non-null text is written into it.
        if (auto *customer = qobject_cast<Tfrm_edittypyzak *>(d); customer && !discount.isNull())
            customer->editSleva->setText(discount);
        // A click toggles the box, so it is made only when the state differs from the wanted one.
        // Clicking instead of setChecked() takes the route a user takes.
        if (color.isValid() && !editor->chkBarva->isChecked())
            QTest::mouseClick(editor->chkBarva, Qt::LeftButton);
        if (!color.isValid() && editor->chkBarva->isChecked())
            QTest::mouseClick(editor->chkBarva, Qt::LeftButton);
        if (color.isValid())
            QTest::mouseClick(editor->btnVybrat, Qt::LeftButton);
        // A disabled button ignores the click. The dialog's result then stays at Rejected, and a
        // refused save shows up as nothing written.
        QTest::mouseClick(editor->btnOk, Qt::LeftButton);
        return d->result();
    }
};

} // namespace

// Each test, and each data row, starts from a new database, new modules and a new dialog made by
// init(). The expected numbers rest on its starting rows: three customer types, four goods types
// and four goods states, with IDs counting from 1. Grid rows count from 0, so row 1 is the entry
// with ID 2.
class TestCodebooks : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addingKeepsNumbersConsecutiveAndStoresDashWithoutColour();
    void addingWithColourStoresItsTextAndKeepsCustomColours();
    void editingChangesNameColourAndDiscount();
    void discountIsLimited_data();
    void discountIsLimited();
    void editorWithoutNameCannotSave();
    void deletingMiddleTypeRenumbersAndMovesReferences();
    void deletingGoodsStateMovesStateReferences();
    void entryInUseIsRefusedWhateverTheListShows_data();
    void entryInUseIsRefusedWhateverTheListShows();
    void lastEntryCannotBeDeleted();
    void declinedQuestionDeletesNothing();
    void opravIdCloseGaps();
    void gridPaintsRowsInTheirColour();
    void colourTextsRoundTrip_data();
    void colourTextsRoundTrip();
    void customColoursFile();
    void panelHeights_data();
    void panelHeights();
    void filterPanelsGrowWithTheCodebook();

private:
    void addGood(int id, int type, int state);
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    std::unique_ptr<Tfrm_nastaveni> m_dlg;
};

// The order matters: the modules need the path of the database, and the dialog is built and filled
// by FormShow() only once they are connected and Settings says so. Settings is global, so it is
// reset first to drop what an earlier test left.
void TestCodebooks::init()
{
    Settings = TSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    Settings.Db.Connected = true;
    m_msgs = std::make_unique<ScriptedMessages>();
    m_dlg = std::make_unique<Tfrm_nastaveni>();
    m_dlg->FormShow();
}

// Takes things down in the reverse order of init(), so the dialog goes while the modules behind
// its grids still exist. Resetting m_msgs also drops the handler that refers to a script local to
// the finished test.
void TestCodebooks::cleanup()
{
    m_dlg.reset();
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Settings = TSettings();
}

// `type` and `state` are IDs in TYPE_GOOD and STATE_GOOD, the references the deletion tests watch.
// The dialog is not refreshed here; tests that need current grids call FormShow() afterwards.
void TestCodebooks::addGood(int id, int type, int state)
{
    m_m->zbozi->IBSQL1.exec(QStringLiteral("INSERT INTO GOODS (ID, NAZEV, ID_TYP, ID_STAV) VALUES (?, ?, ?, ?)"),
                            {id, QStringLiteral("Zboží %1").arg(id), type, state});
    m_m->main.CommitWork();
}

void TestCodebooks::addingKeepsNumbersConsecutiveAndStoresDashWithoutColour()
{
    // The invalid QColor() keeps the colour box unticked, which is stored as "-". Three customer
    // types exist, so the new one gets ID 4.
    EditorScript script{QStringLiteral("Nový"), QStringLiteral("7"), QColor()};
    m_msgs->onModal = std::ref(script);
    QTest::mouseClick(m_dlg->btnAddTypeCust, Qt::LeftButton);

    QCOMPARE(tableRows(m_m->zakaznik->IBSQL1, QStringLiteral("TYPE_CUSTOMER"), QStringLiteral("TYP")),
             QStringList({QStringLiteral("1:Běžný zákazník:-"), QStringLiteral("2:Stálý zákazník:-"),
                          QStringLiteral("3:Firma:-"), QStringLiteral("4:Nový:-")}));
    QCOMPARE(m_m->zakaznik->IBSQL1.scalar(QStringLiteral("SELECT SLEVA FROM TYPE_CUSTOMER WHERE ID=4")).toInt(), 7);
    // The grid shows the new row, and the buttons are usable again.
    QCOMPARE(m_dlg->gridTypyZakazniku->model()->rowCount(), 4);
    QVERIFY(m_dlg->btnAddTypeCust->isEnabled());
    QVERIFY(m_dlg->btnEditTypeCust->isEnabled());
    QCOMPARE(script.captions, QStringList({QStringLiteral("Editace typů zákazníka")}));

    // Goods states: the editor opens in state mode.
    EditorScript state{QStringLiteral("Vyřazené"), QString(), QColor()};
    m_msgs->onModal = std::ref(state);
    QTest::mouseClick(m_dlg->btnAddStateGoods, Qt::LeftButton);
    QCOMPARE(state.captions, QStringList({QStringLiteral("Editace stavů zboží")}));
    QCOMPARE(tableRows(m_m->zbozi->IBSQL1, QStringLiteral("STATE_GOOD"), QStringLiteral("STAV")).last(),
             QStringLiteral("5:Vyřazené:-"));

    // Cancelling writes nothing.
    EditorScript cancel;
    cancel.cancel = true;
    m_msgs->onModal = std::ref(cancel);
    QTest::mouseClick(m_dlg->btnAddTypeGoods, Qt::LeftButton);
    // Still the four starting types.
    QCOMPARE(m_m->zbozi->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM TYPE_GOOD")).toInt(), 4);
}

void TestCodebooks::addingWithColourStoresItsTextAndKeepsCustomColours()
{
    // Set before the editor opens, so that its way into the file can be checked at the end of the
    // test. Index 3 is the fourth of the 16 custom colours.
    QColorDialog::setCustomColor(3, QColor(0x12, 0x34, 0x56));
    EditorScript script{QStringLiteral("Půjčovna"), QString(), QColor(Qt::red)};
    m_msgs->onModal = std::ref(script);
    QTest::mouseClick(m_dlg->btnAddTypeGoods, Qt::LeftButton);
    QCOMPARE(tableRows(m_m->zbozi->IBSQL1, QStringLiteral("TYPE_GOOD"), QStringLiteral("TYP")).last(),
             QStringLiteral("5:Půjčovna:clRed"));
    // Only the first caption is compared, because the colour dialog opened from the editor adds
    // its own title after it.
    QCOMPARE(script.captions.first(), QStringLiteral("Editace typů zboží"));

    // A colour without a name is stored as $00BBGGRR.
    EditorScript odd{QStringLiteral("Lichá"), QString(), QColor(0x12, 0x34, 0x56)};
    m_msgs->onModal = std::ref(odd);
    QTest::mouseClick(m_dlg->btnAddStateGoods, Qt::LeftButton);
    QCOMPARE(tableRows(m_m->zbozi->IBSQL1, QStringLiteral("STATE_GOOD"), QStringLiteral("STAV")).last(),
             QStringLiteral("5:Lichá:$00563412"));

    // The custom colours went to barvy.txt.
    const QList<QColor> saved = ReadCustomColors(CustomColorsFilePath());
    QCOMPARE(saved.size(), 16);
    QCOMPARE(saved.at(3), QColor(0x12, 0x34, 0x56));
}

void TestCodebooks::editingChangesNameColourAndDiscount()
{
    // The row is changed behind the dialog's back, so FormShow() has to reload the grid before the
    // editor can start from clYellow.
    m_m->zakaznik->IBSQL1.exec(QStringLiteral("UPDATE TYPE_CUSTOMER SET BARVA='clYellow' WHERE ID=2"));
    m_m->main.CommitWork();
    m_dlg->FormShow();
    m_dlg->gridTypyZakazniku->selectRow(1);

    // The editor shows the row; the script changes the name and drops the colour.
    QString shownName, shownDiscount, shownColour;
    bool shownTicked = false;
    // Stands in for EditorScript because the values shown have to be read before they are
    // overwritten. They are copied into locals, as the editor's fields are not available to the
    // test after the click.
    m_msgs->onModal = [&](QDialog *d) {
        auto *e = qobject_cast<Tfrm_edittypyzak *>(d);
        shownName = e->editTyp->text();
        shownDiscount = e->editSleva->text();
        shownColour = e->editColor->text();
        shownTicked = e->chkBarva->isChecked() && e->btnVybrat->isEnabled();
        e->editTyp->setText(QStringLiteral("Věrný zákazník"));
        e->editSleva->setText(QStringLiteral("12"));
        // The box starts ticked for this row, so one click unticks it; that is why "-" is expected
        // in the table below.
        QTest::mouseClick(e->chkBarva, Qt::LeftButton);
        QTest::mouseClick(e->btnOk, Qt::LeftButton);
        return d->result();
    };
    QTest::mouseClick(m_dlg->btnEditTypeCust, Qt::LeftButton);
    QCOMPARE(shownName, QStringLiteral("Stálý zákazník"));
    QCOMPARE(shownDiscount, QStringLiteral("5"));
    QCOMPARE(shownColour, QStringLiteral("clYellow"));
    QVERIFY(shownTicked);
    QCOMPARE(tableRows(m_m->zakaznik->IBSQL1, QStringLiteral("TYPE_CUSTOMER"), QStringLiteral("TYP")).at(1),
             QStringLiteral("2:Věrný zákazník:-"));
    QCOMPARE(m_m->zakaznik->IBSQL1.scalar(QStringLiteral("SELECT SLEVA FROM TYPE_CUSTOMER WHERE ID=2")).toInt(), 12);
}

void TestCodebooks::discountIsLimited_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("empty") << QString(QStringLiteral("")) << 0;
    QTest::newRow("100") << QStringLiteral("100") << 100;
    // Too large a value is cut to the limit, not refused and not shortened to fewer digits: 101
    // and 999 both store 100.
    QTest::newRow("101") << QStringLiteral("101") << 100;
    QTest::newRow("999") << QStringLiteral("999") << 100;
    QTest::newRow("35") << QStringLiteral("35") << 35;
}

void TestCodebooks::discountIsLimited()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    EditorScript script{QStringLiteral("Sleva"), typed, QColor()};
    m_msgs->onModal = std::ref(script);
    QTest::mouseClick(m_dlg->btnAddTypeCust, Qt::LeftButton);
    // The new type follows the three starting ones, hence ID 4.
    QCOMPARE(m_m->zakaznik->IBSQL1.scalar(QStringLiteral("SELECT SLEVA FROM TYPE_CUSTOMER WHERE ID=4")).toInt(), stored);
}

void TestCodebooks::editorWithoutNameCannotSave()
{
    // The editor is used alone here, without the settings dialog or a handler for modal windows,
    // so its own rules show directly.
    Tfrm_edittypyzak editor;
    editor.prepareNew();
    QVERIFY(!editor.btnOk->isEnabled());
    QCOMPARE(editor.editSleva->text(), QStringLiteral("0"));
    QVERIFY(!editor.btnVybrat->isEnabled());
    // Real key events are sent, so the button has to follow each edit: one letter enables it and
    // removing that letter disables it again.
    QTest::keyClicks(editor.editTyp, QStringLiteral("A"));
    QVERIFY(editor.btnOk->isEnabled());
    QTest::keyClick(editor.editTyp, Qt::Key_Backspace);
    QVERIFY(!editor.btnOk->isEnabled());
    // The discount takes digits only, at most three.
    QTest::keyClicks(editor.editSleva, QStringLiteral("x12345"));
    QCOMPARE(editor.editSleva->text(), QStringLiteral("012"));

    // Unticking the colour box empties the colour.
    editor.prepareEdit(QStringLiteral("Typ"), 3, QStringLiteral("clRed"));
    QCOMPARE(editor.editColor->text(), QStringLiteral("clRed"));
    QTest::mouseClick(editor.chkBarva, Qt::LeftButton);
    QVERIFY(editor.editColor->text().isEmpty());
    QVERIFY(!editor.btnVybrat->isEnabled());
    // The field is empty, yet the text to be stored is "-", the mark for no colour in the tables.
    QCOMPARE(editor.colorText(), QStringLiteral("-"));
    QCOMPARE(editor.panColor->palette().color(QPalette::Window), QColor(Qt::white));
}

void TestCodebooks::deletingMiddleTypeRenumbersAndMovesReferences()
{
    // Types 1 … 4 exist from the start; drop type 4 so that types 1, 2, 3 remain.
    m_m->zbozi->IBSQL1.exec(QStringLiteral("DELETE FROM TYPE_GOOD WHERE ID=4"));
    // Goods 2 and 3 use type 3 and no goods use type 2, so type 2 can be deleted and type 3 has to
    // move down to its number.
    addGood(1, 1, 1);
    addGood(2, 3, 2);
    addGood(3, 3, 3);
    m_dlg->FormShow();

    // Row 1 is type 2.
    m_dlg->gridZboziTypy->selectRow(1);
    m_msgs->answers = {true};
    QTest::mouseClick(m_dlg->btnDelTypeGoods, Qt::LeftButton);

    QCOMPARE(m_msgs->questions.size(), 1);
    QCOMPARE(tableRows(m_m->zbozi->IBSQL1, QStringLiteral("TYPE_GOOD"), QStringLiteral("TYP")),
             QStringList({QStringLiteral("1:Nářadí:-"), QStringLiteral("2:Zahradní technika:-")}));
    const db::RowSet goods = m_m->zbozi->IBSQL1.select(QStringLiteral("SELECT ID, ID_TYP, ID_STAV FROM GOODS ORDER BY ID"));
    QCOMPARE(goods.rowCount(), 3);
    // Good 1 keeps type 1, which lies below the gap; goods 2 and 3 follow their type from 3 to 2.
    QCOMPARE(goods.toInt(0, 1), 1);
    QCOMPARE(goods.toInt(1, 1), 2);
    QCOMPARE(goods.toInt(2, 1), 2);
    // The states are untouched.
    QCOMPARE(goods.toInt(1, 2), 2);
    QCOMPARE(goods.toInt(2, 2), 3);
    QCOMPARE(m_dlg->gridZboziTypy->model()->rowCount(), 2);
}

void TestCodebooks::deletingGoodsStateMovesStateReferences()
{
    // Type 2 and state 4 differ on purpose: when state 1 goes, the state reference must drop to 3
    // while the type reference stays at 2. A mix-up of the two columns would show.
    addGood(1, 2, 4);
    m_dlg->FormShow();
    m_dlg->gridZboziStavy->selectRow(0);
    QTest::mouseClick(m_dlg->btnDelStateGoods, Qt::LeftButton);
    QCOMPARE(m_m->zbozi->IBSQL1.scalar(QStringLiteral("SELECT ID_STAV FROM GOODS WHERE ID=1")).toInt(), 3);
    QCOMPARE(m_m->zbozi->IBSQL1.scalar(QStringLiteral("SELECT ID_TYP FROM GOODS WHERE ID=1")).toInt(), 2);
    // The former state 2 is now the first.
    QCOMPARE(tableRows(m_m->zbozi->IBSQL1, QStringLiteral("STATE_GOOD"), QStringLiteral("STAV")).first(),
             QStringLiteral("1:Dobré:-"));

    // A customer type: customers follow in the same way.
    m_m->zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (1, 3, 'Novák')"));
    m_m->main.CommitWork();
    m_dlg->FormShow();
    // Deletes type 2, which is not used by the customer; that customer's type 3 becomes 2.
    m_dlg->gridTypyZakazniku->selectRow(1);
    QTest::mouseClick(m_dlg->btnDelTypeCust, Qt::LeftButton);
    QCOMPARE(m_m->zakaznik->IBSQL1.scalar(QStringLiteral("SELECT ID_TYP FROM CUSTOMERS WHERE ID=1")).toInt(), 2);
}

void TestCodebooks::entryInUseIsRefusedWhateverTheListShows_data()
{
    QTest::addColumn<int>("codebook");
    QTest::addColumn<QString>("message");
    // The codebook travels as an int, a type the data table knows without registration, and is
    // cast back in the test. The second column is a language key, not the message itself.
    QTest::newRow("goods type") << int(Codebook::GoodsTypes) << QStringLiteral("STR_GOODTYPE_NODEL");
    QTest::newRow("goods state") << int(Codebook::GoodsStates) << QStringLiteral("STR_GOODSTATE_NODEL");
    QTest::newRow("customer type") << int(Codebook::CustomerTypes) << QStringLiteral("STR_CUSTTYPE_NODEL");
}

void TestCodebooks::entryInUseIsRefusedWhateverTheListShows()
{
    QFETCH(int, codebook);
    QFETCH(QString, message);
    const auto cb = Codebook(codebook);
    // One good and one customer refer to entry 2, so the same data serves the three codebooks.
    addGood(1, 2, 2);
    m_m->zakaznik->IBSQL1.exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO) VALUES (1, 2, 'Novák')"));
    m_m->main.CommitWork();
    // The lists are filtered so that nothing of entry 2 shows.
    m_m->zbozi->IBQZbozi->setSQL(QStringLiteral("SELECT * FROM GOODS WHERE ID_TYP<>2 AND ID_STAV<>2"));
    m_m->zbozi->IBQZbozi->open();
    // Makes sure the filter really hides the good; otherwise a check that looked only at the open
    // list would pass as well.
    QCOMPARE(m_m->zbozi->IBQZbozi->recordCount(), 0);
    m_m->zakaznik->IBCustomers->setSQL(QStringLiteral("SELECT * FROM CUSTOMERS WHERE ID_TYP<>2"));
    m_m->zakaznik->IBCustomers->open();

    m_dlg->FormShow();
    Query *q = CodebookQuery(cb);
    const int before = q->recordCount();
    m_dlg->gridOf(cb)->selectRow(1);
    // Called directly instead of through the button, so that the outcome can be compared. The
    // second argument is a row counted from 0: row 1 is entry 2, the one in use.
    QCOMPARE(DeleteCodebookEntry(cb, 1), DeleteOutcome::InUse);
    QCOMPARE(m_msgs->infos, QStringList({Tr(QStringLiteral("frmSettings"), message)}));
    // If the key had no text, both sides of the comparison above would be empty and equal, so the
    // text itself is checked too.
    QVERIFY(!m_msgs->infos.first().isEmpty());
    QVERIFY(m_msgs->questions.isEmpty());
    // Opened again so that the count comes from the table and not from rows read earlier.
    q->open();
    QCOMPARE(q->recordCount(), before);
}

void TestCodebooks::lastEntryCannotBeDeleted()
{
    // Leaves only type 1. No goods refer to it, so the refusal can come only from its being the
    // last one.
    m_m->zbozi->IBSQL1.exec(QStringLiteral("DELETE FROM TYPE_GOOD WHERE ID>1"));
    m_m->main.CommitWork();
    m_dlg->FormShow();
    m_dlg->gridZboziTypy->selectRow(0);
    QTest::mouseClick(m_dlg->btnDelTypeGoods, Qt::LeftButton);
    QCOMPARE(m_msgs->infos, QStringList({Tr(QStringLiteral("frmSettings"), QStringLiteral("STR_MINONERECORD"))}));
    // The refusal comes before the question, so the user is not asked about something that cannot
    // happen.
    QVERIFY(m_msgs->questions.isEmpty());
    QCOMPARE(m_m->zbozi->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM TYPE_GOOD")).toInt(), 1);
}

void TestCodebooks::declinedQuestionDeletesNothing()
{
    m_dlg->gridZboziStavy->selectRow(2);
    // The question is answered with no; it must have been asked once and the four states must
    // remain.
    m_msgs->answers = {false};
    QTest::mouseClick(m_dlg->btnDelStateGoods, Qt::LeftButton);
    QCOMPARE(m_msgs->questions, QStringList({Tr(QStringLiteral("frmSettings"), QStringLiteral("STR_DELETE_RECORD_TEXT"))}));
    QCOMPARE(m_m->zbozi->IBSQL1.scalar(QStringLiteral("SELECT COUNT(*) FROM STATE_GOOD")).toInt(), 4);
}

void TestCodebooks::opravIdCloseGaps()
{
    // The IDs are now 1, 9, 7 and 4. Renumbering follows ID order, so 4 becomes 2, 7 becomes 3 and
    // 9 becomes 4: the former type 2 ends up last.
    m_m->zbozi->IBSQL1.exec(QStringLiteral("UPDATE TYPE_GOOD SET ID=9 WHERE ID=2"));
    m_m->zbozi->IBSQL1.exec(QStringLiteral("UPDATE TYPE_GOOD SET ID=7 WHERE ID=3"));
    m_m->main.CommitWork();
    OpravId(*m_m->zbozi->IBQZboziType, QStringLiteral("TYPE_GOOD"));
    QCOMPARE(tableRows(m_m->zbozi->IBSQL1, QStringLiteral("TYPE_GOOD"), QStringLiteral("TYP")),
             QStringList({QStringLiteral("1:Nářadí:-"), QStringLiteral("2:Sport a volný čas:-"),
                          QStringLiteral("3:Zahradní technika:-"), QStringLiteral("4:Stavební stroje:-")}));
}

void TestCodebooks::gridPaintsRowsInTheirColour()
{
    // Read as blue 00, green FF, red 00, this is pure green. Row 3 uses a colour name instead, so
    // both forms of the text are covered.
    m_m->zbozi->IBSQL1.exec(QStringLiteral("UPDATE STATE_GOOD SET BARVA='$0000FF00' WHERE ID=2"));
    m_m->zbozi->IBSQL1.exec(QStringLiteral("UPDATE STATE_GOOD SET BARVA='clAqua' WHERE ID=3"));
    m_m->main.CommitWork();
    m_dlg->FormShow();
    QAbstractItemModel *model = m_dlg->gridZboziStavy->model();
    QCOMPARE(model->rowCount(), 4);
    // A row stored with "-" gives no background at all, rather than white.
    QVERIFY(!model->index(0, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
    QCOMPARE(model->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("clAqua"));

    // Painted: the cell of row 2 is filled with the row's colour.
    m_dlg->resize(700, 520);
    m_dlg->show();
    // The grid sits on an inner page; both tab widgets must show it so that it is laid out before
    // it is grabbed.
    m_dlg->pageNastaveni->setCurrentIndex(2);
    m_dlg->pgZbozi->setCurrentIndex(1);
    // A selected or current row would be drawn in the highlight colour over its own.
    m_dlg->gridZboziStavy->clearSelection();
    m_dlg->gridZboziStavy->setCurrentIndex(QModelIndex());
    QCoreApplication::processEvents();
    const QRect cell = m_dlg->gridZboziStavy->visualRect(model->index(1, 0));
    const QImage image = m_dlg->gridZboziStavy->viewport()->grab().toImage();
    // Sampled close to the lower right corner, away from the text at the left, and a little inside
    // the cell to miss its border.
    QCOMPARE(QColor(image.pixel(cell.right() - 2, cell.bottom() - 1)), QColor(0, 255, 0));
    m_dlg->hide();
}

void TestCodebooks::colourTextsRoundTrip_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("red") << QColor(Qt::red) << QStringLiteral("clRed");
    QTest::newRow("money green") << QColor(0xC0, 0xDC, 0xC0) << QStringLiteral("clMoneyGreen");
    QTest::newRow("navy") << QColor(0, 0, 0x80) << QStringLiteral("clNavy");
    QTest::newRow("other") << QColor(0x12, 0x34, 0x56) << QStringLiteral("$00563412");
    // An invalid QColor stands for no colour and must come back as invalid.
    QTest::newRow("none") << QColor() << QStringLiteral("-");
}

void TestCodebooks::colourTextsRoundTrip()
{
    QFETCH(QColor, color);
    QFETCH(QString, text);
    // The editor stores the text of the colour chosen, the grid reads it back.
    EditorScript script{QStringLiteral("Barevný"), QString(), color};
    m_msgs->onModal = std::ref(script);
    QTest::mouseClick(m_dlg->btnAddTypeCust, Qt::LeftButton);
    QCOMPARE(m_m->zakaznik->IBSQL1.scalar(QStringLiteral("SELECT BARVA FROM TYPE_CUSTOMER WHERE ID=4")).toString(), text);
    QCOMPARE(ColorFromText(text), color);
    // Row 3 is the fourth row, the type just added.
    const QVariant painted = m_dlg->gridTypyZakazniku->model()->index(3, 0).data(Qt::BackgroundRole);
    // Without a background the variant is invalid; it is mapped to QColor() so that the row
    // without a colour fits the same comparison.
    QCOMPARE(painted.isValid() ? painted.value<QColor>() : QColor(), color);
}

void TestCodebooks::customColoursFile()
{
    const QString path = CustomColorsFilePath();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // ColorA to ColorP stand for indexes 0 to 15. The lower-case key checks that case does not
    // matter, and the unreadable value must give an invalid colour without disturbing the others.
    file.write("ColorA=0000FF\nColorB=563412\ncolorp=FFFFFF\nColorC=nonsense\n");
    file.close();
    const QList<QColor> read = ReadCustomColors(path);
    QCOMPARE(read.at(0), QColor(255, 0, 0));    // BBGGRR
    QCOMPARE(read.at(1), QColor(0x12, 0x34, 0x56));
    QVERIFY(!read.at(2).isValid());
    QCOMPARE(read.at(15), QColor(Qt::white));

    // Goes through the colour dialog's global list and back to the file. ColorP comes back with
    // its usual capitals although it was read in lower case.
    LoadCustomColors();
    QCOMPARE(QColorDialog::customColor(1), QColor(0x12, 0x34, 0x56));
    QVERIFY(SaveCustomColors());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.at(0), QByteArray("ColorA=0000FF"));
    QCOMPARE(lines.at(1), QByteArray("ColorB=563412"));
    QCOMPARE(lines.at(15), QByteArray("ColorP=FFFFFF"));
}

void TestCodebooks::panelHeights_data()
{
    QTest::addColumn<int>("states");
    QTest::addColumn<int>("types");
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("panel");
    // The larger count decides, at 16 pixels an entry: 5 entries give 163 and 10 give 163 + 5 * 16
    // = 243. The panel is 75 pixels higher than the pane, 238 here.
    QTest::newRow("3 states, 5 types") << 3 << 5 << 163 << 238;
    QTest::newRow("2 and 2") << 2 << 2 << 115 << 190;
    // Empty codebooks get the height of two entries, so there is a lower limit.
    QTest::newRow("none") << 0 << 0 << 115 << 190;
    QTest::newRow("10 states, 1 type") << 10 << 1 << 243 << 318;
}

void TestCodebooks::panelHeights()
{
    QFETCH(int, states);
    QFETCH(int, types);
    QFETCH(int, pane);
    QFETCH(int, panel);
    QCOMPARE(GoodsFilterPaneHeight(states, types), pane);
    QCOMPARE(GoodsFilterPanelHeight(states, types), panel);
    // These panels grow by 16 pixels an entry as well: 145 + 2 * 16 = 177 for three customer types
    // and 200 + 2 * 16 = 232 for rents.
    QCOMPARE(CustomersFilterPanelHeight(1), 145);
    QCOMPARE(CustomersFilterPanelHeight(3), 177);
    QCOMPARE(RentsFilterPanelHeight(3), 232);
    QCOMPARE(RentsFilterPanelHeight(1), 200);
}

void TestCodebooks::filterPanelsGrowWithTheCodebook()
{
    // A customers filter panel built as the customers list builds its own.
    {
        IniFile ini(SettingsFilePath());
        ini.writeString(QStringLiteral("panelCustomers"), QStringLiteral("checkZakTyp2"), QStringLiteral("False"));
        // There is no type 7 yet. The stored state has to wait in the file and be applied when the
        // box for that type is created later in this test.
        ini.writeString(QStringLiteral("panelCustomers"), QStringLiteral("checkZakTyp7"), QStringLiteral("False"));
        QVERIFY(ini.save());
    }
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    // Starts with six boxes, fewer than the seven types reached below, so that load() has to
    // create one.
    CodebookFilterBoxes boxes(&panel, layout, QStringLiteral("checkZakTyp"), 6, QStringLiteral("panelCustomers"),
                              QStringLiteral("checkZakTyp"));
    // The loader captures `boxes` and `panel` by reference. Both are local, so the registration
    // must be removed before the test returns.
    const int id = RegisterCustomerTypeFilter([&] {
        boxes.load(CustomerTypeNames());
        panel.setFixedHeight(CustomersFilterPanelHeight(boxes.shownCount()));
    });
    LoadCustomerTypeFilters();
    QCOMPARE(boxes.shownCount(), 3);
    QCOMPARE(panel.height(), 177);
    QCOMPARE(boxes.box(1)->text(), QStringLiteral("Běžný zákazník"));
    // isHidden() is asked rather than isVisible(), because the panel itself is not shown and
    // isVisible() would be false for its boxes either way.
    QVERIFY(!boxes.box(3)->isHidden());
    QVERIFY(boxes.box(4)->isHidden());
    QVERIFY(!boxes.box(2)->isChecked());
    // Box 7 was stored as unticked too, but it does not exist yet and so is not listed.
    QCOMPARE(boxes.uncheckedIds(), QList<int>({2}));

    // Adding four types through the dialog: seven types, seven boxes.
    for (int i = 4; i <= 7; ++i) {
        EditorScript script{QStringLiteral("Typ %1").arg(i), QString(), QColor()};
        m_msgs->onModal = std::ref(script);
        QTest::mouseClick(m_dlg->btnAddTypeCust, Qt::LeftButton);
    }
    QCOMPARE(boxes.shownCount(), 7);
    QCOMPARE(boxes.boxCount(), 7);
    // 145 covers the first box and each of the other six adds 16, which makes 241.
    QCOMPARE(panel.height(), 145 + 6 * 16);
    QCOMPARE(boxes.box(7)->objectName(), QStringLiteral("checkZakTyp7"));
    QCOMPARE(boxes.box(7)->text(), QStringLiteral("Typ 7"));
    QVERIFY(!boxes.box(7)->isChecked()); // its stored state
    QVERIFY(!boxes.box(7)->isHidden());

    // Their states are written under the same key pattern.
    boxes.box(7)->setChecked(true);
    {
        IniFile ini(SettingsFilePath());
        boxes.writeStates(ini);
        QVERIFY(ini.save());
    }
    const IniFile ini(SettingsFilePath());
    QCOMPARE(ini.readString(QStringLiteral("panelCustomers"), QStringLiteral("checkZakTyp7")), QStringLiteral("True"));
    QCOMPARE(ini.readString(QStringLiteral("panelCustomers"), QStringLiteral("checkZakTyp2")), QStringLiteral("False"));

    // Deleting a type shrinks the panel again.
    m_dlg->gridTypyZakazniku->selectRow(6);
    QTest::mouseClick(m_dlg->btnDelTypeCust, Qt::LeftButton);
    QCOMPARE(boxes.shownCount(), 6);
    QVERIFY(boxes.box(7)->isHidden());
    QCOMPARE(panel.height(), 145 + 5 * 16);

    // With the database closed every box is hidden.
    Settings.Db.Connected = false;
    LoadCustomerTypeFilters();
    QCOMPARE(boxes.shownCount(), 0);
    // No boxes need the same height as one; the panel does not shrink below 145.
    QCOMPARE(panel.height(), 145);
    // Must come before `boxes` and `panel` go out of scope, as a later load would call into them.
    UnregisterFilterLoader(id);
}

// Creates a QApplication, which the widgets, mouse clicks and grabbed images of these tests need.
QTEST_MAIN(TestCodebooks)
#include "tst_codebooks.moc"
