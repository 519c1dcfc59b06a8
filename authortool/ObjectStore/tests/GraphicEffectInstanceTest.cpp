/*
 * Checks the effect state an object on the stage carries: filters, colour effect, blend mode,
 * bitmap caching and visibility. Most tests set a value on an EffectOwner, read it back, and watch
 * its count of undo saves and its two dirty flags to tell a real change from a repeated one. The
 * tests of undo and of classic tweens put owners into the frames of a TimelineDocument, because
 * both depend on the document around the object. The last two pass filters to a
 * RecordingStagePlayer, whose list of script objects, atoms and log lines shows what a live stage
 * would be told.
 */
#include "ObjectStore/GraphicEffectInstance.h"

#include <gtest/gtest.h>

#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "mivrel/Collections.h"

namespace {

// Builds a colour from one 32-bit number with the alpha in the top byte.
SRGB Color(uint32_t all)
{
    SRGB c;
    c.all = all;
    return c;
}

} // namespace

TEST(GraphicEffectInstance, Defaults)
{
    EffectOwner owner;
    EXPECT_EQ(owner.GetBitmapMode(), 0);
    EXPECT_EQ(owner.GetBlendMode(), 1);
    EXPECT_TRUE(owner.GetVisible());
    EXPECT_TRUE(owner.Get32BitsFlag());
    EXPECT_EQ(owner.GetMatteColor().all, 0xFFFFFFFFu);
    EXPECT_EQ(owner.GetFilters(), nullptr);
    EXPECT_TRUE(owner.IsEffectBitmapDirty());
    EXPECT_TRUE(owner.IsBitmapObjectDirty());
    EXPECT_EQ(owner.GetColorEffect().m_kind, 0);
    EXPECT_EQ(owner.GetColorEffect().m_color.all, 0xFFFFFFFFu);
    // The object is its own effect instance, so the call returns the same address.
    EXPECT_EQ(owner.GetGraphicEffect(), &owner);
}

TEST(GraphicEffectInstance, BlendModesInTheDocumentFolder)
{
    // Indexed by blend code; the loop starts at 1 and doesn't use entry 0. Entries 1 to 14 hold
    // each number from 1 to 14 once, which is what makes the way back exact: code 2 becomes 8, and
    // 8 becomes 2 again.
    const int expected[15] = {11, 11, 8, 10, 13, 9, 3, 4, 1, 12, 7, 2, 5, 14, 6};
    for (int code = 1; code <= 14; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(GraphicEffectInstance::ConvertToXKSBlendMode(static_cast<unsigned char>(code)), expected[code]);
        EXPECT_EQ(GraphicEffectInstance::ConvertFromXKSBlendMode(
                      GraphicEffectInstance::ConvertToXKSBlendMode(static_cast<unsigned char>(code))),
                  code);
    }
    // Codes outside 1 to 14 become 11, the value of code 1, so the way back gives 1 and not the
    // code put in.
    for (int code : {0, 15, 255}) {
        EXPECT_EQ(GraphicEffectInstance::ConvertToXKSBlendMode(static_cast<unsigned char>(code)), 11);
        EXPECT_EQ(GraphicEffectInstance::ConvertFromXKSBlendMode(
                      GraphicEffectInstance::ConvertToXKSBlendMode(static_cast<unsigned char>(code))),
                  1);
    }
    // Numbers that no code maps to fall back to 1 as well.
    EXPECT_EQ(GraphicEffectInstance::ConvertFromXKSBlendMode(0), 1);
    EXPECT_EQ(GraphicEffectInstance::ConvertFromXKSBlendMode(99), 1);
}

TEST(GraphicEffectInstance, FilterLists)
{
    EffectOwner owner;
    FilterList two = Filters({0, 1});
    owner.SetGraphicEffectList(two.get(), -1, -1, true, 0);
    ASSERT_TRUE(owner.GetFilters());
    EXPECT_EQ(KindsOf(owner.GetFilters()), (std::vector<int>{0, 1}));
    EXPECT_NE(owner.GetFilters()->GetHead(), two->GetHead());  // clones
    // The list handed in may be the instance's own.
    owner.SetGraphicEffectList(owner.GetFilters(), -1, -1, false, 0);
    // Setting an instance's own list must not destroy the filters before they are copied; both
    // have to survive.
    EXPECT_EQ(KindsOf(owner.GetFilters()), (std::vector<int>{0, 1}));

    // An empty list is kept as no list at all, so a caller finds null and not a list of length
    // zero.
    FilterList empty(new CObList(10));
    owner.SetGraphicEffectList(empty.get(), -1, -1, true, 0);
    EXPECT_EQ(owner.GetFilters(), nullptr);

    // Both flags start out true, so they are cleared first; otherwise the check that an equal list
    // leaves them alone would prove nothing.
    owner.SetEffectBitmapDirty(false);
    owner.SetBitmapObjectDirty(false);
    owner.ChangeGraphicEffectsList(nullptr, 1, 1, -1, -1);  // equal: nothing
    EXPECT_EQ(owner.m_undoSaves, 0);
    EXPECT_FALSE(owner.IsEffectBitmapDirty());
    // Going from no filters to two is a real change: one undo save, and both bitmaps have to be
    // made again.
    owner.ChangeGraphicEffectsList(two.get(), 1, 1, -1, -1);
    EXPECT_EQ(owner.m_undoSaves, 1);
    EXPECT_TRUE(owner.IsEffectBitmapDirty());
    EXPECT_TRUE(owner.IsBitmapObjectDirty());
}

