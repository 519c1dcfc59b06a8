// A named endpoint of the messaging library on this machine: a local
// socket (AF_UNIX, SOCK_SEQPACKET) in a folder of the user's own (mode
// 0700). Other processes of the same user send text to it by name, one
// connection a transmission; its owner reads what has arrived, whole
// transmissions in arrival order, zero bytes turned into line ends.
//
// A peer is read only when the socket's credentials name the expected
// user; any other is closed unread. A transmission is at most
// kMaxTransmission bytes, and at most kMaxBuffered bytes wait unread (the
// oldest transmissions are dropped beyond it).
#pragma once

#include <poll.h>
#include <sys/types.h>

#include "services/messaging/Runtime.h"

namespace QvObjects {

class InterAppStream : public SoLockable {
public:
    static constexpr long kMaxTransmission = (1L << 20) + (64L << 10);
    static constexpr long kMaxBuffered = 4L << 20;
    static constexpr long kMaxConnections = 32;
    static constexpr long kChunk = 64L << 10;
    static constexpr int kSendTimeoutMs = 10000;

    InterAppStream(const SoString& name, bool flag);
    ~InterAppStream() override;
    InterAppStream(const InterAppStream&) = delete;
    InterAppStream& operator=(const InterAppStream&) = delete;

    bool isGood() const;
    const SoString& name() const { return m_name; }
    // True when no process holds an endpoint of that name.
    bool canOpen(const SoString& name, bool flag) const;
    bool send(const SoString& target, const SoString& text) const;
    // Serves what has arrived: true when a transmission waits to be received.
    bool messagePending() const;
    // The same, waiting in poll(2) up to `milliseconds` for one.
    bool waitForMessage(int milliseconds) const;
    bool receive();
    bool isEmpty() const;
    SoString getMessages();
    bool flag() const { return true; }

    // The library's ping endpoint.
    static InterAppStream* get();
    struct InitTerm {
        static void init(const SoString& appSpecifier);
        static void term();
    };

    // The folder holding the endpoints (made 0700 when missing); empty when
    // it cannot be made or is not the user's own.
    static SoString folder();
    // The user whose peers are read (this process's by default).
    static void setExpectedPeerUid(uid_t uid);
    static uid_t expectedPeerUid();
    // Whether `name` can be an endpoint's name.
    static bool isValidName(const SoString& name);

private:
    struct Connection;
    // The sockets to wait on, the listening one first (freed with
    // SoHeap::freeHeap); null for an endpoint that is not good.
    pollfd* pollSet(long& count) const;
    bool serve(int milliseconds) const;
    void acceptPeers() const;
    void readConnection(long index) const;
    void closeConnection(long index, bool keep) const;
    void queueTransmission(SoString* data) const;

    SoString m_name;
    SoString m_path;
    int m_listen = -1;
    ino_t m_inode = 0;
    mutable SoVector<Connection> m_connections;
    mutable SoVector<SoString> m_queue;
    mutable long m_queuedBytes = 0;
    SoString m_messages;
    SoLockable m_sendLock;
};

} // namespace QvObjects
