// The Document's selection and element editing: the selected-elements walk
// the other groups share, moving, duplicating, the common value of an
// element property, placing a library item, the selection's rectangle, area
// selection and clicks of the selection tool.
#include <algorithm>
#include <memory>
#include <vector>

#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/BezierCurveEdit.h"
#include "DrawingTools/GESTURE.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

constexpr EDIT_TYPE kEditMoveSelectionBy = 175;
// The lowest 32-bit integer, used as a mark for an edge that was not filled in. Zero would not do,
// since it is an ordinary coordinate.
constexpr int kEmptyMark = static_cast<int>(0x80000000u);

CSketchView* SelectionViewOf(ScriptCall& call)
{
    return JSUtility::GetSketchView(call.cx, call.obj);
}

// Returns false after the report so that a caller can report and fail in one statement; `number`
// counts arguments from 1.
bool SelectionInvalidArgument(ScriptCall& call, int number)
{
    JSUtility::ReportInvalidArgument(call.cx, call.name, number);
    return false;
}

bool SelectionNoSelection(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NO_SELECTION='@0' requires a selection.",
                                                         CString(call.name)));
    return false;
}

// The selection moved by `delta` twips as the move the stage does.
void MoveSelection(CSketchView* view, const SPOINT& delta)
{
    // No transaction is opened here. MoveSelectionBy calls this inside its own block, AddItem
    // after its block has ended.
    MATRIX move;
    MatrixIdentity(&move);
    MatrixTranslate(&move, delta.x, delta.y);
    view->TransformSelection(&move, false, false, false, true, true);
}

// The elements that get/setElementProperty act on: the text being edited,
// else the selection.
std::vector<CPicObj*> ElementsToEdit(ScriptCall& call, CSketchView* view)
{
    // Text being edited hides the selection completely. With neither, the list is empty: the
    // getter then answers null and the setter changes nothing.
    std::vector<CPicObj*> elements;
    if (CPicObj* text = view->ActiveText())
        elements.push_back(text);
    else
        GetSelectedPicObjs(call.cx, call.obj, elements);
    return elements;
}

}  // namespace

// Appends to `out` without clearing it, and returns true when this call added something. False can
// mean no view, no page or simply no selection, so callers cannot take it as an error.
bool GetSelectedPicObjs(JSContext* cx, JSObject* document, std::vector<CPicObj*>& out)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(cx, document);
    CSketchView* view = doc ? JSUtility::GetSketchView(cx, document) : nullptr;
    if (!view || !view->GetPage())
        return false;
    // This runs before any pointer is collected, so the list describes the drawing as the
    // extraction leaves it.
    if (m_doShapeMerge)
        view->ExtractSelection(true, nullptr, false);
    const size_t before = out.size();
    CViewParentIter frames(view, 0);
    frames.Reset();
    while (CPicShape* frame = frames.NextFrame()) {
        // Selected parts of a frame's own shape have no object of their own, so the frame stands
        // for them in the list, ahead of its children. The loop below visits direct children and
        // does not go down into them.
        if (ShapeHasSelection(&frame->shape))
            out.push_back(frame);
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                out.push_back(child);
    }
    return out.size() > before;
}

bool DuplicateSelection(ScriptCall& call)
{
    CSketchView* view = SelectionViewOf(call);
    if (!view)
        return false;
    view->HandleEditDuplicate();
    return true;
}

bool MoveSelectedBezierPointsBy(ScriptCall& call)
{
    JS::RootedObject pointObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%TP", pointObj))
        return false;
    CSketchView* view = SelectionViewOf(call);
    if (!view)
        return false;
    SPOINT delta{};
    if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, delta))
        return SelectionInvalidArgument(call, 1);
    SHAPE* shape = view->DestShape(false, false);
    // Without a shape, or with one that has no bezier list, there are no points to nudge; the call
    // still succeeds.
    if (shape && shape->bezierList)
        CBezierCurveEdit::NudgePoints(view, delta.x, delta.y, true);
    return true;
}

