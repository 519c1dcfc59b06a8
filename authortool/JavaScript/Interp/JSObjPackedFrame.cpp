/*
 * Lets a script read one packed sprite sheet frame through an object that is good only for the
 * export that made it. CreateInstance ties a Record with the frame, the trimming setting and the
 * current generation to the new object. GetProperty goes through LiveRecord on every read and
 * works the value out from the frame and its source data at that moment, so nothing is computed
 * ahead. EndFrameExport has to run when the export is over, because raising the generation is what
 * turns the older objects invalid.
 */
#include "JavaScript/Interp/JSObjPackedFrame.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/Wrapper.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicSymbol.h"
#include "SpriteSheets/src/SpriteSheetSpriteData.h"
#include "SpriteSheets/src/TexturePacker.h"

namespace JSObjPackedFrame {

namespace {

// Frame objects of an export that ended hold an older generation.
uint64_t s_generation = 1;

// Kept in the object's private slot. The frame is borrowed, not owned, so the pointer may be stale
// once the export has ended; the generation tells whether it may still be followed. A default
// Record has generation 0 and cannot match the counter, which starts at 1.
struct Record {
    const SpriteSheetFrame* frame = nullptr;
    bool trimming = false;
    uint64_t generation = 0;
};

void Finalize(JS::GCContext*, JSObject* obj)
{
    const JS::Value& slot = JS::GetReservedSlot(obj, jsinterp::kPrivateSlot);
    // The slot is undefined on an object that was given no Record, and toPrivate may be used only
    // on a slot that holds a pointer. The Record is deleted here, the frame it points to is not.
    if (!slot.isUndefined())
        delete static_cast<Record*>(slot.toPrivate());
}

const JSClassOps kOps = {.finalize = Finalize};
const JSClass s_class = {"SpriteSheetPackedFrame", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, &kOps};

// These ids stand in s_props_extra and come back to GetProperty as `tinyid`, so a new property
// needs an entry here, a table row and a case in the switch.
enum PropertyId {
    kId, kSymbol, kSymbolName, kFrameNumber, kFrame, kOffsetInSource, kSourceSize, kRotated, kTrimmed,
    kRegistrationPoint, kFrameSource,
};

// The frame of a live object of the current export, or null.
const Record* LiveRecord(JSObject* obj)
{
    const JS::Value& slot = JS::GetReservedSlot(obj, jsinterp::kPrivateSlot);
    const auto* record = slot.isUndefined() ? nullptr : static_cast<const Record*>(slot.toPrivate());
    // An object made under generation 1 is live until EndFrameExport raises the counter to 2; from
    // then on the comparison fails and the result is null. The frame pointer is only tested here,
    // not followed, since it may be stale by then.
    return record && record->frame && record->generation == s_generation ? record : nullptr;
}

bool SetString(JSContext* cx, const CString& text, JS::MutableHandleValue value)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

// The plain object kept under `name`, its fields set afresh.
template <class Fill>
bool SubObject(JSContext* cx, JS::HandleObject obj, const char16_t* name, JS::MutableHandleValue value, Fill fill)
{
    JS::RootedObject sub(cx);
    // The sub-object is stored as a property of the frame object, so reading `frame` twice gives
    // the script the same object. `fill` writes the fields again on each read, which undoes a
    // change the script made to them.
    if (!JSUtility::JSGetObjectProperty(cx, obj, CString(name), &sub) || !sub) {
        // The lookup may have left an exception pending. It has to go before the object is made,
        // or a read that succeeds would still carry an error.
        JS_ClearPendingException(cx);
        sub = JS_NewPlainObject(cx);
        if (!sub || !JSUtility::JSSetObjectProperty(cx, obj, CString(name), sub))
            return false;
    }
    if (!fill(sub))
        return false;
    value.setObject(*sub);
    return true;
}

// An object of another window, usable here.
bool Wrapped(JSContext* cx, JSObject* made, JS::MutableHandleValue value)
{
    // No object is a normal answer, for instance the symbol of a bitmap frame: the script reads
    // null and gets no error.
    if (!made) {
        value.setNull();
        return true;
    }
    value.setObject(*made);
    // The engine does not allow a bare object of one compartment to be used in another, so the
    // value is wrapped for the context's current one.
    return JS_WrapValue(cx, value);
}

// The symbol page a frame shows: the library symbol itself, or the symbol
// of an instance; null for bitmaps.
CDocumentPage* SymbolPageOf(const SpriteSheetSpriteData& data)
{
    if (const auto* page = dynamic_cast<const DocumentPageData*>(&data))
        return page->Page();
    if (const auto* instance = dynamic_cast<const PicSymbolData*>(&data))
        return instance->Instance()->GetLibraryPage();
    return nullptr;
}

CSketchDoc* DocumentOf(const SpriteSheetSpriteData& data)
{
    CDocumentModel* model = nullptr;
    // The symbol's page decides first; the bitmap kinds are tried only when there is no page. If
    // nothing matches, `model` stays null and the cast below gives null, as it also does for a
    // model that is not a CSketchDoc.
    if (CDocumentPage* page = SymbolPageOf(data))
        model = page->GetDocModel();
    else if (const auto* item = dynamic_cast<const MediaBitsData*>(&data))
        model = item->Item()->GetDocModel();
    else if (const auto* bitmap = dynamic_cast<const PicBitmapData*>(&data))
        model = bitmap->Instance()->OwnerModel();
    return dynamic_cast<CSketchDoc*>(model);
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    const Record* record = LiveRecord(call.obj);
    // This comes before the switch, so an expired object fails for every property, including those
    // that would need no source data.
    if (!record || !record->frame->Source()) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    const SpriteSheetFrame& frame = *record->frame;
    const SpriteSheetSpriteData& data = *frame.Source();
    const PackedFrame* packed = frame.Packed();
    const bool trimming = record->trimming;
    JSContext* cx = call.cx;
    switch (tinyid) {
    case kId: {
        CString id = frame.GetSpriteName();
        // The number is added only where the source says frames are meaningful: a sprite named
        // "walk" at frame 3 gives "walk0003", otherwise just "walk". Numbers above 9999 are not
        // cut to four digits.
        if (data.FramesAreMeaningful()) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%04lu", frame.FrameNumber());
            id += CString(digits);
        }
        return SetString(cx, id, value);
    }
    case kSymbol:
        {
        CDocumentPage* page = SymbolPageOf(data);
        return Wrapped(cx, page ? JSInterp::LibItemToJSObject(page, DocumentOf(data)) : nullptr, value);
    }
    case kSymbolName:
        return SetString(cx, frame.GetSpriteName(), value);
    case kFrameNumber:
        value.setInt32(static_cast<int32_t>(frame.FrameNumber()));
        return true;
    case kFrame:
        // The storage name differs from the script's property name, so the lookup in SubObject
        // does not run this getter again.
        return SubObject(cx, call.obj, u"frameRectPrivate", value, [&](JS::HandleObject sub) {
            int x = 0, y = 0, w = 0, h = 0;
            frame.GetPackedLocation(x, y, w, h);
            return JSUtility::JSSetIntProperty(cx, sub, CString(u"x"), x) && JSUtility::JSSetIntProperty(cx, sub, CString(u"y"), y) &&
                   JSUtility::JSSetIntProperty(cx, sub, CString(u"w"), w) && JSUtility::JSSetIntProperty(cx, sub, CString(u"h"), h);
        });
    case kOffsetInSource:
        return SubObject(cx, call.obj, u"offsetInSourcePrivate", value, [&](JS::HandleObject sub) {
            int x = 0, y = 0;
            frame.GetSourceOffset(trimming, x, y);
            return JSUtility::JSSetIntProperty(cx, sub, CString(u"x"), x) && JSUtility::JSSetIntProperty(cx, sub, CString(u"y"), y);
        });
    case kSourceSize:
        return SubObject(cx, call.obj, u"sourceSizePrivate", value, [&](JS::HandleObject sub) {
            int w = 0, h = 0;
            // A frame that has not been packed reads as 0 by 0. The fixed `false` keeps the size
            // independent of the export's trimming setting, unlike the offset above.
            if (packed)
                packed->GetRectForPacking(false, w, h);
            return JSUtility::JSSetIntProperty(cx, sub, CString(u"w"), w) && JSUtility::JSSetIntProperty(cx, sub, CString(u"h"), h);
        });
    case kRotated:
        value.setBoolean(packed && packed->IsRotated(trimming));
        return true;
    case kTrimmed:
        // True only when the export trims, the frame is packed and its bounds differ from the
        // page's; a frame with nothing to cut off reads false even in a trimming export.
        value.setBoolean(trimming && packed && packed->FrameAndPageBoundsDifferent());
        return true;
    case kRegistrationPoint:
        return SubObject(cx, call.obj, u"registrationPointPrivate", value, [&](JS::HandleObject sub) {
            double x = 0, y = 0;
            data.GetRegistrationPoint(frame.PageBounds(), x, y);
            return JSUtility::JSSetDoubleProperty(cx, sub, CString(u"x"), x) &&
                   JSUtility::JSSetDoubleProperty(cx, sub, CString(u"y"), y);
        });
    case kFrameSource: {
        CSketchDoc* doc = DocumentOf(data);
        JSObject* made = nullptr;
        // Library entries (symbol pages and media bits) and placed instances go through different
        // converters, so each kind of source data is tested by itself. A kind not listed leaves
        // `made` null and the script reads null.
        if (const auto* page = dynamic_cast<const DocumentPageData*>(&data))
            made = JSInterp::LibItemToJSObject(page->Page(), doc);
        else if (const auto* item = dynamic_cast<const MediaBitsData*>(&data))
            made = JSInterp::LibItemToJSObject(item->Item(), doc);
        else if (const auto* instance = dynamic_cast<const PicSymbolData*>(&data))
            made = JSInterp::PicObjToJSObject(instance->Instance(), doc);
        else if (const auto* bitmap = dynamic_cast<const PicBitmapData*>(&data))
            made = JSInterp::PicObjToJSObject(bitmap->Instance(), doc);
        return Wrapped(cx, made, value);
    }
    default:
        return true;
    }
}


const JSPropertyExtraSpec s_props_extra[] = {
    {"id", kId, 3, "String"},
    {"symbol", kSymbol, 3, "SymbolItem"},
    {"symbolName", kSymbolName, 3, "String"},
    {"frameNumber", kFrameNumber, 3, "int"},
    {"frame", kFrame, 3, "Object"},
    {"offsetInSource", kOffsetInSource, 3, "Object"},
    {"sourceSize", kSourceSize, 3, "Object"},
    {"rotated", kRotated, 3, "Boolean"},
    {"trimmed", kTrimmed, 3, "Boolean"},
    {"registrationPoint", kRegistrationPoint, 3, "Object"},
    {"frameSource", kFrameSource, 3, "Object"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_methods_extra[] = {
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, nullptr};
    return spec;
}

}  // namespace

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    // No constructor is passed: frame objects come from CreateInstance, which has the frame and
    // the generation to store.
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), nullptr);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, const SpriteSheetFrame* frame, bool trimming)
{
    // The unique_ptr owns the Record until the object exists. After release() the finalizer is its
    // owner, so a failed NewInstance does not leak it.
    auto record = std::make_unique<Record>(Record{frame, trimming, s_generation});
    JSObject* obj = jsbinding::NewInstance(cx, window, "SpriteSheetPackedFrame", &s_class, record.get());
    if (obj)
        record.release();
    return obj;
}

void EndFrameExport()
{
    // One step of the counter ends all earlier objects at once, with no list of them to keep.
    // Their Records stay allocated until the engine collects the objects.
    ++s_generation;
}

}  // namespace JSObjPackedFrame
