// The Document's script transactions (beginTransaction, endTransaction)
// and its persistent data: named, typed values kept on the document or on
// the selected elements that take data, saved with the document.
#include <map>
#include <vector>

#include <js/Array.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Interp/JSPersistentData.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// The ordinary type for a transaction opened by a script; beginTransaction can put the script's
// own undo text on it.
constexpr EDIT_TYPE kEditScriptTransaction = edittype::kModifyKsaDocument;  // 277
// The special transaction id and the edit type (no row) it opens.
constexpr int kSpecialTransactionId = 414;
constexpr EDIT_TYPE kEditSpecialTransaction = 389;
// Shared by the document and the selection variants of adding data; the removing pair shares the
// next constant in the same way.
constexpr EDIT_TYPE kEditAddData = 278;
constexpr EDIT_TYPE kEditRemoveData = 279;

// The pages on which a document's script transactions are open, the
// innermost last. Each document counts its own, so that a begin on one
// document is never ended through another, and a run's leftovers can be
// closed when it ends.
std::map<CSketchDoc*, std::vector<CDocumentPage*>>& OpenTransactions()
{
    // A function-local static is built on first use, and begin, end and the final close all work
    // on this one table. An entry exists just while its document has something open.
    static std::map<CSketchDoc*, std::vector<CDocumentPage*>> open;
    return open;
}

// Callers must test the result for null before using it.
CSketchDoc* DataDocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

// Runs `change` as one step of `type` on the view's page; a class-library
// exception aborts the step and is consumed.
template <class Change>
void DataStep(CDocumentPage* page, EDIT_TYPE type, Change change)
{
    TransactionBlock block(page);
    // The step is open before `change` runs, so whatever it modifies belongs to this one step.
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(type));
    try {
        change();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    // Reached after an abort as well, because no handler rethrows. The callers therefore return
    // true to the script in both cases.
    block.EndTransaction();
}

// The selected elements that take data, on the frames the view edits.
std::vector<CPicObj*> SelectedDataTakers(CSketchView* view)
{
    std::vector<CPicObj*> out;
    CViewParentIter frames(view, 0);
    // Puts the iterator at its start before the first NextFrame.
    frames.Reset();
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected() && child->ObjSupportsPersistentData())
                out.push_back(child);
    // The order is frame by frame, and within a frame from the first child on. The pointers are
    // borrowed from the document, so the list should be used at once and not kept.
    return out;
}

// Returns false so that a caller can report and fail in a single return statement. The method's
// script name replaces @0 in the text.
bool DataNoSelection(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NO_SELECTION='@0' requires a selection.",
                                                         CString(call.name)));
    return false;
}

}  // namespace

bool BeginTransaction(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    // The undo context decides which page records the transaction; without one there is nothing to
    // open.
    CDocumentPage* page = doc ? doc->GetUndoContext() : nullptr;
    if (!page)
        return false;
    CString undoString;
    // Stays -1 when the script leaves the id out, which does not match the special id.
    int transactionId = -1;
    if (!ReadArgs(call.cx, call.args, u"beginTransaction", u"%S%*d", undoString, opt(transactionId)))
        return false;
    TransactionDescriptor descriptor(kEditScriptTransaction);
    // The special id replaces the whole descriptor, so a text passed with it is dropped: ("Move",
    // 414) opens type 389 without "Move", while ("Move") opens type 277 labelled "Move". An empty
    // text leaves the descriptor's own label.
    if (transactionId == kSpecialTransactionId)
        descriptor = TransactionDescriptor(kEditSpecialTransaction);
    else if (!undoString.IsEmpty())
        descriptor.SetUndoString(undoString);
    page->BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    // The page is remembered because the document's undo context may be another one by the time
    // the script ends the transaction. It is pushed after the transaction has begun, so the table
    // lists just those that really opened.
    OpenTransactions()[doc].push_back(page);
    return true;
}

bool EndTransaction(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    if (!doc)
        return false;
    auto found = OpenTransactions().find(doc);
    // An end without a matching begin on this same document fails, even if another document has
    // transactions open.
    if (found == OpenTransactions().end() || found->second.empty())
        return false;
    // Takes the innermost page and removes it from the table before ending it, so that a later
    // close cannot end it a second time.
    CDocumentPage* page = found->second.back();
    found->second.pop_back();
    // `found` is invalid after the erase; the page was copied out above for that reason.
    if (found->second.empty())
        OpenTransactions().erase(found);
    page->EndTransaction(-1);
    return true;
}

// Ends whatever a script left open. Calling it with nothing open does nothing.
void CloseScriptTransactions()
{
    // The table is emptied before anything is ended, so the loop runs over a local map that no
    // other call can change.
    auto open = std::move(OpenTransactions());
    // A moved-from map is valid but its contents are unspecified; clearing makes it certainly
    // empty.
    OpenTransactions().clear();
    // Within a document the pages are ended in reverse order of opening: opened A, B, C, they end
    // as C, B, A, which keeps the nesting intact.
    for (auto& [doc, pages] : open)
        for (auto page = pages.rbegin(); page != pages.rend(); ++page)
            (*page)->EndTransaction(-1);
}

