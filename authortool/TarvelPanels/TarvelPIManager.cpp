/*
 * Turns each selection broadcast into one integer, the selection type, that tells the inspector
 * which sections to show. The broadcast handler copies the message into the PISelection;
 * _SetPIType then reads that copy, the frame span under the timeline's focus and the current tool,
 * and the result goes to SetSelectionType. Opening the panel and modifying a tween take the same
 * path through _SetPIType without a new copy. The manager owns the inspector, and the stage
 * reaches the manager through the static sInstance. The flags m_suspended and m_busy hold back the
 * tween and library handlers, while a selection broadcast is followed regardless of them.
 */
#include "TarvelPanels/TarvelPIManager.h"

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "TarvelPanels/PIComponentModel.h"
#include "TarvelPanels/PIComponentParameters.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "AppDocuments/Documents.h"
#include "AppDocuments/KsDocument.h"
#include "ui/pellow/PellowPanel.h"

namespace kestopro::messaging {

orrin::messaging::Broadcaster<const TweenModifiedMessage&>& GetTweenModifiedMessageBroadcaster()
{
    // Built on the first call, so a listener may subscribe from any constructor without depending
    // on the order in which statics are initialised.
    static orrin::messaging::Broadcaster<const TweenModifiedMessage&> broadcaster;
    return broadcaster;
}

} // namespace kestopro::messaging

namespace tarvel {

namespace {

// The layer directly below one in the timeline's rows.
CPicLayer* LayerBelow(CPicLayer* layer)
{
    // A null layer gives null, so the row walk in GetFrameSelectionType can step past the last row
    // and simply stop.
    CPicObj* below = layer ? layer->GetPrev() : nullptr;
    return below ? below->GetCPicLayerPtr() : nullptr;
}

bool HasEmptyBounds(CPicObj* object)
{
    CPicBounds bounds;
    object->GetBounds(&bounds);
    // The left edge alone is compared: an xmin of rectEmptyValue marks the whole rectangle as
    // empty.
    return bounds.m_rect.xmin == rectEmptyValue;
}

// One group is what is selected on the stage.
bool GroupSelected(const std::vector<CPicObj*>& objects)
{
    // Several selected groups do not pass here; they go on to the object-kind switch in
    // _SetPIType.
    if (objects.size() != 1)
        return false;
    // Primitive rectangles and ovals and drawing objects have selection types of their own, so
    // they are ruled out before IsGroup counts. A null object fails the cast and answers false.
    auto* shape = dynamic_cast<CPicShape*>(objects.front());
    return shape && !shape->IsPicRect() && !shape->IsPicOval() && shape->IsGroup() && !shape->GetMultiPicObj();
}

} // namespace

// ---------------------------------------------------------------------------
// PISelection

PISelection::PISelection()
{
    // view and document are raw pointers that the selection does not own; these two notices are
    // what lets it drop them when their targets close.
    orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>::ListenTo(
        kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster());
    orrin::messaging::Listener<const UnlinkSketchViewMessage&>::ListenTo(GetUnlinkSketchViewBroadcaster());
}

PISelection::~PISelection()
{
    frameSelection.Clear();
}

// Goes back to the state of a new selection. With view null, _SetPIType returns at once and the
// caller's starting type stands.
void PISelection::Clear()
{
    frameSelection.Clear();
    frameSelectionFlag = 0;
    objects.clear();
    selectedObject = nullptr;
    selectedFrame = {rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    document = nullptr;
    view = nullptr;
}

void PISelection::ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    // IsKsDocument has to be true before the static_cast below. The selection keeps the inner
    // CSketchDoc, so that is what gets compared, not the message's own document.
    if (!document || !message.document || !message.document->IsKsDocument())
        return;
    if (static_cast<kestopro::KsDocument*>(message.document)->GetSketchDoc() == document)
        Clear();
}

void PISelection::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // Testing view first keeps a message with a null view from matching a selection that is
    // already cleared.
    if (view && message.view == view)
        Clear();
}

// ---------------------------------------------------------------------------
// PIManager

