#include "UnitTests/DebuggerTest.h"

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/TextDocumentTab.h"
#include "ActionscriptEditor/TextDocumentView.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "SketchView/SketchView.h"
#include "selftest/harness/KestoUnitTests.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

constexpr pellowhost::ITabType kScriptTab = 1027;
constexpr pellowhost::ITabType kActionsPanel = 491;
constexpr pellowhost::ITabType kDebugConsole = 380;
constexpr pellowhost::ITabType kVariables = 381;
constexpr int kBreakpointMarker = 1;
constexpr int kExecutionMarker = 2;

// Every open document closed without saving, now and when the scope ends.
class CloseAllDocuments {
public:
    CloseAllDocuments() { Close(); }
    ~CloseAllDocuments() { Close(); }
    CloseAllDocuments(const CloseAllDocuments&) = delete;
    CloseAllDocuments& operator=(const CloseAllDocuments&) = delete;

private:
    static void Close()
    {
        if (kestopro::App* app = kestopro::App::GetApp())
            app->CloseAllOpenDocuments(false);
    }
};

// The script tabs: those of the workspace, and the active document tab
// when it is one (document tabs live beside the panels).
std::vector<kestoauth::TextDocumentTab*> ScriptTabs(pellowhost::PellowWorkspace* workspace)
{
    std::vector<kestoauth::TextDocumentTab*> tabs;
    std::vector<pellowhost::PanelRef> panels;
    pellowhost::PellowWorkspaceUtil::FindAllTabsOfType(workspace, kScriptTab, panels);
    kestopro::App* app = kestopro::App::GetApp();
    if (app)
        if (auto* active = dynamic_cast<kestoauth::TextDocumentTab*>(app->GetActiveDocumentPanel()))
            tabs.push_back(active);
    for (const pellowhost::PanelRef& panel : panels)
        if (auto* tab = dynamic_cast<kestoauth::TextDocumentTab*>(panel.get()))
            if (tabs.empty() || tabs.front() != tab)
                tabs.push_back(tab);
    return tabs;
}

// The caret to the start of the 1-based line and the breakpoint there
// toggled, as the editor's breakpoint command does: in a script file's view
// or in the Actions panel.
void ToggleBreakpointOnLine(kestoauth::TextEditorContainer* view, int line)
{
    if (!view || !view->GetEditor())
        return;
    kestoauth::UI_TextEditor_KestoP editor = view->GetEditor();
    const int position = editor->GetPositionFromLine(line - 1);
    editor->SetSelectionStart(position);
    editor->SetSelectionEnd(position);
    view->HandleBreakpointToggle();
}

bool BreakpointPresent(kestoauth::TextEditorContainer* asView, int line)
{
    KS_UNITTEST_ASSERT(asView && asView->GetEditor() != NULL);
    return asView->GetEditor()->MarkerPresent(line - 1, kBreakpointMarker);
}

// Execution stands on the 1-based line of the visible script tab, whose
// name is the file's (the same letters, no path). The visible one is the
// active document tab when it is a script's (a document tab is not a
// shown panel), else the first shown script panel.
bool VerifyExecutionLine(pellowhost::PellowWorkspace* workspace, const char* fileName, int line)
{
    kestoauth::TextDocumentTab* tabPanel = nullptr;
    kestopro::App* app = kestopro::App::GetApp();
    if (app)
        tabPanel = dynamic_cast<kestoauth::TextDocumentTab*>(app->GetActiveDocumentPanel());
    for (kestoauth::TextDocumentTab* tab : ScriptTabs(workspace))
        if (!tabPanel && tab->IsPanelVisible())
            tabPanel = tab;
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    const bool sameName = tabPanel->GetName() == CString::FromUtf8(fileName).Str();
    kestoauth::TextDocumentView* asView = tabPanel->GetTextDocumentView();
    KS_UNITTEST_ASSERT(asView != NULL);
    const bool marked = asView->GetEditor() && asView->GetEditor()->MarkerPresent(line - 1, kExecutionMarker);
    return sameName && marked;
}

