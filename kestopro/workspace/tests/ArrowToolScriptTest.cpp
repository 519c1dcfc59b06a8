// The arrow driven through the stage node by scripted mouse and key events:
// clicks, the drag dispatch, the move with its one undo step, the marquee,
// the primitive handles, cursors, stroke keys and the temporary arrow.
#include <gtest/gtest.h>

#include "SketchView/SelectionManager.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SymbolDialogs.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/tests/ParameterFixtures.h"
#include "Components/PropertyInstance.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "FrameMotion/FrameMotion.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

constexpr uint32_t kArrowRed = 0xffff0000u;

// An unselected drawing object holding a red rectangle (twips).
CPicShape* AddArrowDrawing(ToolScriptStage& s, SRECT r)
{
    auto* drawing = new CPicShape(false);
    s.Frame()->AddChild(drawing);
    picshapetest::AddFilledRect(drawing, r, kArrowRed);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    s.Doc()->FreeTransactions(0);
    return drawing;
}

// A stroked and filled rectangle in the keyframe's own drawing.
void AddArrowRawRect(ToolScriptStage& s, SRECT r)
{
    SHAPE* shape = &s.Frame()->shape;
    SHAPE_LINE line{};
    line.thickness = 20;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xff000000u;
    const uint16_t lineIndex = ShapeFindLine(shape, &line);
    picshapetest::AddFilledRect(s.Frame(), r, kArrowRed);
    PATH path;
    PathMakeRect(&path, &r);
    ASSERT_EQ(0, ShapeAddPath(shape, &path, lineIndex, 0, 0));
    PathFree(&path);
    s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
    s.Doc()->FreeTransactions(0);
}

SRECT ArrowBoundsOf(CPicObj* o)
{
    CPicBounds b;
    o->GetBounds(&b);
    return b.m_rect;
}

int ArrowChildCount(CPicObj* parent)
{
    int n = 0;
    for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext())
        ++n;
    return n;
}

SPOINT LastArrowPointArgument(CSketchDoc* doc)
{
    TransactionDescriptor d;
    SPOINT p{0, 0};
    if (doc->GetNextUndoDescriptor(d))
        d.GetArguments(1, &p);
    return p;
}

class ArrowScript : public ::testing::Test {
protected:
    void SetUp() override { s.Run("snap off"); }
    ToolScriptStage s;
};

TEST_F(ArrowScript, ClicksSelectDeselectAndMergeIntoOneStep)
{
    CPicShape* drawing = AddArrowDrawing(s, SRECT{0, 2000, 0, 1000});
    // An empty click with nothing selected records nothing.
    s.Run("click 300,300");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{});
    s.Run("down 50,25; up 50,25");
    EXPECT_TRUE(drawing->IsSelected());
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{161});
    // A selection step with the press point and the two flags of the tap.
    EXPECT_EQ(s.Steps(), "161 kind 262 {x:50, y:25}, false, true\n");
    // Each click is its own selection step: the history never merges two
    // selection changes in a row.
    s.Run("click 50,25");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{161, 161}));
    s.Run("click 300,300");
    EXPECT_FALSE(drawing->IsSelected());
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{161, 161, 11}));
    EXPECT_EQ(s.Steps().substr(s.Steps().rfind("11 ")), "11 kind 262\n") << s.Steps();
    s.Doc()->Undo();
    EXPECT_TRUE(drawing->IsSelected());
    // Shift on empty stage never changes the selection.
    s.Run("click 50,25; click 300,300 shift");
    EXPECT_TRUE(drawing->IsSelected());
    // Shift on the object toggles it.
    s.Run("click 50,25 shift");
    EXPECT_FALSE(drawing->IsSelected());
}

TEST_F(ArrowScript, ADragMovesTheObjectAsOneStepThatUndoesRedoesAndIsSaved)
{
    CPicShape* drawing = AddArrowDrawing(s, SRECT{0, 2000, 0, 1000});
    s.Run("down 50,25; move 60,25; move 150,75; up 150,75");
    EXPECT_TRUE(drawing->IsSelected());
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{161, 175})) << s.History();
    // The move replays by its delta in pixels.
    EXPECT_EQ(s.Steps(), "161 kind 262 {x:50, y:25}, false, true\n175 kind 256 {x:100, y:50}\n");
    EXPECT_EQ(LastArrowPointArgument(s.Doc()).x, 2000);
    EXPECT_EQ(LastArrowPointArgument(s.Doc()).y, 1000);
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 2000);
    EXPECT_EQ(ArrowBoundsOf(drawing).ymin, 1000);
    EXPECT_EQ(s.FillAt(SPOINT{500, 500}), 0u);
    EXPECT_EQ(s.FillAt(SPOINT{2500, 1500}), kArrowRed);
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    s.Doc()->GetUndoDescriptors(undo, redo, out);
    EXPECT_TRUE(redo.empty()) << s.History();
    // Edit > Redo follows the history: nothing to redo after the move.
    EXPECT_FALSE(s.View()->CanEditRedo()) << s.History();
    EXPECT_TRUE(s.View()->CanEditUndo());
    s.Doc()->Undo();
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 0);
    EXPECT_EQ(ArrowBoundsOf(drawing).ymin, 0);
    s.Doc()->Redo();
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 2000);
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "folder");
        const ToolScriptStage::Reopened r = s.SaveAndReopen(package);
        EXPECT_FALSE(r.saved.empty());
        EXPECT_EQ(r.read, r.saved);
    }
}

