/*
 * Copies customers and goods from the database into two item models that choice lists can share.
 * Each load() runs its statement, then replaces the rows inside a model reset: a hand-made entry
 * goes to position 0 and the database rows follow in query order. append() adds entries behind
 * them, and find() turns a database ID into a row position, which at() and data() then take. The
 * column order of each SELECT and the numeric indexes in the matching load() must change together.
 */
#include "rentals/rentalchoice.h"

#include "data/query.h"

#include <QBrush>
#include <QColor>
#include <cmath>

namespace {
// The nearest whole number, halves to the even one.
double wholeEven(double v)
{
    // Follows the current floating-point rounding mode, by default to the even neighbour: 2.5
    // gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}
} // namespace

QString CustomerChoiceSql(const QString &sortField)
{
    // The sort field comes from a fixed list only.
    static const QStringList fields{QStringLiteral("FIRMA"), QStringLiteral("ICO"), QStringLiteral("JMENO"),
                                    QStringLiteral("RODNE_CIS")};
    // A column name cannot be bound as a parameter, so it is joined into the text; an unknown name
    // falls back to FIRMA.
    const QString field = fields.contains(sortField) ? sortField : QStringLiteral("FIRMA");
    // The inner join leaves out a customer whose type row is missing. ID as the last sort key
    // keeps customers with equal values in a fixed order.
    return QStringLiteral("SELECT A.ID, A.JMENO, A.RODNE_CIS, A.FIRMA, A.ICO, A.AKT_PUJC, A.VYDELANO, A.POCET_PRONAJMU, "
                          "A.ID_TYP, A.SLEVA FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID ORDER BY A.")
        + field + QStringLiteral(", A.ID");
}

QString GoodsChoiceSql()
{
    // Both joins are inner, so a good is offered only when its type and its state exist.
    return QStringLiteral("SELECT A.ID, A.NAZEV, A.KOD1, A.FOTO, A.CENA1, A.CENA2, A.CENA3, A.ZALOHA, A.ID_TYP, "
                          "A.POCET_PUJC, A.VYDELANO, A.PUJCENI, A.REZERVACE FROM GOODS A "
                          "JOIN TYPE_GOOD B ON A.ID_TYP=B.ID JOIN STATE_GOOD C ON A.ID_STAV=C.ID ORDER BY A.NAZEV, A.ID");
}

// ------------------------------------------------------------------ customers

void CustomerChoiceModel::load(SqlExecutor &sql, const QString &sortField, const QString &manual)
{
    // Read before the reset begins: if the query throws, the old entries remain and no reset is
    // left open.
    const db::RowSet rows = sql.select(CustomerChoiceSql(sortField));
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(size_t(rows.rowCount()) + 1);
    // The placeholder keeps ID 0 and the default AKT_PUJC of -10, which lies in the range marking
    // no stored customer.
    TZakaznik placeholder;
    placeholder.JMENO = manual;
    placeholder.FIRMA = manual;
    placeholder.ICO = QStringLiteral("-");
    placeholder.ID_TYP = -1;
    m_entries.push_back(placeholder);
    for (int r = 0; r < rows.rowCount(); ++r) {
        TZakaznik e;
        e.ID = int(rows.toInt(r, 0));
        e.JMENO = rows.toString(r, 1);
        e.RODNE_CIS = rows.toString(r, 2);
        e.FIRMA = rows.toString(r, 3);
        e.ICO = rows.toString(r, 4);
        if (e.ICO.isEmpty())
            e.ICO = QStringLiteral("-");
        e.AKT_PUJC = int(rows.toInt(r, 5));
        e.VYDELANO = wholeEven(rows.toDouble(r, 6));
        e.POCET_PRONAJMU = int(rows.toInt(r, 7));
        e.ID_TYP = int(rows.toInt(r, 8));
        e.SLEVA = int(rows.toInt(r, 9));
        m_entries.push_back(std::move(e));
    }
    endResetModel();
}

// The new row number equals the count before insertion, so with 5 entries the new one gets row 5.
// The begin and end calls tell attached views about it. An ID already present is not checked for.
int CustomerChoiceModel::append(const TZakaznik &entry)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back(entry);
    endInsertRows();
    return row;
}

