// The script and text document tabs over the real editor, offscreen: the
// view of each kind, the modified mark following the editor's save point,
// saving through the view, the buffer refreshed before every write, and a
// tab without a view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ActionscriptEditor/ActionscriptFileView.h"
#include "ActionscriptEditor/ErrorMarkers.h"
#include "ActionscriptEditor/ScriptHelpManagers.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "ActionscriptEditor/TextDocumentTab.h"
#include "ActionscriptEditor/UI_TextEditorContainerToolbar.h"
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/UTF.h"
#include "AppDocuments/TextDocument.h"
#include "ui/pellow/PanelFactory.h"

namespace {

namespace fs = std::filesystem;
using codeeditortest::CodeEditorTest;
using kestoauth::TextDocumentTab;

// Binary mode keeps line ends as they are stored. A file that can't be opened gives an empty
// string, because the iterator then starts at its end, so a missing file and an empty one look
// alike here.
std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Holds the one tab under test. Open hands the document to the application and keeps only the tab,
// so a test reaches the document through the returned reference and the view through the tab.
class TextDocumentTabTest : public CodeEditorTest {
protected:
    void SetUp() override
    {
        CodeEditorTest::SetUp();
        folder = PrefFolder("TextDocumentTabTest");
        // The query reads the tab member at each call, so it answers null before Open and follows
        // each later tab. It captures this, which is why TearDown replaces it before the fixture
        // goes.
        app.SetActiveDocumentPanelQuery([this]() -> pellowhost::PellowPanel* { return tab.get(); });
    }
    void TearDown() override
    {
        // The query goes before the tab it reads, and the dialog backend that a test may have set
        // goes too. The tab is dropped before the remaining documents are closed, and the base
        // comes down last because app is still needed until then.
        app.SetActiveDocumentPanelQuery({});
        nubraui::dialogs::SetFileDialogBackend({});
        tab.reset();
        app.CloseAllOpenDocuments(false);
        CodeEditorTest::TearDown();
    }
    // The file written and opened as a document of the application, shown
    // in a new tab.
    template <class Kind>
    Kind& Open(const std::string& name, const std::string& bytes)
    {
        // The bytes must be on disk before Read runs. The path goes through UTF-8 to UTF-16, the
        // form that File is built from.
        WriteFile(folder / name, bytes);
        auto owned = std::make_unique<Kind>();
        owned->Read(revozodod::filesupport::File(revozodod::utility::UTF8to16((folder / name).string())));
        // Taken before the move, since owned is null afterwards. The application holds the
        // document from then on, so the returned reference lasts only until that document is
        // closed.
        Kind* document = owned.get();
        app.AddDocument(std::move(owned));
        // A second Open in one test releases the earlier tab here, while the earlier document
        // stays with the application until it is closed or TearDown runs.
        tab = std::make_shared<TextDocumentTab>(pellowhost::kScriptTab, u"", nullptr, false);
        tab->OpenDocument(*document);
        return *document;
    }

