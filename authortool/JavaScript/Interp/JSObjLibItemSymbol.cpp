/*
 * Gives scripts the SymbolItem class: reading and writing a library symbol's type, source link,
 * nine-part scaling grid and dates, and exporting it as a movie, package, PNG sequence or bitmap.
 * The binding calls GetProperty and SetProperty with an id from the property table, and the method
 * table names the native functions; each of them first turns the script object back into a live
 * library item. Model changes made through Step form one undo step, and the source link and grid
 * setters then write the final values into the document's latest descriptor of that edit type. A
 * changed source link also runs the shared updater installed through SetSourceUpdater, which may
 * replace the symbol's page, so code after that point must use the page the script object now
 * follows.
 */
#include "JavaScript/Interp/JSObjLibItemSymbol.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"

#include <js/Conversions.h>
#include "AppFramework/SketchDocViewWrapper.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjLibItem.h"
#include "JavaScript/Interp/JSObjLibItemMedia.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSScriptUtilities.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageHold.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/SymbolExport.h"
#include "Utility/FileOperations.h"
#include "Utility/PathUtilities.h"
#include "Utility/URI.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"
#include "mivrel/Time.h"
#include "playerengine/Geometry.h"

namespace JSObjLibItemSymbol {

namespace {

// Spec, Class and CreateInstance all refer to this one object. The engine tells classes apart by
// address, so a copy with the same name would be a different class.
const JSClass s_class = {"SymbolItem", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// The ids tie the rows of s_props_extra to the switches in GetProperty and SetProperty. A new
// property needs an id here, a row there and a case in each switch that should handle it.
enum PropertyId {
    kTimeline = 0,
    kSymbolType = 1,
    kSourceFilePath = 2,
    kSourceLibraryName = 3,
    kSourceAutoUpdate = 4,
    kScalingGrid = 5,
    kScalingGridRect = 6,
    kIsDirty = 7,
    kLastModifiedDate = 8,
};

// Edit types of the symbol's undo steps.
constexpr int kEditBehavior = 206;    // "Symbol Behavior"
constexpr int kEditProperties = 219;  // "Symbol Properties"
constexpr int kEditScale9 = 227;      // "Slice guides"

// The position of a name is the symbol type stored in the page: "button" is 1, both when read and
// when written. Reordering the names would therefore change what existing symbols report. The
// closing null ends the loop that lists the accepted names in SetSymbolType.
const char16_t* const symbolTypeStringArray[] = {u"graphic", u"button", u"movie clip", nullptr};

// The static is built on first use, so an updater can be installed during start-up regardless of
// the order in which files are initialised. It starts out empty, and SetSourceLink then skips the
// update.
SourceUpdater& Updater()
{
    static SourceUpdater updater;
    return updater;
}

// The result can be null. GetProperty and SetProperty test it before use and report an invalid
// object.
CSketchDoc* DocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

// An item in the trash folder counts as gone: a script that still holds its object gets the same
// null as for an object with no item behind it.
CLibraryItem* ItemOf(JSObject* obj)
{
    CLibraryItem* item = JSInterp::JSObjectToLibItem(obj);
    return item && item->GetParentID() != kTrashFolderID ? item : nullptr;
}

// Accepts null, so it can be chained directly onto ItemOf. The item must both say it is a library
// document page and really be one by type; otherwise the result is null.
CDocumentPage* SymbolOf(CLibraryItem* item)
{
    return item && item->IsLibraryDocumentPage() ? dynamic_cast<CDocumentPage*>(item) : nullptr;
}

// Returns false so that a caller can report and fail in a single return statement; the other
// report helpers with a fixed false follow the same pattern.
bool ReportInvalidObject(ScriptCall& call)
{
    JSUtility::ReportInvalidObject(call.cx);
    return false;
}

bool ReportBadValue(ScriptCall& call)
{
    return jstimelineclasses::ReportBadValue(call.cx, call.name);
}

bool ReportInvalidURI(JSContext* cx, const CString& text)
{
    JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", text));
    return false;
}

using jslibitemmedia::SetString;

// The value's text without the engine's conversion errors left pending.
bool ToText(JSContext* cx, JS::HandleValue value, CString& out)
{
    // Symbols are tested first because converting one to a string throws a TypeError in
    // JavaScript. Clearing the pending exception lets the caller raise its own message instead of
    // the engine's.
    if (value.isSymbol() || !JSUtility::JSValToCString(cx, value, out)) {
        JS_ClearPendingException(cx);
        return false;
    }
    return true;
}

// The source record of the item's linkage, or null.
CLibraryItemSourceInfo* SourceOf(CLibraryItem* item)
{
    // Linkage is checked before its properties are fetched, and a null item is accepted, so
    // callers have one null test to make for a missing item, linkage or record.
    CLinkageProps* link = item && item->HasLinkage() ? item->GetLinkageProps() : nullptr;
    return link ? link->GetSourceInfo() : nullptr;
}

CString LibraryPath(const CLibraryItem* item)
{
    CString path;
    item->GetLibraryPath(path);
    return path;
}

// ----- Reading.

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = DocumentOf(call);
    // The item is looked up only when the document exists; either one missing ends in the same
    // invalid-object report.
    CLibraryItem* item = doc ? ItemOf(call.obj) : nullptr;
    if (!item)
        return ReportInvalidObject(call);
    // May be null for a live item that is not a symbol, so each case below that needs a symbol
    // tests it.
    CDocumentPage* symbol = SymbolOf(item);
    // A symbol not read yet (no stage shows it) has its settings only once
    // read.
    CDocumentPageHold read(symbol);
    switch (tinyid) {
    case kTimeline: {
        JSObject* timeline = symbol ? JSInterp::DocumentPageToJSObject(symbol, doc) : nullptr;
        if (!timeline)
            return false;
        value.setObject(*timeline);
        return true;
    }
    case kSymbolType:
        return symbol && JSUtility::GetStringFromStringArray(call.cx, symbolTypeStringArray, symbol->GetSymbolType(), value);
    case kSourceFilePath:
    case kSourceLibraryName:
    case kSourceAutoUpdate: {
        // Set first, because the early true return below leaves the value as it stands.
        value.setUndefined();
        CLibraryItemSourceInfo* source = SourceOf(item);
        if (!source)
            return false;
        const CString& path = source->GetFilePath();
        if (tinyid == kSourceFilePath)
            return SetString(call.cx, path, value);
        // An empty path or the document's own path means there is no outside source. The library
        // name and the update flag then read as undefined, while sourceFilePath has already
        // returned the path itself, even when empty.
        if (path.IsEmpty() || path == doc->GetPathName())
            return true;
        if (tinyid == kSourceLibraryName)
            return SetString(call.cx, source->GetLibraryPath(), value);
        value.setBoolean(source->GetAutoUpdate() != 0);
        return true;
    }
    case kScalingGrid:
        if (!symbol)
            return false;
        value.setBoolean(symbol->GetScale9());
        return true;
    case kScalingGridRect: {
        if (!symbol)
            return false;
        SRECT rect;
        // The content page's rectangle takes precedence over the symbol's own. SetScalingGridRect
        // writes both, so the two agree after a script sets the rectangle.
        if (CPicPage* content = symbol->GetContent())
            content->GetScale9Rect(rect);
        else
            symbol->GetScale9Rect(rect);
        JS::RootedObject out(call.cx);
        if (!JSUtility::SRECTToJSObj(call.cx, rect, &out))
            return false;
        value.setObject(*out);
        return true;
    }
    case kIsDirty:
        if (!symbol)
            return false;
        value.setBoolean(symbol->IsModified());
        return true;
    case kLastModifiedDate: {
        // Cast directly rather than through SymbolOf, so a document page that does not count as a
        // library symbol still has a date to give.
        auto* page = dynamic_cast<CDocumentPage*>(item);
        if (!page)
            return false;
        CString hex;
        JSUtility::CTimeToHexString(page->GetModDateForLibrary(), hex);
        return SetString(call.cx, hex, value);
    }
    default:
        return true;
    }
}

// ----- Writing.

// Runs `change` as one undo step of the edit type on the document's undo
// context; an exception of the class library's family rolls it back.
template <class Change>
void Step(CSketchDoc* doc, const TransactionDescriptor& descriptor, Change change)
{
    // The change must run between begin and end, and must save the object's undo state before it
    // alters anything. Exceptions are caught both as pointers and as references because the class
    // library throws pointers while other code may throw objects. EndTransaction is reached after
    // an abort too.
    TransactionBlock block(doc->GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        change(block);
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
}

// The constness is cast away so that the stored descriptor can be completed in place once the
// final values are known. Null when the document has no step of that type, so callers test it.
TransactionDescriptor* LatestStep(CSketchDoc* doc, int editType)
{
    return const_cast<TransactionDescriptor*>(doc->GetNextRepeatDescriptorForType(editType));
}

bool SetSymbolType(ScriptCall& call, CSketchDoc* doc, CDocumentPage* symbol, JS::HandleValue value)
{
    CString text;
    if (!ToText(call.cx, value, text))
        return ReportBadValue(call);
    const int type = JSUtility::StringArray_StringToIndex(symbolTypeStringArray, text);
    // For "sprite" the notice reads: Invalid value sprite, expected: graphic, button, movie clip.
    // The value is rejected before any transaction begins, so a bad name leaves no undo step.
    if (type < 0) {
        // A notice the run goes on after, so that both messages reach it.
        CString expected;
        for (int i = 0; symbolTypeStringArray[i]; ++i) {
            if (i > 0)
                expected += u", ";
            expected += symbolTypeStringArray[i];
        }
        jsbinding::ReportAndGoOn(call.cx, JSUtility::FormatText("$$$/IDS_JS_BAD_STRING=Invalid value @0, expected: @1", text, expected));
        return ReportBadValue(call);
    }
    TransactionDescriptor descriptor{EDIT_TYPE(kEditBehavior)};
    descriptor.SetArguments(1, text);
    Step(doc, descriptor, [&](TransactionBlock&) {
        // Must come before the change: it records the state that undo returns to. The other
        // setters that use Step keep the same order.
        symbol->SaveUndo();
        symbol->SetSymbolType(type);
    });
    return true;
}

// The guides follow the grid's flag; the instances on the stage and the
// guide listeners are told.
void GridChanged(CSketchDoc* doc, CDocumentPage* symbol)
{
    SRECT rect;
    symbol->GetScale9Rect(rect);
    // The five arguments are the grid flag and the four edges, read back from the symbol after the
    // step rather than taken from the script's input.
    if (TransactionDescriptor* latest = LatestStep(doc, kEditScale9))
        latest->SetArguments(5, symbol->GetScale9(), rect.xmin, rect.ymin, rect.xmax, rect.ymax);
    ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({nullptr, true});
}

bool SetScalingGrid(CSketchDoc* doc, CDocumentPage* symbol, bool on)
{
    // The extra reference keeps the symbol alive through the step and through GridChanged, which
    // still reads it afterwards; the matching Release is therefore the last thing done.
    symbol->AddRef();
    Step(doc, TransactionDescriptor(EDIT_TYPE(kEditScale9)), [&](TransactionBlock&) {
        symbol->SaveUndo();
        // Read before the flag is overwritten, since only a change from off to on starts new
        // guides below.
        const bool was = symbol->GetScale9();
        symbol->SetScale9(on);
        CPicPage* content = symbol->GetContent();
        if (!was && on && content)
            content->InitScale9Guides();
        if (content) {
            SRECT rect;
            symbol->GetScale9Rect(rect);
            // Covers a grid that was already on but has no rectangle yet: with the flag on and an
            // empty xmin, guides are created after all. A grid that is on with a real rectangle
            // keeps its guides, and switching off clears them.
            if (on && rect.xmin == rectEmptyValue)
                content->InitScale9Guides();
            else if (!on)
                content->ClearScale9Guides();
        }
        symbol->UpdateInstancesOnStage(true);
    });
    GridChanged(doc, symbol);
    symbol->Release();
    return true;
}

bool SetScalingGridRect(ScriptCall& call, CSketchDoc* doc, CDocumentPage* symbol, JS::HandleValue value)
{
    SRECT rect = {0, 0, 0, 0};
    if (!value.isObject())
        return ReportBadValue(call);
    JS::RootedObject obj(call.cx, &value.toObject());
    // The conversion runs before the step, so an object that is no rectangle leaves the document
    // untouched. The engine's error is cleared to make room for the bad-value report.
    if (!JSUtility::JSObjToSRECT(call.cx, obj, rect)) {
        JS_ClearPendingException(call.cx);
        return ReportBadValue(call);
    }
    Step(doc, TransactionDescriptor(EDIT_TYPE(kEditScale9)), [&](TransactionBlock&) {
        symbol->SaveUndo();
        symbol->SetScale9Rect(rect);
        // The content page has its own copy of the rectangle, and GetProperty prefers that copy,
        // so writing only the symbol would make the new value appear lost.
        if (CPicPage* content = symbol->GetContent())
            content->SetScale9Rect(rect);
        symbol->UpdateInstancesOnStage(true);
    });
    GridChanged(doc, symbol);
    return true;
}

// The folder documents were last opened from becomes the file's.
void RememberOpenFolder(const CString& path)
{
    CString folder = path;
    GetPathFromFileName(folder);
    CString value = kestoprocore::KSPreferences::GetProfileString(u"Open Document", u"Open Document Dir", nullptr);
    // When the path yields no existing folder, the stored value is written back unchanged.
    if (!folder.IsEmpty() && SketchUtilities::IsFolder(folder))
        value = folder;
    kestoprocore::KSPreferences::WriteProfileString(u"Open Document", u"Open Document Dir", value.GetString());
}

// kAccepted also covers a value equal to the current one. kInvalid still refreshes the undo
// descriptor and then reports a bad value. kFailed makes the setter return false at once, without
// the bad-value report.
enum class Outcome { kAccepted, kInvalid, kFailed };

bool SetSourceLink(ScriptCall& call, CSketchDoc* doc, CDocumentPage* symbol, int id, JS::HandleValue value)
{
    CLibraryItemSourceInfo* source = SourceOf(symbol);
    if (!source)
        return false;
    // Both paths are taken before the edit. The update may replace the page, and the library path
    // is then the way to find the symbol again.
    const CString documentPath = doc->GetPathName();
    const CString libraryPath = LibraryPath(symbol);
    bool fileChanged = false, nameChanged = false, autoChanged = false;
    Outcome outcome = Outcome::kAccepted;
    // What the source record held, put back when the update is refused.
    const CLibraryItemSourceInfo before = *source;
    // Has to be read before Step begins its own transaction; it tells whether this edit is nested
    // in one that is already open.
    const bool joinsOpenEdit = CUndoTransaction::theUndo != nullptr;
    Step(doc, TransactionDescriptor(EDIT_TYPE(kEditProperties)), [&](TransactionBlock& block) {
        symbol->SaveUndo();
        const CString currentPath = source->GetFilePath();
        // The link points nowhere outside this document. The library name and the update flag
        // cannot then be changed, as both describe a symbol in another file.
        const bool noSource = currentPath.IsEmpty() || currentPath == documentPath;
        if (id == kSourceFilePath) {
            CString text;
            if (!ToText(call.cx, value, text)) {
                outcome = Outcome::kFailed;
                return;
            }
            const CURI uri(text);
            if (!uri.IsValidURI()) {
                ReportInvalidURI(call.cx, text);
                outcome = Outcome::kFailed;
                return;
            }
            // A valid URI that is not a file URI gives an empty local path.
            const CString local = uri.IsOfType(CString(u"file")) ? uri.ToLocalPath() : CString();
            if (local == currentPath)
                return;
            if (!SketchUtilities::FileExists(local) || !SketchUtilities::IsKsaFile(local)) {
                outcome = Outcome::kInvalid;
                return;
            }
            source->SetFilePath(local);
            RememberOpenFolder(local);
            fileChanged = true;
        } else if (id == kSourceLibraryName) {
            CString text;
            if (!ToText(call.cx, value, text)) {
                outcome = Outcome::kFailed;
                return;
            }
            // An unchanged name is accepted before the source is examined, which also avoids
            // opening the other document for nothing.
            if (text == source->GetLibraryPath())
                return;
            if (noSource) {
                outcome = Outcome::kInvalid;
                return;
            }
            // The named symbol must exist in the source document, which is opened without a window
            // just for this lookup.
            std::unique_ptr<CSketchDoc> other = OpenInvisibleDoc(currentPath);
            CDocumentPage* found = other ? getValidSymbol(other.get(), text) : nullptr;
            if (found) {
                source->SetLibraryPath(text);
                // The ID is copied while the other document is still open; the found page belongs
                // to that document and must not be used after OnCloseDocument below.
                source->SetID(found->GetID());
                nameChanged = true;
            } else {
                outcome = Outcome::kInvalid;
            }
            if (other)
                other->OnCloseDocument(true);
        } else {
            const bool on = value.isBoolean() ? value.toBoolean() : JS::ToBoolean(value);
            // The comparison comes before the source test. With no source and the flag off,
            // writing false passes as no change, while writing true is refused.
            if (on == (source->GetAutoUpdate() != 0))
                return;
            if (noSource) {
                outcome = Outcome::kInvalid;
                return;
            }
            source->SetAutoUpdate(on ? 1 : 0);
            autoChanged = true;
        }
        if (CSketchView* view = JSUtility::GetSketchView(doc))
            view->UpdateTracks(0, 0);
        if (fileChanged || nameChanged || autoChanged)
            symbol->SetModDateForLibrary(CTime::GetCurrentTime());
        // A change of the update flag alone does not fetch the source again; only a new file or a
        // new library name does.
        if (fileChanged || nameChanged) {
            CString full;
            CreateFullPath(&full, documentPath, source->GetFilePath());
            // A symbol whose source holds it cannot take that content: the
            // updater refuses, and the record goes back to what it was.
            if (SourceUpdater& update = Updater(); update && !update(full, symbol)) {
                *source = before;
                outcome = Outcome::kInvalid;
                // Inside an edit already open (a script run as one command)
                // an abort would cancel every change the script made before;
                // the refused update changed nothing, and the record is back.
                if (!joinsOpenEdit)
                    block.AbortTransaction(nullptr);
                return;
            }
            // The update may put another page in the symbol's place (the
            // source's, under the symbol's name and link): the script's
            // object follows it.
            if (CDocumentPage* now = getValidSymbol(doc, libraryPath); now && now != symbol && SourceOf(now)) {
                jsinterp::MoveLibItemLink(symbol, now, call.obj);
                // The lambda captures symbol and source by reference, so the descriptor values
                // gathered after the step come from the page now in the library.
                symbol = now;
                source = SourceOf(now);
            }
            if (CLibraryController* controller = doc->GetLibraryController()) {
                controller->Select(libraryPath, true);
                controller->SyncLibraryWindow();
            }
        }
    });
    if (outcome == Outcome::kFailed)
        return false;
    // Also done for a refused value, in which case the descriptor describes the restored record. A
    // missing descriptor is no error.
    if (TransactionDescriptor* latest = LatestStep(doc, kEditProperties)) {
        SymbolPageValues values;
        values.symbolType = symbol->GetSymbolType();
        values.scale9 = symbol->GetScale9();
        values.sourceFilePath = source->GetFilePath();
        values.sourceLibraryName = source->GetLibraryPath();
        values.sourceAutoUpdate = source->GetAutoUpdate() != 0;
        values.documentPath = documentPath;
        TransactionDescriptor::UpdateSymbolPropertiesDescriptor(&values, *latest);
    }
    // A refused value is reported only here, after the transaction has closed.
    return outcome == Outcome::kAccepted || ReportBadValue(call);
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = DocumentOf(call);
    if (!doc)
        return ReportInvalidObject(call);
    // A document opened as a library is read-only for scripts, so this check comes before the item
    // is looked up or changed.
    if (doc->IsOpenedAsLibrary()) {
        return jslibitemmedia::ReportReadOnly(call.cx, call.name);
    }
    CLibraryItem* item = ItemOf(call.obj);
    if (!item)
        return ReportInvalidObject(call);
    CDocumentPage* symbol = SymbolOf(item);
    if (!symbol)
        return false;
    symbol->SetModDateForLibrary(CTime::GetCurrentTime());
    // ToBoolean cannot fail and runs no script code, so it can be computed before it is known
    // whether the property is a Boolean one.
    const bool on = value.isBoolean() ? value.toBoolean() : JS::ToBoolean(value);
    switch (tinyid) {
    case kSymbolType:
        return SetSymbolType(call, doc, symbol, value);
    case kSourceFilePath:
    case kSourceLibraryName:
    case kSourceAutoUpdate:
        return SetSourceLink(call, doc, symbol, tinyid, value);
    case kScalingGrid:
        return SetScalingGrid(doc, symbol, on);
    case kScalingGridRect:
        return SetScalingGridRect(call, doc, symbol, value);
    case kIsDirty:
        symbol->SetModified(on);
        return true;
    // Ids without a case, such as the timeline and the modification date, accept the write and
    // change nothing.
    default:
        return true;
    }
}

// ----- The methods.

// The symbol behind `this`; else the argument error for argument 1.
CDocumentPage* CheckedSymbol(ScriptCall& call)
{
    // ItemOf may give null, which SymbolOf passes on, so a trashed item and an item that is not a
    // symbol end in the same argument error.
    CDocumentPage* symbol = SymbolOf(ItemOf(call.obj));
    if (!symbol)
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
    return symbol;
}

// The local path of a file URI; false after the invalid-URI message.
bool LocalPathOf(JSContext* cx, const CString& text, CString& path)
{
    const CURI uri(text);
    if (!uri.IsValidURI())
        return ReportInvalidURI(cx, text);
    path = uri.ToLocalPath();
    return true;
}

bool ReportSwfError(JSContext* cx)
{
    JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_EXPORTSWF_ERROR=Error creating SWF movie."));
    return false;
}

bool ReportPngError(JSContext* cx)
{
    JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_EXPORTPNGSEQUNECE_ERROR=Error creating PNG sequence."));
    return false;
}

// Shared body of exportSWC and exportSWF. The flag picks the package or the plain movie, and only
// the package has the extra condition on the symbol.
bool ExportMovie(ScriptCall& call, bool component)
{
    CDocumentPage* symbol = CheckedSymbol(call);
    if (!symbol)
        return false;
    CString text, path;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S", text) || !LocalPathOf(call.cx, text, path))
        return false;
    // A script is told why no package can be made, as its error.
    if (component && !CSymbolExport::MakesPackages(symbol)) {
        JSUtility::ReportText(call.cx, CSymbolExport::PackageNeedsScript3Text());
        return false;
    }
    CSymbolExport exporter(symbol);
    exporter.SetExportPath(path);
    const bool written = component ? exporter.ExportSWC(false) : exporter.ExportSWF(CString(), nullptr, true, 0);
    return written || ReportSwfError(call.cx);
}

bool ExportSWC(ScriptCall& call)
{
    return ExportMovie(call, true);
}

bool ExportSWF(ScriptCall& call)
{
    return ExportMovie(call, false);
}

bool ExportToPNGSequence(ScriptCall& call)
{
    // Takes any library item that is a document page, a wider test than the one CheckedSymbol
    // makes for the movie exports.
    auto* symbol = dynamic_cast<CDocumentPage*>(ItemOf(call.obj));
    if (!symbol) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    // These stand when the script leaves the frames out; the first frame is counted from one at
    // this point.
    int first = 1, last = 99999;
    MATRIX matrix;
    MatrixIdentity(&matrix);
    JS::RootedObject matrixObj(call.cx);
    // The object is filled with the identity beforehand, so an omitted matrix argument goes
    // through the same conversion below as a given one.
    if (!JSUtility::MATRIXToJSObj(call.cx, matrix, &matrixObj))
        return false;
    CString text;
    const bool read =
        JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%*d%*d%*O", text, JSUtility::opt(first),
                            JSUtility::opt(last), JSUtility::opt(matrixObj));
    // Only the first frame is shifted: frames 2 and 5 from the script reach the exporter as 1 and
    // 5, and the defaults as 0 and 99999.
    --first;
    const bool matrixRead = matrixObj && JSUtility::JSObjToMATRIX(call.cx, matrixObj, matrix);
    // Tested before the matrix result, so that an argument error from ReadArgs stays pending and
    // is not cleared by the matrix branch.
    if (!read)
        return false;
    if (!matrixRead) {
        JS_ClearPendingException(call.cx);
        return false;
    }
    CString path;
    if (!LocalPathOf(call.cx, text, path))
        return false;
    // The extension is always replaced: both "shot" and "shot.gif" become "shot.png".
    path = RemoveFileExtension(path);
    path += u".png";
    CSymbolExport exporter(symbol);
    exporter.SetExportPath(path);
    // An identity matrix is passed as null, so leaving the argument out and passing the identity
    // come to the same call.
    const bool written = exporter.ExportPNGSequence(nullptr, first, last, MatrixIsIdentity(&matrix) ? nullptr : &matrix, false);
    return written || ReportPngError(call.cx);
}

bool ExportToLibrary(ScriptCall& call)
{
    auto* symbol = dynamic_cast<CDocumentPage*>(ItemOf(call.obj));
    if (!symbol) {
        JSUtility::ReportInvalidArgument(call.cx, u"exportToLibrary", 1);
        return false;
    }
    int frame = 0;
    CString name;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d%S", frame, name))
        return false;
    // Both the page and the document model are needed for drawing; without either the call fails
    // before anything is created.
    CPicPage* page = symbol->GetContent();
    CDocumentModel* doc = symbol->GetDocModel();
    if (!page || !doc)
        return false;
    // Clamps the frame to the page. With ten frames, 0 becomes 1 and 25 becomes 10; a page that
    // reports no frames is treated as having one.
    frame = std::max(1, std::min(frame, std::max(1, page->GetNumFrames())));
    CPicBounds bounds;
    bounds.SetEmpty();
    // The bounds are measured over a single zero-based frame, the same index that is drawn below:
    // script frame 10 is index 9.
    bounds.m_windowFirst = bounds.m_windowLast = frame - 1;
    page->GetBounds(&bounds, false, true);
    SRGB white;
    white.all = 0xFFFFFFFFu;
    CPicBitmap* made = nullptr;
    // An exception of any type is turned into a null bitmap, so it cannot pass into the script
    // engine and ends in the PNG error below.
    try {
        made = GraphicEffectInstance::CreateBitmapFromPage(doc, page, &bounds.m_rect, white, true, true, 0, frame - 1,
                                                           name, nullptr);
    } catch (...) {
        made = nullptr;
    }
    if (!made)
        return ReportPngError(call.cx);
    GraphicEffectInstance::DeleteBitmapObject(made, doc);
    return true;
}

bool ConvertToCompiledClip(ScriptCall& call)
{
    CDocumentPage* symbol = CheckedSymbol(call);
    if (!symbol)
        return false;
    CSymbolExport exporter(symbol);
    // The conversion works on the symbol itself and needs neither a path nor script arguments; a
    // failure is reported with the same message as a movie export.
    return exporter.ConvertSymbolToSWF() || ReportSwfError(call.cx);
}


}  // namespace

// The second column is the id that arrives as tinyid in GetProperty and SetProperty. The row with
// the null name closes the table and is counted in propsNum, so a new row needs that constant
// raised too.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"timeline", kTimeline, 3, "Timeline"},
    {"symbolType", kSymbolType, 1, "String"},
    {"sourceFilePath", kSourceFilePath, 1, "String"},
    {"sourceLibraryName", kSourceLibraryName, 1, "String"},
    {"sourceAutoUpdate", kSourceAutoUpdate, 1, "Boolean"},
    {"scalingGrid", kScalingGrid, 1, "Boolean"},
    {"scalingGridRect", kScalingGridRect, 1, "Object"},
    {"isDirty", kIsDirty, 1, "Boolean"},
    {"lastModifiedDate", kLastModifiedDate, 3, ""},
    {nullptr, 0, 0, ""},
};

