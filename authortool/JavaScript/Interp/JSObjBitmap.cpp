// "Bitmap": a bitmap instance on the stage. It tells its item's size, can
// show another bitmap item, and exchanges the item's pixels with scripts:
// `getBits` gives the pixel rows as stored (two bytes a string unit, the
// first in the low 8 bits), the colour table and the size; `setBits` makes
// the item's bitmap again from such an object. Replacing the pixels is
// recorded for undo and marks the document modified; every instance of the
// item shows the new pixels.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <js/Array.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjInstance.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaBitsPixelsUndo.h"
#include "ObjectStore/PicBitmap.h"

namespace JSObjBitmap {

namespace {

// These ids tie the entries of s_props_extra to the cases in GetProperty and SetProperty, so the
// table and both methods must change together.
enum PropertyId { kInstanceType = 0, kLibraryItem = 1, kHPixels = 2, kVPixels = 3 };

// Null for an object without a model and for a model of another kind; the IsPicBitmap test is what
// makes the static_cast valid.
CPicBitmap* BitmapOf(JSObject* obj)
{
    CPicObj* model = JSInterp::JSObjectToPicObj(obj);
    return model && model->IsPicBitmap() ? static_cast<CPicBitmap*>(model) : nullptr;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicBitmap* bitmap = BitmapOf(call.obj);
    if (!doc || !bitmap) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // May be null for an instance without an item; libraryItem, hPixels and vPixels then read as
    // null, while instanceType still answers.
    CMediaBits* item = bitmap->GetBits();
    switch (tinyid) {
    case kInstanceType: {
        JSString* str = JSUtility::NewString(call.cx, CString(u"bitmap"));
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    case kLibraryItem: {
        JSObject* itemObj = item ? JSInterp::LibItemToJSObject(item, doc) : nullptr;
        if (itemObj)
            value.setObject(*itemObj);
        else
            value.setNull();
        return true;
    }
    case kHPixels:
    case kVPixels:
        if (!item) {
            value.setNull();
            return true;
        }
        // A stored side may carry a sign, which scripts do not see: -64 reads as 64.
        value.setInt32(std::abs(tinyid == kHPixels ? item->bitmap.width : item->bitmap.height));
        return true;
    default: return true;
    }
}

// Only libraryItem has an effect. Assigning null to it, or anything to another property, succeeds
// and changes nothing, but the object must still have a document and a bitmap model.
bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicBitmap* bitmap = BitmapOf(call.obj);
    if (!doc || !bitmap) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    if (tinyid != kLibraryItem || value.isNull())
        return true;
    // The value is narrowed step by step, from object to library item to media element to bitmap
    // item. A failure at any step leaves a null pointer and ends in the same message.
    CLibraryItem* item = value.isObject() ? JSInterp::JSObjectToLibItem(&value.toObject()) : nullptr;
    auto* media = item && item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
    if (!media || !media->IsMediaBits()) {
        JSUtility::ReportText(call.cx,
                              JSUtility::FormatText("$$$/IDS_JS_WRONG_OBJECT=Value should be a @0 object.", CString(u"BitmapItem")));
        return false;
    }
    // Points this instance at another item; the pixels of both items stay as they are.
    bitmap->SetBits(static_cast<CMediaBits*>(media));
    return true;
}

// The string of the bytes, two a code unit, the first in the low 8 bits
// (an odd count padded with 0).
JSString* BytesToString(JSContext* cx, const uint8_t* bytes, size_t count)
{
    // Rounds up, so an odd count gets a unit for its last byte: the bytes 01 02 03 become the
    // units 0x0201 and 0x0003. Building the units by shifts keeps the order the same on any
    // machine.
    std::u16string units((count + 1) / 2, u'\0');
    for (size_t i = 0; i + 1 < count; i += 2)
        units[i / 2] = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (count % 2)
        units.back() = static_cast<char16_t>(bytes[count - 1]);
    // The length is passed explicitly because pixel data may contain zero units, which must not
    // end the string.
    return JS_NewUCStringCopyN(cx, units.data(), units.size());
}

// The bytes of a string value, two a code unit, low byte first; false for
// a value that is no string, an empty string, or one that cannot be read.
bool StringToBytes(JSContext* cx, JS::HandleValue value, std::vector<uint8_t>& out)
{
    out.clear();
    if (!value.isString())
        return false;
    JSString* str = value.toString();
    const size_t length = JS_GetStringLength(str);
    if (length == 0)
        return false;
    std::u16string units(length, u'\0');
    // A failed copy counts as "no bytes" for the caller, so the engine's exception is cleared and
    // not left pending.
    if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(units.data(), length), str)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // The result has an even number of bytes, whatever count the string was once made from.
    out.resize(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return true;
}

// An integer member: a number, truncated; false when missing or no number.
bool IntMember(JSContext* cx, JS::HandleObject obj, const char* name, int64_t& out)
{
    // Reading a member can run a script getter that throws; the exception is cleared so that
    // setBits can report the argument in its own words.
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, obj, name, &v)) {
        JS_ClearPendingException(cx);
        return false;
    }
    if (!v.isNumber())
        return false;
    const double d = v.toNumber();
    // Refuses NaN, the infinities and anything that does not fit the int32_t setBits later narrows
    // to. What remains is cut towards zero: -2.7 becomes -2.
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
        return false;
    out = static_cast<int64_t>(std::trunc(d));
    return true;
}

