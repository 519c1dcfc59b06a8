// The Compiler Errors panel over its own layout: the compilers' messages
// fill the list (a list per script), totals set the toolbar's counts and
// buttons, the filters rebuild the rows in their order, the columns keep
// their least widths, the context menu's enabling, copying, and both
// report formats; the model's lists by object and by path, and pages that
// go.
#include "TarvelPanels/ErrorsPanel.h"

#include "TarvelPanels/ErrorInfo.h"
#include "TarvelPanels/ErrorsPanelTree.h"
#include "TarvelPanels/ErrorsToolbar.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/tests/TestDocument.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/controls/PictureControls.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kestoauth::ErrorInfo;
using kestoauth::ErrorInfoList;
using kestoauth::ErrorsPanel;
using kestoauth::ErrorsPanelController;
using kestoauth::ErrorsPanelModel;
using kestoauth::ErrorsPanelTree;
using kestoauth::ErrorsToolbar;
namespace compiler = ksacompiler::messaging;

// Plays the compilers' part: messages and totals are broadcast, and the panel's rows, buttons,
// texts and reports are read back. Messages fill the tree, while a totals message sets the counts,
// enables the toolbar and selects the first row, so tests send messages first and totals after.
// The toolbar's filters and the clear request then act on what was collected. The fixture keeps
// the controller, the panel and the raw message records alive together and ends them in a fixed
// order. The model's test needs no panel and asks for lists directly.
std::string Layout()
{
    // A file that cannot be opened gives an empty string here, with no error of its own.
    std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / "errorspanel.xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The controller is a member, so it exists before SetUp makes the panel that attaches to it. The
// tree and toolbar pointers are borrowed from the panel and are valid only until the panel is
// reset.
class ErrorsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel = std::static_pointer_cast<ErrorsPanel>(ErrorsPanel::Make(ErrorsPanel::kPanelID, u"Compiler Errors"));
        ASSERT_TRUE(panel->BuildControls(Layout()));
        panel->UI_SetSize(600, 200);
        // The new size is announced by hand after it is set. The width of 600 is also the one the
        // column test passes in.
        panel->UI_SizeChanged();
        tree = panel->GetTree().get();
        toolbar = panel->GetToolbar().get();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use both
        // pointers without checking them again.
        ASSERT_TRUE(tree && toolbar);
    }
    void TearDown() override
    {
        // The panel goes before the records its messages pointed to, so its own teardown cannot
        // meet a freed one. Resetting a panel that a test has already reset does nothing.
        panel.reset();
        for (CompilerErrorInfo* info : infos)
            delete info;
    }
    // A compiler's message, through the broadcaster.
    void Send(const char16_t* location, const char16_t* description, bool warning, void* object = nullptr,
              const char16_t* file = u"", int line = 0, CDocumentPage* page = nullptr)
    {
        // The message carries a plain pointer, so the fixture keeps the record and deletes it in
        // TearDown.
        auto* info = new CompilerErrorInfo;
        infos.push_back(info);
        info->object = object;
        info->page = page;
        info->filePath = file;
        // Lines count from zero and the reports add one: 0 prints as 1, 3 as 4, and -1, for no
        // line, as 0.
        info->line = line;
        info->isWarning = warning;
        compiler::CompilerErrorMessage message;
        message.data.SetErrorLocation(location);
        message.data.SetErrorDescription(description);
        message.data.SetErrorInfo(info);
        // The message is a local object and is delivered within this call: the tests read the rows
        // straight afterwards, with no event loop in between.
        compiler::GetCompilerErrorMessageBroadcaster().BroadcastMessage(message);
    }
    void Totals(int errors, int warnings)
    {
        // The totals are independent of the number of messages sent. One test sends a single
        // message and then announces three errors.
        compiler::GetCompilerErrorTotalsBroadcaster().BroadcastMessage({errors, warnings});
    }
    // Gives the locations of the rows listed now, from top to bottom, so a message hidden by a
    // filter is missing from the result.
    std::vector<std::u16string> Rows() const
    {
        std::vector<std::u16string> rows;
        for (size_t i = 0; i < tree->CountRows(false); ++i)
            rows.push_back(tree->GetInfoOfRow(tree->GetRow(i))->location);
        return rows;
    }
    // The order is go to source, previous, next, clear, show errors, show warnings, and the
    // expected vectors in the tests depend on it. A button that is missing reads as false, just
    // like a disabled one.
    std::vector<bool> Buttons() const
    {
        std::vector<bool> enabled;
        for (const auto& button : {toolbar->GetGoToSourceButton(), toolbar->GetGoToPrevButton(),
                                   toolbar->GetGoToNextButton(), toolbar->GetClearButton(),
                                   toolbar->GetShowErrorsButton(), toolbar->GetShowWarningsButton()})
            enabled.push_back(button && button->IsEnabled());
        return enabled;
    }

    ErrorsPanelController controller;
    std::shared_ptr<ErrorsPanel> panel;
    ErrorsPanelTree* tree = nullptr;
    ErrorsToolbar* toolbar = nullptr;
    std::vector<CompilerErrorInfo*> infos;
};

