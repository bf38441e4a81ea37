#include "rentals/rentaldelete.h"

#include "data/query.h"

#include <QStringList>

namespace {
constexpr int kSlots = 15;
}

RentalDeleted DeleteRental(SqlExecutor &customers, SqlExecutor &goods, SqlExecutor &rentals, int rentId)
{
    QStringList slotCols;
    for (int n = 1; n <= kSlots; ++n)
        slotCols << QStringLiteral("ID_ZBOZI%1").arg(n);
    const db::RowSet rent = rentals.select(
        QStringLiteral("SELECT STAV_PUJC, ID_ZAK, %1 FROM RENT WHERE ID=?").arg(slotCols.join(u',')), {rentId});
    if (rent.rowCount() == 0)
        return RentalDeleted::Missing;
    const bool lent = !rent.isNull(0, 0) && rent.toInt(0, 0) == 1;
    QList<qint64> rentGoods;
    for (int n = 0; n < kSlots; ++n)
        if (!rent.isNull(0, 2 + n) && rent.toInt(0, 2 + n) > 0)
            rentGoods << rent.toInt(0, 2 + n);

    if (lent) {
        // One rental fewer out now. A count already at 0 (or the "never rented"
        // marker below it) is left alone rather than turned into a wrong marker.
        const qint64 customer = rent.isNull(0, 1) ? 0 : rent.toInt(0, 1);
        if (customer > 0)
            customers.exec(QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=AKT_PUJC-1 WHERE ID=? AND AKT_PUJC>0"),
                           {int(customer)});
        // The goods of the slots, in slot order, are back in the shop.
        for (qint64 rg : std::as_const(rentGoods)) {
            const QVariant good = rentals.scalar(QStringLiteral("SELECT ID_ZBOZI FROM RENT_GOOD WHERE ID=?"), {int(rg)});
            if (!good.isValid() || good.isNull() || good.toLongLong() <= 0)
                continue;
            goods.exec(QStringLiteral("UPDATE GOODS SET PUJCENI=CASE WHEN PUJCENI>0 THEN PUJCENI-1 ELSE PUJCENI END, "
                                      "PUJCENO_OD=NULL, PUJCENO_DO=NULL WHERE ID=?"),
                       {int(good.toLongLong())});
        }
    }
    for (qint64 rg : std::as_const(rentGoods))
        rentals.exec(QStringLiteral("DELETE FROM RENT_GOOD WHERE ID=?"), {int(rg)});
    rentals.exec(QStringLiteral("DELETE FROM RENT WHERE ID=?"), {rentId});
    return lent ? RentalDeleted::Lent : RentalDeleted::Returned;
}
