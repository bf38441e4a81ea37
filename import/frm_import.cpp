/*
 * Runs the import wizard for customers or goods over four pages: file, mapping, preview and
 * import. Choosing a file keeps its bytes in memory, and reread() turns them into m_table with the
 * chosen format. Entering the mapping page builds the column choices from the table's header;
 * entering the preview remembers those choices, collects the codebook values that are not known
 * and prepares m_rows. startImport() then writes m_rows, preparing them again only when new
 * codebook entries were created. While it runs, m_running blocks leaving the page or closing the
 * window, and m_cancel asks it to stop.
 */
#include "import/frm_import.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "import/xlsxfile.h"
#include "data/fbclient.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {
// QWizard::addPage() numbers the pages from 0 in the order they are added, so the constructor must
// add them in the order of this enum.
enum Page { FilePage, MappingPage, PreviewPage, ImportPage };
// Limits only the rows drawn in the grid; the counts above it and the import itself cover the
// whole table.
constexpr int PreviewRows = 200;

// Puts the arguments in place of the "%s" marks from left to right. Arguments beyond the last mark
// are dropped, and marks without an argument stay: "%s of %s" with only "3" gives "3 of %s".
QString fill(QString text, const QStringList &args)
{
    for (const QString &a : args) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, a);
    }
    return text;
}

// Returns a reference into the settings, so the same function serves for reading the last mapping
// and for storing the new one.
QString &rememberedMapping(ImportKind kind)
{
    return kind == ImportKind::Customers ? Settings.Import.Customers : Settings.Import.Goods;
}
} // namespace

// Returned by reference so that another chooser can replace the file dialog, for example one that
// gives a fixed path. An empty path means that nothing was chosen.
std::function<QString(QWidget *)> &Tfrm_import::FileChooser()
{
    static std::function<QString(QWidget *)> chooser = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            Tr(QStringLiteral("Import"), QStringLiteral("FileFilter"), QStringLiteral("*.csv *.txt *.xlsx")));
    };
    return chooser;
}

std::function<QString(QWidget *)> &Tfrm_import::ReportFileChooser()
{
    static std::function<QString(QWidget *)> chooser = [](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, QString(), QString(),
                                            Tr(QStringLiteral("Import"), QStringLiteral("ReportFilter"), QStringLiteral("*.txt")));
    };
    return chooser;
}

QString Tfrm_import::tr2(const char *key) const
{
    return Tr(QStringLiteral("Import"), QLatin1String(key));
}

