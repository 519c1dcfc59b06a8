#include "Utility/MasterHandlers.h"

#include "Utility/TraceHost.h"
#include "Utility/DialogHandler.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace kestoprocore;

class RecordingTrace : public trace::TraceHandler {
public:
    std::u16string text;
    int clears = 0;
    void HandleAppendString(const std::u16string& t) override { text += t; }
    void HandleClear() override
    {
        ++clears;
        text.clear();
    }
};

class RecordingAlerts : public alerts::AlertHandler {
public:
    struct Shown {
        std::u16string text, title;
        unsigned flags;
    };
    std::vector<Shown> shown;
    int answer = alertstyle::kAnswerYes;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags) override
    {
        shown.push_back({text, title, flags});
        return answer;
    }
};

struct HandlerFixture : ::testing::Test {
    RecordingTrace traceDouble;
    RecordingAlerts alertDouble;
    trace::TraceHandler* oldTrace = nullptr;
    alerts::AlertHandler* oldAlerts = nullptr;
    void SetUp() override
    {
        oldTrace = trace::InstallMasterTraceHandler(&traceDouble);
        oldAlerts = alerts::InstallMasterAlertHandler(&alertDouble);
    }
    void TearDown() override
    {
        trace::InstallMasterTraceHandler(oldTrace);
        alerts::InstallMasterAlertHandler(oldAlerts);
        alerts::SetAlertsToOutput(false);
    }
};

TEST_F(HandlerFixture, MessageBoxGoesToTheAlertHandler)
{
    EXPECT_EQ(SketchUtilities::DisplayMessageBox("$$$/IDS_Q=Replace ^Qa^Q?", 0x24, false), 6);
    EXPECT_EQ(SketchUtilities::DisplayMessageBox(u"ready text", 0x30, true), 6);
    EXPECT_EQ(SketchUtilities::DisplayMessageBoxWithTitle("$$$/IDS_T=Body", "$$$/IDS_TT=Head", 0x34, false), 6);
    ASSERT_EQ(alertDouble.shown.size(), 3u);
    EXPECT_EQ(alertDouble.shown[0].text, u"Replace \"a\"?");
    EXPECT_EQ(alertDouble.shown[0].flags, 0x24u);
    EXPECT_EQ(alertDouble.shown[1].text, u"ready text");
    EXPECT_EQ(alertDouble.shown[2].title, u"Head");
    EXPECT_TRUE(traceDouble.text.empty());
}

TEST_F(HandlerFixture, QuietNonForcedMessageBecomesAnOutputLine)
{
    alerts::SetAlertsToOutput(true);
    EXPECT_EQ(SketchUtilities::DisplayMessageBox(u"quiet", 4, false), 0);
    EXPECT_EQ(traceDouble.text, u"quiet\n");
    EXPECT_TRUE(alertDouble.shown.empty());
    EXPECT_EQ(SketchUtilities::DisplayMessageBox(u"forced", 4, true), 6);
    EXPECT_EQ(alertDouble.shown.size(), 1u);
}

TEST(DefaultHandlers, DoNothing)
{
    EXPECT_EQ(alerts::GetMasterAlertHandler().DisplayAlert(u"x", 4, true), 0);
    EXPECT_FALSE(toolmanager::GetMasterToolManagerHandler()->TheGestureIsActive());
    EXPECT_EQ(toolmanager::GetMasterToolManagerHandler()->TheGestureGetInsidePicFrame(), nullptr);
    EXPECT_EQ(hvexecute::GetMasterHVExecuteHandler()->HandleHVExecute(u"1+1", nullptr), u"");

    ui::KestoDialogHandler* dialogs = ui::GetMasterKestoDialogHandler();
    ASSERT_NE(dialogs, nullptr);
    // Questions that would edit the settings are declined.
    EXPECT_EQ(dialogs->DoMissingLibraryPathsAlert(CString(u"x")), 0);
    EXPECT_EQ(dialogs->DoPlyxSDKWarningIlskDialog(CString(), CString(), CString(), CString()), 0);
    EXPECT_EQ(dialogs->DoTarvelWarningDialog(CString(), CString(), CString(), CString(), 0, false, false, false,
                                             CString(), false), 0);
    EXPECT_TRUE(dialogs->GetDontShowMeAgainState("$$$/IDS_X=x"));
    bool keep = true, replace = false, toFolder = true;
    EXPECT_EQ(dialogs->DoResolveLibraryConflictAlert(keep, replace, toFolder, false, 1, 3), 1);
    EXPECT_FALSE(keep);
    EXPECT_TRUE(replace);
    EXPECT_FALSE(toFolder);
    EXPECT_FALSE(dialogs->DoExportPNGDialog(nullptr, nullptr));

    struct Asking : ui::KestoDialogHandler {
        bool GetDontShowMeAgainState(const char*) override { return false; }
    } asking;
    EXPECT_EQ(ui::InstallMasterKestoDialogHandler(&asking), nullptr);
    EXPECT_FALSE(ui::GetMasterKestoDialogHandler()->GetDontShowMeAgainState("k"));
    ui::InstallMasterKestoDialogHandler(nullptr);
}

