// A view drawn through the live stage keeps its walks of the frames for the
// selection where objects were only moved or reshaped since (the change
// clock moved by such changes alone), and walks again for any other change.
// A second document, whose view walks again at every tick, is drawn beside
// it after each change: the selected objects, the marks handed to the stage
// and the pixels are the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/ChangeClock.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace walksthroughmoves {

class MovesView : public CSketchView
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
        CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(true);
    }
    bool was;
};

SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = argb;
    return f;
}

// A filled square of `side` twips at (x, y) added to `shape`.
void AddSquare(SHAPE* shape, SCOORD x, SCOORD y, SCOORD side, uint32_t argb)
{
    SHAPE_FILL fill = Solid(argb);
    const uint16_t index = ShapeFindFill(shape, &fill);
    const SRECT r{x, x + side, y, y + side};
    PATH path;
    PathInit(&path);
    PathMakeRect(&path, &r);
    ShapeAddPath(shape, &path, 0, 0, 0);
    PathFree(&path);
    SPOINT inside{(x + side / 2) << shapeUnitShift, (y + side / 2) << shapeUnitShift};
    if (SHAPE_CONTOUR* contour = ShapeFindContour(shape, &inside))
        ShapeContourSetFill(shape, contour, index);
}

// A page of two layers, each a keyframe two frames long holding a drawing
// of two squares and three square drawing objects, with its live stage
// and a view of it.
struct Opened {
    Opened()
    {
        doc.SetFirstPage(&scene);
        doc.SetCurrentPage(&scene);
        scene.SetContent(content);
        doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
        for (int l = 0; l < 2; ++l) {
            auto* layer = new CPicLayer;
            content->AddChild(layer, CPicObj::kLast);
            CPicFrame* frame = layer->Create();
            frame->SetDuration(2);
            AddSquare(&frame->shape, 400 + 3000 * l, 5000, 900, 0xFF30A050u);
            AddSquare(&frame->shape, 1800 + 3000 * l, 6200, 700, 0xFFA03050u);
            for (int k = 0; k < 3; ++k) {
                auto* object = new CPicShape(false);
                AddSquare(&object->shape, 600 + 1700 * k + 400 * l, 700 + 1300 * l, 600 + 200 * k,
                          0xFF000000u | (0x402000u * static_cast<uint32_t>(k + 1)) | (0x60u * static_cast<uint32_t>(l + 1)));
                frame->AddChild(object, CPicObj::kLast);
            }
        }
        content->Resolve();
        content->CalcUpdate(nullptr);
        GiveLiveStage(doc);
        view = std::make_unique<MovesView>();
        view->SetPage(&scene);
        view->Zoom(SFIXED{3277}, nullptr);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened()
    {
        view.reset();   // before the page it shows
        doc.FreeTransactions(0);
        scene.FreeContents();
    }
    CSketchDoc doc;
    CDocumentPage scene{&doc};
    CPicPage* content = new CPicPage;
    std::unique_ptr<MovesView> view;
};

// An example opened with its live stage and a view of its first page.
struct OpenedExample {
    explicit OpenedExample(const std::string& name)
    {
        const std::filesystem::path file = std::filesystem::path(KESTO_EXAMPLES_DIR) / name / (name + ".xks");
        ok = doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString());
        if (!ok)
            return;
        GiveLiveStage(doc);
        view = std::make_unique<MovesView>();
        view->SetPage(doc.GetFirstPage());
        view->Zoom(SFIXED{3277}, nullptr);
    }
    OpenedExample(const OpenedExample&) = delete;
    OpenedExample& operator=(const OpenedExample&) = delete;
    ~OpenedExample() { view.reset(); }
    CSketchDoc doc{0};
    std::unique_ptr<MovesView> view;
    bool ok = false;
};

// The view's frames, in the order a walk meets them.
std::vector<CPicShape*> FramesOf(CSketchView& view)
{
    std::vector<CPicShape*> frames;
    CViewParentIter iter(&view, 0);
    while (CPicShape* frame = iter.NextFrame())
        frames.push_back(frame);
    return frames;
}

