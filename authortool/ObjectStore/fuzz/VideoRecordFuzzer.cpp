// Reads an embedded video item's own record (settings, frame lists and
// data, device video) from untrusted bytes, walks every frame it holds and
// writes it back for old and new documents. Damaged data must end in the
// class library's archive exception.
#include "ObjectStore/fuzz/MediaRecordHarness.h"
#include "ObjectStore/fuzz/VideoFrames_p.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_video_record_fuzzer)(const uint8_t* data, size_t size)
{
    return FuzzMediaRecord<CMediaVideoStream>(
        data, size, {5, 6, 8, 130}, [](CMediaVideoStream& item, CArchive& ar) { item.SerializeContent(ar); },
        [](CMediaVideoStream& item) { TouchVideoFrames(item); });
}
