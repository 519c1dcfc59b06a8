// What the live stage reads of an object without answers of its own, and
// the selection, matrices, drags and hit tests of its display objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TimelineFixture.h"

namespace object_feedback_tests {

class ObjectFeedbackTest : public ::testing::Test
{
protected:
    TimelineDocument t;
    RecordingStagePlayer player;
    const int64_t parent = 9101;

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
};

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
TEST_F(ObjectFeedbackTest, SelectionFeedbackShowsOnlyForASelectedNonFloaterInAViewShowingEdges)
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
TEST_F(ObjectFeedbackTest, HitTestsAskTheActiveDisplayAndARedrawAloneMakesNothing)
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
TEST_F(ObjectFeedbackTest, DisplayObjectsTakeTheMatrixATransformAndTheTransformDragsState)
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
TEST_F(ObjectFeedbackTest, AnObjectRecordsItselfAfterItsPreviousSibling)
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

// Through the base, a keyframe records nothing (its layer's frame sprites
// hold it) while a shape on it records itself after its previous sibling.
TEST_F(ObjectFeedbackTest, AKeyframeRecordsNothingAndAShapeOnItRecordsItselfThroughTheBase)
{
    CPicFrame* key = t.AddLayer({1})->FindFrame(0);
    auto* shape = new CPicShape(false);
    key->AddChild(shape, CPicObj::kLast);
    CPicObj& asKey = *key;
    CPicObj& asShape = *shape;
    const size_t before = player.m_log.size();
    asKey.RecordSelf(&player);
    EXPECT_EQ(player.m_log.size(), before) << "a keyframe is not one of the player's children";
    asShape.RecordSelf(&player);
    ASSERT_EQ(player.m_log.size(), before + 1);
    EXPECT_EQ(player.m_log.back().rfind("AddChild", 0), 0u);
}

// An object that counts the renders it is asked for.
class CountsRenders : public CPicObj
{
public:
    CountsRenders() : CPicObj(false) {}
    void ForceRender(IStagePlayer*) override { ++renders; }
    int renders = 0;
};

// A render asked of a page reaches the objects on every keyframe of every
// layer; an object without edges builds none through the base.
TEST_F(ObjectFeedbackTest, ARenderAskedOfAPageReachesItsObjectsAndAnObjectWithoutEdgesBuildsNone)
{
    CPicLayer* layer = t.AddLayer({1, 1});
    auto* first = new CountsRenders;
    auto* second = new CountsRenders;
    layer->FindFrame(0)->AddChild(first, CPicObj::kLast);
    layer->FindFrame(1)->AddChild(second, CPicObj::kLast);
    CPicObj& page = *t.content;
    page.ForceRender(&player);
    EXPECT_EQ(first->renders, 1);
    EXPECT_EQ(second->renders, 1);

    CPicObj& object = *first;
    EXPECT_FALSE(object.BuildEdges(&player, 0, nullptr, nullptr));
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

// A probe drawing only asks whether anything is drawn: an object whose own
// path shows something is found at once and draws no child; one with an
// empty path draws its children until one of them is found. A mask's
// drawing carries the same bit but is no probe: it draws everything.
TEST_F(ObjectFeedbackTest, AProbeDrawStopsAtTheFirstThingDrawn)
{
    struct Hollow : EffectOwner {
        bool stageHasEmptyPath() const override { return true; }
    };
    const struct {
        const char* name;
        bool probe, hollowParent, hollowFirst;
        std::vector<int> drawn;   // display objects made: parent, first, second child
        bool found;
        bool mask = false;
    } cases[] = {
        {"an ordinary drawing draws everything", false, true, true, {1, 1, 1}, false},
        {"the object's own path is found", true, false, false, {1, 0, 0}, true},
        {"the first child is found", true, true, false, {1, 1, 0}, true},
        {"an empty first child goes on to the second", true, true, true, {1, 1, 1}, true},
        {"a mask's drawing draws everything", true, false, false, {1, 1, 1}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EffectOwner> owner = c.hollowParent ? std::make_unique<Hollow>() : std::make_unique<EffectOwner>();
        EffectOwner* first = c.hollowFirst ? new Hollow : new EffectOwner;
        auto* second = new EffectOwner;
        owner->AddChild(first, CPicObj::kLast);
        owner->AddChild(second, CPicObj::kLast);
        DrawContext ctx = Context(0, parent);
        if (c.probe)
            ctx.flags |= kDrawProbe;
        ctx.drawsMask = c.mask;
        ASSERT_NE(owner->stageDraw(&ctx), nullptr);
        EXPECT_EQ((std::vector<int>{Made(owner.get()), Made(first), Made(second)}), c.drawn);
        EXPECT_EQ(ctx.found, c.found);
        owner->ReleaseStagePlayerDisplayObjs(&player);
        player.m_memory.m_made.clear();
    }
}

// The selection shows only on a display object that may show it: one made
// from the plain pool of a kind with a selectable pool may not.
TEST_F(ObjectFeedbackTest, TheSelectionShowsOnlyOnASelectableDisplayObject)
{
    int viewToken = 0;
    CStagePlayerView* view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    EffectOwner owner;
    owner.Select(true, true);
    DrawContext ctx = Context(0, parent);
    ctx.flags |= kDrawActiveView;
    ctx.view = view;
    StageDisplayObject* d = owner.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsSelectable()) << "a plain object has no other kind";
    EXPECT_TRUE(owner.PrepareSelectionFeedback(d));
    d->SetSelectable(false);
    const int selects = player.CallCount(d->Atom(), "Select");
    EXPECT_FALSE(owner.PrepareSelectionFeedback(d));
    EXPECT_EQ(player.CallCount(d->Atom(), "Select"), selects);
    EXPECT_FALSE(player.DisplayOf(d).selectionSprite);
    owner.ReleaseStagePlayerDisplayObjs(&player);

    StageMemoryManager& memory = player.GetMemoryManager();
    for (bool selectable : {false, true}) {
        SCOPED_TRACE(selectable);
        EXPECT_EQ(memory.CreateStageDisplayLeaf(&owner, 0, selectable)->IsSelectable(), selectable);
        EXPECT_EQ(memory.CreateStageDisplayShape(&owner, selectable)->IsSelectable(), selectable);
    }
}

// Undo and redo of a selection change show the selection given back on
// the object's display objects.
TEST_F(ObjectFeedbackTest, UndoAndRedoOfASelectionShowItOnTheStage)
{
    int viewToken = 0;
    CStagePlayerView* view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    CPicObj* key = t.AddLayer({1})->GetFirstChild();
    auto* owner = new EffectOwner;
    key->AddChild(owner, CPicObj::kLast);
    DrawContext ctx = Context(0, parent);
    ctx.flags |= kDrawActiveView;
    ctx.view = view;
    StageDisplayObject* d = owner->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(player.DisplayOf(d).selectionSprite);
    t.Begin();
    owner->Select(true, false);
    t.End();
    owner->PrepareSelectionFeedback(d);
    const int selects = player.CallCount(d->Atom(), "Select");
    ASSERT_GT(selects, 0);
    const int hides = player.CallCount(d->Atom(), "set SelectionSpriteVisible");
    t.doc.Undo();
    EXPECT_FALSE(owner->IsSelected());
    EXPECT_EQ(player.CallCount(d->Atom(), "set SelectionSpriteVisible"), hides + 1) << "hidden again";
    EXPECT_FALSE(player.DisplayOf(d).selectionSprite);
    t.doc.Redo();
    EXPECT_TRUE(owner->IsSelected());
    EXPECT_EQ(player.CallCount(d->Atom(), "Select"), selects + 1) << "shown again";
    owner->ReleaseStagePlayerDisplayObjs(&player);
}

// What shapes and instances do their own way on the live stage is reached
// through the base: the callers (the view's options, the transform tools,
// the panels' drags, in-place editing) may hold a plain object.
TEST_F(ObjectFeedbackTest, TheStageOperationsOfShapesAndInstancesAreReachedThroughTheBase)
{
    int viewToken = 0;
    CStagePlayerView* view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    CPicFrame* key = t.AddLayer({1})->FindFrame(0);
    t.doc.SetStagePlayer(&player);
    // A selected stroke drawn in the active view.
    auto drawnShape = [&](CPicShape*& shape) {
        shape = new CPicShape(false);
        key->AddChild(shape, CPicObj::kLast);
        picshapetest::AddStrokeEdge(&shape->shape, SPOINT{0, 0}, SPOINT{1000, 0});
        ShapeSelectAll(&shape->shape, 1);
        shape->SetSelected(true);
        DrawContext ctx = Context(0, parent);
        ctx.flags |= kDrawActiveView;
        ctx.view = view;
        return shape->stageDraw(&ctx);
    };
    CDocumentPage symbol;
    symbol.SetContent(new CPicPage);

    const struct {
        const char* name;
        std::function<bool()> reachesItsOwn;
    } cases[] = {
        {"a shape's live transform keeps the matrix it is drawn with",
         [&] {
             CPicShape* shape = nullptr;
             if (!drawnShape(shape))
                 return false;
             MATRIX moved{fixed1, 0, 0, fixed1, 1000, 0};
             static_cast<CPicObj*>(shape)->UpdateDisplayTransform(&moved, 1);
             return shape->displayMatrix.tx == 1000;
         }},
        {"a shape shows its highlight again when edges show",
         [&] {
             CPicShape* shape = nullptr;
             StageDisplayObject* d = drawnShape(shape);
             if (!d)
                 return false;
             d->SetFlag(StageDisplayObject::kHighlightTarget, true);
             d->Shape().ShowHilightSelection(false);
             static_cast<CPicObj*>(shape)->UpdateSelectionForHideEdgesAndDisplayBezierCurveHandles();
             return player.ShapeOf(d).showingHighlight;
         }},
        {"a floating shape in a transform drag lists itself",
         [&] {
             CPicShape* shape = nullptr;
             drawnShape(shape);
             shape->SetFloater(true);
             std::list<CPicShape*> dragged;
             static_cast<CPicObj*>(shape)->SetInTransformDrag(2, dragged);
             return dragged == std::list<CPicShape*>{shape};
         }},
        {"an instance is drawn without its cached bitmap while overridden",
         [&] {
             CPicSymbol instance(false);
             instance.SetLibraryPageLink(&symbol);
             const bool answer = static_cast<CPicObj&>(instance).OverrideSymbolBitmap(false);
             return !answer && !instance.IsBitmapObjectEnabled();
         }},
        {"an instance is edited in place in its symbol's timeline",
         [&] {
             CPicSymbol instance(false);
             instance.SetLibraryPageLink(&symbol);
             return static_cast<CPicObj&>(instance).GetInPlaceEditObject() == symbol.GetContent();
         }},
        {"an armature's instance is not edited in place",
         [&] {
             CDocumentPage armature;
             armature.SetContent(new CPicPage);
             armature.SetSymbolType(CPicSymbol::kArmatureSymbolType);
             CPicSymbol instance(false);
             instance.SetLibraryPageLink(&armature);
             return !static_cast<CPicObj&>(instance).InPlaceEditable();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.reachesItsOwn());
    }
    for (CPicObj* shape = key->GetFirstChild(); shape; shape = shape->GetNext())
        shape->ReleaseStagePlayerDisplayObjs(&player);
    t.doc.SetStagePlayer(nullptr);
}

} // namespace object_feedback_tests

namespace object_feedback_tests {
namespace {

// Records which bounds the live stage asked an object for, and whether with
// the centres; each answers a rectangle of its own.
struct BoundsProbe : CPicObj {
    std::string asked;
    bool centres = false;
    void Note(const char* which, CPicBounds* bounds, SRECT r)
    {
        asked = which;
        centres = bounds->m_includeCenters;
        bounds->Add(&r, bounds->m_windowFirst, bounds->m_windowLast);
    }
    void GetBounds(CPicBounds* b, bool, bool) override { Note("bounds", b, SRECT{0, 100, 0, 50}); }
    void GetRawBounds(CPicBounds* b) override { Note("raw", b, SRECT{10, 30, 20, 60}); }
    void GetEffectBounds(CPicBounds* b, MATRIX*) override { Note("effect", b, SRECT{-40, 140, -20, 70}); }
    void GetShapeBounds(CPicBounds* b) override { Note("shape", b, SRECT{5, 15, 5, 25}); }
};

} // namespace

// The mode's bits pick the bounds the stage is answered: raw (1), with the
// effects (4), of the shapes with their centres (16), or the plain ones;
// bit 2 asks for the centres.
TEST(ObjectStageQueries, TheBoundsModeBitsPickWhichBoundsAndWhetherWithCentres)
{
    const struct {
        int mode;
        const char* asked;
        bool centres;
        std::vector<long> rect;
    } cases[] = {
        {0, "bounds", false, {0, 0, 100, 50}},      {2, "bounds", true, {0, 0, 100, 50}},
        {1, "raw", false, {10, 20, 20, 40}},        {3, "raw", true, {10, 20, 20, 40}},
        {4, "effect", false, {-40, -20, 180, 90}},  {6, "effect", true, {-40, -20, 180, 90}},
        {16, "shape", true, {5, 5, 10, 20}},        {18, "shape", true, {5, 5, 10, 20}},
        {5, "raw", false, {10, 20, 20, 40}},        {20, "effect", false, {-40, -20, 180, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        BoundsProbe probe;
        long x = -1, y = -1, w = -1, h = -1;
        EXPECT_TRUE(probe.stageBounds(c.mode, 0, 0, x, y, w, h));
        EXPECT_EQ(probe.asked, c.asked);
        EXPECT_EQ(probe.centres, c.centres);
        EXPECT_EQ(std::vector<long>({x, y, w, h}), c.rect);
    }
}

// A live preview's raw bounds keep their top-left corner and take the scale
// of the object's matrix, rotated or not; the matrix's offset plays no part.
TEST(ObjectStageQueries, ALivePreviewsRawBoundsScaleFromTheirTopLeftCorner)
{
    struct Preview : BoundsProbe {
        MATRIX m{fixed1, 0, 0, fixed1, 0, 0};
        bool live = true;
        bool IsLivePreview() const override { return live; }
        int GetMatrix(MATRIX* matrix) override
        {
            *matrix = m;
            return 1;
        }
    };
    const struct {
        MATRIX m;
        bool live;
        std::vector<long> rect;
    } cases[] = {
        {{fixed1, 0, 0, fixed1, 0, 0}, true, {10, 20, 20, 40}},
        {{3 * fixed1, 0, 0, fixed1 / 2, 5000, -700}, true, {10, 20, 60, 20}},
        {{3 * fixed1, 0, 0, fixed1 / 2, 5000, -700}, false, {10, 20, 20, 40}},
        // A quarter turn at twice the size: the scale is 2 both ways.
        {{0, 2 * fixed1, -2 * fixed1, 0, 0, 0}, true, {10, 20, 40, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m.a) + " " + std::to_string(c.m.b) + " " + std::to_string(c.live));
        Preview preview;
        preview.m = c.m;
        preview.live = c.live;
        long x = -1, y = -1, w = -1, h = -1;
        EXPECT_TRUE(preview.stageBounds(1, 0, 0, x, y, w, h));
        EXPECT_EQ(std::vector<long>({x, y, w, h}), c.rect);
    }
}

// Clearing a symbol's stage clears the object, and only when it had nothing
// under the parent, each child the same way, down the tree.
TEST(ObjectStageQueries, ClearSymbolStageGoesToTheChildrenOnlyWhenTheObjectHadNothing)
{
    struct Clearing : CPicObj {
        std::vector<std::string>* log = nullptr;
        std::string name;
        bool had = false;
        bool ClearStage(int64_t parentId, IStagePlayer*) override
        {
            log->push_back(name + "@" + std::to_string(parentId));
            return had;
        }
    };
    const struct {
        bool rootHad, firstHad;
        std::vector<std::string> log;
    } cases[] = {
        {true, false, {"root@7"}},
        {false, false, {"root@7", "first@7", "grandchild@7", "second@7"}},
        {false, true, {"root@7", "first@7", "second@7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rootHad) + std::to_string(c.firstHad));
        std::vector<std::string> log;
        Clearing root;
        auto* first = new Clearing;
        auto* second = new Clearing;
        auto* grandchild = new Clearing;
        for (auto [object, name] : {std::pair{&root, "root"}, std::pair{first, "first"},
                                    std::pair{second, "second"}, std::pair{grandchild, "grandchild"}}) {
            object->log = &log;
            object->name = name;
        }
        root.had = c.rootHad;
        first->had = c.firstHad;
        root.AddChild(first, CPicObj::kLast);
        root.AddChild(second, CPicObj::kLast);
        first->AddChild(grandchild, CPicObj::kLast);
        RecordingStagePlayer player;
        root.ClearSymbolStage(7, &player);
        EXPECT_EQ(log, c.log);
    }
}

} // namespace object_feedback_tests
