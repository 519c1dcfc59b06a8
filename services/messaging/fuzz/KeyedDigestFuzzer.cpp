// The keyed digest check of messages from outside bytes, with a key of the
// user's (made in the target's own home) and the check on, as a receiver
// that holds a key reads: every message of the text is read in turn and
// takes a verdict (checked and taken, refused, or no digest to check). Each
// one that can be written (it names a target and a sender, and no header
// took a following line into its name) is written again, signed with the
// key, and read back: it must be taken, with its body as it was; the
// signed text with one byte after its digest line changed must be refused.
#include <cstring>
#include <string>

#include "services/messaging/Message.h"
#include "services/messaging/Setup.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_messaging_keyed_digest_fuzzer)(const uint8_t* data, size_t size)
{
    using QvObjects::Harrowby;
    static const bool keyed = [] {
        kesto::fuzz::ScratchFolder("keyed-digest");
        Harrowby::Message::setAuthentication(true);
        Harrowby::Message::setCreateDigest(true);
        return QvObjects::HarrowbyUtils::hasKey();
    }();
    if (!keyed || size == 0 || size > (1u << 16))
        return 0;
    // Byte 0 chooses where the changed byte goes; texts arrive without
    // zero bytes (the endpoint turns them into line ends).
    const size_t where = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (char& c : text)
        if (c == 0)
            c = '\n';
    const char* p = text.c_str();
    const char* end = p + text.size();
    Harrowby::Message message;
    while (p < end && *p) {
        const char* next = message.readFromString(p);
        if (next <= p || next > end)
            __builtin_trap();
        p = next;
        const QvObjects::SoString verdict = message.digestStatus;
        if (verdict != "" && verdict != "REJECTED" && verdict != "NODIGEST")
            __builtin_trap();

        // A message without a target or a sender is not written. A line
        // without a colon runs on into the next as one header's name (as
        // the text form has it); written again it is lines of its own, so
        // such a message is not written back.
        bool joinedLines = false;
        for (const Harrowby::Header* h = message.firstHeader(); h; h = h->next)
            joinedLines = joinedLines || std::strchr(h->name.c_str(), '\n');
        QvObjects::SoString signedText;
        if (joinedLines || !message.writeToString(signedText))
            continue;
        const std::string written(signedText.c_str(), signedText.length());
        Harrowby::Message back;
        back.readFromString(written.c_str());
        if (back.isRejected() || back.digestStatus != "" || back.body != message.body)
            __builtin_trap();

        const size_t digestLine = written.find('\n');
        if (digestLine == std::string::npos || digestLine + 1 >= written.size())
            __builtin_trap();
        std::string changed = written;
        const size_t at = digestLine + 1 + where % (written.size() - digestLine - 1);
        changed[at] = static_cast<char>(changed[at] == 'x' ? 'y' : 'x');
        Harrowby::Message tampered;
        tampered.readFromString(changed.c_str());
        if (!tampered.isRejected())
            __builtin_trap();
    }
    return 0;
}
