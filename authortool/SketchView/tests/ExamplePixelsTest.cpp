// The rendered pixels of every shipped example, frame by frame, through the
// page preview (the stage view and the renderer): a checksum per frame,
// recorded from the renderer as it stands, so that a faster raster path
// that changes a single pixel shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SketchView/DocumentPagePreview.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "testing/ShippedExamples.h"

namespace {

namespace fs = std::filesystem;

// The preview's host, reduced to one answer: a fixed area of 640 by 480. The sums in kRecorded
// hold for this size, since the pages are fitted into it before they are drawn; with another size
// here the table has to be recorded again.
class PreviewArea : public tarvel::PreviewHost
{
public:
    nubraui::drawbot::RectT<float> GetLocalRect() const override { return {0.0f, 0.0f, 640.0f, 480.0f}; }
};

// Mixes each stored byte into h by an exclusive or and then a multiplication, so the sum depends
// on the order of the bytes as well as on their values. The product wraps modulo 2 to the 64th,
// which unsigned arithmetic defines.
uint64_t Checksum(CBitBuffer& bits)
{
    // The start value and the multiplier below are part of what was recorded: with either one
    // changed the sums no longer match, though no pixel differs.
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = 0; y < bits.height(); ++y) {
        // Rows are fetched one by one and read for width times 4 bytes, 2560 for 640 pixels, so
        // bytes a row may hold after its last pixel stay out of the sum.
        const auto* row = reinterpret_cast<const uint8_t*>(bits.Row(y));
        for (int32_t i = 0; i < bits.width() * 4; ++i) {
            h ^= row[i];
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Example name: the checksum of each frame of its first page, fitted into
// 640 x 480.
const std::map<std::string, std::vector<uint64_t>> kRecorded = {
    {"Access", {0x3765e41393698383ull}},
    {"Bitmap", {0xae135e17f2d520a2ull}},
    {"Components", {0xef300522d209d2aaull}},
    {"Effects", {0xa2996d739b104383ull}},
    {"Filters", {0x62b91b5282df10baull}},
    {"Hello", {0x33d1ba254f87e383ull}},
    {"HelloAS3", {0x96fc6f2c75d2650aull}},
    {"Import",
     {0xfc93b38d5359372full, 0x102970a23119b17bull, 0xdcd032de44734305ull, 0xf0365aae4bb95984ull,
      0xea712b2d908d6c5cull, 0xd3111eaf27535eccull, 0x48827d084c7be653ull, 0x6081ede7b0a49b3aull,
      0x502047bc277f157cull, 0x67da09e13b86a724ull, 0xaa24ce6e2209eb84ull, 0xfcbcc9615fc66d6eull}},
    {"Mask", {0x7a53b6b9c17fae30ull}},
    {"Motion",
     {0x79c4f4da0296815full, 0x21b7379d4edd8d22ull, 0xa3664fad249ed622ull, 0x818087ca2156d1ebull,
      0x7336dd362aaa3ac6ull, 0x03ae49c9848a65e6ull, 0x4efa1ceb36d2350full, 0xb4bc92bee26353ffull,
      0x426e42e253c44172ull, 0x04618da8820b7401ull}},
    {"Shapes",
     {0xe29cbadf64971ee0ull, 0xe29cbadf64971ee0ull, 0xe29cbadf64971ee0ull, 0xe29cbadf64971ee0ull,
      0xe29cbadf64971ee0ull, 0xe29cbadf64971ee0ull, 0xe29cbadf64971ee0ull, 0xe29cbadf64971ee0ull,
      0xe29cbadf64971ee0ull, 0xe29cbadf64971ee0ull, 0xe29cbadf64971ee0ull, 0xe29cbadf64971ee0ull,
      0x0521e62c59359daaull, 0x0521e62c59359daaull, 0x0521e62c59359daaull, 0x0521e62c59359daaull,
      0x0521e62c59359daaull, 0x0521e62c59359daaull, 0x0521e62c59359daaull, 0x0521e62c59359daaull,
      0x0521e62c59359daaull, 0x0521e62c59359daaull, 0x0521e62c59359daaull, 0x0521e62c59359daaull}},
    // The button shows its up state on every frame; the Waves clip moves on
    // each one.
    {"Media",
     {0xf1ad132af5e9583eull, 0x818201c34fef7f42ull, 0xcb1a7a49fe4b985aull, 0x1cf65f2a72cf0764ull,
      0xcda676cb961e0523ull, 0xe1396ccceeb96482ull, 0xf5bd414110c8a58cull, 0x58329c074b8e514aull,
      0xb1b4930d14edc51full, 0xc0619a10ef867a47ull, 0xec64c06f9054ed15ull, 0xdd4f429e739815ebull}},
    // The vertical field's ideographs stand in their cells of its columns.
    {"Text", {0x18409d0623fa300full}},
    {"TextFields", {0x0d248595e4f29131ull}},
    {"TextTool", {0x5f38d1ef16decf11ull}},
    {"Tween",
     {0x2fcf935320074a09ull, 0x4ff3f7e2b90cdc11ull, 0x9aae078b92a0df81ull, 0x9aae078b92a0df81ull,
      0x4ff3f7e2b90cdc11ull, 0x6e5e71c9d9acca83ull, 0x081113341992c47eull, 0x6e5e71c9d9acca83ull,
      0x6e5e71c9d9acca83ull, 0x081113341992c47eull, 0x4ff3f7e2b90cdc11ull, 0x2fcf935320074a09ull,
      0x4ff3f7e2b90cdc11ull, 0x4ff3f7e2b90cdc11ull, 0x9aae078b92a0df81ull, 0x081113341992c47eull,
      0x6e5e71c9d9acca83ull, 0x081113341992c47eull, 0x081113341992c47eull, 0x6e5e71c9d9acca83ull,
      0x2fcf935320074a09ull}},
    {"Welcome", {0xf089de3dc90ed871ull}},
};

// A document that does not open, a missing page or a frame that is not drawn ends the whole test
// through ASSERT. A differing or unrecorded sum only marks it failed and the loop goes on, so one
// run can print the new sums of several examples.
TEST(ExamplePixels, EveryFrameOfEveryExampleDrawsAsRecorded)
{
    int examples = 0;
    for (const std::string& name : kestotest::ShippedExampleNames(KESTO_EXAMPLES_DIR)) {
        const fs::path file = fs::path(KESTO_EXAMPLES_DIR) / name / (name + ".xks");
        SCOPED_TRACE(name);
        ++examples;
        // Made anew for each example. The preview is declared later and so destroyed first, while
        // the document whose page it shows still exists.
        CSketchDoc doc(0);
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString()));
        CDocumentPage* page = doc.GetFirstPage();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetContent(), nullptr);
        // A page that reports no frames is still drawn once, as frame 0.
        const int frames = std::max(1, page->GetContent()->GetNumFrames());
        // Each frame fitted into the area, as the library's thumbnails are.
        tarvel::CDocumentPagePreview preview(std::make_shared<PreviewArea>(), CStageView::kFitContent, false);
        preview.SetPage(page);
        const SRECT client{0, 640, 0, 480};
        std::vector<uint64_t> sums;
        for (int f = 0; f < frames; ++f) {
            // One preview and one buffer serve all frames, so the buffer is invalidated after the
            // frame is chosen and before it is updated; otherwise the sum could be taken from the
            // frame before.
            preview.SetActiveFrame(f);
            preview.UpdateExtents(&client);
            preview.InvalidateBufferRect(nullptr);
            ASSERT_TRUE(preview.UpdateBuffer());
            sums.push_back(Checksum(preview.Bits()));
        }
        std::string table;
        for (uint64_t s : sums) {
            // A word takes 23 characters, "0x", 16 digits padded with zeros and "ull, ", so 32
            // leave room for the final null.
            char word[32];
            std::snprintf(word, sizeof(word), "0x%016llxull, ", static_cast<unsigned long long>(s));
            table += word;
        }
        const auto it = kRecorded.find(name);
        if (it == kRecorded.end()) {
            ADD_FAILURE() << "not recorded: {\"" << name << "\", {" << table << "}},";
            continue;
        }
        // Comparing the vectors also compares their lengths, so a frame gained or lost fails too.
        // The message is a line ready to stand in kRecorded.
        EXPECT_EQ(sums, it->second) << "{\"" << name << "\", {" << table << "}},";
    }
    // A loop over an empty folder would compare nothing and pass; this lower bound makes it fail.
    EXPECT_GE(examples, 5);
}

} // namespace