TEST_F(ErrorsPanelTest, ThePanelAttachesTheControllerAndStartsDisabled)
{
    EXPECT_EQ(panel->GetID(), 382);
    EXPECT_EQ(panel->GetHelpID(), u"HELPID_PANEL_ERRORS");
    // Nothing in the fixture hands the controller to the panel or to the marker keeper, so its
    // construction alone has to make it known to both.
    EXPECT_EQ(controller.GetPanel(), panel.get());
    EXPECT_EQ(kestoauth::ErrorMarkerKeeper::GetAppController(), &controller);
    EXPECT_EQ(Buttons(), std::vector<bool>(6, false));
    EXPECT_EQ(toolbar->GetErrorsText(), u"0 Errors");
    EXPECT_EQ(toolbar->GetWarningsText(), u"0 Warnings");
    EXPECT_FALSE(panel->ErrorsExist(false));
    EXPECT_FALSE(panel->DisplayingErrors(true));
    // From here on the tree and toolbar pointers dangle, so the checks below go through the
    // controller.
    panel.reset();
    EXPECT_EQ(controller.GetPanel(), nullptr);
    EXPECT_EQ(controller.GetModel(), nullptr) << "the model goes with the panel";
}

TEST_F(ErrorsPanelTest, TotalsSetTheCountsAndTheButtons)
{
    // One row is listed throughout, yet totals of 0 and 0 still leave every button disabled: a
    // listed row alone enables nothing.
    Send(u"a", u"x", false);
    const struct {
        int errors, warnings;
        std::vector<bool> buttons;
        const char16_t* errorsText;
        const char16_t* warningsText;
    } cases[] = {
        {0, 0, {false, false, false, false, false, false}, u"0 Errors", u"0 Warnings"},
        {3, 0, {true, true, true, true, true, false}, u"3 Errors", u"0 Warnings"},
        {-5, 2, {true, true, true, true, false, true}, u"0 Errors", u"2 Warnings"},
    };
    // A negative count is taken as none: -5 errors and 2 warnings read as "0 Errors" and leave the
    // errors filter disabled, while the warnings keep navigation and clearing enabled.
    for (const auto& c : cases) {
        Totals(c.errors, c.warnings);
        EXPECT_EQ(Buttons(), c.buttons) << c.errors << ", " << c.warnings;
        EXPECT_EQ(toolbar->GetErrorsText(), c.errorsText);
        EXPECT_EQ(toolbar->GetWarningsText(), c.warningsText);
        // A filter button that is up shows its kind, and one that is down hides it. Totals must
        // not press either button.
        EXPECT_FALSE(toolbar->GetShowErrorsButton()->IsDown());
        EXPECT_FALSE(toolbar->GetShowWarningsButton()->IsDown());
    }
    EXPECT_EQ(toolbar->GetErrorCount(), 0);
    // The last case, with no errors and 2 warnings, is still in force. With true the question
    // covers errors alone, with false warnings count too.
    EXPECT_FALSE(panel->ErrorsExist(true)) << "warnings only";
    EXPECT_TRUE(panel->ErrorsExist(false));
    // 9 to 10 errors: the warnings button and text move by the width the
    // errors text grew.
    Totals(9, 1);
    const float button = toolbar->GetShowWarningsButton()->GetFrame().x;
    const float text = toolbar->GetWarningsTextControl()->GetFrame().x;
    const float width = toolbar->GetErrorsTextControl()->GetFrame().width;
    Totals(10, 1);
    const float grown = toolbar->GetErrorsTextControl()->GetFrame().width - width;
    // Without this check, a text that did not grow would meet the two comparisons below with zero
    // on both sides.
    EXPECT_GT(grown, 0);
    EXPECT_FLOAT_EQ(toolbar->GetShowWarningsButton()->GetFrame().x - button, grown);
    EXPECT_FLOAT_EQ(toolbar->GetWarningsTextControl()->GetFrame().x - text, grown);
}

