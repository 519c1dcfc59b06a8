// Imports untrusted FLV files into an embedded video item as the video
// import does (frames placed by time stamp, frame sizes, audio runs decoded),
// measures the frame rate and the frame size, walks every frame imported and
// exports the item again.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/fuzz/VideoFrames_p.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_flv_import_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool initialised = (ObjectStoreClassInit(), true);
    (void)initialised;
    static const std::string base = "/tmp/kesto-flv-import-fuzz-" + std::to_string(getpid());
    const std::u16string in = CString::FromUtf8(base + ".flv").Str();
    const std::u16string out = CString::FromUtf8(base + "-out.flv").Str();
    if (std::FILE* f = std::fopen((base + ".flv").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    SetHeldFrameRate(doc, size > 0 ? ((data[0] % 60) + 1) << 16 : 12 << 16);
    auto* item = new CMediaVideoStream;
    item->Create(HeldModel(doc), true);
    int codec = 0;
    item->ImportFLV(HeldModel(doc), in.c_str(), &codec, false, true, false);
    unsigned width = 0;
    unsigned height = 0;
    item->GetFLVFrameDimensions(in.c_str(), width, height);
    TouchVideoFrames(*item);
    if (item->UsedSize(CMediaVideoStream::kAudioList) < (1u << 20))
        item->ExportFLV(out.c_str());
    delete item;
    ForgetMediaDocument(HeldModel(doc));
    std::remove((base + ".flv").c_str());
    std::remove((base + "-out.flv").c_str());
    return 0;
}