// Works in two stages: under the lock it copies pixels and colour table into locals, then it
// builds the script object from these copies alone. An instance without held pixels, or a format
// without a bit depth, fails with no message from here.
bool getBits(ScriptCall& call)
{
    CPicBitmap* bitmap = BitmapOf(call.obj);
    CMediaBits* item = bitmap ? bitmap->GetHeldBits() : nullptr;
    if (!item || !item->bitmap.bits)
        return false;
    SBitmap& core = item->bitmap;
    const int depth = SBitmapBitsPerPixel(core.format);
    if (depth == 0)
        return false;
    // The pixels are copied while locked; the string is made from the copy.
    core.LockBits();
    const int32_t width = std::abs(core.width);
    const int32_t height = std::abs(core.height);
    // Counts whole stored rows, so any padding at the end of a row is part of `bits`: rows of 12
    // bytes and a height of 3 give 36 bytes. The product is formed in 64 bits.
    const size_t count = static_cast<size_t>(std::abs(static_cast<int64_t>(core.rowBytes) * height));
    std::vector<uint8_t> copy(core.bits, core.bits + count);
    // The table is copied under the same lock as the pixels, so the two belong together; a table
    // with no colours counts as none.
    SColorTable table{};
    const bool hasTable = core.colorTable && core.colorTable->n > 0;
    if (hasTable)
        table = *core.colorTable;
    core.UnlockBits();

    JSContext* cx = call.cx;
    // This object and the values below are rooted as they are made, because each later allocation
    // may start a garbage collection.
    JS::RootedObject out(cx, JS_NewPlainObject(cx));
    if (!out)
        return false;
    JS::RootedString bits(cx, BytesToString(cx, copy.data(), copy.size()));
    if (!bits)
        return false;
    JS::RootedValue bitsValue(cx, JS::StringValue(bits));
    // Without a colour table scripts find the number 0 here, not an empty array.
    JS::RootedValue cTab(cx, JS::Int32Value(0));
    if (hasTable) {
        JSObject* array = MakeCTabObj(cx, &table);
        if (!array)
            return false;
        cTab.setObject(*array);
    }
    if (!JS_DefineProperty(cx, out, "height", height, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, out, "width", width, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, out, "depth", depth, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, out, "bits", bitsValue, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, out, "cTab", cTab, JSPROP_ENUMERATE))
        return false;
    call.args.rval().setObject(*out);
    return true;
}

// Reports the first argument as invalid and returns false, so that setBits can refuse in a single
// return statement.
bool RefuseArgument(ScriptCall& call)
{
    JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
    return false;
}