TEST_F(ArrowScript, ShiftKeeps45DegreesAndNoMoveOrACancelChangesNothing)
{
    CPicShape* drawing = AddArrowDrawing(s, SRECT{0, 2000, 0, 1000});
    s.Run("click 50,25");
    const std::string before = s.History();
    // Back at the press: no step, and the trial step is nothing to redo.
    s.Run("down 50,25; move 80,40; move 50,25; up 50,25");
    EXPECT_EQ(s.History(), before);
    EXPECT_FALSE(s.View()->CanEditRedo());
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 0);
    // Cancelled: nothing.
    s.Run("down 50,25; move 90,60; cancel");
    EXPECT_EQ(s.History(), before);
    EXPECT_FALSE(s.View()->CanEditRedo());
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 0);
    EXPECT_EQ(ArrowBoundsOf(drawing).ymin, 0);
    // Shift: 100 right and 90 down is the 45-degree diagonal.
    s.Run("down 50,25 shift; move 100,70 shift; move 150,115 shift; up 150,115 shift");
    const SRECT b = ArrowBoundsOf(drawing);
    EXPECT_EQ(b.xmin, b.ymin);
    EXPECT_GT(b.xmin, 0);
}

// While the selection moves, the panels hear of each update: the selection
// manager's bounds show the move once, never on top of the trial step.
TEST_F(ArrowScript, ADragTellsThePanelsWhereTheSelectionIs)
{
    AddArrowDrawing(s, SRECT{0, 2000, 0, 1000});
    s.Run("click 50,25");
    tarvel::SelectionManager manager;
    manager.SetActiveView(s.View());
    struct BoundsHeard : orrin::messaging::Listener<const tarvel::SelectionBoundsChangedMessage&> {
        void ListenToMessage(const tarvel::SelectionBoundsChangedMessage& m) override { heard.push_back(m.bounds); }
        std::vector<SRECT> heard;
    } bounds;
    bounds.ListenTo(manager.GetSelectionBoundsBroadcaster());
    struct MovesHeard : orrin::messaging::Listener<const kestopro::messaging::ToolModifyingObjectMessage&> {
        void ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage& m) override { heard.push_back(m); }
        std::vector<kestopro::messaging::ToolModifyingObjectMessage> heard;
    } moves;
    moves.ListenTo(kestopro::messaging::GetToolModifyingObjectBroadcaster());
    s.Run("down 50,25; move 60,25; move 150,75; move 250,75; up 250,75");
    ASSERT_EQ(moves.heard.size(), 3u);
    EXPECT_EQ(moves.heard.back().matrix.tx, 4000);
    EXPECT_EQ(moves.heard.back().matrix.ty, 1000);
    EXPECT_EQ(moves.heard.back().pen.x, 5000);
    EXPECT_FALSE(moves.heard.back().ignore);
    ASSERT_EQ(bounds.heard.size(), 3u);
    EXPECT_EQ(bounds.heard[1].xmin, 2000);
    EXPECT_EQ(bounds.heard[2].xmin, 4000);
    EXPECT_EQ(bounds.heard[2].ymin, 1000);
    EXPECT_EQ(s.UndoTypes().back(), 175) << s.History();
}

// Moving a motion tween's key object recalculates the span's frames; one
// Undo puts the span back as it was before the drag.
TEST_F(ArrowScript, MovingAMotionTweensObjectRecalculatesItsSpan)
{
    struct RecordingMotion : kestopro::FrameMotion {
        void RecalculateMotionObjectFrames(CPicFrame* span) override
        {
            ++recalculated;
            span->SetLabel(CString::FromUtf8("recalculated " + std::to_string(recalculated)), CPicFrame::kLabelName);
        }
        int recalculated = 0;
    } motion;
    kestopro::FrameMotion* before = kestopro::SetFrameMotion(&motion);
    CPicShape* drawing = AddArrowDrawing(s, SRECT{0, 2000, 0, 1000});
    s.Frame()->SetKeyMode(CPicFrame::kMotionSpan);
    s.Frame()->SetLabel(CString("start"), CPicFrame::kLabelName);
    s.Doc()->FreeTransactions(0);
    ASSERT_TRUE(s.Frame()->IsMotionObject());
    s.Run("click 50,25; down 50,25; move 60,25; move 150,75; up 150,75");
    kestopro::SetFrameMotion(before);
    EXPECT_EQ(s.UndoTypes().back(), 175) << s.History();
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 2000);
    ASSERT_GE(motion.recalculated, 1);
    EXPECT_EQ(s.Frame()->GetLabel().ToUtf8(), "recalculated " + std::to_string(motion.recalculated));
    s.Doc()->Undo();
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 0);
    EXPECT_EQ(s.Frame()->GetLabel().ToUtf8(), "start");
    EXPECT_TRUE(s.Frame()->IsMotionObject());
}