PIManager::PIManager(pellowhost::PellowPanel* panel) : m_panel(panel), m_selection(std::make_unique<PISelection>())
{
    // The manager constructed last becomes the instance; the destructor allows for an older one
    // going away afterwards.
    sInstance = this;
    orrin::messaging::Listener<const kestopro::messaging::TweenModifiedMessage&>::ListenTo(
        kestopro::messaging::GetTweenModifiedMessageBroadcaster());
    // Without a SelectionManager no selection broadcast is followed. The library listener is not
    // set up here either: FollowLibraryOf attaches it once a document is known.
    if (SelectionManager* selection = SelectionManager::GetInstance())
        orrin::messaging::Listener<const SelectionOrFocusChangedMessage&>::ListenTo(
            selection->GetSelectionOrFocusBroadcaster());
    orrin::messaging::Listener<const ksadocmodel::messaging::SelectionDirtyMessage&>::ListenTo(
        ksadocmodel::messaging::GetSelectionDirtyMessageBroadcaster());
    orrin::messaging::Listener<const ksadocmodel::messaging::MovieTargetChangedMessage&>::ListenTo(
        ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster());
    // The stage's VCR steps hold the manager and suspend its updates.
    CSketchView::s_suspendInspectorUpdates = []() -> std::shared_ptr<void> {
        // The hook captures nothing and reads sInstance on each call, so it may stay installed
        // after a manager is gone and then answers null.
        PIManager* manager = sInstance;
        if (!manager)
            return nullptr;
        manager->SuspendUpdates();
        // Holding a reference keeps the manager alive for as long as the token exists. The lock
        // gives null when the manager is not owned by a shared_ptr.
        std::shared_ptr<PIManager> held = manager->weak_from_this().lock();
        // The token points at nothing and exists for its deleter, which a shared_ptr runs even for
        // a null pointer once the last copy goes. It therefore tests false, although it holds the
        // suspension. The sInstance check leaves a manager alone that has since been replaced.
        return std::shared_ptr<void>(nullptr, [manager, held](void*) {
            if (sInstance == manager)
                manager->ResumeUpdates();
        });
    };
}

PIManager::~PIManager()
{
    // A newer manager may already have taken the slot, and its pointer must stay.
    if (sInstance == this)
        sInstance = nullptr;
    // Listening ends before the members are released, so that no message can reach a handler that
    // reads m_selection or m_inspector during teardown.
    orrin::messaging::Listener<const SelectionOrFocusChangedMessage&>::StopListening();
    orrin::messaging::Listener<const ksadocmodel::messaging::SelectionDirtyMessage&>::StopListening();
    orrin::messaging::Listener<const kestopro::messaging::TweenModifiedMessage&>::StopListening();
    orrin::messaging::Listener<const ksadocmodel::messaging::MovieTargetChangedMessage&>::StopListening();
    orrin::messaging::Listener<const LibraryItemChangedMessage&>::StopListening();
    // Others may hold the inspector through GetInspectorRef and outlive the manager, so its link
    // back is cut before the reference is dropped. The selection, which the inspector's models
    // read, goes after it.
    if (m_inspector)
        m_inspector->ForgetManager();
    m_inspector.reset();
    m_selection.reset();
}

std::function<bool()>& PIManager::FrameDragTest()
{
    // Empty until the timeline installs a test; FrameDragRuns checks for that before it calls, so
    // no test means no drag.
    static std::function<bool()> test;
    return test;
}

std::function<bool(CSketchView*)>& PIManager::TimelinePlayingTest()
{
    static std::function<bool(CSketchView*)> test;
    return test;
}

PropertyInspector& PIManager::GetOrCreateInspector()
{
    if (!m_inspector)
        m_inspector = std::make_shared<PropertyInspector>(this);
    return *m_inspector;
}

void PIManager::PropertyInspectorDestroyed(PropertyInspector* inspector)
{
    // A notice about another inspector leaves the current one in place.
    if (m_inspector.get() == inspector)
        m_inspector.reset();
}