TEST_F(ErrorsPanelTest, FiltersRebuildTheRowsInTheirOrder)
{
    // The kinds alternate, so a rebuild that grouped the rows by kind would show up in the order.
    Send(u"w1", u"first warning", true);
    Send(u"e1", u"an error", false);
    Send(u"w2", u"second warning", true);
    Send(u"e2", u"another error", false);
    EXPECT_EQ(tree->GetFirstSelectedRow(), nullptr) << "arriving messages select nothing";
    Totals(2, 2);
    ASSERT_TRUE(tree->GetFirstSelectedRow()) << "totals select the first message";
    EXPECT_EQ(tree->GetInfoOfRow(tree->GetFirstSelectedRow())->location, u"w1");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"w1", u"e1", u"w2", u"e2"}));

    // Warnings hidden: the first message is a hidden warning, so nothing
    // gets selected in its place.
    tree->DeselectAllRows(false);
    // The call toggles: the first one hides the warnings and the next one shows them again.
    // ShowErrors works the same way.
    toolbar->ShowWarnings();
    EXPECT_TRUE(toolbar->GetShowWarningsButton()->IsDown());
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"e1", u"e2"}));
    EXPECT_EQ(tree->GetFirstSelectedRow(), nullptr);
    // Both off: nothing listed, the navigation disabled.
    toolbar->ShowErrors();
    EXPECT_TRUE(Rows().empty());
    // Clearing is disabled along with navigation when no row is listed. The filter buttons follow
    // the totals, still 2 and 2, so they stay enabled and the rows can be brought back.
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false, true, true}));
    // On again: the order of arrival.
    toolbar->ShowErrors();
    toolbar->ShowWarnings();
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"w1", u"e1", u"w2", u"e2"}));
    EXPECT_FALSE(toolbar->GetShowWarningsButton()->IsDown());
    EXPECT_EQ(tree->GetAllErrors().size(), 4u);
}

TEST_F(ErrorsPanelTest, ColumnsKeepTheirLeastWidths)
{
    EXPECT_EQ(tree->GetColumnWidth(0), ErrorsPanelTree::kMinLocationWidth + 6);
    Send(u"short", u"x", false);
    Totals(1, 0);
    EXPECT_GE(tree->GetColumnWidth(0), 204);
    EXPECT_GE(tree->GetColumnWidth(1), 300);
    // 120 wide letters need more than the least width of 204, so the first column has to grow for
    // them.
    const std::u16string wide(120, u'W');
    Send(wide.c_str(), u"x", false);
    tree->SetColumnWidths({0, 0, 600, 200}, false);
    EXPECT_GT(tree->GetColumnWidth(0), 204);
    // No messages and fitting exactly: the description takes the rest.
    controller.ClearErrors();
    // The wide message had to be cleared first, or the location column would keep more than 204.
    // The description then gets 600 - 204 - 2 - 11 = 383, which is above its own least width of
    // 300.
    tree->SetColumnWidths({0, 0, 600, 200}, true);
    EXPECT_FLOAT_EQ(tree->GetColumnWidth(1), 600 - 204 - 2 - 11);
}

