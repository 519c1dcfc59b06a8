// Applying the Modify forms to the stage's selection: Scale and Rotate's
// smallest percentages, its one "Transform" step with the matrix terms and
// its refusals; Expand Fill's one step growing or shrinking a drawing
// object, and its refusal of a zero distance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Dialogs/SketchControllerApply.h"
#include "Dialogs/ScalePercentDialog.h"
#include "Dialogs/ShapeFillIlskDialogs.h"
#include "Dialogs/tests/RecordedMessages.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicShape.h"
#include "Utility/MasterHandlers.h"

namespace {

using namespace sketchviewtest;
using tarvel::model::ExpandFillModel;
using tarvel::model::ScalePercentDialogModel;

// The texts of the cautions and of the master alert handler's boxes (the
// unit checks use it), each answered OK.
using QuietMessages = dialogtest::RecordedMessages;

// A selected 100 by 100 pixel drawing object on a one-layer stage.
struct BoxStage {
    // The order of these members matters: the layer comes out of the document and the box out of
    // the layer's frame.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1}, u"art");
    CPicShape* box = AddDrawingBox(layer->FindFrame(0), SRECT{2000, 4000, 2000, 4000});
    TestSketchView view;
    BoxStage()
    {
        layer->SetCurrent();
        d.content->Resolve();
        d.content->CalcUpdate(nullptr);
        view.SetPage(&d.scene);
        box->Select(true, true);
    }
    // Takes the object to measure, as the tests use `box` before an edit and First() after it. The
    // rectangle is in twips.
    SRECT Bounds(CPicObj* object) const
    {
        CPicBounds bounds;
        object->GetBounds(&bounds);
        return bounds.m_rect;
    }
    // The shape on the frame now (an edit may replace the object).
    CPicObj* First() const { return layer->FindFrame(0)->GetFirstChild(); }
    // The step that Undo would take back next, which right after an edit is the edit itself.
    TransactionDescriptor Last() const
    {
        TransactionDescriptor last;
        HistoryOf(d.doc).GetNextUndoDescriptor(last);
        return last;
    }
};

TEST(ApplyScalePercent, TheSmallestPercentagesBecomeAFifthOfAPercent)
{
    struct Case {
        double percent;
        double stored;
    };
    // A size below 0.2 is raised to 0.2 and keeps its sign, so -0.1 becomes -0.2 and 0.19 becomes
    // 0.2. Zero has no sign and becomes +0.2; values already at 0.2 or -0.2 stay as they are.
    for (const Case c : {Case{0, 0.2}, Case{-0.1, -0.2}, Case{0.2, 0.2}, Case{-0.2, -0.2}, Case{0.19, 0.2}}) {
        SCOPED_TRACE(c.percent);
        BoxStage s;
        ScalePercentDialogModel model(&s.view);
        // The apply function works on these static values and writes the corrected percentage
        // back, so they are set here directly, bypassing the model's own check.
        ScalePercentDialogModel::s_percent = c.percent;
        ScalePercentDialogModel::s_angle = 0;
        EXPECT_TRUE(tarvel::sketch_controller::ApplyScalePercentChanges(&s.view, &model));
        EXPECT_DOUBLE_EQ(ScalePercentDialogModel::s_percent, c.stored);
        double a = 0;
        // The first matrix term is the scale as a factor: 0.2 percent is 0.002. The recorded term
        // may be rounded to steps of 1/65536, about 0.000015, well inside the margin.
        s.Last().GetArguments(1, &a);
        EXPECT_NEAR(a, c.stored / 100, 1e-4);
    }
    // The statics outlive the test. They go back to 100 because the refusal test below expects to
    // find that value.
    ScalePercentDialogModel::s_percent = 100;
}

TEST(ApplyScalePercent, HalfSizeIsOneTransformStepThatUndoTakesBack)
{
    BoxStage s;
    ScalePercentDialogModel model(&s.view);
    // This test goes through the model's fields and ValidateAndApply, the way a dialog's OK does.
    model.m_percent = 50;
    model.m_angle = 0;
    const SRECT before = s.Bounds(s.box);
    ASSERT_TRUE(model.ValidateAndApply());
    const SRECT after = s.Bounds(s.First());
    // The width goes from 2000 to 1000 twips. Scaled about the centre at 3000, the edges move from
    // 2000 and 4000 to 2500 and 3500, so their sum stays 6000.
    EXPECT_NEAR(after.xmax - after.xmin, (before.xmax - before.xmin) / 2, 2);
    EXPECT_NEAR(after.xmin + after.xmax, before.xmin + before.xmax, 2) << "scaled about its centre";
    const TransactionDescriptor last = s.Last();
    EXPECT_EQ(last.GetEditType(), 189);
    EXPECT_EQ(last.GetUndoString().ToUtf8(), "Transform");
    // Started at 9, a value no term should have, so that a term left unwritten fails its check.
    double a = 9, b = 9, c = 9, d = 9;
    EXPECT_EQ(last.GetArguments(4, &a, &b, &c, &d), 4);
    EXPECT_DOUBLE_EQ(a, 0.5);
    EXPECT_DOUBLE_EQ(b, 0);
    EXPECT_DOUBLE_EQ(c, 0);
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_EQ(UndoText(s.view), "on Undo Transform");
    s.view.HandleEditUndo();
    const SRECT undone = s.Bounds(s.First());
    EXPECT_EQ(undone.xmin, before.xmin);
    EXPECT_EQ(undone.xmax, before.xmax);
    ScalePercentDialogModel::s_percent = 100;
}

// Values a 16.16 matrix cannot hold are refused with the range message and
// record nothing.
TEST(ApplyScalePercent, ValuesTheMatrixCannotHoldAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double percent;
        double angle;
    };
    // A signed 16.16 number stays below 32768. 3276800 percent is a factor of exactly 32768, the
    // first that does not fit, and an angle of 40000 is past the same limit.
    for (const Case c : {Case{std::nan(""), 0}, Case{inf, 0}, Case{3276800, 0}, Case{100, 40000}, Case{100, -inf}}) {
        SCOPED_TRACE(testing::Message() << c.percent << " / " << c.angle);
        BoxStage s;
        QuietMessages shown;
        // The Undo text is compared before and after, so a refusal that still recorded a step
        // would be seen.
        const std::string undo = UndoText(s.view);
        ScalePercentDialogModel model(&s.view);
        model.m_percent = c.percent;
        model.m_angle = c.angle;
        EXPECT_FALSE(model.ValidateAndApply());
        ASSERT_EQ(shown.Texts().size(), 1u);
        // The limits in the message differ between the percentage and the angle, so the start of
        // the text is compared.
        EXPECT_EQ(shown.Texts()[0].rfind("Please enter a number between ", 0), 0u) << shown.Texts()[0];
        EXPECT_EQ(UndoText(s.view), undo);
        // A refused value must not reach the static that the next dialog starts from.
        EXPECT_DOUBLE_EQ(ScalePercentDialogModel::s_percent, 100);
    }
    // With the NaN put straight into the static, the model's check is skipped; the apply function
    // has to refuse it by itself.
    ScalePercentDialogModel::s_percent = std::numeric_limits<double>::quiet_NaN();
    BoxStage s;
    ScalePercentDialogModel model(&s.view);
    EXPECT_FALSE(tarvel::sketch_controller::ApplyScalePercentChanges(&s.view, &model));
    ScalePercentDialogModel::s_percent = 100;
}

