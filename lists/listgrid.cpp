/*
 * Shows the records of a Query as a read-only table whose columns, titles, colours and widths are
 * set from outside. ListColumnsModel maps each configured column to a field index of the query,
 * the delegate draws marker cells itself, and ListGrid keeps its selected row and the query's
 * current row in step. Column widths run through m_fitted, the set of columns still sized
 * automatically: changes queue one fit, and a width set by the user or the settings takes its
 * column out. m_applying marks widths changed by code. setColumns comes first, since titles,
 * settings and fits do nothing without a model.
 */
#include "lists/listgrid.h"
#include "base/localformat.h"

#include "base/colortext.h"
#include "base/language.h"
#include "data/query.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTimer>
#include <QStyle>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

// ------------------------------------------------------------------ helpers

QString MoneyText(const QVariant &value)
{
    // A null sum gives empty text, so that a missing amount is not shown as a zero one.
    if (value.isNull())
        return QString();
    return FormatMoney(value.toDouble());
}

namespace {

// Both shapes reach from 1 to 15 on the 16 pixel square: the ring is 12 wide with a 2 pixel pen,
// the disc 13 wide with a 1 pixel pen. A bigger rectangle or pen would be cut off at the edge.
QPixmap drawMarker(int which)
{
    // Drawn here, so the lists need no picture files: a green ring for "nothing
    // out now", an orange disc with a white arrow for "out now".
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (which == 0) {
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x57), 2));
        p.setBrush(QColor(0xe8, 0xf5, 0xe9));
        p.drawEllipse(QRectF(2, 2, 12, 12));
    } else {
        p.setPen(QPen(QColor(0xb3, 0x4a, 0x00), 1));
        p.setBrush(QColor(0xff, 0x8c, 0x1a));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(4.5, 8), QPointF(11, 8));
        p.drawLine(QPointF(8.5, 5.5), QPointF(11, 8));
        p.drawLine(QPointF(8.5, 10.5), QPointF(11, 8));
    }
    return pm;
}

// Paints the marker columns: a white cell with the icon 3 pixels from the left
// and 1 pixel from the top; everything else as the style paints it.
class ListGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant marker = index.data(ListColumnsModel::MarkerRole);
        // The model answers MarkerRole with a valid value for marker columns only, so this alone
        // decides who paints the cell.
        if (!marker.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        // The fill covers the whole cell and the style is not asked, so a marker cell stays white
        // in a selected row too. A negative marker value leaves it at that, without an icon.
        painter->fillRect(option.rect, Qt::white);
        const int v = marker.toInt();
        if (v >= 0) {
            // The icon starts one pixel down, so it may be at most the row height less one: 16 in
            // a row of 17, 11 in a row of 12.
            const int size = std::min(16, option.rect.height() - 1);
            const QPixmap pm = MarkerIcon(v).pixmap(size, size);
            painter->drawPixmap(option.rect.left() + 3, option.rect.top() + 1, pm);
        }
        painter->restore();
    }
};

} // namespace

// The icons are built on the first call and then shared. They must not become globals, because a
// QPixmap needs the running GUI application. Values above 0 give the second icon, the rest the
// first; the delegate filters out negative values before it calls this.
QIcon MarkerIcon(int which)
{
    static const QIcon icons[2] = {QIcon(drawMarker(0)), QIcon(drawMarker(1))};
    return icons[which > 0 ? 1 : 0];
}

// ---------------------------------------------------------- ListColumnsModel

ListColumnsModel::ListColumnsModel(Query *query, QList<ListColumn> columns, QObject *parent)
    : QueryRowsModel(parent), m_query(query), m_columns(std::move(columns))
{
    // Needed without a query as well: it gives m_sourceCols one entry per column, which value()
    // and data() index without a check.
    resolveFields();
    if (!query)
        return;
    followRows(query);
    // By the time destroyed is emitted only the QObject part of the query is left, so the pointer
    // is cleared before resolveFields, which then sets the columns to -1 without touching the
    // query. The reset tells the views that the row count has dropped to 0.
    connect(query, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_query = nullptr;
        resolveFields();
        endResetModel();
    });
}

