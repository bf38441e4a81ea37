/*
 * Shows the records of a query as a table whose rows take the colour stored with each entry. The
 * model copies no records: every cell is read from the query when the view asks for it. The
 * delegate gets the colour through the model's background role and paints coloured cells itself,
 * leaving the others to the standard painting.
 */
#include "settings/codebookgrid.h"

#include "base/colortext.h"
#include "data/query.h"

#include <QPainter>

CodebookModel::CodebookModel(Query *query, QStringList fields, QObject *parent)
    : QueryRowsModel(parent), m_query(query), m_fields(std::move(fields))
{
    // A null query is accepted: the model then has its columns but no rows.
    if (query)
        followRows(query);
}

Query *CodebookModel::query() const
{
    return m_query.data();
}

void CodebookModel::setTitles(const QStringList &titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, int(m_fields.size()) - 1);
}

int CodebookModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no children.
    if (parent.isValid() || !m_query || !m_query->isOpen())
        return 0;
    return m_query->recordCount();
}

int CodebookModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant CodebookModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the current count, since an index can outlive the record it was
    // made for.
    if (!index.isValid() || !m_query || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_query->asString(index.row(), m_fields.at(index.column()));
    case Qt::BackgroundRole: {
        // The column plays no part here, so the whole row gets one colour, even if BARVA is not
        // among the shown fields.
        const QColor c = ColorFromText(m_query->asString(index.row(), QStringLiteral("BARVA")));
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

QVariant CodebookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Columns without a title fall back to the default header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void CodebookDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    if (!background.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QColor colour = background.value<QColor>();
    // The pen and font set below must not carry over to the next cell.
    painter->save();
    painter->fillRect(option.rect, colour);
    // Black or white text, whichever reads better on the row's colour.
    painter->setPen(colour.lightness() < 128 ? Qt::white : Qt::black);
    painter->setFont(option.font);
    const QRect textRect = option.rect.adjusted(2, 2, -2, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
    if (option.state & QStyle::State_Selected) {
        // The row keeps its colour; a frame shows that it is selected.
        QPen pen(option.palette.color(QPalette::Highlight));
        pen.setWidth(2);
        painter->setPen(pen);
        // The inset keeps the two-pixel line inside the cell: with a width of 10 from 0, the lines
        // centre on 1 and 9 and cover 0 to 2 and 8 to 10.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}
