// The document's objects on the live stage: a page drawing its layers and
// their keyframes' objects, one display object per parent taken again by
// later drawings, cleared per parent, forgotten when the player goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Components/ComponentDefinition.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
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
        StageDisplayObject* d = layer->DisplayObjectUnder(under);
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
    StageDisplayObject* bottom = tree.bottom->DisplayObjectUnder(page->contentSprite());
    StageDisplayObject* top = tree.top->DisplayObjectUnder(page->contentSprite());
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

// An object added to the tree makes its parent and every object above it
// show their frame afresh under every parent: a later drawing, forced or
// not, draws the new object beside the others, while objects beside the
// path up keep what they show.
TEST_F(ObjectStageTest, AnAddedObjectIsDrawnByTheNextDrawingForcedOrNot)
{
    for (uint32_t extra : {0x40u, 0u}) {
        SCOPED_TRACE(extra);
        TimelineDocument fresh;
        CPicLayer* bottom = fresh.AddLayer({1}, u"bottom");
        CPicLayer* top = fresh.AddLayer({1}, u"top");
        auto* low = new CPicShape(false);
        auto* high = new CPicShape(false);
        bottom->FindFrame(0)->AddChild(low);
        top->FindFrame(0)->AddChild(high);
        DrawContext ctx = Context(0, parent);
        StageDisplayObject* page = fresh.content->stageDraw(&ctx);
        DrawContext other = Context(0, parent + 1);
        ASSERT_NE(fresh.content->stageDraw(&other), nullptr);
        ASSERT_NE(page, nullptr);
        CPicFrame* key = top->FindFrame(0);
        StageDisplayObject* keyShown = key->DisplayObjectUnder(FrameSprite(top, page->contentSprite(), 0));
        StageDisplayObject* lowShown =
            bottom->FindFrame(0)->DisplayObjectUnder(FrameSprite(bottom, page->contentSprite(), 0));
        ASSERT_NE(keyShown, nullptr);
        ASSERT_NE(lowShown, nullptr);
        ASSERT_EQ(keyShown->FrameNumber(), 0);
        StageDisplayObject* highShown = high->DisplayObjectUnder(keyShown->Atom());
        ASSERT_NE(highShown, nullptr);
        highShown->FrameNumber(3);

        auto* added = new CPicShape(false);
        key->AddChild(added);
        for (const auto& [under, d] : key->StageDisplays()) {
            EXPECT_EQ(d->FrameNumber(), -1) << "the keyframe under " << under;
        }
        for (const auto& [under, d] : fresh.content->StageDisplays()) {
            EXPECT_EQ(d->FrameNumber(), -1) << "the page under " << under;
        }
        EXPECT_EQ(lowShown->FrameNumber(), 0) << "another layer's keyframe";
        EXPECT_EQ(highShown->FrameNumber(), 3) << "a sibling";

        ctx = Context(0, parent);
        ctx.flags |= extra;
        EXPECT_EQ(fresh.content->stageDraw(&ctx), page);
        StageDisplayObject* shown = added->DisplayObjectUnder(keyShown->Atom());
        ASSERT_NE(shown, nullptr) << "the added shape is drawn";
        EXPECT_EQ(player.m_children[keyShown->Atom()],
                  (std::vector<long long>{highShown->Atom(), shown->Atom()}));
        EXPECT_EQ(keyShown->FrameNumber(), 0) << "the keyframe shows its frame again";
        fresh.content->ClearStage(parent, &player);
        fresh.content->ClearStage(parent + 1, &player);
    }
}

// An object drawn as every object is, holding children; where its children
// start in its content sprite is its own to say.
class Holder : public CPicObj
{
public:
    explicit Holder(int firstEntry = 0) : CPicObj(false), m_firstEntry(firstEntry) {}
    int GetFirstEntryInContentSprite() override { return m_firstEntry; }

private:
    int m_firstEntry;
};

// The index the player was last told to place a display object at.
long PlacedAt(const RecordingStagePlayer& player, const StageDisplayObject* d)
{
    const std::string head = "AddChildToParentAt " + std::to_string(d->Atom()) + " ";
    for (auto it = player.m_log.rbegin(); it != player.m_log.rend(); ++it)
        if (it->rfind(head, 0) == 0)
            return std::stol(it->substr(it->rfind(' ') + 1));
    return -1;
}

// Three children, the middle one left out of the drawing: each child takes
// its own place, counted from the object's first entry, whether or not it
// draws anything; the one after the left-out child does not move down.
TEST_F(ObjectStageTest, AnObjectsChildrenTakeOnePlaceEachFromItsFirstEntry)
{
    for (int first : {0, 1}) {
        SCOPED_TRACE(first);
        Holder root(first);
        auto* a = new Holder;
        auto* b = new Holder;
        auto* c = new Holder;
        root.AddChild(a);
        root.AddChild(b);
        root.AddChild(c);
        DrawContext ctx = Context(0, parent);
        ctx.excluded = b;
        StageDisplayObject* d = root.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        const int64_t content = d->contentSprite();
        ASSERT_EQ(b->DisplayObjectUnder(content), nullptr);
        ASSERT_NE(a->DisplayObjectUnder(content), nullptr);
        ASSERT_NE(c->DisplayObjectUnder(content), nullptr);
        EXPECT_EQ(PlacedAt(player, a->DisplayObjectUnder(content)), first);
        EXPECT_EQ(PlacedAt(player, c->DisplayObjectUnder(content)), first + 2);
        EXPECT_EQ(ctx.childIndex, 1) << "the object itself takes one place";
        EXPECT_TRUE(root.ClearStage(parent, &player));
    }
}

// A shape drawn where children may be highlighted (0x20) and no highlight
// parent is named takes the highlight for its own parts. Named inside an
// object, it holds within that object only: a shape drawn after the object
// takes it for itself too, and the drawing goes on with the highlight
// parent it came with.
TEST_F(ObjectStageTest, AHighlightParentNamedInsideAnObjectHoldsOnlyWithinIt)
{
    Holder root;
    auto* group = new Holder;
    auto* inside = new CPicShape(false);
    auto* after = new CPicShape(false);
    group->AddChild(inside);
    root.AddChild(group);
    root.AddChild(after);
    DrawContext ctx = Context(0, parent);
    ctx.flags |= 0x20;
    StageDisplayObject* d = root.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    StageDisplayObject* held = group->DisplayObjectUnder(d->contentSprite());
    ASSERT_NE(held, nullptr);
    StageDisplayObject* first = inside->DisplayObjectUnder(held->contentSprite());
    StageDisplayObject* second = after->DisplayObjectUnder(d->contentSprite());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->Flags() & StageDisplayObject::kHighlightTarget, 0u);
    EXPECT_NE(second->Flags() & StageDisplayObject::kHighlightTarget, 0u) << "the shape after the object";
    EXPECT_EQ(ctx.highlightParent, nullptr) << "the drawing's own highlight parent";
    EXPECT_TRUE(root.ClearStage(parent, &player));
}

// An object that never has a display object to show.
class Blank : public Holder
{
public:
    StageDisplayObject* CreateDisplayObject(DrawContext*) override { return nullptr; }
};

