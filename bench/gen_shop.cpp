// gen_shop: makes a large shop for the benchmarks.
//
//   gen_shop <folder> [--customers N] [--goods N] [--rentals N] [--invoices N] [--reservations N]
//
// Creates <folder>/ZELM07.GDB with the program's own schema and starter rows
// (the password of "chief" is "bench") and fills it with believable Czech
// customers, goods, rentals with 1 to 15 goods each (about a fifth still lent),
// invoices for returned rentals and reservations. The random seed is fixed, so
// two runs give the same shop (only the dates follow today's date).
#include "base/programfolder.h"
#include "data/changejournal.h"
#include "data/dbcreate.h"
#include "data/fbclient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Every helper draws from this one generator, so the sequence of draws decides the whole shop.
// Adding, removing or reordering a single draw changes all the values that come after it. The
// standard does not fix how uniform_int_distribution maps the numbers, so another standard library
// may give a different shop from the same seed.
std::mt19937 rng(70707);

// Both ends are included, and lo must not be above hi. Callers that pick an index pass count - 1,
// so they need at least one element to choose from.
int pick(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// The draw runs from 1 to 100, so chance(15) is true for 1 to 15, chance(0) cannot be true and
// chance(100) cannot be false.
bool chance(int percent)
{
    return pick(1, 100) <= percent;
}

// N is deduced from the array itself, so the index stays in range when a list grows or shrinks.
// Entries are equally likely, so repeating one in a list gives it more weight.
template <size_t N>
QString any(const char *const (&list)[N])
{
    return QString::fromUtf8(list[size_t(pick(0, int(N) - 1))]);
}

const char *const kMaleFirst[] = {"Jan", "Petr", "Josef", "Pavel", "Martin", "Tomáš", "Jaroslav", "Miroslav", "Zdeněk",
                                  "Václav", "Michal", "František", "Jiří", "Lukáš", "Jakub", "Milan", "Ondřej", "Radek",
                                  "Vojtěch", "Stanislav", "Aleš", "Libor", "Dušan", "Bohumil", "Květoslav"};
const char *const kFemaleFirst[] = {"Jana", "Marie", "Eva", "Hana", "Anna", "Lenka", "Kateřina", "Lucie", "Věra",
                                    "Alena", "Petra", "Jaroslava", "Veronika", "Martina", "Tereza", "Zuzana",
                                    "Michaela", "Ludmila", "Šárka", "Barbora", "Radka", "Žaneta"};
// Surnames in their male and female forms.
const char *const kSurnames[][2] = {
    {"Novák", "Nováková"},       {"Svoboda", "Svobodová"},     {"Novotný", "Novotná"},
    {"Dvořák", "Dvořáková"},     {"Černý", "Černá"},           {"Procházka", "Procházková"},
    {"Kučera", "Kučerová"},      {"Veselý", "Veselá"},         {"Horák", "Horáková"},
    {"Němec", "Němcová"},        {"Marek", "Marková"},         {"Pokorný", "Pokorná"},
    {"Pospíšil", "Pospíšilová"}, {"Hájek", "Hájková"},         {"Jelínek", "Jelínková"},
    {"Král", "Králová"},         {"Růžička", "Růžičková"},     {"Beneš", "Benešová"},
    {"Fiala", "Fialová"},        {"Sedláček", "Sedláčková"},   {"Doležal", "Doležalová"},
    {"Zeman", "Zemanová"},       {"Kolář", "Kolářová"},        {"Navrátil", "Navrátilová"},
    {"Čermák", "Čermáková"},     {"Urban", "Urbanová"},        {"Vaněk", "Vaňková"},
    {"Blažek", "Blažková"},      {"Kříž", "Křížová"},          {"Kovář", "Kovářová"},
    {"Bartoš", "Bartošová"},     {"Vlček", "Vlčková"},         {"Polák", "Poláková"},
    {"Musil", "Musilová"},       {"Kopecký", "Kopecká"},       {"Šimek", "Šimková"},
    {"Konečný", "Konečná"},      {"Malý", "Malá"},             {"Holub", "Holubová"},
    {"Štěpánek", "Štěpánková"},  {"Kadlec", "Kadlecová"},      {"Dostál", "Dostálová"},
    {"Staněk", "Staňková"},      {"Soukup", "Soukupová"},      {"Šťastný", "Šťastná"},
    {"Mareš", "Marešová"},       {"Sýkora", "Sýkorová"},       {"Valenta", "Valentová"},
    {"Vávra", "Vávrová"},        {"Matoušek", "Matoušková"},   {"Říha", "Říhová"},
    {"Ševčík", "Ševčíková"},     {"Bureš", "Burešová"},        {"Hrubý", "Hrubá"},
    {"Tichý", "Tichá"},          {"Žák", "Žáková"},            {"Ježek", "Ježková"},
};
const char *const kCompanyWords[] = {"Stavby", "Stavitelství", "Zahrady", "Řemesla", "Instalace", "Elektro",
                                     "Pokrývačství", "Truhlářství", "Zednictví", "Malířství", "Úklid", "Sady",
                                     "Realit", "Obklady", "Podlahy", "Izolace", "Kovovýroba", "Tesařství"};
// "s.r.o." stands here three times out of seven to make it the most frequent form. The empty entry
// gives a firm without a legal form; makeCustomer trims the space that it leaves behind.
const char *const kCompanyForms[] = {"s.r.o.", "s.r.o.", "s.r.o.", "a.s.", "v.o.s.", "spol. s r.o.", ""};
const char *const kStreets[] = {"Masarykova", "Husova", "Nádražní", "Školní", "Polní", "Lipová", "Zahradní",
                                "Krátká", "Dlouhá", "Palackého", "Komenského", "Tyršova", "Žižkova", "Havlíčkova",
                                "Jiráskova", "Sokolská", "Okružní", "Průmyslová", "Na Výsluní", "U Potoka",
                                "Třída Kpt. Jaroše", "Nábřeží Svobody", "Pod Kaštany", "Smetanova", "Vídeňská"};
// Town and postcode share a row, so address() draws one row index and takes both columns from it.
const char *const kCities[][2] = {{"Brno", "602 00"},    {"Blansko", "678 01"},  {"Kuřim", "664 34"},
                                  {"Tišnov", "666 01"},  {"Vyškov", "682 01"},   {"Boskovice", "680 01"},
                                  {"Adamov", "679 04"},  {"Šlapanice", "664 51"}, {"Rosice", "665 01"},
                                  {"Židlochovice", "667 01"}, {"Hustopeče", "693 01"}, {"Ivančice", "664 91"},
                                  {"Modřice", "664 42"}, {"Slavkov u Brna", "684 01"}, {"Letovice", "679 61"}};
const char *const kMailDomains[] = {"seznam.cz", "email.cz", "centrum.cz", "gmail.com", "volny.cz", "post.cz"};
const char *const kAuthorities[] = {"MěÚ Blansko", "Magistrát města Brna", "MěÚ Tišnov", "MěÚ Vyškov", "MěÚ Kuřim",
                                    "MěÚ Boskovice"};
const char *const kCustomerNotes[] = {
    "Platí vždy hotově, spolehlivý.",
    "Volat raději odpoledne po 15. hodině, dopoledne nebere telefon.",
    "Stálý zákazník, při delším pronájmu nabídnout slevu dohodou.",
    "Minule vrátil stroj pozdě a neuklizený, účtován poplatek za čištění. Příště vyžadovat vyšší zálohu.",
    "Firma si půjčuje hlavně stavební techniku na jaře a na podzim; fakturu posílat na e-mail účtárny.",
    "Pozor – dvakrát nevrátil příslušenství (nabíječka, sada vrtáků). Kontrolovat při vrácení kompletnost.",
    "Doporučen panem Novákem.",
    "Odvoz a dovoz zboží sjednán zvlášť, adresa stavby se mění, vždy se zeptat na aktuální místo.",
};
const char *const kGoodKinds[] = {"Vrtací kladivo", "Úhlová bruska", "Aku šroubovák", "Bourací kladivo", "Míchačka",
                                  "Vibrační deska", "Lešení", "Motorová pila", "Křovinořez", "Vertikutátor",
                                  "Sekačka", "Štípač dřeva", "Kolo", "Stan", "Paddleboard", "Střešní box", "Tepovač",
                                  "Žebřík", "Vysoušeč", "Plotostřih", "Pila ocaska", "Hoblík", "Frézka",
                                  "Kompresor", "Tlaková myčka", "Elektrocentrála", "Přívěsný vozík", "Svářečka",
                                  "Řezačka dlažby", "Vysavač"};
const char *const kBrands[] = {"Bosch", "Makita", "Hilti", "Stihl", "Husqvarna", "Kärcher", "DeWalt", "Metabo",
                               "Festool", "Güde", "Scheppach", "Einhell"};
const char *const kGoodDescriptions[] = {
    "Včetně kufru a základní sady příslušenství.",
    "Benzínový motor, před vrácením dotankovat.",
    "230 V, prodlužovací kabel 25 m zapůjčujeme zvlášť.",
    "Dvě baterie 18 V a rychlonabíječka, kufr Makpac.",
    "Hmotnost 90 kg, převoz jen přívěsem nebo dodávkou; k dispozici nájezdy.",
    "",
};
// Five of the eleven entries are empty, so a little under half of the rental goods carry no note.
const char *const kSlotNotes[] = {"", "", "", "", "", "vráceno bez nabíječky", "poškrábaný kryt", "s kufrem",
                                  "nová pilová řetěz", "2 ks baterie", "vyčistit před dalším půjčením"};
const char *const kReserveTexts[] = {"Potvrzeno telefonicky", "Přijde si pro to ráno v 8:00",
                                     "Záloha zaplacena předem převodem", "Rezervace přes e-mail, ověřit den předem", ""};

// Decomposition splits an accented letter into its base letter and a combining mark, and the
// pattern then drops the marks along with spaces and punctuation: "Dvořák" becomes "dvorak". A
// letter that has no decomposition would be dropped whole, not replaced.
QString ascii(const QString &s)
{
    QString out = s.normalized(QString::NormalizationForm_D);
    out.remove(QRegularExpression(QStringLiteral("[^a-zA-Z0-9]")));
    return out.toLower();
}

// Returns text, not a number, so leading zeros survive and the length is exactly n.
QString digits(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + pick(0, 9));
    return s;
}

