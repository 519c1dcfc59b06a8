// A layer added to a timeline the view shows on the live stage: the refresh
// draws again only the levels showing that timeline (not every level of the
// view), and what is then drawn on the new layer shows on the stage with
// the same pixels as after the refresh that draws every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/ViewStage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace newlayerredraw {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;
using livestagetest::InkedApart;

constexpr uint32_t kOrange = 0xc06020;
constexpr EDIT_TYPE kNewLayerEdit = 127;

long InkedIn(CBitBuffer& bits, uint32_t rgb)
{
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            n += (bits.Row(y)[x] & 0xFFFFFFu) == rgb;
    return n;
}

// How many pixels of two drawings of one size differ at all.
long PixelsApart(const CBitBuffer& a, const CBitBuffer& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    long n = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            n += a.Row(y)[x] != b.Row(y)[x];
    return n;
}

// The first instance of a symbol with a timeline on the page's first frames.
CPicSymbol* FirstInstance(CPicPage* page)
{
    for (CPicObj* layer = page ? page->GetFirstChild() : nullptr; layer; layer = layer->GetNext())
        for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext()) {
            CPicFrame* frame = key->GetCPicFramePtr();
            if (!frame || frame->FrameNum() != 0)
                continue;
            for (CPicObj* o = key->GetFirstChild(); o; o = o->GetNext())
                if (o->IsPicSymbol()) {
                    auto* instance = static_cast<CPicSymbol*>(o);
                    if (!instance->GetDoubleClickEdit() && instance->GetLibraryPage() &&
                        instance->GetLibraryPage()->GetContent())
                        return instance;
                }
        }
    return nullptr;
}

// What one way of refreshing gave: the timelines drawn by the refresh
// after the layer was added and drawn on, the levels the view had, and the
// stage's pixels then.
struct Refreshed {
    std::vector<CPicObj*> drawn;
    CPicObj* gained = nullptr;   // the new layer's timeline
    std::size_t levels = 0;
    long orange = 0;
    CBitBuffer staged;
};

class NewLayerRedraw : public ::testing::Test {
protected:
    void TearDown() override { CStagePlayer::SetRedrawsOnlyNewLayersTimelines(true); }
};

TEST_F(NewLayerRedraw, OnlyTheNewLayersTimelineDrawsAgainAndItShowsAsAfterARedrawOfEveryLevel)
{
    livestagetest::ViewsOnStage on;
    using Open = std::function<bool(OnStageView&)>;
    const Open scene = [](OnStageView& view) { return view.PageObj() != nullptr; };
    const Open symbolMadeAnew = [](OnStageView& view) {
        CString name;
        CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
        if (!symbol)
            return false;
        view.FinishSymbolCreate(symbol, kNoParentID, false, false, nullptr);
        return view.GetPage() == symbol;
    };
    const Open enteredInPlace = [](OnStageView& view) {
        view.DeselectAll();
        CPicSymbol* instance = FirstInstance(view.PageObj());
        if (!instance)
            return false;
        view.EditSymbolInPlace(instance);
        view.DeselectAll();
        return view.InSymbolInPlace();
    };
    const struct {
        const char* what;
        const char* example;
        Open open;
    } rows[] = {
        {"Hello, the scene", "Hello", scene},
        {"Hello, a symbol made anew and opened", "Hello", symbolMadeAnew},
        {"Effects, a symbol entered in place over the scene", "Effects", enteredInPlace},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Refreshed ways[2];   // only the new layer's timeline, then every level
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(way == 0 ? "the new layer's timeline" : "every level");
            CStagePlayer::SetRedrawsOnlyNewLayersTimelines(way == 0);
            ExampleOnView<OnStageView> inView{row.example};
            ASSERT_TRUE(inView.example.opened);
            OnStageView& view = inView.view;
            ASSERT_TRUE(row.open(view));
            // The view shows its levels on the stage first, as the window does.
            CBitBuffer staged, drawn;
            livestagetest::DrawBothWaysInto(view, staged, drawn);
            auto* player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
            ASSERT_NE(player, nullptr);
            ViewStage* stage = player->ViewStageOf(&view);
            ASSERT_NE(stage, nullptr);
            Refreshed& r = ways[way];
            r.levels = stage->Levels().size();
            stage->drawTimeline = [&r](CPicObj* timeline, DrawContext& context) {
                r.drawn.push_back(timeline);
                if (timeline)
                    timeline->stageDraw(&context);
            };
            // A new layer above the current one, as the timeline's New Layer
            // adds it, and a rectangle of 60 by 40 pixels in the middle of
            // the view drawn on its keyframe, each as one step.
            CPicPage* page = view.PageObj();
            CPicLayer* layer = nullptr;
            {
                TransactionBlock block(view.GetPage());
                block.BeginTransaction(0x100, TransactionDescriptor(kNewLayerEdit));
                layer = page->AddNewLayer(page->GetCurrentLayer(), true, false, CString());
                block.EndTransaction();
            }
            ASSERT_TRUE(layer && layer->FindFrame(0));
            r.gained = layer->GetParent();
            player->RefreshChangedObjects(true, nullptr, false);
            stage->drawTimeline = nullptr;
            const MATRIX& zoom = view.ZoomMatrix();
            const SCOORD x = (OnStageView::kWidth / 2 - zoom.tx) * 20, y = (OnStageView::kHeight / 2 - zoom.ty) * 20;
            {
                TransactionBlock block(view.GetPage());
                block.BeginTransaction(0x100, TransactionDescriptor(kNewLayerEdit));
                picshapetest::AddFilledRect(layer->FindFrame(0), SRECT{x - 600, x + 600, y - 400, y + 400}, 0xffc06020u);
                block.EndTransaction();
            }
            livestagetest::DrawBothWaysInto(view, r.staged, drawn);
            r.orange = InkedIn(r.staged, kOrange);
            EXPECT_EQ(InkedIn(drawn, kOrange), 60 * 40) << "the renderer draws the rectangle";
            EXPECT_EQ(r.orange, 60 * 40) << "the stage draws it";
            EXPECT_EQ(InkedApart(r.staged, drawn), 0);
            EXPECT_EQ(InkedApart(drawn, r.staged), 0);
        }
        const Refreshed &only = ways[0], &every = ways[1];
        std::printf("%s: %zu levels; the refresh drew %zu timelines (%zu by the reference); orange %ld / %ld\n",
                    row.what, only.levels, only.drawn.size(), every.drawn.size(), only.orange, every.orange);
        ASSERT_FALSE(only.drawn.empty()) << "the new layer's timeline drew again";
        EXPECT_TRUE(std::all_of(only.drawn.begin(), only.drawn.end(),
                                [&](CPicObj* t) { return t == only.gained; }))
            << "nothing but the new layer's timeline";
        EXPECT_GE(every.drawn.size(), every.levels) << "the reference draws every level";
        EXPECT_EQ(PixelsApart(only.staged, every.staged), 0) << "the same stage pixels both ways";
    }
}

} // namespace newlayerredraw
