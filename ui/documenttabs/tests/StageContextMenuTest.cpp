// The stage's context menu in the main window: a right click makes the
// selection follow it, opens the menu that fits (a presenter stands in for
// the user) and runs the chosen command through the command chain.
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/StageWindowFixture.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "kestopro/workspace/ContextMenu.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/QtFront.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "nubraui/ui/QtSubView.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"
#include "revozodod/UTF.h"
#include "Utility/DialogHandler.h"
#include "shell/AlertHandlers.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "shell/WelcomeExample.h"

namespace {

namespace fs = std::filesystem;

// Answers for the user: records the menus shown and chooses the item of a
// named command, or dismisses the menu.
class ContextMenuAnswerer : public nubraui::ui::ContextMenuPresenter {
public:
    std::int32_t Present(const orrin::uisupport::Menu& menu, nubraui::ui::UI_Node*, nubraui::ui::PointF) override
    {
        shown.push_back(menu.GetID());
        if (choose.empty())
            return 0;
        const std::int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(choose);
        const orrin::uisupport::MenuItem* item = Find(menu, id);
        chosenEnabled = item && item->enabled;
        return item ? id : 0;
    }
    // The item of the command in the menu or its submenus.
    static const orrin::uisupport::MenuItem* Find(const orrin::uisupport::Menu& menu, std::int32_t id)
    {
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            const orrin::uisupport::MenuItem& item = menu.GetItem(i);
            if (item.kind == orrin::uisupport::MenuItem::Kind::kCommand && item.commandID == id)
                return &item;
            if (item.submenu)
                if (const orrin::uisupport::MenuItem* inner = Find(*item.submenu, id))
                    return inner;
        }
        return nullptr;
    }
    std::vector<std::u16string> shown;
    std::u16string choose;
    bool chosenEnabled = false;
};

const char16_t* const kStageContextMenus[] = {
    u"cmSketchviewShapeHint", u"cmSketchviewDefault", u"cmSketchviewShape",  u"cmSketchviewGroup",
    u"cmSketchviewSymbol",    u"cmSketchviewButton",  u"cmSketchviewBitmap", u"cmSketchviewVideo",
    u"cmSketchviewText",      u"cmSketchviewTextActive",
};

class StageContextMenuTest : public StageWindowTest {
protected:
    void SetUp() override
    {
        StageWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        nubraui::ui::SetContextMenuPresenter(&answerer);
    }
    void TearDown() override
    {
        nubraui::ui::SetContextMenuPresenter(nullptr);
        StageWindowTest::TearDown();
    }
    // A press of a mouse button at a point of the page (twips).
    void PressAt(SketchViewPanel* panel, int32_t x, int32_t y, Qt::MouseButton button)
    {
        TarvelSketchView* view = panel->GetSketchView();
        QWidget* viewport = panel->GetScrollView()->viewport();
        MATRIX m;
        view->DocToDevice(&m, false, false);
        const SPOINT in{x, y};
        SPOINT out;
        MatrixTransformPoint(&m, &in, &out);
        const QPointF at(out.x, out.y);
        QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), button, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
        Settle();
    }
    std::u16string UndoText()
    {
        orrin::uisupport::EnablementParms parms;
        parms.commandID = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Edit.Undo");
        parms.enabled = true;
        orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms);
        return parms.enabled ? parms.itemText : std::u16string();
    }

    ContextMenuAnswerer answerer;
};

