/*
 * Turns database rows and typed text into the values that the contract page and the company window
 * show or store. FillContract is the centre: it reads columns by name through FieldSource
 * callbacks and depends on the aliases that ContractRentSql gives its columns, such as Z3_NAZEV or
 * CUST_ID, so the two change together. The shop and the price legend are filled first; the
 * borrower, the period, the goods and the totals follow when the rental has a row. The VAT,
 * due-day, date and time functions answer unusable or null input with a default or an empty
 * string.
 */
#include "contracts/contractlogic.h"
#include "base/localformat.h"

#include "data/query.h"

#include <QDateTime>
#include <QRegularExpression>

// ------------------------------------------------------------ contract texts

QList<TTextSmlouv> ReadContractTexts(Query &query)
{
    // The rows are copied into plain structs, so the list stays usable after the query is
    // reopened. A query without rows gives an empty list.
    QList<TTextSmlouv> texts;
    const int n = query.recordCount();
    texts.reserve(n);
    for (int row = 0; row < n; ++row) {
        TTextSmlouv t;
        t.ID = int(query.asInt(row, QStringLiteral("ID")));
        t.POPIS = query.value(row, QStringLiteral("POPIS")).toString();
        t.TEXT = query.value(row, QStringLiteral("TEXT")).toString();
        texts.append(t);
    }
    return texts;
}

// Linear search in which the first match wins. The fallback is returned unchecked: with an empty
// list even 0 is not a usable index, so the caller tests for that first, as ZobrazTypySmlouv does.
int ContractTextIndex(const QList<TTextSmlouv> &texts, int id, int fallback)
{
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].ID == id)
            return i;
    return fallback;
}

// ------------------------------------------------------------ company window

int VatRateFromText(const QString &text)
{
    // Surrounding blanks are ignored, so " 21 " gives 21, while "21.5" and "21 %" fail the
    // whole-number conversion and give 19. A typed 0 is valid and stays 0.
    bool ok = false;
    const int rate = text.trimmed().toInt(&ok);
    if (!ok || rate < 0 || rate > 100)
        return 19;
    return rate;
}

int DueDaysFromText(const QString &text)
{
    // Only the lower end is checked. A number too large for int fails the conversion and gives 30
    // like any other unusable text; 0 is kept.
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    if (!ok || days < 0)
        return 30;
    return days;
}

// Walks the format once: "%d = %s" with "1" and "den" gives "1 = den". Inserted text is not
// scanned again, so an argument that contains "%s" prints as it is. Both placeholders take the
// next argument as text, one without an argument becomes empty, and spare arguments are ignored.
QString FillPlaceholders(const QString &format, const QStringList &args)
{
    static const QRegularExpression placeholder(QStringLiteral("%[ds]"));
    QString out;
    qsizetype from = 0;
    int next = 0;
    auto it = placeholder.globalMatch(format);
    while (it.hasNext()) {
        const auto m = it.next();
        // from holds the end of the previous match, so this copies the literal text between two
        // placeholders. The tail is added after the loop, which is the whole format when nothing
        // matched.
        out += format.mid(from, m.capturedStart() - from);
        out += next < args.size() ? args[next] : QString();
        ++next;
        from = m.capturedEnd();
    }
    out += format.mid(from);
    return out;
}

// ------------------------------------------------------------ the contract

QString ContractDate(const QVariant &value)
{
    // Null has to be caught before the conversion, which would turn it into an invalid date.
    if (value.isNull())
        return QString();
    return FormatDate(value.toDateTime().date());
}

QString ContractTime(const QVariant &value)
{
    if (value.isNull())
        return QString();
    return value.toDateTime().time().toString(QStringLiteral("hh:mm"));
}

QString ContractMoney(double value)
{
    return FormatMoney(value);
}

