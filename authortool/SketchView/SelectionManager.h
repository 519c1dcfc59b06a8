// What is selected and where the user works: the active stage view, its
// selected objects, the rectangle their transform handles span, the one
// timeline keyframe span selected, and which of the stage, the timeline or
// the tools panel has the focus. The manager listens to every source of a
// change and re-broadcasts the settled state once, only when it changed.
// Panels that show or edit the selection listen to it instead of to the
// many sources.
#pragma once

#include <memory>
#include <vector>

#include "SketchView/SelectionWalkKey.h"
#include "SketchView/SketchViewMessages.h"
#include "AppMessages/ToolMessages.h"
#include "ObjectStore/FrameSelection.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"

class CDocumentPage;
class CPicFrame;
class CPicObj;
class CPicShape;
class CSketchDoc;
class CSketchView;
struct ActiveToolChangedMessage;
struct SetTimelineHasFocusMessage;
struct UnlinkSketchViewMessage;

namespace kestopro {
class DocumentViewActivationChangedMessage;
namespace messaging {
struct UnlinkKsDocumentMessage;

} // namespace messaging
} // namespace kestopro

namespace ksadocmodel::messaging {
struct SelectionChangedMessage;
}
namespace pellowhost {
struct PellowTabPanelFocusChangedMessage;
}

// The timeline gained (or lost) the keyboard focus; its track control
// broadcasts it.
struct TimelineFocusChangedMessage {
    bool gained = false;
};
// The property inspector asks for the current selection again.
struct RequestRecentSelectionChangeMessage {
};

namespace tarvel {

// What the manager broadcasts.
struct SelectionOrFocusChangedMessage {
    CSketchView* view = nullptr;
    std::vector<CPicObj*> selected;
    CPicObj* transformObject = nullptr;
    CPicFrame* frame = nullptr;
    CFrameSelection frameSelection;
    int32_t focusKind = 0;
    SRECT bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    // The broadcast was forced although nothing changed.
    bool unchanged = false;
};
struct SelectionBoundsChangedMessage {
    SRECT bounds;
    MATRIX matrix;
};
struct ActionscriptContainerSelectionChangedMessage {
};

// The focus kinds of the record.
enum FocusKind : int32_t { kFocusOther = 0, kFocusTimeline = 1, kFocusStage = 2, kFocusTools = 3 };

// One state of the selection, copied by value.
struct ManagedSelection {
    ManagedSelection();

    CSketchView* view = nullptr;
    CSketchDoc* document = nullptr;
    int32_t transformCount = 0;
    SRECT bounds;
    bool shapeSelection = false;
    CPicObj* transformObject = nullptr;
    int32_t focusKind = 0;
    CPicFrame* frame = nullptr;
    CFrameSelection frameSelection;
    MATRIX matrix;
    std::vector<CPicObj*> selected;
    // The frames the last walk of the view found anything selected in, in
    // the walk's order, with the view and frame it walked (not compared).
    std::vector<CPicShape*> selectedFrames;
    CSketchView* walkedView = nullptr;
    int32_t walkedFrame = -1;
    bool walkedFrames = false;
    // What the view's selection walk read when that walk ended (its key;
    // a move measured by UpdateMovedSelection in a document whose key
    // still stood renews it).
    SketchSelectionWalkKey walkedKey;
    bool walkedKeyed = false;

    // The view's selection bounds (CSketchView::SelectionBounds over its
    // frames): from the frames the last walk found holding the selection
    // while the view's key is the one the walk read, else by a walk of
    // every frame.
    void ViewSelectionBounds(CSketchView* onView, SRECT* out) const;

    // Selected objects, transform target and bounds of the view; with
    // `useMatrix` the bounds are measured as moved by the record's matrix.
    void UpdateStageSelection(bool useMatrix);
    // The timeline's rectangular frame selection and the one span it lies in.
    void UpdateFrameSelection();
    // The union of the transform targets' bounds, their count and whether a
    // drawing has selected parts; answers the last selected object met.
    CPicObj* GetXFormObj(SRECT* bounds, int* count, bool* shapeSelection, const MATRIX* matrix);
    // UpdateStageSelection(true) for a move of the selection the record
    // last measured, in a document untouched since: the objects selected are
    // those found then, and only the frames found holding a selection are
    // measured again (false, the record left as it was, when the record was
    // measured in another view, at another frame, or by a walk that did not
    // note its frames, and while a text is edited).
    bool UpdateMovedSelection();
    // Whether a tool's move in an untouched document measures only the
    // frames holding the selection (on by default); off, every move walks
    // the view's frames. For comparisons.
    static void SetRemeasuresOnlySelectedFrames(bool on);
    static bool RemeasuresOnlySelectedFrames();
    // What a walk reads of one frame: adds the bounds of what is selected
    // in it (the objects as moved by `matrix`, null: none) and their count,
    // notes a selection of the drawing's parts and the last object met;
    // true when anything in the frame is selected.
    bool MeasureFrame(CPicShape* frameShape, const MATRIX* matrix, SRECT* bounds, int* count,
                      bool* shapeSelection, CPicObj** last);
    // The transform target and count when none was counted (an edited
    // text, or the first object selected).
    void FinishStageSelection(int count);
    // The bounds of `object` at the active frame as if `matrix` (null: none)
    // were applied, leaving the object and the undo history as they were,
    // also when the measuring throws.
    void GetMoviedObjFrame(CPicObj* object, const MATRIX* matrix, SRECT* out);

