/*
 * Gives scripts an object that wraps a sprite sheet packer, through which they choose packing
 * settings, add and remove symbols and bitmaps, and write the sheet out. Each object keeps a small
 * record in its private slot, and that record says whether the object owns its packer or was lent
 * one by an export in progress. Property reads accept either kind, while property writes and the
 * methods demand an owned packer, so a lent one is read-only to scripts. Lent objects all expire
 * together when the shared generation counter moves on. A usual script constructs the object, sets
 * properties, adds content and then exports; beginning a new export swaps in an empty packer.
 */
#include "JavaScript/Interp/JSObjTexturePacker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "ImageExport/JPEGExport.h"

#include <js/Conversions.h>
#include "ImageExport/PNGExport.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/PemblyHelper.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "Utility/FileOperations.h"
#include "Utility/PathUtilities.h"
#include "Utility/URI.h"
#include "playerengine/BitBuffer.h"

namespace JSObjTexturePacker {

namespace {

// Peer of one script object, allocated on the heap and freed by the finalizer. It has no
// destructor of its own, so destroying a record never frees the packer; whoever destroys it must
// look at the owned flag first.
struct Record {
    TexturePacker* packer = nullptr;
    bool owned = false;
    // A lent packer is valid only during the export that lent it.
    uint64_t generation = 0;
};

// Stamp given to records when they are created. Raising it expires every lent record at once
// without having to find the script objects, which a script may have stored anywhere.
uint64_t s_lendGeneration = 1;

// Runs when the garbage collector drops the object. The record is always freed, but the packer
// goes with it only if owned, since a lent one belongs to the export that lent it and may already
// be gone.
void Finalize(JS::GCContext*, JSObject* obj)
{
    const JS::Value& slot = JS::GetReservedSlot(obj, jsinterp::kPrivateSlot);
    // The slot stays undefined on an object that never received a record, such as one whose
    // creation failed halfway; toPrivate must not be called on that value.
    if (slot.isUndefined())
        return;
    auto* record = static_cast<Record*>(slot.toPrivate());
    if (record->owned)
        delete record->packer;
    delete record;
}

const JSClassOps kOps = {.finalize = Finalize};
// Foreground finalization keeps the finalizer on the main thread, which matters because it can
// destroy a whole packer and not just free memory.
const JSClass s_class = {"SpriteSheetExporter", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, &kOps};

// Ids that tie a row of the property table to its case in the getter and setter. A new property
// needs an id here, a row in the table, a getter case and, if writable, a setter case.
enum PropertyId {
    kAutoSize, kSheetWidth, kSheetHeight, kAlgorithm, kShapePadding, kBorderPadding, kAllowRotate, kAllowTrimming,
    kStackDuplicateFrames, kLayoutFormat, kCanShapePad, kCanBorderPad, kCanRotate, kCanTrim, kCanStackDuplicateFrames,
    kOverflowed, kApp, kVersion, kImage, kFormat,
};

// The order is significant: the getter indexes this list with the packer's algorithm value, and
// the setter turns index 1 into kMaxRects and index 0 into kBasic. The null ends the list.
const char16_t* const packingAlgorithmStringArray[] = {u"basic", u"maxRects", nullptr};

// Fetches the record if its packer may still be used, and null otherwise. An owned record always
// passes. A lent one passes while its stamp equals the counter: lent at 1, it works until the
// counter becomes 2, after which the stale packer pointer is never handed out.
Record* RecordOf(JSObject* obj)
{
    const JS::Value& slot = JS::GetReservedSlot(obj, jsinterp::kPrivateSlot);
    auto* record = slot.isUndefined() ? nullptr : static_cast<Record*>(slot.toPrivate());
    return record && (record->owned || record->generation == s_lendGeneration) ? record : nullptr;
}

// The packer of an object that owns it; null for a lent or empty one.
TexturePacker* OwnedPacker(JSObject* obj)
{
    Record* record = RecordOf(obj);
    return record && record->owned ? record->packer : nullptr;
}

// Shared by the constructor and the begin method, because both leave the script with a fresh,
// empty packer.
void LogCreated()
{
    PemblyHelper::LogPemblyEvent(u"Sketch Command", u"Create Sprite Sheet", u"From JSAPI", nullptr);
}

// False means the script string could not be created, and the value is then left untouched.
bool SetString(JSContext* cx, const CString& text, JS::MutableHandleValue value)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

// Reads work on owned and lent packers alike. An expired or empty object reports an error before
// the id is even looked at, so this also covers properties that don't depend on the packer, such
// as the version.
bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    Record* record = RecordOf(call.obj);
    TexturePacker* packer = record ? record->packer : nullptr;
    if (!packer) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    switch (tinyid) {
    case kAutoSize:
        value.setBoolean(packer->GetAutosize());
        return true;
    case kSheetWidth:
    case kSheetHeight:
        // With automatic sizing the dimensions are a result of packing, so an outdated sheet is
        // packed before its size is read. With a fixed size the stored numbers are returned and no
        // packing takes place.
        if (packer->GetAutosize() && packer->IsOutOfDate())
            packer->GetPackedSpriteSheet();
        value.setInt32(static_cast<int32_t>(tinyid == kSheetWidth ? packer->GetSheetWidth() : packer->GetSheetHeight()));
        return true;
    case kAlgorithm:
        return JSUtility::GetStringFromStringArray(call.cx, packingAlgorithmStringArray, packer->GetPackingAlgorithm(), value);
    case kShapePadding:
        value.setInt32(static_cast<int32_t>(packer->GetShapePadding()));
        return true;
    case kBorderPadding:
        value.setInt32(static_cast<int32_t>(packer->GetBorderPadding()));
        return true;
    case kAllowRotate:
        value.setBoolean(packer->GetAllowRotate());
        return true;
    case kAllowTrimming:
        value.setBoolean(packer->GetAllowTrimming());
        return true;
    case kStackDuplicateFrames:
        value.setBoolean(packer->GetStackDuplicateFrames());
        return true;
    case kLayoutFormat:
        return SetString(call.cx, packer->GetLayoutFormat(), value);
    case kCanShapePad:
        value.setBoolean(packer->CanShapePad());
        return true;
    case kCanBorderPad:
        value.setBoolean(packer->CanBorderPad());
        return true;
    case kCanRotate:
        value.setBoolean(packer->CanRotate());
        return true;
    case kCanTrim:
        value.setBoolean(packer->CanTrim());
        return true;
    case kCanStackDuplicateFrames:
        value.setBoolean(packer->CanStackDuplicateFrames());
        return true;
    case kOverflowed:
        // Called for its effect on the packer, not for the count, which is dropped; the error
        // state is read afterwards. Keep the two in this order.
        packer->TotalNumberOfFrames();
        value.setBoolean(packer->ErrorState() == TexturePacker::kErrorDoesNotFit);
        return true;
    case kApp:
        return SetString(call.cx, JSUtility::FormatText("$$$/private/IDS_KESTO_NAME_FULL=Corvane Kesto Professional"), value);
    case kVersion:
        return SetString(call.cx, CString(u"13.0.1.808"), value);
    case kImage:
        return SetString(call.cx, packer->GetImageFileName(), value);
    // The pixel format is known from the packed sheet, so this read packs first and can be costly.
    // A format code without a name below leaves the value as it came in and still succeeds.
    case kFormat: {
        packer->GetPackedSpriteSheet();
        const int format = packer->GetSheetFormat();
        if (format == 3)
            return SetString(call.cx, CString(u"RGB8"), value);
        if (format == 7)
            return SetString(call.cx, CString(u"RGB888x"), value);
        if (format == 8)
            return SetString(call.cx, CString(u"RGBA8888"), value);
        return true;
    }
    default:
        return true;
    }
}

// Writes need an owned packer, so assigning to a property of a lent object reports an invalid
// object even while its export is running.
bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    TexturePacker* packer = OwnedPacker(call.obj);
    if (!packer) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // The boolean and integer readings are prepared once for all cases. Neither reports a bad
    // type: each case decides whether a value that isn't an integer is ignored or refused.
    const bool on = value.isBoolean() ? value.toBoolean() : JS::ToBoolean(value);
    int number = 0;
    const bool isInt = JSUtility::IsScriptInteger(value, number);
    switch (tinyid) {
    case kAutoSize:
        packer->SetAutosize(on);
        return true;
    // Zero, negative and non-integer values are ignored without an error. After assigning 512 and
    // then 0, the size is still 512.
    case kSheetWidth:
    case kSheetHeight:
        // A negative size is no size.
        if (isInt && number > 0)
            (tinyid == kSheetWidth ? packer->SetSheetWidth(static_cast<unsigned long>(number))
                                   : packer->SetSheetHeight(static_cast<unsigned long>(number)));
        return true;
    case kAlgorithm: {
        int code = 0;
        // A string must be one of the listed names, otherwise the write fails. Among other values
        // the number 0 selects basic and everything else selects maxRects, so 0 gives basic while
        // 1 and 7 both give maxRects.
        if (value.isString()) {
            code = JSUtility::GetIndexFromStringArray(call.cx, value, packingAlgorithmStringArray);
            if (code < 0)
                return false;
        } else {
            code = value.isNumber() && value.toNumber() == 0 ? 0 : 1;
        }
        packer->SetPackingAlgorithm(code == 1 ? TexturePacker::kMaxRects : TexturePacker::kBasic);
        return true;
    }
    // Unlike the sheet size, a padding may be 0; negative and non-integer values are ignored.
    case kShapePadding:
        if (isInt && number >= 0)
            packer->SetShapePadding(static_cast<unsigned long>(number));
        return true;
    case kBorderPadding:
        if (isInt && number >= 0)
            packer->SetBorderPadding(static_cast<unsigned long>(number));
        return true;
    case kAllowRotate:
        packer->SetAllowRotate(on);
        return true;
    case kAllowTrimming:
        packer->SetAllowTrimming(on);
        return true;
    case kStackDuplicateFrames:
        packer->SetStackDuplicateFrames(on);
        return true;
    case kLayoutFormat: {
        CString id;
        // A symbol is turned away before conversion because JavaScript refuses to convert one to a
        // string implicitly. Any exception left by a failed conversion is cleared, and the packer
        // keeps its previous layout format.
        if (value.isSymbol() || !JSUtility::JSValToCString(call.cx, value, id)) {
            JS_ClearPendingException(call.cx);
            return false;
        }
        packer->SetLayoutFormat(id);
        return true;
    }
    default:
        return true;
    }
}

