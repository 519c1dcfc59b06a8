// The code editor as the rest of the application sees it: one editor widget
// with its toolbar, find bar, status bar and invalid-selection prompt, built
// from the layout resource "texteditorview"; the Edit, View, Debug and Help
// command handlers of a code editor; the text, selection and error-marker
// operations other parts call. It is a base mixed into its hosts (the
// Actions panel, the script and text document views), which override its
// hooks and place the node CreateControlsContainer returns.
//
// Layout controls: "TextEditorView" (the editor's place, below the find
// bar at its full height), "UI_ACTIONSCRIPT_TOOLBAR",
// "UI_ACTIONSCRIPT_FIND_TOOLBAR" (these three required),
// "TextEditorStatusBar" and "UI_INVALID_SELECTION_PROMPT".
//
// The find bar slides open and closed over 400 ms on a timer: the height
// follows an exponential ease-in-out from start to end, and the last step
// places it exactly at its end. The editor's top edge follows it, its
// bottom stays.
//
// Code-model warnings: level 0 clears every container's status bar, levels
// 1 and 2 reach only the active text container (CScriptSelector).
#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "ActionscriptEditor/ErrorMarkers.h"
#include "Preferences/KestoHelp.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "orrin/Timers.h"
#include "AppMessages/Messages.h"

class CSketchDoc;
class CSketchView;

namespace nubraui::drawbot {
class DrawSupplier;
}

namespace kestoauth {

class TextEditorContextMenu_Kesto;
class TextEditorHelpManager;
class UI_TextEditorContainerToolbar;
class UI_TextEditorFindToolbar;
class UI_TextEditorStatusBar;

class TextEditorContainer
    : private orrin::messaging::Listener<const UI_TextModifiedMessage&>,
      private orrin::messaging::Listener<const UI_TextNotification&>,
      private orrin::messaging::Listener<const kestopro::messaging::EditorPrefrencesChangedMessage&>,
      private orrin::messaging::Listener<const ClearErrorInfoMessage&>,
      private orrin::messaging::Listener<const CodeModelWarningMessage&>,
      public kestoprocore::ScriptSelectionHelp {
public:
    static constexpr std::uint32_t kToggleMilliseconds = 400;
    static constexpr std::uint32_t kToggleStepMilliseconds = 15;

    // Makes sure the code-model manager exists, creates the widget and its
    // context menu handler, and registers the listeners.
    TextEditorContainer();
    ~TextEditorContainer() override;
    TextEditorContainer(const TextEditorContainer&) = delete;
    TextEditorContainer& operator=(const TextEditorContainer&) = delete;

    // ----- Hooks the hosts override.
    virtual void InitializeText(const std::string& utf8);
    // A key addressed to the host: true for the keys a code editor keeps
    // (typing and moving keys, plain or with Shift); the hint manager sees
    // every key.
    virtual bool DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event);
    virtual bool HandleNotification(nubratexteditor::UI_TextNotification* notification);
    // The host gained the keyboard focus: reasons 2 and 3 hand it to the
    // editor (true); 3 also makes the editor the hints' one.
    virtual bool FocusChanged(int reason);
    virtual void SetModified(bool modified);
    virtual void UpdateTargetDocument(CSketchDoc* document);
    virtual void SavePointReached();