QString phone()
{
    return QStringLiteral("%1 %2 %3").arg(pick(601, 777)).arg(digits(3)).arg(digits(3));
}

struct Address {
    QString street, number, city, psc;
};

// The town index is drawn once so that the town and its postcode match. About 15 % of the house
// numbers get a second part, as in "12/7".
Address address()
{
    const int c = pick(0, int(std::size(kCities)) - 1);
    return {any(kStreets), QString::number(pick(1, 180)) + (chance(15) ? QStringLiteral("/%1").arg(pick(1, 40)) : QString()),
            QString::fromUtf8(kCities[c][0]), QString::fromUtf8(kCities[c][1])};
}

// A customer planned in memory. The position in main's vector gives the database ID: index 0 is
// written as ID 1. aktPujc stays -1 until a rental picks the customer, then counts the goods-out
// rentals still open, while pocet counts only the returned ones.
struct Customer {
    int typ = 1;
    QString jmeno, firma, ico, dic, tel1, tel2, email, web, rodneCis, cisloOp, vydanoOp;
    QDateTime denVydaniOp;
    Address fa, da1;
    // Tells makeCustomer whether to fill da1. The insert writes da1 in either case, so without a
    // second address its default, empty strings go in.
    bool hasDa1 = false;
    QString poznamky;
    int sleva = 0;
    // Kept by the rentals.
    int aktPujc = -1, pocet = 0;
    double vydelano = 0;
};