TEST(GraphicEffectInstance, UndoRestoresAFilterListLostOnTheWay)
{
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({1});
    auto* owner = new EffectOwner;
    layer->FindFrame(0)->AddChild(owner);
    FilterList glow = Filters({2});

    // No filters at first; the edit gives some; then they are removed.
    t.Begin();
    owner->ChangeGraphicEffectsList(glow.get(), 1, 1, -1, -1);
    t.End();
    t.Begin();
    // The blend mode and the filters change within one Begin and End, so a single undo has to
    // bring back both.
    owner->SetBlendMode(3);
    owner->ChangeGraphicEffectsList(nullptr, 1, 1, -1, -1);
    t.End();
    EXPECT_EQ(owner->GetFilters(), nullptr);
    // Undoes the removal: the glow must come back although the object had no list left to take it
    // from.
    t.scene.Undo();
    EXPECT_EQ(KindsOf(owner->GetFilters()), (std::vector<int>{2}));
    EXPECT_EQ(owner->GetBlendMode(), 1);
    // Undoes the first edit, which leads back to a state without filters. The two redos then go
    // through the same states forwards.
    t.scene.Undo();
    EXPECT_EQ(owner->GetFilters(), nullptr);
    t.scene.Redo();
    EXPECT_EQ(KindsOf(owner->GetFilters()), (std::vector<int>{2}));
    t.scene.Redo();
    EXPECT_EQ(owner->GetFilters(), nullptr);
    EXPECT_EQ(owner->GetBlendMode(), 3);
}

TEST(GraphicEffectInstance, ColorEffects)
{
    EffectOwner owner;
    owner.SetColorEffectAlpha(50, 0);
    EXPECT_EQ(owner.GetColorEffect().m_kind, GraphicEffectInstance::kColorAlpha);
    EXPECT_EQ(owner.GetColorEffect().m_percent, 50);
    // The alpha multiplier is in 256ths: 50 percent gives 128.
    EXPECT_EQ(owner.GetColorEffect().aa, 128);
    // The count is taken before the same amount is set again, to show that a repeated value adds
    // no undo save.
    const int saves = owner.m_undoSaves;
    owner.SetColorEffectAlpha(50, 0);
    EXPECT_EQ(owner.m_undoSaves, saves);

    owner.SetColorEffectTint(40, Color(0xFF0000FF), 0);
    const int afterTint = owner.m_undoSaves;
    owner.SetColorEffectTint(40, Color(0xFF00FF00), 0);  // same amount, another colour
    // Colour and amount both count in the comparison. Only an increase is asked for, not a
    // particular number of saves.
    EXPECT_GT(owner.m_undoSaves, afterTint);
    EXPECT_EQ(owner.GetColorEffect().m_color.all, 0xFF00FF00u);

    // An amount out of range is recorded, the transform stays the identity.
    EffectOwner other;
    other.SetColorEffectBrightness(150, 0);
    EXPECT_EQ(other.GetColorEffect().m_kind, GraphicEffectInstance::kColorBrightness);
    EXPECT_EQ(other.GetColorEffect().m_percent, 150);
    // Flags of 0 mean that nothing is to be applied, although the kind and the 150 percent are
    // kept.
    EXPECT_EQ(other.GetColorEffect().flags, 0);

    ColorTransform identity;
    identity.Clear();
    ColorTransform red = identity;
    red.rb = 40;
    // The flags are derived from the fields, so they have to be worked out again after rb is set
    // by hand.
    red.CalcFlags();
    EffectOwner modes;
    modes.SetColorTransform(&red, true, 0);
    EXPECT_EQ(modes.GetColorEffect().m_kind, GraphicEffectInstance::kColorAdvanced);
    // Setting the identity takes the kind back from advanced to none.
    modes.SetColorTransform(&identity, true, 0);
    EXPECT_EQ(modes.GetColorEffect().m_kind, GraphicEffectInstance::kColorNone);

    int bits;
    short rm, gm, bm, am, ro, go, bo, ao;
    // Fills all nine variables by reference, which is why they are declared without values.
    owner.stageColorXFormImpl(bits, rm, gm, bm, am, ro, go, bo, ao);
    EXPECT_EQ(bits, owner.GetColorEffect().flags);
    EXPECT_EQ(rm, owner.GetColorEffect().ra);
}

