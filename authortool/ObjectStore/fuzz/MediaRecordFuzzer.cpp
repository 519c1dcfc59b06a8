// Reads bitmap item records (the media item base record and the bitmap
// item's own fields) from untrusted bytes, for a document or without one,
// and writes what was read back for the versions that change the form.
// Damaged data must end in the class library's archive exception.
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/fuzz/MediaRecordHarness.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_media_record_fuzzer)(const uint8_t* data, size_t size)
{
    return FuzzMediaRecord<CMediaBits>(
        data, size, {6, 9, 130}, [](CMediaBits& item, CArchive& ar) { item.Serialize(ar); }, [](CMediaBits&) {});
}
