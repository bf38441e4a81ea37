/*
 * Cleans what users enter into text fields and tells them which characters were dropped. An
 * application-wide event filter waits for a field's Polish event and connects a handler to the
 * field. On a change the handler runs CleanInputText; when the result differs, it writes the clean
 * text back, restores the caret and shows a tooltip if characters were refused. The state sits in
 * dynamic properties of the field, so it lives as long as the field does.
 */
#include "lists/textinput.h"

#include "base/language.h"
#include "data/fbclient.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFontDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QToolTip>

namespace {

const char *const kChecked = "kolvexTextChecked";
const char *const kLimit = "kolvexTextLimit";

// The tooltip goes away by itself; the property keeps the last message, also after later clean
// input.
void showRefused(QWidget *field, const QString &refused)
{
    const QString text = RefusedCharactersMessage(refused);
    field->setProperty("kolvexTextRefused", text);
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), text, field);
}

class TextInputFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Polish comes before a widget is first shown, when the code that built the field has
        // normally set its length limit.
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->property(kChecked).toBool() && !inStandardDialog(w)) {
                if (auto *e = qobject_cast<QLineEdit *>(w))
                    InstallTextInputCheck(e);
                else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
                    InstallTextInputCheck(p);
                else if (auto *t = qobject_cast<QTextEdit *>(w); t && !t->isReadOnly())
                    InstallTextInputCheck(t);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool inStandardDialog(QWidget *w)
    {
        if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            return true; // numbers and dates keep their own checks
        for (QWidget *p = w; p; p = p->parentWidget())
            if (qobject_cast<QFileDialog *>(p) || qobject_cast<QColorDialog *>(p) || qobject_cast<QFontDialog *>(p))
                return true;
        return false;
    }
};

} // namespace

QString RefusedCharactersMessage(const QString &refused)
{
    QString text = Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_CHARS_REFUSED"),
                      QStringLiteral("Znaky „%s“ nelze v databázi uložit, byly vynechány."));
    // A character no installed font can draw would show as an empty box: its
    // code point is named beside it.
    const QFontMetrics fm(QToolTip::font());
    QString named;
    for (char32_t c : refused.toUcs4()) {
        named += QString::fromUcs4(&c, 1);
        // For example U+03A9 without a glyph becomes "Ω (U+03A9)"; the hex number is padded to
        // four digits.
        if (!fm.inFontUcs4(c))
            named += QStringLiteral(" (U+%1)").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
    }
    text.replace(QStringLiteral("%s"), named);
    return text;
}

// Composing comes first: a combining caron has no Windows-1250 form of its own, so judged
// separately it would be dropped and "C" left instead of "Č".
QString CleanInputText(const QString &text, QString *refused)
{
    const QString composed = db::win1250::normalized(text);
    const QString bad = db::win1250::unencodable(composed);
    if (refused)
        *refused = bad;
    if (bad.isEmpty())
        return composed;
    QString kept;
    kept.reserve(composed.size());
    for (char32_t c : composed.toUcs4())
        if (db::win1250::canEncode(c))
            kept += QString::fromUcs4(&c, 1);
    return kept;
}

void InstallTextInputCheck(QLineEdit *edit)
{
    if (!edit || edit->property(kChecked).toBool())
        return;
    // Without this mark a second call would store 32767 as the limit and connect a second handler.
    edit->setProperty(kChecked, true);
    // The check takes over the length limit, counting composed characters.
    edit->setProperty(kLimit, edit->maxLength());
    edit->setMaxLength(32767);
    // textEdited comes from user edits and not from setText(), so the write-back below does not
    // call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        QString refused;
        QString clean = CleanInputText(text, &refused);
        const int limit = edit->property(kLimit).toInt();
        if (limit > 0 && clean.size() > limit)
            clean.truncate(limit);
        if (clean == text)
            return;
        // The caret stays after what was typed, counted in the cleaned text.
        const int cursor = CleanInputText(text.left(edit->cursorPosition())).size();
        // setText() moves the caret to the end, which is why its place was worked out first. With
        // "abΩ" and the caret at 3, the cleaned left part "ab" gives 2.
        edit->setText(clean);
        edit->setCursorPosition(std::min<int>(cursor, clean.size()));
        if (!refused.isEmpty())
            showRefused(edit, refused);
    });
}

namespace {
template<class Edit>
void installOnDocumentEdit(Edit *edit)
{
    if (!edit || edit->property(kChecked).toBool())
        return;
    edit->setProperty(kChecked, true);
    // textChanged also fires for setPlainText(), so the write-back calls this handler again; the
    // nested call finds the text already clean and returns. Text set by code is cleaned too,
    // unless the field is read-only.
    QObject::connect(edit, &Edit::textChanged, edit, [edit] {
        if (edit->isReadOnly())
            return;
        const QString text = edit->toPlainText();
        QString refused;
        const QString clean = CleanInputText(text, &refused);
        if (clean == text)
            return;
        const int cursor = CleanInputText(text.left(edit->textCursor().position())).size();
        edit->setPlainText(clean);
        QTextCursor c = edit->textCursor();
        c.setPosition(std::min<int>(cursor, clean.size()));
        edit->setTextCursor(c);
        if (!refused.isEmpty())
            showRefused(edit, refused);
    });
}
} // namespace

void InstallTextInputCheck(QPlainTextEdit *edit)
{
    installOnDocumentEdit(edit);
}

void InstallTextInputCheck(QTextEdit *edit)
{
    installOnDocumentEdit(edit);
}

void InstallTextInputChecks()
{
    // The application owns the filter; once it is destroyed the pointer turns null and a later
    // application gets a new filter. Fields are reached at their Polish event, so call this before
    // the first window is shown.
    static QPointer<QObject> filter;
    if (filter || !qApp)
        return;
    filter = new TextInputFilter(qApp);
    qApp->installEventFilter(filter);
}
