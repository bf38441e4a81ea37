/*
 * Turns the cells of a file's rows into column values ready for storing, or into a list of reasons
 * why a row is refused. PrepareRow checks one row against an ImportContext; PrepareRows runs it
 * over a table with a copy of the context that grows by the keys of the rows already read.
 * UnknownValues gathers the types and states that were refused, and WithChoices puts the answers
 * to them into a new context, with which the rows can be prepared again.
 */
#include "import/importrows.h"

#include "data/fbclient.h"

namespace {
// A whole number as files write it: spaces as thousands separators, a zero
// fraction (",00" or ".0"), a currency after the number.
bool parseInteger(QString s, int *out)
{
    // Spaces go first, so that "1 200 Kč" becomes "1200Kč" and the suffix is found right at the
    // end; ordinary, no-break and narrow no-break spaces are covered.
    s.remove(u' ').remove(QChar(0xA0)).remove(QChar(0x202F));
    // The suffixes are taken off in this order, each at most once: "1200,- Kč" loses "Kč" and then
    // ",-".
    for (const QString &suffix : {QStringLiteral("Kč"), QStringLiteral("CZK"), QStringLiteral("%"), QStringLiteral(",-")})
        if (s.endsWith(suffix, Qt::CaseInsensitive))
            s.chop(suffix.size());
    // Whichever of comma and dot comes last is taken as the start of the fraction. "1200,00" is
    // cut to "1200", while "12,50" is refused at the 5 rather than rounded.
    const qsizetype dot = std::max(s.lastIndexOf(u','), s.lastIndexOf(u'.'));
    if (dot >= 0) {
        const QString frac = s.mid(dot + 1);
        for (QChar c : frac)
            if (c != u'0')
                return false;
        s.truncate(dot);
    }
    bool ok = false;
    // Fails on empty text, on leftover letters and on numbers beyond the range of int; `out` is
    // then left untouched.
    const int v = s.toInt(&ok);
    if (ok)
        *out = v;
    return ok;
}

// The first format that fits wins. Day comes before month with slashes too, so "1/4/2027" is 1
// April. An invalid QDate means that nothing fitted.
QDate parseDate(const QString &s)
{
    for (const char *f : {"d.M.yyyy", "yyyy-MM-dd", "d. M. yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    // Last comes an ISO date with a time, of which only the date is kept.
    const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    return dt.isValid() ? dt.date() : QDate();
}

// Makes the keys of the choice tables. WithChoices stores by it, codebookId looks up by it and
// UnknownValues groups by it, so the three must keep using the same form. Accents are kept.
QString choiceKey(const QString &value)
{
    return value.trimmed().toLower();
}

// A codebook entry by its name (any letter case), its number or the user's choice.
int codebookId(const QStringList &names, const QHash<QString, int> &choices, const QString &value)
{
    // The user's choice comes before the codebook, so it can also redirect a value that reads as a
    // number.
    if (const auto chosen = choices.constFind(choiceKey(value)); chosen != choices.constEnd())
        return *chosen;
    bool isNumber = false;
    const int n = value.toInt(&isNumber);
    // IDs are positions counted from 1: with two entries "2" is the second, and "7" gives 0, which
    // means unknown.
    if (isNumber)
        return n >= 1 && n <= names.size() ? n : 0;
    const QString key = value.toLower();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].trimmed().toLower() == key)
            return i + 1;
    return 0;
}
} // namespace

// "123 45 678" and "12345678" give the same key, as do "sn-1" and "SN-1"; hyphens, slashes and
// accents still count. The sets in ImportContext must hold keys made here, or the lookups miss.
QString DuplicateKey(const QString &text)
{
    QString k = text.toUpper();
    k.remove(u' ');
    return k;
}

