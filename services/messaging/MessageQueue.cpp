/*
 * Keeps waiting messages in a list and owns them from a successful append until getNextMessage
 * hands them out or they are deleted. Expiry is not driven by a timer: getNextMessage and
 * removeExpiredMessages test for it when called, and both report the loss through notifySender
 * before deleting the message. The list is guarded by the object's own lock. In a queue with a
 * name, added and picked messages other than Debug ones are also forwarded under that name.
 */
#include "services/messaging/MessageQueue.h"

#include <cstring>

#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/HarrowbyUtils.h"

namespace QvObjects::HarrowbyData {

using Message = Harrowby::Message;

// Taking from the end shifts no pointers, and removeAt(-1) on an empty list yields null, which
// ends the loop.
MessageQueue::~MessageQueue()
{
    while (Message* m = m_messages.removeAt(m_messages.length() - 1))
        delete m;
}

bool MessageQueue::isEmpty() const
{
    ObjectLock guard(this);
    return m_messages.length() == 0;
}

long MessageQueue::count() const
{
    ObjectLock guard(this);
    return m_messages.length();
}

// The queue keeps ownership and the lock ends with this call, so the pointer is good only until
// the message is removed.
const Message* MessageQueue::at(long index) const
{
    ObjectLock guard(this);
    return m_messages[index];
}

long MessageQueue::appendDiagnostics(SoString& out, const SoString& root) const
{
    ObjectLock guard(this);
    const bool logs = std::strncmp(out.c_str(), "/log", 4) == 0;
    long listed = 0;
    for (long i = 0; i < m_messages.length(); ++i) {
        const Message* m = m_messages[i];
        if (!m || (m->type == "Log") != logs)
            continue;
        m->appendDiagnostics(out, root);
        ++listed;
    }
    return listed;
}

// A positive timeout counts from the timestamp: with timestamp 1000 and timeout 600 the message
// expires at 1600, that second included; without a timestamp it does not expire. A zero timeout
// expires only an Ignore message, and a negative one expires nothing.
bool MessageQueue::isExpired(const Message& m, long now)
{
    if (m.timeout > 0)
        return m.timestamp > 0 && now >= m.timestamp + m.timeout;
    if (m.timeout == 0)
        return m.type == "Ignore";
    return false;
}

bool MessageQueue::append(Message* message)
{
    // A refusal leaves the message with the caller, and so does a vector that cannot grow below.
    if (!message || message->sender.isEmpty() || message->target.isEmpty())
        return false;
    if (message->timestamp == 0)
        message->timestamp = HarrowbyUtils::getTimeSeconds();
    if (message->timeout == 0)
        message->timeout = kDefaultTimeout;
    ObjectLock guard(this);
    if (m_messages.append(message) < 0)
        return false;
    if (!m_name.isEmpty() && message->type != "Debug")
        HarrowbyUtils::forwardMessage(*message, SoString(HarrowbyThread::HB_FWDMESSAGES), m_name, SoString("added"));
    return true;
}

Message* MessageQueue::getNextMessage(unsigned long serial)
{
    ObjectLock guard(this);
    const long now = HarrowbyUtils::getTimeSeconds();
    SoVector<Message> setAside;
    Message* result = nullptr;
    Message* current = m_messages.removeAt(0);
    while (current) {
        if (isExpired(*current, now)) {
            notifySender(*current, SoString("Timeout"), m_name);
            delete current;
        } else if (current->type == "Ignore" &&
                   (serial == HB_INVALID_MESSAGE_NUMBER || serial == current->receivedRef ||
                    serial == current->resultRef || serial == current->errorRef)) {
            // Held apart, because appending it to m_messages at once would bring it round again
            // and the loop might never end.
            setAside.append(current);
        } else {
            result = current;
            break;
        }
        current = m_messages.removeAt(0);
    }
    while (Message* m = setAside.removeAt(0))
        m_messages.append(m);
    if (result && !m_name.isEmpty() && result->type != "Debug")
        HarrowbyUtils::forwardMessage(*result, SoString(HarrowbyThread::HB_FWDMESSAGES), m_name, SoString("picked"));
    return result;
}

bool MessageQueue::removeMessage(unsigned long serial)
{
    if (serial == HB_INVALID_MESSAGE_NUMBER)
        return false;
    // getNextMessage takes the same lock again, which works because the mutex is recursive.
    ObjectLock guard(this);
    Message* m = getNextMessage(serial);
    delete m;
    return m != nullptr;
}

bool MessageQueue::removeTimeoutMessage(unsigned long serial)
{
    if (serial == HB_INVALID_MESSAGE_NUMBER)
        return false;
    ObjectLock guard(this);
    for (long i = m_messages.length() - 1; i >= 0; --i) {
        Message* m = m_messages[i];
        if (m->serialNumber == serial && m->timeout > 0 && m->type == "Ignore" && m->responseRequest == "Timeout" &&
            m->target == m->sender)
            delete m_messages.removeAt(i);
    }
    return false;
}

void MessageQueue::removeExpiredMessages()
{
    ObjectLock guard(this);
    const long now = HarrowbyUtils::getTimeSeconds();
    for (long i = m_messages.length() - 1; i >= 0; --i) {
        Message* m = m_messages[i];
        if (m && isExpired(*m, now)) {
            // Taken out first, so the queue no longer lists the message while notifySender sends.
            m_messages.removeAt(i);
            notifySender(*m, SoString("Timeout"), m_name);
            delete m;
        }
    }
}

const Message* MessageQueue::findMessageForTarget(const SoString& target) const
{
    ObjectLock guard(this);
    for (long i = 0; i < m_messages.length(); ++i)
        if (m_messages[i]->target == target)
            return m_messages[i];
    return nullptr;
}

void notifySender(const Message& message, const SoString& kind, const SoString& root)
{
    if (!message.responseRequest.contains(kind.c_str()) || message.getUserHeaderValue("TIMEOUT_DETECTOR") == "SENDER")
        return;
    Message notice;
    notice.target = message.sender;
    notice.sender = message.target;
    // With no version or 1.0 the notice repeats the message's type under a new serial number, or 0
    // without a context. Otherwise it keeps the serial number and has kind as its type; a kind
    // that is not predefined gets the message's type appended, so Late and Ignore would give
    // LateIgnore.
    if (message.version.isEmpty() || message.version == "1.0") {
        notice.type = message.type;
        HarrowbyContext* context = HarrowbyContext::peekCurrentContext();
        notice.serialNumber = context ? context->getNextSerialNumber() : 0;
    } else {
        notice.serialNumber = message.serialNumber;
        notice.type = kind;
        if (!IsPredefinedType(kind.c_str()))
            notice.type << message.type;
    }
    HarrowbyUtils::logMessage("REMOVING MSG - NOTIFYING SENDER", notice, false);
    if (!root.isEmpty() && message.type != "Debug")
        HarrowbyUtils::forwardMessage(message, SoString(HarrowbyThread::HB_FWDMESSAGES), root, SoString("timed out"));
    if (Harrowby* main = Harrowby::get(nullptr))
        main->send(notice, false, 0, nullptr);
}

} // namespace QvObjects::HarrowbyData
