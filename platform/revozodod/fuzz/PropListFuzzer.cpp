// Reads arbitrary bytes as a property list; whatever reads must write and
// read back to the same list.

#include "revozodod/Errors.h"
#include "revozodod/PropList.h"
#include "testing/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

KESTO_FUZZ_TARGET(revozodod_proplist_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    using namespace revozodod::proplist;
    PropList list;
    try {
        ReadPropList(std::string_view(reinterpret_cast<const char*>(data), size), list);
    } catch (const PropListError&) {
        return 0;
    }
    std::string written;
    try {
        written = WritePropList(list);
    } catch (const PropListError&) {
        return 0; // text that XML cannot hold (for example a control character from &#1;)
    }
    PropList again;
    ReadPropList(written, again); // must not throw
    if (WritePropList(again) != written)
        std::abort();
    return 0;
}