// A keyframe's or a group's children, the middle one drawing nothing (left
// out of the drawing, or without a display object): each takes its own
// place from the shape's first entry, and the one after the child that
// drew nothing keeps its place rather than moving down into it.
TEST_F(ObjectStageTest, AShapesChildrenTakeOnePlaceEachFromItsFirstEntry)
{
    CPicLayer* layer = t.AddLayer({1});
    struct Case {
        const char* name;
        bool keyframe;
        bool excluded;
    };
    for (const Case& c : {Case{"keyframe, child left out", true, true}, Case{"keyframe, child without display", true, false},
                          Case{"group, child left out", false, true}, Case{"group, child without display", false, false}}) {
        SCOPED_TRACE(c.name);
        CPicShape group(false);
        CPicShape* holder = c.keyframe ? layer->FindFrame(0) : &group;
        auto* a = new CPicShape(false);
        CPicObj* b = c.excluded ? static_cast<CPicObj*>(new CPicShape(false)) : new Blank;
        auto* last = new CPicShape(false);
        holder->AddChild(a);
        holder->AddChild(b);
        holder->AddChild(last);
        DrawContext ctx = Context(0, parent);
        if (c.excluded)
            ctx.excluded = b;
        StageDisplayObject* d = holder->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(ctx.childIndex, 1) << "the shape itself takes one place";
        ASSERT_EQ(b->DisplayObjectUnder(d->Atom()), nullptr);
        ASSERT_NE(a->DisplayObjectUnder(d->Atom()), nullptr);
        ASSERT_NE(last->DisplayObjectUnder(d->Atom()), nullptr);
        EXPECT_EQ(PlacedAt(player, a->DisplayObjectUnder(d->Atom())), 0);
        EXPECT_EQ(PlacedAt(player, last->DisplayObjectUnder(d->Atom())), 2);
        EXPECT_EQ(player.m_children[d->Atom()],
                  (std::vector<long long>{a->DisplayObjectUnder(d->Atom())->Atom(),
                                          last->DisplayObjectUnder(d->Atom())->Atom()}));
        EXPECT_TRUE(holder->ClearStage(parent, &player));
        for (CPicObj* child : {static_cast<CPicObj*>(a), b, static_cast<CPicObj*>(last)}) {
            child->Orphan();
            delete child;
        }
    }
}

// A drawing object drawn where children may be highlighted (0x20), with no
// highlight parent named, takes the highlight for its own parts (a shape
// inside it does not). The highlight parent it names holds within it only,
// drawn with its children or folded: the shape drawn after it takes the
// highlight for itself too, and a keyframe drawn on its own hands no
// highlight parent back to its caller.
TEST_F(ObjectStageTest, AHighlightParentNamedInsideADrawingObjectHoldsOnlyWithinIt)
{
    for (const uint32_t flags : {0x20u, 0x22u}) {
        SCOPED_TRACE(flags);
        Holder root;
        auto* drawing = new CPicShape(false);
        auto* inside = new CPicShape(false);
        auto* after = new CPicShape(false);
        drawing->AddChild(inside);
        root.AddChild(drawing);
        root.AddChild(after);
        DrawContext ctx = Context(0, parent);
        ctx.flags |= flags;
        StageDisplayObject* d = root.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        StageDisplayObject* held = drawing->DisplayObjectUnder(d->contentSprite());
        StageDisplayObject* next = after->DisplayObjectUnder(d->contentSprite());
        ASSERT_NE(held, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_NE(held->Flags() & StageDisplayObject::kHighlightTarget, 0u);
        if (StageDisplayObject* in = inside->DisplayObjectUnder(held->Atom())) {
            EXPECT_EQ(in->Flags() & StageDisplayObject::kHighlightTarget, 0u) << "named by the drawing object";
        }
        EXPECT_NE(next->Flags() & StageDisplayObject::kHighlightTarget, 0u) << "the shape after the drawing object";
        EXPECT_EQ(ctx.highlightParent, nullptr);
        EXPECT_TRUE(root.ClearStage(parent, &player));
    }

    CPicFrame* key = t.AddLayer({1})->FindFrame(0);
    key->AddChild(new CPicShape(false));
    DrawContext ctx = Context(0, parent);
    ctx.flags |= 0x20;
    StageDisplayObject* d = key->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->Flags() & StageDisplayObject::kHighlightTarget, 0u) << "the keyframe takes the highlight";
    EXPECT_EQ(ctx.highlightParent, nullptr) << "and keeps it to itself";
    EXPECT_TRUE(key->ClearStage(parent, &player));
}

// An object drawn as every object is, counting what the drawing asks of it,
// that names itself the highlight parent of its children.
class Asked : public Holder
{
public:
    StageDisplayObject* CreateDisplayObject(DrawContext* ctx) override
    {
        ++created;
        return Holder::CreateDisplayObject(ctx);
    }
    void LoadDisplayObject(StageDisplayObject*, DrawContext*) override { ++loaded; }
    void UpdateDisplayObject(StageDisplayObject*, DrawContext*) override { ++updated; }
    void SetHighlightParent(DrawContext* ctx, StageDisplayObject* d) override
    {
        Holder::SetHighlightParent(ctx, d);
        ctx->highlightParent = this;
        ++named;
    }
    int created = 0, loaded = 0, updated = 0, named = 0;
};

