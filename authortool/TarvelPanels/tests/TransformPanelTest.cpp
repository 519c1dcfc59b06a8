// The Transform panel and its model over a stage view: the panel matrix
// from scales and angles, the smallest side, previews from the starting
// state and one Transform step at the end, the rotation's normalising,
// the proportions lock and the reset scale button.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingTools/ThreeDTools.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "FrameMotion/FrameMotion.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelPanels/tests/SelectionPanelsFixture.h"
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/PanelActiveView.h"
#include "TarvelPanels/TransformPanel.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace {

using namespace sketchviewtest;
using namespace selectionpanelstest;
using kestoauth::TransformController;
using kestoauth::TransformModel;
using kestoauth::TransformPanel;




TEST(TransformModel, ThePanelMatrixAndTheSmallestSide)
{
    struct Scale {
        double percent;
        int32_t extent;
        int32_t side;  // the new side in twips, rounded
    };
    for (const Scale& s : {Scale{5, 100, 10}, Scale{0, 100, 10}, Scale{-5, 100, 10}, Scale{50, 1, 1}, Scale{300, 1, 1},
                           Scale{50, 100, 50}, Scale{200, 100, 200}}) {
        SCOPED_TRACE(s.percent);
        const SFIXED f = TransformModel::ScaleFor(s.percent, s.extent);
        EXPECT_EQ((static_cast<int64_t>(s.extent) * f + 0x8000) >> 16, s.side);
    }
    EXPECT_EQ(TransformModel::ScaleFor(5, 100), (0x140000 / 100 + 1) >> 1);

    const MATRIX right = TransformModel::PanelMatrix(0x10000, 0x20000, 90 << 16, 90 << 16);
    EXPECT_EQ(right.a, 6) << "never exactly zero";
    EXPECT_EQ(right.d, 6);
    EXPECT_EQ(right.b, 0x10000);
    EXPECT_EQ(right.c, -0x20000);
    const MATRIX plain = TransformModel::PanelMatrix(0x10000, 0x10000, 0, 0);
    EXPECT_EQ((std::vector<SFIXED>{plain.a, plain.b, plain.c, plain.d}),
              (std::vector<SFIXED>{0x10000, 0, 0, 0x10000}));
}

TEST(TransformModel, RotationsNormaliseIntoHalfTurnsEitherWay)
{
    struct Case {
        double in, out;
    };
    for (const Case& c : {Case{190, -170}, Case{540, 180}, Case{-540, -180}, Case{180, 180}, Case{-180, -180},
                          Case{370.5, 10.5}, Case{-190, 170}, Case{45, 45},
                          // Past a 64-bit integer: 10^20 is 280 past a whole number of turns.
                          Case{1e20, -80}, Case{-1e20, 80}})
        EXPECT_DOUBLE_EQ(TransformController::Normalize(c.in), c.out) << c.in;
}

class TransformPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tarvel::SetUniformScaleLocked(false);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        kestoauth::SetPanelActiveViewSource([this] { return &view; });
        ASSERT_TRUE(panel.BuildControls(PanelLayout("transformpanel.xml")));
        c = panel.GetController();
        ASSERT_NE(c, nullptr);
        ASSERT_NE(panel.widthEdit, nullptr);
        ASSERT_NE(panel.rotateEdit, nullptr);
    }
    void TearDown() override
    {
        kestoauth::SetPanelActiveViewSource({});
        tarvel::SetUniformScaleLocked(false);
    }
    std::vector<int> Steps() const
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        std::vector<int> types;
        for (const TransactionDescriptor& step : undo)
            types.push_back(step.GetEditType());
        return types;
    }
    void Drag(const std::shared_ptr<tarvel::UI_HotTextNumber_Kesto>& field, std::initializer_list<double> values)
    {
        auto send = [&](int kind) {
            if (field == panel.widthEdit)
                c->WidthHotTextChanged(kind);
            else if (field == panel.heightEdit)
                c->HeightHotTextChanged(kind);
            else if (field == panel.rotateEdit)
                c->RotateHotTextChanged(kind);
            else if (field == panel.skewHEdit)
                c->SkewHHotTextChanged(kind);
            else
                c->SkewVHotTextChanged(kind);
        };
        send(0);
        for (double v : values) {
            field->SetValue(v);
            send(1);
        }
        send(2);
    }

    // A clip on the keyframe, selected alone (its 3D instance the view's).
    CPicSymbol* SelectedClip()
    {
        auto* clip = new CPicSymbol(false);
        frame->AddChild(clip, CPicObj::kLast);
        clip->Select(true, true);
        return clip;
    }

    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    TransformPanel panel{TransformPanel::kPanelID, u"Transform"};
    TransformController* c = nullptr;
};

TEST_F(TransformPanelTest, ADragPreviewsFromTheStartAndEndsInOneTransformStep)
{
    CPicShape* box = SelectedBox(frame, SRECT{1000, 2000, 1000, 1500});
    c->UpdateInspector();
    EXPECT_TRUE(panel.widthEdit->IsEnabled());
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 100);
    d.doc.FreeTransactions(0);

    Drag(panel.widthEdit, {150, 200});
    SRECT r = BoundsOf(box);
    EXPECT_EQ(r.xmax - r.xmin, 2000) << "200 %, not 150 % of 150 %";
    EXPECT_EQ(r.xmin + (r.xmax - r.xmin) / 2, 1500) << "about the centre";
    std::vector<int> steps = Steps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), TransformModel::kEditTransform);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), TransformModel::kEditTransform), 1);

    // Released on its start value: no Transform step.
    d.doc.FreeTransactions(0);
    c->UpdateInspector();
    const double start = panel.rotateEdit->GetValue();
    Drag(panel.rotateEdit, {30, start});
    steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), TransformModel::kEditTransform), 0);
    EXPECT_TRUE(steps.empty()) << "the previews leave no step either";
    r = BoundsOf(box);
    EXPECT_EQ(r.xmax - r.xmin, 2000) << "back as it started";
}

