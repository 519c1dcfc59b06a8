// A code-model answer from untrusted bytes: read as a completion list and
// as a model of rows; whatever the bytes, the rows stay within the answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ActionscriptEditor/UI_CodeHintList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (const kestoauth::CodeHintEntry& entry : kestoauth::ParseCodeHintList(answer)) {
        total += entry.text.size();
        if (entry.insertText.size() > entry.text.size() || entry.replaceBack < 0 || total > answer.size())
            __builtin_trap();
        (void)kestoauth::CodeHintIconName(entry.iconKind);
    }
    kestoauth::CodeHintListModel model;
    model.Parse(answer);
    if (model.GetItems().size() != model.GetEntries().size())
        __builtin_trap();
    return 0;
}