bool MoveSelectionBy(ScriptCall& call)
{
    // Without its point the call hears of both: the count, then the point.
    if (call.args.length() < 1) {
        JSUtility::ReportText(
            call.cx, JSUtility::FormatText("$$$/IDS_JS_NUM_ARGS=Wrong number of arguments passed to function ^Q@0^Q.",
                                           CString(call.name)) +
                         u"\n" +
                         JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                               CString(call.name), CString(u"1")));
        return false;
    }
    JS::RootedObject pointObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%TP", pointObj))
        return false;
    SPOINT delta{};
    // The point is converted before the view and the selection are looked at, so a bad point is
    // reported ahead of a missing selection.
    if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, delta))
        return SelectionInvalidArgument(call, 1);
    CSketchView* view = SelectionViewOf(call);
    if (!view || !view->GetPage())
        return false;
    if (view->CountSelectedObjects() <= 0)
        return SelectionNoSelection(call);
    TransactionDescriptor descriptor(kEditMoveSelectionBy);
    // The distance travels with the descriptor, so the transaction carries the argument of the
    // move as well as its kind.
    descriptor.SetArguments(1, delta);
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    // Exceptions stop here and do not pass into the script engine. They can arrive as pointers or
    // as references, hence the separate handlers, and the last one takes whatever else is thrown.
    // EndTransaction runs after an abort too, and the call then still returns true.
    try {
        MoveSelection(view, delta);
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    block.EndTransaction();
    return true;
}

bool GetElementProperty(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? SelectionViewOf(call) : nullptr;
    if (!view)
        return false;
    call.args.rval().setNull();
    JS::RootedValue result(call.cx, JS::NullValue());
    for (CPicObj* element : ElementsToEdit(call, view)) {
        // Reading a property can run script code and collect garbage, so the wrapper object and
        // the value are rooted on each pass.
        JS::RootedObject object(call.cx, JSInterp::PicObjToJSObject(element, doc));
        JS::RootedValue value(call.cx);
        // A property the object does not have reads as undefined and is no failure. The error is
        // for an element without a script object or a read that itself fails.
        if (!object || !JS_GetUCProperty(call.cx, object, name.GetString(), name.GetLength(), &value))
            return SelectionInvalidArgument(call, 1);
        if (result.isNull()) {
            result = value;
        } else if (!JSUtility::JSValEqual(call.cx, result, value)) {
            // Undefined tells the script that the elements differ, and no later element can change
            // that. Values 5 and 5 give 5; 5 and 7 give undefined.
            result.setUndefined();
            break;
        }
    }
    call.args.rval().set(result);
    return true;
}

bool SetElementProperty(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? SelectionViewOf(call) : nullptr;
    if (!view)
        return false;
    call.args.rval().setNull();
    // The format above reads the name alone, since the value may be of any type. A missing second
    // argument arrives as undefined and is assigned as such.
    JS::RootedValue value(call.cx, call.args.get(1));
    for (CPicObj* element : ElementsToEdit(call, view)) {
        JS::RootedObject object(call.cx, JSInterp::PicObjToJSObject(element, doc));
        // The first element that refuses the value ends the call with an error; elements before it
        // in the list keep the new value.
        if (!object || !JS_SetUCProperty(call.cx, object, name.GetString(), name.GetLength(), value))
            return SelectionInvalidArgument(call, 1);
    }
    return true;
}

