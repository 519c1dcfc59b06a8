// Document methods for the filters and the blend mode of the selected
// elements: each change replaces an element's whole list by an edited copy
// (the instance compares, skips unchanged elements and records the old list
// for undo), inside one step on the view's page.
#include <functional>

#include <js/Array.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjDocumentEdits.h"
#include "JavaScript/Interp/JSObjFilter.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/GraphicEffectObjects.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicShape.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument::edits {

namespace {

using JSUtility::ReadArgs;

// These numbers are the edit types given to TransactionDescriptor, one for each kind of undoable
// step. Setting a filter property and setting a whole filter list share kEditChangeFilter.
constexpr int kEditEnableFilter = 313;
constexpr int kEditEnableAllFilters = 314;
constexpr int kEditDisableFilter = 315;
constexpr int kEditDisableOtherFilters = 316;
constexpr int kEditDisableAllFilters = 317;
constexpr int kEditAddFilter = 318;
constexpr int kEditRemoveFilter = 319;
constexpr int kEditRemoveAllFilters = 320;
constexpr int kEditFilterOrder = 321;
constexpr int kEditResetColorMatrix = 326;
constexpr int kEditBlendMode = 292;
constexpr int kEditChangeFilter = 293;
constexpr int kEditPasteFilters = 335;

// The movie's filter count is one byte: a list grows no further.
constexpr int kMaxFilters = 255;

// The filter vocabulary's ranges.
constexpr int kFirstFilterName = 0;
// ConvertStringToID is given the first and last ID of a range and answers with the position inside
// it, or a negative number for an unknown name. The 17 property names, IDs 22 to 38, thus give
// codes 0 to 16.
constexpr int kLastPropertyName = 38;
constexpr int kFirstBlendName = 8;
constexpr int kLastBlendName = 21;
constexpr int kFirstPropertyName = 22;

CSketchView* FilterView(ScriptCall& call)
{
    return JSUtility::GetSketchView(call.cx, call.obj);
}

// Returns false so callers can report and fail in one statement. `name` replaces the called
// method's name in the message where a method reports under another one.
bool FilterArgInvalid(ScriptCall& call, int argument, const char16_t* name = nullptr)
{
    JSUtility::ReportInvalidArgument(call.cx, name ? name : call.name, argument);
    return false;
}

// Gives null for an element that is not selected, has no effect instance or does not support
// filters, so callers need only the one test.
GraphicEffectInstance* FilterableEffects(CPicObj* object)
{
    GraphicEffectInstance* effects = object->IsSelected() ? object->GetGraphicEffect() : nullptr;
    return effects && effects->Supports(GraphicEffectInstance::kSupportsFilters) ? effects : nullptr;
}

// Every selected element of the frames the view edits, in frame order.
void ForEachSelected(CSketchView* view, const std::function<void(CPicObj*)>& visit)
{
    // Only the direct children of a frame are visited, not elements nested deeper. GetNext is
    // called after `visit`, so a visitor must leave the element linked in its frame.
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if (object->IsSelected())
                visit(object);
}

// The filterable elements (holding filters when `needFilters`).
void ForEachFilterable(CSketchView* view, bool needFilters,
                       const std::function<void(CPicObj*, GraphicEffectInstance*)>& visit)
{
    ForEachSelected(view, [&](CPicObj* object) {
        GraphicEffectInstance* effects = FilterableEffects(object);
        if (effects && (!needFilters || effects->GetFilters()))
            visit(object, effects);
    });
}

// Runs `edit` as one step of the descriptor on the view's page; a
// class-library exception aborts the step and is consumed.
void RunStep(CSketchView* view, const TransactionDescriptor& descriptor, const std::function<void()>& edit)
{
    // EndTransaction is reached after an abort as well, so both outcomes close the step at the
    // same place. The two handlers cover class-library exceptions thrown by pointer and by value.
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        edit();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
}

// An edited copy of each filterable element's list handed back to it.
void ChangeEachCopy(CSketchView* view, bool needFilters, const std::function<void(CObList&)>& change)
{
    ForEachFilterable(view, needFilters, [&](CPicObj*, GraphicEffectInstance* effects) {
        // The edit works on a separate list, so the element still holds its old one when
        // ChangeGraphicEffectsList compares the two. With needFilters false GetFilters may be null
        // here, as for an element that gets its first filter.
        OwnedGraphicEffectList copy(new CObList(10));
        CopyGraphicEffectList(copy.get(), effects->GetFilters());
        change(*copy);
        effects->ChangeGraphicEffectsList(copy.get(), true, true, -1, -1);
    });
}

// The list-editing family: one index argument (unless `withIndex` is
// false), a step only when some filterable element holds filters.
bool EditLists(ScriptCall& call, int editType, bool withIndex,
               const std::function<void(CSketchView*, int index)>& change)
{
    int index = 0;
    if (withIndex) {
        if (!ReadArgs(call.cx, call.args, call.name, u"%d", index))
            return false;
        // Only the lower bound can be checked here, because the upper one differs with the length
        // of each element's list.
        if (index < 0)
            return FilterArgInvalid(call, 1);
    }
    CSketchView* view = FilterView(call);
    if (!view || !view->GetPage())
        return false;
    // A selection with nothing to edit is a success without an undo step. The argument true goes
    // with callers that need existing filters; methods that can give an element its first filter
    // pass false.
    if (!view->CanApplyEffectToSelection(true))
        return true;
    TransactionDescriptor descriptor(editType);
    // The first argument of SetArguments is the number of values that follow it.
    if (withIndex)
        descriptor.SetArguments(1, index);
    RunStep(view, descriptor, [&] { change(view, index); });
    return true;
}

// The view's selected stage objects in selection order, for the filter
// clipboard.
TVectorOfPicObj SelectedStageObjects(CSketchView* view)
{
    // Copies the pointers and not the elements, so the result is meant for use within the same
    // call.
    TVectorOfPicObj out;
    for (CPicObj* object : view->GetSelectedStageObjects())
        out.push_back(object);
    return out;
}

// Moves an index past the end to the last filter: with three filters, 7 becomes 2 and 1 stays 1.
// An empty list gives -1, so the caller must test what it looks up with the result.
int LastIndexOf(const CObList& list, int index)
{
    const int count = static_cast<int>(list.GetCount());
    return index >= count ? count - 1 : index;
}

}  // namespace

