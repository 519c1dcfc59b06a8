#include "JavaScript/Interp/JSObjLibraryImport.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicPage.h"
#include "SWFExport/SymbolExport.h"
#include "Utility/PathUtilities.h"

namespace JSObjLibrary {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

CSketchDoc* LibraryDocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

// The library-changing members refuse a document opened as an external
// library.
bool RefusedForExternalLibrary(ScriptCall& call, CSketchDoc* doc)
{
    if (!doc->IsOpenedAsLibrary())
        return false;
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_FUNCTION_UNAVAILABLE=The function @0() is currently "
                                                         "unavailable.",
                                                         CString(call.name)));
    return true;
}

// The item of the path; with an empty path the single selected item
// (folders not expanded), or none.
CLibraryItem* LibraryItemOfPath(CLibraryController& controller, const CString& path)
{
    if (!path.IsEmpty())
        return controller.GetItems().GetItemWithPath(path);
    TVectorOfLibraryItems selection;
    controller.ExtractSelection(selection, false);
    return selection.size() == 1 ? selection[0] : nullptr;
}

TLibraryItemID RecordedID(CLibraryItem* item)
{
    if (item && item->IsLibraryDocumentPage())
        if (const CLinkageProps* linkage = item->GetLinkageProps(); linkage && linkage->GetSourceInfo())
            return linkage->GetSourceInfo()->GetID();
    return item ? item->GetID() : TLibraryItemID();
}

}  // namespace

CUpdateListObj::CUpdateListObj(CLibraryItem* item, bool update) : item(item), update(update), id(RecordedID(item)) {}

// ----- importEmbeddedSWF

bool ImportEmbeddedSWF(ScriptCall& call)
{
    CSketchDoc* doc = LibraryDocumentOf(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    if (!view)
        return false;
    CString linkage;
    if (!ReadArgs(call.cx, call.args, u"importSWF", u"%S", linkage) || call.args.length() < 2 ||
        !call.args[1].isString()) {
        jsinterp::TakePendingException(call.cx);
        JSUtility::ReportInvalidArgument(call.cx, u"import", 1);
        return false;
    }
    CString data;
    JS::RootedValue dataValue(call.cx, call.args[1]);
    if (!JSUtility::JSValToCString(call.cx, dataValue, data))
        return false;
    if (data.IsEmpty())
        return false;
    // Each code unit holds two bytes of the movie, the low one first.
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(data.GetLength()) * 2);
    for (char16_t unit : data.Str()) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    CString name;
    if (!ReadArgs(call.cx, call.args.length() > 2 ? 1u : 0u, call.args.array() + std::min(call.args.length(), 2u),
                  call.name, u"%*S", opt(name)))
        return false;
    CPicPage* page = view->PageObj();
    if (CDocumentPage* owner = page ? page->GetOwner() : nullptr) {
        CSymbolExport exporter(owner);
        exporter.ConvertToSWF(linkage, bytes.data(), static_cast<int>(bytes.size()), name);
    }
    return true;
}

// ----- duplicateItem

bool DuplicateItem(ScriptCall& call)
{
    CSketchDoc* doc = LibraryDocumentOf(call);
    CLibraryController* controller = doc ? doc->GetLibraryController() : nullptr;
    if (!controller)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path)))
        return false;
    if (RefusedForExternalLibrary(call, doc))
        return false;
    call.args.rval().setBoolean(false);
    CLibraryItem* item = LibraryItemOfPath(*controller, path);
    if (!item || !item->IsDuplicatable())
        return true;
    CLibraryItem* copy = controller->DuplicateItem(item);
    if (!copy)
        return true;
    copy->SetParentIDDirect(item->GetParentID());
    controller->Select(item->GetID(), false);
    controller->Select(copy->GetID(), true);
    doc->SetModifiedFlag(true, true);
    controller->SyncLibraryWindow();
    call.args.rval().setBoolean(true);
    return true;
}

// ----- updateItem

bool UpdateItem(ScriptCall& call)
{
    CSketchDoc* doc = LibraryDocumentOf(call);
    CLibraryController* controller = doc ? doc->GetLibraryController() : nullptr;
    if (!controller)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path)))
        return false;
    if (RefusedForExternalLibrary(call, doc))
        return false;
    TVectorOfLibraryItems items;
    if (path.IsEmpty())
        controller->ExtractSelection(items, false);
    else if (CLibraryItem* item = controller->GetItems().GetItemWithPath(path))
        items.push_back(item);
    TVectorOfLibraryItems updatable;
    for (CLibraryItem* item : items)
        if (item && item->IsUpdatable())
            updatable.push_back(item);
    std::stable_sort(updatable.begin(), updatable.end(), CLibraryController::LibItemFilePathCompare);
    std::vector<CUpdateListObj> list;
    for (CLibraryItem* item : updatable)
        list.emplace_back(item, true);
    call.args.rval().setBoolean(!list.empty() && UpdateMedia(doc, list));
    return true;
}

bool UpdateMedia(CSketchDoc* doc, std::vector<CUpdateListObj>& list)
{
    if (!doc)
        return false;
    const CString base = doc->GetPathName();
    int reloaded = 0;
    for (CUpdateListObj& entry : list) {
        if (!entry.update || !entry.item || !entry.item->IsLibraryMediaElem())
            continue;
        auto* media = dynamic_cast<CMediaElem*>(entry.item);
        if (!media || !(media->IsMediaBits() || media->IsMediaSound()))
            continue;
        CString source, full;
        media->GetSourceFilePath(source);
        if (source.IsEmpty())
            continue;
        CreateFullPath(&full, base, source);
        media->updatingFromSource = true;
        const bool read = CSketchView::ReloadLibraryMedia(media, full);
        media->updatingFromSource = false;
        if (!read)
            continue;
        media->contentModified = true;
        media->xksContentModified = true;
        media->Update(media->IsMediaBits() ? 6 : 4);
        ++reloaded;
    }
    if (reloaded)
        doc->SetModifiedFlag(true, true);
    RebuildItemList(doc, list);
    return reloaded > 0;
}

void RebuildItemList(CSketchDoc* doc, std::vector<CUpdateListObj>& list)
{
    if (!doc)
        return;
    for (CUpdateListObj& entry : list) {
        if (!entry.item)
            continue;
        CLibraryItem* found = nullptr;
        for (CDocumentPage* symbol = doc->GetFirstSymbol(); symbol && !found; symbol = symbol->GetNextPage())
            if (const CLinkageProps* linkage = symbol->GetLinkageProps();
                linkage && linkage->GetSourceInfo() && linkage->GetSourceInfo()->GetID() == entry.id)
                found = symbol;
        for (CMediaElem* media = MediaDocument::GetFirstMedia(doc); media && !found; media = media->nextMedia)
            if (media->GetID() == entry.id)
                found = media;
        if (found)
            entry.item = found;
    }
}

}  // namespace JSObjLibrary
