// The data modules: the named queries of customers, goods, rentals, invoicing
// and users, each with its statement executor IBSQL1. Every query runs in the
// shared transaction of TDataModule_main.
#pragma once

#include "data/query.h"
#include "data/rentalquery.h"

#include <QObject>
#include <vector>

class TDataModule_main;

// Common to the data modules: the queries that a reload opens and the ones that
// closing the database closes.
class DataModuleBase : public QObject {
    Q_OBJECT
public:
    explicit DataModuleBase(TDataModule_main &main, const QString &name, QObject *parent = nullptr);
    // Opens the queries of this module's reload group, in order.
    void OpenQueries();
    // Closes every query of this module.
    void CloseQueries();
    // The queries of this module's reload group that are not open.
    std::vector<Query *> closedQueries() const;
    TDataModule_main &main() const { return m_main; }
    SqlExecutor IBSQL1;

protected:
    Query *add(const QString &name, const QString &sql, bool reloaded = true);
    RentalQuery *addRental(RentalLookups &lookups, const QString &name, const QString &sql, bool reloaded = true);
    TDataModule_main &m_main;
    std::vector<Query *> m_all;
    std::vector<Query *> m_reloaded;
};

class TDataModule_zakaznik : public DataModuleBase {
    Q_OBJECT
public:
    explicit TDataModule_zakaznik(TDataModule_main &main, QObject *parent = nullptr);
    ~TDataModule_zakaznik() override;
    Query *IBCustomers, *IBCustomersType, *IBCustomersAll, *IBQCustomersVyber, *IBQCustomersGraf1,
        *IBQCustomersGraf2;
};

class TDataModule_zbozi : public DataModuleBase {
    Q_OBJECT
public:
    explicit TDataModule_zbozi(TDataModule_main &main, QObject *parent = nullptr);
    ~TDataModule_zbozi() override;
    Query *IBQZbozi, *IBQZboziType, *IBQZboziStavy, *IBQZboziAll, *IBQZboziVyber, *IBQRezervace,
        *IBQRezervacePanEvents, *IBQRezervaceAll, *IBQZboziGraf1, *IBQZboziGraf2;
};

class TDataModule_vypujcka : public DataModuleBase {
    Q_OBJECT
public:
    explicit TDataModule_vypujcka(TDataModule_main &main, QObject *parent = nullptr);
    ~TDataModule_vypujcka() override;
    // The plain statement on RENT that the wide rental queries start from.
    static QString wideBaseSql(const QString &condition);
    RentalLookups lookups;
    RentalQuery *IBQVypujckyP, *IBQVypujckyV, *IBQVypujckyZakaznika, *IBQVypujckyZbozi;
    Query *IBQVypujckyAll, *IBQVypujckyAllVypujc, *IBQVypujckyGood,
        *IBQVypujckyPocet, *IBQVypujckyZboziMesic, *IBQVypFinance, *IBQVypFinanceZak, *IBQSmlouvy;
};

class TDataModule_faktura : public DataModuleBase {
    Q_OBJECT
public:
    explicit TDataModule_faktura(TDataModule_main &main, QObject *parent = nullptr);
    ~TDataModule_faktura() override;
    Query *IBQOrganizace, *IBQFakturyAll, *IBQKnihaFaktur, *IBQFormaPlatby, *IBQFaktFinance, *IBQPoctyFakt,
        *IBQFakturCelkem, *IBQFakturStorno, *IBQFakturOdberatele;
};

class TDataModule_user : public DataModuleBase {
    Q_OBJECT
public:
    explicit TDataModule_user(TDataModule_main &main, QObject *parent = nullptr);
    ~TDataModule_user() override;
    Query *IBQUsers, *IBQPrehledUser;
};

extern TDataModule_zakaznik *DataModule_zakaznik;
extern TDataModule_zbozi *DataModule_zbozi;
extern TDataModule_vypujcka *DataModule_vypujcka;
extern TDataModule_faktura *DataModule_faktura;
extern TDataModule_user *DataModule_user;