bool EnableAllFilters(ScriptCall& call)
{
    return EditLists(call, kEditEnableAllFilters, false, [](CSketchView* view, int) {
        ChangeEachCopy(view, true, [](CObList& copy) { EnableAllEffects(&copy, true); });
    });
}

bool EnableFilter(ScriptCall& call)
{
    // The index goes to EnableEffect as it came, without the clamping that SetFilterProperty
    // applies.
    return EditLists(call, kEditEnableFilter, true, [](CSketchView* view, int index) {
        ChangeEachCopy(view, true, [index](CObList& copy) { EnableEffect(&copy, index, true); });
    });
}

bool DisableAllFilters(ScriptCall& call)
{
    return EditLists(call, kEditDisableAllFilters, false, [](CSketchView* view, int) {
        ChangeEachCopy(view, true, [](CObList& copy) { EnableAllEffects(&copy, false); });
    });
}

bool DisableFilter(ScriptCall& call)
{
    return EditLists(call, kEditDisableFilter, true, [](CSketchView* view, int index) {
        ChangeEachCopy(view, true, [index](CObList& copy) { EnableEffect(&copy, index, false); });
    });
}

bool DisableOtherFilters(ScriptCall& call)
{
    return EditLists(call, kEditDisableOtherFilters, true, [](CSketchView* view, int index) {
        ChangeEachCopy(view, true, [index](CObList& copy) {
            // The order matters: everything is switched off first and the chosen filter back on,
            // since the other way round would leave that one off too. Both changes are made on the
            // copy, so the element sees a single change.
            EnableAllEffects(&copy, false);
            EnableEffect(&copy, index, true);
        });
    });
}

