// The Library panel's commands in the real main window, offscreen: deleting
// with and without the many-items question, the enabling rules, New Folder
// and Select Unused Items, the context menus of each kind of selection, the
// selection steps, the preview pane and its playback, the buttons and the
// undo of a shown document's library steps.
#include <QAction>
#include <QApplication>
#include <QDialog>

#include <optional>
#include <QTimer>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ActionscriptEditor/ScriptSelector.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "AppFramework/SketchDocHistory.h"
#include "Library/panel/DialogLibraryItemTree.h"
#include "Dialogs/ItemTree.h"
#include "Dialogs/UserPropertyParameterTree.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/ItemTreeClicks.h"
#include "nubraui/dialogs/MessageBox.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/FontManagerBase.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/panel/ExternalLibraryPanel.h"
#include "Library/panel/LibraryItemPreview.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/panel/LibraryItemModel.h"
#include "Library/panel/LibraryPanel.h"
#include "Library/panel/LibraryPanelController.h"
#include "Library/panel/LibraryPanelModel.h"
#include "Library/panel/LibraryPanelTreeController.h"
#include "Library/panel/LibrarySelector.h"
#include "Library/panel/LibraryPanelParts.h"
#include "ui/UI_TarvelControls_Kesto/ButtonPlacard.h"
#include "TarvelDialogs/BitmapPropertiesDialog.h"
#include "TarvelDialogs/SoundPropertiesDialog.h"
#include "TarvelDialogs/SoundSettingsIlskDialog.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "Dialogs/LinkagePropertiesModel.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/LaunchAndEditLibraryItem.h"
#include "ImportExport/SoundSettings.h"
#include "ObjectStore/SwfPage.h"
#include "Dialogs/FontEmbeddingIlskDialog.h"
#include "TarvelDialogs/VideoPropertiesIlskDialog.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/MediaSound.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "ObjectStore/MediaBits.h"
#include "nubraui/controls/Dialog.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"
#include "ObjectStore/DocumentPage.h"
#include "Utility/MasterHandlers.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/PropertyInstance.h"
#include "ObjectStore/PicSwf.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageManager.h"
#include "LiveStage/SharedQXBitmapPlayer.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "AppFramework/SketchDocPlayers.h"
#include "SwfReader/SwfMovie.h"
#include "SwfReader/SwfReader.h"
#include "Library/LinkageProps.h"
#include "SWFExport/VectorExport.h"
#include "SwcImport/SwcImporter.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "nubraui/ui/NodeBuilder.h"
#include "mivrel/CmdUI.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "orrin/Menus.h"
#include "Utility/DialogHandler.h"
#include "shell/AlertHandlers.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppMessages/Messages.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TestMovie/tests/TestPlayers.h"

namespace {

// The folder tree of the open Move to Folder dialog (the dialogs' library
// tree, made as in the application).
tarvel::controls::DialogLibraryItemTree* FolderTree(nubraui::controls::UI_Dialog& window)
{
    // The lookup by id gives a general view, and the cast turns it into null when the view is
    // missing or of another class. The modal drivers assert on this pointer before they hand the
    // window on, so the scripted actions that call FolderTree again can use the result without a
    // check of their own.
    return dynamic_cast<tarvel::controls::DialogLibraryItemTree*>(
        nubraui::controls::FindViewByID(window, "UI_TREE"));
}

// Reads column 0 of the rows CountRows(false) counts, in row order. Names are taken as they stand,
// so a folder listed twice gives two equal entries; the counts of 0 for "Binned" and 1 for "Old"
// in the Move to test rest on that.
std::vector<std::u16string> FolderNames(tarvel::controls::DialogLibraryItemTree& tree)
{
    std::vector<std::u16string> names;
    for (size_t i = 0; i < tree.CountRows(false); ++i)
        names.push_back(tree.GetCellString(tree.GetRow(i), 0));
    return names;
}

// Selects the folder's row as a click does; false when it has none.
bool ClickFolder(tarvel::controls::DialogLibraryItemTree& tree, const std::u16string& name)
{
    // The first row whose text equals the name wins, so two folders of one name cannot be told
    // apart here. The old selection is dropped before the new row is selected, which leaves one
    // chosen row for the moment the dialog's default button is pressed.
    for (size_t i = 0; i < tree.CountRows(false); ++i)
        if (tree.GetCellString(tree.GetRow(i), 0) == name) {
            tree.DeselectAllRows(false);
            tree.SelectRow(tree.GetRow(i), true, true);
            return true;
        }
    return false;
}

namespace fs = std::filesystem;
using tarvel::LibraryPanelController;
using Commands = tarvel::LibraryPanelController;
using nubraui::ui::MouseEvent;
namespace msg = ksadocmodel::messaging;

// GetNameForLibrary fills a CString passed in. The UTF-8 copy lets the tests compare with plain
// literals and lets a failed check print a readable name.
std::string CommandsItemName(const CLibraryItem* item)
{
    CString name;
    item->GetNameForLibrary(name);
    return name.ToUtf8();
}

// A linear search in the library's own order that gives the first match, or null. Different
// folders may hold items of the same name, so a test that adds a second "Ball" looks up the symbol
// before it makes the folder of that name, and keeps the pointer.
CLibraryItem* CommandsItemNamed(CSketchDoc* doc, const char* name)
{
    for (CLibraryItem* item : doc->GetLibraryController()->GetItems())
        if (CommandsItemName(item) == name)
            return item;
    return nullptr;
}

// Follows m_older from the current step back to the oldest one. Undone steps are not on this
// chain: with three steps recorded the count is 3, after one Undo it is 2, and after Redo it is 3
// again. The tests therefore compare counts taken before and after an action, not absolute values.
int CommandsStepCount(const CSketchDoc* doc)
{
    int count = 0;
    for (CUndoTransaction* t = doc->GetCurrentUndo(); t; t = t->m_older)
        ++count;
    return count;
}

// Answers every context menu with a command (0: dismissed) and keeps the
// texts it showed ("-" for a separator) and their states.
class CommandsMenuAnswerer : public nubraui::ui::ContextMenuPresenter {
public:
    // Replaces the texts and states of the menu shown before, so a test reads the latest menu. The
    // two lists stay parallel: a separator adds "-" to one and false to the other. The answer is
    // given whatever the menu holds, so a test can also pick a command whose entry is disabled and
    // check that the panel ignores it.
    std::int32_t Present(const orrin::uisupport::Menu& menu, nubraui::ui::UI_Node*, nubraui::ui::PointF) override
    {
        shown.clear();
        enabled.clear();
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            const auto& item = menu.GetItem(i);
            const bool separator = item.kind == orrin::uisupport::MenuItem::Kind::kSeparator;
            shown.push_back(separator ? std::string("-") : CString(item.text.c_str()).ToUtf8());
            enabled.push_back(!separator && item.enabled);
        }
        ++count;
        return choose;
    }
    std::vector<std::string> shown;
    std::vector<bool> enabled;
    // Stays in force for later menus too. Tests set it just before a right-click and put it back
    // to 0 right after, since otherwise the next menu opened would run the same command.
    std::int32_t choose = 0;
    // Runs on for the life of the fixture, so tests note its value first and expect one more after
    // a click. That tells a menu that was shown apart from texts left over from an earlier one.
    int count = 0;
};

// Keeps the texts of the application's message boxes, answering OK.
class CommandsAlertRecorder : public kestoprocore::alerts::AlertHandler {
public:
    // Takes the place of the application's alert handler while the object lives and puts the
    // earlier one back in the destructor. Recorders must therefore end in the reverse order of
    // their creation; declaring one inside a loop body gives each case an empty list.
    CommandsAlertRecorder() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~CommandsAlertRecorder() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::u16string> shown;

protected:
    // Nothing is put on screen, so a refused name cannot block the test on a box. The caller gets
    // OK and the text stays in the list for the check.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(text);
        return alertstyle::kAnswerOk;
    }

private:
    AlertHandler* m_previous = nullptr;
};

// A drag loop that drops what it carries on a panel at a point.
class CommandsScriptedDrag : public nubraui::controls::OutgoingDrag {
public:
    // `ours`: a drag of this application, as the toolkit's own drags are.
    CommandsScriptedDrag(nubraui::ui::UI_SubView* target, nubraui::ui::PointF at, bool ours = false)
        : m_target(target), m_at(at)
    {
        // Goes to the target with the data and is set before the loop starts. DragRows leaves it
        // false unless told otherwise; the drop on the stage sets it true.
        m_data.fromThisApplication = ours;
    }
    // The bytes are kept by type, so a second call with the same type replaces the first. Nothing
    // reaches the target until DoDragAndDrop runs.
    void PutAsBytes(const std::string& type, const std::vector<uint8_t>& bytes) override { m_data.data[type] = bytes; }
    void SetDragImage(const nubraui::drawbot::BufferImageP&, nubraui::ui::PointF) override {}
    // The whole drag takes place inside this call, at the point given to the constructor and not
    // where the mouse is. A target that refuses the data is not asked to drop it, and the result
    // is then "none"; otherwise the allowed operations come back unchanged.
    int DoDragAndDrop(int allowed) override
    {
        return m_target->UI_AcceptsDrop(m_data) && m_target->UI_DoDrop(m_at, m_data)
                   ? allowed
                   : nubraui::controls::kDropOperationNone;
    }

private:
    nubraui::ui::UI_SubView* m_target;
    nubraui::ui::PointF m_at;
    nubraui::ui::UI_SubView::DropData m_data;
};

// The fixture starts the application's main window with the Tween example open and its library in
// the panel, and keeps raw pointers to the document, the panel, its tree and its commands. They
// belong to the objects they were fetched from and must not be used after TearDown has closed the
// window. A test that closes the documents has to look its document up again.
class LibraryPanelCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel's registration is handed to the harness as a callback, so that the panel
        // manager knows the panel by the time the code below asks for it or opens it from the
        // Window menu.
        h = std::make_unique<kestotest::MainWindowHarness>("kesto_LibraryPanel_commands_tests",
                                                          [] { tarvel::RegisterLibraryPanel(); });
        // A set window size keeps the panel's geometry the same from run to run. Many tests
        // compute click points from row rectangles and from the panel's height.
        h->Show(QSize(1400, 900));
        // The stage movie is in the application's configuration before the
        // document opens, so its live stage plays from the start (a fresh
        // build has none until a program writes it).
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        tween = Open("Tween");
        ASSERT_TRUE(tween);
        // The panel may be open already from the start of the window; otherwise the Window menu's
        // Library entry opens it. Triggering the entry without the check could toggle an open
        // panel away, so it runs just when the manager has no such panel.
        auto& manager = pellowhost::PanelManager::Instance();
        if (!manager.GetPanel(tarvel::LibraryPanel::kID))
            if (QAction* item = h->FindMenuItem(QStringLiteral("Window"),
                                                [](QAction* a) { return a->text() == QStringLiteral("Library"); }))
                item->trigger();
        h->Settle();
        // Asked for again after the events have settled, because the panel may have been made by
        // the menu entry a moment ago. The assertions stop the set-up here, before the panel's
        // tree and commands are read through a null pointer.
        panel = dynamic_cast<tarvel::LibraryPanel*>(manager.GetPanel(tarvel::LibraryPanel::kID).get());
        ASSERT_TRUE(panel);
        panel->ShowDocument(tween);
        // Both are cached once the panel shows Tween. Tests that turn the panel to another
        // document go on using the same tree and commands, since these belong to the panel and not
        // to the document.
        tree = panel->GetTree();
        commands = panel->GetCommands();
        nubraui::ui::SetContextMenuPresenter(&menus);
        LibraryPanelController::m_dialogIsOpen = false;
    }
    // Undoes the process-wide state in which a test may have ended early: the menu presenter
    // points at a member of this fixture, the dialog flag is a static shared by the Library
    // panels, and the current tool belongs to a singleton. The window is closed last, while the
    // fixture still exists.
    void TearDown() override
    {
        nubraui::ui::SetContextMenuPresenter(nullptr);
        LibraryPanelController::m_dialogIsOpen = false;
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        h->Close();
    }
    // Builds the path from the name twice, so "Tween" opens Tween/Tween.xks in the examples
    // folder. The document returned is the one of the active stage view, or null without one.
    // Opening makes that drawing active, which is why tests call ShowDocument afterwards when the
    // panel must show another.
    CSketchDoc* Open(const char* example)
    {
        h->Open(fs::path(KESTO_EXAMPLES_DIR) / example / (std::string(example) + ".xks"));
        kestopro::App& app = h->app;
        return app.GetActiveSketchView() ? app.GetActiveSketchView()->GetDocument() : nullptr;
    }
    // Sets the selection to exactly these items, and to nothing for an empty list. RevealItems
    // comes before SelectItems so that an item inside a closed folder has its row shown when it is
    // selected. Items made since the last refresh need panel->Sync() first, or the tree has no row
    // for them.
    void Select(const std::vector<CLibraryItem*>& items)
    {
        tree->DeselectAllRows(false);
        TVectorOfLibraryItems list;
        for (CLibraryItem* item : items)
            list.push_back(item);
        tree->RevealItems(list);
        tree->SelectItems(list, false, true);
    }
    // The folder is made at the top level and then moved by writing its parent id directly. The
    // tree is not told of this, so the callers run panel->Sync() before they select the folder or
    // compute its row.
    CLibraryFolder* Folder(CSketchDoc* doc, const char* name, CLibraryItem* parent = nullptr)
    {
        CLibraryFolder* folder = doc->MakeLibraryFolder(CString::FromUtf8(name));
        if (parent)
            folder->SetParentID(parent->GetID());
        return folder;
    }
    // Right-clicks the panel: on the first selected row, or below the rows.
    void RightClick(float y)
    {
        // The menu is answered inside these calls, so menus.shown is ready when RightClick
        // returns. The click lies 40 pixels from the left edge; for a row the caller gives RowY of
        // an item, and for the empty space a height just above the buttons.
        panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kPress, 2, 1, {40, y}, 0));
        panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kRelease, 2, 1, {40, y}, 0));
    }
    // Drags the selected rows of a panel (pressed on `from`) and drops
    // them on `target` at a point.
    void DragRows(tarvel::LibraryPanel* source, CLibraryItem* from, nubraui::ui::UI_SubView* target,
                  nubraui::ui::PointF at, bool ours = false)
    {
        // The drag factory is global. The scripted drag refers to this call's arguments by
        // reference, so the earlier factory has to be put back before the function returns.
        auto previous = nubraui::controls::SetDragFactory(
            [&](const MouseEvent&) { return std::make_unique<CommandsScriptedDrag>(target, at, ours); });
        tarvel::LibraryItemTree* rows = source->GetTree();
        // The row must exist, and the items to be dragged must be selected already: the press
        // lands on one row, and the drag carries the whole selection.
        const auto cell = rows->GetTreeRow(from)->GetCellRect(0);
        // Turns the row's place in the tree into a point of the panel: the tree's top plus the
        // cell's top and half its height, less the scroll. With the tree at 100, a cell at 40 that
        // is 20 high and a scroll of 10, the press is at 140.
        const nubraui::ui::PointF p{cell.x + 30,
                                    source->GetTreeTop() + cell.y + cell.height * 0.5f - source->GetScroll()};
        source->UI_DoMouseEvent(source, MouseEvent(MouseEvent::kPress, 1, 1, p, 0));
        // The move away from the pressed point is what turns the press into a drag. Where it goes
        // does not matter for the drop, which the scripted drag makes at its own point.
        source->UI_DoMouseEvent(source, MouseEvent(MouseEvent::kMove, 1, 0, {p.x + 20, p.y + 12}, 0));
        source->UI_DoMouseEvent(source, MouseEvent(MouseEvent::kRelease, 1, 1, {p.x + 20, p.y + 12}, 0));
        nubraui::controls::SetDragFactory(previous);
    }
    // The middle of the item's row in panel coordinates, by the same sum as in DragRows. It
    // changes with scrolling, with opened folders and with a rebuilt tree, so it is computed right
    // before a click and not kept.
    float RowY(CLibraryItem* item)
    {
        const auto cell = tree->GetTreeRow(item)->GetCellRect(0);
        return panel->GetTreeTop() + cell.y + cell.height * 0.5f - panel->GetScroll();
    }

    std::unique_ptr<kestotest::MainWindowHarness> h;
    CSketchDoc* tween = nullptr;
    tarvel::LibraryPanel* panel = nullptr;
    tarvel::LibraryItemTree* tree = nullptr;
    LibraryPanelController* commands = nullptr;
    CommandsMenuAnswerer menus;
};

TEST_F(LibraryPanelCommands, DeleteAsksAboveThirtyItemsAndThenEmptiesTheHistory)
{
    // The fields say how the folders are laid out, what is pressed and what must follow.
    // topFolders and inner are used one at a time in the cases; the code below adds them up so
    // that the folder that holds the inner ones counts as an item too.
    struct Case {
        const char* name;
        int topFolders;    // folders at the top level, all selected
        int inner;         // folders inside one selected folder
        unsigned press;    // the answer to the question (0: closed)
        bool asks;
        bool deletes;
    };
    // The limit lies between 30 and 31: thirty items go without a question and as a step that can
    // be undone, thirty-one bring the question. The case with inner folders has just one selected
    // row, which shows that the contents are counted and not the rows.
    const Case cases[] = {
        {"thirty", 30, 0, 0, false, true},
        {"thirty-one, yes", 31, 0, nubraui::dialogs::UI_MessageBox::kButtonYes, true, true},
        {"a folder of forty counts 41", 0, 40, nubraui::dialogs::UI_MessageBox::kButtonYes, true, true},
        {"no", 31, 0, nubraui::dialogs::UI_MessageBox::kButtonNo, true, false},
        {"closed", 31, 0, 0, true, false},
    };
    // The cases share one document, so each must leave no folders behind; the clean-up at the end
    // of the body sees to that. Names such as "Top 0" are used again in the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CLibraryItem*> selected;
        for (int i = 0; i < c.topFolders; ++i)
            selected.push_back(Folder(tween, ("Top " + std::to_string(i)).c_str()));
        if (c.inner) {
            CLibraryFolder* outer = Folder(tween, "Outer");
            for (int i = 0; i < c.inner; ++i)
                Folder(tween, ("Inner " + std::to_string(i)).c_str(), outer);
            selected.push_back(outer);
        }
        panel->Sync();
        Select(selected);
        // Taken when the case's folders exist, so the difference after the command is the number
        // of items deleted. Ball is part of both numbers and drops out.
        const size_t before = tween->GetLibraryController()->GetItems().size();
        // A marker step: kept unless the history is emptied.
        tarvel::LibraryPanelModel::SetLibraryItemExpand(tween, selected.front(), true);
        // Counted after the marker step. A delete that can be undone then shows as one more than
        // this, a declined one as the same number, and an emptied history as 0, which the marker
        // alone would prevent.
        const int steps = CommandsStepCount(tween);
        // Answers the message boxes while it lives and keeps what they showed. It must stand
        // before the command, because the question is asked and answered inside
        // HandleMenuCommands.
        alerttest::BoxDriver boxes(alerttest::Press(c.press));
        commands->HandleMenuCommands(Commands::kDelete);
        // An assertion and not an expectation, because the text of the first box is read next and
        // there is none when no question came.
        ASSERT_EQ(boxes.seen.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            // For "a folder of forty" this is 0 + 40 + 1 = 41, the outer folder included; for
            // thirty-one top folders it is 31 + 0. The number must appear in the question's text.
            const int count = c.topFolders + (c.inner ? c.inner + 1 : 0);
            EXPECT_NE(CString(boxes.seen[0].text.c_str()).ToUtf8().find("delete " + std::to_string(count) + " items"),
                      std::string::npos)
                << CString(boxes.seen[0].text.c_str()).ToUtf8();
        }
        // A plain difference of unsigned sizes; it holds because a delete can shrink the list but
        // not lengthen it. A declined question must give 0.
        const size_t removed = before - tween->GetLibraryController()->GetItems().size();
        EXPECT_EQ(removed, c.deletes ? static_cast<size_t>(c.topFolders + (c.inner ? c.inner + 1 : 0)) : 0u);
        if (!c.deletes) {
            EXPECT_EQ(CommandsStepCount(tween), steps) << "declining keeps the history";
        } else if (c.asks) {
            EXPECT_EQ(CommandsStepCount(tween), 0) << "the history is emptied";
        } else {
            EXPECT_EQ(CommandsStepCount(tween), steps + 1);
            EXPECT_EQ(tween->GetCurrentUndo()->m_kind, int(CLibraryController::kEditDeleteLibraryItem));
            // The folders brought back here are removed again by the clean-up below, so the undo
            // is checked without leaving anything for the next case.
            tween->Undo();
            panel->Sync();
            EXPECT_EQ(tween->GetLibraryController()->GetItems().size(), before) << "one step brings all back";
        }
        // The rest goes for the next case.
        std::vector<CLibraryItem*> rest;
        // CanBeParent picks the folders out, so Ball stays in the library for the following tests
        // of this document. In the cases "no" and "closed" this collects the thirty-one folders
        // that were kept.
        for (CLibraryItem* item : tween->GetLibraryController()->GetItems())
            if (item->CanBeParent())
                rest.push_back(item);
        panel->Sync();
        Select(rest);
        if (!rest.empty()) {
            // The rest may again be more than thirty items, and the question then comes once more.
            // The driver answers Yes; with fewer items it is not used.
            alerttest::BoxDriver yes(alerttest::Press(nubraui::dialogs::UI_MessageBox::kButtonYes));
            commands->DeleteSelectedItems();
        }
        panel->Sync();
    }
}

TEST_F(LibraryPanelCommands, EnablersFollowTheStateTheyAreAskedIn)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    ASSERT_TRUE(ball);
    CLibraryFolder* empty = Folder(tween, "Empty");
    CLibraryFolder* full = Folder(tween, "Full");
    Folder(tween, "Child", full);
    panel->Sync();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        unsigned command;
        bool enabled;
        const char* label;
    };
    // Gives back a function that runs later, when the case's turn comes. It copies the vector,
    // because the parameter is gone by then; capturing it by reference would leave the closure
    // with a dead vector.
    const auto select = [&](std::vector<CLibraryItem*> items) { return [=, this] { Select(items); }; };
    // ToggleItemExpand turns the state round, so it is called just for a closed folder. Two cases
    // in a row use this, and the second finds the folder open already.
    const auto openFull = [&] {
        Select({full});
        if (!tree->GetTreeRow(full)->IsOpen())
            tree->ToggleItemExpand(full);
    };
    // The flag is the static one shared by the panels; setting it by hand looks to the commands
    // like a dialog running in another panel. The loop clears it after each case.
    const auto dialog = [&] {
        Select({ball});
        LibraryPanelController::m_dialogIsOpen = true;
    };
    // The order counts, for the cases share one tree: "expand a closed folder with a child" must
    // come before the cases that open "Full", which leave it open. Rename stays enabled while the
    // flag is set, unlike the other commands tried with it.
    const Case cases[] = {
        {"rename with another panel's dialog open", dialog, Commands::kRename, true, nullptr},
        {"new folder with another panel's dialog open", dialog, Commands::kNewFolder, false, nullptr},
        {"delete with another panel's dialog open", dialog, Commands::kDelete, false, nullptr},
        {"properties with another panel's dialog open", dialog, Commands::kProperties, false, nullptr},
        {"properties of a symbol", select({ball}), Commands::kProperties, true, nullptr},
        {"select all with a dialog open", dialog, Commands::kSelectAll, false, nullptr},
        {"play a one-frame symbol", select({ball}), Commands::kPlay, false, "Play"},
        {"expand a folder without child rows", select({empty}), Commands::kExpandFolder, false, nullptr},
        {"expand a closed folder with a child", select({full}), Commands::kExpandFolder, true, nullptr},
        {"expand an open folder", openFull, Commands::kExpandFolder, false, nullptr},
        {"collapse an open folder", openFull, Commands::kCollapseFolder, true, nullptr},
        {"rename two items", select({ball, empty}), Commands::kRename, false, nullptr},
        {"delete two items", select({ball, empty}), Commands::kDelete, true, nullptr},
        {"cut nothing", select({}), Commands::kCut, false, nullptr},
        {"paste without a selection", select({}), Commands::kPaste, true, nullptr},
        {"select all", select({}), Commands::kSelectAll, true, nullptr},
        {"edit the symbol", select({ball}), Commands::kEdit, true, nullptr},
        {"edit a folder", select({empty}), Commands::kEdit, false, nullptr},
        {"primary editor of a symbol", select({ball}), Commands::kPrimaryEditor, true, "Edit"},
        {"sprite sheet of a symbol", select({ball}), Commands::kGenerateSpriteSheet, true, nullptr},
        {"sprite sheet of an empty folder", select({empty}), Commands::kGenerateSpriteSheet, false, nullptr},
        {"sprite sheet of nothing", select({}), Commands::kGenerateSpriteSheet, false, nullptr},
    };
    // Each command is asked twice in the same state, straight and through the dispatch, so the two
    // ways cannot drift apart. The label is compared where the case names one, because some
    // commands leave it untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        CString label;
        EXPECT_EQ(commands->IsCommandEnabled(c.command, &label), c.enabled);
        if (c.label) {
            EXPECT_EQ(label.ToUtf8(), c.label);
        }
        // The dispatch gives the same answer through its record.
        bool enabled = !c.enabled, checked = false;
        std::u16string text;
        // The enabled flag starts as the opposite of the expected answer, so a dispatch that
        // returned true without writing it would be caught by the next check.
        EXPECT_TRUE(commands->DoCommandEnabled(static_cast<std::int32_t>(c.command), enabled, checked, text));
        EXPECT_EQ(enabled, c.enabled);
        LibraryPanelController::m_dialogIsOpen = false;
    }
    // The buttons do nothing while any panel's dialog runs.
    Select({ball});
    const size_t items = tween->GetLibraryController()->GetItems().size();
    LibraryPanelController::m_dialogIsOpen = true;
    // The button asks the same rule as the command, so the flag switches it off although Ball is
    // selected. After the flag is cleared the same selection enables it again without a refresh of
    // the panel.
    EXPECT_FALSE(panel->IsButtonEnabled(tarvel::LibraryPanel::kDeleteButton));
    panel->PressButton(tarvel::LibraryPanel::kDeleteButton);
    panel->PressButton(tarvel::LibraryPanel::kNewFolderButton);
    EXPECT_EQ(tween->GetLibraryController()->GetItems().size(), items);
    LibraryPanelController::m_dialogIsOpen = false;
    EXPECT_TRUE(panel->IsButtonEnabled(tarvel::LibraryPanel::kDeleteButton));
    EXPECT_TRUE(panel->IsButtonEnabled(tarvel::LibraryPanel::kPropertiesButton)) << "a symbol's properties";
    Select({empty});
    EXPECT_FALSE(panel->IsButtonEnabled(tarvel::LibraryPanel::kPropertiesButton)) << "no folder dialog";
}

// The new folder takes the parent of the selected item, is selected, and goes straight into the
// editing of its name. The two cases differ in what is selected: an item inside a folder, and a
// folder itself.
TEST_F(LibraryPanelCommands, NewFolderGoesBesideTheSelectionAndStartsItsRename)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    CLibraryFolder* f = Folder(tween, "F");
    ball->SetParentID(f->GetID());
    CLibraryFolder* g = Folder(tween, "G");
    panel->Sync();
    struct Case {
        const char* name;
        CLibraryItem* selected;
        TLibraryItemID parent;
    };
    // With Ball inside F selected the new folder goes into F. With the folder G selected it goes
    // beside G at the top level, not into it, because G's own parent is taken, which is none.
    const Case cases[] = {{"a symbol in F", ball, f->GetID()}, {"top-level folder G", g, kNoParentID}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({c.selected});
        panel->PressButton(tarvel::LibraryPanel::kNewFolderButton);
        // The button has done its work when PressButton returns, so the new folder is found as the
        // single selected item. The comparison with the old selection makes sure it is not still
        // the item selected before.
        CLibraryItem* made = tree->GetSingleSelectedItem();
        ASSERT_TRUE(made);
        EXPECT_NE(made, c.selected);
        // The same name is right in both cases: the number is free again in another parent. The
        // first case leaves "untitled folder 1" in F, and the second still gets 1 at the top
        // level.
        EXPECT_EQ(CommandsItemName(made), "untitled folder 1");
        EXPECT_TRUE(made->GetParentID() == c.parent);
        EXPECT_EQ(tarvel::LibraryPanelController::m_dialogIsOpen, false) << "the flag is cleared on the way out";
        // The edited row must be that of the new folder. Ending the edit afterwards lets the next
        // case start with no name field open.
        ASSERT_TRUE(tree->GetEditRow()) << "the rename is under way";
        EXPECT_EQ(tree->GetLibraryItem(tree->GetEditRow()), made);
        tree->EndEditCellOfRow();
    }
}

TEST_F(LibraryPanelCommands, SelectUnusedItemsFindsSymbolsOnlyNestedInUnplacedOnes)
{
    // Tween's every item is in use: a beep, nothing selected.
    panel->Sync();
    Select({CommandsItemNamed(tween, "Ball")});
    const int beeps = panel->GetBeepCount();
    commands->HandleMenuCommands(Commands::kSelectUnused);
    EXPECT_EQ(panel->GetBeepCount(), beeps + 1);
    EXPECT_EQ(tree->GetSelCount(), 0);
    EXPECT_EQ(panel->GetPreview()->GetItem(), nullptr);

    // An unplaced symbol holding an instance of a second one, the second in
    // a folder: both are unused; the last is revealed and previewed.
    auto makeSymbol = [&](const char16_t* name) {
        // The page is made with new and given over by AddSymbol, so the test does not delete it.
        // Create comes first because it gives the page its content, into which an instance is
        // placed below.
        auto* page = new CDocumentPage(tween);
        page->Create(tween, true);
        page->SetLabel(name);
        tween->AddSymbol(page, nullptr, true);
        return page;
    };
    CDocumentPage* outer = makeSymbol(u"Outer");
    CDocumentPage* inner = makeSymbol(u"Inner");
    CLibraryFolder* folder = Folder(tween, "Box");
    inner->SetParentID(folder->GetID());
    // A page that was just created has a layer as the first child of its content. The cast is
    // asserted, since the next lines reach through it to frame 0.
    CPicLayer* layer = dynamic_cast<CPicLayer*>(outer->GetContent()->GetFirstChild());
    ASSERT_TRUE(layer);
    CPicSymbol* instance = inner->MakeInstance();
    // Inner now has an instance, but just inside Outer, which itself lies nowhere. Being held by
    // an unused symbol does not count as use, so both are expected to be unused.
    layer->FindFrame(0)->AddChild(instance);
    panel->Sync();
    CLibraryController* library = tween->GetLibraryController();
    EXPECT_FALSE(library->ItemIsInUse(outer));
    EXPECT_FALSE(library->ItemIsInUse(inner));
    EXPECT_TRUE(library->ItemIsInUse(folder)) << "folders always count as used";
    // The command must record one step for the whole selection, so the count is taken before it
    // runs.
    const int steps = CommandsStepCount(tween);
    commands->HandleMenuCommands(Commands::kSelectUnused);
    TVectorOfLibraryItems selected;
    tree->GetSelectedItems(selected);
    EXPECT_EQ(selected.size(), 2u);
    // Membership is tested and not the order of the list; the order matters just for the preview,
    // which is checked separately below.
    EXPECT_TRUE(selected.Contains(inner));
    EXPECT_TRUE(selected.Contains(outer));
    EXPECT_TRUE(tree->GetTreeRow(folder)->IsOpen()) << "the folder is opened to show Inner";
    EXPECT_EQ(CommandsStepCount(tween), steps + 1);
    // The step of this command has edit type 199, while a plain click on a row records type 200,
    // as the test of the selection steps shows.
    EXPECT_EQ(tween->GetCurrentUndo()->GetDescriptor().GetEditType(), 199);
    EXPECT_EQ(panel->GetPreview()->GetItem(), inner) << "the last in the library's order";

    // Exported in the first frame, the outer symbol and what it holds count
    // as used.
    outer->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
    // The linkage type is set first and the export flags after it. The flags are combined by bits;
    // both together make the symbol count as used, and what it holds counts with it.
    outer->GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    EXPECT_TRUE(library->ItemIsInUse(outer));
    EXPECT_TRUE(library->ItemIsInUse(inner));
    // A symbol holding an instance of itself ends the search (unused).
    outer->GetLinkageProps()->SetLinkageType(CLinkageProps::kNoLinkage);
    // Outer now contains itself. The search for a use goes from an item to the symbols that hold
    // its instances, so without a stop it would circle here for ever. The linkage was taken off
    // first, so that the answer comes from the search alone.
    CPicSymbol* self = outer->MakeInstance();
    layer->FindFrame(0)->AddChild(self);
    EXPECT_FALSE(library->ItemIsInUse(outer));
    EXPECT_FALSE(library->ItemIsInUse(inner));
}

