/*
 * Holds the tables of customer and goods fields that an import can fill, and matches a file's
 * headings to them. Aliases are folded when the tables are built and GuessMapping folds the file's
 * headings the same way, so matching is plain string equality. A mapping refers to a field by its
 * position in its table, so the order of the tables ties ImportFields, GuessMapping and
 * MappingText together. What MappingText writes, GuessMapping takes back as its remembered text.
 */
#include "import/importfields.h"

namespace {
// Aliases are folded here, so the tables may spell them with accents and signs: "e-mail" becomes
// "e mail" and "sleva %" becomes "sleva".
QStringList folded(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << FoldHeading(QString::fromUtf8(n));
    return out;
}

ImportField text(const char *column, const char *key, int length, std::initializer_list<const char *> aliases)
{
    return {QString::fromLatin1(column), QString::fromLatin1(key), FieldValue::Text, length, folded(aliases)};
}

// The length stays 0, as only text values are measured against a width.
ImportField other(const char *column, const char *key, FieldValue value, std::initializer_list<const char *> aliases)
{
    return {QString::fromLatin1(column), QString::fromLatin1(key), value, 0, folded(aliases)};
}

// The four fields of delivery address `n` (1 to 3): DA<n>_ULICE … DA<n>_PSC,
// headed "dodací ulice" or "delivery street", with the number for 2 and 3
// ("dodací ulice 2"); the first also without it.
QList<ImportField> deliveryAddress(int n)
{
    struct Part {
        const char *column, *key;
        int length;
        const char *czech, *english;
    };
    static const Part parts[] = {{"ULICE", "Ulice", 64, "dodací ulice", "delivery street"},
                                 {"CISLO", "Cislo", 16, "dodací číslo", "delivery house number"},
                                 {"MESTO", "Mesto", 64, "dodací město", "delivery city"},
                                 {"PSC", "Psc", 16, "dodací psč", "delivery postcode"}};
    QList<ImportField> out;
    for (const Part &p : parts) {
        const QString number = QString::number(n);
        // For n = 2 the first part gives column DA2_ULICE, key FD2Ulice and the aliases "dodaci
        // ulice 2" and "delivery street 2".
        QStringList aliases{FoldHeading(QString::fromUtf8(p.czech) + u' ' + number), FoldHeading(QString::fromUtf8(p.english) + u' ' + number)};
        if (n == 1)
            aliases << FoldHeading(QString::fromUtf8(p.czech)) << FoldHeading(QString::fromUtf8(p.english));
        out << ImportField{QStringLiteral("DA%1_%2").arg(n).arg(QLatin1String(p.column)), QStringLiteral("FD%1%2").arg(n).arg(QLatin1String(p.key)),
                           FieldValue::Text, p.length, aliases};
    }
    return out;
}

// The order matters twice: it is the order of the mapping page, and an earlier field gets the
// first pick of the file's columns when GuessMapping goes by aliases. Inserting a field shifts the
// index of those after it, which a mapping held as indexes does not survive, while remembered text
// does, since it names columns.
QList<ImportField> customerFields()
{
    QList<ImportField> fields{
        text("JMENO", "FJmeno", 64, {"jmeno", "jméno", "jméno a příjmení", "name", "full name", "zákazník", "customer", "kontakt", "contact"}),
        text("FIRMA", "FFirma", 64, {"firma", "company", "společnost", "organizace", "organisation", "organization"}),
        other("ID_TYP", "FTyp", FieldValue::Type, {"typ", "type", "typ účtu", "typ zákazníka", "customer type", "kategorie", "category"}),
        other("SLEVA", "FSleva", FieldValue::Integer, {"sleva", "discount", "sleva %", "discount %"}),
        text("TEL1", "FTel1", 32, {"mobil", "mobilní telefon", "mobile", "mobile phone", "telefon", "phone", "tel", "tel1"}),
        text("TEL2", "FTel2", 32, {"pevný telefon", "pevna linka", "landline", "tel2", "telefon 2", "phone 2"}),
        text("TEL3", "FTel3", 32, {"fax", "tel3"}),
        text("EMAIL", "FEmail", 64, {"email", "e-mail", "mail", "e-mailová adresa"}),
        text("WEB", "FWeb", 64, {"web", "www", "www stránky", "website", "web page", "homepage"}),
        text("ICO", "FIco", 32, {"ičo", "ic", "ič", "company id", "registration number", "company number", "crn"}),
        text("DIC", "FDic", 32, {"dič", "vat", "vat id", "vat number", "tax id"}),
        text("CISLO_OP", "FCisloOP", 32, {"číslo op", "op", "číslo občanského průkazu", "občanský průkaz", "id card", "id card number", "identity card"}),
        text("VYDANO_OP", "FVydanoOP", 64, {"vydal", "op vydal", "vydáno", "vydavatel op", "úřad", "id card issued by", "issued by", "issuer"}),
        other("DENVYDANI_OP", "FDenVydaniOP", FieldValue::Date, {"den vydání op", "datum vydání op", "datum vydání", "vydáno dne", "id card issued on", "date of issue", "issue date", "issued on"}),
        text("RODNE_CIS", "FRodneCis", 16, {"rodné číslo", "rč", "birth number", "personal number"}),
        text("FA_ULICE", "FFUlice", 64, {"ulice", "street", "fakturační ulice", "invoice street", "adresa", "address"}),
        text("FA_CISLO", "FFCislo", 16, {"číslo", "číslo popisné", "č p", "house number", "number"}),
        text("FA_MESTO", "FFMesto", 64, {"město", "obec", "city", "town"}),
        text("FA_PSC", "FFPsc", 16, {"psč", "postcode", "post code", "zip", "zip code", "postal code"}),
    };
    // The delivery addresses after the invoice address.
    for (int n = 1; n <= 3; ++n)
        fields << deliveryAddress(n);
    fields << text("ICQ", "FIcq", 64, {"icq", "icq číslo", "icq number"})
           << text("POZNAMKY", "FPoznamky", 2048, {"poznámka", "poznámky", "note", "notes", "comment", "comments"});
    return fields;
}

// The bare headings "cena" and "price" belong to CENA1 alone; CENA2 and CENA3 need their number.
// Likewise "kontrola" without a number means KONTROLA1.
QList<ImportField> goodsFields()
{
    return {
        text("NAZEV", "FNazev", 32, {"název", "nazev", "name", "zboží", "item", "goods", "product", "produkt"}),
        text("KOD1", "FKod1", 32, {"kód", "kod", "code", "výrobní číslo", "serial number", "serial", "kód 1", "code 1"}),
        text("KOD2", "FKod2", 32, {"identifikační číslo", "kód 2", "code 2", "id number", "inventory number", "inventární číslo"}),
        other("ID_TYP", "FTyp", FieldValue::Type, {"typ", "type", "druh", "kategorie", "category"}),
        other("ID_STAV", "FStav", FieldValue::State, {"stav", "state", "condition"}),
        other("CENA1", "FCena1", FieldValue::Integer, {"cena", "cena 1", "cena1", "price", "price 1"}),
        other("CENA2", "FCena2", FieldValue::Integer, {"cena 2", "cena2", "price 2"}),
        other("CENA3", "FCena3", FieldValue::Integer, {"cena 3", "cena3", "price 3"}),
        other("ZALOHA", "FZaloha", FieldValue::Integer, {"záloha", "deposit", "požadovaná záloha"}),
        other("ROK_PORIZENI", "FRok", FieldValue::Integer, {"rok", "year", "rok výroby", "rok pořízení", "year of manufacture", "year bought"}),
        other("KONTROLA1", "FKontrola1", FieldValue::Date, {"kontrola 1", "kontrola", "inspection", "inspection 1", "revize"}),
        text("KONTROLA1_POPIS", "FKontrola1Popis", 64, {"popis kontroly 1", "popis kontroly", "inspection 1 description", "inspection description"}),
        other("KONTROLA2", "FKontrola2", FieldValue::Date, {"kontrola 2", "inspection 2"}),
        text("KONTROLA2_POPIS", "FKontrola2Popis", 64, {"popis kontroly 2", "inspection 2 description"}),
        text("POPIS", "FPopis", 256, {"popis", "description"}),
        text("POZNAMKY", "FPoznamky", 1024, {"poznámka", "poznámky", "note", "notes", "comment"}),
    };
}
} // namespace

