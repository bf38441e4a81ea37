#include "lists/fieldlimits.h"

#include "data/columnlimits.h"

#include <QLineEdit>

namespace {
// Set by the check of typed text (lists/textinput.h), which keeps the limit
// itself once it watches the edit.
const char *const kChecked = "kolvexTextChecked";
const char *const kLimit = "kolvexTextLimit";
} // namespace

void LimitToColumn(QLineEdit *edit, const QString &table, const QString &column)
{
    if (!edit)
        return;
    const int length = ColumnTextLength(table, column);
    if (length > 0) {
        if (edit->property(kChecked).toBool())
            edit->setProperty(kLimit, length);
        else
            edit->setMaxLength(length);
    }
    edit->setProperty("kolvexColumn", table.toUpper() + QLatin1Char('.') + column.toUpper());
}

int FieldTextLimit(const QLineEdit *edit)
{
    if (!edit)
        return 0;
    return edit->property(kChecked).toBool() ? edit->property(kLimit).toInt() : edit->maxLength();
}
