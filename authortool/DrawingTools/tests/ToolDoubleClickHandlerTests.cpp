// The selection tools' double click: the registration point, a primitive
// (converted or, when the warning is cancelled, the level left), a text
// taking the caret, a symbol instance opened in place, and the empty stage
// leaving the group or the in-place symbol.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/standin/StageAlerts.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/ToolDoubleClickHandler.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ToolFixture.h"
#include "AppFramework/SketchDocModel.h"

namespace {

using namespace tooltest;

int DoubleClickAt(ToolFixture& f, SPOINT at, bool option = false)
{
    unsigned int cursor = 0;
    ToolDoubleClickHandler handler(f.view.get(), at, option, false, false, true, cursor);
    return handler.DoLButtonDblClk();
}

// Texts are found by their laid-out lines, which need the fonts; this one
// takes the hit as given.
class DoubleClickOnGivenObject : public ToolDoubleClickHandler
{
public:
    DoubleClickOnGivenObject(CSketchView* view, CPicObj* object, SPOINT at, bool option, unsigned int& cursor)
        : ToolDoubleClickHandler(view, at, option, false, false, true, cursor), m_object(object)
    {
    }

protected:
    bool HandleTarget() override
    {
        m_target.obj = m_object;
        return HandleObject();
    }

private:
    CPicObj* m_object;
};

int DoubleClickOnObject(ToolFixture& f, CPicObj* object, SPOINT at, bool option)
{
    unsigned int cursor = 0;
    DoubleClickOnGivenObject handler(f.view.get(), object, at, option, cursor);
    return handler.DoLButtonDblClk();
}

size_t DoubleClickSteps(ToolFixture& f)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
    return undo.size();
}

TEST(ToolDoubleClickHandler, TheRegistrationPointResetsTheTransformationPointWithoutAStep)
{
    ToolFixture f;
    CPicShape* drawing = AddDrawingBox(f.layer->FindFrame(0), SRECT{0, 4000, 0, 2000});
    drawing->Select(true, false);
    const SPOINT moved{3000, 1500};
    drawing->SetCenter(&moved);
    HistoryOf(f.doc.doc).FreeTransactions(0);
    f.view->SetMode(7);
    f.view->UpdateHandles();
    const size_t steps = DoubleClickSteps(f);
    EXPECT_EQ(DoubleClickAt(f, SPOINT{0, 0}), 1);
    EXPECT_FALSE(drawing->HasCenter());
    EXPECT_EQ(DoubleClickSteps(f), steps);
}

// A moved instance: its transformation point is found where it is placed,
// and the double click on it is one step (190).
TEST(ToolDoubleClickHandler, AMovedObjectsTransformationPointResetsAsOneStep)
{
    ToolFixture f;
    CPicShape* drawing = AddDrawingBox(f.layer->FindFrame(0), SRECT{0, 4000, 0, 2000});
    MATRIX moved{fixed1, 0, 0, fixed1, 3000, 2000};
    drawing->matrix = moved;
    drawing->Select(true, false);
    const SPOINT centre{5000, 2500};
    drawing->SetCenter(&centre);
    HistoryOf(f.doc.doc).FreeTransactions(0);
    f.view->SetMode(2);
    EXPECT_EQ(DoubleClickAt(f, centre), 1);
    EXPECT_FALSE(drawing->HasCenter());
    TransactionDescriptor last;
    ASSERT_TRUE(HistoryOf(f.doc.doc).GetNextUndoDescriptor(last));
    EXPECT_EQ(last.GetEditType(), 190);
}

// A rectangle primitive inside a group being edited: with the warning
// confirmed it becomes a drawing object that is entered, cancelled the group
// is left.
TEST(ToolDoubleClickHandler, APrimitiveIsConvertedOrTheLevelLeftWhenTheWarningIsCancelled)
{
    for (int answer : {1, 2}) {
        SCOPED_TRACE(answer);
        ToolFixture f;
        stagealerts::RecordingAlerts alerts;
        alerts.warningAnswer = answer;
        CPicFrame* frame = f.layer->FindFrame(0);
        auto* group = new CPicShape(false);
        frame->AddChild(group);
        auto* rectangle = new CPicShape(false);
        group->AddChild(rectangle);
        AddFilledRect(rectangle, SRECT{1000, 2000, 1000, 2000}, kRed);
        rectangle->SetObjectBits(CPicShape::kRectangleObject);
        f.view->EditGroup(group, true);
        ASSERT_EQ(f.view->GetEditGroup(), group);
        EXPECT_EQ(DoubleClickAt(f, SPOINT{1500, 1500}), 1);
        ASSERT_EQ(alerts.calls.size(), 1u);
        if (answer == 2) {
            EXPECT_FALSE(f.view->InGroup());
            EXPECT_EQ(rectangle->GetParent(), group);
        } else {
            CPicObj* entered = f.view->GetEditGroup();
            ASSERT_NE(entered, nullptr);
            EXPECT_NE(entered, group);
            EXPECT_EQ(entered->GetObjectBits(), CPicShape::kDrawingObject);
            EXPECT_EQ(entered->GetParent(), group);
        }
    }
}

