// Snap-align guides of the stage view: the correction and guide line for
// edges, spacings, centres and the stage border, which target wins, and
// guides switched off.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SnapAlignKeptDrawings.h"
#include "SketchView/SNAP.h"
#include "AppMessages/SnapToObjectsMessage.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "SketchViewFixture.h"
#include "nubraui/ui/Input.h"
#include "orrin/Messaging.h"
#include "Preferences/KSPreferences.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sketchviewtest;

// One layer whose keyframe holds drawing objects placed by the test.
struct SnapAlignScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    SnapAlignScene()
    {
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);   // 100 %: a pixel is 20 twips, the threshold 80
    }
    ~SnapAlignScene() { nubraui::ui::ScriptedKeyState::Get().Reset(); }
    // Added in front of the others.
    CPicShape* AddBox(SRECT r) { return AddDrawingBox(frame, r); }
};

TEST(SketchViewSnapAlign, EdgeAndSpacingTable)
{
    struct Case {
        const char* name;
        SRECT target;
        SRECT moving;
        int hSpacing;
        int32_t dx;
        int32_t lineX, lineTop, lineBottom;
    };
    const Case cases[] = {
        // Left edge 3 twips right of the target's: the joint span of 1000
        // twips gives the 400-twip minimum overhang.
        {"left edges, short span", {2000, 3000, 2000, 2400}, {2003, 2503, 2600, 3000}, 0, -3, 2000, 1600, 3400},
        // A joint span of 5000 twips reaches 1000 beyond.
        {"left edges, long span", {2000, 3000, 2000, 2400}, {2003, 2503, 2600, 7000}, 0, -3, 2000, 1000, 8000},
        // 205 twips right of the target's right edge with a 10-pixel spacing.
        {"spacing", {2000, 3000, 2000, 2400}, {3205, 3705, 2600, 3000}, 10, -5, 3200, 1600, 3400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapAlignScene s;
        ASSERT_EQ(20, s.view.GetPixelSize());
        s.d.doc.SetSnapAlignSpacings(c.hSpacing, 0, 0);
        s.AddBox(c.target);
        SPOINT delta{99, 99};
        ASSERT_TRUE(s.view.GetSnapAlignDelta(c.moving, SPOINT{0, 0}, &delta));
        EXPECT_EQ(c.dx, delta.x);
        EXPECT_EQ(0, delta.y);
        const SnapAlignGuide& g = s.view.GetSnapAlignGuide();
        EXPECT_TRUE(s.view.SnapAlignGuideVisible());
        ASSERT_TRUE(g.hasVertical);
        EXPECT_FALSE(g.hasHorizontal);
        EXPECT_EQ(c.lineX, g.vx);
        EXPECT_EQ(c.lineTop, g.vy1);
        EXPECT_EQ(c.lineBottom, g.vy2);
    }
}

// A horizontal spacing stored beyond the Snapping dialog's 1440 pixels (a
// user's GridGuide.xml, a downloaded one) snaps a drag at 1440 pixels from
// the target, as the dialog shows it; one below 0 at no spacing.
TEST(SketchViewSnapAlign, AStoredSpacingBeyondTheDialogsRangeSnapsAtTheNearestAllowed)
{
    const struct {
        int stored;
        int32_t gap;
    } cases[] = {{107374183, 28800}, {std::numeric_limits<int>::max(), 28800}, {1441, 28800}, {-7, 0}};
    const int kept = kestoprocore::KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Horizontal Spacing", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        kestoprocore::KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Align Horizontal Spacing", c.stored);
        SnapAlignScene s;
        s.d.doc.LoadDefaults();
        s.AddBox({2000, 3000, 2000, 2400});
        // 5 twips beyond the spacing right of the target.
        const int32_t left = 3000 + c.gap + 5;
        SPOINT delta{99, 99};
        ASSERT_TRUE(s.view.GetSnapAlignDelta({left, left + 500, 2600, 3000}, SPOINT{0, 0}, &delta));
        EXPECT_EQ(delta.x, -5);
        EXPECT_EQ(delta.y, 0);
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Align Horizontal Spacing", kept);
}

