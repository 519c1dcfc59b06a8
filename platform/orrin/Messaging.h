// Typed change messages: one broadcaster per message type, listeners that
// derive from Listener<T> once per message type they receive.
//
//   struct FillChangedMessage { int colour; };
//   orrin::messaging::Broadcaster<FillChangedMessage const&> fillChanged;
//
//   class Swatches : public orrin::messaging::Listener<FillChangedMessage const&> {
//       void ListenToMessage(FillChangedMessage const& m) override;
//   };
//   swatches.ListenTo(fillChanged);          // or fillChanged.AddListener(swatches)
//   fillChanged.BroadcastMessage(FillChangedMessage{3});
//
// The template argument is the parameter type of ListenToMessage: usually a
// reference to a const message; a non-const reference lets listeners write
// into the message. A plain type T is taken as T const&.
//
// Rules of a broadcast:
//   - it is synchronous on the caller's thread: every listener has returned
//     when BroadcastMessage returns; there are no locks (main thread only);
//   - listeners are called in registration order;
//   - a disabled listener is skipped, and a suspended broadcaster reaches nobody;
//   - a listener already inside its own ListenToMessage for this message type
//     (from any broadcaster of the type) is skipped: no re-entry;
//   - an exception thrown by a listener is caught and dropped; the remaining
//     listeners still receive the message;
//   - a listener removed during a broadcast receives nothing more from then
//     on; a listener added during a broadcast receives nothing until the
//     outermost broadcast of that broadcaster has ended. The list itself is
//     tidied when the outermost broadcast ends;
//   - destroying a listener removes it from every broadcaster it is
//     registered with; destroying a broadcaster detaches all its listeners.
//     Either may happen inside a handler.
//
// Copying a broadcaster or a listener copies no registrations: the copy
// starts with none (a listener keeps its enabled state).

#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

namespace orrin::messaging {

template <class T> class Broadcaster;
template <class T> class Listener;

namespace detail {

class BroadcasterCore;

// The part of a listener that does not depend on the message type.
class ListenerCore {
public:
    ListenerCore() = default;
    ListenerCore(const ListenerCore& other) : m_enabled(other.m_enabled) {}
    ListenerCore& operator=(const ListenerCore& other)
    {
        m_enabled = other.m_enabled;
        return *this;
    }
    virtual ~ListenerCore();

    // A disabled listener stays registered but is skipped by broadcasts.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // True while this listener's handler runs.
    bool IsInHandler() const { return m_activeCall != nullptr; }

    // Removes this listener from every broadcaster it is registered with.
    void StopListening();

protected:
    void ListenToCore(BroadcasterCore& broadcaster);
    void StopListeningToCore(BroadcasterCore& broadcaster);
    bool IsListeningToCore(const BroadcasterCore& broadcaster) const;

private:
    friend class BroadcasterCore;
    struct ActiveCall;

    std::vector<BroadcasterCore*> m_broadcasters;
    ActiveCall* m_activeCall = nullptr;
    bool m_enabled = true;
};

// The part of a broadcaster that does not depend on the message type.
class BroadcasterCore {
public:
    BroadcasterCore() = default;
    BroadcasterCore(const BroadcasterCore&) {}
    BroadcasterCore& operator=(const BroadcasterCore&) { return *this; }
    ~BroadcasterCore();

    void RemoveAllListeners();
    // Number of registered listeners, counting those added during the
    // current broadcast and not counting those removed during it.
    std::size_t GetListenerCount() const;

    // A suspended broadcaster delivers nothing.
    void SetSuspended(bool suspended) { m_suspended = suspended; }
    bool IsSuspended() const { return m_suspended; }

protected:
    using DeliverFn = void (*)(ListenerCore& listener, void* message);

    void AddListenerCore(ListenerCore& listener);
    void RemoveListenerCore(ListenerCore& listener);
    bool HasListenerCore(const ListenerCore& listener) const;
    void BroadcastCore(void* message, DeliverFn deliver);

private:
    friend class ListenerCore;
    struct Entry {
        ListenerCore* listener; // null once removed
        bool pending;           // added during a broadcast: not yet called
    };
    struct Frame;

    // Drops the entry of a listener without touching the listener.
    void Forget(ListenerCore& listener);
    void Tidy();

    std::vector<Entry> m_entries;
    Frame* m_frames = nullptr; // innermost running broadcast
    bool m_suspended = false;
};

template <class T>
using MessageArg = std::conditional_t<std::is_reference_v<T>, T, const T&>;

} // namespace detail

// The listener template: derive from it once per message type and override
// ListenToMessage.
template <class T>
class Listener : public detail::ListenerCore {
public:
    using MessageType = T;
    using ArgType = detail::MessageArg<T>;

    virtual void ListenToMessage(ArgType message) = 0;

    // Appends this listener at the end of the broadcaster's list; nothing
    // happens when it is registered there already.
    void ListenTo(Broadcaster<T>& broadcaster) { ListenToCore(broadcaster); }
    void StopListeningTo(Broadcaster<T>& broadcaster) { StopListeningToCore(broadcaster); }
    bool IsListeningTo(const Broadcaster<T>& broadcaster) const
    {
        return IsListeningToCore(broadcaster);
    }
    using detail::ListenerCore::StopListening;
};

// The broadcaster template of one message type.
template <class T>
class Broadcaster : public detail::BroadcasterCore {
public:
    using MessageType = T;
    using ArgType = detail::MessageArg<T>;

    void AddListener(Listener<T>& listener) { AddListenerCore(listener); }
    void RemoveListener(Listener<T>& listener) { RemoveListenerCore(listener); }
    bool HasListener(const Listener<T>& listener) const { return HasListenerCore(listener); }

    void BroadcastMessage(ArgType message)
    {
        using Plain = std::remove_reference_t<ArgType>;
        Plain* address = &message;
        BroadcastCore(const_cast<void*>(static_cast<const void*>(address)), &Deliver);
    }

private:
    static void Deliver(detail::ListenerCore& listener, void* message)
    {
        using Plain = std::remove_reference_t<ArgType>;
        static_cast<Listener<T>&>(listener).ListenToMessage(*static_cast<Plain*>(message));
    }
};

} // namespace orrin::messaging
