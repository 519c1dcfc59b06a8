// Document methods that edit classic text fields: the field being edited
// on the stage view, or else the selected fields. Three of them hand each
// field to the Text element's method of the same kind and combine what
// they answer.
#include <algorithm>
#include <vector>

#include <js/CallAndConstruct.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocumentDrawing.h"
#include "JavaScript/Interp/JSObjDocumentEdits.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument::edits {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// SetTextRectangle uses this edit type twice, to build the step's descriptor and to find the
// recorded step again afterwards, so both uses have to keep the same number.
constexpr int kEditResizeText = 164;
// A selection that holds every character.
constexpr int kWholeText = 65535;
// The box is drawn 20 twips inside the rectangle a script gives.
constexpr int kTextInset = 20;

// Gives null for a null pointer and for an object of another kind, so callers can pass whatever
// the view or the selection holds and test once.
CPicText* AsText(CPicObj* object)
{
    return object && object->IsPicText() ? static_cast<CPicText*>(object) : nullptr;
}

// Null when no classic text field is being edited. The methods below also use it as the test for
// edit mode, and its answer changes with ActivateText, so a result kept from before such a call
// can be out of date.
CPicText* EditedText(CSketchView* view)
{
    return AsText(view->ActiveText());
}

// The field being edited, else the selected classic text fields.
std::vector<CPicText*> Targets(ScriptCall& call, CSketchView* view)
{
    std::vector<CPicText*> out;
    // The edited field wins outright: the selection is not even read, and the list holds that one
    // field.
    if (CPicText* edited = EditedText(view)) {
        out.push_back(edited);
        return out;
    }
    std::vector<CPicObj*> selected;
    // A selection that cannot be read ends in the same empty list as one without text, so callers
    // cannot tell the two apart.
    if (!GetSelectedPicObjs(call.cx, call.obj, selected))
        return out;
    // Objects of other kinds are dropped silently; a selection of two text fields and a shape
    // gives two targets.
    for (CPicObj* object : selected)
        if (CPicText* text = AsText(object))
            out.push_back(text);
    return out;
}

// The Text element's method `name` on the field with `values`.
bool Forward(ScriptCall& call, CSketchDoc* doc, CPicText* text, const char* name, const JS::HandleValueArray& values,
             JS::MutableHandleValue result)
{
    // The element is rooted because the call below can run the garbage collector, which may move
    // or free an object held by a bare pointer.
    JS::RootedObject element(call.cx, JSInterp::PicObjToJSObject(text, doc));
    if (!element)
        return false;
    return JS_CallFunctionName(call.cx, element, name, values, result);
}

}  // namespace

// Works on one field only. If none is being edited, a selected classic text field is put into edit
// mode first, and the indices are then set on it. The script gets true once a selection was set.
bool SetTextSelection(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    // An index left out is the text's start, or its end for the second.
    int start = 0, end = kWholeText;
    // The defaults above survive when an index is left out: with only 3 given, the selection runs
    // from 3 to 65535, which is to the end of the text.
    if (!ReadArgs(call.cx, call.args, call.name, u"%*d%*d", opt(start), opt(end)))
        return false;
    CPicText* target = EditedText(view);
    if (!target) {
        std::vector<CPicObj*> selected;
        // The loop does not stop at a match, so with several text fields selected the last one in
        // the list is the target.
        if (GetSelectedPicObjs(call.cx, call.obj, selected))
            for (CPicObj* object : selected)
                if (CPicText* text = AsText(object))
                    target = text;
        if (target)
            view->ActivateText(target);
    }
    // Reached when nothing is edited and the selection holds no classic text. The result is set
    // before the report, whose own return value decides whether the script call fails.
    if (!target) {
        call.args.rval().setBoolean(false);
        return drawing::ReportNoSelection(call);
    }
    target->SetSelection(start, end);
    call.args.rval().setBoolean(true);
    return true;
}

