#include "base/dialogs.h"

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
void beforeMessage()
{
    if (BeforeMessageHook())
        BeforeMessageHook()();
}
} // namespace

void ShowInfo(const QString &text)
{
    beforeMessage();
    Messages().info(text, QString());
}

void ShowInfo(const QString &text, const QString &title)
{
    beforeMessage();
    Messages().info(text, title);
}

bool AskYesNo(const QString &text, const QString &title)
{
    beforeMessage();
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
    Messages().error(text, title);
}

int ShowModal(QDialog *dialog)
{
    beforeMessage();
    return Messages().showModal(dialog);
}