TEST_F(LibraryPanelCommands, ContextMenusFollowTheKindOfSelection)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    CLibraryFolder* one = Folder(tween, "One");
    CLibraryFolder* two = Folder(tween, "Two");
    panel->Sync();
    struct Case {
        const char* name;
        std::vector<CLibraryItem*> selection;
        std::vector<std::string> shown;
    };
    // Ball is a graphic in the example. As a movie clip it gets the entries that a graphic lacks,
    // among them "Convert to Compiled Clip" and "Export SWF...", which the second case lists.
    tarvel::LibraryPanelModel::ChangeItemsToSymbolType(tween, TVectorOfLibraryItems(ball), 2);
    // The lists are compared whole, order and separators included, so an entry added to the menu
    // has to be added here. Selecting more than one item drops the entries for a single row, such
    // as "Rename...", while "Expand Folder" and its neighbours show for one folder alone.
    const Case cases[] = {
        {"nothing",
         {},
         {"Paste", "-", "New Symbol...", "New Folder", "New Font...", "New Video...", "-",
          "Runtime Shared Library URL...", "-", "Select Unused Items", "-", "Expand All Folders",
          "Collapse All Folders"}},
        {"one movie clip",
         {ball},
         {"Cut", "Copy", "Paste", "-", "Rename...", "Delete", "Duplicate...", "Move to...", "-", "Edit", "Edit Class",
          "Play", "-", "Properties...", "Component Definition...", "Convert to Compiled Clip", "Export SWF...",
          "Export SWC File...", "Export PNG Sequence...", "Generate Sprite Sheet..."}},
        {"one folder",
         {one},
         {"Cut", "Copy", "Paste", "-", "Rename...", "Delete", "Move to...", "-", "Expand Folder", "Collapse Folder",
          "Expand All Folders", "Collapse All Folders"}},
        {"two folders",
         {one, two},
         {"Cut", "Copy", "Paste", "-", "Delete", "Move to...", "-", "Properties...", "Generate Sprite Sheet..."}},
        {"a folder and a symbol",
         {ball, one},
         {"Cut", "Copy", "Paste", "-", "Delete", "Move to...", "-", "Properties...", "Generate Sprite Sheet..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selection);
        const int shownBefore = menus.count;
        // Without a selection the click goes four pixels above the strip of buttons, below the
        // last row. With one it goes to the row of the first selected item, which must not reduce
        // a selection of several rows to that row.
        RightClick(c.selection.empty() ? panel->UI_GetLocalRectF().height - tarvel::LibraryPanel::kButtonsHeight - 4
                                       : RowY(c.selection.front()));
        ASSERT_EQ(menus.count, shownBefore + 1);
        EXPECT_EQ(menus.shown, c.shown);
        EXPECT_EQ(tree->GetSelCount(), static_cast<int>(c.selection.size()));
    }
    // Choosing New Folder from the empty space's menu runs it.
    Select({});
    // The presenter answers with the command, and the panel runs it as if the entry had been
    // clicked. The answer is reset right after the click, for the reason given at the field.
    menus.choose = static_cast<std::int32_t>(Commands::kNewFolder);
    RightClick(panel->UI_GetLocalRectF().height - tarvel::LibraryPanel::kButtonsHeight - 4);
    menus.choose = 0;
    ASSERT_TRUE(tree->GetSingleSelectedItem());
    EXPECT_EQ(CommandsItemName(tree->GetSingleSelectedItem()), "untitled folder 1");
    tree->EndEditCellOfRow();
    // A disabled entry that is chosen does nothing.
    Select({one});
    // Delete is disabled by the dialog flag, yet the presenter returns its command all the same.
    // The unchanged number of items shows that the panel checks the state again after the choice.
    const size_t items = tween->GetLibraryController()->GetItems().size();
    LibraryPanelController::m_dialogIsOpen = true;
    menus.choose = static_cast<std::int32_t>(Commands::kDelete);
    RightClick(RowY(one));
    menus.choose = 0;
    LibraryPanelController::m_dialogIsOpen = false;
    EXPECT_EQ(tween->GetLibraryController()->GetItems().size(), items);
}

TEST_F(LibraryPanelCommands, SelectionChangesAreStepsShownInThePreview)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    CLibraryFolder* folder = Folder(tween, "Folder");
    panel->Sync();
    // The controller compares a new selection with the last one it was told of. Emptying the
    // selection and calling its handler brings it to a known state, so the first click below
    // counts as one step and not as a difference to something older.
    Select({});
    tarvel::LibraryPanelTreeController* controller = panel->GetTreeController();
    controller->SelectionChangedHandler();
    const int steps = CommandsStepCount(tween);
    // A click with the given modifiers on the item's row. The height is computed at each call, as
    // the rows may have moved since the last one.
    auto click = [&](CLibraryItem* item, uint8_t modifiers) {
        const float y = RowY(item);
        panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kPress, 1, 1, {60, y}, modifiers));
        panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kRelease, 1, 1, {60, y}, modifiers));
    };
    click(ball, 0);
    EXPECT_EQ(CommandsStepCount(tween), steps + 1);
    EXPECT_EQ(tween->GetCurrentUndo()->GetDescriptor().GetEditType(), 200);
    EXPECT_EQ(panel->GetPreview()->GetItem(), ball);
    click(ball, 0);
    EXPECT_EQ(CommandsStepCount(tween), steps + 1) << "the same row again is no step";
    // With Shift the selection grows from Ball to the folder, and the change is a step of its own.
    // The checks that follow read that newest step.
    click(folder, nubraui::ui::kModShift);
    EXPECT_EQ(CommandsStepCount(tween), steps + 2);
    EXPECT_EQ(tree->GetSelCount(), 2);
    // The step's script must hold a call whose last argument is false. The whole script is printed
    // when the check does not hold.
    const std::string script = tween->GetCurrentUndo()->GetDescriptor().GetJavascript().ToUtf8();
    EXPECT_NE(script.find(", false)"), std::string::npos) << script;
    EXPECT_EQ(panel->GetPreview()->GetItem(), nullptr) << "a folder is not previewed";
    tree->DeselectAllRows(true);
    EXPECT_EQ(CommandsStepCount(tween), steps + 2) << "clearing records nothing";
}

TEST_F(LibraryPanelCommands, UndoInThePanelGoesToTheShownDocumentsLibrarySteps)
{
    // Bitmap is active; the panel shows Tween.
    CSketchDoc* bitmap = Open("Bitmap");
    ASSERT_TRUE(bitmap);
    ASSERT_NE(bitmap, tween);
    // Opening Bitmap made the panel follow it, so it is turned back to Tween by hand. From here on
    // the shown document and the active one differ, which is the situation the test is about.
    panel->ShowDocument(tween);
    // A library step first: redo asks the step before the undone one.
    tarvel::LibraryPanelModel::SetLibraryItemExpand(tween, CommandsItemNamed(tween, "Ball"), true);
    tarvel::LibraryPanelModel::MakeNewFolder(tween, kNoParentID);
    panel->Sync();
    // Both histories are counted, so every action below can be checked in two ways: the right
    // document's count moves, and the other one's stays.
    const int tweenSteps = CommandsStepCount(tween);
    const int bitmapSteps = CommandsStepCount(bitmap);
    // The panel's undo looks at the last step of the document it shows. A library step is taken
    // back there, even though another drawing is active.
    panel->GetTreeController()->HandleEditUndo();
    EXPECT_EQ(CommandsStepCount(tween), tweenSteps - 1) << "the new folder is undone in Tween";
    EXPECT_EQ(CommandsStepCount(bitmap), bitmapSteps);
    panel->GetTreeController()->HandleEditRedo();
    EXPECT_EQ(CommandsStepCount(tween), tweenSteps);
    EXPECT_TRUE(CommandsItemNamed(tween, "untitled folder 1"));
    // A rename in Tween is undone in Tween while Bitmap stays active.
    ASSERT_EQ(tarvel::LibraryItemModel::SetLibraryItemName(tween, CommandsItemNamed(tween, "untitled folder 1"),
                                                           CString(u"Renamed")),
              tarvel::LibraryItemModel::kRenamed);
    panel->Sync();
    panel->GetTreeController()->HandleEditUndo();
    EXPECT_TRUE(CommandsItemNamed(tween, "untitled folder 1")) << "Tween's rename is undone";
    EXPECT_EQ(CommandsStepCount(bitmap), bitmapSteps);
    panel->GetTreeController()->HandleEditRedo();
    EXPECT_TRUE(CommandsItemNamed(tween, "Renamed"));
    // With a stage edit last in Tween, the panel's undo goes to Bitmap, the
    // active drawing.
    {
        TransactionBlock block(tween->GetUndoContext());
        // A stage edit made by hand: the page saves its state for undo between the beginning and
        // the end of the transaction. The block's scope closes it before the steps are counted.
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(186));
        tween->GetFirstPage()->SaveUndo();
        block.EndTransaction();
    }
    // Two steps more than at the start: the rename, undone and done again, and the stage edit. The
    // new folder is already part of tweenSteps.
    ASSERT_EQ(CommandsStepCount(tween), tweenSteps + 2);
    ASSERT_EQ(tween->GetCurrentUndo()->GetDescriptor().GetEditType(), 186);
    tarvel::LibraryPanelModel::SetLibraryItemExpand(bitmap, CommandsItemNamed(bitmap, "Bitmap 1"), true);
    // The expand step just made in Bitmap gives its history something to take back. The undo below
    // must shorten this count and leave Tween's alone.
    const int bitmapBefore = CommandsStepCount(bitmap);
    panel->GetTreeController()->HandleEditUndo();
    EXPECT_EQ(CommandsStepCount(tween), tweenSteps + 2) << "Tween keeps its stage step";
    EXPECT_EQ(CommandsStepCount(bitmap), bitmapBefore - 1) << "Bitmap's last step is undone";
}

TEST_F(LibraryPanelCommands, ThePreviewShowsPlaysAndLeavesTheDocumentAsItWas)
{
    tarvel::LibraryItemPreview* preview = panel->GetPreview();
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    CLibraryFolder* folder = Folder(tween, "Folder");
    panel->Sync();
    // Paints the panel for real. The preview decides while it draws whether it shows the item or
    // "not available", so its state is asked after a grab. The image is brought to one pixel
    // format, and its coordinates are those of the panel.
    auto grab = [&] {
        QWidget* view = h->panels->GetPresenter().ViewOf(panel->GetHostWidget());
        return view ? view->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    };
    // A folder: "not available" and no buttons.
    Select({folder});
    commands->PreviewThis(folder);
    grab();
    EXPECT_TRUE(preview->IsNotAvailableShown());
    EXPECT_FALSE(preview->ButtonsShown());
    // A font likewise.
    CString fontName(u"Face");
    // A font item is made directly in the library. The preview is cleared before the font is
    // shown, so that the "not available" state found afterwards belongs to the font and is not
    // left from the folder.
    CFontElem* font = tween->GetLibraryController()->MakeFont(fontName, false);
    ASSERT_TRUE(font);
    panel->Sync();
    commands->PreviewThis(nullptr);
    commands->PreviewThis(font);
    grab();
    EXPECT_EQ(preview->GetItem(), font);
    EXPECT_TRUE(preview->IsNotAvailableShown());
    EXPECT_FALSE(preview->ButtonsShown());
    // Tween's ball (one frame): drawn in its orange, no Play.
    commands->PreviewThis(ball);
    // Settings other than those a page draw uses: guides shown, a grid,
    // tab-order numbers.
    tween->ShowGuides(true);
    tween->SetPaperType(1);
    tween->SetTabOrderMode(0);
    // The values are read back before the draw and compared after it. The assertions further down
    // make sure that the settings really took, for a document that had ignored them would pass the
    // comparison without proving anything.
    const int tabOrder = tween->GetTabOrderMode();
    const bool guides = tween->GetGuidesVisible();
    const int32_t paper = tween->GetPaperType();
    const uint32_t background = tween->GetBackgroundColor().all;
    const QImage shown = grab();
    shown.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "library-preview.png").string()));
    EXPECT_FALSE(preview->IsNotAvailableShown());
    EXPECT_FALSE(preview->ButtonsShown());
    // The pane's rectangle is in panel coordinates, which are the image's pixel coordinates too,
    // so the loops can use it directly. Its edges are cut to whole pixels.
    const auto pane = panel->GetPreviewRect();
    int orange = 0;
    for (int y = static_cast<int>(pane.top); y < static_cast<int>(pane.bottom); ++y)
        for (int x = static_cast<int>(pane.left); x < static_cast<int>(pane.right); ++x) {
            const QRgb p = shown.pixel(x, y);
            // The condition adds 1 for a pixel in the orange range. The ball's colour FF8800 is
            // 255, 136, 0 and lies inside it: red above 200, green between 80 and 190, blue below
            // 90. The white ground and grey edges fail on blue.
            orange += qRed(p) > 200 && qGreen(p) > 80 && qGreen(p) < 190 && qBlue(p) < 90;
        }
    EXPECT_GT(orange, 50) << "the ball's orange shows in the pane";
    ASSERT_EQ(tabOrder, 0);
    ASSERT_TRUE(guides);
    ASSERT_EQ(paper, 1);
    EXPECT_EQ(tween->GetTabOrderMode(), tabOrder);
    EXPECT_EQ(tween->GetGuidesVisible(), guides);
    EXPECT_EQ(tween->GetPaperType(), paper);
    EXPECT_EQ(tween->GetBackgroundColor().all, background);

    // Three frames at 12 frames a second: ticks show 1 and 2, the third
    // stops at 0.
    auto* page = new CDocumentPage(tween);
    // The symbol is made from an empty page; the length comes from giving its first frame a
    // duration of 3. That is enough for it to count as playable and to bring up the buttons.
    page->Create(tween, true);
    page->SetLabel(u"Three");
    tween->AddSymbol(page, nullptr, true);
    auto* layer = dynamic_cast<CPicLayer*>(page->GetContent()->GetFirstChild());
    ASSERT_TRUE(layer);
    layer->FindFrame(0)->SetDuration(3);
    ASSERT_TRUE(page->IsPlayable());
    // The frame rate is a number with 16 binary places, so 12 << 16 means 12 frames a second, and
    // the timer's interval is 1/12 of a second.
    tween->SetFrameRate(12 << 16);
    panel->Sync();
    commands->PreviewThis(page);
    EXPECT_TRUE(preview->ButtonsShown());
    EXPECT_TRUE(preview->PlayEnabled());
    commands->StartPreviewPlay(nullptr);
    EXPECT_TRUE(preview->IsPreviewPlaying());
    EXPECT_DOUBLE_EQ(preview->GetTimerInterval(), 1.0 / 12);
    EXPECT_TRUE(preview->StopEnabled());
    CString label;
    // While the preview plays, the same command reads "Stop". The label is filled through the
    // argument, so the check follows the call.
    commands->PlaySelectedItemEnabled(label);
    EXPECT_EQ(label.ToUtf8(), "Stop");
    // The ticks are made by hand and no time passes. Playing starts on frame 0; two ticks show
    // frames 1 and 2, and the third runs past the last of three frames, stops the timer and goes
    // back to 0.
    for (int expected : {1, 2}) {
        preview->TimerTick();
        EXPECT_EQ(preview->GetFrame(), expected);
    }
    preview->TimerTick();
    EXPECT_FALSE(preview->IsPreviewPlaying());
    EXPECT_EQ(preview->GetFrame(), 0);
    EXPECT_EQ(preview->GetTimerInterval(), 0);
    // A damaged rate of 0 starts no timer.
    tween->SetFrameRate(0);
    commands->StartPreviewPlay(nullptr);
    // Dividing by a rate of 0 would give no usable interval, so the timer stays at 0. The play
    // state is still ended by StopPreviewPlay, and the usual rate is set again.
    EXPECT_EQ(preview->GetTimerInterval(), 0);
    commands->StopPreviewPlay();
    tween->SetFrameRate(12 << 16);

    // A stereo sound's bands in a 100 by 60 pane.
    tarvel::LibraryItemPreview::RectF bands[2];
    // With a margin of 2 the pane leaves 96 by 56. Two bands share the height with a gap of 2
    // between them: (56 - 2) / 2 = 27 each, the first from 2 to 29 and the second from 31 to 58.
    // One band takes the whole 56.
    ASSERT_EQ(tarvel::LibraryItemPreview::SoundBands({0, 0, 100, 60}, true, bands), 2);
    // Turns edges into position and size, so that the expected values can be written as x, y,
    // width and height.
    const auto xywh = [](const tarvel::LibraryItemPreview::RectF& r) {
        return std::vector<float>{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    EXPECT_EQ(xywh(bands[0]), (std::vector<float>{2, 2, 96, 27}));
    EXPECT_EQ(xywh(bands[1]), (std::vector<float>{2, 31, 96, 27}));
    ASSERT_EQ(tarvel::LibraryItemPreview::SoundBands({0, 0, 100, 60}, false, bands), 1);
    EXPECT_EQ(xywh(bands[0]), (std::vector<float>{2, 2, 96, 56}));
}

TEST_F(LibraryPanelCommands, TypingFiltersAndKeepsTheSelectedItemPreviewed)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    Folder(tween, "Bag");
    panel->Sync();
    Select({ball});
    commands->SelectAndRevealItem(ball);
    panel->FocusSearch();
    // After "b" and after "ba" both Ball and Bag match, whatever the case of the letters. The
    // filter runs again at each key, and the selected and previewed item must outlive each
    // refilling of the tree.
    for (char16_t c : std::u16string(u"ba")) {
        panel->UI_DoKeyboardEvent(panel, nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kChar, c, 0, true));
        EXPECT_EQ(tree->GetSingleSelectedItem(), ball);
        EXPECT_EQ(panel->GetPreview()->GetItem(), ball);
    }
    EXPECT_EQ(tree->NumItemsInTree(), 2);
    // "bal" leaves Ball alone in the tree, so one row is left and it is still the selected one.
    panel->UI_DoKeyboardEvent(panel, nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kChar, u'l', 0, true));
    EXPECT_EQ(tree->NumItemsInTree(), 1);
    EXPECT_EQ(tree->GetSingleSelectedItem(), ball);
    panel->SetSearchText({});
    EXPECT_EQ(tree->NumItemsInTree(), 2) << "an empty search refills the tree";
    EXPECT_EQ(tree->GetSingleSelectedItem(), ball);
}

TEST_F(LibraryPanelCommands, ExternalLibrariesShowAFileThatCannotBeChanged)
{
    using tarvel::ExternalLibraryPanel;
    CSketchDoc* bitmap = Open("Bitmap");
    ASSERT_TRUE(bitmap);
    auto& manager = pellowhost::PanelManager::Instance();
    // The path is taken to the application's own string type by way of UTF-8, as the panel and the
    // stored state expect it in these two forms.
    const fs::path tweenFile = fs::path(KESTO_EXAMPLES_DIR) / "Tween" / "Tween.xks";
    const std::u16string tweenPath = CString::FromUtf8(tweenFile.string()).GetString();
    // Tween is open already as a drawing; as a library it is a document of
    // its own.
    ASSERT_EQ(ExternalLibraryPanel::GetUnusedExternalLibraryPanelID(), 278);
    // OpenFileAsLibrary reports whether a panel was opened; the panel itself is found after the
    // events have settled, under the first free id that was asked for above.
    ASSERT_TRUE(tarvel::OpenFileAsLibrary(tweenPath));
    h->Settle();
    auto* external = dynamic_cast<ExternalLibraryPanel*>(manager.GetPanel(278).get());
    ASSERT_TRUE(external);
    EXPECT_EQ(external->GetName(), u"Library - Tween.xks");
    CSketchDoc* shown = external->GetDocument();
    ASSERT_TRUE(shown);
    // The file has two documents now, the drawing and this one. A change in the one does not show
    // in the other, and lookups by name must be given the right document.
    EXPECT_NE(shown, tween);
    EXPECT_TRUE(shown->IsOpenedAsLibrary());
    EXPECT_TRUE(CommandsItemNamed(shown, "Ball"));
    EXPECT_EQ(external->GetTree()->NumItemsInTree(), 1);
    // Built from the main panel's layout: its tree in the tree's pane, the
    // search field, the count and the four buttons (disabled); no document
    // selector.
    EXPECT_EQ(external->GetTree()->GetNodeID(), "LibraryItemTree");
    ASSERT_TRUE(external->GetTree()->GetParentView());
    EXPECT_EQ(external->GetTree()->GetParentView()->GetNodeID(), "LibraryTreePane");
    ASSERT_TRUE(external->GetFilterEdit());
    ASSERT_TRUE(external->GetInfoTextControl());
    EXPECT_EQ(external->GetInfoTextControl()->GetText(), u"1 item");
    EXPECT_FALSE(external->GetToolbar());
    // Each button has a control although the library cannot be changed; the controls are disabled,
    // not left out. The same loop over the buttons returns below to ask the panel's rule.
    for (int b = 0; b < tarvel::LibraryPanel::kButtonCount; ++b) {
        tarvel::UI_PictureButton_Kesto* button = external->GetButtonControl(static_cast<tarvel::LibraryPanel::Button>(b));
        ASSERT_TRUE(button) << b;
        EXPECT_FALSE(button->IsEnabled()) << b;
    }
    // The search filters the external tree too.
    external->GetFilterEdit()->UI_UserEditedText(u"zzz");
    h->Settle();
    EXPECT_EQ(external->GetTree()->NumItemsInTree(), 0);
    external->GetFilterEdit()->UI_UserEditedText(u"");
    h->Settle();
    EXPECT_EQ(external->GetTree()->NumItemsInTree(), 1);
    // Nothing that changes the library is on; Select All is.
    tarvel::LibraryPanelController* externalCommands = external->GetCommands();
    for (int b = 0; b < tarvel::LibraryPanel::kButtonCount; ++b)
        EXPECT_FALSE(external->IsButtonEnabled(static_cast<tarvel::LibraryPanel::Button>(b))) << b;
    external->GetTree()->SelectItems(TVectorOfLibraryItems(CommandsItemNamed(shown, "Ball")), false, true);
    // These stay off even with Ball selected. The selection is made first because without one
    // several of them would be off for that reason alone.
    for (unsigned command : {Commands::kNewFolder, Commands::kDelete, Commands::kRename, Commands::kPaste,
                             Commands::kCut, Commands::kCopy, Commands::kSelectUnused})
        EXPECT_FALSE(externalCommands->IsCommandEnabled(command)) << command;
    EXPECT_TRUE(externalCommands->IsCommandEnabled(Commands::kSelectAll));
    // The exports follow the selection only: Ball is a graphic.
    EXPECT_TRUE(externalCommands->IsCommandEnabled(Commands::kExportPNGSequence));
    // The command asks for the kind of the selected symbol and not for the kind of the library, so
    // a movie clip from the same file would be expected to enable it.
    EXPECT_FALSE(externalCommands->IsCommandEnabled(Commands::kExportSWF)) << "not a movie clip";
    // Activating a drawing leaves the external panel on its file.
    kestopro::DocumentViewActivationChangedMessage activated(&h->app.GetActiveDocument()->GetView());
    // The message is passed to the commands directly, as if the active drawing had just changed.
    // The main panel would turn to that drawing; this one keeps its document.
    external->GetCommands()->ListenToMessage(activated);
    EXPECT_EQ(external->GetDocument(), shown);

    // A second one takes 279; with 278 gone, 278 is free again.
    ASSERT_TRUE(tarvel::OpenFileAsLibrary(tweenPath));
    h->Settle();
    ASSERT_TRUE(manager.GetPanel(279));
    // The id asked for is the lowest one free: with 278 and 279 taken it is 280, and when the
    // panel on 278 is closed it is 278 again, although 279 is still in use.
    EXPECT_EQ(ExternalLibraryPanel::GetUnusedExternalLibraryPanelID(), 280);
    manager.ClosePanel(external);
    h->Settle();
    EXPECT_FALSE(manager.GetPanel(278)) << "an external panel is destroyed when closed";
    EXPECT_EQ(ExternalLibraryPanel::GetUnusedExternalLibraryPanelID(), 278);

    // The workspace keeps the path and brings the library back by it.
    auto* second = dynamic_cast<ExternalLibraryPanel*>(manager.GetPanel(279).get());
    ASSERT_TRUE(second);
    // The state is written by one panel and read by another. It holds the file's path, from which
    // the second panel opens the library anew and builds its title.
    revozodod::proplist::PropList state;
    second->DoSaveStateData(state);
    std::string kept;
    ASSERT_TRUE(state.GetValue(ExternalLibraryPanel::kExtLibKSAPathPropertyKey, kept));
    EXPECT_EQ(kept, tweenFile.string());
    EXPECT_TRUE(ExternalLibraryPanel::IsKSAPathValid(&state));
    // Made on the stack with an id of its own and not given to the panel manager. Loading the
    // state is enough to open the document; no window is needed for it.
    ExternalLibraryPanel restored(300, u"External Library");
    restored.DoLoadStateData(state);
    EXPECT_EQ(restored.GetName(), u"Library - Tween.xks");
    ASSERT_TRUE(restored.GetDocument());
    EXPECT_TRUE(CommandsItemNamed(restored.GetDocument(), "Ball"));

    // A path that is gone, or names something that is not a document, is
    // not restored; a panel made for it all the same stays empty.
    const fs::path scratch = fs::temp_directory_path() / "kesto_external_library_test";
    fs::create_directories(scratch / "folder.xks");
    std::ofstream(scratch / "notes.txt") << "x";
    // Three ways for a path to be useless: no such file, a directory that bears the document's
    // extension, and a file of another kind. The validity check and the loading are tested apart,
    // because a panel might be made without the check.
    for (const fs::path& bad : {scratch / "gone.xks", scratch / "folder.xks", scratch / "notes.txt"}) {
        SCOPED_TRACE(bad.string());
        revozodod::proplist::PropList saved;
        saved.SetValue(ExternalLibraryPanel::kExtLibKSAPathPropertyKey, bad.string());
        EXPECT_FALSE(ExternalLibraryPanel::IsKSAPathValid(&saved));
        ExternalLibraryPanel empty(301, u"External Library");
        empty.DoLoadStateData(saved);
        EXPECT_FALSE(empty.GetDocument());
        EXPECT_FALSE(empty.IsWaiting()) << "it takes no later library";
    }
    EXPECT_FALSE(ExternalLibraryPanel::IsKSAPathValid(nullptr));
    fs::remove_all(scratch);
}

TEST_F(LibraryPanelCommands, DropsMoveItemsIntoFoldersAndImportFiles)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    CLibraryFolder* loose = Folder(tween, "Loose");
    CLibraryFolder* closed = Folder(tween, "Closed");
    CLibraryFolder* open = Folder(tween, "Open");
    Folder(tween, "Inside", open);
    panel->Sync();
    struct Case {
        const char* name;
        CLibraryFolder* target;
        bool selectsTarget;
    };
    for (const Case& c : {Case{"a closed folder", closed, true}, Case{"an open folder", open, false}}) {
        SCOPED_TRACE(c.name);
        // Both items go back to the top level before each case, so the second does not start
        // inside the folder of the first. The parents are written directly; the Sync shows them.
        ball->SetParentID(kNoParentID);
        loose->SetParentID(kNoParentID);
        panel->Sync();
        // The open case needs its folder open before the drop. The toggle changes the row, and the
        // controller is then told of it, which happens by itself after a real click on the arrow.
        if (c.target == open && !tree->GetTreeRow(open)->IsOpen()) {
            tree->ToggleItemExpand(open);
            panel->GetTreeController()->ItemExpandedHandler(open, true);
        }
        panel->TreeChanged();
        Select({ball, loose});
        const int steps = CommandsStepCount(tween);
        // The press is on Ball's row while Loose is selected too, so both are dragged. They must
        // arrive together and as one step, which the undo below takes back in one go.
        DragRows(panel, ball, panel, {60, RowY(c.target)});
        EXPECT_TRUE(ball->GetParentID() == c.target->GetID());
        EXPECT_TRUE(loose->GetParentID() == c.target->GetID());
        EXPECT_EQ(CommandsStepCount(tween), steps + 1) << "one step";
        EXPECT_EQ(tween->GetCurrentUndo()->m_kind, tarvel::LibraryPanelModel::kEditMoveLibraryItem);
        // After the drop a closed folder becomes the selected row, since the moved items are
        // hidden inside it. For an open folder the target does not become the selection.
        EXPECT_EQ(tree->GetSingleSelectedItem() == c.target, c.selectsTarget);
        tween->Undo();
        EXPECT_TRUE(ball->GetParentID() == kNoParentID) << "undo brings both back";
        EXPECT_TRUE(loose->GetParentID() == kNoParentID);
    }
    // A name the folder holds already: the message, nothing moved.
    panel->Sync();
    Folder(tween, "Ball", closed);
    panel->Sync();
    Select({ball, loose});
    CommandsAlertRecorder boxes;
    // The name is taken by a folder, while the dragged item is a symbol: the kinds do not matter
    // for a clash. Loose would fit, but it stays as well, so a refused drop moves nothing at all.
    DragRows(panel, ball, panel, {60, RowY(closed)});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(CString(boxes.shown[0].c_str()).ToUtf8().find("\"Ball\" is already taken"), std::string::npos);
    EXPECT_TRUE(ball->GetParentID() == kNoParentID);
    EXPECT_TRUE(loose->GetParentID() == kNoParentID);
    // A folder does not go into itself.
    Select({closed});
    // The folder is dragged onto its own row. Allowing it would make the folder its own parent and
    // cut it off from the top level.
    DragRows(panel, closed, panel, {60, RowY(closed)});
    EXPECT_TRUE(closed->GetParentID() == kNoParentID);

    // Three image files dropped on a folder are imported into it in order.
    const fs::path scratch = fs::temp_directory_path() / "kesto_library_drop_test";
    fs::create_directories(scratch / "folder");
    const fs::path icon = fs::path(KESTO_SOURCE_RESOURCES_DIR) / "png" / "ActionScriptComponent_Sm.png";
    std::vector<std::u16string> files;
    // The names are given as c, a, b on purpose, so the check can tell the order of the drop from
    // an alphabetical one.
    for (const char* name : {"c.png", "a.png", "b.png"}) {
        fs::copy_file(icon, scratch / name, fs::copy_options::overwrite_existing);
        files.push_back(CString::FromUtf8((scratch / name).string()).GetString());
    }
    // A directory among the files. It must be passed over without stopping the import of the three
    // images before it.
    files.push_back(CString::FromUtf8((scratch / "folder").string()).GetString());
    std::vector<CLibraryItem*> before;
    tween->BuildLibraryItemList(before, 15);
    nubraui::ui::UI_SubView::DropData data;
    data.files = files;
    ASSERT_TRUE(panel->UI_AcceptsDrop(data));
    // The drop is made on the panel without a drag loop, as files from outside the application
    // arrive. The row under the point decides the folder.
    ASSERT_TRUE(panel->UI_DoDrop({60, RowY(open)}, data));
    std::vector<CLibraryItem*> after;
    tween->BuildLibraryItemList(after, 15);
    ASSERT_EQ(after.size(), before.size() + 3) << "the directory is not imported";
    std::vector<std::string> names;
    // The new items are those that were not in the list before, taken in the library's order. That
    // order must be the order in which the files were dropped.
    for (CLibraryItem* item : tween->GetLibraryController()->GetItems())
        if (std::find(before.begin(), before.end(), item) == before.end()) {
            names.push_back(CommandsItemName(item));
            EXPECT_TRUE(item->GetParentID() == open->GetID());
        }
    EXPECT_EQ(names, (std::vector<std::string>{"c.png", "a.png", "b.png"}));
    fs::remove_all(scratch);
}

TEST_F(LibraryPanelCommands, AnExternalLibrarysItemDragsIntoAnotherLibrary)
{
    CSketchDoc* bitmap = Open("Bitmap");
    ASSERT_TRUE(bitmap);
    panel->ShowDocument(bitmap);
    // Makes sure that the Ball found after the drop was brought by it and was not in Bitmap's
    // library from the start.
    ASSERT_FALSE(CommandsItemNamed(bitmap, "Ball"));
    const fs::path tweenFile = fs::path(KESTO_EXAMPLES_DIR) / "Tween" / "Tween.xks";
    ASSERT_TRUE(tarvel::OpenFileAsLibrary(CString::FromUtf8(tweenFile.string()).GetString()));
    h->Settle();
    auto* external = dynamic_cast<tarvel::ExternalLibraryPanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::ExternalLibraryPanel::kFirstID).get());
    ASSERT_TRUE(external && external->GetDocument());
    CLibraryItem* ball = CommandsItemNamed(external->GetDocument(), "Ball");
    ASSERT_TRUE(ball);
    external->GetTree()->SelectItems(TVectorOfLibraryItems(ball), false, true);
    const int steps = CommandsStepCount(bitmap);
    // The drop point lies in the tree of the Library panel, 60 pixels below its top. The source is
    // the other panel, so its own rows are used for the press.
    DragRows(external, ball, panel, {60, panel->GetTreeTop() + 60});
    CLibraryItem* copied = CommandsItemNamed(bitmap, "Ball");
    ASSERT_TRUE(copied) << "the ball is in Bitmap's library";
    EXPECT_EQ(CommandsStepCount(bitmap), steps + 1);
    // The same pointer as before: the item was copied and not moved. The copy in Bitmap is another
    // object, with its own row after the refresh.
    EXPECT_EQ(CommandsItemNamed(external->GetDocument(), "Ball"), ball) << "the external library keeps it";
    panel->Sync();
    EXPECT_TRUE(tree->GetTreeRow(copied));
}

TEST_F(LibraryPanelCommands, ANewFolderNamedInPlaceUndoesRedoesAndIsSaved)
{
    using nubraui::ui::KeyboardEvent;
    panel->Sync();
    Select({});
    // The button, as a click on it.
    const auto button = panel->GetButtonRect(tarvel::LibraryPanel::kNewFolderButton);
    // The middle of the button's rectangle, so the press goes the whole way through the panel's
    // mouse handling. Most other tests call PressButton and leave that way out.
    const nubraui::ui::PointF at{button.x + button.width * 0.5f, button.y + button.height * 0.5f};
    panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
    panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
    CLibraryItem* folder = CommandsItemNamed(tween, "untitled folder 1");
    ASSERT_TRUE(folder);
    ASSERT_TRUE(tree->GetEditRow());
    for (char16_t c : std::u16string(u"Parts"))
        panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kChar, c, 0, true));
    // Return is sent as a key press and not as a character, which ends the editing and takes the
    // name. The letters before it went to the name field as characters and replaced the proposed
    // name.
    panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
    h->Settle();
    EXPECT_FALSE(tree->GetEditRow());
    EXPECT_EQ(CommandsItemName(folder), "Parts");
    // Command Z twice in the tree: the name, then the folder; Command Y
    // twice brings both back.
    auto command = [&](char16_t letter) {
        // The letter goes to the panel with the command modifier. The events are settled inside,
        // so the effect can be checked right after the call.
        panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kPress, letter, 0, false, false,
                                                       nubraui::ui::kModCommand));
        h->Settle();
    };
    // Making the folder and naming it are two steps. The first undo gives the proposed name back,
    // and the second takes the folder away, after which it is looked for by name and no longer
    // through the old pointer.
    command(u'z');
    EXPECT_EQ(CommandsItemName(folder), "untitled folder 1");
    command(u'z');
    EXPECT_FALSE(CommandsItemNamed(tween, "untitled folder 1"));
    command(u'y');
    command(u'y');
    ASSERT_TRUE(CommandsItemNamed(tween, "Parts"));
    // Saved and opened again, "Parts" is there.
    const fs::path saved = fs::temp_directory_path() / "kesto_library_parts" / "Parts.xks";
    fs::create_directories(saved.parent_path());
    // Saving goes to a folder of its own in the temporary directory, so the example stays as it
    // is. The documents are closed before the file is opened again, so that what is read comes
    // from the disk.
    ASSERT_TRUE(tween->OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
    h->app.CloseAllOpenDocuments(false);
    h->Settle();
    h->Open(saved);
    ASSERT_TRUE(h->app.GetActiveSketchView());
    CSketchDoc* reopened = h->app.GetActiveSketchView()->GetDocument();
    CLibraryItem* parts = CommandsItemNamed(reopened, "Parts");
    ASSERT_TRUE(parts);
    EXPECT_TRUE(parts->CanBeParent());
    fs::remove_all(saved.parent_path());
}

TEST_F(LibraryPanelCommands, TheEditMenuReachesThePanelWhileItHasTheFocus)
{
    Folder(tween, "One");
    Folder(tween, "Two");
    panel->Sync();
    Select({});
    using orrin::uisupport::CommandHandlerBase;
    // The handler in charge before the panel gets the focus. It is compared at the end of the
    // first part, to see that giving up the focus restores exactly this one.
    CommandHandlerBase* before = CommandHandlerBase::GetCurrentCommandHandler();
    panel->UI_FocusChanged(true);
    ASSERT_TRUE(panel->IsCurrentCommandHandler());
    // The menu's command ids are found by name. The chain is then asked through the current
    // handler, as the Edit menu does it, and not through the panel directly.
    const std::int32_t selectAll = h->app.CommandID("Edit.SelectAll");
    bool enabled = false, checked = false;
    std::u16string text = u"Select All";
    ASSERT_TRUE(CommandHandlerBase::GetCurrentCommandHandler()->CallEnablementChain(selectAll, enabled, checked, text));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(text, u"Select All") << "the Edit menu keeps its label";
    ASSERT_TRUE(CommandHandlerBase::GetCurrentCommandHandler()->CallCommandChain(selectAll));
    // The count is of selected rows: Ball from the example and the two folders made above. It
    // shows that the command reached the panel and not the stage.
    EXPECT_EQ(tree->GetSelCount(), 3) << "Ball and the two folders";
    // Copy and Cut of the panel: the selection goes to the clipboard and
    // out of the library.
    Select({CommandsItemNamed(tween, "One")});
    // Cut has to take the item out of the library, so its name is looked up in the document and
    // not just in the tree.
    ASSERT_TRUE(CommandHandlerBase::GetCurrentCommandHandler()->CallCommandChain(h->app.CommandID("Edit.Cut")));
    EXPECT_FALSE(CommandsItemNamed(tween, "One"));
    // Without the focus the stage's handler is current again.
    panel->UI_FocusChanged(false);
    EXPECT_FALSE(panel->IsCurrentCommandHandler());
    EXPECT_EQ(CommandHandlerBase::GetCurrentCommandHandler(), before);
    // Focus passing between two Library panels in either order never
    // makes one the other's parent both ways.
    tarvel::LibraryPanel other(tarvel::LibraryPanel::kID + 1, u"Library");
    // The focus goes from one panel to the other and back. If each had taken the other as its
    // parent, a command that nobody handles would run round in a circle; the call below returning
    // at all shows that it does not.
    panel->UI_FocusChanged(true);
    other.UI_FocusChanged(true);
    panel->UI_FocusChanged(true);
    EXPECT_NE(other.GetParentHandler(), panel);
    EXPECT_NE(panel->GetParentHandler(), static_cast<CommandHandlerBase*>(&other));
    EXPECT_TRUE(CommandHandlerBase::GetCurrentCommandHandler()->CallCommandChain(selectAll)) << "the chain ends";
    // Both panels give up the focus before the second one goes out of scope at the end of the
    // test, so the chain is not left with a pointer to it.
    other.UI_FocusChanged(false);
    panel->UI_FocusChanged(false);
}