TEST_F(ErrorsPanelTest, AClearRequestEmptiesTheListAndTheTotals)
{
    // One message of each kind makes both counts nonzero before the request, so the reset of both
    // can be seen.
    Send(u"a", u"x", false);
    Send(u"b", u"y", true);
    Totals(1, 1);
    ASSERT_EQ(Rows().size(), 2u);
    // The request goes out through its own broadcaster and not through the controller, so this
    // also covers the panel's side listening for it.
    kestopro::messaging::GetClearErrorPanelMessageBroadcaster().BroadcastMessage({});
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(toolbar->GetErrorsText(), u"0 Errors");
    EXPECT_EQ(Buttons(), std::vector<bool>(6, false));
    EXPECT_FALSE(panel->ErrorsExist(false));
}

TEST_F(ErrorsPanelTest, EachCellTellsItsWholeTextAsItsTooltip)
{
    const std::u16string wide(300, u'W');
    Send(u"Scene 1, Layer 'Layer 1', Frame 1, Line 1", wide.c_str(), false);
    // The rows are laid out before their cell rectangles are asked for below.
    tree->LayoutRows();
    nubraui::controls::UI_MultiColumnTreeRow* row = tree->GetRow(0);
    ASSERT_TRUE(row);
    const uint32_t location = 0;     // the cells by their columns' places
    const uint32_t description = 1;
    EXPECT_EQ(row->GetCellToolTip(location), u"Scene 1, Layer 'Layer 1', Frame 1, Line 1");
    EXPECT_EQ(row->GetCellToolTip(description), wide);
    EXPECT_FLOAT_EQ(row->GetCellToolTipWidth(description), 400);
    // The cell under a point of the description column.
    nubraui::controls::UI_MultiColumnTreeRow* found = nullptr;
    // No column here has the number 99, so a search that succeeds without setting the column fails
    // the check.
    uint32_t column = 99;
    const auto cell = row->GetCellRect(description);
    ASSERT_TRUE(tree->FindCellAt({cell.x + 2, cell.y + 2}, found, column));
    EXPECT_EQ(found, row);
    EXPECT_EQ(column, description);
    // The x still lies inside the column, so it is the height alone that makes the search fail.
    EXPECT_FALSE(tree->FindCellAt({cell.x + 2, cell.y + 500}, found, column)) << "below the last row";
}

// The application's controller goes before the panels at exit: the panel
// forgets it, and its own end reaches no controller.
TEST(ErrorsPanelLifetimeTest, AControllerThatGoesFirstLeavesThePanelWithoutOne)
{
    // Declared outside the inner block, the panel outlives the controller, the reverse of the
    // order in the fixture.
    std::shared_ptr<ErrorsPanel> panel;
    {
        ErrorsPanelController controller;
        panel = std::static_pointer_cast<ErrorsPanel>(ErrorsPanel::Make(ErrorsPanel::kPanelID, u"Compiler Errors"));
        ASSERT_TRUE(panel->BuildControls(Layout()));
        ASSERT_EQ(panel->GetController(), &controller);
    }
    EXPECT_EQ(panel->GetController(), nullptr);
    // Without a controller the panel answers that there are no errors.
    EXPECT_FALSE(panel->ErrorsExist(false));
    panel.reset();
}

