// The script navigator's controller: it rebuilds the tree from a walk of
// the document whenever scripts, layers or pages change (500 ms after the
// first request of a burst, one rebuild pending at a time, and only while
// the panel and the tree are shown), selects the row of the keyframe that
// is active on the stage, navigates the stage to the row the author
// selects once the selection has rested for 475 ms (arrow keys through the
// tree navigate once, to the last row), and hands the keyboard to the
// editor on Return or Enter.
//
// The state (ActionscriptNavigatorState) remembers per document which rows
// the author closed and how far the tree was scrolled; a closed row stays
// closed after a rebuild and after a switch to another document and back.
// A document's entry goes when the document closes.
//
// The deferred calls run from the shell's timers, which go with the
// controller: a call queued before the controller goes does nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "SketchView/SelectionManager.h"
#include "AppFramework/SketchDocMessages.h"
#include "SketchView/SketchViewMessages.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/ui/Input.h"
#include "orrin/AppBase.h"
#include "orrin/Messaging.h"
#include "orrin/Timers.h"
#include "AppDocuments/Documents.h"

class CDocumentPage;
class CKestoObject;
class CPicFrame;
class CPicLayer;
class CSketchDoc;

namespace nubraui::controls {
class UI_MultiColumnTreeRow;
}

namespace kestoauth {

class ActionscriptFrameTab;
class ActionscriptNavigator;
class ActionscriptNavigatorNode;
class DocPageNode;
class TopLevelSymbolsNavNode;

// What a document's tree looked like: the open state of rows by their
// document object, and the part of the content in view.
class OpenStatePerDoc {
public:
    OpenStatePerDoc() = default;
    OpenStatePerDoc(const OpenStatePerDoc&) = delete;
    OpenStatePerDoc& operator=(const OpenStatePerDoc&) = delete;