// Widgets are created without a parent; the layouts hand them to their page and addPage() hands
// the page to the wizard, which deletes them all. The signals are connected at the end, when
// filling the combo boxes can no longer set off a read.
Tfrm_import::Tfrm_import(TDataModule_main &main, ImportKind kind, QWidget *parent)
    : QWizard(parent), m_main(main), m_kind(kind)
{
    setObjectName(QStringLiteral("frm_import"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnLastPage, true);
    setWindowTitle(tr2(kind == ImportKind::Customers ? "CaptionCustomers" : "CaptionGoods"));
    resize(820, 560);

    // The file.
    auto *filePage = new QWizardPage;
    filePage->setTitle(tr2("PageFile"));
    auto *form = new QFormLayout(filePage);
    editFile = new QLineEdit;
    editFile->setObjectName(QStringLiteral("editFile"));
    editFile->setReadOnly(true);
    btnChoose = new QPushButton(tr2("Choose"));
    btnChoose->setObjectName(QStringLiteral("btnChoose"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(editFile, 1);
    fileRow->addWidget(btnChoose);
    form->addRow(tr2("File"), fileRow);
    comboSeparator = new QComboBox;
    comboSeparator->setObjectName(QStringLiteral("comboSeparator"));
    // The item data holds the separator character itself, so openFile() and reread() do not depend
    // on the translated label or on the order of the items.
    comboSeparator->addItem(tr2("SepSemicolon"), QStringLiteral(";"));
    comboSeparator->addItem(tr2("SepComma"), QStringLiteral(","));
    comboSeparator->addItem(tr2("SepTab"), QStringLiteral("\t"));
    form->addRow(tr2("Separator"), comboSeparator);
    comboEncoding = new QComboBox;
    comboEncoding->setObjectName(QStringLiteral("comboEncoding"));
    comboEncoding->addItem(tr2("EncUtf8"), int(TextEncoding::Utf8));
    comboEncoding->addItem(tr2("EncUtf8Bom"), int(TextEncoding::Utf8Bom));
    comboEncoding->addItem(tr2("EncWin1250"), int(TextEncoding::Windows1250));
    form->addRow(tr2("Encoding"), comboEncoding);
    lblFileInfo = new QLabel;
    lblFileInfo->setObjectName(QStringLiteral("lblFileInfo"));
    lblFileInfo->setWordWrap(true);
    form->addRow(lblFileInfo);
    addPage(filePage);

    // The mapping.
    auto *mapPage = new QWizardPage;
    mapPage->setTitle(tr2("PageMapping"));
    auto *mapLayout = new QVBoxLayout(mapPage);
    gridMapping = new QTableWidget(0, 2);
    gridMapping->setObjectName(QStringLiteral("gridMapping"));
    gridMapping->setHorizontalHeaderLabels({tr2("Field"), tr2("FileColumn")});
    gridMapping->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    gridMapping->horizontalHeader()->setStretchLastSection(true);
    gridMapping->verticalHeader()->hide();
    mapLayout->addWidget(gridMapping);
    addPage(mapPage);

    // The preview.
    auto *previewPage = new QWizardPage;
    previewPage->setTitle(tr2("PagePreview"));
    auto *pv = new QVBoxLayout(previewPage);
    lblPreviewInfo = new QLabel;
    lblPreviewInfo->setObjectName(QStringLiteral("lblPreviewInfo"));
    pv->addWidget(lblPreviewInfo);
    gridPreview = new QTableWidget;
    gridPreview->setObjectName(QStringLiteral("gridPreview"));
    gridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPreview->verticalHeader()->hide();
    pv->addWidget(gridPreview, 1);
    gridUnknown = new QTableWidget(0, 3);
    gridUnknown->setObjectName(QStringLiteral("gridUnknown"));
    gridUnknown->setHorizontalHeaderLabels({tr2("UnknownField"), tr2("UnknownValue"), tr2("UnknownChoice")});
    gridUnknown->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    gridUnknown->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    gridUnknown->horizontalHeader()->setStretchLastSection(true);
    gridUnknown->verticalHeader()->hide();
    gridUnknown->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridUnknown->hide();
    pv->addWidget(gridUnknown);
    checkSkipDuplicates = new QCheckBox(tr2("SkipDuplicates"));
    checkSkipDuplicates->setObjectName(QStringLiteral("checkSkipDuplicates"));
    checkSkipDuplicates->setChecked(true);
    pv->addWidget(checkSkipDuplicates);
    addPage(previewPage);

    // The import.
    auto *importPage = new QWizardPage;
    importPage->setTitle(tr2("PageImport"));
    importPage->setFinalPage(true);
    auto *iv = new QVBoxLayout(importPage);
    auto *buttons = new QHBoxLayout;
    btnStart = new QPushButton(tr2("Start"));
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnCancelImport = new QPushButton(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnStorno")));
    btnCancelImport->setObjectName(QStringLiteral("btnCancelImport"));
    btnCancelImport->setEnabled(false);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancelImport);
    buttons->addStretch();
    iv->addLayout(buttons);
    progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("progress"));
    iv->addWidget(progress);
    lblResult = new QLabel;
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    iv->addWidget(lblResult);
    memoReport = new QPlainTextEdit;
    memoReport->setObjectName(QStringLiteral("memoReport"));
    memoReport->setReadOnly(true);
    iv->addWidget(memoReport, 1);
    btnSaveReport = new QPushButton(tr2("SaveReport"));
    btnSaveReport->setObjectName(QStringLiteral("btnSaveReport"));
    btnSaveReport->setEnabled(false);
    iv->addWidget(btnSaveReport, 0, Qt::AlignLeft);
    addPage(importPage);

    connect(btnChoose, &QPushButton::clicked, this, [this] {
        // A cancelled dialog gives an empty path and leaves the file chosen before in place.
        const QString path = FileChooser()(this);
        if (!path.isEmpty())
            openFile(path);
    });
    // The flag keeps openFile() from causing a read for each box it sets, the first of them with
    // the new separator and the old encoding.
    connect(comboSeparator, &QComboBox::currentIndexChanged, this, [this] { if (!m_filling) reread(); });
    connect(comboEncoding, &QComboBox::currentIndexChanged, this, [this] { if (!m_filling) reread(); });
    connect(btnStart, &QPushButton::clicked, this, &Tfrm_import::startImport);
    // Only raises a flag; the import sees it at its next progress call and stops there.
    connect(btnCancelImport, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(btnSaveReport, &QPushButton::clicked, this, [this] {
        const QString path = ReportFileChooser()(this);
        if (path.isEmpty())
            return;
        // QSaveFile replaces the target only on commit(), so a failure to open, write or commit
        // leaves an existing report as it was.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text) || f.write(memoReport->toPlainText().toUtf8() + '\n') < 0 || !f.commit())
            ShowError(f.errorString());
    });
}

void Tfrm_import::openFile(const QString &path)
{
    editFile->setText(path);
    QFile f(path);
    // A file that cannot be opened is treated as empty: the read then reports "Empty" and
    // validateCurrentPage() does not let the user go on.
    m_bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // An xlsx file is a ZIP archive and begins with this signature. The content decides, not the
    // file name, and such a file needs no separator or encoding.
    m_xlsx = m_bytes.startsWith("PK\x03\x04");
    comboSeparator->setEnabled(!m_xlsx);
    comboEncoding->setEnabled(!m_xlsx);
    if (!m_xlsx) {
        const CsvFormat f = SniffCsv(m_bytes);
        m_filling = true;
        comboSeparator->setCurrentIndex(comboSeparator->findData(QString(f.separator)));
        comboEncoding->setCurrentIndex(comboEncoding->findData(int(f.encoding)));
        m_filling = false;
    }
    reread();
}

// Works from the bytes in memory, so a change of separator or encoding does not open the file
// again.
void Tfrm_import::reread()
{
    if (m_xlsx) {
        m_table = ReadXlsx(m_bytes, &m_sheet);
    } else {
        CsvFormat f;
        // Each item holds exactly one character; there must be a current item, or at(0) would have
        // nothing to read.
        f.separator = comboSeparator->currentData().toString().at(0);
        f.encoding = TextEncoding(comboEncoding->currentData().toInt());
        m_table = ReadCsv(m_bytes, f);
    }
    if (!m_table.problem.isEmpty()) {
        lblFileInfo->setText(tr2(m_table.problem.toLatin1().constData()));
    } else {
        // The "Rows" text is shared with the preview, where it holds three counts. Only the total
        // is known here, so just the part before the first comma is used.
        QString info = fill(tr2("Rows"), {QString::number(m_table.rows.size())}).section(u',', 0, 0);
        if (m_xlsx)
            info = fill(tr2("Sheet"), {m_sheet}) + QStringLiteral(", ") + info;
        lblFileInfo->setText(info + QStringLiteral("\n") + m_table.header.join(QStringLiteral(" | ")));
    }
}

// Makes one grid row for each import field, in the order of ImportFields(); mapping() relies on
// that order. Entering the page again replaces the combo boxes, with the guess taking the mapping
// remembered in the settings into account.
void Tfrm_import::fillMapping()
{
    const QList<ImportField> &fields = ImportFields(m_kind);
    const ImportMapping guessed = GuessMapping(m_kind, m_table.header, rememberedMapping(m_kind));
    gridMapping->setRowCount(int(fields.size()));
    for (int f = 0; f < fields.size(); ++f) {
        auto *name = new QTableWidgetItem(tr2(fields[f].key.toLatin1().constData()));
        name->setFlags(Qt::ItemIsEnabled);
        gridMapping->setItem(f, 0, name);
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("comboMap_") + fields[f].column);
        combo->addItem(tr2("NotMapped"), -1);
        // A column without a heading is shown by its number from 1, while the data stays the index
        // from 0: an unnamed third column reads "3" and stores 2.
        for (int c = 0; c < m_table.header.size(); ++c)
            combo->addItem(m_table.header[c].isEmpty() ? QString::number(c + 1) : m_table.header[c], c);
        combo->setCurrentIndex(combo->findData(guessed.value(f, -1)));
        gridMapping->setCellWidget(f, 1, combo);
    }
}

// The position in the result is the field and the value the file column, with -1 for a field that
// is not mapped.
ImportMapping Tfrm_import::mapping() const
{
    ImportMapping m;
    for (int f = 0; f < gridMapping->rowCount(); ++f) {
        auto *combo = qobject_cast<QComboBox *>(gridMapping->cellWidget(f, 1));
        m << (combo ? combo->currentData().toInt() : -1);
    }
    return m;
}

// The rows are prepared twice on purpose: first against the stored codebooks alone, to find the
// values they lack, and then in showPreview() with the user's choices for those values. Entering
// the page again starts the choices afresh.
void Tfrm_import::fillPreview()
{
    const ImportMapping m = mapping();
    rememberedMapping(m_kind) = MappingText(m_kind, m, m_table.header);
    SaveImportSettings();
    m_stored = LoadImportContext(m_main, m_kind);
    m_unknown = UnknownValues(PrepareRows(m_kind, m_table, m, m_stored));
    fillUnknown();
    showPreview();
}

void Tfrm_import::fillUnknown()
{
    gridUnknown->setRowCount(int(m_unknown.size()));
    gridUnknown->setVisible(!m_unknown.isEmpty());
    const int nameWidth = 32; // TYP and STAV of the codebooks
    for (int i = 0; i < m_unknown.size(); ++i) {
        const UnknownValue &u = m_unknown[i];
        const bool type = u.kind == FieldValue::Type;
        gridUnknown->setItem(i, 0, new QTableWidgetItem(tr2(type ? "FTyp" : "FStav")));
        gridUnknown->setItem(i, 1, new QTableWidgetItem(fill(tr2("UnknownRows"), {u.value, QString::number(u.rows)})));
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("comboUnknown%1").arg(i));
        combo->addItem(tr2("UnknownRefuse"), 0);
        // Creating an entry is offered only for a name that fits the codebook column and can be
        // stored in Windows-1250; a longer or unencodable one can still be refused or matched to
        // an existing entry.
        if (u.value.size() <= nameWidth && db::win1250::unencodable(u.value).isEmpty())
            combo->addItem(fill(tr2("UnknownCreate"), {u.value}), UnknownValue::kCreateEntry);
        const QStringList &names = type ? m_stored.types : m_stored.states;
        // Existing entries are numbered from 1, because 0 already means that the rows are refused.
        for (int e = 0; e < names.size(); ++e)
            combo->addItem(fill(tr2("UnknownAs"), {names[e]}), e + 1);
        // findData() gives -1 when the wanted choice is not offered, which then falls back to the
        // first item, the refusal. This is done before connecting, so it does not redraw the
        // preview.
        combo->setCurrentIndex(std::max(0, combo->findData(u.entry)));
        // The captured index stays valid because m_unknown and this grid are rebuilt together.
        // showPreview() must not call fillUnknown(), as that would delete the combo box whose
        // signal is being handled.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, i, combo] {
            m_unknown[i].entry = combo->currentData().toInt();
            showPreview();
        });
        gridUnknown->setCellWidget(i, 2, combo);
    }
    // As high as its rows (up to five), so the preview keeps the room.
    int height = gridUnknown->horizontalHeader()->sizeHint().height() + 2 * gridUnknown->frameWidth();
    for (int i = 0; i < std::min<int>(5, gridUnknown->rowCount()); ++i)
        height += gridUnknown->rowHeight(i);
    gridUnknown->setFixedHeight(height);
}

