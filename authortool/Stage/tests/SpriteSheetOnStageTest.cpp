// The sprite-sheet packer on the live stage: a symbol frame holding what
// only the stage draws (an imported movie, whose preview movie the stage
// plays) is drawn through the document's live stage, any other frame and
// every frame without a live stage by the renderer; the sheet written as a
// PNG file is read back by an independent reader (python3 PIL).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "ImageExport/PNGExport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "Preferences/KSPreferences.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/LiveStageTextMovie.h"
#include "LiveStage/SharedQXBitmapPlayer.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"

namespace {

namespace fs = std::filesystem;

// The first frame of a symbol's first layer.
CPicFrame* FirstFrame(CDocumentPage* page)
{
    CPicPage* content = page ? page->GetContent() : nullptr;
    auto* layer = content ? dynamic_cast<CPicLayer*>(content->GetFirstChild()) : nullptr;
    return layer ? layer->FindFrame(0) : nullptr;
}

// What python3 PIL reads of a PNG file: "width height mode", then the
// colour of each asked pixel as "r g b a".
std::vector<std::string> ReadPng(const fs::path& file, const std::vector<std::pair<int, int>>& points)
{
    std::string script = "from PIL import Image\nim = Image.open('" + file.string() +
                         "').convert('RGBA')\nprint(im.size[0], im.size[1], Image.open('" + file.string() +
                         "').mode)\n";
    for (const auto& [x, y] : points)
        script += "print(*im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + ")))\n";
    const fs::path scriptFile = file.parent_path() / "read_sheet.py";
    if (FILE* f = std::fopen(scriptFile.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    std::vector<std::string> lines;
    FILE* pipe = popen(("/usr/bin/python3 '" + scriptFile.string() + "' 2>&1").c_str(), "r");
    if (!pipe)
        return lines;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    pclose(pipe);
    return lines;
}

class SpriteSheetOnStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        const fs::path file = fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3" / "HelloAS3.xks";
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString()));
        SketchDocStagePlayerManager& stage = GiveLiveStage(doc);
        InstallStageRequests(stage, doc);
        manager = &stage;
        ASSERT_TRUE(manager->GetPlayer(false)) << "a document of script version 3 has its live stage";
        folder = fs::temp_directory_path() / ("kesto-sheet-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // A symbol whose one frame holds an instance of an imported movie of
    // 40 × 30 pixels whose preview movie shows a red bitmap.
    // (Of another colour, its instance scaled by `scale`, when asked.)
    CDocumentPage* RedClipSymbol(std::uint32_t colour = 0xFFE01010u, int scale = 1)
    {
        CMediaBits red;
        EXPECT_TRUE(red.bitmap.Create(SBitmapCore::format32, 40, 30, nullptr));
        for (int y = 0; y < 30; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(red.bitmap.bits + y * red.bitmap.rowBytes), 40, colour);
        red.compressionKind = CMediaBits::kLossless;
        auto* item = new CSwfPage;
        item->Create(&doc, true);
        item->SetLabel(u"Red clip");
        item->SetMovieRect(SRECT{0, 800, 0, 600});
        item->m_linkedLivePreviewMovie.SetSwfBytes(WriteBitmapPreviewMovie(&red));
        auto* symbol = new CDocumentPage;
        symbol->Create(&doc, true);
        symbol->SetLabel(u"Holder");
        CPicFrame* frame = FirstFrame(symbol);
        EXPECT_TRUE(frame);
        CPicObj* instance = item->MakeInstance();
        MATRIX m{scale * 65536, 0, 0, scale * 65536, 0, 0};
        instance->SetMatrix(&m);
        if (frame)
            frame->AddChild(instance, CPicObj::kLast, nullptr);
        return symbol;
    }

    CSketchDoc doc{0};
    CStagePlayerManager* manager = nullptr;
    fs::path folder;
};

// The red of the movie reaches the sheet only through the live stage: with
// it the frame is drawn there and the PNG holds the red picture at the
// frame's place; without it (the live stage turned off) the renderer draws
// the frame and nothing red is written.
TEST_F(SpriteSheetOnStage, AFrameOnlyTheStageDrawsFaithfullyGoesThroughItAndTheSheetReadsBack)
{
    CDocumentPage* symbol = RedClipSymbol();
    struct Case {
        const char* name;
        bool liveStage;
    };
    for (const Case& c : {Case{"through the live stage", true}, Case{"by the renderer", false}}) {
        SCOPED_TRACE(c.name);
        manager->SetEnabled(c.liveStage);
        if (!c.liveStage)
            manager->ReleaseAllPlayers(false);
        TexturePacker packer(&doc);
        packer.SetAllowTrimming(false);
        packer.SetBorderPadding(2);
        auto png = std::make_shared<PNGExport>();
        png->depthFormat = PNGExport::kDepth32;
        png->background.all = 0;  // a transparent sheet
        packer.SetImageExporter(png);
        packer.AddSymbol(symbol, 0, -1);
        ASSERT_EQ(packer.TotalNumberOfFrames(), 1);
        const SpriteSheetFrame& frame = packer.Frames().front();
        int w = 0, h = 0;
        frame.Packed()->GetRectForPacking(false, w, h);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
        const fs::path base = folder / (c.liveStage ? "stage" : "renderer");
        CString text;
        ASSERT_TRUE(packer.ExportSpriteSheet(CString::FromUtf8(base.string()), &text, false));
        const fs::path file = base.string() + ".png";
        ASSERT_TRUE(fs::exists(file));
        // The frame lies 2 pixels in: inside it, its middle and corners;
        // outside, the border.
        const std::vector<std::string> read =
            ReadPng(file, {{22, 17}, {3, 3}, {40, 30}, {0, 0}});
        ASSERT_EQ(read.size(), 5u) << (read.empty() ? std::string() : read.front());
        EXPECT_EQ(read[0], std::to_string(packer.GetSheetWidth()) + " " + std::to_string(packer.GetSheetHeight()) +
                               " RGBA");
        const std::string red = "224 16 16 255";
        for (std::size_t i = 1; i <= 3; ++i)
            EXPECT_EQ(read[i] == red, c.liveStage) << read[i];
        EXPECT_EQ(read[4], "0 0 0 0") << "the border stays transparent";
    }
    manager->SetEnabled(true);
}