// ----- Methods.

const char* ClassName(JSObject* obj)
{
    return obj ? JS::GetClass(obj)->name : "";
}

// Compares the script class by name. A null object matches nothing, which lets the lookups below
// take an unset target without a check of their own.
bool Is(JSObject* obj, const char* name)
{
    return obj && std::strcmp(ClassName(obj), name) == 0;
}

// The class name is tested before the peer is fetched, so the conversion is only tried on an
// object of the expected class. Null covers a wrong class, a missing item and an item that isn't a
// document page, letting callers use the result as a type test.
CDocumentPage* SymbolPageOf(JSObject* obj)
{
    CLibraryItem* item = Is(obj, "SymbolItem") ? JSInterp::JSObjectToLibItem(obj) : nullptr;
    return item && item->IsLibraryDocumentPage() ? dynamic_cast<CDocumentPage*>(item) : nullptr;
}

// Same pattern for a placed symbol: class name, then peer, then the element's own kind. A null
// result sends callers on to their next alternative or to failure.
CPicSymbol* InstanceOf(JSObject* obj)
{
    CPicObj* element = Is(obj, "SymbolInstance") ? JSInterp::JSObjectToPicObj(obj) : nullptr;
    return element && element->IsPicSprite() ? dynamic_cast<CPicSymbol*>(element) : nullptr;
}