bool AddItem(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? SelectionViewOf(call) : nullptr;
    if (!view || !view->GetPage())
        return false;
    JS::RootedObject pointObj(call.cx), itemObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%O", pointObj, itemObj))
        return false;
    // The item is checked before the point, so when both are bad the report names argument 2.
    CLibraryItem* item = JSInterp::JSObjectToLibItem(itemObj);
    if (!item)
        return SelectionInvalidArgument(call, 2);
    SPOINT point{};
    if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, point))
        return SelectionInvalidArgument(call, 1);
    // From here on the script gets false for an item that cannot be placed, while the call itself
    // succeeds. The later exits set true once something has been placed.
    call.args.rval().setBoolean(false);
    // Symbols are placed as instances; bitmaps, videos and compiled clips as
    // their own objects; a sound goes onto the keyframe it lands on, which
    // then plays it (nothing is selected). Folders and fonts have nothing to
    // place.
    auto* symbol = dynamic_cast<CDocumentPage*>(item);
    auto* media = dynamic_cast<CMediaElem*>(item);
    // A page that is no symbol, such as a scene, is a library item by type but cannot become an
    // instance.
    if (symbol && !symbol->IsSymbol())
        symbol = nullptr;
    if (media && !media->IsMediaBits() && !media->IsMediaSound() && !media->IsMediaVideoStream() &&
        !media->IsMediaSwfPage())
        media = nullptr;
    // With both pointers null the item is of a kind that has nothing to place. An item of another
    // document is turned down as well, and both cases leave the result at false.
    if ((!symbol && !media) || item->GetDocument() != doc)
        return true;
    CString message;
    if (!ValidDestParent(view, message)) {
        if (!message.IsEmpty())
            JSUtility::ReportText(call.cx, message);
        return true;
    }
    CPicObj* parent = view->DestParent(false, false);
    if (!parent)
        return true;
    // Set as the last step of each branch, so an exception on the way leaves it false and the
    // script hears that nothing was placed.
    bool placed = false;
    {
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyDocument));
        try {
            // The new object must be the whole selection, because the positioning further down
            // measures and moves whatever is selected. Anything left selected would shift the
            // centre and move along.
            view->SelectAll(false, false, true, nullptr, false);
            if (symbol) {
                auto* instance = new CPicSymbol;
                const SPOINT origin{0, 0};
                instance->SetCenter(&origin);
                instance->Attach(symbol);
                instance->SetBehavior(symbol->GetSymbolType());
                parent->AddChild(instance, CPicObj::kLast);
                instance->Select(true, false);
                placed = true;
            } else if (media->IsMediaSound()) {
                // The destination is either a frame itself or an object inside one. If no frame is
                // found, the sound has nowhere to go and the result stays false.
                CPicFrame* frame = parent->IsPicFrame() ? static_cast<CPicFrame*>(parent) : parent->GetFrameFromPicObj();
                if (frame) {
                    // The state is saved before the sound changes, so that undo can bring back
                    // what the frame held.
                    frame->SaveUndo();
                    frame->SetSound(static_cast<CMediaSound*>(media));
                    placed = true;
                }
            } else if (CPicObj* object = media->MakePicObj()) {
                // A compiled clip whose classes cannot be loaded makes none.
                parent->AddChild(object, CPicObj::kLast);
                object->Select(true, false);
                placed = true;
            }
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        } catch (...) {
            block.AbortTransaction(nullptr);
        }
        block.EndTransaction();
    }
    if (!placed)
        return true;
    // A sound has nothing on the stage to move.
    if (media && media->IsMediaSound()) {
        call.args.rval().setBoolean(true);
        return true;
    }
    // The point kept inside the visible area, then the selection's centre
    // moved onto it.
    SRECT visible{};
    view->ViewRect(&visible, true);
    // Each coordinate is clamped on its own: with a visible range of 0 to 11000, an x of 12000
    // becomes 11000 and y is untouched by that.
    point.x = std::min(std::max(point.x, visible.xmin), visible.xmax);
    point.y = std::min(std::max(point.y, visible.ymin), visible.ymax);
    SRECT bounds{};
    view->SelectionBounds(&bounds, false);
    // Nothing selected (an item that places nothing visible): nothing moves.
    if (RectIsEmpty(&bounds)) {
        call.args.rval().setBoolean(true);
        return true;
    }
    SPOINT centre{};
    RectGetPoint(&bounds, 8, &centre);
    // With the selection's centre at x 200 and the clamped point at 500, delta.x is 300.
    SPOINT delta{point.x - centre.x, point.y - centre.y};
    // On a view that shows the stage only, the instance stays on the paper;
    // one larger than the paper ends with its left and top edges on the
    // paper's.
    if (view->GetPasteboardMode() == CStageView::kStageOnly) {
        const SRECT& paper = doc->PaperBounds();
        // The far edges are corrected first and the near ones last, so the near edges win when
        // both cannot fit. On paper from 0 to 1000, bounds from -700 to 700 with a delta of 500
        // would reach 1200, so delta drops to 300; the left edge would then lie at -400, so delta
        // becomes 700 and the object spans 0 to 1400.
        if (bounds.ymax + delta.y > paper.ymax)
            delta.y = paper.ymax - bounds.ymax;
        if (bounds.xmax + delta.x > paper.xmax)
            delta.x = paper.xmax - bounds.xmax;
        if (bounds.xmin + delta.x < paper.xmin)
            delta.x = paper.xmin - bounds.xmin;
        if (bounds.ymin + delta.y < paper.ymin)
            delta.y = paper.ymin - bounds.ymin;
    }
    MoveSelection(view, delta);
    // The target is sought at the clamped point, which can differ from the selection's centre once
    // the paper limits have changed the delta.
    if (CPicObj* target = view->GetValidTarget(&point))
        view->SnapSelectionToTarget(target, &point);
    // Pixel alignment comes last, as a snap after it could pull the selection off the pixel again.
    if (DoPixelSnapping(view))
        view->NudgeSelectionToPixel(true);
    call.args.rval().setBoolean(true);
    return true;
}