// Drawn four times, the last two in outlines: the object makes its display
// object, loads it, updates it, loads it again when the outline mode
// changed, then updates it; each time it names the highlight parent, its
// child is drawn with it (and so may show its selection), and the drawing
// goes on with the highlight parent it came with. Drawn again on its own,
// it is updated only when the outline mode changes.
TEST_F(ObjectStageTest, AnObjectsDrawingAsksTheObjectToMakeLoadAndUpdateItsDisplayObject)
{
    Asked object;
    auto* child = new Holder;
    object.AddChild(child);
    const struct
    {
        const char* name;
        uint32_t flags;
        int created, loaded, updated;
    } steps[] = {
        {"the first drawing", 0, 1, 1, 0},
        {"drawn again", 0, 1, 1, 1},
        {"drawn in outlines", 0x4000, 1, 2, 1},
        {"drawn in outlines again", 0x4000, 1, 2, 2},
    };
    int drawings = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        DrawContext ctx = Context(0, parent);
        ctx.flags |= s.flags;
        StageDisplayObject* d = object.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        ++drawings;
        EXPECT_EQ(object.created, s.created);
        EXPECT_EQ(object.loaded, s.loaded);
        EXPECT_EQ(object.updated, s.updated);
        EXPECT_EQ(object.named, drawings);
        StageDisplayObject* held = child->DisplayObjectUnder(d->contentSprite());
        ASSERT_NE(held, nullptr);
        EXPECT_NE(held->Flags() & StageDisplayObject::kOwnFlag, 0u) << "drawn under its highlight parent";
        EXPECT_EQ(ctx.highlightParent, nullptr);
    }
    // Drawn again on its own: given the drawing and updated only when its
    // outline mode is not the drawing's.
    const struct
    {
        const char* name;
        uint32_t flags;
        int updated;
    } alone[] = {{"alone in outlines", 0x4000, 2}, {"alone, filled", 0, 3}};
    for (const auto& a : alone) {
        SCOPED_TRACE(a.name);
        DrawContext ctx = Context(0, parent);
        ctx.flags |= a.flags;
        ctx.redrawnAlone = &object;
        ASSERT_NE(object.stageDraw(&ctx), nullptr);
        EXPECT_EQ(object.updated, a.updated);
        EXPECT_EQ(object.loaded, 2);
        EXPECT_EQ(object.created, 1);
    }
    EXPECT_TRUE(object.ClearStage(parent, &player));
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
    EXPECT_EQ(tree.low->StageDisplayList().size(), 1u);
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
        EXPECT_EQ(tree.top->ActiveObjectForView(nullptr), tree.top->DisplayObjectUnder(page->contentSprite()));
        StageDisplayObject* key =
            tree.top->FindFrame(0)->DisplayObjectUnder(FrameSprite(tree.top, page->contentSprite(), 0));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(tree.top->FindFrame(0)->ActiveObjectForView(nullptr), key);
        EXPECT_EQ(tree.high->ActiveObjectForView(nullptr), tree.high->DisplayObjectUnder(key->Atom()));
    }
    EXPECT_NE(hidden->ActiveObjectForView(nullptr), hidden->DisplayObjectUnder(first->contentSprite()))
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
    // A symbol of two frames, the first empty and the second a shape.
    static void MakeBlankFirst(CDocumentPage& page)
    {
        page.SetContent(new CPicPage);
        auto* layer = new CPicLayer;
        page.GetContent()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->Create()->AddChild(new CPicShape(false));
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

// An instance given another symbol (as a paste that replaces a symbol does)
// shows only the new symbol's contents in its display object: the old
// symbol's page leaves the display's contents.
TEST_F(InstanceStageTest, AnInstanceGivenAnotherSymbolShowsOnlyTheNewSymbolsContents)
{
    CDocumentPage other;
    other.SetContent(new CPicPage);
    auto* layer = new CPicLayer;
    other.GetContent()->AddChild(layer, CPicObj::kLast);
    layer->Create()->AddChild(new CPicShape(false));

    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    DrawContext ctx = Context(0, parent);
    StageDisplayObject* d = instance.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(symbol.GetContent()->DisplayObjectUnder(d->content()), nullptr);

    instance.Detach();
    EXPECT_EQ(symbol.GetContent()->DisplayObjectUnder(d->content()), nullptr) << "the old symbol's contents went";
    instance.Attach(&other);
    StageDisplayObject* shown = other.GetContent()->DisplayObjectUnder(d->content());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(player.m_children[d->content()], std::vector<long long>{shown->Atom()}) << "only the new one";
    EXPECT_TRUE(instance.ClearStage(parent, &player));
    instance.Detach();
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

// The symbol's frames shown by a graphic and by a movie clip of it: the
// graphic maps its parent's frame, the clip plays on its own and so shows
// its first frame in authoring.
TEST_F(InstanceStageTest, AGraphicLoopsWithItsParentWhereAMovieClipShowsItsFirstFrame)
{
    CPicSymbol graphic(false);
    graphic.SetLibraryPageLink(&symbol);
    CPicSymbol clip(false);
    clip.SetLibraryPageLink(&symbol);
    clip.SetBehavior(2);
    const int graphicShows[] = {0, 1, 2, 0, 1};
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        DrawContext ctx = Context(frame, parent);
        StageDisplayObject* g = graphic.stageDraw(&ctx);
        StageDisplayObject* c = clip.stageDraw(&ctx);
        ASSERT_NE(g, nullptr);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(g->SymbolFrameNumber(), graphicShows[frame]);
        EXPECT_EQ(c->SymbolFrameNumber(), 0);
        EXPECT_EQ(clip.CalcFrameNum(frame), 0) << "drawn, hit and snapped at its first frame";
    }
    // Playing the parent's frames again changes nothing in the clip.
    const int layerDraws = Lines("ValidateFrameCountForLayer");
    clip.UpdateSelf(&player);
    EXPECT_EQ(Lines("ValidateFrameCountForLayer"), layerDraws);
}

TEST_F(InstanceStageTest, UpdateSelfRedrawsOnlyAChangedFrameAndCountsTheChangeDown)
{
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    DrawContext ctx = Context(4, parent);
    StageDisplayObject* d = instance.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->SymbolFrameNumber(), 1);

    const int layerDraws = Lines("ValidateFrameCountForLayer");
    const int placed = player.CallCount(d->Atom(), "TransformRaw");
    instance.SetChanged(2);
    EXPECT_TRUE(instance.UpdateSelf(&player));
    EXPECT_EQ(Lines("ValidateFrameCountForLayer"), layerDraws) << "the frame shown did not change";
    EXPECT_EQ(player.CallCount(d->Atom(), "TransformRaw"), placed + 1) << "placed again";
    EXPECT_EQ(instance.GetChanged(), 1u);

    instance.SetSymMode(CPicSymbol::kSingleFrame);
    instance.SetFrameOffset(2);
    instance.UpdateSelf(&player);
    EXPECT_EQ(d->SymbolFrameNumber(), 2);
    EXPECT_EQ(Lines("ValidateFrameCountForLayer"), layerDraws + 1) << "another frame drawn";
    EXPECT_EQ(instance.GetChanged(), 0u);
    instance.UpdateSelf(&player);
    EXPECT_EQ(instance.GetChanged(), 0u) << "never below zero";

    // Placement alone: moved, nothing drawn.
    MATRIX moved{fixed1, 0, 0, fixed1, 300, 0};
    instance.SetMatrix(&moved);
    instance.UpdateDisplayMatrix(false);
    EXPECT_EQ(player.Numbers(player.LastCall(d->Atom(), "TransformRaw"))[4], 15);
    EXPECT_EQ(Lines("ValidateFrameCountForLayer"), layerDraws + 1);
}

TEST_F(InstanceStageTest, TheGridIsKeptATwipInsideTheSymbolsBoundsAndEffectsFollowTheInstance)
{
    // The symbol's first frame: a 200 by 100 twip rectangle at the origin.
    CPicShape* drawing = symbol.GetContent()->GetFirstChild()->GetFirstChild()->GetFirstChild()->GetCPicShapePtr();
    ASSERT_NE(drawing, nullptr);
    picshapetest::AddFilledRect(drawing, SRECT{0, 200, 0, 100}, 0xFF0000FFu);
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    SRECT grid;
    EXPECT_FALSE(instance.stageScale9Grid(grid)) << "no grid";

    symbol.SetScale9(true);
    const struct
    {
        SRECT guides;
        SRECT shown;
    } grids[] = {
        {{0, 150, 20, 80}, {1, 150, 20, 80}},     // on the left bound: a twip in
        {{40, 200, 0, 100}, {40, 199, 1, 99}},    // on the other three
        {{-50, 150, 20, 300}, {1, 150, 20, 99}},  // outside
        {{40, 150, 20, 80}, {40, 150, 20, 80}},   // inside: as it is
    };
    for (const auto& g : grids) {
        SCOPED_TRACE(g.guides.xmin);
        symbol.GetContent()->SetScale9Rect(g.guides);
        ASSERT_TRUE(instance.stageScale9Grid(grid));
        EXPECT_EQ(grid.xmin, g.shown.xmin);
        EXPECT_EQ(grid.xmax, g.shown.xmax);
        EXPECT_EQ(grid.ymin, g.shown.ymin);
        EXPECT_EQ(grid.ymax, g.shown.ymax);
    }
    symbol.GetContent()->SetScale9Rect(SRECT{0, 150, 20, 80});

    instance.SetCacheAsBitmap(true);
    instance.SetVisible(false);
    FilterList shadow = Filters({0});
    instance.SetGraphicEffectList(shadow.get(), -1, -1, false, 0);
    const struct
    {
        uint32_t flags;
        bool effects;  // filters, bitmap cache and blend mode shown
    } passes[] = {{0, true}, {0x4008, false}, {0x4000, false}, {0x8, false}};
    int64_t under = parent;
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.flags);
        DrawContext ctx = Context(0, ++under);
        ctx.flags |= pass.flags;
        StageDisplayObject* d = instance.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        const auto* applied = player.LastCall(d->Atom(), "ApplyScale9Grid");
        ASSERT_NE(applied, nullptr);
        EXPECT_EQ(player.Numbers(applied), (std::vector<double>{1, 0.05, 1, 7.45, 3}));
        EXPECT_FALSE(player.DisplayOf(d).visible);
        EXPECT_EQ(player.Text(player.Property(d->content(), "cacheAsBitmap")), pass.effects ? "true" : "false");
        // The last word on its filters.
        const std::string atom = std::to_string(d->Atom());
        std::string filters;
        for (const std::string& line : player.m_log)
            if (line == "ClearFilters " + atom || line.rfind("ApplyFilters " + atom + " ", 0) == 0)
                filters = line.substr(0, line.find(' '));
        EXPECT_EQ(filters, pass.effects ? "ApplyFilters" : "ClearFilters");
        const auto* tab = player.LastCall(d->Atom(), "tabOrder");
        ASSERT_NE(tab, nullptr) << "the tab label is always set";
        EXPECT_EQ(player.Numbers(tab).front(), 0);
    }
}

