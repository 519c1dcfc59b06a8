// The Info panel over a stage view: the cursor's position in the
// document's units and the colour under it, and the selection's size and
// position, typed or dragged into moves and scales of one step each.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/ObjectTransform.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/QTree.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelPanels/tests/SelectionPanelsFixture.h"
#include "TarvelPanels/InfoPanel.h"
#include "TarvelPanels/PanelActiveView.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/GuideLine.h"
#include "nubraui/ui/Input.h"
#include "SketchView/SelectionManager.h"
#include "ObjectStore/PicSymbol.h"
#include "SketchView/SketchViewMessages.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace {

using namespace sketchviewtest;
using namespace selectionpanelstest;
using kestoauth::InfoController;
using kestoauth::InfoPanel;


std::string Utf8(const std::u16string& text)
{
    return CString(text.c_str()).ToUtf8();
}

// The steps are one Move by `by` twips.
void ExpectOneMove(const std::vector<TransactionDescriptor>& steps, SPOINT by)
{
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].GetEditType(), InfoController::kEditMove);
    SPOINT moved{0, 0};
    steps[0].GetArguments(1, &moved);
    EXPECT_EQ(moved.x, by.x);
    EXPECT_EQ(moved.y, by.y);
}



class InfoPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kestoprocore::KSPreferences::WriteProfileInt(u"Inspectors", u"UseCenterPt", 0);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Hex Display", 0);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        kestoauth::SetPanelActiveViewSource([this] { return &view; });
        ASSERT_TRUE(panel.BuildControls(PanelLayout("infopanel.xml")));
        c = panel.GetController();
        ASSERT_NE(c, nullptr);
        ASSERT_NE(panel.widthEdit, nullptr);
        ASSERT_NE(panel.positionX, nullptr);
    }
    void TearDown() override { kestoauth::SetPanelActiveViewSource({}); }
    std::vector<std::string> Colour() const
    {
        return {Utf8(panel.rEdit->GetText()), Utf8(panel.gEdit->GetText()), Utf8(panel.bEdit->GetText()),
                Utf8(panel.aEdit->GetText())};
    }
    std::vector<TransactionDescriptor> Steps() const
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        return undo;
    }

    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    InfoPanel panel{InfoPanel::kPanelID, u"Info"};
    InfoController* c = nullptr;
};

TEST_F(InfoPanelTest, TheCursorShowsInTheDocumentsUnitsAndTheColourUnderItOnce)
{
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    MATRIX m;
    view.DocToDevice(&m, false, false);
    ASSERT_EQ(m.a, view.Scale100()) << "the view at 100 %";
    d.doc.SetUnitType(0);
    c->CursorReadout({m.tx + 36, m.ty + 72});
    EXPECT_EQ(Utf8(panel.positionX->GetText()), "0.5") << "36 px in inches";
    EXPECT_EQ(Utf8(panel.positionY->GetText()), "1.0");
    d.doc.SetUnitType(5);
    c->CursorReadout({m.tx + 36, m.ty});
    EXPECT_EQ(Utf8(panel.positionX->GetText()), "36.0");

    c->ShowColor(true, 0x80FF0000);
    EXPECT_EQ(Colour(), (std::vector<std::string>{"255", "0", "0", "50%"}));
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Hex Display", 1);
    c->ShowColor(true, 0xFF00A0FF);
    EXPECT_EQ(Colour(), (std::vector<std::string>{"0", "A0", "FF", "100%"}));
    c->ShowColor(false, 0);
    EXPECT_EQ(Colour(), (std::vector<std::string>{"-", "-", "-", "-"}));
    panel.rEdit->SetText(u"kept");
    c->ShowColor(false, 0);
    EXPECT_EQ(Utf8(panel.rEdit->GetText()), "kept") << "empty stage again sets nothing";

    // Over the box's fill.
    SelectedBox(frame, SRECT{0, 2000, 0, 2000});
    c->CursorReadout({m.tx + 50, m.ty + 50});
    EXPECT_EQ(Colour(), (std::vector<std::string>{"0", "0", "FF", "100%"})) << "the blue box";
}

// The cursor position in each of the document's units: twips per unit and
// decimal places as the unit gives them.
TEST_F(InfoPanelTest, EachUnitGivesItsOwnFactorAndDecimalPlaces)
{
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    MATRIX m;
    view.DocToDevice(&m, false, false);
    struct Unit {
        int code;
        int pixels;  // right of the origin
        const char* shown;
    };
    // 171 px is 3420 twips: 2.375 in, 171 pt, 6 cm (570 twips each), 60 mm
    // (57 each); 57 px is 1140 twips: 2 cm, 20 mm.
    for (const Unit& u : {Unit{1, 171, "2.375"}, Unit{2, 171, "171.0"}, Unit{3, 171, "6.0"}, Unit{4, 171, "60.0"},
                          Unit{3, 57, "2.0"}, Unit{4, 57, "20.0"}, Unit{5, 171, "171.0"}, Unit{4, 1, "0.35"}}) {
        SCOPED_TRACE(u.code);
        d.doc.SetUnitType(u.code);
        c->CursorReadout({m.tx + u.pixels, m.ty});
        EXPECT_EQ(Utf8(panel.positionX->GetText()), u.shown);
    }
}

