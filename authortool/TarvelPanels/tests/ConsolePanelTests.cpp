// The Output panel: its menus and their enabling, Show Output, copying,
// the views it offers by the "Show Console Panel" preference, the view
// state kept with the workspace, and the trace host's handler that opens
// it, posts, clears and saves its text.
#include "TarvelPanels/ConsolePanel.h"

#include "Preferences/KSPreferences.h"
#include "Utility/TraceHost.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/sharedui/ConsoleView.h"
#include "revozodod/PropList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kestoauth::ConsolePanel;
using kestoauth::OutputPanelTraceHandler;
using kestoprocore::KSPreferences;
using nubraui::sharedui::ConsoleView;

// The option goes into the shared preferences, not into a panel, so it outlasts the case that
// wrote it; the fixture's tear-down writes 0 again for the next one.
void SetConsoleOption(int value)
{
    KSPreferences::WriteProfileInt(u"OutputPanel", u"Show Console Panel", value);
}

// Holds one panel per case, made with option 0. A case that needs the extra views calls Make(1)
// itself, which replaces the panel from SetUp, so pointers taken from the earlier panel must not
// be used after that.
class ConsolePanelTest : public ::testing::Test {
protected:
    void SetUp() override { Make(0); }
    void TearDown() override
    {
        panel.reset();
        SetConsoleOption(0);
    }
    void Make(int option)
    {
        // Released first because a plain assignment would build the new panel while the old one is
        // still alive. The option is written before the new panel is made, so the panel is created
        // under the value the case asked for.
        panel.reset();
        SetConsoleOption(option);
        panel = std::static_pointer_cast<ConsolePanel>(ConsolePanel::Make(ConsolePanel::kPanelID, u"Output"));
        panel->FinishCreate();
        panel->UI_SetSize(400, 200);
        panel->UI_SizeChanged();
    }
    struct Shown {
        std::u16string text;
        unsigned command;
        bool enabled;
        bool checked;
    };
    // Filling the menu is more than a read: after the preference is turned off, this call also
    // moves the panel back to the output view. The entries are copied out, so the result outlives
    // the local menu.
    std::vector<Shown> Flyout()
    {
        pellowhost::FlyoutMenu menu;
        panel->PopulateFlyoutMenu(menu);
        std::vector<Shown> items;
        for (const auto& item : menu.items)
            items.push_back({item.text, item.command, item.enabled, item.checked});
        return items;
    }
    std::shared_ptr<ConsolePanel> panel;
};

TEST_F(ConsolePanelTest, EmptyOutputDisablesCopyAndClearInBothMenus)
{
    EXPECT_EQ(ConsolePanel::GetInstance(), panel.get());
    EXPECT_EQ(panel->GetID(), 383);
    EXPECT_FALSE(panel->ObliterateWhenClosed());
    EXPECT_EQ(panel->GetHelpID(), u"HELPID_PANEL_OUTPUT");
    ASSERT_TRUE(panel->GetOutputControl());
    EXPECT_EQ(panel->GetOutputControl()->GetNodeID(), kestoauth::kConsoleOut);
    EXPECT_FALSE(panel->GetOutputControl()->GetFontFamily().empty()) << "the code editor's font";

    // The order of the passes matters: the first needs the panel still empty, the second posts one
    // line. The loop variable then doubles as the expected enabled state of Copy and Clear.
    for (bool filled : {false, true}) {
        if (filled)
            panel->PostBuffer(u"hello\n");
        // Option 0: Copy, Clear, Show Output and the closing separator only.
        const std::vector<Shown> items = Flyout();
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0].text, u"Copy");
        EXPECT_EQ(items[0].command, ConsolePanel::kCopyCommand);
        EXPECT_EQ(items[0].enabled, filled);
        EXPECT_EQ(items[1].text, u"Clear");
        EXPECT_EQ(items[1].enabled, filled);
        EXPECT_EQ(items[2].text, u"Show Output");
        EXPECT_TRUE(items[2].enabled);
        EXPECT_TRUE(items[2].checked);
        EXPECT_EQ(items[3].command, 0u);
        EXPECT_TRUE(items[3].text.empty());
        const pellowhost::FlyoutMenu context = panel->BuildContextMenu();
        ASSERT_EQ(context.items.size(), 2u);
        EXPECT_EQ(context.items[0].enabled, filled);
        EXPECT_EQ(context.items[1].enabled, filled);
    }
    // The text posted in the second pass is still there, so the empty output below is the work of
    // this command.
    EXPECT_TRUE(panel->DoFlyoutMenuCommand(ConsolePanel::kClearCommand));
    EXPECT_EQ(panel->GetOutput(), u"");
    EXPECT_TRUE(panel->DoFlyoutMenuCommand(12345)) << "every command counts as handled";
}