// Looks the field names up once, so that painting works with indexes. A column whose field the
// query lacks keeps its place with a negative index and shows empty cells, since m_sourceCols must
// stay parallel to m_columns; colour fields that are not found are simply left out.
void ListColumnsModel::resolveFields()
{
    m_sourceCols.assign(size_t(m_columns.size()), -1);
    m_colorCols.clear();
    if (!m_query)
        return;
    for (int i = 0; i < m_columns.size(); ++i)
        m_sourceCols[size_t(i)] = m_query->fieldIndex(m_columns[i].field);
    for (const QString &f : m_colorFields) {
        const int c = m_query->fieldIndex(f);
        if (c >= 0)
            m_colorCols.push_back(c);
    }
}

// The first match wins, ignoring case. Only the name passed in is trimmed, not the columns' own
// fields.
int ListColumnsModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ListColumnsModel::setTitle(int col, const QString &title)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].title = title;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

// Done as a full reset because the background of every row may change; ListGrid answers a reset by
// queueing a fit and selecting the query's current row again.
void ListColumnsModel::setRowColorFields(const QStringList &fields)
{
    beginResetModel();
    m_colorFields = fields;
    resolveFields();
    endResetModel();
}

// The last colour field with a valid colour wins: if the first gives red and the second blue, the
// row is blue; if the second gives no valid colour, it stays red. Results are cached by text,
// invalid ones too, so a text repeated over many rows is parsed once.
QColor ListColumnsModel::rowColor(int row) const
{
    QColor colour;
    if (!m_query)
        return colour;
    for (int c : m_colorCols) {
        const QString text = m_query->value(row, c).toString();
        auto it = m_colorCache.constFind(text);
        if (it == m_colorCache.constEnd())
            it = m_colorCache.insert(text, ColorFromText(text));
        if (it->isValid())
            colour = *it;
    }
    return colour;
}

int ListColumnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query ? 0 : m_query->recordCount();
}

int ListColumnsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Expects col to be in range. Without a query the entries are -1, so m_query is not used then.
QVariant ListColumnsModel::value(int row, int col) const
{
    const int src = m_sourceCols[size_t(col)];
    return src < 0 ? QVariant() : m_query->value(row, src);
}

QVariant ListColumnsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query || index.column() >= m_columns.size())
        return {};
    const ListColumn &c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        if (c.marker)
            return {};
        const QVariant v = value(index.row(), index.column());
        return c.format ? c.format(v) : Query::displayText(v);
    }
    case Qt::EditRole:
        // The raw value of the query, without the column's format.
        return value(index.row(), index.column());
    case MarkerRole:
        if (!c.marker)
            return {};
        // A null value or a missing field converts to 0 here, so such a cell shows the first icon
        // rather than staying blank.
        return int(value(index.row(), index.column()).toLongLong());
    case Qt::BackgroundRole: {
        // Marker cells get no row colour, as the delegate paints them white anyway.
        if (c.marker || m_colorCols.empty())
            return {};
        const QColor colour = rowColor(index.row());
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        // An alignment set for the column goes before the one derived from the field type, where
        // integers and doubles go right and the rest left.
        if (c.alignment)
            return QVariant(c.alignment | Qt::AlignVCenter);
        const int src = m_sourceCols[size_t(index.column())];
        if (src >= 0) {
            const db::FieldType t = m_query->fieldType(src);
            if (t == db::FieldType::Integer || t == db::FieldType::Double)
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant ListColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == FieldRole)
        return m_columns[section].field;
    // For other roles the header falls back on its own defaults, such as the alignment ListGrid
    // sets on it.
    return {};
}

// ------------------------------------------------------------------ ListGrid

