// Reads untrusted bytes as a JPEG file: the header check, then the import
// into a bitmap item that keeps the bytes and decodes them. Damaged files
// must answer false or leave the item without pixels, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ImportExport/JPEGImport.h"
#include "ObjectStore/MediaBits.h"
#include "Utility/MasterHandlers.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_JPEGImport_fuzzer)(const uint8_t* data, size_t size)
{
    const std::string path = (kesto::fuzz::ScratchFolder("jpeg-import") / "input.jpg").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return 0;
    const CString input = CString::FromUtf8(path);
    if (!IsValidJPEG(input))
        return 0;
    CMediaBits item;
    ImportJPEG(input, nullptr, &item, nullptr, false, true);
    if (item.bitmap.bits && (item.bitmap.width < 1 || item.bitmap.height < 1))
        __builtin_trap();
    return 0;
}