TEST_F(LibraryPanelCommands, PlayReadsStopWhilePlayingEvenWithoutAStageView)
{
    // A drawing no stage shows: the panel's library is not editable.
    auto* loose = new CSketchDoc;
    // Nothing else owns this document: it was not opened by the application. The test has to turn
    // the panel away from it and close it before the pointer's end destroys it.
    std::unique_ptr<CSketchDoc> owned(loose);
    auto* page = new CDocumentPage(loose);
    page->Create(loose, true);
    page->SetLabel(u"Three");
    loose->AddSymbol(page, nullptr, true);
    dynamic_cast<CPicLayer*>(page->GetContent()->GetFirstChild())->FindFrame(0)->SetDuration(3);
    panel->ShowDocument(loose);
    Select({page});
    // Play is meant to depend on the item and not on the right to edit the library, so it must be
    // enabled although this is false.
    EXPECT_FALSE(commands->EditableLibrary());
    CString label;
    EXPECT_TRUE(commands->PlaySelectedItemEnabled(label));
    EXPECT_EQ(label.ToUtf8(), "Play");
    // The one command works both ways: it starts the preview when nothing plays and stops it when
    // something does. The label read between the two calls tells which of them comes next.
    commands->HandleMenuCommands(Commands::kPlay);
    ASSERT_TRUE(commands->IsPreviewPlaying());
    EXPECT_TRUE(commands->PlaySelectedItemEnabled(label));
    EXPECT_EQ(label.ToUtf8(), "Stop");
    commands->HandleMenuCommands(Commands::kPlay);
    EXPECT_FALSE(commands->IsPreviewPlaying());
    // The panel is turned back to Tween first, so neither its tree nor its preview holds an item
    // of the document that is closed next.
    panel->ShowDocument(tween);
    loose->OnCloseDocument(true);
}

// Move to: the dialog lists the library's folders (never the trash); a new
// folder, an existing one or Cancel; several items move as one step.
TEST_F(LibraryPanelCommands, MoveToShowsTheFolderTreeAndMovesTheSelection)
{
    // Makes the dialogs build their folder tree with the library's class. FolderTree casts to that
    // class and would give null without it.
    tarvel::controls::DialogLibraryItemTree::Install();
    using nubraui::controls::UI_Dialog;
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    CLibraryFolder* old = Folder(tween, "Old");
    CLibraryFolder* trashed = Folder(tween, "Binned");
    // The folder is put into the trash by its parent id. It is still an item of the library, so
    // the dialog has to leave it out by itself.
    trashed->SetParentID(kTrashFolderID);
    panel->Sync();
    std::vector<std::u16string> listed;
    std::vector<std::u16string> messages;
    std::function<void(UI_Dialog&)> act;
    // The driver is called for each dialog that would run, message boxes included. A box is told
    // by its class, noted and ended; the Move to dialog has its folder names read first and is
    // then passed to the case's own action.
    auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        if (auto* box = dynamic_cast<tarvel::alerts::UI_MessageBox*>(&window)) {
            messages.push_back(box->GetText());
            box->EndModal();
            return;
        }
        auto* folders = FolderTree(window);
        ASSERT_TRUE(folders);
        listed.clear();
        listed = FolderNames(*folders);
        act(window);
    });
    // Picks a radio button by its id, as the user would. An id that is not found is passed over,
    // and the case then ends up in the wrong folder, which the loop's check shows.
    auto radio = [](UI_Dialog& window, const char* name) {
        if (auto* r = dynamic_cast<nubraui::controls::UI_RadioButton*>(nubraui::controls::FindViewByID(window, name)))
            r->UI_UserChangedValue(1);
    };
    struct Case {
        const char* name;
        std::function<void(UI_Dialog&)> act;
        const char* folder;  // where Ball ends up ("" the top level)
    };
    // The cases build on each other: Ball goes into a new "Box", then to "Old", stays there when
    // the dialog is cancelled, and returns to the top level. The expected folder of the cancelled
    // case is therefore the one before it.
    const Case cases[] = {
        {"a new folder",
         [&](UI_Dialog& window) {
             radio(window, "UI_NEW_FOLDER");
             dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_FOLDER_NAME"))
                 ->UI_UserEditedText(u"Box");
             window.RequestDefault();
         },
         "Box"},
        {"an existing folder",
         [&](UI_Dialog& window) {
             auto* folders = FolderTree(window);
             EXPECT_TRUE(ClickFolder(*folders, u"Old"));
             window.RequestDefault();
         },
         "Old"},
        {"cancelled", [&](UI_Dialog& window) { window.RequestCancel(); }, "Old"},
        {"the top level",
         [&](UI_Dialog& window) {
             radio(window, "UI_LIBRARY_ROOT");
             window.RequestDefault();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->Sync();
        Select({ball});
        act = c.act;
        commands->HandleMenuCommands(Commands::kMoveToFolder);
        EXPECT_FALSE(LibraryPanelController::m_dialogIsOpen);
        // FindByID gives null for an item at the top level, which is written as an empty string in
        // the cases. The name of the parent is compared, since the new folder has no pointer known
        // in advance.
        CLibraryItem* parent = tween->GetLibraryController()->FindByID(ball->GetParentID());
        EXPECT_EQ(parent ? CommandsItemName(parent) : std::string(), c.folder);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), u"Binned"), 0) << "the trash is never shown";
        EXPECT_EQ(std::count(listed.begin(), listed.end(), u"Old"), 1);
        if (std::string(c.name) == "an existing folder") {
            // One item: its own step, naming the folder (the newest move
            // step; the panel's selection of the folder comes after it).
            const CUndoTransaction* move = tween->GetCurrentUndo();
            // Goes back from the newest step to the first one of edit type 241, the move. Later
            // steps, such as the selection of the target folder, are passed over.
            while (move && move->GetDescriptor().GetEditType() != 241)
                move = move->m_older;
            ASSERT_TRUE(move);
            CString folderName;
            // A move of a single item records the folder's name as an argument of its step.
            // Compare the move of three items below, where nothing can be read.
            move->GetDescriptor().GetArguments(1, &folderName);
            EXPECT_EQ(folderName.ToUtf8(), "Old");
        }
    }
    // Three items into a folder: one "Move Library Item" step without
    // arguments, which Undo takes back whole.
    CLibraryFolder* a = Folder(tween, "A");
    CLibraryFolder* b = Folder(tween, "B");
    panel->Sync();
    Select({ball, a, b});
    const int steps = CommandsStepCount(tween);
    act = [&](UI_Dialog& window) {
        auto* folders = FolderTree(window);
        EXPECT_TRUE(ClickFolder(*folders, u"Old"));
        window.RequestDefault();
    };
    commands->HandleMenuCommands(Commands::kMoveToFolder);
    // The three come to rest in the same folder although Ball, A and B started at the top level
    // with different kinds: one symbol and two folders.
    EXPECT_EQ(ball->GetParentID(), old->GetID());
    EXPECT_EQ(a->GetParentID(), old->GetID());
    EXPECT_EQ(b->GetParentID(), old->GetID());
    // The move, then the panel's selection of the folder.
    const CUndoTransaction* move = tween->GetCurrentUndo();
    // Counts the steps that came after the move. The total must be the earlier count plus one for
    // the move plus these; with one selection step after it, that is steps + 2.
    int newer = 0;
    while (move && move->GetDescriptor().GetEditType() != 241) {
        move = move->m_older;
        ++newer;
    }
    ASSERT_TRUE(move);
    EXPECT_EQ(CommandsStepCount(tween), steps + 1 + newer) << "one step for the three";
    // The text is set beforehand, and the call must leave it as it is. That tells a step without
    // arguments from one with an empty argument.
    CString argument(u"none");
    move->GetDescriptor().GetArguments(1, &argument);
    EXPECT_EQ(argument.ToUtf8(), "none") << "no arguments to read";
    // A folder moved into itself is refused with the same-folder message;
    // the dialog stays open until Cancel.
    panel->Sync();
    Select({old});
    messages.clear();
    act = [&](UI_Dialog& window) {
        auto* folders = FolderTree(window);
        EXPECT_TRUE(ClickFolder(*folders, u"Old"));
        window.RequestDefault();
        // The refusal is shown in a box, which the same driver has ended by the time
        // RequestDefault returns. The dialog is still open then, and Cancel is needed to end it.
        EXPECT_FALSE(window.IsClosed()) << "still open";
        window.RequestCancel();
    };
    commands->HandleMenuCommands(Commands::kMoveToFolder);
    EXPECT_EQ(old->GetParentID(), kNoParentID);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(CString(messages[0]).ToUtf8(),
              "Cannot move item(s). The destination folder is the same as the source folder.");
    UI_Dialog::SetScriptedModalDriver(previous);
}

// A name taken in the destination: Cancel on the question moves nothing,
// keep moves the item under a generated name, and replacing a folder
// (which is never replaced) keeps both and says so once.
TEST_F(LibraryPanelCommands, MoveToAsksOnANameClashAndKeepsBothWhenAReplaceFails)
{
    tarvel::controls::DialogLibraryItemTree::Install();
    using nubraui::controls::UI_Dialog;
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    CLibraryFolder* old = Folder(tween, "Old");
    // A folder with the symbol's name, already in the destination. It is what the dialog asks
    // about, and as a folder it can be kept but not replaced.
    CLibraryFolder* clash = Folder(tween, "Ball", old);
    panel->Sync();
    // The question and the caution come through the application's master
    // handlers, as when the program runs.
    struct ApplicationHandlers {
        kestopro::KsAlertHandler alerts;
        kestopro::KsKestoDialogHandler questions;
        kestoprocore::alerts::AlertHandler* previousAlerts = kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
        kestoprocore::ui::KestoDialogHandler* previousQuestions =
            kestoprocore::ui::InstallMasterKestoDialogHandler(&questions);
        ~ApplicationHandlers()
        {
            // The earlier handlers come back in the reverse order of the installation, and this
            // also happens when an assertion ends the test early. The two handlers are members of
            // the object, so they live exactly as long as they are installed.
            kestoprocore::ui::InstallMasterKestoDialogHandler(previousQuestions);
            kestoprocore::alerts::InstallMasterAlertHandler(previousAlerts);
        }
    } handlers;
    std::vector<std::u16string> cautions;
    int answer = -1;  // the conflict question's radio: -1 cancels it
    auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        if (auto* box = dynamic_cast<tarvel::alerts::UI_MessageBox*>(&window)) {
            std::vector<nubraui::controls::UI_RadioButton*> radios;
            // Collects the radio buttons at whatever depth they lie in the box. The lambda is held
            // in a std::function because it calls itself.
            std::function<void(nubraui::controls::UI_View&)> collect = [&](nubraui::controls::UI_View& view) {
                if (auto* r = dynamic_cast<nubraui::controls::UI_RadioButton*>(&view))
                    radios.push_back(r);
                for (const auto& child : view.GetChildren())
                    collect(*child);
            };
            collect(*box);
            // A box without radio buttons is the caution and gets OK. One with them is the
            // question about the name: a negative answer cancels it, and otherwise the answer is
            // the index of the button chosen before OK.
            if (radios.empty()) {
                cautions.push_back(box->GetText());
                alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK)(*box);
            } else if (answer < 0) {
                alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonCancel)(*box);
            } else {
                alerttest::ChooseRadioAndPress(answer, tarvel::alerts::UI_MessageBox::kButtonOK)(*box);
            }
            return;
        }
        auto* folders = FolderTree(window);
        ASSERT_TRUE(folders);
        EXPECT_TRUE(ClickFolder(*folders, u"Old"));
        window.RequestDefault();
        // After a cancelled question the Move to dialog stays open. It is cancelled here, so that
        // the modal run ends and the command returns.
        if (!window.IsClosed())
            window.RequestCancel();
    });
    struct Case {
        const char* name;
        int answer;
        bool moved;
    };
    // The cancelled case goes first because it leaves Ball where it was. The second case moves
    // Ball for good; its choice to replace cannot be carried out on a folder, so both items stay
    // and the caution comes once.
    for (const Case c : {Case{"cancelled", -1, false}, Case{"replace a folder", 1, true}}) {
        SCOPED_TRACE(c.name);
        panel->Sync();
        Select({ball});
        answer = c.answer;
        cautions.clear();
        commands->HandleMenuCommands(Commands::kMoveToFolder);
        EXPECT_EQ(ball->GetParentID() == old->GetID(), c.moved);
        EXPECT_EQ(clash->GetParentID(), old->GetID()) << "the folder stays";
        if (c.moved) {
            // The clash is solved by renaming the item that arrives, not the one that was there.
            // The exact new name is left open.
            EXPECT_NE(CommandsItemName(ball), "Ball") << "a generated name";
            ASSERT_EQ(cautions.size(), 1u);
            EXPECT_EQ(CString(cautions[0]).ToUtf8(), "One or more items were not replaced in the destination.");
        } else {
            EXPECT_EQ(CommandsItemName(ball), "Ball");
            EXPECT_TRUE(cautions.empty());
        }
    }
    // Keep: the next item of that name goes in beside them, renamed too.
    CLibraryFolder* loose = Folder(tween, "Loose");
    CLibraryFolder* inside = Folder(tween, "Loose", old);
    panel->Sync();
    Select({loose});
    // Choice 0 keeps both items. The name is changed as in the case before, but nothing failed, so
    // no caution may be shown.
    answer = 0;
    cautions.clear();
    commands->HandleMenuCommands(Commands::kMoveToFolder);
    EXPECT_EQ(loose->GetParentID(), old->GetID());
    EXPECT_EQ(inside->GetParentID(), old->GetID());
    EXPECT_NE(CommandsItemName(loose), "Loose");
    EXPECT_TRUE(cautions.empty());
    UI_Dialog::SetScriptedModalDriver(previous);
}

TEST_F(LibraryPanelCommands, DuplicateOpensTheDuplicateSymbolDialogAndTheSharedLibraryAddressHasItsDialog)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    panel->Sync();
    // Duplicate of a symbol: the Duplicate Symbol dialog over the proposed
    // copy name; Cancel makes nothing, OK the copy under the name typed.
    std::vector<std::string> asked, titles;
    std::u16string typed;
    {
        using nubraui::controls::UI_Dialog;
        // The dialog runs twice. At first the typed name is empty and the driver cancels; for the
        // second run it is set, and the driver enters it and presses OK. The proposed name and the
        // title are noted in both runs.
        auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
            titles.push_back(CString(window.UI_GetTitle()).ToUtf8());
            auto* name = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_NAME"));
            // A failed assertion here leaves the driver and not the test, so the lists of titles
            // and names checked below show it too.
            ASSERT_NE(name, nullptr);
            asked.push_back(CString(name->GetText()).ToUtf8());
            if (typed.empty()) {
                window.RequestCancel();
                return;
            }
            name->UI_UserEditedText(typed);
            window.RequestDefault();
        });
        Select({ball});
        // The number of items must be the same after Cancel, so the copy may not be made before
        // the dialog has been confirmed.
        const size_t count = tween->GetLibraryController()->GetItems().size();
        commands->HandleMenuCommands(Commands::kDuplicate);
        EXPECT_EQ(tween->GetLibraryController()->GetItems().size(), count) << "cancelled";
        typed = u"Ball twin";
        commands->HandleMenuCommands(Commands::kDuplicate);
        UI_Dialog::SetScriptedModalDriver(previous);
    }
    // The same proposal twice: the cancelled run left nothing behind that would take up the name
    // "Ball copy".
    EXPECT_EQ(asked, (std::vector<std::string>{"Ball copy", "Ball copy"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Duplicate Symbol", "Duplicate Symbol"}));
    CLibraryItem* twin = CommandsItemNamed(tween, "Ball twin");
    ASSERT_TRUE(twin);
    EXPECT_TRUE(twin->IsLibraryDocumentPage());
    // The panel selects the copy when it is made, so the user can go on with it at once.
    EXPECT_EQ(tree->GetSingleSelectedItem(), twin);
    // The shared library address: its own dialog, over the address.
    std::string shown;
    using nubraui::controls::UI_Dialog;
    auto driver = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        auto* field =
            dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_INPUT_TEXT"));
        ASSERT_NE(field, nullptr);
        shown = CString(field->GetText()).ToUtf8();
        // The address goes through the dialog's field and is read from the document afterwards.
        // Before that the field showed an empty text, since the example has no address set.
        field->UI_UserEditedText(u"http://example.com/shared.swf");
        window.RequestDefault();
    });
    commands->HandleMenuCommands(Commands::kLibraryProps);
    UI_Dialog::SetScriptedModalDriver(driver);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(tween->GetExportURL().ToUtf8(), "http://example.com/shared.swf");
}

TEST_F(LibraryPanelCommands, AnotherKindOfViewGreysThePanel)
{
    kestopro::BaseDocument* base = h->app.GetActiveDocument();
    ASSERT_TRUE(base);
    // A view that says of itself that it is no stage document view. The base constructors are
    // inherited, so it can be made over the document that is open.
    struct CommandsScriptView : kestopro::DocumentView {
        using DocumentView::DocumentView;
        bool IsKsDocumentView() const override { return false; }
    } script(*base);
    // A view that hands out the real stage view. It is sent in place of the application's own
    // view, which lets the test choose the moment at which the stage is announced.
    struct CommandsStageView : kestopro::DocumentView {
        CommandsStageView(kestopro::BaseDocument& document, CSketchView* view) : DocumentView(document), m_view(view) {}
        CSketchView* GetSketchView() override { return m_view; }
        CSketchView* m_view;
    } stage(*base, h->app.GetActiveSketchView());
    commands->ListenToMessage(kestopro::DocumentViewActivationChangedMessage(&script));
    EXPECT_TRUE(panel->IsDisabled());
    // A refresh of the panel also updates its state, so it could switch the panel on again by
    // accident. It must keep what the last activation said.
    panel->Sync();
    EXPECT_TRUE(panel->IsDisabled()) << "a refresh keeps it grey";
    // A drawing announced before its stage changes nothing; its stage
    // brings the panel back.
    commands->ListenToMessage(kestopro::DocumentViewActivationChangedMessage(&base->GetView()));
    EXPECT_TRUE(panel->IsDisabled());
    // Now the announced view has a stage, and that is what the panel waits for: it comes back with
    // this message and not with the one before.
    commands->ListenToMessage(kestopro::DocumentViewActivationChangedMessage(&stage));
    EXPECT_FALSE(panel->IsDisabled());
}

TEST_F(LibraryPanelCommands, ShowInLibraryRevealsAndAClearedSearchRefills)
{
    CLibraryFolder* box = Folder(tween, "Box");
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    // Ball lies in a closed folder, so showing it requires the folder to be opened. The assertion
    // that the folder is closed keeps the later check from holding by chance.
    ball->SetParentID(box->GetID());
    panel->Sync();
    Select({});
    ASSERT_FALSE(tree->GetTreeRow(box)->IsOpen());
    // The stage's Show in Library.
    tween->GetLibraryController()->m_revealBroadcaster.BroadcastMessage(SelectAndRevealItemInLibraryMessage{ball});
    // The message has its effect at once: the item is selected, the folder opened and the preview
    // changed without settling events first.
    EXPECT_EQ(tree->GetSingleSelectedItem(), ball);
    EXPECT_TRUE(tree->GetTreeRow(box)->IsOpen());
    EXPECT_EQ(panel->GetPreview()->GetItem(), ball);
    // A search that hides everything, then the document empties it.
    panel->SetSearchText(u"zz");
    // With "zz" no name matches and the tree is empty. The document then clears the filter, and
    // the panel has to follow in both its search text and its rows, Box and Ball.
    EXPECT_EQ(tree->NumItemsInTree(), 0);
    tween->ClearLibraryFilter(false);
    EXPECT_EQ(panel->GetSearchText(), u"");
    EXPECT_EQ(tree->NumItemsInTree(), 2);
}

TEST_F(LibraryPanelCommands, SymbolPropertiesRenameAndChangeTheBehaviour)
{
    auto* ball = dynamic_cast<CDocumentPage*>(CommandsItemNamed(tween, "Ball"));
    ASSERT_TRUE(ball);
    Folder(tween, "Taken");
    panel->Sync();
    struct Case {
        const char16_t* name;
        int type;
        bool accepted;
        const char* nameAfter;
        int typeAfter;
        int steps;
    };
    // Each case starts from the result of the one before: the name after the second is "Ball 2",
    // and the refused third leaves name and type as they are. The kinds go in as document values
    // and are turned into list positions below.
    const Case cases[] = {
        {u"Ball", 0, true, "Ball", 0, 0},          // unchanged: nothing
        {u"Ball 2", 2, true, "Ball 2", 2, 1},      // rename and behaviour: one step
        {u"Taken", 1, false, "Ball 2", 2, 0},      // refused: the dialog stays
        {u"Ball 2", 1, true, "Ball 2", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        // A new model for each case, so it reads the symbol's present name and type as the dialog
        // does when it opens.
        tarvel::model::SymbolPropertiesModel model(tween, ball);
        model.pendingName = CString(c.name);
        model.typeIndex = tarvel::model::SymbolPropertiesModel::TypeIndexOfKind(c.type);
        const int steps = CommandsStepCount(tween);
        CommandsAlertRecorder boxes;
        // The model checks the name before it writes anything. For "Taken" it refuses, shows one
        // message, and neither the type nor the history may have changed, though a new type was
        // asked for too.
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(CommandsItemName(ball), c.nameAfter);
        EXPECT_EQ(ball->GetSymbolType(), c.typeAfter);
        EXPECT_EQ(CommandsStepCount(tween), steps + c.steps);
        EXPECT_EQ(boxes.shown.size(), c.accepted ? 0u : 1u);
    }
    // The type list holds Movie Clip, Button, Graphic.
    EXPECT_EQ(tarvel::model::SymbolPropertiesModel::TypeIndexOfKind(CDocumentPage::kMovieClip), 0);
    EXPECT_EQ(tarvel::model::SymbolPropertiesModel::TypeIndexOfKind(CDocumentPage::kGraphic), 2);
    // The Properties button runs the dialog (closed here at once) and
    // clears the dialog flag after.
    Select({ball});
    int runs = 0;
    auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& dialog) {
        // The flag must be set while the dialog runs, since other panels look at it; after the
        // button returns it must be cleared, whatever ended the dialog.
        ++runs;
        EXPECT_TRUE(LibraryPanelController::m_dialogIsOpen);
        dialog.EndModal();
    });
    panel->PressButton(tarvel::LibraryPanel::kPropertiesButton);
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(LibraryPanelController::m_dialogIsOpen);
}

TEST_F(LibraryPanelCommands, ABitmapIsPreviewedAndItsPropertiesAreOneStep)
{
    CSketchDoc* doc = Open("Bitmap");
    ASSERT_TRUE(doc);
    panel->ShowDocument(doc);
    auto* bits = dynamic_cast<CMediaBits*>(CommandsItemNamed(doc, "Bitmap 1"));
    ASSERT_TRUE(bits);
    // The preview shows the bitmap's pixels over the white background.
    Select({bits});
    commands->SelectAndRevealItem(bits);
    QWidget* view = h->panels->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    shown.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "library-preview-bitmap.png").string()));
    const auto pane = panel->GetPreviewRect();
    // Counts pixels that differ from one near the pane's corner, which shows the white ground. Two
    // pixels along each edge are left out, so a frame round the pane is not counted as part of the
    // picture.
    int ink = 0;
    for (int y = static_cast<int>(pane.top) + 2; y < static_cast<int>(pane.bottom) - 2; ++y)
        for (int x = static_cast<int>(pane.left) + 2; x < static_cast<int>(pane.right) - 2; ++x)
            ink += shown.pixel(x, y) != shown.pixel(static_cast<int>(pane.left) + 1, static_cast<int>(pane.top) + 1);
    EXPECT_GT(ink, 100) << "the bitmap's pixels";
    EXPECT_FALSE(panel->GetPreview()->IsNotAvailableShown());
    EXPECT_TRUE(commands->IsCommandEnabled(Commands::kProperties));

    Folder(doc, "Taken");
    panel->Sync();
    // The dialog's model writes into the item; the panel makes it one step
    // or none and takes a refused name back.
    struct Case {
        const char* name;
        const char16_t* newName;
        bool smoothing;
        int compression;
        int quality;
        bool accepted;
        int steps;
    };
    // Read before the cases change it. The cases ask for the opposite of this value, so they mean
    // a change whatever the example contains.
    const bool smooth = bits->allowSmoothing;
    // The cases add up. "settings" turns the smoothing round and sets photo quality 80; the taken
    // name is refused and changes nothing; "a new name only" asks for the same settings again, so
    // its one step comes from the name.
    const Case cases[] = {
        {"nothing changed", u"Bitmap 1", smooth, bits->compressionKind, 50, true, 0},
        {"settings", u"Bitmap 1", !smooth, CMediaBits::kPhotoQuality, 80, true, 1},
        {"a taken name", u"Taken", smooth, CMediaBits::kLossless, 80, false, 0},
        {"a new name only", u"Photo", !smooth, CMediaBits::kPhotoQuality, 80, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = CommandsStepCount(doc);
        CommandsAlertRecorder boxes;
        // The callback plays the dialog: it fills the model from the bitmap, changes it and
        // answers 1 for OK or 2 when the model refused. EditBitmapProperties runs it and decides
        // whether the changes become a step.
        const int answer = tarvel::LibraryPanelModel::EditBitmapProperties(doc, bits, [&] {
            BITMAP_PROP_DATA data = BitmapPropDataOf(bits);
            tarvel::model::BitmapPropertiesModel model(doc, &data);
            model.name = CString(c.newName);
            model.allowSmoothing = c.smoothing;
            // The compression kind is split over two fields of the dialog: lossless or not, and
            // whether a quality of its own is used. For the first case this gives back the kind
            // the bitmap already has.
            model.lossless = c.compression == CMediaBits::kLossless ? 1 : 0;
            model.useCustomQuality = c.compression == CMediaBits::kPhotoQuality;
            model.quality = c.quality;
            return model.ValidateAndApply() ? 1 : 2;
        });
        EXPECT_EQ(answer == 1, c.accepted);
        EXPECT_EQ(CommandsStepCount(doc), steps + c.steps);
        if (c.accepted) {
            // The bitmap is compared with the case's values when they were accepted. After a
            // refusal the next case shows that the old values are still there, since it needs just
            // one step to change the name.
            EXPECT_EQ(bits->allowSmoothing, c.smoothing);
            EXPECT_EQ(bits->compressionKind, c.compression);
            EXPECT_EQ(CommandsItemName(bits), CString(c.newName).ToUtf8());
        }
    }
    // Linkage leaves a bitmap's date alone (it tells when the pixels
    // changed).
    bits->SetModDateForLibrary(CTime(2025, 1, 2, 3, 4, 5));
    // The date was set by hand to a known value and must be the same after the linkage. The
    // linkage is a step of its own, which the first of the following undos takes back.
    ASSERT_TRUE(tarvel::LibraryItemModel::SetLinkageForLibraryItem(bits, CString("PhotoClass")));
    EXPECT_TRUE(bits->GetModDateForLibrary() == CTime(2025, 1, 2, 3, 4, 5));
    doc->Undo();
    // Undo takes the settings back.
    doc->Undo();
    EXPECT_EQ(CommandsItemName(bits), "Bitmap 1");
    doc->Undo();
    // Three steps have been taken back by now, newest first: the linkage, the new name and the
    // settings. The quality is 50 again, the value the first case found.
    EXPECT_EQ(bits->allowSmoothing, smooth);
    EXPECT_EQ(bits->quality, 50);
}

TEST_F(LibraryPanelCommands, LinkageChecksTheNameAndIsOneStep)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    ASSERT_TRUE(ball);
    auto* second = new CDocumentPage(tween);
    second->Create(tween, true);
    second->SetLabel(u"Second");
    tween->AddSymbol(second, nullptr, true);
    // A symbol's date follows its linkage.
    second->SetModDateForLibrary(CTime(2025, 1, 2, 3, 4, 5));
    // The counterpart of the bitmap's rule: setting the linkage of a symbol changes its date. The
    // class name given here, "Taken", is also the one that the dialog's second case runs into.
    ASSERT_TRUE(tarvel::LibraryItemModel::SetLinkageForLibraryItem(second, CString("Taken")));
    EXPECT_FALSE(second->GetModDateForLibrary() == CTime(2025, 1, 2, 3, 4, 5));
    CLibraryFolder* folder = Folder(tween, "F");
    panel->Sync();

    // One symbol (also while another panel's dialog is open), bitmap or
    // sound; two symbols (the edit of several items); not a folder, a
    // symbol beside a folder or nothing.
    struct Enabling {
        const char* name;
        std::vector<CLibraryItem*> selection;
        bool dialogOpen;
        bool enabled;
    };
    // The fourth to sixth cases show the rule for several items: a folder is not linkable, neither
    // alone nor as part of a selection. The dialog flag of another panel does not switch this
    // command off.
    const Enabling enabling[] = {
        {"nothing selected", {}, false, false},
        {"one symbol", {ball}, false, true},
        {"one symbol, another dialog open", {ball}, true, true},
        {"a folder", {folder}, false, false},
        {"two symbols", {ball, second}, false, true},
        {"a symbol and a folder", {ball, folder}, false, false},
    };
    for (const Enabling& c : enabling) {
        SCOPED_TRACE(c.name);
        Select(c.selection);
        LibraryPanelController::m_dialogIsOpen = c.dialogOpen;
        EXPECT_EQ(commands->IsCommandEnabled(Commands::kLinkage), c.enabled);
        LibraryPanelController::m_dialogIsOpen = false;
    }

    // The dialog's model: the class typed, export for ActionScript and in
    // the first frame. A missing class definition is no warning here.
    kestoprocore::KSPreferences::WriteProfileString(u"Warning Dialog Windows", u"ActionScript Class Warning",
                                                    u"TRUE");
    struct Case {
        const char* name;
        const char16_t* typed;
        bool exportForScript;
        bool firstFrame;
        bool accepted;
        int steps;
        const char* cellAfter;
        unsigned char flagsAfter;
    };
    // The cases follow one another on the same symbol. Two refusals in between leave the class and
    // the flags of the first case, 5; taking away the first frame leaves 1, so the two flags are 1
    // and 4; no export gives 0 and an empty cell.
    const Case cases[] = {
        {"a new name", u"BallClip", true, true, true, 1, "BallClip", 5},
        {"another item's name in other letters", u"tAKEN", true, true, false, 0, "BallClip", 5},
        {"an empty name", u"", true, true, false, 0, "BallClip", 5},
        {"not in the first frame", u"BallClip", true, false, true, 1, "BallClip", 1},
        {"no longer exported", u"BallClip", false, false, true, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model opens on the state the last case left. The export box is therefore toggled
        // just when it differs from what the case wants; a toggle in any event would switch it off
        // again.
        tarvel::model::LinkagePropertiesModel model(tween, ball);
        if (model.exportForAS != c.exportForScript)
            model.OnSymbolExportForAS(c.exportForScript);
        if (c.exportForScript) {
            model.OnSymbolExportInFrame(c.firstFrame);
            // The names are entered after the export is on, because the fields belong to an
            // exported symbol. The base class is left empty.
            model.UpdateClassname(CString(c.typed));
            model.UpdateBaseClass(CString());
        }
        const int steps = CommandsStepCount(tween);
        CommandsAlertRecorder boxes;
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(CommandsStepCount(tween), steps + c.steps);
        EXPECT_EQ(boxes.shown.size(), c.accepted ? 0u : 1u);
        CString cell;
        tarvel::LibraryItemModel::GetLinkageForLibraryItem(ball, cell);
        EXPECT_EQ(cell.ToUtf8(), c.cellAfter);
        // The mask keeps the lowest three flags, which are the ones the cases give.
        EXPECT_EQ(ball->GetLinkageProps()->GetExportType() & 7, c.flagsAfter);
    }
    // The dialog starts from the item's linkage; undo takes each step back.
    tween->Undo();
    {
        tarvel::model::LinkagePropertiesModel shown(tween, ball);
        EXPECT_EQ(shown.className.ToUtf8(), "BallClip");
        EXPECT_TRUE(shown.exportForAS);
        EXPECT_FALSE(shown.exportInFirstFrame);
    }
    // The steps go back one by one: first the end of the export is undone, which shows the class
    // with flag 1; this undo brings back 5, and the one after it the state without linkage.
    tween->Undo();
    EXPECT_EQ(ball->GetLinkageProps()->GetExportType(), 5);
    tween->Undo();
    EXPECT_TRUE(ball->GetLinkageProps()->IsNoLinkage());
    // The setting lives in the application's preferences and would outlast this test, so it is
    // written back.
    kestoprocore::KSPreferences::WriteProfileString(u"Warning Dialog Windows", u"ActionScript Class Warning",
                                                    u"FALSE");

    // The options menu offers it; choosing it runs the dialog.
    Select({ball});
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    // The entry is searched for by its text in the panel's options menu, and the command it
    // carries is then run through the panel, as a choice from the menu would do it.
    const auto entry = std::find_if(menu.items.begin(), menu.items.end(),
                                    [](const auto& item) { return item.text == u"Linkage..."; });
    ASSERT_NE(entry, menu.items.end());
    EXPECT_EQ(entry->command, Commands::kLinkage);
    int runs = 0;
    auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& dialog) {
        ++runs;
        dialog.EndModal();
    });
    panel->DoFlyoutMenuCommand(entry->command);
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
    EXPECT_EQ(runs, 1);

    // A sound and a bitmap have linkage too.
    CSketchDoc* media = Open("Media");
    ASSERT_TRUE(media);
    panel->ShowDocument(media);
    CLibraryItem* chime = CommandsItemNamed(media, "Chime");
    ASSERT_TRUE(chime);
    Select({chime});
    EXPECT_TRUE(commands->IsCommandEnabled(Commands::kLinkage));
    CSketchDoc* bitmap = Open("Bitmap");
    ASSERT_TRUE(bitmap);
    panel->ShowDocument(bitmap);
    CLibraryItem* bits = CommandsItemNamed(bitmap, "Bitmap 1");
    ASSERT_TRUE(bits);
    Select({bits});
    EXPECT_TRUE(commands->IsCommandEnabled(Commands::kLinkage));
}

