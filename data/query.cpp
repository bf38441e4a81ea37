#include "data/query.h"

#include "data/datamodule_main.h"

Query::Query(TDataModule_main &main, const QString &name, const QString &sql, QObject *parent)
    : QAbstractTableModel(parent), m_main(main), m_sql(sql)
{
    setObjectName(name);
    m_main.registerQuery(this);
}

Query::~Query()
{
    m_main.unregisterQuery(this);
}

void Query::setSQL(const QString &sql)
{
    if (sql == m_sql)
        return;
    close();
    m_sql = sql;
}

void Query::setParams(const QVariantList &params)
{
    m_params = params;
}

void Query::open()
{
    if (m_open)
        return;
    beginResetModel();
    m_useIndex = false;
    m_visible.clear();
    try {
        fetch();
    } catch (...) {
        m_rows.clear();
        m_useIndex = false;
        m_visible.clear();
        endResetModel();
        throw;
    }
    m_open = true;
    m_current = recordCount() > 0 ? 0 : -1;
    endResetModel();
    emit opened();
    emit currentRowChanged(m_current);
}

void Query::fetch()
{
    db::Statement st(m_main.transaction(), m_sql);
    m_rows = st.fetchAll(m_params);
}

void Query::setVisibleRows(std::vector<int> rows)
{
    m_visible = std::move(rows);
    m_useIndex = true;
}

void Query::close()
{
    if (!m_open && m_rows.rowCount() == 0)
        return;
    beginResetModel();
    m_rows = db::RowSet();
    // Released, not kept: a closed query holds no memory between the big
    // buffers that the next reload allocates.
    std::vector<int>().swap(m_visible);
    m_useIndex = false;
    m_open = false;
    const bool moved = m_current != -1;
    m_current = -1;
    endResetModel();
    emit closed();
    if (moved)
        emit currentRowChanged(-1);
}

void Query::reopen()
{
    close();
    open();
}

int Query::fieldCount() const
{
    return m_rows.fieldCount();
}

QString Query::fieldName(int col) const
{
    return m_rows.field(col).name;
}

db::FieldType Query::fieldType(int col) const
{
    return m_rows.field(col).type;
}

int Query::fieldIndex(const QString &name) const
{
    const int n = fieldCount();
    for (int i = 0; i < n; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::value(int row, int col) const
{
    if (row < 0 || row >= recordCount() || col < 0 || col >= fieldCount())
        return {};
    return m_rows.value(baseRow(row), col);
}

QVariant Query::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

qint64 Query::asInt(int row, const QString &field) const
{
    const QVariant v = value(row, field);
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

double Query::asDouble(int row, const QString &field) const
{
    return value(row, field).toDouble();
}

QString Query::asString(int row, const QString &field) const
{
    const QVariant v = value(row, field);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return v.isNull() ? QString() : displayText(v);
}

QDateTime Query::asDateTime(int row, const QString &field) const
{
    return value(row, field).toDateTime();
}

bool Query::isNull(int row, const QString &field) const
{
    return value(row, field).isNull();
}

void Query::setCurrentRow(int row)
{
    if (row < -1 || row >= recordCount())
        row = recordCount() > 0 ? 0 : -1;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

QVariant Query::current(const QString &field) const
{
    return value(m_current, field);
}

bool Query::locate(const QString &field, const QVariant &v)
{
    const int col = fieldIndex(field);
    if (col < 0)
        return false;
    const int n = recordCount();
    for (int r = 0; r < n; ++r) {
        if (value(r, col) == v) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

int Query::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordCount();
}

int Query::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fieldCount();
}

QString Query::displayText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'f', 2);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    }
    default:
        return v.toString();
    }
}

QVariant Query::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return displayText(value(index.row(), index.column()));
    if (role == Qt::EditRole)
        return value(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const db::FieldType t = fieldType(index.column());
        if (t == db::FieldType::Integer || t == db::FieldType::Double)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant Query::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < fieldCount())
        return fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ------------------------------------------------------------- SqlExecutor

int SqlExecutor::exec(const QString &sql, const QVariantList &params)
{
    db::Statement st(m_main.transaction(), sql);
    const int rows = st.execute(params);
    m_main.noteRowsWritten(rows);
    return rows;
}

QVariant SqlExecutor::scalar(const QString &sql, const QVariantList &params)
{
    db::Statement st(m_main.transaction(), sql);
    return st.scalar(params);
}

db::RowSet SqlExecutor::select(const QString &sql, const QVariantList &params)
{
    db::Statement st(m_main.transaction(), sql);
    return st.fetchAll(params);
}

// ------------------------------------------------------ identifier allocation

int MaxFieldValue(Query &query, const QString &field)
{
    query.open();
    const int col = query.fieldIndex(field);
    int highest = 0;
    if (col < 0)
        return highest;
    const int n = query.recordCount();
    for (int r = 0; r < n; ++r) {
        const int v = int(query.value(r, col).toLongLong());
        if (v > highest)
            highest = v;
    }
    return highest;
}

int NextFreeNumber(int wished, Query &query, const QString &field)
{
    query.open();
    const int col = query.fieldIndex(field);
    int highest = 0;
    bool taken = false;
    const int n = col < 0 ? 0 : query.recordCount();
    for (int r = 0; r < n; ++r) {
        const int v = int(query.value(r, col).toLongLong());
        if (v > highest)
            highest = v;
        if (v == wished)
            taken = true;
    }
    if (wished == 0)
        return highest;
    if (taken)
        return highest + 1;
    return wished;
}