ListGrid::ListGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setItemDelegate(new ListGridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // At least 17 pixels, room for the 16 pixel marker icon and the pixel above it: a font 12 high
    // gives 17, one 16 high gives 20.
    verticalHeader()->setDefaultSectionSize(std::max(17, fontMetrics().height() + 4));
    // A column is fitted to the rows in view only: by default the table would
    // also measure a thousand rows around them, thousands of text layouts per
    // fit, and a list fits again after every change of its rows.
    verticalHeader()->setResizeContentsPrecision(0);
    QHeaderView *h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setHighlightSections(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setMinimumSectionSize(8);
    h->setStretchLastSection(false);
    // The header flips its own arrow on a click; the list puts it right when it
    // has sorted (markSorted).
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) { emit titleClicked(fieldAt(logical)); });
    // Fires for widths set by code as well. Without the m_applying test the first automatic fit
    // would count as the user's choice, end the fitting of that column and report a width nobody
    // chose.
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_applying && !isColumnHidden(logical)) {
            m_fitted.remove(logical);   // the user's width wins from now on
            emit columnWidthChanged(logical, size);
        }
    });
}

// Replaces the model and binds the grid to the query. The new model is set before the old one is
// deleted, so the view does not hold a dead one, and the selection model is connected only
// afterwards because setModel creates a new one.
void ListGrid::setColumns(Query *query, QList<ListColumn> columns)
{
    auto *old = m_model;
    m_model = new ListColumnsModel(query, std::move(columns), this);
    setModel(m_model);
    delete old;
    m_applying = true;
    m_fitted.clear();
    // Each column starts as fitted; the configured width holds only until the first fit that can
    // measure it.
    for (int i = 0; i < m_model->columnCount(); ++i) {
        setColumnWidth(i, m_model->column(i).width);
        setColumnHidden(i, !m_model->column(i).visible);
        m_fitted.insert(i);
    }
    m_applying = false;
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { queueFit(); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { queueFit(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { widenToRows(first, last); });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this] { queueFit(); });
    queueFit();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncFromSelection(); });
    // Connected after setModel, so it runs after the view's own handling of the reset, which drops
    // the selection; the query's current row is then selected again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (Query *q = this->query())
            selectQueryRow(q->currentRow());
    });
    if (query) {
        // The row comparison here and the one in syncFromSelection stop the two directions from
        // calling each other endlessly.
        connect(query, &Query::currentRowChanged, this, [this](int row) {
            const QModelIndex cur = currentIndex();
            if (!cur.isValid() || cur.row() != row)
                selectQueryRow(row);
        });
        selectQueryRow(query->currentRow());
    }
}

Query *ListGrid::query() const
{
    return m_model ? m_model->query() : nullptr;
}

void ListGrid::selectQueryRow(int row)
{
    if (!m_model || !selectionModel())
        return;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    // The current cell is put in the first visible column, because scrollTo does nothing for a
    // hidden one. With columns 0 and 1 hidden this gives 2; if all are hidden the loop stops at
    // the last.
    int col = 0;
    while (col < m_model->columnCount() - 1 && isColumnHidden(col))
        ++col;
    const QModelIndex idx = m_model->index(row, col);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
}

void ListGrid::syncFromSelection()
{
    Query *q = query();
    const QModelIndex cur = currentIndex();
    if (q && cur.isValid() && cur.row() != q->currentRow())
        q->setCurrentRow(cur.row());
}

// Puts arg in place of each "%s": "Sum (%s)" with "EUR" becomes "Sum (EUR)". A column without a
// title key gets an empty title. Each setTitle asks for a fit, but queueFit merges them into one.
void ListGrid::applyTitles(const QString &section, const QString &arg)
{
    if (!m_model)
        return;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const ListColumn &c = m_model->column(i);
        QString title;
        if (!c.titleKey.isEmpty()) {
            title = Tr(section, c.titleKey);
            title.replace(QStringLiteral("%s"), arg);
        }
        m_model->setTitle(i, title);
    }
}

