// The Element's persistent data and transformation point methods: named,
// typed values kept on an element and saved with its document, the flags
// that mark them for a publish format, and the element's own
// transformation point. Changes to the data run as one undoable step on the
// stage view's page.
#include <memory>
#include <vector>

#include <js/Array.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjElementData.h"
#include "JavaScript/Interp/JSPersistentData.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicObj.h"
#include "mivrel/Exceptions.h"

namespace JSObjElement {

namespace {

// Both types also serve the publish flags, because a flag is stored as an ordinary data item:
// switching one on counts as adding, switching it off as removing.
constexpr EDIT_TYPE kEditAddElementData = 278;
constexpr EDIT_TYPE kEditRemoveElementData = 279;

// Resolves the call's object to an element and also requires that it belongs to a document. When
// either is missing the error is reported here, so a caller that gets null only has to return
// false.
CPicObj* DataElementOf(ScriptCall& call)
{
    CPicObj* obj = JSInterp::JSObjectToPicObj(call.obj);
    if (!obj || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return nullptr;
    }
    return obj;
}

// The page the data steps run on: the stage view's current page.
CDocumentPage* DataStepPage(ScriptCall& call)
{
    // Null when the object has no document or the document has no stage view. Callers then return
    // false before any step is opened.
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    return view ? view->GetPage() : nullptr;
}

// Returns false in every case, so a method can report the error and fail in one return statement.
bool DataNotSupported(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_ELEM_DOES_NOT_SUPPORT_PERSISTENT_DATA=@0: Element "
                                                         "does not support persistent data.",
                                                         CString(call.name)));
    return false;
}

// The element's set, made empty when it has none.
CPersistentData* EnsureDataSet(CPicObj* obj)
{
    if (!obj->GetPersistentData())
        obj->SetPersistentData(new CPersistentData);
    // Read back from the element rather than kept from the call above, so the caller gets the set
    // the element really holds.
    return obj->GetPersistentData();
}

// Runs `change` as one step of `type` on the page; a class-library
// exception aborts the step and is consumed.
template <class Change>
void ElementDataStep(CDocumentPage* page, EDIT_TYPE type, Change change)
{
    // Every handler swallows its exception, so EndTransaction is reached after an abort as well as
    // after success. Class-library exceptions are caught both as pointers and as references;
    // anything else aborts with null. Nothing is returned, so callers do not learn from here
    // whether the step was aborted.
    TransactionBlock block(page);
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
    block.EndTransaction();
}

// Joins the parts without separators, format before name, although scripts pass the name first.
// Format "_X_" and name "score" give "PUB_PRST_DATA_X_score". The setter and the getter must both
// build the key here or they would miss each other's flags.
CString PublishFlagName(const CString& format, const CString& name)
{
    return CString(u"PUB_PRST_DATA") + format + name;
}

}  // namespace

bool SetPersistentData(ScriptCall& call)
{
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    if (!obj->ObjSupportsPersistentData())
        return DataNotSupported(call);
    EnsureDataSet(obj);
    CDocumentPage* page = DataStepPage(call);
    if (!page)
        return false;
    // The arguments are turned into an item before the step opens, so bad arguments never start a
    // transaction.
    std::unique_ptr<CPersistentDataItem> item(
        JSPersistentData::JSToItem(call.cx, call.args.length(), call.args.array(), u"setPersistentData"));
    if (!item)
        return false;
    // Ownership leaves the unique_ptr only when the step's body runs. If opening the transaction
    // threw, the item would still be freed here.
    ElementDataStep(page, kEditAddElementData, [&] { obj->AddPersistentDataItem(item.release()); });
    return true;
}

bool GetPersistentData(ScriptCall& call)
{
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    if (!obj->ObjSupportsPersistentData())
        return DataNotSupported(call);
    // The answer for a missing set or a missing name is 0, which a script cannot tell from a
    // stored integer 0; hasPersistentData separates the two cases. Without a set the method
    // returns before the arguments are read.
    call.args.rval().setInt32(0);
    const CPersistentData* set = obj->GetPersistentData();
    if (!set)
        return true;
    CString name;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"getPersistentData", u"%S", name))
        return false;
    const CPersistentDataItem* item = set->GetDataItem(name);
    if (!item)
        return true;
    // Rooted because the conversion may allocate script objects or strings, which can start a
    // garbage collection.
    JS::RootedValue value(call.cx);
    if (!JSPersistentData::ItemToJSVal(call.cx, *item, &value))
        return false;
    call.args.rval().set(value);
    return true;
}

bool HasPersistentData(ScriptCall& call)
{
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    call.args.rval().setBoolean(false);
    // An element that cannot hold data answers false here, where getPersistentData raises an error
    // for it.
    const CPersistentData* set = obj->ObjSupportsPersistentData() ? obj->GetPersistentData() : nullptr;
    if (!set)
        return true;
    CString name;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"hasPersistentData", u"%S", name))
        return false;
    call.args.rval().setBoolean(set->GetDataItem(name) != nullptr);
    return true;
}