TEST_F(LibraryPanelCommands, ContextMenusOfMediaTwoSymbolsAndAnExternalLibrary)
{
    // Two symbols: the single-row entries and the separator after Play go.
    auto* second = new CDocumentPage(tween);
    second->Create(tween, true);
    second->SetLabel(u"Second");
    tween->AddSymbol(second, nullptr, true);
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    panel->Sync();
    Select({ball, second});
    RightClick(RowY(ball));
    // The selection of two graphics shows what falls away: the entries for a single row, such as
    // "Rename..." and "Edit", and the movie exports. The PNG export stays since it can take
    // several symbols.
    EXPECT_EQ(menus.shown, (std::vector<std::string>{"Cut", "Copy", "Paste", "-", "Delete", "Move to...", "-",
                                                     "Properties...", "Convert to Compiled Clip",
                                                     "Export PNG Sequence...", "Generate Sprite Sheet..."}));

    // A bitmap and a sound give the media menu; one sound its own.
    CSketchDoc* media = Open("Media");
    ASSERT_TRUE(media);
    panel->ShowDocument(media);
    const fs::path scratch = fs::temp_directory_path() / "kesto_library_menu_test";
    fs::create_directories(scratch);
    fs::copy_file(fs::path(KESTO_SOURCE_RESOURCES_DIR) / "png" / "ActionScriptComponent_Sm.png", scratch / "pic.png",
                  fs::copy_options::overwrite_existing);
    nubraui::ui::UI_SubView::DropData files;
    files.files = {CString::FromUtf8((scratch / "pic.png").string()).GetString()};
    // The picture is dropped on the empty space below the rows, so it lands at the top level of
    // the library.
    ASSERT_TRUE(panel->UI_DoDrop({60, panel->UI_GetLocalRectF().height - tarvel::LibraryPanel::kButtonsHeight - 4},
                                 files));
    fs::remove_all(scratch);
    CLibraryItem* pic = CommandsItemNamed(media, "pic.png");
    CLibraryItem* chime = CommandsItemNamed(media, "Chime");
    ASSERT_TRUE(pic && chime);
    panel->Sync();
    Select({pic, chime});
    // The click is on Chime's row while both items are selected. The menu follows the whole
    // selection: one symbol among media would give another menu, as the cases with folders show.
    RightClick(RowY(chime));
    EXPECT_EQ(menus.shown, (std::vector<std::string>{"Cut", "Copy", "Paste", "-", "Delete", "Move to...", "-",
                                                     "Update...", "-", "Properties..."}));
    Select({chime});
    RightClick(RowY(chime));
    EXPECT_EQ(menus.shown, (std::vector<std::string>{"Cut", "Copy", "Paste", "-", "Rename...", "Delete", "Move to...",
                                                     "-", "Edit Class", "Play", "Update...", "-", "Properties..."}));
    // An Option-click on a sound plays it and keeps the focus in the tree.
    Select({});
    // Lets the controller note the empty selection, so the click below is a change from nothing to
    // Chime.
    panel->GetTreeController()->SelectionChangedHandler();
    const float y = RowY(chime);
    panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kPress, 1, 1, {60, y}, nubraui::ui::kModOption));
    panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kRelease, 1, 1, {60, y}, nubraui::ui::kModOption));
    EXPECT_EQ(tree->GetSingleSelectedItem(), chime);
    EXPECT_TRUE(panel->GetPreview()->IsPreviewPlaying());
    EXPECT_FALSE(panel->IsSearchFocused());
    // The sound is stopped before the test goes on to the next library, which leaves no preview
    // playing while the rest runs.
    commands->StopPreviewPlay();

    // An external library's menu: nothing that changes it is on, the
    // exports follow the selection.
    ASSERT_TRUE(tarvel::OpenFileAsLibrary(
        CString::FromUtf8((fs::path(KESTO_EXAMPLES_DIR) / "Tween" / "Tween.xks").string()).GetString()));
    h->Settle();
    auto* external = dynamic_cast<tarvel::ExternalLibraryPanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::ExternalLibraryPanel::kFirstID).get());
    ASSERT_TRUE(external && external->GetDocument());
    CLibraryItem* theirs = CommandsItemNamed(external->GetDocument(), "Ball");
    external->GetTree()->SelectItems(TVectorOfLibraryItems(theirs), false, true);
    const auto cell = external->GetTree()->GetTreeRow(theirs)->GetCellRect(0);
    const float ey = external->GetTreeTop() + cell.y + cell.height * 0.5f - external->GetScroll();
    // The press alone brings up the menu. The row's height is worked out by hand, because RowY
    // belongs to the main panel.
    external->UI_DoMouseEvent(external, MouseEvent(MouseEvent::kPress, 2, 1, {40, ey}, 0));
    ASSERT_FALSE(menus.shown.empty());
    for (size_t i = 0; i < menus.shown.size(); ++i) {
        SCOPED_TRACE(menus.shown[i]);
        // One comparison covers the whole menu. Separators are noted as disabled, so they fit in
        // without a case of their own; the PNG export is the single entry that may be on.
        EXPECT_EQ(menus.enabled[i], menus.shown[i] == "Export PNG Sequence...");
    }
}


// Export SWF... from the context menu of the Media example's car clip asks
// for the file and writes the clip's movie, which the movie reader reads;
// Export PNG Sequence... of its four-state button writes numbered images
// that pngcheck passes; Export SWC File... of the clip writes a package
// that unzip and xmllint read, unless the document publishes as
// ActionScript 2.0 (then it says why and asks for no file).
TEST_F(LibraryPanelCommands, TheContextMenusExportsWriteTheChosenFiles)
{
    CSketchDoc* media = Open("Media");
    ASSERT_TRUE(media);
    panel->ShowDocument(media);
    panel->Sync();
    // The process id is part of the name, so two runs at the same time do not work in the same
    // folder. The folder is emptied first, because the loop compares its whole content.
    const fs::path scratch = fs::temp_directory_path() / ("kesto_library_export_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    std::u16string answer;
    // The application's own dialog answers: the PNG options are accepted.
    kestopro::KsKestoDialogHandler dialogs;
    kestoprocore::ui::InstallMasterKestoDialogHandler(&dialogs);
    int asked = 0;
    // Each file dialog is answered with the path that "answer" holds at that moment, and the calls
    // are counted. The loop sets the path before it opens the menu.
    nubraui::dialogs::FileDialogBackend previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            ++asked;
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths.push_back(answer);
            return result;
        });
    struct Case {
        const char* item;
        unsigned command;
        const char* chosen;
        std::vector<std::string> files;
    };
    // The lists are the folder's full content after each case, so they grow. The PNG export turns
    // the chosen "play.png" into four numbered files, one for each state of the button, and writes
    // none under the chosen name.
    const Case cases[] = {
        {"Car", Commands::kExportSWF, "car.swf", {"car.swf"}},
        {"Play", Commands::kExportPNGSequence, "play.png",
         {"car.swf", "play0001.png", "play0002.png", "play0003.png", "play0004.png"}},
        {"Car", Commands::kExportSWC, "car.swc",
         {"car.swc", "car.swf", "play0001.png", "play0002.png", "play0003.png", "play0004.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CLibraryItem* item = CommandsItemNamed(media, c.item);
        ASSERT_TRUE(item);
        Select({item});
        answer = CString::FromUtf8((scratch / c.chosen).string()).GetString();
        asked = 0;
        menus.choose = static_cast<std::int32_t>(c.command);
        RightClick(RowY(item));
        menus.choose = 0;
        EXPECT_EQ(asked, 1);
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(scratch))
            files.push_back(entry.path().filename().string());
        // A directory gives its entries in no set order, so the names are sorted before the
        // comparison; the expected lists are in the same order.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files);
    }
    // Set to publish as ActionScript 2.0, the document makes no package:
    // the user is told why, and no file is asked for or written.
    {
        const int version = media->GetASVersion();
        // Changed just for this block and set back before the checks, so the document is as it was
        // even when one of them does not hold.
        media->SetASVersion(2);
        CommandsAlertRecorder alerts;
        Select({CommandsItemNamed(media, "Car")});
        answer = CString::FromUtf8((scratch / "car2.swc").string()).GetString();
        asked = 0;
        menus.choose = static_cast<std::int32_t>(Commands::kExportSWC);
        RightClick(RowY(CommandsItemNamed(media, "Car")));
        menus.choose = 0;
        media->SetASVersion(version);
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(fs::exists(scratch / "car2.swc"));
        ASSERT_EQ(alerts.shown.size(), 1u);
        // rfind with position 0 can match at the start alone, so a result of 0 means that the text
        // begins with this sentence. What follows it is left open.
        EXPECT_EQ(CString(alerts.shown[0].c_str()).ToUtf8().rfind("SWC files can only be made from documents that "
                                                                 "publish as ActionScript 3.0.",
                                                                 0),
                  0u);
    }
    nubraui::dialogs::SetFileDialogBackend(previous);
    kestoprocore::ui::InstallMasterKestoDialogHandler(nullptr);

    std::ifstream in(scratch / "car.swf", std::ios::binary);
    // Reads the whole file into memory. The extra parentheses keep the declaration from being
    // taken for one of a function.
    const std::string movie((std::istreambuf_iterator<char>(in)), {});
    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), true);
    ASSERT_TRUE(swf);
    bool sprite = false;
    for (const auto& tag : swf->m_tags)
        sprite = sprite || tag->m_code == 39;
    EXPECT_TRUE(sprite) << "the car clip";
    const std::string package = "'" + (scratch / "car.swc").string() + "'";
    EXPECT_EQ(std::system(("unzip -tq " + package + " > /dev/null").c_str()), 0);
    // The status of a pipe is that of its last command, here xmllint, which reads the catalog from
    // standard input and ends with 0 for well-formed XML.
    EXPECT_EQ(std::system(("unzip -p " + package + " catalog.xml | xmllint --noout -").c_str()), 0);
    for (int n = 1; n <= 4; ++n) {
        // The number has one digit here, so three zeros are written in front of it to match the
        // four-digit names of the export.
        const std::string command = "pngcheck -q '" + (scratch / ("play000" + std::to_string(n) + ".png")).string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    fs::remove_all(scratch);
}

// The top-level tags of an uncompressed movie: code and body.
std::vector<std::pair<int, std::string>> ComponentMovieTags(const std::string& movie)
{
    std::vector<std::pair<int, std::string>> tags;
    // Movies that start with another letter are compressed and cannot be walked byte by byte; they
    // give an empty list, as do files shorter than the part of the header read next.
    if (movie.size() < 9 || movie[0] != 'F')
        return tags;
    // The frame rectangle starts at byte 8 with five bits that tell how wide its four numbers are.
    // Shifting the byte by 3 leaves those five bits.
    const int bits = static_cast<unsigned char>(movie[8]) >> 3;
    // The first tag follows 8 header bytes, the rectangle rounded up to whole bytes, and 4 bytes
    // for frame rate and frame count. With 15 bits a number the rectangle takes 5 + 60 = 65 bits,
    // so 9 bytes, and the first tag is at 8 + 9 + 4 = 21.
    size_t at = 8 + (5 + 4 * bits + 7) / 8 + 4;
    while (at + 2 <= movie.size()) {
        // A tag begins with 16 bits, low byte first: the upper ten are its code and the lower six
        // its length. Code 82 with the length field full is 82 * 64 + 63 = 5311, or 0x14BF.
        const unsigned head = static_cast<unsigned char>(movie[at]) | static_cast<unsigned char>(movie[at + 1]) << 8;
        at += 2;
        size_t length = head & 0x3F;
        // A full length field means that the real length follows in four more bytes. They are read
        // from the highest down, so the bytes 2C 01 00 00 give 300.
        if (length == 0x3F) {
            if (at + 4 > movie.size())
                break;
            length = 0;
            for (int i = 3; i >= 0; --i)
                length = length << 8 | static_cast<unsigned char>(movie[at + i]);
            at += 4;
        }
        // The position has not passed the end here, so the subtraction cannot wrap round. A tag
        // that claims more bytes than are left ends the walk, and the tags read so far are
        // returned.
        if (length > movie.size() - at)
            break;
        tags.emplace_back(static_cast<int>(head >> 6), movie.substr(at, length));
        at += length;
    }
    return tags;
}

// A component from start to end: Export SWC File... on the Media example's
// car clip linked to ui.Knob (its class file beside the document) writes a
// package that unzip, xmllint and the movie reader read, whose catalog
// lists the component and whose movie holds the class's code; imported into
// another document it becomes a compiled clip of the movie's bounds with a
// linked live preview, and that document's movie takes the clip's tags
// after its own characters, its class bound to them.
TEST_F(LibraryPanelCommands, AnExportedComponentImportsAsACompiledClipAndPublishes)
{
    const fs::path scratch = fs::temp_directory_path() / ("kesto_component_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // The example is copied because the test writes a class file and new settings beside the
    // document. HelloAS3 is copied for the same reason: it is saved with the component in it.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Media", scratch / "Media", fs::copy_options::recursive);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", scratch / "HelloAS3", fs::copy_options::recursive);
    fs::create_directories(scratch / "Media" / "ui");
    // The document's class path: its own folder.
    {
        const fs::path settings = scratch / "Media" / "PublishSettings.xml";
        std::ifstream in(settings, std::ios::binary);
        std::string xml((std::istreambuf_iterator<char>(in)), {});
        const std::string empty = "<AS3PackagePaths></AS3PackagePaths>";
        ASSERT_NE(xml.find(empty), std::string::npos);
        // The document's class path was empty; a dot makes it the folder of the document, where
        // ui/Knob.as is written next. The assertion before it makes sure the element was found, as
        // replacing at "not found" would throw.
        xml.replace(xml.find(empty), empty.size(), "<AS3PackagePaths>.</AS3PackagePaths>");
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << xml;
    }
    std::ofstream(scratch / "Media" / "ui" / "Knob.as")
        << "package ui {\n  import kesto.display.MovieClip;\n  public class Knob extends MovieClip {\n"
           "    public function Knob() { trace(\"a knob is made\"); }\n  }\n}\n";
    h->Open(scratch / "Media" / "Media.xks");
    CSketchDoc* media = h->app.GetActiveSketchView() ? h->app.GetActiveSketchView()->GetDocument() : nullptr;
    ASSERT_TRUE(media);
    panel->ShowDocument(media);
    panel->Sync();
    CLibraryItem* car = CommandsItemNamed(media, "Car");
    ASSERT_TRUE(car && car->GetLinkageProps());
    // The clip is linked by hand and not through the dialog: exported, for scripts and in the
    // first frame, with the class name of the file written above. The package's catalog is checked
    // for that class.
    car->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
    car->GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    car->GetLinkageProps()->SetClassname(u"ui.Knob");

    const fs::path swc = scratch / "knob.swc";
    // The lambda refers to the package's path by reference and is used during the menu command
    // alone. The earlier backend is put back as soon as the command has returned.
    nubraui::dialogs::FileDialogBackend previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths.push_back(CString::FromUtf8(swc.string()).GetString());
            return result;
        });
    Select({car});
    menus.choose = static_cast<std::int32_t>(Commands::kExportSWC);
    RightClick(RowY(car));
    menus.choose = 0;
    nubraui::dialogs::SetFileDialogBackend(previous);
    ASSERT_TRUE(fs::exists(swc));
    const std::string quoted = "'" + swc.string() + "'";
    EXPECT_EQ(std::system(("unzip -tq " + quoted + " > /dev/null").c_str()), 0);
    EXPECT_EQ(std::system(("unzip -p " + quoted + " catalog.xml | xmllint --noout -").c_str()), 0);
    // The catalog writes the class with a colon between package and name, and beside it the name
    // of the library item. grep's status tells whether both stand together.
    EXPECT_EQ(std::system(("unzip -p " + quoted + " catalog.xml | grep -q 'className=\"ui:Knob\" name=\"Car\"'").c_str()),
              0);
    const fs::path library = scratch / "library.swf";
    // The movie inside the package is unpacked to a file, so that it can be read both by the movie
    // reader and by the walk over its tags.
    ASSERT_EQ(std::system(("unzip -p " + quoted + " library.swf > '" + library.string() + "'").c_str()), 0);
    std::string movie;
    {
        std::ifstream in(library, std::ios::binary);
        movie.assign(std::istreambuf_iterator<char>(in), {});
    }
    CSwfReader reader;
    std::unique_ptr<CSwf> component =
        reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), true);
    ASSERT_TRUE(component);
    bool knobCode = false;
    // The body of such a tag has four bytes of flags and then the name, ended by a zero. "ui.Knob"
    // makes that 4 + 7 + 1 = 12 bytes, so a longer body is asked for, one that has code after the
    // name.
    for (const auto& [code, body] : ComponentMovieTags(movie))
        if (code == 82 && body.size() > 12)
            knobCode = knobCode || std::string(body.c_str() + 4) == "ui.Knob";
    EXPECT_TRUE(knobCode) << "a DoABC of ui.Knob";

    // Imported into another document.
    h->Open(scratch / "HelloAS3" / "HelloAS3.xks");
    CSketchDoc* hello = h->app.GetActiveSketchView() ? h->app.GetActiveSketchView()->GetDocument() : nullptr;
    ASSERT_TRUE(hello && hello != media);
    TVectorOfLibraryItems made;
    {
        CSwcImporter importer(hello);
        ASSERT_EQ(importer.Import(CString::FromUtf8(swc.string()), made), 1);
    }
    auto* clip = dynamic_cast<CSwfPage*>(made.front());
    ASSERT_TRUE(clip);
    // The imported item is put into the library before an instance is made of it, as the import
    // command would do. The importer itself just returns the items it made.
    hello->GetLibraryController()->Add(clip);
    CPicSwf* instance = clip->MakeInstance();
    ASSERT_TRUE(instance) << "the package loads and its preview links";
    SRECT bounds;
    RectSetEmpty(&bounds);
    clip->GetBounds(&bounds);
    // The clip has to take its size from the frame of the movie in the package, although nothing
    // of that movie has been played yet. The rectangle is emptied first and then filled by the
    // item.
    EXPECT_EQ(bounds.xmin, component->m_frameRect.xmin);
    EXPECT_EQ(bounds.xmax, component->m_frameRect.xmax);
    EXPECT_EQ(bounds.ymax, component->m_frameRect.ymax);
    EXPECT_FALSE(clip->m_linkedLivePreviewMovie.PeekSwfLength() == 0);
    // The instance goes on the first frame of the scene, so the published movie has a reason to
    // contain the component.
    hello->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    panel->ShowDocument(hello);
    panel->Sync();
    h->Settle();
    if (QWidget* window = QApplication::activeWindow())
        window->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "component-imported.png").string()));

    // Published: the clip's characters come after the movie's own, and
    // its class is bound to its sprite.
    const fs::path out = scratch / "hello.swf";
    {
        VectorExport e;
        e.Setup(CString::FromUtf8(out.string()), hello, true);
        e.LoadProfile();
        // Set after the profile is loaded, because the profile has a setting of its own for this.
        // ComponentMovieTags reads uncompressed movies alone.
        e.compressMovie = false;
        ASSERT_TRUE(e.ExportMovie(false, nullptr));
    }
    std::string published;
    {
        std::ifstream in(out, std::ios::binary);
        published.assign(std::istreambuf_iterator<char>(in), {});
    }
    int knobId = -1;
    std::vector<int> defined;
    for (const auto& [code, body] : ComponentMovieTags(published)) {
        const auto* d = reinterpret_cast<const unsigned char*>(body.data());
        // Tag 76 binds classes to characters: a count, then for each entry a 16-bit number and a
        // name ended by zero.
        if (code == 76 && body.size() > 4) {
            const int count = d[0] | d[1] << 8;
            size_t at = 2;
            for (int i = 0; i < count && at + 2 < body.size(); ++i) {
                const int id = d[at] | d[at + 1] << 8;
                const std::string name(body.c_str() + at + 2);
                if (name == "ui.Knob")
                    knobId = id;
                // Steps over two bytes of number, the name and its closing zero. For "ui.Knob"
                // that is 3 + 7 = 10 bytes.
                at += 3 + name.size();
            }
        } else if ((code == 2 || code == 22 || code == 32 || code == 83 || code == 39 || code == 20 || code == 36) &&
                   body.size() >= 2) {
            // The tags picked out here define characters, and such a tag begins with the
            // character's 16-bit number, low byte first.
            defined.push_back(d[0] | d[1] << 8);
        }
    }
    ASSERT_GT(knobId, 0) << "SymbolClass binds ui.Knob";
    // Sorting a copy puts equal numbers side by side, where adjacent_find sees them. The clip's
    // characters must have been given new numbers, since both movies started counting on their
    // own.
    std::vector<int> sorted = defined;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "every id once";
    EXPECT_NE(std::find(defined.begin(), defined.end(), knobId), defined.end()) << "the bound sprite is defined";

    // Saved, the document keeps the package, and the program publishes it
    // from the command line to the same tags.
    const fs::path saved = scratch / "HelloAS3" / "HelloAS3.xks";
    ASSERT_TRUE(hello->OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
    const fs::path again = scratch / "again.swf";
    const std::string command = std::string("'") + KESTO_PROGRAM + "' --publish '" + saved.string() + "' '" +
                                again.string() + "' > /dev/null 2>&1";
    // The program is started anew on the saved file, so the component can come from nowhere but
    // the document. A failing command prints itself with the check.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string republished;
    {
        std::ifstream in(again, std::ios::binary);
        republished.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool bound = false;
    for (const auto& [code, body] : ComponentMovieTags(republished))
        bound = bound || (code == 76 && body.find(std::string("ui.Knob\0", 8)) != std::string::npos);
    EXPECT_TRUE(bound) << "the published movie binds ui.Knob";
    fs::remove_all(scratch);
}

// Convert to Compiled Clip: offered when every selected item that is no
// folder is a movie clip symbol; chosen from the context menu it makes
// "Car SWF" beside the clip as one step, which undo takes away again.
TEST_F(LibraryPanelCommands, ConvertToCompiledClipMakesAnItemBesideTheClip)
{
    CSketchDoc* media = Open("Media");
    ASSERT_TRUE(media);
    panel->ShowDocument(media);
    panel->Sync();
    CLibraryItem* car = CommandsItemNamed(media, "Car");
    CLibraryItem* chime = CommandsItemNamed(media, "Chime");
    ASSERT_TRUE(car && chime);
    struct Enabling {
        const char* name;
        std::vector<CLibraryItem*> items;
        bool enabled;
    };
    // The second case is the one that matters: a single sound in the selection switches the
    // command off for the movie clip beside it.
    const Enabling enablings[] = {
        {"a movie clip", {car}, true},
        {"a movie clip and a sound", {car, chime}, false},
        {"a sound", {chime}, false},
        {"nothing", {}, false},
    };
    for (const Enabling& c : enablings) {
        SCOPED_TRACE(c.name);
        Select(c.items);
        EXPECT_EQ(commands->IsCommandEnabled(Commands::kConvertToCompiledClip), c.enabled);
    }

    // Chosen from the clip's context menu.
    Select({car});
    const int steps = CommandsStepCount(media);
    menus.choose = static_cast<std::int32_t>(Commands::kConvertToCompiledClip);
    RightClick(RowY(car));
    menus.choose = 0;
    CLibraryItem* made = CommandsItemNamed(media, "Car SWF");
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<CSwfPage*>(made), nullptr);
    // The compiled clip goes into the folder of its symbol. Car is at the top level here; the next
    // test repeats this with a folder.
    EXPECT_EQ(made->GetParentID(), car->GetParentID());
    EXPECT_EQ(CommandsStepCount(media), steps + 1);
    // One undo must be enough, since the conversion counted as one step above.
    media->Undo();
    EXPECT_EQ(CommandsItemNamed(media, "Car SWF"), nullptr);
}

// One placed symbol or compiled clip instance: the page holding it, what it
// shows, where, and the bounds it covers there.
struct ConvertedPlacement {
    std::string page;
    bool compiled;
    CLibraryItem* item;
    int tx, ty;
    SRECT bounds;
    // Orders by page and position and leaves out the kind and the item, because those are what a
    // conversion changes. Lists taken before and after it then line up entry by entry.
    bool operator<(const ConvertedPlacement& o) const
    {
        return std::tie(page, tx, ty) < std::tie(o.page, o.tx, o.ty);
    }
};

// Walks down through layers, frames and groups and notes the instances it meets. It does not go
// into an instance: what a symbol holds is found when the symbol's own page is walked, and would
// otherwise be counted once per instance.
void ConvertedPlacementsIn(CPicObj* parent, const std::string& page, std::vector<ConvertedPlacement>& out)
{
    for (CPicObj* o = parent->GetFirstChild(); o; o = o->GetNext()) {
        MATRIX m;
        CPicBounds b;
        if (o->IsPicSwf()) {
            o->GetMatrix(&m);
            o->GetBounds(&b, true, true);
            out.push_back({page, true, static_cast<CPicSwf*>(o)->GetSwfPage(), m.tx, m.ty, b.m_rect});
        } else if (o->IsPicSymbol()) {
            o->GetMatrix(&m);
            o->GetBounds(&b, true, true);
            out.push_back({page, false, static_cast<CPicSymbol*>(o)->GetLibraryPage(), m.tx, m.ty, b.m_rect});
        } else {
            ConvertedPlacementsIn(o, page, out);
        }
    }
}

// An item of the document's library by name, read documents included.
CLibraryItem* ConvertedItemNamed(CSketchDoc* doc, const char* name)
{
    // Asks the document to build the list, in place of the controller's own items, so it also
    // finds the items of a document that was just read from a file. Gives null when the name is
    // not there.
    std::vector<CLibraryItem*> list;
    doc->BuildLibraryItemList(list, 31);
    for (CLibraryItem* item : list)
        if (CommandsItemName(item) == name)
            return item;
    return nullptr;
}

// The steps the history shows: phantom steps go with the next plain one.
int ConvertedShownSteps(const CSketchDoc* doc)
{
    // Like CommandsStepCount, but a step whose type is marked as phantom is left out. A type
    // without an entry in the table is counted, so an unknown step shows up in the number and is
    // not lost.
    int count = 0;
    for (CUndoTransaction* t = doc->GetCurrentUndo(); t; t = t->m_older) {
        const EditTypeInfo* info = FindEditTypeInfo(t->GetDescriptor().GetEditType());
        if (!info || !(info->typeFlags & kEditFlagPhantom))
            ++count;
    }
    return count;
}

// The instances of `a` or `b` in every scene and symbol, in page order.
std::vector<ConvertedPlacement> ConvertedPlacements(CSketchDoc* doc, const CLibraryItem* a, const CLibraryItem* b)
{
    std::vector<ConvertedPlacement> all;
    // Scenes and symbols are two separate lists of pages. Both are walked, which is how the two
    // wheels inside the car are found beside the one on the stage.
    for (CDocumentPage* list : {doc->GetFirstPage(), doc->GetFirstSymbol()})
        for (CDocumentPage* p = list; p; p = p->GetNextPage()) {
            // The page is held while its content is read and let go after it. In a document opened
            // from a binary file the content is loaded by this hold.
            p->AddRef();
            if (CPicPage* content = p->GetContent())
                ConvertedPlacementsIn(content, p->GetName().ToUtf8(), all);
            p->Release();
        }
    std::vector<ConvertedPlacement> out;
    for (const ConvertedPlacement& placed : all)
        if (placed.item && (placed.item == a || placed.item == b))
            out.push_back(placed);
    std::sort(out.begin(), out.end());
    return out;
}