    fs::path folder;
    std::shared_ptr<TextDocumentTab> tab;
};

// Opens three kinds of document in turn. Each block has its own view pointer because the next Open
// replaces the tab, and a pointer from an earlier block must not be used after that.
TEST_F(TextDocumentTabTest, EachDocumentKindGetsItsView)
{
    {
        Open<kestopro::GenericTextDocument>("notes.txt", "plain");
        kestoauth::TextDocumentView* view = tab->GetTextDocumentView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->GetEditorType(), kestoauth::kTextEditorTypeText);
        EXPECT_FALSE(view->CanHelp());
        EXPECT_EQ(view->GetHelpManager(), nullptr);
        EXPECT_FALSE(view->IsASDocumentView());
        EXPECT_FALSE(view->IsJSKSDocumentView());
        EXPECT_TRUE(view->IsTextDocumentView());
        EXPECT_EQ(tab->GetText(), "plain");
        EXPECT_EQ(tab->GetDocumentView(), view);
        EXPECT_EQ(tab->GetName(), u"notes.txt");
        EXPECT_TRUE(tab->GetController());
        // Compared by address: the controller has to refer back to this very tab, not to an equal
        // one.
        EXPECT_EQ(&tab->GetController()->GetTab(), tab.get());
        // The toolbar of plain text: find and help only.
        ASSERT_TRUE(view->GetToolbar());
        EXPECT_EQ(tab->GetMinSize().width, 460);
        EXPECT_EQ(tab->GetMinSize().height, 200);
    }
    {
        kestopro::JSKSDocument& script = Open<kestopro::JSKSDocument>("tool.jsks", "ks.trace(1);");
        kestoauth::TextDocumentView* view = tab->GetTextDocumentView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->GetEditorType(), kestoauth::kTextEditorTypeScript);
        EXPECT_TRUE(view->IsJSKSDocumentView());
        EXPECT_FALSE(view->CanBreakpointToggle());
        EXPECT_TRUE(view->CanHelp());
        EXPECT_EQ(view->GetHelpManager(), kestoauth::JavascriptHelpManager::Instance());
        EXPECT_EQ(view->GetFileNameForRunScript(), script.GetPathName());
    }
    {
        Open<kestopro::ASDocument>("Main.as", "package {}\n");
        kestoauth::TextDocumentView* view = tab->GetTextDocumentView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->GetEditorType(), kestoauth::kTextEditorTypeActionScript);
        EXPECT_TRUE(view->IsASDocumentView());
        EXPECT_TRUE(view->CanHelp());
        EXPECT_EQ(view->GetHelpManager(), kestoauth::ActionscriptHelpManager::Instance());
    }
    // An untitled script has no file to name for Run Script.
    kestopro::JSKSDocument untitled;
    // Built directly on a local document, with no tab and no application. It is declared after the
    // document, so it is destroyed first and its reference holds for its whole life.
    kestoauth::JavascriptFileView view(untitled);
    EXPECT_EQ(view.GetFileNameForRunScript(), u"");
}

// The asterisk in the tab's name and the document's dirty state have to move together. Undoing the
// only edit returns the editor to its save point, which clears both without any write.
TEST_F(TextDocumentTabTest, TypingMarksTheDocumentAndTabAndUndoingBackClearsBoth)
{
    kestopro::ASDocument& document = Open<kestopro::ASDocument>("Main.as", "trace(1);\n");
    EXPECT_FALSE(document.DoIsDirty());
    kestoauth::TextDocumentView* view = tab->GetTextDocumentView();
    // The text goes straight into the editor, past the view's command handlers, so the mark can
    // only come from what the editor reports about its own change.
    view->GetEditor()->InsertText("stop();", 0);
    EXPECT_TRUE(document.DoIsDirty());
    EXPECT_EQ(tab->GetName(), u"Main.as*");
    ASSERT_TRUE(view->CanEditUndo());
    EXPECT_TRUE(view->HandleEditUndo());
    EXPECT_EQ(tab->GetText(), "trace(1);\n");
    EXPECT_FALSE(document.DoIsDirty());
    EXPECT_EQ(tab->GetName(), u"Main.as");
}

