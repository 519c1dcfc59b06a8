// Swatch files as the swatch commands read them. The first byte chooses the
// reader (own colour-set file, colour table, GIF palette); the rest is the
// file. A colour-set file that reads is written again and must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/SwatchFiles.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ColorManager_swatchfile_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* file = data + 1;
    const size_t length = size - 1;
    std::string error;
    switch (data[0] % 3) {
    case 0: {
        swatchfiles::ColorSetFile lists;
        if (!swatchfiles::ReadColorSet(file, length, lists, error))
            break;
        const std::vector<uint8_t> again = swatchfiles::ColorSetBytes(lists.solid.get(), lists.gradients.get());
        swatchfiles::ColorSetFile back;
        if (!swatchfiles::ReadColorSet(again.data(), again.size(), back, error))
            std::abort();
        break;
    }
    case 1: {
        std::vector<uint32_t> colours;
        swatchfiles::ReadColorTable(file, length, colours, error);
        if (colours.size() > 257)
            std::abort();
        break;
    }
    default: {
        std::vector<uint32_t> colours;
        swatchfiles::ReadGifPalette(file, length, colours, error);
        if (colours.size() > 256)
            std::abort();
        break;
    }
    }
    return 0;
}