// The `n`th object of the view's frames (counted over all of them), or null.
CPicObj* NthObject(CSketchView& view, int n)
{
    for (CPicShape* frame : FramesOf(view))
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (n-- == 0)
                return child;
    return nullptr;
}

// Where an object lies among the view's frames: "f<frame>" or
// "f<frame>.<child>".
std::string PlaceOf(CSketchView& view, const CPicObj* object)
{
    int f = 0;
    for (CPicShape* frame : FramesOf(view)) {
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

struct Drawn {
    bool onStage = false;
    std::vector<std::string> objects;
    std::vector<std::string> marks;
    std::vector<uint32_t> pixels;
};

template <class Doc>
Drawn Draw(Doc& o)
{
    Drawn d;
    o.view->InvalidateBufferRect(nullptr);
    EXPECT_TRUE(o.view->UpdateBuffer());
    d.onStage = o.view->DrawsOnStage();
    for (CPicObj* object : o.view->GetSelectedStageObjects())
        d.objects.push_back(PlaceOf(*o.view, object));
    for (const auto& [object, mark] : o.view->StageSelectionMarks())
        d.marks.push_back(PlaceOf(*o.view, object) + (mark == 1 ? " selected" : " parts"));
    CBitBuffer& bits = o.view->Bits();
    for (int32_t y = 0; y < bits.height(); ++y)
        d.pixels.insert(d.pixels.end(), bits.Row(y), bits.Row(y) + bits.width());
    return d;
}

void MoveBy(CPicObj* object, SCOORD dx, SCOORD dy)
{
    ASSERT_TRUE(object);
    MATRIX m{fixed1, 0, 0, fixed1, dx, dy};
    object->Transform(&m);
}

// A square drawing object, selected, added in front of the first frame's
// objects.
void AddSelectedSquare(Opened& o, SCOORD x, SCOORD y, SCOORD side)
{
    const std::vector<CPicShape*> frames = FramesOf(*o.view);
    ASSERT_FALSE(frames.empty());
    auto* square = new CPicShape(false);
    AddSquare(&square->shape, x, y, side, 0xFF2060C0u);
    frames.front()->AddChild(square, CPicObj::kFirst);
    square->Select(true, true);
}

// Selects the parts of the first frame's drawing left of `right` pixels.
void SelectPartsLeftOf(Opened& o, SCOORD right)
{
    const std::vector<CPicShape*> frames = FramesOf(*o.view);
    if (frames.empty())
        return;
    const SRECT area{0, (right * 20) << shapeUnitShift, 0, (400 * 20) << shapeUnitShift};
    PATH path;
    PathInit(&path);
    if (PathMakeRect(&path, &area) == 0)
        ShapeSelectArea(&frames.front()->shape, &path);
    PathFree(&path);
}

// A change, with whether the change clock moves by changes of places
// alone (or not at all) with it, and whether the kept walks stand through
// it (the clock moved by places alone, the view's frames as they were).
template <class Doc>
struct ChangeOf {
    const char* what;
    bool placesOnly;
    bool stands;
    std::function<void(Doc&)> make;
};
using Change = ChangeOf<Opened>;

// What a run of the changes left after each: its draw, whether the draw
// walked the frames again, and whether the change ticked only places.
struct ChangesRun {
    std::vector<Drawn> drawn;
    std::vector<bool> walked;
    std::vector<bool> onlyPlaces;
};

// The changes made one after the other to a document of its own, drawn
// after each (the change clock is the process's: a second document changed
// between them would move it too).
template <class Doc, class... Args>
ChangesRun RunChanges(const std::vector<ChangeOf<Doc>>& changes, bool keeping, const Args&... args)
{
    ChangesRun run;
    CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(keeping);
    Doc o(args...);
    Draw(o);
    for (const auto& change : changes) {
        const std::uint64_t place = changeclock::PlaceNow();
        const std::uint64_t clock = changeclock::Now();
        change.make(o);
        run.onlyPlaces.push_back(changeclock::Now() - clock == changeclock::PlaceNow() - place);
        const std::uint64_t walks = CSketchView::StageSelectionWalks();
        run.drawn.push_back(Draw(o));
        run.walked.push_back(CSketchView::StageSelectionWalks() > walks);
    }
    CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(true);
    return run;
}

// Checks each change of a run with the keeping on against the same change
// of a run with it off (which walks again after any tick); answers the
// number of draws that carried marks. With `everyRowTicks` each change ticks
// the clock, so the reference walks at each.
template <class Doc>
int CompareRuns(const std::vector<ChangeOf<Doc>>& changes, const ChangesRun& walked, const ChangesRun& kept,
                bool everyRowTicks)
{
    EXPECT_EQ(walked.drawn.size(), changes.size());
    EXPECT_EQ(kept.drawn.size(), changes.size());
    if (walked.drawn.size() != changes.size() || kept.drawn.size() != changes.size())
        return 0;
    int marked = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].what);
        EXPECT_EQ(kept.onlyPlaces[i], changes[i].placesOnly);
        EXPECT_EQ(kept.walked[i], !changes[i].stands);
        // The reference walks after any tick: where the kept walks do not
        // stand, and at every change that ticks.
        if (!changes[i].stands || everyRowTicks) {
            EXPECT_TRUE(walked.walked[i]);
        }
        const Drawn& a = walked.drawn[i];
        const Drawn& b = kept.drawn[i];
        EXPECT_EQ(b.onStage, a.onStage);
        EXPECT_EQ(b.objects, a.objects);
        EXPECT_EQ(b.marks, a.marks);
        EXPECT_TRUE(b.pixels == a.pixels) << "the pixels differ";
        marked += !b.marks.empty();
    }
    return marked;
}

