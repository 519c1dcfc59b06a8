// A symbol instance in a mask drawn again from what its display objects
// recorded: the mask layer drawn again, the instance's contents drawn again,
// the instance brought up to date at another frame of its symbol. Each
// draws the symbol's timeline whole, as the mask's first drawing did, not as
// a probe that stops at the first thing drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace mask_stage_redraw_tests {

// Whether one of `object`'s display objects hangs under `root` in the
// stage's tree: through the children of each sprite and the content and
// content sprite that hold a display object's children.
bool ReachedFrom(RecordingStagePlayer& player, std::int64_t root, const CPicObj* object)
{
    std::set<std::int64_t> reached{root};
    std::deque<std::int64_t> open{root};
    auto reach = [&](std::int64_t atom) {
        if (atom && reached.insert(atom).second)
            open.push_back(atom);
    };
    while (!open.empty()) {
        const std::int64_t at = open.front();
        open.pop_front();
        for (std::int64_t child : player.m_children[at])
            reach(child);
        for (const char* holder : {"content", "contentSprite"})
            if (auto it = player.m_properties.find({at, holder}); it != player.m_properties.end())
                reach(it->second);
    }
    for (const auto& [parent, display] : object->StageDisplays()) {
        const auto& under = player.m_children[parent];
        if (display && reached.count(parent) && std::find(under.begin(), under.end(), display->Atom()) != under.end())
            return true;
    }
    return false;
}

CPicLayer* NewLayer(CPicPage* page)
{
    auto* layer = new CPicLayer;
    page->AddChild(layer, CPicObj::kLast);
    layer->Create();
    return layer;
}

// A graphic of two keyframes each holding a box, and another symbol of one,
// and an instance of the first in a locked mask over a locked layer.
struct MaskScene {
    MaskScene()
    {
        CDocumentPage* symbol = t.AddSymbol(1, {1, 1});
        other = t.AddSymbol(2, {1});
        masked = NewLayer(t.content);
        mask = NewLayer(t.content);
        mask->SetClipLayer(true);
        masked->AttachMask(mask);
        masked->SetLocked(true, false);
        mask->SetLocked(true, false);
        instance = new CPicSymbol(false);
        mask->FindFrame(0)->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
    }
    // The box of keyframe `index` of `page`'s timeline.
    static const CPicObj* BoxOf(CDocumentPage* page, int index)
    {
        CPicLayer* layer = page->GetContent()->GetFirstChild()->GetCPicLayerPtr();
        CPicFrame* key = layer ? layer->FindFrame(index) : nullptr;
        return key ? key->GetFirstChild() : nullptr;
    }

    symboltest::SymbolDocument t;
    CDocumentPage* other = nullptr;
    CPicLayer* masked = nullptr;
    CPicLayer* mask = nullptr;
    CPicSymbol* instance = nullptr;
};

TEST(MaskStageRedraw, AnInstanceInAMaskDrawnAgainDrawsItsSymbolWhole)
{
    const struct {
        const char* what;
        // The change and the redraw; the box that is then shown.
        const CPicObj* (*redraw)(MaskScene& s, RecordingStagePlayer& player);
    } rows[] = {
        {"the mask layer drawn again with the instance at its symbol's second frame",
         [](MaskScene& s, RecordingStagePlayer&) {
             s.instance->SetFrameOffset(1);
             s.mask->stageRedraw(true);
             return MaskScene::BoxOf(s.instance->GetLibraryPage(), 1);
         }},
        {"the instance given another symbol, its contents drawn again",
         [](MaskScene& s, RecordingStagePlayer&) {
             s.instance->Detach();
             s.instance->Attach(s.other);
             return MaskScene::BoxOf(s.other, 0);
         }},
        {"the instance brought up to date at its symbol's second frame",
         [](MaskScene& s, RecordingStagePlayer& player) {
             s.instance->SetFrameOffset(1);
             s.instance->UpdateSelf(&player);
             return MaskScene::BoxOf(s.instance->GetLibraryPage(), 1);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MaskScene s;
        ASSERT_NE(MaskScene::BoxOf(s.instance->GetLibraryPage(), 1), nullptr);
        RecordingStagePlayer player;
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 7001;
        ctx.flags = kDrawPass;
        StageDisplayObject* layer = s.masked->stageDraw(&ctx);
        ASSERT_NE(layer, nullptr);
        const std::int64_t maskSprite = layer->MaskSprite();
        ASSERT_NE(s.mask->DisplayObjectUnder(maskSprite), nullptr) << "the mask drew itself into the mask sprite";
        ASSERT_TRUE(ReachedFrom(player, maskSprite, MaskScene::BoxOf(s.instance->GetLibraryPage(), 0)))
            << "the first drawing draws the symbol's box";

        const CPicObj* shown = row.redraw(s, player);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(ReachedFrom(player, maskSprite, shown)) << "the box now shown is drawn into the mask";
    }
}

} // namespace mask_stage_redraw_tests