bool AddDataToSelection(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view || !view->GetPage())
        return false;
    // The unique_ptr owns the item until an element takes it over, so the early returns below do
    // not leak it.
    std::unique_ptr<CPersistentDataItem> item(
        JSPersistentData::JSToItem(call.cx, call.args.length(), call.args.array(), u"addDataToSelection"));
    if (!item)
        return false;
    // Must come before the elements are collected, so that the list holds the selection as it
    // stands after the extraction.
    view->ExtractSelection(true, nullptr, false);
    const std::vector<CPicObj*> takers = SelectedDataTakers(view);
    if (takers.empty())
        return DataNoSelection(call);
    // Each element needs an item of its own. A single element receives the original; with three,
    // each gets a copy and the original is destroyed on return. The choice depends on the count
    // alone, so `item` is not touched again after its release.
    DataStep(view->GetPage(), kEditAddData, [&] {
        for (CPicObj* element : takers)
            element->AddPersistentDataItem(takers.size() == 1 ? item.release() : item->Copy());
    });
    return true;
}

bool RemoveDataFromSelection(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view || !view->GetPage())
        return false;
    CString name;
    // Read before the selection is examined, so a missing name fails first.
    if (!ReadArgs(call.cx, call.args, u"removeDataFromSelection", u"%S", name))
        return false;
    const std::vector<CPicObj*> takers = SelectedDataTakers(view);
    if (takers.empty())
        return DataNoSelection(call);
    DataStep(view->GetPage(), kEditRemoveData, [&] {
        for (CPicObj* element : takers)
            element->RemovePersistentDataItem(name);
    });
    return true;
}

bool AddDataToDocument(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view || !view->GetPage())
        return false;
    std::unique_ptr<CPersistentDataItem> item(
        JSPersistentData::JSToItem(call.cx, call.args.length(), call.args.array(), u"addDataToDocument"));
    if (!item)
        return false;
    // The container is created on first use, ahead of the step, so the step itself just adds the
    // item.
    if (!doc->GetPersistentData())
        doc->SetPersistentData(new CPersistentData);
    // The view serves here to supply the page that records the step; the data goes to the
    // document. Releasing the item hands over its ownership.
    DataStep(view->GetPage(), kEditAddData, [&] { doc->AddPersistentDataItem(item.release()); });
    return true;
}

bool RemoveDataFromDocument(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view || !view->GetPage())
        return false;
    CString name;
    if (!ReadArgs(call.cx, call.args, u"removeDataFromDocument", u"%S", name))
        return false;
    // The step is opened whether or not an item of that name exists.
    DataStep(view->GetPage(), kEditRemoveData, [&] { doc->RemovePersistentDataItem(name); });
    return true;
}

bool DocumentHasData(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    if (!doc)
        return false;
    // Set first so that a document without any data can answer at once. In that case the argument
    // is not looked at.
    call.args.rval().setBoolean(false);
    if (!doc->GetPersistentData())
        return true;
    CString name;
    if (!ReadArgs(call.cx, call.args, u"name", u"%S", name))
        return false;
    call.args.rval().setBoolean(doc->GetPersistentData()->GetDataItem(name) != nullptr);
    return true;
}

bool GetDataFromDocument(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    if (!doc)
        return false;
    // 0 is the answer for both a document without data and a name that is not stored.
    call.args.rval().setInt32(0);
    if (!doc->GetPersistentData())
        return true;
    CString name;
    if (!ReadArgs(call.cx, call.args, u"name", u"%S", name))
        return false;
    const CPersistentDataItem* item = doc->GetPersistentData()->GetDataItem(name);
    if (!item)
        return true;
    // The conversion writes to a rooted local, and the script's result is replaced after it has
    // succeeded.
    JS::RootedValue value(call.cx);
    if (!JSPersistentData::ItemToJSVal(call.cx, *item, &value))
        return false;
    call.args.rval().set(value);
    return true;
}

bool GetDocumentDataNames(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    if (!doc)
        return false;
    // The container may be null here; it is passed on without a test, unlike in the lookups by
    // name.
    return JSPersistentData::NamesToJSVal(call.cx, doc->GetPersistentData(), call.args.rval());
}

bool GetDocumentDataType(ScriptCall& call)
{
    CSketchDoc* doc = DataDocumentOf(call);
    if (!doc)
        return false;
    if (!doc->GetPersistentData())
        return true;
    CString name;
    if (!ReadArgs(call.cx, call.args, u"getDocumentDataType", u"%S", name))
        return false;
    const CPersistentDataItem* item = doc->GetPersistentData()->GetDataItem(name);
    // An unknown name still yields a string and not an error. Null from NewString means the string
    // could not be made, and the call fails.
    JSString* text = JSUtility::NewString(call.cx, CString(item ? JSPersistentData::TypeName(item->GetType()) : u""));
    if (!text)
        return false;
    call.args.rval().setString(text);
    return true;
}

}  // namespace JSObjDocument
