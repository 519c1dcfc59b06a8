// The Properties panel's manager: it follows the stage selection, the
// timeline's frame selection and the current tool, keeps the inspected
// selection (PISelection), decides the selection type that chooses the
// inspector's sections and hands it to the one PropertyInspector.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SketchView/SelectionManager.h"
#include "ObjectStore/FrameSelection.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"
#include "AppMessages/Messages.h"

class CLibraryController;
class CPicObj;
class CSketchDoc;
struct LibraryItemChangedMessage;
class CSketchView;
struct UnlinkSketchViewMessage;

namespace pellowhost {
class PellowPanel;
}

namespace kestopro::messaging {

// A tween was modified.
struct TweenModifiedMessage {
};
orrin::messaging::Broadcaster<const TweenModifiedMessage&>& GetTweenModifiedMessageBroadcaster();

} // namespace kestopro::messaging

namespace tarvel {

class PropertyInspector;

// Selection types: what the inspector shows sections for. Negative values
// are script-defined tools (their own tool id).
enum SelectionType : int {
    kSelectionTypeNone = 0,
    kSelectionTypeMovieClip = 1,
    kSelectionTypeButton = 2,
    kSelectionTypeGraphic = 3,
    kSelectionTypeShape = 4,
    kSelectionTypeDocument = 5,
    kSelectionTypeFrame = 6,
    kSelectionTypeGroup = 7,
    kSelectionTypeCompiledClip = 8,
    kSelectionTypeText = 9,
    kSelectionTypeVeldsparText = 10,
    kSelectionTypeVeldsparTextAlt = 11,
    kSelectionTypeComponent = 12,
    kSelectionTypeBitmap = 13,
    kSelectionTypeMixed = 14,
    kSelectionTypeRectanglePrimitive = 15,
    kSelectionTypeOvalPrimitive = 16,
    kSelectionTypeDrawingObject = 19,
    kSelectionTypeVideo = 20,
    kSelectionTypeMotionTween = 21,
    kSelectionTypeTweenFrame = 25,
    kSelectionTypeMixedSymbols = 26,
    kSelectionTypeRectangleTool = 27,
    kSelectionTypeOvalTool = 28,
    kSelectionTypeBrushTool = 29,
    kSelectionTypePenTool = 30,
    kSelectionTypeTextTool = 31,
    kSelectionTypeLineTool = 32,
    kSelectionTypeRectanglePrimitiveTool = 33,
    kSelectionTypeOvalPrimitiveTool = 34,
    kSelectionTypePencilTool = 35,
    kSelectionTypePaintBucketTool = 36,
    kSelectionTypeInkBottleTool = 37,
    kSelectionTypeDecoTool = 38,
    kSelectionTypeSprayBrushTool = 39,
    kSelectionTypeMagicWandTool = 40,
    kSelectionTypeVeldsparTextTool = 42,
};

// Object-kind ids that inspectable objects answer (GetPIID).
enum PIID : int {
    kPIIDBitmap = 1,
    kPIIDDocument = 3,
    kPIIDText = 4,
    kPIIDShape = 5,
    kPIIDSymbol = 6,
    kPIIDVideo = 9,
    kPIIDMotionPath = 16,
    kPIIDVeldsparText = 20,
    kPIIDObject = 21,
};

// The inspector's copy of the selection, read by every model. It forgets
// its view and document when they close.
class PISelection : public orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>,
                    public orrin::messaging::Listener<const UnlinkSketchViewMessage&> {
public:
    PISelection();
    ~PISelection() override;
    PISelection(const PISelection&) = delete;
    PISelection& operator=(const PISelection&) = delete;

    int SelectionCount() const { return static_cast<int>(objects.size()); }
    const SRECT& GetSelectedFrame() const { return selectedFrame; }
    void SetSelectedFrame(const SRECT& frame) { selectedFrame = frame; }
    void Clear();

    void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override;
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;

    CSketchView* view = nullptr;
    CSketchDoc* document = nullptr;
    SRECT selectedFrame{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    CPicObj* selectedObject = nullptr;
    std::vector<CPicObj*> objects;
    int frameSelectionFlag = 0;
    CFrameSelection frameSelection;
};

class PIManager : public std::enable_shared_from_this<PIManager>,
                  public orrin::messaging::Listener<const SelectionOrFocusChangedMessage&>,
                  public orrin::messaging::Listener<const ksadocmodel::messaging::SelectionDirtyMessage&>,
                  public orrin::messaging::Listener<const kestopro::messaging::TweenModifiedMessage&>,
                  public orrin::messaging::Listener<const ksadocmodel::messaging::MovieTargetChangedMessage&>,
                  public orrin::messaging::Listener<const LibraryItemChangedMessage&> {
public:
    // The one manager (null when there is none).
    static inline PIManager* sInstance = nullptr;

    // The panel that owns the manager (it may be null in tests).
    explicit PIManager(pellowhost::PellowPanel* panel);
    ~PIManager() override;
    PIManager(const PIManager&) = delete;
    PIManager& operator=(const PIManager&) = delete;

    pellowhost::PellowPanel* GetPanel() const { return m_panel; }
    PISelection& GetSelection() { return *m_selection; }
    PropertyInspector* GetInspector() const { return m_inspector.get(); }
    // The inspector, made on first need (a view the manager owns).
    PropertyInspector& GetOrCreateInspector();
    std::shared_ptr<PropertyInspector> GetInspectorRef() const { return m_inspector; }
    void PropertyInspectorDestroyed(PropertyInspector* inspector);

    void SuspendUpdates() { m_suspended = true; }
    void ResumeUpdates() { m_suspended = false; }
    bool UpdatesSuspended() const { return m_suspended; }

    // Computes the type, builds the inspector's sections for it and puts
    // the inspector into the panel.
    void ConstructPropertyInspector();

    // ----- selection type
    void _SetPIType(int* type);
    bool SelectionIsHomogenuous(const std::vector<CPicObj*>& objects) const;
    int GetFrameSelectionType(CSketchView* view);
    int GetPropertyInspectorForSymbol(CPicObj* object) const;
    int GetPropertyInspectorForShapeSelection(const std::vector<CPicObj*>& objects) const;
    // Whether a drag in the timeline's frame area runs now (the timeline
    // installs the test; none: never).
    static void SetFrameDragTest(std::function<bool()> test) { FrameDragTest() = std::move(test); }
    static bool FrameDragRuns() { return FrameDragTest() && FrameDragTest()(); }
    // Whether the timeline of a stage view plays (its track control is in
    // play mode; the timeline installs the test; none: never).
    static void SetTimelinePlayingTest(std::function<bool(CSketchView*)> test)
    {
        TimelinePlayingTest() = std::move(test);
    }
    static bool TimelinePlays(CSketchView* view) { return TimelinePlayingTest() && TimelinePlayingTest()(view); }

    // Whether the selection-dirty notice of a step's end leaves the panel
    // asking for the selection again when the end's own selection broadcast
    // has refreshed the inspector already (on by default): that refresh saw
    // all the step changed. Off, every notice asks again. For comparisons.
    static void SetSkipsRequestAfterStepRefresh(bool on);
    static bool SkipsRequestAfterStepRefresh();

    // ----- messages
    void ListenToMessage(const SelectionOrFocusChangedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::SelectionDirtyMessage& message) override;
    void ListenToMessage(const kestopro::messaging::TweenModifiedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::MovieTargetChangedMessage& message) override;
    // An item of the inspected document's library was redefined (a
    // component definition edited): the component parameters section
    // writes its values, reads the instance again and rebuilds its rows.
    void ListenToMessage(const LibraryItemChangedMessage& message) override;
    // Listens to the library of this document (none: to no library).
    void FollowLibraryOf(CSketchDoc* document);

private:
    static std::function<bool()>& FrameDragTest();
    static std::function<bool(CSketchView*)>& TimelinePlayingTest();
    int CurrentToolType() const;

    std::shared_ptr<PropertyInspector> m_inspector;
    pellowhost::PellowPanel* m_panel;
    std::unique_ptr<PISelection> m_selection;
    bool m_suspended = false;
    bool m_busy = false;
    // The step's end being told when a selection broadcast last refreshed
    // the inspector (CDocumentPage::StepEndBeingTold(), 0: none).
    std::uint64_t m_refreshedInStepEnd = 0;
};

} // namespace tarvel