TEST(SketchViewSnapAlign, TiesAndPrecedence)
{
    {
        SCOPED_TRACE("equal corrections: the target farther back wins");
        SnapAlignScene s;
        s.AddBox(SRECT{2006, 2400, 5000, 5400});   // back: +3
        s.AddBox(SRECT{2000, 2400, 2000, 2400});   // front: -3
        SPOINT delta;
        ASSERT_TRUE(s.view.GetSnapAlignDelta(SRECT{2003, 2303, 3000, 3500}, SPOINT{0, 0}, &delta));
        EXPECT_EQ(3, delta.x);
        EXPECT_EQ(2006, s.view.GetSnapAlignGuide().vx);
    }
    {
        SCOPED_TRACE("an edge and a centre equally near: the centre wins");
        SnapAlignScene s;
        s.d.doc.SetSnapAlignCenters(true, false);
        s.AddBox(SRECT{2000, 3000, 2000, 2400});
        SPOINT delta;
        ASSERT_TRUE(s.view.GetSnapAlignDelta(SRECT{2003, 3003, 2600, 3000}, SPOINT{0, 0}, &delta));
        EXPECT_EQ(-3, delta.x);
        EXPECT_EQ(2500, s.view.GetSnapAlignGuide().vx);
    }
    {
        SCOPED_TRACE("stage borders equally near: left and bottom win");
        SnapAlignScene s;
        SPOINT delta;
        // The drag offset moves the box onto the spot.
        ASSERT_TRUE(s.view.GetSnapAlignDelta(SRECT{0, 10920, 0, 7920}, SPOINT{40, 40}, &delta));
        EXPECT_EQ(-40, delta.x);
        EXPECT_EQ(40, delta.y);
        const SnapAlignGuide& g = s.view.GetSnapAlignGuide();
        EXPECT_EQ(0, g.vx);
        EXPECT_EQ(8000, g.hy);
    }
}

TEST(SketchViewSnapAlign, SelectedTargetsOnlyWithOption)
{
    SnapAlignScene s;
    CPicShape* box = s.AddBox(SRECT{2000, 3000, 2000, 2400});
    box->Select(true, true);
    const SRECT moving{2003, 2503, 2600, 3000};
    SPOINT delta{7, 7};
    EXPECT_FALSE(s.view.GetSnapAlignDelta(moving, SPOINT{0, 0}, &delta));
    EXPECT_EQ(0, delta.x);
    EXPECT_FALSE(s.view.SnapAlignGuideVisible());
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(nubraui::ui::kModOption);
    EXPECT_TRUE(s.view.GetSnapAlignDelta(moving, SPOINT{0, 0}, &delta));
    EXPECT_EQ(-3, delta.x);
}