// Forwards the string to setTextString of each target. The indices are read here to check them,
// but it is the script's own values that are passed on, so the element's method sees how many were
// given.
bool SetTextString(ScriptCall& call)
{
    CString string;
    int start = 0, end = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*d%*d", string, opt(start), opt(end)))
        return false;
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    call.args.rval().setBoolean(false);
    // The list is taken before the loop because the loop ends edit mode; asking again afterwards
    // would look at the selection instead of the field that was being edited.
    const std::vector<CPicText*> targets = Targets(call, view);
    if (targets.empty())
        return true;
    // Arguments after the third are ignored. The first always exists here, since ReadArgs requires
    // the string.
    const size_t given = std::min<size_t>(call.args.length(), 3);
    bool ok = true;
    for (CPicText* text : targets) {
        // A rooted vector keeps the values alive and up to date if the engine collects garbage
        // before or during the call.
        JS::RootedValueVector values(call.cx);
        if (!values.append(call.args[0]))
            return false;
        const bool edited = EditedText(view) != nullptr;
        if (edited)
            view->UpdateTextSel(2);
        // With the string alone and characters 2 to 5 selected in the edited field, the element's
        // method gets (string, 2, 5). A field that is not being edited gets the string alone.
        if (given == 1 && edited) {
            // The string replaces the characters selected in the edited field.
            int from = 0, to = 0;
            text->GetSelection(&from, &to);
            if (!values.append(JS::Int32Value(from)) || !values.append(JS::Int32Value(to)))
                return false;
        } else {
            for (size_t i = 1; i < given; ++i)
                if (!values.append(call.args[i]))
                    return false;
        }
        JS::RootedValue result(call.cx);
        ok = Forward(call, doc, text, "setTextString", values, &result);
        // Edit mode is left whether or not the call succeeded, which is why the result is tested
        // only afterwards.
        view->ActivateText(nullptr);
        if (!ok)
            return false;
        call.args.rval().setBoolean(true);
    }
    return ok;
}

