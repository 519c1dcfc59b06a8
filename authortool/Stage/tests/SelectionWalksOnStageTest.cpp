// A view drawn through the live stage answers its selected objects and
// marks the selection for the stage from what its last walk of the frames
// found while the selection stands; the same view with a walk at every
// query and draw gives the same pixels, objects and marks after each step.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace {

namespace fs = std::filesystem;

class WalkView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 640, 0, 480}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 640, 480}; }
    bool IsActiveView() override { return true; }
    CBitBuffer& Bits() { return bits_; }
};

struct StageOn {
    StageOn()
    {
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        was = CStagePlayer::ViewsOnStage();
        CStagePlayer::SetViewsOnStage(true);
    }
    ~StageOn()
    {
        CStagePlayer::SetViewsOnStage(was);
        CSketchView::SetKeepsStageSelectionWalks(true);
    }
    bool was;
};

// An example opened with its live stage and a view of its first page.
struct Opened {
    explicit Opened(const std::string& name)
    {
        const fs::path file = fs::path(KESTO_EXAMPLES_DIR) / name / (name + ".xks");
        ok = doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString());
        if (!ok)
            return;
        GiveLiveStage(doc);
        view.SetPage(doc.GetFirstPage());
        view.Zoom(SFIXED{3277}, nullptr);
    }
    CSketchDoc doc{0};
    WalkView view;
    bool ok = false;
};

// Where an object lies among the frames the view walks: "f<frame>" for a
// frame, "f<frame>.<child>" for one of its objects.
std::string PlaceOf(CSketchView& view, const CPicObj* object)
{
    CViewParentIter iter(&view, 0);
    int f = 0;
    while (CPicShape* frame = iter.NextFrame()) {
        if (frame == object)
            return "f" + std::to_string(f);
        int c = 0;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext(), ++c)
            if (child == object)
                return "f" + std::to_string(f) + "." + std::to_string(c);
        ++f;
    }
    return "elsewhere";
}

// What a draw leaves: whether it went through the stage, the selected
// objects, the marks (their places and whether each names its parts) and
// the pixels.
struct Drawn {
    bool onStage = false;
    std::vector<std::string> objects;
    std::vector<std::string> marks;
    std::vector<uint32_t> pixels;
};

Drawn Draw(Opened& o)
{
    Drawn d;
    o.view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(o.view.UpdateBuffer());
    d.onStage = o.view.DrawsOnStage();
    for (CPicObj* object : o.view.GetSelectedStageObjects())
        d.objects.push_back(PlaceOf(o.view, object));
    for (const auto& [object, mark] : o.view.StageSelectionMarks())
        d.marks.push_back(PlaceOf(o.view, object) + (mark == 1 ? " selected" : " parts"));
    CBitBuffer& bits = o.view.Bits();
    for (int32_t y = 0; y < bits.height(); ++y)
        d.pixels.insert(d.pixels.end(), bits.Row(y), bits.Row(y) + bits.width());
    return d;
}

// Selects the part of each shape of the first layer's first keyframe left
// of `right` pixels.
void SelectPartsLeftOf(Opened& o, SCOORD right)
{
    CPicLayer* layer = o.view.PageObj()->GetLayerFromIndex(0);
    CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
    if (!key)
        return;
    const SRECT area{0, (right * 20) << shapeUnitShift, 0, (400 * 20) << shapeUnitShift};
    PATH path;
    PathInit(&path);
    if (PathMakeRect(&path, &area) == 0)
        ShapeSelectArea(&key->shape, &path);
    PathFree(&path);
}

TEST(SelectionWalksOnStage, KeptWalksDrawAndAnswerAsAWalkAtEveryDraw)
{
    StageOn on;
    for (const char* name : {"Shapes", "Components"}) {
        SCOPED_TRACE(name);
        Opened walked(name), kept(name);
        ASSERT_TRUE(walked.ok);
        ASSERT_TRUE(kept.ok);
        struct Step {
            const char* name;
            std::function<void(Opened&)> act;
        };
        const Step steps[] = {
            {"nothing selected", [](Opened& o) { o.view.DeselectAll(); }},
            {"everything selected", [](Opened& o) { o.view.SelectAll(true, false, false, nullptr, false); }},
            {"drawn again", [](Opened&) {}},
            {"the first object deselected",
             [](Opened& o) {
                 CViewParentIter iter(&o.view, 0);
                 while (CPicShape* frame = iter.NextFrame())
                     if (CPicObj* first = frame->GetFirstChild()) {
                         first->Select(false, true);
                         return;
                     }
             }},
            {"all deselected", [](Opened& o) { o.view.DeselectAll(); }},
            {"parts of shapes selected", [](Opened& o) { SelectPartsLeftOf(o, 150); }},
            {"more parts", [](Opened& o) { SelectPartsLeftOf(o, 420); }},
            {"drawn once more", [](Opened&) {}},
            {"selected as a step", [](Opened& o) { o.view.SelectAll(true, false, true, nullptr, false); }},
            {"undone", [](Opened& o) { o.doc.Undo(); }},
            {"deselected at last", [](Opened& o) { o.view.DeselectAll(); }},
        };
        int onStage = 0, withMarks = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act(walked);
            step.act(kept);
            // Each drawn twice: the second finds the selection standing.
            for (int draw = 0; draw < 2; ++draw) {
                CSketchView::SetKeepsStageSelectionWalks(false);
                const Drawn a = Draw(walked);
                CSketchView::SetKeepsStageSelectionWalks(true);
                const Drawn b = Draw(kept);
                EXPECT_EQ(b.onStage, a.onStage);
                EXPECT_EQ(b.objects, a.objects);
                EXPECT_EQ(b.marks, a.marks);
                EXPECT_TRUE(b.pixels == a.pixels) << "the pixels differ";
                onStage += a.onStage;
                withMarks += !a.marks.empty();
            }
        }
        // The steps drew through the stage with selections shown there.
        EXPECT_GT(onStage, 10);
        EXPECT_GT(withMarks, 4);
    }
}

