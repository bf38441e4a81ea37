/*
 * Turns the raw values of the settings dialog into stored ones and builds the column titles of the
 * three lists. The title functions share one path: titles() reads one text per key, then fixed
 * positions are overwritten with the currency or a rate name. Those positions depend on the order
 * of the key arrays, so a key added or moved there means changing the indexes here.
 */
#include "settings/settingslogic.h"

#include "base/language.h"
#include "base/programfolder.h"

#include <cmath>

int RoundOnToIndex(double roundOn)
{
    // Compares exactly, so 5.0 gives 2 while 3 or 5.5 gives -1. IndexToRoundOn() turns that -1
    // into 1.
    for (int i = 0; i < 5; ++i)
        if (roundOn == double(RoundOnSteps[i]))
            return i;
    return -1;
}

int IndexToRoundOn(int index)
{
    return index >= 0 && index < 5 ? RoundOnSteps[index] : 1;
}

QString WithTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

DbLocation ResolveDbLocation(DbLocationKind kind, const QString &typedFolder)
{
    const QString programDb = ProgramPath(QStringLiteral("db/"));
    // Trimmed first, so a field holding only blanks counts as nothing typed. " /data " becomes
    // "/data/".
    const QString typed = typedFolder.trimmed();
    switch (kind) {
    case DbLocationKind::Local:
        return {QStringLiteral("Local"), programDb};
    case DbLocationKind::LocalOther:
        return {QStringLiteral("LocalOther"), typed.isEmpty() ? programDb : WithTrailingSeparator(typed)};
    case DbLocationKind::Remote:
        return {QStringLiteral("Remote"), typed.isEmpty() ? programDb : WithTrailingSeparator(typed)};
    }
    // Reached only by a value outside the three enumerators.
    return {QStringLiteral("Local"), programDb};
}

bool ParseProxyPort(const QString &text, int *port)
{
    const QString t = text.trimmed();
    int value = 0;
    if (!t.isEmpty()) {
        // isDigit() also accepts digits of other scripts, hence the limit to ASCII. Signs and
        // inner blanks fail here too, so "+80" is refused.
        for (QChar c : t)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        bool ok = false;
        value = t.toInt(&ok);
        // toInt() fails on a number too long for an int; 65536 converts but is over the limit. On
        // false, *port keeps its old value.
        if (!ok || value > 65535)
            return false;
    }
    if (port)
        *port = value;
    return true;
}

QString FormatWithCurrency(const QString &title, const QString &currency)
{
    // A plain "%" is no match, so "Sleva %" comes back unchanged.
    const qsizetype at = title.indexOf(QLatin1String("%s"));
    if (at < 0)
        return title;
    QString out = title;
    out.replace(at, 2, currency);
    return out;
}

QString GoodsPriceTitle(int rate, const TCenSazba &names, const QString &currency)
{
    // Any rate other than 1 or 2 takes the name of the third.
    const QString name = rate == 1 ? names.Sazba1 : rate == 2 ? names.Sazba2 : names.Sazba3;
    if (!name.isEmpty())
        return name + u' ' + currency;
    return FormatWithCurrency(Tr(QStringLiteral("GoodsColumn"), QStringLiteral("Cena%1").arg(rate)), currency);
}

namespace {

// Titles used while a language file lacks a column section (the Czech ones).
const char *const kCustomersDefaults[20] = {
    "Půjčeno", "Typ zákazníka", "Jméno", "Firma", "IČO", "DIČ", "Ulice", "Číslo", "Město", "PSČ",
    "Rodné číslo", "Číslo OP", "Telefon 1", "Telefon 2", "Telefon 3", "E-mail", "Web", "Počet výpůjček",
    "Vyděláno (%s)", "Sleva %"};
const char *const kRentsDefaults[34] = {
    "Evidenční číslo", "Číslo faktury", "Vypůjčeno od", "Vypůjčeno do", "Celková cena (%s)",
    "Celková záloha (%s)", "Sleva %", "Jméno (zástupce vypůjčitele)", "Jméno (zákazník z DB)", "Firma", "IČO",
    "DIČ", "Jméno (zákazník není v db)", "Firma", "IČO", "DIČ", "Zboží č.1", "Zboží č.2", "Zboží č.3",
    "Zboží č.4", "Zboží č.5", "Zboží č.6", "Zboží č.7", "Zboží č.8", "Zboží č.9", "Zboží č.10", "Zboží č.11",
    "Zboží č.12", "Zboží č.13", "Zboží č.14", "Zboží č.15", "Vystavil", "Upravil", "Odesláno"};

// N comes from the key array, but `defaults` is a bare pointer without a length: it must hold at
// least N texts in the same order as the keys.
template <std::size_t N>
QStringList titles(const char *section, const std::array<const char *, N> &keys,
                   const char *const *defaults = nullptr)
{
    QStringList out;
    out.reserve(qsizetype(N));
    for (std::size_t i = 0; i < N; ++i)
        out << Tr(QString::fromLatin1(section), QString::fromLatin1(keys[i]),
                  defaults ? QString::fromUtf8(defaults[i]) : QString());
    return out;
}

} // namespace

QStringList CustomersColumnTitles(const QString &currency)
{
    QStringList t = titles("CustomersColumn", CustomersColumnKeys, kCustomersDefaults);
    // The money earned carries the currency, as the customers list titles it.
    t[18] = FormatWithCurrency(t[18], currency);
    return t;
}

QStringList GoodsColumnTitles(const QString &currency, const TCenSazba &names)
{
    QStringList t = titles("GoodsColumn", GoodsColumnKeys);
    // Rates 1 to 3 land at positions 9 to 11, replacing the texts titles() read for them.
    for (int rate = 1; rate <= 3; ++rate)
        t[8 + rate] = GoodsPriceTitle(rate, names, currency);
    t[12] = FormatWithCurrency(t[12], currency); // Zaloha
    t[14] = FormatWithCurrency(t[14], currency); // Vydelano
    return t;
}

QStringList RentsColumnTitles(const QString &currency)
{
    QStringList t = titles("RentsColumn", RentsColumnKeys, kRentsDefaults);
    t[4] = FormatWithCurrency(t[4], currency); // CelkCena
    t[5] = FormatWithCurrency(t[5], currency); // CelkZaloha
    return t;
}