// Works in three steps: check the mapped cells into `value`, fill `columns` and `values` with
// those or the defaults, then look for a duplicate. The columns are filled even for a refused row,
// so ok() has to be asked before storing.
PreparedRow PrepareRow(ImportKind kind, const QStringList &cells, int columnCount, int line,
                       const ImportMapping &mapping, const ImportContext &context)
{
    const QList<ImportField> &fields = ImportFields(kind);
    PreparedRow row;
    row.line = line;
    // Blank cells beyond the header are harmless, and one problem is enough for the row however
    // many extra cells hold text.
    for (int c = columnCount; c < cells.size(); ++c) {
        if (!cells[c].trimmed().isEmpty()) {
            row.problems << RowProblem{QStringLiteral("TooManyColumns"), {}, QString::number(cells.size())};
            break;
        }
    }
    // Holds only the values that passed, by column name. A field that is unmapped, empty or
    // refused is missing here and gets its default below.
    QHash<QString, QVariant> value;
    for (int f = 0; f < fields.size(); ++f) {
        const ImportField &field = fields[f];
        const int col = f < mapping.size() ? mapping[f] : -1;
        if (col < 0)
            continue;
        // A row may be shorter than the header; the cells it lacks count as empty, which is not a
        // problem in itself.
        const QString cell = col < cells.size() ? cells[col].trimmed() : QString();
        if (cell.isEmpty())
            continue;
        auto problem = [&](const char *reason, const QString &v) {
            row.problems << RowProblem{QString::fromLatin1(reason), field.key, v};
        };
        switch (field.value) {
        case FieldValue::Text: {
            // Composing comes before both checks, because a letter followed by a separate caron
            // would otherwise count as two characters.
            const QString composed = db::win1250::normalized(cell);
            const QString refused = db::win1250::unencodable(composed);
            // A text gets one problem at most, with unencodable characters reported before length.
            // TooLong carries both numbers, for example "65/64".
            if (!refused.isEmpty())
                problem("NotWin1250", refused);
            else if (composed.size() > field.length)
                problem("TooLong", QString::number(composed.size()) + u'/' + QString::number(field.length));
            else
                value.insert(field.column, composed);
            break;
        }
        case FieldValue::Integer: {
            int n = 0;
            // Negative numbers parse but are refused here, for prices, discounts and years alike.
            if (parseInteger(cell, &n) && n >= 0)
                value.insert(field.column, n);
            else
                problem("NotNumber", cell);
            break;
        }
        case FieldValue::Date: {
            const QDate d = parseDate(cell);
            // Kept as a date with time at the start of the day, the same type as the default
            // inspection date of a good.
            if (d.isValid())
                value.insert(field.column, d.startOfDay());
            else
                problem("NotDate", cell);
            break;
        }
        case FieldValue::Type:
        case FieldValue::State: {
            const bool type = field.value == FieldValue::Type;
            const int id = codebookId(type ? context.types : context.states, type ? context.typeChoices : context.stateChoices, cell);
            if (id > 0)
                value.insert(field.column, id);
            else
                problem(type ? "UnknownType" : "UnknownState", cell);
            break;
        }
        }
    }

    // Gives empty text for a refused value too, which is why the name checks below first ask
    // whether there are other problems.
    auto text = [&](const char *column) { return value.value(QString::fromLatin1(column)).toString(); };
    auto add = [&](const char *column, const QVariant &v) {
        row.columns << QString::fromLatin1(column);
        row.values << v;
    };
    if (kind == ImportKind::Customers) {
        // A name that is too long is missing from `value` as well; without the last condition the
        // row would be reported as TooLong and NoName at once.
        if (text("JMENO").isEmpty() && text("FIRMA").isEmpty() && row.problems.isEmpty())
            row.problems << RowProblem{QStringLiteral("NoName"), {}, {}};
        // Type IDs start at 1 and the discount list at 0: type 2 takes the second discount. A type
        // beyond the list gets 0.
        const int type = value.value(QStringLiteral("ID_TYP"), 1).toInt();
        // As the editor gives a new customer: the type's default discount when none is given.
        const int typeDiscount = type - 1 < context.typeDiscounts.size() ? context.typeDiscounts.value(type - 1) : 0;
        for (const ImportField &f : fields) {
            if (f.value == FieldValue::Text)
                add(f.column.toLatin1().constData(), value.value(f.column, QString()));
        }
        add("ID_TYP", type);
        // The ID card's date of issue stays empty unless the file gives it.
        add("DENVYDANI_OP", value.value(QStringLiteral("DENVYDANI_OP")));
        // A discount of 0 given in the file is kept; the type's default applies only when there is
        // no value.
        add("SLEVA", value.value(QStringLiteral("SLEVA"), typeDiscount));
        // These three have no entry among the import fields, so a file cannot set them.
        add("POCET_PRONAJMU", 0);
        add("VYDELANO", 0.0);
        add("AKT_PUJC", -1);
        const QString ico = DuplicateKey(text("ICO"));
        // The tab keeps name and birth number apart; the key must be built just as in
        // ImportContext and PrepareRows.
        const QString nameBirth = DuplicateKey(text("JMENO")) + u'\t' + DuplicateKey(text("RODNE_CIS"));
        // Either key is enough. Without a birth number the name is not compared, so two customers
        // may share a name.
        const bool dup = (!ico.isEmpty() && context.customerIcos.contains(ico))
                         || (!text("RODNE_CIS").isEmpty() && context.customerNameBirth.contains(nameBirth));
        if (dup) {
            // Has to be set before the problem is added, since it asks whether the row was fine
            // until now.
            row.duplicate = row.problems.isEmpty();
            row.problems << RowProblem{QStringLiteral("Duplicate"), {}, ico.isEmpty() ? text("JMENO") : text("ICO")};
        }
    } else {
        if (text("NAZEV").isEmpty() && row.problems.isEmpty())
            row.problems << RowProblem{QStringLiteral("NoName"), {}, {}};
        for (const ImportField &f : fields) {
            if (f.value == FieldValue::Text)
                add(f.column.toLatin1().constData(), value.value(f.column, QString()));
        }
        // As the editor gives a new good: zeros, the first type and state,
        // inspections a year ahead, no photo, not rented.
        const QDateTime yearAhead = QDateTime(context.now.date().addDays(365), QTime());
        add("ID_TYP", value.value(QStringLiteral("ID_TYP"), 1));
        add("ID_STAV", value.value(QStringLiteral("ID_STAV"), 1));
        // Without a value in the file these are stored as 0.
        for (const char *c : {"CENA1", "CENA2", "CENA3", "ZALOHA", "ROK_PORIZENI"})
            add(c, value.value(QString::fromLatin1(c), 0));
        // The default lies 365 days ahead, not a calendar year: from 1 March 2027 it is 29
        // February 2028. It is set to midnight.
        add("KONTROLA1", value.value(QStringLiteral("KONTROLA1"), yearAhead));
        add("KONTROLA2", value.value(QStringLiteral("KONTROLA2"), yearAhead));
        add("FOTO", QStringLiteral("-"));
        add("VYDELANO", 0.0);
        add("REZERVACE", 0);
        add("PUJCENI", -1);
        add("POCET_PUJC", 0);
        const QString code = DuplicateKey(text("KOD1"));
        // Goods without a code are not compared. KOD2 plays no part in the check.
        if (!code.isEmpty() && context.goodsCodes.contains(code)) {
            row.duplicate = row.problems.isEmpty();
            row.problems << RowProblem{QStringLiteral("Duplicate"), QStringLiteral("FKod1"), text("KOD1")};
        }
    }
    return row;
}

