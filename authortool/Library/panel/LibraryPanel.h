// The Library panel: from the top, the document selector (the title of the
// document whose library is shown; a click lists the open drawings, the pin
// keeps the panel on its document while others become active), the item
// preview's pane above a divider that can be dragged (the pane keeps its
// height when the panel is resized), the item count, the search field (each
// document keeps its own search; Command F goes to it), and the
// library item tree under a header of its column titles (a click sorts by a
// column, a second one turns the direction). The tree is kept in step with
// the library: a refresh that finds the same items under the same folders
// only re-selects, anything else rebuilds the rows and keeps the scroll
// position. The selector, the splitter, the buttons (on their placard),
// the count and the search field come from the "librarypanel" layout; the
// panel draws its parts itself and passes the tree the mouse and the keys;
// an in-place edit of a cell is drawn and typed here. Its controller
// follows the documents and the library (the messages) and runs the
// commands.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Library/LibraryController.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/Drawbot.h"
#include "orrin/Commands.h"
#include "orrin/Messaging.h"
#include "nubraui/ui/NodeBuilder.h"
#include "ui/pellow/PellowPanel.h"

class CSketchDoc;
class CSketchView;
struct DocumentTitleChangedMessage;
struct LibraryFilterChangedMessage;
struct UnlinkSketchViewMessage;
namespace kestopro {
class DocumentViewActivationChangedMessage;
namespace messaging {
struct UnlinkKsDocumentMessage;
}
}

namespace nubraui::controls {
class UI_StaticText;
class UI_TextEdit;
}
namespace tarvel {

class UI_PictureButton_Kesto;
class LibraryItemPreview;
class LibraryItemTree;
class LibraryPanelController;
class LibraryPanelTreeController;
class LibrarySelectorToolbar;
class UI_SplitterView_Kesto;
class ButtonPlacard;
class LibraryPreviewView;
class LibraryTreeDropSupport;

class LibraryPanel : public pellowhost::PellowPanel,
                         public orrin::uisupport::CommandHandler,
                         public orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
                         public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kID = 256;
    // Library panels are 256 to 265: ten at most.
    static constexpr pellowhost::ITabType kLastID = 265;
    static constexpr float kSelectorHeight = 24;
    static constexpr float kDividerHeight = 6;
    static constexpr float kInfoHeight = 18;
    static constexpr float kSearchHeight = 24;
    static constexpr float kHeaderHeight = 20;
    static constexpr float kButtonsHeight = 24;
    static constexpr int kSyncTimer = 1;
    static constexpr int kPreviewTimer = 2;
    static constexpr int kDropScrollTimer = 3;
    // The buttons under the tree, left to right.
    enum Button { kNewSymbolButton, kNewFolderButton, kPropertiesButton, kDeleteButton, kButtonCount };
    // Options menu commands.
    static constexpr unsigned kNewSymbolCommand = 33290;
    static constexpr unsigned kNewFolderCommand = 33288;
    static constexpr unsigned kNewFontCommand = 33289;
    static constexpr unsigned kNewVideoCommand = 33291;
    static constexpr unsigned kRenameCommand = 33294;
    static constexpr unsigned kDeleteCommand = 33271;
    static constexpr unsigned kDuplicateCommand = 33272;
    static constexpr unsigned kMoveToFolderCommand = 33286;
    static constexpr unsigned kPrimaryEditorCommand = 33275;
    static constexpr unsigned kEditWithCommand = 33274;
    static constexpr unsigned kEditWithKallowayCommand = 33770;
    static constexpr unsigned kEditClassCommand = 65051;
    static constexpr unsigned kPlayCommand = 33292;
    static constexpr unsigned kUpdateCommand = 33298;
    static constexpr unsigned kPropertiesCommand = 33293;
    static constexpr unsigned kLinkageCommand = 33285;
    static constexpr unsigned kSoundSettingsCommand = 33278;
    static constexpr unsigned kUserPropertiesCommand = 33300;
    static constexpr unsigned kLibraryPropsCommand = 33399;
    static constexpr unsigned kSelectUnusedCommand = 33295;
    static constexpr unsigned kExpandFolderCommand = 33277;
    static constexpr unsigned kCollapseFolderCommand = 33270;
    static constexpr unsigned kExpandAllCommand = 33276;
    static constexpr unsigned kCollapseAllCommand = 33269;

