// Scale and Rotate: the first opening shows 100 and 0; OK scales and turns
// the selection in one step and the next opening shows what was accepted
// (a percentage too near 0 as 0.2 or -0.2); Cancel leaves the remembered
// values; a text that is no number changes nothing.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "History/Undo.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "DialogTestSupport.h"
#include "Dialogs/tests/RecordedMessages.h"
#include "Dialogs/ScalePercentDialog.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicShape.h"
#include "nubraui/controls/ListControls.h"

namespace {

using namespace sketchviewtest;
using namespace nubraui::controls;
using tarvel::model::ScalePercentDialogModel;

struct ScaleStage {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1}, u"art");
    CPicShape* box = AddDrawingBox(layer->FindFrame(0), SRECT{2000, 4000, 2000, 3000});
    TestSketchView view;
    ScaleStage()
    {
        layer->SetCurrent();
        d.content->Resolve();
        d.content->CalcUpdate(nullptr);
        view.SetPage(&d.scene);
        box->Select(true, true);
    }
    SRECT Bounds() const
    {
        CPicBounds bounds;
        layer->FindFrame(0)->GetFirstChild()->GetBounds(&bounds);
        return bounds.m_rect;
    }
    int Steps()
    {
        int n = 0;
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older)
            ++n;
        return n;
    }
};

UI_NumberEdit* ScaleField(UI_Dialog& window, const char* name)
{
    return dynamic_cast<UI_NumberEdit*>(FindViewByID(window, name));
}

struct Opening {
    std::u16string percent, angle;
};

// One run: what it showed, then the texts typed and OK or Cancel.
Opening ScaleRun(CSketchView* view, const char16_t* percent, const char16_t* angle, bool ok)
{
    Opening shown{u"(none)", u"(none)"};
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        UI_NumberEdit* scale = ScaleField(window, "UI_SCALE");
        UI_NumberEdit* rotate = ScaleField(window, "UI_ROTATE");
        if (!scale || !rotate)
            return window.RequestCancel();
        shown = {scale->GetText(), rotate->GetText()};
        if (percent)
            scale->UI_UserEditedText(percent);
        if (angle)
            rotate->UI_UserEditedText(angle);
        if (ok)
            window.RequestDefault();
        else
            window.RequestCancel();
    });
    tarvel::dialogs::DoScalePercentDialog(view);
    EXPECT_EQ(run.Runs(), 1);
    return shown;
}

TEST(ScalePercentDialog, OkAppliesOneStepAndTheNextOpeningShowsTheValuesAccepted)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    ScalePercentDialogModel::s_percent = 100;
    ScalePercentDialogModel::s_angle = 0;
    ScaleStage s;
    const SRECT before = s.Bounds();
    const int steps = s.Steps();

    Opening first = ScaleRun(&s.view, u"50", u"90", true);
    EXPECT_EQ(first.percent, u"100.000");
    EXPECT_EQ(first.angle, u"0.000");
    EXPECT_EQ(s.Steps(), steps + 1) << "one undoable edit";
    const SRECT turned = s.Bounds();
    // 100 by 50 pixels, halved and turned by a quarter: 25 wide, 50 high.
    EXPECT_NEAR(turned.xmax - turned.xmin, (before.ymax - before.ymin) / 2, 4);
    EXPECT_NEAR(turned.ymax - turned.ymin, (before.xmax - before.xmin) / 2, 4);

    // Cancel after editing keeps the values of the last OK; nothing changes.
    Opening second = ScaleRun(&s.view, u"300", u"-45", false);
    EXPECT_EQ(second.percent, u"50.000");
    EXPECT_EQ(second.angle, u"90.000");
    EXPECT_EQ(s.Steps(), steps + 1);

    struct Case {
        const char16_t* typed;
        const char16_t* next;  // what the next opening shows
    } cases[] = {
        {u"0", u"0.200"}, {u"-0.1", u"-0.200"}, {u"-250", u"-250.000"}, {u"abc", u"-250.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        ScaleRun(&s.view, c.typed, u"720", true);
        EXPECT_EQ(ScaleRun(&s.view, nullptr, nullptr, false).percent, c.next);
    }
    EXPECT_DOUBLE_EQ(ScalePercentDialogModel::s_angle, 720) << "angles beyond a turn pass unchanged";
    ScalePercentDialogModel::s_percent = 100;
    ScalePercentDialogModel::s_angle = 0;
}

// Without a view nothing is applied, but the values are remembered.
TEST(ScalePercentDialog, WithoutAViewTheValuesAreStillRemembered)
{
    ScalePercentDialogModel::s_percent = 100;
    ScalePercentDialogModel::s_angle = 0;
    ScalePercentDialogModel model(nullptr);
    EXPECT_EQ(model.m_percent, 100);
    model.m_percent = 75;
    model.m_angle = -30;
    EXPECT_TRUE(model.ValidateAndApply());
    ScalePercentDialogModel next(nullptr);
    EXPECT_EQ(next.m_percent, 75);
    EXPECT_EQ(next.m_angle, -30);
    ScalePercentDialogModel::s_percent = 100;
    ScalePercentDialogModel::s_angle = 0;
}

// Numbers a 16.16 factor or angle cannot hold, or no number at all, are
// refused before any conversion: nothing is remembered, nothing changes.
TEST(ScalePercentModel, NumbersThatNoFixedPointFactorHoldsAreRefusedBeforeConversion)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double percent, angle;
    } cases[] = {
        {nan, 0}, {inf, 0}, {-inf, 0}, {3276800, 0}, {-1e300, 0}, {50, nan}, {50, inf}, {50, 32768}, {50, -1e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + " " + std::to_string(c.angle));
        dialogtest::RecordedMessages shown;
        ScalePercentDialogModel::s_percent = 80;
        ScalePercentDialogModel::s_angle = 10;
        ScaleStage s;
        const SRECT before = s.Bounds();
        const int steps = s.Steps();
        ScalePercentDialogModel model(&s.view);
        model.m_percent = c.percent;
        model.m_angle = c.angle;
        EXPECT_FALSE(model.ValidateAndApply());
        EXPECT_EQ(shown.Texts().size(), 1u) << "the range is named";
        EXPECT_EQ(ScalePercentDialogModel::s_percent, 80);
        EXPECT_EQ(ScalePercentDialogModel::s_angle, 10);
        EXPECT_EQ(s.Steps(), steps);
        EXPECT_EQ(s.Bounds().xmax, before.xmax);
    }
    ScalePercentDialogModel::s_percent = 100;
    ScalePercentDialogModel::s_angle = 0;
}

} // namespace