// A bitmap item can lead to media of another kind, so the media is asked whether it holds bits
// before the static cast, which does no checking itself.
CMediaBits* BitsOf(JSObject* obj)
{
    CLibraryItem* item = Is(obj, "BitmapItem") ? JSInterp::JSObjectToLibItem(obj) : nullptr;
    auto* media = item ? dynamic_cast<CMediaElem*>(item) : nullptr;
    return media && media->IsMediaBits() ? static_cast<CMediaBits*>(media) : nullptr;
}

CPicBitmap* BitmapInstanceOf(JSObject* obj)
{
    CPicObj* element = Is(obj, "Bitmap") ? JSInterp::JSObjectToPicObj(obj) : nullptr;
    return element && element->IsPicBitmap() ? dynamic_cast<CPicBitmap*>(element) : nullptr;
}

// Starts over by replacing the packer inside the existing record, so the script's object stays
// valid while its settings, added content and image exporter are dropped. Settings must therefore
// be made after this call. On a lent object it fails, since that packer isn't this object's to
// delete.
bool BeginExport(ScriptCall& call)
{
    Record* record = RecordOf(call.obj);
    if (!record || !record->owned || !record->packer)
        return false;
    delete record->packer;
    record->packer = new TexturePacker(nullptr);
    LogCreated();
    return true;
}