TEST_F(ErrorsPanelTest, TheContextMenuFollowsTheToolbarAndCopiesWithoutPrefixes)
{
    pellowhost::FlyoutMenu menu = controller.BuildContextMenu();
    ASSERT_EQ(menu.items.size(), 7u);
    // The condition passes over items whose command is 0.
    for (const auto& item : menu.items)
        EXPECT_FALSE(item.enabled && item.command != 0) << "an empty list disables every item";
    EXPECT_EQ(menu.items[0].text, u"Copy");
    EXPECT_EQ(menu.items[6].text, u"Go to Next");

    Send(u"Scene 1, Layer 'Layer 1', Frame 1, Line 1", u"Syntax error.", false);
    Send(u"Scene 1, Layer 'Layer 1', Frame 2, Line 3", u"Unused.", true);
    Totals(1, 1);
    // A right click on an unselected row selects it first.
    tree->NotifyOfRowContextMenu(tree->GetRow(1), {5, 25});
    EXPECT_EQ(tree->GetFirstSelectedRow(), tree->GetRow(1));
    // The menu is built from the state at the time of the call, so it is built again once there
    // are rows and a selection.
    menu = controller.BuildContextMenu();
    EXPECT_TRUE(menu.items[0].enabled);
    EXPECT_TRUE(menu.items[2].enabled);
    // Row 1 is still selected from the right click. The last false adds row 0 to it, where true
    // would replace the selection, and Copy then gives both in row order.
    tree->SelectRow(tree->GetRow(0), true, false);
    // A known text goes in first, so a Copy that writes nothing cannot pass on what the clipboard
    // held before.
    nubraui::clipboard::PutText(u"before");
    controller.HandleMenuResult(ErrorsPanelController::kCopy);
    std::u16string copied;
    ASSERT_TRUE(nubraui::clipboard::GetText(copied));
    EXPECT_EQ(copied, u"Scene 1, Layer 'Layer 1', Frame 1, Line 1\tSyntax error.\n"
                      u"Scene 1, Layer 'Layer 1', Frame 2, Line 3\tUnused.\n");
    EXPECT_EQ(ErrorsPanelTree::FormatErrorString(tree->GetInfoOfRow(tree->GetRow(0)), true),
              u"**Error** Scene 1, Layer 'Layer 1', Frame 1, Line 1\tSyntax error.");
    EXPECT_EQ(ErrorsPanelTree::FormatErrorString(tree->GetInfoOfRow(tree->GetRow(1)), true),
              u"**Warning** Scene 1, Layer 'Layer 1', Frame 2, Line 3\tUnused.");
    EXPECT_EQ(ErrorsPanelTree::FormatErrorString(nullptr, true), u"");
    // Go to Previous on the first row and Go to Next on the last stay.
    tree->SelectRow(tree->GetRow(0), true, true);
    controller.GoToPreviousError();
    EXPECT_EQ(tree->GetFirstSelectedRow(), tree->GetRow(0));
    tree->SelectRow(tree->GetRow(1), true, true);
    controller.GoToNextError();
    EXPECT_EQ(tree->GetFirstSelectedRow(), tree->GetRow(1));
    controller.HandleMenuResult(ErrorsPanelController::kClear);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(toolbar->GetErrorsText(), u"0 Errors");
}

