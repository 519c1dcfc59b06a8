// Dragging guides out of the rulers: a press and release adds one guide in
// one undoable step and shows hidden guides; a drag moves the guide with
// the pointer, marks it on the rulers and adds it where it was let go;
// cancelled drags and views that go away add nothing; in a symbol edited in
// place a guide snaps to the root's grid.
#include <gtest/gtest.h>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocMessages.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Stage/DragGuideGesture.h"
#include "Stage/RulerAddGuideCapture.h"
#include "Stage/tests/RulerFixture.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "AppFramework/SketchDocModel.h"

namespace {

using namespace rulertest;
using namespace nubraui::ui;

struct DragFixture : RulerFixture {
    void Press(UI_Ruler& ruler, float x, float y, int button = 1)
    {
        ruler.UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, button, 1, PointF{x, y}, 0));
    }
    void Move(float x, float y)
    {
        UI_NodeManager::Get(true)->DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 1, PointF{x, y}, 0));
    }
    void Release(float x, float y)
    {
        UI_NodeManager::Get(true)->DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, PointF{x, y}, 0));
    }
    // The document point under a stage view pixel.
    SPOINT Doc(int x, int y)
    {
        MATRIX m;
        view->DeviceToDoc(&m, true, false);
        SPOINT device{x, y}, out;
        MatrixTransformPoint(&m, &device, &out);
        return out;
    }
    VectorOfCGuideLine& Guides() { return doc.content->GetGuides(); }
};

struct MovedGuides : ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::GuideMovedMessage> {
    void ListenToMessage(const ksadocmodel::messaging::GuideMovedMessage& m) override
    {
        (m.finished ? finished : moves) += 1;
    }
    int moves = 0;
    int finished = 0;
};

TEST(RulerGuideDrag, APressReleasedThreePixelsFurtherAddsOneGuideAtThePressInOneStep)
{
    DragFixture f;
    StageOf(f.doc.doc).ShowGuides(false);
    int invalidations = 0;
    struct Counter : orrin::messaging::Listener<const InvalidateViewMessage&> {
        explicit Counter(int& n) : count(n) {}
        void ListenToMessage(const InvalidateViewMessage&) override { ++count; }
        int& count;
    } counter(invalidations);
    counter.ListenTo(BroadcastersOf(f.doc.doc).GetInvalidateViewBroadcaster());

    f.Press(f.Ruler(kRulerHorizontal), 200, 10);
    ASSERT_NE(GetRulerAddGuideCapture(f.view.get()), nullptr);
    f.Move(203, 10);
    f.Release(203, 10);

    ASSERT_EQ(f.Guides().size(), 1u);
    EXPECT_FALSE(f.Guides()[0].IsVertical());
    EXPECT_EQ(f.Guides()[0].Location(), f.Doc(200, 10 - 16).y);
    EXPECT_TRUE(StageOf(f.doc.doc).GetGuidesVisible());
    EXPECT_EQ(invalidations, 1);
    EXPECT_EQ(GetRulerAddGuideCapture(f.view.get()), nullptr);
    EXPECT_EQ(UI_NodeManager::Get(true)->GetInputCapture(), nullptr);

    // One step of the undefined edit type, which undo takes back and redo
    // brings again.
    CUndoTransaction* step = HistoryOf(f.doc.doc).GetCurrentUndo();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetDescriptor().GetEditType(), 1);
    EXPECT_EQ(step->m_older, nullptr);
    HistoryOf(f.doc.doc).Undo();
    EXPECT_TRUE(f.Guides().empty());
    ASSERT_NE(HistoryOf(f.doc.doc).GetCurrentRedo(), nullptr);
}

