/*
 * Carries the debugger's requests to the application, the stage and whichever debug panels are
 * open. Panels are looked up afresh on each call and no pointer to one is kept, so a report for a
 * closed panel is dropped and a query gets a default answer. The only state held between calls is
 * the saved workspace name, which EnterDebugWorkspace stores and LeaveDebugWorkspace uses and
 * clears.
 */
#include "shell/window/DebuggerHost.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "Debugger/panels/DebugConsole.h"
#include "Debugger/panels/VariablesPanel.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/ScriptSelector.h"
#include "ObjectStore/PicFrame.h"
#include "SWFExport/FrameDebugData.h"
#include "SWFExport/FrameScriptMap.h"
#include "SketchView/SketchView.h"
#include "revozodod/FileSupport.h"
#include "Utility/ChildProcess.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace kestopro {

// True means the task was queued, not that it has run. A queued call waits for the event loop even
// when the caller is already on the main thread, so don't rely on its effects right after this
// returns.
bool DebuggerHost::PostToMainThread(std::function<void()> task)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    return QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
}

CSketchView* DebuggerHost::ActiveView()
{
    return m_app.GetActiveSketchView();
}

CSketchDoc* DebuggerHost::SketchDocOf(orrin::document::DocumentInterface* document)
{
    // The cast gives null both for a null document and for one that is not a drawing, so callers
    // get nullptr in either case.
    auto* drawing = dynamic_cast<KsDocument*>(document);
    return drawing ? drawing->GetSketchDoc() : nullptr;
}

void DebuggerHost::EnterDebugWorkspace()
{
    // Read before the switch below, since afterwards the current panel set would be the debug one.
    // Without a panel manager the saved name stays as it was.
    if (pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance())
        m_savedWorkspace = manager->GetCurrentPanelSet();
    pellowhost::PellowWorkspaceUtil::SetCurrentWorkspace(u"Debug");
    m_app.RequestDocumentTabTakeFocus(false);
}

void DebuggerHost::LeaveDebugWorkspace()
{
    if (kestoauth::DebugConsole* console = kestoauth::DebugConsole::FindFirst())
        console->Shutdown();
    if (kestoauth::VariablesPanel* variables = kestoauth::VariablesPanel::FindFirst())
        variables->Shutdown();
    // The Actions panel shows the frame and inspector of the stage again
    // before the workspace it may leave with goes.
    if (kestoauth::ActionscriptFrameTab* actions = kestoauth::ActionscriptFrameTab::FindOpenPanel())
        if (kestoauth::ActionscriptFrameTabController* controller = actions->GetController()) {
            controller->UpdateFrameSelection();
            controller->UpdateInspector();
        }
    // An empty name means nothing was saved on entry, and the current workspace then stays.
    if (!m_savedWorkspace.empty())
        pellowhost::PellowWorkspaceUtil::SetCurrentWorkspace(m_savedWorkspace);
    // Cleared so that leaving a second time doesn't switch workspaces again.
    m_savedWorkspace.clear();
    m_app.RequestDocumentTabTakeFocus(false);
}

void DebuggerHost::BringToFront(const std::u16string& application)
{
    CSketchView::HarrowbyBringToFront(CString(application));
}

void DebuggerHost::OpenWith(const std::u16string& file, const std::u16string& application)
{
    if (application.empty())
        return;
    utility::StartProgram(CString(application).ToUtf8(), {CString(file).ToUtf8()}, false);
}

bool DebuggerHost::OpenScriptFile(const std::u16string& path)
{
    revozodod::filesupport::File file(path);
    return m_app.OpenDocument(&file) != nullptr;
}

bool DebuggerHost::ShowFrameOfScript(void* frameDebugData)
{
    // The cast is unchecked: the caller must pass a CFrameDebugData pointer or null.
    const auto* data = static_cast<const CFrameDebugData*>(frameDebugData);
    CPicFrame* frame = data ? data->GetPicFrame() : nullptr;
    if (!frame)
        return false;
    // The page recorded with the script wins; the frame's own page serves when there is no script
    // or it names no page.
    CDocumentPage* page = data->script && data->script->m_page ? data->script->m_page : frame->OwnerPage();
    return CScriptSelector::ActivateFrame(frame->OwnerDoc(), page, frame);
}

bool DebuggerHost::IsCallStackPanelOpen()
{
    return kestoauth::DebugConsole::FindFirst() != nullptr;
}

void DebuggerHost::EnableCallStackTree(bool enable)
{
    if (kestoauth::DebugConsole* console = kestoauth::DebugConsole::FindFirst())
        console->EnablePanelTree(enable);
}

void DebuggerHost::UpdateTopFrame(const std::u16string& stackXML)
{
    if (kestoauth::DebugConsole* console = kestoauth::DebugConsole::FindFirst())
        console->UpdateTopFrame(stackXML);
}

int DebuggerHost::ActiveStackIndex()
{
    kestoauth::DebugConsole* console = kestoauth::DebugConsole::FindFirst();
    // With no console open the index is -1.
    return console ? console->ActiveStackIndex() : -1;
}

void DebuggerHost::UpdateVariables(int kind, const std::u16string& xml)
{
    kestoauth::VariablesPanel* panel = kestoauth::VariablesPanel::FindFirst();
    if (!panel)
        return;
    // A kind other than these three is ignored.
    if (kind == kNotifyVariables)
        panel->UpdateVariables(xml);
    else if (kind == kNotifyMembers)
        panel->UpdateMembers(xml);
    else if (kind == kNotifyExpandedMembers)
        panel->UpdateExpandedMembers(xml);
}

} // namespace kestopro
