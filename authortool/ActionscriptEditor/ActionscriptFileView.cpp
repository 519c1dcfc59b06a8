#include "ActionscriptEditor/ActionscriptFileView.h"

#include <set>

#include "ActionscriptEditor/ErrorMarkers.h"
#include "ActionscriptEditor/ScriptHelpManagers.h"
#include "Debugger/standin/VrexDebugManager.h"
#include "nubraui/texteditor/TextNotification.h"

namespace kestoauth {

ActionscriptFileView::ActionscriptFileView(kestopro::TextDocument& document) : TextDocumentView(document) {}

ActionscriptFileView::~ActionscriptFileView()
{
    m_executionListener.StopListening();
    m_breakpointListener.StopListening();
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
        m_loading = false;
        throw;
    }
    m_loading = false;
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
    message.line = line;
    message.set = set;
    message.path = GetTextDocument().GetPathName();
    m_breakpoints.BroadcastMessage(message);
}

bool ActionscriptFileView::HandleFileSave()
{
    const bool saved = TextDocumentView::HandleFileSave();
    if (saved)
        if (ErrorMarkerKeeper* errors = ErrorMarkerKeeper::GetAppController())
            errors->SaveErrorInfo(this, GetTextDocument().GetPathName());
    return saved;
}

void ActionscriptFileView::HandleMessage(const orrin::app::DocStatusMessage& message)
{
    if (!message.IsClosing() || message.GetDocument() != &GetTextDocument())
        return;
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
    CVrexDebugManager::Instance()->SetBreakPointsForFile(*file, lines);
}

void ActionscriptFileView::BreakpointChanged(const BreakpointChangedMessage& message)
{
    if (message.frameScript || !GetEditor())
        return;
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
    if (message.hasLocation && message.path == GetTextDocument().GetPathName())
        GetEditor()->SetDebugExecutionLine(message.line);
    else
        GetEditor()->ClearDebugExecutionLine();
    if (message.sessionStarted)
        GetEditor()->SetReadOnlyMode(true);
    if (message.sessionEnded)
        GetEditor()->SetReadOnlyMode(false);
}

} // namespace kestoauth