// Execution stands on the 1-based line of the Actions panel's script.
bool VerifyExecutionLine(kestoauth::ActionscriptFrameTab* tabPanel, int line)
{
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    return tabPanel->GetEditor() && tabPanel->GetEditor()->MarkerPresent(line - 1, kExecutionMarker);
}

// The first Actions panel, shown and in front.
kestoauth::ActionscriptFrameTab* ActionsPanel(pellowhost::PellowWorkspace* workspace)
{
    auto* panel = dynamic_cast<kestoauth::ActionscriptFrameTab*>(
        pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workspace, kActionsPanel).get());
    pellowhost::PellowWorkspaceUtil::BringToFront(panel);
    return panel;
}

kestoauth::TextDocumentView* FirstScriptView(pellowhost::PellowWorkspace* workspace)
{
    std::vector<kestoauth::TextDocumentTab*> tabs = ScriptTabs(workspace);
    KS_UNITTEST_ASSERT(!tabs.empty());
    return tabs.front()->GetTextDocumentView();
}

// The drawing document of the media sub-folder, opened: its document,
// which the checks require.
CSketchDoc* OpenDrawing(const TestContext& ctx, const char* file, const char* folder)
{
    OpenFile(ctx, file, folder);
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    auto* doc = dynamic_cast<kestopro::KsDocument*>(app->GetActiveKsDocument());
    KS_UNITTEST_ASSERT(doc != NULL);
    CSketchDoc* theSketchDoc = doc->GetSketchDoc();
    KS_UNITTEST_ASSERT(theSketchDoc != NULL);
    return theSketchDoc;
}

// The workspace, with the Actions panel shown.
pellowhost::PellowWorkspace* WorkspaceWithActionsPanel()
{
    pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workspace != NULL);
    if (!pellowhost::PellowWorkspaceUtil::TabIsShown(workspace, kActionsPanel))
        pellowhost::PellowWorkspaceUtil::ToggleTabState(workspace, kActionsPanel);
    return workspace;
}

} // namespace

nubraunittesting::Test* DebuggerTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<DebuggerTest>("ExternalScripts", &DebuggerTest::DebugExternalScripts));
    suite->AddTest(new TestCase<DebuggerTest>("FrameScripts", &DebuggerTest::DebugFrameScripts));
    suite->AddTest(new TestCase<DebuggerTest>("LayeredFrameScripts", &DebuggerTest::DebugLayeredFrameScripts));
    return suite;
}

bool DebuggerTest::WaitForDebuggerMessages(int count)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    const auto start = std::chrono::steady_clock::now();
    bool arrived = false;
    for (;;) {
        if (manager->NotificationCount() >= mNotificationCount + count) {
            arrived = true;
            break;
        }
        // The notifications are processed on the main thread's queue.
        if (kestopro::App* app = kestopro::App::GetApp())
            if (orrin::app::UIFront* front = app->GetUIFront())
                front->DispatchNextEvent(1);
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited.count() > 10000)
            break;
    }
    if (!arrived)
        std::printf("DebuggerTest expected %d got %d\n", count, manager->NotificationCount() - mNotificationCount);
    mNotificationCount = manager->NotificationCount();
    return arrived;
}

