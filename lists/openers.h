// Opening one part's windows from another. Each part fills its entries when it
// is installed (customers/install.cpp, goods/install.cpp, …); a caller checks
// that an entry is set before calling it, so a part can be built and tested
// without the others.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class QObject;

// An invoice recipient.
struct TOdberatel {
    QString jmeno;   // name
    QString firma;   // firm
    QString ico;
    QString dic;
    QString ulice;   // street
    QString cislo;   // house number
    QString mesto;   // city
    QString psc;     // postcode
    int id = 0;      // the stored customer's ID, 0 for a recipient typed in
};

// What a caller sets before opening the invoice editor in an insert mode.
struct InvoicePrefill {
    TOdberatel recipient;
    bool fromDatabase = false; // the recipient is the stored customer recipient.id
    double price = 0;          // price with VAT to propose
    double discount = 0;       // percent, shown without being applied
    int rentalId = 0;          // RENT.ID of the rental invoiced, 0 for none
    QString text;              // the invoice's free text (memoText)
};

struct Openers {
    // Editors shown modally in a mode ("INSERT", "EDIT", "SHOW", "SHOW_ZVYPUJCEK", …)
    // for a record (0 where the mode needs none).
    std::function<void(const QString &mode, int customerId)> customerEditor;
    std::function<void(const QString &mode, int goodId)> goodEditor;
    std::function<void(const QString &mode, int rentId)> rentalEditor;
    // The invoice editor: "INSERT_FROM_RENT" / "INSERT_CLEAR" with a prefill,
    // "EDIT" / "SHOW" with an invoice ID.
    std::function<void(const QString &mode, const InvoicePrefill &prefill, int invoiceId)> invoiceEditor;
    // The reservation editor on one good: "INSERT" proposing `start` (invalid:
    // now), or "EDIT" of a reservation. True when it saved.
    std::function<bool(const QString &mode, int goodId, int reservationId, const QDateTime &start)> reservationEditor;
    // The rental editor on a new rental with these goods in its first slots
    // (at most fifteen) for the period given.
    std::function<void(const QList<int> &goodIds, const QDateTime &from, const QDateTime &to)> newRentalWithGoods;
    // The goods filter panel: the state and type IDs its boxes leave out, and
    // a call whenever they change (for as long as `context` lives).
    std::function<void(QList<int> &hiddenStates, QList<int> &hiddenTypes)> goodsFilterBoxes;
    std::function<void(QObject *context, std::function<void()> changed)> onGoodsFilterChanged;
    // The label sheets of these goods, in this order.
    std::function<void(const QList<int> &goodIds)> printGoodsLabels;
    // The contract print dialog for a rental.
    std::function<void(int rentId, int rentNumber)> printContract;
    // The news messages: how many are unread, and the messages window.
    std::function<int()> unreadMessages;
    std::function<void()> showMessages;
};

// The one set of openers of the program.
Openers &Open();
