/*
 * Builds the named queries of five business areas and keeps each module's queries in two lists,
 * one with every query and one with the reload group. The constructors fill both lists through add
 * and addRental; OpenQueries and closedQueries then work on the reload group, CloseQueries on the
 * full list. The rental module also listens to the main module's signals, so the look-ups its
 * rental queries share follow the database. Each module publishes itself in a global pointer as it
 * is built and withdraws it as it goes. The main module is held by reference and has to outlive
 * them.
 */
#include "data/datamodules.h"

#include "data/datamodule_main.h"

#include <QDate>

// Null until a module of the kind has been built, and null again once the published one is
// destroyed.
TDataModule_zakaznik *DataModule_zakaznik = nullptr;
TDataModule_zbozi *DataModule_zbozi = nullptr;
TDataModule_vypujcka *DataModule_vypujcka = nullptr;
TDataModule_faktura *DataModule_faktura = nullptr;
TDataModule_user *DataModule_user = nullptr;

namespace {
// The first instance wins: a second module of the same kind works through its own object and
// leaves the pointer alone.
template <typename T>
void setGlobal(T *&global, T *self)
{
    if (!global)
        global = self;
}
// Only the published instance clears the pointer, so destroying a second one changes nothing. When
// the published one goes first, the pointer becomes null and does not move on to the other.
template <typename T>
void clearGlobal(T *&global, T *self)
{
    if (global == self)
        global = nullptr;
}
} // namespace

// IBSQL1 is declared before m_main, so it is initialised first, whatever the order written here.
// It therefore takes the parameter; m_main would not be bound yet.
DataModuleBase::DataModuleBase(TDataModule_main &main, const QString &name, QObject *parent)
    : QObject(parent), IBSQL1(main), m_main(main)
{
    setObjectName(name);
}

// The query is only registered here, not opened. With reloaded false it goes into m_all alone:
// CloseQueries closes it, but OpenQueries passes it over, so whoever needs it has to open it. The
// order of the add calls is the order in which the reload group opens.
Query *DataModuleBase::add(const QString &name, const QString &sql, bool reloaded)
{
    auto *q = new Query(m_main, name, sql, this);
    m_all.push_back(q);
    if (reloaded)
        m_reloaded.push_back(q);
    return q;
}

// As add, but the query is also given the look-ups, one object for all rental queries of the
// module.
RentalQuery *DataModuleBase::addRental(RentalLookups &lookups, const QString &name, const QString &sql, bool reloaded)
{
    auto *q = new RentalQuery(m_main, lookups, name, sql, this);
    m_all.push_back(q);
    if (reloaded)
        m_reloaded.push_back(q);
    return q;
}

void DataModuleBase::OpenQueries()
{
    for (Query *q : m_reloaded)
        q->open();
}

// Asks each query at the moment of the call; the list is empty when the whole reload group is
// open. Closed queries outside the group are not reported. The result has the form that
// LoadQueries and OpenOnWorker take.
std::vector<Query *> DataModuleBase::closedQueries() const
{
    std::vector<Query *> out;
    for (Query *q : m_reloaded)
        if (!q->isOpen())
            out.push_back(q);
    return out;
}

// Goes over m_all, so it closes more than OpenQueries opens again: queries added with reloaded
// false stay closed after that pair of calls.
void DataModuleBase::CloseQueries()
{
    for (Query *q : m_all)
        q->close();
}

// ------------------------------------------------------------- customers

TDataModule_zakaznik::TDataModule_zakaznik(TDataModule_main &main, QObject *parent)
    : DataModuleBase(main, QStringLiteral("DataModule_zakaznik"), parent)
{
    // The inner join drops a customer whose ID_TYP has no row in TYPE_CUSTOMER. Without ORDER BY
    // the server is free to choose the row order.
    IBCustomers = add(QStringLiteral("IBCustomers"),
                      QStringLiteral("SELECT A.*, B.TYP, B.BARVA FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID"));
    IBCustomersType = add(QStringLiteral("IBCustomersType"), QStringLiteral("SELECT * FROM TYPE_CUSTOMER ORDER BY ID"));
    IBCustomersAll = add(QStringLiteral("IBCustomersAll"), QStringLiteral("SELECT * FROM CUSTOMERS WHERE ID>0 AND ID_TYP>0"));
    IBQCustomersVyber = add(QStringLiteral("IBQCustomersVyber"),
                            QStringLiteral("SELECT A.*, B.TYP FROM CUSTOMERS A JOIN TYPE_CUSTOMER B ON A.ID_TYP=B.ID ORDER BY A.ID"));
    // In SQL a null operand makes the whole concatenation null, hence the COALESCE on both parts:
    // a customer with a null FIRMA still gets JMENO and a trailing space. The ID at the end of the
    // ORDER BY settles ties, so equal counts keep one order from load to load.
    IBQCustomersGraf1 = add(QStringLiteral("IBQCustomersGraf1"),
                            QStringLiteral("SELECT COALESCE(JMENO,'')||' '||COALESCE(FIRMA,'') AS FULLNAME, JMENO, FIRMA, "
                                           "POCET_PRONAJMU, ID FROM CUSTOMERS ORDER BY POCET_PRONAJMU DESC, ID"));
    IBQCustomersGraf2 = add(QStringLiteral("IBQCustomersGraf2"),
                            QStringLiteral("SELECT COALESCE(JMENO,'')||' '||COALESCE(FIRMA,'') AS FULLNAME, JMENO, FIRMA, "
                                           "VYDELANO, ID FROM CUSTOMERS ORDER BY VYDELANO DESC, ID"));
    // Done last, so that whoever comes through the global pointer finds every query member
    // assigned.
    setGlobal(DataModule_zakaznik, this);
}

