// The contracts part's rules that need no window: the contract texts, the
// filling of the printed contract from the shop's row and the rental's row,
// and the checks of the company window's VAT and due-period fields.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

class Query;

// ------------------------------------------------------------ contract texts

// One contract text (a row of TEXT_CONTRACT).
struct TTextSmlouv {
    int ID = 0;
    QString POPIS; // description, at most 32 characters
    QString TEXT;  // the text, at most 1024 characters
};

inline constexpr int ContractTextPopisMax = 32;
inline constexpr int ContractTextTextMax = 1024;
// What the contract-text editor lets the user type.
inline constexpr int ContractTextEditMax = 1000;

// The rows of a query on TEXT_CONTRACT, in the order the query returns them.
QList<TTextSmlouv> ReadContractTexts(Query &query);
// Position of the text whose ID is `id`; `fallback` when none has it.
int ContractTextIndex(const QList<TTextSmlouv> &texts, int id, int fallback = 0);

// ------------------------------------------------------------ company window

// The VAT rate as saved: a whole number from 0 to 100; anything else
// (empty, not a number, out of range) becomes 19.
int VatRateFromText(const QString &text);
// Days until an invoice is due: a whole number of 0 or more; anything else
// (empty, not a number, negative) becomes 30.
int DueDaysFromText(const QString &text);

// "%d" and "%s" placeholders of a language text, filled in order.
QString FillPlaceholders(const QString &format, const QStringList &args);

// ------------------------------------------------------------ the contract

// A column value of a row by name; a null QVariant for a missing column or a null value.
using FieldSource = std::function<QVariant(const QString &field)>;

// One party of the contract as it prints.
struct ContractParty {
    QString name;       // the firm, or the person's name when there is no firm (bold)
    QString nameSecond; // the person's name under the firm; empty without a firm
    QString signature;  // the name under this party's two signatures
    QString street;     // street and house number
    QString city;
    QString psc;
    QString ico, dic;
    QString tel;        // "Telefon :"
    QString mobil;      // "Mob .tel. :"
    // The shop only.
    QString fax, mail, web;
    // The borrower only.
    QString cisloOP, rodneCis, vydalOP, denVydaniOP;
};

// One goods slot: six values, each "-" for a slot without goods.
struct ContractSlot {
    QString nazev, typ, kod, cena1, cena2, cena3;
};

inline constexpr int ContractSlots = 15;

// The settings the contract prints with.
struct ContractSettings {
    QString currency = QStringLiteral("Kč");
    std::array<QString, 3> rateNames;
    bool platceDph = true;
    QString legendFormat; // STR_POPIS_CENA: "%d" the rate's number, "%s" its name
};

// Everything the contract page shows besides its fixed captions.
struct ContractSheet {
    bool rentFound = false;  // the rental's row exists (slot 1 holds a good)
    QString evidCislo;
    ContractParty shop, borrower;
    QString zasJmeno, zasCisloOP, zasRodneC, zasVydalOP, zasDenVydaniOP;
    QString datumOd, casOd, datumDo, casDo;
    std::array<ContractSlot, ContractSlots> goods;
    QString cenaCelk, zaloha, sleva; // with their units
    std::array<QString, 3> legend;
    bool platceDph = true;
};

// Fills the sheet from the shop's KOLVEX row and the rental's wide row (null
// when the rental has no row). The borrower is the stored customer when ID_ZAK
// is 1 or more and the customer's row came with the rental, otherwise the
// customer typed into the rental.
ContractSheet FillContract(const FieldSource &kolvex, const FieldSource *rent, const ContractSettings &settings);

// Texts of the printed values.
QString ContractDate(const QVariant &value); // in the language's date format, empty for null
QString ContractTime(const QVariant &value); // "hh:mm", empty for null
QString ContractMoney(double value);        // two decimals, grouped: "1 234,50"

// The wide rental statement of the contract: every column of RENT for one ID
// (the one parameter), each slot's RENT_GOOD columns with its good's name and
// first code and the good type's name (Z1_CENA1 … Z15_TYP), the stored
// customer's columns and the names of the editing and the lending user. Slot
// 1's good is a required join.
QString ContractRentSql();
