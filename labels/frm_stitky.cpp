/*
 * Lets the user choose a label sheet, adjust its margins and gaps and pick the first free label,
 * then previews the labels of the listed goods or saves them as PDF. The input fields hold the
 * working state: layout() and start() read them afresh for the picture, the warnings, the stored
 * settings and the printed pages. An edit leads to valuesChanged, which hands the layout to the
 * sheet picture, and a click in the picture comes back through the start field. While code fills
 * several fields at once, m_filling holds those updates back, so it must call valuesChanged itself
 * afterwards.
 */
#include "labels/frm_stitky.h"

#include "base/settings.h"
#include "contracts/printpreview.h"
#include "customers/customerlogic.h"
#include "labels/barcode.h"
#include "labels/labelsheet.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("frmLabels");

QString text(const char *key)
{
    return Tr(kSection, QLatin1String(key));
}

// Names listed in a message: the first few, then "…".
QString someOf(const QStringList &names)
{
    // With seven names the result is five and the "…", joined by commas; with exactly five there
    // is no "…".
    constexpr int kShown = 5;
    QStringList shown = names.mid(0, kShown);
    if (names.size() > kShown)
        shown << QStringLiteral("…");
    return shown.join(QStringLiteral(", "));
}

} // namespace

// ----------------------------------------------------------- LabelSheetPicture

LabelSheetPicture::LabelSheetPicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sheetPicture"));
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(150, 212);
}

QSize LabelSheetPicture::sizeHint() const
{
    // Close to the proportions of A4, as is the minimum size, so the paper fills the widget with
    // little left over.
    return QSize(190, 268);
}

void LabelSheetPicture::setSheet(const LabelLayout &layout, int start, int count)
{
    m_layout = layout;
    m_start = start;
    m_count = count;
    // Only schedules a repaint; paintEvent reads the three stored values later.
    update();
}