// A press on a handle of a text resizes its box as one Resize Text step;
// under the free transform tool the arrow held by Command drags the
// transform handles instead of moving the selection.
TEST_F(ArrowScript, HandlesOfTextsAndOfTheTransformBoxStartTheirOwnDrags)
{
    s.Run("tool text; click 100,100");
    CPicText* text = nullptr;
    for (CPicObj* o = s.Frame()->GetFirstChild(); o; o = o->GetNext())
        if (o->IsPicText())
            text = static_cast<CPicText*>(o);
    ASSERT_NE(text, nullptr);
    text->SetText(CString(u"Kesto"));
    text->Compose(false);
    s.View()->ActivateText(nullptr);
    s.Run("tool arrow");
    text->SetHorizFlex(true);
    text->Compose(false);
    const int32_t width = text->frameRect.xmax - text->frameRect.xmin;
    SPOINT handle;
    text->GetHandlePoint(&handle);
    auto at = [](SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; };
    const SPOINT end{handle.x + 1000, handle.y};
    // The cursor over the handle is the text's own.
    s.Run("move " + at(handle));
    EXPECT_NE(s.Cursor(), GESTURE::kCursorSelect);
    EXPECT_NE(s.Cursor(), GESTURE::kCursorSelectMove);
    s.Run("down " + at(handle) + "; move " + at(SPOINT{handle.x + 300, handle.y}) + "; move " + at(end) + "; up " +
          at(end));
    EXPECT_EQ(s.UndoTypes().back(), 164) << s.History();
    EXPECT_NEAR(text->frameRect.xmax - text->frameRect.xmin, width + 1000, 40);
    text->Select(false, false);
    s.Doc()->FreeTransactions(0);

    CPicShape* drawing = AddArrowDrawing(s, SRECT{4000, 6000, 4000, 5000});
    s.Run("click 250,225");
    ASSERT_TRUE(drawing->IsSelected());
    // The view shows the transform box (as the free transform tool leaves
    // it when it hands a press to the arrow).
    s.View()->SetMode(7);
    s.View()->UpdateHandles();
    // The bottom right corner, from the top left one, which stays: half
    // as large again.
    s.Run("down 300,250; move 310,255; move 330,265; move 350,275; up 350,275");
    EXPECT_NE(s.UndoTypes().back(), 175) << s.History();
    EXPECT_NEAR(ArrowBoundsOf(drawing).xmin, 4000, 2);
    EXPECT_NEAR(ArrowBoundsOf(drawing).xmax, 7000, 2);
    s.Run("tool arrow");
}

// A shape hint on the edges of a moved fill moves with it, as part of the
// move's one step.
TEST_F(ArrowScript, ShapeHintsOnTheMovedEdgesFollowTheSelection)
{
    CPicFrame* first = s.Frame();
    first->SetDuration(10);
    CPicFrame* second = static_cast<CPicLayer*>(first->GetParent())->Create();
    second->SetDuration(5);
    picshapetest::AddFilledRect(first, SRECT{2000, 6000, 2000, 5000}, kArrowRed);
    picshapetest::AddFilledRect(second, SRECT{3000, 9000, 2000, 5000}, 0xff0000ffu);
    first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
    first->SetMorphDirty();
    bool limit = false;
    first->AddNewShapeHint(limit);
    ASSERT_NE(first->GetHints(), nullptr);
    auto* hint = static_cast<CMorphHintItem*>(first->GetHints()->GetHead());
    hint->startPoint = SPOINT{2000, 3500};   // on the left edge
    s.Doc()->FreeTransactions(0);
    s.Run("click 200,175");
    ASSERT_TRUE(ShapeHasSelection(&first->shape));
    s.Run("down 200,175; move 210,175; move 250,175; move 300,175; up 300,175");
    EXPECT_EQ(s.UndoTypes().back(), 175) << s.History();
    // The drag's steps may put the frame's hints back as copies: the hint
    // is read again.
    ASSERT_NE(first->GetHints(), nullptr);
    hint = static_cast<CMorphHintItem*>(first->GetHints()->GetHead());
    EXPECT_EQ(hint->startPoint.x, 4000);
    EXPECT_EQ(hint->startPoint.y, 3500);
    s.Doc()->Undo();
    hint = static_cast<CMorphHintItem*>(first->GetHints()->GetHead());
    EXPECT_EQ(hint->startPoint.x, 2000);
}

// Option decides at the release: the selection is copied there and the
// copy moved, one Duplicate step carrying the delta; the original stays.
TEST_F(ArrowScript, OptionAtTheReleaseLeavesTheOriginalAndMovesACopy)
{
    CPicShape* drawing = AddArrowDrawing(s, SRECT{0, 2000, 0, 1000});
    s.Run("click 50,25; down 50,25; move 60,25; move 150,75; up 150,75 alt");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{161, 29})) << s.History();
    EXPECT_EQ(LastArrowPointArgument(s.Doc()).x, 2000);
    EXPECT_EQ(LastArrowPointArgument(s.Doc()).y, 1000);
    ASSERT_EQ(ArrowChildCount(s.Frame()), 2) << s.Objects();
    CPicObj* copy = drawing->GetNext();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(drawing->IsSelected());
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 0);
    EXPECT_EQ(ArrowBoundsOf(copy).xmin, 2000);
    EXPECT_EQ(ArrowBoundsOf(copy).ymin, 1000);
    EXPECT_EQ(s.FillAt(SPOINT{500, 500}), kArrowRed);
    EXPECT_EQ(s.FillAt(SPOINT{3500, 1500}), kArrowRed);
    EXPECT_FALSE(s.View()->CanEditRedo());
    // One undo takes the copy away and leaves the original selected.
    s.Doc()->Undo();
    EXPECT_EQ(ArrowChildCount(s.Frame()), 1) << s.Objects();
    EXPECT_TRUE(drawing->IsSelected());
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 0);
    // Option held only during the drag, let go before the release: a move.
    s.Run("down 50,25 alt; move 60,25 alt; move 150,75 alt; up 150,75");
    EXPECT_EQ(s.UndoTypes().back(), 175) << s.History();
    EXPECT_EQ(ArrowChildCount(s.Frame()), 1) << s.Objects();
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 2000);
}

