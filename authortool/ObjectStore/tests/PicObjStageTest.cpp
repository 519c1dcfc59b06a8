// The document's objects on the live stage: a page drawing its layers and
// their keyframes' objects, one display object per parent taken again by
// later drawings, cleared per parent, forgotten when the player goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TimelineFixture.h"

namespace object_stage_tests {

class ObjectStageTest : public ::testing::Test
{
protected:
    TimelineDocument t;
    RecordingStagePlayer player;
    const int64_t parent = 9001;

    DrawContext Context(int frame, int64_t under)
    {
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = under;
        ctx.frame = ctx.firstFrame = ctx.lastFrame = frame;
        ctx.flags = kDrawPass;
        return ctx;
    }
    int Made(CPicObj* object) const
    {
        return static_cast<int>(std::count_if(player.m_memory.m_made.begin(), player.m_memory.m_made.end(),
                                              [&](const auto& m) { return m.object == object; }));
    }
    bool Returned(StageDisplayObject* d) const
    {
        const auto& r = player.m_memory.m_returned;
        return std::find(r.begin(), r.end(), d) != r.end();
    }
    int64_t FrameSprite(CPicLayer* layer, int64_t under, long index)
    {
        StageDisplayObject* d = layer->StageDisplayFor(under);
        return d ? DisplayObject(&player, d->contentSprite()).getChildAt(index) : 0;
    }
    int Calls(const std::string& name) const
    {
        int n = 0;
        for (const auto& [receiver, calls] : player.m_scriptCalls)
            n += static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                                [&](const auto& c) { return c.name == name; }));
        return n;
    }
    // A page of two layers, each a keyframe holding one shape.
    struct Tree
    {
        CPicLayer* bottom;
        CPicLayer* top;
        CPicShape* low;
        CPicShape* high;
    };
    Tree TwoLayers(int duration = 1)
    {
        Tree tree{t.AddLayer({duration}, u"bottom"), t.AddLayer({duration}, u"top"), new CPicShape(false),
                  new CPicShape(false)};
        tree.bottom->FindFrame(0)->AddChild(tree.low);
        tree.top->FindFrame(0)->AddChild(tree.high);
        return tree;
    }
};

TEST_F(ObjectStageTest, APageDrawsItsLayersInOrderAndEachObjectOncePerParent)
{
    const Tree tree = TwoLayers();
    DrawContext ctx = Context(0, parent);
    StageDisplayObject* page = t.content->stageDraw(&ctx);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ctx.childIndex, 1);
    EXPECT_EQ(player.m_children[parent], std::vector<long long>{page->Atom()});

    // The layers lie in the page's content sprite, the first (bottom) first.
    StageDisplayObject* bottom = tree.bottom->StageDisplayFor(page->contentSprite());
    StageDisplayObject* top = tree.top->StageDisplayFor(page->contentSprite());
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(player.m_children[page->contentSprite()], (std::vector<long long>{bottom->Atom(), top->Atom()}));
    // Each keyframe lies in its frame sprite and holds its shape.
    for (auto [layer, shape] : {std::pair{tree.bottom, tree.low}, {tree.top, tree.high}}) {
        SCOPED_TRACE(layer->GetName().ToUtf8());
        const int64_t sprite = FrameSprite(layer, page->contentSprite(), 0);
        StageDisplayObject* key = layer->FindFrame(0)->DisplayObjectUnder(sprite);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(player.m_children[sprite], std::vector<long long>{key->Atom()});
        StageDisplayObject* drawn = shape->DisplayObjectUnder(key->Atom());
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(player.m_children[key->Atom()], std::vector<long long>{drawn->Atom()});
    }
    const auto made = player.m_memory.m_made.size();

    // Drawn again, forced or not, under the same parent: nothing new, nothing doubled.
    for (uint32_t extra : {0u, 0x40u}) {
        SCOPED_TRACE(extra);
        ctx = Context(0, parent);
        ctx.flags |= extra;
        EXPECT_EQ(t.content->stageDraw(&ctx), page);
        EXPECT_EQ(player.m_memory.m_made.size(), made);
        EXPECT_EQ(player.m_children[page->contentSprite()].size(), 2u);
        EXPECT_EQ(player.m_children[parent].size(), 1u);
    }

    // Another parent (another view) gets a tree of its own.
    ctx = Context(0, parent + 1);
    StageDisplayObject* other = t.content->stageDraw(&ctx);
    EXPECT_NE(other, page);
    for (CPicObj* object : {static_cast<CPicObj*>(t.content), static_cast<CPicObj*>(tree.low),
                            static_cast<CPicObj*>(tree.high)}) {
        EXPECT_EQ(Made(object), 2);
    }

    // A shape added is drawn beside the other; one taken out of the tree
    // leaves the stage at once.
    const int64_t sprite = FrameSprite(tree.top, page->contentSprite(), 0);
    StageDisplayObject* key = tree.top->FindFrame(0)->DisplayObjectUnder(sprite);
    ASSERT_NE(key, nullptr);
    auto* added = new CPicShape(false);
    tree.top->FindFrame(0)->AddChild(added);
    ctx = Context(0, parent);
    ctx.flags |= 0x40;
    t.content->stageDraw(&ctx);
    ASSERT_EQ(player.m_children[key->Atom()].size(), 2u);
    StageDisplayObject* shown = added->DisplayObjectUnder(key->Atom());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(player.m_children[key->Atom()].back(), shown->Atom());
    added->Orphan();
    EXPECT_FALSE(added->HasStagePresence());
    EXPECT_TRUE(Returned(shown));
    EXPECT_EQ(player.m_children[key->Atom()].size(), 1u);
    delete added;
}