// The body runs before the members and the QObject base are destroyed, so the global pointer is
// already null while the module is taken apart.
TDataModule_zakaznik::~TDataModule_zakaznik()
{
    clearGlobal(DataModule_zakaznik, this);
}

// ----------------------------------------------------------------- goods

TDataModule_zbozi::TDataModule_zbozi(TDataModule_main &main, QObject *parent)
    : DataModuleBase(main, QStringLiteral("DataModule_zbozi"), parent)
{
    // Both joined tables have a BARVA column; the alias BARVA1 keeps the colour of the state apart
    // from that of the type.
    IBQZbozi = add(QStringLiteral("IBQZbozi"),
                   QStringLiteral("SELECT A.*, B.TYP, B.BARVA, C.STAV, C.BARVA AS BARVA1 FROM GOODS A "
                                  "JOIN TYPE_GOOD B ON A.ID_TYP=B.ID JOIN STATE_GOOD C ON A.ID_STAV=C.ID"));
    IBQZboziType = add(QStringLiteral("IBQZboziType"), QStringLiteral("SELECT * FROM TYPE_GOOD ORDER BY ID"));
    IBQZboziStavy = add(QStringLiteral("IBQZboziStavy"), QStringLiteral("SELECT * FROM STATE_GOOD ORDER BY ID"));
    IBQZboziAll = add(QStringLiteral("IBQZboziAll"), QStringLiteral("SELECT * FROM GOODS WHERE ID>0"));
    IBQZboziVyber = add(QStringLiteral("IBQZboziVyber"),
                        QStringLiteral("SELECT A.*, B.TYP, C.STAV FROM GOODS A JOIN TYPE_GOOD B ON A.ID_TYP=B.ID "
                                       "JOIN STATE_GOOD C ON A.ID_STAV=C.ID ORDER BY A.NAZEV"));
    // This and the next two share one statement, but only this one belongs to the reload group.
    IBQRezervace = add(QStringLiteral("IBQRezervace"), QStringLiteral("SELECT * FROM RESERVE"));
    IBQRezervacePanEvents = add(QStringLiteral("IBQRezervacePanEvents"), QStringLiteral("SELECT * FROM RESERVE"), false);
    IBQRezervaceAll = add(QStringLiteral("IBQRezervaceAll"), QStringLiteral("SELECT * FROM RESERVE"), false);
    IBQZboziGraf1 = add(QStringLiteral("IBQZboziGraf1"),
                        QStringLiteral("SELECT POCET_PUJC, NAZEV, ID FROM GOODS ORDER BY POCET_PUJC DESC, ID"));
    IBQZboziGraf2 = add(QStringLiteral("IBQZboziGraf2"), QStringLiteral("SELECT VYDELANO, NAZEV, ID FROM GOODS ORDER BY VYDELANO DESC, ID"));
    setGlobal(DataModule_zbozi, this);
}

TDataModule_zbozi::~TDataModule_zbozi()
{
    clearGlobal(DataModule_zbozi, this);
}

// --------------------------------------------------------------- rentals

QString TDataModule_vypujcka::wideBaseSql(const QString &condition)
{
    // The condition is pasted in unchanged and can use the alias A: "A.STAV_PUJC=1" gives "SELECT
    // A.* FROM RENT A WHERE A.STAV_PUJC=1". An empty one selects the whole table.
    QString sql = QStringLiteral("SELECT A.* FROM RENT A");
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return sql;
}