// Lays the supplied rows (width × depth / 8 bytes each) into the core's
// rows; depth 24 becomes opaque 32-bit pixels.
void LayRows(const std::vector<uint8_t>& bytes, int depth, int32_t width, int32_t height, SBitmapCore& core)
{
    // The supplied rows are packed, while the core's rows start rowBytes apart. With width 10 and
    // depth 24 a supplied row has 30 bytes and fills 40 in the core. The caller must have checked
    // that `bytes` holds height such rows and that `core` was created with the same size.
    const size_t inRow = static_cast<size_t>(width) * depth / 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = bytes.data() + inRow * y;
        uint8_t* to = core.bits + static_cast<size_t>(core.rowBytes) * y;
        // Depths 8 and 32 are stored as supplied, so their rows are copied whole.
        if (depth != 24) {
            std::memcpy(to, from, inRow);
            continue;
        }
        // The three colour bytes keep their order and a fourth is added: 10 20 30 becomes 10 20 30
        // FF.
        for (int32_t x = 0; x < width; ++x) {
            to[4 * x] = from[3 * x];
            to[4 * x + 1] = from[3 * x + 1];
            to[4 * x + 2] = from[3 * x + 2];
            to[4 * x + 3] = 0xFF;
        }
    }
}

// Checks the argument and builds the complete new bitmap before it touches the library item, so a
// refused call leaves the old pixels in place. Keep that order: after FreeContents there is
// nothing to fall back on.
bool setBits(ScriptCall& call)
{
    CPicBitmap* bitmap = BitmapOf(call.obj);
    if (!bitmap)
        return false;
    JSContext* cx = call.cx;
    JS::RootedObject arg(cx);
    if (!JSUtility::ReadArgs(cx, call.args, call.name, u"%TR", arg))
        return false;
    int64_t width = 0, height = 0, depth = 0;
    if (!IntMember(cx, arg, "width", width) || !IntMember(cx, arg, "height", height) ||
        !IntMember(cx, arg, "depth", depth))
        return RefuseArgument(call);
    // Signs are dropped as they are when reading, so a height of -4 is taken as 4.
    width = std::abs(width);
    height = std::abs(height);
    depth = std::abs(depth);
    SColorTable table{};
    bool hasTable = false;
    // Colours matter only to indexed pixels. A missing or unusable cTab is no error; the bitmap is
    // then created without a table.
    if (depth <= 15) {
        JS::RootedValue cTab(cx);
        if (!JS_GetProperty(cx, arg, "cTab", &cTab))
            JS_ClearPendingException(cx);
        else if (cTab.isObject()) {
            JS::RootedObject array(cx, &cTab.toObject());
            hasTable = MakeCTabObj(cx, array, table);
        }
    }
    // The bitmap core has indexed 8-bit and 32-bit pixels; 24-bit pixels are
    // laid into 32 bits.
    int format = -1;
    // Any other depth, such as 1 or 16, keeps format at -1 and is refused below.
    if (depth == 8)
        format = SBitmapCore::format8;
    else if (depth == 24 || depth == 32)
        format = SBitmapCore::format32;
    if (format < 0)
        return RefuseArgument(call);
    JS::RootedValue bitsValue(cx);
    if (!JS_GetProperty(cx, arg, "bits", &bitsValue))
        JS_ClearPendingException(cx);
    std::vector<uint8_t> bytes;
    // Missing, empty or non-string `bits` end the call as a success that changes nothing.
    if (!StringToBytes(cx, bitsValue, bytes))
        return true;
    // In 64 bits: no product wraps.
    if (static_cast<int64_t>(bytes.size()) != width * height * depth / 8)
        return RefuseArgument(call);
    // Computed from the stored format, not the supplied depth, so 24-bit input is measured against
    // the size limit at 4 bytes a pixel.
    const int32_t rowBytes = SBitmapCalcRowbytes(format, static_cast<int32_t>(width));
    // Refuses empty and oversized bitmaps before any pixel memory is requested.
    if (width < 1 || height < 1 || width > MaxSide() || height > MaxSide() || rowBytes <= 0 ||
        static_cast<int64_t>(rowBytes) * height > MaxPixelBytes())
        return RefuseArgument(call);
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(cx, call.obj);
    if (!doc || !JSUtility::GetSketchView(doc))
        return false;

    SBitmap made;
    if (!made.Create(format, static_cast<int32_t>(width), static_cast<int32_t>(height), hasTable ? &table : nullptr) ||
        !made.bits)
        return RefuseArgument(call);
    LayRows(bytes, static_cast<int>(depth), static_cast<int32_t>(width), static_cast<int32_t>(height), made);
    // Only 32-bit input brings a fourth byte of its own; for 24-bit input LayRows filled it with
    // 0xFF, so the flag is not set there.
    if (depth == 32)
        made.transparent = true;

    CMediaBits* item = bitmap->GetBits();
    if (item) {
        // The undo record has to be taken while the item still holds the old pixels, hence before
        // FreeContents.
        SaveMediaBitsPixelsUndo(item);
        item->FreeContents();
    } else {
        // An instance without an item gets a new one in the document; there are no old pixels to
        // record.
        item = new CMediaBits;
        item->CreateBits(doc, nullptr, true);
    }
    // The item's bounds become the new size, 20 twips a pixel.
    item->SetBits(&made);
    // Comes after SetBits, so that whatever reacts to the change finds the new pixels.
    MediaBitsPixelsChanged(item);
    // Needed for a newly made item, which the instance does not refer to yet.
    bitmap->SetBits(item);
    doc->SetModifiedFlag(true, true);
    return true;
}

}  // namespace

