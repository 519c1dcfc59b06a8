/*
 * Runs a document tab from its first focus to its close, around one static pointer to the current
 * tab. Focus and activation events lead to SetCurrentPanel, which hands the view to the installed
 * DocumentViewTarget, and to AnnounceView, which tells the application. Closing can start from the
 * framework, from a message about the document or from the destructor, and m_closed keeps these
 * paths from repeating one another. Once it is set, GetDocument answers null and CloseAsTab goes
 * straight to the base class.
 */
#include "ui/workspace/DocumentTarvelPanel.h"

#include <memory>
#include <utility>

#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "ui/pellow/PellowTopLevelWindow.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/workspace/DocumentTabUtil.h"

namespace tarvel {

const std::string TabType_UIAutomationTestTab = "UIAutomationTab";

namespace {

DocumentViewTarget* s_viewTarget = nullptr;

// Focus given by a click (2) or by a document asking for it (3).
bool DocumentTabFocusReason(int reason)
{
    return reason == 2 || reason == 3;
}

} // namespace

// Neither target is told of the swap: a view that is already active reaches the new target only at
// a later tab change.
DocumentViewTarget* SetDocumentViewTarget(DocumentViewTarget* target)
{
    DocumentViewTarget* previous = s_viewTarget;
    s_viewTarget = target;
    return previous;
}

DocumentTarvelPanel::DocumentTarvelPanel(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView,
                                         bool flag)
    : PellowPanel(tabType, std::move(name), hostView, flag, true)
{
    orrin::app::DocumentApplication::GetDocStatusNotifier().AddListener(*this);
    kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster().AddListener(*this);
}

DocumentTarvelPanel::~DocumentTarvelPanel()
{
    // Virtual calls made from a destructor reach this class's versions, so a derived tab's
    // DeactivateView or CurrentPanelLeft does not run here.
    DeactivateView();
    if (s_currentDocViewPanel == this)
        s_currentDocViewPanel = nullptr;
    // A tab that goes without being closed takes its document along, unasked;
    // a modified document stays open (the application asks for it before it
    // quits), so no rebuild or teardown loses unsaved work.
    if (!m_closed && m_view && !m_view->GetDocument().DoIsDirty())
        if (kestopro::Application* app = kestopro::Application::Get())
            app->CloseSpecificDocument(&m_view->GetDocument(), true);
    // For a tab that went through DoClose this listener is already removed; the unlink listener
    // stays registered until the next line.
    orrin::app::DocumentApplication::GetDocStatusNotifier().RemoveListener(*this);
    kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster().RemoveListener(*this);
}

kestopro::BaseDocument* DocumentTarvelPanel::GetDocument()
{
    // The view pointer outlives the close, so m_closed has to be tested too; otherwise a closed
    // tab would still answer for its document.
    if (!m_view || m_closed)
        return nullptr;
    return &m_view->GetDocument();
}

void DocumentTarvelPanel::SetCurrentPanel()
{
    // A tab that is not created yet cannot become current, even when a click gives it the focus.
    if (s_currentDocViewPanel == this || !IsCreated())
        return;
    // The pointer changes before the old tab is told, so CurrentPanelLeft already sees the new tab
    // as the current one.
    DocumentTarvelPanel* previous = std::exchange(s_currentDocViewPanel, this);
    if (previous)
        previous->CurrentPanelLeft();
    if (DocumentViewTarget* target = s_viewTarget)
        target->ActivateView(m_view);
    ShowCurrentTabInWindowTitle();
}

void DocumentTarvelPanel::DeactivateView()
{
    if (s_currentDocViewPanel != this)
        return;
    // The application hears first, while this tab still counts as current. The call may lead to
    // another tab becoming current, hence the second test below: going on would wipe out that
    // tab's pointer and view.
    if (kestopro::Application* app = kestopro::Application::Get())
        app->NotifyDocumentViewActivationChanged(nullptr);
    if (s_currentDocViewPanel != this)
        return;
    if (DocumentViewTarget* target = s_viewTarget) {
        target->DeactivateView(m_view);
        target->ActivateView(nullptr);
    }
    // Cleared before the title is refreshed, so the title falls back to the application's name
    // alone.
    s_currentDocViewPanel = nullptr;
    CurrentPanelLeft();
    ShowCurrentTabInWindowTitle();
}

// A current tab labelled "Untitled-1" gives "Untitled-1 - Kesto Pro"; a missing host widget, a
// failed label read or an empty label gives "Kesto Pro". Without an application object the launch
// mode cannot be tested and the title is still set.
void DocumentTarvelPanel::ShowCurrentTabInWindowTitle()
{
    kestopro::Application* app = kestopro::Application::Get();
    pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get();
    if (!workspace || !workspace->GetMainTopLevelWindow() ||
        (app && app->GetLaunchMode() == kestopro::kLaunchModeSilkTest))
        return;
    // A tab in a window of its own (a Test Movie) leaves the main window
    // naming what it shows.
    DocumentTarvelPanel* current = s_currentDocViewPanel;
    if (current && current->IsFloating())
        return;
    std::u16string title = u"Kesto Pro";
    std::u16string label;
    if (current && current->GetHostWidget() &&
        PELLOWWidgetGetLabel(current->GetHostWidget(), 0, &label) == kPellowOK && !label.empty())
        title = label + u" - " + title;
    workspace->GetMainTopLevelWindow()->SetTitle(title);
}

void DocumentTarvelPanel::DoClose()
{
    // The tab may hold the last reference to itself through its place in
    // the workspace, which the close takes away.
    const std::shared_ptr<void> keep = weak_from_this().lock();
    // Removed first, so that a closing message sent while the tab is being taken down does not
    // start a second close.
    orrin::app::DocumentApplication::GetDocStatusNotifier().RemoveListener(*this);
    // Set before the steps below: from here on focus changes are ignored, and when CloseTab
    // reaches CloseAsTab, that method skips the document and only closes the panel.
    m_closed = true;
    DeactivateView();
    ReleaseAttachedDocument();
    pellowhost::PellowWorkspaceUtil::CloseTab(pellowhost::PellowWorkspace::Get(), this);
}

bool DocumentTarvelPanel::TerminatePanel()
{
    DeactivateView();
    if (m_closed)
        return true;
    // Fetched before ReleaseAttachedDocument, so the close still has its document if an override
    // lets the view go.
    kestopro::BaseDocument* document = GetDocument();
    if (!document)
        return false;
    ReleaseAttachedDocument();
    kestopro::Application* app = kestopro::Application::Get();
    return app && app->CloseSpecificDocument(document, true);
}

void DocumentTarvelPanel::ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    // The null test matters because GetDocument is null for a tab without a view, and two nulls
    // would compare equal.
    if (!m_closed && message.document && message.document == GetDocument())
        DoClose();
}