TEST_F(HandlerFixture, TraceHostLinesClearAndFiles)
{
    auto& host = trace::TraceHost::Get();
    host.AppendLine(u"one");
    host.AppendString(u"two");
    EXPECT_EQ(traceDouble.text, u"one\ntwo");
    host.AppendLine(u"fresh", false);
    EXPECT_EQ(traceDouble.text, u"fresh\n");
    SketchUtilities::AppendMessageToTrace("$$$/IDS_M=Done");
    EXPECT_EQ(traceDouble.text, u"fresh\nDone\n");

    const char* root = std::getenv("KESTO_TEST_ROOT");
    std::filesystem::path dir = std::filesystem::path(root ? root : "/tmp") / "trace";
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir / "log.txt", std::ios::binary);
        f << "\xEF\xBB\xBF" "a\r\nb\xC3\xA9\n";
    }
    EXPECT_TRUE(host.AppendFile(std::u16string(u"") + kesto::utility_internal::Utf8ToUtf16((dir / "log.txt").string()), false));
    EXPECT_EQ(traceDouble.text, u"a\nb\u00e9\n");
    EXPECT_FALSE(host.AppendFile(u"/nonexistent/x.txt"));
    auto saved = kesto::utility_internal::Utf8ToUtf16((dir / "deep/out.txt").string());
    EXPECT_TRUE(host.SaveTextFile(saved, false, false));
    EXPECT_TRUE(std::filesystem::exists(dir / "deep/out.txt"));
}

TEST(Progress, TrivialIndicatorWithoutFactory)
{
    auto p = ui::GetProgressIndicator("$$$/IDS_P=Working", 7);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetTitle(), u"Working");
    EXPECT_FALSE(p->CheckCancelButton());
    EXPECT_EQ(ui::ProgressIndicator::GetCurrentInstance(), p);
    int lo, hi;
    p->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    p->StepIt();
    EXPECT_EQ(p->GetPos(), 10);
    p.reset();
    EXPECT_EQ(ui::ProgressIndicator::GetCurrentInstance(), nullptr);
}

TEST(Progress, RelativePositionsTable)
{
    ui::ProgressIndicator plain;
    plain.SetRelativePos(0.5);
    EXPECT_EQ(plain.GetPos(), 0);  // no scope: nothing happens

    auto p = std::make_shared<ui::ProgressIndicator>(u"", ui::kProgressRelative);
    int lo, hi;
    p->GetRange(lo, hi);
    EXPECT_EQ(hi, 250);
    struct Step {
        double fraction;
        int expected;
    };
    p->SetRelativePos(0.05);
    EXPECT_EQ(p->GetPos(), 12);
    {
        ui::StRelativeProgressScope scope(p, 0.05, 0.45);
        for (Step s : {Step{0.0, 12}, Step{0.5, 68}, Step{0.4, 68}, Step{1.0, 125}, Step{7.0, 250}}) {
            p->SetRelativePos(s.fraction);
            EXPECT_EQ(p->GetPos(), s.expected) << s.fraction;
        }
    }
    p->SetRelativePos(-3.0);
    EXPECT_EQ(p->GetPos(), 250);
}

class CancellingIndicator : public ui::ProgressIndicator {
public:
    using ProgressIndicator::ProgressIndicator;
    bool CheckCancelButton() override { return true; }
};

class Factory : public ui::ProgressIndicatorFactory {
public:
    int* made;
    explicit Factory(int* m) : made(m) {}
    std::shared_ptr<ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& title, unsigned options) override
    {
        ++*made;
        return std::make_shared<CancellingIndicator>(title, options);
    }
};

TEST(Progress, FactoryAtTopLevelNestedScopesBelow)
{
    int made = 0;
    ui::SetProgressIndicatorFactory(std::make_unique<Factory>(&made));
    {
        auto outer = ui::GetProgressIndicator(u"Publishing", 87);
        auto inner = ui::GetProgressIndicator(u"Exporting", 7);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(ui::ProgressIndicator::GetCurrentInstance(), inner);
        EXPECT_TRUE(inner->CheckCancelButton());  // asks the outer one
        inner->SetRange(0, 10);
        inner->SetPos(5);
        EXPECT_EQ(outer->GetPos(), 125);
        inner.reset();
        EXPECT_EQ(ui::ProgressIndicator::GetCurrentInstance(), outer);
    }
    ui::SetProgressIndicatorFactory(nullptr);
}

}  // namespace
