#include "lists/numberfield.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

const char *const kNumberField = "kolvexNumberField";
const char *const kSelectOnEntry = "kolvexSelectOnEntry";

// Watches one line edit, and the widget it hands its focus to when it has one
// (the editable combo box or spin box it belongs to, which then receives the
// focus events). A click that brings the focus in is held back from the edit
// (press, drag and release), so it neither places the cursor nor starts a
// selection of its own; at the release the whole content is selected.
class SelectOnEntry : public QObject {
public:
    explicit SelectOnEntry(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit && watched != m_edit->focusProxy())
            return false;
        if (watched != m_edit && event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::MouseFocusReason) {
                m_clickEntering = true;
            } else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                m_clickEntering = false;
                // After the edit's own focus handling, which may move the cursor.
                QPointer<QLineEdit> e(m_edit);
                QTimer::singleShot(0, m_edit, [e] {
                    if (e && e->hasFocus())
                        e->selectAll();
                });
            }
            return false;
        }
        case QEvent::FocusOut:
            m_clickEntering = false;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return m_clickEntering;
        case QEvent::MouseButtonRelease:
            if (!m_clickEntering)
                return false;
            m_clickEntering = false;
            m_edit->selectAll();
            return true;
        default:
            return false;
        }
    }

private:
    QLineEdit *m_edit;
    bool m_clickEntering = false;
};

} // namespace

void InstallSelectOnEntry(QLineEdit *edit)
{
    if (!edit || edit->property(kSelectOnEntry).toBool())
        return;
    edit->setProperty(kSelectOnEntry, true);
    auto *filter = new SelectOnEntry(edit);
    edit->installEventFilter(filter);
    if (QWidget *owner = edit->focusProxy())
        owner->installEventFilter(filter);
}

void InstallNumberField(QLineEdit *edit)
{
    if (!edit || edit->property(kNumberField).toBool())
        return;
    edit->setProperty(kNumberField, true);
    InstallSelectOnEntry(edit);
}

void InstallNumberField(QAbstractSpinBox *box)
{
    if (!box || box->property(kNumberField).toBool())
        return;
    box->setProperty(kNumberField, true);
    if (auto *edit = box->findChild<QLineEdit *>())
        InstallNumberField(edit);
}

bool IsNumberField(const QWidget *w)
{
    return w && w->property(kNumberField).toBool();
}