// Follows one text through its edits: "one" is loaded, "two one" is saved, and "three two one"
// goes to the second file. After each step the document, the editor and the disk are compared.
TEST_F(TextDocumentTabTest, SavingWritesTheEditorsTextAndMovesTheSavePoint)
{
    kestopro::GenericTextDocument& document = Open<kestopro::GenericTextDocument>("notes.txt", "one");
    kestoauth::TextDocumentView* view = tab->GetTextDocumentView();
    view->GetEditor()->InsertText("two ", 0);
    ASSERT_TRUE(document.DoIsDirty());
    // The buffer still holds the loaded text: the write copies the edits in.
    EXPECT_EQ(document.GetBuffer(), "one");
    EXPECT_TRUE(view->HandleFileSave());
    EXPECT_FALSE(document.DoIsDirty());
    EXPECT_EQ(FileBytes(folder / "notes.txt"), "two one");
    EXPECT_EQ(tab->GetName(), u"notes.txt");
    EXPECT_FALSE(view->GetEditor()->IsModified());
    // Undoing past the saved text marks the document again.
    view->HandleEditUndo();
    // The text is "one" again, as first loaded, yet it counts as dirty: the file now holds "two
    // one", and the save point moved there with the write. The redo returns to that text and
    // clears the mark.
    EXPECT_TRUE(document.DoIsDirty());
    view->HandleEditRedo();
    EXPECT_FALSE(document.DoIsDirty());

    // A cancelled Save As keeps the save point and the mark.
    view->GetEditor()->InsertText("three ", 0);
    // Stands in for the file dialog and answers at once, with false and no paths, which is a
    // cancel. The document therefore stays dirty and the first file keeps its bytes.
    nubraui::dialogs::SetFileDialogBackend(
        [](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            return nubraui::dialogs::FileDialogResult{false, {}, 0};
        });
    EXPECT_FALSE(view->HandleFileSaveAs());
    EXPECT_TRUE(document.DoIsDirty());
    EXPECT_TRUE(view->GetEditor()->IsModified());
    EXPECT_EQ(FileBytes(folder / "notes.txt"), "two one");
    // Save As to another file (of the kind's one file type) takes it and its name.
    const std::u16string other = revozodod::utility::UTF8to16((folder / "copy.xml").string());
    // The path is captured by value because the backend stays set until TearDown, after this
    // test's locals are gone.
    nubraui::dialogs::SetFileDialogBackend(
        [other](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            return nubraui::dialogs::FileDialogResult{true, {other}, 0};
        });
    EXPECT_TRUE(view->HandleFileSaveAs());
    EXPECT_FALSE(document.DoIsDirty());
    EXPECT_FALSE(view->GetEditor()->IsModified());
    EXPECT_EQ(FileBytes(folder / "copy.xml"), "three two one");
    EXPECT_EQ(tab->GetName(), u"copy.xml");
}

// No document is opened in this tab, so there is no view to pass text to. Both setters drop their
// text without failing, the getter gives an empty string, and the focus is neither wanted nor
// taken.
TEST_F(TextDocumentTabTest, ATabWithoutViewGivesNoTextAndRefusesTheFocus)
{
    TextDocumentTab empty(pellowhost::kScriptTab, u"", nullptr, false);
    empty.InitializeText("ignored");
    empty.SetText("ignored");
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(empty.GetTextDocumentView(), nullptr);
    EXPECT_FALSE(empty.UI_WantsKeyboardFocus());
    EXPECT_FALSE(empty.UI_TakesKeyboardFocus(3));
}

// The tab outlives its document here. After the close it must hold neither view nor document, and
// the document reference above may no longer be used.
TEST_F(TextDocumentTabTest, ClosingTheDocumentTakesTheViewFirst)
{
    kestopro::GenericTextDocument& document = Open<kestopro::GenericTextDocument>("notes.txt", "one");
    EXPECT_TRUE(app.CloseSpecificDocument(&document, true));
    EXPECT_EQ(tab->GetTextDocumentView(), nullptr);
    EXPECT_EQ(tab->GetDocument(), nullptr);
    EXPECT_EQ(tab->GetText(), "");
}

// Registration is shared by the whole process, so it is undone within the test. The last check
// accepts a null panel as well as one of another type, since the cast gives null for both.
TEST_F(TextDocumentTabTest, TheFactoryBuildsTheTabOfScriptFiles)
{
    kestoauth::RegisterTextDocumentTabs();
    pellowhost::PanelRef made = pellowhost::PanelFactory().ConstructTabPanel(pellowhost::kScriptTab, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<TextDocumentTab>(made));
    kestoauth::RegisterTextDocumentTabs(false);
    EXPECT_FALSE(std::dynamic_pointer_cast<TextDocumentTab>(
        pellowhost::PanelFactory().ConstructTabPanel(pellowhost::kScriptTab, nullptr)));
}

