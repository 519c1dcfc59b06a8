// Help maps from untrusted bytes: every text gives a map (lines, tabs and
// quotes in any order); nothing crashes, and reading it twice gives the
// same map.
#include <cstdlib>
#include <string>

#include "ActionscriptEditor/TextEditorHelpManager.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_CodeEditor_helpmap_fuzzer)(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kestoauth::TextEditorHelpManager::HelpMap once;
    kestoauth::TextEditorHelpManager::ParseHelpMap(bytes, once);
    kestoauth::TextEditorHelpManager::HelpMap twice = once;
    kestoauth::TextEditorHelpManager::ParseHelpMap(bytes, twice);
    if (twice != once)
        std::abort();
    const int position = size > 0 ? data[0] : 0;
    (void)kestoauth::TextEditorHelpManager::GetTextUnderSelection(bytes, position, static_cast<int>(size) - position);
    return 0;
}