TEST_F(TransformPanelTest, SkewWinsOverRotateAndSeveralObjectsTurnAboutTheirMiddle)
{
    CPicShape* box = SelectedBox(frame, SRECT{0, 1000, 0, 500});
    TransformModel& model = c->GetModel();
    model.CleanupSavedData();
    model.ApplyTransform(false, 100, 100, true, 90, true, 0, 0, true);
    SRECT r = BoundsOf(box);
    EXPECT_EQ(r.xmax - r.xmin, 1000) << "no skew: unchanged, the rotation lost";
    model.ApplyTransform(false, 100, 100, true, 90, false, 0, 0, true);
    r = BoundsOf(box);
    EXPECT_NEAR(r.xmax - r.xmin, 500, 2);
    EXPECT_NEAR(r.ymax - r.ymin, 1000, 2);

    CPicShape* other = SelectedBox(frame, SRECT{3000, 4000, 0, 500});
    box->Select(true, true);
    model.CleanupSavedData();
    model.ApplyTransform(true, 50, 50, false, 0, false, 0, 0, true);
    const SRECT a = BoundsOf(box), b = BoundsOf(other);
    SRECT all;
    RectUnion(&a, &b, &all);
    EXPECT_NEAR(all.xmin + (all.xmax - all.xmin) / 2.0, 2125, 2) << "the common middle stays";

    // Values that are not numbers change nothing.
    model.CleanupSavedData();
    model.ApplyTransform(true, std::nan(""), 100, false, 0, false, 0, 0, true);
    model.ApplyTransform(false, 100, 100, true, HUGE_VAL, false, 0, 0, true);
    EXPECT_EQ(BoundsOf(other).xmin, b.xmin);
}

TEST_F(TransformPanelTest, TheLockKeepsProportionsAndResetScaleFollowsTheFields)
{
    SelectedBox(frame, SRECT{0, 1000, 0, 500});
    c->UpdateInspector();
    panel.heightEdit->SetValue(50);
    panel.constrainButton->SetValue(1);
    c->WidthHotTextChanged(0);
    panel.widthEdit->SetValue(150);
    c->WidthHotTextChanged(1);
    EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 75);
    c->WidthHotTextChanged(2);
    EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 75);

    struct Case {
        double w, h;
        bool enabled;
    };
    for (const Case& k : {Case{100, 100, false}, Case{100.0001, 100, true}, Case{100, 99, true}}) {
        panel.widthEdit->SetValue(k.w);
        panel.heightEdit->SetValue(k.h);
        c->UpdateWindowStatus(false, true);
        EXPECT_EQ(panel.resetScaleButton->IsEnabled(), k.enabled) << k.w << " x " << k.h;
    }
    c->UpdateWindowStatus(true, true);
    EXPECT_FALSE(panel.resetScaleButton->IsEnabled());
    EXPECT_FALSE(panel.widthEdit->IsEnabled());
    EXPECT_FALSE(panel.centerXEdit->IsEnabled()) << "no 3D object";
}

// Each 2D field's typed value reaches its own handler through the field's
// notification and ends in one Transform step that the field shows back;
// the width and height handlers each keep the other's starting value and
// ratio whatever the lock was at the start.
TEST_F(TransformPanelTest, TypedValuesReachEachFieldsOwnHandler)
{
    struct Row {
        const char* name;
        std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> TransformPanel::*field;
        bool skew;
        std::u16string typed;
        double shown;
    };
    SCOORD left = 0;
    for (const Row& row : {Row{"width", &TransformPanel::widthEdit, false, u"150", 150},
                           Row{"height", &TransformPanel::heightEdit, false, u"40", 40},
                           Row{"rotate", &TransformPanel::rotateEdit, false, u"30", 30},
                           Row{"skew H", &TransformPanel::skewHEdit, true, u"20", 20},
                           Row{"skew V", &TransformPanel::skewVEdit, true, u"-15", -15}}) {
        SCOPED_TRACE(row.name);
        view.DeselectAll();
        SelectedBox(frame, SRECT{left, left + 1000, 0, 500});
        left += 3000;
        c->UpdateInspector();
        if (row.skew)
            c->SkewButtonChanged();
        else
            c->RotateButtonChanged();
        ASSERT_EQ(c->InRotateMode(), !row.skew);
        d.doc.FreeTransactions(0);
        tarvel::UI_HotTextNumber_Kesto& field = *(panel.*row.field);
        field.StartTyping(row.typed);
        field.CommitTyping();
        const std::vector<int> steps = Steps();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), TransformModel::kEditTransform), 1);
        c->UpdateInspector();
        EXPECT_NEAR(field.GetValue(), row.shown, 0.01);
    }

    struct Lock {
        const char* name;
        std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> TransformPanel::*field, TransformPanel::*other;
        void (TransformController::*handler)(int);
        double to, follows;
    };
    for (const Lock& k : {Lock{"width", &TransformPanel::widthEdit, &TransformPanel::heightEdit,
                               &TransformController::WidthHotTextChanged, 150, 75},
                          Lock{"height", &TransformPanel::heightEdit, &TransformPanel::widthEdit,
                               &TransformController::HeightHotTextChanged, 25, 50}}) {
        SCOPED_TRACE(k.name);
        panel.constrainButton->SetValue(0);
        panel.widthEdit->SetValue(100);
        panel.heightEdit->SetValue(50);
        (c->*k.handler)(0);
        panel.constrainButton->SetValue(1);
        (panel.*k.field)->SetValue(k.to);
        (c->*k.handler)(1);
        EXPECT_DOUBLE_EQ((panel.*k.other)->GetValue(), k.follows) << "the lock turned on during the drag";
        (c->*k.handler)(2);
        EXPECT_DOUBLE_EQ((panel.*k.other)->GetValue(), k.follows);
    }
    panel.constrainButton->SetValue(0);
}