TEST(ToolDoubleClickHandler, ATextTakesTheCaretUnlessOptionIsHeld)
{
    ToolFixture f;
    auto* text = new CPicText(false);
    f.layer->FindFrame(0)->AddChild(text, CPicObj::kLast);
    text->frameRect = SRECT{0, 4000, 0, 1000};
    text->visibleBounds = SRECT{-40, 4040, -40, 1040};
    text->SetText(CString(u"Hello"));
    // The left end of the box: before the first character.
    const SPOINT start{10, 500};
    EXPECT_EQ(DoubleClickOnObject(f, text, start, true), 1);
    EXPECT_EQ(f.view->ActiveText(), nullptr);
    text->SetSelection(2, 4);
    EXPECT_EQ(DoubleClickOnObject(f, text, start, false), 1);
    EXPECT_EQ(f.view->ActiveText(), text);
    int from = -1, to = -1;
    text->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
    f.view->SetEditedText(nullptr);
}

// `symbol`'s content made one red square 1000 twips a side, and an instance
// of it placed on the fixture's first frame.
CPicSymbol* RedSquareInstance(ToolFixture& f, CDocumentPage* symbol)
{
    auto* content = new CPicPage;
    symbol->SetContent(content);
    auto* inner = new CPicLayer;
    content->AddChild(inner, CPicObj::kLast);
    CPicFrame* key = inner->Create();
    key->SetDuration(1);
    AddFilledRect(key, SRECT{0, 1000, 0, 1000}, kRed);
    auto* instance = new CPicSymbol(false);
    f.layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    return instance;
}

// A symbol of one red square and its instance: a double click opens it in
// place, one on the empty stage leaves it again.
TEST(ToolDoubleClickHandler, AnInstanceOpensInPlaceAndTheEmptyStageLeavesIt)
{
    ToolFixture f;
    auto symbol = std::make_unique<CDocumentPage>(ModelOf(&f.doc.doc));
    symbol->SetSymbolNumber(1);
    symbol->SetLabel(u"Square");
    RedSquareInstance(f, symbol.get());

    EXPECT_EQ(DoubleClickAt(f, SPOINT{500, 500}), 1);
    EXPECT_TRUE(f.view->InSymbolInPlace());
    EXPECT_EQ(DoubleClickAt(f, SPOINT{9000, 7000}), 1);
    EXPECT_FALSE(f.view->InSymbolInPlace());

    f.view->SetPage(&f.doc.scene);
    HistoryOf(f.doc.doc).FreeTransactions(0);
    CPicObj::sDeleteContext = ModelOf(&f.doc.doc);
    f.doc.scene.FreeContents();
    symbol->FreeContents();
    CPicObj::sDeleteContext = nullptr;
}

// A movie clip with nine-slice scaling, stretched on the stage: the stage
// shows it through its grid, so a double click opens the symbol on its own
// timeline and Edit in Place is not offered. Turned, it opens in place.
TEST(ToolDoubleClickHandler, AStretchedSlicedClipOpensOnItsOwnTimeline)
{
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "stretched");
        ToolFixture f;
        auto symbol = std::make_unique<CDocumentPage>(ModelOf(&f.doc.doc));
        symbol->SetSymbolNumber(1);
        symbol->SetLabel(u"Panel");
        symbol->SetSymbolType(CDocumentPage::kMovieClip);
        symbol->SetScale9(true);
        CPicSymbol* instance = RedSquareInstance(f, symbol.get());
        instance->SetBehavior(2);
        MATRIX m = turned ? MATRIX{0, fixed1, -fixed1, 0, 1000, 0} : MATRIX{2 * fixed1, 0, 0, fixed1, 0, 0};
        instance->SetMatrix(&m);

        instance->Select(true, true);
        EXPECT_EQ(f.view->CanEditInPlace(), turned);
        f.view->DeselectAll();
        EXPECT_EQ(DoubleClickAt(f, SPOINT{500, 500}), 1);
        EXPECT_EQ(f.view->InSymbolInPlace(), turned);
        EXPECT_EQ(f.view->GetPage(), symbol.get()) << "the symbol's timeline either way";

        f.view->SetPage(&f.doc.scene);
        HistoryOf(f.doc.doc).FreeTransactions(0);
        CPicObj::sDeleteContext = ModelOf(&f.doc.doc);
        f.doc.scene.FreeContents();
        symbol->FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
}

