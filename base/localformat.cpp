/*
 * Formats numbers, money, counts and dates for display and reads typed numbers back. One stored
 * locale, guarded by a mutex, drives all the formatters: each works on its own copy from
 * LanguageLocale, so changing options there leaves the stored one alone. SetLanguageLocale
 * replaces it, then passes it to Qt and the open windows. ParseNumber and PluralWord don't consult
 * the locale; they go by the text or the number alone.
 */
#include "base/localformat.h"

#include "base/language.h"

#include <QApplication>
#include <QMutex>
#include <QWidget>

namespace {

QMutex &localeMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hands out a reference, so callers hold localeMutex while they read or assign it. Until the first
// assignment it is Czech.
QLocale &storedLocale()
{
    static QLocale locale(QLocale::Czech, QLocale::Czechia);
    return locale;
}

QLocale grouped(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

QLocale LocaleOfLanguage(const LanguageFile &file)
{
    const QString name = QtLocaleOfLanguage(file);
    if (!name.isEmpty()) {
        const QLocale locale(name);
        // QLocale falls back to the C locale for a name it doesn't know, so C here means "unknown"
        // and leads to Czech.
        if (locale.language() != QLocale::C)
            return locale;
    }
    return QLocale(QLocale::Czech, QLocale::Czechia);
}

QLocale LanguageLocale()
{
    const QMutexLocker lock(&localeMutex());
    return storedLocale();
}

void SetLanguageLocale(const QLocale &locale)
{
    {
        // The lock ends before the widgets are told: their change handlers may format something,
        // and taking this non-recursive mutex twice on one thread would deadlock.
        const QMutexLocker lock(&localeMutex());
        storedLocale() = locale;
    }
    QLocale::setDefault(locale);
    // A widget takes the default locale when it is made; the open ones are told.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            // setLocale itself sets WA_SetLocale, so after one switch a window would look as if it
            // had chosen its own locale. The property marks the windows set here, so the next
            // switch still reaches them.
            if (!w->testAttribute(Qt::WA_SetLocale) || w->property("kolvexLanguageLocale").toBool()) {
                w->setLocale(locale);
                w->setProperty("kolvexLanguageLocale", true);
            }
        }
    }
}

QString FormatNumber(double value, int decimals)
{
    if (value == 0)
        value = 0;   // no "-0,00"
    return grouped(LanguageLocale()).toString(value, 'f', decimals);
}

QString FormatMoney(double value)
{
    return FormatNumber(value, 2);
}

QString FormatMoneyField(double value)
{
    // Negative zero equals 0 too, so the assignment drops its sign.
    if (value == 0)
        value = 0;
    QLocale locale = LanguageLocale();
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

QString FormatCount(qint64 value)
{
    return grouped(LanguageLocale()).toString(value);
}

// Widens a short format step by step: "d.M.yy" becomes "d.M.yyyy", then "dd.M.yyyy", then
// "dd.MM.yyyy". Each step first tests for the long form, as replacing inside "yyyy" would double
// it.
QString DateFormat()
{
    QString format = LanguageLocale().dateFormat(QLocale::ShortFormat);
    // CLDR gives many languages a two-digit year in the short format.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    if (!format.contains(QLatin1String("yyyy")))
        format = QStringLiteral("dd.MM.yyyy");
    // Day and month with two digits keep the columns of a list aligned.
    if (!format.contains(QLatin1String("dd")))
        format.replace(QLatin1Char('d'), QLatin1String("dd"));
    if (!format.contains(QLatin1String("MM")))
        format.replace(QLatin1Char('M'), QLatin1String("MM"));
    return format;
}

QString FormatDate(const QDate &date)
{
    return date.isValid() ? date.toString(DateFormat()) : QString();
}

QString FormatDateTime(const QDateTime &at, bool dropMidnight)
{
    if (!at.isValid())
        return QString();
    // Only exact midnight counts; 00:00:30 still shows as "00:00".
    if (dropMidnight && at.time() == QTime(0, 0))
        return FormatDate(at.date());
    return FormatDate(at.date()) + QLatin1Char(' ') + at.time().toString(QStringLiteral("HH:mm"));
}

// "1 200,50" loses its blank, its single comma becomes the full stop, and the result is 1200.5.
// "1.234.567" has no decimal separator and gives 1234567, while a lone separator is decimal:
// "1,200" gives 1.2.
double ParseNumber(const QString &text, bool *ok)
{
    QString t;
    t.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009) || c == u'\'')
            continue;
        t.append(c == QChar(0x2212) ? QChar(u'-') : c);
    }
    bool good = true;
    double value = 0;
    if (!t.isEmpty()) {
        const qsizetype lastComma = t.lastIndexOf(u',');
        const qsizetype lastDot = t.lastIndexOf(u'.');
        const qsizetype commas = t.count(u',');
        const qsizetype dots = t.count(u'.');
        QChar decimal;
        if (commas && dots)
            decimal = lastComma > lastDot ? QChar(u',') : QChar(u'.');
        else if (commas == 1)
            decimal = u',';
        else if (dots == 1)
            decimal = u'.';
        const QChar group = decimal == u',' ? QChar(u'.') : decimal == u'.' ? QChar(u',') : QChar();
        if (decimal.isNull()) {   // none, or one kind more than once: grouping only
            t.remove(u',');
            t.remove(u'.');
        } else {
            // With both kinds present the last one is decimal and may occur once: "1.200,50,3"
            // fails.
            if (t.count(decimal) > 1)
                good = false;
            t.remove(group);
            t.replace(decimal, u'.');
        }
        if (good)
            value = QLocale::c().toDouble(t, &good);
        if (!good)
            value = 0;
    }
    if (ok)
        *ok = good;
    return value;
}

// Zero and negative numbers fall through to `many`.
QString PluralWord(qint64 n, const QString &one, const QString &few, const QString &many)
{
    if (n == 1)
        return one;
    if (n >= 2 && n <= 4)
        return few;
    return many;
}