// A pair of angles within 0.004 of each other shows as a rotation, one
// further apart switches to the skew fields with the rotation blank; with
// nothing selected the skew fields show nothing. A drag of the width from
// 0 keeps the height at the ratio 1.
TEST_F(TransformPanelTest, ACloseSkewPairShowsAsARotationAndAWidthFromZeroKeepsRatioOne)
{
    SelectedBox(frame, SRECT{0, 1000, 0, 500});
    c->UpdateInspector();
    c->SetRotation(30, 30.003, true);
    EXPECT_TRUE(c->InRotateMode());
    EXPECT_NEAR(panel.rotateEdit->GetValue(), 30.003, 1e-9);
    EXPECT_FALSE(panel.rotateEdit->IsValueUnknown());
    c->SetRotation(30, 30.01, true);
    EXPECT_FALSE(c->InRotateMode());
    EXPECT_TRUE(panel.rotateEdit->IsValueUnknown());
    EXPECT_DOUBLE_EQ(panel.skewHEdit->GetValue(), 30);
    EXPECT_DOUBLE_EQ(panel.skewVEdit->GetValue(), 30.01);
    c->SetRotation(45, 45, true);
    EXPECT_TRUE(c->InRotateMode());
    EXPECT_DOUBLE_EQ(panel.rotateEdit->GetValue(), 45);

    panel.constrainButton->SetValue(1);
    panel.widthEdit->SetValue(0);
    panel.heightEdit->SetValue(50);
    c->WidthHotTextChanged(0);
    panel.widthEdit->SetValue(10);
    c->WidthHotTextChanged(1);
    EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 10) << "the ratio 1";
    c->WidthHotTextChanged(2);
    panel.constrainButton->SetValue(0);

    view.DeselectAll();
    c->UpdateInspector();
    c->SetRotation(10, 20, true);
    EXPECT_TRUE(panel.skewHEdit->IsValueUnknown());
    EXPECT_TRUE(panel.skewVEdit->IsValueUnknown());
}

// A tween's target: the rotation field takes up to 1e100 either way and
// its value is not brought into half turns; any other object's field keeps
// -360 to 360 and is.
TEST_F(TransformPanelTest, OnlyATweensTargetKeepsTheWideRangeAndItsTurnsAsTyped)
{
    MotionTweenScene scene;
    ASSERT_NE(scene.target, nullptr);
    scene.view.DeselectAll();
    scene.target->Select(true, false);
    kestoauth::SetPanelActiveViewSource([&] { return &scene.view; });
    c->UpdateInspector();
    ASSERT_TRUE(c->GetModel().IsMotionObject());
    EXPECT_EQ(panel.rotateEdit->GetMaximum(), 1e100);
    EXPECT_EQ(panel.rotateEdit->GetMinimum(), -1e100);
    c->RotateButtonChanged();
    panel.rotateEdit->SetValue(540);
    double h = 0, v = 0;
    c->GetRotation(&h, &v);
    EXPECT_DOUBLE_EQ(h, 540) << "as typed";

    kestoauth::SetPanelActiveViewSource([this] { return &view; });
    SelectedBox(frame, SRECT{0, 1000, 0, 500});
    c->UpdateInspector();
    EXPECT_FALSE(c->GetModel().IsMotionObject());
    EXPECT_EQ(panel.rotateEdit->GetMaximum(), 360);
    EXPECT_EQ(panel.rotateEdit->GetMinimum(), -360);
    panel.rotateEdit->SetValue(190);
    c->GetRotation(&h, &v);
    EXPECT_DOUBLE_EQ(h, -170);
}

// Reset Scale: both fields back to 100, the button disabled and one
// Transform step that keeps the turn; Reset: one step that takes the scale
// and the turn away, which the fields then show.
TEST_F(TransformPanelTest, TheResetsTakeTheScaleOrTheWholeTransformAwayInOneStepEach)
{
    CPicShape* box = SelectedBox(frame, SRECT{1000, 2000, 1000, 1500});
    const SRECT start = BoundsOf(box);
    TransformModel& model = c->GetModel();
    model.CleanupSavedData();
    model.ApplyTransform(true, 150, 50, true, 30, false, 0, 0, true);
    c->UpdateInspector();
    EXPECT_NEAR(panel.widthEdit->GetValue(), 150, 0.01);
    EXPECT_NEAR(panel.heightEdit->GetValue(), 50, 0.01);
    EXPECT_NEAR(panel.rotateEdit->GetValue(), 30, 0.01);
    ASSERT_TRUE(panel.resetScaleButton->IsEnabled());
    d.doc.FreeTransactions(0);

    c->ResetScaleButtonChanged();
    EXPECT_EQ(Steps(), std::vector<int>{TransformModel::kEditTransform});
    EXPECT_DOUBLE_EQ(panel.widthEdit->GetValue(), 100);
    EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 100);
    EXPECT_FALSE(panel.resetScaleButton->IsEnabled());
    SRECT r = BoundsOf(box);
    // 1000 x 500 turned 30 degrees: 1116 x 933.
    EXPECT_NEAR(r.xmax - r.xmin, 1116, 3);
    EXPECT_NEAR(r.ymax - r.ymin, 933, 3);
    c->UpdateInspector();
    EXPECT_NEAR(panel.rotateEdit->GetValue(), 30, 0.01) << "the turn stays";

    d.doc.FreeTransactions(0);
    c->ResetButtonChanged();
    EXPECT_EQ(Steps().size(), 1u);
    r = BoundsOf(box);
    EXPECT_NEAR(r.xmin, start.xmin, 2);
    EXPECT_NEAR(r.xmax, start.xmax, 2);
    EXPECT_NEAR(r.ymin, start.ymin, 2);
    EXPECT_NEAR(r.ymax, start.ymax, 2);
    c->UpdateInspector();
    EXPECT_NEAR(panel.widthEdit->GetValue(), 100, 0.01);
    EXPECT_NEAR(panel.heightEdit->GetValue(), 100, 0.01);
    EXPECT_NEAR(panel.rotateEdit->GetValue(), 0, 0.01);

    // Without a view neither button does anything.
    kestoauth::SetPanelActiveViewSource({});
    d.doc.FreeTransactions(0);
    c->ResetButtonChanged();
    c->ResetScaleButtonChanged();
    EXPECT_TRUE(Steps().empty());
    kestoauth::SetPanelActiveViewSource([this] { return &view; });
}