TEST_F(ObjectStageTest, ClearingOneParentTakesOnlyItsTreeOffAndThePlayerGoingForgetsEverything)
{
    const Tree tree = TwoLayers();
    DrawContext ctx = Context(0, parent);
    StageDisplayObject* first = t.content->stageDraw(&ctx);
    ctx = Context(0, parent + 1);
    StageDisplayObject* second = t.content->stageDraw(&ctx);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    StageDisplayObject* keyFirst =
        tree.bottom->FindFrame(0)->DisplayObjectUnder(FrameSprite(tree.bottom, first->contentSprite(), 0));
    ASSERT_NE(keyFirst, nullptr);
    StageDisplayObject* lowFirst = tree.low->DisplayObjectUnder(keyFirst->Atom());
    ASSERT_NE(lowFirst, nullptr);

    EXPECT_TRUE(t.content->ClearStage(parent, &player));
    EXPECT_FALSE(t.content->ClearStage(parent, &player)) << "nothing left there";
    EXPECT_TRUE(Returned(first));
    EXPECT_TRUE(Returned(lowFirst)) << "the shapes inside went with it";
    EXPECT_FALSE(Returned(second));
    EXPECT_TRUE(player.m_children[parent].empty());
    EXPECT_EQ(tree.low->StageDisplays().size(), 1u);
    EXPECT_EQ(tree.low->displayObjects.size(), 1u);
    EXPECT_EQ(t.content->DisplayObjectUnder(parent + 1), second);

    // The player goes: every object of the page forgets its display objects
    // and its identifier.
    const int64_t id = player.GetMemoryManager().GetStagePlayerIDForPicObj(tree.high);
    ASSERT_GT(id, 0);
    tree.high->SetStagePlayerId(id);   // as the stage's own memory manager records it
    t.content->ReleaseStagePlayerDisplayObjs(&player);
    for (CPicObj* object : {static_cast<CPicObj*>(t.content), static_cast<CPicObj*>(tree.top),
                            static_cast<CPicObj*>(tree.top->FindFrame(0)), static_cast<CPicObj*>(tree.high),
                            static_cast<CPicObj*>(tree.low)}) {
        EXPECT_FALSE(object->HasStagePresence());
        EXPECT_EQ(object->ActiveObjectForView(nullptr), nullptr);
        EXPECT_EQ(object->GetStagePlayerId(), -1);
    }
    EXPECT_NE(std::find(player.m_memory.m_forgotten.begin(), player.m_memory.m_forgotten.end(), tree.high),
              player.m_memory.m_forgotten.end());
    EXPECT_FALSE(Returned(second)) << "the player frees them itself";
}

