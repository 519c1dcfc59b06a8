// The selection manager: what it records of the active view, when it
// broadcasts, the focus kinds, and measuring dragged bounds without a trace.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <stdexcept>

#include "SketchView/SelectionManager.h"
#include "AppFramework/SketchDocHistory.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "SketchViewFixture.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "AppDocuments/Documents.h"
#include "shell/ViewServices.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"

namespace {

using namespace sketchviewtest;

// A view whose timeline reports a fixed rectangular frame selection.
class FrameSelectingView : public TestSketchView
{
public:
    bool GetRectSelection(CFrameSelection* out) override
    {
        if (!hasRect)
            return false;
        *out = rect;
        return true;
    }
    bool hasRect = false;
    CFrameSelection rect;
};

// A drawing object whose transform can fail on the way back.
class ThrowingShape : public CPicShape
{
public:
    ThrowingShape() : CPicShape(false) {}
    void Transform(MATRIX* matrix, bool a, bool b, bool c) override
    {
        CPicShape::Transform(matrix, a, b, c);
        if (++calls == throwAt)
            throw std::runtime_error("measure failed");
    }
    int calls = 0;
    int throwAt = 0;
};

// Counts the manager's broadcasts and keeps the last one.
struct SelManBroadcastCounter : orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>,
                                orrin::messaging::Listener<const tarvel::SelectionBoundsChangedMessage&> {
    explicit SelManBroadcastCounter(tarvel::SelectionManager& manager)
    {
        manager.GetSelectionOrFocusBroadcaster().AddListener(*this);
        manager.GetSelectionBoundsBroadcaster().AddListener(*this);
    }
    void ListenToMessage(const tarvel::SelectionOrFocusChangedMessage& m) override
    {
        ++changes;
        last = m;
    }
    void ListenToMessage(const tarvel::SelectionBoundsChangedMessage& m) override
    {
        ++boundsChanges;
        lastBounds = m.bounds;
    }
    int changes = 0;
    int boundsChanges = 0;
    tarvel::SelectionOrFocusChangedMessage last;
    SRECT lastBounds{};
};

// One layer of two spans (frames 0-4 and 5-14) holding a raw square at
// 0..1000 and a drawing object at 4000..5000, and a second layer.
struct SelManScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({5, 10});
    CPicLayer* second = d.AddLayer({15});
    CPicFrame* frame = layer->FindFrame(0);
    ThrowingShape* drawing = new ThrowingShape;
    FrameSelectingView view;
    tarvel::SelectionManager manager;
    SelManBroadcastCounter counter{manager};
    SelManScene()
    {
        AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
        frame->AddChild(drawing);
        AddFilledRect(drawing, SRECT{4000, 5000, 0, 1000}, kRed);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        for (CPicShape* shape : {static_cast<CPicShape*>(frame), static_cast<CPicShape*>(drawing)}) {
            SRECT changed;
            ShapeCalcUpdate(&shape->shape, &changed);
        }
        view.SetPage(&d.scene);
    }
    int Steps()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(d.doc).GetUndoDescriptors(undo, redo, out);
        return static_cast<int>(undo.size());
    }
};

TEST(SelectionManager, ActivationAndPageFiltering)
{
    SelManScene s;
    s.drawing->Select(true, true);
    s.manager.SetActiveView(&s.view);
    ASSERT_EQ(s.counter.changes, 1);
    EXPECT_EQ(s.manager.GetSelection().transformObject, s.drawing);
    EXPECT_EQ(s.manager.GetSelection().document, &s.d.doc);

    // A selection message for another page is not heard; one for the
    // view's page is, and broadcasts only what changed.
    CDocumentPage other{&s.d.doc};
    s.drawing->Select(false, true);
    ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster().BroadcastMessage(
        ksadocmodel::messaging::SelectionChangedMessage{&other, nullptr});
    EXPECT_EQ(s.counter.changes, 1);
    ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster().BroadcastMessage(
        ksadocmodel::messaging::SelectionChangedMessage{&s.d.scene, nullptr});
    EXPECT_EQ(s.counter.changes, 2);
    EXPECT_EQ(s.manager.GetSelection().transformObject, nullptr);

    // A script tab (no stage view) clears the record once; again: nothing.
    s.drawing->Select(true, true);
    s.manager.Update(false);
    ASSERT_EQ(s.counter.changes, 3);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.manager.ListenToMessage(kestopro::DocumentViewActivationChangedMessage(nullptr));
        EXPECT_EQ(s.counter.changes, 4);
        EXPECT_EQ(s.manager.GetSelection().view, nullptr);
        EXPECT_EQ(s.manager.GetSelection().document, nullptr);
        EXPECT_TRUE(s.manager.GetSelection().selected.empty());
        EXPECT_TRUE(RectIsEmpty(&s.manager.GetSelection().bounds));
    }
}