// Every menu resource is there, readable, and names only commands the
// registry knows.
TEST_F(StageContextMenuTest, EveryStageMenuResourceNamesKnownCommands)
{
    kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    ASSERT_TRUE(resources);
    for (const char16_t* name : kStageContextMenus) {
        const std::string ascii = revozodod::utility::UTF16to8(name);
        SCOPED_TRACE(ascii);
        const std::optional<std::string> text = resources->GetText(ascii, "xml");
        ASSERT_TRUE(text);
        orrin::uisupport::UI_XMLMenuParser parser;
        parser.LoadMenus(*text, ascii, orrin::uisupport::CommandRegistry::Get());
        std::shared_ptr<orrin::uisupport::Menu> menu = parser.GetMenuForID(name);
        ASSERT_TRUE(menu);
        std::vector<std::shared_ptr<orrin::uisupport::Menu>> open{menu};
        int commands = 0;
        while (!open.empty()) {
            std::shared_ptr<orrin::uisupport::Menu> m = open.back();
            open.pop_back();
            for (int i = 0; i < m->GetItemCount(); ++i) {
                const orrin::uisupport::MenuItem& item = m->GetItem(i);
                if (item.submenu)
                    open.push_back(item.submenu);
                if (item.kind == orrin::uisupport::MenuItem::Kind::kCommand) {
                    ++commands;
                    EXPECT_NE(item.commandID, 0) << revozodod::utility::UTF16to8(item.commandName);
                }
            }
        }
        EXPECT_GT(commands, 0);
    }
}

// A right click on the rectangle selects its fill and opens the shape
// menu, whose Delete removes it; a right click on the empty stage is one
// "Select None" step and opens the default menu; a dismissed menu runs
// nothing.
TEST_F(StageContextMenuTest, ARightClickSelectsOpensTheMenuThatFitsAndRunsOnlyAChosenCommand)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    const int* r = kestopro::kWelcomeRect;
    const int32_t cx = (r[0] + r[2]) * 10, cy = (r[1] + r[3]) * 10;

    // Dismissed: the fill is selected, nothing else happens.
    PressAt(panel, cx, cy, Qt::RightButton);
    ASSERT_EQ(answerer.shown, std::vector<std::u16string>{u"cmSketchviewShape"});
    EXPECT_TRUE(view->HasSelection(CSketchView::kSelShapeOrFloater, false));
    const std::u16string undoAfterSelect = UndoText();

    // The empty stage: the selection goes in one step, the default menu opens.
    PressAt(panel, 500 * 20, 380 * 20, Qt::RightButton);
    ASSERT_EQ(answerer.shown.size(), 2u);
    EXPECT_EQ(answerer.shown[1], u"cmSketchviewDefault");
    EXPECT_FALSE(view->HasSelection(CSketchView::kSelShapeOrFloater | CSketchView::kSelObject, false));
    EXPECT_EQ(UndoText(), u"Undo Select None");
    EXPECT_NE(undoAfterSelect, UndoText());

    // Chosen: Delete from the shape menu removes the fill under the click.
    answerer.choose = u"Edit.Clear";
    PressAt(panel, cx, cy, Qt::RightButton);
    ASSERT_EQ(answerer.shown.size(), 3u);
    EXPECT_EQ(answerer.shown[2], u"cmSketchviewShape");
    EXPECT_TRUE(answerer.chosenEnabled);
    EXPECT_EQ(UndoText(), u"Undo Delete");
    CSketchViewTarget target;
    target.point = SPOINT{cx, cy};
    EXPECT_FALSE(view->FindTarget(&target));
}