void PIManager::ConstructPropertyInspector()
{
    // Starts from None rather than Document: with no view, _SetPIType leaves the value as it is,
    // and the panel opens without a document type.
    int type = kSelectionTypeNone;
    _SetPIType(&type);
    PropertyInspector& inspector = GetOrCreateInspector();
    // The type is set before the controls container is made, so the container is created for the
    // right sections.
    inspector.SetSelectionType(type);
    inspector.CreateControlsContainer();
    if (m_panel)
        m_panel->AttachPanelContents(&inspector);
}

int PIManager::CurrentToolType() const
{
    const PIToolSide& tools = ToolSide();
    // An unset currentToolType counts as 0, which means no tool throughout this class.
    const int type = tools.currentToolType ? tools.currentToolType() : 0;
    // A tool none of whose sections is registered has none to show: the
    // panel shows what it shows without a tool instead of nothing.
    if (type != 0 && m_inspector && !m_inspector->HasSectionsFor(type))
        return 0;
    return type;
}

// Writes the type through the pointer. With no view the caller's value stays; past that point
// Document is the fallback for every case that sets nothing else. The order decides: a frame
// selection wins over objects, and the bare tool counts when no object is selected.
void PIManager::_SetPIType(int* type)
{
    PISelection& selection = *m_selection;
    if (!selection.view)
        return;
    *type = kSelectionTypeDocument;
    if (selection.frameSelectionFlag == 1) {
        *type = GetFrameSelectionType(selection.view);
        return;
    }
    if (selection.objects.empty()) {
        // Compared with 0 and not tested for a positive value, because script-defined tools have
        // negative ids.
        if (const int tool = CurrentToolType(); tool != 0)
            *type = tool;
        return;
    }
    if (!SelectionIsHomogenuous(selection.objects)) {
        *type = kSelectionTypeMixed;
        return;
    }
    // Asked before the switch, because GetPropertyInspectorForShapeSelection never answers Group.
    if (GroupSelected(selection.objects)) {
        *type = kSelectionTypeGroup;
        return;
    }
    CPicObj* first = selection.objects.front();
    // A lone null object keeps Document. A null at the front of several objects has already been
    // answered as Mixed above.
    if (!first)
        return;
    // A kind without a case, such as kPIIDObject, keeps the Document type set at the top.
    switch (first->GetPIID()) {
    case kPIIDBitmap:
        *type = kSelectionTypeBitmap;
        break;
    case kPIIDDocument:
        *type = kSelectionTypeDocument;
        break;
    // For example, tool 0, 31 or 42 gives Text, 9, while a current brush tool, 29, gives 29
    // although a text box is selected.
    case kPIIDText: {
        // Classic text is shown by its own sections with either text tool:
        // the rich text tool's sections edit only rich text, and a box the
        // rich text tool drags out is classic text.
        const int tool = CurrentToolType();
        *type = (tool == 0 || tool == kSelectionTypeTextTool || tool == kSelectionTypeVeldsparTextTool)
                    ? kSelectionTypeText
                    : tool;
        break;
    }
    case kPIIDVeldsparText: {
        // Rich text has its own sections, as classic text has.
        const int tool = CurrentToolType();
        *type = (tool == 0 || tool == kSelectionTypeTextTool || tool == kSelectionTypeVeldsparTextTool)
                    ? kSelectionTypeVeldsparText
                    : tool;
        break;
    }
    case kPIIDShape:
        *type = GetPropertyInspectorForShapeSelection(selection.objects);
        break;
    case kPIIDSymbol: {
        // Folds the kinds into one type. Movie clip, button and graphic (1, 2, 3) give 1, then
        // MixedSymbols, 26, and stay there. A movie clip followed by a component (1, 12) gives
        // Mixed, 14.
        const int first_type = GetPropertyInspectorForSymbol(first);
        int result = first_type;
        for (CPicObj* object : selection.objects) {
            const int kind = GetPropertyInspectorForSymbol(object);
            if (kind == first_type)
                continue;
            // Components and compiled clips are not counted as symbol kinds here, so next to a
            // different kind they lead to Mixed.
            const bool symbolKind = kind == kSelectionTypeMovieClip || kind == kSelectionTypeButton ||
                                    kind == kSelectionTypeGraphic;
            const bool symbolsSoFar = result == kSelectionTypeMovieClip || result == kSelectionTypeButton ||
                                      result == kSelectionTypeGraphic || result == kSelectionTypeMixedSymbols;
            if (symbolKind && symbolsSoFar) {
                result = kSelectionTypeMixedSymbols;
            } else {
                result = kSelectionTypeMixed;
                // Mixed is final: no later object could change it.
                break;
            }
        }
        *type = result;
        break;
    }
    case kPIIDVideo:
        *type = kSelectionTypeVideo;
        break;
    case kPIIDMotionPath:
        *type = kSelectionTypeMotionTween;
        break;
    default:
        break;
    }
}

