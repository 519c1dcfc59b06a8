// The completion-list answers of the code model ("k[display]#n|" entries),
// read with bounds: no Qt, no tree, so that untrusted answers can be fed
// to it alone.
#pragma once

#include <string>
#include <vector>

namespace kestoauth {

// One proposal of a list answer ("k[display]#n|").
struct CodeHintEntry {
    char kind = 0;
    std::string text;        // the entry as sent, with its bar
    std::string display;     // UTF-8, "$dp$" replaced
    std::string insertText;  // what accepting inserts
    int iconKind = 0;
    int replaceBack = 0;
};
// The entries of a list answer, in order. Reading stops at the first entry
// that is malformed (no "]" after its "[", a "#" without digits, bytes that
// are not UTF-8): the entries before it are kept.
std::vector<CodeHintEntry> ParseCodeHintList(const std::string& text);
// The icon of an icon kind (0 to 6).
const char* CodeHintIconName(int iconKind);

// UTF-16 of valid UTF-8; false for anything else.
bool CodeHintUtf8ToUtf16(const std::string& text, std::u16string& out);

} // namespace kestoauth