// A whole number of 0 or more fixes the width and ends fitting for that column; "120" does, while
// a blank, "abc" or "-5" hands it back to fitting. Only the exact text "False" hides a column.
// Columns beyond MaxListColumns keep their state, as the settings have no entry for them.
void ListGrid::applyColumnSettings(const TParamsColumn &params)
{
    if (!m_model)
        return;
    m_applying = true;
    const int n = std::min<int>(m_model->columnCount(), MaxListColumns);
    for (int i = 0; i < n; ++i) {
        const QString width = params.Height[size_t(i)].trimmed();
        bool ok = false;
        const int w = width.toInt(&ok);
        if (!width.isEmpty() && ok && w >= 0) {
            setColumnWidth(i, w);
            m_fitted.remove(i);
        } else {
            m_fitted.insert(i);
        }
        setColumnHidden(i, params.View[size_t(i)] == QLatin1String("False"));
    }
    m_applying = false;
}

void ListGrid::queueFit()
{
    if (m_fitQueued || m_fitted.isEmpty())
        return;
    m_fitQueued = true;
    // A zero timer runs once control is back in the event loop, so a burst of resets and title
    // changes costs one fit. Passing this as context drops the call if the grid is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        m_fitQueued = false;
        fitColumns();
    });
}

void ListGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Makes up for the fits that fitColumns skipped while the grid was hidden.
    queueFit();
}

void ListGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The cached widths and the equal-digits flag belong to the old font or style; clearing
        // them makes cellWidth measure again.
        m_widths.clear();
        m_tabularDigits = false;
        m_widthsDelegate = nullptr;
    }
}

// First and last row in view, both inclusive. An empty list gives {0, -1}, so loops over the range
// do not run. rowAt returns -1 below the last row, hence a list of 5 rows in a tall window gives
// {0, 4}.
std::pair<int, int> ListGrid::rowsInView() const
{
    const int rows = m_model ? m_model->rowCount() : 0;
    if (rows == 0)
        return {0, -1};
    const int top = std::max(rowAt(0), 0);
    const int bottom = rowAt(viewport()->height() - 1);
    return {top, bottom < 0 ? rows - 1 : bottom};
}

// Width the delegate wants for a cell, cached by its text. If the font's digits are all equally
// wide, numeric texts share an entry by having their digits replaced with 0: "12.50" and "87.31"
// both look up "00.00". The key holds neither font nor delegate, so the cache starts afresh when
// the delegate differs, and changeEvent clears it for a new font.
int ListGrid::cellWidth(const QModelIndex &index, const QStyleOptionViewItem &option)
{
    const QAbstractItemDelegate *delegate = itemDelegateForIndex(index);
    if (delegate != m_widthsDelegate || m_widths.isEmpty()) {
        m_widths.clear();
        m_widthsDelegate = delegate;
        const QFontMetrics fm(option.font);
        const int zero = fm.horizontalAdvance(QLatin1Char('0'));
        m_tabularDigits = true;
        for (char c = '1'; c <= '9'; ++c)
            m_tabularDigits = m_tabularDigits && fm.horizontalAdvance(QLatin1Char(c)) == zero;
    }
    QString key = index.data(Qt::DisplayRole).toString();
    if (m_tabularDigits && !key.isEmpty()) {
        // Only texts made of digits and the separators of dates, times and
        // sums: no letter next to a digit whose pair the font could kern.
        static const QString separators = QStringLiteral(" .,:-/+%()\u00a0\u202f");
        bool numeric = true;
        for (QChar c : std::as_const(key))
            if (!c.isDigit() && !separators.contains(c)) {
                numeric = false;
                break;
            }
        if (numeric)
            for (QChar &c : key)
                if (c.isDigit())
                    c = QLatin1Char('0');
    }
    auto it = m_widths.constFind(key);
    if (it == m_widths.constEnd()) {
        // A large list of free texts (notes, addresses) must not grow this
        // without end.
        if (m_widths.size() > 20000)
            m_widths.clear();
        it = m_widths.insert(key, delegate->sizeHint(option, index).width());
    }
    return *it;
}

// With an empty range this still returns the padding, 5 with grid lines and 4 without; callers
// take the larger of it and another width.
int ListGrid::valuesWidth(int column, int from, int to, const QStyleOptionViewItem &option)
{
    int w = 0;
    for (int r = from; r <= to; ++r)
        if (!isRowHidden(r))
            w = std::max(w, cellWidth(m_model->index(r, column), option));
    // The grid line and a little air.
    return w + (showGrid() ? 1 : 0) + 4;
}