TEST_F(ArrowScript, TheDispatchFollowsWhatLiesUnderThePress)
{
    CPicShape* a = AddArrowDrawing(s, SRECT{0, 2000, 0, 1000});
    CPicShape* b = AddArrowDrawing(s, SRECT{4000, 6000, 0, 1000});
    // An unselected object is selected alone and moved, shift-select off too.
    CKestoToolManager::GetInstance()->replaceSelectionOnTap = false;
    s.Run("click 50,25; down 250,25; move 260,25; move 300,25; up 300,25");
    CKestoToolManager::GetInstance()->replaceSelectionOnTap = true;
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(ArrowBoundsOf(b).xmin, 5000);
    EXPECT_EQ(ArrowBoundsOf(a).xmin, 0);
    // A locked object gives the marquee: nothing moves.
    a->Lock(true, false);
    s.Run("down 50,25; move 60,25; move 150,75; up 150,75");
    EXPECT_EQ(ArrowBoundsOf(a).xmin, 0);
    a->Lock(false, false);
}

TEST_F(ArrowScript, ASelectedEdgeMovesTheSelection)
{
    AddArrowRawRect(s, SRECT{0, 2000, 0, 1000});
    s.Run("click 50,25");   // the fill
    ASSERT_TRUE(ShapeHasSelection(&s.Frame()->shape));
    s.Run("down 100,25; move 110,25; move 200,25; up 200,25");
    EXPECT_EQ(s.UndoTypes().back(), 175) << s.History();
    // The lifted part went back into the frame's drawing, moved.
    // Its selected bounds (half the 20-twip stroke beyond the rectangle)
    // moved by 100 pixels.
    SRECT moved = CSketchView::SelectedShapeBounds(&s.Frame()->shape);
    EXPECT_EQ(moved.xmin, 1990) << s.Shapes();
    EXPECT_EQ(moved.ymin, -10) << s.Shapes();
}

TEST_F(ArrowScript, CursorsTellWhatAPressWouldDo)
{
    AddArrowRawRect(s, SRECT{0, 2000, 0, 1000});
    auto* oval = new CPicOval;
    s.Frame()->AddChild(oval);
    oval->rect = SRECT{4000, 6000, 0, 2000};
    oval->fill.color.all = kArrowRed;
    oval->SetObjectBits(CPicShape::kOvalObject);
    oval->UpdatePrimitiveShape();
    SPOINT handles[CPicShape::kMaxPrimitiveControlPts];
    ASSERT_GT(oval->GetPrimitiveControlPts(handles), 2);
    SPOINT startAngle;
    MatrixTransformPoint(&oval->matrix, &handles[2], &startAngle);
    s.Doc()->ShowGuides(true);
    CGuideLine guide(true, 10000);
    s.Doc()->GetCurrentPage()->GetContent()->AddGuide(guide);
    struct Case {
        const char* at;
        uint32_t cursor;
    } cases[] = {
        {"300,200", GESTURE::kCursorSelect},
        {"50,25", GESTURE::kCursorSelectMove},
        {"50,0", GESTURE::kCursorReshape},
        {"0,0", GESTURE::kCursorReshapeCorner},
        {"500,200", GESTURE::kCursorGuideVertical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        s.Run(std::string("move ") + c.at);
        EXPECT_EQ(s.Cursor(), c.cursor);
    }
    s.Run("move " + std::to_string(startAngle.x) + "," + std::to_string(startAngle.y) + "tw");
    EXPECT_EQ(s.Cursor(), GESTURE::kCursorMove);
}

TEST_F(ArrowScript, TheMarqueeSelectsInOneStepAndShiftAdds)
{
    AddArrowRawRect(s, SRECT{0, 2000, 0, 1000});
    CPicShape* far = AddArrowDrawing(s, SRECT{6000, 7000, 4000, 5000});
    s.Run("down -10,-10; move 60,30; up 120,60");
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{14}) << s.History();
    EXPECT_EQ(picshapetest::SelectedStrokes(&s.Frame()->shape) > 0, true) << s.Shapes();
    EXPECT_TRUE(ShapeHasSelection(&s.Frame()->shape));
    EXPECT_FALSE(far->IsSelected());
    // A marquee of a few pixels keeps the selection.
    s.Run("down 200,200; move 205,203; up 205,203");
    EXPECT_TRUE(ShapeHasSelection(&s.Frame()->shape));
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{14});
    // Shift adds the far object.
    s.Run("down 290,190 shift; move 300,200 shift; up 360,260 shift");
    EXPECT_TRUE(far->IsSelected());
    EXPECT_TRUE(ShapeHasSelection(&s.Frame()->shape));
}

