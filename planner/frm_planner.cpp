/*
 * Shows rentals and reservations as bars over a span of days, with navigation, search, printing
 * and PDF output. The content object inside gridPlanner is the shared state: it holds the span,
 * goods, bars and filter, and both the screen and DrawPages draw from it. The first showing reads
 * goods and bars; later a new span reads only bars, and arriving changes reread only what they
 * name. m_loaded tells whether the content has been read, and a change that arrives while the
 * widget is hidden clears it, so the next showing reads everything again.
 */
#include "planner/frm_planner.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/settings.h"
#include "base/shared.h"
#include "contracts/printpreview.h"
#include "customers/customerlogic.h"
#include "data/changejournal.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "goods/goodslogic.h"
#include "lists/openers.h"
#include "planner/frm_volnezbozi.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("frmPlanner");

// The colour sample travels as a property of the text label; the constructor puts it into a label
// of its own beside the text. Hatching is painted over the fill, so an overdue rental keeps the
// rental colour.
QLabel *legend(QWidget *parent, const char *name, const QColor &colour, bool hatched = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QPixmap swatch(14, 14);
    swatch.fill(colour);
    if (hatched) {
        QPainter p(&swatch);
        p.fillRect(swatch.rect(), QBrush(QColor(0, 0, 0, 110), Qt::BDiagPattern));
    }
    l->setProperty("swatch", QVariant::fromValue(swatch));
    return l;
}

} // namespace

