// The Actions panel (panel 491, "Actions"): the docked code editor in which
// the author reads and edits the script of the keyframe that is active on
// the active stage view, with the script navigator on its left.
//
// The panel is at once a panel of the panel host and a code editor
// container: the editor, its toolbar, find bar and status bar are the
// container's. Its layout "actionspanel" gives the splitter (the root, its
// panes side by side) with the navigator tree (control "UI_MultiColumnTree"
// of the custom class "ActionscriptNavigatorTree") in the left pane; the
// editor's controls go into the right pane, which never gets narrower than
// 392 pixels while the panel is at least that wide. The left pane shows
// "No Scripts" in place of the tree while the document has no frame
// scripts. The split is kept with the workspace ("kPanelSplitPercentage",
// 0.3 when none is kept).
//
// Which script the editor shows, and how text moves between the editor and
// the document, is the controller's (ActionscriptFrameTabController); the
// navigator's controller keeps the tree in step. Each action container
// keeps its own editor document (its live buffer) while it exists.
//
// The panel tells the debugger of the breakpoints the author toggles and
// hears from it the breakpoints it removes, the session's start and end
// (the editor is read-only in between) and the execution line.
#pragma once

#include <memory>
#include <string>

#include "ActionscriptEditor/TextEditorContainer.h"
#include "Debugger/DebuggerMessages.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/SplitterView.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

class CPicFrame;

namespace nubraui::controls {
class UI_StaticText;
}

namespace kestoauth {

class ActionscriptFrameTabController;
class ActionscriptNavigator;
class ActionscriptNavigatorController;

class ActionscriptFrameTab : public pellowhost::PellowPanel,
                             public TextEditorContainer,
                             public nubraui::controls::UI_ControlHost,
                             public DebuggerBreakpointClient {
public:
    static constexpr pellowhost::ITabType kPanelID = 491;
    static constexpr const char* kTabTypeName = "ActionscriptEditor";
    static constexpr const char* kPanelSplitPercentage = "kPanelSplitPercentage";
    static constexpr float kDefaultSplit = 0.3f;
    static constexpr float kMinimumEditorWidth = 392.0f;

    ActionscriptFrameTab(pellowhost::ITabType tabType, std::u16string title);
    ~ActionscriptFrameTab() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    // ----- Panel.
    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    bool ShouldGrayForView() override { return false; }
    void DoLoadStateData(const revozodod::proplist::PropList& properties) override;
    void DoSaveStateData(revozodod::proplist::PropList& properties) override;
    std::u16string GetHelpID() override;
    bool UI_DoMouseActivate() override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    bool UI_TakesKeyboardFocus(int reason) override;
    void UI_SizeChanged() override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    // ----- Layout.
    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& type);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    nubraui::controls::UI_SplitterView* GetSplitterView() const { return m_splitter.get(); }
    // The split the validation makes of a proposed one for a width: the
    // editor's pane keeps 392 pixels.
    static float ValidateSplit(float proposed, float width);
    const std::shared_ptr<ActionscriptNavigator>& GetNavigator() const { return m_navigator; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetEmptyNotice() const { return m_emptyNotice; }
    void ShowEmptyFrameScriptNavigatorNotice(bool empty);
    bool IsEmptyNoticeShown() const { return m_noticeShown; }

    // ----- Live buffers: an editor document per action container.
    virtual void* CreateLiveBuffer(const std::u16string& text);
    virtual void UpdateLiveBuffer(void* buffer);
    virtual void ReleaseLiveBuffer(void* buffer);
    // "layer:n" in the toolbar ("?" without a layer); empty without a frame.
    void SetFrameInfo(CPicFrame* frame);
    static std::u16string FrameInfoText(CPicFrame* frame);

    // ----- Container hooks.
    void SetModified(bool modified) override;
    bool HandleNotification(nubratexteditor::UI_TextNotification* notification) override;
    // The shown script as the document last set it, with no step of the
    // editor's own to take back (or bring again): the document's.
    bool HandsUndoToDocument(bool redo) override;
    bool CanHelp() override { return true; }
    void NotifyBreakpointToggle(int line, bool set) override;
    TextEditorHelpManager* GetHelpManager() override;
    void ShowFrameScriptNavigator() override;

    // ----- Debugger.
    void RegisterListener_BreakpointChangedMessage(
        orrin::messaging::Listener<const BreakpointChangedMessage&>& listener) override;
    orrin::messaging::Listener<const DebugExecutionChangedMessage&>& GetDebugExecutionListener() override;
    orrin::messaging::Listener<const BreakpointChangedMessage&>& GetBreakpointListener() override;
    // What the debugger says, and the editor closing.
    void DebugExecutionChanged(const DebugExecutionChangedMessage& message);
    void BreakpointChanged(const BreakpointChangedMessage& message);
    void EditorClosing();

    ActionscriptFrameTabController* GetController() const { return m_controller.get(); }
    ActionscriptNavigatorController* GetNavigatorController() const { return m_navigatorController.get(); }
    // The Actions panel of the workspace (the first panel 491), or none.
    static ActionscriptFrameTab* FindOpenPanel();

private:
    class EditorPane;
    class Listeners;

    std::unique_ptr<Listeners> m_listeners;
    std::unique_ptr<ActionscriptFrameTabController> m_controller;
    std::unique_ptr<ActionscriptNavigatorController> m_navigatorController;
    std::shared_ptr<ActionscriptNavigator> m_navigator;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_emptyNotice;
    std::shared_ptr<nubraui::controls::UI_SplitterView> m_splitter;
    std::shared_ptr<EditorPane> m_editorPane;
    nubraui::controls::UI_ViewP m_layoutRoot;
    bool m_noticeShown = false;
    orrin::messaging::Broadcaster<const BreakpointChangedMessage&> m_breakpoints;
};

// Window > Actions (F9) builds the panel: registers its class with the
// panel factory (an empty registration takes it away).
void RegisterActionsPanel();
void UnregisterActionsPanel();

} // namespace kestoauth