// A drag released on its start value leaves no starting state behind: a
// button pressed after the object has been moved on does not put it back
// where the drag began (outside any step).
TEST_F(TransformPanelTest, ADragReleasedOnItsStartLeavesNothingALaterButtonPutsBack)
{
    struct Row {
        const char* name;
        void (TransformController::*press)();
    };
    SCOORD left = 0;
    for (const Row& row : {Row{"reset scale", &TransformController::ResetScaleButtonChanged},
                           Row{"duplicate", &TransformController::DuplicateButtonChanged}}) {
        SCOPED_TRACE(row.name);
        view.DeselectAll();
        CPicShape* box = SelectedBox(frame, SRECT{left, left + 1000, 0, 500});
        left += 4000;
        c->UpdateInspector();
        Drag(panel.widthEdit, {150, 100});
        ASSERT_EQ(BoundsOf(box).xmax - BoundsOf(box).xmin, 1000);
        MATRIX right;
        MatrixIdentity(&right);
        right.tx = 500;
        view.TransformSelection(&right, false, false, false, false, false);
        ASSERT_EQ(BoundsOf(box).xmin, left - 4000 + 500);
        panel.widthEdit->SetValue(100);
        panel.heightEdit->SetValue(100);
        (c->*row.press)();
        EXPECT_EQ(BoundsOf(box).xmin, left - 4000 + 500) << "the move stays";
    }
}

// Values past the 16.16 range of the matrix (scales of 32768 and more,
// angles of 32768 degrees and more), and values whose change would take
// the selection past the reach of the document's coordinates, change
// nothing and record nothing; a large scale within the reach is exact.
TEST_F(TransformPanelTest, ValuesPastTheFixedPointRangeOrTheDocumentsReachChangeNothing)
{
    CPicShape* box = SelectedBox(frame, SRECT{1000, 2000, 1000, 1500});
    const SRECT start = BoundsOf(box);
    TransformModel& model = c->GetModel();
    struct Row {
        const char* name;
        bool scale;
        double width, height;
        bool rotate;
        double rotation;
        bool skew;
        double skewH, skewV;
    };
    for (const Row& row : {Row{"width at 32768 times", true, 3276800, 100, false, 0, false, 0, 0},
                           Row{"width far past", true, 1e12, 100, false, 0, false, 0, 0},
                           Row{"height far below", true, 100, -5e9, false, 0, false, 0, 0},
                           Row{"rotation at 32768", false, 100, 100, true, 32768, false, 0, 0},
                           Row{"rotation far below", false, 100, 100, true, -1e9, false, 0, 0},
                           Row{"skew H past", false, 100, 100, false, 0, true, 40000, 0},
                           Row{"skew V far below", false, 100, 100, false, 0, true, 0, -1e15},
                           Row{"20,000 times: past the reach", true, 2e6, 100, false, 0, false, 0, 0},
                           Row{"a turn of 30,000 times", true, 3e6, 3e6, true, 45, false, 0, 0}}) {
        SCOPED_TRACE(row.name);
        d.doc.FreeTransactions(0);
        for (const bool commit : {false, true}) {
            model.CleanupSavedData();
            model.ApplyTransform(row.scale, row.width, row.height, row.rotate, row.rotation, row.skew, row.skewH,
                                 row.skewV, commit);
            const SRECT r = BoundsOf(box);
            EXPECT_TRUE(RectEqual(&r, &start)) << (commit ? "commit" : "preview") << ": " << r.xmin << " "
                                               << r.xmax << " " << r.ymin << " " << r.ymax;
        }
        EXPECT_TRUE(Steps().empty());
    }
    model.CleanupSavedData();
    model.ApplyTransform(true, 500000, 100, false, 0, false, 0, 0, true);
    const SRECT wide = BoundsOf(box);
    EXPECT_EQ(wide.xmax - wide.xmin, 5000000) << "5,000 times 1000 twips";
    EXPECT_EQ(wide.xmin + (wide.xmax - wide.xmin) / 2, 1500) << "about the centre";
}

TEST_F(TransformPanelTest, DuplicateAndTransformAppliesTheValuesOnceMore)
{
    SelectedBox(frame, SRECT{0, 1000, 0, 500});
    c->UpdateInspector();
    d.doc.FreeTransactions(0);
    panel.widthEdit->SetValue(0.5);
    panel.heightEdit->SetValue(100);
    c->DuplicateButtonChanged();
    EXPECT_NEAR(panel.widthEdit->GetValue(), 1, 0.01) << "a scale under 1 % becomes 1 % (read back in 16.16)";
    const std::vector<int> steps = Steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), TransformModel::kEditDuplicate), steps.end());
    EXPECT_EQ(steps.back(), TransformModel::kEditTransform);
}

}  // namespace

#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"

namespace {

TEST_F(TransformPanelTest, ThreeDRotationIsOneStepAndTheCentreGoesInPixels)
{
    CPicSymbol* clip = SelectedClip();
    ASSERT_EQ(view.GetSelected3DObj(), clip);
    ThreeDInstance* threeD = clip->GetThreeDInstance();
    ASSERT_NE(threeD, nullptr);
    TransformModel& model = c->GetModel();
    d.doc.FreeTransactions(0);

    // A preview, then the commit: one 3D Rotation step.
    model.Apply3DTransform(0, 15, 0, false, true);
    model.Apply3DTransform(0, 30, 0, true, true);
    double x = 0, y = 0, z = 0;
    threeD->Get3DRotationAngle(x, y, z);
    EXPECT_NEAR(y, 30, 1e-6) << "from the start, not 15 + 30";
    std::vector<int> steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), TransformModel::kEdit3DRotation), 1);
    // The angles it has already: no step.
    model.Apply3DTransform(0, 30, 0, true, true);
    steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), TransformModel::kEdit3DRotation), 1);

    // Read back: 190 shown for a stored -170 counts as the same.
    bool force = false;
    double rx = 0, ry = 0, rz = 0;
    EXPECT_TRUE(model.ModelUpdated3D(rx, ry, rz, force));
    EXPECT_NEAR(ry, 30, 1e-6);
    EXPECT_TRUE(force);
    ry = 390;
    EXPECT_FALSE(model.ModelUpdated3D(rx, ry, rz, force));

    // The 3D transformation point: 10.37 px is 207 twips, read as 10.35.
    model.Apply3DCenter(10.37, 0, 0, true);
    SPOINT3D centre;
    threeD->GetCenter3D(centre, false);
    EXPECT_EQ(centre.x, 207);
    double cx = 0, cy = 0, cz = 0;
    model.ModelUpdated3DCenter(cx, cy, cz, force);
    EXPECT_DOUBLE_EQ(cx, 10.35);
    steps = Steps();
    EXPECT_EQ(steps.back(), TransformModel::kEdit3DCenter);
}

