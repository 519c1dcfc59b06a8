// Reads a sound item's record from untrusted bytes and then its content
// (the samples, and for a compressed sound the marker and the 5.5 kHz copy)
// from the bytes that follow, as a media stream holds it; what was read is
// written back, and a compressed sound builds its copy once more. Damaged
// data must end in the class library's archive exception.
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/fuzz/MediaRecordHarness.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_sound_record_fuzzer)(const uint8_t* data, size_t size)
{
    return FuzzMediaRecord<CMediaSound>(
        data, size, {5, 7, 130},
        [](CMediaSound& item, CArchive& ar) {
            item.Serialize(ar);
            item.SerializeContent(ar);
        },
        [](CMediaSound& item) {
            // A small compressed sound decodes its samples once more.
            if (item.sound.Compressed() && item.sound.nSamples <= (1u << 16))
                item.BuildCache();
        });
}