// Visible, the panel follows the mouse over its view and the guides: a
// vertical guide being dragged shows its x alone, a horizontal one its y
// alone, and both show again when it is dropped. Hidden, it follows
// nothing and keeps what it showed.
TEST_F(InfoPanelTest, VisibleItFollowsTheMouseAndTheGuidesHiddenNothing)
{
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    d.doc.SetUnitType(5);
    panel.NotifyVisibility(true);
    MATRIX m;
    view.DocToDevice(&m, false, false);
    const SPOINT offset = view.GetScrolledOffset();
    auto mouse = [&](int x, int y) {
        kestopro::messaging::GetSketchViewMouseMoveMessageBroadcaster().BroadcastMessage(
            {&view, static_cast<float>(m.tx + x + offset.x), static_cast<float>(m.ty + y + offset.y)});
    };
    mouse(40, 30);
    EXPECT_EQ(Utf8(panel.positionX->GetText()), "40.0");
    EXPECT_EQ(Utf8(panel.positionY->GetText()), "30.0");

    struct Guide {
        const char* name;
        bool vertical;
        const char* x;
        const char* y;
    };
    for (const Guide& g : {Guide{"vertical", true, "100.0", "25.0"}, Guide{"horizontal", false, "25.0", "100.0"}}) {
        SCOPED_TRACE(g.name);
        CGuideLine guide(g.vertical, 2000);
        guide.SetOtherAxis(500);
        ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({&guide, false});
        EXPECT_EQ(panel.positionX->IsVisible(), g.vertical);
        EXPECT_EQ(panel.positionY->IsVisible(), !g.vertical);
        EXPECT_EQ(Utf8((g.vertical ? panel.positionX : panel.positionY)->GetText()), g.vertical ? g.x : g.y);
        ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({&guide, true});
        EXPECT_TRUE(panel.positionX->IsVisible());
        EXPECT_TRUE(panel.positionY->IsVisible());
        EXPECT_EQ(Utf8(panel.positionX->GetText()), g.x);
        EXPECT_EQ(Utf8(panel.positionY->GetText()), g.y);
    }

    panel.NotifyVisibility(false);
    mouse(70, 80);
    CGuideLine guide(true, 4000);
    ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({&guide, false});
    EXPECT_EQ(Utf8(panel.positionX->GetText()), "25.0") << "hidden: nothing followed";
    EXPECT_TRUE(panel.positionY->IsVisible());
    panel.NotifyVisibility(true);
    mouse(70, 80);
    EXPECT_EQ(Utf8(panel.positionX->GetText()), "70.0") << "shown again, followed again";
    panel.NotifyVisibility(false);
}

// A tool's move message reads the cursor only when it carries one: the
// message that puts a cancelled drag back (no pointer, pen 0, 0) and a 3D
// tool's message leave the position shown.
TEST_F(InfoPanelTest, AToolsMoveShowsTheCursorOnlyWhenTheMessageCarriesOne)
{
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    d.doc.SetUnitType(5);
    MATRIX identity;
    MatrixIdentity(&identity);
    struct Case {
        const char* what;
        bool ignore;
        bool hasCursor;
        SPOINT pen;
        const char* shownX;
    };
    const Case cases[] = {
        {"a drag step with the pointer", false, true, SPOINT{720, 0}, "36.0"},
        {"a cancelled drag put back", false, false, SPOINT{0, 0}, "36.0"},
        {"a 3D tool's step", true, false, SPOINT{0, 0}, "36.0"},
        {"the next drag step", false, true, SPOINT{1440, 0}, "72.0"},
    };
    MATRIX m;
    view.DocToDevice(&m, false, false);
    c->CursorReadout({m.tx + 1, m.ty});
    ASSERT_EQ(Utf8(panel.positionX->GetText()), "1.0");
    for (const Case& k : cases) {
        kestopro::messaging::ToolModifyingObjectMessage message{identity, k.pen, k.ignore, k.hasCursor};
        c->ListenToMessage(message);
        EXPECT_EQ(Utf8(panel.positionX->GetText()), k.shownX) << k.what;
    }
}

// Measuring a selection as a tool's drag would leave it leaves no trace on
// the objects: each keeps its matrix, its transformation point and its
// changed mark (so a view that draws only what changed draws nothing of
// it), and nothing is recorded.
TEST_F(InfoPanelTest, MeasuringADragStepLeavesTheObjectsAsTheyWere)
{
    CPicShape* box = SelectedBox(frame, SRECT{2000, 3000, 400, 1400});
    const SPOINT point{2100, 500};
    box->SetCenter(&point);
    c->UpdateInspector(false, false);
    d.doc.FreeTransactions(0);
    box->RestoreStateBits(CPicObj::kSelfChanged, 0);
    MATRIX before;
    box->GetMatrix(&before);
    const MATRIX scaled{2 * fixed1, 0, 0, fixed1, -2000, 0};
    kestopro::messaging::ToolModifyingObjectMessage message{scaled, SPOINT{0, 0}, false, false};
    c->ListenToMessage(message);
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 100) << "measured under the drag";
    EXPECT_EQ(box->GetStateBits() & CPicObj::kSelfChanged, 0) << "no changed mark";
    MATRIX after;
    box->GetMatrix(&after);
    EXPECT_TRUE(MatrixEqual(&after, &before));
    EXPECT_EQ(box->GetStoredCenter(), point);
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    d.doc.GetUndoDescriptors(undo, redo, out);
    EXPECT_TRUE(undo.empty());
}