    LibraryPanel(pellowhost::ITabType tabType, std::u16string title);
    ~LibraryPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    pellowhost::ITabType GetID() const override { return GetTabType(); }
    // Builds the panel's controls from its layout ("librarypanel"), then
    // shows the active document.
    void FinishCreate() override;
    // The controls of a layout: the document selector ("LibraryToolbar"
    // with "LibrarySelector", "libraryWindowPin", "libraryWindowDuplicate"),
    // the item count ("LibraryInfoText"), the search field
    // ("libraryFilterEdit") and the buttons ("libraryAddSymbol",
    // "libraryAddFolder", "libraryItemProperties", "libraryItemDelete").
    // A layout that cannot be read leaves them absent (a trace line says
    // why): the panel then works with a selector of its own. False then.
    bool BuildControls(const std::string& layout);
    // The layout's selector, count, search field and placard are laid over
    // the panel: on screen they are widgets of their own, and the panel
    // draws only what they leave.
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }
    // The layout's custom controls; null for other class names.
    static std::shared_ptr<nubraui::controls::UI_View> InstantiateCustomControl(const std::u16string& className);
    std::u16string GetHelpID() override { return u"HELPID_PANEL_LIBRARY"; }
    // The panel snaps to 256 by 500.
    void DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const override;
    bool SaveStateWhenObliterated() override { return false; }
    void NotifyObliterating() override { m_obliterating = true; }
    // The first Library panel only hides; another one is destroyed unless
    // it shares its palette with another panel that stays.
    bool ObliterateWhenClosed() override;
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned id) override;
    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    // While a name or the search is typed, the typing keys are the panel's.
    bool UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& key) override;
    bool UI_DoTimerNotify(int id) override;
    void UI_FocusChanged(bool focused) override;
    // Library items (from this or another document) and files dropped on
    // the tree.
    bool UI_AcceptsDrop(const DropData& data) override;
    bool UI_DoDrop(nubraui::ui::PointF point, const DropData& data) override;
    // A drag over the tree at a point: the folder it would go into is
    // highlighted (the whole tree for the top level), and near the tree's
    // edges the rows scroll.
    bool UI_DoDragMove(nubraui::ui::PointF point, const DropData& data) override;
    void UI_DoDragLeave() override;
    LibraryTreeDropSupport* GetDropSupport() const { return m_drop.get(); }
    // The item of the row at a point of the panel, or null.
    CLibraryItem* ItemAt(nubraui::ui::PointF point) const;
    std::u16string UI_GetToolTipAt(nubraui::ui::PointF point) const override;

    void ListenToMessage(const UnlinkSketchViewMessage& message) override;

    // Shows the library of a document (null: none): the search the panel
    // leaves is kept by its document, the shown document's own search
    // comes back.
    void ShowDocument(CSketchDoc* doc);
    // Offers a document: it joins the selector's list and is shown unless
    // the panel is pinned (with `force`, as when picked in the selector,
    // even then).
    void AttachSketchDoc(CSketchDoc* doc, bool force);
    // Brings the rows in step with the document's library, keeping the
    // selection; rebuilds them only when the items, their folders or the
    // rows shown differ from the last time.
    void Sync();
    // Brings the rows in step 0.1 s from now (a refresh before that cancels
    // it).
    void ScheduleSync();
    bool IsSyncPending() const { return m_syncPending; }
    // Lets go of a document that closes: it leaves the selector's list;
    // when it was shown, the panel shows none (unpinned) or the active
    // document.
    void DetachSketchDoc(CSketchDoc* doc);
    // Greys the panel while the active view is no stage (a script's).
    void SetGrayForView(bool gray);
    // The shown document's title changed: the selector shows it.
    void HandleDocumentTitleChanged();
    // Takes the search from the shown document again (it emptied its own),
    // with `rebuild` filling the rows anew.
    void ClearFilter(bool rebuild);
    void LeaveSearchField() { m_searchFocused = false; }
    // The search text; each change filters the rows again.
    void SetSearchText(const std::u16string& text);
    std::u16string GetSearchText() const;
    // The selector's pin: a pinned panel stays on its document.
    void SetPinned(bool pinned);
    bool IsPinned() const;
    // The document selector (none on an external library's panel).
    LibrarySelectorToolbar* GetToolbar() const { return m_toolbar.get(); }
    // The texts the panel shows: the selector's title and the item count.
    std::u16string GetSelectorText() const;
    const std::u16string& GetInfoText() const { return m_infoText; }
    // How many times the rows were rebuilt from the library.
    int GetRebuildCount() const { return m_rebuilds; }
    float GetScroll() const { return m_scroll; }
    void SetScroll(float scroll);
    // The preview pane's height, and where the search field and the tree's
    // rows start in the panel.
    float GetPreviewHeight() const { return m_previewHeight; }
    // The splitter between the preview pane and the tree ("LibrarySplitter"
    // of the layout, else one of the panel's own).
    UI_SplitterView_Kesto* GetSplitter() const { return m_splitter.get(); }
    // The row under the tree that holds the layout's buttons (null
    // without them).
    ButtonPlacard* GetPlacard() const { return m_placard.get(); }
    // The layout's preview pane the preview draws into (null without one).
    LibraryPreviewView* GetPreviewView() const { return m_previewView.get(); }
    void SetPreviewHeight(float height);
    float GetSearchTop() const { return kSelectorHeight + m_previewHeight + kDividerHeight + kInfoHeight; }
    float GetTreeTop() const { return GetSearchTop() + kSearchHeight + kHeaderHeight; }
    void FocusSearch();
    bool IsSearchFocused() const { return m_searchFocused; }
    LibraryItemTree* GetTree() const { return m_tree.get(); }
    CSketchDoc* GetDocument() const { return m_doc; }
    LibraryPanelController* GetCommands() const { return m_commands.get(); }
    LibraryPanelTreeController* GetTreeController() const { return m_controller.get(); }
    LibraryItemPreview* GetPreview() const { return m_preview.get(); }
    // An external library's panel shows a document opened only as a
    // library: nothing in it can be changed.
    bool IsExternal() const { return m_external; }
    bool HasKeyboardFocus() const { return m_focused; }
    // The tree's rows changed in shape or selection: lay out and redraw.
    void TreeChanged();
    void FocusTree();
    void Beep();
    // The modifier keys of the mouse or key event being handled.
    uint8_t GetEventModifiers() const { return m_eventModifiers; }
    // The buttons' controls from the layout (null without one), their
    // places, whether each can be pressed, and a press.
    UI_PictureButton_Kesto* GetButtonControl(Button button) const { return m_buttons[button].get(); }
    nubraui::controls::UI_StaticText* GetInfoTextControl() const { return m_infoTextControl.get(); }
    nubraui::controls::UI_TextEdit* GetFilterEdit() const { return m_filterEdit.get(); }
    nubraui::ui::RectF GetButtonRect(Button button) const;
    bool IsButtonEnabled(Button button) const;
    void PressButton(Button button);
    // The selector's Duplicate button: one more Library panel, at its
    // default place, or the limit message when ten are open.
    nubraui::ui::RectF GetDuplicateButtonRect() const;
    // The preview pane's rectangle (left, top, right, bottom).
    nubraui::drawbot::RectT<float> GetPreviewRect() const;
    // How many times the system beep sounded.
    int GetBeepCount() const { return m_beeps; }