// The sex is drawn first, because it selects both the first-name list and the surname column. The
// result is first name, one space, surname; makeCustomer splits at that space, so a first name
// containing a space would break the split. Pass a pointer when the sex is needed later, as for
// the birth number.
QString personName(bool *female = nullptr)
{
    const bool f = chance(45);
    if (female)
        *female = f;
    const auto &sn = kSurnames[size_t(pick(0, int(std::size(kSurnames)) - 1))];
    return (f ? any(kFemaleFirst) : any(kMaleFirst)) + QLatin1Char(' ') + QString::fromUtf8(sn[f ? 1 : 0]);
}

Customer makeCustomer()
{
    Customer c;
    bool female = false;
    c.jmeno = personName(&female);
    // The second chance applies only to the 70 % left by the first, so the shares are 30 % type 3,
    // about 24.5 % type 2 and about 45.5 % type 1.
    c.typ = chance(30) ? 3 : (chance(35) ? 2 : 1);
    // The discount is a percentage that follows from the type; the rentals take it from here for
    // stored customers.
    c.sleva = c.typ == 3 ? 10 : (c.typ == 2 ? 5 : 0);
    if (c.typ == 3) {
        const QString surname = c.jmeno.section(QLatin1Char(' '), 1);
        // Gives names such as "Stavby Novák s.r.o." or "Novák a syn a.s.", so the firm carries the
        // surname of its contact person.
        c.firma = (chance(50) ? any(kCompanyWords) + QLatin1Char(' ') + surname : surname + QStringLiteral(" a syn"))
                  + QLatin1Char(' ') + any(kCompanyForms);
        c.firma = c.firma.trimmed();
        c.ico = digits(8);
        c.dic = chance(70) ? QStringLiteral("CZ") + c.ico : QString();
        c.web = chance(40) ? QStringLiteral("www.%1.cz").arg(ascii(surname)) : QString();
    }
    c.tel1 = phone();
    c.tel2 = chance(20) ? phone() : QString();
    // The address is built from the customer's own name without accents, such as tomas.dvorak
    // before the @. The other 30 % keep an empty e-mail.
    if (chance(70))
        c.email = QStringLiteral("%1.%2@%3").arg(ascii(c.jmeno.section(QLatin1Char(' '), 0, 0)),
                                                 ascii(c.jmeno.section(QLatin1Char(' '), 1)), any(kMailDomains));
    // The birth number is year, month and day in two digits each, a slash and four more digits,
    // with 50 added to the month for women. A woman born on 7 March 1985 gets 855307/ and four
    // digits; 2004 is padded to 04.
    const int year = pick(1950, 2004);
    c.rodneCis = QStringLiteral("%1%2%3/%4")
                     .arg(year % 100, 2, 10, QLatin1Char('0'))
                     .arg(pick(1, 12) + (female ? 50 : 0), 2, 10, QLatin1Char('0'))
                     .arg(pick(1, 28), 2, 10, QLatin1Char('0'))
                     .arg(digits(4));
    c.cisloOp = digits(9);
    c.vydanoOp = any(kAuthorities);
    // Days stop at 28 so that any month and year drawn makes a valid date. The birth number above
    // keeps the same limit.
    c.denVydaniOp = QDate(pick(2015, 2024), pick(1, 12), pick(1, 28)).startOfDay();
    c.fa = address();
    c.hasDa1 = chance(15);
    if (c.hasDa1)
        c.da1 = address();
    if (chance(25))
        c.poznamky = any(kCustomerNotes);
    return c;
}

