// Numbers, money and dates in the chosen language's format.
//
// Every window, grid and printout shows its numbers and dates through these
// functions, so a Czech window reads "1 200,00" and "15.12.2026" and an English
// one "1,200.00" and "15/12/2026" whatever locale the machine runs under. The
// locale comes from the language file's [Language] Locale (SetCurrentLanguage
// makes it Qt's default locale too, so date edits and calendars follow it).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

class LanguageFile;

// The locale of a language file: [Language] Locale ("cs", "en_GB"), else its
// LangId; Czech when neither names a known one.
QLocale LocaleOfLanguage(const LanguageFile &file);

// The locale of the current language (set by SetCurrentLanguage).
QLocale LanguageLocale();
// Makes `locale` the program's number and date locale and Qt's default locale;
// open windows that did not set a locale of their own take it at once.
void SetLanguageLocale(const QLocale &locale);

// A number with `decimals` places and the thousands grouped: "1 200,50".
QString FormatNumber(double value, int decimals);
// A money amount: two places, grouped ("1 200,00"); no currency unit.
QString FormatMoney(double value);
// A money amount for an edit field: two places, no grouping ("1200,00"), so the
// text typed over it reads the same way.
QString FormatMoneyField(double value);
// A whole count, grouped ("12 500").
QString FormatCount(qint64 value);

// The date format of the language, always with a four-digit year
// ("dd.MM.yyyy", "dd/MM/yyyy"); also the display format of date edits.
QString DateFormat();
QString FormatDate(const QDate &date);                 // empty for an invalid date
// Date and time ("15.12.2026 09:30"); a time of midnight gives the date alone
// when `dropMidnight` is true.
QString FormatDateTime(const QDateTime &at, bool dropMidnight = true);

// A number as typed: the language's decimal separator and the other one (a
// comma or a full stop) both work; blanks and no-break spaces between the
// digits are dropped. When both a comma and a full stop occur, the last one is
// the decimal separator and the other groups the thousands; a separator that
// occurs more than once groups the thousands. An empty text is 0 and ok.
double ParseNumber(const QString &text, bool *ok = nullptr);

// The unit word for `n` of a unit, in the Czech plural forms: `one` for 1,
// `few` for 2 to 4, `many` for 0 and 5 and more (the whole number counts: 22
// takes `many`). Languages with two forms give the same word as few and many.
QString PluralWord(qint64 n, const QString &one, const QString &few, const QString &many);