TEST(ApplyExpandFill, ExpandAndInsetAreOneStepEach)
{
    struct Case {
        int direction;
        int grows;  // twips on each side: the outline moves by half the distance
    };
    for (const Case c : {Case{ExpandFillModel::kExpand, 40}, Case{ExpandFillModel::kInset, -40}}) {
        SCOPED_TRACE(c.direction);
        BoxStage s;
        const SRECT before = s.Bounds(s.box);
        ExpandFillModel model(&s.view);
        model.m_unitType = 5;
        model.m_distance = 80;
        model.m_mode = c.direction;
        ASSERT_TRUE(model.ValidateAndApply());
        EXPECT_EQ(model.m_distance, 80);
        const SRECT after = s.Bounds(s.First());
        // For Expand the left edge goes from 2000 to 1960 and the right from 4000 to 4040; for
        // Inset they go to 2040 and 3960.
        EXPECT_NEAR(after.xmin, before.xmin - c.grows, 2);
        EXPECT_NEAR(after.xmax, before.xmax + c.grows, 2);
        EXPECT_NEAR(after.ymin, before.ymin - c.grows, 2);
        // The fill edit is recorded as type 1, unlike the 189 of a Transform step.
        EXPECT_EQ(s.Last().GetEditType(), 1);
        s.view.HandleEditUndo();
        const SRECT undone = s.Bounds(s.First());
        EXPECT_EQ(undone.xmin, before.xmin);
        EXPECT_EQ(undone.xmax, before.xmax);
    }
}

TEST(ApplyExpandFill, AZeroDistanceIsRefusedInTheRulerUnit)
{
    BoxStage s;
    QuietMessages shown;
    const std::string undo = UndoText(s.view);
    ExpandFillModel model(&s.view);
    model.m_unitType = 5;
    model.m_distance = 0;
    EXPECT_FALSE(model.ValidateAndApply());
    // The message gives the limits in the model's unit: 0.05 px is one twip and 144 px is 2880.
    ASSERT_EQ(shown.Texts().size(), 1u);
    EXPECT_EQ(shown.Texts()[0], "Please enter a number between 0.05 and 144 px.");
    EXPECT_EQ(UndoText(s.view), undo);
    // A missing view or model is answered with false, without being dereferenced.
    EXPECT_FALSE(tarvel::sketch_controller::ApplyExpandFillChanges(nullptr, &model));
    EXPECT_FALSE(tarvel::sketch_controller::ApplyExpandFillChanges(&s.view, nullptr));
}

} // namespace