// Takes a symbol item with an optional frame range, or a placed symbol with a required name and
// then the optional range. The argument layout depends on the first argument's class, so the
// arguments are read in two passes.
bool AddSymbol(ScriptCall& call)
{
    TexturePacker* packer = OwnedPacker(call.obj);
    if (!packer)
        return false;
    JS::RootedObject target(call.cx);
    // Reads the target alone, capping the count at one so that later arguments don't count as
    // surplus. With no arguments the target stays null and matches neither class below, so the
    // subtraction of 1 from the unsigned length can't wrap around.
    if (!JSUtility::ReadArgs(call.cx, std::min(call.args.length(), 1u), call.args.array(), u"AddSymbol", u"%O", target))
        return false;
    // An omitted bound reaches the packer as -1. For an item with the single extra argument 5, the
    // packer gets 5 and -1.
    int first = -1, last = -1;
    if (Is(target, "SymbolItem")) {
        if (!JSUtility::ReadArgs(call.cx, call.args.length() - 1, call.args.array() + 1, u"AddSymbol", u"%*d%*d",
                                 JSUtility::opt(first), JSUtility::opt(last)))
            return false;
        CDocumentPage* page = SymbolPageOf(target);
        if (!page)
            return false;
        packer->AddSymbol(page, first, last);
        return true;
    }
    if (Is(target, "SymbolInstance")) {
        CString name;
        if (!JSUtility::ReadArgs(call.cx, call.args.length() - 1, call.args.array() + 1, u"AddSymbol", u"%S%*d%*d", name,
                                 JSUtility::opt(first), JSUtility::opt(last)))
            return false;
        CPicSymbol* instance = InstanceOf(target);
        if (!instance)
            return false;
        packer->AddSymbol(instance, name, first, last);
        return true;
    }
    return false;
}

// Requires exactly one argument. The target is tried as a library symbol first and then as a
// placed one, and the matching overload of the packer is called.
bool RemoveSymbol(ScriptCall& call)
{
    TexturePacker* packer = OwnedPacker(call.obj);
    if (!packer || call.args.length() != 1)
        return false;
    JS::RootedObject target(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, u"RemoveSymbol", u"%O", target))
        return false;
    if (CDocumentPage* page = SymbolPageOf(target)) {
        packer->RemoveSymbol(page);
        return true;
    }
    if (CPicSymbol* instance = InstanceOf(target)) {
        packer->RemoveSymbol(instance);
        return true;
    }
    return false;
}

