// Where the document area's commands go: the four targets, the file and
// publish rows, the grid, guide and snapping switches of the document, and
// the code editor rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "FindReplace/FindReplaceManager.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicFrame.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "StageCommands/ViewCommandHandler.h"
#include "StageCommands/tests/ViewCommandTestSupport.h"
#include "AppDocuments/Documents.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/standin/EmptyPanel.h"
#include "AppFramework/SketchDocModel.h"

using namespace sketchviewtest;
using orrin::uisupport::CommandRegistry;
using orrin::uisupport::EnablementParms;

namespace {


class RoutingDrawingView : public kestopro::DocumentView
{
public:
    RoutingDrawingView(kestopro::BaseDocument& doc, CSketchView* view) : DocumentView(doc), m_view(view) {}
    bool IsKsDocumentView() const override { return true; }
    bool IsTextDocumentView() const override { return false; }
    CSketchView* GetSketchView() override { return m_view; }
    bool CanFileSaveAs() const override { return saveAs; }
    bool saveAs = true;

private:
    CSketchView* m_view;
};

// A script tab: a document view with its code editor, which may hold
// ActionScript that targets a drawing's stage view.
class RoutingScriptView : public kestopro::DocumentView, public kestoauth::TextEditorContainer
{
public:
    explicit RoutingScriptView(kestopro::BaseDocument& doc) : DocumentView(doc) {}
    bool IsKsDocumentView() const override { return false; }
    bool IsTextDocumentView() const override { return true; }
    bool IsASDocumentView() override { return actionScript; }
    CSketchView* GetTargetView() override { return target; }
    bool actionScript = false;
    CSketchView* target = nullptr;
};

class ViewCommandRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewcommandtest::LoadApplicationCommandRegistry();
        handler = ViewCommandHandler::GetInstance();
        view.SetPage(&stage.scene);
        second.SetPage(&stage.scene);
    }
    void TearDown() override
    {
        handler->ActivateDocumentView(nullptr);
        handler->DeactivateView(handler->GetActiveView());
    }
    int32_t Id(const char16_t* name) { return CommandRegistry::Get().CommandIDForName(name); }
    EnablementParms Ask(const char16_t* name) { return viewcommandtest::AskCommand(*handler, name); }
    bool Run(const char16_t* name) { return viewcommandtest::RunCommand(*handler, name); }

    StageDocument stage;
    TestSketchView view;
    TestSketchView second;
    kestopro::BaseDocument base{std::nullopt, u"Untitled-1"};
    RoutingDrawingView drawing{base, &view};
    RoutingDrawingView otherTab{base, &second};
    RoutingScriptView script{base};
    ViewCommandHandler* handler = nullptr;
};

TEST_F(ViewCommandRoutingTest, TwoTabsOfOneDocumentShareGridGuidesAndSnapping)
{
    const char16_t* switches[] = {u"Grid.ShowGrid", u"Guides.ShowGuides", u"Guides.LockGuides",
                                  u"Snapping.SnapToGrid", u"Snapping.SnapToPixels"};
    for (const char16_t* name : switches) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        handler->ActivateDocumentView(&drawing);
        ASSERT_EQ(handler->GetStageNode(), &view);
        ASSERT_NE(view.GetDocument(), nullptr);
        ASSERT_TRUE(handler->HasCommandEnabler(Id(name)));
        const bool before = Ask(name).checked;
        EXPECT_TRUE(Ask(name).enabled);
        handler->ActivateDocumentView(&otherTab);
        EXPECT_EQ(Ask(name).checked, before);
        EXPECT_TRUE(Run(name));
        EXPECT_EQ(Ask(name).checked, !before);
        handler->ActivateDocumentView(&drawing);
        EXPECT_EQ(Ask(name).checked, !before);
    }
    EXPECT_NE(StageOf(stage.doc).GetPaperType(), 0);
    // The Grid, Guides and Snapping dialogs are there for a stage view.
    for (const char16_t* dialog :
         {u"Grid.EditGrid", u"Guides.EditGuides", u"Snapping.EditSnapping", u"Text.FontEmbedding"})
        EXPECT_TRUE(Ask(dialog).enabled);
    // Without a stage view the switches are off.
    handler->ActivateDocumentView(&script);
    EXPECT_FALSE(Ask(u"Grid.ShowGrid").enabled);
    EXPECT_FALSE(Ask(u"Text.FontEmbedding").enabled);
    EXPECT_FALSE(Ask(u"Grid.ShowGrid").checked);
}

