// The bitmap module as a plug-in importer drives it, from untrusted bytes:
// a list of calls, each an operation byte and its arguments read from the
// bytes after it, on the handles the module handed out so far (items and
// their instances), the import's keyframe and no handle or one of another
// kind. What a plug-in writes into a row stays inside the row the item
// says it has; the pixels of the size test are a buffer of the rows it is
// told. Image files come from the bytes too. Nothing may crash or leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "AppFramework/SketchDocModel.h"
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaElem.h"
#include "services/importersdk/tests/SdkFixture.h"
#include "testing/FuzzTarget.h"

namespace bitmapmodulefuzz {

// The input read front to back; zeros once it ends.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    unsigned Word() { return Byte() | (unsigned{Byte()} << 8); }
    std::string Text()
    {
        const size_t n = std::min<size_t>(Byte(), size - std::min(at, size));
        std::string text(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return text;
    }
};

// A side: mostly small, now and then out of every bound.
unsigned long Side(Bytes& in)
{
    const uint8_t b = in.Byte();
    switch (b >> 6) {
    case 3:
        return b & 1 ? 0 : 40000;
    default:
        return (b & 63) + 1;
    }
}

} // namespace bitmapmodulefuzz

KESTO_FUZZ_TARGET(kesto_ImporterSDK_bitmap_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace bitmapmodulefuzz;
    namespace fs = std::filesystem;
    if (size > 8192)
        return 0;
    const fs::path folder = fuzzdocument::ScratchFolder() / "bitmap-module";
    sdktest::SdkDocument doc;
    ZNXBitmapModule* bm = doc.bitmaps;
    if (!bm)
        return 0;
    Bytes in{data, size};
    std::vector<void*> media{nullptr, sdktest::Stranger()};
    std::vector<void*> bitmaps{nullptr, sdktest::Stranger()};
    auto pick = [&in](const std::vector<void*>& from) { return from[in.Byte() % from.size()]; };
    auto container = [&]() -> void* {
        const uint8_t b = in.Byte() % 3;
        return b == 0 ? static_cast<void*>(doc.frame) : b == 1 ? nullptr : sdktest::Stranger();
    };
    for (int call = 0; call < 64 && in.More(); ++call) {
        switch (in.Byte() % 16) {
        case 0:
        case 1: {
            const auto depth = static_cast<ZNXBitmapModule::_colorDepth>(in.Byte() % 4);
            const unsigned long width = Side(in), height = Side(in);
            ZNXColorTable table{};
            table.count = in.Byte();
            for (int i = 0; i < table.count; ++i)
                table.colors[i] = {in.Byte(), in.Byte(), in.Byte(), 255};
            const bool withTable = in.Byte() & 1;
            void* made = nullptr;
            if (bm->CreateMediaBits(made, nullptr, depth, width, height, withTable ? &table : nullptr) == kZNXOk)
                media.push_back(made);
            break;
        }
        case 2: {
            void* item = pick(media);
            const auto depth = static_cast<ZNXBitmapModule::_colorDepth>(in.Byte() % 4);
            const unsigned long width = Side(in), height = Side(in);
            ZNXColorTable table{};
            table.count = in.Byte() % 4;
            bm->RecreateMediaBits(item, depth, width, height, in.Byte() & 1 ? &table : nullptr);
            break;
        }
        case 3: {
            void* item = pick(media);
            ZNXBitmapModule::MediaBitsInfo info{};
            ZNXRect bounds{};
            bm->GetMediaBitsInfo(item, info);
            bm->GetMediaBitsBoundingRect(item, bounds);
            break;
        }
        case 4: {
            void* item = pick(media);
            ZNXBitmapModule::MediaBitsInfo info{};
            if (bm->GetMediaBitsInfo(item, info) != kZNXOk || bm->LockMediaBits(item) != kZNXOk)
                break;
            std::vector<unsigned char> row(4 * info.width);
            bm->GetARGBScanLine(item, in.Word() % (info.height + 2), row.data());
            bm->UnlockMediaBits(item);
            break;
        }
        case 5: {
            void* item = pick(media);
            ZNXBitmapModule::MediaBitsInfo info{};
            if (bm->GetMediaBitsInfo(item, info) != kZNXOk || bm->BeginEditMediaBits(item) != kZNXOk)
                break;
            for (int rows = in.Byte() % 4; rows >= 0; --rows) {
                unsigned char* pixels = nullptr;
                if (bm->GetScanLine(item, in.Word() % (info.height + 2), pixels) == kZNXOk && pixels)
                    for (unsigned long i = 0; i < info.rowBytes && in.More(); ++i)
                        pixels[i] = in.Byte();
            }
            const auto alpha = static_cast<ZNXBitmapModule::ZNXAlphaType>(static_cast<int>(in.Byte() % 5) - 1);
            bm->EndEditMediaBits(item, alpha, {in.Byte(), in.Byte(), in.Byte(), in.Byte()});
            break;
        }
        case 6:
        case 7: {
            // An image file of the plug-in's.
            const auto format = static_cast<ZNXBitmapModule::_fileFormat>(in.Byte() % 4);
            const size_t length = std::min<size_t>(in.Word(), size - std::min(in.at, size));
            const fs::path file = folder / ("image" + std::to_string(call));
            fuzzdocument::WriteFile(file, data + in.at, length);
            in.at += length;
            const std::u16string path = file.u16string();
            void* made = nullptr;
            if (in.Byte() & 1) {
                if (bm->LoadMediaBitsFromFileUC(made, path.c_str(), format) == kZNXOk)
                    media.push_back(made);
            } else if (bm->LoadBitmapFromFileUC(made, container(), path.c_str(), format, in.Byte() & 1) == kZNXOk) {
                bitmaps.push_back(made);
            }
            break;
        }
        case 8: {
            void* made = nullptr;
            if (bm->CreateBitmap(made, pick(media), container()) == kZNXOk)
                bitmaps.push_back(made);
            break;
        }
        case 9: {
            void* item = pick(media);
            const std::string text = in.Text();
            const std::u16string wide(text.begin(), text.end());
            if (in.Byte() & 1) {
                bm->SetMediaBitsLabel(item, text.c_str());
                bm->SetMediaBitsFilePathUC(item, wide.c_str());
            } else {
                bm->SetMediaBitsLabelUC(item, wide.c_str());
                bm->SetMediaBitsFilePath(item, text.c_str());
            }
            break;
        }
        case 10: {
            void* item = pick(media);
            bm->SetMediaBitsSmoothing(item, in.Byte() & 1);
            bm->SetMediaBitsExportCompression(item, in.Byte() % 4, in.Byte());
            break;
        }
        case 11: {
            // The pixels of the size test: `height` rows `rowBytes` apart.
            const unsigned long width = in.Byte() % 64 + 1, height = in.Byte() % 64 + 1;
            const unsigned long rowBytes = 4 * width + in.Byte() % 8;
            std::vector<unsigned char> pixels(rowBytes * height);
            for (unsigned char& p : pixels)
                p = in.Byte();
            unsigned long bytes = 0;
            bm->TestCompressionSettings(pixels.data(), rowBytes, height, width, in.Byte() % 4, in.Byte(), bytes);
            break;
        }
        case 12: {
            unsigned char ramp[256];
            for (unsigned char& r : ramp)
                r = in.Byte();
            bm->ApplyGrayRamp(pick(bitmaps), ramp);
            break;
        }
        case 13:
            bm->MakeTransparent(pick(bitmaps));
            break;
        case 14: {
            const ZNXColor colour{in.Byte(), in.Byte(), in.Byte(), in.Byte()};
            bm->Colorize(pick(bitmaps), colour);
            bm->ColorizeMediaBits(pick(media), colour);
            break;
        }
        default: {
            auto word = [&in] { return static_cast<long>(static_cast<int32_t>(in.Word() << 16 | in.Word())); };
            ZNXMatrix matrix{word(), word(), word(), word(), word(), word()};
            bm->ApplyTransformation(pick(bitmaps), matrix);
            break;
        }
        }
    }
    // What the calls made belongs to the document, as it does to one the
    // user closes: its history first (which may hold items), the placed
    // bitmaps with the scene's content, then the items with the document's
    // media list.
    doc.s.d.doc.FreeTransactions(0);
    doc.s.d.scene.FreeContents();
    if (CMediaDocumentState* state = GetMediaDocumentState(ModelOf(&doc.s.d.doc)))
        while (CMediaElem* item = state->firstMedia) {
            state->firstMedia = item->nextMedia;
            delete item;
        }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