// Compares each object with the first, by IsScreenObj and by GetPIID. None or one is homogeneous;
// a null first object of several is not. Later objects that are null or have empty bounds are
// passed over, so they cannot make a selection mixed.
bool PIManager::SelectionIsHomogenuous(const std::vector<CPicObj*>& objects) const
{
    if (objects.size() < 2)
        return true;
    CPicObj* first = objects.front();
    if (!first)
        return false;
    bool same = true;
    for (size_t i = 1; i < objects.size() && same; ++i) {
        CPicObj* object = objects[i];
        if (!object || HasEmptyBounds(object))
            continue;
        same = object->IsScreenObj() == first->IsScreenObj() && object->GetPIID() == first->GetPIID();
    }
    // Two or more video instances count as a mixed selection.
    if (same && first->IsPicVideoStream())
        same = false;
    return same;
}

int PIManager::GetPropertyInspectorForSymbol(CPicObj* object) const
{
    if (!object)
        return kSelectionTypeMixedSymbols;
    // Component and compiled clip are settled before the behaviour is read, so an object that is
    // also a symbol still gets the more specific type.
    if (object->IsComponent())
        return kSelectionTypeComponent;
    if (object->IsPicSwf())
        return kSelectionTypeCompiledClip;
    if (!object->IsPicSymbol())
        return kSelectionTypeMixedSymbols;
    // The cast relies on the IsPicSymbol test just above.
    switch (static_cast<CPicSymbol*>(object)->GetBehavior()) {
    case 0:
        return kSelectionTypeGraphic;
    case 1:
        return kSelectionTypeButton;
    case 2:
        return kSelectionTypeMovieClip;
    default:
        return kSelectionTypeMixedSymbols;
    }
}

int PIManager::GetPropertyInspectorForShapeSelection(const std::vector<CPicObj*>& objects) const
{
    // Answers for one object. A current primitive tool shapes the answer: for a rectangle, tool 0
    // or 33 gives RectanglePrimitive, tool 34 gives OvalPrimitive, and another tool such as 29
    // gives its own id. A drawing object is answered first, whatever the tool.
    auto kindOf = [this](CPicObj* object) {
        if (!object)
            return static_cast<int>(kSelectionTypeShape);
        if (object->GetMultiPicObj())
            return static_cast<int>(kSelectionTypeDrawingObject);
        if (object->IsPicRect()) {
            const int tool = CurrentToolType();
            if (tool == 0 || tool == kSelectionTypeRectanglePrimitiveTool)
                return static_cast<int>(kSelectionTypeRectanglePrimitive);
            return tool == kSelectionTypeOvalPrimitiveTool ? static_cast<int>(kSelectionTypeOvalPrimitive) : tool;
        }
        if (object->IsPicOval()) {
            const int tool = CurrentToolType();
            if (tool == 0 || tool == kSelectionTypeOvalPrimitiveTool)
                return static_cast<int>(kSelectionTypeOvalPrimitive);
            return tool == kSelectionTypeRectanglePrimitiveTool ? static_cast<int>(kSelectionTypeRectanglePrimitive)
                                                                : tool;
        }
        return static_cast<int>(kSelectionTypeShape);
    };
    if (objects.empty())
        return kSelectionTypeShape;
    // One differing object makes the whole selection a plain Shape. A rectangle and an oval give
    // 15 and 16 without a tool, hence Shape, 4; with tool 34 both give 16 and the answer is 16.
    const int first = kindOf(objects.front());
    for (size_t i = 1; i < objects.size(); ++i)
        if (kindOf(objects[i]) != first)
            return kSelectionTypeShape;
    return first;
}

