// Feeds arbitrary bytes to the decoder of the text files native extensions
// read, and checks what it gave: no zero unit, and no more units than the
// bytes could hold.
#include "JavaScript/Interp/JSExtensionFiles.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

KESTO_FUZZ_TARGET(fuzz_extension_text)(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = jsextensions::DecodeConfigText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (text.find(u'\0') != std::u16string::npos || text.size() > size)
        std::abort();
    return 0;
}