    // ----- Command handlers and their enablers (every handler answers true).
    // Whether Undo (or, with `redo`, Redo) goes to the document rather than
    // to the editor: a host whose editor shows the document's own text and
    // has nothing of its own to take back or bring again says so. None does
    // here.
    virtual bool HandsUndoToDocument(bool redo);
    virtual bool HandleEditUndo();
    virtual bool CanEditUndo();
    virtual bool HandleEditRedo();
    virtual bool CanEditRedo();
    virtual bool HandleEditCut();
    virtual bool CanEditCut();
    virtual bool HandleEditCopy();
    virtual bool CanEditCopy();
    virtual bool HandleEditPaste();
    virtual bool CanEditPaste();
    virtual bool HandleEditClear();
    virtual bool CanEditClear();
    virtual bool HandleEditSelectAll();
    virtual bool CanEditSelectAll();
    virtual bool HandleEditFindAndReplace();
    virtual bool CanEditFindAndReplace();
    // False without a find bar.
    virtual bool HandleEditFindNext();
    virtual bool CanEditFindNext();
    virtual bool HandleEditFindPrev();
    virtual bool CanEditFindPrev();
    virtual bool HandleEditGoToLine();
    virtual bool CanEditGoToLine();
    virtual bool HandleCheckSyntax();
    virtual bool CanCheckSyntax();
    virtual bool HandleViewFoldingMargin();
    virtual bool CanViewFoldingMargin();
    virtual bool HandleViewLineNumbers();
    virtual bool CanViewLineNumbers();
    virtual bool HandleViewWordWrap();
    virtual bool CanViewWordWrap();
    virtual bool HandleViewToggleFold();
    virtual bool CanViewToggleFold();
    virtual bool HandleViewToggleAllFolds();
    virtual bool CanViewToggleAllFolds();
    virtual bool HandleViewCodeHint();
    virtual bool CanViewCodeHint();
    virtual bool HandleViewHiddenCharacters();
    // Line ends and white space both shown.
    virtual bool HiddenCharactersShown();
    virtual bool HandleEditCommentSelection();
    virtual bool CanEditCommentSelection();
    virtual bool HandleEditUncommentSelection();
    virtual bool CanEditUncommentSelection();
    virtual bool HandleBreakpointToggle();
    virtual bool CanBreakpointToggle();
    virtual bool HandleEditDuplicateLines();
    virtual bool CanEditDuplicateLines();
    // Indent raises every selected line's indentation by one indent width,
    // outdent lowers it (not below 0); each is one undo step.
    virtual bool HandleEditIndentCode();
    virtual bool CanEditIndentCode();
    virtual bool HandleEditOutdentCode();
    virtual bool CanEditOutdentCode();
    virtual bool CanHelp();
    virtual bool HandleHelp();
    // A breakpoint was toggled on a line (1-based).
    virtual void NotifyBreakpointToggle(int line, bool set);
    virtual TextEditorHelpManager* GetHelpManager();
    virtual std::u16string GetFileNameForRunScript();

    // The hosts' answers to the stage's commands: the Actions panel shows
    // its navigator pane; an ActionScript file's view is one and names the
    // stage view of the drawing it targets.
    virtual void ShowFrameScriptNavigator() {}
    virtual bool IsASDocumentView() { return false; }
    virtual CSketchView* GetTargetView() { return nullptr; }