TEST(SketchViewSnapAlign, GuidesOffStillCorrectAndEmptyBoundsAnswerNothing)
{
    SnapAlignScene s;
    s.d.doc.SetSnapAlign(false);
    s.AddBox(SRECT{2000, 3000, 2000, 2400});
    SPOINT delta;
    EXPECT_TRUE(s.view.GetSnapAlignDelta(SRECT{2003, 2503, 2600, 3000}, SPOINT{0, 0}, &delta));
    EXPECT_EQ(-3, delta.x);
    EXPECT_FALSE(s.view.SnapAlignGuideVisible());

    SPOINT untouched{5, 6};
    const SRECT empty{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    EXPECT_FALSE(s.view.GetSnapAlignDelta(empty, SPOINT{0, 0}, &untouched));
    EXPECT_EQ(5, untouched.x);
    EXPECT_EQ(6, untouched.y);
}

// Everything a query gives: its answer, the correction and the guide lines
// it leaves shown.
std::string AlignAnswer(TestSketchView& view, bool found, const SPOINT& delta)
{
    const SnapAlignGuide& g = view.GetSnapAlignGuide();
    std::string s = std::string(found ? "found " : "none ") + std::to_string(delta.x) + "," + std::to_string(delta.y);
    if (view.SnapAlignGuideVisible()) {
        if (g.hasVertical)
            s += " v" + std::to_string(g.vx) + ":" + std::to_string(g.vy1) + ".." + std::to_string(g.vy2);
        if (g.hasHorizontal)
            s += " h" + std::to_string(g.hy) + ":" + std::to_string(g.hx1) + ".." + std::to_string(g.hx2);
    }
    return s;
}

// One moving rectangle at (x, y) (its size and drag offset drawn from x and
// y), asked three ways: walking the frames, asking every gathered target,
// and through the targets' index. Each answer as AlignAnswer writes it.
struct ThreeAnswers {
    bool walkedFound = false;
    std::string walked, scanned, indexed;
    bool Agree() const { return indexed == scanned && scanned == walked; }
};

ThreeAnswers AskThreeWays(TestSketchView& view, SCOORD x, SCOORD y, const SnapAlignTargets* targets)
{
    const SRECT moving{x, x + 200 + x % 900, y, y + 100 + y % 600};
    const SPOINT offset{(x % 7) * 11 - 33, (y % 5) * 13 - 26};
    SPOINT a{1, 1}, b{2, 2}, c{3, 3};
    ThreeAnswers answers;
    answers.walkedFound = view.GetSnapAlignDelta(moving, offset, &a);
    answers.walked = AlignAnswer(view, answers.walkedFound, a);
    CSketchView::SetIndexesSnapAlignTargets(false);
    const bool scanned = view.GetSnapAlignDelta(moving, offset, &b, targets);
    answers.scanned = AlignAnswer(view, scanned, b);
    CSketchView::SetIndexesSnapAlignTargets(true);
    const bool indexed = view.GetSnapAlignDelta(moving, offset, &c, targets);
    answers.indexed = AlignAnswer(view, indexed, c);
    return answers;
}

// The targets' index asks only those near the moving rectangle, and answers
// as asking every gathered target and as walking the frames do: boxes on a
// coarse grid (many equal edges and centres, so ties decide), of several
// sizes, two selected, and rectangles in the keyframe's own drawing, for a
// table of moving rectangles and drag offsets with and without spacings,
// centres and Option.
// 150 boxes on a coarse grid (many equal edges and centres), of several
// sizes, two selected, and two rectangles in the keyframe's own drawing.
std::vector<CPicShape*> BoxesOnAGrid(SnapAlignScene& s)
{
    std::vector<CPicShape*> boxes;
    for (int i = 0; i < 150; ++i) {
        const SCOORD x = 300 + (i % 15) * 600 + (i % 4) * 100, y = 200 + (i / 15) * 700 + (i % 3) * 100;
        boxes.push_back(s.AddBox(SRECT{x, x + 300 + (i % 5) * 100, y, y + 200 + (i % 7) * 100}));
    }
    boxes[17]->Select(true, true);
    boxes[90]->Select(true, true);
    AddFilledRect(s.frame, SRECT{1000, 1600, 7400, 7800}, kRed);
    AddFilledRect(s.frame, SRECT{6000, 6900, 7300, 7700}, kRed);
    return boxes;
}

TEST(SketchViewSnapAlign, IndexedTargetsAnswerAsAskingEveryOne)
{
    SnapAlignScene s;
    BoxesOnAGrid(s);
    SnapAlignTargets targets;
    s.view.GatherSnapAlignTargets(&targets);
    // Indexed at the second query over them (the first asks every one).
    ASSERT_FALSE(targets.indexed);
    ASSERT_GT(targets.targets.size(), 150u);

    int checked = 0, found = 0;
    for (int spacing : {0, 10})
        for (bool centres : {false, true})
            for (bool option : {false, true}) {
                s.d.doc.SetSnapAlignSpacings(spacing, spacing * 2, spacing);
                s.d.doc.SetSnapAlignCenters(centres, centres);
                nubraui::ui::ScriptedKeyState::Get().SetModifiers(option ? nubraui::ui::kModOption : 0);
                for (SCOORD y = -100; y < 8200; y += 137)
                    for (SCOORD x = -100; x < 10600; x += 151) {
                        const ThreeAnswers answers = AskThreeWays(s.view, x, y, &targets);
                        ++checked;
                        found += answers.walkedFound ? 1 : 0;
                        if (!answers.Agree()) {
                            ADD_FAILURE() << "moving " << x << "," << y << " spacing " << spacing << " centres "
                                          << centres << " option " << option << ": indexed " << answers.indexed
                                          << ", every target " << answers.scanned << ", walked " << answers.walked;
                            return;
                        }
                    }
            }
    // The rectangles met targets often enough to show something.
    EXPECT_GT(found, checked / 10);
    EXPECT_TRUE(targets.indexed);
}

// A gathering whose targets differ from those an earlier gathering's index
// was made over in one short stretch only takes that index again (its
// targets before and after the stretch placed where they are now, the
// stretch's asked each): over a table of moving rectangles it answers as
// asking every target and as walking the frames, after each change. Many
// boxes moved, or the keeping off, make the index anew.
TEST(SketchViewSnapAlign, ALaterGatheringTakesTheIndexWhenItsTargetsDifferInOneStretch)
{
    SnapAlignScene s;
    const std::vector<CPicShape*> boxes = BoxesOnAGrid(s);
    std::unique_ptr<CPicObj> taken;
    auto shift = [](CPicShape* box, SCOORD dx, SCOORD dy) {
        MATRIX m;
        box->GetMatrix(&m);
        m.tx += dx;
        m.ty += dy;
        box->SetMatrix(&m);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool keeping;
        bool taken;
        int differing;   // this gathering's targets in the stretch (since the index was made)
    };
    const std::vector<Case> cases = {
        {"the first gathering", nullptr, true, false, 0},
        {"nothing changed", nullptr, true, true, 0},
        {"one box moved", [&] { shift(boxes[60], 130, -70); }, true, true, 1},
        // The stretch since the index was made: from box 60 to box 20.
        {"two boxes apart moved", [&] { shift(boxes[20], 40, 0); shift(boxes[31], 0, 55); }, true, true, 41},
        // From the new box to box 20: too long.
        {"a box added in front", [&] { s.AddBox(SRECT{4100, 4500, 3300, 3700}); }, true, false, 0},
        {"a box taken away", [&] { taken.reset(boxes[75]); boxes[75]->Orphan(); }, true, true, 0},
        {"many boxes moved", [&] { for (int i = 0; i < 150; i += 2) shift(boxes[i], 20, 20); }, true, false, 0},
        {"the keeping off", nullptr, false, false, 0},
        {"on again, nothing changed", nullptr, true, false, 0},
        {"and again", nullptr, true, true, 0},
    };
    CSketchView::SetKeepsSnapAlignIndex(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change)
            c.change();
        CSketchView::SetKeepsSnapAlignIndex(c.keeping);
        SnapAlignTargets targets;
        s.view.GatherSnapAlignTargets(&targets);
        EXPECT_EQ(targets.takenAgain, c.taken);
        EXPECT_EQ(targets.indexed, c.taken);
        if (c.taken) {
            EXPECT_EQ(static_cast<int>(targets.looseEnd - targets.sameBefore), c.differing);
        }
        int checked = 0;
        for (bool centres : {false, true}) {
            s.d.doc.SetSnapAlignSpacings(10, 20, 10);
            s.d.doc.SetSnapAlignCenters(centres, centres);
            for (SCOORD y = -100; y < 8200; y += 211)
                for (SCOORD x = -100; x < 10600; x += 233) {
                    const ThreeAnswers answers = AskThreeWays(s.view, x, y, &targets);
                    ++checked;
                    if (!answers.Agree()) {
                        ADD_FAILURE() << "moving " << x << "," << y << " centres " << centres << ": indexed "
                                      << answers.indexed << ", every target " << answers.scanned << ", walked "
                                      << answers.walked;
                        CSketchView::SetKeepsSnapAlignIndex(true);
                        return;
                    }
                }
        }
        EXPECT_GT(checked, 1000);
        EXPECT_TRUE(targets.indexed);
    }
    CSketchView::SetKeepsSnapAlignIndex(true);
    s.d.doc.SetSnapAlignSpacings(0, 0, 0);
    s.d.doc.SetSnapAlignCenters(false, false);
}