void Tfrm_import::showPreview()
{
    const ImportMapping m = mapping();
    // The choices are applied to the untouched m_stored each time, so changing one replaces its
    // effect and does not add to the earlier one.
    m_context = WithChoices(m_stored, m_unknown);
    m_rows = PrepareRows(m_kind, m_table, m, m_context);

    const QList<ImportField> &fields = ImportFields(m_kind);
    QList<int> shown; // mapped fields
    for (int f = 0; f < fields.size(); ++f)
        if (m.value(f, -1) >= 0)
            shown << f;
    int bad = 0;
    for (const PreparedRow &r : m_rows)
        if (!r.ok())
            ++bad;
    lblPreviewInfo->setText(fill(tr2("Rows"), {QString::number(m_rows.size()), QString::number(m_rows.size() - bad), QString::number(bad)}));

    // The "Line" text has a place for a number; as a column heading it is used without it.
    QStringList headings{tr2("Line").replace(QStringLiteral("%s"), QString()).trimmed()};
    for (int f : shown)
        headings << tr2(fields[f].key.toLatin1().constData());
    // The last column has no heading and holds the reasons why a row is not imported.
    headings << QString();
    gridPreview->clear();
    gridPreview->setColumnCount(int(headings.size()));
    gridPreview->setHorizontalHeaderLabels(headings);
    const int n = std::min<int>(PreviewRows, int(m_rows.size()));
    gridPreview->setRowCount(n);
    const QColor refused(255, 214, 214), duplicate(255, 240, 190);
    for (int i = 0; i < n; ++i) {
        // Index i is also used for m_table.rows below, so the prepared rows must match the rows of
        // the file one to one and in order.
        const PreparedRow &r = m_rows[i];
        gridPreview->setItem(i, 0, new QTableWidgetItem(QString::number(r.line)));
        int col = 1;
        for (int f : shown) {
            const int at = int(r.columns.indexOf(fields[f].column));
            QVariant v = at >= 0 ? r.values[at] : QVariant();
            if (fields[f].value == FieldValue::Type || fields[f].value == FieldValue::State) {
                const QStringList &names = fields[f].value == FieldValue::Type ? m_context.types : m_context.states;
                // Codebook values are numbers from 1: a 3 shows names[2]. An empty or zero value
                // asks for index -1, for which value() returns an empty text.
                v = names.value(v.toInt() - 1);
            } else if (v.typeId() == QMetaType::QDateTime) {
                v = v.toDateTime().date().toString(QStringLiteral("d.M.yyyy"));
            }
            // A value that cannot be stored is shown as the file has it.
            for (const RowProblem &p : r.problems)
                if (p.field == fields[f].key)
                    v = m_table.rows.value(i).value(m.value(f));
            gridPreview->setItem(i, col++, new QTableWidgetItem(v.toString()));
        }
        QStringList why;
        for (const RowProblem &p : r.problems)
            why << ProblemText(p);
        gridPreview->setItem(i, col, new QTableWidgetItem(why.join(QStringLiteral("; "))));
        // By now every cell of the row has an item, the reasons included, so item() can be used
        // without a check. Duplicates get their own colour because the check box decides about
        // them.
        if (!r.ok())
            for (int c = 0; c < gridPreview->columnCount(); ++c)
                gridPreview->item(i, c)->setBackground(r.duplicate ? duplicate : refused);
    }
    gridPreview->resizeColumnsToContents();
    // A long value does not push the reasons out of sight; the cell's tooltip holds it whole.
    for (int c = 0; c + 1 < gridPreview->columnCount(); ++c)
        gridPreview->setColumnWidth(c, std::min(gridPreview->columnWidth(c), 200));
    for (int i = 0; i < gridPreview->rowCount(); ++i)
        for (int c = 0; c < gridPreview->columnCount(); ++c)
            gridPreview->item(i, c)->setToolTip(gridPreview->item(i, c)->text());
}