// The 0-based lines with the breakpoint marker.
std::set<int> MarkedLines(const kestoauth::TextEditorContainer& view)
{
    std::set<int> lines;
    const auto& editor = view.GetEditor();
    // The search includes its start line, so it goes on from line + 1; starting again at line
    // would find the same marker for ever. With markers on 0 and 4 it starts at 0, 1 and 5, and
    // the negative answer to the last ends the loop.
    for (int line = editor->MarkerNextPresent(0, kestoauth::UI_TextEditor_Kesto::kBreakpointMarker); line >= 0;
         line = editor->MarkerNextPresent(line + 1, kestoauth::UI_TextEditor_Kesto::kBreakpointMarker))
        lines.insert(line);
    return lines;
}

TEST_F(TextDocumentTabTest, AnActionScriptFilesBreakpointsAreKeptAndComeBackOnReopening)
{
    const std::string text = "a();\nb();\nc();\nd();\ne();\nf();\n";
    kestopro::ASDocument& document = Open<kestopro::ASDocument>("Breaks.as", text);
    auto* view = dynamic_cast<kestoauth::ActionscriptFileView*>(tab->GetTextDocumentView());
    ASSERT_TRUE(view);
    const revozodod::filesupport::File file = *document.GetFile();
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    // The debug manager is a single shared instance, so breakpoints kept for this path by earlier
    // work are emptied first. The last line of the test does the same for whatever runs next.
    debugger->SetBreakPointsForFile(file, {});
    // Markers on lines 0 and 4: kept as 1 and 5 once the save point is reached.
    view->GetEditor()->MarkerAdd(0, kestoauth::UI_TextEditor_Kesto::kBreakpointMarker);
    view->GetEditor()->MarkerAdd(4, kestoauth::UI_TextEditor_Kesto::kBreakpointMarker);
    // Adding markers does not move the text off its save point. Inserting and undoing one
    // character leaves it and comes back, which triggers the keeping with no file written. The "x"
    // has no line break, so the markers stay on their lines.
    view->GetEditor()->InsertText("x", 0);
    view->HandleEditUndo();
    std::set<int> kept;
    debugger->GetBreakPointsForFile(file, kept);
    EXPECT_EQ(kept, (std::set<int>{1, 5}));

    // Reopened: the markers come back, and the load writes nothing back.
    app.CloseSpecificDocument(&document, true);
    // The first document is closed, so its reference is dead and again takes its place. Open
    // writes the same text to the same path, so the kept lines belong to this file and still fit
    // it.
    kestopro::ASDocument& again = Open<kestopro::ASDocument>("Breaks.as", text);
    auto* reopened = dynamic_cast<kestoauth::ActionscriptFileView*>(tab->GetTextDocumentView());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(MarkedLines(*reopened), (std::set<int>{0, 4}));
    // Emptied before each new query, so that lines from the previous answer can't make the check
    // pass.
    kept.clear();
    debugger->GetBreakPointsForFile(*again.GetFile(), kept);
    EXPECT_EQ(kept, (std::set<int>{1, 5}));

    // The debugger's changes: kind 1 for another path changes nothing, for
    // this one clears; kind 2 clears whatever the path.
    struct Case {
        const char* what;
        std::int32_t kind;
        bool ownPath;
        std::set<int> after;
    };
    const std::u16string own = again.GetPathName();
    for (const Case& c : {Case{"kind 1, another path", 1, false, {0, 4}}, Case{"kind 1, this path", 1, true, {}},
                          Case{"kind 2, another path", 2, false, {}}}) {
        SCOPED_TRACE(c.what);
        // Both markers are set again for each case, because the case before may have cleared them.
        // Where they survived, the set in MarkedLines hides the repeat.
        reopened->GetEditor()->MarkerAdd(0, kestoauth::UI_TextEditor_Kesto::kBreakpointMarker);
        reopened->GetEditor()->MarkerAdd(4, kestoauth::UI_TextEditor_Kesto::kBreakpointMarker);
        kestoauth::BreakpointChangedMessage message;
        message.kind = c.kind;
        // One added letter gives a path that differs only at its end, so a comparison of
        // beginnings would wrongly take it for this file.
        message.path = c.ownPath ? own : own + u"x";
        debugger->GetBreakpointBroadcaster().BroadcastMessage(message);
        EXPECT_EQ(MarkedLines(*reopened), c.after);
    }
    // A toggle in the margin reaches the debugger with the file's path.
    reopened->NotifyBreakpointToggle(3, true);
    kept.clear();
    debugger->GetBreakPointsForFile(*again.GetFile(), kept);
    EXPECT_TRUE(kept.count(3));
    debugger->SetBreakPointsForFile(*again.GetFile(), {});
}