// Changes the frame range of a symbol given as item or instance. No name is taken here, so one
// format serves both kinds. Omitted bounds go to the packer as -1; they are not filled in from the
// range set earlier.
bool ChangeSymbol(ScriptCall& call)
{
    TexturePacker* packer = OwnedPacker(call.obj);
    if (!packer)
        return false;
    JS::RootedObject target(call.cx);
    int first = -1, last = -1;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"ChangeSymbol", u"%O%*d%*d", target, JSUtility::opt(first),
                             JSUtility::opt(last)))
        return false;
    if (CDocumentPage* page = SymbolPageOf(target)) {
        packer->UpdateSymbolFrameRange(page, first, last);
        return true;
    }
    if (CPicSymbol* instance = InstanceOf(target)) {
        packer->UpdateSymbolFrameRange(instance, first, last);
        return true;
    }
    return false;
}

// A library bitmap is added as it is, while a placed one must come with a name. As with symbols,
// the target is read first because it decides whether a second argument is expected.
bool AddBitmap(ScriptCall& call)
{
    TexturePacker* packer = OwnedPacker(call.obj);
    if (!packer)
        return false;
    JS::RootedObject target(call.cx);
    if (!JSUtility::ReadArgs(call.cx, std::min(call.args.length(), 1u), call.args.array(), u"AddBitmap", u"%O", target))
        return false;
    if (CMediaBits* bits = BitsOf(target)) {
        packer->AddBitmap(bits);
        return true;
    }
    // Reached when the target is not usable library media. The class test comes before the name is
    // read, so an unrelated object fails as a wrong target and not over a missing name.
    if (Is(target, "Bitmap")) {
        CString name;
        if (!JSUtility::ReadArgs(call.cx, call.args.length() - 1, call.args.array() + 1, u"AddBitmap", u"%S", name))
            return false;
        if (CPicBitmap* instance = BitmapInstanceOf(target)) {
            packer->AddBitmap(instance, name);
            return true;
        }
    }
    return false;
}

bool RemoveBitmap(ScriptCall& call)
{
    TexturePacker* packer = OwnedPacker(call.obj);
    if (!packer)
        return false;
    JS::RootedObject target(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, u"RemoveBitmap", u"%O", target))
        return false;
    if (CMediaBits* bits = BitsOf(target)) {
        packer->RemoveBitmap(bits);
        return true;
    }
    if (CPicBitmap* instance = BitmapInstanceOf(target)) {
        packer->RemoveBitmap(instance);
        return true;
    }
    return false;
}