TDataModule_vypujcka::TDataModule_vypujcka(TDataModule_main &main, QObject *parent)
    : DataModuleBase(main, QStringLiteral("DataModule_vypujcka"), parent)
{
    // The lent and returned rentals as the rentals list shows them unfiltered,
    // by evidence number.
    IBQVypujckyP = addRental(lookups, QStringLiteral("IBQVypujckyP"), wideBaseSql(QStringLiteral("A.ID>0 AND A.STAV_PUJC=1")));
    IBQVypujckyV = addRental(lookups, QStringLiteral("IBQVypujckyV"), wideBaseSql(QStringLiteral("A.ID>0 AND A.STAV_PUJC=0")));
    // The statement has no ORDER BY; the order of these two lists is set on the query instead.
    IBQVypujckyP->setSortField(QStringLiteral("EVID_CISLO"), false);
    IBQVypujckyV->setSortField(QStringLiteral("EVID_CISLO"), false);
    IBQVypujckyAll = add(QStringLiteral("IBQVypujckyAll"), QStringLiteral("SELECT * FROM RENT"), false);
    IBQVypujckyAllVypujc = add(QStringLiteral("IBQVypujckyAllVypujc"), QStringLiteral("SELECT * FROM RENT WHERE STAV_PUJC=1"), false);
    IBQVypujckyGood = add(QStringLiteral("IBQVypujckyGood"), QStringLiteral("SELECT * FROM RENT_GOOD"), false);
    IBQVypujckyZakaznika = addRental(lookups, QStringLiteral("IBQVypujckyZakaznika"), wideBaseSql(QStringLiteral("A.STAV_PUJC=1")), false);
    IBQVypujckyZbozi = addRental(lookups, QStringLiteral("IBQVypujckyZbozi"), wideBaseSql(QStringLiteral("A.STAV_PUJC=1")), false);
    IBQVypujckyPocet = add(QStringLiteral("IBQVypujckyPocet"),
                           QStringLiteral("SELECT COUNT(*) AS POCET FROM RENT A JOIN RENT_GOOD B ON A.ID_ZBOZI1=B.ID "
                                          "WHERE A.STAV_PUJC=1 AND B.ID_ZBOZI=1"), false);
    IBQVypujckyZboziMesic = add(QStringLiteral("IBQVypujckyZboziMesic"),
                                QStringLiteral("SELECT EXTRACT(MONTH FROM A.PUJC_DO) AS MESIC FROM RENT A JOIN RENT_GOOD B "
                                               "ON A.ID_ZBOZI1=B.ID WHERE A.STAV_PUJC=1 AND B.ID_ZBOZI=1"), false);
    IBQVypFinance = add(QStringLiteral("IBQVypFinance"),
                        QStringLiteral("SELECT ID, EXTRACT(MONTH FROM PUJC_DO) AS MESIC, CENA_CELK FROM RENT "
                                       "WHERE STAV_PUJC=0 AND EXTRACT(YEAR FROM PUJC_DO)=?"));
    // The statement has a placeholder and the query is in the reload group, so a value must be
    // there before the first OpenQueries. The year is read once, when the module is built, and
    // stays until setParams is called again.
    IBQVypFinance->setParams({QDate::currentDate().year()});
    IBQVypFinanceZak = add(QStringLiteral("IBQVypFinanceZak"),
                           QStringLiteral("SELECT ID, EXTRACT(MONTH FROM PUJC_DO) AS MESIC, CENA_CELK FROM RENT "
                                          "WHERE STAV_PUJC=0 AND EXTRACT(YEAR FROM PUJC_DO)=? AND ID_ZAK=?"), false);
    // Values go by position: the year first, then ID_ZAK, which starts as 0.
    IBQVypFinanceZak->setParams({QDate::currentDate().year(), 0});
    IBQSmlouvy = add(QStringLiteral("IBQSmlouvy"), QStringLiteral("SELECT * FROM TEXT_CONTRACT"));
    // The looked-up tables follow the changes before the rental queries are patched.
    connect(&main, &TDataModule_main::changesArrived, this, [this](const ChangeSet &changes) {
        // Thousands of changed rows (an import): the rental lists load whole
        // again on the worker (ApplyJournal), their look-ups with them.
        for (const QString &table : RentalLookups::tableNames())
            if (changes.ids(table).size() >= TDataModule_main::kBulkChangeRows) {
                // One table at the limit is enough: with 1000 changed ids everything is dropped
                // and no table is patched, with 999 in each the patch below runs.
                lookups.clear();
                return;
            }
        // Has to finish inside the emit, before the open queries are patched. With both objects in
        // one thread the default connection calls this directly; a queued one would come too late.
        lookups.patch(m_main.transaction(), changes);
    });
    // The look-ups go together with the lists, so that rentals loaded later are not combined with
    // values from before the close.
    connect(&main, &TDataModule_main::queriesClosed, this, [this] { lookups.clear(); });
    setGlobal(DataModule_vypujcka, this);
}