// A selection of 3D clips only shows all four values but leaves the
// position fields and the centre button disabled (the width and height
// stay open); a drawing selected with them opens them again. Two objects
// with the centre button on show the top left of their common bounds.
TEST_F(InfoPanelTest, ThreeDClipsAloneCloseThePositionAndTwoObjectsShowTheirCommonCorner)
{
    d.doc.SetUnitType(5);
    auto* clip = new CPicSymbol(false);
    frame->AddChild(clip, CPicObj::kLast);
    Matrix3D placed;
    placed.move(400, 200, 0);
    clip->SetMatrix3D(placed, true);
    ASSERT_TRUE(clip->HasMatrix3D());
    clip->Select(true, true);
    c->UpdateInspector(false, false);
    EXPECT_FALSE(panel.positionXEdit->IsEnabled());
    EXPECT_FALSE(panel.positionYEdit->IsEnabled());
    EXPECT_FALSE(panel.centerIcon->IsEnabled());
    EXPECT_TRUE(panel.widthEdit->IsEnabled());
    EXPECT_TRUE(panel.heightEdit->IsEnabled());

    view.DeselectAll();
    SelectedBox(frame, SRECT{1000, 2000, 600, 1000});
    SelectedBox(frame, SRECT{3000, 4000, 200, 800});
    c->CenterButtonChanged();
    c->UpdateInspector(false, false);
    EXPECT_TRUE(panel.positionXEdit->IsEnabled());
    EXPECT_TRUE(panel.centerIcon->IsEnabled());
    EXPECT_DOUBLE_EQ(panel.positionXEdit->GetValue(), 50) << "the common left, not a centre";
    EXPECT_DOUBLE_EQ(panel.positionYEdit->GetValue(), 10);
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 150);
    EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 40);
    clip->Select(true, true);
    c->UpdateInspector(false, false);
    EXPECT_TRUE(panel.positionXEdit->IsEnabled()) << "not 3D clips alone";
    c->CenterButtonChanged();
}

// A selection change that arrives while a node holds the input capture (a
// drag running) leaves the fields as they are; the next one after the
// capture shows the selection.
TEST_F(InfoPanelTest, ASelectionChangeDuringAnInputCaptureLeavesTheFields)
{
    d.doc.SetUnitType(5);
    SelectedBox(frame, SRECT{1000, 2000, 0, 1000});
    c->UpdateInspector(false, false);
    ASSERT_DOUBLE_EQ(panel.widthEdit->GetValue(), 50);
    SelectedBox(frame, SRECT{3000, 4000, 0, 1000});
    nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get(true);
    ASSERT_NE(nodes, nullptr);
    nodes->BeginInputCapture(std::make_shared<nubraui::ui::InputCapture>(nullptr, nubraui::ui::MouseEvent{}));
    ASSERT_NE(nodes->GetInputCapture(), nullptr);
    c->ListenToMessage(tarvel::SelectionOrFocusChangedMessage{});
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 50) << "a drag runs";
    nodes->EndInputCapture(true);
    c->ListenToMessage(tarvel::SelectionOrFocusChangedMessage{});
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 150) << "both boxes";
}

// Over the keyframe's own drawing: a stroke's colour on a stroke, the
// fill's inside a fill; a colour of all zeros (a stroke, or a solid fill,
// as a read document may hold them) reads as red, green and blue 1 at
// alpha 0, so that it still shows.
TEST_F(InfoPanelTest, OverTheKeyframesDrawingTheStrokeOrTheFillGivesTheColour)
{
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    MATRIX m;
    view.DocToDevice(&m, false, false);
    picshapetest::AddFilledRect(frame, SRECT{0, 2000, 0, 2000}, 0x8000FF00);
    picshapetest::AddFilledRect(frame, SRECT{3000, 5000, 0, 2000}, 0x01020304);
    auto stroke = [&](SCOORD y, uint32_t argb) {
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 40;
        line.fill.color.all = argb;
        const uint16_t index = ShapeFindLine(&frame->shape, &line);
        const SPOINT a{0, y << shapeUnitShift}, b{2000 << shapeUnitShift, y << shapeUnitShift};
        CURVE curve;
        CurveSetLine(&a, &b, &curve);
        SHAPE_EDGE* edge = nullptr;
        ASSERT_EQ(ShapeEdgeCreate(&curve, &edge), 0);
        edge->line = index;
        ASSERT_EQ(ShapeMergeSplitEdge(&frame->shape, edge), 0);
    };
    stroke(3000, 0xFF000000);
    stroke(4000, 0x04030201);
    // The two placeholder colours become all zeros.
    for (int i = 0; i < frame->shape.nFills; ++i)
        if (frame->shape.fills[i].color.all == 0x01020304)
            frame->shape.fills[i].color.all = 0;
    for (int i = 0; i < frame->shape.nLines; ++i)
        if (frame->shape.lines[i].fill.color.all == 0x04030201)
            frame->shape.lines[i].fill.color.all = 0;
    frame->Invalidate(CPicObj::kInvalidateSelf);
    const struct {
        const char* where;
        SPOINT twips;
        std::vector<std::string> shown;
    } cases[] = {
        {"the green fill", {1000, 1000}, {"0", "255", "0", "50%"}},
        {"the green fill by its unstroked edge", {1000, 40}, {"0", "255", "0", "50%"}},
        {"the black stroke", {1000, 3000}, {"0", "0", "0", "100%"}},
        {"a stroke of all zeros", {1000, 4000}, {"1", "1", "1", "0%"}},
        {"a fill of all zeros", {4000, 1000}, {"1", "1", "1", "0%"}},
        {"the empty stage", {8000, 8000}, {"-", "-", "-", "-"}},
    };
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.where);
        c->CursorReadout({m.tx + c2.twips.x / 20, m.ty + c2.twips.y / 20});
        EXPECT_EQ(Colour(), c2.shown);
    }
}