// The exporter a format argument names ("jpg" or "png", any letter case),
// with its stored settings; null for anything else.
std::shared_ptr<CImageExporter> ExporterOf(JSContext* cx, JS::HandleValue format)
{
    // The stored profile is loaded as soon as the exporter exists, so that options given by the
    // script are applied on top of it and whatever they omit keeps its stored value.
    const auto byName = [](const CString& text) -> std::shared_ptr<CImageExporter> {
        CString lower = text;
        lower.MakeLower();
        std::shared_ptr<CImageExporter> made;
        if (lower == CString(u"jpg"))
            made = std::make_shared<JPEGExport>();
        else if (lower == CString(u"png"))
            made = std::make_shared<PNGExport>();
        if (made)
            made->LoadProfile();
        return made;
    };
    if (format.isString()) {
        CString text;
        return JSUtility::JSValToCString(cx, format, text) ? byName(text) : nullptr;
    }
    // The argument is either a plain name or an options object whose "format" property holds the
    // name. Numbers, null and undefined, which is also what a missing argument reads as, give no
    // exporter.
    if (!format.isObject())
        return nullptr;
    JS::RootedObject options(cx, &format.toObject());
    JS::RootedValue kind(cx);
    if (!JS_GetProperty(cx, options, "format", &kind) || !kind.isString())
        return nullptr;
    CString text;
    if (!JSUtility::JSValToCString(cx, kind, text))
        return nullptr;
    std::shared_ptr<CImageExporter> made = byName(text);
    if (!made)
        return nullptr;
    JS::RootedValue background(cx), quality(cx), depth(cx);
    SRGB colour;
    // The colour counts only if the property is present and converts. A failed conversion is
    // tolerated: its exception is cleared below and the stored background stays in place.
    const bool hasColour = JS_GetProperty(cx, options, "backgroundColor", &background) && !background.isUndefined() &&
                           JSUtility::JSValToSRGB(cx, background, colour);
    JS_ClearPendingException(cx);
    // Each exporter takes just the options it has: quality for JPEG, bitDepth for PNG, the
    // background for both. Quality is clamped, so 0 becomes 1 and 250 becomes 100. A depth other
    // than 8, 24 or 32, such as 16, leaves the stored one unchanged.
    if (auto* jpeg = dynamic_cast<JPEGExport*>(made.get())) {
        if (hasColour)
            jpeg->background = colour;
        int q = 0;
        if (JS_GetProperty(cx, options, "quality", &quality) && JSUtility::IsScriptInteger(quality, q))
            jpeg->quality = std::clamp(q, 1, 100);
    } else if (auto* png = dynamic_cast<PNGExport*>(made.get())) {
        if (hasColour)
            png->background = colour;
        int bits = 0;
        if (JS_GetProperty(cx, options, "bitDepth", &depth) && JSUtility::IsScriptInteger(depth, bits))
            png->depthFormat = bits == 32 ? PNGExport::kDepth32 : bits == 24 ? PNGExport::kDepth24 : bits == 8 ? PNGExport::kDepth8
                                                                                                                : png->depthFormat;
    }
    // Reading options can run script getters that throw. Such errors are dropped so that a bad
    // optional setting doesn't fail an export whose format is valid.
    JS_ClearPendingException(cx);
    return made;
}

// Checks the destination, then the format, and touches the packer only once both are good, so a
// refused call leaves the earlier exporter in place. The script gets back the sheet's data text;
// the last argument, true by default, is passed on as the choice to write it.
bool ExportSpriteSheet(ScriptCall& call)
{
    TexturePacker* packer = OwnedPacker(call.obj);
    if (!packer)
        return false;
    CString text;
    bool writeData = true;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%?%*B", text, JSUtility::opt(writeData)))
        return false;
    CString base;
    // A text with a scheme is a URI; anything else a local path.
    const CURI uri(text);
    if (uri.IsValidURI() && !uri.IsRelative() && !uri.GetScheme().IsEmpty()) {
        // Only the file scheme is accepted, as the sheet is written to a local folder.
        if (uri.GetScheme() != CString(u"file")) {
            JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
            return false;
        }
        base = uri.ToLocalPath();
        // The folder is cut from a copy because the helper shortens its argument in place, and the
        // full base path is still needed for the export. For a base of /tmp/out/sheet the folder
        // /tmp/out must already exist.
        CString folder = base;
        GetPathFromFileName(folder);
        if (folder.IsEmpty() || !SketchUtilities::IsFolder(folder)) {
            JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
            return false;
        }
    } else {
        base = text;
        CString folder = base;
        GetPathFromFileName(folder);
        if (folder.IsEmpty() || !SketchUtilities::IsFolder(folder)) {
            JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", text));
            return false;
        }
    }
    // The format is fetched directly because it may be a string or an object. If it is missing,
    // get() yields undefined, no exporter is made and argument 2 is reported.
    std::shared_ptr<CImageExporter> exporter = ExporterOf(call.cx, call.args.get(1));
    if (!exporter) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    packer->SetImageExporter(exporter);
    // With no frames nothing is exported and the call succeeds without setting a return value. The
    // exporter just set stays with the packer either way.
    if (packer->TotalNumberOfFrames() > 0) {
        CString data;
        packer->ExportSpriteSheet(base, &data, writeData);
        return SetString(call.cx, data, call.args.rval());
    }
    return true;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject callee(cx, &args.callee());
    JS::RootedObject window(cx, JS::CurrentGlobalOrNull(cx));
    if (!window)
        return false;
    // The local pointer keeps the packer until the script object exists. If creation fails it
    // frees the packer here; on success it must let go, because the object's finalizer then
    // deletes it.
    auto packer = std::make_unique<TexturePacker>(nullptr);
    JSObject* obj = CreateInstance(cx, window, packer.get(), true);
    if (!obj)
        return false;
    packer.release();
    args.rval().setObject(*obj);
    LogCreated();
    return true;
}

