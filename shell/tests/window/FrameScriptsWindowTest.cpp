// Frame scripts in the whole main window, offscreen, while the Actions panel
// shows them: a script's frame scripts survive the timeline edits after
// them on a second start (whose saved workspace opens the panel) as on the
// first; a script's change reaches the panel's editor; a script typed by
// hand survives the same edits; and a Commands script that sets frame
// scripts, adds a layer and saves leaves a document that opens with them
// and whose test movie traces them. Frames pasted onto the keyframe the
// panel shows bring their script into the editor and keep it through the
// next timeline edits and into the saved document.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/OutputLines.h"
#include "shell/tests/window/TestMovieSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/ScriptSelector.h"
#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSInterp.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "SketchView/SketchView.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "shell/tests/ShellTestSupport.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ui/pellow/PanelManager.h"

namespace framescriptswindow {

namespace fs = std::filesystem;
using kestoauth::ActionscriptFrameTab;
using kestotest::AppWindowHarness;
using kestotest::OutputLines;
using kestotest::Lines;
using kestotest::WaitForLine;

const fs::path kFixtures = fs::path(KESTO_EXAMPLES_DIR).parent_path() / "shell" / "tests" / "fixtures" / "FrameScripts";

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The Edit menu's Undo item as it reads now (empty when there is none).
std::string UndoStep(AppWindowHarness& h)
{
    QMenu* edit = h.Menu(QStringLiteral("Edit"));
    if (!edit)
        return {};
    Q_EMIT edit->aboutToShow();
    for (QAction* item : edit->actions())
        if (item->text().startsWith(QStringLiteral("Undo")))
            return item->text().toStdString();
    return {};
}

bool ActionsPanelShown()
{
    return pellowhost::PanelManager::Instance().IsPanelShown(pellowhost::kActionsPanel);
}

// The first start keeps the Actions panel shown as it quits; the second
// start's saved workspace opens it before the script runs (the user's
// normal case). Both starts print each frame script after the edit that
// follows it.
TEST(FrameScriptsWindow, AScriptsFrameScriptsSurviveTheNextTimelineEditOnTheSecondStartToo)
{
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        OutputLines output;
        AppWindowHarness h("kesto_shell_window_tests");
        if (start == 1) {
            ASSERT_TRUE(h.NewDrawing());
            ASSERT_TRUE(h.Choose({"Window", "Actions"}));
            ASSERT_TRUE(ActionsPanelShown());
            ASSERT_TRUE(h.Choose({"File", "Close"}));
        } else if (!ActionsPanelShown()) {
            // (The saved workspace shows it on a user's second start; a
            // test of this process before may have left another.)
            ASSERT_TRUE(h.Choose({"Window", "Actions"}));
        }
        ASSERT_TRUE(ActionsPanelShown());
        ASSERT_TRUE(
            h.ChooseWithFiles({"Commands", "Run Command..."}, {kFixtures / "edits-after-frame-scripts.jsks"}));
        ASSERT_TRUE(WaitForLine(h, output, "@@done=1")) << Lines(output);
        EXPECT_EQ(output.Count("@@script-after-layer=trace(1);"), 1u) << Lines(output);
        EXPECT_EQ(output.Count("@@script-after-keyframe=trace(2);"), 1u) << Lines(output);
        EXPECT_EQ(output.Count("@@script-after-symbol-edit=trace(3);"), 1u) << Lines(output);
        h.Close();
    }
}