TEST_F(InfoPanelTest, FieldsShowTheSelectionAndNothingSelectedLeavesThemBlank)
{
    c->UpdateInspector(false, false);
    EXPECT_FALSE(panel.widthEdit->IsEnabled());
    EXPECT_FALSE(panel.positionXEdit->IsEnabled());
    EXPECT_TRUE(panel.widthEdit->GetDisplayText().empty());
    SelectedBox(frame, SRECT{2000, 3000, 400, 1400});
    c->UpdateInspector(false, false);
    EXPECT_TRUE(panel.widthEdit->IsEnabled());
    // Blank before, the fields show the selection's numbers again.
    for (const auto& field : {panel.widthEdit, panel.heightEdit, panel.positionXEdit, panel.positionYEdit})
        EXPECT_FALSE(field->IsValueUnknown());
    EXPECT_EQ(Utf8(panel.widthEdit->GetDisplayText()), "50.00");
    EXPECT_EQ(Utf8(panel.positionXEdit->GetDisplayText()), "100.00");
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 50);
    EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 50);
    EXPECT_DOUBLE_EQ(panel.positionXEdit->GetValue(), 100);
    EXPECT_DOUBLE_EQ(panel.positionYEdit->GetValue(), 20);

    // A zero width of an object shows as it is; without one (a raw line),
    // 1 and not to be edited.
    c->SetSizeAndPosition(0, 0, 0, 5);
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 0);
    EXPECT_TRUE(panel.widthEdit->IsEnabled());
    frame->GetFirstChild()->Select(false, true);
    c->UpdateInspector(false, false);
    c->SetSizeAndPosition(0, 0, 0, 5);
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 1);
    EXPECT_FALSE(panel.widthEdit->IsEnabled());
    EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 5);
}

// A vertical stroke of 1 twip of the raw drawing selected, measured from the
// stage: its bounds have no width, so the width field shows 1 and cannot be
// edited; X typed moves the stroke and leaves it without width.
TEST_F(InfoPanelTest, AVerticalRawLineShowsWidthOneDisabledAndMovesWithoutWidening)
{
    picshapetest::AddStrokeEdge(&frame->shape, SPOINT{2000 * 256, 400 * 256}, SPOINT{2000 * 256, 1400 * 256}, 0,
                                0xff000000, 1);
    ShapeSelectAll(&frame->shape, 1);
    c->UpdateInspector(false, false);
    const SRECT line = CSketchView::SelectedShapeBounds(&frame->shape);
    ASSERT_FALSE(RectIsEmpty(&line));
    ASSERT_EQ(line.xmax, line.xmin) << "the fixture's premise";
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 1);
    EXPECT_FALSE(panel.widthEdit->IsEnabled());
    EXPECT_TRUE(panel.heightEdit->IsEnabled());
    EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 50);
    EXPECT_DOUBLE_EQ(panel.positionXEdit->GetValue(), 100);
    d.doc.FreeTransactions(0);
    panel.positionXEdit->SetValue(110);
    c->FieldChanged(true, 0, true);
    c->FieldChanged(true, 2, true);
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0].GetEditType(), InfoController::kEditMove);
    // (Moved, the stroke stands over the drawing.)
    SRECT moved;
    frame->GetExtents(&moved);
    EXPECT_EQ(moved.xmin, 2200);
    EXPECT_EQ(moved.xmax, 2200);
    EXPECT_EQ(moved.ymin, 400);
    EXPECT_EQ(moved.ymax, 1400);
}

