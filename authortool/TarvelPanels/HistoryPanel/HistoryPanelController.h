// The logic behind the History panel. For the drawing whose stage view is
// active it keeps the descriptors of the done steps (oldest first) and of
// the undone ones (the next to redo first), fills the step list's rows from
// them, moves the undo marker by running Edit > Undo and Edit > Redo as a
// menu choice would, replays the selected steps as one new step, copies
// them to the clipboard as script text and as the "KsHd" record the stage's
// Paste replays, saves them as a command file of the Commands menu, clears
// the history, and enables and answers the panel's menus. It follows the
// active stage view through the application's and the document model's
// messages; it never changes a document itself.
//
// Rows: with U done and R undone steps there are U + R rows, the done ones
// first; the marker stands at row U - 1 (-1: nothing done), and every row
// after it is a redo row.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "History/TransactionDescriptor.h"
#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "AppResources/Icons.h"
#include "TarvelPanels/HistoryPanel/HistoryItemTree.h"

class CDocumentPage;
class CSketchDoc;
class CSketchView;
struct UnlinkSketchViewMessage;

namespace kestopro {
class DocumentViewActivationChangedMessage;
namespace messaging {
struct NewActivePageMessage;
struct UnlinkKsDocumentMessage;
} // namespace messaging
} // namespace kestopro
namespace ksadocmodel::messaging {
struct TransactionEndMessage;
struct TransactionDescriptorUpdatedMessage;
} // namespace ksadocmodel::messaging
namespace nubraui::controls {
class UI_TextButton;
}
namespace orrin::uisupport {
class Menu;
}
namespace pellowhost {
struct FlyoutMenu;
}

namespace tarvel {

class HistoryPanel;
class UI_PictureButton_Kesto;

// The History menu's command ids (the context menu and the flyout menu).
enum HistoryMenuCommand : unsigned {
    kHistoryClear = 33092,
    kHistoryCopy = 33093,
    kHistorySaveAsCommand = 33094,
    kHistoryReplay = 33096,
    kHistoryViewMenu = 33098,
    kHistoryViewDefault = 33099,
    kHistoryViewArgumentsInPanel = 33100,
    kHistoryViewJavaScriptInPanel = 33101,
    kHistoryViewArgumentsInTooltip = 33102,
    kHistoryViewJavaScriptInTooltip = 33103,
};

// One entry of the History menu, in menu order: an item, a separator (id
// 0), or one of the View submenu (inView).
struct HistoryMenuEntry {
    unsigned id;
    const char* key;
    bool inView;
};
const std::vector<HistoryMenuEntry>& HistoryMenuEntries();

class HistoryPanelController
    : public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
      public orrin::messaging::Listener<const ksadocmodel::messaging::TransactionEndMessage&>,
      public orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>,
      public orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
      public orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>,
      public orrin::messaging::Listener<const ksadocmodel::messaging::TransactionDescriptorUpdatedMessage&> {
public:
    using Selection = std::vector<unsigned>;
    static constexpr const char16_t* kCommandExtension = u".jsks";

    explicit HistoryPanelController(HistoryPanel* panel);
    ~HistoryPanelController() override;
    HistoryPanelController(const HistoryPanelController&) = delete;
    HistoryPanelController& operator=(const HistoryPanelController&) = delete;

    // Binds the buttons and starts listening.
    void ConnectControls();

    // ----- The commands, on the selected rows, warning first.
    void OnRightMousePlay();
    void OnRightMouseCopy();
    void OnRightMouseSaveAsCommand();
    void OnRightMouseClearHistory();
    void PlaySteps(const Selection& selection, bool warn);
    void CopySteps(const Selection& selection, bool warn);
    void SaveStepsAsCommand(const Selection& selection, bool warn);

    // ----- Queries.
    // The selected rows' indexes, ascending.
    void GetSelection(Selection& selection) const;
    bool ShouldControlsEnable() const;
    bool IsAllOfSelectionNonExecutable() const;
    // The step of a row; a row outside the lists gives a default step.
    const TransactionDescriptor* GetTransactionDescriptor(int row);
    int GetUndoMarkerItemIndex() const { return static_cast<int>(m_undo.size()) - 1; }
    int GetUndoIndexFromItemIndex(int row) const { return row + m_listBase; }
    // The page an edit of the shown document goes to.
    CDocumentPage* GetUndoPage() const;
    TransactionDescriptor GetStepsAsDescriptor(const Selection& selection);
    CString GetStepsWarningMessage(const Selection& selection);
    CString GetStepsAsJavaScript(const Selection& selection, bool withComments);
    // The whole command file a selection saves as (without its leading
    // byte-order mark).
    CString GetCommandFileText(const CString& name, const Selection& selection);
    std::shared_ptr<const kestopro::Icon> GetMyIcon(const char* name, kestopro::IconOptions options) const;

    CSketchDoc* GetShownDocument() const { return m_shown; }
    const std::vector<TransactionDescriptor>& GetUndoList() const { return m_undo; }
    const std::vector<TransactionDescriptor>& GetRedoList() const { return m_redo; }

    // ----- Refresh.
    // Fills the lists and rows from a document, or empties them (null).
    void NotifyHistoryChanged(CSketchDoc* doc);
    // Follows the active stage view and refreshes.
    void UpdateInspector();
    // The same later, once the event that asked for it is over; a
    // controller gone by then is never reached.
    void AsyncUpdateInspector();
    // Moves the marker to an undo position (the last done step; -1: none).
    void SetUndoState(int position);
    // The Replay, Copy and Save buttons follow the selection.
    void UpdateButtons();

    // ----- Menus.
    void EnableContextMenuItems(orrin::uisupport::Menu& menu);
    void EnableContextMenuItems(pellowhost::FlyoutMenu& menu);
    // Whether a History menu item is enabled and checked now.
    void GetMenuItemState(unsigned id, bool& enabled, bool& checked);
    void HandleMenuCommands(unsigned id);

    // ----- Messages.
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::TransactionEndMessage& message) override;
    void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override;
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    void ListenToMessage(const kestopro::messaging::NewActivePageMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::TransactionDescriptorUpdatedMessage& message) override;