TDataModule_vypujcka::~TDataModule_vypujcka()
{
    clearGlobal(DataModule_vypujcka, this);
}

// ------------------------------------------------------------- invoicing

TDataModule_faktura::TDataModule_faktura(TDataModule_main &main, QObject *parent)
    : DataModuleBase(main, QStringLiteral("DataModule_faktura"), parent)
{
    IBQOrganizace = add(QStringLiteral("IBQOrganizace"), QStringLiteral("SELECT * FROM KOLVEX"));
    IBQFakturyAll = add(QStringLiteral("IBQFakturyAll"), QStringLiteral("SELECT * FROM INVOICE"));
    // The left joins keep invoices that lack a payment form, a rental or a user; those columns are
    // then null. USERS is joined twice because the editing and the issuing user can differ, and
    // F.FORMA is renamed because A.* already brings a FORMA.
    IBQKnihaFaktur = add(QStringLiteral("IBQKnihaFaktur"),
                         QStringLiteral("SELECT A.*, F.FORMA AS FORMA_UHRADY, R.EVID_CISLO, U1.JMENO AS JMENO_EDIT, "
                                        "U2.JMENO AS JMENO_VYSTAV FROM INVOICE A "
                                        "LEFT JOIN INVOICE_FORM F ON A.FORMA=F.ID LEFT JOIN RENT R ON A.ID_VYP=R.ID "
                                        "LEFT JOIN USERS U1 ON A.USER_EDIT=U1.ID LEFT JOIN USERS U2 ON A.USER_VYSTAV=U2.ID"));
    IBQFormaPlatby = add(QStringLiteral("IBQFormaPlatby"), QStringLiteral("SELECT * FROM INVOICE_FORM ORDER BY ID"), false);
    IBQFaktFinance = add(QStringLiteral("IBQFaktFinance"),
                         QStringLiteral("SELECT FORMA, DAT_VYSTAV, CENA_S_DPH, NAZEV, JMENO, EXTRACT(MONTH FROM DAT_VYSTAV) AS MESIC "
                                        "FROM INVOICE WHERE EXTRACT(YEAR FROM DAT_VYSTAV)=?"), false);
    IBQFaktFinance->setParams({QDate::currentDate().year()});
    IBQPoctyFakt = add(QStringLiteral("IBQPoctyFakt"),
                       QStringLiteral("SELECT COUNT(ID) AS POCET, SUM(CENA_S_DPH) AS CENA_S_DPH, SUM(CENA_BEZ_DPH) AS CENA_BEZ_DPH "
                                      "FROM INVOICE WHERE ID>0 GROUP BY ID"), false);
    IBQFakturCelkem = add(QStringLiteral("IBQFakturCelkem"), QStringLiteral("SELECT DISTINCT COUNT(CIS_FAKT) AS POCET FROM INVOICE WHERE ID>0"), false);
    IBQFakturStorno = add(QStringLiteral("IBQFakturStorno"), QStringLiteral("SELECT COUNT(CIS_FAKT) AS POCET FROM INVOICE WHERE STORNO=1"), false);
    // COALESCE keeps the joined name from turning null: a null JMENO with NAZEV "Firma" gives
    // ",Firma".
    IBQFakturOdberatele = add(QStringLiteral("IBQFakturOdberatele"),
                              QStringLiteral("SELECT DISTINCT COALESCE(JMENO,'')||','||COALESCE(NAZEV,'') AS CELE_JMENO, JMENO, NAZEV "
                                             "FROM INVOICE ORDER BY NAZEV, JMENO"), false);
    setGlobal(DataModule_faktura, this);
}

TDataModule_faktura::~TDataModule_faktura()
{
    clearGlobal(DataModule_faktura, this);
}

// ----------------------------------------------------------------- users

TDataModule_user::TDataModule_user(TDataModule_main &main, QObject *parent)
    : DataModuleBase(main, QStringLiteral("DataModule_user"), parent)
{
    IBQUsers = add(QStringLiteral("IBQUsers"), QStringLiteral("SELECT * FROM USERS ORDER BY ID"));
    IBQPrehledUser = add(QStringLiteral("IBQPrehledUser"),
                         QStringLiteral("SELECT COUNT(USER_EDIT) AS POCET FROM RENT WHERE USER_EDIT=? GROUP BY USER_EDIT"), false);
    // Starts with user 1. Because of the GROUP BY, a user without edited rentals gives no row at
    // all, not a row with 0.
    IBQPrehledUser->setParams({1});
    setGlobal(DataModule_user, this);
}

TDataModule_user::~TDataModule_user()
{
    clearGlobal(DataModule_user, this);
}
