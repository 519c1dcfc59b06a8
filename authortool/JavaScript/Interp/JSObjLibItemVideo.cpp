/*
 * Gives scripts read-only facts about a video library item and a method that exports it to an FLV
 * file. Reads, assignments and exports first resolve the script object to its media item through
 * MediaOf. The property table ties each script name to the id that GetProperty switches on, and
 * the source file and date properties go to helpers in jslibitemmedia. Spec bundles the tables and
 * handlers that InitClass registers.
 */
#include "JavaScript/Interp/JSObjLibItemVideo.h"

#include <filesystem>
#include <system_error>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjLibItemMedia.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/MediaVideoStream.h"
#include "Utility/URI.h"

namespace JSObjLibItemVideo {

namespace {

using jslibitemmedia::SourceRow;

const JSClass s_class = {"VideoItem", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

enum PropertyId {
    kVideoType = 0,
    kSourceFilePath = 1,
    kSourceFileExists = 2,
    kSourceFileIsCurrent = 3,
    kFileLastModifiedDate = 4,
    kLastModifiedDate = 5,
};

// The media item behind a live object of a live document.
CMediaElem* MediaOf(ScriptCall& call)
{
    // The document is resolved first; without one the object's media pointer is not looked up at
    // all.
    if (!JSUtility::JSObjectToSketchDoc(call.cx, call.obj))
        return nullptr;
    return jslibitemmedia::MediaOf(call.obj, jslibitemmedia::Kind::kAny);
}


bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CMediaElem* media = MediaOf(call);
    if (!media) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // An id outside the switch reaches the default branch and reads as undefined instead of
    // failing.
    value.setUndefined();
    jslibitemmedia::HeldMedia held(media);
    // MediaOf accepts any kind of media, so the cast is made only after the type test; for other
    // media `video` is null and the cases below must allow for that.
    auto* video = media->IsMediaVideoStream() ? static_cast<CMediaVideoStream*>(media) : nullptr;
    switch (tinyid) {
    case kVideoType:
        // Three outcomes: an empty string for media that is no video stream, "video" for
        // kScriptVideo, and "embedded video" for every other stream type.
        return jslibitemmedia::SetString(
            call.cx, CString(!video ? u"" : video->mediaType == CMediaVideoStream::kScriptVideo ? u"video" : u"embedded video"),
            value);
    case kSourceFilePath: {
        if (video && video->GetIsBundledDeviceVideo()) {
            // A bundled device video supplies its own source path. The local string outlives the
            // call that receives its address.
            const CString own = video->GetBundledDeviceVideoSrcPath();
            return jslibitemmedia::GetSourceRow(call.cx, media, SourceRow::kPath, value, &own);
        }
        return jslibitemmedia::GetSourceRow(call.cx, media, SourceRow::kPath, value);
    }
    case kSourceFileExists:
        return jslibitemmedia::GetSourceRow(call.cx, media, SourceRow::kExists, value);
    case kSourceFileIsCurrent:
        return jslibitemmedia::GetSourceRow(call.cx, media, SourceRow::kIsCurrent, value);
    case kFileLastModifiedDate:
        return jslibitemmedia::GetSourceRow(call.cx, media, SourceRow::kFileDate, value);
    case kLastModifiedDate:
        return jslibitemmedia::GetSourceRow(call.cx, media, SourceRow::kItemDate, value);
    default:
        return true;
    }
}

// Every property is read-only: an assignment changes nothing.
bool SetProperty(ScriptCall& call, int, JS::HandleValue)
{
    // The object is still checked, so assigning to a property of a dead item reports an error
    // rather than passing quietly.
    if (!MediaOf(call)) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    return true;
}

bool ExportToFLV(ScriptCall& call)
{
    call.args.rval().setNull();
    CString uri;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S", uri)) {
        // The reader's message stays in the run's report.
        jsinterp::TakePendingException(call.cx);
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    CString path = CURI(uri).ToLocalPath();
    CMediaElem* media = MediaOf(call);
    if (!media)
        return false;
    if (!path.IsEmpty()) {
        // The error_code overload reports failure without throwing, and the export below is
        // attempted whatever it returns.
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path.ToUtf8()).parent_path(), error);
    }
    // The order of the tests matters: the exporter runs only with a non-empty path and a real
    // video stream. Otherwise the script gets false, not an error.
    call.args.rval().setBoolean(!path.IsEmpty() && media->IsMediaVideoStream() &&
                                XKSUtilities::DoFlvFileExportFromLibrary(media, path));
    return true;
}


}  // namespace

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"videoType", kVideoType, 3, "String"},
    {"sourceFilePath", kSourceFilePath, 3, "String"},
    {"sourceFileExists", kSourceFileExists, 3, "Boolean"},
    {"sourceFileIsCurrent", kSourceFileIsCurrent, 3, "Boolean"},
    {"fileLastModifiedDate", kFileLastModifiedDate, 3, "String"},
    {"lastModifiedDate", kLastModifiedDate, 3, ""},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"exportToFLV", ExportToFLV, 1, "Boolean", "fileURI:String"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty};
    return spec;
}

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), nullptr);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* item)
{
    return jsbinding::NewInstance(cx, window, "VideoItem", &s_class, item);
}

}  // namespace JSObjLibItemVideo