// The snapping and view options from the menus: their check marks follow,
// and a new document starts from the last snapping choices.
TEST_F(StageContextMenuTest, SnappingAndViewOptionsShowTheirStateAndSnapChoicesCarryToNewDocuments)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    auto checked = [](const char16_t* command) {
        orrin::uisupport::EnablementParms parms;
        parms.commandID = orrin::uisupport::CommandRegistry::Get().CommandIDForName(command);
        parms.enabled = true;
        orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms);
        EXPECT_TRUE(parms.enabled) << revozodod::utility::UTF16to8(command);
        return parms.checked;
    };
    auto run = [](const char16_t* command) {
        const std::int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(command);
        return id != 0 && orrin::uisupport::CommandRouter::Get().HandleCommand(id);
    };
    for (const char16_t* command : {u"Snapping.SnapToGrid", u"Snapping.SnapToGuides", u"View.HideEdges"}) {
        SCOPED_TRACE(revozodod::utility::UTF16to8(command));
        const bool before = checked(command);
        ASSERT_TRUE(run(command));
        EXPECT_NE(before, checked(command));
    }
    const bool grid = view->GetDocument()->GetSnapToGrid();
    const bool guides = view->GetDocument()->GetSnapToGuides();

    // View > Pasteboard on shows the whole stage and keeps the choice in
    // the document; off is 100 %.
    view->SetPasteboardMode(CStageView::kStageOnly);
    ASSERT_TRUE(run(u"View.Pasteboard"));
    EXPECT_TRUE(checked(u"View.Pasteboard"));
    EXPECT_TRUE(view->GetDocument()->GetDisplayFlags() & 4);
    ASSERT_TRUE(run(u"View.Pasteboard"));
    EXPECT_FALSE(checked(u"View.Pasteboard"));
    EXPECT_FALSE(view->GetDocument()->GetDisplayFlags() & 4);
    EXPECT_EQ(view->GetScale(), view->Scale100());

    // A new document reads the keys the switches wrote.
    app->OpenDocument(nullptr);
    Settle();
    auto* fresh = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(fresh);
    ASSERT_NE(fresh, panel);
    EXPECT_EQ(fresh->GetSketchView()->GetDocument()->GetSnapToGrid(), grid);
    EXPECT_EQ(fresh->GetSketchView()->GetDocument()->GetSnapToGuides(), guides);
    // Put the switches back for the tests that follow.
    ASSERT_TRUE(run(u"Snapping.SnapToGrid"));
    ASSERT_TRUE(run(u"Snapping.SnapToGuides"));
}

// A right click on a text of the text example opens the text menu; its Size
// item resizes the text in one "Font Size" step and is checked afterwards.
TEST_F(StageContextMenuTest, TheTextMenuOfARightClickedTextSetsItsSize)
{
    const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / "Text" / "Text.xks";
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    answerer.choose = u"TextSize.Size36";
    PressAt(panel, 2400, 800, Qt::RightButton);
    ASSERT_EQ(answerer.shown, std::vector<std::u16string>{u"cmSketchviewText"});
    EXPECT_TRUE(answerer.chosenEnabled);
    EXPECT_EQ(UndoText().rfind(u"Undo Font Size", 0), 0u);
    orrin::uisupport::EnablementParms parms;
    parms.commandID = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"TextSize.Size36");
    parms.enabled = true;
    orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms);
    EXPECT_TRUE(parms.enabled);
    EXPECT_TRUE(parms.checked);
}


// A right click on the Media example's button opens the one-instance menu,
// whose Export PNG Sequence... asks for a file and writes the button's four
// frames as numbered images that pngcheck passes.
TEST_F(StageContextMenuTest, TheInstanceMenuExportsTheButtonsFramesAsNumberedImages)
{
    const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / "Media" / "Media.xks";
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    const fs::path scratch = fs::temp_directory_path() / ("kesto_stage_png_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // The application's own dialog answers: the PNG options are accepted.
    kestopro::KsKestoDialogHandler dialogs;
    kestoprocore::ui::InstallMasterKestoDialogHandler(&dialogs);
    int asked = 0;
    nubraui::dialogs::FileDialogBackend previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            ++asked;
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths.push_back(revozodod::utility::UTF8to16((scratch / "play.png").string()));
            return result;
        });
    answerer.choose = u"Symbol.ExportPNGSequence";
    // The button lies at 400, 40 px and is 100 by 40 px.
    PressAt(panel, 450 * 20, 60 * 20, Qt::RightButton);
    nubraui::dialogs::SetFileDialogBackend(previous);
    kestoprocore::ui::InstallMasterKestoDialogHandler(nullptr);
    ASSERT_EQ(answerer.shown, std::vector<std::u16string>{u"cmSketchviewButton"});
    EXPECT_TRUE(answerer.chosenEnabled);
    EXPECT_EQ(asked, 1);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(scratch))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"play0001.png", "play0002.png", "play0003.png", "play0004.png"}));
    for (const std::string& name : files) {
        const std::string command = "pngcheck -q '" + (scratch / name).string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    fs::remove_all(scratch);
}

} // namespace
