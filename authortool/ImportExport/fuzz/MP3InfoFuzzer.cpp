// Parses untrusted bytes as MP3 data, as the probe and the import of MP3
// files do: tags and frame lengths from outside must end the search or the
// walk, never read past the data. What it reports must lie inside it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ImportExport/MP3Import.h"
#include "playerengine/AuthorSound.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_MP3Info_fuzzer)(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    // A copy of exactly the input's size, so that a read past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    for (const bool count : {false, true}) {
        CAuthorSound record;
        unsigned offset = 0;
        if (!SetSoundInfo(bytes.data(), static_cast<int>(bytes.size()), &record, count, &offset))
            continue;
        if (offset + 4 > size || record.dataLen != size - offset)
            __builtin_trap();
    }
    return 0;
}