void DebuggerTest::DebugExternalScripts(const TestContext& ctx)
{
    CloseAllDocuments closer;
    CSketchDoc* theSketchDoc = OpenDrawing(ctx, "Boids.ksa", "ActionScriptKSA/Boids");
    kestopro::App* app = kestopro::App::GetApp();

    OpenFile(ctx, "Boids.as", "ActionScriptKSA/Boids/boids");
    kestopro::BaseDocument* asdoc = app->GetActiveDocument();
    KS_UNITTEST_ASSERT(asdoc != NULL);

    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    kestoauth::TextDocumentView* asView = FirstScriptView(workSpaceP);
    KS_UNITTEST_ASSERT(asView != NULL);

    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    manager->RemoveAllBreakpoints(theSketchDoc);
    ToggleBreakpointOnLine(asView, 19);
    KS_UNITTEST_ASSERT(BreakpointPresent(asView, 19));

    DebugMovie(theSketchDoc);

    asView = FirstScriptView(workSpaceP);
    KS_UNITTEST_ASSERT(asView != NULL);
    KS_UNITTEST_ASSERT(pellowhost::PellowWorkspaceUtil::TabIsShown(workSpaceP, kDebugConsole));
    KS_UNITTEST_ASSERT(pellowhost::PellowWorkspaceUtil::TabIsShown(workSpaceP, kVariables));
    KS_UNITTEST_ASSERT(VerifyExecutionLine(workSpaceP, "Boids.as", 19));
    KS_UNITTEST_ASSERT(manager->IsSuspended());
    KS_UNITTEST_ASSERT(manager->CanContinue());
    KS_UNITTEST_ASSERT(!manager->CanPause());
    KS_UNITTEST_ASSERT(manager->CanStop());
    KS_UNITTEST_ASSERT(manager->CanStepIn());
    KS_UNITTEST_ASSERT(manager->CanStepOver());
    KS_UNITTEST_ASSERT(manager->HasBreakpoints(theSketchDoc));

    // Each row: what the user does, then where the movie stops.
    struct Row {
        int breakpoint;  // 0: none toggled first
        int action;      // a step kind, or -1: resume
        const char* file;
        int line;
    };
    const Row rows[] = {
        {0, 1, "Boids.as", 20},   // over
        {23, -1, "Boids.as", 23}, // on to the next breakpoint
        {0, 0, "Boids.as", 33},   // into move
        {46, -1, "Boids.as", 46},
        {0, 0, "HBox.as", 19},    // into the other script
        {0, 2, "Boids.as", 46},   // out of it again
    };
    for (const Row& row : rows) {
        if (row.breakpoint)
            ToggleBreakpointOnLine(asView, row.breakpoint);
        if (row.action < 0)
            manager->Resume();
        else
            manager->Step(row.action);
        KS_UNITTEST_ASSERT(WaitForDebuggerMessages(3));
        KS_UNITTEST_ASSERT_MSG(VerifyExecutionLine(workSpaceP, row.file, row.line),
                               "stopped at " << row.file << ":" << row.line);
    }

    manager->EndDebugSession(false);
    KS_UNITTEST_ASSERT(WaitForDebuggerMessages(1));
    KS_UNITTEST_ASSERT(!manager->IsInUse());

    manager->RemoveAllBreakpoints(theSketchDoc);
    PumpPendingEvents();
}

void DebuggerTest::DebugMovie(CSketchDoc* theSketchDoc)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    mNotificationCount = manager->NotificationCount();
    kestopro::App* app = kestopro::App::GetApp();
    CSketchView* viewToDebug = app ? app->GetSketchViewForSketchDoc(theSketchDoc) : nullptr;
    KS_UNITTEST_ASSERT(viewToDebug);
    // The session needs a debug player, which the program does not bring.
    KS_UNITTEST_ASSERT_MSG(manager->CheckForStandalonePlayer(),
                           "no debug player is installed at " << manager->PlayerPath().ToUtf8());
    // Debug Movie publishes the movie beside the document: it goes when
    // the case ends, so that the media folder stays as it was.
    const std::filesystem::path document(CString(theSketchDoc->GetPathName()).ToUtf8());
    const std::filesystem::path movie = document.parent_path() / (document.stem().string() + ".swf");
    std::error_code ec;
    if (!std::filesystem::exists(movie, ec))
        mPublishedMovies.push_back(movie);
    viewToDebug->OnControlDebugMovie();
    KS_UNITTEST_ASSERT(WaitForDebuggerMessages(5));
}

DebuggerTest::~DebuggerTest()
{
    std::error_code ec;
    for (const std::filesystem::path& movie : mPublishedMovies)
        std::filesystem::remove(movie, ec);
}