bool RemoveAllFilters(ScriptCall& call)
{
    return EditLists(call, kEditRemoveAllFilters, false, [](CSketchView* view, int) {
        ForEachFilterable(view, true, [](CPicObj*, GraphicEffectInstance* effects) {
            // A null list stands for no filters, so no copy is needed here.
            effects->ChangeGraphicEffectsList(nullptr, true, true, -1, -1);
        });
    });
}

bool RemoveFilter(ScriptCall& call)
{
    return EditLists(call, kEditRemoveFilter, true, [](CSketchView* view, int index) {
        ForEachFilterable(view, true, [index](CPicObj* object, GraphicEffectInstance*) {
            // A target of -1 asks for the filter at `index` to be taken out. This works on the
            // element directly and not through ChangeEachCopy.
            RearrangeGraphicEffectsList(object, index, -1);
        });
    });
}

bool ResetColorMatrix(ScriptCall& call)
{
    return EditLists(call, kEditResetColorMatrix, true, [](CSketchView* view, int index) {
        // The leading :: picks the global function that works on a list, not the script method of
        // the same name.
        ChangeEachCopy(view, true, [index](CObList& copy) { ::ResetColorMatrix(&copy, index); });
    });
}

bool ChangeFilterOrder(ScriptCall& call)
{
    int from = 0, to = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d%d", from, to))
        return false;
    // The message names the method changeEffectOrder, whatever name the script used for the call.
    if (from < 0)
        return FilterArgInvalid(call, 1, u"changeEffectOrder");
    CSketchView* view = FilterView(call);
    if (!view || !view->GetPage())
        return false;
    if (!view->CanApplyEffectToSelection(true))
        return true;
    // The list operation inserts before the filter at its target, so a move
    // down aims one further to end at `to`.
    const int target = to > from ? to + 1 : to;
    TransactionDescriptor descriptor(kEditFilterOrder);
    // The step records the position the script gave, not the shifted target. With filters A B C D,
    // moving 1 to 3 aims at 4 and gives A C D B; moving 3 to 1 aims at 1 and gives A D B C.
    descriptor.SetArguments(2, from, to);
    RunStep(view, descriptor, [&] {
        ForEachFilterable(view, true, [&](CPicObj* object, GraphicEffectInstance*) {
            RearrangeGraphicEffectsList(object, from, target);
        });
    });
    return true;
}

bool AddFilter(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CSketchView* view = FilterView(call);
    if (!view || !view->GetPage())
        return false;
    if (!view->CanApplyEffectToSelection(false))
        return true;
    // An unknown filter name is ignored: the call succeeds, but no step is opened and nothing
    // changes.
    const int id = ConvertStringToID(name, kFirstFilterName, kLastPropertyName);
    if (id < 0)
        return true;
    TransactionDescriptor descriptor(kEditAddFilter);
    descriptor.SetArguments(1, name);
    RunStep(view, descriptor, [&] {
        ChangeEachCopy(view, false, [id](CObList& copy) {
            // A full list is handed back unchanged, so one element at the limit does not stop the
            // others from getting the filter. The same happens when NewGraphicEffect returns null.
            if (static_cast<int>(copy.GetCount()) >= kMaxFilters)
                return;
            // The new filter goes to the end of the list, which then owns it together with the
            // copied ones.
            if (CGraphicEffect* filter = NewGraphicEffect(id))
                copy.AddTail(filter);
        });
    });
    return true;
}

