// The sprite-sheet packer, end to end on the live stage: a symbol of three
// keyframes each holding what only the stage draws (an imported movie of
// its own colour) gives three frames, each in its own colour, on its frame
// and on the packed sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/SwfPage.h"
#include "Preferences/KSPreferences.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/LiveStageTextMovie.h"
#include "LiveStage/SharedQXBitmapPlayer.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace spritesheetpacked {

// Opaque ARGB values indexed by keyframe number, so the test finds the expected colour of frame 1
// at index 1, the blue 0xFF1010E0.
constexpr std::uint32_t kColours[3] = {0xFFE01010u, 0xFF1010E0u, 0xFF10E010u};

// Opens an example document and gives it a live stage; the symbols a test builds are created in
// that document.
class PackedFramesOnStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The marker and the preference are written before the stage is asked for its player. A
        // failed assertion here keeps the test body from running.
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        const std::string file = std::string(KESTO_EXAMPLES_DIR) + "/HelloAS3/HelloAS3.xks";
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file).GetString()));
        SketchDocStagePlayerManager& stage = GiveLiveStage(doc);
        InstallStageRequests(stage, doc);
        ASSERT_TRUE(stage.GetPlayer(false));
    }

    // An imported movie of 40 × 30 pixels whose preview shows one colour.
    CSwfPage* ClipOf(std::uint32_t colour)
    {
        CMediaBits pixels;
        EXPECT_TRUE(pixels.bitmap.Create(SBitmapCore::format32, 40, 30, nullptr));
        // Rows are reached through rowBytes, since a row may take more than its 40 × 4 = 160 bytes
        // of pixels.
        for (int y = 0; y < 30; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(pixels.bitmap.bits + y * pixels.bitmap.rowBytes), 40, colour);
        pixels.compressionKind = CMediaBits::kLossless;
        auto* item = new CSwfPage;
        item->Create(&doc, true);
        item->SetLabel(u"Clip");
        // Left, right, top, bottom in twips, 20 to the pixel: 800 / 20 = 40 wide and 600 / 20 = 30
        // high, matching the bitmap.
        item->SetMovieRect(SRECT{0, 800, 0, 600});
        item->m_linkedLivePreviewMovie.SetSwfBytes(WriteBitmapPreviewMovie(&pixels));
        return item;
    }

    // A symbol whose keyframes 0, 1 and 2 each hold a clip of their colour.
    CDocumentPage* ThreeColourSymbol()
    {
        auto* symbol = new CDocumentPage;
        symbol->Create(&doc, true);
        symbol->SetLabel(u"Colours");
        auto* layer = dynamic_cast<CPicLayer*>(symbol->GetContent()->GetFirstChild());
        // A fatal assertion can't be used in a function that returns a value, so the null case is
        // recorded and then left by hand.
        EXPECT_TRUE(layer);
        if (!layer)
            return symbol;
        for (int i = 0; i < 3; ++i) {
            // The new symbol's layer already has keyframe 0, which is reused; creating all three
            // would give four frames of duration 1 where the test asserts three.
            CPicFrame* key = i == 0 ? layer->FindFrame(0) : layer->Create();
            EXPECT_TRUE(key);
            if (!key)
                continue;
            key->SetDuration(1);
            key->AddChild(ClipOf(kColours[i])->MakeInstance(), CPicObj::kLast, nullptr);
        }
        return symbol;
    }

    CSketchDoc doc{0};
};

TEST_F(PackedFramesOnStage, EachFrameOfASymbolIsDrawnAtItsOwnFrame)
{
    CDocumentPage* symbol = ThreeColourSymbol();
    ASSERT_EQ(symbol->GetContent()->GetNumFrames(true), 3);
    TexturePacker packer(&doc);
    // Untrimmed, each frame keeps the full 40 × 30 pixels that are checked below.
    packer.SetAllowTrimming(false);
    packer.SetBorderPadding(2);
    packer.AddSymbol(symbol, 0, 3);
    ASSERT_EQ(packer.TotalNumberOfFrames(), 3);
    CBitBuffer* sheet = packer.GetPackedSpriteSheet();
    ASSERT_NE(sheet, nullptr);
    // Were one timeline frame drawn for all three, the pictures would be alike and could share a
    // packed entry; three entries, each used once, rule that out.
    EXPECT_EQ(packer.PackedFrames().size(), 3u) << "no frame looks like another";
    for (const SpriteSheetFrame& f : packer.Frames()) {
        SCOPED_TRACE(testing::Message() << "frame " << f.FrameNumber());
        // Keeps the lookup in kColours below within its three entries.
        ASSERT_LE(f.FrameNumber(), 2u);
        ASSERT_NE(f.Packed(), nullptr);
        EXPECT_EQ(f.Packed()->UseCount(), 1);
        int w = 0, h = 0;
        f.Packed()->GetRectForPacking(false, w, h);
        ASSERT_EQ(w, 40);
        ASSERT_EQ(h, 30);
        int x = 0, y = 0;
        f.GetPackedLocation(x, y, w, h);
        // The middle is read, away from smoothed edges, so the colour can be compared exactly: a
        // frame placed at 2, 2 is read at 22, 17.
        EXPECT_EQ(sheet->Pixel(x + w / 2, y + h / 2), kColours[f.FrameNumber()]) << "on the sheet";
    }
}

} // namespace spritesheetpacked