protected:
    void SetExternal(bool external) { m_external = external; }

private:
    class TreePeer;
    // Shows this tree (the layout's, else the panel's own) with a tree
    // controller of its own; the rows of the one before go.
    void AdoptTree(std::shared_ptr<LibraryItemTree> tree);
    void LayoutTree();
    void DrawHeader(nubraui::drawbot::Drawbot& drawbot);
    void DrawDropFeedback(nubraui::drawbot::Drawbot& drawbot);
    void DrawEditor(nubraui::drawbot::Drawbot& drawbot);
    bool EditorKey(const nubraui::ui::KeyboardEvent& key);
    void HeaderClicked(float x);
    void DrawSelector(nubraui::drawbot::Drawbot& drawbot);
    void DrawSearch(nubraui::drawbot::Drawbot& drawbot);
    void ChooseDocument();
    bool SearchKey(const nubraui::ui::KeyboardEvent& key);
    // Drags the selected items as instances of them, with everything they
    // use, to wherever they are dropped (the stage places them).
    void DragSelectedItems(const nubraui::ui::MouseEvent& event);

    void DrawButtons(nubraui::drawbot::Drawbot& drawbot);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& ids);
    // The layout's controls show the panel's state: the item count, the
    // search text and which buttons can be pressed.
    void UpdateControlStates();
    // The splitter spans the panel below the selector and above the
    // buttons; the preview pane is its first pane.
    void LayoutSplitter();
    // The frames of the controls laid over the panel, for its width.
    void PlaceHostedControls();
    // The tree is on screen in a scroll view of its own (else the panel
    // draws it, scrolled by its own offset), and how far it is scrolled.
    bool TreeIsWidget() const;
    float TreeScroll() const;
    float MostPreviewHeight() const;
    bool PreviewMouse(const nubraui::ui::MouseEvent& event);
    void DragItems(const TVectorOfLibraryItems& items, const nubraui::ui::MouseEvent& event);

    std::shared_ptr<LibraryItemTree> m_tree;
    std::unique_ptr<LibraryPanelTreeController> m_controller;
    std::unique_ptr<LibraryPanelController> m_commands;
    std::unique_ptr<LibraryItemPreview> m_preview;
    uint8_t m_eventModifiers = 0;
    bool m_external = false;
    bool m_focused = false;
    bool m_grayForView = false;
    int m_beeps = 0;
    std::unique_ptr<TreePeer> m_peer;
    class DropHost;
    std::unique_ptr<DropHost> m_dropHost;
    std::unique_ptr<LibraryTreeDropSupport> m_drop;
    CSketchDoc* m_doc = nullptr;
    CSketchView* m_view = nullptr;
    float m_scroll = 0;
    std::shared_ptr<LibrarySelectorToolbar> m_toolbar;
    std::shared_ptr<UI_SplitterView_Kesto> m_splitter;
    std::shared_ptr<ButtonPlacard> m_placard;
    std::shared_ptr<LibraryPreviewView> m_previewView;
    std::shared_ptr<nubraui::controls::UI_View> m_layoutRoot;
    std::shared_ptr<UI_PictureButton_Kesto> m_buttons[kButtonCount];
    std::shared_ptr<nubraui::controls::UI_StaticText> m_infoTextControl;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_filterEdit;
    float m_previewHeight = -1; // set by the first size
    float m_dividerGrab = -1;   // while the divider is dragged: the press's offset in it
    bool m_searchFocused = false;
    bool m_obliterating = false;
    int m_rebuilds = 0;
    bool m_syncPending = false;
    std::u16string m_infoText;
    TVectorOfLibraryItems m_lastItems;
    std::vector<TLibraryItemID> m_lastParents;

public:
    // The preview pane: its layout's Play and Stop are greyed with the panel.
    void SetDisabled(bool disabled) override;
};

// Lets the panel factory build the Library panels for their ids.
void RegisterLibraryPanel();
// Whether an item can be edited: its document is a drawing open on a stage
// (not opened as a library).
bool LibraryItemCanBeEdited(CLibraryItem* item);
// Brings the item's document to the front and edits the item: false when
// it was a symbol, now edited on the stage.
bool EditLibraryItem(CLibraryItem* item);

} // namespace tarvel