TEST(SelectionManager, ForcedBroadcastsAndAClosingView)
{
    SelManScene s;
    s.manager.SetActiveView(&s.view);
    const int changes = s.counter.changes;
    // The property inspector's request and a tool change broadcast although
    // nothing changed, saying so.
    s.manager.ListenToMessage(RequestRecentSelectionChangeMessage{});
    EXPECT_EQ(s.counter.changes, changes + 1);
    EXPECT_TRUE(s.counter.last.unchanged);
    s.manager.Update(false);
    EXPECT_EQ(s.counter.changes, changes + 1);
    // Another view closing changes nothing; the active one clears the record.
    TestSketchView other;
    GetUnlinkSketchViewBroadcaster().BroadcastMessage(UnlinkSketchViewMessage{&other});
    EXPECT_EQ(s.manager.GetSelection().view, &s.view);
    GetUnlinkSketchViewBroadcaster().BroadcastMessage(UnlinkSketchViewMessage{&s.view});
    EXPECT_EQ(s.manager.GetSelection().view, nullptr);
    EXPECT_EQ(s.manager.GetCurrentPage(), nullptr);
    EXPECT_FALSE(s.counter.last.unchanged);
}

TEST(SelectionManager, FocusKinds)
{
    // The panel host's focus messages reach the manager through the
    // shell's sources.
    kestopro::InstallViewServices();
    SelManScene s;
    s.manager.SetActiveView(&s.view);
    auto panel = [](pellowhost::ITabType id) { return std::make_shared<pellowhost::PellowPanel>(id, u"panel"); };
    const struct {
        const char* name;
        pellowhost::ITabType from, to;
        int32_t expected;
        bool broadcast;
    } cases[] = {
        {"timeline then Actions keeps the timeline", pellowhost::kTimelinePanel, pellowhost::kActionsPanel, 1, false},
        {"stage then Actions is other, silently", pellowhost::kStageViewTab, pellowhost::kActionsPanel, 0, false},
        {"timeline then Properties keeps it", pellowhost::kTimelinePanel, pellowhost::kPropertiesPanel, 1, false},
        {"tools then Properties keeps it", pellowhost::kToolsPanel, pellowhost::kPropertiesPanel, 3, false},
        {"stage then tools", pellowhost::kStageViewTab, pellowhost::kToolsPanel, 3, true},
        {"timeline then library", pellowhost::kTimelinePanel, pellowhost::kLibraryPanel, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = panel(c.from);
        auto second = panel(c.to);
        s.manager.ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{first.get(), true});
        const int before = s.counter.changes;
        s.manager.ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{second.get(), true});
        EXPECT_EQ(s.manager.GetSelection().focusKind, c.expected);
        EXPECT_EQ(s.counter.changes > before, c.broadcast);
    }
    // No panel: nothing.
    auto tools = panel(pellowhost::kToolsPanel);
    s.manager.ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{tools.get(), true});
    const int changes = s.counter.changes;
    s.manager.ListenToMessage(pellowhost::PellowTabPanelFocusChangedMessage{nullptr, true});
    EXPECT_EQ(s.manager.GetSelection().focusKind, 3);
    EXPECT_EQ(s.counter.changes, changes);
}