// QWizard calls this when a page is reached by going forward, not by going back, so a changed file
// or mapping takes effect on the way to the next page.
void Tfrm_import::initializePage(int id)
{
    if (id == MappingPage)
        fillMapping();
    else if (id == PreviewPage)
        fillPreview();
    else if (id == ImportPage) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least
        // 1.
        progress->setRange(0, std::max<int>(1, int(m_rows.size())));
        progress->setValue(0);
        lblResult->clear();
        memoReport->clear();
        btnStart->setEnabled(true);
        btnSaveReport->setEnabled(false);
    }
    QWizard::initializePage(id);
}

bool Tfrm_import::validateCurrentPage()
{
    if (m_running)
        return false;
    // Before a file is chosen the table has no problem set, so the bytes are checked too. A file
    // with only a header has no rows and does not pass either.
    if (currentId() == FilePage)
        return !m_bytes.isEmpty() && m_table.problem.isEmpty() && !m_table.rows.isEmpty();
    return QWizard::validateCurrentPage();
}

// Esc and the window's close button end up here as well, so they also only cancel a running
// import; the window closes on a later call.
void Tfrm_import::reject()
{
    // During the import the window's Cancel cancels the import, not the window.
    if (m_running) {
        m_cancel = true;
        return;
    }
    QWizard::reject();
}

