// The message text reader over outside bytes: every message of the text is
// read in turn, each read moves forward, and what it yields stays within
// the text's bounds; the record also writes out again.
#include <cstring>
#include <string>

#include "services/messaging/Message.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_messaging_message_fuzzer)(const uint8_t* data, size_t size)
{
    using QvObjects::Harrowby;
    // Texts arrive without zero bytes: the endpoint turns them into line ends.
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (c == 0)
            c = '\n';
    QvObjects::Harrowby::Message::setCreateDigest(size % 2 == 0);
    const char* p = text.c_str();
    const char* end = p + text.size();
    Harrowby::Message message;
    while (p < end && *p) {
        const char* next = message.readFromString(p);
        if (next <= p || next > end)
            __builtin_trap();
        if (message.body.length() > QvObjects::HarrowbyData::kMaxBody)
            __builtin_trap();
        p = next;
        QvObjects::SoString out;
        message.writeToString(out);
        Harrowby::Message copy(message);
        static_cast<void>(copy.isUserType());
    }
    return 0;
}
