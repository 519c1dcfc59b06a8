/*
 * Turns a command id from the registry into a call on the timeline model or the stage view. An id
 * becomes an index through the name table, and that index selects a case in one of two parallel
 * switches: one runs the command, the other answers whether it is enabled. Both build a
 * short-lived context from the current view first, so nothing about the page, frame or selection
 * is kept between calls. Commands that open a dialog go through the registered dialog host, which
 * can be null.
 */
#include "Timeline/TimelineCommandAttachment.h"

#include <unordered_map>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "Timeline/TimelineModel.h"
#include "Timeline/TimelineDialogHost.h"
#include "Timeline/TrackControl.h"
#include "Utility/CStringZ.h"

namespace kestopro {

namespace {

// The commands in the order their names are compared.
enum Command {
    // The values start at 0 and double as indexes into kNames, so both lists must keep the same
    // order. A new command needs an enumerator, a name at the same position and a case in both
    // switches.
    kRemoveFrames,
    kCutFrames,
    kCopyFrames,
    kPasteFrames,
    kClearFrames,
    kSelectAllFrames,
    kCutLayers,
    kCopyLayers,
    kPasteLayers,
    kDuplicateLayers,
    kCopyMotion,
    kPasteMotion,
    kPasteMotionSpecial,
    kSaveAsMotionPreset,
    kMotionTween,
    kCreateMotionTween,
    kShapeTween,
    kClassicTween,
    kInsertLayer,
    kInsertLayerFolder,
    kInsertFrame,
    kInsertKeyframe,
    kInsertBlankKeyframe,
    kClearKeyframe,
    kDistributeToLayers,
    kDistributeToKeyFrames,
    kLayerProperties,
    kReverseFrames,
    kSynchronizeSymbols,
    kConvertToKeyframes,
    kConvertToBlankKeyframes,
    kSplitMotion,
    kJoinMotions,
    kMakeKeyframeRoving,
    kMakeKeyframeNonRoving,
    kReversePath,
    // Not a command: it equals the number of enumerators above it and sizes the name table.
    kCommandCount
};

// Entry i names the command with value i: "Timeline.CutFrames" is the second entry, index 1, which
// is kCutFrames. The array length is fixed by kCommandCount, so a name left out would leave a null
// at the end, which Ascii would then dereference.
constexpr const char* kNames[kCommandCount] = {
    "Timeline.RemoveFrames",
    "Timeline.CutFrames",
    "Timeline.CopyFrames",
    "Timeline.PasteFrames",
    "Timeline.ClearFrames",
    "Timeline.SelectAllFrames",
    "Timeline.CutLayers",
    "Timeline.CopyLayers",
    "Timeline.PasteLayers",
    "Timeline.DuplicateLayers",
    "Timeline.CopyMotion",
    "Timeline.PasteMotion",
    "Timeline.PasteMotionSpecial",
    "Timeline.SaveAsMotionPreset",
    "Insert.MotionTween",
    "Insert.CreateMotionTween",
    "Insert.ShapeTween",
    "Insert.ClassicTween",
    "Timeline.InsertLayer",
    "Timeline.InsertLayerFolder",
    "Timeline.InsertFrame",
    "Timeline.InsertKeyframe",
    "Timeline.InsertBlankKeyframe",
    "Timeline.ClearKeyframe",
    "Timeline.DistributeToLayers",
    "Timeline.DistributeToKeyFrames",
    "Timeline.LayerProperties",
    "Timeline.ReverseFrames",
    "Timeline.SynchronizeSymbols",
    "Timeline.ConvertToKeyframes",
    "Timeline.ConvertToBlankKeyframes",
    "Timeline.SplitMotion",
    "Timeline.JoinMotions",
    "Timeline.MakeKeyframeRoving",
    "Timeline.MakeKeyframeNonRoving",
    "Timeline.ReversePath",
};

std::u16string Ascii(const char* name)
{
    std::u16string out;
    // The cast to unsigned char stops sign extension where char is signed: byte 0xE9 would
    // otherwise become 0xFFE9 rather than 0x00E9.
    for (const char* c = name; *c; ++c)
        out += char16_t(static_cast<unsigned char>(*c));
    return out;
}

// The text being edited on the view's stage, as text.
ITextBehavior* EditedText(CSketchView* view)
{
    CPicObj* text = view->ActiveText();
    // The cast goes down to CPicText first, because the conversion to ITextBehavior needs the
    // complete text type. The IsPicText check has to come before it, since static_cast verifies
    // nothing at run time. Null means no text is being edited.
    return text && text->IsPicText() ? static_cast<CPicText*>(text) : nullptr;
}

// What the view gives every command: its page, current frame, frame
// selection and paper bounds.
struct Context
{
    // Dereferences the view, so callers check it for null first. The values are read once here; a
    // command that changes the page or the selection does not refresh the frame held in this
    // object.
    explicit Context(CSketchView* view)
        : model(view->GetPage(), view->PageObj()), frame(view->ActiveFrame()),
          selection(view->GetFrameSelectionList())
    {
        // Without a document the paper stays the all-zero rectangle it is initialised to.
        if (CSketchDoc* doc = view->GetDocument())
            paper = StageOf(*doc).PaperBounds();
    }
    TimelineModel model;
    int frame;
    // May be null; the code here checks it before dereferencing and otherwise hands it to the
    // model as it is.
    CFrameSelectionList* selection;
    SRECT paper{0, 0, 0, 0};
};

} // namespace

std::unique_ptr<TimelineCommandAttachment> TimelineCommandAttachment::mInstance;

TimelineCommandAttachment* TimelineCommandAttachment::GetInstance()
{
    if (!mInstance)
        mInstance.reset(new TimelineCommandAttachment);
    // The attachment stays owned by mInstance; callers get a plain pointer and must not delete it.
    return mInstance.get();
}

int TimelineCommandAttachment::CommandIndex(std::int32_t id)
{
    // The table's commands by id, looked up by name again only after the
    // registry changed: every item of every command update asks.
    static std::uint64_t generation = 0;
    static std::unordered_map<std::int32_t, int> indexOfID;
    const orrin::uisupport::CommandRegistry& registry = orrin::uisupport::CommandRegistry::Get();
    // The generation number stands for the registry's whole state: while it is unchanged, a lookup
    // costs one hash search and no string is built.
    if (generation != registry.GetGeneration()) {
        // Clearing first matters because emplace keeps an existing entry: an id that now belongs
        // to another command would otherwise still map to its old index.
        indexOfID.clear();
        for (int i = 0; i < kCommandCount; ++i)
            if (const std::int32_t known = registry.CommandIDForName(Ascii(kNames[i])))
                indexOfID.emplace(known, i);
        generation = registry.GetGeneration();
    }
    const auto it = indexOfID.find(id);
    return it == indexOfID.end() ? -1 : it->second;
}

void TimelineCommandAttachment::LayerProperties()
{
    Context c(m_view);
    std::vector<CPicLayer*> layers;
    // Collects the layers of those selection items whose layer is itself selected; an item that
    // only has frames selected on its layer adds nothing.
    if (c.selection) {
        CFrameSelectionIter iter(*c.selection);
        while (CFrameSelection* item = iter.GetNext())
            if (item->layer && c.selection->IsLayerSelected(item->layer))
                layers.push_back(item->layer);
    }
    tarvel::dialogs::TimelineDialogHost* dialogs = tarvel::dialogs::GetTimelineDialogHost();
    if (!dialogs)
        return;
    // Two or more collected entries open the dialog for several layers. With none or one, the
    // model's active layer is used instead, and nothing opens if there is no active layer.
    if (layers.size() < 2) {
        if (CPicLayer* layer = c.model.ActiveLayer())
            dialogs->LayerProperties(m_view, layer);
        return;
    }
    dialogs->LayerProperties(m_view, layers);
}

bool TimelineCommandAttachment::DoHandleCommand(std::int32_t id)
{
    if (!m_view)
        return false;
    const int command = CommandIndex(id);
    if (command < 0)
        return false;
    // Built only after the view and the id have been accepted, so ids of other attachments cost
    // just the lookup.
    Context c(m_view);
    TimelineModel& m = c.model;
    CFrameSelectionList* sel = c.selection;
    const int f = c.frame;
    switch (command) {
    case kRemoveFrames:
        m.OnFrameRemove(f, sel);
        break;
    case kCutFrames:
        m.OnFrameCut(f, sel, c.paper);
        break;
    case kCopyFrames:
        m.OnFrameCopy(sel, c.paper);
        break;
    case kPasteFrames:
        m.OnFramePaste(f, sel, c.paper);
        break;
    case kClearFrames:
        m.OnFrameDelete(f, sel);
        break;
    case kSelectAllFrames:
        m.OnFrameSelectAll();
        break;
    case kCutLayers:
        m.OnCutLayer(sel);
        break;
    case kCopyLayers:
        m.OnCopyLayer(sel);
        break;
    case kPasteLayers:
        m.OnPasteLayer();
        break;
    case kDuplicateLayers:
        m.OnDuplicateLayer(sel);
        break;
    case kCopyMotion:
        m.OnCopyMotion();
        break;
    case kPasteMotion:
        m.OnPasteMotion();
        break;
    case kPasteMotionSpecial:
        m_view->PasteMotionSpecial();
        break;
    case kSaveAsMotionPreset:
        m.OnSaveMotion(sel);
        break;
    // Both names run the same call; they differ only in the menu text chosen in DoCommandEnabled.
    case kMotionTween:
    case kCreateMotionTween:
        m_view->CreateNewMotionTween(false, true);
        break;
    case kShapeTween:
        m.OnFrameCreateShapetween(f, sel);
        break;
    case kClassicTween:
        m.CreateClassicMotionTween(f, sel);
        break;
    case kInsertLayer:
        m.MakeNewLayer(false);
        break;
    case kInsertLayerFolder:
        m.MakeNewLayer(true);
        break;
    case kInsertFrame:
        m.OnFrameInsert(f, sel);
        break;
    case kInsertKeyframe:
        m.OnFrameMakeKey(f, sel);
        break;
    case kInsertBlankKeyframe:
        m.OnFrameMakeblankkey(f, sel);
        break;
    case kClearKeyframe:
        m.OnFrameClearKey(f, sel);
        break;
    case kDistributeToLayers:
        m_view->OnDistributeToLayers();
        break;
    case kDistributeToKeyFrames:
        m_view->OnDistributeToKeyFrames();
        break;
    case kLayerProperties:
        LayerProperties();
        break;
    case kReverseFrames:
        m.OnFrameReverseframes(sel);
        break;
    case kSynchronizeSymbols:
        m.OnFrameSynchronizesymbols(sel);
        break;
    case kConvertToKeyframes:
        m.OnFrameConvertToKeyFrame(f, sel);
        break;
    case kConvertToBlankKeyframes:
        m.OnFrameConvertToBlankKey(f, sel);
        break;
    case kSplitMotion:
        m.OnSplitMotionObject(sel);
        break;
    case kJoinMotions:
        m.OnJoinMotionObjects(sel);
        break;
    case kMakeKeyframeRoving:
        m.OnMakeMotionKeyframesRoving(sel);
        break;
    case kMakeKeyframeNonRoving:
        m.OnMakeMotionKeyframesNonRoving(sel);
        break;
    case kReversePath:
        m.OnReverseMotionPath(sel);
        break;
    default:
        return false;
    }
    // True means the id was one of these commands and was dispatched, not that anything changed:
    // Layer Properties also gets here when no dialog host is registered.
    return true;
}

bool TimelineCommandAttachment::DoCommandEnabled(std::int32_t id, bool& enabled, bool&, std::u16string& itemText)
{
    // Written before the early returns, so the caller's flag is defined on every path.
    enabled = false;
    if (!m_view)
        return false;
    const int command = CommandIndex(id);
    if (command < 0)
        return false;
    Context c(m_view);
    TimelineModel& m = c.model;
    CFrameSelectionList* sel = c.selection;
    switch (command) {
    case kRemoveFrames:
        enabled = m.OnUpdateFrameRemove(sel);
        break;
    // Cut and copy share one test, although they run different model calls.
    case kCutFrames:
    case kCopyFrames:
        enabled = m.OnUpdateFrameCopy(sel);
        break;
    case kPasteFrames:
        enabled = m.OnUpdateFramePaste(sel);
        break;
    case kClearFrames:
        enabled = m.OnUpdateFrameDelete(sel);
        break;
    case kSelectAllFrames:
    case kInsertLayer:
    case kInsertLayerFolder:
        enabled = true;
        break;
    case kLayerProperties:
        enabled = tarvel::dialogs::GetTimelineDialogHost() != nullptr;
        break;
    case kCutLayers:
        enabled = m.OnUpdateCutLayer();
        break;
    case kCopyLayers:
        enabled = m.OnUpdateCopyLayer();
        break;
    case kPasteLayers:
        enabled = m.OnUpdatePasteLayer();
        break;
    case kDuplicateLayers:
        enabled = m.OnUpdateDuplicateLayer();
        break;
    case kCopyMotion: {
        // Stays false when there is no selection list; otherwise the call reports through the
        // pointer, and its return value is not needed.
        bool single = false;
        if (sel)
            sel->GetSingleSelectedMotionObjFrame(&single);
        enabled = m.OnUpdateCopyMotion(sel, single);
        break;
    }
    // The model is told about the selected object and the motion clipboard by the view, which
    // holds both. The special variant also asks whether the clipboard contains a new tween.
    case kPasteMotion:
        enabled = m.OnUpdatePasteMotion(sel, m_view->GetTheSingleSelectedObject(true),
            m_view->MotionClipboardFileExists());
        break;
    case kPasteMotionSpecial:
        enabled = m.OnUpdatePasteMotionSpecial(sel, m_view->GetTheSingleSelectedObject(true),
            m_view->MotionClipboardFileExists(), m_view->MotionClipboardContainsNewTween());
        break;
    case kSaveAsMotionPreset:
        // Saving also needs a registered dialog host, so the command stays disabled without one
        // even if the selection would allow it.
        enabled = m.OnUpdateSaveMotion(sel) && tarvel::dialogs::GetTimelineDialogHost();
        break;
    case kMotionTween:
    case kCreateMotionTween: {
        // Filled in by the model call below, so the text can be chosen only after it. When it
        // comes back true, both commands read Remove Tween; otherwise each shows its own name.
        bool isTween = false;
        enabled = m.OnUpdateFrameCreatemotiontween(sel, isTween, EditedText(m_view));
        CStringZ text;
        if (isTween)
            text.LoadString("$$$/IDR_FRAMEOPTIONS/ID_FRAME_REMOVE_TWEEN=Remove Tween");
        else if (command == kCreateMotionTween)
            text.LoadString("$$$/IDS_CREATE_MOTION_TWEEN=Create Motion Tween");
        else
            text.LoadString("$$$/IDS_MOTION_TWEEN=Motion Tween");
        // The text is replaced whether or not the command is enabled, so a greyed item shows the
        // right wording too.
        itemText = text.Str();
        break;
    }
    case kShapeTween:
        enabled = m.OnUpdateFrameCreateShapetween(sel);
        break;
    case kClassicTween:
        enabled = m.OnUpdateFrameCreateClassicTween(sel);
        break;
    case kInsertFrame:
        enabled = m.OnUpdateFrameInsert();
        break;
    // Inserting and converting to keyframes share a test, while converting to blank keyframes has
    // its own below.
    case kInsertKeyframe:
    case kConvertToKeyframes:
        enabled = m.OnUpdateFrameMakeKey(sel);
        break;
    case kInsertBlankKeyframe:
        enabled = m.OnUpdateFrameMakeblankkey(sel);
        break;
    case kClearKeyframe:
        enabled = m.OnUpdateFrameClearKey(sel);
        break;
    case kDistributeToLayers:
        enabled = m_view->OnUpdateDistributeToLayers();
        break;
    case kDistributeToKeyFrames:
        enabled = m_view->OnUpdateDistributeToKeyFrames();
        break;
    case kReverseFrames:
        enabled = m.OnUpdateFrameReverseframes(sel);
        break;
    case kSynchronizeSymbols:
        enabled = m.OnUpdateFrameSynchronizesymbols(sel);
        break;
    case kConvertToBlankKeyframes:
        enabled = m.OnUpdateFrameConvertToBlankKey(sel);
        break;
    case kSplitMotion:
        enabled = m.OnUpdateSplitMotionObject(sel);
        break;
    case kJoinMotions:
        enabled = m.OnUpdateJoinMotionObjects(sel);
        break;
    case kMakeKeyframeRoving:
        enabled = m.OnUpdateMakeMotionKeyframesRoving(sel);
        break;
    case kMakeKeyframeNonRoving:
        enabled = m.OnUpdateMakeMotionKeyframesNonRoving(sel);
        break;
    case kReversePath:
        enabled = m.OnUpdateReverseMotionPath(sel);
        break;
    default:
        break;
    }
    // The result repeats the flag, so false can mean either a disabled command of this table or an
    // id that is not in it.
    return enabled;
}

} // namespace kestopro
