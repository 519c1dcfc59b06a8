// Reads a missing-font map file from untrusted bytes: the lines are parsed,
// the entries whose fonts resolve are made, and the map is written again.
// What is written must read back into the same map (writing it once more
// gives the same bytes); nothing may crash.
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(kesto_FontManagement_fontmap_fuzzer)(const uint8_t* data, size_t size)
{
    // One manager over the fixture fonts for the whole run.
    static fonttest::ManagedFonts* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    (void)fonts;
    CFontMap* map = CFontMap::GetInstance();
    map->Clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    map->LoadLines(CFontMap::ParseMapText(bytes));
    map->MarkAllUsed();
    const std::string written = map->SaveText();

    map->Clear();
    map->LoadLines(CFontMap::ParseMapText(written));
    if (map->SaveText() != written)
        std::abort();
    return 0;
}
