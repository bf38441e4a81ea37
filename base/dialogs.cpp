#include "base/dialogs.h"
#include "base/modalwindow.h"

#include "base/applog.h"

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
MessagePresenter *g_current = nullptr;

} // namespace

MessagePresenter &Messages()
{
    return g_current ? *g_current : static_cast<MessagePresenter &>(g_qt);
}

MessagePresenter *SetMessagePresenter(MessagePresenter *presenter)
{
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
int g_depth = 0;

void beforeMessage()
{
    if (BeforeMessageHook())
        BeforeMessageHook()();
}

// Counts the message or modal window on screen while it is open.
struct Open {
    Open() { ++g_depth; }
    ~Open() { --g_depth; }
};
} // namespace

namespace {
bool g_unattended = false;

// True when the message is not to be shown: it is logged instead.
bool loggedOnly(const QString &kind, const QString &text)
{
    if (!g_unattended)
        return false;
    AppendLog(QStringLiteral("Not shown while ending (") + kind + QStringLiteral("): ") + text);
    return true;
}
} // namespace

void SetEndingUnattended(bool on)
{
    g_unattended = on;
}

bool EndingUnattended()
{
    return g_unattended;
}

bool ModalWindowOpen()
{
    return g_depth > 0 || QApplication::activeModalWidget() != nullptr;
}

void ShowInfo(const QString &text)
{
    if (loggedOnly(QStringLiteral("message"), text))
        return;
    beforeMessage();
    Open open;
    Messages().info(text, QString());
}

void ShowInfo(const QString &text, const QString &title)
{
    if (loggedOnly(QStringLiteral("message"), text))
        return;
    beforeMessage();
    Open open;
    Messages().info(text, title);
}

bool AskYesNo(const QString &text, const QString &title)
{
    if (loggedOnly(QStringLiteral("question, answered No"), text))
        return false;
    beforeMessage();
    Open open;
    return Messages().question(text, title);
}

void AskAndDo(const QString &text, const QString &title, const std::function<void()> &action)
{
    if (AskYesNo(text, title))
        action();
}

void ShowError(const QString &text, const QString &title)
{
    if (loggedOnly(QStringLiteral("error"), text))
        return;
    beforeMessage();
    Open open;
    Messages().error(text, title);
}

int ShowModal(QDialog *dialog)
{
    if (loggedOnly(QStringLiteral("window"), dialog ? dialog->objectName() : QString()))
        return QDialog::Rejected;
    beforeMessage();
    Open open;
    return Messages().showModal(dialog);
}
