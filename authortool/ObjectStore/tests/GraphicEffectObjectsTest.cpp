/*
 * Checks the operations that work on whole filter lists: matching two objects' lists, moving or
 * removing a filter, copying and pasting, and carrying a change along classic tweens. The helpers
 * give each filter its own blur, so a test can tell which filter ended up where even when all are
 * of one kind. The clipboard is shared state that outlives a paste, and the steps of its test rely
 * on what an earlier copy left there. A change to one keyframe's object reaches its neighbours
 * only through a separate call made after the change.
 */
#include "ObjectStore/GraphicEffectObjects.h"

#include <gtest/gtest.h>

#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/TimelineFixture.h"

namespace {

// Filters told apart by their blur: A = 1, B = 2, ...
FilterList Lettered(std::initializer_list<int> kinds, float firstBlur = 1)
{
    // Blurs count up from firstBlur in list order: kinds {1, 2} starting at 10 give 10 and 11. An
    // effect that offers no drop shadow pointer is passed over and uses up no number.
    FilterList list = Filters(kinds);
    float blur = firstBlur;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CGraphicEffect* e = static_cast<CGraphicEffect*>(list->GetNext(pos));
        if (CDropShadowEffect* d = e->GetCDropShadowEffectPtr())
            d->SetBlurX(blur++);
    }
    return list;
}

// A null list gives an empty result, so an object without filters can be compared like the others.
std::vector<float> BlursOf(const CObList* list)
{
    std::vector<float> out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        out.push_back(ShadowAt(list, i)->GetBlurX());
    return out;
}

} // namespace