void Tfrm_import::startImport()
{
    if (m_running)
        return;
    // New codebook entries first, then the rows prepared again with their numbers.
    if (std::any_of(m_unknown.begin(), m_unknown.end(), [](const UnknownValue &u) { return u.entry == UnknownValue::kCreateEntry; })) {
        // Returning at this point leaves m_running unset and the Start button enabled, so the user
        // can try again.
        if (!CreateChosenEntries(m_kind, m_unknown))
            return;
        // The codebooks have grown, so the context is loaded again before the rows are prepared;
        // the rows of the preview do not know the new entries' numbers.
        m_stored = LoadImportContext(m_main, m_kind);
        m_context = WithChoices(m_stored, m_unknown);
        m_rows = PrepareRows(m_kind, m_table, mapping(), m_context);
    }
    // Set before the import begins, because events handled during it can call startImport(),
    // reject() or validateCurrentPage() again.
    m_running = true;
    m_cancel = false;
    btnStart->setEnabled(false);
    btnCancelImport->setEnabled(true);
    button(QWizard::BackButton)->setEnabled(false);
    try {
        // The events run between the progress calls (the Cancel button among them).
        m_outcome = RunImport(m_main, m_kind, m_rows, checkSkipDuplicates->isChecked(), [&](int done, int total) {
            progress->setMaximum(total);
            progress->setValue(done);
            return !m_cancel;
        });
    } catch (...) {
        // Without this reset an exception would leave a window that reject() refuses to close. The
        // exception itself is passed on.
        m_running = false;
        btnCancelImport->setEnabled(false);
        button(QWizard::BackButton)->setEnabled(true);
        btnStart->setEnabled(true);
        throw;
    }
    m_running = false;
    btnCancelImport->setEnabled(false);
    // The prepared rows are kept after a cancel, so Start can run the same import again.
    if (m_outcome.cancelled) {
        lblResult->setText(tr2("Cancelled"));
        progress->setValue(0);
        btnStart->setEnabled(true);
        button(QWizard::BackButton)->setEnabled(true);
        return;
    }
    lblResult->setText(fill(tr2("Done"), {QString::number(m_outcome.imported), QString::number(m_outcome.skipped),
                                          QString::number(m_outcome.refused)}));
    // The lists follow the commit through EVENT_DB; without it they are reloaded here.
    if (m_outcome.committed && !Settings.Db.EventRefresh && Host())
        Host()->RefreshAll();
    // The report opens with the summary line, so the saved file also makes sense without the
    // window.
    memoReport->setPlainText(lblResult->text() + QStringLiteral("\n\n") + m_outcome.report.join(u'\n'));
    // The Start button stays disabled after a finished import, so the same rows are not imported
    // twice by another click.
    btnSaveReport->setEnabled(true);
}
