// The diagnostics line reader over outside bytes: it reads line after line
// until one is rejected, every step moving forward within the text.
#include <string>

#include "services/messaging/HarrowbyUtils.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_messaging_info_line_fuzzer)(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* p = text.c_str();
    const char* end = p + text.size();
    QvObjects::SoString path, label, value;
    bool heading = false;
    while (p && p < end) {
        const char* next = QvObjects::HarrowbyUtils::parseInfoLine(p, path, label, value, heading);
        if (next && (next <= p || next > end))
            __builtin_trap();
        p = next;
    }
    QvObjects::SoVector<QvObjects::SoString> tokens;
    QvObjects::HarrowbyUtils::parseOptions(QvObjects::SoString(text.c_str()), tokens);
    while (QvObjects::SoString* token = tokens.removeAt(0))
        delete token;
    return 0;
}