TEST(GraphicEffectObjects, MatchingTwoLists)
{
    EffectOwner a, b;
    // The list made here is destroyed at the end of the statement; the owner keeps clones.
    a.SetGraphicEffectList(Lettered({0, 1}).get(), -1, -1, false, 0);
    b.SetGraphicEffectList(Lettered({1, 2}, 10).get(), -1, -1, false, 0);
    // The result tells whether the lists already matched, not whether the call worked. Kinds {0,
    // 1} and {1, 2} differ, so both become {0, 1, 2} and the result is false; the second call
    // below finds nothing to do and returns true.
    EXPECT_FALSE(MatchGraphicEffectsList(&a, &b, false));
    EXPECT_EQ(KindsOf(a.GetFilters()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(KindsOf(b.GetFilters()), (std::vector<int>{0, 1, 2}));
    // a keeps its own and gains a neutral glow; b gains a neutral shadow.
    EXPECT_EQ(BlursOf(a.GetFilters()), (std::vector<float>{1, 2, 0}));
    EXPECT_EQ(BlursOf(b.GetFilters()), (std::vector<float>{0, 10, 11}));
    EXPECT_TRUE(MatchGraphicEffectsList(&a, &b, false));

    // Kinds alone are compared.
    EffectOwner c, d;
    c.SetGraphicEffectList(Lettered({0}).get(), -1, -1, false, 0);
    d.SetGraphicEffectList(Lettered({0}, 7).get(), -1, -1, false, 0);
    EXPECT_TRUE(MatchGraphicEffectsList(&c, &d, false));
    EXPECT_EQ(BlursOf(d.GetFilters()), (std::vector<float>{7}));

    struct Case {
        // Says which of the two objects starts with a filter; the other has none. The clear flag
        // makes a difference only when the first object is the one without.
        bool firstHas;
        bool clear;
        std::vector<int> first, second;
    };
    const Case cases[] = {
        {false, false, {1}, {1}},   // a takes a neutral blur
        {false, true, {}, {}},      // b's filters are cleared
        {true, false, {2}, {2}},    // b takes a neutral glow whatever the flag
        {true, true, {2}, {2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.firstHas << k.clear);
        EffectOwner x, y;
        if (k.firstHas)
            x.SetGraphicEffectList(Lettered({2}).get(), -1, -1, false, 0);
        else
            y.SetGraphicEffectList(Lettered({1}).get(), -1, -1, false, 0);
        // False in all four cases, even where the difference was settled by clearing y's filters.
        EXPECT_FALSE(MatchGraphicEffectsList(&x, &y, k.clear));
        EXPECT_EQ(KindsOf(x.GetFilters()), k.first);
        EXPECT_EQ(KindsOf(y.GetFilters()), k.second);
    }
    EffectOwner none1, none2;
    EXPECT_TRUE(MatchGraphicEffectsList(&none1, &none2, false));
}

TEST(GraphicEffectObjects, Rearranging)
{
    struct Case {
        int from, to;
        std::vector<float> result;
    };
    // The target is a gap in the list as it was before the move. Moving 0 to 2 puts filter 1 in
    // front of filter 3, giving 2, 1, 3, while 3 means the very end. Moving 1 to 2 therefore
    // changes nothing. A target of -1 removes the filter, and a source outside the list is
    // ignored.
    const Case cases[] = {
        {0, 2, {2, 1, 3}}, {0, 3, {2, 3, 1}}, {2, 0, {3, 1, 2}},
        {1, 2, {1, 2, 3}}, {1, -1, {1, 3}},   {-1, 0, {1, 2, 3}}, {5, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        EffectOwner owner;
        owner.SetGraphicEffectList(Lettered({0, 0, 0}).get(), -1, -1, false, 0);
        RearrangeGraphicEffectsList(&owner, c.from, c.to);
        EXPECT_EQ(BlursOf(owner.GetFilters()), c.result);
    }
}

TEST(GraphicEffectObjects, Clipboard)
{
    FilterList xy = Lettered({1, 2}, 10);
    EXPECT_FALSE(CopyFiltersFromIndex(nullptr, 0));
    // Index -1 copies the whole list.
    ASSERT_TRUE(CopyFiltersFromIndex(xy.get(), -1));
    EXPECT_TRUE(HasFiltersClipboard());
    FilterList three = Lettered({0, 0, 0});
    // Three filters have the indexes 0 to 2, so 3 fails, and the earlier copy stays on the
    // clipboard.
    EXPECT_FALSE(CopyFiltersFromIndex(three.get(), 3));
    EXPECT_EQ(BlursOf(GetFiltersClipboard()), (std::vector<float>{10, 11}));

    struct Case {
        std::vector<int> kinds;
        int selected;
        std::vector<float> result;
    };
    // The pasted filters go in front of the selected one. A selection outside the list is brought
    // to the nearest end: 5 becomes 1 with two filters, and -3 becomes 0. The same two filters are
    // pasted each time, so a paste doesn't use up the clipboard.
    const Case cases[] = {
        {{0, 0}, 0, {10, 11, 1, 2}},
        {{0, 0}, 5, {1, 10, 11, 2}},
        {{0, 0}, -3, {10, 11, 1, 2}},
        {{}, 0, {10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        EffectOwner owner;
        FilterList list(new CObList(10));
        float blur = 1;
        for (int kind : c.kinds) {
            CGraphicEffect* e = NewGraphicEffect(kind);
            e->GetCDropShadowEffectPtr()->SetBlurX(blur++);
            list->AddTail(e);
        }
        owner.SetGraphicEffectList(list.get(), -1, -1, false, 0);
        owner.SetSelectedFilterIndex(c.selected);
        TVectorOfPicObj objects;
        // A selection may contain null entries, which the paste has to step over.
        objects.push_back(nullptr);
        objects.push_back(&owner);
        EXPECT_TRUE(DoPasteToObject(objects));
        EXPECT_EQ(BlursOf(owner.GetFilters()), c.result);
    }

    // Copying from a selection: the first object whose list reaches the index.
    EffectOwner textLike(0x01), shortList, longer;
    shortList.SetGraphicEffectList(Lettered({0}, 20).get(), -1, -1, false, 0);
    longer.SetGraphicEffectList(Lettered({0, 2}, 30).get(), -1, -1, false, 0);
    TVectorOfPicObj selection;
    selection.push_back(&textLike);
    selection.push_back(&shortList);
    selection.push_back(&longer);
    // Index 1 lies beyond the single filter of shortList, so the copy comes from longer and takes
    // just its second filter, with blur 31.
    EXPECT_TRUE(CopyFiltersFromSelectedObs(selection, 1));
    EXPECT_EQ(BlursOf(GetFiltersClipboard()), (std::vector<float>{31}));
    // No list in the selection reaches index 2.
    EXPECT_FALSE(CopyFiltersFromSelectedObs(selection, 2));
    TVectorOfPicObj noFilters;
    noFilters.push_back(&textLike);
    // Nothing in this selection can take filters, and the result says so although the clipboard is
    // filled.
    EXPECT_FALSE(DoPasteToObject(noFilters));
}

TEST(GraphicEffectObjects, ChangesFollowClassicTweens)
{
    TimelineDocument t;
    // Four spans of four frames put the keyframes at 0, 4, 8 and 12.
    CPicLayer* layer = t.AddLayer({4, 4, 4, 4});
    std::vector<EffectOwner*> keys;
    for (int frame : {0, 4, 8, 12}) {
        keys.push_back(new EffectOwner);
        layer->FindFrame(frame)->AddChild(keys.back());
    }
    // Frames 0 and 4 start classic tweens; 8 is static, so 12 is not joined.
    layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);
    layer->FindFrame(4)->SetKeyMode(CPicFrame::kClassicTween);
    keys[1]->SetGraphicEffectList(Lettered({0, 1}).get(), -1, -1, false, 0);
    // The change starts at frame 4 and goes both ways: back to 0, whose tween ends here, and on to
    // 8, where this tween ends. The indexes -1 and -1 stand for no move, so the list is carried
    // over as it is.
    ChangeLinkedGraphicEffectsList(keys[1], -1, -1);
    EXPECT_EQ(KindsOf(keys[0]->GetFilters()), (std::vector<int>{0, 1}));
    EXPECT_EQ(KindsOf(keys[2]->GetFilters()), (std::vector<int>{0, 1}));
    EXPECT_EQ(keys[3]->GetFilters(), nullptr);

    // A move is carried the same way.
    RearrangeGraphicEffectsList(keys[1], 0, 2);
    // Gets the same two indexes as the move just made. With two filters the target 2 is the end of
    // the list, so {0, 1} becomes {1, 0} on each linked object.
    ChangeLinkedGraphicEffectsList(keys[1], 0, 2);
    EXPECT_EQ(KindsOf(keys[0]->GetFilters()), (std::vector<int>{1, 0}));
    EXPECT_EQ(KindsOf(keys[2]->GetFilters()), (std::vector<int>{1, 0}));

    // An object that is not its keyframe's key object changes nothing.
    EffectOwner loose;
    // This object is in no frame, so there is no tween to follow. Nothing is compared; the two
    // calls just have to return.
    ChangeLinkedGraphicEffectsList(&loose, -1, -1);
    ChangeLinkedGraphicEffectsList(nullptr, -1, -1);
}