// Reads the arguments twice. The first pass takes just the property name and the index, because
// the property decides which type the third argument must have; the second pass reads all three
// with the matching format.
bool SetFilterProperty(ScriptCall& call)
{
    CString property;
    int index = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%d", property, index))
        return false;
    // Checked before the name is looked up, so when both are bad the script is told about argument
    // 2.
    if (index < 0)
        return FilterArgInvalid(call, 2);
    const int code = ConvertStringToID(property, kFirstPropertyName, kLastPropertyName);
    if (code < 0)
        return FilterArgInvalid(call, 1);
    CSketchView* view = FilterView(call);
    if (!view || !view->GetPage())
        return false;

    // Only the variable that fits the property is filled in; the others keep these neutral values,
    // and SetProperty gets all of them along with the code that tells which one counts.
    int integer = 0;
    double number = 0;
    bool flag = false;
    SRGB color;
    color.all = 0;
    CString text;
    bool read = false;
    // Code 0 takes an integer, 1 to 8 a number, 9 to 11 a boolean and 12 to 14 a color; the
    // remaining codes, 15 and 16, take text. A new property name inside the range shifts the codes
    // after it, so these cases must move with it.
    switch (code) {
    case 0: read = ReadArgs(call.cx, call.args, call.name, u"%S%d%d", property, index, integer); break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: read = ReadArgs(call.cx, call.args, call.name, u"%S%d%g", property, index, number); break;
    case 9:
    case 10:
    case 11: read = ReadArgs(call.cx, call.args, call.name, u"%S%d%B", property, index, flag); break;
    case 12:
    case 13:
    case 14: read = ReadArgs(call.cx, call.args, call.name, u"%S%d%TF", property, index, color); break;
    default: read = ReadArgs(call.cx, call.args, call.name, u"%S%d%S", property, index, text); break;
    }
    // A value of the wrong type ends the call here, before a step is opened, so no element is left
    // half changed.
    if (!read)
        return false;
    if (!view->CanApplyEffectToSelection(true))
        return true;
    TransactionDescriptor descriptor(kEditChangeFilter);
    RunStep(view, descriptor, [&] {
        ChangeEachCopy(view, true, [&](CObList& copy) {
            // Each element's own list decides where a large index lands.
            if (CGraphicEffect* filter = GetGraphicEffectAt(&copy, LastIndexOf(copy, index)))
                filter->SetProperty(code, integer, number, flag, color, text);
        });
    });
    return true;
}

bool SetFilters(ScriptCall& call)
{
    if (!ReadArgs(call.cx, call.args, call.name, u"%SW"))
        return false;
    // A number, a text or a boolean names no list: taken as "no filters"
    // it would wipe every selected element's filters.
    CObList* made = nullptr;
    if (!JSUtility::JSValToGraphicEffectList(call.cx, call.args.get(0), made))
        return FilterArgInvalid(call, 1);
    // Takes ownership at once, so that the list is released on each return below. It stays the
    // owner during the step, where the same list is offered to one element after another.
    OwnedGraphicEffectList list(made);
    CSketchView* view = FilterView(call);
    if (!view || !view->GetPage())
        return false;
    // Unlike the filter methods that edit a list, this one tells the script with false that the
    // selection could not take the change.
    if (!view->CanApplyEffectToSelection(false)) {
        call.args.rval().setBoolean(false);
        return true;
    }
    TransactionDescriptor descriptor(kEditChangeFilter);
    RunStep(view, descriptor, [&] {
        ForEachFilterable(view, false, [&](CPicObj*, GraphicEffectInstance* effects) {
            effects->ChangeGraphicEffectsList(list.get(), true, true, -1, -1);
        });
    });
    call.args.rval().setBoolean(true);
    return true;
}

bool GetFilters(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    if (!view || !view->GetPage())
        return false;
    const CObList* first = nullptr;
    // The visit cannot be stopped early, so the test on `first` keeps the earliest list and lets
    // later elements pass. If no selected element holds filters, null goes on to the array
    // conversion.
    ForEachFilterable(view, true, [&](CPicObj*, GraphicEffectInstance* effects) {
        if (!first)
            first = effects->GetFilters();
    });
    return JSUtility::GraphicEffectListToJSArray(call.cx, first, call.args.rval());
}