// The whole conversion of a clip placed on the stage and twice in another
// clip: a compiled clip item in the clip's folder that every instance now
// shows at its old place, one step that undo and redo take back and
// restore, and a document that keeps the instances bound to their item in
// both saved forms.
TEST_F(LibraryPanelCommands, ConvertToCompiledClipReplacesEveryInstanceAsOneStep)
{
    CSketchDoc* media = Open("Media");
    ASSERT_TRUE(media);
    // The conversion writes a movie, and this sets the script language it is published with before
    // anything is placed.
    media->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    panel->ShowDocument(media);
    auto* wheel = dynamic_cast<CDocumentPage*>(CommandsItemNamed(media, "Wheel"));
    ASSERT_TRUE(wheel);
    CLibraryFolder* parts = Folder(media, "Parts");
    wheel->SetParentID(parts->GetID());
    // A third wheel on the stage, beside the car's two.
    {
        CPicSymbol* placed = wheel->MakeInstance();
        ASSERT_TRUE(placed);
        media->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(placed, CPicObj::kLast);
        // No scaling and no turning, just a shift by 2000 and 1400. The place differs from those
        // of the wheels in the car and is looked for again after the conversion.
        MATRIX m{fixed1, 0, 0, fixed1, 2000, 1400};
        placed->SetMatrix(&m);
    }
    panel->Sync();
    // The placements as they are before, used as the measure for all later states: converted,
    // undone, done again and read from the files. The sorting puts the two of "Car" before "Scene
    // 1".
    const std::vector<ConvertedPlacement> before = ConvertedPlacements(media, wheel, nullptr);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0].page, "Car");
    EXPECT_EQ(before[1].page, "Car");
    EXPECT_EQ(before[2].page, "Scene 1");
    // The placements as compiled clip instances of `item`.
    const auto asCompiled = [&](CLibraryItem* item) {
        // Copies the earlier placements and changes kind and item alone. Page, position and bounds
        // are thus required to stay exactly the same.
        std::vector<ConvertedPlacement> expected = before;
        for (ConvertedPlacement& placed : expected) {
            placed.compiled = true;
            placed.item = item;
        }
        return expected;
    };
    // Compares two lists entry by entry, after making sure they have the same length. The callers
    // set a trace, so a failure tells which state it belongs to.
    const auto same = [](const std::vector<ConvertedPlacement>& got, const std::vector<ConvertedPlacement>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].page, want[i].page);
            EXPECT_EQ(got[i].compiled, want[i].compiled);
            EXPECT_EQ(got[i].item, want[i].item);
            EXPECT_EQ(got[i].tx, want[i].tx);
            EXPECT_EQ(got[i].ty, want[i].ty);
            // A compiled clip covers what its symbol drew.
            EXPECT_EQ(got[i].bounds.xmin, want[i].bounds.xmin);
            EXPECT_EQ(got[i].bounds.xmax, want[i].bounds.xmax);
            EXPECT_EQ(got[i].bounds.ymin, want[i].bounds.ymin);
            EXPECT_EQ(got[i].bounds.ymax, want[i].bounds.ymax);
        }
    };

    Select({wheel});
    panel->Sync();
    // The panel is short: the clip's row is scrolled into view.
    panel->SetScroll(RowY(wheel) - panel->GetTreeTop());
    // The shown steps are counted here, since the conversion may leave phantom steps that belong
    // to the one the user sees.
    const int steps = ConvertedShownSteps(media);
    // The list of redrawn objects is emptied just before the command, so whatever is in it
    // afterwards was caused by the conversion.
    RecordStage(*media).m_changed.clear();
    menus.choose = static_cast<std::int32_t>(Commands::kConvertToCompiledClip);
    RightClick(RowY(wheel));
    menus.choose = 0;
    auto* clip = dynamic_cast<CSwfPage*>(CommandsItemNamed(media, "Wheel SWF"));
    ASSERT_TRUE(clip);
    // The car on the stage, which holds two of them, is drawn again.
    auto* car = dynamic_cast<CDocumentPage*>(CommandsItemNamed(media, "Car"));
    ASSERT_TRUE(car && car->GetFirstInstance());
    const std::vector<CPicObj*>& redrawn = RecordStage(*media).m_changed;
    // The car is not itself converted, but its picture contains two wheels that were. Its instance
    // on the stage must be among the objects announced as changed.
    EXPECT_NE(std::find(redrawn.begin(), redrawn.end(), car->GetFirstInstance()), redrawn.end());
    EXPECT_EQ(clip->GetParentID(), parts->GetID());
    // The new item remembers the symbol it was made from. The symbol stays in the library, now
    // without a use.
    EXPECT_EQ(clip->GetSourceSymbol(), wheel);
    {
        SCOPED_TRACE("converted");
        same(ConvertedPlacements(media, wheel, clip), asCompiled(clip));
    }
    // The use moves with the instances: three for the compiled clip and none for the symbol. After
    // the undo below the numbers are the other way round.
    EXPECT_EQ(clip->GetUsageForLibrary(), 3);
    EXPECT_EQ(wheel->GetUsageForLibrary(), 0);
    EXPECT_EQ(ConvertedShownSteps(media), steps + 1);
    CSketchView* view = h->app.GetActiveSketchView();
    ASSERT_TRUE(view);
    CString undo;
    // The call names the class, so it asks the stage view's own version of the function and not an
    // override. The text shows that the step has one name of its own.
    ASSERT_TRUE(view->CSketchView::CanEditUndo(undo));
    EXPECT_EQ(undo.ToUtf8(), "Undo Convert to Compiled Clip");

    media->Undo();
    panel->Sync();
    EXPECT_EQ(CommandsItemNamed(media, "Wheel SWF"), nullptr);
    {
        SCOPED_TRACE("undone");
        // The clip is passed just as a pointer to compare with; no placement may show it any more.
        // The wheels must be back in their old places with their old bounds.
        same(ConvertedPlacements(media, wheel, clip), before);
    }
    EXPECT_EQ(wheel->GetUsageForLibrary(), 3);

    ASSERT_TRUE(view->CSketchView::CanEditRedo(undo));
    EXPECT_EQ(undo.ToUtf8(), "Redo Convert to Compiled Clip");
    media->Redo();
    panel->Sync();
    EXPECT_EQ(ConvertedShownSteps(media), steps + 1);
    // Looked up again after the redo, so the test does not depend on whether the item that returns
    // is the same object.
    clip = dynamic_cast<CSwfPage*>(CommandsItemNamed(media, "Wheel SWF"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetParentID(), parts->GetID());
    {
        SCOPED_TRACE("redone");
        same(ConvertedPlacements(media, wheel, clip), asCompiled(clip));
    }
    EXPECT_EQ(clip->GetUsageForLibrary(), 3);

    // Saved in both forms and opened again.
    const fs::path scratch = fs::temp_directory_path() / ("kesto_library_convert_test_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const fs::path package = scratch / "media.xks";
    const fs::path binary = scratch / "media.ksa";
    // Makes the save write media.xks as one archive and not as a folder, which is what unzip tests
    // and xmllint reads from below.
    media->SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(media->OnSaveDocument(CString::FromUtf8(package.string()).GetString()));
    ASSERT_TRUE(media->DoFileSaveAs(CString::FromUtf8(binary.string()).GetString(), 10, false));
    EXPECT_EQ(std::system(("unzip -tq '" + package.string() + "' > /dev/null").c_str()), 0);
    EXPECT_EQ(std::system(("unzip -p '" + package.string() + "' DOMDocument.xml | xmllint --noout -").c_str()), 0);
    for (const fs::path& path : {package, binary}) {
        SCOPED_TRACE(path.filename().string());
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        // The item is looked for among the read document's items by name. The pointers of the open
        // document mean nothing here, so the expected list is built for the item just found.
        auto* read = dynamic_cast<CSwfPage*>(ConvertedItemNamed(&opened, "Wheel SWF"));
        ASSERT_TRUE(read);
        CString libraryPath;
        read->GetLibraryPath(libraryPath);
        EXPECT_EQ(libraryPath.ToUtf8(), "Parts/Wheel SWF");
        CLibraryItem* readWheel = ConvertedItemNamed(&opened, "Wheel");
        const std::vector<ConvertedPlacement> placed = ConvertedPlacements(&opened, readWheel, read);
        same(placed, asCompiled(read));
        // Two counts of the same thing: the instances that are bound to their item after reading,
        // and the number the library shows.
        EXPECT_EQ(read->GetInstances().size(), 3u);
        EXPECT_EQ(read->GetUsageForLibrary(), 3);
        // The history is emptied before the document on the stack is destroyed at the end of the
        // loop's body.
        opened.FreeTransactions(0);
    }
    fs::remove_all(scratch);
}

// Sound Settings... sets the export compression of the selected sounds from
// their common values, is no step and marks the document modified; a
// sound's Properties rename it and change its compression as steps.
TEST_F(LibraryPanelCommands, SoundSettingsAndPropertiesSetTheSoundsCompression)
{
    CSketchDoc* media = Open("Media");
    ASSERT_TRUE(media);
    panel->ShowDocument(media);
    auto* chime = dynamic_cast<CMediaSound*>(CommandsItemNamed(media, "Chime"));
    auto* click = dynamic_cast<CMediaSound*>(CommandsItemNamed(media, "Click"));
    auto* hum = dynamic_cast<CMediaSound*>(CommandsItemNamed(media, "Hum"));
    CLibraryItem* car = CommandsItemNamed(media, "Car");
    ASSERT_TRUE(chime && click && hum && car);
    chime->exportCompression = CMediaSound::kADPCM2 + 2;
    chime->exportOptions = 10;
    // Two sounds on the document's default and one with a setting of its own. That gives the cases
    // a pair that agrees and a pair that does not.
    click->exportCompression = hum->exportCompression = CMediaSound::kDefault;
    click->exportOptions = hum->exportOptions = -1;

    // Enabled with a sound among the selection, without a dialog open.
    struct Enabling {
        const char* name;
        std::vector<CLibraryItem*> items;
        bool dialogOpen;
        bool enabled;
    };
    // One sound is enough, and other items beside it do no harm. Unlike the linkage command, this
    // one is off while another dialog runs.
    const Enabling enablings[] = {
        {"a symbol", {car}, false, false},
        {"a sound and a symbol", {chime, car}, false, true},
        {"a sound while a dialog is open", {chime}, true, false},
    };
    for (const Enabling& c : enablings) {
        SCOPED_TRACE(c.name);
        Select(c.items);
        LibraryPanelController::m_dialogIsOpen = c.dialogOpen;
        EXPECT_EQ(commands->IsCommandEnabled(Commands::kSoundExport), c.enabled);
        LibraryPanelController::m_dialogIsOpen = false;
    }

    // The dialog opens on the selection's common pair and picks a kind (and
    // for MP3 a bit rate); the pair comes from the sound settings.
    struct Case {
        const char* name;
        std::vector<CLibraryItem*> items;
        int shownKind;
        int kind;
        int mp3Rate;
        bool ok;
        int32_t chosenCode;
        int32_t chosenParam;
        std::vector<CMediaSound*> changed;
    };
    // The third case shows MP3 because the first one set Hum to it. A chosen bit rate is given as
    // a position in the list: position 2 yields the code kMP3First + 2. A rate of -1 means that
    // the list is not touched.
    const Case cases[] = {
        {"two sounds alike", {click, hum}, CSoundSettings::kKindDefault, CSoundSettings::kKindMp3, 2, true,
         CMediaSound::kMP3First + 2, 1, {click, hum}},
        {"mixed sounds show the defaults", {chime, click, car}, CSoundSettings::kKindDefault,
         CSoundSettings::kKindSpeech, -1, true, CMediaSound::kSpeech, 10, {chime, click}},
        {"cancelled", {hum}, CSoundSettings::kKindMp3, CSoundSettings::kKindRaw, -1, false, CMediaSound::kRaw, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.items);
        // Cleared so that the check after the dialog sees the command's own effect. The command is
        // not a step, so the modified mark is the sole trace in the document besides the sounds.
        media->SetModifiedFlag(false);
        const int steps = CommandsStepCount(media);
        const int32_t humBefore = hum->exportCompression;
        int asked = 0;
        auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
            ++asked;
            auto* kinds = dynamic_cast<nubraui::controls::UI_Popup*>(
                nubraui::controls::FindViewByID(window, "ID_SoundSettings_Compression"));
            auto* rates = dynamic_cast<nubraui::controls::UI_Popup*>(
                nubraui::controls::FindViewByID(window, "ID_SoundSettings_Mp3Rate"));
            ASSERT_TRUE(kinds && rates);
            EXPECT_EQ(static_cast<int>(kinds->GetValue()), c.shownKind);
            // The kind is chosen first, because the bit rate belongs to the MP3 kind. Both choices
            // go through the same call as a user's pick from the list.
            kinds->UI_UserChose(static_cast<size_t>(c.kind));
            if (c.mp3Rate >= 0)
                rates->UI_UserChose(static_cast<size_t>(c.mp3Rate));
            if (c.ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        // Without a record the dispatch runs the command. With one it would fill the record with
        // the command's state, as other tests here use it.
        commands->MFCSHim_UnifiedOrrinCmdDispatch(Commands::kSoundExport, nullptr);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(CommandsStepCount(media), steps) << "no step";
        EXPECT_EQ(media->IsModified(), !c.changed.empty());
        for (CMediaSound* sound : c.changed) {
            EXPECT_EQ(sound->exportCompression, c.chosenCode);
            EXPECT_EQ(sound->exportOptions, c.chosenParam);
        }
        if (c.changed.empty()) {
            // For the cancelled case: the kind was changed in the dialog, and the sound must have
            // the value it had before the dialog opened.
            EXPECT_EQ(hum->exportCompression, humBefore);
        }
        EXPECT_FALSE(LibraryPanelController::m_dialogIsOpen);
    }

    // The options menu offers it; the real dialog opens and, closed, changes
    // nothing.
    Select({hum});
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    const auto entry = std::find_if(menu.items.begin(), menu.items.end(),
                                    [](const auto& item) { return item.text == u"Sound Settings..."; });
    ASSERT_NE(entry, menu.items.end());
    EXPECT_EQ(entry->command, Commands::kSoundExport);
    EXPECT_TRUE(entry->enabled);
    int runs = 0;
    auto driver = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& dialog) {
        ++runs;
        dialog.EndModal();
    });
    // The compression that the first case gave to Hum. It is the starting value for the properties
    // below and the value that the last undo must bring back.
    const int32_t humBefore = hum->exportCompression;
    panel->DoFlyoutMenuCommand(entry->command);
    // Properties of a sound run its dialog too.
    EXPECT_TRUE(commands->IsCommandEnabled(Commands::kProperties));
    commands->EditProperties();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(driver);
    // One run came from the options menu and one from the properties. Both dialogs were closed at
    // once and may not have changed the sound.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(hum->exportCompression, humBefore);

    // The properties: OK is one step with the name and the compression; a
    // taken name is refused.
    tarvel::LibraryPanelController::m_dialogIsOpen = false;
    struct Property {
        const char* name;
        const char16_t* newName;
        int kind; // -1: the one the dialog shows
        bool accepted;
        int steps;
        int32_t compression;
        int32_t options;
    };
    // Here an OK without a change is still a step, unlike the bitmap's properties. The refused
    // name also asked for another compression, and the expected values show that this was not
    // taken either.
    const Property properties[] = {
        {"nothing changed", u"Hum", -1, true, 1, humBefore, 1},
        {"the compression", u"Hum", CSoundSettings::kKindAdpcm, true, 1, CMediaSound::kADPCM2 + 2, 10},
        {"a taken name", u"Click", CSoundSettings::kKindRaw, false, 0, CMediaSound::kADPCM2 + 2, 10},
        {"a name and the document's compression", u"Drone", CSoundSettings::kKindDefault, true, 1,
         CMediaSound::kDefault, -1},
    };
    for (const Property& c : properties) {
        SCOPED_TRACE(c.name);
        tarvel::model::SoundPropertiesModel model(media, hum);
        model.name = CString(c.newName);
        if (c.kind >= 0) {
            // The value is put into the panel's field, and the handler is then called as the popup
            // would do it, so that the fields that depend on the kind follow.
            model.panel[CSoundSettings::kCompression] = c.kind;
            model.OnSelchangeCompression();
        }
        const int steps = CommandsStepCount(media);
        CommandsAlertRecorder boxes;
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(CommandsStepCount(media), steps + c.steps);
        EXPECT_EQ(hum->exportCompression, c.compression);
        EXPECT_EQ(hum->exportOptions, c.options);
        if (c.accepted) {
            EXPECT_EQ(CommandsItemName(hum), CString(c.newName).ToUtf8());
        }
    }
    EXPECT_EQ(hum->exportOptions, -1);
    // Undo takes the name and the compression back together, step by step.
    media->Undo();
    // The newest step set both the name "Drone" and the default compression. Taking it back
    // returns both together; the step under it is the change to ADPCM.
    EXPECT_EQ(hum->exportCompression, CMediaSound::kADPCM2 + 2);
    EXPECT_EQ(CommandsItemName(hum), "Hum");
    media->Undo();
    EXPECT_EQ(hum->exportCompression, humBefore);

    // Saved and opened again, the sounds keep their settings.
    const fs::path saved = fs::temp_directory_path() / "kesto_library_sounds" / "Sounds.xks";
    fs::create_directories(saved.parent_path());
    ASSERT_TRUE(media->OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
    h->app.CloseAllOpenDocuments(false);
    h->Settle();
    h->Open(saved);
    ASSERT_TRUE(h->app.GetActiveSketchView());
    auto* chimeAgain =
        dynamic_cast<CMediaSound*>(CommandsItemNamed(h->app.GetActiveSketchView()->GetDocument(), "Chime"));
    ASSERT_TRUE(chimeAgain);
    // Chime was set to speech by the case with mixed sounds. It is read from the saved file, so
    // the setting made without a step was saved all the same.
    EXPECT_EQ(chimeAgain->exportCompression, CMediaSound::kSpeech);
    EXPECT_EQ(chimeAgain->exportOptions, 10);
    fs::remove_all(saved.parent_path());
}

// New Font... runs the font embedding dialog; its model makes a font item
// as one step, Properties run the dialog again, and a new name given there
// is carried by the shared font and the live stage.
TEST_F(LibraryPanelCommands, NewFontMakesAFontItemAndItsPropertiesChangeIt)
{
    CLibraryFolder* parts = Folder(tween, "Parts");
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    ASSERT_TRUE(ball);
    // Ball is put into the folder, because the check for a taken name looks at the folder the new
    // font goes to.
    ball->SetParentID(parts->GetID());
    panel->Sync();
    Select({ball});
    EXPECT_TRUE(commands->IsCommandEnabled(Commands::kNewFont));
    LibraryPanelController::m_dialogIsOpen = true;
    EXPECT_FALSE(commands->IsCommandEnabled(Commands::kNewFont));
    LibraryPanelController::m_dialogIsOpen = false;

    // The options menu runs the dialog; closed, it makes nothing.
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    const auto entry = std::find_if(menu.items.begin(), menu.items.end(),
                                    [](const auto& item) { return item.text == u"New Font..."; });
    ASSERT_NE(entry, menu.items.end());
    EXPECT_EQ(entry->command, Commands::kNewFont);
    int runs = 0;
    auto driver = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& dialog) {
        ++runs;
        dialog.EndModal();
    });
    const int before = CommandsStepCount(tween);
    panel->DoFlyoutMenuCommand(entry->command);
    // The dialog did run, but it ended without OK. Neither a step nor a font may be left, although
    // the dialog starts with a proposal for a new one.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(CommandsStepCount(tween), before);
    EXPECT_FALSE(tween->GetFirstFont());

    // The dialog's model: a new font named like a symbol of the folder is
    // refused; under a free name it is one step.
    CTextStyle style;
    style.SetDefault(false);
    // The name of the default style's font, which is what the new item is expected to carry.
    // Taking it from the style keeps the test free of a font that might not be installed.
    const CString installed = style.GetFontName();
    tarvel::model::FontEmbeddingModel model(tween);
    model.folderID = parts->GetID();
    CString taken(u"Ball");
    // "Ball" is the name of a symbol and not of a font. It is refused all the same, since the
    // items of one folder share their names.
    EXPECT_FALSE(model.NewNameIsOK(taken));
    model.fontKey = style.fontKey;
    model.pendingName = CString(u"Titles");
    model.embedRanges = CString(u"3|99|1");
    model.embeddedCharacters = CString(u"ab");
    // The model gives out an id for the font before there is an item. The item is made when the
    // model is applied, and it is then found through this id.
    const int32_t id = model.AddNewFont();
    const int steps = CommandsStepCount(tween);
    ASSERT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(CommandsStepCount(tween), steps + 1);
    ASSERT_TRUE(tween->GetCurrentUndo());
    EXPECT_EQ(tween->GetCurrentUndo()->GetDescriptor().GetUndoString().ToUtf8(), "Modify Library Item");
    CFontElem* made = model.FindFont(id)->fontElem;
    ASSERT_TRUE(made);
    EXPECT_EQ(CommandsItemNamed(tween, "Titles"), made);
    EXPECT_EQ(made->GetTextStyle()->GetFontName(), installed);
    EXPECT_EQ(made->GetEmbedRanges(), CString(u"3|99|1"));
    EXPECT_EQ(made->GetIncludedCharacters(), CString(u"ab"));
    EXPECT_TRUE(tween->IsModified());

    // Undo takes the item away, redo brings it back.
    tween->Undo();
    panel->Sync();
    EXPECT_FALSE(CommandsItemNamed(tween, "Titles"));
    tween->Redo();
    panel->Sync();
    // The same object comes back, not a copy, so pointers to the item taken before the undo can be
    // used again after the redo.
    EXPECT_EQ(CommandsItemNamed(tween, "Titles"), made);

    // Its Properties run the dialog.
    Select({made});
    EXPECT_TRUE(commands->IsCommandEnabled(Commands::kProperties));
    commands->EditProperties();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(driver);
    EXPECT_EQ(runs, 2);

    // A new name in the dialog's step: the shared font's key and the
    // document's live stage follow it.
    RecordingStagePlayer player;
    // The recording player stands in for the stage's player both in the recorder and in the
    // document, so the calls a rename causes can be counted.
    RecordStage(*tween).SetPlayer(&player);
    tween->SetStagePlayer(&player);
    // On a player that shows rich text.
    ASSERT_TRUE(kestotest::AddTestPlayers("RichTextPlayer", R"(<player id="RichTextPlayer" name="Rich Text Player"
        version="10"><path builtin="true"/><feature name="veldspar" supported="true"/></player>)"));
    tween->EnsurePublishProfile();
    tween->WritePublishProfileString(u"Vector", u"External Player", CString(u"RichTextPlayer"));
    tween->SetASVersion(3);
    ASSERT_TRUE(tween->CanUseVeldsparText());
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    ASSERT_NE(fonts, nullptr);
    // Registering the name gives its key, and the same name gives the same key. The shared font is
    // known by the item's name with a star behind it, here "Titles*".
    const uint32_t sharedKey = fonts->RegisterFontName(u"Titles*");
    tarvel::model::FontEmbeddingModel rename(tween);
    tarvel::model::EmbeddedFont* titles = rename.FindFont(made->GetFontID());
    ASSERT_TRUE(titles);
    titles->symbolName = CString(u"Heads");
    const int renameSteps = CommandsStepCount(tween);
    EXPECT_TRUE(rename.ValidateAndApply());
    EXPECT_EQ(CommandsItemName(made), "Heads");
    EXPECT_EQ(CommandsStepCount(tween), renameSteps + 1);
    // Asking for the new name must give the old key. Text that refers to the font by its key then
    // still finds it after the rename.
    EXPECT_EQ(fonts->RegisterFontName(u"Heads*"), sharedKey) << "the shared font keeps its key under the new name";
    EXPECT_EQ(player.m_veldsparInitializations, 1) << "the rich text is drawn again";
    const int resets = player.m_fontMappingResets;
    EXPECT_GE(resets, 1);
    // Without a change OK leaves the live stage alone.
    tarvel::model::FontEmbeddingModel same(tween);
    // Nothing was changed in this model, so applying it is accepted but the count of resets must
    // stand still.
    EXPECT_TRUE(same.ValidateAndApply());
    EXPECT_EQ(player.m_fontMappingResets, resets);
    // The player is a local object, so both pointers to it are cleared before the test ends. The
    // profile's setting goes back with them.
    tween->SetStagePlayer(nullptr);
    RecordStage(*tween).SetPlayer(nullptr);
    tween->WritePublishProfileString(u"Vector", u"External Player", CString());
}

// New Video... adds a script video object once its dialog is confirmed
// (cancelled: nothing); its Properties rename it.
TEST_F(LibraryPanelCommands, NewVideoAddsAScriptVideoOnceConfirmed)
{
    EXPECT_TRUE(commands->IsCommandEnabled(Commands::kNewVideo));
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    const auto entry = std::find_if(menu.items.begin(), menu.items.end(),
                                    [](const auto& item) { return item.text == u"New Video..."; });
    ASSERT_NE(entry, menu.items.end());
    EXPECT_EQ(entry->command, Commands::kNewVideo);
    int runs = 0;
    auto driver = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& dialog) {
        ++runs;
        dialog.EndModal();
    });
    const size_t items = tween->GetLibraryController()->GetItems().size();
    const int before = CommandsStepCount(tween);
    panel->DoFlyoutMenuCommand(entry->command);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(CommandsStepCount(tween), before);
    EXPECT_EQ(tween->GetLibraryController()->GetItems().size(), items);

    // The video belongs to this pointer as long as it is not in the library. The two refused names
    // leave it there, and the same object is offered again in the next case.
    auto video = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kScriptVideo);
    struct Case {
        const char* name;
        const char16_t* videoName;
        bool accepted;
    };
    const Case cases[] = {
        {"a taken name", u"Ball", false},
        {"an unusable name", u"..", false},
        {"a free name", u"Clip", true},
    };
    tween->SetModifiedFlag(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarvel::model::VideoPropertiesIlskDialogModel model(tween, video.get(), nullptr);
        // The proposed name does not depend on the cases before it, as none of them has added a
        // video yet. The kind shows as not embedded, because this video has no frames of its own.
        EXPECT_EQ(model.m_defaultVideoName, CString(u"Video 1"));
        EXPECT_FALSE(model.m_isEmbedded);
        model.m_symbolName = CString(c.videoName);
        CommandsAlertRecorder boxes;
        const int steps = CommandsStepCount(tween);
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(CommandsStepCount(tween), steps + (c.accepted ? 1 : 0));
        EXPECT_EQ(boxes.shown.size(), c.accepted ? 0u : 1u);
    }
    // The last case was accepted, so the library has the video now. The pointer lets go of it
    // without deleting it.
    CMediaVideoStream* clip = video.release();
    EXPECT_EQ(CommandsItemNamed(tween, "Clip"), clip);
    EXPECT_EQ(clip->GetParentID(), kNoParentID);
    EXPECT_TRUE(tween->IsModified());
    tween->Undo();
    panel->Sync();
    EXPECT_FALSE(CommandsItemNamed(tween, "Clip"));
    tween->Redo();
    panel->Sync();
    // Undo and redo move the item out and in again; the object stays the same, which the rename
    // below relies on.
    EXPECT_EQ(CommandsItemNamed(tween, "Clip"), clip);

    // Its Properties run the dialog; a new name is one step.
    Select({clip});
    EXPECT_TRUE(commands->IsCommandEnabled(Commands::kProperties));
    commands->EditProperties();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(driver);
    EXPECT_EQ(runs, 2);
    // Given the item a second time, the model edits an existing video in place of adding one. It
    // then starts with the present name and not with a proposed one.
    tarvel::model::VideoPropertiesIlskDialogModel model(tween, clip, clip);
    EXPECT_EQ(model.m_symbolName, CString(u"Clip"));
    model.m_symbolName = CString(u"Intro");
    const int steps = CommandsStepCount(tween);
    EXPECT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(CommandsStepCount(tween), steps + 1);
    EXPECT_EQ(CommandsItemName(clip), "Intro");

    // Saved and opened again, the video is there.
    const fs::path saved = fs::temp_directory_path() / "kesto_library_video" / "Video.xks";
    fs::create_directories(saved.parent_path());
    ASSERT_TRUE(tween->OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
    h->app.CloseAllOpenDocuments(false);
    h->Settle();
    h->Open(saved);
    ASSERT_TRUE(h->app.GetActiveSketchView());
    auto* reopened = dynamic_cast<CMediaElem*>(CommandsItemNamed(h->app.GetActiveSketchView()->GetDocument(), "Intro"));
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->IsMediaVideoStream());
    fs::remove_all(saved.parent_path());
}

// Properties of the embedded clip of a copy of the Import example open
// Video Properties with its size and duration; a rename is one step that
// Undo takes back; Export writes an FLV of the same frames; the new name
// stays through saving and opening again.
TEST_F(LibraryPanelCommands, PropertiesOfAnEmbeddedClipOpenVideoProperties)
{
    const fs::path scratch = fs::temp_directory_path() / ("kesto_videoprops_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Import", scratch / "Import", fs::copy_options::recursive);
    h->Open(scratch / "Import" / "Import.xks");
    CSketchDoc* doc = h->app.GetActiveSketchView() ? h->app.GetActiveSketchView()->GetDocument() : nullptr;
    ASSERT_TRUE(doc);
    panel->ShowDocument(doc);
    auto* clip = dynamic_cast<CMediaVideoStream*>(CommandsItemNamed(doc, "clip"));
    ASSERT_TRUE(clip);
    // Read from the document and used as the measure for the dialog's text, the exported file and
    // both saved files.
    const int frames = clip->CountFrames();
    EXPECT_GT(frames, 0);
    Select({clip});
    ASSERT_TRUE(commands->IsCommandEnabled(Commands::kProperties));
    std::string size, duration;
    const fs::path exported = scratch / "copy.flv";
    // Answers the dialog's Export button. It must be in place before the properties open, since
    // the button is pressed while they run.
    auto previousFiles = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {CString::FromUtf8(exported.string()).Str()};
            return result;
        });
    auto driver = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& dialog) {
        using namespace nubraui::controls;
        auto* sizeText = dynamic_cast<UI_StaticText*>(FindViewByID(dialog, "UI_TEXT_SIZE"));
        auto* durationText = dynamic_cast<UI_StaticText*>(FindViewByID(dialog, "UI_TEXT_DURATION"));
        auto* name = dynamic_cast<UI_TextEdit*>(FindViewByID(dialog, "UI_INPUT_SYMBOL"));
        auto* exportButton = dynamic_cast<UI_TextButton*>(FindViewByID(dialog, "UI_BTN_EXPORT"));
        ASSERT_TRUE(sizeText && durationText && name && exportButton);
        size = CString(sizeText->GetText()).ToUtf8();
        duration = CString(durationText->GetText()).ToUtf8();
        // Exports while the dialog is open and before the name is changed, so the file is made
        // from the clip as the dialog found it. Then the name is typed and OK pressed.
        exportButton->Click();
        name->UI_UserEditedText(u"intro");
        dialog.RequestDefault();
    });
    const int steps = CommandsStepCount(doc);
    commands->EditProperties();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(driver);
    nubraui::dialogs::SetFileDialogBackend(previousFiles);
    EXPECT_EQ(size, "64 x 48 pixels");
    // The text begins with the number of frames and goes on with a time in brackets, which is not
    // compared. The size, however, must match in full.
    EXPECT_NE(duration.find(std::to_string(frames) + " frames ("), std::string::npos) << duration;
    EXPECT_EQ(CommandsItemName(clip), "intro");
    EXPECT_EQ(CommandsStepCount(doc), steps + 1);
    doc->Undo();
    EXPECT_EQ(CommandsItemName(clip), "clip");
    doc->Redo();
    EXPECT_EQ(CommandsItemName(clip), "intro");
    auto back = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kScriptVideo);
    int codec = 0;
    // The exported file is read into a fresh video that belongs to the test. It counts as intact
    // when it has the same number of frames.
    ASSERT_TRUE(back->ImportFLV(ModelOf(doc), CString::FromUtf8(exported.string()).Str().c_str(), &codec, false, true,
                                false));
    EXPECT_EQ(back->CountFrames(), frames);

    // Saved in both formats and opened again, the name stays.
    for (const char* file : {"Saved.xks", "Saved.ksa"}) {
        SCOPED_TRACE(file);
        // The second round starts from the document that the first one saved and opened again, so
        // the binary file is written from what was read from the other form.
        CSketchDoc* open = h->app.GetActiveSketchView()->GetDocument();
        const fs::path saved = scratch / "saved" / file;
        fs::create_directories(saved.parent_path());
        ASSERT_TRUE(open->OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
        h->app.CloseAllOpenDocuments(false);
        h->Settle();
        h->Open(saved);
        ASSERT_TRUE(h->app.GetActiveSketchView());
        auto* reopened = dynamic_cast<CMediaVideoStream*>(CommandsItemNamed(h->app.GetActiveSketchView()->GetDocument(), "intro"));
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->CountFrames(), frames);
    }
    fs::remove_all(scratch);
}

TEST_F(LibraryPanelCommands, EachDrawingsStageIsFoundAndEditingAnItemBringsItsDrawingForward)
{
    CSketchDoc* bitmap = Open("Bitmap");
    ASSERT_TRUE(bitmap);
    kestopro::App& app = h->app;
    EXPECT_EQ(app.GetActiveSketchDoc(), bitmap);
    // The drawing behind the current tab has its own stage view; both
    // forms of the view are the same stage.
    CSketchView* tweenView = app.GetSketchViewForSketchDoc(tween);
    // The view of a drawing that is not in front. Views stay with their documents, so it can be
    // found without making the drawing active.
    ASSERT_TRUE(tweenView);
    EXPECT_EQ(tweenView->GetDocument(), tween);
    EXPECT_NE(tweenView, app.GetActiveSketchView());
    EXPECT_EQ(app.GetSketchViewForSketchDoc(bitmap), app.GetActiveSketchView());
    ASSERT_TRUE(app.GetTarvelSketchViewForSketchDoc(tween));
    // The two functions return the same object as different classes. The comparison is made after
    // the cast to the common one.
    EXPECT_EQ(static_cast<CSketchView*>(app.GetTarvelSketchViewForSketchDoc(tween)), tweenView);
    ASSERT_TRUE(app.GetKsDocumentForSketchDoc(tween));
    EXPECT_EQ(app.GetKsDocumentForSketchDoc(tween)->GetSketchDoc(), tween);
    EXPECT_FALSE(app.GetSketchViewForSketchDoc(nullptr));
    EXPECT_FALSE(app.GetKsDocumentForSketchDoc(nullptr));

    // Showing a drawing: none is refused; the active one stays; another
    // comes to the front.
    EXPECT_FALSE(CScriptSelector::ShowDoc(nullptr));
    EXPECT_TRUE(CScriptSelector::ShowDoc(bitmap));
    EXPECT_EQ(app.GetActiveSketchDoc(), bitmap);
    EXPECT_TRUE(CScriptSelector::ShowDoc(tween));
    h->Settle();
    EXPECT_EQ(app.GetActiveSketchDoc(), tween);

    // A drawing opened only as a library has no stage: nothing to show,
    // none of its items can be edited.
    const fs::path bitmapFile = fs::path(KESTO_EXAMPLES_DIR) / "Bitmap" / "Bitmap.xks";
    ASSERT_TRUE(tarvel::OpenFileAsLibrary(CString::FromUtf8(bitmapFile.string()).GetString()));
    h->Settle();
    auto* external = dynamic_cast<tarvel::LibraryPanel*>(pellowhost::PanelManager::Instance().GetPanel(278).get());
    ASSERT_TRUE(external);
    CSketchDoc* library = external->GetDocument();
    ASSERT_TRUE(library);
    EXPECT_FALSE(app.GetSketchViewForSketchDoc(library));
    EXPECT_FALSE(app.GetTarvelSketchViewForSketchDoc(library));
    // The call succeeds, but nothing comes to the front: a document opened as a library has no tab
    // to show. Tween therefore stays the active one.
    EXPECT_TRUE(CScriptSelector::ShowDoc(library));
    EXPECT_EQ(app.GetActiveSketchDoc(), tween);
    ASSERT_FALSE(library->GetLibraryController()->GetItems().empty());
    EXPECT_FALSE(tarvel::LibraryItemCanBeEdited(library->GetLibraryController()->GetItems()[0]));

    // Editing Tween's symbol while Bitmap is in front brings Tween forward
    // and edits the symbol on its stage.
    ASSERT_TRUE(CScriptSelector::ShowDoc(bitmap));
    h->Settle();
    ASSERT_EQ(app.GetActiveSketchDoc(), bitmap);
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    ASSERT_TRUE(ball);
    EXPECT_TRUE(tarvel::LibraryItemCanBeEdited(ball));
    // The result is false here although the symbol is edited. The effect is seen after the events
    // have settled, when Tween has become the active drawing.
    EXPECT_FALSE(tarvel::EditLibraryItem(ball));
    h->Settle();
    EXPECT_EQ(app.GetActiveSketchDoc(), tween);
}

TEST_F(LibraryPanelCommands, ASoundDroppedOnTheStageIsPlayedByTheKeyframeInOneStep)
{
    CSketchDoc* media = Open("Media");
    ASSERT_TRUE(media);
    panel->ShowDocument(media);
    CSketchView* view = h->app.GetActiveSketchView();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetDocument(), media);
    auto* chime = dynamic_cast<CMediaSound*>(CommandsItemNamed(media, "Chime"));
    ASSERT_TRUE(chime);
    // Looks up the keyframe at the active layer and frame at each use. Nothing is kept across the
    // undo, which may restore the frame's contents.
    const auto keyframe = [&] {
        CPicLayer* layer = view->ActiveLayer();
        return layer ? layer->FindFrame(view->ActiveFrame()) : nullptr;
    };
    // Counts the objects that lie on the keyframe. A sound is a property of the frame and not an
    // object on it, so the number has to stay the same.
    const auto objectCount = [&] {
        int count = 0;
        for (CPicObj* child = keyframe()->GetFirstChild(); child; child = child->GetNext())
            ++count;
        return count;
    };
    ASSERT_TRUE(keyframe());
    CMediaSound* before = keyframe()->GetSound();
    // Without this the check after the drop would hold even if the drop had done nothing.
    ASSERT_NE(before, chime);
    const int objects = objectCount();
    const int steps = CommandsStepCount(media);

    Select({chime});
    auto* stage = dynamic_cast<nubraui::ui::UI_SubView*>(view);
    ASSERT_TRUE(stage);
    // The stage is the target, and the drag is marked as the application's own. The point lies on
    // the stage, but for a sound it does not matter where.
    DragRows(panel, chime, stage, {300, 200}, true);
    h->Settle();
    // The keyframe plays the sound; nothing new lies on the stage.
    EXPECT_EQ(keyframe()->GetSound(), chime);
    EXPECT_EQ(objectCount(), objects);
    EXPECT_EQ(CommandsStepCount(media), steps + 1);
    media->Undo();
    h->Settle();
    EXPECT_EQ(keyframe()->GetSound(), before);
    EXPECT_EQ(objectCount(), objects);
}

TEST_F(LibraryPanelCommands, TheControllerRefreshesOnceForABurstAndFollowsDocumentsUnlessPinned)
{
    CLibraryController* library = tween->GetLibraryController();
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    ASSERT_TRUE(ball);
    CLibraryFolder* box = Folder(tween, "Box");
    panel->Sync();
    ASSERT_FALSE(panel->IsSyncPending());

    // Three changes, each announced without haste: one refresh, when the
    // 0.1 s timer fires.
    int rebuilds = panel->GetRebuildCount();
    ball->SetParentID(box->GetID());
    // The messages ask for no haste, so they start the timer once and the later ones find it
    // running. The tree is not rebuilt until the timer fires.
    for (int i = 0; i < 3; ++i)
        library->m_itemListBroadcaster.BroadcastMessage(InvalidateItemListMessage{false});
    EXPECT_TRUE(panel->IsSyncPending());
    EXPECT_EQ(panel->GetRebuildCount(), rebuilds);
    // Fires the timer by hand, so the test does not wait for it. The expected number of rebuilds
    // goes up by one here and by one again at the hasty message.
    panel->UI_DoTimerNotify(tarvel::LibraryPanel::kSyncTimer);
    EXPECT_FALSE(panel->IsSyncPending());
    EXPECT_EQ(panel->GetRebuildCount(), ++rebuilds);
    // An announcement that asks for haste refreshes at once and cancels
    // the pending one.
    ball->SetParentID(kNoParentID);
    library->m_itemListBroadcaster.BroadcastMessage(InvalidateItemListMessage{false});
    ASSERT_TRUE(panel->IsSyncPending());
    library->m_itemListBroadcaster.BroadcastMessage(InvalidateItemListMessage{true});
    EXPECT_FALSE(panel->IsSyncPending());
    EXPECT_EQ(panel->GetRebuildCount(), ++rebuilds);

    // The buttons do nothing while another panel's dialog runs.
    Select({box});
    LibraryPanelController::m_dialogIsOpen = true;
    // These are the handlers behind the two buttons. They have to look at the flag themselves, for
    // the button's own state is not asked on this way.
    commands->DeleteButtonChanged();
    commands->AddFolderButtonChanged();
    LibraryPanelController::m_dialogIsOpen = false;
    EXPECT_EQ(CommandsItemNamed(tween, "Box"), box);
    EXPECT_EQ(tree->NumItemsInTree(), 2);

    // A committed search text changes nothing more; a committed empty one
    // fills the tree again.
    commands->FilterEditChangedInteractive(u"zz");
    // Filtering happens while the text is typed. The committed text that follows is the same, so
    // the tree must not change again.
    EXPECT_EQ(tree->NumItemsInTree(), 0);
    commands->FilterEditChanged(u"zz");
    EXPECT_EQ(tree->NumItemsInTree(), 0);
    commands->FilterEditChanged(u"");
    EXPECT_EQ(tree->NumItemsInTree(), 2);

    // Pinned on Tween, the panel stays while Bitmap becomes active; the
    // active document is followed again once unpinned.
    panel->SetPinned(true);
    CSketchDoc* bitmap = Open("Bitmap");
    ASSERT_TRUE(bitmap);
    h->Settle();
    EXPECT_EQ(panel->GetDocument(), tween);
    // Both ways of changing the document are refused while the panel is pinned: the activation by
    // opening Bitmap and the direct request.
    commands->SwitchLibraryToDocument(bitmap);
    EXPECT_EQ(panel->GetDocument(), tween);
    panel->SetPinned(false);
    // Taking the pin away is enough to make the panel catch up with the active document; no new
    // activation is needed.
    EXPECT_EQ(panel->GetDocument(), bitmap);
    // None and a document opened only as a library are never followed.
    commands->SwitchLibraryToDocument(nullptr);
    EXPECT_EQ(panel->GetDocument(), bitmap);

    // Tween becoming active brings it back; its closing status lets go of
    // it (the active Bitmap is shown instead), and so does the unlink that
    // follows (twice is harmless).
    kestopro::KsDocument* tweenDocument = h->app.GetKsDocumentForSketchDoc(tween);
    ASSERT_TRUE(tweenDocument);
    auto& status = orrin::app::DocumentApplication::GetDocStatusNotifier();
    status.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kBecameActive, tweenDocument));
    // The message is sent for a document that is not the active one in the window. The panel goes
    // by the message, so for this test Tween counts as active.
    EXPECT_EQ(panel->GetDocument(), tween);
    EXPECT_EQ(panel->GetToolbar()->GetSelector()->GetCount(), 2);
    status.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, tweenDocument));
    EXPECT_EQ(panel->GetDocument(), bitmap);
    // The closing document leaves the selector's list at once, while the document itself is still
    // open in the test. Its unlinking afterwards finds nothing more to do.
    EXPECT_EQ(panel->GetToolbar()->GetSelector()->GetCount(), 1);
    kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::UnlinkKsDocumentMessage{tweenDocument});
    EXPECT_EQ(panel->GetDocument(), bitmap);
    // The active drawing closing leaves the panel with none.
    status.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing,
                                                         h->app.GetKsDocumentForSketchDoc(bitmap)));
    EXPECT_EQ(panel->GetDocument(), nullptr);
    EXPECT_EQ(tree->NumItemsInTree(), 0);
    EXPECT_EQ(panel->GetToolbar()->GetSelector()->GetCount(), 0);
    // With no drawing left the list is empty, and a list without entries cannot be opened.
    EXPECT_FALSE(panel->GetToolbar()->GetSelector()->IsEnabled());
}

