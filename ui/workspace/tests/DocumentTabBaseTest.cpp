/*
 * Checks the document tab against a fake application, a workspace and framework widgets. Counters
 * on the fake document and on the tab show how often a close was asked for, carried out or
 * announced. The first fixture builds tabs by hand, which allows one that is not finished or has
 * no host; the second gets them from the workspace through a factory, so that several tabs can
 * share a drawing. The last test drives the command adapter alone.
 */
#include "ui/workspace/DocumentTabUtil.h"
#include "ui/workspace/DocumentTarvelPanel.h"
#include "ui/workspace/MFCCommandHandler.h"

#include "mivrel/CmdUI.h"
#include "orrin/IdleTasks.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A drawing stand-in that may refuse to close (the save prompt cancelled).
class TabBaseDocument : public kestotest::FakeDocument {
public:
    using FakeDocument::FakeDocument;
    bool CanClose() override
    {
        // The count tells a close that asked the user from one that did not.
        ++closeQuestions;
        return !refuse;
    }
    bool refuse = false;
    int closeQuestions = 0;
};

// Counts the closes and the times the tab stopped being current. DoClose still runs the real
// close, so the tests see its full effect.
class CountingTab : public tarvel::DocumentTarvelPanel {
public:
    using DocumentTarvelPanel::DocumentTarvelPanel;
    void DoClose() override
    {
        ++closes;
        DocumentTarvelPanel::DoClose();
    }
    int closes = 0;
    int left = 0;

protected:
    void CurrentPanelLeft() override { ++left; }
};

class DocumentTabBaseTest : public kestotest::AppFixture {
protected:
    void SetUp() override
    {
        // Comes first because the tests work on the application it provides as app.
        AppFixture::SetUp();
        PELLOWSetMainScreenVisibleFrame({0, 0, 1400, 900});
        workspace = std::make_unique<pellowhost::PellowWorkspace>(nullptr);
        ASSERT_TRUE(workspace->InitializePellowContainers({0, 0, 1400, 900}));
        // A floating dock with one pane and one group, in which MakeTab creates its framework
        // documents.
        PELLOWWidgetRef dock = nullptr, pane = nullptr;
        ASSERT_EQ(PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock), kPellowOK);
        ASSERT_EQ(PELLOWTabPaneCreate(dock, nullptr, kPellowPaneExpanded, &pane), kPellowOK);
        ASSERT_EQ(PELLOWTabGroupCreate(pane, 0, &group), kPellowOK);
    }
    void TearDown() override
    {
        // The tabs go first: the destructor of an unclosed tab closes its document through the
        // application and may set the title of the workspace's window.
        tabs.clear();
        workspace.reset();
        AppFixture::TearDown();
    }

    TabBaseDocument& AddDocument(const std::u16string& title)
    {
        auto owned = std::make_unique<TabBaseDocument>(std::nullopt, title);
        // Taken before the move, because the application owns the document afterwards. The
        // returned reference is good only until that document is closed.
        auto* document = owned.get();
        app->AddDocument(std::move(owned));
        return *document;
    }
    bool IsOpen(const kestopro::BaseDocument* document) const
    {
        // Compares addresses without following them, so it can be asked about a document that has
        // been closed.
        for (const auto& open : app->GetDocuments())
            if (open.get() == document)
                return true;
        return false;
    }
    // A tab on a framework document of the group, showing the document.
    std::shared_ptr<CountingTab> MakeTab(kestopro::BaseDocument& document)
    {
        PELLOWWidgetRef host = nullptr;
        EXPECT_EQ(PELLOWDocumentCreate(group, 0, &host), kPellowOK);
        // Made without a host, which is adopted in the next step. FinishCreate is not called here,
        // so SetCurrentPanel does nothing on such a tab.
        auto tab = std::make_shared<CountingTab>(pellowhost::kStageViewTab, u"", nullptr, false);
        tab->AdoptHostWidget(host);
        tab->AttachView(&document.GetView());
        // This second reference keeps the tab alive after its close, so a test can still read its
        // counters. To run the destructor, a test must drop this one too.
        tabs.push_back(tab);
        return tab;
    }
    // A created tab on a new document of that title.
    std::shared_ptr<CountingTab> FinishedTab(const std::u16string& title)
    {
        auto tab = MakeTab(AddDocument(title));
        tab->FinishCreate();
        return tab;
    }
    static std::u16string Label(pellowhost::PellowPanel& tab, int index)
    {
        std::u16string text;
        PELLOWWidgetGetLabel(tab.GetHostWidget(), index, &text);
        return text;
    }

    std::unique_ptr<pellowhost::PellowWorkspace> workspace;
    PELLOWWidgetRef group = nullptr;
    std::vector<std::shared_ptr<CountingTab>> tabs;
};

