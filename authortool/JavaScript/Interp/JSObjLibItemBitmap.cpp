/*
 * Lets scripts read, change and export a library bitmap. A row's tinyid picks the case in
 * GetProperty or Apply, and both property callbacks first resolve the script object to a live
 * item, ending in the invalid-object message if there is none. SetProperty runs Apply inside an
 * undo transaction, after the item's former state is saved, and then brings the repeat descriptor
 * in line with the item. Export opens no transaction and leaves the file work to jslibitemmedia.
 */
#include "JavaScript/Interp/JSObjLibItemBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "AppFramework/SketchDoc.h"

#include <js/Conversions.h>
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjLibItem.h"
#include "JavaScript/Interp/JSObjLibItemMedia.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "mivrel/Exceptions.h"

namespace JSObjLibItemBitmap {

namespace {

using jslibitemmedia::SourceRow;

const JSClass s_class = {"BitmapItem", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// These ids tie the rows of s_props_extra to the switches in GetProperty and Apply. A new id needs
// a row, a read case and, if writable, a case in Apply, since both switches let an unknown id pass
// as success.
enum PropertyId {
    kAllowSmoothing = 0,
    kCompressionType = 1,
    kQuality = 2,
    kUseImportedJPEGQuality = 3,
    kSourceFilePath = 4,
    kSourceFileExists = 5,
    kSourceFileIsCurrent = 6,
    kOriginalCompressionType = 7,
    kFileLastModifiedDate = 8,
    kUseDeblocking = 9,
    kHasValidAlphaLayer = 10,
    kLastModifiedDate = 11,
    kHPixels = 12,
    kVPixels = 13,
};

constexpr int kEditBitmapProperties = 207;  // "Bitmap Properties"

// The downcast holds because MediaOf with kBitmap returns only items that answer IsMediaBits; for
// other objects the result is null, and callers must test for it.
CMediaBits* BitsOf(JSObject* obj)
{
    return static_cast<CMediaBits*>(jslibitemmedia::MediaOf(obj, jslibitemmedia::Kind::kBitmap));
}

bool ReportInvalidObject(ScriptCall& call)
{
    JSUtility::ReportInvalidObject(call.cx);
    return false;
}


// Judges by a single pixel, the one at (0, 0). A bitmap with JPEG data or a format other than
// format32 is answered before the bits are locked. For a pixel of 0x80FF0000 the shift gives 128
// and the result is true; 0xFFFF0000 gives 255 and false.
bool HasValidAlpha(CMediaBits* bits)
{
    if (bits->jpegDataLength > 0 || bits->bitmap.format != SBitmapCore::format32)
        return false;
    bits->bitmap.LockBits();
    const uint32_t pixel = bits->bitmap.GetRGBPixel(0, 0);
    bits->bitmap.UnlockBits();
    return (pixel >> 24) < 255;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CMediaBits* bits = JSUtility::JSObjectToSketchDoc(call.cx, call.obj) ? BitsOf(call.obj) : nullptr;
    if (!bits)
        return ReportInvalidObject(call);
    // Stored first, so that a case that sets nothing, such as quality on a lossless bitmap, reads
    // as undefined and still succeeds.
    value.setUndefined();
    jslibitemmedia::HeldMedia held(bits);
    const int code = bits->compressionKind;
    switch (tinyid) {
    case kAllowSmoothing:
        value.setBoolean(bits->allowSmoothing);
        return true;
    case kCompressionType:
        return jslibitemmedia::SetString(call.cx, CString(code == 0 || code == 2 ? u"photo" : u"lossless"), value);
    // The stored number for kPhotoQuality, -1 for kPhotoImported, undefined for another kind.
    // Apply takes -1 in the same sense, so a number read here can be assigned back.
    case kQuality:
        if (code == CMediaBits::kPhotoQuality)
            value.setInt32(bits->quality);
        else if (code == CMediaBits::kPhotoImported)
            value.setInt32(-1);
        return true;
    case kUseImportedJPEGQuality:
        if (code == CMediaBits::kPhotoImported || code == CMediaBits::kPhotoQuality)
            value.setBoolean(code == CMediaBits::kPhotoImported);
        return true;
    case kSourceFilePath:
        return jslibitemmedia::GetSourceRow(call.cx, bits, SourceRow::kPath, value);
    case kSourceFileExists:
        return jslibitemmedia::GetSourceRow(call.cx, bits, SourceRow::kExists, value);
    case kSourceFileIsCurrent:
        return jslibitemmedia::GetSourceRow(call.cx, bits, SourceRow::kIsCurrent, value);
    // Asks what data the item holds, not how it is published: without JPEG data the answer is
    // "lossless" even while compressionType reads "photo".
    case kOriginalCompressionType:
        return jslibitemmedia::SetString(call.cx, CString(bits->jpegDataLength > 0 ? u"photo" : u"lossless"), value);
    case kFileLastModifiedDate:
        return jslibitemmedia::GetSourceRow(call.cx, bits, SourceRow::kFileDate, value);
    case kUseDeblocking:
        value.setBoolean(bits->useDeblocking);
        return true;
    case kHasValidAlphaLayer:
        value.setBoolean(HasValidAlpha(bits));
        return true;
    case kLastModifiedDate:
        return jslibitemmedia::GetSourceRow(call.cx, bits, SourceRow::kItemDate, value);
    case kHPixels:
        value.setInt32(bits->bitmap.width);
        return true;
    case kVPixels:
        // The sign of the stored height is dropped: -300 reads as 300.
        value.setInt32(std::abs(bits->bitmap.height));
        return true;
    default:
        return true;
    }
}

// Instances and previews follow unwritten changes.
void Refresh(CMediaBits* bits)
{
    if (bits->contentModified)
        bits->Update(6);
}

bool Apply(ScriptCall& call, CMediaBits* bits, int tinyid, JS::HandleValue value)
{
    const bool on = value.isBoolean() ? value.toBoolean() : JS::ToBoolean(value);
    const int code = bits->compressionKind;
    const bool photo = code == CMediaBits::kPhotoImported || code == CMediaBits::kPhotoQuality;
    switch (tinyid) {
    case kAllowSmoothing:
        if (on != bits->allowSmoothing) {
            bits->allowSmoothing = on;
            bits->Update(2);
        }
        Refresh(bits);
        return true;
    case kCompressionType: {
        CString text;
        // A symbol has no implicit conversion to a string, and a script's own toString may throw.
        // The pending exception is cleared, so the refusal is a plain false.
        if (value.isSymbol() || !JSUtility::JSValToCString(call.cx, value, text)) {
            JS_ClearPendingException(call.cx);
            return false;
        }
        // "photo" selects kPhotoImported even if a quality of, say, 80 was in force; the number
        // itself stays in bits->quality. A text that is neither word changes no setting and still
        // returns true.
        if (text == CString(u"photo"))
            bits->compressionKind = CMediaBits::kPhotoImported;
        else if (text == CString(u"lossless"))
            bits->compressionKind = CMediaBits::kLossless;
        Refresh(bits);
        return true;
    }
    case kQuality: {
        int quality = 0;
        if (!photo || !JSUtility::IsScriptInteger(value, quality))
            return false;
        // -1 goes back to the imported quality and leaves the stored number alone. Other numbers
        // are brought into 0 to 100: 150 is stored as 100, -5 as 0.
        if (quality == -1) {
            bits->compressionKind = CMediaBits::kPhotoImported;
        } else {
            bits->compressionKind = CMediaBits::kPhotoQuality;
            bits->quality = std::clamp(quality, 0, 100);
        }
        Refresh(bits);
        return true;
    }
    case kUseImportedJPEGQuality:
        if (!photo)
            return false;
        bits->compressionKind = on ? CMediaBits::kPhotoImported : CMediaBits::kPhotoQuality;
        Refresh(bits);
        return true;
    case kUseDeblocking:
        if (on != bits->useDeblocking) {
            bits->useDeblocking = on;
            // With unwritten content the Refresh below sends an Update anyway, so this one would
            // be a second for the same change.
            if (!bits->contentModified)
                bits->Update(4);
        }
        Refresh(bits);
        return true;
    default:
        return true;
    }
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    if (!doc)
        return ReportInvalidObject(call);
    if (doc->IsOpenedAsLibrary()) {
        return jslibitemmedia::ReportReadOnly(call.cx, call.name);
    }
    CMediaBits* bits = BitsOf(call.obj);
    if (!bits)
        return ReportInvalidObject(call);
    bool result = false;
    {
        TransactionBlock block(doc->GetUndoContext());
        std::optional<TransactionDescriptor> own;
        block.BeginTransaction(CDocumentPage::kTransEdit, JSObjLibItem::EditDescriptor(doc, kEditBitmapProperties, own));
        try {
            // Has to come before Apply, so that undo gets the state from before the assignment.
            JSObjLibItem::SaveItemUndo(doc, bits);
            result = Apply(call, bits, tinyid, value);
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    }
    // Runs after the transaction has ended, with the values the item has by then, and after a
    // refused assignment too. Without a descriptor of this type nothing is done.
    if (auto* latest = const_cast<TransactionDescriptor*>(doc->GetNextRepeatDescriptorForType(kEditBitmapProperties)))
        TransactionDescriptor::UpdateBitmapPropertiesDescriptor(bits->allowSmoothing, bits->compressionKind, bits->quality,
                                                                *latest);
    return result;
}

bool ExportToFile(ScriptCall& call)
{
    CString uri;
    int quality = -1;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%*d", uri, JSUtility::opt(quality))) {
        // The reader's message stays in the run's report.
        jsinterp::TakePendingException(call.cx);
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    // The test uses a lowercased copy, so "A.JPG" counts and uri keeps its case. The quality is
    // checked just for such names: 101 is refused as argument 2, while -1, also the default,
    // passes.
    const bool jpeg = CString(uri).MakeLower().Right(4) == CString(u".jpg");
    if (jpeg && quality != -1 && (quality < 0 || quality > 100)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    CMediaBits* bits = BitsOf(call.obj);
    if (!bits)
        return false;
    CString path;
    if (!jslibitemmedia::ExportPath(call.cx, uri, path))
        return false;
    call.args.rval().setBoolean(jslibitemmedia::ExportToFile(bits, path, quality));
    return true;
}


}  // namespace

// Rows with a 3 are the ones Apply has no case for. The array has propsNum entries, so a new row
// means raising that constant, and the null row stays last.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"allowSmoothing", kAllowSmoothing, 1, "Boolean"},
    {"compressionType", kCompressionType, 1, "String"},
    {"quality", kQuality, 1, "int"},
    {"useImportedJPEGQuality", kUseImportedJPEGQuality, 1, "Boolean"},
    {"sourceFilePath", kSourceFilePath, 3, "String"},
    {"sourceFileExists", kSourceFileExists, 3, "Boolean"},
    {"sourceFileIsCurrent", kSourceFileIsCurrent, 3, "Boolean"},
    {"originalCompressionType", kOriginalCompressionType, 3, "String"},
    {"fileLastModifiedDate", kFileLastModifiedDate, 3, "String"},
    {"useDeblocking", kUseDeblocking, 1, "Boolean"},
    {"hasValidAlphaLayer", kHasValidAlphaLayer, 3, ""},
    {"lastModifiedDate", kLastModifiedDate, 3, ""},
    {"hPixels", kHPixels, 3, ""},
    {"vPixels", kVPixels, 3, ""},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"exportToFile", ExportToFile, 2, "Boolean", "filePath:String jpegQuality:int"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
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
    return jsbinding::NewInstance(cx, window, "BitmapItem", &s_class, item);
}

}  // namespace JSObjLibItemBitmap