void ListGrid::fitColumns()
{
    // A hidden table measures its first thousand rows instead of those in view
    // (a third of a second for the hidden invoice book at every start and
    // change): it fits when it is shown.
    if (!m_model || !isVisible())
        return;
    QHeaderView *h = horizontalHeader();
    const QFontMetrics hm(h->font());
    // The rows in view, each text measured once (cellWidth): laying out every
    // cell in view of every list again at each fit held the start and the
    // language switch up.
    const auto [top, bottom] = rowsInView();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Besides protecting the user's widths, this keeps the sectionResized handler from removing
    // entries from m_fitted while the loop walks over it.
    m_applying = true;
    for (int i : std::as_const(m_fitted)) {
        if (i >= m_model->columnCount() || isColumnHidden(i))
            continue;
        const QString title = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // The title with room for the sort arrow and the section's margins.
        int w = hm.horizontalAdvance(title) + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 22;
        // The wider of title and cells wins: a title of 60 with a margin of 4 needs 60 + 8 + 22 =
        // 90, cells of 75 need 80 with grid lines, so the column becomes 90.
        w = std::max(w, valuesWidth(i, top, bottom, option));
        w = std::clamp(w, 24, kMaxFittedWidth);
        if (columnWidth(i) != w)
            setColumnWidth(i, w);
    }
    m_applying = false;
}

void ListGrid::widenToRows(int first, int last)
{
    // Rows put in by a change: the columns widen to those of them in view
    // (measuring every row in view of every column after each save cost more
    // than the save). A whole fit, when one is queued, measures them anyway.
    if (!m_model || !isVisible() || m_fitQueued || m_fitted.isEmpty())
        return;
    const auto [top, bottom] = rowsInView();
    // Only the overlap of new and visible rows is measured: rows 3 to 50 put in while 10 to 24 are
    // in view give 10 to 24, and rows wholly out of view end the call below.
    const int from = std::max(first, top);
    const int to = std::min(last, bottom);
    if (from > to)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    m_applying = true;
    for (int i : std::as_const(m_fitted)) {
        if (i >= m_model->columnCount() || isColumnHidden(i))
            continue;
        // Columns only grow here, since the other rows are not measured: at a width of 80, new
        // cells needing 95 widen it to 95, while cells needing 70 leave it at 80.
        const int w = std::max(columnWidth(i), std::min(valuesWidth(i, from, to, option), kMaxFittedWidth));
        if (columnWidth(i) != w)
            setColumnWidth(i, w);
    }
    m_applying = false;
}

QList<ColumnState> ListGrid::columnStates() const
{
    QList<ColumnState> list;
    if (!m_model)
        return list;
    for (int i = 0; i < m_model->columnCount(); ++i)
        list.append(ColumnState{!isColumnHidden(i), columnWidth(i)});
    return list;
}

// A field that is not among the columns counts as not visible.
bool ListGrid::isFieldVisible(const QString &field) const
{
    const int c = m_model ? m_model->columnOf(field) : -1;
    return c >= 0 && !isColumnHidden(c);
}

// Only moves the header's arrow to match a sort done elsewhere; a click on a title merely emits
// titleClicked. If the sorted field has no column, the arrow is hidden so that it does not point
// at a wrong one.
void ListGrid::markSorted(const QString &field, bool descending)
{
    m_marked = field.trimmed();
    m_markedDesc = descending;
    const int col = m_model ? m_model->columnOf(m_marked) : -1;
    QHeaderView *h = horizontalHeader();
    if (col < 0) {
        h->setSortIndicatorShown(false);
        return;
    }
    h->setSortIndicator(col, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    h->setSortIndicatorShown(true);
}

QString ListGrid::fieldAt(int column) const
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return QString();
    return m_model->column(column).field;
}

bool ListGrid::hasRows() const
{
    return m_model && m_model->rowCount() > 0;
}