TEST_F(ObjectStageTest, AClassicTweensInstanceIsPlacedAtItsInBetweenFrame)
{
    CDocumentPage symbol;
    symbol.SetContent(new CPicPage);
    auto* inner = new CPicLayer;
    symbol.GetContent()->AddChild(inner, CPicObj::kLast);
    inner->Create()->AddChild(new CPicShape(false));

    CPicLayer* layer = t.AddLayer({4, 1});
    auto* start = new CPicSymbol(false);
    start->SetLibraryPageLink(&symbol);
    MATRIX from{fixed1, 0, 0, fixed1, 0, 100};
    start->SetMatrix(&from);
    layer->FindFrame(0)->AddChild(start);
    auto* end = new CPicSymbol(false);
    end->SetLibraryPageLink(&symbol);
    MATRIX to{fixed1, 0, 0, fixed1, 800, 100};
    end->SetMatrix(&to);
    layer->FindFrame(4)->AddChild(end);
    layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);

    // The keyframe hands its children the frame within the span.
    const double shownX[] = {0, 10, 20, 30};
    for (int local = 0; local < 4; ++local) {
        SCOPED_TRACE(local);
        DrawContext ctx = Context(local, parent);
        StageDisplayObject* d = start->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        const auto numbers = player.Numbers(player.LastCall(d->Atom(), "TransformRaw"));
        ASSERT_EQ(numbers.size(), 6u);
        EXPECT_EQ(numbers[4], shownX[local]) << "pixels";
        EXPECT_EQ(numbers[5], 5);
    }
    // The tree outlives this symbol.
    start->ClearStage(parent, &player);
    start->SetLibraryPageLink(nullptr);
    end->SetLibraryPageLink(nullptr);
}

TEST_F(InstanceStageTest, ASelectedInstanceShowsItsSelectionOnlyWhereItIsSelectable)
{
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    int standIn = 0;
    auto* view = reinterpret_cast<CStagePlayerView*>(&standIn);
    const struct
    {
        bool selected;
        bool inView;
        uint32_t flags;
        bool shown;
    } cases[] = {
        {true, true, 0, true},
        {false, true, 0, false},
        {true, false, 0, false},    // no view: nothing to show it in
        {true, true, 0x10, false},  // a drawing that is not selectable
    };
    int64_t under = parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + " " + std::to_string(c.inView) + " " + std::to_string(c.flags));
        instance.SetSelected(c.selected);
        DrawContext ctx = Context(0, ++under);
        ctx.view = c.inView ? view : nullptr;
        ctx.flags |= c.flags;
        StageDisplayObject* d = instance.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(player.LastCall(d->Atom(), "Select") != nullptr, c.shown);
        EXPECT_EQ(player.LastCall(d->Atom(), "DrawRegistrationCross") != nullptr, c.shown);
        if (!c.shown) {
            EXPECT_NE(player.Property(d->Atom(), "SelectionSpriteVisible"), 0) << "hidden";
            EXPECT_FALSE(player.DisplayOf(d).selectionSprite);
        }
    }
    instance.SetSelected(false);
}

// What the stage reads of an instance: its kind (-1 while the symbol shows
// a live preview movie), loop mode, first frame and the symbol's timeline.
TEST_F(InstanceStageTest, TheStageReadsTheKindLoopFirstFrameAndTimeline)
{
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    for (int behavior : {0, 1, 2}) {
        instance.SetBehavior(behavior);
        EXPECT_EQ(instance.stageSymbolBehavior(), behavior);
    }
    instance.SetSymMode(CPicSymbol::kSingleFrame);
    instance.SetFrameOffset(2);
    EXPECT_EQ(instance.stageSymbolMode(), CPicSymbol::kSingleFrame);
    EXPECT_EQ(instance.stageFrameOffset(), 2);
    EXPECT_EQ(instance.stageMotionPath(), symbol.GetContent());
    CPicObj& asObject = instance;
    EXPECT_EQ(asObject.stageMotionPath(), symbol.GetContent()) << "reached through the object too";
    EXPECT_EQ(instance.stageFrameForFrameNumber(0), nullptr) << "no exported bitmap";

    symbol.GetPropertySymbol().m_linkedLivePreviewMovie.SetSwfBytes(std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(instance.stageSymbolBehavior(), -1);
    symbol.GetPropertySymbol().m_linkedLivePreviewMovie.SetSwfBytes({});
    symbol.GetPropertySymbol().m_livePreviewMovie.SetSwfBytes(std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(instance.stageSymbolBehavior(), -1);
    symbol.GetPropertySymbol().m_livePreviewMovie.SetSwfBytes({});
    EXPECT_EQ(instance.stageSymbolBehavior(), 2);

    CPicSymbol orphan(false);
    EXPECT_EQ(orphan.stageMotionPath(), nullptr);
}

// The stage plays an instance from frame 0, or from -1 while the symbol's
// first frame is empty, to the symbol's frame count (0 without a symbol).
TEST_F(InstanceStageTest, TheStagePlaysAnInstanceFromItsFirstFrameToTheSymbolsFrameCount)
{
    // Each state asked of an instance placed anew: an instance keeps what
    // it found of the first frame until told the symbol changed.
    const auto positions = [&] {
        CPicSymbol instance(false);
        instance.SetLibraryPageLink(&symbol);
        return std::vector<int>{instance.stageStartPosition(), instance.stageEndPosition()};
    };
    EXPECT_EQ(positions(), (std::vector<int>{-1, 3})) << "three empty frames";
    CPicObj* layer = symbol.GetContent()->GetFirstChild();
    CPicShape* second = layer->GetFirstChild()->GetNext()->GetFirstChild()->GetCPicShapePtr();
    ASSERT_NE(second, nullptr);
    picshapetest::AddFilledRect(second, SRECT{0, 200, 0, 100}, 0xFF0000FFu);
    EXPECT_EQ(positions(), (std::vector<int>{-1, 3})) << "only a later frame drawn";
    CPicShape* first = layer->GetFirstChild()->GetFirstChild()->GetCPicShapePtr();
    ASSERT_NE(first, nullptr);
    picshapetest::AddFilledRect(first, SRECT{0, 200, 0, 100}, 0xFF0000FFu);
    EXPECT_EQ(positions(), (std::vector<int>{0, 3}));
    layer->GetFirstChild()->GetNext()->GetNext()->GetCPicFramePtr()->SetDuration(4);
    EXPECT_EQ(positions(), (std::vector<int>{0, 6}));

    CPicSymbol orphan(false);
    EXPECT_EQ(orphan.stageEndPosition(), 0);
}

// A component instance whose symbol has a live preview movie is sized on
// the stage as the movie is: its raw bounds scaled as its matrix scales,
// from their top-left corner. The linked movie alone, or none, leaves the
// raw bounds as they are.
TEST_F(InstanceStageTest, ALivePreviewInstancesRawStageBoundsAreScaledByTheMatrix)
{
    CPicShape* drawing = symbol.GetContent()->GetFirstChild()->GetFirstChild()->GetFirstChild()->GetCPicShapePtr();
    ASSERT_NE(drawing, nullptr);
    picshapetest::AddFilledRect(drawing, SRECT{0, 2000, 0, 1000}, 0xFF0000FFu);
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    MATRIX m{2 * fixed1, 0, 0, fixed1 / 2, 300, 100};
    instance.SetMatrix(&m);
    CPicBounds raw;
    raw.m_windowFirst = raw.m_windowLast = 0;
    raw.m_includeCenters = false;
    instance.GetRawBounds(&raw);
    ASSERT_FALSE(RectIsEmpty(&raw.m_rect));
    const long width = raw.m_rect.xmax - raw.m_rect.xmin, height = raw.m_rect.ymax - raw.m_rect.ymin;

    CPropertySymbol& definition = symbol.GetPropertySymbol();
    const struct
    {
        bool preview;
        bool linked;
        bool live;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.preview) + " " + std::to_string(c.linked));
        definition.m_livePreviewMovie.SetSwfBytes(c.preview ? std::vector<uint8_t>{1, 2, 3} : std::vector<uint8_t>{});
        definition.m_linkedLivePreviewMovie.SetSwfBytes(c.linked ? std::vector<uint8_t>{1, 2, 3}
                                                                 : std::vector<uint8_t>{});
        EXPECT_EQ(instance.IsLivePreview(), c.live);
        long x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(instance.stageBounds(1, 0, 0, x, y, w, h));
        EXPECT_EQ(x, raw.m_rect.xmin);
        EXPECT_EQ(y, raw.m_rect.ymin);
        EXPECT_EQ(w, c.live ? 2 * width : width);
        EXPECT_EQ(h, c.live ? height / 2 : height);
    }
    definition.m_livePreviewMovie.SetSwfBytes({});
    definition.m_linkedLivePreviewMovie.SetSwfBytes({});
}