namespace {

QString text(const FieldSource &row, const char *field)
{
    // Trimming makes a value of blanks count as empty, so nameBlock and joined treat it as
    // missing.
    const QVariant v = row(QLatin1String(field));
    return v.isNull() ? QString() : v.toString().trimmed();
}

qint64 number(const FieldSource &row, const char *field)
{
    // Null and text that is not a number both read as 0, which the "1 or more" tests in
    // FillContract take as no reference.
    const QVariant v = row(QLatin1String(field));
    return v.isNull() ? 0 : v.toLongLong();
}

QString joined(const QString &a, const QString &b)
{
    // The blank is added only between two existing parts, so a street without a house number gets
    // no trailing space.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char(' ') + b;
}

// The name block: the firm in bold with the person's name below, or the
// person's name alone; both signatures carry the first line.
void nameBlock(ContractParty &p, const QString &firm, const QString &person)
{
    if (!firm.isEmpty()) {
        p.name = firm;
        p.nameSecond = person;
    } else {
        p.name = person;
        p.nameSecond.clear();
    }
    p.signature = p.name;
}

// The borrower's address from a prefix: "DA2_" gives DA2_ULICE, DA2_CISLO, …
void address(ContractParty &p, const FieldSource &row, const QString &street, const QString &house,
             const QString &city, const QString &psc)
{
    auto t = [&row](const QString &f) {
        const QVariant v = row(f);
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    p.street = joined(t(street), t(house));
    p.city = t(city);
    p.psc = t(psc);
}

} // namespace

ContractSheet FillContract(const FieldSource &kolvex, const FieldSource *rent, const ContractSettings &settings)
{
    ContractSheet s;
    s.platceDph = settings.platceDph;

    // The shop.
    ContractParty &shop = s.shop;
    nameBlock(shop, text(kolvex, "NAZEV"), text(kolvex, "JMENO"));
    shop.street = joined(text(kolvex, "ULICE"), text(kolvex, "CISLO"));
    shop.city = text(kolvex, "MESTO");
    shop.psc = text(kolvex, "PSC");
    shop.ico = text(kolvex, "ICO");
    shop.dic = text(kolvex, "DIC");
    // TEL1 is the mobile number and TEL2 the fixed line; the stored customer's columns below are
    // mapped the same way.
    shop.mobil = text(kolvex, "TEL1");
    shop.tel = text(kolvex, "TEL2");
    shop.fax = text(kolvex, "TEL3");
    shop.mail = text(kolvex, "EMAIL");
    shop.web = text(kolvex, "WEB");

    // The price-rate legend.
    for (int k = 0; k < 3; ++k)
        s.legend[size_t(k)] = FillPlaceholders(settings.legendFormat, {QString::number(k + 1), settings.rateNames[size_t(k)]});

    // The shop and the legend are already filled at this point. rentFound stays false, the goods
    // slots get their dashes and the rental's other texts stay empty.
    if (!rent) {
        for (ContractSlot &slot : s.goods)
            slot = {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                    QStringLiteral("-"), QStringLiteral("-")};
        return s;
    }
    const FieldSource &r = *rent;
    s.rentFound = true;
    s.evidCislo = text(r, "EVID_CISLO");

    // The borrower: the stored customer, or the customer typed into the rental
    // (also when the stored customer's row is gone).
    ContractParty &b = s.borrower;
    // ID_ZAK alone is not enough: the customer comes through a LEFT JOIN, so CUST_ID is null when
    // no customer row matches, and the other customer columns would be null with it.
    const bool stored = number(r, "ID_ZAK") >= 1 && !r(QStringLiteral("CUST_ID")).isNull();
    if (!stored) {
        nameBlock(b, text(r, "ZAK_FIRMA"), text(r, "ZAK_JMENO"));
        address(b, r, QStringLiteral("ZAK_FULICE"), QStringLiteral("ZAK_FCISLO"), QStringLiteral("ZAK_FMESTO"),
                QStringLiteral("ZAK_FPSC"));
        b.ico = text(r, "ZAK_ICO");
        b.dic = text(r, "ZAK_DIC");
        b.tel = text(r, "ZAK_TEL");
        b.mobil.clear();
        b.cisloOP = text(r, "ZAK_CISLOOP");
        b.rodneCis = text(r, "ZAK_RODNEC");
        b.vydalOP = text(r, "ZAK_VYSTAVOP");
        b.denVydaniOP = ContractDate(r(QStringLiteral("ZAK_DENVYDANIOP")));
    } else {
        nameBlock(b, text(r, "FIRMA"), text(r, "JMENO"));
        // TISK chooses the printed address: 2 reads DA2_ULICE, DA2_CISLO and so on, while anything
        // outside 1 to 3, null included, takes the FA_ columns.
        const qint64 tisk = number(r, "TISK");
        if (tisk >= 1 && tisk <= 3) {
            const QString p = QStringLiteral("DA%1_").arg(tisk);
            address(b, r, p + QStringLiteral("ULICE"), p + QStringLiteral("CISLO"), p + QStringLiteral("MESTO"),
                    p + QStringLiteral("PSC"));
        } else {
            address(b, r, QStringLiteral("FA_ULICE"), QStringLiteral("FA_CISLO"), QStringLiteral("FA_MESTO"),
                    QStringLiteral("FA_PSC"));
        }
        b.ico = text(r, "ICO");
        b.dic = text(r, "DIC");
        b.tel = text(r, "TEL2");
        b.mobil = text(r, "TEL1");
        b.cisloOP = text(r, "CISLO_OP");
        b.rodneCis = text(r, "RODNE_CIS");
        b.vydalOP = text(r, "VYDANO_OP");
        b.denVydaniOP = ContractDate(r(QStringLiteral("DENVYDANI_OP")));
    }

    // The representative.
    s.zasJmeno = text(r, "ZAS_JMENO");
    s.zasCisloOP = text(r, "ZAS_CISLOOP");
    s.zasRodneC = text(r, "ZAS_RODNEC");
    s.zasVydalOP = text(r, "ZAS_VYSTAVOP");
    s.zasDenVydaniOP = ContractDate(r(QStringLiteral("ZAS_DENVYDANIOP")));

    // The period.
    s.datumOd = ContractDate(r(QStringLiteral("PUJC_OD")));
    s.casOd = ContractTime(r(QStringLiteral("PUJC_OD")));
    s.datumDo = ContractDate(r(QStringLiteral("PUJC_DO")));
    s.casDo = ContractTime(r(QStringLiteral("PUJC_DO")));

    // The goods.
    const QString unit = QLatin1Char(' ') + settings.currency;
    // Slots count from 0 in the array and from 1 in the column names: i = 2 fills goods[2] from
    // ID_ZBOZI3 and the Z3_ columns. A null reference reads as 0 and gives dashes.
    for (int i = 0; i < ContractSlots; ++i) {
        ContractSlot &slot = s.goods[size_t(i)];
        const QString z = QStringLiteral("Z%1_").arg(i + 1);
        if (r(QStringLiteral("ID_ZBOZI%1").arg(i + 1)).toLongLong() < 1) {
            slot = {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                    QStringLiteral("-"), QStringLiteral("-")};
            continue;
        }
        auto v = [&](const char *col) {
            const QVariant x = r(z + QLatin1String(col));
            return x.isNull() ? QString() : x.toString().trimmed();
        };
        // Slot prices print as whole numbers and null prints as 0, whereas the total below goes
        // through ContractMoney and shows two decimals.
        auto price = [&](const char *col) {
            const QVariant x = r(z + QLatin1String(col));
            return QString::number(x.isNull() ? 0 : x.toLongLong()) + unit;
        };
        slot.nazev = v("NAZEV");
        slot.typ = v("TYP");
        slot.kod = v("KOD1");
        slot.cena1 = price("CENA1");
        slot.cena2 = price("CENA2");
        slot.cena3 = price("CENA3");
    }

    // The totals.
    s.cenaCelk = ContractMoney(r(QStringLiteral("CENA_CELK")).toDouble()) + unit;
    s.zaloha = QString::number(number(r, "ZALOHA_CELK")) + unit;
    s.sleva = QString::number(number(r, "SLEVA")) + QStringLiteral(" %");
    return s;
}

QString ContractRentSql()
{
    // Each of the 15 slots adds three joins, and the customer and the two users add three more, 48
    // in all. The result is meant to be read by column name, so a renamed alias must be renamed in
    // FillContract too.
    QString columns = QStringLiteral("A.*");
    QString joins;
    for (int i = 1; i <= ContractSlots; ++i) {
        const QString n = QString::number(i);
        // arg replaces every %1 at once, so n = 2 yields S2.CENA1 AS Z2_CENA1 and so on. The
        // prefix keeps the same column of different slots apart.
        columns += QStringLiteral(", S%1.CENA1 AS Z%1_CENA1, S%1.CENA2 AS Z%1_CENA2, S%1.CENA3 AS Z%1_CENA3, "
                                  "S%1.ZALOHA AS Z%1_ZALOHA, S%1.POZNAMKA AS Z%1_POZN, S%1.ID_ZBOZI AS Z%1_IDZBOZI, "
                                  "G%1.NAZEV AS Z%1_NAZEV, G%1.KOD1 AS Z%1_KOD1, T%1.TYP AS Z%1_TYP")
                       .arg(n);
        // Slot 1's good is required; the other slots are optional.
        const QString join = i == 1 ? QStringLiteral(" JOIN") : QStringLiteral(" LEFT JOIN");
        // The order matters, since each join refers to the alias before it: S to the rental, G to
        // S, T to G. A rental whose slot 1 finds no good returns no row at all. The type is a LEFT
        // JOIN even there, so a good without a type still prints.
        joins += join + QStringLiteral(" RENT_GOOD S%1 ON S%1.ID = A.ID_ZBOZI%1").arg(n);
        joins += join + QStringLiteral(" GOODS G%1 ON G%1.ID = S%1.ID_ZBOZI").arg(n);
        joins += QStringLiteral(" LEFT JOIN TYPE_GOOD T%1 ON T%1.ID = G%1.ID_TYP").arg(n);
    }
    // CUST_ID has its own name because the rental brings an ID as well, and the user names are
    // aliased because the customer already supplies JMENO.
    columns += QStringLiteral(", C.ID AS CUST_ID, C.JMENO, C.FIRMA, C.ICO, C.DIC, C.FA_ULICE, C.FA_CISLO, C.FA_MESTO, "
                              "C.FA_PSC, C.TEL1, C.TEL2, C.TEL3, C.DA1_ULICE, C.DA1_CISLO, C.DA1_MESTO, C.DA1_PSC, "
                              "C.DA2_ULICE, C.DA2_CISLO, C.DA2_MESTO, C.DA2_PSC, C.DA3_ULICE, C.DA3_CISLO, C.DA3_MESTO, "
                              "C.DA3_PSC, C.VYDANO_OP, C.CISLO_OP, C.DENVYDANI_OP, C.TISK, C.RODNE_CIS, "
                              "UE.JMENO AS JMENO_EDIT, UP.JMENO AS JMENO_VYSTAV");
    joins += QStringLiteral(" LEFT JOIN CUSTOMERS C ON C.ID = A.ID_ZAK"
                            " LEFT JOIN USERS UE ON UE.ID = A.USER_EDIT"
                            " LEFT JOIN USERS UP ON UP.ID = A.USER_PUJC");
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM RENT A") + joins + QStringLiteral(" WHERE A.ID = ?");
}
