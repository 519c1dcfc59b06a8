// Editor preset files from untrusted bytes: every text reads as XML with
// its styles, or is refused; nothing crashes.
#include <string>

#include "ActionscriptEditor/TextEditorProfileList.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_CodeEditor_presets_fuzzer)(const uint8_t* data, size_t size)
{
    kestoauth::TextEditorProfile profile;
    if (profile.Read(std::string(reinterpret_cast<const char*>(data), size)))
        for (const kestoauth::ProfileStyle& style : profile.m_styles)
            (void)(style.name.size() + style.fore.size() + style.back.size() + style.size.size() + style.font.size() +
                   style.bold.size() + style.italic.size());
    return 0;
}