// The panel's editor shows the keyframe's script; a script sets another
// one: the editor shows it at once, and a layer added afterwards (which
// moves the panel to the new layer's keyframe) leaves it on the frame.
// Typed by hand into the editor, a script survives the same edit.
TEST(FrameScriptsWindow, TheActionsPanelShowsAScriptsChangeAndKeepsWhatTheUserTyped)
{
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    h.Key(Qt::Key_F9);
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel && panel->IsPanelVisible());
    CPicFrame* first = view->ActiveLayer()->FindFrame(0);
    ASSERT_EQ(panel->GetController()->GetShownContainer(), &first->Actions());

    // Typed by hand, then a layer added from the menu.
    QWidget* editor = nubratexteditor::EditorWidgetOf(*panel->GetEditor());
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor, Qt::LeftButton);
    h.Settle();
    h.Type("stop();");
    ASSERT_EQ(panel->GetText(), "stop();");
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Layer"}));
    CPicPage* content = view->GetPage()->GetContent();
    ASSERT_EQ(content->GetNumLayers(), 2);
    EXPECT_NE(panel->GetController()->GetShownContainer(), &first->Actions()) << "the new layer's keyframe";
    EXPECT_EQ(first->Actions().GetActionText(), CString(u"stop();"));

    // Back on the first keyframe, a script replaces its script: the editor
    // shows it, and the next layer leaves it on the frame.
    CScriptSelector::SelectKeyframe(view, first);
    h.Settle();
    ASSERT_EQ(panel->GetController()->GetShownContainer(), &first->Actions());
    EXPECT_EQ(panel->GetText(), "stop();");
    const fs::path script = kestotest::ScratchFolder("frame-scripts-panel") / "set.jsks";
    WriteText(script, "var tl = ks.getDocumentDOM().getTimeline();\n"
                      "tl.layers[tl.findLayerIndex('Layer 1')[0]].frames[0].actionScript = 'gotoAndPlay(2);';\n");
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    EXPECT_EQ(panel->GetText(), "gotoAndPlay(2);") << "the editor shows the script's text";
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Layer"}));
    EXPECT_EQ(content->GetNumLayers(), 3);
    EXPECT_EQ(first->Actions().GetActionText(), CString(u"gotoAndPlay(2);"));

    // Undo takes back the layer, then the script's change: the editor shows
    // the typed script again, and the next switch keeps it. (The stage has
    // the keyboard: the menu's Undo is the document's.)
    h.ActiveStage()->GetScrollView()->viewport()->setFocus();
    h.Settle();
    EXPECT_EQ(UndoStep(h), "Undo New Layer");
    ASSERT_TRUE(h.Choose({"Edit", QString::fromStdString(UndoStep(h))}));
    EXPECT_EQ(UndoStep(h), "Undo Run Command");
    ASSERT_TRUE(h.Choose({"Edit", QString::fromStdString(UndoStep(h))}));
    EXPECT_EQ(content->GetNumLayers(), 2);
    CScriptSelector::SelectKeyframe(view, first);
    h.Settle();
    ASSERT_EQ(panel->GetController()->GetShownContainer(), &first->Actions());
    EXPECT_EQ(first->Actions().GetActionText(), CString(u"stop();"));
    EXPECT_EQ(panel->GetText(), "stop();");
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Layer"}));
    EXPECT_EQ(first->Actions().GetActionText(), CString(u"stop();"));
}

// Save As through the file dialog, to the path.
bool SaveAs(AppWindowHarness& h, const fs::path& path)
{
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(path)};
            result.filterIndex = 0;
            return result;
        });
    const bool chosen = h.Choose({"File", "Save As..."});
    nubraui::dialogs::SetFileDialogBackend(previous);
    return chosen;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The panel shows a keyframe; frames copied from another layer are pasted
