// Reads the content of a bitmap item from untrusted bytes as a media stream
// holds it: JPEG data with its bounds (the JPEG decoded), or the pixel
// record. The first byte picks the JPEG length's origin: found from the
// content, or a length from the record (the next four bytes). Damaged
// content must end in the class library's exceptions, never in a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ObjectStore/MediaBits.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_bitmap_content_fuzzer)(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const bool lengthFromRecord = data[0] & 1;
    int32_t recordLength = 0;
    std::memcpy(&recordLength, data + 1, 4);
    std::vector<uint8_t> bytes(data + 5, data + size);
    CMediaBits item;
    item.jpegDataLength = lengthFromRecord
                              ? recordLength
                              : CMediaBits::JpegLengthOfContent(bytes.data(), bytes.size(), bytes.size(), true);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    try {
        item.SerializeContent(ar);
    } catch (const CArchiveException&) {
    } catch (const CMemoryException&) {
    }
    if (item.Loaded()) {
        CMemFile out;
        CArchive store(&out, CArchive::store);
        item.SerializeContent(store);
        store.Close();
    }
    return 0;
}