TEST(GraphicEffectInstance, BlendModeAndBitmapFlags)
{
    EffectOwner owner;
    // 1 is the mode the object already has, so no undo step is saved.
    owner.SetBlendMode(1);
    EXPECT_EQ(owner.m_undoSaves, 0);
    owner.SetBlendMode(4);
    EXPECT_EQ(owner.m_undoSaves, 1);
    EXPECT_EQ(owner.GetBlendMode(), 4);

    owner.SetBitmapObjectDirty(false);
    owner.SetMatteColor(Color(0x00123456));
    // The alpha is forced to opaque: 0x00123456 is held as 0xFF123456.
    EXPECT_EQ(owner.GetMatteColor().all, 0xFF123456u);
    EXPECT_TRUE(owner.IsBitmapObjectDirty());
    owner.SetBitmapObjectDirty(false);
    owner.SetMatteColor(Color(0x7F123456));  // the same colour, another alpha
    // 0x7F123456 also becomes 0xFF123456, equal to the colour held, so the bitmap stays valid.
    EXPECT_FALSE(owner.IsBitmapObjectDirty());

    // Only 0 selects 32 bits; 1 and -1 both turn the flag off.
    owner.SetBitmapSize(1);
    EXPECT_FALSE(owner.Get32BitsFlag());
    owner.SetBitmapSize(0);
    EXPECT_TRUE(owner.Get32BitsFlag());
    owner.SetBitmapSize(-1);
    EXPECT_FALSE(owner.Get32BitsFlag());

    // Classic text carries filters only: no caching.
    EffectOwner text(0x02);
    EXPECT_FALSE(text.SetBitmapMode(1));
    EXPECT_EQ(text.GetBitmapMode(), 0);
    EXPECT_FALSE(text.SetBitmapMode(2));

    EffectOwner clip;
    EXPECT_TRUE(clip.SetBitmapMode(2));
    EXPECT_EQ(clip.GetBitmapMode(), 2);
    EXPECT_TRUE(clip.ExportsAsBitmap());
    // Mode 1 is caching and mode 2 is export. One number holds both, so choosing the first ends
    // the second.
    EXPECT_TRUE(clip.SetBitmapMode(1));
    EXPECT_TRUE(clip.GetCacheAsBitmap());
    EXPECT_FALSE(clip.GetExportAsBitmap());
    // An unknown mode is refused and the earlier one stays.
    EXPECT_FALSE(clip.SetBitmapMode(7));
    EXPECT_EQ(clip.GetBitmapMode(), 1);
    EXPECT_TRUE(clip.SetBitmapMode(0));
    EXPECT_EQ(clip.GetBitmapMode(), 0);
}

TEST(GraphicEffectInstance, ExportAsBitmapOutsideClassicTweens)
{
    TimelineDocument t;
    // Two spans of five frames, so the keyframes are at 0 and 5.
    CPicLayer* layer = t.AddLayer({5, 5});
    auto* tweened = new EffectOwner;
    CPicFrame* first = layer->FindFrame(0);
    first->AddChild(tweened);
    auto* end = new EffectOwner;
    layer->FindFrame(5)->AddChild(end);
    // Checked before the tween is set, so the refusals below can only come from the tween.
    EXPECT_TRUE(tweened->SupportsExportAsBitmap());
    first->SetKeyMode(CPicFrame::kClassicTween);
    EXPECT_FALSE(tweened->SupportsExportAsBitmap());
    EXPECT_FALSE(end->SupportsExportAsBitmap());  // it ends the tween
    EXPECT_FALSE(tweened->SetBitmapMode(2));
}

