// Documents of one media item each, written once into the scratch folder as
// a binary document and as a document folder, whose content the media
// target then replaces: the binary document's media stream of the item, or
// the folder's media file ("bin/<stream name>.dat") the item's element
// names. Kinds: 0 a bitmap, 1 a sound, 2 an embedded video.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "corvanequib/Corvanequib.h"
#include "playerengine/AuthorSound.h"
#include "playerengine/Bitmap.h"

namespace fuzzmedia {

namespace fs = std::filesystem;

constexpr int kKinds = 3;

struct Template {
    fs::path binary;       // the binary document
    fs::path folder;       // the document folder (its .xks file inside)
    std::string stream;    // the item's stream name
    std::vector<uint8_t> content;  // the stream's bytes as written
};

// A short tone: 64 samples at 11 kHz, 16 bits, mono.
inline void MakeTone(CAuthorSound& tone)
{
    tone.format = 0x0A;  // 11 kHz, 16 bits, mono
    tone.nSamples = 64;
    tone.dataLen = 128;
    tone.samples = CSampleBuffer::Create(tone.dataLen);
    for (uint32_t i = 0; i < tone.dataLen; ++i)
        tone.Data()[i] = static_cast<uint8_t>(i * 37);
}

inline void AddItem(CSketchDoc& doc, int kind)
{
    if (kind == 0) {
        SBitmap pixels;
        pixels.Create(SBitmapCore::format32, 4, 3, nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t colour = 0xFF000000u | uint32_t(x * 60) << 16 | uint32_t(y * 90);
                std::memcpy(pixels.bits + y * pixels.rowBytes + x * 4, &colour, 4);
            }
        auto* item = new CMediaBits;
        item->SetLabel(u"Picture");
        item->CreateBits(&doc, &pixels, true);
    } else if (kind == 1) {
        CAuthorSound tone;
        MakeTone(tone);
        auto* item = new CMediaSound;
        item->SetLabel(u"Tone");
        item->CreateSound(&doc, &tone);
    } else {
        auto* item = new CMediaVideoStream(CMediaVideoStream::kSpark);
        item->SetLabel(u"Video");
        for (int i = 0; i < 3; ++i) {
            const uint8_t frame[] = {0x00, 0x00, 0x84, static_cast<uint8_t>(i << 3), 0x05, 0x00, 0x00, 0x10};
            item->Attach(CMediaVideoStream::kVideoList, frame, sizeof frame, 1,
                         i == 0 ? CMediaVideoStream::kKeyFrame : CMediaVideoStream::kNoFlags);
        }
        item->width = 32;
        item->height = 24;
        item->CreateVideoStream(&doc);
    }
}

inline std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stream's bytes in a binary document (empty when it has none).
inline std::vector<uint8_t> StreamOf(const fs::path& document, const std::string& name)
{
    std::vector<uint8_t> bytes;
    corvanequib::Storage* storage = nullptr;
    if (corvanequib::StgOpenStorage(document.c_str(), corvanequib::kModeRead, &storage) != corvanequib::kOK)
        return bytes;
    corvanequib::Stream* stream = nullptr;
    if (storage->OpenStream(name.c_str(), corvanequib::kModeRead, &stream) == corvanequib::kOK) {
        uint8_t chunk[4096];
        uint32_t read = 0;
        while (stream->Read(chunk, sizeof chunk, &read) == corvanequib::kOK && read > 0)
            bytes.insert(bytes.end(), chunk, chunk + read);
        stream->Release();
    }
    storage->Release();
    return bytes;
}

inline const Template& TemplateOf(int kind)
{
    static Template made[kKinds];
    static bool done[kKinds] = {};
    Template& t = made[kind];
    if (done[kind])
        return t;
    done[kind] = true;
    ObjectStoreClassInit();
    const fs::path root = fuzzdocument::ScratchFolder() / "media-templates" / std::to_string(kind);
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "folder", ec);
    int64_t (*clock)() = CMediaElem::s_clock;
    CMediaElem::s_clock = [] { return int64_t{0}; };
    for (bool folder : {false, true}) {
        CSketchDoc doc;
        CSketchDoc::g_bSuppressForcedAlerts = true;
        if (!doc.OnNewDocument())
            continue;
        AddItem(doc, kind);
        if (CMediaElem* item = MediaDocument::GetFirstMedia(&doc))
            t.stream = item->streamName.ToUtf8();
        if (folder) {
            doc.SetFolderFormat(true);
            t.folder = root / "folder" / "doc.xks";
            doc.WriteXKS(CString::FromUtf8(t.folder.string()));
        } else {
            t.binary = root / "doc.ksa";
            doc.DoFileSaveAs(CString::FromUtf8(t.binary.string()).GetString(), 10, false);
        }
        doc.FreeTransactions(0);
    }
    CMediaElem::s_clock = clock;
    t.content = StreamOf(t.binary, t.stream);
    return t;
}

} // namespace fuzzmedia