// The 3D rotation and centre guards. An angle a clip holds that is no
// number, as a damaged document may give, makes no turn; one that is a
// whole number of turns past an angle turns the clip as the angle itself
// does (two billion degrees is 200 degrees past such a number). A 3D point past the reach of the document's coordinates
// changes nothing; one just within it is taken.
TEST_F(TransformPanelTest, ThreeDAnglesAndPointsPastTheirRangeNeverMakeAGarbageMatrix)
{
    TransformModel& model = c->GetModel();
    auto turned = [&](double stored) {
        view.DeselectAll();
        CPicSymbol* clip = SelectedClip();
        ThreeDInstance* threeD = clip->GetThreeDInstance();
        EXPECT_NE(threeD, nullptr);
        Matrix3D m;
        if (!threeD)
            return m;
        threeD->Set3DRotationAngle(0, stored, 0);
        d.doc.FreeTransactions(0);
        model.Apply3DTransform(0, 30, 0, false, true);
        model.Apply3DTransform(0, 30, 0, true, true);
        clip->GetMatrix3D(&m);
        return m;
    };
    const Matrix3D from200 = turned(200);
    EXPECT_EQ(Steps(), std::vector<int>{TransformModel::kEdit3DRotation});
    const Matrix3D far = turned(2e9);
    EXPECT_EQ(Steps(), std::vector<int>{TransformModel::kEdit3DRotation});
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(far.m[i], from200.m[i], 1e-3) << i;
    for (const double stored : {std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(stored);
        const Matrix3D m = turned(stored);
        EXPECT_TRUE(m.isIdentity());
        EXPECT_TRUE(Steps().empty());
    }

    view.DeselectAll();
    CPicSymbol* clip = SelectedClip();
    ThreeDInstance* threeD = clip->GetThreeDInstance();
    ASSERT_NE(threeD, nullptr);
    SPOINT3D before;
    threeD->GetCenter3D(before, false);
    d.doc.FreeTransactions(0);
    for (const double x : {500000.0, -1e9, 107374182.0}) {
        SCOPED_TRACE(x);
        model.Apply3DCenter(x, 0, 0, false);
        model.Apply3DCenter(x, 0, 0, true);
        SPOINT3D now;
        threeD->GetCenter3D(now, false);
        EXPECT_EQ(now.x, before.x);
        EXPECT_TRUE(Steps().empty());
    }
    model.Apply3DCenter(400000, 0, 0, true);
    SPOINT3D now;
    threeD->GetCenter3D(now, false);
    EXPECT_EQ(now.x, 8000000);
    EXPECT_EQ(Steps(), std::vector<int>{TransformModel::kEdit3DCenter});
}

// The six 3D fields, each through its own control: a typed angle turns
// the clip about that axis alone and a typed point moves the clip's 3D
// transformation point on that axis alone (pixels in, twips stored), each
// as one step of its own kind; a scrub previews without a step and ends in
// one. Back the other way, angles and a point the clip is given show in
// the matching fields, and the fields are enabled only with a 3D object.
TEST_F(TransformPanelTest, EachThreeDFieldReachesItsOwnAxisAndShowsTheClipsOwn)
{
    CPicSymbol* clip = SelectedClip();
    ASSERT_EQ(view.GetSelected3DObj(), clip);
    ThreeDInstance* threeD = clip->GetThreeDInstance();
    ASSERT_NE(threeD, nullptr);
    using Field = std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> TransformPanel::*;
    const Field fields[6] = {&TransformPanel::rotateXEdit, &TransformPanel::rotateYEdit, &TransformPanel::rotateZEdit,
                             &TransformPanel::centerXEdit, &TransformPanel::centerYEdit, &TransformPanel::centerZEdit};
    // The clip's three angles, then its 3D point in pixels.
    auto state = [&] {
        std::vector<double> v(6);
        threeD->Get3DRotationAngle(v[0], v[1], v[2]);
        SPOINT3D c;
        threeD->GetCenter3D(c, false);
        v[3] = c.x / 20.0;
        v[4] = c.y / 20.0;
        v[5] = c.z / 20.0;
        return v;
    };
    auto shown = [&] {
        std::vector<double> v;
        for (Field f : fields)
            v.push_back((panel.*f)->GetValue());
        return v;
    };
    c->UpdateInspector();
    for (Field f : fields)
        EXPECT_TRUE((panel.*f)->IsEnabled());

    struct Row {
        const char* name;
        int field;  // index into `fields`
        std::u16string typed;
        double value;
        int step;
    };
    for (const Row& row : {Row{"rotate X", 0, u"30", 30, TransformModel::kEdit3DRotation},
                           Row{"rotate Y", 1, u"-45", -45, TransformModel::kEdit3DRotation},
                           Row{"rotate Z", 2, u"60", 60, TransformModel::kEdit3DRotation},
                           Row{"centre X", 3, u"12", 12, TransformModel::kEdit3DCenter},
                           Row{"centre Y", 4, u"-7", -7, TransformModel::kEdit3DCenter},
                           Row{"centre Z", 5, u"25", 25, TransformModel::kEdit3DCenter}}) {
        SCOPED_TRACE(row.name);
        c->UpdateInspector();
        std::vector<double> expected = state();
        expected[row.field] = row.value;
        d.doc.FreeTransactions(0);
        tarvel::UI_HotTextNumber_Kesto& field = *(panel.*fields[row.field]);
        field.StartTyping(row.typed);
        field.CommitTyping();
        const std::vector<double> now = state();
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(now[i], expected[i], 1e-3) << i;
        EXPECT_EQ(Steps(), std::vector<int>{row.step});
    }

    // A scrub of one angle: each step previews in the clip's 3D matrix
    // (the angles change at the end), the end is one step that leaves the
    // clip as the last preview showed it.
    c->UpdateInspector();
    d.doc.FreeTransactions(0);
    tarvel::UI_HotTextNumber_Kesto& y = *panel.rotateYEdit;
    const double before = state()[1];
    Matrix3D last;
    clip->GetMatrix3D(&last);
    y.StartScrubbing();
    for (int i = 0; i < 2; ++i) {
        y.ScrubBy(10);
        Matrix3D now;
        clip->GetMatrix3D(&now);
        EXPECT_FALSE(now.nearEqual(last)) << "step " << i << " previewed";
        last = now;
    }
    EXPECT_NE(y.GetValue(), before);
    EXPECT_TRUE(Steps().empty());
    y.FinishScrubbing();
    EXPECT_NEAR(state()[1], y.GetValue(), 1e-3);
    Matrix3D after;
    clip->GetMatrix3D(&after);
    EXPECT_TRUE(after.nearEqual(last)) << "the turn from the start, not added to the previews";
    EXPECT_EQ(Steps(), std::vector<int>{TransformModel::kEdit3DRotation});

    // From the clip back to the fields.
    threeD->Set3DRotationAngle(10, 20, -30);
    threeD->SetCenter3D(SPOINT3D{100, 240, -60}, false);
    c->UpdateInspector();
    const std::vector<double> back = shown();
    const std::vector<double> wanted{10, 20, -30, 5, 12, -3};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(back[i], wanted[i], 1e-3) << i;

    view.DeselectAll();
    c->UpdateInspector();
    for (Field f : fields)
        EXPECT_FALSE((panel.*f)->IsEnabled()) << "no 3D object";
}

// A typed 3D transformation point previewed on a live stage: the stage
// gets the clip's 3D placement pushed as it stands (a 3D tween's target:
// where the tween places it at the playhead), once per preview, and the
// preview records nothing.
TEST_F(TransformPanelTest, ThePreviewOfATypedThreeDPointPushesTheClipsPlacementToTheLiveStage)
{
    auto check = [](TestSketchView& on, CPicObj* object, CSketchDoc& doc) {
        ASSERT_EQ(on.GetSelected3DObj(), object);
        RecordingStagePlayer player;
        on.SetStagePlayer(&player);
        kestoauth::SetPanelActiveViewSource([&on] { return &on; });
        doc.FreeTransactions(0);
        TransformModel model;
        double x = 0, y = 0, z = 0;
        bool force = false;
        ASSERT_TRUE(model.ModelUpdated3DCenter(x, y, z, force));
        model.Apply3DCenter(x + 12, y, z, false);
        EXPECT_EQ(player.m_transform3DUpdates, 1);
        const auto pushed = player.m_transforms3D.find(object);
        ASSERT_NE(pushed, player.m_transforms3D.end()) << "the clip's placement reaches the stage";
        Matrix3D placed;
        if (!object->BelongsTo3DMotionObject() || !object->GetAnimationXForm3DMatrix(&placed, 0, true, true))
            object->GetAdjustedMatrix3D(&placed, true);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(pushed->second.m[i], placed.m[i], 1e-3) << i;
        model.Apply3DCenter(x + 24, y, z, false);
        EXPECT_EQ(player.m_transform3DUpdates, 2);
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        doc.GetUndoDescriptors(undo, redo, out);
        EXPECT_TRUE(undo.empty()) << "a preview records nothing";
        on.SetStagePlayer(nullptr);
    };
    {
        SCOPED_TRACE("a clip");
        auto* clip = new CPicSymbol(false);
        frame->AddChild(clip, CPicObj::kLast);
        clip->Select(true, true);
        check(view, clip, d.doc);
    }
    {
        SCOPED_TRACE("a 3D tween's target");
        MotionTweenScene scene;
        ASSERT_NE(scene.target, nullptr);
        kestopro::GetFrameMotion().ConvertMotionObject2Dto3D(scene.span);
        kestopro::GetFrameMotion().RecalculateMotionObjectFrames(scene.span);
        scene.MoveRightAtTheEnd();
        ASSERT_TRUE(scene.target->BelongsTo3DMotionObject());
        check(scene.view, scene.target, scene.d.doc);
    }
    kestoauth::SetPanelActiveViewSource([this] { return &view; });
}

}  // namespace