// The search skips position 0, so the placeholder's ID 0 is not found through it. The first match
// wins.
int CustomerChoiceModel::find(int id) const
{
    for (size_t i = 1; i < m_entries.size(); ++i)
        if (m_entries[i].ID == id)
            return int(i);
    return -1;
}

int CustomerChoiceModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent index reports 0, as Qt expects of flat models.
    return parent.isValid() ? 0 : count();
}

int CustomerChoiceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CustomerChoiceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const TZakaznik &e = m_entries[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case ColJmeno: return e.JMENO;
        case ColFirma: return e.FIRMA;
        case ColRodneC: return e.RODNE_CIS;
        case ColIco: return e.ICO;
        }
    }
    // Other roles and columns end here with an empty QVariant, which views take as no data.
    return {};
}

// ---------------------------------------------------------------------- goods

void GoodsChoiceModel::load(SqlExecutor &sql, const QString &noGood)
{
    // As with the customers, the query runs before the reset so that a throwing read leaves the
    // old entries in place.
    const db::RowSet rows = sql.select(GoodsChoiceSql());
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(size_t(rows.rowCount()) + 1);
    TZbozi none;
    none.NAZEV = noGood;
    none.KOD1 = noGood;
    none.FOTO = QStringLiteral("-");
    m_entries.push_back(none);
    for (int r = 0; r < rows.rowCount(); ++r) {
        TZbozi e;
        e.ID = int(rows.toInt(r, 0));
        e.NAZEV = rows.toString(r, 1);
        e.KOD1 = rows.toString(r, 2);
        e.FOTO = rows.toString(r, 3);
        e.CENA1 = int(rows.toInt(r, 4));
        e.CENA2 = int(rows.toInt(r, 5));
        e.CENA3 = int(rows.toInt(r, 6));
        e.ZALOHA = int(rows.toInt(r, 7));
        e.ID_TYP = int(rows.toInt(r, 8));
        e.POCET_PUJC = int(rows.toInt(r, 9));
        e.VYDELANO = wholeEven(rows.toDouble(r, 10));
        // Exactly 1 counts as rented; NULL and other values do not.
        e.rented = !rows.isNull(r, 11) && rows.toInt(r, 11) == 1;
        // REZERVACE is a count, so 1 or more marks the good as reserved.
        e.reserved = rows.toInt(r, 12) >= 1;
        m_entries.push_back(std::move(e));
    }
    endResetModel();
}

int GoodsChoiceModel::append(const TZbozi &entry)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back(entry);
    endInsertRows();
    return row;
}

// Starts at 1 to pass over the "no good" entry, whose ID is 0; a search for 0 therefore does not
// land on it.
int GoodsChoiceModel::find(int id) const
{
    for (size_t i = 1; i < m_entries.size(); ++i)
        if (m_entries[i].ID == id)
            return int(i);
    return -1;
}

int GoodsChoiceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int GoodsChoiceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The colours ignore the column, so a good looks the same in name lists and code lists. Entry 0
// has neither flag set and stays uncoloured.
QVariant GoodsChoiceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const TZbozi &e = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() == ColKod ? e.KOD1 : e.NAZEV;
    case Qt::BackgroundRole:
        // Rented wins over reserved.
        if (e.rented)
            return QBrush(QColor(255, 0, 0));
        if (e.reserved)
            return QBrush(QColor(253, 134, 62));
        return {};
    case Qt::ForegroundRole:
        // Black text goes with both coloured backgrounds, so it does not depend on the palette's
        // text colour.
        if (e.rented || e.reserved)
            return QBrush(Qt::black);
        return {};
    }
    return {};
}
