// Reads an embedded video item's content file (as a document folder keeps
// it) from untrusted bytes, walks every frame it holds and writes the
// content file again.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/fuzz/VideoFrames_p.h"
#include "XKS/XKSIOFile.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_video_content_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool initialised = (ObjectStoreClassInit(), true);
    (void)initialised;
    static const std::string base = "/tmp/kesto-video-content-fuzz-" + std::to_string(getpid());
    const std::u16string in = CString::FromUtf8(base + ".dat").Str();
    const std::u16string out = CString::FromUtf8(base + "-out.dat").Str();
    if (std::FILE* f = std::fopen((base + ".dat").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CMediaVideoStream item;
    item.ImportSettings();
    {
        CXksIoFile file(CXksIoFile::kXksIoPlainFile);
        if (file.Open(in.c_str(), CXksIoFile::kXksIoRead, nullptr, 0, nullptr))
            item.ReadXKSContent(file);
    }
    TouchVideoFrames(item);
    {
        CXksIoFile file(CXksIoFile::kXksIoPlainFile);
        if (file.Open(out.c_str(), CXksIoFile::kXksIoWrite, nullptr, 0, nullptr)) {
            item.WriteXKSContent(file);
            file.Close();
        }
    }
    std::remove((base + ".dat").c_str());
    std::remove((base + "-out.dat").c_str());
    return 0;
}
