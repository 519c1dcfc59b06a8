// A keyframe span on the live stage: a shape tween's later frames as one
// display shape drawing the tween at the frame, a frame shown twice kept,
// and the edges the player asks of the span.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Geometry/DrawingAssistant.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TimelineFixture.h"

namespace frame_stage_tests {

namespace {

// Adds a filled rectangle to whatever the shape already holds; the fifth point repeats the first
// to close the path. ASSERT_EQ leaves by a plain return, so a helper that uses it has to return
// void.
void AddBox(SHAPE* shape, SCOORD x, SCOORD y, SCOORD w, SCOORD h)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xffff0000;
    const uint16_t index = ShapeFindFill(shape, &fill);
    const SPOINT pts[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    PATH path;
    PathInit(&path);
    for (const SPOINT& p : pts)
        PathAddPoint(&path, &p, 0, 0, 6);
    ASSERT_EQ(ShapeAddPath(shape, &path, 0, 0, index), 0);
    PathFree(&path);
    ShapeSimplify(shape);
}

// Counts keyframes, not timeline frames: in a layer made with {5, 1}, index 1 is the second
// keyframe, which starts at frame 5. Too few children give null.
CPicFrame* Frame(CPicLayer* layer, int i)
{
    CPicObj* child = layer->GetFirstChild();
    for (; child && i > 0; --i)
        child = child->GetNext();
    return child ? child->GetCPicFramePtr() : nullptr;
}

// Matches only at the start of an entry, so asking for "BuildShape" does not find
// "BuildMorphShape".
bool Contains(const std::vector<std::string>& log, const std::string& start)
{
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

} // namespace

// A square tweened over five frames into a wider rectangle.
class MorphStageTest : public ::testing::Test
{
protected:
    // Only the width differs between the keyframes, 100 against 300, so a tweened frame can be
    // told from the first keyframe by being wider than 100.
    MorphStageTest()
    {
        gAssistant.Update();
        AddBox(&first->shape, 0, 0, 100, 100);
        AddBox(&second->shape, 0, 0, 300, 100);
        // The low byte of the key mode selects the kind of span; it alone is replaced, and the
        // higher bits of the default stay.
        first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
        // Comes after both shapes are filled, so that the tween is built from the finished ones.
        first->SetMorphDirty();
    }
    // First and last frame equal the asked one, so the context covers a single frame. Each context
    // has kDrawPass, and `extra` adds the flags a case is about.
    DrawContext Context(int frame, uint32_t extra = 0)
    {
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = parent;
        ctx.frame = ctx.firstFrame = ctx.lastFrame = frame;
        ctx.flags = kDrawPass | extra;
        return ctx;
    }
    int ShapeCalls(StageDisplayObject* d, const std::string& name)
    {
        return player.CallCount(d->content(), name);
    }
    std::vector<double> LastDrawFrame(StageDisplayObject* d)
    {
        return player.Numbers(player.LastCall(d->content(), "DrawFrame"));
    }