TEST_F(LibraryPanelCommands, TheSelectorListsEachDrawingOnceAndKeepsItsChoice)
{
    CSketchDoc* bitmap = Open("Bitmap");
    CSketchDoc* media = Open("Media");
    ASSERT_TRUE(bitmap && media);
    h->Settle();
    // A toolbar of its own, filled from the open drawings.
    tarvel::LibrarySelectorToolbar toolbar;
    toolbar.InitControls(nullptr);
    tarvel::LibrarySelector* selector = toolbar.GetSelector();
    // The toolbar fills itself with the three open drawings in the order in which they were
    // opened. Positions are checked at both ends, and one beyond either end gives null.
    ASSERT_EQ(selector->GetCount(), 3);
    EXPECT_EQ(selector->GetDocAtIndex(0), tween);
    EXPECT_EQ(selector->GetDocAtIndex(2), media);
    EXPECT_EQ(selector->GetDocAtIndex(3), nullptr);
    EXPECT_EQ(selector->GetDocAtIndex(-1), nullptr);
    EXPECT_EQ(selector->GetItems(), (std::vector<std::u16string>{u"Tween.xks", u"Bitmap.xks", u"Media.xks"}));
    EXPECT_FALSE(selector->IsSeparator(0));
    // Twice is once; none is nothing.
    toolbar.AddSketchDoc(tween);
    toolbar.AddSketchDoc(nullptr);
    EXPECT_EQ(selector->GetCount(), 3);

    // Media (the third) selected: removing Tween keeps Media selected;
    // removing Media itself leaves the value as it was.
    toolbar.SelectSketchDoc(media);
    EXPECT_EQ(selector->GetSelectedIndex(), 2);
    toolbar.RemoveSketchDoc(tween);
    // Media was third with index 2. With Tween gone from the front it is second, and the selected
    // index has to go down with it to stay on the same document.
    EXPECT_EQ(selector->GetSelectedIndex(), 1);
    EXPECT_EQ(selector->GetDocAtIndex(1), media);
    toolbar.SelectSketchDoc(nullptr);
    EXPECT_EQ(selector->GetSelectedIndex(), -1);
    toolbar.SelectSketchDoc(tween);
    // Tween was taken out of the list, so selecting it finds no entry and leaves the index at -1
    // from before.
    EXPECT_EQ(selector->GetSelectedIndex(), -1) << "no longer listed";

    // Pinned on Media, removing Media unpins it.
    toolbar.SelectSketchDoc(media);
    toolbar.SetDocPinned(true);
    EXPECT_EQ(toolbar.GetPinButton()->GetImageBaseName(), "WindowPinDown");
    // The list holds Bitmap and Media here, with Media at index 1. After the removal one entry is
    // left, yet the index stays 1, so callers have to expect a position without a document.
    toolbar.RemoveSketchDoc(media);
    EXPECT_FALSE(toolbar.IsDocPinned());
    EXPECT_EQ(toolbar.GetPinButton()->GetImageBaseName(), "WindowPin");
    EXPECT_EQ(selector->GetSelectedIndex(), 1) << "unchanged, past the end";
    EXPECT_TRUE(selector->IsEnabled());

    // The tip names the saved document's file; the last one gone, the
    // popup is off and the tip says what it is for.
    toolbar.UpdateSelectorTooltip(bitmap);
    EXPECT_EQ(toolbar.GetSelectorTooltip(), bitmap->GetPathName().GetString());
    // The last entry goes. The popup is disabled, and the tip changes from the path of a file to a
    // general text.
    toolbar.RemoveSketchDoc(bitmap);
    EXPECT_EQ(selector->GetCount(), 0);
    EXPECT_FALSE(selector->IsEnabled());
    EXPECT_EQ(toolbar.GetSelectorTooltip(), u"Selects library from open documents");

    // A drawing opened only as a library is never listed.
    const fs::path file = fs::path(KESTO_EXAMPLES_DIR) / "Shapes" / "Shapes.xks";
    ASSERT_TRUE(tarvel::OpenFileAsLibrary(CString::FromUtf8(file.string()).GetString()));
    h->Settle();
    auto* external = dynamic_cast<tarvel::LibraryPanel*>(pellowhost::PanelManager::Instance().GetPanel(278).get());
    ASSERT_TRUE(external && external->GetDocument());
    // Given to the toolbar directly, as if the document had just been opened. It is left out
    // because of how it was opened, and the list stays empty.
    toolbar.AddSketchDoc(external->GetDocument());
    EXPECT_EQ(selector->GetCount(), 0);
    EXPECT_FALSE(external->GetToolbar()) << "an external library's panel has no selector";

    // The panel's own selector: picking Bitmap shows it even while pinned,
    // and the pin then holds it; unpinned, the active Media is shown.
    tarvel::LibrarySelectorToolbar* own = panel->GetToolbar();
    ASSERT_TRUE(own);
    panel->ShowDocument(tween);
    panel->SetPinned(true);
    const int bitmapIndex = own->GetSelector()->FindDocIndex(bitmap);
    ASSERT_GE(bitmapIndex, 0);
    // A choice by the user counts more than the pin, which just keeps the panel from following the
    // active drawing. After the choice the pin holds the new document.
    own->GetSelector()->UI_UserChose(static_cast<size_t>(bitmapIndex));
    EXPECT_EQ(panel->GetDocument(), bitmap);
    EXPECT_TRUE(panel->IsPinned());
    commands->SwitchLibraryToDocument(media);
    EXPECT_EQ(panel->GetDocument(), bitmap);
    EXPECT_EQ(own->GetSelector()->GetDocAtIndex(own->GetSelector()->GetSelectedIndex()), bitmap);
    panel->SetPinned(false);
    EXPECT_EQ(panel->GetDocument(), media);
}

TEST_F(LibraryPanelCommands, TheLayoutsControlsShowThePanelsStateAndRunItsButtons)
{
    // Built from the "librarypanel" layout: the buttons with their icons,
    // the selector's pin and duplicate buttons, the count and the search.
    struct Expected {
        tarvel::LibraryPanel::Button button;
        const char* icon;
    };
    for (const Expected& e : {Expected{tarvel::LibraryPanel::kNewSymbolButton, "New"},
                              Expected{tarvel::LibraryPanel::kNewFolderButton, "Folder"},
                              Expected{tarvel::LibraryPanel::kPropertiesButton, "Info"},
                              Expected{tarvel::LibraryPanel::kDeleteButton, "Delete"}}) {
        SCOPED_TRACE(e.icon);
        tarvel::UI_PictureButton_Kesto* button = panel->GetButtonControl(e.button);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetImageBaseName(), e.icon);
        EXPECT_EQ(button->GetIconSize(), kestopro::kIconXs);
        // The icon is drawn at 15 sixteenths of its size, which is how the buttons fit the height
        // of the placard.
        EXPECT_FLOAT_EQ(button->GetPictureScale(), 15.0f / 16.0f) << "a scroll bar's share of the placard";
    }
    // The buttons sit on the placard in their order, each reaching one
    // pixel further left and up than its slot.
    ASSERT_TRUE(panel->GetPlacard());
    // The number of children is asserted before the loop reaches them by index. The buttons and
    // the children must match position by position.
    ASSERT_EQ(panel->GetPlacard()->GetChildren().size(), 4u);
    const float bottom = panel->UI_GetLocalRectF().height;
    for (int b = 0; b < tarvel::LibraryPanel::kButtonCount; ++b) {
        SCOPED_TRACE(b);
        const auto button = static_cast<tarvel::LibraryPanel::Button>(b);
        EXPECT_EQ(panel->GetPlacard()->GetChildren()[static_cast<size_t>(b)].get(), panel->GetButtonControl(button));
        const nubraui::ui::RectF r = panel->GetButtonRect(button);
        // The buttons are 20 wide and start at 4, 25, 46 and 67, so a gap of one pixel lies
        // between neighbours.
        EXPECT_EQ(r.x, 4 + 21 * b);
        EXPECT_EQ(r.y, bottom - tarvel::LibraryPanel::kButtonsHeight + 2);
        EXPECT_EQ(r.width, 20);
        EXPECT_EQ(r.height, 20);
    }
    tarvel::LibrarySelectorToolbar* toolbar = panel->GetToolbar();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->GetPinButton()->GetImageBaseName(), "WindowPin");
    EXPECT_EQ(toolbar->GetDuplicateButton()->GetImageBaseName(), "WindowDuplicate");
    EXPECT_EQ(toolbar->GetPinButton()->GetIconSize(), kestopro::kIconSm);
    // The tree is the layout's, in the tree's pane, with its controller;
    // the placard goes inline with the horizontal scroll bar of a scroll
    // view showing the tree.
    ASSERT_TRUE(panel->GetTree());
    EXPECT_EQ(panel->GetTree()->GetNodeID(), "LibraryItemTree");
    ASSERT_TRUE(panel->GetTree()->GetParentView());
    EXPECT_EQ(panel->GetTree()->GetParentView()->GetNodeID(), "LibraryTreePane");
    ASSERT_TRUE(panel->GetTreeController());
    EXPECT_EQ(panel->GetTreeController()->GetTree(), panel->GetTree());
    EXPECT_EQ(panel->GetTree()->GetController(), panel->GetTreeController());
    // The placard belongs to the tree's row of controls beside the horizontal scroll bar and is
    // the same object that the panel gives out.
    EXPECT_EQ(panel->GetTree()->GetHorizInlineView().get(), panel->GetPlacard());
    ASSERT_TRUE(panel->GetSplitter());
    EXPECT_EQ(panel->GetSplitter()->GetChildren().size(), 2u) << "the layout's splitter with its two panes";
    EXPECT_EQ(panel->GetSplitter()->GetFirstPaneLength(), panel->GetPreviewHeight());
    ASSERT_TRUE(panel->GetInfoTextControl());
    EXPECT_EQ(panel->GetInfoTextControl()->GetText(), u"1 item");
    ASSERT_TRUE(panel->GetFilterEdit());

    // The search shows in the field; the field emptied refills the tree.
    panel->SetSearchText(u"zz");
    EXPECT_EQ(panel->GetFilterEdit()->GetText(), u"zz");
    EXPECT_EQ(panel->GetInfoTextControl()->GetText(), u"0 items found");
    // Emptying the field is what a user does with the search. The panel's own text has to follow,
    // and with it the rows.
    panel->GetFilterEdit()->UI_UserEditedText(u"");
    EXPECT_EQ(panel->GetSearchText(), u"");
    EXPECT_EQ(tree->NumItemsInTree(), 1);

    // The Delete button: off without a selection, on with one; its press
    // deletes, but not while another panel's dialog runs.
    CLibraryFolder* box = Folder(tween, "Box");
    panel->Sync();
    Select({});
    // The second refresh lets the button's control take over the new state; asking the panel's
    // rule would not need it, but here the control itself is checked.
    panel->Sync();
    EXPECT_FALSE(panel->GetButtonControl(tarvel::LibraryPanel::kDeleteButton)->IsEnabled());
    Select({box});
    LibraryPanelController::m_dialogIsOpen = true;
    // The button is pressed with the flag set and then again without it. The folder must outlive
    // the first press and be gone after the second.
    panel->PressButton(tarvel::LibraryPanel::kDeleteButton);
    LibraryPanelController::m_dialogIsOpen = false;
    EXPECT_TRUE(CommandsItemNamed(tween, "Box"));
    panel->PressButton(tarvel::LibraryPanel::kDeleteButton);
    EXPECT_FALSE(CommandsItemNamed(tween, "Box"));

    // A layout that cannot be read leaves the parts out, and says why.
    tarvel::LibraryPanel broken(tarvel::LibraryPanel::kLastID, u"Library");
    // A control of an unknown name makes the building fail as a whole. The parts asked for after
    // it are null, so the panel's code has to allow for missing controls.
    EXPECT_FALSE(broken.BuildControls("<UI_SubView id=\"x\"><NoSuchControl/></UI_SubView>"));
    EXPECT_FALSE(broken.GetButtonControl(tarvel::LibraryPanel::kDeleteButton));
    EXPECT_FALSE(broken.GetToolbar());
    EXPECT_FALSE(broken.BuildControls("not a layout"));
}

TEST(LibraryPanelSplitter, ThePreviewPaneKeepsItsHeightWhereAPlainSplitterKeepsItsShare)
{
    // Both start at half (the divider, 6, counted with the first pane).
    tarvel::UI_SplitterView_Kesto kept;
    nubraui::controls::UI_SplitterView plain(0, 0.5f, 6.0f);
    for (nubraui::controls::UI_SplitterView* splitter : {static_cast<nubraui::controls::UI_SplitterView*>(&kept), &plain})
        splitter->SetFrame({0, 0, 100, 400});
    // Half of 400 is 200, and the divider's 6 come off the first pane: 194. The second pane starts
    // at 200 and takes the other 200.
    EXPECT_EQ(kept.GetFirstPaneLength(), 194);
    EXPECT_EQ(plain.GetFirstPaneLength(), 194);
    EXPECT_EQ(kept.GetDividerThickness(), 6);
    const nubraui::ui::RectF divider = kept.GetPaneRect(2);
    EXPECT_EQ(divider.y, 194);
    EXPECT_EQ(divider.height, 6);
    EXPECT_EQ(kept.GetPaneRect(1).y, 200);
    EXPECT_EQ(kept.GetPaneRect(1).height, 200);
    // 100 pixels taller: the kept pane stays, the plain one grows.
    kept.SetFrame({0, 0, 100, 500});
    plain.SetFrame({0, 0, 100, 500});
    // The room grew by 100. The kept pane still has 194, so the other one has 300; the plain
    // splitter takes half of 500 less 6, which is 244.
    EXPECT_EQ(kept.GetFirstPaneLength(), 194);
    EXPECT_EQ(kept.GetPaneRect(1).height, 300);
    EXPECT_EQ(plain.GetFirstPaneLength(), 244);
    // A pane set longer than the room stops at the divider.
    kept.SetFirstPaneLength(1000);
    // The longest first pane is 500 - 6 = 494, so that the divider can still be seen and taken
    // hold of, with nothing left for the second pane. Below, a negative length becomes 0.
    EXPECT_EQ(kept.GetFirstPaneLength(), 494);
    EXPECT_EQ(kept.GetPaneRect(1).height, 0);
    kept.SetFirstPaneLength(-5);
    EXPECT_EQ(kept.GetFirstPaneLength(), 0);
}

// The bitmap properties dialog is one step: an import there that is
// cancelled, or followed by a name the folder has, leaves the old image,
// name and source and no step; an import taken with OK is one step, and an
// OK that changed nothing is none.
TEST_F(LibraryPanelCommands, ABitmapsPropertiesTakeBackACancelledImport)
{
    CSketchDoc* doc = Open("Bitmap");
    ASSERT_TRUE(doc);
    panel->ShowDocument(doc);
    auto* bits = dynamic_cast<CMediaBits*>(CommandsItemNamed(doc, "Bitmap 1"));
    ASSERT_TRUE(bits);
    Folder(doc, "Taken");
    // An image of another size to import.
    const fs::path replacement = fs::path(KESTO_TEST_OUTPUT_DIR) / "bitmap-import-5x3.png";
    // The size of 5 by 3 is unlike that of the example's picture, so the size alone tells which
    // image the item holds. The assertion on the width below makes sure of this.
    QImage red(5, 3, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(replacement.string())));
    const CString replacementPath = CString::FromUtf8(replacement.string());

    // The item is held while its pixels are read and released after it. The size and one corner
    // pixel are enough to know the old image again.
    bits->AddRef();
    const int32_t width = bits->bitmap.width;
    const int32_t height = bits->bitmap.height;
    const uint32_t corner = bits->bitmap.GetRGBPixel(0, 0);
    bits->Release();
    ASSERT_NE(width, 5);
    const CString source = bits->GetSourcePath();

    struct Case {
        const char* name;
        const char16_t* newName;
        bool import;
        int answer;
        int result;
        int steps;
        bool newImage;
    };
    // The case that really imports comes last, because it changes the picture for good. The two
    // before the unchanged OK import too, and must leave the old image, source and name.
    const Case cases[] = {
        {"import, cancel", u"Bitmap 1", true, 2, 2, 0, false},
        {"import, a taken name, OK", u"Taken", true, 1, 2, 0, false},
        {"nothing changed, OK", u"Bitmap 1", false, 1, 1, 0, false},
        {"import, OK", u"Bitmap 1", true, 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = CommandsStepCount(doc);
        bool imported = false;
        // Import's file dialog chooses the replacement.
        const auto chooser = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult chosen;
                chosen.chosen = true;
                chosen.paths = {replacementPath.Str()};
                return chosen;
            });
        CommandsAlertRecorder boxes;
        // The callback imports first and checks the name afterwards, so a refused name comes when
        // the new image is already in the item. The image then has to be taken back along with it.
        EXPECT_EQ(tarvel::LibraryPanelModel::EditBitmapProperties(doc, bits,
                                                          [&] {
                                                              BITMAP_PROP_DATA data = BitmapPropDataOf(bits);
                                                              tarvel::model::BitmapPropertiesModel model(doc, &data);
                                                              if (c.import)
                                                                  imported = model.ImportBitmap();
                                                              model.name = CString(c.newName);
                                                              return c.answer == 1 && model.ValidateAndApply() ? 1 : 2;
                                                          }),
                  c.result);
        nubraui::dialogs::SetFileDialogBackend(chooser);
        // Makes sure that the import itself worked in the cases that asked for it. Otherwise an
        // unchanged image would prove nothing about taking it back.
        EXPECT_EQ(imported, c.import);
        EXPECT_EQ(CommandsStepCount(doc), steps + c.steps);
        EXPECT_EQ(CommandsItemName(bits), "Bitmap 1");
        bits->AddRef();
        if (c.newImage) {
            EXPECT_EQ(bits->bitmap.width, 5);
            EXPECT_EQ(bits->bitmap.height, 3);
            EXPECT_EQ(bits->GetSourcePath(), replacementPath);
        } else {
            EXPECT_EQ(bits->bitmap.width, width);
            EXPECT_EQ(bits->bitmap.height, height);
            EXPECT_EQ(bits->bitmap.GetRGBPixel(0, 0), corner);
            EXPECT_EQ(bits->GetSourcePath(), source);
        }
        bits->Release();
    }
    // The file goes at the end; should that fail, the error is dropped, since it says nothing
    // about the properties.
    std::error_code ignored;
    fs::remove(replacement, ignored);
}

// A compiled clip item whose instance is one of a symbol, noting what the
// pane had suspended while it made it.
class PreviewMovieMedia : public CSwfPage {
public:
    explicit PreviewMovieMedia(CDocumentPage* shown) : m_shown(shown) {}
    // Notes the two global states at the moment the preview asks for an instance and then returns
    // one of the given symbol. The ball's orange can then be looked for in a pane that shows this
    // item.
    CPicObj* MakePicObj() override
    {
        ++made;
        suppressed = tarvel::LibraryItemPreview::sSuppressItemChanged;
        undoSuspended = CUndoTransaction::theUndo == nullptr;
        return m_shown->MakeInstance();
    }
    int made = 0;
    bool suppressed = false;
    bool undoSuspended = false;

private:
    CDocumentPage* m_shown;
};

// Counts with the same limits as the test of the panel's own preview, here on the pixels of an
// offscreen drawing.
int PreviewOrangePixels(const nubraui::drawbot::RasterDrawbot& bot)
{
    int orange = 0;
    for (uint32_t p : bot.Pixels()) {
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        orange += r > 200 && g > 80 && g < 190 && b < 90;
    }
    return orange;
}

// The objects on frame 0 of a page's first layer.
std::vector<CPicObj*> PreviewFrameObjects(CDocumentPage* page)
{
    // Each step allows for a missing page, content, layer or frame and then gives an empty list.
    // The caller's assertion on the size reports it.
    std::vector<CPicObj*> objects;
    auto* layer = page && page->GetContent() ? dynamic_cast<CPicLayer*>(page->GetContent()->GetFirstChild()) : nullptr;
    CPicFrame* frame = layer ? layer->FindFrame(0) : nullptr;
    for (CPicObj* o = frame ? frame->GetFirstChild() : nullptr; o; o = o->GetNext())
        objects.push_back(o);
    return objects;
}

TEST_F(LibraryPanelCommands, ComponentsAndImportedMoviesArePreviewedAsInstancesOnAScratchPage)
{
    auto* ball = dynamic_cast<CDocumentPage*>(CommandsItemNamed(tween, "Ball"));
    ASSERT_TRUE(ball);
    // Use count, next symbol number and history are noted before the previews, because building a
    // scratch page touches the places where they are kept. The checks at the end want them
    // unchanged.
    const int uses = ball->GetUsageForLibrary();
    const uint16_t nextSymbol = tween->NextSymbolNumber();
    const int steps = CommandsStepCount(tween);
    const tarvel::LibraryItemPreview::RectF pane{0, 0, 160, 120};
    // A pane of a dialog: no playback, no mouse.
    tarvel::LibraryItemPreview preview;
    preview.playbackDisabled = true;
    preview.interactive = false;

    // Ball as a component with a live preview movie: an instance of it on
    // the scratch page where the document shows live previews, the symbol
    // itself where it does not.
    ball->GetPropertySymbol().m_livePreviewMovie.SetSwfBytes(std::vector<uint8_t>{'F', 'W', 'S', 9});
    struct Case {
        const char* name;
        bool livePreviews;
        bool asInstance;
    };
    for (const Case& c : {Case{"live previews on", true, true}, Case{"live previews off", false, false}}) {
        SCOPED_TRACE(c.name);
        tween->SetLivePreviewEnabled(c.livePreviews);
        // Takes the item away first, which also drops the scratch page. The next call then starts
        // from nothing in both cases.
        preview.PreviewThis(nullptr);
        EXPECT_FALSE(preview.GetScratchPage()) << "no item, no scratch page";
        preview.PreviewThis(ball);
        ASSERT_TRUE(preview.GetScratchPage());
        EXPECT_TRUE(preview.GetScratchPage()->IsTemporary());
        // Drawing twice shows that the page is built anew and not added to: after the second draw
        // there must still be one instance on it.
        for (int draw = 0; draw < 2; ++draw) {
            nubraui::drawbot::RasterDrawbot bot(160, 120);
            preview.Draw(bot, pane, false);
            EXPECT_FALSE(preview.IsNotAvailableShown());
            EXPECT_FALSE(preview.ButtonsShown());
            EXPECT_GT(PreviewOrangePixels(bot), 50) << "the ball's orange, draw " << draw;
            EXPECT_EQ(preview.GetDrawnPage(), c.asInstance ? preview.GetScratchPage() : ball);
            if (!c.asInstance)
                continue;
            // Each draw builds the page afresh: one instance of Ball.
            const std::vector<CPicObj*> objects = PreviewFrameObjects(preview.GetScratchPage());
            ASSERT_EQ(objects.size(), 1u);
            auto* instance = dynamic_cast<CPicSymbol*>(objects[0]);
            ASSERT_TRUE(instance);
            EXPECT_EQ(instance->GetLibraryPage(), ball);
        }
    }
    EXPECT_EQ(ball->GetUsageForLibrary(), uses) << "an instance on the scratch page is no use of Ball";
    EXPECT_EQ(tween->NextSymbolNumber(), nextSymbol) << "the scratch page takes no symbol number";
    EXPECT_EQ(CommandsStepCount(tween), steps) << "previews record no step";

    // An imported movie: made into an instance while an edit is open,
    // outside it and with item changes ignored.
    tween->SetLivePreviewEnabled(true);
    ball->GetPropertySymbol().m_livePreviewMovie.ClearSwfData();
    // An object on the stack, which the preview gets by pointer. The preview is emptied before the
    // end of the test, so it does not keep the pointer longer than the object lives.
    PreviewMovieMedia movie(ball);
    movie.Create(tween, false);
    preview.PreviewThis(&movie);
    {
        TransactionBlock block(tween->GetFirstPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
        // The transaction that is open now. The preview has to put it aside while it makes its
        // instance and bring back exactly this one, or the edit would lose its later changes.
        CUndoTransaction* open = CUndoTransaction::theUndo;
        ASSERT_TRUE(open);
        nubraui::drawbot::RasterDrawbot bot(160, 120);
        preview.Draw(bot, pane, false);
        EXPECT_EQ(CUndoTransaction::theUndo, open) << "the edit goes on afterwards";
        EXPECT_FALSE(tarvel::LibraryItemPreview::sSuppressItemChanged);
        EXPECT_FALSE(preview.IsNotAvailableShown());
        EXPECT_GT(PreviewOrangePixels(bot), 50);
        block.AbortTransaction(nullptr);
    }
    // One draw, one instance. The other two notes show that it was made with no transaction open
    // and with the item's change messages held back.
    EXPECT_EQ(movie.made, 1);
    EXPECT_TRUE(movie.suppressed);
    EXPECT_TRUE(movie.undoSuspended);
    EXPECT_EQ(preview.GetDrawnPage(), preview.GetScratchPage());
    EXPECT_EQ(PreviewFrameObjects(preview.GetScratchPage()).size(), 1u);
    EXPECT_EQ(CommandsStepCount(tween), steps);
    // While a scratch page is built, item changes are not the shown item's.
    int redraws = 0;
    preview.SetRedraw([&] { ++redraws; });
    // Set by hand here to stand for the time in which the preview builds its page. A change
    // announced then must not ask for a redraw, while the same call afterwards must.
    tarvel::LibraryItemPreview::sSuppressItemChanged = true;
    preview.ItemChanged();
    tarvel::LibraryItemPreview::sSuppressItemChanged = false;
    EXPECT_EQ(redraws, 0);
    preview.ItemChanged();
    EXPECT_EQ(redraws, 1);
    preview.PreviewThis(nullptr);
    EXPECT_FALSE(preview.GetScratchPage());
    EXPECT_EQ(ball->GetUsageForLibrary(), uses);
}

// An imported movie is drawn in the pane through the document's live
// stage, which plays the movie's preview (a red bitmap here), and so is a
// component with a live preview; without a live stage the renderer draws
// the instance, which knows nothing of that movie.
TEST_F(LibraryPanelCommands, AnImportedMovieIsPreviewedThroughTheLiveStageThatPlaysItsMovie)
{
    ASSERT_TRUE(WriteStageMovieMarker(
        SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    CMediaBits red;
    ASSERT_TRUE(red.bitmap.Create(SBitmapCore::format32, 40, 30, nullptr));
    // Writes each row at its own start, because a row in memory may be longer than its 40 pixels.
    // The colour has red 224 and green and blue 16, inside the limits that the counter below uses.
    for (int y = 0; y < 30; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(red.bitmap.bits + y * red.bitmap.rowBytes), 40, 0xFFE01010u);
    red.compressionKind = CMediaBits::kLossless;
    const std::vector<uint8_t> movie = WriteBitmapPreviewMovie(&red);
    ASSERT_FALSE(movie.empty());
    auto* item = new CSwfPage;
    item->Create(tween, true);
    item->SetLabel(u"Red clip");
    // The frame has the same proportions as the bitmap and as the pane, 4 to 3, so the picture
    // fills the pane when it is fitted.
    item->SetMovieRect(SRECT{0, 800, 0, 600});
    item->m_linkedLivePreviewMovie.SetSwfBytes(movie);
    const int steps = CommandsStepCount(tween);

    const tarvel::LibraryItemPreview::RectF pane{0, 0, 160, 120};
    tarvel::LibraryItemPreview preview;
    preview.playbackDisabled = true;
    preview.interactive = false;
    preview.PreviewThis(item);
    // Counts pixels that are strongly red, with little green and blue. The ball's orange has too
    // much green to be counted.
    const auto reds = [](const nubraui::drawbot::RasterDrawbot& bot) {
        int count = 0;
        for (uint32_t p : bot.Pixels()) {
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            count += r > 200 && g < 40 && b < 40;
        }
        return count;
    };
    for (int draw = 0; draw < 2; ++draw) {
        nubraui::drawbot::RasterDrawbot bot(160, 120);
        preview.Draw(bot, pane, false);
        EXPECT_FALSE(preview.IsNotAvailableShown());
        // Tells which way the picture came. Red pixels alone show it as well, as the renderer
        // knows nothing of the movie, but the flag says it directly.
        EXPECT_TRUE(preview.DrewThroughLiveStage()) << draw;
        EXPECT_EQ(preview.GetDrawnPage(), preview.GetScratchPage());
        // The movie's 4 : 3 frame fitted into the 4 : 3 pane: red all over,
        // but for the edges.
        EXPECT_GT(reds(bot), 150 * 110) << draw;
    }
    // Making the item came before this count, so the comparison covers the two draws alone.
    EXPECT_EQ(CommandsStepCount(tween), steps) << "previews record no step";

    // A component with a live preview movie, where the document shows live
    // previews: its instance drawn through the live stage too.
    auto* ball = dynamic_cast<CDocumentPage*>(CommandsItemNamed(tween, "Ball"));
    ASSERT_TRUE(ball);
    ball->GetPropertySymbol().m_livePreviewMovie.SetSwfBytes(std::vector<uint8_t>{'F', 'W', 'S', 9});
    const bool livePreviews = tween->GetLivePreviewEnabled();
    tween->SetLivePreviewEnabled(true);
    preview.PreviewThis(ball);
    {
        nubraui::drawbot::RasterDrawbot bot(160, 120);
        preview.Draw(bot, pane, false);
        EXPECT_TRUE(preview.DrewThroughLiveStage());
        EXPECT_EQ(preview.GetDrawnPage(), preview.GetScratchPage());
        EXPECT_GT(PreviewOrangePixels(bot), 50) << "the ball's orange";
    }
    tween->SetLivePreviewEnabled(livePreviews);
    ball->GetPropertySymbol().m_livePreviewMovie.ClearSwfData();
    preview.PreviewThis(item);
    EXPECT_EQ(CommandsStepCount(tween), steps);

    auto* manager = dynamic_cast<CStagePlayerManager*>(PlayersOf(*tween).StagePlayerManagerGiven());
    ASSERT_TRUE(manager);
    // Switching the stage players off and letting them go leaves the preview without a live stage.
    // The draw that follows must still work, but without the red of the movie.
    manager->SetEnabled(false);
    manager->ReleaseAllPlayers(false);
    nubraui::drawbot::RasterDrawbot bot(160, 120);
    preview.Draw(bot, pane, false);
    EXPECT_FALSE(preview.DrewThroughLiveStage());
    EXPECT_EQ(reds(bot), 0);
    // Switched on again for the tests that follow, and the preview is emptied before it is
    // destroyed.
    manager->SetEnabled(true);
    preview.PreviewThis(nullptr);
}

// A symbol's page is previewed through the live stage where the
// document's views draw there: the imported movie it holds shows its
// preview movie's red; where the views draw through the renderer, so does
// the preview, which knows nothing of that movie.
TEST_F(LibraryPanelCommands, ASymbolsPageIsPreviewedThroughTheLiveStageWhereTheViewsDrawThere)
{
    ASSERT_TRUE(WriteStageMovieMarker(
        SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    CMediaBits red;
    ASSERT_TRUE(red.bitmap.Create(SBitmapCore::format32, 40, 30, nullptr));
    for (int y = 0; y < 30; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(red.bitmap.bits + y * red.bitmap.rowBytes), 40, 0xFFE01010u);
    red.compressionKind = CMediaBits::kLossless;
    auto* item = new CSwfPage;
    item->Create(tween, true);
    item->SetLabel(u"Red clip for the page");
    item->SetMovieRect(SRECT{0, 800, 0, 600});
    item->m_linkedLivePreviewMovie.SetSwfBytes(WriteBitmapPreviewMovie(&red));
    auto* holder = new CDocumentPage;
    holder->Create(tween, true);
    holder->SetLabel(u"Red holder");
    CPicPage* content = holder->GetContent();
    auto* layer = content ? dynamic_cast<CPicLayer*>(content->GetFirstChild()) : nullptr;
    CPicFrame* frame = layer ? layer->FindFrame(0) : nullptr;
    ASSERT_TRUE(frame);
    // The movie is on the page of a symbol and not previewed by itself. The preview therefore
    // shows the symbol's own page and needs no scratch page for it.
    frame->AddChild(item->MakeInstance(), CPicObj::kLast, nullptr);
    const int steps = CommandsStepCount(tween);
    const auto reds = [](const nubraui::drawbot::RasterDrawbot& bot) {
        int count = 0;
        for (uint32_t p : bot.Pixels()) {
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            count += r > 200 && g < 40 && b < 40;
        }
        return count;
    };
    // A setting for the whole process. It is noted here, changed in the loop and put back after
    // it.
    const bool onStage = CStagePlayer::ViewsOnStage();
    const tarvel::LibraryItemPreview::RectF pane{0, 0, 160, 120};
    for (bool views : {true, false}) {
        SCOPED_TRACE(views);
        CStagePlayer::SetViewsOnStage(views);
        // A new preview for each setting, so a picture kept from the first round cannot be shown
        // in the second.
        tarvel::LibraryItemPreview preview;
        preview.playbackDisabled = true;
        preview.interactive = false;
        preview.PreviewThis(holder);
        for (int draw = 0; draw < 2; ++draw) {
            nubraui::drawbot::RasterDrawbot bot(160, 120);
            preview.Draw(bot, pane, false);
            EXPECT_FALSE(preview.IsNotAvailableShown());
            // Through the stage at least 14000 of the 19200 pixels must be red. Through the
            // renderer there must be none, which tells the two ways apart without asking the
            // preview.
            if (views)
                EXPECT_GT(reds(bot), 140 * 100) << draw;
            else
                EXPECT_EQ(reds(bot), 0) << draw;
        }
        preview.PreviewThis(nullptr);
    }
    CStagePlayer::SetViewsOnStage(onStage);
    EXPECT_EQ(CommandsStepCount(tween), steps) << "previews record no step";
}

TEST_F(LibraryPanelCommands, MovedGuidesAndInvisibleLayerSettingsDrawThePreviewAgain)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    tarvel::LibraryItemPreview* preview = panel->GetPreview();
    panel->Sync();
    // Makes the panel paint itself; the picture is not used. The preview builds the rendering of
    // its page while it is painted.
    const auto draw = [&] {
        QWidget* view = h->panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        view->grab();
    };
    // Nothing shown: nothing to do.
    commands->PreviewThis(nullptr);
    msg::GetGuideMovedMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(preview->GetItem(), nullptr);
    struct Case {
        const char* name;
        std::function<void()> send;
    };
    // Two messages of different kinds with the same effect. Neither says anything about the shown
    // item, so the preview cannot tell whether it is concerned and builds its rendering anew.
    const Case cases[] = {
        {"a guide moved", [] { msg::GetGuideMovedMessageBroadcaster().BroadcastMessage({nullptr, true}); }},
        {"invisible layers exported",
         [this] {
             msg::GetExportInvisibleLayersUpdatedMessageBroadcaster().BroadcastMessage(
                 msg::ExportInvisibleLayersUpdatedMessage{tween, true});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands->PreviewThis(ball);
        draw();
        // The page last drawn is kept with its rendering. It must be there before the message, or
        // its absence afterwards would mean nothing.
        ASSERT_TRUE(preview->GetDrawnPage()) << "the page's rendering is kept between draws";
        c.send();
        EXPECT_EQ(preview->GetItem(), ball) << "the item stays shown";
        EXPECT_FALSE(preview->GetDrawnPage()) << "its rendering is built again";
        draw();
        EXPECT_EQ(preview->GetDrawnPage(), ball);
        EXPECT_FALSE(preview->IsNotAvailableShown());
    }
}

// Keeps the drawings whose pages were destroyed.
struct PreviewDestroyedPages : msg::ConstListener<msg::DocPageDestructedMessage> {
    // Notes the pointers of the documents for comparison. They must not be followed, as the
    // documents may be gone when the test looks at the list.
    void ListenToMessage(const msg::DocPageDestructedMessage& m) override { docs.push_back(m.doc); }
    std::vector<CSketchDoc*> docs;
};

TEST_F(LibraryPanelCommands, WithOnlyBitmapOpenTheImportMenuDocksTweenAsAnExternalLibrary)
{
    // Tween closes: Bitmap is the only drawing.
    h->app.CloseAllOpenDocuments(false);
    h->Settle();
    // The document is gone after the closing, so the fixture's pointer is cleared and cannot be
    // used by mistake.
    tween = nullptr;
    CSketchDoc* bitmap = Open("Bitmap");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(panel->GetDocument(), bitmap) << "the panel follows the only drawing";
    QWidget* view = h->panels->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    // The preview shows the bitmap's pixels.
    CLibraryItem* pixels = CommandsItemNamed(bitmap, "Bitmap 1");
    ASSERT_TRUE(pixels);
    panel->Sync();
    Select({pixels});
    commands->SelectAndRevealItem(pixels);
    // Painted after the item was selected and revealed. The corner of the pane gives the ground's
    // colour again, as in the test of the bitmap's preview.
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const auto pane = panel->GetPreviewRect();
    int ink = 0;
    for (int y = static_cast<int>(pane.top) + 2; y < static_cast<int>(pane.bottom) - 2; ++y)
        for (int x = static_cast<int>(pane.left) + 2; x < static_cast<int>(pane.right) - 2; ++x)
            ink += shown.pixel(x, y) != shown.pixel(static_cast<int>(pane.left) + 1, static_cast<int>(pane.top) + 1);
    EXPECT_GT(ink, 100) << "the bitmap's pixels";

    // File > Import > Open External Library..., Tween chosen.
    const fs::path tweenFile = fs::path(KESTO_EXAMPLES_DIR) / "Tween" / "Tween.xks";
    std::u16string asked;
    // Notes the title of the dialog that the command opens and answers with the example's file.
    // The title is compared after the command has run.
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
            asked = request.title;
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {CString::FromUtf8(tweenFile.string()).GetString()};
            return result;
        });
    QAction* open = nullptr;
    // The search function is used to walk through the entries of the File menu. Its condition
    // looks into the Import submenu and stops the walk when the entry has been found.
    h->FindMenuItem(QStringLiteral("File"), [&](QAction* a) {
        if (a->menu() && a->menu()->title() == QStringLiteral("Import")) {
            // Sent by hand, because a menu that is not opened does not send it. Entries are
            // brought up to date at this signal, and the check that the entry is enabled depends
            // on it.
            Q_EMIT a->menu()->aboutToShow();
            for (QAction* item : a->menu()->actions())
                if (item->text() == QStringLiteral("Open External Library..."))
                    open = item;
        }
        return open != nullptr;
    });
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isEnabled());
    open->trigger();
    h->Settle();
    nubraui::dialogs::SetFileDialogBackend(previous);
    EXPECT_EQ(asked, u"Open as Library");
    auto* external = dynamic_cast<tarvel::ExternalLibraryPanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::ExternalLibraryPanel::kFirstID).get());
    ASSERT_TRUE(external);
    EXPECT_EQ(external->GetName(), u"Library - Tween.xks");
    QWidget* docked = h->panels->GetPresenter().ViewOf(external->GetHostWidget());
    ASSERT_TRUE(docked);
    // The panel must be visible in the window and not merely exist in the manager.
    EXPECT_TRUE(docked->isVisible()) << "the panel is docked and shown";
    CSketchDoc* library = external->GetDocument();
    ASSERT_TRUE(library);
    EXPECT_NE(library, bitmap);
    CLibraryItem* ball = CommandsItemNamed(library, "Ball");
    ASSERT_TRUE(ball);
    EXPECT_TRUE(external->GetTree()->GetTreeRow(ball)) << "Ball is listed";
    for (int b = 0; b < tarvel::LibraryPanel::kButtonCount; ++b)
        EXPECT_FALSE(external->IsButtonEnabled(static_cast<tarvel::LibraryPanel::Button>(b))) << b;
    EXPECT_EQ(panel->GetDocument(), bitmap) << "the Library panel stays on Bitmap";

    // Ball drags into Bitmap's library.
    external->GetTree()->SelectItems(TVectorOfLibraryItems(ball), false, true);
    // The drop goes into the Library panel, which still shows Bitmap. The external panel is closed
    // afterwards, so the copy in Bitmap must not depend on its source.
    DragRows(external, ball, panel, {60, panel->GetTreeTop() + 60});
    ASSERT_TRUE(CommandsItemNamed(bitmap, "Ball"));

    // Closing the panel closes the document it opened, and nothing else.
    PreviewDestroyedPages destroyed;
    destroyed.ListenTo(msg::GetDocPageDestructedMessageBroadcaster());
    pellowhost::PanelManager::Instance().ClosePanel(external);
    h->Settle();
    EXPECT_FALSE(pellowhost::PanelManager::Instance().GetPanel(tarvel::ExternalLibraryPanel::kFirstID));
    // The library's pages were destroyed with its panel. The pointer to the document is compared
    // here and not used.
    EXPECT_NE(std::find(destroyed.docs.begin(), destroyed.docs.end(), library), destroyed.docs.end());
    EXPECT_EQ(std::find(destroyed.docs.begin(), destroyed.docs.end(), bitmap), destroyed.docs.end());
    EXPECT_TRUE(CommandsItemNamed(bitmap, "Ball"));
}

// A panel that only holds an id.
class CommandsTakenPanel : public pellowhost::PellowPanel {
public:
    // The id is given twice, to the base and to the field, since GetID is overridden to return the
    // field.
    explicit CommandsTakenPanel(pellowhost::ITabType id) : PellowPanel(id, u"Taken"), m_id(id) {}
    pellowhost::ITabType GetID() const override { return m_id; }

private:
    pellowhost::ITabType m_id;
};

TEST_F(LibraryPanelCommands, WithEveryExternalIdTakenNoLibraryIsOpened)
{
    using tarvel::ExternalLibraryPanel;
    auto& manager = pellowhost::PanelManager::Instance();
    // Every id but the last is taken; then the last too.
    std::vector<pellowhost::PanelRef> taken;
    // The loop stops before the last id, so that one is still free for the first check and is
    // taken afterwards by itself.
    for (pellowhost::ITabType id = ExternalLibraryPanel::kFirstID; id < ExternalLibraryPanel::kLastID; ++id) {
        taken.push_back(std::make_shared<CommandsTakenPanel>(id));
        manager.RegisterPanel(taken.back());
    }
    EXPECT_EQ(ExternalLibraryPanel::GetUnusedExternalLibraryPanelID(), ExternalLibraryPanel::kLastID);
    taken.push_back(std::make_shared<CommandsTakenPanel>(ExternalLibraryPanel::kLastID));
    manager.RegisterPanel(taken.back());
    // No value at all, and not some id outside the range. OpenFileAsLibrary must find this out
    // before it makes a panel, and the number of panels shows that it did.
    EXPECT_EQ(ExternalLibraryPanel::GetUnusedExternalLibraryPanelID(), std::nullopt);
    const size_t panels = manager.GetPanels().size();
    const fs::path tweenFile = fs::path(KESTO_EXAMPLES_DIR) / "Tween" / "Tween.xks";
    EXPECT_FALSE(tarvel::OpenFileAsLibrary(CString::FromUtf8(tweenFile.string()).GetString()));
    EXPECT_EQ(manager.GetPanels().size(), panels) << "no panel is made";
    // The panels were registered by hand and are taken out of the manager by hand, while the list
    // here still owns them. The ids are free for the next test then.
    for (const pellowhost::PanelRef& panel : taken)
        manager.RemovePanelFromList(panel.get());
    EXPECT_EQ(ExternalLibraryPanel::GetUnusedExternalLibraryPanelID(), ExternalLibraryPanel::kFirstID);
}

TEST(LibraryItemPreviewSound, TheBandsOfAStereoSoundShowItsFirstAndSecondChannel)
{
    // 44.1 kHz 16-bit stereo samples: one channel at full scale, the other
    // silent.
    struct Case {
        const char* name;
        int16_t first;
        int16_t second;
        bool upperLoud;
        bool lowerLoud;
    };
    // The loud channel swings between plus and minus 30000, close to the greatest value of 16
    // bits. The second case starts with the negative half, which makes no difference to the band.
    const Case cases[] = {
        {"the first channel loud", 30000, 0, true, false},
        {"the second channel loud", 0, -30000, false, true},
    };
    const uint32_t wave = 0xFF9C9CFFu;   // 0xFF9C9C with red in the low byte
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaSound sound;
        CAuthorSound& samples = sound.cacheSound;
        samples.format = soundformat::kStereo | soundformat::k16Bit | soundformat::kRateMask;
        samples.nSamples = 960;
        // Four bytes for each of the 960 moments: two channels with two bytes each, 3840 in all.
        samples.samples = CSampleBuffer::Create(960 * 4);
        uint8_t* bytes = samples.samples->Data();
        // Each channel swings both ways about 0.
        for (uint32_t i = 0; i < samples.nSamples; ++i) {
            // The sign changes with every sample, so even a short piece of the sound reaches both
            // ends of its range, and a column of the picture is filled from top to bottom.
            const int sign = i % 2 ? -1 : 1;
            const int first = sign * c.first, second = sign * c.second;
            // The channels lie side by side, the first one first, and each value has its low byte
            // first. The value -30000 is 0x8AD0, written as D0 and 8A.
            bytes[4 * i] = static_cast<uint8_t>(first & 0xFF);
            bytes[4 * i + 1] = static_cast<uint8_t>((first >> 8) & 0xFF);
            bytes[4 * i + 2] = static_cast<uint8_t>(second & 0xFF);
            bytes[4 * i + 3] = static_cast<uint8_t>((second >> 8) & 0xFF);
        }
        ASSERT_TRUE(samples.Stereo());
        tarvel::LibraryItemPreview preview;
        nubraui::drawbot::RasterDrawbot bot(100, 60);
        ASSERT_TRUE(preview.DrawPreview(&sound, bot, {0, 0, 100, 60}));
        // A loud band is filled near its edges, a silent one only at its
        // middle line; the gap between the bands stays white.
        EXPECT_EQ(bot.Pixel(50, 4) == wave, c.upperLoud);
        // The bands reach from 2 to 29 and from 31 to 58. Rows 4 and 27 lie near the edges of the
        // upper one, 33 and 56 near those of the lower one, 30 in the gap between them, and 15 and
        // 44 at the middles.
        EXPECT_EQ(bot.Pixel(50, 27) == wave, c.upperLoud);
        EXPECT_EQ(bot.Pixel(50, 33) == wave, c.lowerLoud);
        EXPECT_EQ(bot.Pixel(50, 56) == wave, c.lowerLoud);
        EXPECT_NE(bot.Pixel(50, 30), wave);
        EXPECT_EQ(bot.Pixel(50, 15), wave) << "the upper band's middle";
        EXPECT_EQ(bot.Pixel(50, 44), wave) << "the lower band's middle";
    }
}