// A marquee selects the symbol instances it encloses and no other, with
// contact-sensitive selection on or off; Convert to Symbol after a marquee
// round a second drawing takes that drawing alone.
TEST_F(ArrowScript, TheMarqueeSelectsTheInstancesItEnclosesAndNoOthers)
{
    auto* symbol = new CDocumentPage(s.Doc());
    symbol->Create(s.Doc(), true);
    symbol->SetSymbolType(CDocumentPage::kMovieClip);
    symbol->SetLabel(u"Box");
    s.Doc()->AddSymbol(symbol, s.Doc()->GetFirstSymbol(), false);
    picshapetest::AddFilledRect(symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0), SRECT{0, 1000, 0, 1000},
                                kArrowRed);
    auto* instance = new CPicSymbol(false);
    s.Frame()->AddChild(instance);
    instance->Attach(symbol);
    instance->SetBehavior(2);
    MATRIX m{fixed1, 0, 0, fixed1, 2000, 2000};
    instance->SetMatrix(&m);
    CPicShape* drawing = AddArrowDrawing(s, SRECT{6000, 7000, 0, 1000});
    for (const int contact : {1, 0}) {
        SCOPED_TRACE(contact ? "contact-sensitive" : "not contact-sensitive");
        CKestoToolManager::GetInstance()->useContactSensitiveSelection = contact != 0;
        // Round the instance (100 to 150 pixels).
        s.Run("click 400,400; down 90,90; move 100,100; up 160,160");
        EXPECT_TRUE(instance->IsSelected());
        EXPECT_FALSE(drawing->IsSelected());
        // Far to its right.
        s.Run("click 400,400; down 190,90; move 200,100; up 260,160");
        EXPECT_FALSE(instance->IsSelected());
        EXPECT_FALSE(drawing->IsSelected());
    }
    CKestoToolManager::GetInstance()->useContactSensitiveSelection = true;

    // Round the drawing (300 to 350 pixels, the top 50) and convert.
    s.Run("click 400,400; down 290,-10; move 300,0; up 360,60");
    ASSERT_TRUE(drawing->IsSelected());
    ASSERT_FALSE(instance->IsSelected());
    auto previous = tarvel::dialogs::SetCreateSymbolAnswerer([](bool, TLibraryItemID folder) {
        tarvel::dialogs::CreateSymbolAnswer answer;
        answer.name = u"Taken";
        answer.symbolType = 2;
        answer.folder = folder;
        return std::optional<tarvel::dialogs::CreateSymbolAnswer>(answer);
    });
    s.View()->OnConvertToSymbol();
    tarvel::dialogs::SetCreateSymbolAnswerer(previous);
    CDocumentPage* made = nullptr;
    for (CDocumentPage* page = s.Doc()->GetFirstSymbol(); page; page = page->GetNextPage())
        if (page->GetName() == CString(u"Taken"))
            made = page;
    ASSERT_NE(made, nullptr);
    CPicFrame* inside = made->DefaultLayer();
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(inside->GetFirstChild(), nullptr);
    EXPECT_EQ(inside->GetFirstChild()->GetCPicSymbolPtr(), nullptr) << "the instance stays out";
    EXPECT_EQ(inside->GetFirstChild()->GetNext(), nullptr);
    EXPECT_EQ(instance->GetParent(), s.Frame());
    EXPECT_EQ(instance->GetLibraryPage(), symbol);
    int instances = 0;
    for (CPicObj* child = s.Frame()->GetFirstChild(); child; child = child->GetNext())
        instances += child->GetCPicSymbolPtr() ? 1 : 0;
    EXPECT_EQ(instances, 2) << s.Objects();
}

TEST_F(ArrowScript, AnOvalsStartAngleDragIsOneStepAndTheToolTakesItsSettings)
{
    auto* oval = new CPicOval;
    s.Frame()->AddChild(oval);
    oval->rect = SRECT{0, 4000, 0, 4000};
    oval->fill.color.all = kArrowRed;
    oval->SetObjectBits(CPicShape::kOvalObject);
    oval->UpdatePrimitiveShape();
    s.Doc()->FreeTransactions(0);
    SPOINT handles[CPicShape::kMaxPrimitiveControlPts];
    ASSERT_GT(oval->GetPrimitiveControlPts(handles), 2);
    const SPOINT h = handles[2];
    auto at = [](SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; };
    const std::string press = "down " + at(h);
    const std::string drag = "; move " + at(SPOINT{h.x, h.y + 200}) + "; move " + at(SPOINT{2000, 4000});
    PENCIL* pencil = CKestoToolManager::GetInstance()->Pencil();
    // Cancelled: the oval is as it was.
    const float before = oval->startAngle;
    s.Run(press + drag + "; cancel");
    EXPECT_EQ(oval->startAngle, before);
    EXPECT_EQ(s.History(), "|");
    struct CreatingHeard : orrin::messaging::Listener<const kestopro::messaging::ToolCreatingObjectMessage&> {
        void ListenToMessage(const kestopro::messaging::ToolCreatingObjectMessage& m) override { heard.push_back(m); }
        std::vector<kestopro::messaging::ToolCreatingObjectMessage> heard;
    } creating;
    creating.ListenTo(kestopro::messaging::GetToolCreatingObjectMessageBroadcaster());
    for (int mode : {20, 18}) {
        SCOPED_TRACE(mode);
        pencil->SetMode(mode);
        creating.heard.clear();
        s.Run(press + drag + "; up " + at(SPOINT{2000, 4000}));
        EXPECT_NE(oval->startAngle, before);
        EXPECT_EQ(s.UndoTypes().back(), 347) << s.History();
        // The finish tells the panels the oval's bounds and the last point.
        ASSERT_EQ(creating.heard.size(), 1u);
        EXPECT_EQ(creating.heard[0].point.x, 2000);
        EXPECT_EQ(creating.heard[0].point.y, 4000);
        EXPECT_FALSE(RectIsEmpty(&creating.heard[0].bounds));
        EXPECT_LE(creating.heard[0].bounds.xmin, 0);
        EXPECT_GE(creating.heard[0].bounds.xmax, 4000);
        const PENCIL::ShapeToolSettings& got = mode == 18 ? pencil->plainSettings : pencil->primitiveSettings;
        EXPECT_DOUBLE_EQ(got.ovalStartAngle, oval->startAngle);
        s.Doc()->Undo();
        EXPECT_EQ(oval->startAngle, before);
        s.Doc()->FreeTransactions(0);
    }
}