    // Where the active stage view comes from: the application's unless a
    // test gives a source (empty: the application's again).
    static void SetActiveViewSource(std::function<CSketchView*()> source);
    static CSketchView* ActiveView();

    // A command name the user typed is a file name in the Commands folder:
    // refused when empty, or holding "/", "\", "..", NUL or any other
    // control unit.
    static bool IsSafeCommandName(const CString& name);
    // Writes a command file: the text (after a UTF-8 byte-order mark) goes
    // to a new file beside it, which then takes the file's place, so a
    // failed write leaves an existing command as it was. False, with the
    // reason, when it was not written.
    static bool WriteCommandFile(const std::string& path, const CString& text, std::string& error);

private:
    void RunCommand(const char16_t* name);
    CDocumentPage* ReplayPage() const;
    bool AskYesNo(const CString& question) const;

    HistoryPanel* m_panel;
    CSketchDoc* m_shown = nullptr;
    std::vector<TransactionDescriptor> m_undo;
    std::vector<TransactionDescriptor> m_redo;
    int32_t m_listBase = 0;
    std::shared_ptr<HistoryItemTree> m_list;
    std::shared_ptr<UI_PictureButton_Kesto> m_save;
    std::shared_ptr<UI_PictureButton_Kesto> m_copy;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_replay;
    TransactionDescriptor m_default;
    // Held while the controller lives: a deferred refresh checks it first.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    bool m_refreshPending = false;
    bool m_connected = false;
};

// The step list's controller in the History panel: the context menu of the
// rows, and the buttons kept in step with the selection.
class HistoryPanelTreeController : public HistoryItemTreeController {
public:
    HistoryPanelTreeController(HistoryItemTree* tree, HistoryPanel* panel)
        : HistoryItemTreeController(tree), m_panel(panel)
    {
    }
    bool ContextMenuHandler(nubraui::ui::PointF point, nubraui::ui::UI_Node* node) override;
    void SelectionChangedHandler() override;
    // Appends an item with the localised text of a key.
    static void AddContextItem(orrin::uisupport::Menu& menu, const char* key, unsigned id);
    // The History menu as a context menu (the View items on a submenu).
    static std::shared_ptr<orrin::uisupport::Menu> BuildContextMenu();

private:
    HistoryPanel* m_panel;
};

} // namespace tarvel