TEST_F(ObjectStageTest, MarkingActiveObjectsPicksEachObjectsDisplayObjectUnderTheGivenParent)
{
    const Tree tree = TwoLayers(3);
    CPicLayer* hidden = t.AddLayer({3}, u"hidden");
    auto* unseen = new CPicShape(false);
    hidden->FindFrame(0)->AddChild(unseen);
    DrawContext ctx = Context(1, parent);
    StageDisplayObject* first = t.content->stageDraw(&ctx);
    ctx = Context(1, parent + 1);
    StageDisplayObject* second = t.content->stageDraw(&ctx);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    hidden->SetHidden(true, false);

    for (auto [under, page] : {std::pair{parent + 1, second}, {parent, first}}) {
        SCOPED_TRACE(under);
        DrawContext mark = Context(1, under);
        mark.flags = 0x81;
        t.content->stageSetActiveObjects(&mark);
        EXPECT_EQ(t.content->ActiveObjectForView(nullptr), page);
        EXPECT_EQ(tree.top->ActiveObjectForView(nullptr), tree.top->StageDisplayFor(page->contentSprite()));
        StageDisplayObject* key =
            tree.top->FindFrame(0)->DisplayObjectUnder(FrameSprite(tree.top, page->contentSprite(), 0));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(tree.top->FindFrame(0)->ActiveObjectForView(nullptr), key);
        EXPECT_EQ(tree.high->ActiveObjectForView(nullptr), tree.high->DisplayObjectUnder(key->Atom()));
    }
    EXPECT_NE(hidden->ActiveObjectForView(nullptr), hidden->StageDisplayFor(first->contentSprite()))
        << "a hidden layer marks nothing";
}

TEST_F(ObjectStageTest, AKeyframeKeepsItsDrawingWhileTheFrameShowsTheSame)
{
    // A static span of three frames and a tween of three.
    CPicLayer* still = t.AddLayer({3}, u"still");
    CPicLayer* tween = t.AddLayer({3, 1}, u"tween");
    tween->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);
    const struct
    {
        CPicLayer* layer;
        int then;
        uint32_t flags;
        bool redrawn;
        long local;
    } cases[] = {
        {still, 0, 0, false, 0},   // the same frame
        {still, 2, 0, false, 0},   // another frame of a static span
        {still, 0, 0x40, true, 0}, // forced
        {still, 0, 0x4000, true, 0}, // now in outlines
        {tween, 1, 0, true, 1},    // a tween changes every frame
    };
    int64_t under = parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer->GetName().ToUtf8() + " " + std::to_string(c.then) + " " + std::to_string(c.flags));
        CPicFrame* key = c.layer->FindFrame(0);
        ++under;
        DrawContext ctx = Context(0, under);
        StageDisplayObject* d = key->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->FrameNumber(), 0);
        EXPECT_EQ(ctx.frame, 0) << "the context's frame comes back";
        const int loads = Calls("SetFlagsAndBounds");
        ctx = Context(c.then, under);
        ctx.flags |= c.flags;
        EXPECT_EQ(key->stageDraw(&ctx), d) << "one display object under the parent";
        EXPECT_EQ(Calls("SetFlagsAndBounds") != loads, c.redrawn);
        EXPECT_EQ(d->FrameNumber(), c.local) << "the local frame drawn";
        EXPECT_EQ(player.m_children[under], std::vector<long long>{d->Atom()});
    }
}

