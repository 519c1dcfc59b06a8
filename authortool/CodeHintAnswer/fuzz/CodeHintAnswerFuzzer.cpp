// A code-model answer from untrusted bytes, read as a completion list:
// whatever the bytes, the entries stay within the answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CodeHintAnswer/CodeHintAnswer.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_code_hint_answer)(const uint8_t* data, size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (const kestoauth::CodeHintEntry& entry : kestoauth::ParseCodeHintList(answer)) {
        total += entry.text.size();
        if (entry.insertText.size() > entry.text.size() || entry.replaceBack < 0 || total > answer.size())
            __builtin_trap();
        (void)kestoauth::CodeHintIconName(entry.iconKind);
    }
    return 0;
}
