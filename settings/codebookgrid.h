// The codebook grids of the settings dialog: the codebook query's name (and
// discount) and colour text, each row painted in its own colour.
#pragma once

#include "data/query.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

class Query;

class CodebookModel : public QueryRowsModel {
    Q_OBJECT
public:
    // fields: the query's fields shown, in column order (e.g. TYP, SLEVA, BARVA).
    CodebookModel(Query *query, QStringList fields, QObject *parent = nullptr);

    void setTitles(const QStringList &titles);
    Query *query() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // DisplayRole: the field's text; BackgroundRole: the row's colour (none for "-").
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QPointer<Query> m_query;
    QStringList m_fields;
    QStringList m_titles;
};

// Fills a cell with its row's colour and draws the text 2 pixels from the cell's
// left and top edges; rows without a colour are drawn as usual.
class CodebookDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
