/*
 * Script calls on a Library object end up in these functions, which turn the object into its
 * document, then into the view or library controller they work on. A false return makes the call
 * itself fail, while true with a false result tells the script that nothing was done. The
 * component import runs through a copy in the Components folder, the component manager, a
 * clipboard buffer and then one transaction on the document. Updating media goes through a list
 * whose entries carry both an item pointer and its id, so that the pointers can be found again
 * after the reload.
 */
#include "JavaScript/Interp/JSObjLibraryImport.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "AppFramework/LibraryItemMoves.h"
#include "Components/manager/ComponentManager.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjComponentPanel.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaElem.h"
#include "SWFExport/SymbolExport.h"
#include "Utility/FileOperations.h"
#include "Utility/PathUtilities.h"
#include "XKSBinding/XKSClipboardUtilities.h"

namespace JSObjLibrary {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

CSketchDoc* LibraryDocumentOf(ScriptCall& call)
{
    // Null when the object leads to no document, so each caller tests the result before asking for
    // a view or controller.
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
    // True means the message is already reported, and the caller has only to return false.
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
    // Two or more selected items count as none: with A and B selected the result is null, and the
    // caller does not have to choose between them.
    return selection.size() == 1 ? selection[0] : nullptr;
}


// A category or item name of importSWC: one plain name that keeps the
// package inside the Components folder.
bool IsPlainComponentName(const CString& name)
{
    // These two names hold no separator, so the loop below would let them through, yet as path
    // parts they mean the folder itself and its parent.
    if (name.IsEmpty() || name == CString(u".") || name == CString(u".."))
        return false;
    // Both slashes are refused because either can split a path on Windows, and a zero unit because
    // it can end a path early. A name such as "UI/Button" is refused, "Button" passes.
    for (char16_t c : name.Str())
        if (c == u'/' || c == u'\\' || c == u'\0')
            return false;
    return true;
}

constexpr int kEditLibraryImport = 243;

}  // namespace

// ----- importEmbeddedSWF