TEST(SelectionWalksThroughMoves, KeptWalksStandThroughMovesAndNotThroughOtherChanges)
{
    StageOn on;
    const std::vector<Change> changes = {
        {"the first object selected", false, false, [](Opened& o) { NthObject(*o.view, 0)->Select(true, true); }},
        {"the selected object moved", true, true, [](Opened& o) { MoveBy(NthObject(*o.view, 0), 400, 260); }},
        {"an object not selected moved", true, true, [](Opened& o) { MoveBy(NthObject(*o.view, 1), -300, 120); }},
        {"the second object selected too", false, false, [](Opened& o) { NthObject(*o.view, 1)->Select(true, true); }},
        {"both moved back", true, true,
         [](Opened& o) {
             MoveBy(NthObject(*o.view, 0), -400, -260);
             MoveBy(NthObject(*o.view, 1), 300, -120);
         }},
        {"the first deselected", false, false, [](Opened& o) { NthObject(*o.view, 0)->Select(false, true); }},
        {"a selected square added", false, false, [](Opened& o) { AddSelectedSquare(o, 1200, 900, 800); }},
        {"the square moved", true, true, [](Opened& o) { MoveBy(NthObject(*o.view, 0), 600, 300); }},
        {"parts of the drawing selected", false, false, [](Opened& o) { SelectPartsLeftOf(o, 300); }},
        {"the selected objects moved", true, true,
         [](Opened& o) {
             for (CPicObj* object : o.view->GetSelectedStageObjects())
                 if (!object->IsPicFrame())
                     MoveBy(object, -200, 100);
         }},
        {"the selection deleted", false, false, [](Opened& o) { o.view->DeleteSelection(false); }},
        {"deleting undone", false, false, [](Opened& o) { o.doc.Undo(); }},
        {"a move as a step", true, true,
         [](Opened& o) {
             TransactionBlock block(o.view->GetPage());
             block.BeginTransaction(0x100, TransactionDescriptor(106));
             for (CPicObj* object : o.view->GetSelectedStageObjects())
                 if (!object->IsPicFrame())
                     MoveBy(object, 500, 0);
             block.EndTransaction();
         }},
        {"the step undone", false, false, [](Opened& o) { o.doc.Undo(); }},
        {"the next frame shown", true, false, [](Opened& o) { o.view->SetActiveFrame(o.view->ActiveFrame() + 1); }},
        {"an object moved at that frame", true, true, [](Opened& o) { MoveBy(NthObject(*o.view, 2), 100, 100); }},
        {"the first frame again", true, false, [](Opened& o) { o.view->SetActiveFrame(0); }},
        {"all deselected", false, false, [](Opened& o) { o.view->SelectAll(false, false, false, nullptr, false); }},
        {"moved with nothing selected", true, true, [](Opened& o) { MoveBy(NthObject(*o.view, 2), 80, -40); }},
    };
    EXPECT_GE(CompareRuns(changes, RunChanges(changes, false), RunChanges(changes, true), true), 8);
}

