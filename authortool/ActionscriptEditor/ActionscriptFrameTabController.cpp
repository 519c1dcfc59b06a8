/*
 * Keeps the editor in step with the action container of the active frame. View, frame and layer
 * messages refresh m_boundView, m_boundPage and m_activeFrame and lead to UpdateInspector, which
 * calls SwitchTo when another container is wanted. SwitchTo stores the outgoing script's state in
 * its container, then attaches the incoming container's live buffer and restores its state. Text
 * goes back to a container only if it was edited in the editor, and into the editor only if it
 * differs. A released container is the exception: it is dropped without a save.
 */
#include "ActionscriptEditor/ActionscriptFrameTabController.h"

#include <memory>
#include <utility>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/FrameSelectionUtil.h"
#include "ActionscriptEditor/ErrorMarkers.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "mivrel/Time.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"

namespace kestoauth {

namespace msg = ksadocmodel::messaging;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;

ActionscriptFrameTabController::ActionscriptFrameTabController(ActionscriptFrameTab& panel) : m_panel(panel)
{
    SwitchTo(nullptr);
    // The release message is heard from construction on, not from ConnectControls on, because its
    // handler both clears pointers to the container and frees its live buffer.
    msg::GetActionTextContainerReleasedMessageBroadcaster().AddListener(*this);
}

ActionscriptFrameTabController::~ActionscriptFrameTabController()
{
    // The last save announces what it changes; nothing here hears it any more.
    using namespace orrin::messaging;
    // Each Listener base has its own StopListening, so the cast names the message type that is
    // being left.
    static_cast<Listener<const tarvel::ActionscriptContainerSelectionChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const kestopro::messaging::ActiveFrameChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const kestopro::DocumentViewActivationChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const msg::LayerChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const UnlinkSketchViewMessage&>&>(*this).StopListening();
    static_cast<Listener<const msg::LayerNameChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const msg::NonEmptyActionContainerRemovedMessage&>&>(*this).StopListening();
    // The editor must still exist here, since this stores the shown script. Release messages are
    // still heard at this point, so a container released during the save is still dropped from
    // m_shown.
    SwitchTo(nullptr);
    static_cast<Listener<const msg::UpdateActionTextMessage&>&>(*this).StopListening();
    static_cast<Listener<const msg::ActionTextContainerReleasedMessage&>&>(*this).StopListening();
}

void ActionscriptFrameTabController::ConnectControls()
{
    kestopro::Application* app = kestopro::Application::Get();
    if (app)
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    tarvel::SelectionManager::GetInstance()->GetActionscriptContainerBroadcaster().AddListener(*this);
    msg::GetLayerChangedMessageBroadcaster().AddListener(*this);
    GetUnlinkSketchViewBroadcaster().AddListener(*this);
    msg::GetNonEmptyActionContainerRemovedMessageBroadcaster().AddListener(*this);
    msg::GetUpdateActionTextMessageBroadcaster().AddListener(*this);
    msg::GetLayerNameChangedMessageBroadcaster().AddListener(*this);
    kestopro::messaging::GetActiveFrameChangedMessageBroadcaster().AddListener(*this);
    m_connected = true;
    // A view that was active before the panel opened is picked up here, without waiting for an
    // activation message. With no view, the else branch unbinds everything and UpdateInspector
    // disables the editor.
    if (CSketchView* view = app ? app->GetActiveSketchView() : nullptr) {
        DocumentViewActivationChanged(view);
    } else {
        m_boundPage = nullptr;
        m_boundView = nullptr;
        m_activeFrame = nullptr;
        SwitchTo(nullptr);
        UpdateInspector();
    }
}

void ActionscriptFrameTabController::SwitchTo(CActionContainer* container)
{
    // The editor's text-modified broadcasts are held until this function returns, so that loading
    // another script isn't announced as an edit.
    BroadcastHold hold(m_panel.GetEditor()->GetTextModifiedBroadcaster());
    PreActionContainerChange();
    // The assignment has to sit between the two calls: the first saves whatever m_shown points to,
    // the second loads whatever it points to.
    m_shown = container;
    PostActionContainerChange();
    m_textFromDocument = true;
}

void ActionscriptFrameTabController::SetActionContainer(CActionContainer* container)
{
    // Showing the same container again does nothing, which leaves cursor and scroll position
    // alone. Null always goes through, so that a caller can force the save.
    if (container && container == m_shown)
        return;
    SwitchTo(container);
}

void ActionscriptFrameTabController::PreActionContainerChange()
{
    if (!m_shown)
        return;
    // Everything below is read from the editor, which still holds the outgoing script's document.
    // The same reads after the new buffer is attached would store another script's state.
    UpdateActionContainerFromEditor(m_shown);
    const UI_TextEditor_KestoP& editor = m_panel.GetEditor();
    if (!editor)
        return;
    std::vector<int> lines;
    for (int line = editor->MarkerNextPresent(0, UI_TextEditor_Kesto::kBreakpointMarker); line >= 0;
         line = editor->MarkerNextPresent(line + 1, UI_TextEditor_Kesto::kBreakpointMarker))
        lines.push_back(line + 1);
    m_shown->UpdateBreakpoints(m_boundView ? m_boundView->GetDocument() : nullptr, lines.data(),
                               static_cast<int>(lines.size()));
    if (m_shown->IsActionContainerPicFrame())
        if (ErrorMarkerKeeper* errors = ErrorMarkerKeeper::GetAppController())
            errors->UnloadErrorInfo(&m_panel, static_cast<CFrameActionContainer*>(m_shown)->GetFrame(), {});
    std::pair<int, int> selection;
    m_panel.GetSelection(selection);
    m_shown->SetSelectionAndScroll(selection, editor->GetFirstVisibleLine());
}

void ActionscriptFrameTabController::PostActionContainerChange()
{
    if (!m_shown)
        return;
    const UI_TextEditor_KestoP& editor = m_panel.GetEditor();
    // A container shown before brings its own document, undo history included, and its text is
    // replaced only if the container's has changed since. On the first showing the document is
    // created and handed to the container.
    if (void* buffer = m_shown->GetLiveBuffer()) {
        m_panel.UpdateLiveBuffer(buffer);
        UpdateEditorFromActionContainer(m_shown);
    } else {
        m_shown->SetLiveBuffer(m_panel.CreateLiveBuffer(m_shown->GetActionText().Str()));
    }
    // MarkerToggle sets a mark only where there is none, so a mark left in a reused buffer would
    // be switched off by the loop. Clearing first makes the container's list decide.
    editor->MarkerClearAll(UI_TextEditor_Kesto::kBreakpointMarker);
    int count = 0;
    // The array returned by GetBreakpoints belongs to this function, and the unique_ptr frees it.
    // Entries below 1 are skipped because they would give a negative editor line.
    std::unique_ptr<int[]> lines(m_shown->GetBreakpoints(count));
    for (int i = 0; i < count; ++i)
        if (lines[i] >= 1)
            editor->MarkerToggle(lines[i] - 1, UI_TextEditor_Kesto::kBreakpointMarker);
    if (m_shown->IsActionContainerPicFrame())
        if (ErrorMarkerKeeper* errors = ErrorMarkerKeeper::GetAppController())
            errors->LoadErrorInfo(&m_panel, static_cast<CFrameActionContainer*>(m_shown)->GetFrame(), {});
    m_panel.UpdateStatusBar();
    m_panel.SetContentEnabled(true);
    m_panel.ShowInvalidSelectionMessage(false);
    std::pair<int, int> selection;
    int scroll = -1;
    m_shown->GetSelectionAndScroll(selection, scroll);
    // A container never shown before has neither.
    if (selection.first >= 0 && selection.second >= 0)
        m_panel.SetSelection(selection);
    if (scroll >= 0)
        editor->SetFirstVisibleLine(scroll);
    editor->RefreshLineNumbers();
    editor->InitializeSettings();
}

void ActionscriptFrameTabController::UpdateActionContainerFromEditor(CActionTextContainer* container)
{
    // Only the shown container's script is in the editor, and only what the
    // user typed there since the text was last stored goes back: a buffer
    // the user left alone may be older than the container (a script, an
    // undo or a replace set the text since), and is never written over it.
    if (!container || container != m_shown || container->GetSyncState() != CActionTextContainer::kLiveEdited)
        return;
    // Only a frame that sits on a layer is stored with quiet off. A frame without a layer, and a
    // container that isn't a frame's, are stored quietly.
    bool quiet = true;
    if (m_shown->IsActionContainerPicFrame()) {
        CPicFrame* frame = static_cast<CFrameActionContainer*>(m_shown)->GetFrame();
        quiet = !(frame && frame->Layer());
    }
    container->SetActionText(CString(UTF8to16(m_panel.GetText()).c_str()), quiet);
}

void ActionscriptFrameTabController::UpdateEditorFromActionContainer(CActionTextContainer* container)
{
    if (!container || container != m_shown)
        return;
    const std::string text = UTF16to8(container->GetActionText().Str());
    const UI_TextEditor_KestoP& editor = m_panel.GetEditor();
    // The buffer holds the text already (it was saved from it): its undo
    // history stays as it was.
    if (editor->GetText() == text)
        return;
    // SetText makes the editor send the same notifications as typing. With this flag off,
    // HandleNotification doesn't take the replacement for a user's edit.
    m_followBufferChanges = false;
    editor->CollectUndo(false);
    m_panel.SetText(text);
    // Steps recorded against the old text would undo into the new one.
    editor->EmptyUndoCollection();
    editor->CollectUndo(true);
    m_followBufferChanges = true;
    m_textFromDocument = true;
}

void ActionscriptFrameTabController::UpdateFrameSelection()
{
    m_activeFrame = frameSelectionUtil::GetActiveFrame(m_boundView);
}

void ActionscriptFrameTabController::UpdateInspector()
{
    CActionContainer* wanted = m_activeFrame ? &m_activeFrame->Actions() : nullptr;
    // If the frame's container is already shown, no switch is made, so a layer or frame message
    // doesn't disturb the user's cursor. With no active frame the switch to null saves and closes
    // the old script.
    if (!(wanted && wanted == m_shown))
        SwitchTo(wanted);
    // These calls must follow the switch, because PostActionContainerChange enables the content
    // and hides the prompt. The prompt appears only when a page is bound but no frame is active;
    // without a page the editor is just disabled. The frame label is set even without a switch,
    // since the layer's name or the frame's number may have changed.
    m_panel.SetContentEnabled(m_activeFrame != nullptr);
    m_panel.ShowInvalidSelectionMessage(!m_activeFrame && m_boundPage);
    m_panel.SetFrameInfo(m_activeFrame);
}

void ActionscriptFrameTabController::DocumentViewActivationChanged(CSketchView* view)
{
    if (view == m_boundView)
        return;
    m_activeFrame = nullptr;
    m_boundView = nullptr;
    m_boundPage = nullptr;
    // The old view's script is stored and closed before the new view is bound.
    SwitchTo(nullptr);
    m_boundView = view;
    if (view && view->GetPage()) {
        m_boundPage = view->GetPage();
        m_activeFrame = frameSelectionUtil::GetActiveFrame(view);
        UpdateInspector();
        return;
    }
    // A null view, or a view without a page, ends here: the binding made above is taken back and
    // UpdateInspector leaves the editor disabled with no prompt.
    m_activeFrame = nullptr;
    m_boundView = nullptr;
    m_boundPage = nullptr;
    SwitchTo(nullptr);
    UpdateInspector();
}

bool ActionscriptFrameTabController::HandleNotification(nubratexteditor::UI_TextNotification* notification)
{
    using Notification = nubratexteditor::UI_TextNotification;
    // Only inserted or deleted text makes the script the user's own; a modification without either
    // flag leaves the mark as it is.
    if (m_followBufferChanges && notification && notification->code == Notification::kModified &&
        (notification->modificationFlags & (Notification::kInsertText | Notification::kDeleteText)))
        m_textFromDocument = false;
    // The page's modification date moves only when the container reports that the change counted
    // and a frame is active.
    if (m_shown && m_followBufferChanges && m_shown->OnLiveBufferChanged(notification) && m_activeFrame)
        if (CDocumentPage* page = m_activeFrame->OwnerPage())
            page->SetModDateForLibrary(CTime::GetCurrentTime());
    return false;
}

void ActionscriptFrameTabController::FollowActiveFrame()
{
    // The view's page may have changed (a scene or symbol entered).
    if (m_boundView)
        m_boundPage = m_boundView->GetPage();
    UpdateFrameSelection();
    UpdateInspector();
}

// ----- Messages.

void ActionscriptFrameTabController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    DocumentViewActivationChanged(message.GetSketchView());
}