bool ImportEmbeddedSWF(ScriptCall& call)
{
    CSketchDoc* doc = LibraryDocumentOf(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    if (!view)
        return false;
    CString linkage;
    // ReadArgs reads only the linkage name. The second argument is tested here to be a real
    // string, so a number or an object is refused instead of being turned into text and read as
    // movie bytes.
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
    // Two bytes come from each unit, so 3 units give 6 bytes and the count is even. The unit
    // 0x0201 gives 01 and then 02.
    bytes.reserve(static_cast<size_t>(data.GetLength()) * 2);
    for (char16_t unit : data.Str()) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    CString name;
    // The optional name is the third argument, so the reader gets a pointer moved past the first
    // two and a count of 1 or 0. The min keeps that pointer inside the argument array.
    if (!ReadArgs(call.cx, call.args.length() > 2 ? 1u : 0u, call.args.array() + std::min(call.args.length(), 2u),
                  call.name, u"%*S", opt(name)))
        return false;
    if (CDocumentPage* owner = view->GetPage()) {
        CSymbolExport exporter(owner);
        exporter.ConvertToSWF(linkage, bytes.data(), static_cast<int>(bytes.size()), name);
    }
    return true;
}

// ----- addItemToDocument

bool AddItemToDocument(ScriptCall& call)
{
    CSketchDoc* doc = LibraryDocumentOf(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    CLibraryController* controller = doc ? doc->GetLibraryController() : nullptr;
    if (!view || !controller)
        return false;
    JS::RootedObject point(call.cx);
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%*S", point, opt(path)))
        return false;
    SPOINT at{};
    if (!JSUtility::JSObjToSPOINT(call.cx, point, at)) {
        // The exception from reading the point is dropped here, and the call fails without a
        // message of its own.
        JS_ClearPendingException(call.cx);
        return false;
    }
    CLibraryItem* item = controller->GetLibraryItemFromPath(path);
    const JSObjComponentPanel::PanelServices& services = JSObjComponentPanel::GetPanelServices();
    // The copy service can be unset, so it is tested before it is called. A missing item, a
    // missing service and a failed copy all end as a false result, not as a failed call.
    const bool placed = item && services.copyComponentToView && services.copyComponentToView(item, view);
    // The move acts on the view's selection, so it must follow a successful placement; otherwise
    // it would shift whatever was selected before.
    if (placed)
        JSObjComponentPanel::MoveSelectionTo(view, at, JSObjComponentPanel::MoveRules{});
    call.args.rval().setBoolean(placed);
    return true;
}

// ----- importSWC

bool ImportSWC(ScriptCall& call)
{
    CString itemName, category, swcPath;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S%S", itemName, category, swcPath))
        return false;
    // Set early so that the later exits that return true without another value answer false to the
    // script.
    call.args.rval().setBoolean(false);
    // The names become a folder and a file inside the Components folder:
    // nothing that leads elsewhere.
    const int refused = !IsPlainComponentName(itemName) ? 1 : !IsPlainComponentName(category) ? 2 : 0;
    // The value is the number of the bad argument, or 0 when both names pass. The item name is
    // tested first, so two bad names report 1.
    if (refused) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, refused);
        return false;
    }
    if (swcPath.IsEmpty() || !SketchUtilities::FileExists(swcPath)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 3);
        return false;
    }
    CSketchDoc* doc = LibraryDocumentOf(call);
    CLibraryController* controller = doc ? doc->GetLibraryController() : nullptr;
    if (!controller)
        return false;
    // Item "Button" in category "UI" gives "UI/Button", the path used both for the library and for
    // the component manager. An item already there counts as success, and no file is touched.
    const CString componentPath = category + CString(u"/") + itemName;
    if (controller->ItemExists(componentPath)) {
        call.args.rval().setBoolean(true);
        return true;
    }
    CComponentManager* manager = CComponentManager::GetInstance(true);
    if (!manager)
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    CString root = manager->GetFolder();
    if (root.IsEmpty())
        return true;
    const fs::path folder = fs::path(root.ToUtf8()) / category.ToUtf8();
    // With the same names the package becomes UI/Button.swc under the Components folder.
    const fs::path target = folder / (itemName.ToUtf8() + ".swc");
    bool copied = false;
    // symlink_status looks at the entry itself, so even a link to a missing file counts as
    // present. A package already there is used as it is.
    if (!fs::exists(fs::symlink_status(target, error))) {
        // An error from this call is overwritten by the next ones; a folder that could not be made
        // shows up when copy_file fails.
        fs::create_directories(folder, error);
        // Never through a link, never over a file another call put there.
        if (fs::is_symlink(fs::symlink_status(folder, error)) ||
            !fs::copy_file(fs::path(swcPath.ToUtf8()), target, fs::copy_options::none, error) || error)
            return true;
        // Set only after the copy has succeeded, so the guard below leaves a package that was
        // there before in place.
        copied = true;
    }
    // Only the copy this call made goes again, whatever happens below.
    struct CopyGoes {
        bool on;
        fs::path file;
        // Runs on every exit from here on, success included. The guard is declared before the
        // transaction block and so is destroyed after it: the file goes and the components reload
        // only once the transaction is over.
        ~CopyGoes()
        {
            if (!on)
                return;
            std::error_code ignored;
            fs::remove(file, ignored);
            JSObjComponentPanel::ReloadComponents();
        }
    } copyGoes{copied, target};
    // The manager has to read the folder again before it can find the new package. Its instance is
    // fetched anew, so no pointer from before the reload is used.
    JSObjComponentPanel::ReloadComponents();
    manager = CComponentManager::GetInstance(true);
    CLibraryItem* component = manager ? manager->FindComponent(componentPath, doc) : nullptr;
    if (!component) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    CDocumentModel* source = component->GetDocModel();
    if (!source)
        return false;
    TVectorOfLibraryItems items;
    items.push_back(component);
    const char* data = nullptr;
    uint64_t count = 0;
    if (!XKSClipboardUtilities::CopyLibraryItemsToClipboard(source, items, false, data, count))
        return true;
    // The bytes move into a vector and the raw buffer is freed at once, so the exits below have
    // nothing to release.
    const std::vector<unsigned char> bytes(data, data + count);
    delete[] data;
    CDocumentPage* context = doc->GetUndoContext();
    if (!context)
        return true;
    TransactionBlock block(context);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditLibraryImport));
    bool imported = false;
    try {
        // Stage objects that the read hands back are cleared whether or not it succeeded.
        TVectorOfPicObj objects;
        imported =
            XKSClipboardUtilities::ReadObjectsFromClipboard(doc, nullptr, kNoParentID, bytes, objects, true);
        // Only the library items are wanted.
        for (CPicObj* object : objects)
            object->Clear();
        if (imported) {
            // The folders are made only after a successful read, and before the lookups below,
            // which need the category to exist.
            controller->MakeFolders(category, true);
            controller->SyncLibraryWindow();
            // The item is looked up by its bare name, outside any folder, and then moved into the
            // category. If either lookup fails, the move is skipped and the import still counts.
            CLibraryItem* placed = controller->GetItems().GetItemWithPath(itemName);
            CLibraryItem* folderItem = controller->GetItems().GetItemWithPath(category);
            if (placed && folderItem && folderItem->IsLibraryFolder()) {
                TVectorOfLibraryItems moving;
                moving.push_back(placed);
                controller->BuildInclusiveList(moving);
                tarvel::sketch_controller::MoveItemsToFolderUI(controller, doc, moving, folderItem->GetID(), false,
                                                               true);
            }
            doc->SetModifiedFlag(true, true);
            controller->SyncLibraryWindow();
        }
    } catch (...) {
        // Any exception undoes the whole import. The result is still false from the start, so the
        // script gets an answer, not an error.
        block.AbortTransaction(nullptr);
        return true;
    }
    block.EndTransaction();
    call.args.rval().setBoolean(imported);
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
    // Puts the copy in the same folder as its source.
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
    // Unlike duplicateItem, an empty path takes the whole selection here, not just a single item.
    if (path.IsEmpty())
        controller->ExtractSelection(items, false);
    else if (CLibraryItem* item = controller->GetItems().GetItemWithPath(path))
        items.push_back(item);
    TVectorOfLibraryItems updatable;
    for (CLibraryItem* item : items)
        if (item && item->IsUpdatable())
            updatable.push_back(item);
    // Items are ordered by source file path, and those that compare equal keep their order.
    std::stable_sort(updatable.begin(), updatable.end(), CLibraryController::LibItemFilePathCompare);
    std::vector<CUpdateListObj> list;
    for (CLibraryItem* item : updatable)
        list.emplace_back(item, true);
    // An empty list answers false without calling UpdateMedia.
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
        // Entries that are not media, such as symbols, are passed over but stay in the list for
        // RebuildItemList.
        if (!entry.update || !entry.item || !entry.item->IsLibraryMediaElem())
            continue;
        if (CSketchView::UpdateLibraryMediaFromSource(dynamic_cast<CMediaElem*>(entry.item), base))
            ++reloaded;
    }
    if (reloaded)
        doc->SetModifiedFlag(true, true);
    // Runs even when nothing was read, so the caller's entries are refreshed in either case.
    RebuildItemList(doc, list);
    return reloaded > 0;
}

void RebuildItemList(CSketchDoc* doc, std::vector<CUpdateListObj>& list)
{
    if (!doc)
        return;
    // The search goes by the recorded id alone. The old pointer is tested for null but never
    // followed, so it may be stale.
    for (CUpdateListObj& entry : list) {
        if (!entry.item)
            continue;
        CLibraryItem* found = nullptr;
        // A symbol is matched by the id in its linkage source, not by its own id; one without
        // source info is skipped.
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