TEST_F(ViewCommandRoutingTest, ClearGuidesActsOnTheShownPageOnly)
{
    CDocumentPage other{ModelOf(&stage.doc)};
    other.SetContent(new CPicPage);
    handler->ActivateDocumentView(&drawing);
    EXPECT_FALSE(Ask(u"Guides.ClearGuides").enabled);
    CGuideLine onScene(false, 300);
    stage.content->AddGuide(onScene);
    CGuideLine onOther(true, 500);
    other.GetContent()->AddGuide(onOther);
    EXPECT_TRUE(Ask(u"Guides.ClearGuides").enabled);
    EXPECT_TRUE(Run(u"Guides.ClearGuides"));
    EXPECT_FALSE(StageOf(stage.doc).HasGuides(&stage.scene));
    EXPECT_TRUE(StageOf(stage.doc).HasGuides(&other));
    EXPECT_FALSE(Ask(u"Guides.ClearGuides").enabled);
    other.FreeContents();
}

TEST_F(ViewCommandRoutingTest, PublishGoesToTheDrawingAScriptTabTargets)
{
    // A script tab without a target: nothing happens, the item is disabled.
    handler->ActivateDocumentView(&script);
    EXPECT_EQ(handler->TargetStageView(), nullptr);
    EXPECT_FALSE(Ask(u"File.Publish").enabled);
    EXPECT_TRUE(Run(u"File.Publish"));

    // An ActionScript tab that targets the drawing: the drawing's view
    // publishes (an untitled drawing says so and writes nothing). That the
    // Actions panel's script is saved first is the panel's tests' to show.
    script.actionScript = true;
    script.target = &view;
    handler->ActivateDocumentView(&script);
    EXPECT_EQ(handler->TargetStageView(), &view);
    EXPECT_TRUE(Ask(u"File.Publish").enabled);
    EXPECT_TRUE(Run(u"File.Publish"));
}

TEST_F(ViewCommandRoutingTest, SaveAllAndTemplateFollowTheActiveViewsSaveAs)
{
    for (bool saveAs : {true, false}) {
        SCOPED_TRACE(saveAs);
        drawing.saveAs = saveAs;
        handler->ActivateDocumentView(&drawing);
        EXPECT_EQ(Ask(u"File.SaveAll").enabled, saveAs);
        EXPECT_EQ(Ask(u"File.SaveAs").enabled, saveAs);
        EXPECT_EQ(Ask(u"File.Publish").enabled, saveAs);
        // The template dialog is not there yet: disabled either way.
        EXPECT_FALSE(Ask(u"File.SaveAsTemplate").enabled);
    }
}

TEST_F(ViewCommandRoutingTest, ImportToStageNeedsAPlainDestination)
{
    CPicLayer* layer = stage.AddLayer({5});
    layer->SetCurrent();
    handler->ActivateDocumentView(&drawing);
    EXPECT_TRUE(ViewCommandHandler::ImportToStageAllowed(&view));
    layer->FindFrame(0)->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode));
    EXPECT_FALSE(ViewCommandHandler::ImportToStageAllowed(&view));
    EXPECT_FALSE(ViewCommandHandler::ImportToStageAllowed(nullptr));
    // The importer is not there yet.
    EXPECT_FALSE(Ask(u"Import.ImportToStage").enabled);
}

