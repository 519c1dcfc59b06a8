// A symbol with a 9-slice grid opened on its own timeline in a view drawn
// through the live stage: the grid's dashed guides over the symbol as the
// renderer draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace scale9onstage {

namespace fs = std::filesystem;

using OnStageView = livestagetest::SizedView<>;

using FreeScroll = livestagetest::FreeScroll<OnStageView::kWidth, OnStageView::kHeight>;

using livestagetest::ViewsOnStage;

using livestagetest::Copy;

// The view drawn through the stage into `staged` and by the renderer into
// `rendered`.
void DrawBothWays(OnStageView& view, CBitBuffer& staged, CBitBuffer& rendered)
{
    view.SetUseZuzorArod(true);
    livestagetest::DrawBothWays(view, staged);
    Copy(view.Bits(), rendered);
}

// The pixels of the guides' grey (0x555555, anti-aliasing allowing a
// little) in the picture.
long GuidePixels(CBitBuffer& bits)
{
    long found = 0;
    for (int32_t y = 0; y < bits.height(); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x) {
            bool grey = true;
            for (int c = 0; c < 3; ++c)
                grey = grey && std::abs(int{p[x * 4 + c]} - 0x55) <= 0x18;
            found += grey;
        }
    }
    return found;
}

CDocumentPage* SymbolNamed(CSketchDoc& doc, const char* name)
{
    for (CDocumentPage* p = doc.GetFirstSymbol(); p; p = p->GetNextPage())
        if (p->GetName() == CString::FromUtf8(name))
            return p;
    return nullptr;
}

// The Filters example's Box given a grid and opened on its own timeline, as
// Edit Symbol opens it: the four dashed guides drawn on the stage as the
// renderer draws them; without the grid, none on either.
TEST(Scale9GuidesOnStage, ASlicedSymbolsOwnTimelineShowsItsGuidesOnTheStage)
{
    ViewsOnStage on;
    const fs::path file = fs::path(KESTO_EXAMPLES_DIR) / "Filters" / "Filters.xks";
    CSketchDoc doc{0};
    ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString()));
    GiveLiveStage(doc);
    CDocumentPage* box = SymbolNamed(doc, "Box");
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->GetContent());

    for (const bool sliced : {true, false}) {
        SCOPED_TRACE(sliced ? "with a grid" : "without a grid");
        box->SetScale9(sliced);
        box->SetScale9Rect(SRECT{-800, 800, -300, 300});
        box->GetContent()->InitScale9Guides();
        OnStageView view;
        FreeScroll scroll;
        view.SetScrollHost(&scroll);
        view.SetPage(box);
        const SPOINT origin{0, 0};
        view.Zoom(SFIXED{3277}, &origin);
        ASSERT_TRUE(view.IsSymbolMode());
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged, rendered;
        DrawBothWays(view, staged, rendered);
        const long onStage = GuidePixels(staged), byRenderer = GuidePixels(rendered);
        const double outliers = livestagetest::Outliers(staged, rendered);
        std::printf("%s: guide pixels %ld on the stage, %ld by the renderer; %.4f %% outliers\n",
                    sliced ? "sliced" : "plain", onStage, byRenderer, outliers * 100);
        if (sliced) {
            EXPECT_GT(byRenderer, 400) << "the renderer draws the four guides";
        } else {
            EXPECT_EQ(byRenderer, 0);
        }
        EXPECT_GE(onStage, byRenderer * 9 / 10);
        EXPECT_LE(onStage, byRenderer * 11 / 10 + 10);
        EXPECT_LE(outliers, 0.001);
        // A part of the view redrawn shows the dashes where the whole view
        // has them, both ways.
        for (const bool onStage : {true, false}) {
            SCOPED_TRACE(onStage ? "on the stage" : "by the renderer");
            view.SetUseZuzorArod(onStage);
            const SRECT part{101, 377, 57, 301};
            view.InvalidateBufferRect(&part);
            EXPECT_TRUE(view.UpdateBuffer());
            EXPECT_EQ(livestagetest::Outliers(view.Bits(), onStage ? staged : rendered, 0), 0);
        }
        view.SetUseZuzorArod(true);
    }
}

} // namespace scale9onstage