int PIManager::GetFrameSelectionType(CSketchView* view)
{
    // While frames are being dragged the type shown so far is kept, so the sections are not
    // rebuilt at each step of the drag. The panel then polls for the end of the drag and requests
    // the selection again.
    if (m_inspector && FrameDragRuns()) {
        if (auto* panel = dynamic_cast<PIPanel*>(m_panel))
            panel->AskAgainAfterFrameDrag();
        return m_inspector->GetSelectionType();
    }
    CFrameSelectionList* list = view ? view->GetFrameSelectionList() : nullptr;
    // Document doubles here as "no kind seen yet", which is also the answer when there is no
    // selection list.
    int answer = kSelectionTypeDocument;
    if (!list)
        return answer;
    CFrameSelectionIter iter(*list);
    while (CFrameSelection* span = iter.GetNext()) {
        CPicLayer* layer = span->layer;
        // The last frame is inclusive: a span from frame 10 with a count of 5 ends at 14. A count
        // of 0 is taken as 1 and ends at 10.
        const int last = span->firstFrame + std::max(span->frameCount, 1) - 1;
        for (int row = 0; row < std::max(span->layerCount, 1) && layer; ++row, layer = LayerBelow(layer)) {
            int running = answer;
            bool mismatch = false;
            int offset = 0;
            CPicFrame* frame = layer->FindFrame(span->firstFrame, &offset);
            // Counting starts at the found frame's own number, not at the selection's first frame,
            // so that adding durations lands on the starts of later frames. A frame that starts at
            // 4 and lasts 10 leads to 14.
            int start = frame ? frame->FrameNum() : 0;
            while (frame && start <= last) {
                const int kind = frame->IsMotionObject() ? kSelectionTypeMotionTween
                                 : frame->GetSpanType() != CPicFrame::kStatic ? kSelectionTypeTweenFrame
                                                                              : kSelectionTypeFrame;
                if (running == kSelectionTypeDocument) {
                    running = kind;
                } else if (running != kind) {
                    answer = kSelectionTypeDocument;
                    mismatch = true;
                    break;
                }
                // A duration below 1 still advances by one, or the loop would never end.
                start += std::max(frame->GetDuration(), 1);
                frame = layer->FindFrame(start, &offset);
                // A frame that does not begin at start is not the next one in the row, so the walk
                // ends instead of counting it.
                if (frame && frame->FrameNum() != start)
                    break;
            }
            if (!mismatch)
                answer = running;
        }
    }
    return answer;
}

// ---------------------------------------------------------------------------
// Messages

void PIManager::ListenToMessage(const SelectionOrFocusChangedMessage& message)
{
    // This default remains when the message has no view, as _SetPIType then writes nothing.
    int type = kSelectionTypeDocument;
    PISelection& selection = *m_selection;
    selection.objects = message.selected;
    // With nothing selected, the object being transformed stands in as the selected one.
    selection.selectedObject = message.selected.empty() ? message.transformObject : message.selected.front();
    selection.selectedFrame = message.bounds;
    if (selection.view != message.view)
        selection.view = message.view;
    CSketchDoc* document = message.view ? message.view->GetDocument() : nullptr;
    if (selection.document != document)
        selection.document = document;
    FollowLibraryOf(document);
    // Timeline focus alone is not enough: without a layer in the frame selection the type is taken
    // from the objects or the tool.
    selection.frameSelectionFlag = message.focusKind == kFocusTimeline && message.frameSelection.layer ? 1 : 0;
    selection.frameSelection = message.frameSelection;
    // Has to follow the assignments above, since it reads view, objects and the frame flag from
    // m_selection.
    _SetPIType(&type);
    PropertyInspector& inspector = GetOrCreateInspector();
    inspector.SetSelectionType(type);
    // The count is compared before and after, so a step's end is remembered just when this call
    // really refreshed the inspector. SelectionDirtyMessage relies on that to skip a second
    // refresh.
    const std::uint64_t refreshes = inspector.Refreshes();
    inspector.UpdateInspector();
    if (inspector.Refreshes() != refreshes)
        m_refreshedInStepEnd = CDocumentPage::StepEndBeingTold();
}