Tfrm_planner::Tfrm_planner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_planner"));
    setWindowTitle(QStringLiteral("Plánovač"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto tool = [&](const char *name, const QString &caption) {
        auto *b = named(new QToolButton(this), name);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(false);
        return b;
    };
    btnPrev = tool("btnPrev", QStringLiteral("◀"));
    btnToday = tool("btnToday", QStringLiteral("Dnes"));
    btnNext = tool("btnNext", QStringLiteral("▶"));
    datePlanner = named(new QDateEdit(this), "datePlanner");
    datePlanner->setCalendarPopup(true);
    datePlanner->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    lblZoom = named(new QLabel(QStringLiteral("Zobrazit:"), this), "lblZoom");
    comboZoom = named(new QComboBox(this), "comboZoom");
    comboZoom->addItems({QStringLiteral("Den"), QStringLiteral("Týden"), QStringLiteral("Měsíc"), QStringLiteral("Čtvrtletí")});
    // Set before the signal is connected, so choosing the default zoom does not start a span
    // change.
    comboZoom->setCurrentIndex(int(PlannerZoom::Week));
    lblSearch = named(new QLabel(QStringLiteral("Vyhledat:"), this), "lblSearch");
    editSearch = named(new QLineEdit(this), "editSearch");
    editSearch->setClearButtonEnabled(true);
    editSearch->setMaximumWidth(200);
    btnFreeGoods = tool("btnFreeGoods", QStringLiteral("Volné zboží"));
    btnPrint = tool("btnPrint", QStringLiteral("Tisk"));
    btnPdf = tool("btnPdf", QStringLiteral("PDF"));
    lblSearch->setBuddy(editSearch);
    lblZoom->setBuddy(comboZoom);

    gridPlanner = new PlannerView(this);
    lblLegendRent = legend(this, "lblLegendRent", RentalRed);
    lblLegendReturned = legend(this, "lblLegendReturned", ReturnedGreen);
    lblLegendReserve = legend(this, "lblLegendReserve", ReservationBlue);
    lblLegendOverdue = legend(this, "lblLegendOverdue", RentalRed, true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(btnPrev);
    bar->addWidget(btnToday);
    bar->addWidget(btnNext);
    bar->addWidget(datePlanner);
    bar->addSpacing(8);
    bar->addWidget(lblZoom);
    bar->addWidget(comboZoom);
    bar->addSpacing(8);
    bar->addWidget(lblSearch);
    bar->addWidget(editSearch);
    bar->addStretch(1);
    bar->addWidget(btnFreeGoods);
    bar->addWidget(btnPrint);
    bar->addWidget(btnPdf);
    auto *legendRow = new QHBoxLayout;
    // This order is the one seen on screen; it differs from the order of creation above.
    for (QLabel *l : {lblLegendRent, lblLegendReturned, lblLegendOverdue, lblLegendReserve}) {
        auto *swatch = new QLabel(this);
        swatch->setPixmap(l->property("swatch").value<QPixmap>());
        legendRow->addWidget(swatch);
        legendRow->addWidget(l);
        legendRow->addSpacing(10);
    }
    legendRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(gridPlanner, 1);
    layout->addLayout(legendRow);

    // Stepping starts from the first day of the shown span, not from the day in datePlanner, which
    // may lie in the middle of it.
    connect(btnPrev, &QToolButton::clicked, this, [this] { setSpan(zoom(), SpanStep(zoom(), gridPlanner->content().first, -1)); });
    connect(btnNext, &QToolButton::clicked, this, [this] { setSpan(zoom(), SpanStep(zoom(), gridPlanner->content().first, 1)); });
    connect(btnToday, &QToolButton::clicked, this, [this] { setSpan(zoom(), Clock::today()); });
    connect(datePlanner, &QDateEdit::dateChanged, this, [this](const QDate &d) { setSpan(zoom(), d); });
    // The zoom change keeps the chosen day: going from a month to a week shows the week with the
    // date in datePlanner, not the first week of the month.
    connect(comboZoom, &QComboBox::currentIndexChanged, this, [this] { setSpan(zoom(), datePlanner->date()); });
    connect(editSearch, &QLineEdit::textChanged, this, &Tfrm_planner::ApplyFilter);
    connect(btnFreeGoods, &QToolButton::clicked, this, &Tfrm_planner::btnFreeGoodsClick);
    connect(btnPrint, &QToolButton::clicked, this, &Tfrm_planner::btnPrintClick);
    connect(btnPdf, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this);
        dialog.setObjectName(QStringLiteral("SavePdfDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("PDF (*.pdf)")});
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(text("PdfName") + QStringLiteral(".pdf"));
        // An accepted dialog is still checked for a file, as first() needs a list that is not
        // empty.
        if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        if (!SavePdf(dialog.selectedFiles().first()))
            ShowError(dialog.selectedFiles().first());
    });
    connect(gridPlanner, &PlannerView::barActivated, this, &Tfrm_planner::OpenBar);
    connect(gridPlanner, &PlannerView::dayActivated, this, &Tfrm_planner::NewReservation);
    // The data module may not exist yet when the widget is built; then the planner gets no change
    // notices, and the rest works without them.
    if (DataModule_main)
        connect(DataModule_main, &TDataModule_main::changesArrived, this, &Tfrm_planner::ApplyChanges);
    // The goods filter is reached through a hook that may be unset. `this` is handed over along
    // with the callback, which uses the widget.
    if (Open().onGoodsFilterChanged)
        Open().onGoodsFilterChanged(this, [this] { ApplyFilter(); });

    {
        // The date is set silently and the span is written straight into the content. The
        // dateChanged handler would call setSpan, while nothing is to be read before the first
        // showing.
        QSignalBlocker b(datePlanner);
        datePlanner->setDate(Clock::today());
    }
    PlannerContent &c = gridPlanner->content();
    c.first = SpanStart(zoom(), Clock::today());
    c.days = SpanDays(zoom(), c.first);
    // Registered for language changes first, then Jazyk fills the texts for the current language.
    RegisterLocalizable(this);
    Jazyk();
}

Tfrm_planner::~Tfrm_planner()
{
    // Pairs with the registration in the constructor; the list of localizable widgets must not
    // keep a pointer to a destroyed one.
    UnregisterLocalizable(this);
}

QString Tfrm_planner::text(const char *key) const
{
    return Tr(kSection, QLatin1String(key));
}

// The texts painted by the grid and by the printed pages. Both take them from here, so they follow
// the same language. The day letters are one text separated by commas, the months are the keys 1
// to 12 of the section "Month".
PlannerTexts Tfrm_planner::drawTexts() const
{
    PlannerTexts t;
    t.dayLetters = text("DayLetters").split(QLatin1Char(','));
    for (int m = 1; m <= 12; ++m)
        t.monthNames << Tr(QStringLiteral("Month"), QString::number(m));
    t.weekText = text("Week");
    t.overdue = QStringLiteral("!");
    return t;
}

void Tfrm_planner::Jazyk()
{
    ApplySectionToChildren(this, kSection);
    const int zoomIndex = comboZoom->currentIndex();
    {
        // Renaming the items must not look like a new zoom, which would run setSpan through
        // currentIndexChanged. The order of the keys must match the items added in the constructor
        // and the values of PlannerZoom.
        QSignalBlocker b(comboZoom);
        const char *keys[] = {"ZoomDay", "ZoomWeek", "ZoomMonth", "ZoomQuarter"};
        for (int i = 0; i < 4; ++i)
            comboZoom->setItemText(i, text(keys[i]));
        comboZoom->setCurrentIndex(zoomIndex);
    }
    btnPrev->setToolTip(text("HintPrev"));
    btnNext->setToolTip(text("HintNext"));
    lblLegendRent->setText(text("LegendLent"));
    lblLegendReturned->setText(text("LegendReturned"));
    lblLegendReserve->setText(text("LegendReserved"));
    lblLegendOverdue->setText(text("LegendOverdue"));
    gridPlanner->setTexts(drawTexts());
    QHash<QString, QString> tips;
    for (const char *key : {"TipRental", "TipReservation", "TipCustomer", "TipFor", "TipNote", "TipState", "TipGood",
                            "StateLent", "StateReturned", "StateOverdue"})
        tips.insert(QLatin1String(key), text(key));
    gridPlanner->setTooltipTexts(tips);
}

PlannerZoom Tfrm_planner::zoom() const
{
    // A combo box without a selection has the index -1, which becomes 0 here, so the cast stays
    // within the four zoom levels.
    return PlannerZoom(std::clamp(comboZoom->currentIndex(), 0, 3));
}

void Tfrm_planner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and do not load. Otherwise the content is read on the first showing and again
    // after ApplyChanges has cleared m_loaded.
    if (!m_loaded && !event->spontaneous())
        FormActivate();
}

void Tfrm_planner::FormActivate()
{
    // Without a connection m_loaded stays false, so the next showing or a click on btnFreeGoods
    // tries again.
    if (!DataModule_zbozi || !Settings.Db.Connected)
        return;
    PlannerContent &c = gridPlanner->content();
    c.now = ToMinutes(Clock::now());
    c.setGoods(ReadPlannerGoods(DataModule_zbozi->IBSQL1));
    m_loaded = true;
    ApplyFilter();
    loadBars();
}

// The one way to another span, for the buttons, the date and the zoom. `day` may be any day of the
// wanted span; SpanStart finds its first day, while datePlanner keeps the day itself.
void Tfrm_planner::setSpan(PlannerZoom z, const QDate &day)
{
    PlannerContent &c = gridPlanner->content();
    const QDate first = SpanStart(z, day);
    {
        // Without the blocker setDate would emit dateChanged and enter this method again.
        QSignalBlocker b(datePlanner);
        datePlanner->setDate(day);
    }
    // Another day of the same span changes only the date field and costs no database read.
    if (first == c.first && SpanDays(z, first) == c.days)
        return;
    c.first = first;
    c.days = SpanDays(z, first);
    gridPlanner->horizontalScrollBar()->setValue(0);
    // Before the first load the grid is only redrawn with the new days; FormActivate later reads
    // the bars for whatever span is set by then.
    if (m_loaded)
        loadBars();
    else
        gridPlanner->contentChanged();
}

// Reads all bars of the shown span and replaces the old ones. The goods are left alone, so it
// serves a mere change of span.
void Tfrm_planner::loadBars()
{
    PlannerContent &c = gridPlanner->content();
    if (!DataModule_zbozi)
        return;
    c.now = ToMinutes(Clock::now());
    // The end lies c.days whole days after the start: a span of 7 days ends at from + 7 *
    // MinutesPerDay.
    const Minutes from = ToMinutes(c.first), to = from + Minutes(c.days) * MinutesPerDay;
    SqlExecutor &sql = DataModule_zbozi->IBSQL1;
    QList<PlannerBar> bars = ReadPlannerRentals(sql, from, to);
    bars += ReadPlannerReservations(sql, from, to);
    c.setBars(std::move(bars));
    gridPlanner->contentChanged();
}

void Tfrm_planner::ApplyFilter()
{
    // The filter is built anew each time from the hidden states and types and the search text, so
    // nothing of the previous one remains. If the hook is unset, only the search text filters.
    PlannerFilter f;
    if (Open().goodsFilterBoxes)
        Open().goodsFilterBoxes(f.hiddenStates, f.hiddenTypes);
    f.search = editSearch->text();
    gridPlanner->content().setFilter(f);
    gridPlanner->contentChanged();
}

// Applies a set of database changes without reading the whole span again. The ids of touched
// rentals and reservations are collected first, then their bars are read and exchanged in one
// step.
void Tfrm_planner::ApplyChanges(const ChangeSet &changes)
{
    // Content that has not been read needs no update; FormActivate will read the current state.
    if (!m_loaded || !DataModule_zbozi)
        return;
    // Out of sight it reads nothing: it is read whole when it is shown again.
    if (!isVisible()) {
        m_loaded = false;
        return;
    }
    PlannerContent &c = gridPlanner->content();
    SqlExecutor &sql = DataModule_zbozi->IBSQL1;
    bool changed = false;
    if (changes.has(QStringLiteral("GOODS")) || changes.has(QStringLiteral("TYPE_GOOD"))
        || changes.has(QStringLiteral("STATE_GOOD"))) {
        // The goods list is replaced whole, whichever of the three tables has changed.
        c.setGoods(ReadPlannerGoods(sql));
        changed = true;
    }
    // The rentals named, and those holding a changed item or customer.
    QSet<int> rentals;
    for (qint64 id : changes.ids(QStringLiteral("RENT")))
        rentals.insert(int(id));
    // A customer's new name: the bars of the customer's rentals are read again.
    if (changes.has(QStringLiteral("CUSTOMERS"))) {
        const QSet<qint64> customers = changes.ids(QStringLiteral("CUSTOMERS"));
        // Only bars already in the content are searched, since a customer without a rental in the
        // shown span has nothing here to update. Reservations are not matched by customer.
        for (const PlannerBar &b : c.bars())
            if (b.kind == BarKind::Rental && b.customerId > 0 && customers.contains(b.customerId))
                rentals.insert(b.id);
    }
    QSet<int> reservations;
    for (qint64 id : changes.ids(QStringLiteral("RESERVE")))
        reservations.insert(int(id));
    // The current time is taken again together with the bars, as in loadBars.
    if (!rentals.isEmpty() || !reservations.isEmpty()) {
        c.now = ToMinutes(Clock::now());
        const Minutes from = ToMinutes(c.first), to = from + Minutes(c.days) * MinutesPerDay;
        QList<PlannerBar> fresh;
        // Each kind is read only when it has ids. loadBars calls the same functions without a list
        // to get the whole span, so the narrow read depends on naming them.
        if (!rentals.isEmpty())
            fresh += ReadPlannerRentals(sql, from, to, QList<int>(rentals.begin(), rentals.end()));
        if (!reservations.isEmpty())
            fresh += ReadPlannerReservations(sql, from, to, QList<int>(reservations.begin(), reservations.end()));
        // The id sets go along with the fresh bars because a deleted rental, or one moved out of
        // the span, has an id but no fresh bar.
        c.replaceBars(rentals, reservations, fresh);
        changed = true;
    }
    if (changed) {
        // Puts the filter on the new content and redraws; contentChanged is called in there.
        ApplyFilter();
    }
}

void Tfrm_planner::OpenBar(int barIndex)
{
    const PlannerContent &c = gridPlanner->content();
    if (barIndex < 0 || barIndex >= c.bars().size())
        return;
    // A copy, so the values stay valid even if the bars are replaced while an editor is open.
    const PlannerBar bar = c.bars()[barIndex];
    if (bar.kind == BarKind::Rental) {
        // The login is asked for only when there is an editor to open, because the hook is tested
        // first.
        if (!Open().rentalEditor || !PassLoginGuard())
            return;
        Open().rentalEditor(bar.lent ? QStringLiteral("EDIT_VYPUJC") : QStringLiteral("EDIT_VRAC"), bar.id);
    } else if (Open().reservationEditor) {
        Open().reservationEditor(QStringLiteral("EDIT"), bar.goodId, bar.id, QDateTime());
    }
}

void Tfrm_planner::NewReservation(int goodId, const QDate &day)
{
    // The id 0 goes with INSERT, as there is no reservation yet; the start is midnight of the
    // activated day.
    if (Open().reservationEditor)
        Open().reservationEditor(QStringLiteral("INSERT"), goodId, 0, QDateTime(day, QTime(0, 0)));
}

void Tfrm_planner::btnFreeGoodsClick()
{
    // The dialog works on the planner's goods, so they are read now if no showing has done it.
    if (!m_loaded)
        FormActivate();
    // Created once and kept as a child of the planner; prepare gives it the current goods, filter
    // and times before each showing.
    if (!m_freeGoods)
        m_freeGoods = new Tfrm_volneZbozi(this);
    const PlannerContent &c = gridPlanner->content();
    // The shown span, from now when it has begun.
    QDateTime from(c.first, QTime(8, 0));
    const QDateTime now = Clock::now();
    // A start in the past is moved to now, with the seconds dropped.
    if (from < now)
        from = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    QDateTime to(c.first.addDays(c.days - 1), QTime(18, 0));
    // In the day view at 19:30 the start becomes 19:30 and the end of 18:00 is already over, so
    // the end moves to 19:30 tomorrow. A span wholly in the past likewise gives one day from now.
    if (to <= from)
        to = from.addDays(1);
    m_freeGoods->prepare(c.goods(), c.filter(), from, to);
    ShowModal(m_freeGoods);
}

// Prints what the planner shows, with its span and filter, for both the preview and the PDF. The
// rows are divided into pages, and each page repeats the title and the header of days.
void Tfrm_planner::DrawPages(QPrinter *printer)
{
    const PlannerContent &c = gridPlanner->content();
    QPainter p(printer);
    Begin96Dpi(p, printer);
    const double width = PrintableWidth96(printer), height = PrintableHeight96(printer);
    PlannerMetrics m;
    m.nameWidth = 190;
    m.rowHeight = 16;
    m.headerHeight = 30;
    // The days share the width left beside the names, so the whole span fits on one page across.
    // At a width of 1050, 7 days get (1050 - 190) / 7, about 123 each.
    m.dayWidth = (width - m.nameWidth) / std::max(1, c.days);
    const double titleHeight = 28;
    // Only whole rows count: a height of 700 leaves 642 for rows, which gives 40 of 16. At least
    // one row is taken, so the division below never meets zero.
    const int perPage = std::max(1, int(std::floor((height - titleHeight - m.headerHeight) / m.rowHeight)));
    const int rows = int(c.rows().size());
    // Rounds up: 85 rows at 40 per page give (85 + 39) / 40 = 3 pages, the last with 5 rows.
    // Without rows one page with only the header remains.
    const int pages = std::max(1, (rows + perPage - 1) / perPage);
    const QString span = c.first.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" – ")
                         + c.first.addDays(c.days - 1).toString(QStringLiteral("dd.MM.yyyy"));
    QFont font = p.font();
    const PlannerTexts texts = drawTexts();
    for (int page = 0; page < pages; ++page) {
        // A printer starts on its first page, so a new one is asked for only from the second on.
        if (page > 0)
            printer->newPage();
        QFont title = font;
        title.setPixelSize(15);
        title.setBold(true);
        p.setFont(title);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, width, titleHeight - 6), Qt::AlignLeft | Qt::AlignVCenter,
                   text("PrintTitle") + QStringLiteral(": ") + span);
        QFont small = font;
        small.setPixelSize(10);
        p.setFont(small);
        p.drawText(QRectF(0, 0, width, titleHeight - 6), Qt::AlignRight | Qt::AlignVCenter,
                   FormatText(text("PrintPage"), {QString::number(page + 1), QString::number(pages)}));
        const int first = page * perPage;
        const int count = std::min(perPage, rows - first);
        // Moves the origin below the title and clips to this page's rows. The last argument of
        // DrawPlanner is the scroll offset, 640 for the second page of 40 rows, and the clip keeps
        // neighbouring rows off the paper.
        p.save();
        p.translate(0, titleHeight);
        p.setClipRect(QRectF(0, 0, width, m.headerHeight + count * m.rowHeight));
        p.setFont(font);
        DrawPlanner(p, c, m, texts, QSizeF(width, m.headerHeight + count * m.rowHeight), 0, first * m.rowHeight);
        // The translation and the clip end here, so the frame is given in page coordinates and
        // includes titleHeight again.
        p.restore();
        p.setPen(QColor(160, 160, 160));
        p.drawRect(QRectF(0, titleHeight, width, m.headerHeight + count * m.rowHeight));
    }
}

void Tfrm_planner::btnPrintClick()
{
    // The preview gets a callback and not finished pages, so the drawing adapts to the printer it
    // is handed.
    ShowPrintPreview(this, [this](QPrinter *printer) { DrawPages(printer); }, QStringLiteral("PlannerPreview"),
                     text("PrintTitle"), text("PdfName") + QStringLiteral(".pdf"), QPageLayout::Landscape);
}

// Uses the same drawing and landscape layout as the preview. The result goes back to the caller,
// and the PDF button shows the file name as an error when it is false.
bool Tfrm_planner::SavePdf(const QString &fileName)
{
    return SaveAsPdf([this](QPrinter *printer) { DrawPages(printer); }, fileName, text("PrintTitle"),
                     QPageLayout::Landscape);
}