TEST_F(DocumentTabBaseTest, OnlyItsOwnDocumentClosingClosesTheTabOnce)
{
    TabBaseDocument& mine = AddDocument(u"Untitled-1");
    TabBaseDocument& other = AddDocument(u"Untitled-2");
    auto tab = MakeTab(mine);

    // A real close of the other document, whose messages must pass this tab by.
    EXPECT_TRUE(app->CloseSpecificDocument(&other, true));
    EXPECT_EQ(tab->closes, 0);
    EXPECT_EQ(tab->GetDocument(), &mine);

    auto& notifier = orrin::app::DocumentApplication::GetDocStatusNotifier();
    // Sent by hand, twice: the first closes the tab and ends its listening, the second must not
    // count again. The document itself is never asked to close, so it stays open.
    notifier.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, &mine));
    notifier.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, &mine));
    EXPECT_EQ(tab->closes, 1);
    EXPECT_TRUE(tab->IsClosed());
    EXPECT_EQ(tab->GetDocument(), nullptr);
    // Closed by its document: the tab leaves the document alone.
    EXPECT_TRUE(IsOpen(&mine));
    // TerminatePanel returns early on a closed tab, before it reaches the document.
    tab->TerminatePanel();
    EXPECT_TRUE(IsOpen(&mine));
}

TEST_F(DocumentTabBaseTest, UnlinkingItsDocumentClosesTheTab)
{
    TabBaseDocument& mine = AddDocument(u"Untitled-1");
    TabBaseDocument& other = AddDocument(u"Untitled-2");
    auto tab = MakeTab(mine);
    auto& unlink = kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster();
    // The same message for another document comes first, to show that the tab compares the
    // document and does not react to the message alone.
    unlink.BroadcastMessage(kestopro::messaging::UnlinkKsDocumentMessage{&other});
    EXPECT_EQ(tab->closes, 0);
    unlink.BroadcastMessage(kestopro::messaging::UnlinkKsDocumentMessage{&mine});
    EXPECT_EQ(tab->closes, 1);
}

TEST_F(DocumentTabBaseTest, TheFrameworksCloseRequestAsksTheDocument)
{
    struct Case {
        const char* what;
        bool refuse;
        std::int32_t answer;
        bool documentStays;
    };
    // Cancelled: CanClose says no, CloseTab fails and the event answers 2. Agreed: the document
    // closes, its closing message closes the tab, and the framework gets kPellowNotHandled. Either
    // way the document is asked exactly once.
    for (const Case& c : {Case{"cancelled", true, 2, true}, Case{"agreed", false, kPellowNotHandled, false}}) {
        SCOPED_TRACE(c.what);
        TabBaseDocument& document = AddDocument(u"Untitled-1");
        document.SetDirty(true);
        document.refuse = c.refuse;
        auto tab = MakeTab(document);
        EXPECT_EQ(tab->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr), c.answer);
        EXPECT_EQ(document.closeQuestions, 1);
        EXPECT_EQ(IsOpen(&document), c.documentStays);
        EXPECT_EQ(tab->IsClosed(), !c.documentStays);
        if (c.documentStays) {
            EXPECT_FALSE(tab->IsDestroying());
            EXPECT_EQ(tab->GetDocument(), &document);
            // The forced close succeeds although refuse is still set, and it clears the document
            // away before the next case.
            EXPECT_TRUE(app->CloseSpecificDocument(&document, true));
        }
        EXPECT_TRUE(tab->IsClosed());
    }
}

TEST_F(DocumentTabBaseTest, ACloseRequestWithoutADocumentIsLeftToTheFramework)
{
    // No host and no view: the first event stops at the missing document, the second at the
    // missing view, before the null dictionary matters.
    auto tab = std::make_shared<CountingTab>(pellowhost::kStageViewTab, u"", nullptr, false);
    EXPECT_EQ(tab->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr), kPellowNotHandled);
    EXPECT_EQ(tab->HandleHostEvent(PellowFourCC("dctg"), nullptr, nullptr), kPellowNotHandled);
}