// A good planned in memory, written as ID index + 1. pujceni is -1 while no rental has used it, 0
// once it was rented and returned, and 1 while it is lent; outFrom and outTo mean something only
// in the last case.
struct Good {
    QString nazev, popis, kod1, kod2;
    // These have no default values, so makeGood has to set each of them; a field added here needs
    // a line there too.
    int typ, stav, c1, c2, c3, zaloha, rok;
    QVariant kontrola1;
    // Kept by the rentals.
    int pujceni = -1, pocet = 0, rezervace = 0;
    QDateTime outFrom, outTo;
    double vydelano = 0;
};

// id is the 1-based database ID, which main passes as index + 1, so that names and codes agree
// with the row written later.
Good makeGood(int id)
{
    Good g;
    // The text is cut to 26 characters before the number is added, so a space and at most two
    // digits bring the name to no more than 29. The number repeats after a hundred goods: goods 7
    // and 107 both end in 7.
    g.nazev = (any(kGoodKinds) + QLatin1Char(' ') + any(kBrands)).left(26) + QStringLiteral(" %1").arg(id % 100);
    g.popis = any(kGoodDescriptions);
    // Unique for each good, since it comes straight from the ID: good 1 gets INV-10001.
    g.kod1 = QStringLiteral("INV-%1").arg(10000 + id);
    g.kod2 = chance(30) ? QStringLiteral("SN%1").arg(digits(10)) : QString();
    g.typ = pick(1, 4);
    g.stav = pick(1, 4);
    // The first price is 50 to 800 in steps of ten, and the other two are 80 % and 60 % of it.
    // Because it is a multiple of ten, the integer divisions lose nothing: 250 gives 200 and 150.
    g.c1 = pick(5, 80) * 10;
    g.c2 = g.c1 * 8 / 10;
    g.c3 = g.c1 * 6 / 10;
    g.zaloha = pick(1, 20) * 500;
    g.rok = pick(2012, 2024);
    // Only types 2 and 3 get a check date, from 30 days ago to a year ahead, so some are already
    // past. For the other types the variant stays null, which also leaves the description empty in
    // the goods insert.
    if (g.typ == 2 || g.typ == 3)
        g.kontrola1 = QDate::currentDate().addDays(pick(-30, 365)).startOfDay();
    return g;
}