    // The order of these members matters: the layer comes from the document and the keyframes from
    // the layer, all before the constructor's body draws into them.
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({5, 1});
    CPicFrame* first = Frame(layer, 0);
    CPicFrame* second = Frame(layer, 1);
    RecordingStagePlayer player;
    const int64_t parent = 4401;
};

TEST_F(MorphStageTest, LaterFramesAreOneDisplayShapeDrawingTheTweenWithTheContextsFlags)
{
    DrawContext ctx = Context(0);
    StageDisplayObject* d = first->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(LastDrawFrame(d), std::vector<double>{0}) << "the keyframe is drawn as its content";
    EXPECT_EQ(d->FrameNumber(), 0);

    const long outline = static_cast<long>(0x80000000u);
    // In each case `set` and `clear` share no bit and together make 0xC6800000: 0x80000000 with
    // 0x46800000 for outlines, 0x800000 with 0xC6000000 for flattened. A drawing thus settles all
    // of these bits, and since the cases reuse one display object, nothing of the case before may
    // remain.
    const struct
    {
        const char* name;
        int frame;
        uint32_t flags;
        long set;
        long clear;
    } cases[] = {
        {"filled", 1, 0, 0, static_cast<long>(0xC6800000u)},
        {"outlines", 2, 0x8, outline, 0x46800000L},
        {"other outlines", 3, 0x4000, outline, 0x46800000L},
        {"flattened", 4, 0x2, 0x800000L, static_cast<long>(0xC6000000u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.m_log.clear();
        ctx = Context(c.frame, c.flags);
        EXPECT_EQ(first->stageDraw(&ctx), d) << "one display object under the parent";
        EXPECT_EQ(d->FrameNumber(), c.frame);
        EXPECT_EQ(LastDrawFrame(d), std::vector<double>{double(c.frame)});
        const RecordingStagePlayer::ShapeState shape = player.ShapeOf(d);
        EXPECT_EQ(shape.first, c.set);
        EXPECT_EQ(shape.second, c.clear);
        CPicBounds at;
        // A window of one frame makes GetBounds measure the tween there and not over the whole
        // span.
        at.m_windowFirst = at.m_windowLast = c.frame;
        first->GetBounds(&at);
        EXPECT_EQ(shape.bounds.xmax - shape.bounds.xmin, at.m_rect.xmax - at.m_rect.xmin);
        EXPECT_GT(shape.bounds.xmax - shape.bounds.xmin, 100) << "wider than the keyframe's square";
        EXPECT_EQ(player.m_children[parent], std::vector<long long>{d->Atom()});
        // The count runs on across the cases although the log is emptied each time: 1 after frame
        // 1, 4 after frame 4. The drawing at the keyframe adds none.
        EXPECT_EQ(player.CallCount(d->Atom(), "RemoveChildrenFromContentSprite"), 1 + (&c - cases));
        EXPECT_FALSE(player.DisplayOf(d).selectionSprite);
        const std::string atom = std::to_string(d->Atom());
        for (const char* cleared : {"ClearTransform ", "ClearColorTransform ", "ClearFilters "})
            EXPECT_TRUE(Contains(player.m_log, cleared + atom)) << cleared;
    }

    // The same local frame again, not forced: the first call's drawing.
    const int drawn = ShapeCalls(d, "DrawFrame");
    const int loads = ShapeCalls(d, "SetFlagsAndBounds");
    // Repeats the last case exactly, frame 4 with flag 0x2, so both counters must stand still. The
    // next request differs only by 0x40, so the added drawing can come from nothing else.
    ctx = Context(4, 0x2);
    EXPECT_EQ(first->stageDraw(&ctx), d);
    EXPECT_EQ(ShapeCalls(d, "DrawFrame"), drawn);
    EXPECT_EQ(ShapeCalls(d, "SetFlagsAndBounds"), loads);
    ctx = Context(4, 0x2 | 0x40);
    EXPECT_EQ(first->stageDraw(&ctx), d);
    EXPECT_EQ(ShapeCalls(d, "DrawFrame"), drawn + 1) << "forced";

    // Back at the keyframe the content is drawn again.
    ctx = Context(0);
    EXPECT_EQ(first->stageDraw(&ctx), d);
    EXPECT_EQ(LastDrawFrame(d), std::vector<double>{0});
    EXPECT_EQ(d->FrameNumber(), 0);
}

// The span's update gives each later frame's display shape that frame's
// bounds.
TEST_F(MorphStageTest, AnUpdateGivesEachLaterFrameItsBounds)
{
    StageDisplayObject* shown[2] = {};
    for (int i = 0; i < 2; ++i) {
        DrawContext ctx = Context(2 + i);
        // Different parents, 4401 and 4402, give the keyframe two display objects, which stay at
        // frames 2 and 3 side by side.
        ctx.parentKey = parent + i;
        shown[i] = first->stageDraw(&ctx);
        ASSERT_NE(shown[i], nullptr);
    }
    AddBox(&first->shape, 0, 0, 100, 900);   // the keyframe grows taller
    // The drawings above already needed the tween, so it has to be marked as outdated before the
    // update.
    first->SetMorphDirty();
    // No stageDraw follows: the new bounds must reach both display objects through the update
    // alone.
    first->UpdateSelf(&player);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CPicBounds at;
        at.m_windowFirst = at.m_windowLast = 2 + i;
        first->GetBounds(&at);
        // The fourth number is the height in pixels, while shapes use twentieths of a pixel: the
        // 100 units of the old square are 5.
        const std::vector<double> n = player.Numbers(player.LastCall(shown[i]->content(), "SetBoundsDirect"));
        ASSERT_EQ(n.size(), 4u);
        EXPECT_EQ(n[3], (at.m_rect.ymax - at.m_rect.ymin) / 20.0);
        EXPECT_GT(n[3], 100 / 20.0) << "taller than before";
    }
}

// A keyframe's update answers its drawing's: false while the drawing's
// change is still to be reported, except in a page whose symbol type is 5,
// whose keyframes always answer true.
TEST_F(MorphStageTest, AnUpdateAnswersTheDrawingsAnswerOrTrueInAPageOfType5)
{
    DrawContext ctx = Context(2);
    ASSERT_NE(first->stageDraw(&ctx), nullptr);
    // Kept to be restored at the end. It must differ from 5, or the first two cases would not test
    // the ordinary answer.
    const int type = t.scene.GetSymbolType();
    ASSERT_NE(type, 5);
    const struct
    {
        bool notified;
        int pageType;
        bool answer;
    } cases[] = {{false, type, true}, {true, type, false}, {true, 5, true}, {false, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.notified) + " " + std::to_string(c.pageType));
        t.scene.SetSymbolType(c.pageType);
        // Set or cleared anew for each case, so that none depends on what the update before it did
        // to the flag.
        first->shape.flags = c.notified ? (first->shape.flags | SHAPE::shapeChangeNotified)
                                        : (first->shape.flags & ~SHAPE::shapeChangeNotified);
        EXPECT_EQ(first->UpdateSelf(&player), c.answer);
    }
    first->shape.flags &= ~SHAPE::shapeChangeNotified;
    t.scene.SetSymbolType(type);
}

// A pose's later frames draw the frame without its objects, the keyframe
// with them.
TEST(PoseStage, ALaterFrameDrawsThePoseWithoutTheKeyframesObjects)
{
    TimelineDocument t;
    CPicFrame* key = t.AddLayer({5})->FindFrame(0);
    key->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kPose);
    ASSERT_EQ(key->GetSpanType(), CPicFrame::kPose);
    auto* bone = new CPicShape(false);
    key->AddChild(bone);
    RecordingStagePlayer player;
    // The later frame goes first, when the bone has never been shown, so its absence there is not
    // the result of a removal.
    for (const int frame : {2, 0}) {
        SCOPED_TRACE(frame);
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 4404;
        ctx.frame = frame;
        ctx.flags = kDrawPass | 0x40;
        StageDisplayObject* d = key->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->FrameNumber(), frame);
        EXPECT_EQ(bone->DisplayObjectUnder(d->Atom()) != nullptr, frame == 0);
        EXPECT_EQ(ctx.flags, kDrawPass | 0x40) << "the caller's flags come back";
    }
    // The player is declared after the document and so is destroyed before it; the display objects
    // are released while both still exist.
    key->ReleaseStagePlayerDisplayObjs(&player);
}