// A selected instance's marks: outside the transform tools its registration
// cross and centre of rotation, or, placed in 3D, its translation axis
// (not while a 3D tool shows its own); in a transform mode the axis (in 3D)
// and the cross, no centre.
TEST_F(InstanceStageTest, ASelectedInstanceMarksItsCentreOrIn3DItsAxisAsTheToolAsks)
{
    int standIn = 0;
    auto* view = reinterpret_cast<CStagePlayerView*>(&standIn);
    const struct
    {
        bool in3D;
        bool transformMode;
        bool mode3D;
        bool centre;
        bool axis;
    } cases[] = {
        {false, false, false, true, false}, {true, false, false, false, true}, {true, false, true, false, false},
        {false, true, false, false, false}, {true, true, false, false, true},  {true, true, true, false, true},
    };
    int64_t under = parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.in3D) + " " + std::to_string(c.transformMode) + " " + std::to_string(c.mode3D));
        CPicSymbol instance(false);
        instance.SetLibraryPageLink(&symbol);
        MATRIX placed{fixed1, 0, 0, fixed1, 400, 200};
        instance.SetMatrix(&placed);
        if (c.in3D) {
            Matrix3D turned;
            turned.rotateAxis(1, 0.5f);
            instance.SetMatrix3D(turned, false);
        }
        instance.SetSelected(true);
        player.m_transformMode = c.transformMode;
        player.m_3DTransformMode = c.mode3D;
        DrawContext ctx = Context(0, ++under);
        ctx.view = view;
        StageDisplayObject* d = instance.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        ASSERT_NE(player.LastCall(d->Atom(), "Select"), nullptr);
        EXPECT_EQ(player.CallCount(d->Atom(), "DrawRegistrationCross"), 1);
        EXPECT_EQ(player.CallCount(d->Atom(), "DrawCenterOfRotation"), c.centre ? 1 : 0);
        EXPECT_EQ(player.CallCount(d->Atom(), "draw3DAxis"), c.axis ? 1 : 0);
        instance.SetSelected(false);
        instance.ClearStage(under, &player);
    }
    player.m_transformMode = player.m_3DTransformMode = false;
}

// The selection rectangle: the raw bounds of a flat instance, the bounds as
// placed for one in 3D, and the 3D mark when only its contents are in 3D.
TEST_F(InstanceStageTest, TheSelectionBoundsFollowTheInstancesPlacementIn3D)
{
    CPicShape* drawing = symbol.GetContent()->GetFirstChild()->GetFirstChild()->GetFirstChild()->GetCPicShapePtr();
    ASSERT_NE(drawing, nullptr);
    picshapetest::AddFilledRect(drawing, SRECT{0, 2000, 0, 1000}, 0xFF0000FFu);
    CPicSymbol flat(false);
    flat.SetLibraryPageLink(&symbol);
    MATRIX placed{fixed1, 0, 0, fixed1, 400, 200};
    flat.SetMatrix(&placed);
    SRECT r;
    bool is3D = true;
    flat.GetSelectionBounds(0, r, is3D);
    CPicBounds raw;
    raw.m_windowFirst = raw.m_windowLast = 0;
    raw.m_includeCenters = false;
    flat.GetRawBounds(&raw);
    EXPECT_FALSE(is3D);
    EXPECT_EQ(r.xmin, raw.m_rect.xmin);
    EXPECT_EQ(r.xmax, raw.m_rect.xmax);

    CPicSymbol turned(false);
    turned.SetLibraryPageLink(&symbol);
    turned.SetMatrix(&placed);
    Matrix3D m;
    m.rotateAxis(1, 0.5f);
    turned.SetMatrix3D(m, false);
    turned.GetSelectionBounds(0, r, is3D);
    CPicBounds shown;
    shown.m_windowFirst = shown.m_windowLast = 0;
    turned.GetBounds(&shown, false, true);
    EXPECT_FALSE(is3D);
    EXPECT_EQ(r.xmin, shown.m_rect.xmin);
    EXPECT_EQ(r.xmax, shown.m_rect.xmax);

    // The instance placed flat with a 3D instance inside.
    CDocumentPage outer;
    outer.SetContent(new CPicPage);
    auto* layer = new CPicLayer;
    outer.GetContent()->AddChild(layer, CPicObj::kLast);
    auto* inner = new CPicSymbol(false);
    inner->SetLibraryPageLink(&symbol);
    inner->SetMatrix3D(m, false);
    layer->Create()->AddChild(inner);
    CPicSymbol holder(false);
    holder.SetLibraryPageLink(&outer);
    ASSERT_TRUE(holder.Has3DInside(true, false));
    holder.GetSelectionBounds(0, r, is3D);
    EXPECT_TRUE(is3D);
    inner->SetLibraryPageLink(nullptr);
}

// Invalidating 3D: an instance placed in 3D (or, for the movie, holding 3D
// inside) is marked changed for the stage; a flat one is left alone. Asked
// for 3D bounds, the player draws them only for 3D content.
TEST_F(InstanceStageTest, ThreeDInvalidationAndBoundsReachOnlyInstancesWith3D)
{
    CPicSymbol flat(false);
    flat.SetLibraryPageLink(&symbol);
    flat.Invalidate3DChildren();
    EXPECT_EQ(flat.GetChanged(), 0u);
    EXPECT_FALSE(flat.Invalidate3DMovie());
    EXPECT_EQ(flat.GetChanged(), 0u);
    flat.Select3DMovieBound(&player, true, true);
    EXPECT_FALSE(player.GetDraw3DBounds());

    CPicSymbol turned(false);
    turned.SetLibraryPageLink(&symbol);
    Matrix3D m;
    m.rotateAxis(0, 0.25f);
    turned.SetMatrix3D(m, false);
    turned.Invalidate3DChildren();
    EXPECT_EQ(turned.GetChanged(), 1u);
    turned.SetChanged(0);
    EXPECT_TRUE(turned.Invalidate3DMovie());
    EXPECT_EQ(turned.GetChanged(), 1u);
    turned.Select3DMovieBound(&player, true, false);
    EXPECT_TRUE(player.GetDraw3DBounds());

    // A symbol holding itself stops walking.
    auto* self = new CPicSymbol(false);
    self->SetLibraryPageLink(&symbol);
    self->SetMatrix3D(m, false);
    symbol.GetContent()->GetFirstChild()->GetFirstChild()->AddChild(self);
    EXPECT_TRUE(turned.Invalidate3DMovie());
    turned.Select3DMovieBound(&player, true, true);
    self->SetLibraryPageLink(nullptr);
}

// Leaving the stage, an instance's contents leave with it; its display
// objects are drawn afresh if it comes back.
TEST_F(InstanceStageTest, RemovedFromTheStageTheContentsGoToo)
{
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    DrawContext ctx = Context(1, parent);
    StageDisplayObject* d = instance.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    ctx = Context(1, parent + 1);
    StageDisplayObject* second = instance.stageDraw(&ctx);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(symbol.GetContent()->DisplayObjectUnder(d->content()), nullptr);
    ASSERT_NE(symbol.GetContent()->DisplayObjectUnder(second->content()), nullptr);
    const auto dContent = d->content(), secondContent = second->content();
    instance.RemoveFromStage();
    EXPECT_FALSE(instance.HasStagePresence());
    EXPECT_EQ(symbol.GetContent()->DisplayObjectUnder(dContent), nullptr);
    EXPECT_EQ(symbol.GetContent()->DisplayObjectUnder(secondContent), nullptr);
    EXPECT_TRUE(Returned(d));
    EXPECT_TRUE(Returned(second));
}

