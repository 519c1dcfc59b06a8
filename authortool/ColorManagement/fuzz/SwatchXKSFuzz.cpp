// Reads swatch items (solid colours, linear and radial gradients with their
// entries) from arbitrary XML through the format library into colour
// definitions. The lists read must write and read again to the same kinds
// of colour with as many gradient entries.
#include "ColorManagement/ColorList.h"

#include "ColorManagement/tests/SwatchReader.h"
#include "XKS/XKSReaderInterface.h"
#include "wadrel/WadrelEventIO.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, int>> Kinds(const colortest::SwatchReader& reader)
{
    std::vector<std::pair<int, int>> kinds;
    for (const auto& set : reader.sets) {
        for (int k = 0; k < set->GetOwnCount(); ++k)
            kinds.emplace_back(set->OwnAt(k)->fill.style, set->OwnAt(k)->fill.gradCount);
    }
    return kinds;
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_ColorManagement_xks_fuzz)(const uint8_t* data, size_t size)
{
    colortest::SwatchReader reader;
    reader.keepCalls = false;
    wadrel::events::ParseXml(reinterpret_cast<const char*>(data), size, wadr::GetZXKS_READER_Interface(), &reader,
                             "fuzz.xml");
    colortest::SwatchReader again;
    again.keepCalls = false;
    for (const auto& set : reader.sets) {
        if (!set->WriteXKSColorSet(&again, nullptr))
            std::abort();
    }
    if (Kinds(again) != Kinds(reader))
        std::abort();
    return 0;
}
