/*
 * Answers what Find and Replace and the selection manager ask of the running application. The
 * environment keeps no state: questions about open or active documents look up the App anew and
 * give an empty list or null without one. The selection sources are plain functions that attach a
 * focus listener to the current panel workspace, detach it, and turn a focus message into the
 * manager's own panel kinds. Installing hands over these sources and a factory, through which
 * environments are made.
 */
#include "shell/ViewServices.h"

#include "FindReplace/FindReplaceManager.h"
#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "Utility/MasterHandlers.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"
#include "AppDocuments/KsDocument.h"
#include "AppDocuments/TextDocument.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"

namespace kestopro {

namespace {

using tarvel::SelectionManager;

class ApplicationEnvironment : public kestoauth::FindReplaceEnvironment
{
public:
    void GetOpenDocuments(std::vector<BaseDocument*>& out) override
    {
        // Cleared before the App is looked up, so that a caller's old list is not taken for the
        // answer when there is no App.
        out.clear();
        if (App* app = App::GetApp())
            app->GetAllOpenDocuments(out);
    }
    BaseDocument* GetActiveDocument() override
    {
        App* app = App::GetApp();
        return app ? app->GetActiveDocument() : nullptr;
    }
    CSketchDoc* GetDrawing(BaseDocument* document) override
    {
        // The cast gives null for a null document as well as for one of another type, so a script
        // document simply has no drawing.
        auto* drawing = dynamic_cast<KsDocument*>(document);
        return drawing ? drawing->GetSketchDoc() : nullptr;
    }
    CSketchView* GetActiveStageView() override
    {
        App* app = App::GetApp();
        return app ? app->GetActiveSketchView() : nullptr;
    }
    bool GetScriptText(BaseDocument* document, CString& text) override
    {
        auto* script = dynamic_cast<TextDocument*>(document);
        // On this path the caller's text is left as it was.
        if (!script)
            return false;
        // An open editor writes its text into the document first.
        script->GetRefreshBufferBroadcaster().BroadcastMessage(RefreshBufferMessage{script});
        text = CString::FromUtf8(script->GetBuffer());
        return true;
    }
    bool ReplaceScriptText(BaseDocument*, int, int, const CString&) override
    {
        // The edit belongs to the document's editor, which the panel
        // reaches; without it nothing is changed behind the editor's back.
        return false;
    }
    void BringToFront(BaseDocument* document) override
    {
        if (document)
            document->BringDocumentToFocus();
    }
    void FocusTab(BaseDocument* document) override
    {
        App* app = App::GetApp();
        // The focus request names no document, so it is made only when the given one is already
        // the active one; otherwise another document's tab would be asked.
        if (app && document && app->GetActiveDocument() == document)
            app->RequestDocumentTabTakeFocus(false);
    }
    void ShowMessage(const CString& text) override
    {
        SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
    }
};

SelectionManager::FocusedPanel FocusedPanelOf(const pellowhost::PellowTabPanelFocusChangedMessage& message)
{
    using Panel = SelectionManager::FocusedPanel;
    if (!message.panel)
        return Panel::kNone;
    switch (message.panel->GetTabType()) {
    case pellowhost::kTimelinePanel:
        return Panel::kTimeline;
    case pellowhost::kPropertiesPanel:
        return Panel::kProperties;
    case pellowhost::kToolsPanel:
        return Panel::kTools;
    case pellowhost::kActionsPanel:
        return Panel::kActions;
    case pellowhost::kStageViewTab:
        return Panel::kStage;
    // A panel of a kind not listed still counts as focused, unlike a message without a panel,
    // which gives kNone.
    default:
        return Panel::kOther;
    }
}

// The panel workspace is made anew by a second start in one process (each
// test of a window program): the selection manager attaches to the one
// there is now.
SelectionManager::Sources SelectionSources()
{
    SelectionManager::Sources sources;
    // Returns true only when this call added the listener. The check is against the present
    // workspace's broadcaster, so a repeated call does not add the listener twice, while a new
    // workspace still gets it. The plus sign turns the lambda into a plain function pointer.
    sources.attachToWorkspace = +[](SelectionManager::Sources::FocusListener& listener) {
        pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get();
        if (!workspace || listener.IsListeningTo(workspace->GetFocusBroadcaster()))
            return false;
        workspace->GetFocusBroadcaster().AddListener(listener);
        return true;
    };
    // Does nothing when the workspace has already gone.
    sources.detachFromWorkspace = +[](SelectionManager::Sources::FocusListener& listener) {
        if (pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get())
            workspace->GetFocusBroadcaster().RemoveListener(listener);
    };
    sources.focusedPanel = FocusedPanelOf;
    return sources;
}

} // namespace

std::unique_ptr<kestoauth::FindReplaceEnvironment> MakeFindReplaceEnvironment()
{
    return std::make_unique<ApplicationEnvironment>();
}

void InstallViewServices()
{
    SelectionManager::SetSources(SelectionSources());
    kestoauth::FindReplaceManager::SetApplicationEnvironmentFactory(MakeFindReplaceEnvironment);
}

} // namespace kestopro