// A changed symbol: the instance drops its cached answers, is invalidated
// with the changed area placed by its matrix, and a selected one shows its
// selection again.
TEST_F(InstanceStageTest, AChangedSymbolInvalidatesTheInstanceWhereItChangedAndReselects)
{
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    MATRIX placed{fixed1, 0, 0, fixed1, 400, 200};
    instance.SetMatrix(&placed);
    int standIn = 0;
    DrawContext ctx = Context(0, parent);
    ctx.view = reinterpret_cast<CStagePlayerView*>(&standIn);
    instance.SetSelected(true);
    StageDisplayObject* d = instance.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    const int selects = player.CallCount(d->Atom(), "Select");
    instance.GetUpdate().Clear();
    CPicUpdate changed;
    SRECT area{100, 300, 0, 50};
    changed.Add(&area);
    instance.SymbolChanged(&changed);
    EXPECT_EQ(player.CallCount(d->Atom(), "Select"), selects + 1) << "shown again";
    EXPECT_LE(instance.GetUpdate().GetBounds().xmin, 500);
    EXPECT_GE(instance.GetUpdate().GetBounds().xmax, 700);
    EXPECT_LE(instance.GetUpdate().GetBounds().ymin, 200);
    instance.SetSelected(false);
    instance.SymbolChanged();
    EXPECT_EQ(player.CallCount(d->Atom(), "Select"), selects + 1) << "not selected: not shown";
    instance.ClearStage(parent, &player);
}

// A changed tab-order mode walks the page: every instance on it and inside
// the symbols it shows sets its tab labels again, each once however often
// it is shown.
TEST_F(InstanceStageTest, TheTabOrderWalkReachesInstancesInsideSymbolsOnce)
{
    CDocumentPage outer;
    outer.SetContent(new CPicPage);
    auto* layer = new CPicLayer;
    outer.GetContent()->AddChild(layer, CPicObj::kLast);
    auto* inner = new CPicSymbol(false);
    inner->SetLibraryPageLink(&symbol);
    layer->Create()->AddChild(inner);

    CPicLayer* shown = t.AddLayer({1});
    auto* first = new CPicSymbol(false);
    first->SetLibraryPageLink(&outer);
    auto* second = new CPicSymbol(false);
    second->SetLibraryPageLink(&outer);
    shown->FindFrame(0)->AddChild(first);
    shown->FindFrame(0)->AddChild(second);
    DrawContext ctx = Context(0, parent);
    ASSERT_NE(t.content->stageDraw(&ctx), nullptr);
    ASSERT_EQ(inner->StageDisplays().size(), 2u) << "shown inside each outer instance";
    const auto labels = [&](CPicObj* object) {
        int n = 0;
        for (const auto& [under, d] : object->StageDisplays())
            n += player.CallCount(d->Atom(), "tabOrder");
        return n;
    };
    const int innerBefore = labels(inner), firstBefore = labels(first), secondBefore = labels(second);

    std::vector<CPicObj*> seen;
    t.content->stageUpdateTabOrderMode(seen);
    EXPECT_EQ(labels(inner), innerBefore + 2) << "once, both of its display objects";
    EXPECT_EQ(labels(first), firstBefore + 1);
    EXPECT_EQ(labels(second), secondBefore + 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), inner), 1);
    t.content->stageUpdateTabOrderMode(seen);
    EXPECT_EQ(labels(inner), innerBefore + 2) << "already done in this walk";

    t.content->ClearStage(parent, &player);
    inner->SetLibraryPageLink(nullptr);
    first->SetLibraryPageLink(nullptr);
    second->SetLibraryPageLink(nullptr);
}

// Each object's drawing ends with the player's cache flushed; a 3D drag's
// elements reach the active display object through the player, and only
// that one.
TEST_F(InstanceStageTest, DrawingFlushesThePlayersCacheAndA3DDragMovesTheActiveDisplay)
{
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    const double elements[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 20, 10, 5, 1};
    CPicObj& object = instance;
    object.UpdateDisplayTransform(elements, &player);
    EXPECT_EQ(player.m_log.size(), 0u) << "nothing shown: nothing to move";

    int flushes = player.m_cacheFlushes;
    DrawContext passive = Context(0, parent);
    StageDisplayObject* other = instance.stageDraw(&passive);
    EXPECT_GT(player.m_cacheFlushes, flushes);
    flushes = player.m_cacheFlushes;
    DrawContext active = Context(0, parent + 1);
    active.flags |= kDrawActiveView;
    StageDisplayObject* d = instance.stageDraw(&active);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(player.m_cacheFlushes, flushes + 3) << "after the instance's drawing, its timeline's and its layer's";

    object.UpdateDisplayTransform(elements, nullptr);
    const auto* moved = player.LastCall(d->Atom(), "Apply3DTransform");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(player.Numbers(moved), std::vector<double>(elements, elements + 16));
    EXPECT_EQ(player.LastCall(other->Atom(), "Apply3DTransform"), nullptr);
    instance.RemoveFromStage();
}

// Shown through its exported bitmap, an instance draws the bitmap object
// (placed by its own matrix) into its content instead of the symbol, with
// its own transform cleared and no bitmap cache.
TEST(InstanceStageBitmap, AnInstanceShowingItsExportedBitmapDrawsTheBitmapInsteadOfItsSymbol)
{
    symboltest::SymbolDocument t;
    CDocumentPage* page = t.AddSymbol(1, {1}, {0});
    auto* box = new CPicShape(false);
    picshapetest::AddFilledRect(box, SRECT{0, 1000, 0, 600}, 0xFFFF0000u);
    page->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(box, CPicObj::kLast);
    CPicSymbol* instance = t.Place(page);
    MATRIX placed{fixed1, 0, 0, fixed1, 400, 200};
    instance->SetMatrix(&placed);
    instance->SetCacheAsBitmap(true);
    ASSERT_TRUE(instance->SetBitmapMode(2));
    RecordingStagePlayer player;
    DrawContext ctx;
    ctx.player = &player;
    ctx.parentKey = 9001;
    ctx.flags = kDrawPass;
    StageDisplayObject* d = instance->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    CPicBitmap* shown = instance->GetBitmapObject();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->DisplayObjectUnder(d->content()), nullptr) << "the bitmap drawn into the content";
    EXPECT_EQ(page->GetContent()->DisplayObjectUnder(d->content()), nullptr) << "the symbol is not";
    EXPECT_TRUE(player.DisplayOf(d).transformCleared);
    EXPECT_EQ(player.Text(player.Property(d->content(), "cacheAsBitmap")), "false");
    EXPECT_EQ(instance->stageFrameForFrameNumber(0), shown);

    // A panel dragging a value shows the symbol itself meanwhile, the bitmap
    // again after; the contents drawn the old way leave each time.
    EXPECT_FALSE(instance->OverrideSymbolBitmap(false));
    EXPECT_FALSE(shown->HasStagePresence()) << "the bitmap left the content";
    EXPECT_NE(page->GetContent()->DisplayObjectUnder(d->content()), nullptr) << "the symbol drawn instead";
    EXPECT_EQ(instance->stageFrameForFrameNumber(0), nullptr);
    EXPECT_TRUE(instance->OverrideSymbolBitmap(true));
    EXPECT_EQ(page->GetContent()->DisplayObjectUnder(d->content()), nullptr) << "the symbol left";
    shown = instance->GetBitmapObject();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->DisplayObjectUnder(d->content()), nullptr) << "the bitmap back";

    // Export switched off: the symbol is shown and the stage's cache flushed.
    const int flushes = player.m_cacheFlushes;
    ASSERT_TRUE(instance->SetBitmapMode(1));
    EXPECT_NE(page->GetContent()->DisplayObjectUnder(d->content()), nullptr);
    EXPECT_GT(player.m_cacheFlushes, flushes);
    ASSERT_TRUE(instance->SetBitmapMode(2));
    shown = instance->GetBitmapObject();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->DisplayObjectUnder(d->content()), nullptr) << "on again: the bitmap";
    EXPECT_EQ(page->GetContent()->DisplayObjectUnder(d->content()), nullptr);

    EXPECT_TRUE(instance->ClearStage(9001, &player));
    EXPECT_FALSE(shown->HasStagePresence()) << "the bitmap leaves with the instance";

    // The player going: the bitmap object forgets its display objects too,
    // stale or not.
    ctx = DrawContext{};
    ctx.player = &player;
    ctx.parentKey = 9002;
    ctx.flags = kDrawPass;
    ASSERT_NE(instance->stageDraw(&ctx), nullptr);
    ASSERT_TRUE(shown->HasStagePresence());
    instance->SetBitmapObjectDirty(true);
    instance->ReleaseStagePlayerDisplayObjs(&player);
    EXPECT_FALSE(instance->HasStagePresence());
    EXPECT_FALSE(shown->HasStagePresence()) << "no display object left to the freed player's memory";
}