// Joins the text of the targets in list order, with nothing put between the fields. The range to
// read is set as the field's selection first, so the call changes that selection and does not put
// the old one back.
bool GetTextString(ScriptCall& call)
{
    int start = 0, end = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*d%*d", opt(start), opt(end)))
        return false;
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    const std::vector<CPicText*> targets = Targets(call, view);
    if (targets.empty())
        return true;
    const bool edited = EditedText(view) != nullptr;
    const size_t given = call.args.length();
    CString all;
    for (CPicText* text : targets) {
        // Without arguments the edited field keeps its current selection and that is what is read,
        // while selected fields are read whole. One index reads from there to the end: 2 on
        // "Hello" gives "llo".
        if (given == 0) {
            if (!edited)
                text->SetSelection(0, kWholeText);
        } else if (given == 1) {
            text->SetSelection(start, kWholeText);
        } else {
            text->SetSelection(start, end);
        }
        CString part;
        text->GetText(part, true, 0);
        all += part;
    }
    JSString* str = JSUtility::NewString(call.cx, all);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

// Resizes each target to the size of the given rectangle, in one transaction per field. Only width
// and height are taken from it; the field is not moved here.
bool SetTextRectangle(ScriptCall& call)
{
    JS::RootedObject rectObject(call.cx);
    if (!ReadArgs(call.cx, call.args, u"setTextRectangle", u"%TR", rectObject))
        return false;
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    SRECT rect;
    if (!JSUtility::JSObjToSRECT(call.cx, rectObject, rect)) {
        // The conversion may have left an error of its own. It is cleared so that the script gets
        // the invalid argument report for argument 1 instead.
        JS_ClearPendingException(call.cx);
        JSUtility::ReportInvalidArgument(call.cx, u"setTextRectangle", 1);
        return false;
    }
    call.args.rval().setBoolean(false);
    const std::vector<CPicText*> targets = Targets(call, view);
    // No text field or no page is not an error: the script gets false and nothing changes.
    if (targets.empty() || !view->GetPage())
        return true;
    SRECT inner = rect;
    RectInset(kTextInset, &inner);
    for (CPicText* text : targets) {
        MATRIX m, inverse;
        text->GetMatrix(&m);
        // The rectangle is on the stage but the sizes are set in the field's own space, so it goes
        // through the inverse matrix. A 2000 twip wide rectangle is 1960 after the inset; for a
        // field scaled to twice its width, the width set is 980.
        MatrixInvert(&m, &inverse);
        SRECT local;
        MatrixTransformRect(&inverse, &inner, &local);
        const int w = std::abs(local.xmax - local.xmin);
        const int h = std::abs(local.ymax - local.ymin);
        // The step's replay sets the width (the text tool's resize step).
        TransactionDescriptor descriptor(kEditResizeText);
        descriptor.SetArguments(1, w);
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        try {
            text->SetHorizFlex(false);
            // A vertical field gets a height only. With h at 200 and a run whose ascent is 240 and
            // descent 60, the height becomes 300.
            if (text->IsVertical()) {
                // No shorter than one character of its largest run.
                int tallest = h;
                for (const CTextStyle& style : text->styles)
                    tallest = std::max(tallest, int(style.ascent) + int(style.descent));
                text->SetHeight(tallest);
            } else {
                // For horizontal text the height is set on editable fields alone; other fields
                // keep what SetWidth leaves them.
                text->SetWidth(w);
                if (text->IsEditable())
                    text->SetHeight(h);
            }
            // Set only after the sizing calls, so a field that throws does not count as success. A
            // true from an earlier field stays.
            call.args.rval().setBoolean(true);
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
        // The History panel replays the size the field reached.
        if (auto* replay = const_cast<TransactionDescriptor*>(doc->GetNextRepeatDescriptorForType(kEditResizeText)))
            replay->SetArguments(1, text->frameRect.xmax - text->frameRect.xmin);
    }
    return true;
}

// Answers with the attribute's value if the targets agree on it and with undefined if they differ.
// No target gives undefined too, without an error.
bool GetElementTextAttr(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    CString name;
    int start = 0, end = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*d%*d", name, opt(start), opt(end)))
        return false;
    call.args.rval().setUndefined();
    const std::vector<CPicText*> targets = Targets(call, view);
    if (targets.empty())
        return true;
    const size_t given = std::min<size_t>(call.args.length(), 3);
    JS::RootedValue common(call.cx, JS::UndefinedValue());
    bool ok = true;
    for (CPicText* text : targets) {
        JS::RootedValueVector values(call.cx);
        if (!values.append(call.args[0]))
            return false;
        if (given == 2 && EditedText(view)) {
            // Read over the edited field's selection.
            int from = 0, to = 0;
            text->GetSelection(&from, &to);
            if (!values.append(JS::Int32Value(from)) || !values.append(JS::Int32Value(to)) ||
                !values.append(JS::Int32Value(0)))
                return false;
        } else {
            for (size_t i = 1; i < given; ++i)
                if (!values.append(call.args[i]))
                    return false;
        }
        JS::RootedValue value(call.cx);
        ok = Forward(call, doc, text, "getTextAttr", values, &value);
        if (!ok)
            break;
        // The first answer that is not undefined becomes the one the later fields are compared
        // with. Fields answering 12, 12 and 14 give undefined, and the loop stops at the 14.
        if (common.isUndefined()) {
            common = value;
        } else if (!JSUtility::JSValEqual(call.cx, value, common)) {
            common.setUndefined();
            break;
        }
    }
    call.args.rval().set(common);
    return ok;
}

// Sets one attribute on each target through setTextAttr. The script gets true once a field has
// accepted the call; the first failing call ends the loop and fails the whole method.
bool SetElementTextAttr(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    CString name;
    int start = 0, end = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%?%*d%*d", name, opt(start), opt(end)))
        return false;
    call.args.rval().setBoolean(false);
    const std::vector<CPicText*> targets = Targets(call, view);
    if (targets.empty())
        return true;
    const size_t given = std::min<size_t>(call.args.length(), 4);
    for (CPicText* text : targets) {
        JS::RootedValueVector values(call.cx);
        // The value may be of any type and is passed on untouched; get(1) yields undefined where
        // the script gave no second argument, while indexing past the end is not allowed.
        if (!values.append(call.args[0]) || !values.append(call.args.get(1)))
            return false;
        // Name and value alone, in edit mode, mean the selected characters. Otherwise the indices
        // the script gave are passed on, and with none the element's method picks its own range.
        if (given == 2 && EditedText(view)) {
            // Set over the edited field's selection.
            int from = 0, to = 0;
            text->GetSelection(&from, &to);
            if (!values.append(JS::Int32Value(from)) || !values.append(JS::Int32Value(to)))
                return false;
        } else {
            for (size_t i = 2; i < given; ++i)
                if (!values.append(call.args[i]))
                    return false;
        }
        JS::RootedValue result(call.cx);
        if (!Forward(call, doc, text, "setTextAttr", values, &result))
            return false;
        call.args.rval().setBoolean(true);
    }
    return true;
}

}  // namespace JSObjDocument::edits

namespace JSObjDocument::edits {

// A null field is how the view is told to stop editing; SetTextString uses the same call.
bool ExitTextEditMode(ScriptCall& call)
{
    CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
    if (!view)
        return false;
    view->ActivateText(nullptr);
    return true;
}

}  // namespace JSObjDocument::edits
