// "Video": `instanceType` is "video" for the script video object (media
// type 0) and "embedded video" for every other kind or no item;
// `libraryItem` gives the item (null without one) and takes another video
// item, or null to bring the instance up to date with its own. The write
// marks nothing modified and opens no undo step of its own.
#include "JavaScript/Interp/JSObjVideo.h"

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicVideoStream.h"

namespace JSObjVideo {

namespace {

// These ids are the tiny ids in s_props_extra and the cases GetProperty and SetProperty test, so a
// new property needs its id, its table row and its handling together.
enum PropertyId { kInstanceType = 0, kLibraryItem = 1 };

// Returns false only after an error or a failed string allocation. A true return with the value
// still undefined is a normal answer, as for a picture object that is not a video.
bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicObj* model = JSInterp::JSObjectToPicObj(call.obj);
    if (!doc || !model) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    value.setUndefined();
    if (!model->IsPicVideoStream())
        return true;
    CMediaVideoStream* item = static_cast<CPicVideoStream*>(model)->MediaVideoStream();
    switch (tinyid) {
    case kInstanceType: {
        // The item is tested first because an instance may have none; such an instance then reads
        // "embedded video".
        const bool scriptVideo = item && item->mediaType == CMediaVideoStream::kScriptVideo;
        JSString* str = JSUtility::NewString(call.cx, CString(scriptVideo ? u"video" : u"embedded video"));
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    case kLibraryItem:
        if (!item) {
            value.setNull();
            return true;
        }
        // When no wrapper object comes back, the read still succeeds and the value stays
        // undefined, which differs from the null given for a missing item.
        if (JSObject* itemObj = JSInterp::LibItemToJSObject(item, doc))
            value.setObject(*itemObj);
        return true;
    default: return true;
    }
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicObj* model = JSInterp::JSObjectToPicObj(call.obj);
    if (!doc || !model) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // Writing instanceType, or writing to an object that is not a video, succeeds silently and
    // changes nothing.
    if (!model->IsPicVideoStream() || tinyid != kLibraryItem)
        return true;
    auto* video = static_cast<CPicVideoStream*>(model);
    if (value.isNull()) {
        video->PostInit(true);
        return true;
    }
    // Undefined, numbers and strings become a null item here, so they end in the wrong-object
    // error below; only null itself has a meaning of its own.
    CLibraryItem* item = value.isObject() ? JSInterp::JSObjectToLibItem(&value.toObject()) : nullptr;
    // Both the cast to CMediaElem and the IsMediaVideoStream test must pass before the static_cast
    // below is valid.
    auto* media = item && item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
    if (!media || !media->IsMediaVideoStream()) {
        JSUtility::ReportText(call.cx,
                              JSUtility::FormatText("$$$/IDS_JS_WRONG_OBJECT=Value should be a @0 object.", CString(u"VideoItem")));
        return false;
    }
    // The new stream is set before PostInit runs, so that the initialisation works from the new
    // item.
    video->SetVideoStream(static_cast<CMediaVideoStream*>(media));
    video->PostInit(true);
    return true;
}

const JSFunctionExtraSpec s_noMethods[] = {{nullptr, nullptr, 0, "", ""}};

}  // namespace

constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

// The size counts the closing null row: two properties and the terminator make propsNum 3. Adding
// a row means raising the constant in the header.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"instanceType", kInstanceType, kRO, "String"},
    {"libraryItem", kLibraryItem, kRW, "Object"},
    {nullptr, 0, 0, ""},
};

const ScriptClassSpec& Members()
{
    static const ScriptClassSpec spec{nullptr, s_props_extra, s_noMethods, GetProperty, SetProperty};
    return spec;
}

}  // namespace JSObjVideo