TEST_F(InfoPanelTest, DraggingXMovesLiveAndEndsAsOneMoveThatUndoes)
{
    CPicShape* box = SelectedBox(frame, SRECT{2000, 3000, 400, 1400});
    c->UpdateInspector(false, false);
    d.doc.FreeTransactions(0);
    c->FieldChanged(true, 0, false);
    panel.positionXEdit->SetValue(120);
    c->FieldChanged(true, 1, false);
    EXPECT_EQ(BoundsOf(box).xmin, 2400) << "live";
    EXPECT_TRUE(Steps().empty());
    panel.positionXEdit->SetValue(150);
    c->FieldChanged(true, 1, false);
    c->FieldChanged(true, 2, false);
    EXPECT_EQ(BoundsOf(box).xmin, 3000);
    EXPECT_EQ(BoundsOf(box).ymin, 400);
    ExpectOneMove(Steps(), {1000, 0});
    view.HandleEditUndo();
    EXPECT_EQ(BoundsOf(box).xmin, 2000);

    // Typed (not scrubbed): the steps on the way do nothing, the end once.
    c->UpdateInspector(false, false);
    c->FieldChanged(false, 0, true);
    panel.widthEdit->SetValue(100);
    c->FieldChanged(false, 1, true);
    EXPECT_EQ(BoundsOf(box).xmax, 3000);
    c->FieldChanged(false, 2, true);
    EXPECT_EQ(BoundsOf(box).xmax - BoundsOf(box).xmin, 2000);
    EXPECT_EQ(Steps().back().GetEditType(), InfoController::kEditScale);
}

// A drag on the selection's corner handle tells the panel of each step:
// the fields show the selection under the drag so far (measured while the
// document holds it as it started, whatever the last step left there),
// the cursor where the pointer is; a cancelled drag shows the selection
// unmoved again. On the live stage, which leaves the document alone until
// the release, as without it.
TEST_F(InfoPanelTest, ATransformDragShowsEachStepAndACancelShowsTheSelectionUnmoved)
{
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    d.doc.SetUnitType(5);
    CPicShape* box = SelectedBox(frame, SRECT{2000, 3000, 400, 900});
    c->Listen(true);
    ASSERT_TRUE(c->IsListening());
    struct Step {
        SPOINT to;
        double width, height;
        const char* cursorX;
    };
    // From the bottom right corner, the top left one staying.
    const Step steps[] = {{{4000, 1400}, 100, 50, "200.0"}, {{3500, 1150}, 75, 37.5, "175.0"}};
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "on the live stage" : "without a player");
        RecordingStagePlayer player;
        view.SetStagePlayer(live ? &player : nullptr);
        c->UpdateInspector(false, false);
        ASSERT_DOUBLE_EQ(panel.widthEdit->GetValue(), 50);
        const SPOINT corner{3000, 900};
        SRECT r{2000, 3000, 400, 900};
        MATRIX m;
        MatrixIdentity(&m);
        TransformObjectsDragGesture drag(nullptr, &view, 7, 2, box, r, m, corner, false, false, false);
        ASSERT_EQ(drag.GetType(), kXformScale);
        for (const Step& step : steps) {
            drag.DragUpdate(step.to, corner, corner, 0, 0, 0);
            EXPECT_NEAR(panel.widthEdit->GetValue(), step.width, 0.06);
            EXPECT_NEAR(panel.heightEdit->GetValue(), step.height, 0.06);
            EXPECT_DOUBLE_EQ(panel.positionXEdit->GetValue(), 100) << "the corner that stays";
            EXPECT_EQ(Utf8(panel.positionX->GetText()), step.cursorX);
        }
        EXPECT_EQ(BoundsOf(box).xmax, live ? 3000 : 3500) << "the document under the last step";
        drag.DragAborted(corner, corner, 0, 0, 0);
        EXPECT_EQ(BoundsOf(box).xmax, 3000);
        EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 50) << "a cancel shows it unmoved";
        EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 25);
        EXPECT_EQ(Utf8(panel.positionX->GetText()), "175.0") << "the cursor where it was last";
    }
    view.SetStagePlayer(nullptr);
    c->Listen(false);
}

// An arrow key's nudge tells the panel once the selection has moved: the
// fields show it where it now stands, the move counted once, and the
// message carries no cursor.
TEST_F(InfoPanelTest, AnArrowKeysNudgeShowsTheSelectionWhereItNowStands)
{
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    d.doc.SetUnitType(5);
    CPicShape* box = SelectedBox(frame, SRECT{2000, 3000, 400, 1400});
    c->Listen(true);
    c->UpdateInspector(false, false);
    struct Heard : orrin::messaging::Listener<const kestopro::messaging::ToolModifyingObjectMessage&> {
        void ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage& m) override { heard.push_back(m); }
        std::vector<kestopro::messaging::ToolModifyingObjectMessage> heard;
    } messages;
    messages.ListenTo(kestopro::messaging::GetToolModifyingObjectBroadcaster());
    struct Key {
        unsigned code;
        bool shift;
        int dx, dy;  // the direction the box goes
    };
    const Key keys[] = {{124, false, 1, 0}, {124, true, 1, 0}, {125, false, 0, 1}, {123, true, -1, 0}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.code);
        messages.heard.clear();
        const SRECT before = BoundsOf(box);
        ASSERT_TRUE(view.HandleNavigationKeyDown(k.code, 0, 0, k.shift, false, false));
        const SRECT after = BoundsOf(box);
        ASSERT_EQ((after.xmin > before.xmin) - (after.xmin < before.xmin), k.dx);
        ASSERT_EQ((after.ymin > before.ymin) - (after.ymin < before.ymin), k.dy);
        EXPECT_DOUBLE_EQ(panel.positionXEdit->GetValue(), after.xmin / 20.0) << "the move counted once";
        EXPECT_DOUBLE_EQ(panel.positionYEdit->GetValue(), after.ymin / 20.0);
        EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 50);
        ASSERT_EQ(messages.heard.size(), 1u);
        EXPECT_TRUE(MatrixIsIdentity(&messages.heard[0].matrix)) << "the document holds the move already";
        EXPECT_FALSE(messages.heard[0].hasCursor);
        EXPECT_FALSE(messages.heard[0].ignore);
    }
    c->Listen(false);
}

