// Listens for database events (EVENT_DB) on the open attachment and reports them
// on the window thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace Firebird {
class IEvents;
}

namespace db {

class Attachment;

class EventListener : public QObject {
    Q_OBJECT
public:
    explicit EventListener(QObject *parent = nullptr);
    ~EventListener() override;

    void setEventName(const QString &name) { m_name = name; }
    QString eventName() const { return m_name; }
    // Starts listening on the attachment; safe to call again.
    void registerEvents(Attachment &attachment);
    void unregisterEvents();
    bool registered() const { return m_attachment != nullptr; }

signals:
    // Another commit that posted the event (this copy's own included).
    void eventAlert(const QString &name);

private:
    struct Shared;
    class Callback;
    void delivered(const QByteArray &block, quint64 generation);
    void queue(const QByteArray &block);
    static quint32 countIn(const QByteArray &block);

    QString m_name = QStringLiteral("EVENT_DB");
    Attachment *m_attachment = nullptr;
    Firebird::IEvents *m_events = nullptr;
    std::shared_ptr<Shared> m_shared;
    Callback *m_callback = nullptr;
    quint64 m_generation = 0;
    bool m_haveBaseline = false;
    quint32 m_lastCount = 0;
};

} // namespace db