// onto it (Edit > Timeline): the editor shows the pasted script, not the
// one it showed before, and a layer added and a keyframe inserted after it
// leave the pasted script on the frame, in the editor and in the saved
// document.
TEST(FrameScriptsWindow, FramesPastedOntoTheShownKeyframeBringTheirScriptAndKeepItThroughTheNextEdits)
{
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    h.Key(Qt::Key_F9);
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel && panel->IsPanelVisible());
    const fs::path folder = kestotest::ScratchFolder("frame-scripts-paste");
    const fs::path script = folder / "two-layers.jsks";
    WriteText(script, "var tl = ks.getDocumentDOM().getTimeline();\n"
                      "tl.layers[0].frames[0].actionScript = 'trace(\"A\");';\n"
                      "tl.addNewLayer('B', 'normal', false);\n"
                      "tl.layers[tl.findLayerIndex('B')[0]].frames[0].actionScript = 'trace(\"B\");';\n");
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    CPicPage* content = view->GetPage()->GetContent();
    ASSERT_EQ(content->GetNumLayers(), 2);
    CPicLayer* a = content->GetLayerFromIndex(0);
    CPicLayer* b = content->GetLayerFromIndex(1);
    ASSERT_EQ(a->GetName(), CString(u"Layer 1"));
    ASSERT_EQ(b->FindFrame(0)->Actions().GetActionText(), CString(u"trace(\"B\");"));

    CScriptSelector::SelectKeyframe(view, b->FindFrame(0));
    h.Settle();
    ASSERT_TRUE(h.Choose({"Edit", "Timeline", "Copy Frames"}));
    CScriptSelector::SelectKeyframe(view, a->FindFrame(0));
    h.Settle();
    ASSERT_EQ(panel->GetController()->GetShownContainer(), &a->FindFrame(0)->Actions());
    ASSERT_EQ(panel->GetText(), "trace(\"A\");");
    ASSERT_TRUE(h.Choose({"Edit", "Timeline", "Paste Frames"}));
    ASSERT_EQ(a->FindFrame(0)->Actions().GetActionText(), CString(u"trace(\"B\");"));
    EXPECT_EQ(panel->GetText(), "trace(\"B\");") << "the editor shows the pasted script";

    // A layer added, then a keyframe inserted on the pasted frame's layer.
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Layer"}));
    ASSERT_EQ(content->GetNumLayers(), 3);
    EXPECT_EQ(a->FindFrame(0)->Actions().GetActionText(), CString(u"trace(\"B\");"));
    CScriptSelector::SelectKeyframe(view, a->FindFrame(0));
    h.Settle();
    ASSERT_EQ(panel->GetController()->GetShownContainer(), &a->FindFrame(0)->Actions());
    EXPECT_EQ(panel->GetText(), "trace(\"B\");");
    view->SetActiveFrame(4);
    h.Settle();
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Keyframe"}));
    ASSERT_NE(a->FindFrame(4), a->FindFrame(0)) << "a keyframe at frame 5";
    EXPECT_EQ(a->FindFrame(0)->Actions().GetActionText(), CString(u"trace(\"B\");"));
    CScriptSelector::SelectKeyframe(view, a->FindFrame(0));
    h.Settle();
    EXPECT_EQ(panel->GetText(), "trace(\"B\");");

    const fs::path saved = folder / "pasted" / "pasted.xks";
    ASSERT_TRUE(SaveAs(h, saved));
    const std::string dom = ReadText(saved.parent_path() / "DOMDocument.xml");
    EXPECT_NE(dom.find("<![CDATA[trace(\"B\");]]>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("trace(\"A\")"), std::string::npos) << dom;
}

// The road: a Commands script makes a document, sets two frame scripts,
// adds a layer and saves; the document opened again holds the scripts,
// and Control > Test Movie traces both.
TEST(FrameScriptsWindow, ACommandThatSetsFrameScriptsAndSavesLeavesADocumentWhoseMovieTracesThem)
{
    // The program's folder: its configuration holds the web player.
    setenv("KESTO_APP_DIR", fs::path(KESTO_PROGRAM).parent_path().c_str(), 1);
    const fs::path folder = kestotest::ScratchFolder("frame-scripts-road");
    const fs::path saved = folder / "Scripted.ksa";
    const fs::path script = folder / "scripted.jsks";
    WriteText(script, "var d = ks.createDocument(); var tl = d.getTimeline();\n"
                      "tl.layers[0].name = 'Actions';\n"
                      "tl.layers[0].frames[0].actionScript = 'trace(\"first script\");';\n"
                      "tl.addNewLayer('Art');\n"
                      "var art = tl.layers[tl.findLayerIndex('Art')[0]];\n"
                      "art.frames[0].actionScript = 'trace(\"second script\");';\n"
                      "tl.addNewLayer('Other');\n"
                      "ks.saveDocument(d, 'file://" + saved.string() + "');\n");
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.NewDrawing());
    h.Key(Qt::Key_F9);
    ASSERT_TRUE(ActionsPanelShown());
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    ASSERT_TRUE(fs::exists(saved));
    h.app.CloseAllOpenDocuments(false);
    h.Settle();

    ASSERT_TRUE(h.Open(saved));
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view);
    CPicPage* content = view->GetPage()->GetContent();
    ASSERT_EQ(content->GetNumLayers(), 3);
    std::string scripts;
    for (int i = 0; i < content->GetNumLayers(); ++i)
        scripts += content->GetLayerFromIndex(i)->FindFrame(0)->Actions().GetActionText().ToUtf8() + "|";
    EXPECT_EQ(scripts, "|trace(\"second script\");|trace(\"first script\");|");

    h.ActiveStage()->GetScrollView()->viewport()->setFocus();
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(WaitForLine(h, output, "first script")) << Lines(output);
    EXPECT_TRUE(WaitForLine(h, output, "second script")) << Lines(output);
}

} // namespace framescriptswindow
