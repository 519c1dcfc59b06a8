// The Element's filter methods: an element's own filter list, read as
// filter objects and changed through edited copies (the element's effect
// instance records undo when the list really changes).
#include <js/Array.h>

#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjFilter.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/GraphicEffectObjects.h"
#include "ObjectStore/PicObj.h"
#include "mivrel/Collections.h"

namespace JSObjElement {

namespace {

// The movie's filter count is one byte: a list grows no further.
constexpr int kMaxElementFilters = 255;

CPicObj* ElementOf(ScriptCall& call)
{
    CPicObj* obj = JSInterp::JSObjectToPicObj(call.obj);
    if (!obj || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return nullptr;
    }
    return obj;
}

// Null covers a missing element, one without an effect instance and one whose instance takes no
// filters. The methods below turn that into a false answer, not a script error.
GraphicEffectInstance* AcceptingFilters(CPicObj* obj)
{
    GraphicEffectInstance* effects = obj ? obj->GetGraphicEffect() : nullptr;
    return effects && effects->Supports(GraphicEffectInstance::kSupportsFilters) ? effects : nullptr;
}

}  // namespace

bool AddFilter(ScriptCall& call)
{
    CString name;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CPicObj* obj = ElementOf(call);
    if (!obj)
        return false;
    // The answer stays false until the list has been changed. An unknown name, an element that
    // takes no filters, a filter that cannot be made and a full list all end as false without an
    // error.
    call.args.rval().setBoolean(false);
    const int id = ConvertStringToID(name, 0, 38);
    GraphicEffectInstance* effects = AcceptingFilters(obj);
    if (id < 0 || !effects)
        return true;
    CGraphicEffect* filter = NewGraphicEffect(id);
    if (!filter)
        return true;
    // The live list stays untouched until the finished copy is handed over. The 10 is the block
    // size by which the list grows, not a number of filters.
    OwnedGraphicEffectList copy(new CObList(10));
    CopyGraphicEffectList(copy.get(), effects->GetFilters());
    // With 254 filters one more still fits and makes 255; with 255 the new one is refused. It must
    // be deleted by hand there, because it has not joined a list that owns it.
    if (static_cast<int>(copy->GetCount()) >= kMaxElementFilters) {
        delete filter;
        return true;
    }
    copy->AddTail(filter);
    effects->ChangeGraphicEffectsList(copy.get(), true, true, -1, -1);
    call.args.rval().setBoolean(true);
    return true;
}

bool RemoveAllFilters(ScriptCall& call)
{
    CPicObj* obj = ElementOf(call);
    if (!obj)
        return false;
    GraphicEffectInstance* effects = AcceptingFilters(obj);
    // A null filter list counts as having none, so nothing is changed and the answer is false.
    const bool had = effects && effects->GetFilters();
    if (had)
        effects->ChangeGraphicEffectsList(nullptr, true, true, -1, -1);
    call.args.rval().setBoolean(had);
    return true;
}

bool RemoveFilter(ScriptCall& call)
{
    int index = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d", index))
        return false;
    // Only negative indexes are rejected here. The upper end is not compared with the list's
    // length.
    if (index < 0) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    CPicObj* obj = ElementOf(call);
    if (!obj)
        return false;
    GraphicEffectInstance* effects = AcceptingFilters(obj);
    const bool has = effects && effects->GetFilters();
    if (has)
        RearrangeGraphicEffectsList(obj, index, -1);
    // True says that the element had a filter list, not that the index matched a filter in it.
    call.args.rval().setBoolean(has);
    return true;
}

bool GetFilters(ScriptCall& call)
{
    CPicObj* obj = ElementOf(call);
    if (!obj)
        return false;
    const CObList* list = nullptr;
    // For these kinds, an element in a motion object reports the motion's filters first, and its
    // own list is used only when the motion gives none. For other kinds the list stays null.
    if (obj->IsPicSprite() || obj->IsPicButton() || obj->IsPicText()) {
        CObList* motion = nullptr;
        if (obj->BelongsToMotionObject() && obj->GetMotionObjGraphicEffectsList(motion, 0, true))
            list = motion;
        else if (GraphicEffectInstance* effects = obj->GetGraphicEffect())
            list = effects->GetFilters();
    }
    return JSUtility::GraphicEffectListToJSArray(call.cx, list, call.args.rval());
}

bool SetFilters(ScriptCall& call)
{
    CPicObj* obj = ElementOf(call);
    if (!obj)
        return false;
    CObList* made = nullptr;
    // A missing or non-object argument leaves the list null, which is the same value
    // removeAllFilters passes to clear the filters.
    if (call.args.length() > 0 && call.args[0].isObject()) {
        JS::RootedObject array(call.cx, &call.args[0].toObject());
        JSUtility::JSObjToGraphicEffectList(call.cx, array, made);
    }
    // Takes ownership straight after the conversion, so the list is released even when the element
    // accepts no filters and it is never used.
    OwnedGraphicEffectList list(made);
    GraphicEffectInstance* effects = AcceptingFilters(obj);
    if (effects)
        effects->ChangeGraphicEffectsList(list.get(), true, true, -1, -1);
    call.args.rval().setBoolean(effects != nullptr);
    return true;
}

}  // namespace JSObjElement