std::string ReadReport(const std::filesystem::path& path)
{
    // Binary mode keeps the byte order mark and the line ends exactly as they were written.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ErrorsPanelTest, ReportsInBothFormats)
{
    TestDocument saved;
    saved.doc.SetPathName(u"/work/movie.xks", false);
    TestDocument unsaved;
    // The two numbers stand in for scripts: their addresses serve as keys and their values are not
    // used.
    int frameA = 0, frameB = 0;
    Send(u"Scene 1, Frame 1, Line 1", u"Syntax error.", false, &frameA, u"", 0, &saved.docPage);
    Send(u"Scene 1, Frame 2", u"No line.", true, &frameB, u"", -1, &unsaved.docPage);
    Send(u"Foo.as, Line 4", u"Type not found.", false, nullptr, u"/work/Foo.as", 3);
    Send(u"Nowhere", u"No script.", false);
    Totals(3, 1);

    int external = -1;
    // The first true asks for tab-separated fields: path, line, message, kind. A saved document
    // gives its path and moves the location into brackets, an unsaved one puts the location in the
    // path's place, and the message with neither object nor file is left out.
    EXPECT_EQ(controller.BuildErrorsText(true, false, &external),
              u"/work/movie.xks\t1\tSyntax error. (Scene 1, Frame 1, Line 1)\terror\n"
              u"Scene 1, Frame 2\t0\tNo line.\twarning\n"
              u"/work/Foo.as\t4\tType not found.\terror\n");
    // One message names a script file of its own, so the count is 1. Passing true as the second
    // argument below keeps that message alone.
    EXPECT_EQ(external, 1);
    EXPECT_EQ(controller.BuildErrorsText(true, true, &external), u"/work/Foo.as\t4\tType not found.\terror\n");
    // The plain form keeps the message that has no script and ends with the totals after an empty
    // line. A null count pointer is accepted.
    EXPECT_EQ(controller.BuildErrorsText(false, false, nullptr),
              u"**Error** Scene 1, Frame 1, Line 1\tSyntax error.\n**Warning** Scene 1, Frame 2\tNo line.\n"
              u"**Error** Foo.as, Line 4\tType not found.\n**Error** Nowhere\tNo script.\n\n3 Errors, 1 Warnings");
    // Everything hidden: the summary alone.
    toolbar->ShowErrors();
    toolbar->ShowWarnings();
    // The summary repeats the announced totals, not the number of rows, so it still says 3 and 1
    // with nothing listed.
    EXPECT_EQ(controller.BuildErrorsText(false, false, nullptr), u"3 Errors, 1 Warnings");

    // The process number in the name keeps test runs at the same time from writing to one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("errors-" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(panel->SaveErrorsToFile(file.u16string(), false, false, false, false, nullptr));
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, and the 3 is one.
    EXPECT_EQ(ReadReport(file), "\xEF\xBB\xBF" "3 Errors, 1 Warnings");
    // The true appends: the text follows the old content directly, with no separator.
    ASSERT_TRUE(panel->SaveErrorsToFile(file.u16string(), true, false, false, false, nullptr));
    EXPECT_EQ(ReadReport(file), "\xEF\xBB\xBF" "3 Errors, 1 Warnings3 Errors, 1 Warnings") << "no mark mid-file";
    EXPECT_FALSE(ErrorsPanelController::WriteTextFile(u"/no/such/folder/x.txt", u"x", false, false))
        << "a failed write answers false";
    std::filesystem::remove(file);
}

TEST(ErrorsPanelModelTest, ListsByObjectAndByPath)
{
    ErrorsPanelModel model;
    TestDocument doc;
    int a = 0, b = 0;
    CompilerErrorInfo first{&a, &doc.docPage, u"", 0, -1, false};
    // It shares the object of the first record and differs in line and kind, neither of which may
    // lead to a new list.
    CompilerErrorInfo again{&a, &doc.docPage, u"", 4, -1, true};
    CompilerErrorInfo other{&b, &doc.docPage, u"", 0, -1, false};
    CompilerErrorInfo file{nullptr, nullptr, u"/x/Foo.as", 0, -1, false};
    CompilerErrorInfo sameFile{nullptr, nullptr, u"/x/Foo.as", 2, -1, false};
    CompilerErrorInfo otherCase{nullptr, nullptr, u"/x/foo.as", 2, -1, false};
    // With neither an object nor a path there is nothing to file the message under, so the model
    // answers null.
    CompilerErrorInfo nowhere{};
    ErrorInfoList* list = model.CreateErrorList(&first);
    ASSERT_TRUE(list);
    EXPECT_EQ(model.CreateErrorList(&again), list);
    EXPECT_NE(model.CreateErrorList(&other), list);
    EXPECT_EQ(list->documentPath, u"") << "a document never saved";
    ErrorInfoList* byPath = model.CreateErrorList(&file);
    EXPECT_EQ(model.CreateErrorList(&sameFile), byPath);
    EXPECT_NE(model.CreateErrorList(&otherCase), byPath) << "one path in two cases makes two lists";
    EXPECT_EQ(model.CreateErrorList(&nowhere), nullptr);
    EXPECT_EQ(model.CreateErrorList(nullptr), nullptr);
    // The four are one for each of the two objects and one for each spelling of the path. The
    // refused calls added none.
    EXPECT_EQ(model.CountLists(), 4u);

    // Entries leave a list that is reset.
    ErrorInfo entry;
    CompilerErrorData data;
    data.SetErrorLocation(u"here");
    data.SetErrorInfo(&again);
    entry.CopyProperties(&data);
    EXPECT_EQ(entry.line, 4);
    EXPECT_TRUE(entry.isWarning);
    // The entry lives on the stack and is linked both ways by hand. Clearing the model may unlink
    // it but must not delete it.
    list->entries.push_back(&entry);
    entry.list = list;
    // The document's pages go: its lists forget page and object, keyed by
    // address still.
    model.ForgetPagesOf(&doc.doc);
    EXPECT_EQ(list->page, nullptr);
    EXPECT_EQ(list->object, nullptr);
    EXPECT_EQ(byPath->page, nullptr);
    model.ClearAll();
    EXPECT_EQ(entry.list, nullptr);
    EXPECT_EQ(model.CountLists(), 0u);
}

} // namespace