void ActionscriptFrameTabController::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // The null test matters: with no view bound, a message without a view would otherwise match.
    if (message.view && message.view == m_boundView)
        DocumentViewActivationChanged(nullptr);
}

void ActionscriptFrameTabController::ListenToMessage(const kestopro::messaging::ActiveFrameChangedMessage& message)
{
    if (message.view && message.view == m_boundView)
        FollowActiveFrame();
}

void ActionscriptFrameTabController::ListenToMessage(const tarvel::ActionscriptContainerSelectionChangedMessage&)
{
    FollowActiveFrame();
}

void ActionscriptFrameTabController::ListenToMessage(const msg::LayerChangedMessage&)
{
    FollowActiveFrame();
}

void ActionscriptFrameTabController::ListenToMessage(const msg::LayerNameChangedMessage&)
{
    FollowActiveFrame();
}

void ActionscriptFrameTabController::ListenToMessage(const msg::NonEmptyActionContainerRemovedMessage& message)
{
    if (m_activeFrame && message.container == &m_activeFrame->Actions())
        FollowActiveFrame();
}

void ActionscriptFrameTabController::ListenToMessage(const msg::UpdateActionTextMessage& message)
{
    if (!message.container)
        return;
    // Without fromScript the container is brought up to date from the editor, which does nothing
    // unless it is the shown one and has live edits. With fromScript the container already has the
    // newer text, and the editor reloads it.
    if (!message.fromScript)
        UpdateActionContainerFromEditor(message.container);
    else if (message.container == m_shown)
        UpdateEditorFromActionContainer(message.container);
}

void ActionscriptFrameTabController::ListenToMessage(const msg::ActionTextContainerReleasedMessage& message)
{
    CActionTextContainer* container = message.container;
    if (!container)
        return;
    // A shown container going without a message before (a new keyframe
    // undone): nothing is saved into it, and nothing keeps it.
    if (container == m_shown) {
        // m_shown is cleared directly and not through SwitchTo, which would first write the
        // editor's text and breakpoints into the container that is going away.
        BroadcastHold hold(m_panel.GetEditor()->GetTextModifiedBroadcaster());
        m_shown = nullptr;
        m_activeFrame = nullptr;
        m_panel.SetContentEnabled(false);
        m_panel.SetFrameInfo(nullptr);
    } else if (m_activeFrame && container == &m_activeFrame->Actions()) {
        // The container belongs to the active frame, so the frame pointer is dropped with it; a
        // later UpdateInspector would otherwise follow it.
        m_activeFrame = nullptr;
    }
    // The buffer is freed for a released container whether or not it is shown, after the pointers
    // to the container have been cleared.
    m_panel.ReleaseLiveBuffer(container->GetLiveBuffer());
}

} // namespace kestoauth