TEST_F(ArrowScript, StrokeKeysStopAtTheirLimitsAndCommandSpringsTheArrow)
{
    GESTURE* arrow = CKestoToolManager::GetInstance()->Gesture();
    CColorManager& colours = theColorManager;
    struct Case {
        int16_t from;
        bool increase;
        int16_t to;
    } cases[] = {{20, false, 20}, {25, false, 5}, {21, false, 1}, {4000, true, 4000}, {3990, true, 4000},
                 {20, true, 40}};
    for (const Case& c : cases) {
        colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(c.from); return width; }(), true, false, false);
        c.increase ? arrow->IncreaseStrokeSize() : arrow->DecreaseStrokeSize();
        EXPECT_EQ(colours.m_strokeLine.thickness, c.to) << c.from;
    }
    colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
    s.Run("tool rect");
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    EXPECT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Pencil()));
    s.Run("key 55 cmd");
    EXPECT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(arrow));
    s.Run("key 55 up");
    EXPECT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Pencil()));
}

TEST_F(ArrowScript, DoubleClicksSelectConnectedStrokesOrAFillWithItsStrokes)
{
    AddArrowRawRect(s, SRECT{0, 2000, 0, 1000});
    SHAPE* shape = &s.Frame()->shape;
    s.Run("dbl 50,0");
    EXPECT_EQ(picshapetest::SelectedStrokes(shape), 4) << s.Shapes();
    EXPECT_EQ(s.UndoTypes().back(), 162) << s.History();
    s.Run("click 300,300; dbl 50,25");
    EXPECT_EQ(picshapetest::SelectedStrokes(shape), 4) << s.Shapes();
    EXPECT_EQ(s.UndoTypes().back(), 162) << s.History();
}

// In fill editing a double click on the radial gradient's focal handle puts
// the focal point back in the centre as one Fill Transform step and ends
// there; elsewhere on the fill the double click selects it with its strokes.
TEST_F(ArrowScript, ADoubleClickOnTheFocalHandleCentresTheFocalPoint)
{
    AddArrowRawRect(s, SRECT{0, 2000, 0, 1000});
    SHAPE* shape = &s.Frame()->shape;
    SHAPE_FILL radial{};
    radial.style = SHAPE_FILL::fillRadialGradient;
    radial.focalPoint = 128;
    radial.gradCount = 2;
    radial.posArray[1] = 255;
    radial.colorArray[0].all = 0xFF0000FFu;
    radial.colorArray[1].all = 0xFFFFFFFFu;
    // The gradient square onto the rectangle.
    radial.matrix = MATRIX{(1000 << 16) / 16384, 0, 0, (500 << 16) / 16384, 1000, 500};
    SHAPE_FILL red{};
    red.style = SHAPE_FILL::fillSolid;
    red.color.all = kArrowRed;
    ShapeChangeFill(shape, ShapeFindFill(shape, &red), ShapeFindFill(shape, &radial));
    s.Doc()->FreeTransactions(0);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->normalEditFill = true;
    s.Run("click 25,25");
    ASSERT_EQ(s.View()->GetMode(), 11);
    ASSERT_EQ(s.View()->GetEditFillShape(), s.Frame());
    auto edited = [&] {
        SHAPE_FILL fill{};
        s.View()->GetEditFill(shape, &fill);
        return fill;
    };
    ASSERT_EQ(edited().focalPoint, 128);
    // The focal handle lies half the radius right of the centre; a click
    // just above the axis takes it.
    s.Run("dbl 1500,480tw");
    EXPECT_EQ(edited().style, SHAPE_FILL::fillRadialGradient);
    EXPECT_EQ(edited().focalPoint, 0);
    EXPECT_EQ(s.Steps().substr(s.Steps().rfind('\n', s.Steps().size() - 2) + 1), "160 kind 256\n") << s.Steps();
    EXPECT_EQ(picshapetest::SelectedStrokes(shape), 0) << s.Shapes();
    // Undo gives the fill its focal point back.
    s.Doc()->Undo();
    SPOINT inside{500 << shapeUnitShift, 500 << shapeUnitShift};
    SHAPE_CONTOUR* contour = ShapeFindContour(shape, &inside);
    ASSERT_NE(contour, nullptr);
    SHAPE_FILL undone{};
    ShapeGetFill(shape, contour->fill & styleIndexMask, &undone);
    EXPECT_EQ(undone.focalPoint, 128);
    // Away from the handle: the fill and its strokes, no fill step.
    s.Run("dbl 25,40");
    EXPECT_EQ(s.UndoTypes().back(), 162) << s.History();
    EXPECT_EQ(picshapetest::SelectedStrokes(shape), 4) << s.Shapes();
    tools->normalEditFill = false;
}