bool SelectNone(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    // The page of the newest step forgets that a kind-261 transaction began
    // on it.
    if (CUndoTransaction* newest = doc ? doc->GetCurrentUndo() : nullptr)
        if (CDocumentPage* page = newest->GetPage())
            page->ClearType261();
    // The step above does not depend on the view, so it has already happened when a missing view
    // fails the call here.
    CSketchView* view = doc ? SelectionViewOf(call) : nullptr;
    if (!view)
        return false;
    // The second test covers a selection that the object count does not show. When both say no,
    // SelectAll is not called at all.
    if (view->CountSelectedObjects() > 0 || view->HasSelection(128, false))
        view->SelectAll(false, false, true, nullptr, false);
    return true;
}

bool GetSelectionRect(ScriptCall& call)
{
    CSketchView* view = SelectionViewOf(call);
    if (!view)
        return false;
    SRECT rect{kEmptyMark, kEmptyMark, kEmptyMark, kEmptyMark};
    view->SelectionBounds(&rect, false);
    // The rectangle goes in filled with the mark, so an xmin still holding it means no bounds were
    // written. The script then gets the number 0 in place of an object and has to tell the two
    // apart.
    if (rect.xmin == kEmptyMark) {
        call.args.rval().setInt32(0);
        return true;
    }
    JS::RootedObject object(call.cx);
    if (!JSUtility::SRECTToJSObj(call.cx, rect, &object))
        return false;
    call.args.rval().setObject(*object);
    return true;
}

