/*
 * Fills a list from the message files whenever the window is shown and rewrites a message's file
 * once it counts as read. nactiZpravy keeps what ReadMessages returns in m_messages and gives each
 * row an index into it; lvMessagesClick and TimerTimer find the message again through that index,
 * so rows and table have to be filled together. Selecting a row shows its text and starts the
 * timer; when that runs out, the file is written first, and the table and the row's icon follow.
 */
#include "online/frm_zpravy.h"

#include "base/settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("frmMessages");
}

Tfrm_zpravy::Tfrm_zpravy(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_zpravy"));
    setWindowTitle(QStringLiteral("Přijaté zprávy"));
    resize(470, 420);

    lblZpravy = new QLabel(QStringLiteral("Seznam přijatých zpráv:"), this);
    lblZpravy->setObjectName(QStringLiteral("lblZpravy"));
    lvMessages = new QTreeWidget(this);
    lvMessages->setObjectName(QStringLiteral("lvMessages"));
    lvMessages->setColumnCount(3);
    lvMessages->setHeaderLabels({QString(), QStringLiteral("Datum"), QStringLiteral("Předmět")});
    lvMessages->setRootIsDecorated(false);
    lvMessages->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvMessages->setSelectionMode(QAbstractItemView::SingleSelection);
    lvMessages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvMessages->setSortingEnabled(false);
    lvMessages->header()->setSectionsClickable(false);
    lvMessages->header()->setStretchLastSection(false);
    lvMessages->installEventFilter(this);
    lblText = new QLabel(QStringLiteral("Text vybrané zprávy:"), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    richText = new QTextBrowser(this);
    richText->setObjectName(QStringLiteral("richText"));
    richText->setReadOnly(true);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(3000);
    // Each selection calls start() again, which begins the wait anew: leaving a message after two
    // seconds gives the next one its full three, and the one passed over stays unread.
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &Tfrm_zpravy::TimerTimer);
    connect(lvMessages, &QTreeWidget::itemSelectionChanged, this, &Tfrm_zpravy::lvMessagesClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblZpravy);
    layout->addWidget(lvMessages, 1);
    layout->addWidget(lblText);
    layout->addWidget(richText, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    // Registered last, because Jazyk works on the labels, the list and the button created above.
    RegisterLocalizable(this);
}

Tfrm_zpravy::~Tfrm_zpravy()
{
    UnregisterLocalizable(this);
}

void Tfrm_zpravy::Jazyk()
{
    const LanguageFile &lang = CurrentLanguage();
    // The text shown at the moment is passed as the fallback, so an entry the language file lacks
    // leaves the widget as it is.
    setWindowTitle(lang.value(kSection, QStringLiteral("Caption"), windowTitle()));
    lblZpravy->setText(lang.value(kSection, QStringLiteral("lblZpravy"), lblZpravy->text()));
    lblText->setText(lang.value(kSection, QStringLiteral("Text"), lblText->text()));
    lvMessages->setHeaderLabels({QString(), lang.value(kSection, QStringLiteral("Datum"), QStringLiteral("Datum")),
                                 lang.value(kSection, QStringLiteral("Predmet"), QStringLiteral("Předmět"))});
    btnOk->setText(lang.value(QStringLiteral("CommonStrings"), QStringLiteral("btnOk"), btnOk->text()));
}

void Tfrm_zpravy::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Jazyk();
    FormActivate();
}

void Tfrm_zpravy::FormActivate()
{
    nactiZpravy(true);
    // The last section does not stretch, so the widths are set here: 30 + 70 + 345 = 445 fits the
    // initial window width of 470.
    lvMessages->setColumnWidth(0, 30);
    lvMessages->setColumnWidth(1, 70);
    lvMessages->setColumnWidth(2, 345);
    // The rows have just been rebuilt, so a text left from an earlier show would belong to none of
    // them.
    richText->clear();
}

void Tfrm_zpravy::setImage(QTreeWidgetItem *item, int image)
{
    // TimerTimer decides by this number, not by the icon, so both are set together.
    item->setData(0, ImageRole, image);
    item->setIcon(0, style()->standardIcon(image == 1 ? QStyle::SP_MessageBoxInformation : QStyle::SP_DialogApplyButton));
}

int Tfrm_zpravy::nactiZpravy(bool fill)
{
    m_messages = ReadMessages();
    if (fill)
        lvMessages->clear();
    int unread = 0;
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        const TMessage &m = m_messages.at(i);
        if (m.language != Settings.Language)
            continue;
        if (!m.isRead())
            ++unread;
        if (fill) {
            auto *item = new QTreeWidgetItem(lvMessages, {QString(), m.date, m.subject});
            setImage(item, m.isRead() ? 0 : 1);
            // The index counts the messages of every language: when only the first and third of
            // three match, the two rows hold 0 and 2.
            item->setData(0, IndexRole, int(i));
        }
    }
    return unread;
}

void Tfrm_zpravy::lvMessagesClick()
{
    QTreeWidgetItem *item = lvMessages->currentItem();
    if (!item || !item->isSelected())
        return;
    const QVariant index = item->data(0, IndexRole);
    if (!index.isValid() || index.toInt() < 0 || index.toInt() >= m_messages.size())
        return;
    // The vertical tabs of the text are its line breaks.
    QString text = m_messages.at(index.toInt()).text;
    text.replace(QChar(11), QLatin1Char('\n'));
    richText->setPlainText(text);
    Timer->start();
}

bool Tfrm_zpravy::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the key before the list does; the zero timer puts the call off until the
    // list has handled it and the selection has moved.
    if (watched == lvMessages && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        QTimer::singleShot(0, this, &Tfrm_zpravy::lvMessagesClick);
    return QDialog::eventFilter(watched, event);
}

void Tfrm_zpravy::TimerTimer()
{
    Timer->stop();
    QTreeWidgetItem *item = lvMessages->currentItem();
    // Going on only for a row still marked unread keeps a read message from being rewritten each
    // time it is selected.
    if (!item || !item->isSelected() || item->data(0, ImageRole).toInt() != 1)
        return;
    const int index = item->data(0, IndexRole).toInt();
    if (index < 0 || index >= m_messages.size())
        return;
    const QString path = QDir(MessagesFolder()).filePath(m_messages.at(index).fileName);
    // Saving would create the file anew, so a message deleted since the list was filled would come
    // back.
    if (!QFile::exists(path))
        return;
    if (!WriteMessageRead(path, m_messages.at(index)))
        return;
    // Reached only after the file was saved; a failed write leaves table and icon unread, and
    // selecting the row again retries.
    m_messages[index].read = QStringLiteral("True");
    setImage(item, 0);
}