void DocumentTarvelPanel::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    if (m_closed || !message.IsClosing())
        return;
    // The cast gives null for a document of another kind, which must not match a tab that has no
    // document.
    auto* document = dynamic_cast<kestopro::BaseDocument*>(message.GetDocument());
    if (document && document == GetDocument())
        DoClose();
}

// Three cases: one of several tabs closes alone, the last tab closes its document and may be
// refused, and a tab that is closed already or has no document goes straight to the panel's own
// close.
bool DocumentTarvelPanel::CloseAsTab()
{
    if (!m_closed) {
        kestopro::BaseDocument* document = GetDocument();
        kestopro::Application* app = kestopro::Application::Get();
        // One of several tabs of a drawing: only this tab goes.
        if (document && app && document->IsKsDocument() && GetDocumentTabsOf(GetTabType(), document).size() > 1) {
            // DoClose sets m_closed, so the nested pass through this method skips this branch. The
            // counts and the window menu are refreshed afterwards, when the tab no longer counts,
            // and the focus goes to the active document's tab.
            DoClose();
            app->UpdateWindowCounts();
            app->UpdateDocumentsWindowMenu();
            if (auto* active = GetDocumentPanelForBaseDocument(app->GetActiveDocument()))
                pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(active, true, false);
            return true;
        }
        if (document && app) {
            // The closing message closes the tab (DoClose comes back here).
            if (!app->CloseSpecificDocument(document, false))
                return false;
            // True when the closing message has already run DoClose. If no message reached the
            // tab, it goes on and closes itself below.
            if (m_closed)
                return true;
        }
        m_closed = true;
        DeactivateView();
    }
    return PellowPanel::CloseAsTab();
}

std::u16string DocumentTarvelPanel::DocumentToolTipText()
{
    kestopro::BaseDocument* document = GetDocument();
    if (!document)
        return {};
    std::u16string text = document->GetPathName();
    return text.empty() ? document->GetModifiedTitle() : text;
}

void DocumentTarvelPanel::UpdateTabToolTip()
{
    SetToolTip(DocumentToolTipText());
}

void DocumentTarvelPanel::SetToolTip(const std::u16string& text)
{
    // Kept even when there is no host widget to label, so GetToolTip still answers.
    m_toolTip = text;
    SetTabToolTipLabel(m_toolTip);
}

void DocumentTarvelPanel::SetTabLabels(const std::u16string& text)
{
    if (PELLOWWidgetRef document = GetHostWidget()) {
        PELLOWWidgetChangeLabel(document, 0, text);
        PELLOWWidgetChangeLabel(document, 1, text);
    }
    if (s_currentDocViewPanel == this)
        ShowCurrentTabInWindowTitle();
}

