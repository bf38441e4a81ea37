// What an import can fill: the columns of a customer or a good that a file's
// column may be mapped to, with the width of the column, the kind of value and
// the headings a file may give it (Czech and English), and the guessing and
// remembering of a mapping.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

enum class ImportKind { Customers, Goods };

enum class FieldValue {
    Text,    // text of at most `length` characters
    Integer, // a whole number
    Date,    // d.m.yyyy, yyyy-mm-dd (a spreadsheet's date cell arrives as yyyy-mm-dd)
    Type,    // a customer or goods type: its name or number
    State,   // a goods state: its name or number
};

struct ImportField {
    QString column;      // the table's column
    QString key;         // language key of section [Import] naming the field
    FieldValue value = FieldValue::Text;
    int length = 0;      // for text: the column's width
    QStringList aliases; // headings that mean this field, compared folded (FoldHeading)
};

// The fields of a kind, in the order the mapping page shows them.
const QList<ImportField> &ImportFields(ImportKind kind);

// A heading as compared: lower case, without accents, only letters and digits.
QString FoldHeading(const QString &heading);

// For each field of the kind, the index of the file column mapped to it, or -1.
using ImportMapping = QList<int>;

// The mapping guessed from the file's headings: a heading equal to a field's
// alias (folded). A remembered mapping (RememberedText) is tried first: its
// headings are looked up among the file's. Each file column is used once.
ImportMapping GuessMapping(ImportKind kind, const QStringList &header, const QString &remembered = {});
// The mapping as remembered in the settings: "COLUMN=heading" joined by tabs.
QString MappingText(ImportKind kind, const ImportMapping &mapping, const QStringList &header);
