// The rental editor's two choice tables, each one item model shared by every
// list that offers its entries: the customers (four lists: name, firm, birth
// number, ICO) and the goods (fifteen name lists and fifteen code lists).
// The rows are the editor's own copy, taken at each activation, so a reload of
// the program's lists while the editor is open does not change them.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class SqlExecutor;

struct TZakaznik {
    int ID = 0;
    QString JMENO, FIRMA, ICO, RODNE_CIS;
    int ID_TYP = 0;
    int SLEVA = 0;
    int AKT_PUJC = -10;   // below -4: no stored customer
    int POCET_PRONAJMU = 0;
    double VYDELANO = 0;
    bool deleted = false; // a customer of an existing rental who is no longer stored
};

struct TZbozi {
    int ID = 0;
    QString NAZEV, KOD1, FOTO;
    int CENA1 = 0, CENA2 = 0, CENA3 = 0, ZALOHA = 0;
    int ID_TYP = 0;
    bool rented = false;
    bool reserved = false;
    double VYDELANO = 0;
    int POCET_PUJC = 0;
    bool deleted = false; // a good of an existing rental that is no longer stored
};

// Customer columns: 0 name, 1 firm, 2 birth number, 3 ICO.
class CustomerChoiceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    enum Column { ColJmeno, ColFirma, ColRodneC, ColIco, ColumnCount };
    // Entry 0 is the placeholder (a rental without a stored customer), named `manual`;
    // the customers follow in the order of `sortField` (FIRMA, ICO, JMENO or RODNE_CIS).
    void load(SqlExecutor &sql, const QString &sortField, const QString &manual);
    // Adds an entry after the loaded ones (a deleted customer); returns its position.
    int append(const TZakaznik &entry);
    // Position of the customer with this ID, -1 when none.
    int find(int id) const;
    const TZakaznik &at(int row) const { return m_entries[size_t(row)]; }
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<TZakaznik> m_entries;
};

// Goods columns: 0 name, 1 first code. Rented goods are drawn on red, reserved ones on orange.
class GoodsChoiceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    enum Column { ColNazev, ColKod, ColumnCount };
    // Entry 0 is "no good" (`noGood` as name and code); the goods follow by name.
    void load(SqlExecutor &sql, const QString &noGood);
    int append(const TZbozi &entry);
    int find(int id) const;
    const TZbozi &at(int row) const { return m_entries[size_t(row)]; }
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<TZbozi> m_entries;
};

// The statements the choice tables are read with (the benchmark's floor runs the same).
QString CustomerChoiceSql(const QString &sortField);
QString GoodsChoiceSql();
