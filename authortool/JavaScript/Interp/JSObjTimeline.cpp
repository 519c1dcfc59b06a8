// The script class "Timeline": the timeline of one scene or symbol page.
// Eight properties (name, layers, frame count, current frame, layer count,
// current layer, bindings, library item) and 45 methods: the frame
// selection and frame properties over frame ranges, the frame commands,
// and the layer operations. The page is held loaded for every call; the
// selection, current frame and current layer a call changes are the ones
// the Timeline panel shows.
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Interp/JSObjMotion.h"
#include "JavaScript/Interp/JSObjTimelineGuides.h"

#include <algorithm>
#include <memory>

#include <js/Array.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewMessages.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "mivrel/Exceptions.h"

namespace JSObjTimeline {

using JSUtility::opt;
using JSUtility::ReadArgs;

namespace {

// A name a script adds to an object of the model is refused: the script
// stops. (The prototype, which has no window, takes the class's members.)
bool RefuseAddedProperty(JSContext*, JS::HandleObject obj, JS::HandleId, JS::HandleValue)
{
    // The window slot tells the two kinds of object apart: while it is undefined, members can be
    // added. It must therefore stay unset on the prototype until the class's members are in place.
    return JS::GetReservedSlot(obj, jsslots::kWindowSlot).isUndefined();
}
const JSClassOps s_classOps = {.addProperty = RefuseAddedProperty};
// Two reserved slots belong to each object; the hook above reads one of them.
const JSClass s_class = {"Timeline", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, &s_classOps};

// The ids link the property table to the switches in GetProperty and SetProperty. A new property
// needs a value here, a row in the table and a case in each switch that handles it.
enum PropertyId { kName = 0, kLayers, kFrameCount, kCurrentFrame, kLayerCount, kCurrentLayer, kBindings, kLibraryItem };

// Edit types label the steps that InStep and SetSelection open; they are handed on in a
// TransactionDescriptor.
constexpr EDIT_TYPE kSelectFrames = 116;
constexpr EDIT_TYPE kNewLayer = 127;
constexpr EDIT_TYPE kAddMotionGuide = 128;
constexpr EDIT_TYPE kDeleteLayer = 129;
constexpr EDIT_TYPE kExpandLayerFolder = 130;
constexpr EDIT_TYPE kExpandAllLayerFolders = 131;
constexpr EDIT_TYPE kShowLayerMasking = 138;

// The position is the choice number ChosenLayers tests: 0 is "selected", 1 is "all", 2 is
// "others". Changing the order changes the meaning of setLayerProperty's third argument.
const char16_t* const timeline_layersToChange[] = {u"selected", u"all", u"others", nullptr};

// A use of the page for the length of a call: loaded while held.
class PageUse {
public:
    // Takes the reference that the destructor gives back. A method declares its PageUse before it
    // asks for the content, so the layers and frames it walks stay loaded until it returns, on
    // early returns too.
    explicit PageUse(CDocumentPage* page) : m_page(page)
    {
        if (m_page)
            m_page->AddRef();
    }
    ~PageUse()
    {
        if (m_page)
            m_page->Release();
    }
    // A copy would release the same reference twice.
    PageUse(const PageUse&) = delete;
    PageUse& operator=(const PageUse&) = delete;
    // Null for a null page and also when the page gives no content, so callers make one test for
    // both.
    CPicPage* Content() const { return m_page ? m_page->GetContent() : nullptr; }

private:
    CDocumentPage* m_page;
};

CDocumentPage* PageOf(JSObject* obj)
{
    return JSInterp::JSObjectToDocumentPage(obj);
}

bool ReportArgument(JSContext* cx, const char16_t* method, int number)
{
    JSUtility::ReportInvalidArgument(cx, method, number);
    return false;
}

// Runs a model edit in a step of its own on the page (joined to the one
// that is open); a model exception aborts it.
template <class F>
void InStep(CDocumentPage* page, EDIT_TYPE type, F f, int kind = CDocumentPage::kTransEdit)
{
    // The step opens before f runs and is ended on each path. A model exception isn't passed on,
    // so a caller learns of the failure only from what f left in its captured variables, such as a
    // layer pointer that is still null.
    TransactionBlock block(page);
    block.BeginTransaction(kind, TransactionDescriptor(type));
    try {
        f();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
}

JSObject* ArrayOfInts(JSContext* cx, const std::vector<int>& ints)
{
    JS::RootedValueVector values(cx);
    // Room for all values is taken first, since infallibleAppend may be used only within reserved
    // space. The vector also keeps the values rooted while the array is made.
    if (!values.reserve(ints.size()))
        return nullptr;
    for (int v : ints)
        values.infallibleAppend(JS::Int32Value(v));
    return JS::NewArrayObject(cx, values);
}

void BroadcastLayersChanged(CSketchView* view)
{
    kestopro::messaging::GetUpdateLayersMessageBroadcaster().BroadcastMessage(kestopro::messaging::UpdateLayersMessage{view});
}

// The timeline panel draws the layer's row again (a null layer names none).
void InvalidateLayerRow(CPicLayer* layer)
{
    kestopro::messaging::GetInvalidateLayerSelectionMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::InvalidateLayerSelectionMessage{layer});
}

// When the view shows the timeline, its stage selects the objects of the
// selected frames.
void SyncStageToTimeline(const StTimeline& timeline, CSketchView* view)
{
    // When the view shows another page, its stage is left alone, because the selected frames
    // aren't on it.
    if (timeline.ViewShowsPage())
        view->SyncDocToTimeline();
}

// The page's layers from the top row down (layer index order), each once.
std::vector<CPicLayer*> LayersOf(CPicPage* content)
{
    std::vector<CPicLayer*> layers;
    // The top row is the last child, so the walk goes backwards. The position in the result is the
    // layer index that scripts use, which FindLayerIndex relies on. Rows that are no layers are
    // skipped and take no index.
    for (CPicObj* row = content ? content->GetLastChild() : nullptr; row; row = row->GetPrev())
        if (row->IsPicLayer())
            layers.push_back(static_cast<CPicLayer*>(row));
    return layers;
}

// The layer in the row below, or null.
CPicLayer* LayerBelow(CPicLayer* layer)
{
    // The row below is the previous sibling, matching the backward walk in LayersOf. A null layer
    // gives null, which ends a caller's loop.
    for (CPicObj* row = layer ? layer->GetPrev() : nullptr; row; row = row->GetPrev())
        if (row->IsPicLayer())
            return static_cast<CPicLayer*>(row);
    return nullptr;
}

// ----- The call's context: document, view, page.

struct Context {
    CSketchDoc* doc = nullptr;
    CSketchView* view = nullptr;
    CDocumentPage* page = nullptr;
};

Context ContextOf(ScriptCall& call)
{
    // Nothing is reported here. A member may stay null, and each method decides which ones it can
    // do without. The view is looked up only when there is a document.
    Context c;
    c.page = PageOf(call.obj);
    c.doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    c.view = c.doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    return c;
}

// ----- Properties.

bool LayersArray(ScriptCall& call, CPicPage* content, CSketchDoc* doc, JS::MutableHandleValue value)
{
    // The rooted vector keeps the Layer objects already made alive while later ones are created.
    JS::RootedValueVector values(call.cx);
    for (CPicLayer* layer : LayersOf(content)) {
        JSObject* obj = JSInterp::PicObjToJSObject(layer, doc);
        if (!obj || !values.append(JS::ObjectValue(*obj)))
            return false;
    }
    JSObject* array = JS::NewArrayObject(call.cx, values);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    Context c = ContextOf(call);
    // An object whose page is gone is reported as invalid, and so is a page whose content can't be
    // had.
    if (!c.page) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // Built after the page is held, since its methods reach into the page's content.
    StTimeline timeline(c.page, c.view);
    switch (tinyid) {
    case kName: {
        JSString* str = JSUtility::NewString(call.cx, c.page->GetName());
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    case kLayers: return LayersArray(call, content, c.doc, value);
    case kFrameCount: value.setInt32(content->GetNumFrames(true)); return true;
    // Read through the timeline rather than from the content, because a view that shows this page
    // has its own active frame.
    case kCurrentFrame: value.setInt32(timeline.CurrentFrame()); return true;
    case kLayerCount: value.setInt32(content->GetNumLayers()); return true;
    case kCurrentLayer: value.setInt32(JSUtility::GetLayerIndex(content, content->GetCurrentLayer())); return true;
    // Leaves the value as the caller set it up; nothing is read from the page.
    case kBindings: return true;
    case kLibraryItem: {
        // A scene has no library item, so a script gets null there instead of an error.
        if (!c.doc || !c.page->IsSymbol()) {
            value.setNull();
            return true;
        }
        JSObject* item = JSInterp::LibItemToJSObject(c.page, c.doc);
        if (!item)
            return false;
        value.setObject(*item);
        return true;
    }
    default: return true;
    }
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    Context c = ContextOf(call);
    if (!c.page) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // A document opened as an external library reads, but takes no change.
    if (c.doc && c.doc->IsOpenedAsLibrary()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_READ_ONLY_PROPERTY=The property @0 is currently "
                                                             "read-only.",
                                                             CString(call.name)));
        return false;
    }
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    StTimeline timeline(c.page, c.view);
    switch (tinyid) {
    case kName: {
        CString name;
        // Setting the name it already has makes no edit. A value that doesn't convert to a string
        // is ignored.
        if (JSUtility::JSValToCString(call.cx, value, name) && name != c.page->GetName())
            c.page->SetLabel(name.Str().c_str());
        return true;
    }
    case kCurrentFrame: {
        int frame = 0;
        // Numbers that are no script integer are brought into int range before the cast, which
        // would be undefined for values too large. NaN becomes 0, a negative fraction becomes -1,
        // infinity becomes kLastFrame, and 7.9 is cut to 7. Other types are ignored.
        // SetCurrentFrame then clamps the result to the page.
        if (!JSUtility::IsScriptInteger(value, frame)) {
            if (!value.isNumber())
                return true;
            const double d = value.toNumber();
            frame = d != d ? 0 : d < 0 ? -1 : d > kLastFrame ? kLastFrame : static_cast<int>(d);
        }
        timeline.SetCurrentFrame(frame);
        return true;
    }
    case kCurrentLayer: {
        int index = -1;
        // A value that is no integer, or an index without a layer, leaves the current layer as it
        // is and raises no error.
        if (JSUtility::IsScriptInteger(value, index))
            if (CPicLayer* layer = content->GetLayerFromIndex(index)) {
                // Read before SetCurrent replaces it, since both the old and the new row have to
                // be drawn again.
                CPicLayer* previous = content->GetCurrentLayer();
                layer->SetCurrent();
                InvalidateLayerRow(previous);
                InvalidateLayerRow(layer);
            }
        return true;
    }
    // Reached for the properties without a case above, which the table marks read-only.
    default: return false;
    }
}

// ----- Frame selection and frame properties.

// The keyframes the selection chooses, in walk order; without a selection
// the current layer's keyframe at the current frame.
std::vector<CPicFrame*> ChosenKeyframes(const StTimeline& timeline, CPicPage* content)
{
    // Used by the frame property methods after they have set up the selection from their
    // arguments, so a range given in the call is already in the list here.
    std::vector<CPicFrame*> frames;
    CFrameSelectionList* list = timeline.SelectionList();
    if (list && list->HasSelection()) {
        for (const CFrameSelection& entry : list->GetItems()) {
            CPicLayer* layer = entry.layer;
            // An entry can cover several rows: it names the top one, and the loop goes down from
            // there. A layer count of 0 still counts as one row, and the loop ends early when no
            // row is left.
            for (int n = 0; layer && n < std::max(1, static_cast<int>(entry.layerCount)); ++n) {
                // The walk starts at the keyframe found for the first frame, even if that key lies
                // earlier. For 10 frames from frame 5, with keys at 0, 10 and 20 and the search
                // giving key 0, it takes 0 and 10 and stops at 20, because 20 is not below 15.
                CPicFrame* key = layer->FindFrame(entry.firstFrame);
                for (CPicObj* at = key; at; at = at->GetNext()) {
                    if (!at->IsPicFrame())
                        continue;
                    auto* frame = static_cast<CPicFrame*>(at);
                    if (frame->FrameNum() >= entry.firstFrame + entry.frameCount)
                        break;
                    frames.push_back(frame);
                }
                layer = LayerBelow(layer);
            }
        }
        return frames;
    }
    if (CPicLayer* layer = content->GetCurrentLayer())
        if (CPicFrame* key = layer->FindFrame(timeline.CurrentFrame()))
            frames.push_back(key);
    return frames;
}

// The message reported last becomes a warning: the script goes on.
void GoOnAfterReport(JSContext* cx)
{
    // Taking the message removes it as the pending one, so that it can be reported again as a
    // warning. With no message nothing is reported.
    const CString text = jstimelineclasses::TakePendingMessage(cx);
    if (!text.IsEmpty())
        jsbinding::ReportAndGoOn(cx, text);
}

bool ReportNoProperty(JSContext* cx, const CString& name)
{
    JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_BAD_PROPERTY=could not find property @0.@1.", name, CString()));
    return false;
}

bool GetFrameProperty(ScriptCall& call)
{
    CString name;
    int start = 0, end = 0;
    // The range is read here only to check its types; start and end aren't used afterwards.
    // SetupFrameSelectionFromArgs reads the same arguments again to make the selection.
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*d%*d", name, opt(start), opt(end)))
        return false;
    Context c = ContextOf(call);
    if (!c.doc || !c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    StTimeline timeline(c.page, c.view);
    // The name is left out of the range: getFrameProperty("x", 2, 5) passes two values starting at
    // the second argument. With the name alone the count is 0, and the present selection is used.
    const unsigned argc = call.args.length() > 1 ? call.args.length() - 1 : 0;
    // A refused range is reported and the script goes on with undefined.
    if (!timeline.SetupFrameSelectionFromArgs(call.name, call.cx, argc, call.args.array() + 1, false, 1)) {
        GoOnAfterReport(call.cx);
        return true;
    }
    JS::RootedValue result(call.cx);
    bool have = false;
    const std::string utf8 = name.ToUtf8();
    for (CPicFrame* frame : ChosenKeyframes(timeline, content)) {
        JS::RootedObject frameObj(call.cx, JSInterp::PicObjToJSObject(frame, c.doc));
        JS::RootedValue v(call.cx);
        if (!frameObj || !JS_GetProperty(call.cx, frameObj, utf8.c_str(), &v)) {
            // The engine's own exception is replaced by the message that names the property.
            JS_ClearPendingException(call.cx);
            return ReportNoProperty(call.cx, name);
        }
        // The first defined value is the one to match. Later keyframes must equal it, otherwise
        // the answer is undefined: values 1, 1, 1 give 1, while 1, 2, 1 give undefined at the
        // second keyframe. No keyframes give undefined as well.
        if (!have) {
            if (!v.isUndefined()) {
                result.set(v);
                have = true;
            }
        } else if (!JSUtility::JSValEqual(call.cx, result, v)) {
            result.setUndefined();
            break;
        }
    }
    call.args.rval().set(result);
    return true;
}

bool SetFrameProperty(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    // get(1) gives undefined when the argument is absent, so no length test is needed before this
    // line.
    JS::RootedValue value(call.cx, call.args.get(1));
    Context c = ContextOf(call);
    if (!c.doc || !c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    StTimeline timeline(c.page, c.view);
    // The range follows the value; a call with only the name hands the
    // range reader an undefined first value, which it refuses. A refused
    // range is reported and the script goes on, nothing set.
    const unsigned length = call.args.length();
    JS::Value undefinedArg = JS::UndefinedValue();
    // Skips the name and the value. Four arguments give a count of 2 starting at the third; two
    // arguments give a count of 0 and no array, which keeps the present selection.
    const unsigned argc = length == 1 ? 1 : length > 2 ? length - 2 : 0;
    const JS::Value* argv = length == 1 ? &undefinedArg : length > 2 ? call.args.array() + 2 : nullptr;
    if (!timeline.SetupFrameSelectionFromArgs(call.name, call.cx, argc, argv, false, 2)) {
        GoOnAfterReport(call.cx);
        return true;
    }
    const std::string utf8 = name.ToUtf8();
    for (CPicFrame* frame : ChosenKeyframes(timeline, content)) {
        JS::RootedObject frameObj(call.cx, JSInterp::PicObjToJSObject(frame, c.doc));
        if (!frameObj)
            return ReportNoProperty(call.cx, name);
        JS::RootedValue existing(call.cx);
        // The property must exist before it is set, so a misspelt name is reported as such instead
        // of being tried as a new property. The first refusal ends the loop; keyframes already set
        // keep the new value.
        bool has = false;
        if (!JS_HasProperty(call.cx, frameObj, utf8.c_str(), &has) || !has || !JS_SetProperty(call.cx, frameObj, utf8.c_str(), value)) {
            JS_ClearPendingException(call.cx);
            return ReportNoProperty(call.cx, name);
        }
    }
    return true;
}

bool GetSelectedFrames(ScriptCall& call)
{
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    StTimeline timeline(c.page, c.view);
    CFrameSelectionList* list = content ? timeline.SelectionList() : nullptr;
    if (!list)
        return false;
    std::vector<int> ints;
    // The list is turned into plain integers first, and only then into a script array, so no model
    // pointer reaches the script.
    JSUtility::GetSelectedFramesArray(ints, content, list);
    JSObject* array = ArrayOfInts(call.cx, ints);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

bool SetSelectedFrames(ScriptCall& call)
{
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    StTimeline timeline(c.page, c.view);
    bool replace = true;
    // Both setSelectedFrames and setSelectedFrames2 arrive here. The type of the first argument
    // picks the form: an object is read as the array form, anything else as start and end frames.
    if (call.args.length() == 0 || !call.args[0].isObject()) {
        int start = 0, end = 0;
        if (!ReadArgs(call.cx, call.args, call.name, u"%d%d%*B", start, end, opt(replace)))
            return false;
        // Just the two frame numbers are passed on, without the replace flag. The flag arrives
        // negated, since the callee asks whether to add.
        if (!timeline.SetupFrameSelectionFromArgs(call.name, call.cx, 2, call.args.array(), !replace, 0))
            return false;
        SyncStageToTimeline(timeline, c.view);
        return true;
    }
    JS::RootedObject array(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%*B", array, opt(replace)))
        return false;
    // Done before the array is looked at, so an empty array with replace on clears the selection.
    if (replace) {
        if (timeline.ViewShowsPage())
            c.view->ClearTimelineSelection();
        if (CFrameSelectionList* list = timeline.SelectionList())
            list->ResetList();
    }
    bool isArray = false;
    uint32_t length = 0;
    if (!JS::IsArrayObject(call.cx, array, &isArray) || !isArray || !JS::GetArrayLength(call.cx, array, &length))
        return false;
    // The array is a flat run of triples: layer index, start frame, end frame. A length such as 4
    // is refused.
    if (length % 3 != 0)
        return false;
    CPicLayer* lastLayer = nullptr;
    bool firstSpan = true;
    for (uint32_t i = 0; i < length; i += 3) {
        int triple[3] = {0, 0, 0};
        for (uint32_t k = 0; k < 3; ++k) {
            JS::RootedValue element(call.cx);
            // A value that is no integer stops the call with an error, unlike a range that is
            // merely out of bounds, which is skipped below. Triples before it are already
            // selected.
            if (!JS_GetElement(call.cx, array, i + k, &element) || !JSUtility::IsScriptInteger(element, triple[k]))
                return ReportArgument(call.cx, call.name, 1);
        }
        CPicLayer* layer = content->GetLayerFromIndex(triple[0]);
        // Noted before the range is tested, so the layer of the last triple becomes current even
        // if its range was skipped. If that triple names no layer, the current layer stays.
        lastLayer = layer;
        if (!layer || triple[1] >= triple[2] || triple[1] < 0 || triple[2] > kLastFrame)
            continue;
        // The end frame is not included: the triple 0, 2, 5 selects three frames, 2 to 4, and
        // makes frame 2 current.
        CFrameSelection entry(layer, triple[1], triple[2] - triple[1]);
        entry.activeFrame = triple[1];
        // The first usable triple replaces the selection when asked to and the later ones add to
        // it. firstSpan falls only after a triple has been used, so skipped ones in front don't
        // count.
        timeline.SetSelection(entry, !(firstSpan && replace));
        firstSpan = false;
    }
    if (lastLayer)
        lastLayer->SetCurrent();
    SyncStageToTimeline(timeline, c.view);
    return true;
}

// ----- Frame commands.

enum class FrameOp { Clear, ClearKeys, Cut, Copy, ToKeys, ToBlankKeys, Paste, InsertKey, InsertBlankKey, Remove, Reverse, ClassicTween };

// One body for the commands that differ only in the model call. The command is a template argument
// because the method table needs a plain function for each name. Arguments, if there are some,
// become the selection first, and the command then works on the selection list.
template <FrameOp Op>
bool FrameCommand(ScriptCall& call)
{
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    // The insert commands take one frame at most, although the range reader would accept two.
    if ((Op == FrameOp::InsertKey || Op == FrameOp::InsertBlankKey) && call.args.length() >= 2)
        return false;
    StTimeline timeline(c.page, c.view);
    if (!timeline.SetupFrameSelectionFromArgs(call.name, call.cx, call.args.length(), call.args.array(), false, 0))
        return false;
    // Before the frames go, the stage's selection is matched to the range just chosen; the other
    // commands don't do this here.
    if (Op == FrameOp::Remove)
        SyncStageToTimeline(timeline, c.view);
    CFrameSelectionList* list = timeline.SelectionList();
    if (!list)
        return false;
    // Read after the arguments were applied, since selecting a range moves the current frame.
    const int frame = timeline.CurrentFrame();
    SRECT stage;
    stage.xmin = stage.xmax = stage.ymin = stage.ymax = static_cast<SCOORD>(0x80000000);
    if (c.doc)
        stage = c.doc->PaperBounds();
    // Stays -1 for commands that return no frame, and the current frame is then left where it is.
    int result = -1;
    switch (Op) {
    case FrameOp::Clear: content->ClearFrames(list, frame); break;
    case FrameOp::ClearKeys: content->ClearKeyFrames(list); break;
    case FrameOp::Cut: content->CutFrames(list, frame, &stage); break;
    case FrameOp::Copy: content->CopyFrames(list, &stage); break;
    case FrameOp::ToKeys: result = content->InsertKeyFrames(list, frame, false, false); break;
    case FrameOp::ToBlankKeys: result = content->InsertKeyFrames(list, frame, false, true); break;
    case FrameOp::Paste: result = content->PasteFrames(list, frame, &stage); break;
    case FrameOp::InsertKey: result = content->InsertKeyFrames(list, frame, true, false); break;
    case FrameOp::InsertBlankKey: result = content->InsertKeyFrames(list, frame, true, true); break;
    case FrameOp::Remove: result = content->RemoveFrames(list, frame); break;
    case FrameOp::Reverse: content->ReverseFrames(list); break;
    case FrameOp::ClassicTween: content->CreateMotionTween(list); break;
    }
    // The model names the frame to go to after the edit; SetCurrentFrame keeps it within the
    // page's new length.
    if (result >= 0)
        timeline.SetCurrentFrame(result);
    return true;
}

bool InsertFrames(ScriptCall& call)
{
    Context c = ContextOf(call);
    if (!c.page)
        return true;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return true;
    StTimeline timeline(c.page, c.view);
    CFrameSelectionList* list = timeline.SelectionList();
    // These are the defaults for omitted arguments: one frame, at the current frame, and in all
    // layers only if nothing is selected. They must be set before ReadArgs, which leaves an
    // omitted one unchanged.
    int count = 1;
    bool allLayers = !list || !list->HasSelection();
    int at = timeline.CurrentFrame();
    if (!ReadArgs(call.cx, call.args, call.name, u"%*d, %*B, %*d", opt(count), opt(allLayers), opt(at)))
        return false;
    // Zero or fewer frames is no error; the call does nothing.
    if (count <= 0)
        return true;
    // The model keeps no frame past its last one.
    if (static_cast<long long>(std::max(at, content->GetNumFrames(true))) + count > kLastFrame)
        return ReportArgument(call.cx, call.name, 1);
    if (at < 0)
        return ReportArgument(call.cx, call.name, 3);
    // With arguments, the place to insert is expressed as a selection: count frames from at, in
    // the current layer, or from the top layer down over all rows. insertFrames(5, true, 10) on
    // three layers selects frames 10 to 14 with a layer count of 3. Without arguments the present
    // selection is used.
    if (call.args.length() >= 1) {
        CPicLayer* layer = allLayers ? content->GetLayerFromIndex(0) : content->GetCurrentLayer();
        if (!layer)
            return true;
        CFrameSelection entry(layer, at, count);
        entry.activeFrame = at;
        if (allLayers)
            entry.layerCount = content->GetNumLayers();
        timeline.SetSelection(entry, false);
        // Fetched again after the change of selection, as the list comes from the view or the page
        // at the time of asking.
        list = timeline.SelectionList();
    }
    if (!list)
        return true;
    bool changed = false;
    // The current frame is asked for again here because SetSelection may have moved and clamped
    // it.
    const int result = content->InsertFrames(list, timeline.CurrentFrame(), false, &changed);
    timeline.SetCurrentFrame(result);
    SyncStageToTimeline(timeline, c.view);
    return true;
}

bool SelectAllFrames(ScriptCall& call)
{
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    StTimeline timeline(c.page, c.view);
    const int count = content->GetNumFrames(true);
    bool first = true;
    for (CPicLayer* layer : LayersOf(content)) {
        CFrameSelection entry(layer, 0, count);
        // One past the last frame; SetCurrentFrame clamps it, so a page of 24 frames ends up at
        // frame 23.
        entry.activeFrame = count;
        // The first layer replaces the old selection and each later layer adds to the new one.
        timeline.SetSelection(entry, !first);
        first = false;
    }
    return true;
}

// ----- Layers.

// The Layer objects the choice names, in order.
std::vector<CPicLayer*> ChosenLayers(const StTimeline& timeline, CPicPage* content, int choice)
{
    std::vector<CPicLayer*> layers;
    CFrameSelectionList* list = timeline.SelectionList();
    // Keeps the first mention of a layer, since the current layer is often in the selection too
    // and must not be set twice.
    auto add = [&](CPicLayer* layer) {
        if (layer && std::find(layers.begin(), layers.end(), layer) == layers.end())
            layers.push_back(layer);
    };
    // For "selected", the current layer counts even without a selection. Entries that cover only
    // some frames don't make their layer a selected one.
    if (choice == 0) {
        add(content->GetCurrentLayer());
        if (list)
            for (const CFrameSelection& entry : list->GetItems())
                if (entry.wholeLayer)
                    add(entry.layer);
    } else {
        for (CPicLayer* layer : LayersOf(content)) {
            bool excluded = false;
            // For "others", a layer is left out when an entry names it or names a folder it lies
            // in. Here entries over a few frames count too, not only whole layers.
            if (choice == 2 && list)
                for (const CFrameSelection& entry : list->GetItems())
                    excluded = excluded || entry.layer == layer || (entry.layer && entry.layer->IsFolder() && layer->IsDescendent(entry.layer));
            if (!excluded)
                layers.push_back(layer);
        }
    }
    return layers;
}

bool GetLayerProperty(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    Context c = ContextOf(call);
    if (!c.page || !c.doc)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    StTimeline timeline(c.page, c.view);
    const std::string utf8 = name.ToUtf8();
    JS::RootedValue result(call.cx);
    // Goes through the script object of the layer, so a property reads here exactly as it does on
    // the Layer object itself.
    auto read = [&](CPicLayer* layer, JS::MutableHandleValue out) {
        JS::RootedObject obj(call.cx, JSInterp::PicObjToJSObject(layer, c.doc));
        return obj && JS_GetProperty(call.cx, obj, utf8.c_str(), out);
    };
    // The current layer's value is the starting point, and whole-layer entries are compared with
    // it. An undefined value is replaced by the next one read; two different values make the
    // answer undefined.
    if (CPicLayer* current = content->GetCurrentLayer())
        if (!read(current, &result))
            return ReportArgument(call.cx, call.name, 1);
    if (CFrameSelectionList* list = timeline.SelectionList()) {
        for (const CFrameSelection& entry : list->GetItems()) {
            if (!entry.layer || !entry.wholeLayer)
                continue;
            JS::RootedValue v(call.cx);
            if (!read(entry.layer, &v))
                return ReportArgument(call.cx, call.name, 1);
            if (result.isUndefined())
                result.set(v);
            else if (!JSUtility::JSValEqual(call.cx, result, v)) {
                result.setUndefined();
                break;
            }
        }
    }
    call.args.rval().set(result);
    return true;
}

bool SetLayerProperty(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    JS::RootedValue value(call.cx, call.args.get(1));
    int choice = 0;
    if (call.args.length() >= 3) {
        JS::RootedValue which(call.cx, call.args[2]);
        // Without a third argument the choice stays 0, the selected layers. A word not in the list
        // gives a negative index.
        choice = JSUtility::GetIndexFromStringArray(call.cx, which, timeline_layersToChange);
        if (choice < 0) {
            // The listed choices first, then the argument.
            JS_ClearPendingException(call.cx);
            CString text;
            JSUtility::JSValToCString(call.cx, which, text);
            JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_BAD_STRING=Invalid value @0, expected: @1", text,
                                                                 CString(u"selected, all, others")) +
                                               u" " +
                                               JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                                                     CString(call.name), CString(u"3")));
            return false;
        }
    }
    Context c = ContextOf(call);
    if (!c.page || !c.doc)
        return true;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return true;
    StTimeline timeline(c.page, c.view);
    const std::string utf8 = name.ToUtf8();
    for (CPicLayer* layer : ChosenLayers(timeline, content, choice)) {
        JS::RootedObject obj(call.cx, JSInterp::PicObjToJSObject(layer, c.doc));
        if (!obj || !JS_SetProperty(call.cx, obj, utf8.c_str(), value)) {
            // The layer's own message, if there is one, is taken first and placed in front of the
            // general one, so the script's user sees the reason as well as the argument.
            const CString first = jstimelineclasses::TakePendingMessage(call.cx);
            CString text = JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.", CString(call.name),
                                                 CString(u"1"));
            if (!first.IsEmpty())
                text = first + u" " + text;
            JSUtility::ReportText(call.cx, text);
            return false;
        }
    }
    return true;
}

bool GetSelectedLayers(ScriptCall& call)
{
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    StTimeline timeline(c.page, c.view);
    std::vector<int> indices;
    // The current layer is handed over along with the list, so the helper can take both into
    // account.
    JSUtility::GetSelectedLayersArray(indices, content, content->GetCurrentLayer(), timeline.SelectionList());
    JSObject* array = ArrayOfInts(call.cx, indices);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

bool SetSelectedLayers(ScriptCall& call)
{
    int index = 0;
    bool replace = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d, %*B", index, opt(replace)))
        return false;
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    // An index without a layer fails the call before the selection is touched.
    CPicLayer* layer = content ? content->GetLayerFromIndex(index) : nullptr;
    if (!layer)
        return false;
    StTimeline timeline(c.page, c.view);
    CPicLayer* previous = content->GetCurrentLayer();
    layer->SetCurrent();
    // The entry is built from the layer alone, with no frame range. The negated flag again turns
    // "replace" into "add".
    timeline.SetSelection(CFrameSelection(layer), !replace);
    InvalidateLayerRow(previous);
    InvalidateLayerRow(layer);
    return true;
}

bool AddNewLayer(ScriptCall& call)
{
    CString name, type;
    bool before = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S%*S%*B", opt(name), opt(type), opt(before)))
        return false;
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    const bool folder = type == CString(u"folder");
    CPicLayer* current = content->GetCurrentLayer();
    // A folder can't go under a parent that is itself no folder. The current layer's parent is the
    // one tested, since the new layer is placed next to the current layer.
    if (folder && current && current->GetParentLayer() && !current->GetParentLayer()->IsFolder())
        return ReportArgument(call.cx, call.name, 2);
    CPicLayer* added = nullptr;
    InStep(c.page, kNewLayer, [&] { added = content->AddNewLayer(current, before, folder, name); });
    // Still null when the model refused or when the step was aborted by an exception.
    if (!added)
        return false;
    // The type is set through the Layer object's layerType property, which also judges whether the
    // value is valid. With the name alone this is skipped.
    if (call.args.length() >= 2) {
        JS::RootedObject obj(call.cx, JSInterp::PicObjToJSObject(added, c.doc));
        JS::RootedValue kind(call.cx, call.args[1]);
        if (!obj || !JS_SetProperty(call.cx, obj, "layerType", kind)) {
            // A refused type must not leave the new layer behind, so it is cleared in a further
            // step before the call fails.
            InStep(c.page, kNewLayer, [&] { added->Clear(); });
            return false;
        }
    }
    call.args.rval().setInt32(JSUtility::GetLayerIndex(content, added));
    return true;
}

bool AddMotionGuide(ScriptCall& call)
{
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    CPicLayer* current = content->GetCurrentLayer();
    CPicLayer* guide = nullptr;
    if (current)
        InStep(c.page, kAddMotionGuide, [&] { guide = content->AddMotionGuide(current); });
    // The script gets -1 both when there is no current layer and when no guide was made.
    call.args.rval().setInt32(guide ? JSUtility::GetLayerIndex(content, guide) : -1);
    return true;
}

bool DeleteLayer(ScriptCall& call)
{
    int index = -1;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*d", opt(index)))
        return false;
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    StTimeline timeline(c.page, c.view);
    // An index picks the one layer to delete by making it current and selecting it alone, because
    // DeleteLayers works from the selection list. Without an index the list is used as it stands.
    if (index >= 0) {
        CPicLayer* layer = content->GetLayerFromIndex(index);
        // An index past the last layer deletes nothing and is no error.
        if (!layer)
            return true;
        layer->SetCurrent();
        timeline.SetSelection(CFrameSelection(layer), false);
    }
    CFrameSelectionList* list = timeline.SelectionList();
    if (!list)
        return false;
    InStep(c.page, kDeleteLayer, [&] { content->DeleteLayers(list); });
    // Sent after the step has ended, so listeners read the layers as they are after the deletion.
    BroadcastLayersChanged(c.view);
    return true;
}

bool ExpandLayer(ScriptCall& call)
{
    bool expand = true, recurse = false;
    // Marks an omitted index and means the current layer; -1 means all folders, and 0 or more
    // names a layer.
    int index = -2;
    if (!ReadArgs(call.cx, call.args, call.name, u"%B%*B%*d", expand, opt(recurse), opt(index)))
        return false;
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    CPicLayer* layer = index >= 0 ? content->GetLayerFromIndex(index) : index == -1 ? nullptr : content->GetCurrentLayer();
    if (layer) {
        layer->SetCurrent();
        // Only a folder can be collapsed, so for an ordinary layer its enclosing folder is taken
        // instead.
        if (!expand && !layer->IsFolder())
            layer = layer->GetParentFolder();
    }
    if (layer) {
        InStep(c.page, kExpandLayerFolder, [&] {
            content->ExpandLayer(layer, expand, recurse);
            layer->SetCurrent();
        });
    } else {
        // The null layer stands for all folders; recursion is always on here, whatever the script
        // passed.
        InStep(c.page, kExpandAllLayerFolders, [&] { content->ExpandLayer(nullptr, expand, true); });
    }
    return true;
}

bool FindLayerIndex(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    std::vector<int> found;
    const std::vector<CPicLayer*> layers = LayersOf(content);
    // The position in LayersOf is the layer index. Names needn't be unique: rows "a", "b", "a"
    // give [0, 2] for "a".
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->GetName() == name)
            found.push_back(static_cast<int>(i));
    // With no match the result stays undefined; the script doesn't get an empty array.
    if (found.empty())
        return true;
    JSObject* array = ArrayOfInts(call.cx, found);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

bool ReorderLayer(ScriptCall& call)
{
    int src = 0, dst = 0;
    bool before = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d%d%*B", src, dst, opt(before)))
        return false;
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    CPicLayer* source = content->GetLayerFromIndex(src);
    if (!source)
        return ReportArgument(call.cx, call.name, 1);
    CPicLayer* target = content->GetLayerFromIndex(dst);
    if (!target)
        return ReportArgument(call.cx, call.name, 2);
    // Moving a layer onto itself opens no step. Otherwise the source goes under the target's
    // parent, so the move can also take it into or out of a folder.
    if (source != target)
        InStep(c.page, EDIT_TYPE(1), [&] { content->MoveLayer(source, target, !before, false, target->GetParentLayer()); });
    // Each row between the two places shifts by one, so moving 1 to 4 redraws rows 1 to 4. The
    // indexes are looked up after the move and name the layers in their new order.
    for (int i = std::min(src, dst); i <= std::max(src, dst); ++i)
        InvalidateLayerRow(content->GetLayerFromIndex(i));
    return true;
}

bool ShowLayerMasking(ScriptCall& call)
{
    int index = -2;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*d", opt(index)))
        return false;
    Context c = ContextOf(call);
    if (!c.page)
        return false;
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    // The argument count, not the value, decides between the current layer and an index, so an
    // explicit index that names no layer is an error.
    CPicLayer* layer = call.args.length() == 0 ? content->GetCurrentLayer() : content->GetLayerFromIndex(index);
    if (call.args.length() > 0 && !layer)
        return ReportArgument(call.cx, call.name, 1);
    bool shown = false;
    if (layer)
        InStep(c.page, kShowLayerMasking, [&] { shown = content->ShowLayerMasking(layer); });
    // Covers three cases alike: no current layer, a refusal by the model, and a step that was
    // aborted.
    if (!shown)
        return jstimelineclasses::ReportUnavailable(call);
    return true;
}

enum class LayerClip { Cut, Copy, Paste, Duplicate };

// The four layer clipboard commands share the reading of the layer range and the choice of layers.
// Cut and Copy fill the layer clipboard that Paste reads, while Duplicate carries its layers in a
// buffer of its own.
template <LayerClip Op>
bool LayerClipboard(ScriptCall& call)
{
    Context c = ContextOf(call);
    const CString pasteError = JSUtility::FormatText("$$$/IDS_JS_PASTE_LAYERS_GENERAL_ERROR=@0: Could not paste layers",
                                                     CString(call.name));
    const CString duplicateError = JSUtility::FormatText("$$$/IDS_JS_DUPLICATE_LAYERS_ERROR=@0: Could not duplicate layer "
                                                         "into mask or guide",
                                                         CString(call.name));
    // Used when there is nothing to work on. Paste and Duplicate report a text of their own; Cut
    // and Copy fail without one from here.
    auto failGone = [&]() {
        if (Op == LayerClip::Paste)
            JSUtility::ReportText(call.cx, pasteError);
        else if (Op == LayerClip::Duplicate)
            JSUtility::ReportText(call.cx, duplicateError);
        return false;
    };
    if (!c.page)
        return failGone();
    PageUse use(c.page);
    CPicPage* content = use.Content();
    if (!content)
        return failGone();
    StTimeline timeline(c.page, c.view);
    if (!timeline.SetupLayerSelectionFromArgs(call.name, call.cx, call.args.length(), call.args.array()))
        return false;
    CFrameSelectionList* list = timeline.SelectionList();
    if (!list)
        return failGone();
    // Stands in for an empty selection with just the current layer. It lives on the stack for this
    // call, so the timeline's real selection isn't changed.
    CFrameSelectionList current;
    if (!list->HasSelection() && content->GetCurrentLayer())
        current.AddItem(CFrameSelection(content->GetCurrentLayer()));
    CFrameSelectionList* chosen = list->HasSelection() ? list : &current;
    const char* document = nullptr;
    unsigned long length = 0;
    std::vector<int> parents;
    switch (Op) {
    case LayerClip::Cut:
        // Copying and deleting share one step. If the copy throws, the layers aren't deleted.
        InStep(c.page, kDeleteLayer, [&] {
            content->CopyLayers(chosen, true, document, length, parents);
            content->DeleteLayers(chosen);
        });
        // The selection is emptied because its entries still name the layers just deleted. This
        // comes before the broadcast, so listeners don't find them there.
        if (timeline.ViewShowsPage())
            c.view->ClearTimelineSelection();
        list->ResetList();
        BroadcastLayersChanged(c.view);
        return true;
    case LayerClip::Copy:
        if (!content->GetCurrentLayer())
            return false;
        content->CopyLayers(chosen, true, document, length, parents);
        return true;
    case LayerClip::Paste: {
        // The same text choice serves both failures: with layers on the clipboard the target is at
        // fault, otherwise the clipboard is empty.
        if (!CPicPage::CanPasteLayers(list) || !CPicPage::LayersExistOnLayerClipboard()) {
            JSUtility::ReportText(call.cx, CPicPage::LayersExistOnLayerClipboard()
                                               ? JSUtility::FormatText("$$$/IDS_JS_PASTE_LAYERS_ERROR_PASTE_INTO_GUIDE_OR_MASK=@0: "
                                                                       "Could not paste a folder, guide or mask layer into a "
                                                                       "guide or mask layer",
                                                                       CString(call.name))
                                               : JSUtility::FormatText("$$$/IDS_JS_PASTE_LAYERS_ERROR_NO_LAYER_AVAILABLE=@0: There "
                                                                       "are no layers available to paste",
                                                                       CString(call.name)));
            return false;
        }
        TVectorOfPicObj pasted;
        bool ok = false;
        InStep(c.page, EDIT_TYPE(1), [&] {
            // The null document arguments make the model take the layers from the layer clipboard.
            ok = content->PasteLayers(pasted, content->GetCurrentLayer(), true, nullptr, nullptr, nullptr);
        });
        if (!ok || pasted.empty())
            return false;
        if (c.view)
            c.view->UpdateSelectionForPastedLayers(pasted);
        // The script gets the index of the first pasted layer, looked up after the paste.
        call.args.rval().setInt32(JSUtility::GetLayerIndex(content, pasted.front() ? pasted.front()->GetCPicLayerPtr() : nullptr));
        return true;
    }
    case LayerClip::Duplicate: {
        if (!content->CanDuplicateLayers(chosen))
            return failGone();
        CPicLayer* anchor = nullptr;
        CFrameSelection first;
        // The copies go next to the first entry of the view's selection; the current layer is used
        // when there is none.
        if (c.view && c.view->GetSelection(0, &first))
            anchor = first.layer;
        if (!anchor)
            anchor = content->GetCurrentLayer();
        if (!anchor)
            return false;
        // With false the copied layers come back in document, length and parents, which are then
        // passed straight to PasteLayers.
        content->CopyLayers(chosen, false, document, length, parents);
        // The buffer belongs to this call and is freed on each return below, after the paste has
        // read it.
        const std::unique_ptr<const char[]> owned(document);
        if (!document)
            return false;
        TVectorOfPicObj pasted;
        bool ok = false;
        InStep(c.page, EDIT_TYPE(1), [&] { ok = content->PasteLayers(pasted, anchor, false, document, &length, &parents); });
        if (!ok || pasted.empty())
            return false;
        if (c.view)
            c.view->UpdateSelectionForPastedLayers(pasted);
        call.args.rval().setInt32(JSUtility::GetLayerIndex(content, pasted.front() ? pasted.front()->GetCPicLayerPtr() : nullptr));
        return true;
    }
    }
    return true;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    // A Timeline made with new in a script has no page behind it; working ones stand for a page.
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

// ----- StTimeline.

StTimeline::StTimeline(CDocumentPage* page, CSketchView* view) : m_page(page), m_view(view) {}

CPicPage* StTimeline::Content() const
{
    return m_page ? m_page->GetContent() : nullptr;
}

bool StTimeline::ViewShowsPage() const
{
    // Decides for the frame methods whether the view or the page's content holds the current
    // frame. False without a view.
    return m_view && m_view->GetPage() == m_page;
}

CFrameSelectionList* StTimeline::SelectionList() const
{
    // The view's list comes first, and the page's own list serves when there is no view or the
    // view has none. Null only if the content is missing too.
    if (m_view)
        if (CFrameSelectionList* list = m_view->GetFrameSelectionList())
            return list;
    CPicPage* content = Content();
    return content ? &content->GetFrameSelection() : nullptr;
}

int StTimeline::CurrentFrame() const
{
    // The view's active frame counts only while the view shows this page; otherwise the content
    // remembers its own frame.
    if (ViewShowsPage())
        return m_view->ActiveFrame();
    CPicPage* content = Content();
    return content ? content->GetCurrentFrame() : 0;
}

void StTimeline::SetCurrentFrame(int frame) const
{
    CPicPage* content = Content();
    if (!content)
        return;
    // The last frame is never below 0, which keeps the clamp's bounds in order on a page without
    // frames. With 24 frames, 30 becomes 23 and -1 becomes 0.
    const int last = std::max(0, content->GetNumFrames(true) - 1);
    frame = std::clamp(frame, 0, last);
    // Writes to the same place CurrentFrame reads from, so a value set here is the one read back.
    if (ViewShowsPage())
        m_view->SetActiveFrame(frame);
    else
        content->SetCurrentFrame(frame);
}

bool StTimeline::SetupFrameSelectionFromArgs(const char16_t* method, JSContext* cx, unsigned argc, const JS::Value* argv,
                                             bool addToSelection, int offset)
{
    int start = 0, end = 0;
    // A value that is no integer is numbered among the arguments handed
    // here; a negative one by its place in the method's call.
    if (!JSUtility::ReadArgs(cx, argc, argv, method, u"%*d, %*d", opt(start), opt(end)))
        return false;
    // No arguments means the present selection is wanted, so it stays untouched and the call
    // succeeds.
    if (argc == 0)
        return true;
    // No frame lies past the model's last one: a range beyond it would have
    // the model walk a billion frames.
    if (start < 0 || start > kLastFrame)
        return ReportArgument(cx, method, offset + 1);
    if (argc >= 2 && (end < 0 || end > kLastFrame))
        return ReportArgument(cx, method, offset + 2);
    CPicPage* content = Content();
    if (!content)
        return true;
    CPicLayer* layer = content->GetCurrentLayer();
    // Without a current layer there is nothing to select in; the old selection stays and the call
    // still succeeds.
    if (!layer)
        return true;
    CFrameSelection entry;
    // The end frame is not included, except that equal numbers mean that one frame. (3, 3) selects
    // frame 3, and a single argument does the same.
    if (argc == 1 || start == end) {
        entry = CFrameSelection(layer, start, 1);
        entry.activeFrame = start;
    } else if (end < start) {
        // A backward range is turned round: (5, 2) selects frames 2 to 4 and makes 2 current.
        entry = CFrameSelection(layer, end, start - end);
        entry.activeFrame = end;
    } else {
        // A forward range makes its last frame current: (2, 5) selects frames 2 to 4, with 4 as
        // the active one.
        entry = CFrameSelection(layer, start, end - start);
        entry.activeFrame = end - 1;
    }
    return SetSelection(entry, addToSelection);
}

bool StTimeline::SetSelection(const CFrameSelection& entry, bool addToSelection)
{
    // The step is opened on the page the view shows, if there is one, because SelectionList
    // prefers the view's list in the same way.
    CDocumentPage* stepPage = m_view && m_view->GetPage() ? m_view->GetPage() : m_page;
    TransactionBlock block(stepPage);
    block.BeginTransaction(CDocumentPage::kTransType261, TransactionDescriptor(kSelectFrames));
    try {
        // Both the view's selection and the list are emptied before the new entry goes in. When
        // adding, this part is skipped and the old entries stay.
        if (!addToSelection) {
            if (ViewShowsPage())
                m_view->ClearTimelineSelection();
            if (CFrameSelectionList* list = SelectionList())
                list->ResetList();
        }
        if (CFrameSelectionList* list = SelectionList())
            list->AddItem(entry);
        // An entry for a whole layer has no frame of its own to go to, so the current frame stays.
        if (!entry.wholeLayer)
            SetCurrentFrame(entry.activeFrame);
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
    return true;
}

bool StTimeline::SetupLayerSelectionFromArgs(const char16_t* method, JSContext* cx, unsigned argc, const JS::Value* argv)
{
    int start = 0, end = 0;
    if (!JSUtility::ReadArgs(cx, argc, argv, method, u"%*d, %*d", opt(start), opt(end)))
        return false;
    // Only negative numbers are refused. An index past the last layer passes and simply selects
    // nothing further on.
    if (argc >= 1 && start < 0)
        return ReportArgument(cx, method, 1);
    if (argc == 2 && end < 0)
        return ReportArgument(cx, method, 2);
    CPicPage* content = Content();
    if (!content || argc == 0)
        return true;
    if (argc == 1 || start == end) {
        // An index without a layer leaves both the selection and the current layer unchanged.
        if (CPicLayer* layer = content->GetLayerFromIndex(start)) {
            layer->SetCurrent();
            SetSelection(CFrameSelection(layer), false);
        }
        return true;
    }
    // The order of the two numbers doesn't matter and both ends are included, unlike frame ranges.
    // On five layers (3, 1) selects 1, 2 and 3, and (2, 9) selects 2, 3 and 4.
    const int low = std::min(start, end), high = std::min(std::max(start, end), content->GetNumLayers() - 1);
    bool first = true;
    for (int i = low; i <= high; ++i) {
        CPicLayer* layer = i >= 0 ? content->GetLayerFromIndex(i) : nullptr;
        if (!layer)
            continue;
        // The first layer found, the topmost of the range, becomes current; it also replaces the
        // old selection while the others add to it.
        if (first)
            layer->SetCurrent();
        SetSelection(CFrameSelection(layer), !first);
        first = false;
    }
    return true;
}

// ----- Tables.

constexpr uint8_t kRW = jsreflection::kEnumerate;
// Properties with these flags have no case in SetProperty.
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

// Each row gives the script name, the id for the switches, the flags and the type as text. The row
// with the null name ends the table and counts towards propsNum.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"name", kName, kRW, "String"},
    {"layers", kLayers, kRO, "Array"},
    {"frameCount", kFrameCount, kRO, "int"},
    {"currentFrame", kCurrentFrame, kRW, "int"},
    {"layerCount", kLayerCount, kRO, "int"},
    {"currentLayer", kCurrentLayer, kRW, "int"},
    {"bindings", kBindings, kRO, "DataBinding"},
    {"libraryItem", kLibraryItem, kRO, "Object"},
    {nullptr, 0, 0, ""},
};

// The guide, playback and bounds methods are in JSObjTimelineGuides.cpp,
// the motion clipboard and motion tween methods in JSObjMotion.cpp.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"getFrameProperty", GetFrameProperty, 3, "Object", "propertyName:String startFrameNum:int:0 endFrameNum:int:0"},
    {"setFrameProperty", SetFrameProperty, 4, "void", "propertyName:String property:Object startFrameNum:int:0 endFrameNum:int:0"},
    {"getSelectedFrames", GetSelectedFrames, 0, "Array", ""},
    {"setSelectedFrames", SetSelectedFrames, 3, "void", "startFrame:int endFrame:int bReplaceCurrentSelection:Boolean:false"},
    {"setSelectedFrames2", SetSelectedFrames, 2, "void", "selectedFrames:Array bReplaceCurrentSelection:Boolean:false"},
    {"clearFrames", FrameCommand<FrameOp::Clear>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"clearKeyframes", FrameCommand<FrameOp::ClearKeys>, 1, "void", "startFrame:int:0 endFrame:int:0"},
    {"cutFrames", FrameCommand<FrameOp::Cut>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"copyFrames", FrameCommand<FrameOp::Copy>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"convertToKeyframes", FrameCommand<FrameOp::ToKeys>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"convertToBlankKeyframes", FrameCommand<FrameOp::ToBlankKeys>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"pasteFrames", FrameCommand<FrameOp::Paste>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"insertFrames", InsertFrames, 3, "void", "numFrames:int:1 allLayers:Boolean: frameNum:int:"},
    {"insertKeyframe", FrameCommand<FrameOp::InsertKey>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"insertBlankKeyframe", FrameCommand<FrameOp::InsertBlankKey>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"removeFrames", FrameCommand<FrameOp::Remove>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"reverseFrames", FrameCommand<FrameOp::Reverse>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"createMotionTween", FrameCommand<FrameOp::ClassicTween>, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"selectAllFrames", SelectAllFrames, 0, "void", ""},
    {"getLayerProperty", GetLayerProperty, 1, "Object", "propertyName:String"},
    {"setLayerProperty", SetLayerProperty, 3, "void", "propertyName:String property:Object layersToChange:int:0"},
    {"getSelectedLayers", GetSelectedLayers, 0, "Array", ""},
    {"setSelectedLayers", SetSelectedLayers, 1, "void", "layerIndex:int bReplaceSelection:Boolean:true"},
    {"addNewLayer", AddNewLayer, 3, "int", "layerName:String layerType:String: insertBeforeLayer:Boolean:true"},
    {"addMotionGuide", AddMotionGuide, 0, "int", ""},
    {"deleteLayer", DeleteLayer, 1, "void", "layerIndex:int:-1"},
    {"expandFolder", ExpandLayer, 3, "void", "expand:Boolean:true recurseNestedLayers:Boolean:-2 layerIndex:int:-2"},
    {"findLayerIndex", FindLayerIndex, 1, "Array", "name:String"},
    {"reorderLayer", ReorderLayer, 3, "void", "srcLayerIndex:int dstLayerIndex:int moveBeforeLayer:Boolean:true"},
    {"showLayerMasking", ShowLayerMasking, 1, "void", "layerIndex:int:-1"},
    {"copyMotion", CopyMotion, 2, "Boolean", "startFrame:int:0 endFrame:int:0"},
    {"pasteMotion", PasteMotion, 1, "Boolean", "startFrame:int:0"},
    {"pasteMotionSpecial", PasteMotionSpecial, 1, "Boolean", "startFrame:int:0"},
    {"copyMotionAsAS3", CopyMotionAsAS3, 2, "Boolean", "startFrame:int:0 endFrame:int:0"},
    {"getGuidelines", GetGuidelines, 0, "String", ""},
    {"setGuidelines", SetGuidelines, 1, "Boolean", "xml:String"},
    {"createMotionObject", CreateMotionObject, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"removeMotionObject", RemoveMotionObject, 2, "void", "startFrame:int:0 endFrame:int:0"},
    {"startPlayback", StartPlayback, 0, "void", ""},
    {"stopPlayback", StopPlayback, 0, "void", ""},
    {"cutLayers", LayerClipboard<LayerClip::Cut>, 2, "void", "startLayerNum:int:0 endLayerNum:int:0"},
    {"copyLayers", LayerClipboard<LayerClip::Copy>, 2, "void", "startLayerNum:int:0 endLayerNum:int:0"},
    {"pasteLayers", LayerClipboard<LayerClip::Paste>, 1, "void", "startLayerNum:int:0"},
    {"duplicateLayers", LayerClipboard<LayerClip::Duplicate>, 2, "int", "startLayerNum:int:0 endLayerNum:int:0"},
    {"getBounds", GetBounds, 0, "void", "frameNumber:int:0 includeHiddenLayers:Boolean:true"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    // Built on the first call and kept, so the reference handed out stays valid for the rest of
    // the process.
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty,
                                      jstimelineclasses::IsAlive, nullptr};
    return spec;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    // Brings the class, its tables, the property functions and the constructor together on the
    // window; the result is passed back as it comes.
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

}  // namespace JSObjTimeline