TEST(SelectionManager, TransformTargets)
{
    SelManScene s;
    tarvel::ManagedSelection record;
    record.view = &s.view;

    // Nothing selected: one target, none named, no bounds.
    record.UpdateStageSelection(false);
    EXPECT_EQ(record.transformCount, 1);
    EXPECT_EQ(record.transformObject, nullptr);
    EXPECT_TRUE(RectIsEmpty(&record.bounds));

    // Selected parts of the raw drawing: their bounds grown by 8 twips.
    ShapeSelectAll(&s.frame->shape, 1);
    record.UpdateStageSelection(false);
    EXPECT_TRUE(record.shapeSelection);
    EXPECT_EQ(record.transformCount, 1);
    EXPECT_EQ(record.bounds.xmin, -8);
    EXPECT_EQ(record.bounds.xmax, 1008);
    EXPECT_EQ(record.bounds.ymin, -8);
    EXPECT_EQ(record.bounds.ymax, 1008);
    ShapeSelectAll(&s.frame->shape, 0);

    // Only a text edited: the text, its bounds over all frames, or a zero
    // rectangle when it has none.
    auto* text = new CPicText;
    s.frame->AddChild(text);
    s.view.SetEditedText(text);
    record.UpdateStageSelection(false);
    EXPECT_EQ(record.transformObject, text);
    EXPECT_EQ(record.transformCount, 1);
    SRECT all;
    text->GetFrame(&all, 16000);
    if (RectIsEmpty(&all)) {
        EXPECT_EQ(record.bounds.xmin, 0);
        EXPECT_EQ(record.bounds.xmax, 0);
        EXPECT_EQ(record.bounds.ymin, 0);
        EXPECT_EQ(record.bounds.ymax, 0);
    } else {
        EXPECT_TRUE(RectEqual(&record.bounds, &all));
    }
    s.view.SetEditedText(nullptr);
}

