// What a layer drawn for export shows on the stage: a guide layer is left
// out of every export whatever the "Invisible Layer" setting, while it shows
// when editing; and the released list of shared player bitmaps takes its
// bounds from the defaults when the preferences hold none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "TimelineFixture.h"

namespace stage_export_visibility_tests {

// A guide (with a drawing on it) drawn under one parent per case, so each
// draw makes its own display object.
TEST(StageExportVisibility, AGuideLayerIsNeverDrawnForExport)
{
    TimelineDocument t;
    CPicLayer* guide = t.AddLayer({1}, u"guide");
    guide->SetGuide(true);
    guide->FindFrame(0)->AddChild(new CPicShape(false));
    CPicLayer* hiddenGuide = t.AddLayer({1}, u"hidden guide");
    hiddenGuide->SetGuide(true);
    hiddenGuide->SetHidden(true, false);
    RecordingStagePlayer player;

    struct Case {
        const char* name;
        CPicLayer* layer;
        uint32_t flags;
        int invisibleLayer;   // "Invisible Layer"; -1 leaves it unset
        bool visible;
    };
    const Case cases[] = {
        {"editing", guide, 0, -1, true},
        {"exported", guide, 0x12, -1, false},
        {"exported, export bit alone", guide, 0x10, -1, false},
        {"exported, flattened bit alone", guide, 0x2, -1, false},
        {"exported with invisible layers", guide, 0x12, 1, false},
        {"exported without invisible layers", guide, 0x12, 0, false},
        {"forced and exported", guide, 0x4 | 0x12, 1, false},
        {"a hidden guide exported with invisible layers", hiddenGuide, 0x12, 1, false},
        {"a hidden guide while editing", hiddenGuide, 0, -1, false},
    };
    int64_t parent = 8100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.invisibleLayer >= 0) {
            t.doc.SetInvisibleLayerSetting(c.invisibleLayer);
        }
        const bool forExport = (c.flags & 0x12) != 0;
        EXPECT_EQ(c.layer->stageIsVisible(forExport), c.visible);
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = ++parent;
        ctx.flags = c.flags;
        ctx.frame = ctx.firstFrame = ctx.lastFrame = 0;
        StageDisplayObject* d = c.layer->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->visible(), c.visible);
        EXPECT_EQ(c.layer->DisplayObjectUnder(parent), d);
    }
    t.doc.SetInvisibleLayerSetting(1);
}

// No value for either bound in the preferences: at most 100 buffers wait,
// and the 101st trims the list to 90, the 11 oldest going back to their
// items.
TEST(StageExportVisibility, TheReleasedBitmapsTakeTheDefaultBoundsWhenThePreferencesHoldNone)
{
    ObjectStoreClassInit();
    kestoprocore::PrefsSection* section = kestoprocore::KSPreferences::GetInstanceBySection(u"ZuzorArod");
    ASSERT_NE(section, nullptr);
    for (const char* key : {"Max in free bitmap list", "Min in free bitmap list"}) {
        section->m_propList.Remove(key);
    }
    SharedQXBitmap::ResetReleasedBounds();
    ASSERT_TRUE(SharedQXBitmap::Released().empty());

    std::vector<std::unique_ptr<CMediaBits>> items;
    auto useOnce = [&] {
        items.push_back(std::make_unique<CMediaBits>());
        CMediaBits& item = *items.back();
        item.bitmap.Create(SBitmapCore::format32, 2, 2, nullptr);
        SharedQXBitmap* shared = item.GetSharedBitmap();
        shared->LockBitmap();
        shared->UnlockBitmap();
        return shared;
    };
    for (int i = 0; i < 100; ++i) {
        useOnce();
    }
    EXPECT_EQ(SharedQXBitmap::MaxReleased(), 100);
    EXPECT_EQ(SharedQXBitmap::MinReleased(), 90);
    EXPECT_EQ(SharedQXBitmap::Released().size(), 100u);
    SharedQXBitmap* newest = useOnce();
    EXPECT_EQ(SharedQXBitmap::Released().size(), 90u);
    EXPECT_EQ(SharedQXBitmap::Released().back(), newest);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->sharedBitmap == nullptr, i < 11) << i;
    }
    items.clear();
    EXPECT_TRUE(SharedQXBitmap::Released().empty());
    SharedQXBitmap::ResetReleasedBounds();
}

} // namespace stage_export_visibility_tests