TEST_F(DocumentTabBaseTest, ADroppedTabClosesAnUnmodifiedDocumentAndKeepsAModifiedOne)
{
    for (bool dirty : {false, true}) {
        SCOPED_TRACE(dirty ? "modified" : "unmodified");
        TabBaseDocument& document = AddDocument(u"Untitled-1");
        document.SetDirty(dirty);
        auto tab = MakeTab(document);
        // Both references have to go, the fixture's and the local one; only then does the
        // destructor run, without DoClose before it.
        tabs.clear();
        tab.reset();
        // The unmodified document goes with its tab and the modified one stays, so the expected
        // answer equals the dirty flag. Neither may ask the user.
        EXPECT_EQ(IsOpen(&document), dirty);
        EXPECT_EQ(document.closeQuestions, 0);
        if (dirty) {
            EXPECT_TRUE(document.DoIsDirty());
            // The modified document has outlived its tab and is closed here by force.
            EXPECT_TRUE(app->CloseSpecificDocument(&document, true));
        }
    }
}

TEST_F(DocumentTabBaseTest, NamesAndToolTipsGoToTheTabsLabels)
{
    TabBaseDocument& untitled = AddDocument(u"Untitled-1");
    untitled.SetDirty(true);
    auto tab = MakeTab(untitled);
    // The name goes to labels 0 and 1; the tool tip goes to label 2. This document has no path, so
    // its tip is the modified title.
    tab->SetName(u"Untitled-1");
    EXPECT_EQ(Label(*tab, 0), u"Untitled-1");
    EXPECT_EQ(Label(*tab, 1), u"Untitled-1");
    tab->UpdateTabToolTip();
    EXPECT_EQ(tab->GetToolTip(), untitled.GetModifiedTitle());
    EXPECT_EQ(Label(*tab, 2), untitled.GetModifiedTitle());

    // A document made from a file has a path, and the tool tip then prefers it to the title.
    const std::filesystem::path path = kestotest::MakeFile(kestotest::ScratchFolder("tabtooltip") / "Saved.xks");
    auto owned = std::make_unique<TabBaseDocument>(revozodod::filesupport::File(kestotest::U16(path)), u"");
    TabBaseDocument& saved = *owned;
    app->AddDocument(std::move(owned));
    auto savedTab = MakeTab(saved);
    savedTab->UpdateTabToolTip();
    EXPECT_EQ(savedTab->GetToolTip(), saved.GetPathName());
    EXPECT_FALSE(saved.GetPathName().empty());
}

TEST_F(DocumentTabBaseTest, FocusMakesTheTabCurrentOnlyWhenCreatedAndForAClickOrADocument)
{
    TabBaseDocument& document = AddDocument(u"Untitled-1");
    auto tab = MakeTab(document);
    // Not created yet: never current.
    tab->UI_GainKeyboardFocus(2);
    // Reason 2 is accepted, but SetCurrentPanel turns down a tab that is not created. The view is
    // still announced, which is why the document is the active one.
    EXPECT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), nullptr);
    EXPECT_EQ(app->GetActiveDocument(), &document);
    tab->LoseKeyboardFocus();

    tab->FinishCreate();
    // The tab is created now, but reason 1 is neither a click nor a document's request.
    tab->UI_GainKeyboardFocus(1);
    EXPECT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), nullptr);
    tab->LoseKeyboardFocus();
    tab->UI_GainKeyboardFocus(3);
    EXPECT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), tab.get());

    // Closing the current tab must also clear the static pointer, which would otherwise name a
    // closed tab.
    tab->DoClose();
    EXPECT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), nullptr);
}

// A tab hears when it stops being the current one: another tab became
// current, or it let its view go.
TEST_F(DocumentTabBaseTest, TheTabThatStopsBeingCurrentIsTold)
{
    auto first = FinishedTab(u"Untitled-1");
    auto second = FinishedTab(u"Untitled-2");
    first->SetCurrentPanel();
    // The repeated call returns at once, so the tab is not told that it left itself.
    first->SetCurrentPanel();
    EXPECT_EQ(first->left, 0);
    second->SetCurrentPanel();
    EXPECT_EQ(first->left, 1);
    EXPECT_EQ(second->left, 0);
    // The second tab is current by now, so this call must neither count again nor disturb that
    // tab.
    first->DeactivateView();
    EXPECT_EQ(first->left, 1) << "not current: nothing to let go";
    second->DeactivateView();
    EXPECT_EQ(second->left, 1);
    EXPECT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), nullptr);
}