// The number is the declared argument count, optional ones included: exportToPNGSequence has 4, a
// path, two frames and a matrix. The closing null row counts towards methodsNum.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"exportSWC", ExportSWC, 1, "void", "fileURI:String"},
    {"exportSWF", ExportSWF, 1, "void", "fileURI:String"},
    {"exportToPNGSequence", ExportToPNGSequence, 4, "void", "fileURI:String"},
    {"exportToLibrary", ExportToLibrary, 2, "void", "fileURI:String"},
    {"convertToCompiledClip", ConvertToCompiledClip, 0, "void", ""},
    {nullptr, nullptr, 0, "", ""},
};

// The static gives the binding a reference that stays valid for the rest of the run, not just for
// the registration call.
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

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* symbol)
{
    return jsbinding::NewInstance(cx, window, "SymbolItem", &s_class, symbol);
}

// Returns the first symbol whose full library path equals the text exactly, or null for a null
// document or no match. Other kinds of item with that path are passed over. SetSourceLink uses it
// on both the script's own document and the source document; the result belongs to the document
// searched.
CDocumentPage* getValidSymbol(CSketchDoc* doc, const CString& path)
{
    if (!doc)
        return nullptr;
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, 1 | 2);
    for (CLibraryItem* item : items)
        if (CDocumentPage* symbol = SymbolOf(item); symbol && LibraryPath(symbol) == path)
            return symbol;
    return nullptr;
}

// Hands back the previous updater, so a caller can put it back later. Passing an empty one turns
// the update in SetSourceLink off.
SourceUpdater SetSourceUpdater(SourceUpdater updater)
{
    return std::exchange(Updater(), std::move(updater));
}

}  // namespace JSObjLibItemSymbol
