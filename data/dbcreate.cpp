/*
 * Creates a new shop database: the schema script is cut into single statements and run, the
 * upgrade steps follow, and then one transaction adds the starter rows and, if asked for, the demo
 * rows. That order matters, because the rows need the tables and the demo rows refer to starter
 * rows by their fixed ids. The row functions write in the caller's transaction and leave the
 * commit to it. The demo part keeps running totals in memory while it adds rentals and writes them
 * back to goods and customers afterwards.
 */
#include "data/dbcreate.h"
#include "data/schemaupgrade.h"

#include "base/passwordhash.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <random>

// Cuts at the current terminator and follows SET TERM, which lets a trigger body contain
// semicolons. For "SET TERM ^ ; CREATE TRIGGER ... END^ SET TERM ; ^" the first piece switches the
// terminator to "^", the next, semicolons included, is one statement, and the last switches back
// to ";". Neither terminators nor SET TERM pieces reach the result. Quoted text is not recognised,
// so the script must keep comment marks and terminators out of its literals.
QStringList SplitSqlScript(const QString &script)
{
    // Comments go first, so a terminator inside one does not count.
    QString text = script;
    // The option lets a comment span lines. The lazy match ends at the first closing mark; a
    // greedy one would also swallow the statements between two comments.
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    // Stops before the line break, which stays and keeps the words of neighbouring lines apart.
    text.remove(QRegularExpression(QStringLiteral("--[^\\n]*")));
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    // Anchored at both ends, so only a piece that is nothing but SET TERM matches. The new
    // terminator may be several characters long, which is why the loop steps on by term.size().
    const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                     QRegularExpression::CaseInsensitiveOption);
    int pos = 0;
    while (pos < text.size()) {
        const int end = text.indexOf(term, pos);
        // No terminator is left: the rest of the text is kept and handled after the loop.
        if (end < 0) {
            current += text.mid(pos);
            break;
        }
        current += text.mid(pos, end - pos);
        pos = end + term.size();
        const QString stmt = current.trimmed();
        current.clear();
        // Blank pieces, as between two terminators in a row, are not statements.
        if (stmt.isEmpty())
            continue;
        const auto m = setTerm.match(stmt);
        if (m.hasMatch()) {
            // Takes effect with the next search; pos already stands behind the old terminator that
            // closed this piece.
            term = m.captured(1);
            continue;
        }
        out << stmt;
    }
    // The last statement may lack its terminator.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString SchemaScript()
{
    // Registers the resources explicitly, which Qt needs when they are linked in from a static
    // library. The macro has to be used outside any namespace.
    Q_INIT_RESOURCE(data);
    QFile f(QStringLiteral(":/data/schema.sql"));
    // An unreadable resource gives an empty text, from which SplitSqlScript makes no statements.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Reports its own refusals by throwing db::DbError. The file name must be unused; the check comes
// before anything is created.
void CreateShopDatabase(const QString &fileName, const CreateOptions &options)
{
    if (QFileInfo::exists(fileName))
        throw db::DbError(QStringLiteral("The database %1 exists already; it is not overwritten.").arg(fileName));
    db::Attachment att;
    db::LoginParams login;
    login.password = options.databasePassword;
    att.create(fileName, login);
    for (const QString &stmt : SplitSqlScript(SchemaScript()))
        att.executeImmediate(stmt);
    // What later versions added (the change journal among it) comes from the same steps an upgrade runs.
    QString upgradeError;
    // UpgradeSchema answers with a bool and a text; here they become an exception, so the caller
    // has one way of learning about a failure.
    if (!UpgradeSchema(att, &upgradeError))
        throw db::DbError(upgradeError);
    // Starter and demo rows share this transaction, so they are committed together or not at all.
    db::Transaction t(att);
    t.start();
    AddStarterRows(t, options.chiefPassword);
    // Must come after the starter rows, whose customer types, goods types, states, payment forms
    // and user it refers to by id.
    if (options.demo)
        AddDemoRows(t);
    t.commit();
    att.close();
    // Takes the file name and the login, not att, and comes after the close. Forced writes make
    // the server write changed pages straight to disk; the bulk of the inserts is over by now.
    db::Attachment::setForcedWrites(fileName, login, true);
}

// The ids are fixed numbers, so this is meant for a new database whose tables are still empty.
void AddStarterRows(db::Transaction &t, const QString &chiefPassword)
{
    // The SLEVA values 0, 5 and 10 are repeated in the discounts array of AddDemoRows; change both
    // together.
    const QString insType = QStringLiteral("INSERT INTO TYPE_CUSTOMER (ID, TYP, SLEVA, BARVA) VALUES (?, ?, ?, ?)");
    db::execSql(t, insType, {1, QStringLiteral("Běžný zákazník"), 0, QStringLiteral("-")});
    db::execSql(t, insType, {2, QStringLiteral("Stálý zákazník"), 5, QStringLiteral("-")});
    db::execSql(t, insType, {3, QStringLiteral("Firma"), 10, QStringLiteral("-")});

    const QString insGoodType = QStringLiteral("INSERT INTO TYPE_GOOD (ID, TYP, BARVA) VALUES (?, ?, ?)");
    // The position decides the id (the first entry gets 1), and the demo goods name their type by
    // that id. A new entry therefore belongs at the end, with the loop limit raised.
    const char *goodTypes[] = {"Nářadí", "Stavební stroje", "Zahradní technika", "Sport a volný čas"};
    for (int i = 0; i < 4; ++i)
        db::execSql(t, insGoodType, {i + 1, QString::fromUtf8(goodTypes[i]), QStringLiteral("-")});

    const QString insState = QStringLiteral("INSERT INTO STATE_GOOD (ID, STAV, BARVA) VALUES (?, ?, ?)");
    // Ids by position here too: the demo goods use 1 to 4 as their state.
    const char *states[] = {"Nové", "Dobré", "Opotřebené", "V opravě"};
    for (int i = 0; i < 4; ++i)
        db::execSql(t, insState, {i + 1, QString::fromUtf8(states[i]), QStringLiteral("-")});

    // The demo invoices alternate between these two ids.
    const QString insForm = QStringLiteral("INSERT INTO INVOICE_FORM (ID, FORMA) VALUES (?, ?)");
    db::execSql(t, insForm, {1, QStringLiteral("Hotově")});
    db::execSql(t, insForm, {2, QStringLiteral("Převodem")});

    db::execSql(t, QStringLiteral("INSERT INTO TEXT_CONTRACT (ID, POPIS, TEXT) VALUES (?, ?, ?)"),
                {1, QStringLiteral("Všeobecné podmínky"),
                 QStringLiteral("Nájemce přebírá zboží v dobrém a provozuschopném stavu a zavazuje se je vrátit "
                                "nepoškozené a čisté nejpozději v den a hodinu uvedenou ve smlouvě. Za ztrátu nebo "
                                "poškození zboží odpovídá nájemce v plné výši; složená záloha se započítává na "
                                "případnou náhradu škody. Při pozdním vrácení se účtuje nájemné za každý další "
                                "započatý den.")});

    // ID and SPLATNOST_FAKT stand in the statement itself, so the ten values fill the other ten
    // columns in order.
    db::execSql(t, QStringLiteral("INSERT INTO KOLVEX (ID, NAZEV, JMENO, ULICE, CISLO, MESTO, PSC, STAT, ICO, DIC, "
                                  "SPLATNOST_FAKT, TEXT) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 30, ?)"),
                {QStringLiteral("Půjčovna"), QString(), QString(), QString(), QString(), QString(),
                 QStringLiteral("Česká republika"), QString(), QString(), QString()});

    // Only the result of HashPassword is stored. The id 1 matters: demo rentals and invoices name
    // this user as their author.
    db::execSql(t, QStringLiteral("INSERT INTO USERS (ID, JMENO, HESLO, NUM_LOGIN, POCET_NEWVYP, POCET_EDITVYP, "
                                  "POCET_NEWFAKT, POCET_EDITFAKT, PRAVA) VALUES (1, 'chief', ?, 0, 0, 0, 0, 0, 0)"),
                {HashPassword(chiefPassword)});
}

namespace {

// Running figures of one good while the demo rentals are made; a single UPDATE per good writes
// them to GOODS afterwards. A valid outFrom is what marks the good as lent.
struct DemoGood {
    int id;
    int cena1;
    int zaloha;
    QDateTime outFrom, outTo; // set while lent
    int count = 0;
    double earned = 0;
};

} // namespace

// The seed is fixed, so with the same standard library each run draws the same choices, placed
// relative to today. Every pick takes from one sequence: adding, removing or moving one changes
// all the data drawn after it.
void AddDemoRows(db::Transaction &t)
{
    std::mt19937 rng(20061);
    // Both bounds are included.
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Cut down to the full hour: 14:37 becomes 14:00.
    const QDateTime now(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0));

    // Customers.
    struct C {
        const char *jmeno, *firma, *ico, *dic, *ulice, *cislo, *mesto, *psc, *tel, *email;
        int typ;
    };
    const C customers[] = {
        {"Jan Novák", "", "", "", "Dlouhá", "12", "Brno", "602 00", "603 111 222", "jan.novak@example.cz", 1},
        {"Petra Svobodová", "", "", "", "Masarykova", "5", "Brno", "602 00", "605 222 333", "petra.s@example.cz", 2},
        {"Tomáš Dvořák", "Stavby Dvořák s.r.o.", "25123456", "CZ25123456", "Průmyslová", "88", "Blansko", "678 01",
         "516 444 555", "info@stavby-dvorak.example.cz", 3},
        {"Lucie Černá", "", "", "", "Nádražní", "3", "Kuřim", "664 34", "604 777 888", "", 1},
        {"Martin Procházka", "", "", "", "Husova", "41", "Brno", "602 00", "606 123 456", "martin.p@example.cz", 2},
        {"Eva Kučerová", "Zahrady Kučerová", "71234567", "", "Lipová", "9", "Tišnov", "666 01", "721 555 666",
         "zahrady@example.cz", 3},
        {"Pavel Veselý", "", "", "", "Okružní", "17", "Brno", "638 00", "732 111 999", "", 1},
        {"Jana Horáková", "", "", "", "Školní", "6", "Adamov", "679 04", "777 888 111", "jana.h@example.cz", 2},
        {"Jiří Němec", "Řemesla Němec", "61234987", "CZ6103121234", "Polní", "22", "Brno", "621 00", "608 321 654",
         "nemec@example.cz", 3},
        {"Kateřina Marková", "", "", "", "Zelená", "14", "Vyškov", "682 01", "739 987 654", "", 1},
        {"Ondřej Pokorný", "", "", "", "Krátká", "2", "Brno", "612 00", "602 456 789", "ondra@example.cz", 1},
        {"Zdeněk Král", "Král a syn v.o.s.", "28765432", "CZ28765432", "Tovární", "120", "Boskovice", "680 01",
         "516 222 111", "kral@example.cz", 3},
    };
    // AKT_PUJC starts at -1 and the two totals at 0. The update after the rentals replaces them
    // for customers who rented; for the others -1 remains.
    const QString insCustomer = QStringLiteral(
        "INSERT INTO CUSTOMERS (ID, ID_TYP, JMENO, FIRMA, ICO, DIC, TEL1, EMAIL, FA_ULICE, FA_CISLO, FA_MESTO, FA_PSC, "
        "SLEVA, AKT_PUJC, POCET_PRONAJMU, VYDELANO, CISLO_OP, RODNE_CIS, POZNAMKY) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, 0, ?, ?, '')");
    // Indexed directly by customer type, so entry 0 is only a filler: type 2 gives 5, type 3 gives
    // 10.
    const int discounts[] = {0, 0, 5, 10};
    const int nCustomers = int(std::size(customers));
    for (int i = 0; i < nCustomers; ++i) {
        const C &c = customers[i];
        // CISLO_OP is a made-up number padded with zeros to nine digits: for i = 1, 200731 becomes
        // "000200731".
        db::execSql(t, insCustomer,
                    {i + 1, c.typ, QString::fromUtf8(c.jmeno), QString::fromUtf8(c.firma), QString::fromUtf8(c.ico),
                     QString::fromUtf8(c.dic), QString::fromUtf8(c.tel), QString::fromUtf8(c.email),
                     QString::fromUtf8(c.ulice), QString::fromUtf8(c.cislo), QString::fromUtf8(c.mesto),
                     QString::fromUtf8(c.psc), discounts[c.typ], QStringLiteral("%1").arg(200000 + i * 731, 9, 10, QLatin1Char('0')),
                     QString()});
    }

    // Goods.
    struct G {
        const char *nazev, *popis;
        int typ, stav, c1, c2, c3, zaloha;
    };
    const G goods[] = {
        {"Vrtací kladivo Bosch", "SDS-plus, 800 W, kufr a sada vrtáků", 1, 2, 250, 200, 150, 2000},
        {"Úhlová bruska 125", "1100 W, ochranný kryt", 1, 2, 150, 120, 90, 1000},
        {"Aku šroubovák", "18 V, dvě baterie", 1, 1, 120, 100, 80, 1000},
        {"Bourací kladivo", "1500 W, 45 J, sekáče", 2, 2, 600, 500, 400, 5000},
        {"Míchačka 160 l", "230 V", 2, 3, 350, 300, 250, 3000},
        {"Vibrační deska", "benzínová, 90 kg", 2, 2, 800, 700, 600, 6000},
        {"Lešení pojízdné", "výška 4 m", 2, 2, 400, 350, 300, 4000},
        {"Motorová pila", "Stihl, lišta 40 cm", 3, 2, 500, 420, 350, 4000},
        {"Křovinořez", "benzínový, struna a nůž", 3, 1, 350, 300, 250, 3000},
        {"Vertikutátor", "elektrický, 1600 W", 3, 2, 300, 250, 200, 2000},
        {"Sekačka s pojezdem", "46 cm záběr", 3, 3, 400, 350, 300, 3000},
        {"Štípač dřeva", "7 t, elektrický", 3, 2, 450, 400, 350, 4000},
        {"Horské kolo", "velikost L", 4, 2, 300, 250, 200, 5000},
        {"Stan pro 4 osoby", "s předsíní", 4, 1, 200, 150, 120, 2000},
        {"Paddleboard", "nafukovací, pádlo", 4, 2, 350, 300, 250, 4000},
        {"Střešní box", "420 l", 4, 2, 150, 120, 100, 2000},
        {"Tepovač", "na koberce a čalounění", 1, 2, 300, 250, 200, 2000},
        {"Žebřík 3×9", "hliníkový", 1, 3, 100, 80, 60, 1000},
        {"Vysoušeč", "kondenzační, 50 l/den", 2, 4, 250, 200, 150, 3000},
        {"Plotostřih", "aku, 60 cm", 3, 1, 200, 170, 140, 1500},
    };
    const QString insGood = QStringLiteral(
        "INSERT INTO GOODS (ID, NAZEV, POPIS, ID_TYP, ID_STAV, CENA1, CENA2, CENA3, ZALOHA, KOD1, KOD2, ROK_PORIZENI, "
        "KONTROLA1, KONTROLA2, KONTROLA1_POPIS, KONTROLA2_POPIS, POZNAMKY, FOTO, PUJCENI, POCET_PUJC, VYDELANO, REZERVACE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', -1, 0, 0, 0)");
    // Filled in id order, so the good with id g is at index g - 1; the code below relies on that.
    std::vector<DemoGood> demoGoods;
    const int nGoods = int(std::size(goods));
    for (int i = 0; i < nGoods; ++i) {
        const G &g = goods[i];
        const bool inspected = g.typ == 2 || g.typ == 3;
        // Only types 2 and 3 get an inspection date, at midnight 3 to 300 days ahead. For the
        // others pick is not called, so changing a good's type also shifts the later draws.
        const QVariant k1 = inspected ? QVariant(now.addDays(pick(3, 300)).date().startOfDay()) : QVariant();
        db::execSql(t, insGood,
                    {i + 1, QString::fromUtf8(g.nazev), QString::fromUtf8(g.popis), g.typ, g.stav, g.c1, g.c2, g.c3,
                     g.zaloha, QStringLiteral("INV-%1").arg(1000 + i), QString(), 2018 + (i % 7), k1, QVariant(),
                     inspected ? QStringLiteral("Revize elektro") : QString(), QString()});
        demoGoods.push_back({i + 1, g.c1, g.zaloha, {}, {}, 0, 0});
    }

    // Rentals: the older ones returned, the recent ones still out.
    struct CustomerFigures {
        int out = 0, count = 0;
        double earned = 0;
        bool rented = false;
    };
    // One entry more than there are customers, so the customer id is the index; entry 0 is unused.
    std::vector<CustomerFigures> cf(size_t(nCustomers) + 1);
    int rentGoodId = 0;
    const int nRentals = 28;
    const QString insRentGood = QStringLiteral(
        "INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA) VALUES (?, ?, ?, ?, ?, ?, '')");
    for (int r = 1; r <= nRentals; ++r) {
        // With 28 rentals, numbers 22 to 28 are lent and 1 to 21 returned.
        const bool lent = r > nRentals - 7;
        const int customer = pick(1, nCustomers);
        const int days = pick(1, 5);
        // A returned rental began at least 8 days ago and lasts at most 5, so its end is always
        // past. A lent one can be overdue: begun 3 days ago for 1 day, it should have ended 2 days
        // ago.
        QDateTime from = lent ? now.addDays(-pick(0, 3)) : now.addDays(-pick(8, 330));
        from.setTime(QTime(pick(8, 16), 0));
        const QDateTime to = from.addDays(days);
        const int nSlots = pick(1, 4);
        std::vector<int> chosen;
        while (int(chosen.size()) < nSlots) {
            const int g = pick(1, nGoods);
            // A good appears at most once in a rental; a repeated draw is thrown away and drawn
            // again.
            if (std::find(chosen.begin(), chosen.end(), g) != chosen.end())
                continue;
            // A good can be out only once at a time. Returned rentals skip this test, so they may
            // share goods with other rentals.
            if (lent && demoGoods[size_t(g - 1)].outFrom.isValid())
                continue;
            chosen.push_back(g);
        }
        QVariantList slotIds;
        int price = 0, deposit = 0;
        for (int g : chosen) {
            DemoGood &dg = demoGoods[size_t(g - 1)];
            ++rentGoodId;
            // Multiplying before dividing keeps the whole-number arithmetic right: 250 gives 200
            // and 150, while 8 / 10 on its own would be 0.
            db::execSql(t, insRentGood, {rentGoodId, g, dg.cena1, dg.cena1 * 8 / 10, dg.cena1 * 6 / 10, dg.zaloha});
            slotIds << rentGoodId;
            price += dg.cena1 * days;
            deposit += dg.zaloha;
            dg.count += 1;
            // The good earns the price before the discount; the customer's figure below takes the
            // total after it.
            dg.earned += dg.cena1 * days;
            if (lent) {
                dg.outFrom = from;
                dg.outTo = to;
            }
        }
        // RENT has fifteen slot columns and each needs a value; unused ones get 0. The slots hold
        // RENT_GOOD ids, not goods ids.
        while (slotIds.size() < 15)
            slotIds << 0;
        const C &c = customers[customer - 1];
        const int sleva = discounts[c.typ];
        // Dividing by 100.0 keeps the fraction: 750 with 5 percent off is 712.5.
        const double total = price * (100 - sleva) / 100.0;
        CustomerFigures &f = cf[size_t(customer)];
        f.rented = true;
        f.count += 1;
        f.earned += total;
        if (lent)
            f.out += 1;
        // The order must match the column list below: 19 values here, then 15 slots and 2 users,
        // 36 in all. The customer's name and address are copied into the rental.
        QVariantList params{r, r, lent ? 1 : 0, from, to, total, deposit, sleva, QString(), customer,
                            QString::fromUtf8(c.jmeno), QString::fromUtf8(c.firma), QString::fromUtf8(c.ico),
                            QString::fromUtf8(c.dic), QString::fromUtf8(c.ulice), QString::fromUtf8(c.cislo),
                            QString::fromUtf8(c.mesto), QString::fromUtf8(c.psc), QString::fromUtf8(c.tel)};
        // The list is appended value by value, not as one nested value. Both ones are the starter
        // user, for USER_PUJC and USER_EDIT.
        params << slotIds << 1 << 1;
        db::execSql(t, QStringLiteral(
            "INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, PUJC_OD, PUJC_DO, CENA_CELK, ZALOHA_CELK, SLEVA, CIS_FAKT, "
            "ID_ZAK, ZAK_JMENO, ZAK_FIRMA, ZAK_ICO, ZAK_DIC, ZAK_FULICE, ZAK_FCISLO, ZAK_FMESTO, ZAK_FPSC, ZAK_TEL, "
            "ID_ZBOZI1, ID_ZBOZI2, ID_ZBOZI3, ID_ZBOZI4, ID_ZBOZI5, ID_ZBOZI6, ID_ZBOZI7, ID_ZBOZI8, ID_ZBOZI9, "
            "ID_ZBOZI10, ID_ZBOZI11, ID_ZBOZI12, ID_ZBOZI13, ID_ZBOZI14, ID_ZBOZI15, USER_PUJC, USER_EDIT) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            params);
    }
    for (const DemoGood &g : demoGoods) {
        const bool out = g.outFrom.isValid();
        // PUJCENI becomes 1 for a good that is out, 0 for one that was lent and came back, and -1
        // for one never lent. Goods that are not out get null dates.
        db::execSql(t, QStringLiteral("UPDATE GOODS SET PUJCENI=?, PUJCENO_OD=?, PUJCENO_DO=?, POCET_PUJC=?, VYDELANO=? WHERE ID=?"),
                    {out ? 1 : (g.count > 0 ? 0 : -1), out ? QVariant(g.outFrom) : QVariant(), out ? QVariant(g.outTo) : QVariant(),
                     g.count, g.earned, g.id});
    }
    for (int c = 1; c <= nCustomers; ++c) {
        const CustomerFigures &f = cf[size_t(c)];
        if (!f.rented)
            continue;
        db::execSql(t, QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=?, POCET_PRONAJMU=?, VYDELANO=? WHERE ID=?"),
                    {f.out, f.count, f.earned, c});
    }

    // Reservations of free goods in the coming weeks.
    const QString insReserve = QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK, TEXT) VALUES (?, ?, ?, ?, ?, ?)");
    const char *owners[] = {"Jan Novák", "Stavby Dvořák s.r.o.", "Eva Kučerová", "Pavel Veselý", "Jana Horáková", "Ondřej Pokorný"};
    int reserveId = 0;
    for (int i = 0; i < 6; ++i) {
        int g;
        // Draws again until the good is not lent. The same good may come up for several
        // reservations.
        do {
            g = pick(1, nGoods);
        } while (demoGoods[size_t(g - 1)].outFrom.isValid());
        QDateTime from = now.addDays(pick(1, 20));
        from.setTime(QTime(9, 0));
        db::execSql(t, insReserve, {++reserveId, g, from, from.addDays(pick(1, 3)), QString::fromUtf8(owners[i]),
                                    QStringLiteral("Potvrzeno telefonicky")});
        // Counts up instead of setting 1, since a good can be reserved twice. COALESCE matters
        // because null + 1 stays null.
        db::execSql(t, QStringLiteral("UPDATE GOODS SET REZERVACE = COALESCE(REZERVACE, 0) + 1 WHERE ID=?"), {g});
    }

    // Invoices for some of the returned rentals.
    db::RowSet rents = db::Statement(t, QStringLiteral(
        "SELECT ID, CENA_CELK, SLEVA, PUJC_DO, ZAK_JMENO, ZAK_FIRMA, ZAK_ICO, ZAK_DIC, ZAK_FULICE, ZAK_FCISLO, "
        "ZAK_FMESTO, ZAK_FPSC FROM RENT WHERE STAV_PUJC=0 ORDER BY ID")).fetchAll();
    const int year = now.date().year();
    int invoiceNo = 0;
    // Takes every second returned rental and stops at ten invoices: of the 21 rows, indexes 0, 2
    // and so on up to 18. The rows were read in the same transaction, which sees its own
    // uncommitted inserts.
    for (int i = 0; i < rents.rowCount() && invoiceNo < 10; i += 2) {
        ++invoiceNo;
        // Columns are read by their position in the SELECT above: 1 is CENA_CELK, 3 is PUJC_DO.
        // Reordering that list means changing these numbers and those in the insert.
        const double withVat = rents.toDouble(i, 1);
        const QDateTime issued = rents.toDateTime(i, 3);
        // The year followed by the number padded to four digits: the third invoice of 2025 is
        // 20250003.
        const QString cisFakt = QStringLiteral("%1%2").arg(year).arg(invoiceNo, 4, 10, QLatin1Char('0'));
        // FORMA alternates, 2 for the first invoice and 1 for the second. The price without tax is
        // the total divided by 1.21, rounded to two decimals: 712.5 gives 588.84. Payment is due
        // 30 days after issue, as in the starter row of KOLVEX.
        db::execSql(t, QStringLiteral(
            "INSERT INTO INVOICE (ID, CIS_FAKT, ID_VYP, FORMA, STORNO, USER_VYSTAV, USER_EDIT, SLEVA, NAZEV, JMENO, ICO, DIC, "
            "ULICE, CISLO, MESTO, PSC, DAT_VYSTAV, DAT_UZP, DAT_SPLAT, TEXT, UCET, CENA_S_DPH, CENA_BEZ_DPH) "
            "VALUES (?, ?, ?, ?, 0, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?)"),
            {invoiceNo, cisFakt.toLongLong(), rents.toInt(i, 0), 1 + invoiceNo % 2, rents.toInt(i, 2), rents.toString(i, 5),
             rents.toString(i, 4), rents.toString(i, 6), rents.toString(i, 7), rents.toString(i, 8), rents.toString(i, 9),
             rents.toString(i, 10), rents.toString(i, 11), issued, issued, issued.addDays(30),
             QStringLiteral("Fakturujeme vám pronájem zboží dle smlouvy."), withVat, qRound(withVat / 1.21 * 100) / 100.0});
        // Links the rental back to its invoice, which itself holds the rental's id in ID_VYP; the
        // number must be the same on both sides.
        db::execSql(t, QStringLiteral("UPDATE RENT SET CIS_FAKT=? WHERE ID=?"), {cisFakt, rents.toInt(i, 0)});
    }
}
