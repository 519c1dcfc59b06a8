/*
 * Ties one script file's editor to the debugger, the compiler's error markers and the drawing it
 * targets. Breakpoints pass between debugger and editor markers as whole sets on load and at save
 * points, and as single messages in between. The target is worked out at each request, from the
 * explicit pick first and the toolbar popup second, so HandleMessage has to keep both up to date.
 * The toolbar, the editor and the file can each be absent, and the methods that use them then do
 * less or nothing.
 */
#include "ActionscriptEditor/ActionscriptFileView.h"

#include <set>

#include "ActionscriptEditor/ActionscriptFileTargetSelector.h"
#include "ActionscriptEditor/ErrorMarkers.h"
#include "ActionscriptEditor/ScriptHelpManagers.h"
#include "ActionscriptEditor/UI_TextEditorContainerToolbar.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "nubraui/texteditor/TextNotification.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"

namespace kestoauth {

ActionscriptFileView::ActionscriptFileView(kestopro::TextDocument& document) : TextDocumentView(document)
{
    // Only this listener is attached here; the other two are handed out by getters for others to
    // attach.
    kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster().AddListener(m_unlinkListener);
}

ActionscriptFileView::~ActionscriptFileView()
{
    // All three listeners hold a reference to this view, so each must stop before its members are
    // destroyed.
    m_executionListener.StopListening();
    m_breakpointListener.StopListening();
    m_unlinkListener.StopListening();
}

ActionscriptFileTargetSelector* ActionscriptFileView::TargetPopup() const
{
    // Null while there is no toolbar, so callers test the result.
    return GetToolbar() ? GetToolbar()->GetTargetPopup().get() : nullptr;
}

CSketchDoc* ActionscriptFileView::GetTargetDocument() const
{
    if (m_explicitTarget)
        return m_explicitTarget;
    ActionscriptFileTargetSelector* popup = TargetPopup();
    return popup ? popup->GetTargetDocument() : nullptr;
}

CSketchView* ActionscriptFileView::GetTargetView()
{
    CSketchDoc* target = GetTargetDocument();
    kestopro::Application* app = kestopro::Application::Get();
    return target && app ? app->GetSketchViewForSketchDoc(target) : nullptr;
}

void ActionscriptFileView::UpdateTargetDocument(CSketchDoc* document)
{
    // Stored before the code model is told, so GetTargetDocument already answers with the new
    // drawing during the notification. Passing null drops the pick and leaves the choice to the
    // popup.
    m_explicitTarget = document;
    CodeModelManager::NotifyProjectChanged(&GetTextDocument(), GetTextDocument().GetPathName(), document);
}

void ActionscriptFileView::DrawingUnlinked(const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    if (m_explicitTarget && SketchDocOf(message.document) == m_explicitTarget)
        m_explicitTarget = nullptr;
}

TextEditorHelpManager* ActionscriptFileView::GetHelpManager()
{
    return ActionscriptHelpManager::Instance();
}

void ActionscriptFileView::InitializeText(const std::string& utf8)
{
    m_loading = true;
    try {
        TextDocumentView::InitializeText(utf8);
    } catch (...) {
        // The flag must fall on failure too; left set, it would keep every later save point from
        // storing breakpoints.
        m_loading = false;
        throw;
    }
    m_loading = false;
    // Runs after the text is in place, as the markers need their lines to exist.
    LoadBreakpoints();
}

bool ActionscriptFileView::HandleNotification(nubratexteditor::UI_TextNotification* notification)
{
    if (notification && notification->code == nubratexteditor::UI_TextNotification::kSavePointReached && !m_loading)
        SaveBreakpoints();
    return false;
}

void ActionscriptFileView::NotifyBreakpointToggle(int line, bool set)
{
    BreakpointChangedMessage message;
    message.kind = BreakpointChangedMessage::kOneLine;
    // Sent without a shift, and BreakpointChanged sets its marker without one, so these messages
    // count lines as the editor does, unlike the sets exchanged with the debug manager.
    message.line = line;
    message.set = set;
    message.path = GetTextDocument().GetPathName();
    m_breakpoints.BroadcastMessage(message);
}

bool ActionscriptFileView::HandleFileSave()
{
    const bool saved = TextDocumentView::HandleFileSave();
    // After a failed save the stored message lines stay as they were, since the file on disk does
    // not have the new text.
    if (saved)
        if (ErrorMarkerKeeper* errors = ErrorMarkerKeeper::GetAppController())
            errors->SaveErrorInfo(this, GetTextDocument().GetPathName());
    return saved;
}

void ActionscriptFileView::HandleMessage(const orrin::app::DocStatusMessage& message)
{
    orrin::document::DocumentInterface* document = message.GetDocument();
    if (!document)
        return;
    ActionscriptFileTargetSelector* popup = TargetPopup();
    // Drawing documents are dealt with entirely in this block; what lies below it concerns this
    // view's own document.
    if (dynamic_cast<kestopro::KsDocument*>(document)) {
        CSketchDoc* drawing = SketchDocOf(document);
        if (!drawing)
            return;
        // With a pick in force the message is not passed to the popup, whose handler would select
        // the newly active drawing. The drawing only joins the list and the pick is selected
        // again.
        if (message.BecameActive() && m_explicitTarget) {
            if (popup) {
                popup->AddSketchDoc(drawing);
                popup->SelectSketchDoc(m_explicitTarget);
            }
            return;
        }
        // Forgotten before the popup hears of it, so the target becomes whatever the popup selects
        // next.
        if (message.IsClosing() && drawing == m_explicitTarget)
            m_explicitTarget = nullptr;
        if (popup)
            popup->ListenToMessage(message, drawing);
        return;
    }
    if (!message.IsClosing() || document != &GetTextDocument())
        return;
    m_unlinkListener.StopListening();
    if (popup)
        popup->DisableUnlinkListener();
    // Error info is kept by path, so a document without a file has none to unload.
    if (GetTextDocument().DoIsFileBacked())
        if (ErrorMarkerKeeper* errors = ErrorMarkerKeeper::GetAppController())
            errors->UnloadErrorInfo(this, nullptr, GetTextDocument().GetPathName());
}

void ActionscriptFileView::RegisterListener_BreakpointChangedMessage(
    orrin::messaging::Listener<const BreakpointChangedMessage&>& listener)
{
    m_breakpoints.AddListener(listener);
}

void ActionscriptFileView::LoadBreakpoints()
{
    const auto& file = GetTextDocument().GetFile();
    if (!file || !GetEditor())
        return;
    std::set<int> lines;
    CVrexDebugManager::Instance()->GetBreakPointsForFile(*file, lines);
    // Cleared first so that markers the debugger does not know disappear.
    GetEditor()->MarkerClearAll(UI_TextEditor_Kesto::kBreakpointMarker);
    for (int line : lines)
        GetEditor()->MarkerAdd(line - 1, UI_TextEditor_Kesto::kBreakpointMarker);
}

void ActionscriptFileView::SaveBreakpoints()
{
    const auto& file = GetTextDocument().GetFile();
    if (!file || !GetEditor())
        return;
    std::set<int> lines;
    for (int line = GetEditor()->MarkerNextPresent(0, UI_TextEditor_Kesto::kBreakpointMarker); line >= 0;
         line = GetEditor()->MarkerNextPresent(line + 1, UI_TextEditor_Kesto::kBreakpointMarker))
        lines.insert(line + 1);
    // Passed on even when empty, so that removing the last breakpoint reaches the debugger as
    // well.
    CVrexDebugManager::Instance()->SetBreakPointsForFile(*file, lines);
}

void ActionscriptFileView::BreakpointChanged(const BreakpointChangedMessage& message)
{
    if (message.frameScript || !GetEditor())
        return;
    // Handled before the path check because it applies to every file, whatever path the message
    // carries.
    if (message.kind == BreakpointChangedMessage::kAll) {
        GetEditor()->MarkerClearAll(UI_TextEditor_Kesto::kBreakpointMarker);
        return;
    }
    if (GetTextDocument().GetPathName() != message.path)
        return;
    if (message.kind == BreakpointChangedMessage::kAllOfFile)
        GetEditor()->MarkerClearAll(UI_TextEditor_Kesto::kBreakpointMarker);
    else if (message.set)
        GetEditor()->MarkerAdd(message.line, UI_TextEditor_Kesto::kBreakpointMarker);
    else
        GetEditor()->MarkerDelete(message.line, UI_TextEditor_Kesto::kBreakpointMarker);
}

void ActionscriptFileView::DebugExecutionChanged(const DebugExecutionChangedMessage& message)
{
    if (!GetEditor())
        return;
    // A location in another file clears the line here, so the mark goes when execution moves
    // elsewhere.
    if (message.hasLocation && message.path == GetTextDocument().GetPathName())
        GetEditor()->SetDebugExecutionLine(message.line);
    else
        GetEditor()->ClearDebugExecutionLine();
    // Start and end are tested apart from the location: a plain step sets neither and leaves the
    // read-only state alone. If both are set, the end wins.
    if (message.sessionStarted)
        GetEditor()->SetReadOnlyMode(true);
    if (message.sessionEnded)
        GetEditor()->SetReadOnlyMode(false);
}

} // namespace kestoauth
