// The content of a media item as a document keeps it: the input stands for
// the media stream of a binary document or for the media file a document
// folder names (see MediaTemplate_p.h). The first byte chooses the item's
// kind (the remainder by 3 of its low four bits: bitmap, sound, embedded
// video) and the form (bit 4: the folder), the rest is the content. The document is opened as
// File > Open does, every media item's content is loaded and let go, and
// the document closed. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "AppFramework/fuzz/MediaTemplate_p.h"
#include "AppFramework/fuzz/OpenedDocument_p.h"
#include "testing/FuzzTarget.h"

namespace mediacontentfuzz {

namespace fs = std::filesystem;

// The binary document with the stream's content replaced.
bool ReplaceStream(const fs::path& document, const std::string& name, const uint8_t* data, size_t size)
{
    corvanequib::Storage* storage = nullptr;
    if (corvanequib::StgOpenStorage(document.c_str(), corvanequib::kModeReadWrite, &storage) != corvanequib::kOK)
        return false;
    corvanequib::Stream* stream = nullptr;
    bool ok = storage->CreateStream(name.c_str(), corvanequib::kModeCreate | corvanequib::kModeReadWrite, &stream) ==
              corvanequib::kOK;
    if (ok) {
        uint32_t written = 0;
        ok = size == 0 || stream->Write(data, static_cast<uint32_t>(size), &written) == corvanequib::kOK;
        stream->Release();
    }
    ok = ok && storage->Commit(0) == corvanequib::kOK;
    storage->Release();
    return ok;
}

} // namespace mediacontentfuzz


KESTO_FUZZ_TARGET(kesto_AppFramework_media_content_fuzzer)(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    if (size == 0 || size > (1u << 20))
        return 0;
    const int kind = (data[0] & 0x0F) % fuzzmedia::kKinds;
    const bool folder = (data[0] & 0x10) != 0;
    const fuzzmedia::Template& t = fuzzmedia::TemplateOf(kind);
    if (t.stream.empty())
        return 0;
    const fs::path work = fuzzdocument::ScratchFolder() / "media";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    fs::path path;
    if (folder) {
        fs::copy(t.folder.parent_path(), work, fs::copy_options::recursive, ec);
        path = work / t.folder.filename();
        fs::create_directories(work / "bin", ec);
        std::ofstream(work / "bin" / (t.stream + ".dat"), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    } else {
        path = work / "doc.ksa";
        fs::copy_file(t.binary, path, ec);
        if (!mediacontentfuzz::ReplaceStream(path, t.stream, data + 1, size - 1))
            return 0;
    }
    fuzzdocument::OpenLoadAndClose(path, false);
    fs::remove_all(work, ec);
    return 0;
}