// Every gathered target: its rectangle and its object (null for a
// drawing's), in gathering order.
std::string GatheredText(const SnapAlignTargets& targets)
{
    std::string s;
    for (const SnapAlignTargets::Target& t : targets.targets)
        s += std::to_string(t.rect.xmin) + "," + std::to_string(t.rect.xmax) + "," + std::to_string(t.rect.ymin) +
             "," + std::to_string(t.rect.ymax) + (t.object ? " o" : " d") + "\n";
    return s;
}

// A gathering takes the targets of each frame's drawing whose edge stamp
// stands from what the last gathering found there, and walks only the
// drawings changed since: after each change it gathers what walking every
// drawing gathers (rectangles, objects and order), and walks the expected
// drawings. The case's gathering is over the frames a drag's snap
// gathering met; one over the view's own walk of them then follows and
// finds the same. Twelve layers, each frame with two rectangles in its
// drawing, every third with a drawing object too.
TEST(SketchViewSnapAlign, AGatheringWalksOnlyTheDrawingsChangedSinceTheLastAndGathersAsWalkingThemAll)
{
    SnapAlignScene s;
    std::vector<CPicLayer*> layers{s.layer};
    for (int i = 1; i < 12; ++i)
        layers.push_back(s.d.AddLayer({1}));
    std::vector<CPicShape*> objects;
    for (int i = 0; i < 12; ++i) {
        CPicFrame* frame = layers[i]->FindFrame(0);
        const SCOORD x = 300 + (i % 4) * 2000, y = 200 + (i / 4) * 2500;
        AddFilledRect(frame, SRECT{x, x + 700, y, y + 500}, kRed);
        AddFilledRect(frame, SRECT{x + 900, x + 1500, y + 800, y + 1900}, kRed);
        if (i % 3 == 0)
            objects.push_back(AddDrawingBox(frame, SRECT{x + 100, x + 600, y + 1200, y + 2000}));
    }
    const std::size_t all = 12;
    struct Case {
        const char* what;
        std::function<void()> change;
        bool keeping;
        std::size_t walked;
    };
    const std::vector<Case> cases = {
        {"the first gathering", nullptr, true, all},
        {"nothing changed", nullptr, true, 0},
        {"a rectangle added to one drawing", [&] { AddFilledRect(layers[5]->FindFrame(0), SRECT{100, 400, 7000, 7600}, kRed); }, true, 1},
        {"two drawings changed", [&] {
             AddFilledRect(layers[0]->FindFrame(0), SRECT{9000, 9400, 100, 300}, kRed);
             AddFilledRect(layers[11]->FindFrame(0), SRECT{9000, 9400, 7000, 7300}, kRed);
         }, true, 2},
        // Edges added whose contours wait to be built, then built: the
        // second adds a contour without a new edge or edit.
        {"a rectangle's edges added to a drawing", [&] {
             PATH path;
             const SRECT r{7000, 7600, 5200, 5900};
             PathMakeRect(&path, &r);
             ASSERT_EQ(0, ShapeAddPath(&layers[7]->FindFrame(0)->shape, &path, 0, 0, 0));
         }, true, 1},
        {"their contours built", [&] { ShapeBuildContours(&layers[7]->FindFrame(0)->shape); }, true, 1},
        {"a drawing object moved", [&] {
             MATRIX m;
             objects[2]->GetMatrix(&m);
             m.tx += 170;
             objects[2]->SetMatrix(&m);
         }, true, 0},
        {"a layer hidden", [&] { layers[3]->SetHidden(true, false); }, true, 0},
        {"the layer shown again", [&] { layers[3]->SetHidden(false, false); }, true, 1},
        {"the keeping off", nullptr, false, all},
        {"on again", nullptr, true, all},
        {"and again", nullptr, true, 0},
    };
    SnapAlignSetKeepsDrawings(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change)
            c.change();
        SnapAlignSetKeepsDrawings(c.keeping);
        SnapGatheredTargets snap;
        ASSERT_TRUE(snap.Refresh(&s.view));
        SnapAlignTargets gathered;
        s.view.GatherSnapAlignTargets(&gathered, snap.FramesMet());
        EXPECT_EQ(SnapAlignDrawingsWalked(), c.walked);
        const std::string text = GatheredText(gathered);
        SnapAlignTargets own;
        s.view.GatherSnapAlignTargets(&own);
        EXPECT_EQ(SnapAlignDrawingsWalked(), c.keeping ? 0u : all);
        EXPECT_EQ(text, GatheredText(own));
        // The walk of every drawing, leaving what is kept alone.
        SnapAlignSetKeepsDrawings(false);
        SnapAlignTargets walked;
        s.view.GatherSnapAlignTargets(&walked);
        SnapAlignSetKeepsDrawings(true);
        EXPECT_EQ(SnapAlignDrawingsWalked(), all - (c.what == std::string("a layer hidden") ? 1 : 0));
        EXPECT_GT(walked.targets.size(), 20u);
        EXPECT_EQ(text, GatheredText(walked));
        // Put back as the case's own gathering left it.
        SnapAlignSetKeepsDrawings(c.keeping);
        if (c.keeping) {
            s.view.GatherSnapAlignTargets(&gathered);
            EXPECT_EQ(SnapAlignDrawingsWalked(), all - (c.what == std::string("a layer hidden") ? 1 : 0));
        }
    }
    // The frames given are taken as they are: none given, nothing
    // gathered; with the setter off the view walks its frames itself.
    SnapAlignTargets none;
    s.view.GatherSnapAlignTargets(&none, {});
    EXPECT_TRUE(none.targets.empty());
    SnapAlignSetGathersOverGivenFrames(false);
    SnapAlignTargets walkedItself;
    s.view.GatherSnapAlignTargets(&walkedItself, {});
    SnapAlignSetGathersOverGivenFrames(true);
    SnapAlignTargets walked;
    s.view.GatherSnapAlignTargets(&walked);
    EXPECT_GT(walked.targets.size(), 20u);
    EXPECT_EQ(GatheredText(walkedItself), GatheredText(walked));
    SnapAlignSetKeepsDrawings(true);
}

struct SnapAlignSnapObjectsHeard : orrin::messaging::Listener<const kestopro::messaging::SnapToObjectsMessage&> {
    SnapAlignSnapObjectsHeard() { ListenTo(kestopro::messaging::GetSnapToObjectsMessageBroadcaster()); }
    void ListenToMessage(const kestopro::messaging::SnapToObjectsMessage& m) override { heard.push_back(m.on); }
    std::vector<bool> heard;
};

// View > Snap to Objects switches the document's flag and tells the tools
// panel each time.
TEST(SketchViewSnapAlign, SnapToObjectsCommandSwitchesAndAnnounces)
{
    SnapAlignScene s;
    ASSERT_NE(s.view.GetDocument(), nullptr);
    s.d.doc.SnapToObjects(false);
    SnapAlignSnapObjectsHeard ear;
    s.view.OnSnapToObjects();
    EXPECT_TRUE(s.d.doc.GetSnapToObjects());
    s.view.OnSnapToObjects();
    EXPECT_FALSE(s.d.doc.GetSnapToObjects());
    EXPECT_EQ(ear.heard, (std::vector<bool>{true, false}));
}

} // namespace
