// The Scene panel in the whole main window, offscreen: Window > Scene on
// the Welcome example lists its scene; New, Duplicate, a drag and a rename
// are one step each that Undo walks back; the scenes survive saving as a
// document folder and as a binary document, and File > Publish writes
// their names into the movie, as python3-yaswfp reads it.
#include "shell/tests/window/AppWindowHarness.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SketchView/SceneModel.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "Publish/PubFormatsProperties.h"
#include "TarvelPanels/ScenePanel.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoauth::SceneModel;
using kestotest::AppWindowHarness;

std::string SceneNames(CSketchDoc* doc)
{
    std::string out;
    for (CDocumentPage* page = SceneModel::FirstDocPage(doc); page; page = SceneModel::NextDocPage(page))
        out += (out.empty() ? "" : ",") + page->GetName().ToUtf8();
    return out;
}

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

class ScenePanelWindowTest : public ::testing::Test {
protected:
    bool SaveAs(const fs::path& path)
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
    size_t Steps(CSketchDoc* doc) const
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        doc->GetUndoDescriptors(undo, redo, out);
        return undo.size();
    }

    AppWindowHarness h{"kesto_shell_scene_tests"};
};

TEST_F(ScenePanelWindowTest, WindowSceneEditsTheScenesThatSaveAndPublish)
{
    const fs::path scratch = kestotest::ScratchFolder("scene-panel-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    ASSERT_TRUE(h.Open(scratch / "Welcome" / "Welcome.xks"));
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();

    ASSERT_TRUE(h.Choose({"Window", "Scene"}));
    h.Settle();
    kestoauth::ScenePanel* panel = kestoauth::ScenePanel::FindFirst();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(pellowhost::PanelManager::Instance().IsPanelShown(kestoauth::ScenePanel::kPanelID));
    kestoauth::SceneList* list = panel->GetSceneList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetTopLevelRows().size(), 1u);
    EXPECT_EQ(list->GetCellString(list->GetTopLevelRows()[0].get(), 0), u"Scene 1");
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    view->grab().toImage().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "scene-panel.png").string()));

    // New, Duplicate on the new scene, a drag of the copy to the top and a
    // rename: one step each.
    const size_t before = Steps(doc);
    panel->GetAddButton()->Click();
    h.Settle();
    EXPECT_EQ(SceneNames(doc), "Scene 1,Scene 2");
    EXPECT_EQ(Steps(doc), before + 1);
    panel->GetDuplicateButton()->Click();
    h.Settle();
    EXPECT_EQ(SceneNames(doc), "Scene 1,Scene 2,Scene 2 copy");
    EXPECT_EQ(Steps(doc), before + 2);
    ASSERT_EQ(list->GetTopLevelRows().size(), 3u);
    list->DropReorderItem(list->GetTopLevelRows()[2].get(), list->GetTopLevelRows()[0].get());
    h.Settle();
    EXPECT_EQ(SceneNames(doc), "Scene 2 copy,Scene 1,Scene 2");
    EXPECT_EQ(Steps(doc), before + 3);
    // A double click opens the name's editor; typing and Return rename.
    list->NotifyOfRowDoubleClicked(list->GetTopLevelRows()[0].get(), {}, 0, 2);
    h.Settle();
    auto* editor = dynamic_cast<nubraui::controls::UI_TextEdit*>(list->GetCellEditor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetText(), u"Scene 2 copy");
    editor->UI_UserEditedText(u"Intro");
    editor->UI_UserCommitted(nubraui::controls::UI_TextEdit::kCommitReturn);
    h.Settle();
    EXPECT_EQ(SceneNames(doc), "Intro,Scene 1,Scene 2");
    EXPECT_EQ(Steps(doc), before + 4);

    // Undo walks them back one by one, Redo forward again.
    const char* back[] = {"Scene 2 copy,Scene 1,Scene 2", "Scene 1,Scene 2,Scene 2 copy", "Scene 1,Scene 2",
                          "Scene 1"};
    for (const char* expected : back) {
        doc->Undo();
        h.Settle();
        EXPECT_EQ(SceneNames(doc), expected);
    }
    for (int i = 0; i < 4; ++i)
        doc->Redo();
    h.Settle();
    ASSERT_EQ(SceneNames(doc), "Intro,Scene 1,Scene 2");
    EXPECT_EQ(list->GetTopLevelRows().size(), 3u) << "the list follows the document";

    // Saved as a document folder and as a binary document, reopened.
    const fs::path folder = scratch / "Scenes" / "Scenes.xks";
    fs::create_directories(folder.parent_path());
    ASSERT_TRUE(SaveAs(folder));
    const fs::path binary = scratch / "Scenes.ksa";
    ASSERT_TRUE(SaveAs(binary));
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    for (const fs::path& path : {folder, binary}) {
        ASSERT_TRUE(h.Open(path)) << path;
        EXPECT_EQ(SceneNames(h.app.GetActiveSketchView()->GetDocument()), "Intro,Scene 1,Scene 2") << path;
        if (path == binary)
            break;
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }

    // File > Publish: the movie names its scenes.
    CPubFormatsProperties formats;
    formats.Init(h.app.GetActiveSketchView()->GetDocument());
    formats.Load();
    formats.enabled[CPubFormatsProperties::kSwf] = true;
    formats.Save();
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    const fs::path movie = scratch / "Scenes.swf";
    ASSERT_TRUE(fs::exists(movie));
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null"), 0) << "python3-yaswfp is missing";
    const std::string names = Output(
        "/usr/bin/python3 -c \"import sys; from yaswfp import swfparser as p; "
        "t = [t for t in p.parsefile(sys.argv[1]).tags if getattr(t, 'name', '') == 'DefineSceneAndFrameLabelData'][0]; "
        "print(','.join(getattr(t, 'Name%d' % (i + 1)) for i in range(t.SceneCount)))\" '" +
        movie.string() + "'");
    EXPECT_EQ(names, "Intro,Scene 1,Scene 2\n");
}

}  // namespace