TEST(ViewCommandVideoPath, ProposedFolders)
{
    namespace fs = std::filesystem;
    const fs::path existing = fs::temp_directory_path();
    const std::u16string there = existing.u16string();
    const std::u16string gone = (existing / "kesto-video-export-gone-folder").u16string();
    const struct {
        const char* name;
        std::u16string stored, path, title, lastOpen, documents, expected;
    } cases[] = {
        {"stored folder", there, u"/movies/Ball.xks", u"Ball.xks", u"", u"", there + u"/Ball"},
        {"stored folder gone: the movie's folder", gone, u"/movies/Ball.xks", u"Ball.xks", u"", u"",
         u"/movies/Ball"},
        {"untitled: the last open folder", u"", u"", u"Untitled-1", there, gone, there + u"/Untitled-1"},
        {"untitled, last open gone: documents", u"", u"", u"Untitled-1", gone, there, there + u"/Untitled-1"},
        {"untitled, nothing there", u"", u"", u"Untitled-1", gone, gone, u"/Untitled-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewCommandHandler::ProposedVideoExportPath(c.stored, c.path, c.title, c.lastOpen, c.documents),
                  c.expected);
    }
}

// Counts the searches run again.
class CountingFind : public kestoauth::FindReplaceManager
{
public:
    void DoFindNext() override { ++searches; }
    int searches = 0;
};

// Builds the Find and Replace panel as an empty one.
class FindPanelFactory : public pellowhost::PanelFactory
{
public:
    pellowhost::PanelRef ConstructPanel(pellowhost::ITabType id) override
    {
        if (id == pellowhost::kFindReplacePanel)
            return std::make_shared<pellowhost::EmptyPanel>(id, u"Find and Replace");
        return PanelFactory::ConstructPanel(id);
    }
};

// Without a code editor the find rows are the stage's (the code editor's
// own are in ViewCommandEditorRoutingTest.cpp).
TEST_F(ViewCommandRoutingTest, FindRowsWithoutACodeEditorGoToTheStage)
{
    // The stage: Find Next runs the panel's search again, nothing without
    // one; Find Previous is offered and does nothing.
    handler->ActivateDocumentView(&drawing);
    EXPECT_TRUE(Ask(u"Edit.FindNext").enabled);
    EXPECT_TRUE(Ask(u"Edit.FindPrev").enabled);
    EXPECT_TRUE(Run(u"Edit.FindNext"));
    {
        CountingFind find;
        EXPECT_TRUE(Run(u"Edit.FindNext"));
        EXPECT_TRUE(Run(u"Edit.FindPrev"));
        EXPECT_EQ(find.searches, 1);
    }
    EXPECT_EQ(kestoauth::FindReplaceManager::sInstance, nullptr);

    // Find and Replace shows and hides the panel, and is off where there is
    // no panel to show (or no panel host).
    ASSERT_EQ(pellowhost::PanelManager::PeekInstance(), nullptr);
    EXPECT_FALSE(Ask(u"Edit.FindAndReplace").enabled);
    EXPECT_TRUE(Run(u"Edit.FindAndReplace"));
    PELLOWSetMainScreenVisibleFrame({0, 0, 1400, 900});
    auto workspace = std::make_unique<pellowhost::PellowWorkspace>(nullptr);
    ASSERT_TRUE(workspace->InitializePellowContainers({0, 0, 1400, 900}));
    pellowhost::PanelManager& manager = pellowhost::PanelManager::Instance();
    manager.SetFactory(std::make_unique<FindPanelFactory>());
    workspace->ShowWorkspace();
    ASSERT_NE(manager.ShowPanel(pellowhost::kFindReplacePanel, pellowhost::PanelManager::kShow), nullptr);
    ASSERT_TRUE(manager.IsPanelShown(pellowhost::kFindReplacePanel));
    EXPECT_TRUE(Ask(u"Edit.FindAndReplace").enabled);
    for (bool shown : {false, true, false}) {
        EXPECT_TRUE(Run(u"Edit.FindAndReplace"));
        EXPECT_EQ(manager.IsPanelShown(pellowhost::kFindReplacePanel), shown);
    }
    workspace.reset();
}

} // namespace