// A sheet holding a frame that only the stage draws faithfully is painted
// there whole, every symbol frame at its place; past 2048 pixels a side it
// is painted tile by tile, and a frame across the tiles' edges or in a
// tile of its own shows on the sheet as it was drawn alone.
TEST_F(SpriteSheetOnStage, AWholeSheetGoesThroughTheStageInTilesPastTwoThousandFortyEightPixels)
{
    // 2800 × 2100 pixels, and 40 × 30 below it (in the second row of tiles).
    CDocumentPage* big = RedClipSymbol(0xFFE01010u, 70);
    CDocumentPage* small = RedClipSymbol(0xFF1030E0u, 1);
    // Names that put the big one first (symbols of one name would be
    // placed in the order of their addresses).
    big->SetLabel(u"Holder big");
    small->SetLabel(u"Holder small");
    TexturePacker packer(&doc);
    packer.SetAllowTrimming(false);
    packer.SetBorderPadding(2);
    // (The sheet is painted at once: a frame's smoothed edge may reach the
    // pixel next to it, which the padding keeps free.)
    packer.SetShapePadding(2);
    auto png = std::make_shared<PNGExport>();
    png->depthFormat = PNGExport::kDepth32;
    png->background.all = 0;  // a transparent sheet
    packer.SetImageExporter(png);
    packer.AddSymbol(big, 0, -1);
    packer.AddSymbol(small, 0, -1);
    ASSERT_EQ(packer.TotalNumberOfFrames(), 2);
    CBitBuffer* sheet = packer.GetPackedSpriteSheet();
    ASSERT_TRUE(sheet && sheet->BitsValid());
    ASSERT_GT(sheet->width(), 2048);
    ASSERT_GT(sheet->height(), 2048);
    // The small frame (the list of frames is in no order of its own).
    int sx = 0, sy = 0, sw = 0;
    for (const SpriteSheetFrame& frame : packer.Frames()) {
        int x = 0, y = 0, w = 0, h = 0;
        frame.GetPackedLocation(x, y, w, h);
        if (sw == 0 || w < sw) {
            sx = x;
            sy = y;
            sw = w;
        }
    }
    EXPECT_GE(sx, 2048) << "the small frame lies in a tile column of its own";
    sheet->LockBits();
    // Every frame shows its colour all over, also where the tiles meet.
    for (const SpriteSheetFrame& frame : packer.Frames()) {
        int x = 0, y = 0, w = 0, h = 0;
        frame.GetPackedLocation(x, y, w, h);
        SCOPED_TRACE(w);
        const std::uint32_t colour = sheet->Row(y + h / 2)[x + w / 2];
        std::size_t differing = 0, looked = 0;
        for (int dy = 1; dy < h - 1; dy += 7)
            for (int dx = 1; dx < w - 1; dx += 7) {
                ++looked;
                const std::uint32_t a = sheet->Row(y + dy)[x + dx];
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int((a >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 2) {
                        ++differing;
                        break;
                    }
            }
        EXPECT_EQ(differing, 0u) << looked;
    }
    // Across the first tiles' edges, the big frame's red; the border and
    // what no frame covers stay transparent.
    const auto at = [&](int x, int y) { return sheet->Row(y)[x]; };
    for (const auto& [x, y] : {std::pair{2047, 100}, {2048, 100}, {100, 2047}, {100, 2048}, {2047, 2048}})
        EXPECT_EQ(at(x, y) | 0x000F0F0Fu, 0xFFEF1F1Fu) << x << ", " << y << ": " << std::hex << at(x, y);
    EXPECT_EQ(at(sx + 20, sy + 15) | 0x000F0F0Fu, 0xFF1F3FEFu) << std::hex << at(sx + 20, sy + 15);
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(sx + 60, sy + 15), 0u);
    sheet->UnlockBits();

    // Without the live stage the renderer draws the frames and the sheet is
    // laid from them.
    manager->SetEnabled(false);
    manager->ReleaseAllPlayers(false);
    TexturePacker plain(&doc);
    plain.SetImageExporter(png);
    plain.AddSymbol(small, 0, -1);
    ASSERT_TRUE(plain.GetPackedSpriteSheet());
    manager->SetEnabled(true);
}

} // namespace
