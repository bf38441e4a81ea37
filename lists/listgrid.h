// The grid of a list window (customers, goods, rentals): a table view over one
// of the data modules' queries, showing the list's own columns in their order,
// with titles from the language file, widths and visibility from the settings,
// a marker column drawn as an icon, rows painted in their codebook colour and
// clickable titles that carry the sort arrow. Sorting itself is the list's
// business (it re-runs its query); the grid reports the click and shows the arrow.
#pragma once

#include "base/settings.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <functional>

#include "data/query.h"

// One column of a list grid.
struct ListColumn {
    QString field;        // the query's field shown in the column
    QString key;          // the column's key under the list's ...ColumnView / ...ColumnHeight sections
    QString titleKey;     // key of the title in the list's column section; empty: no title
    int width = 100;
    bool visible = true;
    Qt::Alignment alignment = {}; // none: numbers right, everything else left
    // Drawn as a marker icon: above 0 icon 1, 0 icon 0, below 0 nothing.
    bool marker = false;
    // The text shown for a value; by default the query's display text.
    std::function<QString(const QVariant &)> format;
    QString title;        // the title shown (set by the language step)
};

// Money as the lists show it: two decimals in the locale's number format.
QString MoneyText(const QVariant &value);
// The two marker icons of the lists: 0 (nothing out now), 1 (out now).
QIcon MarkerIcon(int which);

// The list's columns over a query. Display texts as the columns format them,
// raw values under Qt::EditRole, the row colour as the background of every
// column but the marker columns, and the marker value under MarkerRole.
class ListColumnsModel : public QueryRowsModel {
    Q_OBJECT
public:
    static constexpr int MarkerRole = Qt::UserRole + 1;   // marker value (int), only for marker columns
    static constexpr int FieldRole = Qt::UserRole + 2;    // header: the column's field name

    ListColumnsModel(Query *query, QList<ListColumn> columns, QObject *parent = nullptr);

    Query *query() const { return m_query; }
    const QList<ListColumn> &columns() const { return m_columns; }
    const ListColumn &column(int col) const { return m_columns[col]; }
    // Index of the column showing `field` (without regard to case); -1 when none.
    int columnOf(const QString &field) const;
    void setTitle(int col, const QString &title);

    // Fields holding colour texts (app/colortext.h); a later field's colour,
    // when set, replaces an earlier one's. None: rows keep the grid's background.
    void setRowColorFields(const QStringList &fields);
    QColor rowColor(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    void sourceReset() override { resolveFields(); }

private:
    void resolveFields();
    QVariant value(int row, int col) const;

    QPointer<Query> m_query;
    QList<ListColumn> m_columns;
    std::vector<int> m_sourceCols;    // query column per list column, -1 when missing
    QStringList m_colorFields;
    std::vector<int> m_colorCols;
    mutable QHash<QString, QColor> m_colorCache;
};

// A list's sort state, kept for the whole run: the field its query is ordered by
// and the direction.
struct ListSort {
    QString field;
    bool descending = false;
    // A click on the title of `clicked` while the grid marks `marked` as sorted:
    // the same column flips the direction, another column sorts ascending.
    void titleClick(const QString &clicked, const QString &marked)
    {
        descending = clicked.compare(marked, Qt::CaseInsensitive) == 0 ? !descending : false;
        field = clicked;
    }
};

class ListGrid : public QTableView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    // Shows `columns` of `query`; the grid follows the query's current row and
    // moves it with the selection.
    void setColumns(Query *query, QList<ListColumn> columns);
    ListColumnsModel *columnsModel() const { return m_model; }
    Query *query() const;

    // Titles from the language section (each column's titleKey); "%s" in a
    // title becomes `arg` (the lists pass the currency).
    void applyTitles(const QString &section, const QString &arg = QString());
    // Visibility and widths after a list's settings, column i from position i:
    // a non-empty width text sets the width; visible unless the view text is "False".
    // A column without a stored width is sized to its title and the values it
    // shows (fitColumns), until the user sets its width.
    void applyColumnSettings(const TParamsColumn &params);
    // Sizes the columns without a stored width to their title and the rows in
    // view (at most kMaxFittedWidth); runs by itself after the rows change.
    void fitColumns();
    bool isColumnFitted(int column) const { return m_fitted.contains(column); }
    static constexpr int kMaxFittedWidth = 360;
    // Each column's visibility and width, as the settings file keeps them.
    QList<ColumnState> columnStates() const;
    // Whether a column is shown (by its field).
    bool isFieldVisible(const QString &field) const;

    // The title arrow: on the column of `field`, or on no column when the grid
    // has none of that field (the field is still remembered as the marked one).
    void markSorted(const QString &field, bool descending);
    QString markedField() const { return m_marked; }
    bool markedDescending() const { return m_markedDesc; }
    // The field of a column (the same as a title click reports).
    QString fieldAt(int column) const;

    // Whether the list shows at least one row.
    bool hasRows() const;

signals:
    // A click on a column title, with the column's field.
    void titleClicked(const QString &field);
    // The user changed a column's width.
    void columnWidthChanged(int column, int width);

private:
    void selectQueryRow(int row);
    void syncFromSelection();

    ListColumnsModel *m_model = nullptr;
    QString m_marked;
    bool m_markedDesc = false;
    bool m_applying = false;
    QSet<int> m_fitted;          // columns sized to their content
    bool m_fitQueued = false;
    void queueFit();
    void widenToRows(int first, int last);
    // A cell's width as the delegate sizes it, measured once per text: the
    // lists show the same dates, sums and type names over and over, and
    // laying out a text costs far more than looking it up. With digits of one
    // width (most fonts) a text of digits and separators is looked up with
    // its digits as 0, so every date or sum of one shape is measured once.
    int cellWidth(const QModelIndex &index, const QStyleOptionViewItem &option);
    // The widest of a column's values in rows from..to, with the cell's margins.
    int valuesWidth(int column, int from, int to, const QStyleOptionViewItem &option);
    // The rows in view (first and last), or {0, -1} with none.
    std::pair<int, int> rowsInView() const;
    QHash<QString, int> m_widths;
    const QAbstractItemDelegate *m_widthsDelegate = nullptr;
    bool m_tabularDigits = false;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
};