bool SetSelectionRect(ScriptCall& call)
{
    // The tool manager's contact-sensitive setting is the caller's again
    // however the call ends.
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // The destructor puts the setting back on every way out: bad arguments, no view, a bad
    // rectangle or success. The old value is saved here, before the call changes it, and without a
    // tool manager nothing is saved or restored.
    struct Restore {
        CKestoToolManager* tools;
        bool saved;
        ~Restore()
        {
            if (tools)
                tools->SetUseContactSensitiveSelection(saved);
        }
    } restore{tools, tools ? tools->useContactSensitiveSelection : false};
    JS::RootedObject rectObj(call.cx);
    bool replace = true;
    bool contact = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%TR%*B%*B", rectObj, opt(replace), opt(contact)))
        return false;
    if (tools)
        tools->SetUseContactSensitiveSelection(contact);
    CSketchView* view = SelectionViewOf(call);
    if (!view)
        return false;
    SRECT rect{};
    if (!JSUtility::JSObjToSRECT(call.cx, rectObj, rect))
        return SelectionInvalidArgument(call, 1);
    // The two optional flags default to replacing the selection and to contact off. Without
    // replacing, the old selection is not cleared but goes through MergeSelection before the area
    // is added.
    if (replace)
        view->SelectAll(false, false, true, nullptr, false);
    else
        view->MergeSelection(true, false);
    // A negative inset grows the rectangle by one unit on each side, so 100 to 200 becomes 99 to
    // 201. Even a rectangle without width or height then encloses an area.
    RectInset(-1, &rect);
    PATH path;
    PathInit(&path);
    PathMakeRect(&path, &rect);
    MATRIX inPlace = view->GetInPlaceMatrix();
    MATRIX inverse;
    // The path is brought into the space being edited through the inverse of the in-place matrix.
    // If that matrix has no inverse, the path is used as given.
    if (MatrixInvert(&inPlace, &inverse))
        PathTransform(&path, &inverse);
    view->SelectArea(&path, contact, false, true);
    // Releases what the path has held since PathInit; it has to follow SelectArea, which still
    // reads the path.
    PathFree(&path);
    return true;
}

namespace {

// The point from the stage into the space of what the view edits.
SPOINT ToEditedSpace(CSketchView* view, const SPOINT& point)
{
    MATRIX toRoot;
    // The matrix leads from the edited symbol out to the root, so its inverse is needed for a
    // stage point. For a symbol shifted by 100 in x, the stage point (150, 20) becomes (50, 20).
    view->SymbolToRoot(&toRoot);
    MATRIX inverse;
    // Starts as the given point, so a matrix without an inverse leaves it unchanged.
    SPOINT out = point;
    if (MatrixInvert(&toRoot, &inverse))
        MatrixTransformPoint(&inverse, &point, &out);
    return out;
}

}  // namespace

bool MouseClick(ScriptCall& call)
{
    JS::RootedObject pointObj(call.cx);
    bool toggle = false, shiftSel = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%TP%B%B", pointObj, toggle, shiftSel))
        return false;
    CSketchView* view = SelectionViewOf(call);
    if (!view)
        return false;
    SPOINT point{};
    if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, point))
        return SelectionInvalidArgument(call, 1);
    // The click is carried out as a tap on the view, with the point already in the edited space.
    GESTURE::DoTap(view, ToEditedSpace(view, point), toggle, shiftSel);
    return true;
}

bool MouseDblClk(ScriptCall& call)
{
    JS::RootedObject pointObj(call.cx);
    bool alt = false, shift = false, shiftSel = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%TP%B%B%B", pointObj, alt, shift, shiftSel))
        return false;
    CSketchView* view = SelectionViewOf(call);
    if (!view)
        return false;
    SPOINT point{};
    if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, point))
        return SelectionInvalidArgument(call, 1);
    // Converted once and used for both the tap and the double click, so the two act on the same
    // spot.
    const SPOINT edited = ToEditedSpace(view, point);
    // A double click begins with a plain click, so the tap comes first and the gesture is fetched
    // after it. `shift` goes where MouseClick passes its toggle flag; `alt` matters to the double
    // click alone.
    GESTURE::DoTap(view, edited, shift, shiftSel);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // Without a tool manager or a current gesture the call ends with the tap done and still
    // succeeds.
    if (GESTURE* gesture = tools ? tools->Gesture() : nullptr)
        gesture->DoLButtonDblClk(view, edited, alt, false, shift, shiftSel);
    return true;
}

}  // namespace JSObjDocument
