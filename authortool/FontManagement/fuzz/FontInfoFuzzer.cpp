// Reads a font information file from untrusted bytes into the records of
// the fixture fonts and writes it again. What is written must read back
// into the same records (writing once more gives the same text); no record
// line may pass 255 bytes; nothing may crash.
#include "FontManagement/FontManager.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(kesto_FontManagement_fontinfo_fuzzer)(const uint8_t* data, size_t size)
{
    static fonttest::ManagedFonts* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    auto* manager = dynamic_cast<FontaroFontManager*>(fonts->Manager());
    if (!manager)
        std::abort();
    manager->SizeFontInfoRecords();
    manager->ProcessFontInfoText(std::string(reinterpret_cast<const char*>(data), size));
    const std::string written = manager->FontInfoText();
    size_t start = 0;
    for (size_t feed = written.find('\n'); feed != std::string::npos; feed = written.find('\n', start)) {
        if (feed - start > 255)
            std::abort();
        start = feed + 1;
    }
    manager->SizeFontInfoRecords();
    manager->ProcessFontInfoText(written);
    if (manager->FontInfoText() != written)
        std::abort();
    return 0;
}
