#include "goods/goodslogic.h"

#include "base/settings.h"
#include "data/query.h"

#include <QMultiHash>
#include <algorithm>
#include <limits>

// ------------------------------------------------------------ the list

namespace {

struct GoodsColumnDef {
    const char *field;
    const char *alias; // table of the field in the list's statement
    bool text;         // text fields sort in Czech order
    bool title;
};

// In column order; keys as GoodsColumnKeys.
constexpr GoodsColumnDef kGoodsColumns[17] = {
    {"PUJCENI", "A", false, false},   {"TYP", "B", true, true},       {"STAV", "C", true, true},
    {"NAZEV", "A", true, true},       {"PUJCENO_OD", "A", false, true}, {"PUJCENO_DO", "A", false, true},
    {"REZERVACE", "A", false, true},  {"KOD1", "A", true, true},      {"KOD2", "A", true, true},
    {"CENA1", "A", false, true},      {"CENA2", "A", false, true},    {"CENA3", "A", false, true},
    {"ZALOHA", "A", false, true},     {"POCET_PUJC", "A", false, true}, {"VYDELANO", "A", false, true},
    {"KONTROLA1", "A", false, true},  {"KONTROLA2", "A", false, true},
};

const GoodsColumnDef *goodsColumn(const QString &field)
{
    const QString f = field.trimmed();
    for (const GoodsColumnDef &c : kGoodsColumns)
        if (f.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The filter after "FROM GOODS A JOIN TYPE_GOOD B ... JOIN STATE_GOOD C ...".
QString whereClause(const GoodsFilter &f, QVariantList &params)
{
    QString where = QStringLiteral(" WHERE A.ID>0");
    // IDs come from the panel's boxes: whole numbers, never typed text.
    for (int id : f.hiddenStates)
        where += QStringLiteral(" AND A.ID_STAV<>%1").arg(id);
    for (int id : f.hiddenTypes)
        where += QStringLiteral(" AND A.ID_TYP<>%1").arg(id);
    const QString key = SearchKey(f.search);
    if (!key.isEmpty()) {
        // The database upper-cases Czech letters of WIN1250 texts as the locale
        // does; POSITION takes the text literally (no wildcards).
        where += QStringLiteral(" AND POSITION(? IN UPPER(A.NAZEV))>0");
        params << key;
    }
    return where;
}

const QString kFrom = QStringLiteral(" FROM GOODS A JOIN TYPE_GOOD B ON A.ID_TYP=B.ID JOIN STATE_GOOD C ON A.ID_STAV=C.ID");

} // namespace

QString GoodsOrderBy(const QString &sortField, bool descending)
{
    const GoodsColumnDef *c = goodsColumn(sortField);
    if (!c)
        c = goodsColumn(GoodsDefaultSort);
    QString expr = QLatin1String(c->alias) + u'.' + QLatin1String(c->field);
    if (c->text)
        expr += QStringLiteral(" COLLATE PXW_CSY");
    if (descending)
        expr += QStringLiteral(" DESC");
    return QStringLiteral(" ORDER BY ") + expr + QStringLiteral(", A.ID");
}

SqlText GoodsListSql(const GoodsFilter &filter, const QString &sortField, bool descending)
{
    SqlText s;
    s.sql = QStringLiteral("SELECT A.*, B.TYP, B.BARVA, C.STAV, C.BARVA AS BARVA1") + kFrom
            + whereClause(filter, s.params) + GoodsOrderBy(sortField, descending);
    return s;
}

SqlText GoodsChartSql(const GoodsFilter &filter, bool allGoods, const QString &valueField)
{
    const QString value = valueField.compare(QLatin1String("VYDELANO"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("VYDELANO") : QStringLiteral("POCET_PUJC");
    SqlText s;
    // With the key, a commit patches the ten rows instead of sorting every good again.
    s.sql = QStringLiteral("SELECT FIRST 10 A.") + value + QStringLiteral(", A.NAZEV, A.ID");
    if (allGoods)
        s.sql += QStringLiteral(" FROM GOODS A WHERE A.ID>0");
    else
        s.sql += kFrom + whereClause(filter, s.params);
    s.sql += QStringLiteral(" ORDER BY A.") + value + QStringLiteral(" DESC, A.ID");
    return s;
}

QList<ListColumn> GoodsColumns()
{
    QList<ListColumn> cols;
    for (size_t i = 0; i < GoodsColumnKeys.size(); ++i) {
        const GoodsColumnDef &d = kGoodsColumns[i];
        ListColumn c;
        c.field = QLatin1String(d.field);
        c.key = QLatin1String(GoodsColumnKeys[i]);
        c.titleKey = d.title ? c.key : QString();
        if (i == 0) {
            c.marker = true;
            c.width = 24;
        }
        if (c.field == QLatin1String("VYDELANO")) {
            c.format = MoneyText;
            c.alignment = Qt::AlignRight;
        }
        cols << c;
    }
    return cols;
}

// ------------------------------------------------------- the editor

bool KeyFilterDigits(QChar c)
{
    const char16_t u = c.unicode();
    return u == 8 || (u >= u'0' && u <= u'9');
}

QColor BarvaKontrol(const QDateTime &now, const QDateTime &date, int days)
{
    if (now > date)
        return InspectionRed;
    if (now.addDays(days) > date)
        return InspectionOrange;
    return InspectionWhite;
}

namespace {

// Which rental holds each rental item, read from the RENT rows a reload keeps
// (one pass over them) and kept until those rows change: any reload, close or
// change of the rows drops it. Opening the goods editor then costs a look-up
// per rental item of the good, not a pass over every rental. It is made when
// the editor first asks.
class RentalItemIndex : public QObject {
public:
    static RentalItemIndex *of(Query *rents)
    {
        for (QObject *child : rents->children())
            if (auto *index = dynamic_cast<RentalItemIndex *>(child))
                return index;
        return new RentalItemIndex(rents);
    }

    // Built when needed; false when the rows lack the slot columns.
    bool ready()
    {
        if (!m_built)
            build();
        return m_usable;
    }

    void rentalsOf(qint64 item, QList<int> &out) const
    {
        if (item > 0 && item < qint64(m_rentalOf.size()) && m_rentalOf[size_t(item)] > 0)
            out << m_rentalOf[size_t(item)];
        else if (item >= qint64(kDenseLimit) || item <= 0)
            for (auto it = m_sparse.find(item); it != m_sparse.end() && it.key() == item; ++it)
                out << it.value();
        // An item named by more than one rental (which the program never writes).
        for (auto it = m_more.find(item); it != m_more.end() && it.key() == item; ++it)
            out << it.value();
    }

private:
    // Items up to this identifier are found by position (4 bytes each).
    static constexpr qint64 kDenseLimit = qint64(1) << 24;

    explicit RentalItemIndex(Query *rents) : QObject(rents), m_rents(rents)
    {
        auto drop = [this] { clear(); };
        // Once the editor has asked, each reload builds it again at once: a
        // few hundredths of a second beside the seconds of the reload, and
        // not added to the next opening of the editor.
        connect(rents, &Query::opened, this, [this] { build(); });
        connect(rents, &Query::closed, this, drop);
        connect(rents, &QAbstractItemModel::modelReset, this, drop);
        connect(rents, &QAbstractItemModel::dataChanged, this, drop);
        connect(rents, &QAbstractItemModel::rowsInserted, this, drop);
        connect(rents, &QAbstractItemModel::rowsRemoved, this, drop);
        connect(rents, &QAbstractItemModel::rowsMoved, this, drop);
        connect(rents, &QAbstractItemModel::layoutChanged, this, drop);
        connect(rents, &QAbstractItemModel::columnsInserted, this, drop);
        connect(rents, &QAbstractItemModel::columnsRemoved, this, drop);
    }

    void clear()
    {
        m_built = m_usable = false;
        m_rentalOf = std::vector<int>();
        m_sparse.clear();
        m_more.clear();
    }

    void add(qint64 item, int rental)
    {
        if (item > 0 && item < kDenseLimit) {
            if (item >= qint64(m_rentalOf.size()))
                m_rentalOf.resize(size_t(std::min(kDenseLimit, std::max(item + 1, qint64(m_rentalOf.size()) * 2))), 0);
            int &slot = m_rentalOf[size_t(item)];
            if (slot == 0)
                slot = rental;
            else if (slot != rental)
                m_more.insert(item, rental);
        } else if (!m_sparse.contains(item, rental)) {
            m_sparse.insert(item, rental);
        }
    }

    void build()
    {
        clear();
        m_built = true;
        if (!m_rents->isOpen())
            return;
        std::vector<int> cols;
        for (int k = 0; k <= 15; ++k) {
            const int c = m_rents->fieldIndex(k == 0 ? QStringLiteral("ID") : QStringLiteral("ID_ZBOZI%1").arg(k));
            if (c < 0)
                return;
            cols.push_back(c);
        }
        const int n = m_rents->recordCount();
        for (int r = 0; r < n; ++r) {
            const int rental = m_rents->value(r, cols[0]).toInt();
            if (rental <= 0)
                continue;
            for (size_t k = 1; k < cols.size(); ++k) {
                // The used slots are always the first ones.
                const int item = m_rents->value(r, cols[k]).toInt();
                if (item == 0)
                    break;
                add(item, rental);
            }
        }
        m_usable = true;
    }

    Query *m_rents;
    bool m_built = false, m_usable = false;
    std::vector<int> m_rentalOf;
    QMultiHash<qint64, int> m_sparse, m_more;
};

} // namespace

QList<int> GoodRentalIds(SqlExecutor &sql, int goodId, Query *allRentals)
{
    const db::RowSet items = sql.select(QStringLiteral("SELECT ID FROM RENT_GOOD WHERE ID_ZBOZI=?"), {goodId});
    if (items.rowCount() == 0)
        return {};
    QList<int> out;

    // The rentals a reload keeps, when they are there with their slots.
    if (allRentals && allRentals->isOpen()) {
        RentalItemIndex *index = RentalItemIndex::of(allRentals);
        if (index->ready()) {
            for (int r = 0; r < items.rowCount(); ++r)
                index->rentalsOf(items.toInt(r, 0), out);
            std::sort(out.begin(), out.end());
            out.erase(std::unique(out.begin(), out.end()), out.end());
            return out;
        }
    }

    // Otherwise every rental's slots, read narrow, tested against a bit per
    // item between the lowest and the highest (items spread too far apart
    // for that are looked up in a sorted list).
    std::vector<qint64> sorted;
    sorted.reserve(size_t(items.rowCount()));
    for (int r = 0; r < items.rowCount(); ++r)
        sorted.push_back(items.toInt(r, 0));
    std::sort(sorted.begin(), sorted.end());
    const qint64 lo = sorted.front(), hi = sorted.back();
    const bool useBits = hi - lo < (qint64(1) << 24);
    std::vector<quint64> bits;
    if (useBits) {
        bits.assign(size_t((hi - lo) / 64 + 1), 0);
        for (qint64 id : sorted)
            bits[size_t((id - lo) / 64)] |= quint64(1) << ((id - lo) % 64);
    }
    auto holds = [&](qint64 v) {
        if (v < lo || v > hi)
            return false;
        if (useBits)
            return ((bits[size_t((v - lo) / 64)] >> ((v - lo) % 64)) & 1) != 0;
        return std::binary_search(sorted.begin(), sorted.end(), v);
    };
    QStringList slotCols;
    for (int k = 1; k <= 15; ++k)
        slotCols << QStringLiteral("ID_ZBOZI%1").arg(k);
    // In the table's own order, without a condition on ID (the database would
    // walk its index for one and read the rentals' pages out of order); the
    // placeholder rows (ID <= 0) are skipped here and the rest sorted below.
    const db::RowSet rents = sql.select(QStringLiteral("SELECT ID, %1 FROM RENT").arg(slotCols.join(u',')));
    for (int r = 0; r < rents.rowCount(); ++r)
        for (int k = 1; k <= 15 && rents.toInt(r, 0) > 0 && rents.toInt(r, k) != 0; ++k)
            if (holds(rents.toInt(r, k))) {
                out << int(rents.toInt(r, 0));
                break;
            }
    std::sort(out.begin(), out.end());
    return out;
}

QString RentalIdCondition(const QList<int> &ids)
{
    // None: a test the primary key's index answers at once ("1=0" would make
    // the database read every rental to find that nothing passes).
    if (ids.isEmpty())
        return QStringLiteral("A.ID IS NULL");
    // Whole numbers the program found, never typed text; the database takes
    // at most 1500 values in one list.
    QStringList groups;
    for (qsizetype i = 0; i < ids.size(); i += 1000) {
        QStringList part;
        for (qsizetype j = i; j < std::min(ids.size(), i + 1000); ++j)
            part << QString::number(ids[j]);
        groups << QStringLiteral("A.ID IN (%1)").arg(part.join(u','));
    }
    return groups.size() == 1 ? groups.first() : u'(' + groups.join(QStringLiteral(" OR ")) + u')';
}

std::array<int, 12> GoodRentalFigures::months(int year) const
{
    return monthly.value(year, std::array<int, 12>{});
}

GoodRentalFigures ReadGoodRentalFigures(SqlExecutor &sql, const QList<int> &rentalIds)
{
    GoodRentalFigures f;
    if (rentalIds.isEmpty())
        return f;
    // The counts take only the rentals whose slot 1 leads to a good, as the
    // rentals grid lists them.
    const db::RowSet rows = sql.select(
        QStringLiteral("SELECT A.STAV_PUJC, A.PUJC_DO, (SELECT COUNT(*) FROM RENT_GOOD B JOIN GOODS C ON B.ID_ZBOZI=C.ID "
                       "WHERE B.ID=A.ID_ZBOZI1) FROM RENT A WHERE ")
        + RentalIdCondition(rentalIds));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int state = int(rows.toInt(r, 0));
        const bool listed = rows.toInt(r, 2) > 0;
        if (state == 1 && listed)
            ++f.lent;
        else if (state == 0 && listed)
            ++f.returned;
        if (state == 0) {
            const QDateTime end = rows.toDateTime(r, 1);
            if (end.isValid())
                f.monthly[end.date().year()][size_t(end.date().month() - 1)] += 1;
        }
    }
    return f;
}

std::array<int, 12> ReadGoodMonthlyCounts(SqlExecutor &sql, const QList<int> &rentalIds, int year)
{
    std::array<int, 12> counts{};
    if (rentalIds.isEmpty())
        return counts;
    const db::RowSet rows = sql.select(
        QStringLiteral("SELECT EXTRACT(MONTH FROM A.PUJC_DO) FROM RENT A WHERE A.STAV_PUJC=0 AND A.PUJC_DO>=? AND A.PUJC_DO<? AND ")
            + RentalIdCondition(rentalIds),
        {QDate(year, 1, 1).startOfDay(), QDate(year + 1, 1, 1).startOfDay()});
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int m = int(rows.toInt(r, 0));
        if (m >= 1 && m <= 12)
            counts[size_t(m - 1)] += 1;
    }
    return counts;
}

// --------------------------------------------------- reservations

ReservationCheck CheckReservation(const QDateTime &start, const QDateTime &end, const CurrentRental &rental,
                                  const QList<ReservationSpan> &others, int ownId)
{
    ReservationCheck c;
    if (start > end) {
        c.problem = ReservationProblem::StartAfterEnd;
        return c;
    }
    if (rental.rented) {
        const QDateTime &a = rental.from, &b = rental.to;
        const bool clash = (a <= start && start <= b) || (a <= end && end <= b) || (start < a && end > b);
        if (clash) {
            c.problem = ReservationProblem::ClashWithRental;
            return c;
        }
    }
    for (const ReservationSpan &r : others) {
        if (ownId > 0 && r.id == ownId)
            continue;
        const bool edgeInside = (start < r.from && r.from < end) || (start < r.to && r.to < end);
        // Wholly within the other one, or the same span; a zero-length span at
        // the other one's start or end touches it without clashing.
        const bool within = r.from <= start && end <= r.to && !(start == end && (start == r.from || start == r.to));
        if (edgeInside || within) {
            c.problem = ReservationProblem::ClashWithReservation;
            c.other = r;
            return c;
        }
    }
    return c;
}

QList<CalendarItem> CalendarItems(const QList<ReservationRow> &reservations, const CurrentRental &rental,
                                  const QString &rentalText)
{
    QList<CalendarItem> items;
    for (const ReservationRow &r : reservations)
        items << CalendarItem{r.from.date(), r.to.date(), r.owner, ReservationBlue};
    if (rental.rented && rental.from.isValid() && rental.to.isValid())
        items << CalendarItem{rental.from.date(), rental.to.date(), rentalText, RentalRed};
    return items;
}

// ---------------------------------------------------- the reminders

QList<InspectionReminder> InspectionReminders(const QList<GoodInspections> &goods, const QDateTime &now, int days)
{
    QList<InspectionReminder> out;
    for (int inspection = 1; inspection <= 2; ++inspection) {
        for (const GoodInspections &g : goods) {
            if (g.id <= 0)
                continue;
            const QDateTime d = inspection == 1 ? g.kontrola1 : g.kontrola2;
            if (!d.isValid())
                continue;
            if (d < now) {
                out << InspectionReminder{g.id, g.name, inspection, true, 0};
            } else if (d < now.addDays(days)) {
                const qint64 whole = now.secsTo(d) / 86400;
                out << InspectionReminder{g.id, g.name, inspection, false, int(whole) + 1};
            }
        }
    }
    return out;
}