// Rows marked 1 have a case in the setter, while those marked 3 have none and are only read. The
// row with the null name ends the table.
const JSPropertyExtraSpec s_props_extra[] = {
    {"autoSize", kAutoSize, 1, "Boolean"},
    {"sheetWidth", kSheetWidth, 1, "int"},
    {"sheetHeight", kSheetHeight, 1, "int"},
    {"algorithm", kAlgorithm, 1, "String"},
    {"shapePadding", kShapePadding, 1, "int"},
    {"borderPadding", kBorderPadding, 1, "int"},
    {"allowRotate", kAllowRotate, 1, "Boolean"},
    {"allowTrimming", kAllowTrimming, 1, "Boolean"},
    {"stackDuplicateFrames", kStackDuplicateFrames, 1, "Boolean"},
    {"layoutFormat", kLayoutFormat, 1, "String"},
    {"canShapePad", kCanShapePad, 3, "Boolean"},
    {"canBorderPad", kCanBorderPad, 3, "Boolean"},
    {"canRotate", kCanRotate, 3, "Boolean"},
    {"canTrim", kCanTrim, 3, "Boolean"},
    {"canStackDuplicateFrames", kCanStackDuplicateFrames, 3, "Boolean"},
    {"overflowed", kOverflowed, 3, "Boolean"},
    {"app", kApp, 3, "String"},
    {"version", kVersion, 3, "String"},
    {"image", kImage, 3, "String"},
    {"format", kFormat, 3, "String"},
    {nullptr, 0, 0, ""},
};

// The number in each row is the largest argument count the method takes, so addSymbol has 4 for
// target, name, first and last frame. The null row ends the table.
const JSFunctionExtraSpec s_methods_extra[] = {
    {"beginExport", BeginExport, 0, "void", ""},
    {"addSymbol", AddSymbol, 4, "void", ""},
    {"removeSymbol", RemoveSymbol, 1, "void", ""},
    {"changeSymbol", ChangeSymbol, 3, "void", ""},
    {"addBitmap", AddBitmap, 2, "void", ""},
    {"removeBitmap", RemoveBitmap, 1, "void", ""},
    {"exportSpriteSheet", ExportSpriteSheet, 3, "String", ""},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    // Built on first use and kept for the life of the program, so the reference handed out stays
    // valid.
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty};
    return spec;
}

}  // namespace

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    jsspritesheets::InstallPluginLoader();
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

// Makes an object for an owned or a lent packer. Ownership passes only if an object comes back: on
// null the record is freed but the packer is left alone and remains the caller's. The current
// generation is stamped in even for owned packers, where it is ignored.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, TexturePacker* packer, bool owned)
{
    auto record = std::make_unique<Record>(Record{packer, owned, s_lendGeneration});
    JSObject* obj = jsbinding::NewInstance(cx, window, "SpriteSheetExporter", &s_class, record.get());
    if (obj)
        record.release();
    return obj;
}

// Must be called when a lending export finishes and before its packer is destroyed. From then on,
// lent objects that scripts still hold report an invalid object when read; owned ones carry on as
// before.
void EndLending()
{
    ++s_lendGeneration;
}

}  // namespace JSObjTexturePacker