void DebuggerTest::PumpPendingEvents()
{
    // What the end posted (the pump of a modal loop runs for as long as
    // events come, and the program's timers never stop: a short while).
    kestopro::App* app = kestopro::App::GetApp();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (app && std::chrono::steady_clock::now() < end)
        if (orrin::app::UIFront* front = app->GetUIFront())
            front->DispatchNextEvent(10);
}

void DebuggerTest::DebugFrameScripts(const TestContext& ctx)
{
    CloseAllDocuments closer;
    CSketchDoc* theSketchDoc = OpenDrawing(ctx, "Frame1Stop.ksa", "Debugger");
    PreserveTabPanelState actions(kActionsPanel);

    pellowhost::PellowWorkspace* workSpaceP = WorkspaceWithActionsPanel();
    kestoauth::ActionscriptFrameTab* tabPanel = ActionsPanel(workSpaceP);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    KS_UNITTEST_ASSERT(tabPanel->GetEditor() != NULL);

    // The document keeps a breakpoint on line 3 of the script the panel shows.
    KS_UNITTEST_ASSERT(BreakpointPresent(tabPanel, 3));
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    manager->RemoveAllBreakpoints(theSketchDoc);
    KS_UNITTEST_ASSERT(!BreakpointPresent(tabPanel, 3));
    ToggleBreakpointOnLine(tabPanel, 1);
    KS_UNITTEST_ASSERT(BreakpointPresent(tabPanel, 1));

    DebugMovie(theSketchDoc);

    tabPanel = ActionsPanel(workSpaceP);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    KS_UNITTEST_ASSERT(VerifyExecutionLine(tabPanel, 1));
    manager->Step(1);
    KS_UNITTEST_ASSERT(WaitForDebuggerMessages(3));
    KS_UNITTEST_ASSERT(VerifyExecutionLine(tabPanel, 2));
    ToggleBreakpointOnLine(tabPanel, 4);
    manager->Resume();
    KS_UNITTEST_ASSERT(WaitForDebuggerMessages(3));
    KS_UNITTEST_ASSERT(VerifyExecutionLine(tabPanel, 4));

    manager->EndDebugSession(false);
    KS_UNITTEST_ASSERT(WaitForDebuggerMessages(1));
    KS_UNITTEST_ASSERT(!manager->IsInUse());
    PumpPendingEvents();
}

// A frame whose two layers' scripts make one frame function: the breakpoint
// the document keeps on line 2 of the lower layer's script stops the movie
// there (line 6 of the function), and the Actions panel shows that script
// with line 2 marked; Step Over goes to its line 3.
void DebuggerTest::DebugLayeredFrameScripts(const TestContext& ctx)
{
    CloseAllDocuments closer;
    CSketchDoc* theSketchDoc = OpenDrawing(ctx, "Frame1Layers.ksa", "Debugger");
    PreserveTabPanelState actions(kActionsPanel);
    pellowhost::PellowWorkspace* workSpaceP = WorkspaceWithActionsPanel();
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    KS_UNITTEST_ASSERT(manager->HasBreakpoints(theSketchDoc));

    DebugMovie(theSketchDoc);

    kestoauth::ActionscriptFrameTab* tabPanel = ActionsPanel(workSpaceP);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    // The lower layer's script is the one shown: its breakpoint is there.
    KS_UNITTEST_ASSERT(BreakpointPresent(tabPanel, 2));
    KS_UNITTEST_ASSERT_MSG(VerifyExecutionLine(tabPanel, 2), "stopped at line 2 of the lower layer's script");
    manager->Step(1);
    KS_UNITTEST_ASSERT(WaitForDebuggerMessages(3));
    KS_UNITTEST_ASSERT_MSG(VerifyExecutionLine(tabPanel, 3), "stepped to line 3 of the lower layer's script");

    manager->EndDebugSession(false);
    KS_UNITTEST_ASSERT(WaitForDebuggerMessages(1));
    KS_UNITTEST_ASSERT(!manager->IsInUse());
    PumpPendingEvents();
}

} // namespace KestoUnitTests