// Runs of spaces, punctuation and signs become one space between words and vanish at either end: "
// Č.P. " gives "c p". A heading without a letter or digit folds to empty text. Digits stay
// attached as written, so "Cena 1" and "cena1" fold differently and the tables list both.
QString FoldHeading(const QString &heading)
{
    // Decomposing splits an accented letter into its base letter and a combining mark, which lets
    // the loop drop the mark alone.
    const QString decomposed = heading.normalized(QString::NormalizationForm_D).toLower();
    QString out;
    bool space = false;
    for (QChar c : decomposed) {
        if (c.isLetterOrNumber()) {
            // A space is written only once another letter or digit follows, so none is left at the
            // end.
            if (space && !out.isEmpty())
                out += u' ';
            out += c;
            space = false;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            // Combining marks do not get here; if they counted as separators, "číslo" would fall
            // apart into "c i slo".
            space = true;
        }
    }
    return out;
}

// Both tables are built on the first call and live until the program ends, so the reference may be
// kept and a field's index stays the same throughout a run.
const QList<ImportField> &ImportFields(ImportKind kind)
{
    static const QList<ImportField> customers = customerFields();
    static const QList<ImportField> goods = goodsFields();
    return kind == ImportKind::Customers ? customers : goods;
}

// Two passes share `mapping` and `used`: first the remembered pairs, then the aliases for the
// fields still without a column. A column taken in the first pass is not available to the second,
// so if the shop last put "Telefon" into TEL2, TEL1 cannot claim it through its alias.
ImportMapping GuessMapping(ImportKind kind, const QStringList &header, const QString &remembered)
{
    const QList<ImportField> &fields = ImportFields(kind);
    // One entry for each field, not for each file column; -1 stays where nothing matches.
    ImportMapping mapping(fields.size(), -1);
    QList<bool> used(header.size(), false);
    QStringList foldedHeader;
    for (const QString &h : header)
        foldedHeader << FoldHeading(h);

    // The remembered pairs first: the same file layout maps as the last time.
    for (const QString &pair : remembered.split(u'\t', Qt::SkipEmptyParts)) {
        // The first "=" ends the column name, so a heading may itself contain one. Pairs without
        // "=" or with nothing before it are skipped.
        const qsizetype eq = pair.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString column = pair.left(eq);
        const QString heading = FoldHeading(pair.mid(eq + 1));
        for (int f = 0; f < fields.size(); ++f) {
            // If the text names a column twice, the first pair that finds a free heading wins.
            if (fields[f].column != column || mapping[f] >= 0)
                continue;
            // The lookup finds the first of several equal headings, so the later ones stay
            // unmapped in both passes.
            const int col = int(foldedHeader.indexOf(heading));
            if (col >= 0 && !used[col]) {
                mapping[f] = col;
                used[col] = true;
            }
        }
    }
    for (int f = 0; f < fields.size(); ++f) {
        if (mapping[f] >= 0)
            continue;
        // Aliases are tried in the order listed: with both "Telefon" and "Mobil" in the file, TEL1
        // takes "Mobil", since "mobil" is its first alias. An alias whose column is already used
        // does not end the search.
        for (const QString &alias : fields[f].aliases) {
            const int col = int(foldedHeader.indexOf(alias));
            if (col >= 0 && !used[col]) {
                mapping[f] = col;
                used[col] = true;
                break;
            }
        }
    }
    return mapping;
}

// The headings are written as the file spells them, for example "JMENO=Kdo", a tab, "TEL1=Mobil";
// GuessMapping folds them on reading. Columns are stored by name, so the text does not depend on
// field positions.
QString MappingText(ImportKind kind, const ImportMapping &mapping, const QStringList &header)
{
    const QList<ImportField> &fields = ImportFields(kind);
    QStringList pairs;
    // Unmapped fields and indexes beyond the header are left out, so a mapping made for a wider
    // file does no harm here.
    for (int f = 0; f < fields.size() && f < mapping.size(); ++f)
        if (mapping[f] >= 0 && mapping[f] < header.size())
            pairs << fields[f].column + u'=' + header[mapping[f]];
    return pairs.join(u'\t');
}