bool RemovePersistentData(ScriptCall& call)
{
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    if (!obj->ObjSupportsPersistentData())
        return DataNotSupported(call);
    call.args.rval().setBoolean(false);
    const CPersistentData* set = obj->GetPersistentData();
    if (!set)
        return true;
    CString name;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"removePersistentData", u"%S", name))
        return false;
    // An unknown name answers false without opening a transaction. The set is therefore searched
    // before the page is looked up.
    if (!set->GetDataItem(name))
        return true;
    CDocumentPage* page = DataStepPage(call);
    if (!page)
        return false;
    ElementDataStep(page, kEditRemoveElementData, [&] { obj->RemovePersistentDataItem(name); });
    call.args.rval().setBoolean(true);
    return true;
}

bool GetPersistentDataNames(ScriptCall& call)
{
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    // An element that does not support data is treated like one without a set: null is passed on
    // and no error is raised.
    return JSPersistentData::NamesToJSVal(call.cx, obj->ObjSupportsPersistentData() ? obj->GetPersistentData() : nullptr,
                                          call.args.rval());
}

bool GetPersistentDataType(ScriptCall& call)
{
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    const CPersistentData* set = obj->ObjSupportsPersistentData() ? obj->GetPersistentData() : nullptr;
    if (!set)
        return true;
    CString name;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"getPersistentDataType", u"%S", name))
        return false;
    const CPersistentDataItem* item = set->GetDataItem(name);
    // Creating the string allocates and can fail. A null result must be returned as false rather
    // than stored as the answer.
    JSString* text = JSUtility::NewString(call.cx, CString(item ? JSPersistentData::TypeName(item->GetType()) : u""));
    if (!text)
        return false;
    call.args.rval().setString(text);
    return true;
}

// Marks data for a format by storing the integer 1 under the composed flag name in the same set as
// the data. The data item called `name` is not looked up, so a flag can be set before its data
// exists.
bool SetPublishPersistentData(ScriptCall& call)
{
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    if (!obj->ObjSupportsPersistentData())
        return DataNotSupported(call);
    EnsureDataSet(obj);
    CDocumentPage* page = DataStepPage(call);
    if (!page)
        return false;
    CString name;
    CString format;
    bool publish = false;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"setPublishPersistentData", u"%S%S%B", name, format, publish))
        return false;
    const CString flag = PublishFlagName(format, name);
    // With name "score" and format "_X_", true adds the item "PUB_PRST_DATA_X_score" with value 1.
    // False removes that item instead of storing 0, so an absent flag means not published.
    if (publish)
        ElementDataStep(page, kEditAddElementData, [&] { obj->AddPersistentDataItem(new CIntegerPersistentData(flag, 1)); });
    else
        ElementDataStep(page, kEditRemoveElementData, [&] { obj->RemovePersistentDataItem(flag); });
    return true;
}

bool GetPublishPersistentData(ScriptCall& call)
{
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    if (!obj->ObjSupportsPersistentData())
        return DataNotSupported(call);
    call.args.rval().setBoolean(false);
    const CPersistentData* set = obj->GetPersistentData();
    if (!set)
        return true;
    CString name;
    CString format;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"getPublishPersistentData", u"%S%S", name, format))
        return false;
    const CPersistentDataItem* flag = set->GetDataItem(PublishFlagName(format, name));
    // The type must be tested before the cast, since a script can store another kind of item under
    // this same name through setPersistentData. An integer 1 answers true; an integer 0, another
    // type or no item answers false.
    call.args.rval().setBoolean(flag && flag->GetType() == CPersistentDataItem::kInteger &&
                                static_cast<const CIntegerPersistentData*>(flag)->GetValue() != 0);
    return true;
}

// Works for an element whether or not it supports persistent data, since only the element and its
// document are checked.
bool GetTransformationPoint(ScriptCall& call)
{
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    SPOINT point{0, 0};
    obj->GetXformCenter(&point);
    JS::RootedObject out(call.cx);
    if (!JSUtility::SPOINTToJSObj(call.cx, point, &out))
        return false;
    call.args.rval().setObject(*out);
    return true;
}

bool SetTransformationPoint(ScriptCall& call)
{
    // The argument is read before the element is resolved, so a bad argument is reported first
    // even when the object is invalid too.
    JS::RootedObject pointObj(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, u"setTransformationPoint", u"%TP", pointObj))
        return false;
    CPicObj* obj = DataElementOf(call);
    if (!obj)
        return false;
    SPOINT point{0, 0};
    // An argument can pass the reader and still not convert to a point, so this second failure
    // needs its own report naming argument 1.
    if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, point)) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                                             CString(u"setTransformationPoint"), CString(u"1")));
        return false;
    }
    obj->SetXformCenter(&point);
    return true;
}

}  // namespace JSObjElement