    // ----- User interface.
    // The built layout's root for the host to place; none without the
    // resource manager or a layout that can be built.
    nubraui::controls::UI_ViewP CreateControlsContainer(const nubraui::drawbot::DrawSupplier* supplier);
    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& type);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    // Fits the layout to its root's size: the toolbar and the find bar
    // across the top, the status bar along the bottom, the editor between.
    void LayoutControls();
    const UI_TextEditor_KestoP& GetEditor() const { return m_editor; }
    const nubraui::controls::UI_ViewP& GetRoot() const { return m_root; }
    UI_TextEditorView* GetEditorView() const { return m_editorView; }
    const std::shared_ptr<UI_TextEditorStatusBar>& GetStatusBar() const { return m_statusBar; }
    const std::shared_ptr<UI_TextEditorContainerToolbar>& GetToolbar() const { return m_toolbar; }
    const std::shared_ptr<UI_TextEditorFindToolbar>& GetFindBar() const { return m_findBar; }
    float GetClosedEditorTop() const { return m_closedEditorTop; }

    // ----- Host operations.
    void SetEditorType(TextEditorType type);
    TextEditorType GetEditorType() const { return m_editor->GetEditorType(); }
    void SetContentEnabled(bool enabled);
    void ShowInvalidSelectionMessage(bool show);
    void SetInvalidSelectionText(const std::u16string& text);
    void SetFrameInfoText(const std::u16string& text);
    void ActivateEditor();
    void UpdateStatusBar();
    // "HELPID_PANEL_ACTIONS" unless the help manager names one.
    std::u16string GetHelpId();
    // An automation script with text, and a script host to run it.
    bool CanRunScript();
    // Runs the text as one undoable step of the active document.
    void RunScript();

    // ----- Text, selection and markers.
    void SetText(const std::string& utf8);
    std::string GetText() const;
    // Sets the text, then selects all of it.
    void SetTextString(const std::u16string& text);
    std::u16string GetTextString() const;
    std::u16string GetSelectedTextString() const;
    // Replaces the selection (or inserts at the caret) and selects the
    // inserted text.
    void ReplaceSelectedText(const std::u16string& text);
    bool HasSelection() const;
    void GetSelection(std::pair<int, int>& selection) const;
    void SetSelection(std::pair<int, int> selection);
    // Marker 3 on the line (0-based): its handle, -1 when not added.
    int AddErrorMarker(int line);
    int GetLineNumberFromMarker(int handle) const;
    void ClearErrorMarkers();

    // ----- Find bar and search.
    bool FindNext(const std::u16string& text);
    bool FindPrev(const std::u16string& text);
    bool ReplaceOnce(const std::u16string& find, const std::u16string& replacement);
    bool ReplaceAll(const std::u16string& find, const std::u16string& replacement);
    void SetMatchCase(bool on);
    bool GetMatchCase() const;
    void SetWholeWord(bool on);
    bool GetWholeWord() const;
    // Shows, focuses or opens the Find and Replace panel; a panel that was
    // open already gets its initial focus through the installed function.
    void FindAdvanced();
    // Installed by the Find and Replace panel: gives the open panel's find
    // control the focus (null removes it).
    static void SetAdvancedFindFocusProc(std::function<void()> proc);
    // Whether there is a Find and Replace panel to show.
    static bool CanFindAdvanced();
    // At once: the find bar at its open height (the find button down), or
    // closed.
    void SetFindToolbarOpen(bool open);
    // The editor's top edge to the closed top plus `height`.
    void SetHeight(float height);
    // Opens a closed bar (below 1 high), closes an open one, sliding.
    void ToggleFindToolbar();
    bool IsFindToolbarSliding() const { return m_slideTimer.IsRunning(); }
    // The find bar's height after `elapsed` milliseconds of a slide from
    // `start` by `change`.
    static float SlideHeight(float start, float change, std::uint32_t elapsed, bool closing);

    // ----- Messages.
    void RegisterMessageListeners();
    void UnregisterMessageListeners();
    bool AreListenersRegistered() const { return m_listenersRegistered; }

    // CKestoHelp's look-up of the active editor's selection.
    bool CanOfferHelpForSelection() const override;
    bool ShowHelpForSelection() override;

private:
    void ListenToMessage(const UI_TextModifiedMessage& message) override;
    void ListenToMessage(const UI_TextNotification& message) override;
    void ListenToMessage(const kestopro::messaging::EditorPrefrencesChangedMessage& message) override;
    void ListenToMessage(const ClearErrorInfoMessage& message) override;
    void ListenToMessage(const CodeModelWarningMessage& message) override;

    // The find bar at a height, the editor's top following.
    void PlaceFindBar(float height);
    void SlideStep();
    void SlideEnded();
    void IndentLines(int change);
    bool HasText() const;

    UI_TextEditor_KestoP m_editor;
    UI_TextEditorView* m_editorView = nullptr;
    std::shared_ptr<UI_TextEditorStatusBar> m_statusBar;
    std::shared_ptr<UI_TextEditorContainerToolbar> m_toolbar;
    std::shared_ptr<UI_TextEditorFindToolbar> m_findBar;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_prompt;
    std::shared_ptr<TextEditorContextMenu_Kesto> m_menuHandler;
    nubraui::controls::UI_ViewP m_root;
    float m_closedEditorTop = 0;
    bool m_listenersRegistered = false;
    // The slide of the find bar.
    orrin::uisupport::Timer m_slideTimer;
    std::uint32_t m_slideStart = 0;
    float m_slideFrom = 0;
    float m_slideChange = 0;
    bool m_slideClosing = false;
};

} // namespace kestoauth
