// What the rentals list shows: the filter of its panel turned into the plain
// statement on RENT that the wide rental queries start from, and the goods
// search, which looks at the names of the goods in the fifteen slots.
#pragma once

#include "customers/customerlogic.h"
#include "data/rentalquery.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TDataModule_main;

// The rentals filter panel's state.
struct RentFilter {
    // IDs of the customer types whose boxes are unticked: rentals of stored
    // customers of those types are hidden (rentals with a customer typed in stay).
    QList<int> hiddenTypes;
    QString customer;   // part of the stored customer's name or firm, the typed-in name or firm, or the representative
    QString goods;      // part of the name of a good in any slot
    QString evidence;   // the evidence number; not a whole number: nothing is listed
};

// Values of RENT.STAV_PUJC.
inline constexpr int RentLent = 1;
inline constexpr int RentReturned = 0;

// The statement on RENT (alias A) for the lent (state 1) or returned (state 0)
// rentals the filter lets through, apart from the goods and evidence-number
// searches (GoodsRowFilter, EvidenceSearch). Every text the
// user typed is a parameter; the type IDs are numbers from the codebook.
SqlText RentsListSql(const RentFilter &filter, int state);

// The goods search of the lists: keeps the rentals whose slots hold a good
// whose name contains the text (any letter case). The goods matching are found
// once per fetch of the look-up tables; invalidate() after a commit.
class GoodsSearch {
public:
    GoodsSearch(const QString &text, RentalLookups &lookups);
    bool active() const { return !m_key.isEmpty(); }
    // The text searched for, as compared (upper case).
    QString key() const { return m_key; }
    // The look-up tables were fetched again: match the names anew.
    void invalidate() { m_valid = false; }
    // Whether a base row of the query passes.
    bool accepts(const RentalQuery &query, int baseRow);

private:
    void match(const RentalQuery &query);

    QString m_key;
    RentalLookups &m_lookups;
    bool m_valid = false;
    int m_goodsRows = -1; // rows of the goods table when matched
    bool m_any = false;             // some good matches
    std::vector<char> m_goodDense;  // by GOODS.ID: the good matches (dense IDs)
    QSet<qint64> m_goodSparse;      // the matching IDs when they are not dense
    std::vector<int> m_slotCols;    // Z1_IDZBOZI … Z15_IDZBOZI
};

// The evidence number searched for: none for an empty text; for a text that
// is not a whole 32-bit number, a number no rental has.
std::optional<qint64> EvidenceSearch(const QString &text);

// The row filter that a wide rental query runs the goods search with, over
// the rows it holds (none when the search is empty).
RentalQuery::RowFilter GoodsRowFilter(const std::shared_ptr<GoodsSearch> &search);