// A pose drawn where the objects take the highlight (0x20) takes it for its
// bones when none is named yet, but only within its own drawing: the
// objects drawn after it see the highlight parent the drawing came with,
// at the keyframe and at a later frame alike.
TEST(PoseStage, APoseTakesTheHighlightOnlyWithinItsOwnDrawing)
{
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({5});
    CPicFrame* key = layer->FindFrame(0);
    key->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kPose);
    ASSERT_EQ(key->GetSpanType(), CPicFrame::kPose);
    key->AddChild(new CPicShape(false));
    CPicShape named(false);
    RecordingStagePlayer player;
    // The cases with a named parent follow those without and use the same parent key, so a
    // highlight mark left from an earlier drawing would make them fail.
    const struct {
        const char* what;
        int frame;
        CPicObj* named;   // the highlight parent the drawing comes with
        bool target;      // the pose's display object takes the highlight
    } cases[] = {
        {"a later frame, none named", 2, nullptr, true},
        {"the keyframe, none named", 0, nullptr, true},
        {"a later frame, another named", 3, &named, false},
        {"the keyframe, another named", 0, &named, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 4405;
        ctx.frame = c.frame;
        ctx.flags = kDrawPass | 0x40 | 0x20;
        ctx.highlightParent = c.named;
        StageDisplayObject* d = key->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ((d->Flags() & StageDisplayObject::kHighlightTarget) != 0, c.target);
        EXPECT_EQ(ctx.highlightParent, c.named) << "the highlight parent the drawing came with";
        EXPECT_EQ(ctx.parentKey, 4405);
    }
    key->ReleaseStagePlayerDisplayObjs(&player);
}

