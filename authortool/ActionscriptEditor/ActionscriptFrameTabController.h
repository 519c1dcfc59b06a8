// The Actions panel's controller: which script the panel shows, and the
// script's text in step between the editor and the document.
//
// It follows the active stage view (the bound view) and shows the action
// container of that view's active keyframe (frameSelectionUtil's
// GetActiveFrame). Whenever the shown container changes, the outgoing
// script (what the user typed since its text was last stored, breakpoints,
// selection, scroll position) is first saved into its container and then
// the incoming one is loaded, with the editor's text-modified broadcaster
// held off: a switch is no edit. The editor never stores a text the user
// did not type: a text set from elsewhere (a script, an undo, a replace)
// reaches the editor and stays. Each container keeps its own editor
// document, so coming back to a keyframe finds its text with its own undo
// history.
//
// The script also reaches the document whenever anything reads a container
// whose buffer was edited (the container asks through an
// UpdateActionTextMessage) and when publishing or testing asks for it
// (PreActionContainerChange). Saving a script into the document opens no
// transaction and leaves no undo step; editing marks the active drawing
// document modified and gives the keyframe's page a new library date.
//
// With an active keyframe the editor is enabled and the toolbar names layer
// and frame; with a bound view but no single keyframe (frames of several
// layers or keyframes selected, a tween layer, a button's timeline) the
// editor is disabled with "Select a single frame to apply or view
// Actionscript."; without a view, disabled and silent.
#pragma once

#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewMessages.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/ui/Input.h"
#include "orrin/Messaging.h"
#include "AppDocuments/Documents.h"

class CActionContainer;
class CActionTextContainer;
class CDocumentPage;
class CPicFrame;

namespace nubratexteditor {
struct UI_TextNotification;
}

namespace kestoauth {

class ActionscriptFrameTab;

class ActionscriptFrameTabController
    : private orrin::messaging::Listener<const tarvel::ActionscriptContainerSelectionChangedMessage&>,
      private orrin::messaging::Listener<const kestopro::messaging::ActiveFrameChangedMessage&>,
      private orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::LayerChangedMessage&>,
      private orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::UpdateActionTextMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::LayerNameChangedMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::ActionTextContainerReleasedMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage&> {
public:
    // Shows no container, and hears containers going.
    explicit ActionscriptFrameTabController(ActionscriptFrameTab& panel);
    // Saves the shown script and shows no container.
    ~ActionscriptFrameTabController() override;
    ActionscriptFrameTabController(const ActionscriptFrameTabController&) = delete;
    ActionscriptFrameTabController& operator=(const ActionscriptFrameTabController&) = delete;

    // Registers the listeners, then binds the active stage view.
    void ConnectControls();
    void DocumentViewActivationChanged(CSketchView* view);
    void UpdateFrameSelection();
    void UpdateInspector();
    // Saves the shown script into its container (Publish, Test Movie and
    // Debug ask for it).
    void PreActionContainerChange();
    void PostActionContainerChange();
    // Shows the container (none too); nothing when it is shown already,
    // unless it is none.
    void SetActionContainer(CActionContainer* container);
    void UpdateActionContainerFromEditor(CActionTextContainer* container);
    void UpdateEditorFromActionContainer(CActionTextContainer* container);
    // Editor notifications: a changed character count gives the keyframe's
    // page a new library date. Always false.
    bool HandleNotification(nubratexteditor::UI_TextNotification* notification);
    bool HandleKeyEvent(const nubraui::ui::KeyboardEvent&) { return false; }
    // The editor's text is the shown script as the document last gave it
    // (shown, or set by a script, an undo or a replace), nothing typed since.
    bool EditorShowsTheDocumentsText() const { return m_shown && m_textFromDocument; }

    CActionContainer* GetShownContainer() const { return m_shown; }
    CPicFrame* GetActiveFrame() const { return m_activeFrame; }
    CSketchView* GetBoundView() const { return m_boundView; }
    CDocumentPage* GetBoundPage() const { return m_boundPage; }
    bool IsConnected() const { return m_connected; }

private:
    void ListenToMessage(const tarvel::ActionscriptContainerSelectionChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::ActiveFrameChangedMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::LayerChangedMessage& message) override;
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::UpdateActionTextMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::LayerNameChangedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::ActionTextContainerReleasedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage& message) override;

    // Saves the shown script, shows the container and loads it, with the
    // editor's text-modified broadcaster held off.
    void SwitchTo(CActionContainer* container);
    void FollowActiveFrame();

    ActionscriptFrameTab& m_panel;
    CDocumentPage* m_boundPage = nullptr;
    CSketchView* m_boundView = nullptr;
    CActionContainer* m_shown = nullptr;
    CPicFrame* m_activeFrame = nullptr;
    bool m_followBufferChanges = true;
    bool m_textFromDocument = false;
    bool m_connected = false;
};

} // namespace kestoauth
