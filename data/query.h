// A named query of a data module: its SQL text and parameters, its rows once
// opened, and a current row. It is the item model that the list grids show.
#pragma once

#include "data/fbclient.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataModule_main;

class Query : public QAbstractTableModel {
    Q_OBJECT
public:
    Query(TDataModule_main &main, const QString &name, const QString &sql, QObject *parent = nullptr);
    ~Query() override;

    QString name() const { return objectName(); }
    QString sql() const { return m_sql; }
    // A new text closes the query.
    void setSQL(const QString &sql);
    void setParams(const QVariantList &params);
    QVariantList params() const { return m_params; }

    // Fetches the rows in the shared transaction; an open query is left as it is.
    void open();
    void close();
    void reopen();
    bool isOpen() const { return m_open; }

    int recordCount() const { return m_visible.empty() ? (m_useIndex ? 0 : m_rows.rowCount()) : int(m_visible.size()); }
    virtual int fieldCount() const;
    virtual QString fieldName(int col) const;
    virtual db::FieldType fieldType(int col) const;
    // Column index by name without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;

    virtual QVariant value(int row, int col) const;
    QVariant value(int row, const QString &field) const;
    qint64 asInt(int row, const QString &field) const;
    double asDouble(int row, const QString &field) const;
    QString asString(int row, const QString &field) const;
    QDateTime asDateTime(int row, const QString &field) const;
    bool isNull(int row, const QString &field) const;

    // The current row (-1 when the query has none); the grid's selection moves it.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    QVariant current(const QString &field) const;
    // Moves the current row to the first row whose field equals the value.
    bool locate(const QString &field, const QVariant &value);

    // Item model.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Text shown for a value: money with two decimals, dates as dd.mm.yyyy (with the time when it has one).
    static QString displayText(const QVariant &value);

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);

protected:
    // Fetches the rows; the wide rental query overrides it.
    virtual void fetch();
    // Rows of m_rows shown by this query, in order (used by queries that filter in the program).
    void setVisibleRows(std::vector<int> rows);
    int baseRow(int row) const { return m_useIndex ? m_visible[size_t(row)] : row; }
    TDataModule_main &m_main;
    db::RowSet m_rows;

private:
    QString m_sql;
    QVariantList m_params;
    bool m_open = false;
    int m_current = -1;
    bool m_useIndex = false;
    std::vector<int> m_visible;
};

// The statement executor of a data module: INSERT, UPDATE and DELETE in the shared transaction.
class SqlExecutor {
public:
    explicit SqlExecutor(TDataModule_main &main) : m_main(main) {}
    // Runs one statement with its parameters; the result is the number of rows touched.
    int exec(const QString &sql, const QVariantList &params = {});
    // Runs a SELECT and returns the first value of its first row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    db::RowSet select(const QString &sql, const QVariantList &params = {});

private:
    TDataModule_main &m_main;
};

// The highest integer value of a field over the query's rows (0 for none or only values <= 0).
int MaxFieldValue(Query &query, const QString &field);
// The wished number; the highest plus one when the wished number is taken; the highest when the wish is 0.
int NextFreeNumber(int wished, Query &query, const QString &field);