TEST(RulerGuideDrag, ADragMovesTheGuideMarksItOnTheRulersAndAddsItWhereLetGo)
{
    DragFixture f;
    MovedGuides moved;
    moved.ListenTo(ksadocmodel::messaging::GetGuideMovedMessageBroadcaster());
    UI_Ruler& left = f.Ruler(kRulerVertical);
    UI_Ruler& top = f.Ruler(kRulerHorizontal);

    f.Press(left, 8, 100);
    RulerAddGuideCapture* capture = GetRulerAddGuideCapture(f.view.get());
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(capture->GetGuide()->IsVertical());
    EXPECT_EQ(GetAppResourceManager().GetShown(), (ResourceManager::Shown{false, 929}));

    f.Move(12, 104);   // within four pixels of the press: nothing yet
    EXPECT_FALSE(capture->IsDragging());
    EXPECT_EQ(moved.moves, 0);
    RecordingDraw before;
    DrawRulerAddGuideCapture(f.view.get(), &before);
    EXPECT_TRUE(before.paths.empty());

    f.Move(60, 100);
    EXPECT_TRUE(capture->IsDragging());
    const SPOINT at = f.Doc(60 - 16, 100);
    EXPECT_EQ(capture->GetGuide()->Location(), at.x);
    EXPECT_EQ(top.GetTrackingMark(0), at.x);
    EXPECT_EQ(left.GetTrackingMark(0), at.y);
    EXPECT_EQ(moved.moves, 1);
    // The view draws the dragged guide in the guides' colour.
    RecordingDraw draw;
    DrawRulerAddGuideCapture(f.view.get(), &draw);
    ASSERT_EQ(draw.paths.size(), 1u);
    ASSERT_EQ(draw.paths[0].points.size(), 2u);
    EXPECT_EQ(draw.paths[0].points[0].x, at.x);
    EXPECT_EQ(draw.paths[0].points[1].x, at.x);
    EXPECT_EQ(draw.paths[0].line.fill.color.all, 0xFF58FFFFu);

    f.Move(90, 140);
    f.Release(90, 140);
    ASSERT_EQ(f.Guides().size(), 1u);
    EXPECT_TRUE(f.Guides()[0].IsVertical());
    EXPECT_EQ(f.Guides()[0].Location(), f.Doc(90 - 16, 140).x);
    EXPECT_EQ(moved.finished, 1);
    EXPECT_EQ(top.GetTrackingMark(0), UI_Ruler::kNoMark);
}

TEST(RulerGuideDrag, GridSnappingPutsTheDraggedGuideOnTheGrid)
{
    DragFixture f;
    StageOf(f.doc.doc).SnapToGrid(true);
    f.Press(f.Ruler(kRulerHorizontal), 300, 8);
    f.Move(300, 16 + 101);   // a pixel below the grid line at 100 px
    f.Release(300, 16 + 101);
    ASSERT_EQ(f.Guides().size(), 1u);
    // The added guide lies where the drag showed it, on the grid line.
    EXPECT_EQ(f.Guides()[0].Location(), 2000);
    EXPECT_EQ(f.Doc(300, 101).y, 2020);
}

TEST(RulerGuideDrag, CancelledDragsAndViewsThatGoAwayAddNothing)
{
    struct Case {
        const char* name;
        bool removeView;
    };
    for (const Case& c : {Case{"escape", false}, Case{"view closed", true}}) {
        SCOPED_TRACE(c.name);
        DragFixture f;
        UI_Ruler& top = f.Ruler(kRulerHorizontal);
        f.Press(top, 200, 8);
        f.Move(200, 80);
        ASSERT_NE(top.GetTrackingMark(0), UI_Ruler::kNoMark);
        if (c.removeView) {
            f.view.reset();
            EXPECT_EQ(top.GetStageView(), nullptr);
            // Presses on a ruler without a view change nothing.
            f.Press(top, 100, 8);
        } else {
            // What the toolkit does with Escape.
            UI_SubView::UI_DispatchKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, 27, 53, false));
            EXPECT_EQ(top.GetTrackingMark(0), UI_Ruler::kNoMark);
        }
        EXPECT_EQ(UI_NodeManager::Get(true)->GetInputCapture(), nullptr);
        EXPECT_TRUE(f.Guides().empty());
        EXPECT_EQ(HistoryOf(f.doc.doc).GetCurrentUndo(), nullptr);
    }
}

TEST(RulerGuideDrag, OnlyPrimaryPressesOnARulerStartADrag)
{
    DragFixture f;
    struct Case {
        const char* name;
        int orientation;
        int button;
        bool handled;
        bool drags;
    };
    const Case cases[] = {
        {"top, primary", kRulerHorizontal, 1, true, true},
        {"left, primary", kRulerVertical, 1, true, true},
        {"corner", kRulerCorner, 1, true, false},
        {"top, secondary", kRulerHorizontal, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_Ruler& ruler = f.Ruler(c.orientation);
        const bool handled =
            ruler.UI_DoMouseEvent(&ruler, MouseEvent(MouseEvent::kPress, c.button, 1, PointF{8, 8}, 0));
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(GetRulerAddGuideCapture(f.view.get()) != nullptr, c.drags);
        UI_NodeManager::Get(true)->EndInputCapture(true);
        EXPECT_EQ(GetRulerAddGuideCapture(f.view.get()), nullptr);
    }
    EXPECT_TRUE(f.Guides().empty());
}

} // namespace