    std::map<CKestoObject*, bool> openStates;
    // x, y, width, height; zero until first saved.
    float viewed[4] = {0, 0, 0, 0};
};

class ActionscriptNavigatorState
    : private orrin::messaging::Listener<const orrin::app::DocStatusMessage&>,
      private orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&> {
public:
    ActionscriptNavigatorState();
    ~ActionscriptNavigatorState() override;
    ActionscriptNavigatorState(const ActionscriptNavigatorState&) = delete;
    ActionscriptNavigatorState& operator=(const ActionscriptNavigatorState&) = delete;

    void BeginTracking(const std::shared_ptr<ActionscriptNavigator>& tree);
    void StopTracking();
    bool IsTracking() const { return m_tracking; }
    void OnRowOpenStateChanged(nubraui::controls::UI_MultiColumnTreeRow* row, bool open);
    void SaveNodeOpenState(ActionscriptNavigatorNode* row, bool open);
    // The remembered open state of the row's object; `found` tells whether
    // there is one.
    bool GetNodeOpenState(ActionscriptNavigatorNode* row, bool& found);
    // Closes the rows remembered closed (depth first), then scrolls the
    // remembered part into view.
    void RestoreNavigatorState();
    void RestoreNodeOpenState(ActionscriptNavigatorNode* row);
    OpenStatePerDoc& GetOpenStateForCurrentDoc();
    void DiscardStateForDoc(CSketchDoc* document);
    CSketchDoc* GetCurrentDoc() const { return m_currentDoc; }
    void SetCurrentDoc(CSketchDoc* document) { m_currentDoc = document; }
    bool HasStateForDoc(CSketchDoc* document) const { return m_states.count(document) != 0; }

private:
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;

    std::shared_ptr<ActionscriptNavigator> m_tree;
    bool m_tracking = false;
    CSketchDoc* m_currentDoc = nullptr;
    std::map<CSketchDoc*, std::unique_ptr<OpenStatePerDoc>> m_states;
};

class ActionscriptNavigatorController
    : private orrin::messaging::Listener<const ksadocmodel::messaging::NonEmptyActionContainerAddedMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::LayerChangedMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::LayerNameChangedMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::DocumentMediaListChangedMessage&>,
      private orrin::messaging::Listener<const kestopro::messaging::ActiveFrameChangedMessage&>,
      private orrin::messaging::Listener<const tarvel::ActionscriptContainerSelectionChangedMessage&>,
      private orrin::messaging::Listener<const DocumentPageChangedMessage&>,
      private orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
      private orrin::messaging::Listener<const orrin::app::DocStatusMessage&> {
public:
    static constexpr std::uint32_t kDelayMilliseconds = 500;
    static constexpr std::uint32_t kRestMilliseconds = 475;

    ActionscriptNavigatorController(ActionscriptFrameTab& panel, std::shared_ptr<ActionscriptNavigator> tree);
    ~ActionscriptNavigatorController() override;
    ActionscriptNavigatorController(const ActionscriptNavigatorController&) = delete;
    ActionscriptNavigatorController& operator=(const ActionscriptNavigatorController&) = delete;

    // Shows another document's scripts: rebuilt at once, scrolled to the top.
    void InitializeWithDocument(CSketchDoc* document);
    void TriggerUpdate();
    bool IsUpdatePending() const { return m_updatePending; }
    void RebuildTreeWithCurrentDoc();
    void RebuildTreeWithSketchDoc(CSketchDoc* document);
    void OnFrameAdded(CPicFrame* frame);
    DocPageNode* FindDocumentPageNode(CDocumentPage* page) const;
    void UpdateTreeSelectionFromFrame(CPicFrame* frame);
    void SelectNode(nubraui::controls::UI_MultiColumnTreeRow* row, bool scrollIntoView);
    // The row of a keyframe, or none.
    nubraui::controls::UI_MultiColumnTreeRow* FindFrameNode(CPicFrame* frame) const;
    void OnSelectionChanged(nubraui::controls::UI_MultiColumnTreeRow* row);
    void DelayNavigate();
    void DoNavigate();
    bool OnKeyEvent(const nubraui::ui::KeyboardEvent& event);
    void NavigatorResizeListener();
    void VisibilityChangeListener(bool visible);

    CSketchDoc* GetDocument() const { return m_document; }
    ActionscriptNavigatorState& GetState() { return m_state; }
    TopLevelSymbolsNavNode* GetSymbolsRow() const { return m_symbolsRow.get(); }
    int GetRebuildCount() const { return m_rebuilds; }
    int GetNavigationCount() const { return m_navigations; }
    // Whether a controller exists now (the deferred calls ask).
    static bool IsValidControllerInstance() { return sValidControllerInstance; }

private:
    void ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerAddedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::LayerChangedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::LayerNameChangedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::DocumentMediaListChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::ActiveFrameChangedMessage& message) override;
    void ListenToMessage(const tarvel::ActionscriptContainerSelectionChangedMessage& message) override;
    void ListenToMessage(const DocumentPageChangedMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;

    void SelectActiveFrame();
    void ClearRows();
    bool IsTreeShown() const;

    ActionscriptFrameTab& m_panel;
    std::shared_ptr<ActionscriptNavigator> m_tree;
    ActionscriptNavigatorState m_state;
    std::shared_ptr<TopLevelSymbolsNavNode> m_symbolsRow;
    // The rows of the pages in the tree (the walk looks each keyframe's up).
    std::unordered_map<CDocumentPage*, DocPageNode*> m_pageRows;
    CSketchDoc* m_document = nullptr;
    bool m_updatePending = false;
    bool m_building = false;
    bool m_treeShown = false;
    bool m_navigating = false;
    // Selecting rows for the stage is no selection of the author's.
    bool m_followingStage = false;
    std::uint32_t m_lastSelectionTime = 0;
    int m_rebuilds = 0;
    int m_navigations = 0;
    std::shared_ptr<std::function<void(bool)>> m_visibility;
    // The deferred rebuild and navigation: they go with the controller.
    orrin::uisupport::Timer m_rebuildTimer;
    orrin::uisupport::Timer m_navigateTimer;

    static inline bool sValidControllerInstance = false;
};

} // namespace kestoauth