// Painting and hit testing both start from this rectangle, so a click lands on the label drawn
// there even after a resize. The 2 pixels taken off each side length leave room for the outline.
QRectF LabelSheetPicture::paperRect() const
{
    // The A4 paper as large as the widget allows, in the middle.
    const double scale = std::min((width() - 2) / kA4WidthMm, (height() - 2) / kA4HeightMm);
    const QSizeF size(kA4WidthMm * scale, kA4HeightMm * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

// Turns the widget point back into millimetres on the paper and tests it against the same label
// rectangles that paintEvent draws. LabelRectMm counts labels from 0, while the result counts from
// 1, which leaves 0 to mean a gap, a margin or a point off the paper.
int LabelSheetPicture::positionAt(const QPointF &point) const
{
    const QRectF paper = paperRect();
    const double scale = paper.width() / kA4WidthMm;
    const QPointF mm((point.x() - paper.left()) / scale, (point.y() - paper.top()) / scale);
    for (int i = 0; i < m_layout.sheet.perSheet(); ++i)
        if (LabelRectMm(m_layout, i).contains(mm))
            return i + 1;
    return 0;
}

void LabelSheetPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF paper = paperRect();
    p.fillRect(paper, Qt::white);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.drawRect(paper);
    const double scale = paper.width() / kA4WidthMm;
    // Only the first sheet: the one that may be used in part.
    const int perSheet = m_layout.sheet.perSheet();
    // Labels left on this sheet from the start position, or fewer when there are fewer goods. With
    // 24 labels, start 5 and 30 goods this is min(30, 20) = 20: indexes 0 to 3 are grey and 4 to
    // 23 highlighted. With 3 goods only 4 to 6 are highlighted and the rest stay white.
    const int printed = std::min(m_count, perSheet - (m_start - 1));
    for (int i = 0; i < perSheet; ++i) {
        const QRectF mm = LabelRectMm(m_layout, i);
        const QRectF r(paper.left() + mm.left() * scale, paper.top() + mm.top() * scale, mm.width() * scale,
                       mm.height() * scale);
        // Half a pixel in on each side, so that the outlines of labels without a gap stay apart.
        const QRectF cell = r.adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = Qt::white;
        if (i < m_start - 1)
            fill = QColor(200, 200, 200);           // used already
        else if (i < m_start - 1 + printed)
            fill = palette().color(QPalette::Highlight); // printed now
        p.fillRect(cell, fill);
        p.setPen(QPen(QColor(120, 120, 120), 0.6));
        p.drawRect(cell);
        // The label's number, as "Začít štítkem č." counts.
        if (cell.height() >= 12) {
            QFont f = font();
            // A cell 20 pixels high gives 9; one of 12 would give 5.4 and is raised to 8, and one
            // of 30 is held at 12.
            f.setPixelSize(int(std::clamp(cell.height() * 0.45, 8.0, 12.0)));
            p.setFont(f);
            p.setPen(fill == Qt::white ? QColor(140, 140, 140) : (i < m_start - 1 ? QColor(90, 90, 90) : QColor(Qt::white)));
            p.drawText(cell, Qt::AlignCenter, QString::number(i + 1));
        }
    }
}

void LabelSheetPicture::mousePressEvent(QMouseEvent *event)
{
    const int position = positionAt(event->position());
    if (event->button() == Qt::LeftButton && position > 0)
        emit startChosen(position);
    QWidget::mousePressEvent(event);
}

// ----------------------------------------------------------------- Tfrm_stitky

Tfrm_stitky::Tfrm_stitky(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_stitky"));
    setWindowTitle(QStringLiteral("Tisk štítků"));

    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // The range and the decimals also apply to values set from code: a margin of 4.567 is held as
    // 4.57, and layout() reads back that rounded value.
    auto millimetres = [this](const char *name) {
        auto *e = new QDoubleSpinBox(this);
        e->setObjectName(QLatin1String(name));
        e->setRange(0, 100);
        e->setDecimals(2);
        e->setSingleStep(0.5);
        e->setSuffix(QStringLiteral(" mm"));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(130);
        return e;
    };
    lblArch = label("lblArch");
    comboArch = new QComboBox(this);
    comboArch->setObjectName(QStringLiteral("comboArch"));
    // The caption is for the user; the key travels as item data, and it is what layout() looks up
    // and the settings store.
    for (const LabelSheet &s : LabelSheets())
        comboArch->addItem(s.caption(), s.key);
    lblLeft = label("lblLeft");
    editLeft = millimetres("editLeft");
    lblTop = label("lblTop");
    editTop = millimetres("editTop");
    lblGapX = label("lblGapX");
    editGapX = millimetres("editGapX");
    lblGapY = label("lblGapY");
    editGapY = millimetres("editGapY");
    btnStandard = new QPushButton(this);
    btnStandard->setObjectName(QStringLiteral("btnStandard"));
    lblStart = label("lblStart");
    editStart = new QSpinBox(this);
    editStart->setObjectName(QStringLiteral("editStart"));
    editStart->setAlignment(Qt::AlignRight);
    editStart->setMaximumWidth(130);
    lblStartHint = label("lblStartHint");
    lblStartHint->setWordWrap(true);
    lblInfo = label("lblInfo");
    lblWarning = label("lblWarning");
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: #b00000;"));
    sheetPicture = new LabelSheetPicture(this);
    btnPreview = new QPushButton(this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setDefault(true);
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *form = new QFormLayout;
    form->addRow(lblArch, comboArch);
    form->addRow(lblLeft, editLeft);
    form->addRow(lblTop, editTop);
    form->addRow(lblGapX, editGapX);
    form->addRow(lblGapY, editGapY);
    form->addRow(QString(), btnStandard);
    form->addRow(lblStart, editStart);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(lblStartHint);
    left->addSpacing(6);
    left->addWidget(lblInfo);
    left->addWidget(lblWarning);
    left->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(sheetPicture);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    // Room for the warnings beside the picture.
    setMinimumWidth(640);

    // Connected after the combo box is filled, because adding its first item already changes the
    // current index and would call comboArchChange too early.
    connect(comboArch, &QComboBox::currentIndexChanged, this, &Tfrm_stitky::comboArchChange);
    for (QDoubleSpinBox *e : {editLeft, editTop, editGapX, editGapY})
        connect(e, &QDoubleSpinBox::valueChanged, this, &Tfrm_stitky::valuesChanged);
    connect(editStart, &QSpinBox::valueChanged, this, &Tfrm_stitky::valuesChanged);
    // The click goes through the spin box, which keeps the number in its range and reports the
    // change to valuesChanged, so the picture needs no update of its own.
    connect(sheetPicture, &LabelSheetPicture::startChosen, editStart, &QSpinBox::setValue);
    connect(btnStandard, &QPushButton::clicked, this, &Tfrm_stitky::btnStandardClick);
    connect(btnPreview, &QPushButton::clicked, this, &Tfrm_stitky::btnPreviewClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    Jazyk();
    FormCreate();
}

Tfrm_stitky::~Tfrm_stitky() = default;

void Tfrm_stitky::Jazyk()
{
    setWindowTitle(text("Caption"));
    lblArch->setText(text("lblArch"));
    lblLeft->setText(text("lblLeft"));
    lblTop->setText(text("lblTop"));
    lblGapX->setText(text("lblGapX"));
    lblGapY->setText(text("lblGapY"));
    btnStandard->setText(text("btnStandard"));
    lblStart->setText(text("lblStart"));
    lblStartHint->setText(text("lblStartHint"));
    btnPreview->setText(text("btnPreview"));
    btnClose->setText(Tr(QStringLiteral("CommonStrings"), QStringLiteral("btnClose"), text("btnClose")));
    // The info line and the warnings are built from translated texts too, so they are rebuilt
    // along with the captions.
    valuesChanged();
}

void Tfrm_stitky::FormCreate()
{
    const TLabelSettings &s = Settings.Labels;
    const LabelLayout layout = LabelLayoutFromSettings(s);
    // Without the flag, selecting the stored sheet could first put in its standard margins through
    // comboArchChange, and each field set would run valuesChanged on a half-filled form.
    m_filling = true;
    comboArch->setCurrentIndex(std::max(0, comboArch->findData(layout.sheet.key)));
    showLayout(layout);
    // Must follow showLayout, which sets the range: a start beyond the spin box's earlier range
    // would be cut down.
    editStart->setValue(s.Start);
    m_filling = false;
    valuesChanged();
}

void Tfrm_stitky::showLayout(const LabelLayout &layout)
{
    // The previous state is put back rather than false, because FormCreate calls this with the
    // flag already set and still has the start to fill in.
    const bool filling = m_filling;
    m_filling = true;
    editLeft->setValue(layout.marginLeft);
    editTop->setValue(layout.marginTop);
    editGapX->setValue(layout.gapX);
    editGapY->setValue(layout.gapY);
    // A start beyond the new sheet is pulled back to its last label: 20 becomes 12 on a sheet of
    // 12.
    editStart->setRange(1, layout.sheet.perSheet());
    m_filling = filling;
}

LabelLayout Tfrm_stitky::layout() const
{
    return {LabelSheetFor(comboArch->currentData().toString()), editLeft->value(), editTop->value(), editGapX->value(),
            editGapY->value()};
}

int Tfrm_stitky::start() const
{
    return editStart->value();
}

void Tfrm_stitky::comboArchChange()
{
    if (m_filling)
        return;
    // Another kind of sheet: its own margins and gaps.
    showLayout(StandardLayout(LabelSheetFor(comboArch->currentData().toString())));
    valuesChanged();
}

void Tfrm_stitky::btnStandardClick()
{
    // The kind of sheet stays as chosen, and so does the start, since its range does not change.
    showLayout(StandardLayout(layout().sheet));
    valuesChanged();
}

// Refreshes everything that depends on the fields or on Goods. A layout that runs off the paper,
// or an empty list of goods, disables the preview; barcode problems only warn, and the labels can
// still be printed.
void Tfrm_stitky::valuesChanged()
{
    if (m_filling || !lblInfo)
        return;
    const LabelLayout l = layout();
    const int count = int(Goods.size());
    sheetPicture->setSheet(l, start(), count);
    lblInfo->setText(FormatText(text("STR_INFO"), {QString::number(count),
                                                   QString::number(SheetsNeeded(count, l.sheet.perSheet(), start()))}));

    QStringList warnings;
    const bool fits = LayoutFitsPaper(l);
    if (!fits)
        warnings << text("STR_OFF_PAPER");
    QStringList noBarcode, tooNarrow;
    for (const LabelGood &g : Goods) {
        // Each code lands in one list at most: the bar width is checked only for codes that get a
        // barcode. It depends on the sheet as well as the code, so another sheet can clear the
        // warning.
        if (BarcodeKindFor(g.code) == BarcodeKind::None)
            noBarcode << g.code;
        else if (BarcodeModuleMm(l.sheet, g.code) < kMinBarMm)
            tooNarrow << g.code;
    }
    if (!noBarcode.isEmpty())
        warnings << FormatText(text("STR_NO_BARCODE"), {someOf(noBarcode)});
    if (!tooNarrow.isEmpty())
        warnings << FormatText(text("STR_TOO_NARROW"), {someOf(tooNarrow)});
    lblWarning->setText(warnings.join(QLatin1Char('\n')));
    lblWarning->setVisible(!warnings.isEmpty());
    btnPreview->setEnabled(fits && count > 0);
}

void Tfrm_stitky::storeSettings()
{
    const LabelLayout l = layout();
    TLabelSettings &s = Settings.Labels;
    s.Sheet = l.sheet.key;
    s.MarginLeft = l.marginLeft;
    s.MarginTop = l.marginTop;
    s.GapX = l.gapX;
    s.GapY = l.gapY;
    s.Start = start();
    SaveLabelSettings();
}

void Tfrm_stitky::DrawPages(QPrinter *printer)
{
    // Reads the fields at the moment of drawing, so the pages follow the form as it stands then.
    DrawLabelSheets(printer, Goods, layout(), start());
}

bool Tfrm_stitky::SavePdf(const QString &fileName)
{
    // Unlike the preview button, this leaves the stored settings as they are.
    return SaveAsPdf([this](QPrinter *printer) { DrawPages(printer); }, fileName, text("PrintTitle"));
}

void Tfrm_stitky::btnPreviewClick()
{
    // Covers calls that do not come from a click, as a disabled button sends none.
    if (!btnPreview->isEnabled())
        return;
    // Stored before the preview opens, so the values are kept even if nothing is printed; the
    // close button goes to reject without storing.
    storeSettings();
    // The callback holds a pointer to this dialog, which therefore has to exist for as long as
    // pages may be drawn.
    ShowPrintPreview(this, [this](QPrinter *printer) { DrawPages(printer); }, QStringLiteral("LabelsPreview"),
                     text("PrintTitle"), text("PdfName") + QStringLiteral(".pdf"));
}

void Tfrm_stitky::showEvent(QShowEvent *event)
{
    // Besides the texts this recounts Goods through valuesChanged, so goods assigned between
    // construction and showing appear in the info line, the picture and the warnings.
    Jazyk();
    QDialog::showEvent(event);
}