// A graphic symbol of three one-frame keyframes, each a shape.
class InstanceStageTest : public ObjectStageTest
{
protected:
    void SetUp() override
    {
        symbol.SetContent(new CPicPage);
        auto* layer = new CPicLayer;
        symbol.GetContent()->AddChild(layer, CPicObj::kLast);
        for (int i = 0; i < 3; ++i) {
            layer->Create()->AddChild(new CPicShape(false));
        }
    }
    int Lines(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(player.m_log.begin(), player.m_log.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    CDocumentPage symbol;
};

TEST_F(InstanceStageTest, ALoopingGraphicShowsItsFramesInTurnAndAnUnchangedFrameRedrawsNothing)
{
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    MATRIX placed{fixed1, 0, 0, fixed1, 400, 200};
    instance.SetMatrix(&placed);
    const int shown[] = {0, 1, 2, 0, 1};
    StageDisplayObject* d = nullptr;
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        DrawContext ctx = Context(frame, parent);
        StageDisplayObject* now = instance.stageDraw(&ctx);
        ASSERT_NE(now, nullptr);
        if (d) {
            EXPECT_EQ(now, d) << "one display object under the parent";
        }
        d = now;
        EXPECT_EQ(d->SymbolFrameNumber(), shown[frame]);
        EXPECT_EQ(d->FrameNumber(), frame);
    }
    EXPECT_EQ(player.m_children[parent], std::vector<long long>{d->Atom()});
    const auto* moved = player.LastCall(d->Atom(), "TransformRaw");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(player.Numbers(moved).back(), 10) << "placed by the instance matrix, in pixels";

    // The symbol's page lies in the instance's content, drawn at the frame shown.
    StageDisplayObject* page = symbol.GetContent()->DisplayObjectUnder(d->content());
    ASSERT_NE(page, nullptr);
    const int layerDraws = Lines("ValidateFrameCountForLayer");
    DrawContext again = Context(4, parent);
    EXPECT_EQ(instance.stageDraw(&again), d);
    EXPECT_EQ(Lines("ValidateFrameCountForLayer"), layerDraws) << "the frame shown did not change";
    again = Context(4, parent);
    again.flags |= 0x40;
    instance.stageDraw(&again);
    EXPECT_EQ(Lines("ValidateFrameCountForLayer"), layerDraws + 1) << "forced";

    EXPECT_TRUE(instance.ClearStage(parent, &player));
    EXPECT_EQ(symbol.GetContent()->DisplayObjectUnder(d->content()), nullptr) << "the contents went too";
    EXPECT_FALSE(instance.HasStagePresence());
}

TEST_F(InstanceStageTest, AMissingSymbolLooksBrokenAndASymbolInsideItselfStops)
{
    CPicSymbol orphan(false);
    DrawContext ctx = Context(0, parent);
    StageDisplayObject* d = orphan.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(player.LastCall(d->Atom(), "IsBrokenSymbol"), nullptr);

    // The symbol's first keyframe holds an instance of the symbol itself.
    auto* inner = new CPicSymbol(false);
    inner->SetLibraryPageLink(&symbol);
    symbol.GetContent()->GetFirstChild()->GetFirstChild()->AddChild(inner);
    CPicSymbol outer(false);
    outer.SetLibraryPageLink(&symbol);
    ctx = Context(0, parent + 1);
    ASSERT_NE(outer.stageDraw(&ctx), nullptr);
    EXPECT_EQ(Made(inner), 64) << "drawn 64 levels deep, then no further";
}

// What the live stage reads of an object without answers of its own.
TEST(ObjectStageQueries, ThePlainAnswersFollowTheObjectsStateAndEffects)
{
    EffectOwner owner;   // a rectangle 400 x 200 twips centred on the origin
    MATRIX m{fixed1 * 2, 0, 0, fixed1, 1000, 500};
    owner.SetMatrix(&m);
    CPicObj& object = owner;

    long a = 0, b = 0, c = 0, d = 0, tx = 0, ty = 0;
    object.stageObjMatrix(a, b, c, d, tx, ty);
    EXPECT_EQ(std::vector<long>({a, b, c, d, tx, ty}), std::vector<long>({fixed1 * 2, 0, 0, fixed1, 1000, 500}));

    long x = -1, y = -1, w = -1, h = -1;
    EXPECT_TRUE(object.stageBounds(0, 0, 0, x, y, w, h));
    EXPECT_EQ(std::vector<long>({x, y, w, h}), std::vector<long>({600, 400, 800, 200}));
    EXPECT_TRUE(object.stageBounds(1, 0, 0, x, y, w, h)) << "raw bounds: nothing inside";
    EXPECT_EQ(std::vector<long>({x, y, w, h}), std::vector<long>({0, 0, 0, 0}));

    int flags = -1;
    short terms[8] = {};
    auto colour = [&] {
        object.stageColorXForm(flags, terms[0], terms[1], terms[2], terms[3], terms[4], terms[5], terms[6], terms[7]);
        return std::vector<short>(terms, terms + 8);
    };
    EXPECT_EQ(colour(), std::vector<short>({256, 256, 256, 256, 0, 0, 0, 0}));
    EXPECT_EQ(flags, 0);
    owner.SetColorEffectAlpha(50, false);
    const std::vector<short> faded = colour();
    EXPECT_NE(flags, 0);
    EXPECT_EQ(faded[3], owner.GetColorEffect().aa) << "the effect's alpha multiplier";
    EXPECT_LT(faded[3], 256);

    EXPECT_EQ(object.stageBlendMode(), owner.GetBlendMode());
    EXPECT_EQ(object.stageOpaqueBackground(), 0u) << "not cached as a bitmap";
    owner.SetCacheAsBitmap(true);
    owner.Set32BitsFlag(false);
    SRGB matte;
    matte.all = 0xFF336699u;
    owner.SetMatteColor(matte);
    EXPECT_EQ(object.stageOpaqueBackground(), 0xFF336699u);
    EXPECT_TRUE(object.stageCacheAsBitmap());
    owner.Set32BitsFlag(true);
    EXPECT_EQ(object.stageOpaqueBackground(), 0u) << "a 32-bit bitmap has no background";

    double px = 0, py = 0;
    if (object.HasCenter() || (object.ResetCenter(), object.HasCenter())) {
        EXPECT_TRUE(object.stageCenterPoint(px, py));
        SPOINT centre;
        object.GetXformCenter(&centre);
        EXPECT_DOUBLE_EQ(px, centre.x / 20.0);
        EXPECT_DOUBLE_EQ(py, centre.y / 20.0);
    }
    EXPECT_TRUE(CPicObj::sInvalidateUpdatesZuzorArod) << "turned off only for the call";

    EXPECT_FALSE(object.stageIsSelected());
    EXPECT_FALSE(object.stageIsFloater());
    object.SetFloater(true);
    EXPECT_TRUE(object.stageIsFloater());
    EXPECT_EQ(object.stageSwfKey(), static_cast<const void*>(&object));
    EXPECT_EQ(object.stageType(), 0);
    EXPECT_EQ(object.stageFirstChild(), nullptr);
    double xs[4], ys[4];
    EXPECT_FALSE(object.stage3DTranslationHandlePoints(xs, ys, 1, 1)) << "nothing 3D";
    double m3[16];
    EXPECT_FALSE(object.stage3DMatrix(m3, 16));
}

// An object with 3D inside has no centre point for the live stage.
TEST(ObjectStageQueries, AnObjectWithThreeDInsideHasNoCentrePoint)
{
    struct Deep : EffectOwner {
        bool Has3DInside(bool, bool) override { return true; }
    } deep;
    double x = 7, y = 7;
    EXPECT_FALSE(deep.stageCenterPoint(x, y));
    EXPECT_EQ(x, 7);
    EXPECT_TRUE(deep.stageHas3DInside());
}

// The selection shows on a display object only for a selected object that
// is not a floater, drawn in a view that shows edges, while the player
// shows selections.
TEST_F(ObjectStageTest, SelectionFeedbackShowsOnlyForASelectedNonFloaterInAViewShowingEdges)
{
    int viewToken = 0;
    CStagePlayerView* view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    const struct
    {
        const char* name;
        bool selected, floater, inView, hidesEdges;
        bool shown;
    } cases[] = {
        {"selected", true, false, true, false, true},
        {"not selected", false, false, true, false, false},
        {"a floater", true, true, true, false, false},
        {"no view", true, false, false, false, false},
        {"edges hidden", true, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectOwner owner;
        owner.Select(c.selected, true);
        owner.SetFloater(c.floater);
        player.m_edgeHidingViews.clear();
        if (c.hidesEdges)
            player.m_edgeHidingViews.insert(view);
        DrawContext ctx = Context(0, parent);
        ctx.flags |= kDrawActiveView;
        ctx.view = c.inView ? view : nullptr;
        StageDisplayObject* d = owner.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(player.LastCall(d->Atom(), "Select") != nullptr, c.shown);
        EXPECT_EQ(owner.PrepareSelectionFeedback(d), c.shown);
        if (c.shown) {
            const std::vector<double> n = player.Numbers(player.LastCall(d->Atom(), "Select"));
            ASSERT_EQ(n.size(), 7u);
            EXPECT_EQ(n[0], 1);
            EXPECT_EQ(static_cast<uint32_t>(n[1]), owner.stageOutlineColor());
            SRECT r;
            bool found = true;
            owner.GetSelectionBounds(0, r, found);
            EXPECT_EQ(n[2], r.xmin / 20.0) << "the selection bounds, in pixels";
            EXPECT_EQ(n[4], (double(r.xmax) - r.xmin) / 20.0);
            EXPECT_EQ(n[6], found ? 1 : 0);
        } else {
            EXPECT_FALSE(player.DisplayOf(d).selectionSprite);
        }
        owner.ReleaseStagePlayerDisplayObjs(&player);
    }
}

// The live stage's hit test asks the active display object; an object
// drawn again on its own only has its display object updated.
TEST_F(ObjectStageTest, HitTestsAskTheActiveDisplayAndARedrawAloneMakesNothing)
{
    EffectOwner owner;
    EXPECT_FALSE(owner.stageHitTest(SPOINT{10, 10})) << "nothing on the stage";
    DrawContext ctx = Context(0, parent);
    ctx.flags |= kDrawActiveView;
    ctx.redrawnAlone = &owner;
    EXPECT_EQ(owner.stageDraw(&ctx), nullptr) << "none made when drawn alone";
    EXPECT_EQ(Made(&owner), 0);
    ctx.redrawnAlone = nullptr;
    StageDisplayObject* d = owner.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    ctx.redrawnAlone = &owner;
    ctx.flags |= 0x8;
    EXPECT_EQ(owner.stageDraw(&ctx), d);
    EXPECT_TRUE(d->IsOutlineMode()) << "given the context";
    EXPECT_EQ(Made(&owner), 1);

    for (const bool hit : {false, true}) {
        player.m_answers["hitTestPoint"] = player.BoolToAtom(hit);
        EXPECT_EQ(owner.stageHitTest(SPOINT{40, 60}), hit);
        const std::vector<double> n = player.Numbers(player.LastCall(d->Atom(), "hitTestPoint"));
        EXPECT_EQ(n, (std::vector<double>{2, 3, 1}));
    }
    owner.ReleaseStagePlayerDisplayObjs(&player);
}

// The display objects follow the object's matrix (and its children's), a
// transform given for a drag, and a transform drag hides the selection.
TEST_F(ObjectStageTest, DisplayObjectsTakeTheMatrixATransformAndTheTransformDragsState)
{
    int viewToken = 0;
    CStagePlayerView* view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    EffectOwner owner;
    auto* inner = new EffectOwner;
    owner.AddChild(inner);
    MATRIX own{fixed1, 0, 0, fixed1, 300, 200};
    owner.SetMatrix(&own);
    MATRIX innerOwn{fixed1, 0, 0, fixed1, -40, 60};
    inner->SetMatrix(&innerOwn);
    owner.Select(true, true);
    StageDisplayObject* shown[2] = {};
    for (int i = 0; i < 2; ++i) {
        DrawContext ctx = Context(0, parent + i);
        ctx.flags |= kDrawActiveView;
        ctx.view = view;
        shown[i] = owner.stageDraw(&ctx);
        ASSERT_NE(shown[i], nullptr);
    }
    StageDisplayObject* innerShown = inner->DisplayObjectUnder(shown[0]->contentSprite());
    ASSERT_NE(innerShown, nullptr);

    const int selects = player.CallCount(shown[0]->Atom(), "Select");
    owner.UpdateDisplayMatrix(true);
    for (StageDisplayObject* d : shown)
        EXPECT_EQ(player.DisplayOf(d).transform.tx, 300);
    EXPECT_EQ(player.DisplayOf(innerShown).transform.ty, 60) << "the children's too";
    EXPECT_EQ(player.CallCount(shown[0]->Atom(), "Select"), selects + 1) << "the selection again";

    MATRIX drag{fixed1, 0, 0, fixed1, 900, 0};
    owner.UpdateDisplayTransform(&drag, 1);
    for (StageDisplayObject* d : shown)
        EXPECT_EQ(player.DisplayOf(d).transform.tx, 900);
    EXPECT_EQ(player.CallCount(shown[0]->Atom(), "Select") + player.CallCount(shown[1]->Atom(), "Select"),
              selects * 2 + 2) << "mode 1: no selection again";
    owner.UpdateDisplayTransform(&drag, 0);
    EXPECT_EQ(player.CallCount(shown[1]->Atom(), "Select"), selects + 2) << "the active one's selection again";

    // The active display object is the last drawn in the active view.
    player.m_properties[{shown[1]->Atom(), "SelectionSpriteVisible"}] = player.BoolToAtom(true);
    std::list<CPicShape*> sized;
    owner.SetInTransformDrag(0, sized);
    EXPECT_TRUE(player.DisplayOf(shown[1]).selectionSprite) << "kind 0 leaves it";
    owner.SetInTransformDrag(1, sized);
    EXPECT_FALSE(player.DisplayOf(shown[1]).selectionSprite);
    EXPECT_TRUE(sized.empty());

    // Edges hidden again: the selection is taken away.
    player.m_edgeHidingViews.insert(view);
    owner.UpdateSelectionForHideEdgesAndDisplayBezierCurveHandles();
    EXPECT_EQ(player.CallCount(shown[1]->Atom(), "Select"), selects + 2);
    EXPECT_FALSE(player.DisplayOf(shown[1]).selectionSprite);
    owner.ReleaseStagePlayerDisplayObjs(&player);
}

// An object records itself with the player after its previous sibling.
TEST_F(ObjectStageTest, AnObjectRecordsItselfAfterItsPreviousSibling)
{
    CPicFrame* key = t.AddLayer({1})->FindFrame(0);
    auto* first = new EffectOwner;
    auto* second = new EffectOwner;
    key->AddChild(first, CPicObj::kLast);
    key->AddChild(second, CPicObj::kLast);
    CPicObj* after = second->GetPrev();
    second->RecordSelf(&player);
    char expected[96];
    std::snprintf(expected, sizeof expected, "AddChild %p %p %p", static_cast<void*>(key),
                  static_cast<void*>(second), static_cast<void*>(after));
    ASSERT_FALSE(player.m_log.empty());
    EXPECT_EQ(player.m_log.back(), expected);
}

// An instance exported as a bitmap has its bitmap made again when next
// needed, only while it is exported and in a document.
TEST(ObjectStageBitmaps, AnExportedInstanceInADocumentHasItsBitmapMadeAgain)
{
    symboltest::SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(1, {1}, {0});
    auto* box = new CPicShape(false);
    {
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        fill.color.all = 0xffff0000;
        const uint16_t index = ShapeFindFill(&box->shape, &fill);
        const SPOINT pts[5] = {{0, 0}, {400, 0}, {400, 200}, {0, 200}, {0, 0}};
        PATH path;
        PathInit(&path);
        for (const SPOINT& p : pts)
            PathAddPoint(&path, &p, 0, 0, 6);
        ASSERT_EQ(ShapeAddPath(&box->shape, &path, 0, 0, index), 0);
        PathFree(&path);
        ShapeSimplify(&box->shape);
    }
    page->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(box, CPicObj::kLast);
    CPicSymbol* instance = d.Place(page);
    ASSERT_TRUE(instance->SetBitmapMode(2));
    ASSERT_NE(instance->GetBitmapObject(), nullptr);
    ASSERT_FALSE(instance->IsBitmapObjectDirty());
    instance->UpdateSymbolBitmapObject();
    EXPECT_TRUE(instance->IsBitmapObjectDirty());

    instance->SetBitmapObjectDirty(false);
    instance->Orphan();
    instance->UpdateSymbolBitmapObject();
    EXPECT_FALSE(instance->IsBitmapObjectDirty()) << "in no document";
    d.key->AddChild(instance, CPicObj::kLast);
    ASSERT_TRUE(instance->SetBitmapMode(0));
    instance->SetBitmapObjectDirty(false);
    instance->UpdateSymbolBitmapObject();
    EXPECT_FALSE(instance->IsBitmapObjectDirty()) << "not exported";
}

} // namespace object_stage_tests