namespace {

// A slice guide of a symbol's scale-9 grid: however long the drag, one
// "Slice guides" step that undoes and redoes the guide and the grid.
TEST(RulerGuideDrag, ASliceGuideDragIsOneStepOfTheSymbol)
{
    sketchviewtest::StageDocument d;
    d.AddLayer({1});
    d.scene.SetSymbolNumber(1);
    d.scene.SetScale9(true);
    d.scene.SetScale9Rect(SRECT{1000, 3000, 1000, 2000});
    d.content->InitScale9Guides();
    sketchviewtest::TestSketchView view;
    view.SetPage(&d.scene);
    view.Zoom(3277, nullptr);
    ASSERT_TRUE(view.IsSymbolMode());
    ASSERT_EQ(d.content->GetScale9Guides().size(), 4u);
    CGuideLine* left = &d.content->GetScale9Guides()[0];
    ASSERT_TRUE(left->IsVertical());
    ASSERT_EQ(left->Location(), 1000);
    auto steps = [&] {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t ignored = 0;
        HistoryOf(d.doc).GetUndoDescriptors(undo, redo, ignored);
        std::vector<int> types;
        for (const TransactionDescriptor& t : undo)
            types.push_back(t.GetEditType());
        return types;
    };
    {
        DragGuideGesture drag(nullptr, &view, left);
        for (int x : {1100, 1200, 1300, 1400})
            drag.DragUpdate(SPOINT{x, 500}, SPOINT{x, 500}, SPOINT{1000, 500}, 0, 0, 0);
        drag.DragFinished(SPOINT{1500, 500}, SPOINT{1000, 500}, 0, 0, 0);
    }
    EXPECT_EQ(left->Location(), 1500);
    SRECT grid;
    ASSERT_TRUE(d.scene.GetScale9Rect(grid));
    EXPECT_EQ(grid.xmin, 1500);
    EXPECT_EQ(steps(), std::vector<int>{227});
    TransactionDescriptor step;
    ASSERT_TRUE(HistoryOf(d.doc).GetNextUndoDescriptor(step));
    const std::string script(step.GetScriptArgs().ToUtf8());
    EXPECT_NE(script.find("1500"), std::string::npos) << script;
    EXPECT_NE(script.find("3000"), std::string::npos) << script;
    EXPECT_EQ(d.content->GetScale9Guides().size(), 4u);
    HistoryOf(d.doc).Undo();
    EXPECT_EQ(left->Location(), 1000);
    ASSERT_TRUE(d.scene.GetScale9Rect(grid));
    EXPECT_EQ(grid.xmin, 1000);
    HistoryOf(d.doc).Redo();
    EXPECT_EQ(left->Location(), 1500);
    // A typed position is one step of its own.
    {
        DragGuideGesture typed(nullptr, &view, left);
        ASSERT_TRUE(typed.IsScale9());
        typed.PlaceAt(1200);
    }
    EXPECT_EQ(left->Location(), 1200);
    ASSERT_TRUE(d.scene.GetScale9Rect(grid));
    EXPECT_EQ(grid.xmin, 1200);
    EXPECT_EQ(steps(), (std::vector<int>{227, 227}));
    HistoryOf(d.doc).Undo();
    EXPECT_EQ(left->Location(), 1500);
}

} // namespace

