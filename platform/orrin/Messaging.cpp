#include "orrin/Messaging.h"

#include <algorithm>

namespace orrin::messaging::detail {

// One running call of a listener's handler. The listener points at it while
// the handler runs; a listener destroyed inside its handler marks it gone so
// the broadcaster does not touch the dead listener afterwards.
struct ListenerCore::ActiveCall {
    bool listenerGone = false;
};

// One running broadcast of a broadcaster, innermost first. A broadcaster
// destroyed inside a handler marks every frame so the loops stop at once.
struct BroadcasterCore::Frame {
    Frame* outer = nullptr;
    bool broadcasterGone = false;
};

// ---------------------------------------------------------------- listener

ListenerCore::~ListenerCore()
{
    if (m_activeCall)
        m_activeCall->listenerGone = true;
    StopListening();
}

void ListenerCore::StopListening()
{
    std::vector<BroadcasterCore*> broadcasters;
    broadcasters.swap(m_broadcasters);
    for (BroadcasterCore* b : broadcasters)
        b->Forget(*this);
}

void ListenerCore::ListenToCore(BroadcasterCore& broadcaster)
{
    broadcaster.AddListenerCore(*this);
}

void ListenerCore::StopListeningToCore(BroadcasterCore& broadcaster)
{
    broadcaster.RemoveListenerCore(*this);
}

bool ListenerCore::IsListeningToCore(const BroadcasterCore& broadcaster) const
{
    return std::find(m_broadcasters.begin(), m_broadcasters.end(), &broadcaster) !=
           m_broadcasters.end();
}

// ------------------------------------------------------------- broadcaster

BroadcasterCore::~BroadcasterCore()
{
    for (Frame* f = m_frames; f; f = f->outer)
        f->broadcasterGone = true;
    RemoveAllListeners();
}

void BroadcasterCore::RemoveAllListeners()
{
    for (Entry& e : m_entries) {
        if (!e.listener)
            continue;
        auto& list = e.listener->m_broadcasters;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        e.listener = nullptr;
    }
    if (!m_frames)
        m_entries.clear();
}

std::size_t BroadcasterCore::GetListenerCount() const
{
    return static_cast<std::size_t>(std::count_if(
        m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.listener != nullptr; }));
}

bool BroadcasterCore::HasListenerCore(const ListenerCore& listener) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.listener == &listener; });
}

void BroadcasterCore::AddListenerCore(ListenerCore& listener)
{
    if (HasListenerCore(listener))
        return;
    m_entries.push_back(Entry{&listener, m_frames != nullptr});
    listener.m_broadcasters.push_back(this);
}

void BroadcasterCore::RemoveListenerCore(ListenerCore& listener)
{
    if (!HasListenerCore(listener))
        return;
    auto& list = listener.m_broadcasters;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    Forget(listener);
}

void BroadcasterCore::Forget(ListenerCore& listener)
{
    for (Entry& e : m_entries)
        if (e.listener == &listener)
            e.listener = nullptr;
    if (!m_frames)
        Tidy();
}

void BroadcasterCore::Tidy()
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry& e) { return e.listener == nullptr; }),
                    m_entries.end());
    for (Entry& e : m_entries)
        e.pending = false;
}

void BroadcasterCore::BroadcastCore(void* message, DeliverFn deliver)
{
    if (m_suspended)
        return;
    Frame frame;
    frame.outer = m_frames;
    m_frames = &frame;

    // Entries are reached by index: the list may grow during the loop, and
    // removals only clear an entry's listener until the outermost broadcast ends.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry entry = m_entries[i];
        ListenerCore* listener = entry.listener;
        if (!listener || entry.pending || !listener->m_enabled || listener->m_activeCall)
            continue;
        ListenerCore::ActiveCall call;
        listener->m_activeCall = &call;
        try {
            deliver(*listener, message);
        } catch (...) {
            // A listener's failure must not stop the sender nor the other listeners.
        }
        if (!call.listenerGone)
            listener->m_activeCall = nullptr;
        if (frame.broadcasterGone)
            return; // this broadcaster no longer exists: touch nothing of it
        if (m_suspended)
            break;
    }

    m_frames = frame.outer;
    if (!m_frames)
        Tidy();
}

} // namespace orrin::messaging::detail