TEST_F(ConsolePanelTest, ShowOutputOffLosesTheTextPostedMeanwhile)
{
    panel->PostBuffer(u"one\n");
    // The command toggles: this call turns posting off and the same command further down turns it
    // on again. Text posted in between is dropped, not held back for later, while "one" from
    // before stays.
    panel->DoFlyoutMenuCommand(ConsolePanel::kShowOutputCommand);
    EXPECT_FALSE(panel->IsPostingEnabled());
    EXPECT_FALSE(Flyout()[2].checked);
    panel->PostBuffer(u"lost\n");
    panel->DoFlyoutMenuCommand(ConsolePanel::kShowOutputCommand);
    panel->PostBuffer(u"two\n");
    EXPECT_EQ(panel->GetOutput(), u"one\ntwo\n");
}

TEST_F(ConsolePanelTest, CopyTakesTheSelectionOrSelectsAll)
{
    panel->PostBuffer(u"alpha\nbeta\n");
    const auto& field = panel->GetOutputControl();
    // "alpha" and its line break fill positions 0 to 5, so 6 to 10 covers "beta" with the end not
    // included.
    field->SetSelection(6, 10);
    panel->DoFlyoutMenuCommand(ConsolePanel::kCopyCommand);
    std::u16string copied;
    ASSERT_TRUE(nubraui::clipboard::GetText(copied));
    EXPECT_EQ(copied, u"beta");
    // Equal ends make a caret without a selection, which turns Copy into select all and copy. The
    // selection afterwards runs from 0 to 11: six characters for the first line, five for the
    // second with its line break.
    field->SetSelection(3, 3);
    panel->DoFlyoutMenuCommand(ConsolePanel::kCopyCommand);
    ASSERT_TRUE(nubraui::clipboard::GetText(copied));
    EXPECT_EQ(copied, u"alpha\nbeta\n");
    EXPECT_EQ(field->GetSelectionStart(), 0) << "the selection stays";
    EXPECT_EQ(field->GetSelectionEnd(), 11);
}

TEST_F(ConsolePanelTest, TheConsoleViewIsOfferedByThePreference)
{
    Make(1);
    std::vector<Shown> items = Flyout();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[3].command, 0u);
    EXPECT_EQ(items[4].text, u"Output View");
    EXPECT_EQ(items[4].command, ConsolePanel::kOutputViewCommand);
    EXPECT_EQ(items[5].text, u"Console View");
    EXPECT_EQ(items[5].command, ConsolePanel::kConsoleViewCommand);
    EXPECT_EQ(items[6].command, 0u);
    // "Console View Mode" is true by default: the console view shows.
    EXPECT_EQ(panel->GetVisibleView(), ConsoleView::kConsoleView);
    EXPECT_TRUE(items[5].checked);
    panel->DoFlyoutMenuCommand(ConsolePanel::kOutputViewCommand);
    EXPECT_EQ(panel->GetVisibleView(), ConsoleView::kOutputView);
    panel->DoFlyoutMenuCommand(ConsolePanel::kConsoleViewCommand);
    EXPECT_EQ(panel->GetVisibleView(), ConsoleView::kConsoleView);
    EXPECT_TRUE(panel->GetConsoleView()->GetEntryLine()->IsVisible());
    // Turned off: the next menu puts the panel into the output view.
    SetConsoleOption(0);
    EXPECT_EQ(Flyout().size(), 4u);
    EXPECT_EQ(panel->GetVisibleView(), ConsoleView::kOutputView);
    EXPECT_EQ(panel->GetOfferedViews(), ConsolePanel::kOfferOutputView);
}

TEST_F(ConsolePanelTest, StoredViewStatesLoadWithinWhatIsOffered)
{
    // The option limits what a stored number can show: a stored 0 gives the console view under
    // option 1 but the output view under option 0. The number 7 ends in the output view even with
    // option 1. The rows with the other key store a bool, where false stands for the debug
    // database view and true for the console view.
    const struct {
        int option;
        const char* key;
        int stored;
        int expected;
    } cases[] = {
        {1, ConsolePanel::kViewStatePropertyKey, 0, ConsoleView::kConsoleView},
        {0, ConsolePanel::kViewStatePropertyKey, 0, ConsoleView::kOutputView},
        {0, ConsolePanel::kViewStatePropertyKey, 1, ConsoleView::kOutputView},
        {1, ConsolePanel::kViewStatePropertyKey, 7, ConsoleView::kOutputView},
        {1, ConsolePanel::kViewStatePropertyKey, 3, ConsoleView::kTraceVolumeView},
        {1, ConsolePanel::kDisplayConsoleViewPropertyKey, 0, ConsoleView::kDebugDatabaseView},
        {1, ConsolePanel::kDisplayConsoleViewPropertyKey, 1, ConsoleView::kConsoleView},
    };
    for (const auto& c : cases) {
        Make(c.option);
        // Every row starts from the output view, so a row that expects another view can pass only
        // if the load switched to it.
        panel->DoFlyoutMenuCommand(ConsolePanel::kOutputViewCommand);
        revozodod::proplist::PropList stored;
        // Going through std::string compares the text of the keys rather than their addresses. The
        // branch picks the stored type as well, a bool for this key and a 32-bit integer for the
        // other.
        if (std::string(c.key) == ConsolePanel::kDisplayConsoleViewPropertyKey)
            stored.SetValue(c.key, c.stored != 0);
        else
            stored.SetValue(c.key, static_cast<std::int32_t>(c.stored));
        panel->DoLoadStateData(stored);
        EXPECT_EQ(panel->GetVisibleView(), c.expected) << c.key << " " << c.stored << " option " << c.option;
        // Saving writes the view state key even when the state was loaded from the other key, and
        // it writes the view that resulted: a loaded 7 is saved as the output view's number.
        revozodod::proplist::PropList saved;
        panel->DoSaveStateData(saved);
        std::int32_t kept = 0;
        ASSERT_TRUE(saved.GetValue(ConsolePanel::kViewStatePropertyKey, kept));
        EXPECT_EQ(kept, c.expected);
    }
}