// The two flag sets differ only in kReadOnly; both kinds of property show up when a script
// enumerates the object.
constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"instanceType", kInstanceType, kRO, "String"},
    {"libraryItem", kLibraryItem, kRW, "Object"},
    {"hPixels", kHPixels, kRO, "int"},
    {"vPixels", kVPixels, kRO, "int"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"setBits", setBits, 1, "void", "Bitmap"},
    {"getBits", getBits, 0, "Object", ""},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Members()
{
    static const ScriptClassSpec spec{nullptr, s_props_extra, s_methods_extra, GetProperty, SetProperty};
    return spec;
}

// Makes an array of at most 256 script colours. A null table gives an empty array, so a null
// result means that the engine or a colour conversion failed.
JSObject* MakeCTabObj(JSContext* cx, const SColorTable* table)
{
    const int count = table ? std::min(table->n, 256) : 0;
    JS::RootedValueVector colours(cx);
    for (int i = 0; i < count; ++i) {
        JS::RootedValue colour(cx);
        if (!JSUtility::SRGBToJSVal(cx, table->colors[i], &colour) || !colours.append(colour))
            return nullptr;
    }
    return JS::NewArrayObject(cx, colours);
}

// The opposite direction: fills `table` from a script array and returns false, with the table
// cleared, when the length is missing, no integer or not positive.
bool MakeCTabObj(JSContext* cx, JS::HandleObject array, SColorTable& table)
{
    table = SColorTable{};
    JS::RootedValue lengthValue(cx);
    if (!JS_GetProperty(cx, array, "length", &lengthValue)) {
        JS_ClearPendingException(cx);
        return false;
    }
    int length = 0;
    if (!JSUtility::IsScriptInteger(lengthValue, length) || length <= 0)
        return false;
    // Longer arrays are cut, not refused: of 300 entries the first 256 are read.
    table.n = std::min(length, 256);
    for (int i = 0; i < table.n; ++i) {
        JS::RootedValue element(cx);
        // An entry that cannot be read keeps the zeroed colour from the reset above. The index
        // still moves on, so later colours stay at the positions the pixels refer to.
        if (!JS_GetElement(cx, array, static_cast<uint32_t>(i), &element)) {
            JS_ClearPendingException(cx);
            continue;
        }
        SRGB colour{};
        if (JSUtility::JSValToSRGB(cx, element, colour))
            table.colors[i] = colour;
    }
    return true;
}

// setBits holds width and height against this separately, in addition to the limit on the total
// bytes.
int32_t MaxSide()
{
    return kSBitmapMaxSide;
}

int64_t MaxPixelBytes()
{
    return kSBitmapMaxPixelBytes;
}

}  // namespace JSObjBitmap