// In inches, centimetres and millimetres a box whose X and width in the
// unit times the unit's twips fall a hair short of a whole twip: Enter on
// the untouched fields, as they hold their number or as their text reads
// again, changes nothing; typing Y alone moves the box down that far and no
// other way; a typed X lands on its whole twip.
TEST_F(InfoPanelTest, UntouchedFieldsInAnyUnitMakeNoStepAndTypedOnesLandOnTheirTwip)
{
    struct Case {
        const char* name;
        int unit;
        int factor;
        SCOORD x;
        SCOORD width;
    };
    const Case cases[] = {{"inches", 1, 1440, 1480, 920}, {"centimetres", 3, 570, 148, 209},
                          {"millimetres", 4, 57, 1860, 980}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_LT(std::trunc(double(k.width) / k.factor * k.factor), k.width) << "the fixture's premise";
        ASSERT_LT(std::trunc(double(k.x) / k.factor * k.factor), k.x);
        d.doc.SetUnitType(k.unit);
        view.DeselectAll();
        CPicShape* box = SelectedBox(frame, SRECT{k.x, k.x + k.width, 400, 1400});
        c->UpdateInspector(false, false);
        d.doc.FreeTransactions(0);
        for (const bool move : {false, true}) {
            c->FieldChanged(move, 0, true);
            c->FieldChanged(move, 2, true);
        }
        // Return in a field reads its text again, rounded to two places.
        for (const auto& field : {panel.widthEdit, panel.heightEdit, panel.positionXEdit, panel.positionYEdit})
            EXPECT_TRUE(field->UI_UserCommittedText(field->GetDisplayText()));
        EXPECT_NE(panel.widthEdit->GetValue(), double(k.width) / k.factor) << "the fixture's premise";
        EXPECT_TRUE(Steps().empty()) << "Enter on untouched fields";
        EXPECT_EQ(BoundsOf(box).xmax - BoundsOf(box).xmin, k.width);

        panel.positionYEdit->SetValue(400.0 / k.factor + 1);
        c->FieldChanged(true, 0, true);
        c->FieldChanged(true, 2, true);
        ASSERT_EQ(Steps().size(), 1u);
        EXPECT_EQ(Steps()[0].GetEditType(), InfoController::kEditMove);
        SPOINT moved{0, 0};
        Steps()[0].GetArguments(1, &moved);
        EXPECT_EQ(moved.x, 0);
        EXPECT_EQ(BoundsOf(box).xmin, k.x);
        EXPECT_EQ(BoundsOf(box).xmax, k.x + k.width);
        EXPECT_EQ(BoundsOf(box).ymin, 400 + k.factor);

        c->UpdateInspector(false, false);
        panel.positionXEdit->SetValue(double(k.x + k.width) / k.factor);
        c->FieldChanged(true, 0, true);
        c->FieldChanged(true, 2, true);
        EXPECT_EQ(BoundsOf(box).xmin, k.x + k.width) << "typed";
    }
}