TEST(SelectionManager, FrameOfTheTimelineSelection)
{
    SelManScene s;
    tarvel::ManagedSelection record;
    record.view = &s.view;
    const struct {
        const char* name;
        CFrameSelection rect;
        CPicFrame* expected;
    } cases[] = {
        {"frames 5-9 inside the second span", CFrameSelection(s.layer, 5, 5), s.layer->FindFrame(5)},
        {"frames 3-7 across two spans", CFrameSelection(s.layer, 3, 5), nullptr},
        {"two layers", [&] {
             CFrameSelection two(s.layer, 5, 5);
             two.layerCount = 2;
             return two;
         }(),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.view.hasRect = true;
        s.view.rect = c.rect;
        record.UpdateFrameSelection();
        EXPECT_EQ(record.frame, c.expected);
        EXPECT_TRUE(record.frameSelection == c.rect);
    }
    ASSERT_NE(s.layer->FindFrame(5), nullptr);
}

TEST(SelectionManager, DraggedBoundsLeaveNoTrace)
{
    SelManScene s;
    s.drawing->Select(true, true);
    s.manager.SetActiveView(&s.view);
    SRECT before;
    s.drawing->GetFrame(&before, 0);
    MATRIX matrixBefore;
    s.drawing->GetMatrix(&matrixBefore);
    const uint8_t bitsBefore = s.drawing->GetStateBits();
    const int steps = s.Steps();
    const int changes = s.counter.changes;

    MATRIX move;
    MatrixIdentity(&move);
    move.tx = 500;
    for (int throwAt : {0, 1, 2}) {
        SCOPED_TRACE(throwAt);
        s.drawing->calls = 0;
        s.drawing->throwAt = throwAt;
        kestopro::messaging::ToolModifyingObjectMessage drag{move, SPOINT{0, 0}, false};
        if (throwAt == 0) {
            kestopro::messaging::GetToolModifyingObjectBroadcaster().BroadcastMessage(drag);
            EXPECT_EQ(s.counter.boundsChanges, 1);
            EXPECT_EQ(s.counter.lastBounds.xmin, before.xmin + 500);
            EXPECT_EQ(s.counter.lastBounds.xmax, before.xmax + 500);
        } else {
            EXPECT_THROW(s.manager.ListenToMessage(drag), std::runtime_error);
        }
        SRECT after;
        s.drawing->GetFrame(&after, 0);
        EXPECT_TRUE(RectEqual(&after, &before));
        MATRIX matrixAfter;
        s.drawing->GetMatrix(&matrixAfter);
        EXPECT_TRUE(MatrixEqual(&matrixAfter, &matrixBefore));
        EXPECT_EQ(s.drawing->GetStateBits() & CPicObj::kSelfChanged, bitsBefore & CPicObj::kSelfChanged);
        EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
        EXPECT_EQ(s.Steps(), steps);
    }
    // The drag sends bounds only; the next update settles the state.
    EXPECT_EQ(s.counter.changes, changes);
    s.drawing->throwAt = 0;
    s.manager.Update(false);
    EXPECT_EQ(s.counter.changes, changes + 1);
    EXPECT_EQ(s.counter.last.bounds.xmin, s.manager.GetSelection().bounds.xmin);
}

// A move of the selection in a document untouched since the last one
// measures only the frames a walk found holding it, and gives what a walk
// of every frame gives, whatever is selected; a record walked in another
// view, at another frame or with a text edited walks again.
TEST(SelectionManager, AMoveInAnUntouchedDocumentMeasuresWhatAWalkOfEveryFrameMeasures)
{
    struct Case {
        const char* name;
        bool object;   // the drawing object
        bool parts;    // the raw drawing's parts
    };
    const Case cases[] = {
        {"nothing", false, false},
        {"a drawing object", true, false},
        {"the drawing's parts", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelManScene s;
        s.drawing->Select(c.object, true);
        ShapeSelectAll(&s.frame->shape, c.parts ? 1 : 0);
        s.manager.SetActiveView(&s.view);
        int boundsChanges = s.counter.boundsChanges;
        for (int step = 0; step < 5; ++step) {
            SCOPED_TRACE("move " + std::to_string(step));
            MATRIX move;
            MatrixIdentity(&move);
            move.tx = 300 * step - 200;
            move.ty = 40 * step;
            // The reference: every frame walked with the move's matrix.
            tarvel::ManagedSelection walked;
            walked.view = &s.view;
            walked.matrix = move;
            walked.UpdateStageSelection(true);
            kestopro::messaging::ToolModifyingObjectMessage drag{move, SPOINT{0, 0}, false, step > 0};
            s.manager.ListenToMessage(drag);
            EXPECT_EQ(s.counter.boundsChanges, ++boundsChanges);
            tarvel::ManagedSelection got = s.manager.GetSelection();
            got.focusKind = walked.focusKind;
            EXPECT_TRUE(got == walked);
            EXPECT_EQ(got.selected, walked.selected);
            EXPECT_TRUE(RectEqual(&s.counter.lastBounds, &walked.bounds));
            // The record measured again alone gives the same.
            tarvel::ManagedSelection again = walked;
            EXPECT_TRUE(again.UpdateMovedSelection());
            EXPECT_TRUE(again == walked);
            EXPECT_EQ(again.selectedFrames.size(), size_t{c.parts || c.object ? 1u : 0u});
        }
        if (c.object && !c.parts) {
            SRECT moved = s.manager.GetSelection().bounds;
            EXPECT_EQ(moved.xmin, 4000 + 300 * 4 - 200);
        }
        // Walked elsewhere, or now at another frame or editing a text: the
        // record is not measured alone.
        tarvel::ManagedSelection record;
        EXPECT_FALSE(record.UpdateMovedSelection());
        record.view = &s.view;
        EXPECT_FALSE(record.UpdateMovedSelection());
        record.UpdateStageSelection(true);
        EXPECT_TRUE(record.UpdateMovedSelection());
        tarvel::ManagedSelection::SetRemeasuresOnlySelectedFrames(false);
        EXPECT_FALSE(record.UpdateMovedSelection());
        tarvel::ManagedSelection::SetRemeasuresOnlySelectedFrames(true);
        FrameSelectingView other;
        other.SetPage(&s.d.scene);
        tarvel::ManagedSelection elsewhere = record;
        elsewhere.view = &other;
        EXPECT_FALSE(elsewhere.UpdateMovedSelection());
        s.view.SetActiveFrame(7);
        EXPECT_FALSE(record.UpdateMovedSelection());
        s.view.SetActiveFrame(0);
        EXPECT_TRUE(record.UpdateMovedSelection());
        auto* text = new CPicText;
        s.frame->AddChild(text);
        s.view.SetEditedText(text);
        EXPECT_FALSE(record.UpdateMovedSelection());
        s.view.SetEditedText(nullptr);
    }
}

// Properties' bounds of the selection from the frames the manager's last
// walk found it in, while the view's key stands, are the bounds a walk of
// every frame gives, across selecting, deselecting, moving, deleting and
// undoing; a change after the walk (the key moved) walks again. So are
// the view's own, from the frames its last measuring found. Six
// layers, each first keyframe with a filled rectangle in its drawing and a
// drawing object, each second one empty.
TEST(SelectionManager, BoundsFromTheFramesTheWalkFoundAreTheBoundsOfAWalkOfEveryFrame)
{
    StageDocument d;
    std::vector<CPicLayer*> layers;
    std::vector<CPicShape*> objects;
    for (int i = 0; i < 6; ++i) {
        layers.push_back(d.AddLayer({3, 5}));
        CPicFrame* frame = layers.back()->FindFrame(0);
        const SCOORD x = 200 + i * 1500, y = 300 + (i % 3) * 1700;
        AddFilledRect(frame, SRECT{x, x + 600, y, y + 500}, kRed);
        auto* box = new CPicShape(false);
        frame->AddChild(box);
        AddFilledRect(box, SRECT{x + 100, x + 900, y + 700, y + 1300}, kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        for (CPicShape* shape : {static_cast<CPicShape*>(frame), box}) {
            SRECT changed;
            ShapeCalcUpdate(&shape->shape, &changed);
        }
        objects.push_back(box);
    }
    layers.front()->SetCurrent();
    TestSketchView view;
    view.SetPage(&d.scene);
    tarvel::SelectionManager manager;
    manager.SetActiveView(&view);
    auto drawingOf = [&](int i) { return &layers[i]->FindFrame(0)->shape; };
    // The reference: a walk of every frame, what the view keeps left alone.
    auto Walked = [&] {
        const bool on = CSketchView::SelectionBoundsFromWalkedFrames();
        CSketchView::SetSelectionBoundsFromWalkedFrames(false);
        SRECT r;
        view.SelectionBounds(&r, false);
        CSketchView::SetSelectionBoundsFromWalkedFrames(on);
        return r;
    };
    auto drag = [&](bool untouched) {
        MATRIX move;
        MatrixIdentity(&move);
        move.tx = 450;
        move.ty = -120;
        manager.ListenToMessage(kestopro::messaging::ToolModifyingObjectMessage{move, SPOINT{0, 0}, false, false, untouched});
    };
    struct Case {
        const char* what;
        std::function<void()> change;   // before the manager's walk
        std::function<void()> after;    // after it, unseen by the record
        bool walks;                     // a walk of every frame is needed
        bool selected;
    };
    const std::vector<Case> cases = {
        {"nothing selected", nullptr, nullptr, false, false},
        {"an object selected", [&] { objects[1]->Select(true, true); }, nullptr, false, true},
        {"a drawing's parts selected too", [&] { ShapeSelectAll(drawingOf(3), 1); }, nullptr, false, true},
        {"an object of another layer", [&] { objects[4]->Select(true, true); }, nullptr, false, true},
        {"nudged", [&] { view.NudgeSelection(7, 3); }, nullptr, false, true},
        {"the nudge undone", [&] { view.HandleEditUndo(); }, nullptr, false, true},
        {"and redone", [&] { view.HandleEditRedo(); }, nullptr, false, true},
        {"the first object deselected", [&] { objects[1]->Select(false, true); }, nullptr, false, true},
        {"deleted", [&] { view.HandleEditClear(); }, nullptr, false, false},
        {"the delete undone", [&] { view.HandleEditUndo(); }, nullptr, false, true},
        {"an object selected after the walk", nullptr, [&] { objects[5]->Select(true, true); }, true, true},
        {"parts selected after the walk", nullptr, [&] { ShapeSelectAll(drawingOf(0), 1); }, true, true},
        {"a selected object moved after the walk", nullptr, [&] {
             MATRIX m;
             objects[5]->GetMatrix(&m);
             m.tx += 2300;
             m.ty -= 900;
             objects[5]->SetMatrix(&m);
         }, false, true},
        // A drag's move measured by the record: its key is renewed.
        {"a drag's move measured in the frames found after the walk", nullptr, [&] { drag(true); }, false, true},
        {"a drag's move measured by a walk after the walk", nullptr, [&] { drag(false); }, false, true},
        {"an object selected, then a drag's move measured in the frames found", nullptr, [&] {
             objects[2]->Select(true, true);
             drag(true);
         }, true, true},
        {"a layer holding the selection hidden after the walk", nullptr, [&] { layers[3]->SetHidden(true, false); }, true, true},
        {"shown again", [&] { layers[3]->SetHidden(false, false); }, nullptr, false, true},
        {"at another frame after the walk", nullptr, [&] { view.SetActiveFrame(4); }, true, false},
        {"back", [&] { view.SetActiveFrame(0); }, nullptr, false, true},
        {"everything deselected", [&] { view.HandleEditDeselectAll(); }, nullptr, false, false},
    };
    for (bool fromFrames : {true, false}) {
        CSketchView::SetSelectionBoundsFromWalkedFrames(fromFrames);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromFrames ? "" : ", every frame walked"));
            if (c.change)
                c.change();
            // The view asked at once, its own record of the last case's
            // frames left behind by the change.
            SRECT early;
            view.SelectionBounds(&early, false);
            const SRECT changed = Walked();
            EXPECT_TRUE(RectEqual(&early, &changed));
            manager.Update(false);
            if (c.after)
                c.after();
            const SRECT walked = Walked();
            const std::uint64_t walksBefore = CSketchView::SelectionBoundsWalks();
            SRECT got;
            manager.GetSelection().ViewSelectionBounds(&view, &got);
            EXPECT_EQ(CSketchView::SelectionBoundsWalks() - walksBefore, c.walks || !fromFrames ? 1u : 0u);
            EXPECT_EQ(!RectIsEmpty(&walked), c.selected);
            EXPECT_TRUE(RectEqual(&got, &walked))
                << got.xmin << "," << got.xmax << "," << got.ymin << "," << got.ymax << " against " << walked.xmin
                << "," << walked.xmax << "," << walked.ymin << "," << walked.ymax;
            // Asked again, the view measures the frames that measuring
            // found.
            SRECT again;
            view.SelectionBounds(&again, false);
            EXPECT_EQ(CSketchView::SelectionBoundsWalks() - walksBefore, fromFrames ? (c.walks ? 1u : 0u) : 2u);
            EXPECT_TRUE(RectEqual(&again, &walked));
        }
    }
    CSketchView::SetSelectionBoundsFromWalkedFrames(true);
    // Another view walks its own frames (once).
    TestSketchView other;
    other.SetPage(&d.scene);
    const std::uint64_t walksBefore = CSketchView::SelectionBoundsWalks();
    SRECT got;
    manager.GetSelection().ViewSelectionBounds(&other, &got);
    manager.GetSelection().ViewSelectionBounds(&other, &got);
    EXPECT_EQ(CSketchView::SelectionBoundsWalks() - walksBefore, 1u);
}

} // namespace