// The framework's tab activation makes the tab current also when the
// keyboard focus is in it already (the toolkit moved it there as the tab
// came to the front), and its document the active one.
TEST_F(DocumentTabBaseTest, ActivatingATabThatHoldsTheFocusMakesItCurrent)
{
    auto first = FinishedTab(u"Untitled-1");
    auto second = FinishedTab(u"Untitled-2");
    second->UI_GainKeyboardFocus(3);
    ASSERT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), second.get());
    // A child view takes the focus with reason 0. The first tab then holds the focus while the
    // second is still the current one, which is the state the activation has to resolve.
    nubraui::ui::UI_SubView inside;
    inside.UI_SetParent(first.get());
    inside.UI_GainKeyboardFocus(0);
    ASSERT_EQ(pellowhost::PellowWorkspaceUtil::GetFocusedTabPanel(), first.get());
    EXPECT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), second.get());

    PELLOWDictionaryRef dictionary = nullptr;
    ASSERT_EQ(PELLOWDictionaryCreate(&dictionary), kPellowOK);
    // With the flag false the event is answered with 0 and the current tab stays.
    PELLOWDictionarySetBool(dictionary, PellowFourCC("iztg"), false);
    EXPECT_EQ(first->HandleHostEvent(PellowFourCC("dctg"), nullptr, dictionary), 0);
    EXPECT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), second.get()) << "no activation";
    // The focused panel is this tab already, so the handler does not move the focus but calls
    // BecomeCurrent directly.
    PELLOWDictionarySetBool(dictionary, PellowFourCC("iztg"), true);
    EXPECT_EQ(first->HandleHostEvent(PellowFourCC("dctg"), nullptr, dictionary), 0);
    PELLOWDictionaryDestroy(dictionary);
    EXPECT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), first.get());
    // Checked first, because two null documents would also pass the comparison below.
    EXPECT_NE(first->GetDocument(), nullptr);
    EXPECT_EQ(app->GetActiveDocument(), first->GetDocument());
    // The child lives on this function's stack, so it gives up the focus and leaves the tab before
    // it is destroyed.
    inside.UI_LoseKeyboardFocus();
    inside.UI_SetParent(nullptr);
}

// Builds counting document tabs for the stage view type.
class DocumentTabTestFactory : public pellowhost::PanelFactory {
public:
    pellowhost::PanelRef ConstructTabPanel(pellowhost::ITabType type, PELLOWWidgetRef host) override
    {
        // Null for other types, which the test with a script tab relies on.
        if (type != pellowhost::kStageViewTab && type != pellowhost::kStartPageTab)
            return nullptr;
        return std::make_shared<CountingTab>(type, u"", host, false);
    }
};

class DocumentTabsOfADrawingTest : public DocumentTabBaseTest {
protected:
    void SetUp() override
    {
        DocumentTabBaseTest::SetUp();
        // Set after the base fixture is up, so AddTab builds counting tabs from here on.
        pellowhost::PanelManager::Instance().SetFactory(std::make_unique<DocumentTabTestFactory>());
    }
    std::shared_ptr<CountingTab> AddStageTab(kestopro::BaseDocument& document)
    {
        // The workspace builds the tab through the factory, so it passes through AddTab before it
        // has a view; the document is attached only afterwards.
        auto tab = std::dynamic_pointer_cast<CountingTab>(
            pellowhost::PellowWorkspaceUtil::AddTab(workspace.get(), pellowhost::kStageViewTab, nullptr, false));
        EXPECT_TRUE(tab);
        if (tab)
            tab->AttachView(&document.GetView());
        return tab;
    }
};