namespace {
bool skipsRequestAfterStepRefresh = true;
} // namespace

void PIManager::SetSkipsRequestAfterStepRefresh(bool on)
{
    skipsRequestAfterStepRefresh = on;
}

bool PIManager::SkipsRequestAfterStepRefresh()
{
    return skipsRequestAfterStepRefresh;
}

void PIManager::ListenToMessage(const ksadocmodel::messaging::SelectionDirtyMessage&)
{
    // The step's end that sends the notice refreshed the inspector with its
    // selection broadcast: asking again would refresh it once more with
    // what it shows. A notice sent outside a step's end always asks.
    if (skipsRequestAfterStepRefresh && m_refreshedInStepEnd != 0 &&
        m_refreshedInStepEnd == CDocumentPage::StepEndBeingTold())
        return;
    // Asks after the panel's delay and not at once. For instance, a refresh remembered for step
    // end 7 skips the notice of 7, while the notice of 8 arrives here.
    if (auto* panel = dynamic_cast<PIPanel*>(m_panel))
        panel->DirtySelection(false);
}

void PIManager::ListenToMessage(const kestopro::messaging::TweenModifiedMessage&)
{
    // m_busy keeps a tween message raised during SetSelectionType, or during the library handler's
    // work, from starting this again.
    if (CSketchDoc::s_isImporting || m_suspended || m_busy)
        return;
    m_busy = true;
    try {
        // The type alone is recomputed from the stored selection; no new selection is requested.
        int type = kSelectionTypeDocument;
        _SetPIType(&type);
        GetOrCreateInspector().SetSelectionType(type);
    } catch (...) {
        // A failing refresh never blocks the next one.
    }
    m_busy = false;
}

void PIManager::ListenToMessage(const ksadocmodel::messaging::MovieTargetChangedMessage& message)
{
    // Testing message.doc for null first keeps a message without a document from matching a
    // selection that has none.
    if (m_inspector && message.doc && message.doc == m_selection->document)
        m_inspector->UpdateInspector();
}

void PIManager::FollowLibraryOf(CSketchDoc* document)
{
    using ItemListener = orrin::messaging::Listener<const LibraryItemChangedMessage&>;
    CLibraryController* library = document ? document->GetLibraryController() : nullptr;
    // Selection broadcasts come often and mostly for the same document, so an existing
    // subscription is kept.
    if (library && ItemListener::IsListeningTo(library->m_itemChangedBroadcaster))
        return;
    // Stopping before listening keeps the manager on one library at most; a null document ends
    // with none.
    ItemListener::StopListening();
    if (library)
        ItemListener::ListenTo(library->m_itemChangedBroadcaster);
}

void PIManager::ListenToMessage(const LibraryItemChangedMessage& message)
{
    // Only a redefined item can change an instance's parameters; the end of
    // every step tells of its page too (content changed), and writing the
    // values then would write over what an Undo has just restored.
    if (!message.renamedOrRedefined || !m_inspector || m_suspended || m_busy)
        return;
    auto section = std::dynamic_pointer_cast<PIComponentParametersSection>(
        m_inspector->AcquireInspectorSection(PIComponentParametersSection::kSectionType));
    // A section that is not inserted shows no rows, so there is nothing to bring up to date.
    if (!section || !section->IsInserted())
        return;
    PIComponentParametersController* controller = section->GetParametersController();
    PIComponentModel* model = controller ? controller->GetComponentModel() : nullptr;
    if (!model)
        return;
    m_busy = true;
    try {
        // The values are written to the object before the model reads it again, and the rows are
        // rebuilt last, from the fresh model.
        model->UpdateObjProperties();
        model->UpdateModel();
        controller->RefreshTree(true);
        section->UpdateAllPropertyRows();
        section->ShowHideItems(false);
    } catch (...) {
        // Unlike the tween handler, this one passes the failure on. The flag must be cleared
        // first, or later tween and library messages would be ignored for good.
        m_busy = false;
        throw;
    }
    m_busy = false;
}

} // namespace tarvel
