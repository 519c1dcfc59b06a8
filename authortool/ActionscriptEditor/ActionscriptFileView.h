// The view of an ActionScript file in its document tab: on top of the text
// document view, the ActionScript help, and the breakpoints the debugger
// keeps for the file (marker 1 of the editor, lines from 1 in the
// debugger, from 0 in the editor), the debugger's execution line and the
// editor read-only while a debug session runs.
//
// Breakpoints are loaded from the debugger when the file's text is loaded
// and written back whenever the editor reaches its save point; the load
// itself (which marks a save point) writes nothing back. The compiler
// error markers of the file follow its saves and leave it as it closes.
//
// The file's target is the drawing that Test Movie, Publish, Debug and the
// code model take as its context: the one the user picked in the toolbar's
// target popup, else whatever the popup shows (it follows the active
// drawing). A picked target that closes or is unlinked is forgotten.
#pragma once

#include "ActionscriptEditor/TextDocumentView.h"
#include "AppMessages/Messages.h"
#include "Debugger/DebuggerMessages.h"


namespace kestoauth {
class ActionscriptFileTargetSelector;
}

namespace kestoauth {

class ActionscriptFileView : public TextDocumentView, public DebuggerBreakpointClient {
public:
    explicit ActionscriptFileView(kestopro::TextDocument& document);
    ~ActionscriptFileView() override;

    bool IsASDocumentView() override { return true; }

    // The picked target, else the popup's selection, else none.
    CSketchDoc* GetTargetDocument() const;
    // The stage view of the target; none without a target or a view.
    CSketchView* GetTargetView() override;
    // The user's pick in the popup: it becomes the target and the code
    // model hears of it.
    void UpdateTargetDocument(CSketchDoc* document) override;
    bool CanHelp() override { return true; }
    TextEditorHelpManager* GetHelpManager() override;

    // Loads the text, then the file's breakpoints.
    void InitializeText(const std::string& utf8) override;
    // The save point reached (not while loading): the breakpoints go to
    // the debugger. Never consumed.
    bool HandleNotification(nubratexteditor::UI_TextNotification* notification) override;
    // A click in the breakpoint margin: told on the view's broadcaster.
    void NotifyBreakpointToggle(int line, bool set) override;
    // A successful save gives the file's compiler messages the lines their
    // markers stand on now.
    bool HandleFileSave() override;
    // Drawings coming and going reach the target popup (a picked target
    // stays selected). Its own document closing: it stops following
    // unlinked drawings and the file's error markers leave the editor.
    void HandleMessage(const orrin::app::DocStatusMessage& message) override;

    // DebuggerBreakpointClient
    void RegisterListener_BreakpointChangedMessage(
        orrin::messaging::Listener<const BreakpointChangedMessage&>& listener) override;
    orrin::messaging::Listener<const DebugExecutionChangedMessage&>& GetDebugExecutionListener() override
    {
        return m_executionListener;
    }
    orrin::messaging::Listener<const BreakpointChangedMessage&>& GetBreakpointListener() override
    {
        return m_breakpointListener;
    }

    // The debugger's changes of breakpoints and of the execution.
    void BreakpointChanged(const BreakpointChangedMessage& message);
    void DebugExecutionChanged(const DebugExecutionChangedMessage& message);
    // An unlinked drawing that was the picked target is forgotten.
    void DrawingUnlinked(const kestopro::messaging::UnlinkKsDocumentMessage& message);

private:
    void LoadBreakpoints();
    void SaveBreakpoints();

    struct ExecutionListener : orrin::messaging::Listener<const DebugExecutionChangedMessage&> {
        explicit ExecutionListener(ActionscriptFileView& view) : owner(view) {}
        void ListenToMessage(const DebugExecutionChangedMessage& message) override { owner.DebugExecutionChanged(message); }
        ActionscriptFileView& owner;
    };
    struct BreakpointListener : orrin::messaging::Listener<const BreakpointChangedMessage&> {
        explicit BreakpointListener(ActionscriptFileView& view) : owner(view) {}
        void ListenToMessage(const BreakpointChangedMessage& message) override { owner.BreakpointChanged(message); }
        ActionscriptFileView& owner;
    };

    struct UnlinkListener : orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&> {
        explicit UnlinkListener(ActionscriptFileView& view) : owner(view) {}
        void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override
        {
            owner.DrawingUnlinked(message);
        }
        ActionscriptFileView& owner;
    };

    ActionscriptFileTargetSelector* TargetPopup() const;

    CSketchDoc* m_explicitTarget = nullptr;
    orrin::messaging::Broadcaster<const BreakpointChangedMessage&> m_breakpoints;
    ExecutionListener m_executionListener{*this};
    BreakpointListener m_breakpointListener{*this};
    UnlinkListener m_unlinkListener{*this};
    bool m_loading = false;
};

} // namespace kestoauth