TEST(GraphicEffectInstance, SaveWarnings)
{
    EffectOwner clip;
    clip.SetVisible(false);
    clip.SetBitmapMode(1);
    clip.Set32BitsFlag(false);
    CStringArray warnings;
    // The call is qualified so that the base class's own version runs. With 115 it adds no
    // warning: the array is shared with the next call, and just two entries are found after both.
    EXPECT_FALSE(clip.GraphicEffectInstance::GetSerializeWarning(115, warnings));
    EXPECT_TRUE(clip.GraphicEffectInstance::GetSerializeWarning(10, warnings));
    ASSERT_EQ(warnings.GetSize(), 2);
    EXPECT_EQ(warnings[0], CString("Cache as bitmap with opaque background"));
    EXPECT_EQ(warnings[1], CString("Instance invisible at runtime"));

    EffectOwner exported;
    exported.SetBitmapMode(2);
    CStringArray more;
    EXPECT_TRUE(exported.GraphicEffectInstance::GetSerializeWarning(9, more));
    ASSERT_EQ(more.GetSize(), 1);
    EXPECT_EQ(more[0], CString("Render symbols as bitmaps"));

    EffectOwner plain;
    CStringArray none;
    EXPECT_FALSE(plain.GraphicEffectInstance::GetSerializeWarning(8, none));
    // Both start as the opposite of the expected result, so the call has to write each of them.
    bool has = true, visible = false;
    plain.GetComponentVisibleInfo(has, visible);
    EXPECT_FALSE(has);
    EXPECT_TRUE(visible);
}

TEST(GraphicEffectInstance, LiveStageFilterObjectsAreRecorded)
{
    RecordingStagePlayer player;
    FilterList list = Filters({2});
    CGraphicEffect* glow = GetGraphicEffectAt(list.get(), 0);
    const int64_t made = glow->CreateASFilter(&player.FilterScripts());
    ASSERT_EQ(player.m_asObjects.size(), 1u);
    EXPECT_EQ(player.m_asObjects[0].className, "kesto.filters.GlowFilter");
    ASSERT_EQ(player.m_asObjects[0].arguments.size(), 8u);
    // Arguments are indexes into the player's atoms, not values. 16711680 is 0xFF0000, pure red.
    EXPECT_EQ(player.m_atoms[static_cast<size_t>(player.m_asObjects[0].arguments[0])], "number 16711680");
    EXPECT_EQ(player.m_atoms[static_cast<size_t>(player.m_asObjects[0].arguments[7])], "false");
    // The value returned is an atom index too, and that atom names the object by its place in
    // m_asObjects.
    EXPECT_EQ(player.m_atoms[static_cast<size_t>(made)], "object 0");
}

TEST(GraphicEffectInstance, LiveStageDisplayObjectsTakeTheEnabledFilters)
{
    RecordingStagePlayer player;
    // (drop shadow, disabled blur, glow): an array of two filter objects.
    FilterList list = Filters({0, 1, 2});
    // Disabled before the list is handed over, because the owner takes clones and would not see a
    // later change.
    GetGraphicEffectAt(list.get(), 1)->SetEnabled(false);
    EffectOwner owner;
    owner.SetGraphicEffectList(list.get(), -1, -1, false, 0);
    EXPECT_TRUE(player.ApplyFilters(7, &owner));
    // Two filters and the array that holds them; the disabled blur makes no object. The array
    // comes last because its arguments refer to the filters, so its second entry is object 1, the
    // glow.
    ASSERT_EQ(player.m_asObjects.size(), 3u);
    EXPECT_EQ(player.m_asObjects[0].className, "kesto.filters.DropShadowFilter");
    EXPECT_EQ(player.m_asObjects[1].className, "kesto.filters.GlowFilter");
    EXPECT_EQ(player.m_asObjects[2].className, "Array");
    ASSERT_EQ(player.m_asObjects[2].arguments.size(), 2u);
    EXPECT_EQ(player.m_atoms[static_cast<size_t>(player.m_asObjects[2].arguments[1])], "object 1");
    EXPECT_EQ(player.m_log.back(), "ApplyFilters 7 object 2");

    // Nothing to apply: the filters are cleared.
    EnableAllEffects(list.get(), false);
    FilterList empty(new CObList(10));
    struct Case
    {
        const char* what;
        const CObList* filters;
    };
    // The third case uses the local list and not the owner, whose clones are still enabled.
    const Case cases[] = {{"no list", nullptr}, {"an empty list", empty.get()}, {"all disabled", list.get()}};
    for (const Case& c : cases) {
        // Emptied for each case, so the log must hold the one clearing line and nothing else.
        player.m_log.clear();
        EXPECT_FALSE(player.ApplyFilters(9, c.filters)) << c.what;
        EXPECT_EQ(player.m_log, std::vector<std::string>{"ClearFilters 9"}) << c.what;
    }
    // The cast selects the overload for an instance; a bare nullptr would fit both that and the
    // list.
    EXPECT_FALSE(player.ApplyFilters(9, static_cast<const GraphicEffectInstance*>(nullptr)));
    EXPECT_EQ(player.m_asObjects.size(), 3u) << "no array was made";
}