// The first object of the view's first frame holding one.
CPicObj* FirstObject(Opened& o)
{
    CViewParentIter iter(&o.view, 0);
    while (CPicShape* frame = iter.NextFrame())
        if (CPicObj* first = frame->GetFirstChild())
            return first;
    return nullptr;
}

// The walks a drag's moves keep: each move is measured there and back
// outside any step, as the selection's panels measure it (the change clock
// counts both), between the move's beginning and its end. The walks kept
// then stand, and the draws answer and paint as a walk at every draw; a
// step or a deselection inside the move, or the keeping off, walk again.
TEST(SelectionWalksOnStage, KeptWalksStandThroughADragsOwnMovesAndNotThroughAChange)
{
    StageOn on;
    struct Case {
        const char* what;
        bool keeping;
        std::function<void(Opened&)> inMove;   // in the second move, besides its measuring
    };
    const std::vector<Case> cases = {
        {"the drag's own moves", true, nullptr},
        {"the keeping off", false, nullptr},
        {"a step in the move", true, [](Opened& o) { o.view.SelectAll(true, false, true, nullptr, false); }},
        {"the object deselected in the move", true, [](Opened& o) { FirstObject(o)->Select(false, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened walked("Components"), kept("Components");
        ASSERT_TRUE(walked.ok);
        ASSERT_TRUE(kept.ok);
        for (Opened* o : {&walked, &kept}) {
            ASSERT_TRUE(FirstObject(*o));
            o->view.DeselectAll();
            FirstObject(*o)->Select(true, true);
        }
        CSketchView::SetKeepsSelectionWalksThroughOwnMoves(c.keeping);
        // (A move alone also leaves the walks standing where its only ticks
        // are those of places; off here, so that the own moves are what
        // keeps them.)
        CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(false);
        // Drawn twice: the first draw builds the stage.
        Draw(kept);
        const Drawn first = Draw(kept);
        ASSERT_TRUE(first.onStage);
        ASSERT_EQ(first.objects.size(), 1u);
        for (int move = 1; move <= 3; ++move) {
            SCOPED_TRACE("move " + std::to_string(move));
            const bool changed = move == 2 && c.inMove;
            // (The change clock is the process's: the reference document's
            // move and draw are made within the kept one's move.)
            const CSketchView::OwnMove begun = kept.view.OwnMoveBegins();
            Drawn a;
            for (Opened* o : {&walked, &kept}) {
                CPicObj* object = FirstObject(*o);
                MATRIX there{fixed1, 0, 0, fixed1, 40 * move, 25 * move};
                MATRIX back{fixed1, 0, 0, fixed1, -40 * move, -25 * move};
                object->Transform(&there);
                SRECT ignored;
                object->GetFrame(&ignored, 0);
                object->Transform(&back);
                if (changed)
                    c.inMove(*o);
                if (o == &walked) {
                    CSketchView::SetKeepsStageSelectionWalks(false);
                    a = Draw(walked);
                    CSketchView::SetKeepsStageSelectionWalks(true);
                }
            }
            kept.view.KeepSelectionWalksThroughOwnMove(begun);
            const std::uint64_t walks = CSketchView::StageSelectionWalks();
            const Drawn b = Draw(kept);
            EXPECT_EQ(CSketchView::StageSelectionWalks() > walks, !c.keeping || changed);
            EXPECT_EQ(b.onStage, a.onStage);
            EXPECT_EQ(b.objects, a.objects);
            EXPECT_EQ(b.marks, a.marks);
            EXPECT_TRUE(b.pixels == a.pixels) << "the pixels differ";
        }
        CSketchView::SetKeepsSelectionWalksThroughOwnMoves(true);
        CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(true);
    }
}

} // namespace