// Redrawing an instance's contents works on each of its display objects but
// those marked to keep theirs, each at the frame its parent shows.
TEST_F(InstanceStageTest, RedrawingTheContentsSkipsDisplayObjectsMarkedToKeepThem)
{
    constexpr uint32_t kKeepContents = 0x4000000;
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    DrawContext first = Context(1, parent);
    DrawContext second = Context(2, parent + 1);
    StageDisplayObject* a = instance.stageDraw(&first);
    StageDisplayObject* b = instance.stageDraw(&second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    const struct {
        bool keepA, keepB;
        long shownA, shownB;
    } cases[] = {{false, false, 1, 2}, {true, false, -7, 2}, {false, true, 1, -7}, {true, true, -7, -7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.keepA) + std::to_string(c.keepB));
        a->SymbolFrameNumber(-7);
        b->SymbolFrameNumber(-7);
        a->SetFlag(kKeepContents, c.keepA);
        b->SetFlag(kKeepContents, c.keepB);
        instance.stageRedrawSymbolGuts();
        EXPECT_EQ(a->SymbolFrameNumber(), c.shownA);
        EXPECT_EQ(b->SymbolFrameNumber(), c.shownB);
    }
    // One display object alone, whatever its mark.
    a->SymbolFrameNumber(-7);
    b->SymbolFrameNumber(-7);
    instance.stageRedrawSymbolGuts(b);
    EXPECT_EQ(a->SymbolFrameNumber(), -7);
    EXPECT_EQ(b->SymbolFrameNumber(), 2);
    instance.stageRedrawSymbolGuts(nullptr);
    instance.ClearStage(parent, &player);
    instance.ClearStage(parent + 1, &player);
}

// Switching to the exported bitmap redraws every display object's contents
// and flushes the player's cache; an instance not on the stage does nothing.
TEST_F(InstanceStageTest, SwitchingToTheBitmapRedrawsTheContentsAndFlushesThePlayer)
{
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    instance.SwitchedToBitmapObject();
    EXPECT_EQ(player.m_cacheFlushes, 0);
    DrawContext first = Context(1, parent);
    DrawContext second = Context(2, parent + 1);
    StageDisplayObject* a = instance.stageDraw(&first);
    StageDisplayObject* b = instance.stageDraw(&second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int flushes = player.m_cacheFlushes;
    a->SymbolFrameNumber(-7);
    b->SymbolFrameNumber(-7);
    instance.SwitchedToBitmapObject();
    EXPECT_GT(player.m_cacheFlushes, flushes) << "the player's cache is flushed";
    EXPECT_EQ(a->SymbolFrameNumber(), 1);
    EXPECT_EQ(b->SymbolFrameNumber(), 2);
    instance.ClearStage(parent, &player);
    instance.ClearStage(parent + 1, &player);
}

// Redrawn on its own, a display object is updated when it stops showing an
// empty first frame, and whenever it shows one unless it keeps no colour
// transform.
TEST_F(InstanceStageTest, RedrawingOneDisplayObjectUpdatesItAsItsEmptyMarkAsks)
{
    constexpr uint32_t kNoColour = 0x1000000;
    CDocumentPage blankFirst;
    MakeBlankFirst(blankFirst);
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&blankFirst);
    DrawContext atEmpty = Context(0, parent);
    DrawContext atShape = Context(1, parent + 1);
    StageDisplayObject* empty = instance.stageDraw(&atEmpty);
    StageDisplayObject* shape = instance.stageDraw(&atShape);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(empty->Flags() & StageDisplayObject::kEmptySymbol);
    ASSERT_FALSE(shape->Flags() & StageDisplayObject::kEmptySymbol);
    const struct {
        bool showsEmpty, wasMarked, noColour, updated;
    } cases[] = {
        {false, false, false, false}, {false, false, true, false}, {false, true, false, true},
        {false, true, true, true},    {true, false, false, true},  {true, false, true, false},
        {true, true, false, true},    {true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.showsEmpty) + std::to_string(c.wasMarked) + std::to_string(c.noColour));
        StageDisplayObject* d = c.showsEmpty ? empty : shape;
        d->SetFlag(StageDisplayObject::kEmptySymbol, c.wasMarked);
        d->SetFlag(kNoColour, c.noColour);
        const int updates = player.CallCount(d->Atom(), "ApplyBlendMode");
        instance.stageRedrawSymbolGuts(d);
        EXPECT_EQ((d->Flags() & StageDisplayObject::kEmptySymbol) != 0, c.showsEmpty);
        EXPECT_EQ(player.CallCount(d->Atom(), "ApplyBlendMode") - updates, c.updated ? 1 : 0);
    }
    instance.ClearStage(parent, &player);
    instance.ClearStage(parent + 1, &player);
}

// A frame's update redraws the contents of a display object whose symbol
// frame changed: it leaves the empty mark when the frame shows something,
// and takes it on an empty first frame only when drawn inside a symbol
// (flag 0x2); drawn straight on the timeline it keeps the mark it has. An
// unchanged symbol frame redraws nothing and leaves the mark as it is.
TEST_F(InstanceStageTest, AFramesUpdateMarksAnEmptyFirstFrameOnlyInsideASymbol)
{
    constexpr uint32_t kInsideSymbol = 0x2;
    CDocumentPage blankFirst;
    MakeBlankFirst(blankFirst);
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&blankFirst);
    DrawContext ctx = Context(1, parent);
    StageDisplayObject* d = instance.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    const struct {
        bool insideSymbol;
        int frame;   // 0 is empty
        bool changed, wasMarked, marked;
    } cases[] = {
        {true, 0, true, false, true},    {true, 0, true, true, true},     {false, 0, true, false, false},
        {false, 0, true, true, true},    {true, 1, true, true, false},    {false, 1, true, true, false},
        {true, 1, true, false, false},   {false, 1, false, true, true},   {true, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.insideSymbol) + " frame " + std::to_string(c.frame) +
                     std::to_string(c.changed) + std::to_string(c.wasMarked));
        d->FrameNumber(c.frame);
        d->SymbolFrameNumber(c.changed ? -1 : c.frame);
        d->SetFlag(kInsideSymbol, c.insideSymbol);
        d->SetFlag(StageDisplayObject::kEmptySymbol, c.wasMarked);
        const size_t drawn = player.m_log.size();
        EXPECT_TRUE(instance.UpdateSelf(&player));
        EXPECT_EQ(d->SymbolFrameNumber(), c.frame);
        EXPECT_EQ((d->Flags() & StageDisplayObject::kEmptySymbol) != 0, c.marked);
        const bool redrawn = std::any_of(player.m_log.begin() + static_cast<std::ptrdiff_t>(drawn), player.m_log.end(),
                                         [](const std::string& l) { return l.rfind("AddChildToParentAt", 0) == 0; });
        EXPECT_EQ(redrawn, c.changed) << "the contents placed again";
    }
    instance.ClearStage(parent, &player);
}