// Counts the drags started, dropping nothing.
class CommandsCountedDrag : public nubraui::controls::OutgoingDrag {
public:
    explicit CommandsCountedDrag(int& count) : m_count(count) {}
    void PutAsBytes(const std::string&, const std::vector<uint8_t>&) override {}
    void SetDragImage(const nubraui::drawbot::BufferImageP&, nubraui::ui::PointF) override {}
    // Counts the start of a drag and ends it at once as not dropped, so the item stays where it is
    // and the test can go on with the next press.
    int DoDragAndDrop(int) override
    {
        ++m_count;
        return nubraui::controls::kDropOperationNone;
    }

private:
    int& m_count;
};

TEST_F(LibraryPanelCommands, ThePreviewPanesButtonsPlayAndItsClicksEditOrDragTheItem)
{
    auto* three = new CDocumentPage(tween);
    three->Create(tween, true);
    three->SetLabel(u"Three");
    tween->AddSymbol(three, nullptr, true);
    // Three frames make the symbol playable, which the buttons in the pane require.
    dynamic_cast<CPicLayer*>(three->GetContent()->GetFirstChild())->FindFrame(0)->SetDuration(3);
    panel->Sync();
    tarvel::LibraryItemPreview* preview = panel->GetPreview();
    commands->PreviewThis(three);
    const auto pane = panel->GetPreviewRect();
    // The button rectangles are computed for a pane that starts at 0, 0, so this one has just the
    // pane's width and height.
    const tarvel::LibraryItemPreview::RectF size{0, 0, pane.right - pane.left, pane.bottom - pane.top};
    const auto press = [&](const tarvel::LibraryItemPreview::RectF& r, int clicks) {
        // The middle of the rectangle, moved by the pane's place in the panel. The whole click
        // then goes through the panel, as a user's would, with the number of clicks given by the
        // caller.
        const nubraui::ui::PointF at{pane.left + (r.left + r.right) * 0.5f, pane.top + (r.top + r.bottom) * 0.5f};
        panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kPress, 1, clicks, at, 0));
        panel->UI_DoMouseEvent(panel, MouseEvent(MouseEvent::kRelease, 1, clicks, at, 0));
    };
    int drags = 0;
    auto previous = nubraui::controls::SetDragFactory(
        [&](const MouseEvent&) { return std::make_unique<CommandsCountedDrag>(drags); });
    // Play, then Stop.
    ASSERT_TRUE(preview->ButtonsShown());
    press(tarvel::LibraryItemPreview::PlayButtonRect(size), 1);
    EXPECT_TRUE(preview->IsPreviewPlaying());
    EXPECT_FALSE(preview->PlayEnabled());
    press(tarvel::LibraryItemPreview::StopButtonRect(size), 1);
    EXPECT_FALSE(preview->IsPreviewPlaying());
    EXPECT_EQ(drags, 0) << "the buttons start no drag";
    // Without playback the buttons never show: the press drags the item.
    preview->playbackDisabled = true;
    commands->PreviewThis(three);
    EXPECT_FALSE(preview->ButtonsShown());
    // The same place as the Play button before. With the button gone the point belongs to the
    // picture, and the press starts a drag.
    press(tarvel::LibraryItemPreview::PlayButtonRect(size), 1);
    EXPECT_FALSE(preview->IsPreviewPlaying());
    EXPECT_EQ(drags, 1);
    preview->playbackDisabled = false;

    // Not interactive: no drag, no edit.
    preview->interactive = false;
    // The inner fifth of the pane in both directions, away from the places of the buttons.
    const tarvel::LibraryItemPreview::RectF middle{size.right * 0.4f, size.bottom * 0.4f, size.right * 0.6f,
                                                   size.bottom * 0.6f};
    press(middle, 1);
    press(middle, 2);
    h->Settle();
    EXPECT_EQ(drags, 1);
    // Neither the press nor the double click may have had an effect, so the count of drags is
    // still 1 and the stage shows another page.
    EXPECT_NE(h->app.GetActiveSketchView()->GetPage(), three);
    // Interactive: a double click edits the symbol on its stage.
    preview->interactive = true;
    press(middle, 2);
    h->Settle();
    EXPECT_EQ(h->app.GetActiveSketchView()->GetPage(), three);
    // The factory refers to a local counter by reference and is replaced before that counter goes.
    nubraui::controls::SetDragFactory(previous);
}

TEST_F(LibraryPanelCommands, ThePreviewShowsItsStateThroughTheLayoutsButtonsAndText)
{
    const std::string layout =
        "<UI_SubView id=\"PreviewPane\" width=\"200\" height=\"120\">"
        "<UI_PictureButton_Kesto id=\"PreviewPlay\" x=\"150\" y=\"96\" width=\"20\" height=\"20\"/>"
        "<UI_PictureButton_Kesto id=\"PreviewStop\" x=\"174\" y=\"96\" width=\"20\" height=\"20\"/>"
        "<UI_StaticText id=\"PreviewNotAvailable\" y=\"50\" width=\"200\" height=\"18\"/>"
        "</UI_SubView>";
    nubraui::ui::UI_NodeBuilder builder(layout, "preview");
    nubraui::ui::UI_ControlIdMap ids;
    // The layout's picture buttons are no standard controls. The panel's function for its own
    // controls is passed in, so the builder can make them.
    ASSERT_TRUE(builder.Build(nullptr, ids, &tarvel::LibraryPanel::InstantiateCustomControl));
    auto play = nubraui::ui::GetTypedControlForID<tarvel::UI_PictureButton_Kesto>(ids, "PreviewPlay");
    auto stop = nubraui::ui::GetTypedControlForID<tarvel::UI_PictureButton_Kesto>(ids, "PreviewStop");
    auto text = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_StaticText>(ids, "PreviewNotAvailable");
    auto preview = std::make_unique<tarvel::LibraryItemPreview>();
    // Gives the preview the controls it finds under its ids. It sets their pictures and the text
    // and hides the buttons, because nothing is shown yet.
    preview->InitControls(builder, ids);
    EXPECT_EQ(play->GetImageBaseName(), "PreviewPlayButton");
    EXPECT_EQ(stop->GetImageBaseName(), "PreviewStopButton");
    EXPECT_EQ(text->GetText(), u"Preview not available");
    EXPECT_FALSE(play->IsVisible()) << "nothing shown";

    auto* three = new CDocumentPage(tween);
    three->Create(tween, true);
    three->SetLabel(u"Three");
    tween->AddSymbol(three, nullptr, true);
    dynamic_cast<CPicLayer*>(three->GetContent()->GetFirstChild())->FindFrame(0)->SetDuration(3);
    const tarvel::LibraryItemPreview::RectF pane{0, 0, 200, 120};
    struct Step {
        const char* name;
        std::function<void()> act;
        bool buttons, playOn, stopOn, notAvailable;
    };
    CLibraryFolder* folder = Folder(tween, "Folder");
    // The steps follow one another on one preview. After the folder the symbol is shown, then
    // played and stopped through the controls, and at last shown again with playback turned off,
    // where the buttons vanish but keep their states.
    const Step steps[] = {
        {"a folder", [&] { preview->PreviewThis(folder); }, false, true, false, true},
        {"three frames", [&] { preview->PreviewThis(three); }, true, true, false, false},
        {"Play pressed", [&] { play->Click(); }, true, false, true, false},
        {"Stop pressed", [&] { stop->Click(); }, true, true, false, false},
        {"without playback",
         [&] {
             preview->playbackDisabled = true;
             preview->PreviewThis(three);
         },
         false, true, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        nubraui::drawbot::RasterDrawbot bot(200, 120);
        // The controls are brought up to date while the preview draws, so each step is drawn
        // before its state is compared.
        preview->Draw(bot, pane, false);
        EXPECT_EQ(play->IsVisible(), step.buttons);
        EXPECT_EQ(stop->IsVisible(), step.buttons);
        EXPECT_EQ(play->IsEnabled(), step.playOn);
        EXPECT_EQ(stop->IsEnabled(), step.stopOn);
        EXPECT_EQ(preview->IsPreviewPlaying(), step.stopOn);
        EXPECT_EQ(text->IsVisible(), step.notAvailable);
    }
    // The buttons outlive the pane: a press then does nothing.
    preview.reset();
    // The controls belong to the builder's map and still exist. Their handlers were set by the
    // preview that is gone, and must have been taken off or made idle with it.
    play->Click();
}

TEST_F(LibraryPanelCommands, TheTreesDeleteAndFindKeysDeleteTheRowsAndGoToTheSearch)
{
    using nubraui::ui::KeyboardEvent;
    CLibraryFolder* box = Folder(tween, "Box");
    CLibraryFolder* bag = Folder(tween, "Bag");
    panel->Sync();
    struct Case {
        const char* name;
        CLibraryFolder* row;
        unsigned short key;
    };
    for (const Case& c : {Case{"backspace", box, nubraui::ui::kKeyBackspace},
                          Case{"forward delete", bag, nubraui::ui::kKeyForwardDelete}}) {
        SCOPED_TRACE(c.name);
        Select({c.row});
        // Counted for each case, as each delete is a step of its own. The key goes to the tree
        // itself and not to the panel.
        const int steps = CommandsStepCount(tween);
        EXPECT_TRUE(panel->GetTree()->UI_DoKeyboardEvent(panel->GetTree(),
                                                         KeyboardEvent(KeyboardEvent::kPress, 0, c.key, false)));
        EXPECT_EQ(CommandsItemNamed(tween, CommandsItemName(c.row).c_str()), nullptr) << "deleted";
        EXPECT_EQ(CommandsStepCount(tween), steps + 1);
    }
    // Command F: the search field takes the keys.
    Select({});
    EXPECT_FALSE(panel->IsSearchFocused());
    EXPECT_TRUE(panel->GetTree()->UI_DoKeyboardEvent(
        panel->GetTree(), KeyboardEvent(KeyboardEvent::kPress, u'f', 3, true, false, nubraui::ui::kModCommand)));
    EXPECT_TRUE(panel->IsSearchFocused());
}

// A picture and a sound of the library go to other applications from the
// options commands: Edit with... asks for the application (a program of the
// test's own) and starts it on the item's file, which the stage view then
// watches; the choice is remembered, so the picture's primary editor entry
// names it afterwards and opens the file in it; Edit with Kalloway is there
// for sounds and starts nothing; a symbol has neither.
TEST_F(LibraryPanelCommands, MediaGoToAnotherApplicationFromTheOptionsCommands)
{
    const fs::path scratch = fs::path(std::getenv("KESTO_TEST_ROOT") ? std::getenv("KESTO_TEST_ROOT")
                                                                      : fs::temp_directory_path().c_str()) /
                             "edit-with";
    fs::remove_all(scratch);
    // An empty folder in which the desktop's files are looked for below, so no program installed
    // on the machine can turn up as an editor.
    fs::create_directories(scratch / "desktop");
    // No desktop lists an editor during the test.
    struct Env {
        const char* name;
        std::optional<std::string> old;
    };
    // Notes each variable with its value, or with none when it was not set. At the end it is set
    // again or removed accordingly.
    std::vector<Env> saved;
    for (const char* name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, (scratch / "desktop").c_str(), 1);
    }
    // The remembered editor is a preference of the application. It is noted, emptied for the first
    // part of the test, and written back at the end.
    const CString savedPath = kestoprocore::KSPreferences::GetProfileString(u"Vector", u"External Editor Path", u"");
    const CString savedName = kestoprocore::KSPreferences::GetProfileString(u"Vector", u"External Editor Name", u"");
    kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Path", u"");
    kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Name", u"");
    const fs::path program = scratch / "Sketchpad" / "sketchpad";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    // The file must be a program that can be run, or the choice of it would not be accepted as an
    // editor. It is not really started: the starter below takes the command.
    fs::permissions(program, fs::perms::owner_all);

    // A picture and a sound dropped into the library.
    fs::copy_file(fs::path(KESTO_SOURCE_RESOURCES_DIR) / "png" / "ActionScriptComponent_Sm.png", scratch / "pic.png");
    {
        std::string wav = "RIFF";
        // Appends a number with its low byte first, in as many bytes as given: 11025 is 0x2B11,
        // written as 11 2B 00 00.
        const auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                wav += static_cast<char>((v >> (8 * i)) & 0xff);
        };
        put(36 + 200, 4);
        wav += "WAVEfmt ";
        // The description of the sound: uncompressed, one channel, 11025 samples a second, 22050
        // bytes a second, 2 bytes for a sample, 16 bits. The 200 bytes of data that follow are 100
        // samples of silence.
        put(16, 4), put(1, 2), put(1, 2), put(11025, 4), put(22050, 4), put(2, 2), put(16, 2);
        wav += "data";
        put(200, 4);
        wav.append(200, '\0');
        std::ofstream(scratch / "voice.wav", std::ios::binary) << wav;
    }
    nubraui::ui::UI_SubView::DropData files;
    files.files = {CString::FromUtf8((scratch / "pic.png").string()).GetString(),
                   CString::FromUtf8((scratch / "voice.wav").string()).GetString()};
    ASSERT_TRUE(panel->UI_DoDrop({60, panel->UI_GetLocalRectF().height - tarvel::LibraryPanel::kButtonsHeight - 4},
                                 files));
    CLibraryItem* pic = CommandsItemNamed(tween, "pic.png");
    CLibraryItem* voice = CommandsItemNamed(tween, "voice.wav");
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    ASSERT_TRUE(pic && voice && ball);
    panel->Sync();
    // With a record the dispatch does not run the command; it writes the state into the record. A
    // text that stays "kept" shows that the command left its label alone.
    const auto state = [&](unsigned id) {
        CCmdUI record(id, u"kept");
        EXPECT_TRUE(commands->MFCSHim_UnifiedOrrinCmdDispatch(id, &record));
        return std::make_pair(record.IsEnabled(), record.GetText());
    };
    using State = std::pair<bool, std::u16string>;
    struct Case {
        const char* name;
        CLibraryItem* item;
        State editWith, kalloway, primary;
    };
    // Before a choice was made the media have no primary editor, so the entry reads "Edit" and is
    // off. The symbol is edited on the stage, which needs no other program.
    const Case before[] = {
        {"a picture", pic, {true, u"kept"}, {false, u"kept"}, {false, u"Edit"}},
        {"a sound", voice, {true, u"kept"}, {true, u"kept"}, {false, u"Edit"}},
        {"a symbol", ball, {false, u"kept"}, {false, u"kept"}, {true, u"Edit"}},
    };
    for (const Case& c : before) {
        SCOPED_TRACE(c.name);
        Select({c.item});
        EXPECT_EQ(state(Commands::kEditWith), c.editWith);
        EXPECT_EQ(state(Commands::kEditWithKalloway), c.kalloway);
        EXPECT_EQ(state(Commands::kPrimaryEditor), c.primary);
    }

    std::vector<std::vector<std::string>> started;
    // Takes the command line in place of starting a program and reports success. The list is what
    // the test compares.
    auto starter = CLaunchAndEditLibraryItem::SetCommandStarter([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    int asked = 0;
    auto dialogs = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
            ++asked;
            EXPECT_EQ(request.title, u"Select External Editor");
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {program.u16string()};
            return result;
        });
    CSketchView* view = h->app.GetActiveSketchView();
    ASSERT_TRUE(view);
    // The number of files that the stage view watches for changes. The list does not exist until
    // the first file is added, which counts as 0.
    const auto watched = [&] { return view->GetExternalEditList() ? view->GetExternalEditList()->GetCount() : 0u; };
    Select({voice});
    commands->HandleMenuCommands(Commands::kEditWith);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(started.size(), 1u);
    // The file made ready for editing: the document's working copy of it.
    const std::string voiceFile = dynamic_cast<CMediaElem*>(voice)->GetAbsPathName().ToUtf8();
    // The program first and the file second. The file is the one the library item names, not the
    // one that was dropped.
    EXPECT_EQ(started[0], (std::vector<std::string>{program.string(), voiceFile}));
    EXPECT_EQ(fs::path(voiceFile).filename(), "voice.wav");
    EXPECT_TRUE(fs::exists(voiceFile));
    EXPECT_EQ(watched(), 1u);
    EXPECT_EQ(tree->GetSingleSelectedItem(), voice);
    commands->HandleMenuCommands(Commands::kEditWithKalloway);
    EXPECT_EQ(started.size(), 1u) << "nothing is started for the audio editor";
    // The file was added to the watched ones all the same, although no program was started for it.
    EXPECT_EQ(watched(), 2u);
    // The picture's primary editor is the one chosen.
    Select({pic});
    // The program's file name is used in the label. The choice was made for a sound, and the
    // picture uses it too, without asking again: the number of questions stays 1.
    EXPECT_EQ(state(Commands::kPrimaryEditor), State(true, u"Edit with sketchpad"));
    commands->HandleMenuCommands(Commands::kPrimaryEditor);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].front(), program.string());
    EXPECT_EQ(watched(), 3u);
    // A symbol goes nowhere.
    Select({ball});
    commands->HandleMenuCommands(Commands::kEditWith);
    // The command was called although it is disabled for a symbol. It must do nothing, so both
    // numbers are those from before.
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(watched(), 3u);

    nubraui::dialogs::SetFileDialogBackend(dialogs);
    // The starter and the file dialog's answer refer to locals of this test and are replaced
    // before they go. The preferences and the environment follow.
    CLaunchAndEditLibraryItem::SetCommandStarter(starter);
    kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Path", savedPath.GetString());
    kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Name", savedName.GetString());
    for (const Env& e : saved) {
        if (e.old)
            setenv(e.name, e.old->c_str(), 1);
        else
            unsetenv(e.name);
    }
}

TEST_F(LibraryPanelCommands, TheSixOwnUpdateHandlersFillTheirRecordsByTheirRules)
{
    CLibraryItem* ball = CommandsItemNamed(tween, "Ball");
    panel->Sync();
    Select({ball});
    struct Case {
        const char* name;
        // A pointer to the handler, so the table can call each one directly as well as by its
        // command id.
        void (LibraryPanelController::*update)(CCmdUI*);
        unsigned id;
        bool enabled;
        const char16_t* text;  // null: the record keeps its own
    };
    const Case cases[] = {
        {"duplicate", &LibraryPanelController::OnUpdateOptionsDuplicate, Commands::kDuplicate, true, nullptr},
        {"edit with", &LibraryPanelController::OnUpdateOptionsEditWith, Commands::kEditWith, false, nullptr},
        {"edit with the image editor", &LibraryPanelController::OnUpdateOptionsEditWithKalloway,
         Commands::kEditWithKalloway, false, nullptr},
        {"primary editor", &LibraryPanelController::OnUpdateOptionsEditWithPrimaryEditor, Commands::kPrimaryEditor,
         true, u"Edit"},
        {"component definition", &LibraryPanelController::OnUpdateOptionsComponentDefinition,
         Commands::kUserProperties, false, nullptr},
        {"play a one-frame symbol", &LibraryPanelController::OnUpdateOptionsPlay, Commands::kPlay, false, u"Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCmdUI direct(c.id, u"kept");
        (commands->*c.update)(&direct);
        EXPECT_EQ(direct.IsEnabled(), c.enabled);
        // Where the case has no text the record must still have its own. "Edit" and "Play" are set
        // by the handlers whether the command is enabled or not.
        EXPECT_EQ(direct.GetText(), c.text ? std::u16string(c.text) : std::u16string(u"kept"));
        // The dispatch's enabler path gives the same record.
        CCmdUI dispatched(c.id, u"kept");
        EXPECT_TRUE(commands->MFCSHim_UnifiedOrrinCmdDispatch(c.id, &dispatched));
        // The second record comes from the dispatch and is compared with the first, so a command
        // wired to another handler would show here.
        EXPECT_EQ(dispatched.IsEnabled(), direct.IsEnabled());
        EXPECT_EQ(dispatched.GetText(), direct.GetText());
    }
}

} // namespace

namespace {

// Saves the document as a folder document and then as a binary one.
::testing::AssertionResult SaveInBothForms(CSketchDoc* doc, const fs::path& folder, const fs::path& binary)
{
    // The first form that cannot be saved ends the function, and its path is part of the message.
    // Returning a result lets the callers stop their test with one assertion.
    if (!doc->OnSaveDocument(CString::FromUtf8(folder.string()).GetString()))
        return ::testing::AssertionFailure() << "not saved as " << folder;
    if (!doc->DoFileSaveAs(CString::FromUtf8(binary.string()).GetString(), 10, false))
        return ::testing::AssertionFailure() << "not saved as " << binary;
    return ::testing::AssertionSuccess();
}

// Publishes the document file from the command line, as a user's script
// would.
::testing::AssertionResult PublishFromCommandLine(const fs::path& document, const fs::path& movie)
{
    // The paths stand in single quotes for the shell, and what the program prints is dropped. On
    // failure the whole command is reported, so it can be run by hand.
    const std::string command = std::string("'") + KESTO_PROGRAM + "' --publish '" + document.string() + "' '" +
                                movie.string() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return ::testing::AssertionFailure() << command;
    return ::testing::AssertionSuccess();
}

// What the command printed; its exit status is checked.
std::string CommandOutput(const std::string& command)
{
    // Reads the pipe until nothing comes any more and then closes it, which gives the command's
    // status. The output so far is added to the message when the status is not 0.
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[1024];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << output;
    }
    return output;
}