TEST_F(ArrowScript, GuidesAreDraggedAndPlacedByTheirDialog)
{
    s.Doc()->ShowGuides(true);
    CPicPage* content = s.Doc()->GetCurrentPage()->GetContent();
    CGuideLine added(true, 10000);
    content->AddGuide(added);
    CGuideLine* guide = content->FindGuide(SPOINT{10000, 2000}, 40);
    ASSERT_NE(guide, nullptr);
    s.Run("down 500,100; move 520,100; move 600,100; up 600,100");
    // A device pixel comes back as a twip within one of where it was.
    EXPECT_NEAR(guide->Location(), 12000, 1);
    int asked = 0;
    int32_t shown = 0;
    bool answer = false;
    GESTURE::guideDialog = [&](CSketchDoc* doc, int32_t& position) {
        ++asked;
        EXPECT_EQ(doc, s.Doc());
        shown = position;
        position = -7000;
        return answer;
    };
    // Cancelled: the guide stays, the double click ends there.
    s.Doc()->SetModifiedFlag(false, false);
    s.Run("dbl 600,100");
    EXPECT_EQ(asked, 1);
    EXPECT_NEAR(shown, 12000, 1);
    EXPECT_NEAR(guide->Location(), 12000, 1);
    EXPECT_FALSE(s.Doc()->IsModified());
    // Confirmed: the guide goes to the typed place, even one beyond the
    // view over its ruler and off the grid; no step, the document changed.
    s.Doc()->SetGridSpacing(400 << 16, 400 << 16);
    s.Doc()->SnapToGrid(true);
    answer = true;
    s.Run("dbl 600,100");
    GESTURE::guideDialog = nullptr;
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(content->GetGuides().size(), 1u);
    EXPECT_EQ(guide->Location(), -7000);
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
    EXPECT_TRUE(s.Doc()->IsModified());
}

// With grid snapping the corner the press lay near follows the pointer
// onto the grid.
TEST_F(ArrowScript, AMovedSelectionSnapsItsGripToTheGrid)
{
    CPicShape* drawing = AddArrowDrawing(s, SRECT{0, 2000, 0, 1000});
    s.Doc()->SetGridSpacing(400 << 16, 400 << 16);   // 16.16 twips
    s.Doc()->SnapToGrid(true);
    // The press is 2 pixels inside the top-left corner, which becomes the
    // grip; 53 right and 31 down puts it near (1040, 600).
    s.Run("click 2,2; down 2,2; move 10,10; move 55,33; up 55,33");
    EXPECT_EQ(ArrowBoundsOf(drawing).xmin, 1200);
    EXPECT_EQ(ArrowBoundsOf(drawing).ymin, 800);
}

// A drawing built outside any step (as a reader builds it) stays whole
// when a marquee that passed it is undone.
TEST_F(ArrowScript, UndoingAMarqueeKeepsTheDrawingItMissed)
{
    AddArrowRawRect(s, SRECT{0, 2000, 0, 1000});
    CPicShape* far = AddArrowDrawing(s, SRECT{6000, 7000, 4000, 5000});
    const std::string before = s.Shapes();
    s.Run("down 290,190; move 300,200; up 360,260");
    EXPECT_TRUE(far->IsSelected());
    EXPECT_EQ(s.History(), "14 |");
    s.Doc()->Undo();
    EXPECT_FALSE(far->IsSelected());
    EXPECT_EQ(s.Shapes(), before);
}

