// The Transform panel and its model over a stage view: the panel matrix
// from scales and angles, the smallest side, previews from the starting
// state and one Transform step at the end, the rotation's normalising,
// the proportions lock and the reset scale button.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelPanels/tests/SelectionPanelsFixture.h"
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/PanelActiveView.h"
#include "TarvelPanels/TransformPanel.h"
#include "shell/ResourceManager.h"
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
                          Case{370.5, 10.5}, Case{-190, 170}, Case{45, 45}})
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
        const bool width = field == panel.widthEdit || field == panel.heightEdit;
        auto send = [&](int kind) {
            if (width)
                c->ScaleHotTextChanged(field == panel.widthEdit, kind);
            else
                c->AngleHotTextChanged(field.get(), kind);
        };
        send(0);
        for (double v : values) {
            field->SetValue(v);
            send(1);
        }
        send(2);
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
    c->ScaleHotTextChanged(true, 0);
    panel.widthEdit->SetValue(150);
    c->ScaleHotTextChanged(true, 1);
    EXPECT_DOUBLE_EQ(panel.heightEdit->GetValue(), 75);
    c->ScaleHotTextChanged(true, 2);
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
    auto* clip = new CPicSymbol(false);
    frame->AddChild(clip, CPicObj::kLast);
    clip->Select(true, true);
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

}  // namespace