// The arrow's double click on a stroke selects the strokes joined to it,
// on a fill the fill with the edges round it; each as one step (162).
TEST(ToolDoubleClickHandler, AStrokeTakesItsJoinedStrokesAndAFillItsContour)
{
    constexpr SCOORD kTwip = 256;
    {
        ToolFixture f;
        SHAPE* shape = &f.layer->FindFrame(0)->shape;
        picshapetest::AddStrokeEdge(shape, SPOINT{1000 * kTwip, 1000 * kTwip}, SPOINT{3000 * kTwip, 1000 * kTwip});
        picshapetest::AddStrokeEdge(shape, SPOINT{3000 * kTwip, 1000 * kTwip}, SPOINT{3000 * kTwip, 3000 * kTwip});
        picshapetest::AddStrokeEdge(shape, SPOINT{5000 * kTwip, 5000 * kTwip}, SPOINT{7000 * kTwip, 5000 * kTwip});
        const size_t steps = DoubleClickSteps(f);
        EXPECT_EQ(f.Manager()->Gesture()->DoLButtonDblClk(f.view.get(), SPOINT{2000, 1000}, false, false, false, true),
                  1);
        EXPECT_EQ(picshapetest::SelectedStrokes(shape), 2);
        ASSERT_EQ(DoubleClickSteps(f), steps + 1);
        TransactionDescriptor last;
        ASSERT_TRUE(HistoryOf(f.doc.doc).GetNextUndoDescriptor(last));
        EXPECT_EQ(last.GetEditType(), 162);
    }
    {
        ToolFixture f;
        CPicFrame* frame = f.layer->FindFrame(0);
        AddFilledRect(frame, SRECT{1000, 3000, 1000, 3000}, kRed);
        picshapetest::AddStrokeEdge(&frame->shape, SPOINT{6000 * kTwip, 6000 * kTwip},
                                    SPOINT{7000 * kTwip, 6000 * kTwip});
        EXPECT_EQ(f.Manager()->Gesture()->DoLButtonDblClk(f.view.get(), SPOINT{2000, 2000}, false, false, false, true),
                  1);
        EXPECT_TRUE(ShapeHasSelection(&frame->shape));
        EXPECT_EQ(picshapetest::SelectedStrokes(&frame->shape), 0);
        TransactionDescriptor last;
        ASSERT_TRUE(HistoryOf(f.doc.doc).GetNextUndoDescriptor(last));
        EXPECT_EQ(last.GetEditType(), 162);
    }
}

// After Select All (the page's drawing selected with its objects) a double
// click on a drawing object deselects everything before entering it, the
// page's drawing too, as Deselect All does: nothing of it is left selected
// to be shown under the object entered.
TEST(ToolDoubleClickHandler, ADrawingObjectEnteredAfterSelectAllLeavesNothingOfThePagesDrawingSelected)
{
    ToolFixture f;
    CPicFrame* frame = f.layer->FindFrame(0);
    AddFilledRect(frame, SRECT{5000, 7000, 5000, 7000}, kRed);
    auto* object = new CPicShape(false);
    object->SetObjectBits(CPicShape::kDrawingObject);
    frame->AddChild(object);
    AddFilledRect(object, SRECT{1000, 3000, 1000, 3000}, kRed);
    f.view->SelectAll(true, false, false, nullptr, false);
    ASSERT_TRUE(ShapeHasSelection(&frame->shape));
    ASSERT_TRUE(ShapeHasSelection(&object->shape));

    EXPECT_EQ(DoubleClickOnObject(f, object, SPOINT{2000, 2000}, false), 1);
    EXPECT_EQ(f.view->GetEditGroup(), object);
    EXPECT_FALSE(ShapeHasSelection(&frame->shape));
    EXPECT_FALSE(ShapeHasSelection(&object->shape));
    EXPECT_EQ(DoubleClickSteps(f), 1u);
}

} // namespace
