#include "data/eventlistener.h"

#include "data/fbclient.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <mutex>

using namespace Firebird;

namespace db {

// State shared with the client thread that runs the callbacks. The window thread
// clears `target` before the listener goes away; the callback posts only while
// it is set, under the mutex.
struct EventListener::Shared {
    std::mutex mutex;
    EventListener *target = nullptr;
    quint64 generation = 0;
};

class EventListener::Callback : public IEventCallbackImpl<EventListener::Callback, CheckStatusWrapper> {
public:
    explicit Callback(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    void addRef() override { ++m_refs; }
    int release() override
    {
        if (--m_refs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }
    void eventCallbackFunction(unsigned length, const unsigned char *events) override
    {
        // Cancelling and releasing call back at once with nothing to say.
        if (length == 0 || events == nullptr)
            return;
        const QByteArray block(reinterpret_cast<const char *>(events), int(length));
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        EventListener *target = m_shared->target;
        if (!target)
            return;
        const quint64 gen = m_shared->generation;
        QMetaObject::invokeMethod(
            target, [target, block, gen] { target->delivered(block, gen); }, Qt::QueuedConnection);
    }

private:
    std::atomic<int> m_refs{1};
    std::shared_ptr<Shared> m_shared;
};

EventListener::EventListener(QObject *parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->target = this;
}

EventListener::~EventListener()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->target = nullptr;
    }
    unregisterEvents();
}

quint32 EventListener::countIn(const QByteArray &block)
{
    // Event block: version byte, then per event a length byte, the name and a
    // 4-byte little-endian count. We listen for one event.
    if (block.size() < 2)
        return 0;
    const int nameLen = static_cast<unsigned char>(block[1]);
    const int pos = 2 + nameLen;
    if (block.size() < pos + 4)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(block.constData() + pos);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

void EventListener::registerEvents(Attachment &attachment)
{
    if (m_attachment == &attachment && m_events)
        return;
    unregisterEvents();
    if (!attachment.isOpen())
        return;
    m_attachment = &attachment;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_generation = ++m_shared->generation;
    }
    m_haveBaseline = false;
    const QByteArray name = m_name.toLatin1();
    QByteArray block;
    block.append(char(1) /* EPB_version1 */);
    block.append(char(name.size()));
    block.append(name);
    block.append(QByteArray(4, '\0'));
    queue(block);
}

void EventListener::queue(const QByteArray &block)
{
    if (!m_attachment || !m_attachment->isOpen())
        return;
    if (!m_callback)
        m_callback = new Callback(m_shared);
    IStatus *raw = fb_get_master_interface()->getStatus();
    CheckStatusWrapper st(raw);
    if (m_events) {
        m_events->release();
        m_events = nullptr;
    }
    m_events = m_attachment->handle()->queEvents(&st, m_callback, unsigned(block.size()),
                                                 reinterpret_cast<const unsigned char *>(block.constData()));
    const bool failed = st.getState() & IStatus::STATE_ERRORS;
    raw->dispose();
    if (failed) {
        m_events = nullptr;
        m_attachment = nullptr;
        throw DbError(QStringLiteral("Cannot listen for the database event %1.").arg(m_name));
    }
}

void EventListener::delivered(const QByteArray &block, quint64 generation)
{
    if (generation != m_generation || !m_attachment)
        return;
    const quint32 count = countIn(block);
    const bool changed = m_haveBaseline && count != m_lastCount;
    m_haveBaseline = true;
    m_lastCount = count;
    // Each subscription fires once: queue the next with the counts just received,
    // so nothing posted in between is lost.
    try {
        queue(block);
    } catch (const DbError &) {
        // The connection went away; ConnectOpenDB registers again.
    }
    if (changed)
        emit eventAlert(m_name);
}

void EventListener::unregisterEvents()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_generation = ++m_shared->generation;
    }
    if (m_events) {
        IStatus *raw = fb_get_master_interface()->getStatus();
        CheckStatusWrapper st(raw);
        if (m_attachment && m_attachment->isOpen())
            m_events->cancel(&st);
        else
            m_events->release();
        raw->dispose();
        m_events = nullptr;
    }
    if (m_callback) {
        m_callback->release();
        m_callback = nullptr;
    }
    m_attachment = nullptr;
}

} // namespace db
