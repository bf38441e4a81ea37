// Tfrm_zpravy: the received news messages of the current language, the text
// of the selected one, and marking a message read once it has stayed selected
// for three seconds.
#pragma once

#include "base/language.h"
#include "online/messagefiles.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;
class QTimer;
class QTreeWidget;

class Tfrm_zpravy : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_zpravy(QWidget *parent = nullptr);
    ~Tfrm_zpravy() override;

    QLabel *lblZpravy, *lblText;
    QTreeWidget *lvMessages;
    QTextBrowser *richText;
    QPushButton *btnOk;
    QTimer *Timer;

    // The item's image: 0 read, 1 unread (kept in this role of column 0).
    static constexpr int ImageRole = Qt::UserRole + 1;
    // The index of the item's message in messages().
    static constexpr int IndexRole = Qt::UserRole + 2;

    // Reads messages/ into the message table and returns the unread messages
    // of the current language; with `fill` the list shows that language's
    // messages.
    int nactiZpravy(bool fill);
    const QList<TMessage> &messages() const { return m_messages; }

    void Jazyk() override;
    void FormActivate();
    // The selection moved (click or key): show its text and restart the timer.
    void lvMessagesClick();
    // Three seconds after the last selection: mark the selected message read.
    void TimerTimer();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setImage(class QTreeWidgetItem *item, int image);
    QList<TMessage> m_messages;
};