namespace {

// A motion tween's target turned in 3D from the panel, on a flat tween and
// on one with 3D: each preview shows the target the tween's turn at the
// playhead in place of its tween's placement and pushes it to the live
// stage; the commit gives the turn to the tween as one step, which Undo
// takes back.
// An instance flattened onto a line (a matrix of rank one) still takes a
// turn: the place check treats its matrix as the step does, as the
// identity, instead of refusing every change through a huge inverse.
TEST(TransformModel, AnInstanceWithASingularMatrixStillTakesATurn)
{
    symboltest::SymbolDocument d;
    CPicSymbol* instance = d.Place(d.AddSymbol(1, {1}));
    d.key->GetParent()->GetCPicLayerPtr()->SetCurrent();
    TestSketchView view;
    view.SetPage(&d.scene);
    kestoauth::SetPanelActiveViewSource([&view] { return &view; });
    TransformPanel panel{TransformPanel::kPanelID, u"Transform"};
    ASSERT_TRUE(panel.BuildControls(PanelLayout("transformpanel.xml")));
    TransformModel& model = panel.GetController()->GetModel();
    MATRIX flat{0x10000, 0x10000, 0x10000, 0x10000, 500, 500};
    instance->SetMatrix(&flat);
    instance->Select(true, true);
    SRECT before;
    instance->GetFrame(&before, 16000);
    ASSERT_FALSE(RectIsEmpty(&before));

    model.CleanupSavedData();
    model.ApplyTransform(false, 100, 100, true, 45, false, 0, 0, true);
    MATRIX after;
    instance->GetMatrix(&after);
    EXPECT_FALSE(after.a == flat.a && after.b == flat.b && after.c == flat.c && after.d == flat.d);
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    d.doc.GetUndoDescriptors(undo, redo, out);
    EXPECT_EQ(undo.size(), 1u);
    kestoauth::SetPanelActiveViewSource({});
}

TEST(TransformModelMotion, AMotionTweensTargetPreviewsTheTweensTurnAndCommitsItAsOneStep)
{
    for (const bool threeDTween : {false, true}) {
        SCOPED_TRACE(threeDTween ? "a tween with 3D" : "a flat tween");
        MotionTweenScene scene;
        auto& d = scene.d;
        auto& view = scene.view;
        CPicFrame* span = scene.span;
        CPicObj* target = scene.target;
        ASSERT_NE(target, nullptr);
        if (threeDTween) {
            kestopro::GetFrameMotion().ConvertMotionObject2Dto3D(span);
            kestopro::GetFrameMotion().RecalculateMotionObjectFrames(span);
        }
        view.DeselectAll();
        target->Select(true, false);
        ASSERT_EQ(view.GetSelected3DObj(), target);
        ASSERT_TRUE(target->BelongsToMotionObject());
        EXPECT_EQ(target->BelongsTo3DMotionObject(), threeDTween);
        ThreeDInstance* threeD = target->GetThreeDInstance();
        ASSERT_NE(threeD, nullptr);
        RecordingStagePlayer player;
        view.SetStagePlayer(&player);
        kestoauth::SetPanelActiveViewSource([&] { return &view; });
        d.doc.FreeTransactions(0);
        TransformModel model;

        model.Apply3DTransform(0, 20, 0, false, true);
        EXPECT_EQ(threeD->Get3DState(), 4) << "the target shows a matrix of its own";
        Matrix3D turned;
        target->Calculate3DMatrixFor3DToolChange(&turned, 0, 0, 0, 0, 20, 0, 0, true, false);
        Matrix3D shown;
        target->GetMatrix3D(&shown);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(shown.m[i], turned.m[i], 1e-3) << i;
        EXPECT_GT(player.m_transform3DUpdates, 0);
        EXPECT_EQ(player.m_qxpPlaySteps, 1) << "the live stage shows the step";
        // Only a tween with 3D places the handle's centre where it turns.
        EXPECT_EQ(threeD->HasMotionTargetCenter(), threeDTween);
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        EXPECT_TRUE(undo.empty()) << "a preview records nothing";

        model.Apply3DTransform(0, 30, 0, true, true);
        EXPECT_EQ(threeD->Get3DState(), 0);
        EXPECT_FALSE(threeD->HasMotionTargetCenter());
        double x = 0, y = 0, z = 0;
        threeD->Get3DRotationAngle(x, y, z);
        EXPECT_NEAR(y, 30, 1e-6);
        d.doc.GetUndoDescriptors(undo, redo, out);
        ASSERT_EQ(undo.size(), 1u);
        EXPECT_EQ(undo[0].GetEditType(), TransformModel::kEdit3DRotation);
        view.HandleEditUndo();
        threeD = target->GetThreeDInstance();
        ASSERT_NE(threeD, nullptr);
        threeD->Get3DRotationAngle(x, y, z);
        EXPECT_NEAR(y, 0, 1e-6) << "Undo takes the turn back";
        kestoauth::SetPanelActiveViewSource({});
        view.SetStagePlayer(nullptr);
    }
}


// A tween's target read back for the panel: a turn past what the matrix's
// 16.16 angles reach (a tween may turn a hundred times) reads as the
// furthest angle of its own sign, never as one of the other sign.
TEST(TransformModelMotion, ATweensTurnPastTheFixedPointRangeReadsBackHeldToIt)
{
    for (const double turn : {40000.0, -1e9}) {
        SCOPED_TRACE(turn);
        MotionTweenScene scene;
        ASSERT_NE(scene.target, nullptr);
        scene.view.DeselectAll();
        scene.target->Select(true, false);
        double r = turn;
        ASSERT_TRUE(scene.span->SetTransformPanelValuesForMotionObject(nullptr, nullptr, &r, nullptr, nullptr, true,
                                                                      true, false, nullptr, nullptr, false));
        kestoauth::SetPanelActiveViewSource([&] { return &scene.view; });
        TransformModel model;
        SPOINT scale{0, 0}, rotation{0, 0};
        bool noObject = true;
        ASSERT_TRUE(model.ModelUpdated(scale, rotation, noObject));
        EXPECT_TRUE(model.IsMotionObject());
        EXPECT_FALSE(noObject);
        EXPECT_EQ(rotation.x, turn > 0 ? 2147483647 : -2147483647);
        EXPECT_EQ(rotation.y, rotation.x);
        kestoauth::SetPanelActiveViewSource({});
    }
}

// A tween's target typed a turn or a skew past the matrix's fixed-point
// range, up to 1e100 degrees: the commit gives it to the tween (a turn as
// typed) in one Transform step; past 1e100, or no number, it changes
// nothing.
TEST(TransformModelMotion, ATweensTargetTakesTurnsAndSkewsPastTheFixedPointRange)
{
    struct Row {
        const char* name;
        bool rotate;
        double rotation;
        double skewH;
        bool taken;
    };
    const Row rows[] = {{"a turn of 40000", true, 40000, 0, true},
                        {"a turn of -1e9", true, -1e9, 0, true},
                        {"a skew of 40000", false, 0, 40000, true},
                        {"a turn past 1e100", true, 1e101, 0, false},
                        {"a turn of no number", true, std::nan(""), 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MotionTweenScene scene;
        ASSERT_NE(scene.target, nullptr);
        scene.view.DeselectAll();
        scene.target->Select(true, false);
        kestoauth::SetPanelActiveViewSource([&] { return &scene.view; });
        scene.d.doc.FreeTransactions(0);
        TransformModel model;
        model.ApplyTransform(false, 100, 100, row.rotate, row.rotation, !row.rotate, row.skewH, 0, true);
        double sx = 0, sy = 0, rx = 0, ry = 0, rz = 0, skewX = 0, skewY = 0;
        ASSERT_TRUE(scene.span->GetTransformPanelValuesForMotionObject(sx, sy, rx, ry, rz, skewX, skewY));
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        scene.d.doc.GetUndoDescriptors(undo, redo, out);
        if (!row.taken) {
            EXPECT_TRUE(undo.empty());
            EXPECT_EQ(rz, 0);
        } else {
            ASSERT_EQ(undo.size(), 1u);
            EXPECT_EQ(undo[0].GetEditType(), TransformModel::kEditTransform);
            // (The tween holds a skew to its own range of a whole turn.)
            if (row.rotate)
                EXPECT_EQ(rz, row.rotation);
            else
                EXPECT_NE(skewX, 0);
        }
        kestoauth::SetPanelActiveViewSource({});
    }
}

// The 3D transformation point of a tween's target is shown and typed where
// the tween carries it at the playhead: 100 pixels to the right at the last
// frame of a tween moving that far. A preview moves the target's own point
// so that it shows at the typed place, and leaves its 2D point alone.
TEST(TransformModelMotion, ATweensTargetShowsAndTakesItsThreeDPointWhereTheTweenCarriesIt)
{
    MotionTweenScene scene;
    auto& view = scene.view;
    CPicObj* target = scene.target;
    ASSERT_NE(target, nullptr);
    scene.MoveRightAtTheEnd();
    ASSERT_EQ(view.GetSelected3DObj(), target);
    ThreeDInstance* threeD = target->GetThreeDInstance();
    ASSERT_NE(threeD, nullptr);
    Matrix3D between;
    ASSERT_TRUE(target->GetAnimationBetweenFrame3DMatrix(&between, 0, true));
    ASSERT_NEAR(between.m[12], 2000, 1) << "the tween carries its target 2000 twips right";
    kestoauth::SetPanelActiveViewSource([&] { return &view; });
    TransformModel model;

    SPOINT3D own;
    threeD->GetCenter3D(own, false);
    double x = 0, y = 0, z = 0;
    bool force = false;
    ASSERT_TRUE(model.ModelUpdated3DCenter(x, y, z, force));
    EXPECT_NEAR(x, (own.x + 2000) / 20.0, 0.06) << "the point where the tween shows it";
    EXPECT_NEAR(y, own.y / 20.0, 0.06);

    SPOINT flat;
    target->GetCenter(&flat);
    model.Apply3DCenter(x + 5, y, z, false);
    SPOINT3D moved;
    threeD->GetCenter3D(moved, false);
    EXPECT_NEAR(moved.x, own.x + 100, 2) << "its own point, carried back from the playhead";
    SPOINT flatAfter;
    target->GetCenter(&flatAfter);
    EXPECT_EQ(flatAfter.x, flat.x);
    EXPECT_EQ(flatAfter.y, flat.y);
    kestoauth::SetPanelActiveViewSource({});
}

// The preview of a moved 3D point on a tween's target: a flat tween turns
// its target about the 2D point, so the point shown lies in the target's
// plane (z 0) and the 2D point stands on it; a tween with 3D keeps the z
// and leaves the 2D point. Through the panel the typed z of a flat tween's
// target is dropped the same way, and the model puts the 2D point back.
TEST(TransformModelMotion, OnAFlatTweensTargetTheShownPointLiesInItsPlaneAndCarriesTheTwoDPoint)
{
    for (const bool threeDTween : {false, true}) {
        SCOPED_TRACE(threeDTween ? "a tween with 3D" : "a flat tween");
        MotionTweenScene scene;
        CPicObj* target = scene.target;
        ASSERT_NE(target, nullptr);
        if (threeDTween) {
            kestopro::GetFrameMotion().ConvertMotionObject2Dto3D(scene.span);
            kestopro::GetFrameMotion().RecalculateMotionObjectFrames(scene.span);
        }
        scene.view.DeselectAll();
        target->Select(true, false);
        ASSERT_EQ(target->BelongsTo3DMotionObject(), threeDTween);
        ThreeDInstance* threeD = target->GetThreeDInstance();
        ASSERT_NE(threeD, nullptr);
        SPOINT3D own;
        threeD->GetCenter3D(own, false);
        SPOINT flat;
        target->GetCenter(&flat);

        Matrix3D move, none;
        move.move(200, 100, 400);
        DrawMoveCenterFeedback(&scene.view, target, move, none, own, true);
        SPOINT3D shown;
        threeD->GetCenter3D(shown, false);
        EXPECT_NEAR(shown.x, own.x + 200, 1);
        EXPECT_NEAR(shown.y, own.y + 100, 1);
        EXPECT_NEAR(shown.z, threeDTween ? own.z + 400 : 0, 1);
        SPOINT after;
        target->GetCenter(&after);
        EXPECT_EQ(after.x, threeDTween ? flat.x : shown.x);
        EXPECT_EQ(after.y, threeDTween ? flat.y : shown.y);
        EXPECT_EQ(threeD->Get3DState(), 4);

        threeD->SetCenter3D(own, false);
        target->SetCenter(&flat);
        kestoauth::SetPanelActiveViewSource([&] { return &scene.view; });
        TransformModel model;
        double x = 0, y = 0, z = 0;
        bool force = false;
        ASSERT_TRUE(model.ModelUpdated3DCenter(x, y, z, force));
        model.Apply3DCenter(x + 5, y, z + 30, false);
        threeD->GetCenter3D(shown, false);
        EXPECT_NEAR(shown.z, threeDTween ? own.z + 600 : 0, 2);
        target->GetCenter(&after);
        EXPECT_EQ(after.x, flat.x) << "the model puts the 2D point back";
        EXPECT_EQ(after.y, flat.y);
        kestoauth::SetPanelActiveViewSource({});
    }
}

}  // namespace