// A guide move is no step but changes the document; an abort keeps the
// last position; a guide let go over its ruler goes.
TEST_F(ArrowScript, AGuideMoveMarksTheDocumentAndAGuideLetGoOverItsRulerGoes)
{
    s.Doc()->ShowGuides(true);
    CPicPage* content = s.Doc()->GetCurrentPage()->GetContent();
    CGuideLine vertical10000(true, 10000), horizontal6000(false, 6000);
    content->AddGuide(vertical10000);
    content->AddGuide(horizontal6000);
    s.Doc()->SetModifiedFlag(false, false);
    CGuideLine* vertical = content->FindGuide(SPOINT{10000, 2000}, true, 40);
    ASSERT_NE(vertical, nullptr);
    s.Run("down 500,100; move 520,100; move 600,100; up 600,100");
    EXPECT_NEAR(vertical->Location(), 12000, 1);
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
    EXPECT_TRUE(s.Doc()->IsModified());
    // With grid snapping it lands on the grid; G held frees it.
    s.Doc()->SetGridSpacing(400 << 16, 400 << 16);
    s.Doc()->SnapToGrid(true);
    s.Run("down 600,100; move 610,100; move 611,100; up 611,100");
    EXPECT_EQ(vertical->Location(), 12400);
    nubraui::ui::ScriptedKeyState::Get().SetCharDown(u'G', true);
    s.Run("down 620,100; move 630,100; move 631,100; up 631,100");
    nubraui::ui::ScriptedKeyState::Get().SetCharDown(u'G', false);
    EXPECT_NEAR(vertical->Location(), 12620, 1);
    s.Doc()->SnapToGrid(false);
    s.Run("down 631,100; move 620,100; move 600,100; up 600,100");
    ASSERT_NEAR(vertical->Location(), 12000, 1);
    // Cancelled after a move: the guide stays where it was dragged.
    s.Run("down 600,100; move 620,100; move 650,100; cancel");
    EXPECT_NEAR(vertical->Location(), 13000, 1);
    // Over the ruler left of the view: gone; the horizontal one stays.
    const SPOINT origin = SPOINT{0, 0};
    const nubraui::ui::PointF at = s.Position(origin);
    const float windowX = at.x - float(s.View()->GetScrolledOffset().x);
    const int left = int(-(windowX + 10)) * 20;
    s.Run("down 650,100; move 640,100; move " + std::to_string(left) + ",2000tw; up " + std::to_string(left) +
          ",2000tw");
    EXPECT_EQ(content->FindGuide(SPOINT{13000, 2000}, true, 400), nullptr);
    EXPECT_EQ(content->GetGuides().size(), 1u);
    EXPECT_TRUE(s.UndoTypes().empty()) << s.History();
}

// A scroll-bar component dragged onto a movie clip attaches to it and names
// it as its target, inside the one move step.
TEST_F(ArrowScript, AScrollBarDroppedOnAClipSnapsToItInTheMoveStep)
{
    auto symbol = [&](bool component, SRECT box) {
        auto* page = new CDocumentPage(s.Doc());
        page->Create(s.Doc(), true);
        page->SetSymbolType(CDocumentPage::kMovieClip);
        page->SetLabel(component ? u"ScrollBar" : u"Clip");
        s.Doc()->AddSymbol(page, s.Doc()->GetFirstSymbol(), false);
        page->GetPropertySymbol().m_visibleAsComponent = component ? 1 : 0;
        picshapetest::AddFilledRect(page->GetContent()->GetLayerFromIndex(0)->FindFrame(0), box, kArrowRed);
        return page;
    };
    auto place = [&](CDocumentPage* page, int32_t x, int32_t y) {
        auto* instance = new CPicSymbol(false);
        s.Frame()->AddChild(instance);
        instance->Attach(page);
        instance->SetBehavior(2);
        MATRIX m{fixed1, 0, 0, fixed1, x, y};
        instance->SetMatrix(&m);
        return instance;
    };
    CPicSymbol* bar = place(symbol(true, SRECT{0, 300, 0, 2000}), 0, 0);
    const NameValueInfo scrollTarget = parameterfixtures::MakeParameter(u"_targetInstanceName", u"", u"");
    // The component defines the parameter; the instance sets it.
    bar->GetLibraryPage()->GetPropertySymbol().m_userProps.Push(&scrollTarget);
    bar->GetPropertyInstance().m_instanceProps.Push(&scrollTarget);
    CPicSymbol* target = place(symbol(false, SRECT{0, 4000, 0, 1000}), 4000, 3000);
    s.Doc()->FreeTransactions(0);

    // Snapping to objects decides whether the bar moves onto the target.
    s.Doc()->SnapToObjects(true);
    s.Run("down 5,50; move 20,60; move 300,175; up 300,175");
    s.Doc()->SnapToObjects(false);
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{161, 175})) << s.History();
    EXPECT_EQ(ArrowBoundsOf(bar).xmin, 4000);
    EXPECT_EQ(ArrowBoundsOf(bar).ymin, 3000);
    const CString name = target->GetInstanceName();
    EXPECT_EQ(name.ToUtf8().rfind("InstanceName_", 0), 0u) << name.ToUtf8();
    EXPECT_TRUE(bar->GetPropertyInstance().m_instanceProps[0].m_value.GetValue() == name);
    s.Doc()->Undo();
    EXPECT_EQ(ArrowBoundsOf(bar).xmin, 0);
    EXPECT_TRUE(target->GetInstanceName().IsEmpty());
    EXPECT_TRUE(bar->GetPropertyInstance().m_instanceProps[0].m_value.GetValue().IsEmpty());

    // Without it the target is named but the bar stays where it was let
    // go; dropped on empty stage it only moves.
    s.Run("down 5,50; move 20,60; move 300,175; up 300,175");
    EXPECT_EQ(ArrowBoundsOf(bar).xmin, 5900);
    EXPECT_FALSE(target->GetInstanceName().IsEmpty()) << "named again, by the next number";
    s.Run("down 300,215; move 310,215; move 500,365; up 500,365");
    EXPECT_NEAR(ArrowBoundsOf(bar).xmin, 9900, 2);
    EXPECT_EQ(ArrowBoundsOf(target).xmin, 4000);
}

} // namespace