bool SetBlendMode(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    const int found = ConvertStringToID(name, kFirstBlendName, kLastBlendName);
    CSketchView* view = FilterView(call);
    if (!view || !view->GetPage())
        return false;
    if (!view->CanApplyEffectToSelection(false) || found < 0)
        return true;
    // Stored blend codes start at 1, while the position in the name range starts at 0. The name
    // with ID 10 is found at 2 and stored as 3; the highest, ID 21, is stored as 14, so the cast
    // loses nothing.
    const auto code = static_cast<unsigned char>(found + 1);
    TransactionDescriptor descriptor(kEditBlendMode);
    descriptor.SetArguments(1, name);
    RunStep(view, descriptor, [&] {
        // Visits the selected elements and not just the filterable ones, because supporting a
        // blend mode is a separate ability from supporting filters.
        ForEachSelected(view, [&](CPicObj* object) {
            GraphicEffectInstance* effects = object->GetGraphicEffect();
            if (effects && effects->Supports(GraphicEffectInstance::kSupportsBlendMode))
                effects->SetBlendMode(code);
        });
    });
    return true;
}

bool GetBlendMode(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    if (!view || !view->GetPage())
        return false;
    // Code 1 is the answer unless some selected element has another mode; the first such element
    // in frame order wins. A selection with modes 1, 5 and 3 thus reports 5.
    int code = 1;
    ForEachSelected(view, [&](CPicObj* object) {
        GraphicEffectInstance* effects = object->GetGraphicEffect();
        if (code == 1 && effects && effects->Supports(GraphicEffectInstance::kSupportsBlendMode) &&
            effects->GetBlendMode() != 1)
            code = effects->GetBlendMode();
    });
    // Undoes the two offsets of SetBlendMode, the range start of 8 and the added 1: code 3 becomes
    // ID 10 and code 1 becomes ID 8.
    JSString* text = JSUtility::NewString(call.cx, ConvertIDToString(code + 7));
    if (!text)
        return false;
    call.args.rval().setString(text);
    return true;
}

bool CopyFilter(ScriptCall& call)
{
    int index = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d", index))
        return false;
    // The check also keeps -1 out, which CopyFiltersFromSelectedObs takes as all filters, as
    // CopyAllFilters uses it.
    if (index < 0)
        return FilterArgInvalid(call, 1);
    CSketchView* view = FilterView(call);
    if (!view)
        return false;
    const TVectorOfPicObj selection = SelectedStageObjects(view);
    call.args.rval().setBoolean(CopyFiltersFromSelectedObs(selection, index));
    return true;
}

// Copying leaves the document alone, so it needs neither a page nor an undo step, unlike
// PasteFilters.
bool CopyAllFilters(ScriptCall& call)
{
    CSketchView* view = FilterView(call);
    if (!view)
        return false;
    const TVectorOfPicObj selection = SelectedStageObjects(view);
    call.args.rval().setBoolean(CopyFiltersFromSelectedObs(selection, -1));
    return true;
}

bool PasteFilters(ScriptCall& call)
{
    CSketchView* view = FilterView(call);
    if (!view || !view->GetPage())
        return false;
    // Tested before RunStep, so that an empty clipboard is a script error and leaves no step
    // behind.
    if (!HasFiltersClipboard()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NO_FILTERS_ON_CLIPBOARD=@0: No filters are on "
                                                             "the clipboard.",
                                                             CString(u"pasteFilters")));
        return false;
    }
    const TVectorOfPicObj selection = SelectedStageObjects(view);
    // Stays false if DoPasteToObject throws a class-library exception, since RunStep consumes it
    // before the assignment; the script then gets false and the view is not redrawn.
    bool pasted = false;
    RunStep(view, TransactionDescriptor(kEditPasteFilters), [&] { pasted = DoPasteToObject(selection); });
    if (pasted)
        view->InvalidateDocRect(nullptr, false, false);
    call.args.rval().setBoolean(pasted);
    return true;
}

}  // namespace JSObjDocument::edits