// A stroked rectangle as the rectangle tool draws it (its fill and a stroke
// of 2 pixels around it), loose art or a drawing object, in pixels, an even
// or an odd number of twips wide and high: a position or size typed into a
// field reads back as typed, and the stage measures the selection where the
// fields say, those typed before included (a size keeps the position). The
// stroke keeps its width when the drawing is scaled.
TEST_F(InfoPanelTest, TypedPositionsAndSizesOfAStrokedRectangleReadBackAsTyped)
{
    d.doc.SetUnitType(5);
    struct Field {
        const char* name;
        bool move;
        std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> InfoPanel::*field;
        double typed;
    };
    const Field fields[] = {{"X", true, &InfoPanel::positionXEdit, 300},
                            {"Y", true, &InfoPanel::positionYEdit, 150.5},
                            {"W", false, &InfoPanel::widthEdit, 120},
                            {"H", false, &InfoPanel::heightEdit, 37.25}};
    struct Art {
        const char* name;
        bool drawingObject;
        SRECT fill;
    };
    // 100 x 50 pixels at (40, 20), and a twip more each way.
    const Art arts[] = {{"loose art", false, SRECT{800, 2800, 400, 1400}},
                        {"drawing object", true, SRECT{800, 2800, 400, 1400}},
                        {"loose art a twip wider and higher", false, SRECT{800, 2801, 400, 1401}},
                        {"drawing object a twip wider and higher", true, SRECT{800, 2801, 400, 1401}}};
    for (const Art& a : arts) {
        SCOPED_TRACE(a.name);
        const bool drawingObject = a.drawingObject;
        view.DeselectAll();
        view.MergeSelection(false, false);
        for (CPicObj* child = frame->GetFirstChild(); child; child = frame->GetFirstChild()) {
            child->Orphan();
            delete child;
        }
        ShapeSelectAll(&frame->shape, 1);
        ShapeClearSelected(&frame->shape);
        CPicShape* art = frame;
        if (drawingObject) {
            art = new CPicShape(false);
            art->SetObjectBits(CPicShape::kDrawingObject);
            frame->AddChild(art, CPicObj::kLast);
        }
        // The stroke over its outline.
        picshapetest::AddFilledRect(art, a.fill, 0xff3366ffu);
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 40;
        line.fill.color.all = 0xff000000u;
        const uint16_t stroke = ShapeFindLine(&art->shape, &line);
        QTREE_ITER iter;
        QTreeIterInit(&iter, &art->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            e->line = stroke;
        ShapeSimplify(&art->shape);
        SRECT changed;
        ShapeCalcUpdate(&art->shape, &changed);
        if (drawingObject)
            art->Select(true, true);
        else
            ShapeSelectAll(&frame->shape, 1);
        for (size_t typed = 0; typed < std::size(fields); ++typed) {
            const Field& k = fields[typed];
            SCOPED_TRACE(k.name);
            c->UpdateInspector(false, false);
            const auto& field = panel.*k.field;
            c->FieldChanged(k.move, 0, true);
            field->SetValue(k.typed);
            c->FieldChanged(k.move, 2, true);
            c->UpdateInspector(false, false);
            EXPECT_EQ(field->GetValue(), k.typed) << "read back";
            SRECT stage;
            view.SelectionBounds(&stage, false);
            const double shown[] = {stage.xmin / 20.0, stage.ymin / 20.0, (stage.xmax - stage.xmin) / 20.0,
                                    (stage.ymax - stage.ymin) / 20.0};
            for (size_t before = 0; before <= typed; ++before)
                EXPECT_EQ(shown[before], fields[before].typed) << fields[before].name << " on the stage";
        }
        // The typed size came from scaling the drawing, not its stroke.
        std::vector<SHAPE*> shapes{&frame->shape};
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (CPicShape* shape = child->GetCPicShapePtr())
                shapes.push_back(&shape->shape);
        int stroked = 0;
        for (SHAPE* s : shapes) {
            QTREE_ITER edges;
            QTreeIterInit(&edges, &s->qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&edges)) {
                if (!(e->line & styleIndexMask))
                    continue;
                SHAPE_LINE kept;
                ShapeGetLine(s, e->line & styleIndexMask, &kept);
                EXPECT_EQ(kept.thickness, 40);
                ++stroked;
            }
        }
        EXPECT_GT(stroked, 0);
    }
}

TEST_F(InfoPanelTest, ARectangleOutsideTheLimitsIsRefusedOnceAndTheFieldsComeBack)
{
    CPicShape* box = SelectedBox(frame, SRECT{2000, 3000, 400, 1400});
    c->UpdateInspector(false, false);
    d.doc.FreeTransactions(0);
    int cautions = 0;
    InfoController::SetCautionFunction([&](const char*) { ++cautions; });
    struct Case {
        const char* name;
        double width;
        double x;
    };
    const Case cases[] = {{"negative width", -5, 100}, {"too wide", 500000, 100}, {"not a number", std::nan(""), 100},
                          {"infinite x", 50, HUGE_VAL}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        panel.widthEdit->SetValue(k.width);
        panel.positionXEdit->SetValue(k.x);
        cautions = 0;
        c->Apply(false, true, nullptr, false);
        EXPECT_EQ(BoundsOf(box).xmin, 2000) << "a live change is dropped";
        EXPECT_EQ(cautions, 0);
        c->Apply(false, true, nullptr, true);
        EXPECT_EQ(cautions, 1);
        EXPECT_EQ(BoundsOf(box).xmin, 2000);
        EXPECT_EQ(BoundsOf(box).xmax, 3000);
        EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 50) << "the fields come back";
        EXPECT_DOUBLE_EQ(panel.positionXEdit->GetValue(), 100);
    }
    EXPECT_TRUE(Steps().empty());
    InfoController::SetCautionFunction({});
}

}  // namespace