TEST_F(DocumentTabsOfADrawingTest, AddTabPutsTheTabOnANewDocumentInTheDocumentDock)
{
    TabBaseDocument& document = AddDocument(u"Untitled-1");
    auto tab = AddStageTab(document);
    ASSERT_TRUE(tab);
    PELLOWWidgetRef host = tab->GetHostWidget();
    ASSERT_TRUE(host);
    PellowWidgetKind kind;
    ASSERT_EQ(PELLOWWidgetGetKind(host, &kind), kPellowOK);
    EXPECT_EQ(kind, PellowWidgetKind::Document);
    PELLOWWidgetRef dock = nullptr, expected = nullptr;
    // Climbs from the tab's framework document to the nearest document dock. A failed parent
    // lookup sets the cursor to null, which ends the loop with no dock found.
    for (PELLOWWidgetRef up = host; up && !dock;) {
        if (PELLOWWidgetGetKind(up, &kind) == kPellowOK && kind == PellowWidgetKind::DocumentDock)
            dock = up;
        else if (PELLOWWidgetGetParent(up, &up) != kPellowOK)
            up = nullptr;
    }
    ASSERT_EQ(PELLOWApplicationContainerGetDocumentDock(workspace->GetApplicationContainer(), &expected), kPellowOK);
    EXPECT_EQ(dock, expected);
    EXPECT_FALSE(tab->IsFloating()) << "the document dock is the window's";
    EXPECT_EQ(Label(*tab, 0), u"");
    // The lookups by type, by document and by view must agree on the same tab, and a null document
    // must find none.
    EXPECT_EQ(tarvel::GetDocumentPanelForBaseDocument(pellowhost::kStageViewTab, &document), tab.get());
    EXPECT_EQ(tarvel::GetDocumentPanelForBaseDocument(&document), tab.get());
    EXPECT_EQ(tarvel::GetDocumentViewForBaseDoc(&document), &document.GetView());
    EXPECT_EQ(tarvel::GetDocumentPanelForDocumentView(&document.GetView()), tab.get());
    EXPECT_EQ(tarvel::GetDocumentPanelForBaseDocument(nullptr), nullptr);
    // One without a group floats in a window of its own.
    const pellowhost::PanelRef floating =
        pellowhost::PellowWorkspaceUtil::AddTab(workspace.get(), pellowhost::kStageViewTab, nullptr, true);
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->IsFloating());
}

// A type the factory makes no tab of leaves no empty document (nor its
// pane) in the document dock, where it would show as an empty tab.
TEST_F(DocumentTabsOfADrawingTest, ATabTheFactoryDoesNotMakeLeavesNoDocumentBehind)
{
    PELLOWWidgetRef dock = nullptr;
    ASSERT_EQ(PELLOWApplicationContainerGetDocumentDock(workspace->GetApplicationContainer(), &dock), kPellowOK);
    EXPECT_FALSE(pellowhost::PellowWorkspaceUtil::AddTab(workspace.get(), pellowhost::kScriptTab, nullptr, false));
    // Starts at a value other than the expected one, so a call that left it unwritten would fail
    // the check.
    std::uint16_t panes = 7;
    ASSERT_EQ(PELLOWWidgetGetChildCount(dock, &panes), kPellowOK);
    EXPECT_EQ(panes, 0);
}

TEST_F(DocumentTabsOfADrawingTest, ANewDocumentTabClosesTheStartPageAtTheNextIdlePass)
{
    // The queue is shared, so tasks left by earlier tests are dropped before the passes below are
    // counted on.
    orrin::uisupport::IdleTaskQueue::Get().Clear();
    pellowhost::PanelManager& manager = pellowhost::PanelManager::Instance();
    ASSERT_EQ(PELLOWWorkspaceEnableWelcomeScreen(true), kPellowOK);
    ASSERT_TRUE(pellowhost::PellowWorkspaceUtil::AddTab(workspace.get(), pellowhost::kStartPageTab, nullptr, false));
    // This pass would close the start page if adding that page had itself queued the task.
    orrin::uisupport::IdleTaskQueue::Get().RunAll();
    ASSERT_TRUE(manager.FindFirstTabOfType(pellowhost::kStartPageTab)) << "the start page closes nothing itself";

    TabBaseDocument& document = AddDocument(u"Untitled-1");
    auto tab = AddStageTab(document);
    ASSERT_TRUE(tab);
    // The close is only queued by now. It takes the next pass to remove the start page, and the
    // new tab and its document must survive that pass.
    EXPECT_TRUE(manager.FindFirstTabOfType(pellowhost::kStartPageTab)) << "not before the idle pass";
    orrin::uisupport::IdleTaskQueue::Get().RunAll();
    EXPECT_FALSE(manager.FindFirstTabOfType(pellowhost::kStartPageTab));
    EXPECT_EQ(manager.FindFirstTabOfType(pellowhost::kStageViewTab), tab);
    EXPECT_TRUE(IsOpen(&document));
}

