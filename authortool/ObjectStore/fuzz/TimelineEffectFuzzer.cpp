// Reads the timeline effect part of a symbol record from arbitrary bytes:
// the first byte picks the symbol schema (11 to 19), the rest is the part.
#include "ObjectStore/PicEffect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_timeline_effect_fuzzer)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int schema = 11 + data[0] % 9;
    std::vector<uint8_t> record(data + 1, data + size);
    try {
        CMemFile file(record.data(), record.size());
        CArchive ar(&file, CArchive::load);
        ReadAndDropTimelineEffect(ar, schema);
    } catch (const CException&) {
    }
    return 0;
}