namespace {

// An Info panel over the active view, its centre button on or off.
struct CentredPanel {
    explicit CentredPanel(bool centre)
    {
        kestoprocore::KSPreferences::WriteProfileInt(u"Inspectors", u"UseCenterPt", centre ? 1 : 0);
        if (panel.BuildControls(PanelLayout("infopanel.xml")))
            c = panel.GetController();
    }
    InfoPanel panel{InfoPanel::kPanelID, u"Info"};
    InfoController* c = nullptr;
};

// At the last frame of a motion tween that carries its target 100 pixels
// to the right, X shows the target where the tween shows it: its
// registration point with the centre button off, its transformation point
// carried by the tween with the button on.
TEST(InfoPanelMotion, ATweensTargetShowsItsPointWhereTheTweenCarriesIt)
{
    MotionTweenScene scene;
    CPicObj* target = scene.target;
    ASSERT_NE(target, nullptr);
    const SPOINT point{1300, 700};
    target->SetCenter(&point);
    MATRIX own;
    target->GetMatrix(&own);
    scene.MoveRightAtTheEnd();
    MATRIX between;
    ASSERT_TRUE(target->GetAnimationBetweenFrameMatrix(&between, 0, true));
    ASSERT_EQ(between.tx, 2000) << "the tween carries its target 2000 twips right";
    kestoauth::SetPanelActiveViewSource([&] { return &scene.view; });
    for (const bool centre : {false, true}) {
        SCOPED_TRACE(centre ? "the transformation point" : "the registration point");
        CentredPanel info(centre);
        ASSERT_NE(info.c, nullptr);
        InfoPanel& panel = info.panel;
        InfoController* c = info.c;
        c->UpdateInspector(false, false);
        ASSERT_TRUE(panel.positionXEdit->IsEnabled());
        const SCOORD x = centre ? point.x + 2000 : own.tx + 2000;
        const SCOORD y = centre ? point.y : own.ty;
        EXPECT_DOUBLE_EQ(panel.positionXEdit->GetValue(), x / 20.0);
        EXPECT_DOUBLE_EQ(panel.positionYEdit->GetValue(), y / 20.0);
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"Inspectors", u"UseCenterPt", 0);
    kestoauth::SetPanelActiveViewSource({});
}

}  // namespace

namespace {

// A symbol instance, alone or a tween's target at the last frame of a tween
// carrying it 100 pixels right: X and Y typed for its registration point,
// its stored transformation point or, without one, the middle of its
// bounds, move it so that the fields then show what was typed, in one Move
// step by the typed change that Undo takes back; an item without a point of
// its own is left without one.
TEST(InfoPanelMotion, TypingXAndYPutsTheShownPointWhereTyped)
{
    enum Point { kRegistration, kStored, kMiddle };
    struct Case {
        const char* name;
        bool tween;
        Point point;
    };
    const Case cases[] = {{"registration point", false, kRegistration},
                          {"stored point", false, kStored},
                          {"no stored point", false, kMiddle},
                          {"tween, registration point", true, kRegistration},
                          {"tween, stored point", true, kStored},
                          {"tween, no stored point", true, kMiddle}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MotionTweenScene scene;
        CPicObj* item = k.tween ? scene.target : scene.instance;
        ASSERT_NE(item, nullptr);
        const SPOINT stored{1300, 700};
        item->SetCenter(k.point == kStored ? &stored : nullptr);
        if (k.tween) {
            scene.MoveRightAtTheEnd();
        } else {
            scene.view.DeselectAll();
            item->Select(true, false);
        }
        if (k.point == kMiddle) {
            scene.d.Begin();
            item->SetCenter(nullptr);
            scene.d.End();
        }
        kestoauth::SetPanelActiveViewSource([&] { return &scene.view; });
        CentredPanel info(k.point != kRegistration);
        ASSERT_NE(info.c, nullptr);
        InfoPanel& panel = info.panel;
        InfoController* c = info.c;
        c->UpdateInspector(false, false);
        ASSERT_TRUE(panel.positionXEdit->IsEnabled());
        const double x = panel.positionXEdit->GetValue() + 25, y = panel.positionYEdit->GetValue() + 10;
        const double w = panel.widthEdit->GetValue();
        scene.d.doc.FreeTransactions(0);
        panel.positionXEdit->SetValue(x);
        panel.positionYEdit->SetValue(y);
        c->FieldChanged(true, 0, true);
        c->FieldChanged(true, 2, true);
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        scene.d.doc.GetUndoDescriptors(undo, redo, out);
        ExpectOneMove(undo, {500, 200});
        c->UpdateInspector(false, false);
        EXPECT_DOUBLE_EQ(panel.positionXEdit->GetValue(), x);
        EXPECT_DOUBLE_EQ(panel.positionYEdit->GetValue(), y);
        EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), w);
        EXPECT_EQ(item->HasCenter(), k.point == kStored || (k.tween && k.point == kRegistration));
        // (Undo on a tween's target takes back the tween's own record, which
        // has the point the tween gave it; not looked at here.)
        if (!k.tween) {
            scene.view.HandleEditUndo();
            c->UpdateInspector(false, false);
            EXPECT_DOUBLE_EQ(panel.positionXEdit->GetValue(), x - 25) << "Undo";
            EXPECT_DOUBLE_EQ(panel.positionYEdit->GetValue(), y - 10);
        }
        kestoauth::SetPanelActiveViewSource({});
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"Inspectors", u"UseCenterPt", 0);
}

}  // namespace
