/*
 * Routes message boxes, questions and modal windows through one replaceable presenter, with real
 * Qt boxes as the default. The Show functions and AskYesNo run the before-message hook, then count
 * themselves as open until the presenter returns. That count lets ModalWindowOpen notice a box
 * even when the presenter in use puts no Qt window on screen.
 */
#include "base/dialogs.h"
#include "base/modalwindow.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

QWidget *activeParent()
{
    return QApplication::activeWindow();
}

class QtPresenter final : public MessagePresenter {
public:
    void info(const QString &text, const QString &title) override
    {
        QMessageBox::information(activeParent(), title.isEmpty() ? QApplication::applicationDisplayName() : title, text);
    }
    bool question(const QString &text, const QString &title) override
    {
        // No is the default button, so pressing Enter at once does not confirm.
        return QMessageBox::question(activeParent(), title.isEmpty() ? QApplication::applicationDisplayName() : title,
                                     text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    }
    void error(const QString &text, const QString &title) override
    {
        QMessageBox::critical(activeParent(), title.isEmpty() ? QApplication::applicationDisplayName() : title, text);
    }
    int showModal(QDialog *dialog) override { return dialog->exec(); }
};

QtPresenter g_qt;
// Null stands for g_qt. The pointer is not owned, so an installed presenter must live until it is
// replaced.
MessagePresenter *g_current = nullptr;

} // namespace

MessagePresenter &Messages()
{
    return g_current ? *g_current : static_cast<MessagePresenter &>(g_qt);
}

MessagePresenter *SetMessagePresenter(MessagePresenter *presenter)
{
    // Null when the default was in use; passing the result back in restores the earlier state
    // either way.
    MessagePresenter *old = g_current;
    g_current = presenter;
    return old;
}

std::function<void()> &BeforeMessageHook()
{
    static std::function<void()> hook;
    return hook;
}

namespace {
// A counter rather than a flag, because a modal window can open a message of its own.
int g_depth = 0;

void beforeMessage()
{
    if (BeforeMessageHook())
        BeforeMessageHook()();
}

// Counts the message or modal window on screen while it is open.
struct Open {
    Open() { ++g_depth; }
    // Runs on an exception too, so the count cannot stay raised.
    ~Open() { --g_depth; }
};
} // namespace

bool ModalWindowOpen()
{
    // The second test finds modal windows that were opened without these functions.
    return g_depth > 0 || QApplication::activeModalWidget() != nullptr;
}

void ShowInfo(const QString &text)
{
    beforeMessage();
    Open open;
    Messages().info(text, QString());
}

void ShowInfo(const QString &text, const QString &title)
{
    beforeMessage();
    Open open;
    Messages().info(text, title);
}

bool AskYesNo(const QString &text, const QString &title)
{
    beforeMessage();
    Open open;
    return Messages().question(text, title);
}

void AskAndDo(const QString &text, const QString &title, const std::function<void()> &action)
{
    if (Messages().question(text, title))
        action();
}

void ShowError(const QString &text, const QString &title)
{
    beforeMessage();
    Open open;
    Messages().error(text, title);
}

int ShowModal(QDialog *dialog)
{
    beforeMessage();
    Open open;
    return Messages().showModal(dialog);
}