TEST_F(MorphStageTest, TheSpanBuildsTheTweenAtTheAskedFrameAndItsContentOtherwise)
{
    // The recorder logs objects by their pointers, so the expected text has to print them in the
    // same form.
    auto address = [](const void* p) {
        char text[32];
        std::snprintf(text, sizeof text, "%p", p);
        return std::string(text);
    };
    const std::string self = address(first);
    first->BuildMorphShape();
    ASSERT_NE(first->GetMorphShape(), nullptr);
    const std::string tween = address(first->GetMorphShape());
    // The low bits carry the frame and the high ones the manner of building: 0x80000003 is frame 3
    // with the outline bit. In 0x400000 the frame part is 0, and the content is built.
    const struct
    {
        const char* name;
        uint32_t bits;
        std::string expected;
    } cases[] = {
        {"the keyframe", 0, "BuildShape " + self + " bits=0x0 "},
        {"a later frame", 2, "BuildMorphShape " + tween + " ratio=" + std::to_string(first->MorphRatio(2))},
        {"a later frame as outlines", 0x80000003u,
         "BuildOutlineMorphShape " + tween + " ratio=" + std::to_string(first->MorphRatio(3))},
        {"no motion path here", 0x400000u, "BuildShape " + self + " bits=0x400000 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.m_log.clear();
        EXPECT_TRUE(first->BuildEdges(&player, c.bits, nullptr, nullptr));
        // Exactly one entry: a tweened frame must not build the keyframe's content as well.
        ASSERT_EQ(player.m_log.size(), 1u);
        EXPECT_EQ(player.m_log.front().substr(0, c.expected.size()), c.expected) << player.m_log.front();
    }
    EXPECT_GT(first->MorphRatio(3), first->MorphRatio(2));

    // The last keyframe has no tween to build: its content is built with its
    // children.
    second->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
    // With three frames, local frame 1 lies inside the span, so the tween is missing only because
    // no keyframe follows.
    second->SetDuration(3);
    second->SetMorphDirty();
    player.m_log.clear();
    EXPECT_TRUE(second->BuildEdges(&player, 1, nullptr, nullptr));
    EXPECT_FALSE(Contains(player.m_log, "BuildMorphShape"));
    EXPECT_TRUE(Contains(player.m_log, "BuildShape"));
    // 0x800001 is the 1 that was asked for with the bit 0x800000 added on the way.
    EXPECT_NE(player.m_log.front().find("bits=0x800001 "), std::string::npos) << player.m_log.front();
}

// A keyframe drawn for the first time in outlines is loaded as outlines.
TEST(KeyframeStage, AFirstDrawingInOutlinesLoadsOutlines)
{
    gAssistant.Update();
    for (const uint32_t outline : {0u, 0x8u, 0x4000u}) {
        SCOPED_TRACE(outline);
        // A new document and player for each flag, since only a first drawing is in question.
        TimelineDocument t;
        CPicFrame* key = t.AddLayer({1})->FindFrame(0);
        AddBox(&key->shape, 0, 0, 100, 100);
        RecordingStagePlayer player;
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 4403;
        ctx.flags = kDrawPass | outline;
        StageDisplayObject* d = key->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        // 0x8 and 0x4000 both lead to the same top bit in the shape's flags; without them it stays
        // clear.
        EXPECT_EQ((player.ShapeOf(d).first & static_cast<long>(0x80000000u)) != 0, outline != 0);
        key->ReleaseStagePlayerDisplayObjs(&player);
    }
}

// A classic tween's later frame: the key object, drawn inside the frame's
// display object, takes the frame's in-between record (its colour only when
// the drawing is not in outlines), at drawing and at the span's update.
TEST(ClassicTweenStage, TheKeyObjectTakesTheFramesRecord)
{
    TimelineDocument t;
    // The tween covers frames 0 to 3 and the second keyframe starts at 4, so frame 2 is half way:
    // 100 + (500 - 100) * 2 / 4 = 300, the tx checked below.
    CPicLayer* layer = t.AddLayer({4, 1});
    CPicFrame* first = layer->FindFrame(0);
    auto* start = new EffectOwner;
    start->m_matrix = MATRIX{fixed1, 0, 0, fixed1, 100, 50};
    first->AddChild(start);
    auto* end = new EffectOwner;
    end->m_matrix = MATRIX{fixed1, 0, 0, fixed1, 500, 50};
    layer->FindFrame(4)->AddChild(end);
    first->SetKeyMode(CPicFrame::kClassicTween);

    for (const uint32_t outline : {0u, 0x8u}) {
        SCOPED_TRACE(outline);
        RecordingStagePlayer player;
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 4402;
        ctx.frame = 2;
        ctx.flags = kDrawPass | outline;
        StageDisplayObject* d = first->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->FrameNumber(), 2);
        StageDisplayObject* shown = start->DisplayObjectUnder(d->Atom());
        ASSERT_NE(shown, nullptr);
        const CBetweenInfo* record = first->GetBetweenInfo(2, 0);
        ASSERT_NE(record, nullptr);
        MATRIX expected;
        // The record is relative to the key object, so it is joined to the object's own matrix: tx
        // 100 and a shift of 200 give 300.
        MatrixConcat(&start->m_matrix, &record->m_matrix, &expected);
        EXPECT_EQ(expected.tx, 300) << "half way";
        const MATRIX placed = player.DisplayOf(shown).transform;
        EXPECT_EQ(placed.tx, expected.tx);
        EXPECT_EQ(placed.ty, expected.ty);
        EXPECT_EQ(player.m_colorTransforms.count(shown->Atom()), outline ? 0u : 1u);

        // Counted before the update to show that the update places the key object once more; an
        // unchanged position alone would not prove it.
        const int moves = player.CallCount(shown->Atom(), "TransformRaw");
        first->UpdateSelf(&player);
        EXPECT_EQ(player.CallCount(shown->Atom(), "TransformRaw"), moves + 1);
        EXPECT_EQ(player.DisplayOf(shown).transform.tx, expected.tx);
        // The document serves the second round too, but this player does not, so its display
        // objects must go before it does.
        first->ReleaseStagePlayerDisplayObjs(&player);
    }
}

} // namespace frame_stage_tests