// Linkage... on a movie clip of the HelloAS3 example: the class typed in
// the dialog is one step that undo takes back, a second symbol cannot take
// the same class in other letters, the Runtime Shared Library URL... sets
// the address of the items exported for sharing, and the linkage is saved
// in both forms and published (SymbolClass).
TEST_F(LibraryPanelCommands, LinkageAndTheSharedLibraryAddressOfAnExampleArePublished)
{
    const fs::path scratch = fs::temp_directory_path() / ("kesto_linkage_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", scratch / "HelloAS3", fs::copy_options::recursive);
    h->Open(scratch / "HelloAS3" / "HelloAS3.xks");
    CSketchDoc* hello = h->app.GetActiveSketchView() ? h->app.GetActiveSketchView()->GetDocument() : nullptr;
    ASSERT_TRUE(hello);
    // Makes a movie clip symbol without content. Its name has a blank, which a class name may not
    // have, so the dialog's proposal can be told from the item's name.
    const auto symbol = [&](const char16_t* name) {
        auto* page = new CDocumentPage(hello);
        page->Create(hello, true);
        page->SetLabel(name);
        page->SetSymbolType(CDocumentPage::kMovieClip);
        hello->AddSymbol(page, nullptr, true);
        return page;
    };
    CDocumentPage* box = symbol(u"Box shape");
    CDocumentPage* other = symbol(u"Other shape");
    panel->ShowDocument(hello);
    panel->Sync();
    kestoprocore::KSPreferences::WriteProfileString(u"Warning Dialog Windows", u"ActionScript Class Warning",
                                                    u"TRUE");
    using nubraui::controls::UI_Dialog;
    // Checks export for ActionScript, types the class and presses OK (then
    // Cancel, when OK was refused).
    const auto linkage = [&](CLibraryItem* item, const char16_t* className, bool sharing) {
        // The item is selected first, because the command works on the selection. After the dialog
        // the same item must still be selected.
        Select({item});
        std::string proposed;
        auto driver = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
            using namespace nubraui::controls;
            auto* exportAS = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_CB_EXPORT_ACTIONSCRIPT"));
            auto* share = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_CB_EXPORT_SHARING"));
            auto* field = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_CLASS"));
            ASSERT_TRUE(exportAS && share && field);
            exportAS->Toggle();
            if (sharing)
                share->Toggle();
            // Read after the export was checked, since that is when the dialog proposes a class
            // name. For "Box shape" it is "Boxshape": the name without its blank.
            proposed = CString(field->GetText()).ToUtf8();
            field->UI_UserEditedText(className);
            field->UI_UserCommitted();
            // The address field is filled just for sharing, and after the box for sharing was
            // checked. Each text is also committed, as leaving the field would do it.
            if (auto* url = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_URL")); url && sharing) {
                url->UI_UserEditedText(u"lib.swf");
                url->UI_UserCommitted();
            }
            window.RequestDefault();
            // A refused class name leaves the dialog open. Cancel then ends it, so the helper can
            // be used for both outcomes.
            if (!window.IsClosed())
                window.RequestCancel();
        });
        EXPECT_TRUE(commands->IsCommandEnabled(Commands::kLinkage));
        panel->DoFlyoutMenuCommand(Commands::kLinkage);
        UI_Dialog::SetScriptedModalDriver(driver);
        EXPECT_EQ(tree->GetSingleSelectedItem(), item);
        return proposed;
    };
    const int steps = CommandsStepCount(hello);
    EXPECT_EQ(linkage(box, u"Box", false), "Boxshape");
    EXPECT_EQ(CommandsStepCount(hello), steps + 1);
    EXPECT_EQ(box->GetLinkageProps()->GetClassname().ToUtf8(), "Box");
    // The step holds the whole linkage: undo leaves none at all, and redo brings the class back.
    hello->Undo();
    EXPECT_TRUE(box->GetLinkageProps()->IsNoLinkage()) << "undo restores";
    hello->Redo();
    EXPECT_EQ(box->GetLinkageProps()->GetClassname().ToUtf8(), "Box");
    {
        CommandsAlertRecorder boxes;
        // "box" differs from "Box" in its letters' case alone and is refused. The message is
        // compared by its beginning, and the second symbol must still be without linkage.
        linkage(other, u"box", false);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(CString(boxes.shown[0].c_str()).ToUtf8().rfind("Please enter a unique class name", 0), 0u);
        EXPECT_TRUE(other->GetLinkageProps()->IsNoLinkage());
    }
    // The second symbol exported for sharing; then the library's address.
    linkage(other, u"Shared", true);
    EXPECT_TRUE(other->GetLinkageProps()->IsExportedAndShared());
    auto driver = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        auto* field =
            dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_INPUT_TEXT"));
        ASSERT_NE(field, nullptr);
        field->UI_UserEditedText(u"lib.swf");
        window.RequestDefault();
    });
    commands->HandleMenuCommands(Commands::kLibraryProps);
    UI_Dialog::SetScriptedModalDriver(driver);
    EXPECT_EQ(hello->GetExportURL().ToUtf8(), "lib.swf");
    // The address of the library is handed to the item exported for sharing, so it can be read
    // from the item's own linkage too.
    EXPECT_EQ(other->GetLinkageProps()->GetURL().ToUtf8(), "lib.swf");
    kestoprocore::KSPreferences::WriteProfileString(u"Warning Dialog Windows", u"ActionScript Class Warning",
                                                    u"FALSE");

    // Saved as a folder and as a binary document and opened again.
    const fs::path folder = scratch / "HelloAS3" / "HelloAS3.xks";
    const fs::path binary = scratch / "hello.ksa";
    ASSERT_TRUE(SaveInBothForms(hello, folder, binary));
    for (const fs::path& path : {folder, binary}) {
        SCOPED_TRACE(path.filename().string());
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        CLibraryItem* read = CommandsItemNamed(&opened, "Box shape");
        ASSERT_TRUE(read);
        // Compared in documents read from the files, so neither the class nor the address can come
        // from the open one.
        EXPECT_EQ(read->GetLinkageProps()->GetClassname().ToUtf8(), "Box");
        EXPECT_TRUE(read->GetLinkageProps()->IsExportedForAS());
        EXPECT_EQ(opened.GetExportURL().ToUtf8(), "lib.swf");
        opened.FreeTransactions(0);
    }
    // Published from the command line: the class bound to its sprite.
    const fs::path movie = scratch / "hello.swf";
    ASSERT_TRUE(PublishFromCommandLine(folder, movie));
    std::string published;
    {
        std::ifstream in(movie, std::ios::binary);
        published.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool bound = false;
    std::vector<std::string> listed;
    for (const auto& [code, body] : ComponentMovieTags(published)) {
        // The closing zero is part of what is searched for, and the length is given because a
        // plain literal would stop there. "Box" inside a longer name does not match.
        bound = bound || (code == 76 && body.find(std::string("Box\0", 4)) != std::string::npos);
        // Two bytes of count and two of number come before the first name, so the name starts at
        // byte 4 and ends at its zero. The first name of the tag is taken.
        if (code == 56 && body.size() > 4)
            listed.emplace_back(body.c_str() + 4);
    }
    EXPECT_TRUE(bound) << "SymbolClass names Box";
    EXPECT_EQ(listed, std::vector<std::string>{"Shared"}) << "ExportAssets names what is shared, and only that";
    // The independent parser reads the same asset list.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        // The parser is optional. When its module can be loaded, it must find the same single name
        // in the file; without it the check above stands alone.
        const std::string output = CommandOutput(std::string("/usr/bin/python3 '") + KESTO_YASWFP_ASSETS_SCRIPT +
                                                 "' '" + movie.string() + "'");
        std::vector<std::string> exported;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("56 ", 0) == 0)
                exported.push_back(line.substr(line.rfind(' ') + 1));
        EXPECT_EQ(exported, std::vector<std::string>{"Shared"}) << output;
    }
    // Set by hand, the variable names a file to which the published movie is copied. The scratch
    // folder is kept in that case and removed otherwise.
    if (const char* keep = std::getenv("KESTO_LINKAGE_MOVIE"); keep && *keep)
        fs::copy_file(movie, keep, fs::copy_options::overwrite_existing);
    else
        fs::remove_all(scratch);
}

} // namespace

namespace {

// The parameter count of the first instance of `symbol` on the stage, its
// parameters brought in step with the definition; -1 without one.
int CommandsInstanceParameters(CSketchDoc* doc, CDocumentPage* symbol)
{
    // Takes the first instance of the symbol, and gives -1 when there is none or no document,
    // which no real count can be.
    CPicSymbol* instance = symbol ? symbol->GetFirstInstance() : nullptr;
    if (!doc || !instance)
        return -1;
    // The instance keeps its own list of parameters. It is brought in line with the symbol's
    // definition before it is counted, so the number tells what the instance has after a change of
    // the definition.
    instance->GetPropertyInstance().SynchronizeParameters();
    return instance->GetPropertyInstance().m_instanceProps.GetCount();
}

} // namespace

TEST_F(LibraryPanelCommands, ComponentDefinitionEditsTheComponentsParametersAndTheSaveKeepsThem)
{
    const fs::path scratch = fs::temp_directory_path() / "kesto_library_component_definition";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", scratch / "Components", fs::copy_options::recursive);
    const fs::path folder = scratch / "Components" / "Components.xks";
    h->Open(folder);
    ASSERT_TRUE(h->app.GetActiveSketchView());
    CSketchDoc* doc = h->app.GetActiveSketchView()->GetDocument();
    panel->ShowDocument(doc);
    panel->Sync();
    auto* gauge = dynamic_cast<CDocumentPage*>(CommandsItemNamed(doc, "Gauge"));
    ASSERT_TRUE(gauge);
    // Four parameters come with the example. The count of five further down and the names in the
    // dialog are measured against this.
    ASSERT_EQ(gauge->GetPropertySymbol().GetUserProps().GetCount(), 4);
    Select({});
    EXPECT_FALSE(commands->IsCommandEnabled(Commands::kUserProperties)) << "nothing selected";
    Select({gauge});
    ASSERT_TRUE(commands->IsCommandEnabled(Commands::kUserProperties));

    // From the panel's menu, in a window: a grab of the dialog shows the
    // four parameters' names, one a row, and nothing in the row below.
    {
        // Lets the dialog run in a real window. The other part of the test uses the scripted
        // driver, so the presenter is taken away again after this one.
        nubraui::controls::InstallQtDialogPresenter();
        std::vector<int> inked;
        bool grabbed = false;
        // The command does not return while the dialog is open. A timer that looks for the dialog
        // every 20 milliseconds is how the test gets to act meanwhile.
        auto* poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            // Stopped before anything else, because the events processed below could otherwise
            // fire it again inside its own handler.
            poll->stop();
            poll->deleteLater();
            nubraui::controls::QtTreeScrollView* scroll = nullptr;
            for (QWidget* child : window->findChildren<QWidget*>())
                if (auto* found = dynamic_cast<nubraui::controls::QtTreeScrollView*>(child))
                    scroll = found;
            auto* parameters = scroll ? dynamic_cast<tarvel::controls::UserPropertyParameterTree*>(scroll->Tree()) : nullptr;
            if (parameters && parameters->GetTopLevelRow(0)) {
                QApplication::processEvents();
                const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The picture may have more pixels than the window has units, on a screen with a
                // scale. The factor between the two widths takes a point of the dialog to its
                // pixel.
                const float scale = static_cast<float>(image.width()) / static_cast<float>(window->width());
                if (const char* keep = std::getenv("KESTO_COMPONENT_DEFINITION_GRAB"); keep && *keep)
                    image.save(QString::fromUtf8(keep));
                const auto first = parameters->GetTopLevelRow(0)->GetCellRect(0);
                // One row more than there are parameters. The place of each row is the first
                // one's, moved down by the height of a row, so it also works for the row that does
                // not exist.
                for (int row = 0; row < 5; ++row) {
                    // The Name cell of the row, in the dialog's pixels.
                    const QPoint at = scroll->viewport()->mapTo(
                        window, QPoint(static_cast<int>(first.x), static_cast<int>(first.y + row * first.height)));
                    // Pixels far from the cell's background (its corner).
                    const auto pixel = [&](int x, int y) {
                        const int px = static_cast<int>((at.x() + x) * scale), py = static_cast<int>((at.y() + y) * scale);
                        return px < image.width() && py < image.height() ? qGray(image.pixel(px, py)) : -1;
                    };
                    // The pixel near the cell's corner gives the ground's grey. Letters are those
                    // that differ by more than 80, which leaves out soft edges and a light
                    // selection.
                    const int background = pixel(1, 1);
                    int ink = 0;
                    for (int y = 2; y < static_cast<int>(first.height) - 2; ++y)
                        for (int x = 2; x < static_cast<int>(first.width) - 2; ++x)
                            ink += pixel(x, y) >= 0 && std::abs(pixel(x, y) - background) > 80;
                    inked.push_back(ink);
                }
                grabbed = true;
            }
            // Closes the dialog whether the tree was found or not. Without it a dialog built
            // otherwise would keep the test waiting; now the missing picture is reported below.
            window->reject();
        });
        poll->start();
        commands->HandleMenuCommands(Commands::kUserProperties);
        nubraui::controls::UI_Dialog::SetPresenter(nullptr);
        ASSERT_TRUE(grabbed) << "the dialog in a window with its parameter tree";
        ASSERT_EQ(inked.size(), 5u);
        for (int row = 0; row < 4; ++row)
            EXPECT_GT(inked[row], 10) << "row " << row << " shows its name";
        EXPECT_EQ(inked[4], 0) << "no fifth parameter";
        EXPECT_EQ(gauge->GetPropertySymbol().GetUserProps().GetCount(), 4) << "Cancel changes nothing";
        EXPECT_FALSE(doc->IsModified());
    }

    std::vector<std::string> shown;
    std::vector<std::string> after;
    using nubraui::controls::UI_Dialog;
    // Plays the user: reads the names, clears the class, adds a parameter and presses OK. It stays
    // in place until the command from the context menu has run.
    auto driver = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        auto* parameters = dynamic_cast<tarvel::controls::UserPropertyParameterTree*>(
            nubraui::controls::FindViewByID(window, "UI_UPP_ITEM_TREE"));
        ASSERT_TRUE(parameters && parameters->GetSeparatebar());
        auto names = [&] {
            std::vector<std::string> rows;
            // Reads names until there is no further row at the top level, so no count is needed.
            for (unsigned i = 0; parameters->GetTopLevelRow(i); ++i)
                rows.push_back(CString(parameters->GetCellString(parameters->GetTopLevelRow(i), 0).c_str()).ToUtf8());
            return rows;
        };
        shown = names();
        // The class supplies the parameters: the list opens locked, and
        // opens up when the class name is cleared.
        auto* className =
            dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "IDC_COMPONENT_AS_CLASS"));
        ASSERT_TRUE(className);
        EXPECT_EQ(CString(className->GetText().c_str()).ToUtf8(), "ui.Gauge");
        EXPECT_FALSE(parameters->GetSeparatebar()->PlusButton()->IsEnabled());
        className->UI_UserEditedText(u"");
        className->UI_UserCommitted();
        EXPECT_TRUE(parameters->GetSeparatebar()->PlusButton()->IsEnabled());
        parameters->SelectAndRevealRow(parameters->GetItemTreeNode(parameters->GetTopLevelRow(0)));
        parameters->GetSeparatebar()->PlusButton()->Click();
        // The new parameter was added below the selected first row and not at the end, which the
        // list of names after it shows: "varName" comes second.
        after = names();
        auto* ok = dynamic_cast<nubraui::controls::UI_TextButton*>(nubraui::controls::FindViewByID(window, "UI_OK"));
        ASSERT_TRUE(ok);
        ok->Click();
    });
    // OK tells the library's listeners (the Properties panel) that the
    // symbol was redefined.
    struct Redefinitions : orrin::messaging::Listener<LibraryItemChangedMessage const&> {
        void ListenToMessage(LibraryItemChangedMessage const& m) override
        {
            if (m.contentChanged && m.renamedOrRedefined)
                items.push_back(m.item);
        }
        std::vector<CLibraryItem*> items;
    } redefinitions;
    ASSERT_TRUE(doc->GetLibraryController());
    redefinitions.ListenTo(doc->GetLibraryController()->m_itemChangedBroadcaster);
    // Then from the row's context menu.
    menus.choose = static_cast<std::int32_t>(Commands::kUserProperties);
    RightClick(RowY(gauge));
    menus.choose = 0;
    UI_Dialog::SetScriptedModalDriver(driver);
    // Stops before the checks and before later changes to the library could add to the list. One
    // entry is expected, so the change is announced once.
    redefinitions.StopListening();
    EXPECT_EQ(redefinitions.items, (std::vector<CLibraryItem*>{gauge}));
    EXPECT_EQ(shown, (std::vector<std::string>{"maximum", "label", "mode", "marks"}));
    EXPECT_EQ(after, (std::vector<std::string>{"maximum", "varName", "label", "mode", "marks"}));
    EXPECT_EQ(gauge->GetPropertySymbol().GetUserProps().GetCount(), 5);
    EXPECT_EQ(CommandsInstanceParameters(doc, gauge), 5) << "gauge1 follows its locked definition";
    EXPECT_TRUE(doc->IsModified());

    // Saved as a folder and as a binary document, each opened again.
    const fs::path binary = scratch / "Components.ksa";
    ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(folder.string()).GetString()));
    // Switches the document from a folder to a single file, so the second save writes the binary
    // form.
    doc->SetFolderFormat(false);
    ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(binary.string()).GetString()));
    h->app.CloseAllOpenDocuments(false);
    h->Settle();
    // One after the other, each opened through the application and closed again, so the lookup
    // cannot find the component of the file before.
    for (const fs::path& path : {folder, binary}) {
        SCOPED_TRACE(path.string());
        h->Open(path);
        ASSERT_TRUE(h->app.GetActiveSketchView());
        CSketchDoc* reopened = h->app.GetActiveSketchView()->GetDocument();
        auto* again = dynamic_cast<CDocumentPage*>(CommandsItemNamed(reopened, "Gauge"));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetPropertySymbol().GetUserProps().GetCount(), 5);
        EXPECT_EQ(CommandsInstanceParameters(reopened, again), 5);
        h->app.CloseAllOpenDocuments(false);
        h->Settle();
    }
    // The class declares the new parameter too (the instance's parameters
    // are set on it in the first frame); then both saved forms publish from the
    // command line and the independent parser reads each movie, the Gauge
    // class bound to a sprite.
    {
        const fs::path source = scratch / "Components" / "ui" / "Gauge.as";
        std::string text;
        {
            std::ifstream in(source, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::string opening = "public class Gauge extends MovieClip {\n";
        const size_t at = text.find(opening);
        ASSERT_NE(at, std::string::npos);
        // The declaration goes right behind the opening brace of the class. The position was
        // asserted, so a changed example is reported here and not as a failure to publish.
        text.insert(at + opening.size(), "        public var varName:String;\n");
        std::ofstream(source, std::ios::binary) << text;
        // The binary document beside the folder finds its classes there.
        fs::copy(scratch / "Components" / "ui", scratch / "ui",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    for (const fs::path& path : {folder, binary}) {
        SCOPED_TRACE(path.filename().string());
        const fs::path movie = scratch / (path.stem().string() + ".swf");
        const std::string said = CommandOutput(std::string("'") + KESTO_PROGRAM + "' --publish '" + path.string() +
                                               "' '" + movie.string() + "' 2>&1");
        std::string published;
        {
            std::ifstream in(movie, std::ios::binary);
            published.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_GE(published.size(), 8u) << said;
        // The first letter tells how the movie is compressed and may differ; the two after it are
        // the same for these forms.
        EXPECT_TRUE(published.compare(1, 2, "WS") == 0) << "a movie";
        if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
            const std::string output = CommandOutput(std::string("/usr/bin/python3 '") + KESTO_YASWFP_ASSETS_SCRIPT +
                                                     "' '" + movie.string() + "'");
            EXPECT_NE(output.find("ui.Gauge"), std::string::npos) << output;
        }
    }
    fs::remove_all(scratch);
}

namespace {

// What the library and the document's views were told while it lives.
class ComponentDefinitionHeard : public orrin::messaging::Listener<const LibraryItemChangedMessage&>,
                                 public orrin::messaging::Listener<const InvalidateViewMessage&> {
public:
    // Two base classes of the same template, so the calls have to name which one starts to listen.
    // Both begin with the object's life and end with it, which limits the counts to one command.
    ComponentDefinitionHeard(CSketchDoc* doc, CLibraryItem* item) : m_item(item)
    {
        orrin::messaging::Listener<const LibraryItemChangedMessage&>::ListenTo(
            doc->GetLibraryController()->m_itemChangedBroadcaster);
        orrin::messaging::Listener<const InvalidateViewMessage&>::ListenTo(doc->GetInvalidateViewBroadcaster());
    }
    ~ComponentDefinitionHeard() override
    {
        orrin::messaging::Listener<const LibraryItemChangedMessage&>::StopListening();
        orrin::messaging::Listener<const InvalidateViewMessage&>::StopListening();
    }
    void ListenToMessage(const LibraryItemChangedMessage& message) override
    {
        // Adds 1 for a message about the watched item that announces changed contents and a new
        // definition together. Other messages of the library do not count.
        changed += message.item == m_item && message.contentChanged && message.renamedOrRedefined;
    }
    void ListenToMessage(const InvalidateViewMessage&) override { ++redrawn; }
    int changed = 0;
    int redrawn = 0;

private:
    CLibraryItem* m_item;
};

} // namespace

// Component Definition... on a component with an embedded live preview:
// after OK the library hears that the symbol changed (after Cancel it does
// not), and the document's views are redrawn only when the live preview
// came or went.
TEST_F(LibraryPanelCommands, ComponentDefinitionTellsTheLibraryAndRedrawsWhenTheLivePreviewGoes)
{
    const fs::path scratch = fs::temp_directory_path() / ("kesto_library_component_preview_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", scratch / "Components", fs::copy_options::recursive);
    h->Open(scratch / "Components" / "Components.xks");
    ASSERT_TRUE(h->app.GetActiveSketchView());
    CSketchDoc* doc = h->app.GetActiveSketchView()->GetDocument();
    panel->ShowDocument(doc);
    panel->Sync();
    auto* gauge = dynamic_cast<CDocumentPage*>(CommandsItemNamed(doc, "Gauge"));
    ASSERT_TRUE(gauge);
    // A small movie embedded as the live preview.
    unsigned char movie[] = {'F', 'W', 'S', 10, 21, 0, 0, 0, 0x30, 0x0A, 0x00, 0xA0, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};
    gauge->GetPropertySymbol().m_livePreviewMovie.SetSwfData(movie, sizeof movie, true);
    gauge->GetPropertySymbol().m_livePreviewMovie.SetFileName(CString(u"preview.swf"));
    // Without this the last case would remove a preview that was never there and redraw nothing.
    ASSERT_TRUE(gauge->GetPropertySymbol().m_livePreviewMovie.SwfExists());
    // The order matters: the first two cases leave the preview in the symbol, and the last one
    // takes it away. The symbol is redefined by each OK, but the views have reason to redraw in
    // the last one alone.
    const struct {
        const char* what;
        bool ok;
        bool removePreview;
        int changed;
        int redrawn;
    } cases[] = {
        {"Cancel", false, false, 0, 0},
        {"OK, the preview kept", true, false, 1, 0},
        {"OK, the preview set to none", true, true, 1, 1},
    };
    using nubraui::controls::UI_Dialog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Select({gauge});
        ASSERT_TRUE(commands->IsCommandEnabled(Commands::kUserProperties));
        // Called for two dialogs. The one with the choice of no preview is opened from within the
        // other; it is recognised by that button, answered and left.
        auto driver = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
            if (auto* none = dynamic_cast<nubraui::controls::UI_RadioButton*>(
                    nubraui::controls::FindViewByID(window, "UI_NOCUSTOMUI"))) {
                none->UI_UserChangedValue(1);
                window.RequestDefault();
                return;
            }
            if (c.removePreview) {
                auto* set = dynamic_cast<nubraui::controls::UI_TextButton*>(
                    nubraui::controls::FindViewByID(window, "IDC_SET_LIVE_PREVIEW"));
                ASSERT_TRUE(set);
                // The click opens the second dialog, which this same driver answers. When the
                // click returns, the choice has been made, and OK is pressed in the first one.
                set->Click();
            }
            if (c.ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        // Made after the selection, so messages from the preparation are not counted. It listens
        // until the end of the loop's body.
        ComponentDefinitionHeard heard(doc, gauge);
        commands->HandleMenuCommands(Commands::kUserProperties);
        UI_Dialog::SetScriptedModalDriver(driver);
        EXPECT_EQ(heard.changed, c.changed);
        EXPECT_EQ(heard.redrawn, c.redrawn);
        // The preview must be there after Cancel and after an OK that did not touch it.
        EXPECT_EQ(gauge->GetPropertySymbol().m_livePreviewMovie.SwfExists(), !c.removePreview);
    }
    h->app.CloseAllOpenDocuments(false);
    h->Settle();
    fs::remove_all(scratch);
}

#include "Library/LibraryItemSourceInfo.h"
#include "SketchView/SymbolDialogs.h"
#include "Dialogs/SwapLibraryItemDialog.h"

namespace {

// The library item of that name outside the trash.
CDocumentPage* RoadSymbol(CSketchDoc* doc, const char* name)
{
    // An item in the trash is passed over, although it is still in the list. After an undo the
    // copy is looked for in this way and must not be found.
    for (CLibraryItem* item : doc->GetLibraryController()->GetItems())
        if (item->IsLibraryDocumentPage() && item->GetParentID() != kTrashFolderID && CommandsItemName(item) == name)
            return static_cast<CDocumentPage*>(item);
    return nullptr;
}

// A symbol's road: the drawing of a copy of HelloAS3 converted to "Box
// shape" is linked in Symbol Properties to "Ball" of a copy of the Tween
// example (updated before publishing; Undo and Redo take the link back and
// bring it again); Swap Symbol... puts a copy made in its
// dialog ("Ball twin") under the instance, one step that Undo takes back;
// saved as a folder and as a binary document both open again with the
// link and the swap; published from the command line, the movie read by
// the independent parser places the copy's sprite on the first frame.
TEST_F(LibraryPanelCommands, ALinkedSymbolSwappedToACopySavesOpensAndPublishes)
{
    const fs::path scratch = fs::temp_directory_path() / ("kesto_symbol_road_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    for (const char* example : {"HelloAS3", "Tween"})
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / example, scratch / example, fs::copy_options::recursive);
    // The copies lie side by side in the scratch folder. The Tween copy is changed later in the
    // test, which the example itself must be spared.
    h->Open(scratch / "HelloAS3" / "HelloAS3.xks");
    CSketchView* view = h->app.GetActiveSketchView();
    CSketchDoc* hello = view ? view->GetDocument() : nullptr;
    ASSERT_TRUE(hello);
    // The example's drawing converted to a movie clip.
    view->HandleEditSelectAll();
    CString boxName(u"Box shape");
    // The whole drawing was selected before, so it becomes the symbol's contents, with one
    // instance of it left on the stage.
    CDocumentPage* box = view->DoConvertToSymbol(2, boxName, 0, kNoParentID, false, nullptr);
    ASSERT_TRUE(box);
    CPicSymbol* instance = box->GetFirstInstance();
    ASSERT_TRUE(instance);
    panel->ShowDocument(hello);
    panel->Sync();
    using nubraui::controls::UI_Dialog;
    namespace ui = nubraui::controls;

    // Linked: Browse chooses the Tween copy, whose one symbol is taken.
    const fs::path source = scratch / "Tween" / "Tween.xks";
    auto files = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {CString::FromUtf8(source.string()).Str()};
            return result;
        });
    // Browse is pressed first and answered by the file dialog above. The source has a single
    // symbol, so no further choice comes up before the box for updating is checked.
    auto driver = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        auto* browse = dynamic_cast<ui::UI_TextButton*>(ui::FindViewByID(window, "UI_SOURCE_BROWSE"));
        auto* update = dynamic_cast<ui::UI_Checkbox*>(ui::FindViewByID(window, "UI_SOURCE_AUTO_UPDATE"));
        ASSERT_TRUE(browse && update);
        browse->UI_UserChangedValue(1);
        update->UI_UserChangedValue(1);
        window.RequestDefault();
    });
    view->DeselectAll();
    instance->Select(true, false);
    h->Settle();
    EXPECT_EQ(tarvel::dialogs::DoSymbolPropertiesDialog(hello, box), 1);
    UI_Dialog::SetScriptedModalDriver(driver);
    nubraui::dialogs::SetFileDialogBackend(files);
    h->Settle();
    // Sums up the link as one text: the file's name, the path in its library and a note when it is
    // updated on publishing. An item without source information gives "(none)".
    const auto linked = [](CSketchDoc* doc) {
        CDocumentPage* page = RoadSymbol(doc, "Box shape");
        const CLibraryItemSourceInfo* info = page ? page->GetLinkageProps()->GetSourceInfo() : nullptr;
        if (!info)
            return std::string("(none)");
        return fs::path(info->GetFilePath().ToUtf8()).filename().string() + " " + info->GetLibraryPath().ToUtf8() +
               (info->GetAutoUpdate() ? " updated before publishing" : "");
    };
    EXPECT_EQ(linked(hello), "Tween.xks Ball updated before publishing");
    hello->Undo();
    // The source information is still there but empty: file name and library path are empty, and
    // the blank between them is what remains.
    EXPECT_EQ(linked(hello), " ") << "unlinked";
    hello->Redo();
    EXPECT_EQ(linked(hello), "Tween.xks Ball updated before publishing");

    // Swapped to a copy made in the swap dialog, named in the application's
    // prompt.
    tarvel::dialogs::InstallSymbolDialogs();
    // Clears the two global functions when the test ends, also when an assertion ends it early.
    struct Prompts {
        ~Prompts()
        {
            tarvel::dialogs::SetCreateSymbolDialog(nullptr);
            CSketchView::SetSymbolNamePrompt(nullptr);
        }
    } prompts;
    CDocumentPage* shown = instance->GetLibraryPage();
    ASSERT_TRUE(shown);
    view->DeselectAll();
    instance->Select(true, false);
    int dialogs = 0;
    // Two dialogs come through here. The name prompt is known by its text field; the swap dialog
    // opens it by its Duplicate button and is confirmed when the copy has its name.
    driver = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        ++dialogs;
        if (auto* name = dynamic_cast<ui::UI_TextEdit*>(ui::FindViewByID(window, "UI_INPUT_TEXT"))) {
            name->UI_UserEditedText(u"Ball twin");
            window.RequestDefault();
            return;
        }
        auto* duplicate = dynamic_cast<ui::UI_TextButton*>(ui::FindViewByID(window, "UI_DUPLICATE"));
        ASSERT_TRUE(duplicate);
        EXPECT_TRUE(duplicate->IsEnabled()) << "on the instance's symbol";
        duplicate->Click();
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoSwapSymbolIlskDialog(view, view->GetSelectedObjects(), false), 1);
    UI_Dialog::SetScriptedModalDriver(driver);
    EXPECT_EQ(dialogs, 2) << "the swap dialog and the copy's name";
    CDocumentPage* twin = RoadSymbol(hello, "Ball twin");
    ASSERT_TRUE(twin);
    EXPECT_EQ(instance->GetLibraryPage(), twin);
    hello->Undo();
    // One undo returns the old symbol to the instance and takes the copy out of the library. The
    // redo must do both again.
    EXPECT_EQ(instance->GetLibraryPage(), shown);
    EXPECT_FALSE(RoadSymbol(hello, "Ball twin")) << "the copy goes with the step";
    hello->Redo();
    ASSERT_TRUE(RoadSymbol(hello, "Ball twin"));
    EXPECT_EQ(CommandsItemName(instance->GetLibraryPage()), "Ball twin");

    // Saved in both forms and opened again.
    const fs::path folder = scratch / "Road" / "Road.xks";
    const fs::path binary = scratch / "road.ksa";
    ASSERT_TRUE(SaveInBothForms(hello, folder, binary));
    for (const fs::path& path : {folder, binary}) {
        SCOPED_TRACE(path.filename().string());
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        EXPECT_EQ(linked(&opened), "Tween.xks Ball updated before publishing");
        CDocumentPage* read = RoadSymbol(&opened, "Ball twin");
        ASSERT_TRUE(read);
        CDocumentPage* scene = opened.GetFirstPage();
        ASSERT_TRUE(scene);
        // A binary document's page content is read at its first hold.
        scene->AddRef();
        // Releases the page at the end of the body, also when an assertion leaves early. It is
        // declared after the document and so runs before the document is destroyed.
        struct Held {
            CDocumentPage* page;
            ~Held() { page->Release(); }
        } held{scene};
        CPicPage* content = scene->GetContent();
        ASSERT_TRUE(content);
        CPicLayer* layer = content->GetLayerFromIndex(0);
        CPicFrame* first = layer ? layer->FindFrame(0) : nullptr;
        CPicSymbol* placed = nullptr;
        // Looks through the first frame's objects for symbol instances and keeps the last one.
        // Objects that are no instance are passed over.
        for (CPicObj* o = first ? first->GetFirstChild() : nullptr; o; o = o->GetNext())
            if (CPicSymbol* symbol = o->GetCPicSymbolPtr())
                placed = symbol;
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->GetLibraryPage(), read) << "the instance shows the copy";
        opened.FreeTransactions(0);
    }

    // The source's ball changes colour after the link: publishing brings the
    // symbol marked to be updated before publishing up to date.
    const fs::path ball = scratch / "Tween" / "LIBRARY" / "Ball.xml";
    std::string ballXml;
    {
        std::ifstream in(ball, std::ios::binary);
        ballXml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The ball's colour as it stands in the library file of the source. The seven characters are
    // replaced by as many, so nothing else in the file moves.
    const size_t orange = ballXml.find("#FF8800");
    ASSERT_NE(orange, std::string::npos);
    ballXml.replace(orange, 7, "#12AB34");
    std::ofstream(ball, std::ios::binary | std::ios::trunc) << ballXml;

    // Published: the sprites the movie defines, and what its first frame
    // places, as the independent parser reads them.
    const fs::path movie = scratch / "road.swf";
    ASSERT_TRUE(PublishFromCommandLine(folder, movie));
    {
        const fs::path colours = scratch / "colours.py";
        // Unpacks the movie when its mark says it is compressed and looks for the three bytes of
        // the new colour in its body. That they are there means the publishing went back to the
        // source.
        std::ofstream(colours) << "import sys, zlib\n"
                                  "data = open(sys.argv[1], 'rb').read()\n"
                                  "body = zlib.decompress(data[8:]) if data[:3] == b'CWS' else data[8:]\n"
                                  "print('new colour' if b'\\x12\\xab\\x34' in body else 'old colour')\n";
        EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + colours.string() + "' '" + movie.string() + "'"),
                  "new colour\n");
    }
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed";
    const fs::path reader = scratch / "sprites.py";
    // Notes which sprites are defined and which characters are placed before the first frame is
    // shown. The directory given as the first argument holds the helper module that the script
    // loads beside the parser.
    std::ofstream(reader) << "import sys\n"
                             "sys.path.insert(0, sys.argv[1])\n"
                             "from yaswfp import swfparser\n"
                             "import yaswfp_fixes\n"
                             "parsed = swfparser.parsefile(sys.argv[2])\n"
                             "placed = True\n"
                             "for tag in parsed.tags:\n"
                             "    if tag.name == 'DefineSprite':\n"
                             "        print('sprite', tag.CharacterID)\n"
                             "    elif tag.name == 'ShowFrame':\n"
                             "        placed = False\n"
                             "    elif placed and tag.name in ('PlaceObject2', 'PlaceObject3') and "
                             "getattr(tag, 'PlaceFlagHasCharacter', 0):\n"
                             "        print('place', tag.CharacterId)\n";
    const std::string read = "/usr/bin/python3 '" + reader.string() + "' '" +
                             fs::path(KESTO_YASWFP_ASSETS_SCRIPT).parent_path().string() + "' '" + movie.string() + "'";
    const std::string output = CommandOutput(read);
    std::vector<std::string> sprites, places;
    std::istringstream lines(output);
    // Each line has a word and a number. The number goes to the list of sprites or to that of
    // placements, according to the word.
    for (std::string line; std::getline(lines, line);)
        (line.rfind("sprite ", 0) == 0 ? sprites : places).push_back(line.substr(line.find(' ') + 1));
    // One sprite alone: the swapped symbol is no longer on the stage and is left out of the movie,
    // while its number must be among those that the first frame places.
    ASSERT_EQ(sprites.size(), 1u) << "one sprite: the copy the stage shows\n" << output;
    EXPECT_NE(std::find(places.begin(), places.end(), sprites.front()), places.end())
        << "the first frame places the copy's sprite (beside the example's own drawing)\n" << output;
    fs::remove_all(scratch);
}

} // namespace
