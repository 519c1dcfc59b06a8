// An ordered list of owned messages with a default life time, expiry with
// notice to the sender and removal by serial number.
#pragma once

#include "services/messaging/Message.h"

namespace QvObjects::HarrowbyData {

class MessageQueue : public SoLockable {
public:
    static constexpr long kDefaultTimeout = 600;

    MessageQueue() = default;
    ~MessageQueue() override;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    bool isEmpty() const;
    long count() const;
    // Takes the message (true); refuses one without sender or target.
    bool append(Harrowby::Message* message);
    Harrowby::Message* getNextMessage(unsigned long serial);
    bool removeMessage(unsigned long serial);
    bool removeTimeoutMessage(unsigned long serial);
    void removeExpiredMessages();
    const Harrowby::Message* findMessageForTarget(const SoString& target) const;
    const Harrowby::Message* at(long index) const;
    void setName(const SoString& name) { m_name = name; }
    const SoString& name() const { return m_name; }

    static bool isExpired(const Harrowby::Message& message, long now);
    // The lines of the waiting messages under `root` (only those of type
    // "Log" when `out` begins with "/log", otherwise all others); the number
    // listed.
    long appendDiagnostics(SoString& out, const SoString& root) const;

private:
    SoVector<Harrowby::Message> m_messages;
    SoString m_name;
};

// Tells a message's sender that it was removed as `kind` (when it asked).
void notifySender(const Harrowby::Message& message, const SoString& kind, const SoString& root);

} // namespace QvObjects::HarrowbyData