// The switch to or from the exported bitmap ends with each player that
// shows the instance flushed once, however many of its display objects
// that player holds.
TEST_F(InstanceStageTest, SwitchingToTheBitmapFlushesEachPlayerOnce)
{
    // No symbol: its contents are the broken look, which flushes nothing.
    CPicSymbol instance(false);
    RecordingStagePlayer second;
    DrawContext first = Context(0, parent);
    DrawContext again = Context(0, parent + 1);
    DrawContext elsewhere = Context(0, parent + 2);
    elsewhere.player = &second;
    ASSERT_NE(instance.stageDraw(&first), nullptr);
    ASSERT_NE(instance.stageDraw(&again), nullptr);
    ASSERT_NE(instance.stageDraw(&elsewhere), nullptr);
    ASSERT_EQ(instance.StageDisplays().size(), 3u);
    const int flushes = player.m_cacheFlushes;
    const int secondFlushes = second.m_cacheFlushes;
    instance.SwitchedToBitmapObject();
    EXPECT_EQ(player.m_cacheFlushes - flushes, 1) << "two display objects, one player";
    EXPECT_EQ(second.m_cacheFlushes - secondFlushes, 1);
    instance.ReleaseStagePlayerDisplayObjs(&second);
    instance.ReleaseStagePlayerDisplayObjs(&player);
}

// The instance's own change repaints a square of 100 twips each side of its
// registration point and, when it has one, of 40 twips each side of its
// transformation point.
TEST_F(InstanceStageTest, TheMarkersAddTheirSquaresToTheUpdate)
{
    const struct {
        const char* what;
        SPOINT at;
        bool centred;
        SPOINT centre;
        SRECT update;
    } cases[] = {
        {"registration alone", {400, 200}, false, {0, 0}, {300, 500, 100, 300}},
        {"at the origin", {0, 0}, false, {0, 0}, {-100, 100, -100, 100}},
        {"a transformation point apart", {400, 200}, true, {1000, 50}, {300, 1040, 10, 300}},
        {"a transformation point inside", {400, 200}, true, {450, 250}, {300, 500, 100, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPicSymbol instance(false);
        instance.SetLibraryPageLink(&symbol);
        MATRIX placed{fixed1, 0, 0, fixed1, c.at.x, c.at.y};
        instance.SetMatrix(&placed);
        if (c.centred)
            instance.SetCenter(&c.centre);
        instance.GetUpdate().Clear();
        instance.AddRegAndCenterToSelfUpdate();
        const SRECT& got = instance.GetUpdate().GetBounds();
        EXPECT_EQ(got.xmin, c.update.xmin);
        EXPECT_EQ(got.xmax, c.update.xmax);
        EXPECT_EQ(got.ymin, c.update.ymin);
        EXPECT_EQ(got.ymax, c.update.ymax);
        instance.SetLibraryPageLink(nullptr);
    }
}

// An object whose matrix, read while it is dragged, drags it once more (as
// a player answering a move with one of its own would).
class DraggedAgain : public CPicObj
{
public:
    DraggedAgain() : CPicObj(false) {}
    int GetMatrix(MATRIX* m) override
    {
        if (IStagePlayer* p = std::exchange(againOn, nullptr))
            DragSelf(p, &again, 0);
        return CPicObj::GetMatrix(m);
    }
    IStagePlayer* againOn = nullptr;
    MATRIX again{fixed1, 0, 0, fixed1, 2000, 2000};
};

// A drag of an object already being dragged does nothing: each display
// object is moved once, by the outer drag; the drag over, the next one
// moves it again.
TEST_F(ObjectStageTest, ADragInsideADragOfTheSameObjectDoesNothing)
{
    DraggedAgain object;
    DrawContext first = Context(0, parent);
    DrawContext second = Context(0, parent + 1);
    StageDisplayObject* a = object.stageDraw(&first);
    StageDisplayObject* b = object.stageDraw(&second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    MATRIX move{fixed1, 0, 0, fixed1, 200, 0};
    for (bool reentered : {true, false}) {
        SCOPED_TRACE(reentered);
        object.againOn = reentered ? &player : nullptr;
        const int movesA = player.CallCount(a->Atom(), "TransformRaw");
        const int movesB = player.CallCount(b->Atom(), "TransformRaw");
        object.DragSelf(&player, &move, 0);
        EXPECT_EQ(object.againOn, nullptr);
        for (auto [d, before] : {std::pair{a, movesA}, {b, movesB}}) {
            EXPECT_EQ(player.CallCount(d->Atom(), "TransformRaw"), before + 1);
            const auto* moved = player.LastCall(d->Atom(), "TransformRaw");
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(player.Numbers(moved)[4], 10) << "the outer drag's move, in pixels";
            EXPECT_EQ(player.Numbers(moved)[5], 0);
        }
    }
    object.ClearStage(parent, &player);
    object.ClearStage(parent + 1, &player);
}

// A symbol's page that notes the context each drawing of it as an
// instance's contents is given.
class ContextNotingPage : public CPicPage
{
public:
    void stageDrawSymbol(DrawContext* ctx) override
    {
        flags.push_back(ctx->flags);
        CPicPage::stageDrawSymbol(ctx);
    }
    std::vector<uint32_t> flags;
};

// An instance's contents are drawn in a context of their own, whether the
// instance is drawn, its contents redrawn alone or brought to another
// frame: it always carries 0x82, the view's live buttons (0x800) as the
// instance was drawn, and 0x4000 when the display object is drawn without
// effects (either of 0x4008).
TEST_F(InstanceStageTest, TheContentsContextCarriesLiveButtonsAndNoEffects)
{
    CDocumentPage noted;
    auto* page = new ContextNotingPage;
    noted.SetContent(page);
    auto* layer = new CPicLayer;
    page->AddChild(layer, CPicObj::kLast);
    for (int i = 0; i < 3; ++i) {
        layer->Create()->AddChild(new CPicShape(false));
    }
    const struct {
        uint32_t flags;
        bool buttons, noEffects;
    } cases[] = {
        {0, false, false},     {0x800, true, false},  {0x8, false, true},
        {0x4000, false, true}, {0x4008, false, true}, {0x4808, true, true},
    };
    enum Path { kDrawn, kRedrawn, kOtherFrame };
    int64_t under = parent;
    for (const auto& c : cases) {
        for (Path path : {kDrawn, kRedrawn, kOtherFrame}) {
            char trace[32];
            std::snprintf(trace, sizeof trace, "0x%x path %d", c.flags, static_cast<int>(path));
            SCOPED_TRACE(trace);
            CPicSymbol instance(false);
            instance.SetLibraryPageLink(&noted);
            DrawContext ctx = Context(1, ++under);
            ctx.flags |= c.flags;
            StageDisplayObject* d = instance.stageDraw(&ctx);
            ASSERT_NE(d, nullptr);
            if (path == kRedrawn) {
                instance.stageRedrawSymbolGuts(d);
            } else if (path == kOtherFrame) {
                d->SymbolFrameNumber(-7);
                instance.UpdateSelf(&player);
            }
            ASSERT_EQ(page->flags.size(), path == kDrawn ? 1u : 2u);
            const uint32_t inner = page->flags.back();
            EXPECT_EQ(inner & 0x82, 0x82u);
            EXPECT_EQ((inner & 0x800) != 0, c.buttons);
            EXPECT_EQ((inner & 0x4000) != 0, c.noEffects);
            page->flags.clear();
            instance.ClearStage(under, &player);
            instance.SetLibraryPageLink(nullptr);
        }
    }
}

} // namespace object_stage_tests