// The session start names this document's path and a line in it, and the editor locks. The ending
// message carries neither path nor line, yet it must unlock the editor.
TEST_F(TextDocumentTabTest, ADebugSessionMakesTheFileReadOnlyUntilItEnds)
{
    kestopro::ASDocument& document = Open<kestopro::ASDocument>("Run.as", "a();\nb();\n");
    auto* view = dynamic_cast<kestoauth::ActionscriptFileView*>(tab->GetTextDocumentView());
    ASSERT_TRUE(view);
    auto& execution = CVrexDebugManager::Instance()->GetDebugExecutionBroadcaster();
    kestoauth::DebugExecutionChangedMessage start;
    start.sessionStarted = true;
    start.hasLocation = true;
    start.line = 1;
    start.path = document.GetPathName();
    execution.BroadcastMessage(start);
    EXPECT_TRUE(view->GetEditor()->GetReadOnly());
    kestoauth::DebugExecutionChangedMessage end;
    end.sessionEnded = true;
    execution.BroadcastMessage(end);
    EXPECT_FALSE(view->GetEditor()->GetReadOnly());
}

// Records what the files' views ask of the compiler errors.
class RecordingKeeper : public kestoauth::ErrorMarkerKeeper {
public:
    // Loading is accepted but not recorded, so the tests make no statement about when it happens.
    void LoadErrorInfo(kestoauth::TextEditorContainer*, CPicObj*, const std::u16string&) override {}
    void UnloadErrorInfo(kestoauth::TextEditorContainer* container, CPicObj*, const std::u16string& path) override
    {
        // The container pointer is kept for comparison only. An entry can outlast its container,
        // so nothing may be called through it.
        unloads.push_back({container, path});
    }
    void SaveErrorInfo(kestoauth::TextEditorContainer* container, const std::u16string& path) override
    {
        saves.push_back({container, path});
    }
    std::vector<std::pair<kestoauth::TextEditorContainer*, std::u16string>> unloads, saves;
};

TEST_F(TextDocumentTabTest, AnActionScriptFilesErrorMarkersFollowItsSaveAndClose)
{
    RecordingKeeper keeper;
    // The keeper is a local registered by address, so the registration has to be taken back before
    // the test returns, as the last line does.
    kestoauth::ErrorMarkerKeeper::SetAppController(&keeper);
    kestopro::ASDocument& document = Open<kestopro::ASDocument>("Errors.as", "foo(\n");
    kestoauth::TextDocumentView* view = tab->GetTextDocumentView();
    // A copy, because the path is compared once more after the document has been closed.
    const std::u16string path = document.GetPathName();
    view->GetEditor()->InsertText("x", 0);
    ASSERT_TRUE(view->HandleFileSave());
    ASSERT_EQ(keeper.saves.size(), 1u);
    EXPECT_EQ(keeper.saves[0].first, view);
    EXPECT_EQ(keeper.saves[0].second, path);
    // Another document closing leaves the markers alone; its own takes them.
    kestopro::GenericTextDocument other;
    // Handed straight to the view, with a local document that the application does not know. Only
    // the document pointer in the message tells the view that this closing is not its own.
    view->HandleMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, &other));
    EXPECT_TRUE(keeper.unloads.empty());
    app.CloseSpecificDocument(&document, true);
    ASSERT_EQ(keeper.unloads.size(), 1u);
    // Only the path is compared: the close has taken the view away, so its pointer says nothing
    // useful any more.
    EXPECT_EQ(keeper.unloads[0].second, path);
    kestoauth::ErrorMarkerKeeper::SetAppController(nullptr);
}

} // namespace