// Commits every so many rows, so no transaction grows too large.
class Batch {
public:
    // Keeps only a reference, so the transaction must outlive the batch and be started before the
    // first row.
    explicit Batch(db::Transaction &t) : m_t(t) {}
    // Call it once after each inserted row. On every 10000th row it commits and at once starts the
    // transaction again, so the caller can go on with the same statements. Rows committed this way
    // stay in the file if a later insert fails, and the last partial batch is left for main to
    // commit.
    void row()
    {
        if (++m_rows % 10000 == 0) {
            m_t.commit();
            m_t.start();
        }
    }
    // Runs on across the commits, so at the end it holds all rows counted by row(), without the
    // starter rows.
    qint64 rows() const { return m_rows; }

private:
    db::Transaction &m_t;
    qint64 m_rows = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes a large shop database for the benchmarks."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Folder for ZELM07.GDB."));
    const QCommandLineOption oCustomers(QStringLiteral("customers"), QStringLiteral("Customers."), QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption oGoods(QStringLiteral("goods"), QStringLiteral("Goods."), QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption oRentals(QStringLiteral("rentals"), QStringLiteral("Rentals."), QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption oInvoices(QStringLiteral("invoices"), QStringLiteral("Invoices."), QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption oReservations(QStringLiteral("reservations"), QStringLiteral("Reservations."), QStringLiteral("N"),
                                           QStringLiteral("5000"));
    parser.addOptions({oCustomers, oGoods, oRentals, oInvoices, oReservations});
    parser.process(app);
    // showHelp prints the usage and ends the program with status 2, so the code below can rely on
    // exactly one folder.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    // Text that is not a number converts to 0 and is then raised to the minimum. At least one
    // customer is needed because rentals, leftover invoices and reservations draw an index up to
    // nCustomers - 1.
    const int nCustomers = std::max(1, parser.value(oCustomers).toInt());
    // A rental takes up to 15 different goods, and the loop that chooses them would not end with
    // fewer to choose from. So --goods 5 still makes 15.
    const int nGoods = std::max(15, parser.value(oGoods).toInt());
    const int nRentals = std::max(0, parser.value(oRentals).toInt());
    const int nInvoices = std::max(0, parser.value(oInvoices).toInt());
    const int nReservations = std::max(0, parser.value(oReservations).toInt());

    const QString folder = QDir(parser.positionalArguments().first()).absolutePath();
    QDir().mkpath(folder);
    qputenv("KOLVEX_HOME", folder.toLocal8Bit());
    db::prepareEnvironment(folder, FirebirdFolder());
    const QString file = folder + QStringLiteral("/ZELM07.GDB");

    QElapsedTimer clock;
    clock.start();
    try {
        CreateOptions options;
        options.chiefPassword = QStringLiteral("bench");
        CreateShopDatabase(file, options);

        db::Attachment att;
        att.open(file, db::LoginParams{});
        // A shop made in bulk has no history for the change journal: the
        // triggers rest while the rows go in.
        for (const QString &table : ChangeJournal::tables())
            att.executeImmediate(QStringLiteral("ALTER TRIGGER %1_EVENT_DB INACTIVE").arg(table));
        // Started only after the triggers are off. The batch and all prepared inserts below share
        // this one transaction.
        db::Transaction t(att);
        t.start();
        Batch batch(t);

        // Everything is planned in memory first, so the customers' and goods'
        // running figures agree with their rentals when the rows are written.
        std::vector<Customer> customers;
        customers.reserve(size_t(nCustomers));
        for (int i = 0; i < nCustomers; ++i)
            customers.push_back(makeCustomer());
        std::vector<Good> goods;
        goods.reserve(size_t(nGoods));
        for (int i = 0; i < nGoods; ++i)
            goods.push_back(makeGood(i + 1));

        // Cut down to the full hour; the dates of rentals, leftover invoices and reservations are
        // counted from this one moment.
        const QDateTime now(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0));
        // A fifth by integer division: 100000 rentals leave 20000 lent, while 4 rentals leave
        // none.
        const int nLent = nRentals / 5;
        // Invoices go to every k-th returned rental.
        const int nReturned = nRentals - nLent;
        // With 80000 returned rentals and 20000 invoices the step is 4. The division rounds down,
        // so 30000 invoices give a step of 2 and the quota is used up at rental 60000. The lower
        // limit of 1 covers more invoices than returned rentals, and 0 means no invoices, which is
        // tested before the modulo below.
        const int invoiceEvery = nInvoices > 0 ? std::max(1, nReturned / nInvoices) : 0;
        int invoiceNo = 0;

        // The inserts are prepared once and executed again for each row. Values are bound by
        // position, so a change in a column list must be repeated in the matching execute call.
        db::Statement insRentGood(t, QStringLiteral(
            "INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        db::Statement insRent(t, QStringLiteral(
            "INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, PUJC_OD, PUJC_DO, CENA_CELK, ZALOHA_CELK, SLEVA, CIS_FAKT, "
            "ID_ZAK, ZAK_JMENO, ZAK_FIRMA, ZAK_ICO, ZAK_DIC, ZAK_CISLOOP, ZAK_VYSTAVOP, ZAK_DENVYDANIOP, ZAK_RODNEC, "
            "ZAK_FULICE, ZAK_FCISLO, ZAK_FMESTO, ZAK_FPSC, ZAK_TEL, ZAK_OSTATNI, ZAS_JMENO, ZAS_CISLOOP, ZAS_VYSTAVOP, "
            "ZAS_RODNEC, ZAS_DENVYDANIOP, "
            "ID_ZBOZI1, ID_ZBOZI2, ID_ZBOZI3, ID_ZBOZI4, ID_ZBOZI5, ID_ZBOZI6, ID_ZBOZI7, ID_ZBOZI8, ID_ZBOZI9, "
            "ID_ZBOZI10, ID_ZBOZI11, ID_ZBOZI12, ID_ZBOZI13, ID_ZBOZI14, ID_ZBOZI15, USER_PUJC, USER_EDIT) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // USER_VYSTAV and USER_EDIT are written as the constant 1 in the SQL, so the bound values
        // go straight from STORNO to SLEVA.
        db::Statement insInvoice(t, QStringLiteral(
            "INSERT INTO INVOICE (ID, CIS_FAKT, ID_VYP, FORMA, STORNO, USER_VYSTAV, USER_EDIT, SLEVA, NAZEV, JMENO, ICO, DIC, "
            "ULICE, CISLO, MESTO, PSC, STAT, DAT_VYSTAV, DAT_UZP, DAT_SPLAT, TEXT, UCET, CENA_S_DPH, CENA_BEZ_DPH) "
            "VALUES (?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

        // Rentals: the oldest returned, the newest nLent still lent; rental IDs follow time.
        int rentGoodId = 0;
        for (int r = 1; r <= nRentals; ++r) {
            // With the default sizes, rentals 1 to 80000 are returned and 80001 to 100000 are
            // lent.
            const bool lent = r > nRentals - nLent;
            const bool stored = !chance(8); // else a customer typed in by hand
            // Drawn even when the customer is typed in by hand; it is used only if stored is true.
            const int custIdx = pick(0, nCustomers - 1);
            Customer typedIn;
            if (!stored) {
                typedIn.jmeno = personName();
                typedIn.tel1 = phone();
                typedIn.fa = address();
                typedIn.cisloOp = digits(9);
                typedIn.vydanoOp = any(kAuthorities);
                typedIn.denVydaniOp = QDate(pick(2015, 2024), pick(1, 12), pick(1, 28)).startOfDay();
                typedIn.rodneCis = digits(6) + QLatin1Char('/') + digits(4);
            }
            // The reference stays valid through the loop body: the customers vector no longer
            // grows, and typedIn lives as long as the iteration.
            const Customer &c = stored ? customers[size_t(custIdx)] : typedIn;

            // Returned rentals start at least 20 days back and lent ones at most 20, so the two
            // groups do not mix. With 80000 returned, rental 40000 lies 20 + 900 days back plus 0
            // to 3, and rental 1 about 1820. The small random part lets neighbouring rentals swap
            // days.
            QDateTime from;
            if (lent)
                from = now.addDays(-pick(0, 20));
            else // spread over the last five years, older rentals first
                from = now.addDays(-20 - qint64(double(nReturned - r) / std::max(1, nReturned) * 1800) - pick(0, 3));
            from.setTime(QTime(pick(7, 17), chance(50) ? 0 : 30));
            // Seven in ten rentals are short, 1 to 3 days; the rest run 4 to 30. A lent rental may
            // therefore already be past its end date.
            const int days = chance(70) ? pick(1, 3) : pick(4, 30);
            const QDateTime to = from.addDays(days);

            const int nSlots = pick(1, 15);
            QVariantList slotIds;
            int price = 0, deposit = 0;
            std::vector<int> chosen;
            // Draws again whenever a good was already chosen, so a rental holds each good only
            // once. This ends only because nGoods is at least 15.
            while (int(chosen.size()) < nSlots) {
                const int g = pick(0, nGoods - 1);
                if (std::find(chosen.begin(), chosen.end(), g) == chosen.end())
                    chosen.push_back(g);
            }
            for (int g : chosen) {
                Good &gd = goods[size_t(g)];
                // Numbers the rental goods through all rentals. The ID is kept in slotIds, because
                // the RENT row, written after its goods, refers to them by it.
                ++rentGoodId;
                insRentGood.execute({rentGoodId, g + 1, gd.c1, gd.c2, gd.c3, gd.zaloha, any(kSlotNotes)});
                batch.row();
                slotIds << rentGoodId;
                // Uses the first price for any length of rental: 250 a day for 3 days adds 750.
                // Deposits are added once, whatever the number of days.
                price += gd.c1 * days;
                deposit += gd.zaloha;
                if (lent) {
                    gd.pujceni = 1;
                    gd.outFrom = from;
                    gd.outTo = to;
                } else {
                    gd.pocet += 1;
                    // Turns -1 into 0 at the first return. Lent rentals come after all returned
                    // ones in the loop, so a good lent by any of them ends at 1.
                    if (gd.pujceni != 1)
                        gd.pujceni = 0;
                }
            }
            // RENT has fifteen fixed goods columns, so the unused ones are filled with 0; a rental
            // with 4 goods gets 11 zeros.
            while (slotIds.size() < 15)
                slotIds << 0;
            const int sleva = stored ? c.sleva : 0;
            // Dividing by 100.0 keeps the fraction: 1250 with 5 % off gives 1187.5. The product
            // before it fits an int, as 15 goods at 800 for 30 days make 360000.
            const double total = price * (100 - sleva) / 100.0;
            if (!lent)
                for (int g : chosen)
                    goods[size_t(g)].vydelano += total;
            // A customer typed in by hand has no row in CUSTOMERS, so there are no running figures
            // to update.
            if (stored) {
                Customer &sc = customers[size_t(custIdx)];
                // The max lifts the initial -1 to 0 at the first rental, so a customer with
                // returned rentals only ends at 0 and one that was not picked stays at -1.
                sc.aktPujc = std::max(0, sc.aktPujc) + (lent ? 1 : 0);
                sc.vydelano += lent ? total : 2 * total;
                if (!lent)
                    sc.pocet += 1;
            }

            QString cisFakt;
            // Only returned rentals qualify, and the last test stops the numbering at the
            // requested count when the rounded-down step would give more.
            const bool invoiced = !lent && invoiceEvery > 0 && r % invoiceEvery == 0 && invoiceNo < nInvoices;
            const int year = to.date().year();
            if (invoiced) {
                ++invoiceNo;
                // Year of the rental's end followed by the running number in five digits: invoice
                // 12 in 2024 becomes 202400012. The running number does not start again with a new
                // year.
                cisFakt = QStringLiteral("%1%2").arg(year).arg(invoiceNo, 5, 10, QLatin1Char('0'));
            }
            const bool representative = chance(5);
            // The order must follow the column list of insRent exactly, with the fifteen slots and
            // the two user columns added below. ID_ZAK is 0 for a customer typed in by hand, while
            // the name and address are copied into the rental in both cases. Without a
            // representative the ZAS_ texts are empty and the date is null.
            QVariantList p{r, r, lent ? 1 : 0, from, to, total, deposit, sleva, cisFakt, stored ? custIdx + 1 : 0,
                           c.jmeno, c.firma, c.ico, c.dic, c.cisloOp, c.vydanoOp, c.denVydaniOp.isValid() ? QVariant(c.denVydaniOp) : QVariant(),
                           c.rodneCis, c.fa.street, c.fa.number, c.fa.city, c.fa.psc, c.tel1,
                           chance(10) ? QStringLiteral("Přijede vlastní dodávkou.") : QString(),
                           representative ? personName() : QString(), representative ? digits(9) : QString(),
                           representative ? any(kAuthorities) : QString(), representative ? digits(6) + QLatin1Char('/') + digits(4) : QString(),
                           representative ? QVariant(QDate(2020, 5, 4).startOfDay()) : QVariant()};
            p << slotIds << 1 << 1;
            insRent.execute(p);
            batch.row();

            if (invoiced) {
                const double withVat = total;
                // The invoice is dated on the day the rental ends, at midnight, and falls due 14
                // days later.
                const QDateTime issued(to.date(), QTime(0, 0));
                // FORMA alternates between 2 for odd and 1 for even invoice numbers, and about 3 %
                // are marked STORNO. The price without VAT is the total divided by 1.21 and
                // rounded to two decimals: 750 gives 619.83.
                insInvoice.execute({invoiceNo, cisFakt.toLongLong(), r, 1 + invoiceNo % 2, chance(3) ? 1 : 0, sleva,
                                    c.firma, c.jmeno, c.ico, c.dic, c.fa.street, c.fa.number, c.fa.city, c.fa.psc,
                                    QStringLiteral("Česká republika"), issued, issued, issued.addDays(14),
                                    QStringLiteral("Fakturujeme vám pronájem zboží dle smlouvy č. %1 za období %2 – %3.")
                                        .arg(r)
                                        .arg(from.date().toString(QStringLiteral("d.M.yyyy")), to.date().toString(QStringLiteral("d.M.yyyy"))),
                                    QStringLiteral("123456789/0800"), withVat, qRound(withVat / 1.21 * 100) / 100.0});
                batch.row();
            }
        }
        // Any invoices left over go without a rental.
        while (invoiceNo < nInvoices) {
            // Reached when there are too few returned rentals: with 100 rentals and 20000
            // invoices, 80 were made above and 19920 follow here. The counter goes on, so IDs and
            // invoice numbers stay unique, and ID_VYP is 0.
            ++invoiceNo;
            const Customer &c = customers[size_t(pick(0, nCustomers - 1))];
            const QDateTime issued = now.addDays(-pick(0, 1800));
            const double withVat = pick(100, 20000);
            insInvoice.execute({invoiceNo, QStringLiteral("%1%2").arg(issued.date().year()).arg(invoiceNo, 5, 10, QLatin1Char('0')).toLongLong(),
                                0, 1 + invoiceNo % 2, 0, 0, c.firma, c.jmeno, c.ico, c.dic, c.fa.street, c.fa.number,
                                c.fa.city, c.fa.psc, QStringLiteral("Česká republika"), issued, issued, issued.addDays(14),
                                QStringLiteral("Fakturujeme vám prodej spotřebního materiálu."), QStringLiteral("123456789/0800"),
                                withVat, qRound(withVat / 1.21 * 100) / 100.0});
            batch.row();
        }

        // Reservations, mostly in the coming weeks.
        db::Statement insReserve(t, QStringLiteral(
            "INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK, TEXT) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= nReservations; ++i) {
            const int g = pick(0, nGoods - 1);
            // From 60 days back to 120 days ahead, so about two thirds start after today and the
            // rest give the shop some past reservations.
            QDateTime from = now.addDays(pick(-60, 120));
            from.setTime(QTime(pick(7, 16), 0));
            const Customer &c = customers[size_t(pick(0, nCustomers - 1))];
            // Counts past reservations too. This has to happen before the goods are written below,
            // since the figure goes into their rows.
            goods[size_t(g)].rezervace += 1;
            // The reservation is in the firm's name if there is one, otherwise in the person's.
            insReserve.execute({i, g + 1, from, from.addDays(pick(1, 7)), c.firma.isEmpty() ? c.jmeno : c.firma, any(kReserveTexts)});
            batch.row();
        }

        db::Statement insCustomer(t, QStringLiteral(
            "INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, FIRMA, ICO, DIC, TEL1, TEL2, TEL3, EMAIL, WEB, ICQ, RODNE_CIS, "
            "CISLO_OP, VYDANO_OP, DENVYDANI_OP, FA_ULICE, FA_CISLO, FA_MESTO, FA_PSC, DA1_ULICE, DA1_CISLO, DA1_MESTO, "
            "DA1_PSC, DA2_ULICE, DA2_CISLO, DA2_MESTO, DA2_PSC, DA3_ULICE, DA3_CISLO, DA3_MESTO, DA3_PSC, SLEVA, "
            "AKT_PUJC, POCET_PRONAJMU, VYDELANO, POZNAMKY) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?)"));
        // Written after the rentals, because only now are aktPujc, pocet and vydelano final. The
        // ID must be i + 1, since the rentals already refer to their customers that way.
        for (int i = 0; i < nCustomers; ++i) {
            const Customer &c = customers[size_t(i)];
            // The empty strings stand for TEL3, ICQ and the DA2 and DA3 addresses, which the plan
            // does not fill.
            insCustomer.execute({i + 1, c.typ, c.jmeno, c.firma, c.ico, c.dic, c.tel1, c.tel2, QString(), c.email, c.web,
                                 QString(), c.rodneCis, c.cisloOp, c.vydanoOp, c.denVydaniOp, c.fa.street, c.fa.number,
                                 c.fa.city, c.fa.psc, c.da1.street, c.da1.number, c.da1.city, c.da1.psc, QString(),
                                 QString(), QString(), QString(), QString(), QString(), QString(), QString(), c.sleva,
                                 c.aktPujc, c.pocet, c.vydelano, c.poznamky});
            batch.row();
        }

        db::Statement insGood(t, QStringLiteral(
            "INSERT INTO GOODS (ID, NAZEV, POPIS, ID_TYP, ID_STAV, CENA1, CENA2, CENA3, ZALOHA, KOD1, KOD2, ROK_PORIZENI, "
            "KONTROLA1, KONTROLA2, KONTROLA1_POPIS, KONTROLA2_POPIS, POZNAMKY, FOTO, PUJCENI, PUJCENO_OD, PUJCENO_DO, "
            "POCET_PUJC, VYDELANO, REZERVACE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < nGoods; ++i) {
            const Good &g = goods[size_t(i)];
            // The lending dates go in only for goods still out; for returned or unused goods they
            // are null.
            const bool out = g.pujceni == 1;
            insGood.execute({i + 1, g.nazev, g.popis, g.typ, g.stav, g.c1, g.c2, g.c3, g.zaloha, g.kod1, g.kod2, g.rok,
                             g.kontrola1, QVariant(), g.kontrola1.isNull() ? QString() : QStringLiteral("Revize elektro"),
                             QString(), chance(10) ? QStringLiteral("Uloženo ve skladu B, regál 4.") : QString(), QString(),
                             g.pujceni, out ? QVariant(g.outFrom) : QVariant(), out ? QVariant(g.outTo) : QVariant(),
                             g.pocet, g.vydelano, g.rezervace});
            batch.row();
        }
        // Commits the rows since the last full batch; row() has left the transaction started even
        // if that batch ended exactly here.
        t.commit();
        // The triggers come back only after the final commit, so that none of the bulk rows is
        // inserted while they are active.
        for (const QString &table : ChangeJournal::tables())
            att.executeImmediate(QStringLiteral("ALTER TRIGGER %1_EVENT_DB ACTIVE").arg(table));
        att.close();
        // rentGoodId and invoiceNo rise by one for each row, so their last values serve as the
        // counts.
        std::printf("%s: %d customers, %d goods, %d rentals with %d rental goods, %d invoices, %d reservations "
                    "(%lld rows in %.1f s)\n",
                    qPrintable(file), nCustomers, nGoods, nRentals, rentGoodId, invoiceNo, nReservations,
                    batch.rows(), clock.elapsed() / 1000.0);
    } catch (const db::DbError &e) {
        // Any database error from creating the file to closing it ends here with status 1.
        std::fprintf(stderr, "gen_shop: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