TEST_F(DocumentTabsOfADrawingTest, ClosingOneOfTwoTabsKeepsTheDocumentAndTheLastAsks)
{
    TabBaseDocument& document = AddDocument(u"Untitled-1");
    document.SetDirty(true);
    auto first = AddStageTab(document);
    auto second = AddStageTab(document);
    ASSERT_TRUE(first && second);
    // Two tabs show the drawing, so this one closes alone: the document is modified, yet nobody is
    // asked.
    EXPECT_EQ(second->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr), kPellowNotHandled);
    EXPECT_EQ(document.closeQuestions, 0);
    EXPECT_TRUE(second->IsClosed());
    EXPECT_TRUE(IsOpen(&document));
    EXPECT_EQ(tarvel::GetDocumentTabsOf(pellowhost::kStageViewTab, &document).size(), 1u);

    document.refuse = true;
    // Now it is the last tab, so the request reaches the document. The refusal gives 2 and leaves
    // the tab open for another try.
    EXPECT_EQ(first->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr), 2);
    EXPECT_EQ(document.closeQuestions, 1);
    EXPECT_FALSE(first->IsClosed());
    document.refuse = false;
    EXPECT_EQ(first->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr), kPellowNotHandled);
    EXPECT_FALSE(IsOpen(&document));
    EXPECT_TRUE(first->IsClosed());
}

TEST_F(DocumentTabsOfADrawingTest, ClosingTheDuplicatesLeavesTheFirstTab)
{
    TabBaseDocument& document = AddDocument(u"Untitled-1");
    TabBaseDocument& other = AddDocument(u"Untitled-2");
    auto first = AddStageTab(document);
    auto otherTab = AddStageTab(other);
    auto second = AddStageTab(document);
    auto third = AddStageTab(document);
    // The tab added first stays, the second and third go, and the tab of the other document
    // between them is not touched.
    tarvel::CloseAllDuplicateDocumentTabsForKsDoc(workspace.get(), &document);
    EXPECT_FALSE(first->IsClosed());
    EXPECT_TRUE(second->IsClosed());
    EXPECT_TRUE(third->IsClosed());
    EXPECT_FALSE(otherTab->IsClosed());
    EXPECT_TRUE(IsOpen(&document));
    // A null document must be accepted without harm; the call only has to return.
    tarvel::CloseAllDuplicateDocumentTabsForKsDoc(workspace.get(), nullptr);
}

// A controller answering for one command id.
class OneCommandController : public tarvel::MFCCommandHandler {
public:
    bool MFCSHim_UnifiedOrrinCmdDispatch(std::uint32_t id, CCmdUI* record) override
    {
        // Ids other than 7 go to the base class, whose false tells the adapter that no one
        // answered.
        if (id != 7)
            return MFCCommandHandler::MFCSHim_UnifiedOrrinCmdDispatch(id, record);
        if (!record) {
            ++runs;
            return true;
        }
        record->Enable(true);
        record->SetCheck(1);
        // Appends to the text the record came with, which shows that the caller's text gets in and
        // the changed one gets out.
        record->SetText(record->GetText() + u"!");
        return true;
    }
    int runs = 0;
};

TEST(MFCCommandHandlerTest, TheDispatchRunsAndAnswersItsOwnIdsOnly)
{
    OneCommandController controller;
    bool enabled = false, checked = false;
    std::u16string text = u"Item";
    EXPECT_TRUE(controller.DoCommandEnabled(7, enabled, checked, text));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    EXPECT_EQ(text, u"Item!");
    // The query above must not have run the command, so the count is 1 after this call.
    EXPECT_TRUE(controller.DoHandleCommand(7));
    EXPECT_EQ(controller.runs, 1);

    // These start as true, so a declined query that wrote false into them would show.
    bool keptEnabled = true, keptChecked = true;
    std::u16string keptText = u"Other";
    EXPECT_FALSE(controller.DoCommandEnabled(8, keptEnabled, keptChecked, keptText));
    EXPECT_TRUE(keptEnabled);
    EXPECT_TRUE(keptChecked);
    EXPECT_EQ(keptText, u"Other");
    EXPECT_FALSE(controller.DoHandleCommand(8));
}

} // namespace
