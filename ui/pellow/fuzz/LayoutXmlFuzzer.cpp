// Feeds arbitrary bytes to the workspace layout reader. A layout that reads
// is written again, and the written text must read back with as many
// containers.

#include "ui/pellow/PanelXMLSerializer.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(kesto_pellowhost_layout_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    pellowhost::PanelXMLSerializer serializer;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto state = serializer.LoadFromXMLText(text, 0xFFFFFFFFu);
    if (!state)
        return 0;
    std::string written;
    if (!serializer.SaveToXMLText(*state, written))
        return 0;  // a saved state the list cannot write again
    auto again = serializer.LoadFromXMLText(written, 0xFFFFFFFFu);
    if (!again || again->records.size() != state->records.size())
        std::abort();
    return 0;
}