void DocumentTarvelPanel::SetTabToolTipLabel(const std::u16string& text)
{
    if (PELLOWWidgetRef document = GetHostWidget())
        PELLOWWidgetChangeLabel(document, 2, text);
}

void DocumentTarvelPanel::SetName(const std::u16string& name)
{
    PellowPanel::SetName(name);
    SetTabLabels(name);
    ResetAutomationWindowTitle();
}

void DocumentTarvelPanel::ResetAutomationWindowTitle()
{
    kestopro::Application* app = kestopro::Application::Get();
    pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get();
    if (app && app->GetLaunchMode() == kestopro::kLaunchModeSilkTest && workspace &&
        workspace->GetMainTopLevelWindow())
        workspace->GetMainTopLevelWindow()->SetTitle(u"Corvane Kesto Professional");
}

PELLOWSize DocumentTarvelPanel::GetMinSize()
{
    // Index 0 takes the lower bound and index 1 the upper. Without a host widget both stay 0.
    float width[2] = {0, 0};
    float height[2] = {0, 0};
    if (PELLOWWidgetRef document = GetHostWidget()) {
        PELLOWDocumentGetWidthRange(document, &width[0], &width[1]);
        PELLOWDocumentGetHeightRange(document, &height[0], &height[1]);
    }
    return {width[0], height[0]};
}

PELLOWSize DocumentTarvelPanel::GetMaxSize()
{
    float width[2] = {0, 0};
    float height[2] = {0, 0};
    if (PELLOWWidgetRef document = GetHostWidget()) {
        PELLOWDocumentGetWidthRange(document, &width[0], &width[1]);
        PELLOWDocumentGetHeightRange(document, &height[0], &height[1]);
    }
    return {width[1], height[1]};
}

void DocumentTarvelPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    // Only a docked tab passes its size on as the framework's preferred one; a floating tab stops
    // here.
    if (IsFloating())
        return;
    if (PELLOWWidgetRef document = GetHostWidget()) {
        const nubraui::ui::RectF rect = UI_GetLocalRectF();
        PELLOWDocumentChangePreferredUnconstrainedSize(document, PELLOWSize{rect.width, rect.height});
    }
}

void DocumentTarvelPanel::UI_FocusChanged(bool focused)
{
    // Focus also moves while tabs are taken down. Without this test a tab on its way out could
    // become current again.
    if (m_closed || m_closing || IsDestroying())
        return;
    if (focused && DocumentTabFocusReason(UI_GetFocusReason()) && s_currentDocViewPanel != this)
        SetCurrentPanel();
    // Runs for other focus reasons too: with reason 1 the document becomes the active one although
    // the tab does not become the current one.
    if (focused)
        AnnounceView();
    PellowPanel::UI_FocusChanged(focused);
}

void DocumentTarvelPanel::BecomeCurrent()
{
    if (m_closed || m_closing || IsDestroying())
        return;
    SetCurrentPanel();
    AnnounceView();
}

void DocumentTarvelPanel::AnnounceView()
{
    if (m_view)
        if (kestopro::Application* app = kestopro::Application::Get()) {
            app->NotifyDocumentViewActivationChanged(m_view);
            app->SetActiveDocument(&m_view->GetDocument());
        }
}

std::int32_t DocumentTarvelPanel::HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary)
{
    switch (code) {
    case PellowFourCC("ddcl"): {
        if (!GetDocument())
            return kPellowNotHandled;
        // While this is set, focus changes and "dctg" events are ignored. It is cleared after a
        // refusal as well, or the surviving tab would stay deaf to both.
        m_closing = true;
        const bool closed = pellowhost::PellowWorkspaceUtil::CloseTab(pellowhost::PellowWorkspace::Get(), this);
        m_closing = false;
        // A close that went through is left to the framework to finish; 2 answers a refused one,
        // as when the save prompt is cancelled.
        return closed ? kPellowNotHandled : 2;
    }
    case PellowFourCC("dctg"): {
        if (m_closed || m_closing || IsDestroying() || !m_view)
            return kPellowNotHandled;
        // Stays false without a dictionary, and the event is then answered with 0 and changes
        // nothing.
        bool toggled = false;
        PELLOWWidgetRef view = nullptr;
        if (dictionary) {
            PELLOWDictionaryGetBool(dictionary, PellowFourCC("iztg"), &toggled);
            PELLOWDictionaryGetView(dictionary, PellowFourCC("diro"), &view);
        }
        if (toggled && pellowhost::PellowWorkspaceUtil::GetFocusedTabPanel() != this)
            pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(this, true, false);
        // The toolkit moved the focus into the tab as it came to the front
        // in place of the focused one: the tab is not current yet.
        else if (toggled && s_currentDocViewPanel != this)
            BecomeCurrent();
        return 0;
    }
    default: return PellowPanel::HandleHostEvent(code, context, dictionary);
    }
}

} // namespace tarvel