namespace {

// A guide of a symbol edited in place, the instance shown twice its size
// 1000 twips right: grid snapping happens on the root's grid and the guide
// keeps the symbol's own coordinates.
TEST(RulerGuideDrag, InASymbolEditedInPlaceTheGuideSnapsToTheRootGrid)
{
    sketchviewtest::StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CDocumentPage symbol(ModelOf(&d.doc));
    auto* content = new CPicPage;
    symbol.SetContent(content);
    symbol.SetSymbolNumber(1);
    auto* symbolLayer = new CPicLayer;
    content->AddChild(symbolLayer, CPicObj::kLast);
    symbolLayer->Create()->SetDuration(1);
    auto* instance = new CPicSymbol(false);
    layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->Attach(&symbol);
    MATRIX m{2 * fixed1, 0, 0, 2 * fixed1, 1000, 0};
    instance->SetMatrix(&m);
    layer->SetCurrent();
    sketchviewtest::TestSketchView view;
    view.SetPage(&d.scene);
    view.EditSymbolInPlace(instance);
    ASSERT_EQ(view.GetPage(), &symbol);
    CGuideLine added(true, 2000);
    content->AddGuide(added);
    CGuideLine* guide = &content->GetGuides()[0];
    StageOf(d.doc).SetGridSpacing(400 << 16, 400 << 16);
    StageOf(d.doc).SnapToGrid(true);
    struct Case {
        int32_t to;         // symbol twips
        int32_t expected;   // symbol twips, from the root grid
    };
    // 2250 lies at 5500 on the root, 100 twips from the grid line 5600,
    // which is 2300 here (no line of a grid in the symbol's own coordinates
    // lies that near); 1740 → 4480 → 4400 → 1700.
    for (const Case& c : {Case{2250, 2300}, Case{1740, 1700}}) {
        SCOPED_TRACE(c.to);
        {
            DragGuideGesture drag(nullptr, &view, guide);
            drag.DragUpdate(SPOINT{c.to - 50, 500}, SPOINT{c.to - 50, 500}, SPOINT{2000, 500}, 0, 0, 0);
            drag.DragUpdate(SPOINT{c.to, 500}, SPOINT{c.to, 500}, SPOINT{2000, 500}, 0, 0, 0);
            drag.DragFinished(SPOINT{c.to, 500}, SPOINT{2000, 500}, 0, 0, 0);
        }
        EXPECT_EQ(guide->Location(), c.expected);
    }
    view.ClearInPlaceStack();
    CPicObj::sDeleteContext = ModelOf(&d.doc);
    d.scene.FreeContents();
    symbol.FreeContents();
    CPicObj::sDeleteContext = nullptr;
}

} // namespace

namespace {

// The first move of a page guide redraws the strip it left as well as the
// one it went to, so that no line stays behind at the start.
TEST(RulerGuideDrag, TheFirstMoveRedrawsTheLineWhereTheGuideStarted)
{
    DragFixture f;
    CGuideLine added(true, 2000);
    f.doc.content->AddGuide(added);
    CGuideLine* guide = &f.Guides()[0];
    MATRIX toDevice;
    f.view->DocToDevice(&toDevice, true, false);
    auto deviceX = [&](int32_t x) {
        SPOINT doc{x, 500}, device;
        MatrixTransformPoint(&toDevice, &doc, &device);
        return device.x;
    };
    f.view->ValidateBufferRect();
    DragGuideGesture drag(nullptr, f.view.get(), guide);
    drag.DragUpdate(SPOINT{6000, 500}, SPOINT{2000, 500}, SPOINT{2000, 500}, 0, 0, 0);
    ASSERT_EQ(guide->Location(), 6000);
    const SRECT invalid = f.view->GetInvalidRect();
    ASSERT_FALSE(RectIsEmpty(&invalid));
    EXPECT_LE(invalid.xmin, deviceX(2000));
    EXPECT_GE(invalid.xmax, deviceX(6000));
    drag.DragFinished(SPOINT{6000, 500}, SPOINT{2000, 500}, 0, 0, 0);
}

} // namespace

namespace {

// A typed position finishes the guide through its dragger: a page guide
// goes there unsnapped and the document is marked changed without a step.
TEST(RulerGuideDrag, ATypedPositionFinishesTheGuideWithoutSnapping)
{
    DragFixture f;
    StageOf(f.doc.doc).SetGridSpacing(400 << 16, 400 << 16);
    StageOf(f.doc.doc).SnapToGrid(true);
    CGuideLine added(false, 2000);
    f.doc.content->AddGuide(added);
    CGuideLine* guide = &f.Guides()[0];
    DocumentOf(f.doc.doc).SetModifiedFlag(false, false);
    MovedGuides moved;
    moved.ListenTo(ksadocmodel::messaging::GetGuideMovedMessageBroadcaster());
    {
        DragGuideGesture drag(nullptr, f.view.get(), guide);
        ASSERT_FALSE(drag.IsScale9());
        drag.PlaceAt(2345);
    }
    EXPECT_EQ(guide->Location(), 2345);
    EXPECT_EQ(moved.finished, 1);
    EXPECT_TRUE(DocumentOf(f.doc.doc).IsModified());
    EXPECT_EQ(HistoryOf(f.doc.doc).GetCurrentUndo(), nullptr);
}

} // namespace
