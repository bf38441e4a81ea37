// The one way the program shows message boxes, questions and modal windows.
// Tests replace the presenter with a scripted one that records every text and
// answers questions from a script.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // A plain message with one OK button.
    virtual void info(const QString &text, const QString &title) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool question(const QString &text, const QString &title) = 0;
    // An error with the stop icon and one OK button.
    virtual void error(const QString &text, const QString &title) = 0;
    // Shows a window modally and returns its result.
    virtual int showModal(QDialog *dialog) = 0;
};

// The presenter in use; the default one shows real Qt boxes.
MessagePresenter &Messages();
// Installs a presenter (nullptr brings the default back). Returns the previous one.
MessagePresenter *SetMessagePresenter(MessagePresenter *presenter);

// Runs before any message box or modal window appears (the program start takes
// its splash away there, so no message hides behind it).
std::function<void()> &BeforeMessageHook();

// While the program ends on a termination signal (a shut-down, Ctrl+C) nobody
// may be there to answer, and the end never waits for a person: messages go
// to bug.log only, questions get No, modal windows are not shown (Rejected).
void SetEndingUnattended(bool on);
bool EndingUnattended();

// Shortcuts used everywhere.
void ShowInfo(const QString &text);
void ShowInfo(const QString &text, const QString &title);
bool AskYesNo(const QString &text, const QString &title = QString());
// Runs `action` only when the user answers Yes.
void AskAndDo(const QString &text, const QString &title, const std::function<void()> &action);
void ShowError(const QString &text, const QString &title = QString());
int ShowModal(QDialog *dialog);