// The `n`th instance on a motion tween among the view's frames, or null.
CPicObj* NthTweened(CSketchView& view, int n)
{
    for (CPicShape* frame : FramesOf(view)) {
        CPicFrame* span = frame->GetCPicFramePtr();
        if (!span || !span->IsMotionObject())
            continue;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsPicSymbol() && n-- == 0)
                return child;
    }
    return nullptr;
}

// The same on a page whose instances lie on motion tweens: drawing one
// selected builds its path's frame markers afresh, and moving one changes
// its tween's motion; neither changes what the walks read.
TEST(SelectionWalksThroughMoves, KeptWalksStandThroughTweenedInstancesDrawnAndMoved)
{
    StageOn on;
    using Tweened = ChangeOf<OpenedExample>;
    const std::vector<Tweened> changes = {
        {"drawn again", true, true, [](OpenedExample&) {}},
        {"all deselected", false, false, [](OpenedExample& o) { o.view->DeselectAll(); }},
        {"the first tweened instance selected", false, false,
         [](OpenedExample& o) { NthTweened(*o.view, 0)->Select(true, true); }},
        {"drawn again with its path shown", true, true, [](OpenedExample&) {}},
        {"the selected instance moved", true, true, [](OpenedExample& o) { MoveBy(NthTweened(*o.view, 0), 400, 260); }},
        {"an instance not selected moved", true, true,
         [](OpenedExample& o) { MoveBy(NthTweened(*o.view, 1), -300, 120); }},
        {"the fourth frame shown", true, false, [](OpenedExample& o) { o.view->SetActiveFrame(3); }},
        {"the selected instance moved at that frame", true, true,
         [](OpenedExample& o) { MoveBy(NthTweened(*o.view, 0), -200, 100); }},
        {"the second selected too", false, false, [](OpenedExample& o) { NthTweened(*o.view, 1)->Select(true, true); }},
        {"the selection moved as a step", true, true,
         [](OpenedExample& o) {
             MATRIX m{fixed1, 0, 0, fixed1, 300, -200};
             o.view->TransformSelection(&m, false, false, false, true, true);
         }},
        {"the step undone", false, false, [](OpenedExample& o) { o.doc.Undo(); }},
        {"the first frame again", true, false, [](OpenedExample& o) { o.view->SetActiveFrame(0); }},
        {"all deselected again", false, false, [](OpenedExample& o) { o.view->DeselectAll(); }},
        {"moved with nothing selected", true, true, [](OpenedExample& o) { MoveBy(NthTweened(*o.view, 1), 80, -40); }},
    };
    {
        OpenedExample probe("Motion");
        ASSERT_TRUE(probe.ok);
        ASSERT_TRUE(NthTweened(*probe.view, 1)) << "the example holds two tweened instances";
    }
    EXPECT_GE(CompareRuns(changes, RunChanges(changes, false, std::string("Motion")),
                          RunChanges(changes, true, std::string("Motion")), false),
              6);
}

// With the keeping off, a move walks again, as any other change does.
TEST(SelectionWalksThroughMoves, WithTheKeepingOffAMoveWalksAgain)
{
    StageOn on;
    Opened o;
    NthObject(*o.view, 0)->Select(true, true);
    Draw(o);
    const struct {
        bool keeping;
        bool walks;
    } rows[] = {{true, false}, {false, true}, {true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keeping ? "kept" : "walked");
        CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(row.keeping);
        MoveBy(NthObject(*o.view, 0), 100, 0);
        const std::uint64_t walks = CSketchView::StageSelectionWalks();
        Draw(o);
        EXPECT_EQ(CSketchView::StageSelectionWalks() > walks, row.walks);
    }
}

} // namespace walksthroughmoves