TEST_F(ConsolePanelTest, TheDeveloperConsoleRunsCommandsFromItsEntryLine)
{
    Make(1);
    ConsoleView* view = panel->GetConsoleView();
    // The entered line is echoed with "> " in front, and the answer to an unknown command goes to
    // the same output.
    view->RunCommandLine(u"no.such.command");
    EXPECT_NE(panel->GetOutput().find(u"> no.such.command\n"), std::u16string::npos);
    EXPECT_NE(panel->GetOutput().find(u"No console command \"no.such.command\"."), std::u16string::npos);
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode and stream buffer iterators keep each byte, line breaks and spaces included, so
    // the comparisons see exactly what was written. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ConsolePanelTest, TheTraceHostPostsClearsAndSavesThroughThePanel)
{
    // Nothing here passes the handler to the host; constructing it is the only step that links the
    // two. It is declared first so that it lives through all host calls below.
    OutputPanelTraceHandler handler;
    auto& host = kestoprocore::trace::TraceHost::Get();
    host.AppendLine(u"first");
    host.AppendLine(u"été");
    EXPECT_EQ(panel->GetOutput(), u"first\nété\n");

    // The process id keeps runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("consolepanel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "out.txt";
    ASSERT_TRUE(host.SaveTextFile(file.u16string(), false, false));
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, and the "f" of "first" is one.
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF" "first\n\xC3\xA9t\xC3\xA9\n");
    // Appending to a file that holds something never puts a mark mid-file.
    ASSERT_TRUE(host.SaveTextFile(file.u16string(), true, false));
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF" "first\n\xC3\xA9t\xC3\xA9\n" "first\n\xC3\xA9t\xC3\xA9\n");
    // Appending to an empty file starts it with the mark, unless left out.
    const std::filesystem::path empty = folder / "empty.txt";
    // No file of this name has been created yet, so a missing file is treated like an empty one.
    ASSERT_TRUE(host.SaveTextFile(empty.u16string(), true, false));
    EXPECT_EQ(ReadFile(empty).substr(0, 3), "\xEF\xBB\xBF");
    // Without appending, the earlier content is replaced, so the mark written just before is gone
    // too.
    ASSERT_TRUE(host.SaveTextFile(empty.u16string(), false, true));
    EXPECT_EQ(ReadFile(empty), "first\n\xC3\xA9t\xC3\xA9\n");
    // A file that cannot be written answers false and stays as it was.
    EXPECT_FALSE(OutputPanelTraceHandler::WriteOutputFile(folder.u16string(), u"x", false, false));
    // This fails for another reason than the path above, which is a folder: here the parent folder
    // does not exist, and saving does not create it.
    EXPECT_FALSE(OutputPanelTraceHandler::WriteOutputFile((folder / "no" / "such.txt").u16string(), u"x", false,
                                                          false));

    host.Clear();
    EXPECT_EQ(panel->GetOutput(), u"");
    std::filesystem::remove_all(folder);
}

TEST_F(ConsolePanelTest, ALoopingTraceKeepsTheLastLinesOnly)
{
    // The limit is static and shared by all console views, so it is lowered for this case and put
    // back on the last line. The checks in between are EXPECTs, which do not return early; a
    // failing ASSERT would leave 160 in force for later cases.
    const std::int64_t saved = ConsoleView::kMaxLineCount;
    EXPECT_EQ(saved, ConsolePanel::kKeptLines);
    ConsoleView::kMaxLineCount = 160;
    for (int i = 0; i < 1000; ++i)
        panel->PostBuffer(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\n");
    EXPECT_LE(panel->GetConsoleView()->GetLineCount(), 161);
    EXPECT_GT(panel->GetConsoleView()->GetDroppedLineCount(), 0);
    const std::u16string text = panel->GetOutput();
    const size_t notice = text.find(u"earlier lines were dropped)");
    // A missing notice fails here as well, since find then returns npos, which is larger than any
    // position. The next check searches from one past the notice, so a second copy would be found.
    EXPECT_LT(notice, text.find(u'\n')) << "the notice is the first line";
    EXPECT_EQ(text.find(u"earlier lines were dropped)", notice + 1), std::u16string::npos) << "and stands once";
    ConsoleView::kMaxLineCount = saved;
}

} // namespace