QList<PreparedRow> PrepareRows(ImportKind kind, const ImportTable &table, const ImportMapping &mapping,
                               const ImportContext &context, int limit)
{
    // A copy, so the caller's context does not pick up keys from the file and can be used for
    // another run.
    ImportContext seen = context;
    QList<PreparedRow> out;
    // A negative limit means the whole table; a larger limit than there are rows is cut down.
    const int n = limit < 0 ? int(table.rows.size()) : std::min(limit, int(table.rows.size()));
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        PreparedRow row = PrepareRow(kind, table.rows[i], int(table.header.size()), table.lines.value(i, i + 2),
                                     mapping, seen);
        // The file's own rows count as stored once read: a second row with the same key is a duplicate.
        const auto valueOf = [&](const char *column) {
            // Read from the prepared values rather than the cells, so the key comes from the
            // composed text and a refused text counts as empty.
            const int at = int(row.columns.indexOf(QString::fromLatin1(column)));
            return at < 0 ? QString() : row.values[at].toString();
        };
        if (kind == ImportKind::Customers) {
            const QString ico = DuplicateKey(valueOf("ICO"));
            if (!ico.isEmpty())
                seen.customerIcos.insert(ico);
            // The same condition as in PrepareRow: no birth number, no key. The key of a row
            // refused for another reason is entered too.
            if (!valueOf("RODNE_CIS").isEmpty())
                seen.customerNameBirth.insert(DuplicateKey(valueOf("JMENO")) + u'\t' + DuplicateKey(valueOf("RODNE_CIS")));
        } else {
            const QString code = DuplicateKey(valueOf("KOD1"));
            if (!code.isEmpty())
                seen.goodsCodes.insert(code);
        }
        // Moved only now, because `valueOf` reads the row by reference.
        out << std::move(row);
    }
    return out;
}

// "VIP" in one row and "vip" in another become one entry, spelled "VIP", with 2 rows.
QList<UnknownValue> UnknownValues(const QList<PreparedRow> &rows)
{
    QList<UnknownValue> out;
    QHash<QString, int> at;
    for (const PreparedRow &row : rows) {
        for (const RowProblem &p : row.problems) {
            const bool type = p.reason == QLatin1String("UnknownType");
            if (!type && p.reason != QLatin1String("UnknownState"))
                continue;
            // The prefix keeps a type and a state of the same spelling apart.
            const QString key = (type ? u'T' : u'S') + choiceKey(p.value);
            if (!at.contains(key)) {
                at.insert(key, int(out.size()));
                out << UnknownValue{type ? FieldValue::Type : FieldValue::State, p.value.trimmed(), 0, 0};
            }
            ++out[at.value(key)].rows;
        }
    }
    return out;
}

// Choices with entry 0 change nothing, so rows that name them are refused again.
ImportContext WithChoices(const ImportContext &context, const QList<UnknownValue> &choices)
{
    ImportContext c = context;
    for (const UnknownValue &u : choices) {
        const bool type = u.kind == FieldValue::Type;
        QStringList &names = type ? c.types : c.states;
        if (u.entry == UnknownValue::kCreateEntry) {
            // The position in the list becomes the ID: after two entries the first new name is 3
            // and the next 4, so the order of `choices` decides the numbers.
            names << u.value;
            if (type)
                c.typeDiscounts << 0; // a new type's discount, as the codebook editor starts it
        } else if (u.entry > 0) {
            (type ? c.typeChoices : c.stateChoices).insert(choiceKey(u.value), u.entry);
        }
    }
    return c;
}