    bool operator==(const ManagedSelection& other) const;
    bool operator!=(const ManagedSelection& other) const { return !(*this == other); }
};

class SelectionManager
    : private orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
      private orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>,
      private orrin::messaging::Listener<const pellowhost::PellowTabPanelFocusChangedMessage&>,
      private orrin::messaging::Listener<const TimelineFocusChangedMessage&>,
      private orrin::messaging::Listener<const RequestRecentSelectionChangeMessage&>,
      private orrin::messaging::Listener<const ActiveToolChangedMessage&>,
      private orrin::messaging::Listener<const kestopro::messaging::ToolModifyingObjectMessage&>,
      private orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>,
      private orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
      private orrin::messaging::Listener<const ksadocmodel::messaging::SelectionChangedMessage&>,
      private orrin::messaging::Listener<const SetTimelineHasFocusMessage&>
{
public:
    // The one manager, made on the first call; it lives until the process
    // ends, and each call attaches it to the application, workspace and
    // tool manager made since.
    static SelectionManager* GetInstance();
    // A manager of its own (tests); it registers as the one would.
    SelectionManager();
    ~SelectionManager() override;
    SelectionManager(const SelectionManager&) = delete;
    SelectionManager& operator=(const SelectionManager&) = delete;

    const ManagedSelection& GetSelection() const { return m_selection; }
    CDocumentPage* GetCurrentPage() const { return m_currentPage; }

    orrin::messaging::Broadcaster<const SelectionOrFocusChangedMessage&>& GetSelectionOrFocusBroadcaster()
    {
        return m_selectionOrFocus;
    }
    orrin::messaging::Broadcaster<const SelectionBoundsChangedMessage&>& GetSelectionBoundsBroadcaster()
    {
        return m_bounds;
    }
    orrin::messaging::Broadcaster<const ActionscriptContainerSelectionChangedMessage&>&
    GetActionscriptContainerBroadcaster()
    {
        return m_actionscriptContainer;
    }
    // The sources that attach the manager themselves: the timeline's track
    // control and the property inspector panel.
    orrin::messaging::Listener<const TimelineFocusChangedMessage&>& TimelineFocusListener() { return *this; }
    orrin::messaging::Listener<const RequestRecentSelectionChangeMessage&>& RecentSelectionListener() { return *this; }

    // Recomputes the record and broadcasts when it changed (or with `force`).
    void Update(bool force);

    // The listeners, public for the sources that call them directly.
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::NewActivePageMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::SelectionChangedMessage& message) override;
    void ListenToMessage(const pellowhost::PellowTabPanelFocusChangedMessage& message) override;
    void ListenToMessage(const TimelineFocusChangedMessage& message) override;
    void ListenToMessage(const RequestRecentSelectionChangeMessage& message) override;
    void ListenToMessage(const ActiveToolChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage& message) override;
    void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override;
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    void ListenToMessage(const SetTimelineHasFocusMessage& message) override;

    // Makes `view` the active one as an activation message would (tests and
    // hosts without document views).
    void SetActiveView(CSketchView* view);

    // The panel a focus message of the panel host names.
    enum class FocusedPanel { kNone, kTimeline, kProperties, kTools, kActions, kStage, kOther };
    // What the manager follows above the view besides the application's
    // activations of document views (AppMessages/ApplicationViews.h): the
    // panel host's focus. The shell installs it as it starts
    // (shell/ViewServices.cpp); without it the manager hears no focus of a
    // panel.
    struct Sources {
        using FocusListener = orrin::messaging::Listener<const pellowhost::PellowTabPanelFocusChangedMessage&>;
        // The attach adds the listener to the workspace there is now unless
        // it listens to it already: true when it added it now. The detach
        // takes it away from the workspace there is now.
        bool (*attachToWorkspace)(FocusListener& listener) = nullptr;
        void (*detachFromWorkspace)(FocusListener& listener) = nullptr;
        FocusedPanel (*focusedPanel)(const pellowhost::PellowTabPanelFocusChangedMessage& message) = nullptr;
    };
    static void SetSources(const Sources& sources);

private:
    void AttachToSources();
    void Broadcast(bool unchanged);

    ManagedSelection m_selection;
    CDocumentPage* m_currentPage = nullptr;
    int32_t m_broadcastFocusKind = 0;
    bool m_registeredWithApp = false;
    bool m_registeredWithWorkspace = false;
    bool m_registeredWithTools = false;
    orrin::messaging::Broadcaster<const SelectionOrFocusChangedMessage&> m_selectionOrFocus;
    orrin::messaging::Broadcaster<const SelectionBoundsChangedMessage&> m_bounds;
    orrin::messaging::Broadcaster<const ActionscriptContainerSelectionChangedMessage&> m_actionscriptContainer;
};

} // namespace tarvel
