/*
 * Turns the tool's presses, drags, keys and pointer moves into selection changes on cubic curves
 * and into drag gestures. A press goes through DragStartedCreateNewGesture, which finds the curve
 * list under the pointer, rebuilds it, updates the selection flags kept in that list and returns a
 * gesture. The tool holds it in `gesture`, forwards drag and key calls to it, and drops it on
 * finish or abort. `selectedCurves` carries the indices of the pressed path from BezierSelectCurve
 * to the gesture. With no gesture running, a selection change on the shown page rebuilds the
 * lists.
 */
#include "DrawingTools/BezierSelectTool.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BezierPointDrags.h"
#include "DrawingTools/FillTransformTool.h"
#include "DrawingTools/FreeXformTool.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/ui/Input.h"

namespace {

constexpr uint16_t kFindPoints = 3;
// A layer made current while an undo transaction is being recorded.
constexpr int kEditRecording = 1;

// Either bit is enough. Null or an object that is no shape gives false, so the raw result of a
// target search may be passed in.
bool IsPrimitiveObject(const CPicObj* object)
{
    return object && object->IsPicShape() &&
           (object->GetObjectBits() & (CPicShape::kOvalObject | CPicShape::kRectangleObject)) != 0;
}

// True implies a non-null shape object, which is why callers go straight on to
// GetCPicShapePtr()->shape.
bool IsDrawingObject(CPicObj* object)
{
    return object && object->IsPicShape() && object->GetMultiPicObj();
}

// The shape's curve list, made when it has none.
CBezierCurveList* CurveListOf(SHAPE* shape)
{
    if (!shape)
        return nullptr;
    // The new list is owned through the shape's raw pointer and points back to the shape; callers
    // borrow it and must not delete it.
    if (!shape->bezierList) {
        shape->bezierList = new CBezierCurveList;
        shape->bezierList->shape = shape;
    }
    return shape->bezierList;
}

// Rebuilds the list from the shape's edges; true when it changed.
bool RebuildCurveList(SHAPE* shape, long mode)
{
    CBezierCurveList* list = CurveListOf(shape);
    // Happens just for a null shape, since CurveListOf makes a missing list.
    if (!list)
        return false;
    list->InvalidateCurveList(0);
    return list->RevalidateCurveList(mode, shape, 1);
}

// `point` must already be in the list's own coordinates, so callers map it first for a drawing
// object. With a null list no search runs and the hit fields keep their initial values.
tagBezierFindInfo FindPointsAt(const CBezierCurveList* list, SPOINT point, int tolerance)
{
    tagBezierFindInfo info;
    info.flags = kFindPoints;
    info.point = point;
    info.tolerance = tolerance;
    if (list)
        list->FindBezierPoints(&info);
    return info;
}

bool Hit(const tagBezierFindInfo& info)
{
    return info.hitKind == tagBezierFindInfo::hitAnchor || info.hitKind == tagBezierFindInfo::hitHandle ||
           info.hitKind == tagBezierFindInfo::hitBody;
}

// Undoes the object's matrix: with a plain shift of (100, 40), the view point (130, 60) becomes
// (30, 20). `inverseOut` hands the inverse back so that later points of the same press can be
// mapped without inverting again.
SPOINT MappedInto(CPicObj* object, SPOINT point, MATRIX* inverseOut = nullptr)
{
    MATRIX m;
    object->GetMatrix(&m);
    MATRIX inverse;
    MatrixInvert(&m, &inverse);
    SPOINT out;
    MatrixTransformPoint(&inverse, &point, &out);
    if (inverseOut)
        *inverseOut = inverse;
    return out;
}

// The walk starts at the object itself, so a layer passed in is its own answer; null gives null.
CPicLayer* LayerAbove(CPicObj* object)
{
    for (CPicObj* o = object; o; o = o->GetParent())
        if (auto* layer = dynamic_cast<CPicLayer*>(o))
            return layer;
    return nullptr;
}

// Segments and anchors carry separate selection states, so both are cleared.
void DeselectEveryList(CSketchView* view)
{
    for (const CBezierCurveEdit::Reached& r : CBezierCurveEdit::ReachableLists(view)) {
        r.list->SelectAllCurveSegments(0);
        r.list->SelectAllCurveBCPS(0);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Free helpers

CPicFrame* GetTargetPicFrame(CSketchView* view, SPOINT point)
{
    if (!view)
        return nullptr;
    CSketchViewTarget target;
    target.point = point;
    view->FindTarget(&target);
    if (target.obj) {
        // The walk starts at the parent, so a target that is itself a frame gives the frame that
        // encloses it; the nearest one wins.
        for (CPicObj* o = target.obj->GetParent(); o; o = o->GetParent())
            if (auto* frame = dynamic_cast<CPicFrame*>(o))
                return frame;
        // Used when the target has no frame among its ancestors.
        if (target.tweenFrame)
            return target.tweenFrame;
    }
    // Nothing usable was hit, so the active layer's frame at the active position stands in. This
    // can still be null, and callers must test for it.
    CPicLayer* layer = view->ActiveLayer();
    return layer ? layer->FindFrame(view->ActiveFrame()) : nullptr;
}

// True for a line whose width is an odd whole number of pixels at 20 twips each: 20 and 60 give
// true, 40 and 30 give false. Such a line covers whole pixels when its centre runs through the
// middle of a pixel.
bool SnapCurveToHalfPixel(SHAPE* shape, const CBezierCurveDef* curve)
{
    if (!shape || !curve || !curve->lineStyle)
        return false;
    // `lineStyle` counts from one, with zero meaning no line. A style beyond the table falls back
    // to the last entry: style 5 with three lines reads lines[2].
    const long index = std::min<long>(curve->lineStyle, shape->nLines);
    if (index <= 0 || !shape->lines)
        return false;
    const int width = shape->lines[index - 1].thickness;
    return (width % 20) == 0 && ((width / 20) % 2) == 1;
}

// Finds the curve that comes before or after `curve` in the order the motion runs along the path
// and meets it at anchor `point` (0 or 3). Returns its index, or -1 when there is none.
long GetMotionConnectedCurveIndex(CBezierCurveList* list, long curve, long point, long* otherPoint, CPicFrame* frame,
                                  const CBezierCurveDef* curveDef)
{
    constexpr SCOORD kMotionJoinTwips = 20;
    if (!list || !frame || (point != 0 && point != 3) || !frame->IsMotionObject(true))
        return -1;
    // A definition given by the caller supplies the anchor position in place of the list's own;
    // the path order still comes from the list.
    const CBezierCurveDef* own = curveDef ? curveDef : list->GetCurveSegment(curve);
    // Fewer than four points means there is no bcps[3] to read.
    if (!own || own->bcpCount < 4)
        return -1;
    const SPOINT anchor = own->bcps[point].pt;
    std::vector<int32_t> order;
    // A true result is treated as failure here.
    if (!frame->GetMotionPathCurvesInOrder(list, order, true))
        return -1;
    // Entries are one-based and signed: 3 is curve 2 run from point 0 to point 3, and -3 is the
    // same curve run backwards. The offset lets curve 0 carry a sign and leaves 0 free to mean no
    // neighbour.
    const auto at = std::find_if(order.begin(), order.end(),
                                 [curve](int32_t entry) { return std::abs(entry) - 1 == curve; });
    if (at == order.end())
        return -1;
    // Whether the path enters the curve at this anchor (else it leaves it).
    const bool forward = *at > 0;
    // A curve run forward is entered at point 0, one run backwards at point 3. An entered anchor
    // looks to the previous entry, the other anchor to the next.
    const bool entered = (point == 0) == forward;
    int32_t neighbour = 0;
    if (entered && at != order.begin())
        neighbour = *(at - 1);
    else if (!entered && at + 1 != order.end())
        neighbour = *(at + 1);
    if (neighbour == 0)
        return -1;
    // With the order {1, -3}, curve 0 and point 3: the curve runs forward and is left there, so
    // the neighbour is -3. That is curve 2 run backwards and entered at its point 3, so the result
    // is 2 with end 3.
    const long index = std::abs(neighbour) - 1;
    const CBezierCurveDef* other = list->GetCurveSegment(index);
    if (!other || other->bcpCount < 4)
        return -1;
    // The neighbour's anchor there: where it is left before this curve, or
    // entered after it.
    const long end = entered ? (neighbour > 0 ? 3 : 0) : (neighbour > 0 ? 0 : 3);
    const SPOINT there = other->bcps[end].pt;
    // Being next in the order is not enough, the ends must also lie together. Each axis is tested
    // alone: a gap of (20, 20) still joins, (21, 0) does not.
    if (std::abs(there.x - anchor.x) > kMotionJoinTwips || std::abs(there.y - anchor.y) > kMotionJoinTwips)
        return -1;
    // Written on success alone; after -1 the caller's variable keeps the value it had.
    if (otherPoint)
        *otherPoint = end;
    return index;
}

// Rebuilds the destination's list and those of the other reachable shapes. Connections are worked
// out again for lists that changed, and the views are redrawn once at the end if there was such a
// list.
void RevalidateCurveList(CSketchView* view)
{
    if (!view)
        return;
    bool changed = false;
    SHAPE* dest = view->DestShape(true, true);
    if (dest && RebuildCurveList(dest, 2)) {
        CBezierCurveEdit::GetListOfConnectedCurves(dest, view);
        changed = true;
    }
    for (const CBezierCurveEdit::Reached& r : CBezierCurveEdit::ReachableLists(view)) {
        // The destination was rebuilt above and may turn up again among the reachable lists.
        if (r.shape == dest)
            continue;
        r.list->InvalidateCurveList(0);
        if (r.list->RevalidateCurveList(2, r.shape, 1)) {
            CBezierCurveEdit::GetListOfConnectedCurves(r.shape, view);
            changed = true;
        }
    }
    if (changed)
        view->InvalidateAllDocViewRects(nullptr, false, false);
}

// ---------------------------------------------------------------------------
// The tool

CBezierSelectTool::CBezierSelectTool() { cursorID = kCursorDirectSelect; }

CBezierSelectTool::~CBezierSelectTool()
{
    if (listening)
        StopListening();
}

void CBezierSelectTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    KestoTOOL::Activate(activate, a, b, toolIndex);
    if (CSketchView* view = GetActiveSketchView()) {
        // The handle display follows the tool being on or off, except in a thumbnail view, which
        // keeps its setting.
        if (!view->IsThumbnailView())
            view->SetDisplayBezierCurveHandles(activate != 0);
        if (SHAPE* shape = view->DestShape(true, true)) {
            if (activate) {
                if (RebuildCurveList(shape, 1))
                    CBezierCurveEdit::GetListOfConnectedCurves(shape, view);
                cursorID = kCursorDirectSelect;
            } else if (shape->bezierList) {
                // This comes before the rebuild below, so the selection is taken from the list as
                // the user left it.
                shape->bezierList->SyncSelectionWithScene(0);
            }
            if (shape->bezierList && RebuildCurveList(shape, 1))
                CBezierCurveEdit::GetListOfConnectedCurves(shape, view);
        }
        view->InvalidateAllDocViewRects(nullptr, false, false);
    }
    // `listening` records whether the tool is registered, so a repeated activation does not
    // register twice and the destructor knows whether there is anything to stop.
    if (activate && !listening) {
        ListenTo(ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster());
        listening = true;
    } else if (!activate && listening) {
        StopListening();
        listening = false;
    }
}

// Nothing is rebuilt while a gesture exists, because the gesture holds the shape or list and the
// curve indices it got at the press, and a rebuild could put those out of step. Messages for other
// pages are ignored.
void CBezierSelectTool::ListenToMessage(const ksadocmodel::messaging::SelectionChangedMessage& message)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    CSketchView* view = GetActiveSketchView();
    if (tools && tools->GetActiveTool() == this && !gesture && view && message.page == view->GetPage())
        RevalidateCurveList(view);
}

// A click is a drag of no length: creating the gesture already changes the selection, and
// finishing it at the same point runs its normal end.
void CBezierSelectTool::Tap(CSketchView* view, SPOINT point, signed char option, signed char shift,
                            signed char command)
{
    gesture = DragStartedCreateNewGesture(view, true, point, point, option, shift, command, false, false);
    if (gesture) {
        gesture->DragFinished(point, point, option, shift, command);
        gesture.reset();
    }
}

void CBezierSelectTool::DragStarted(CSketchView* view, SPOINT start, SPOINT last, signed char option,
                                    signed char shift, signed char command)
{
    // Dropped first because the assignment below evaluates its right side before it releases the
    // old gesture; without this line both would exist while the new one is built.
    gesture.reset();
    gesture = DragStartedCreateNewGesture(view, false, start, last, option, shift, command, false, false);
}

void CBezierSelectTool::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start,
                                   signed char option, signed char shift, signed char command)
{
    if (view && gesture)
        gesture->DragUpdate(current, previous, start, option, shift, command);
}

// Releasing the gesture at the end also lets ListenToMessage act on selection changes again.
void CBezierSelectTool::DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option,
                                     signed char shift, signed char command)
{
    ::TransformPointSymbolToRoot(view, &last);
    ::TransformPointSymbolToRoot(view, &start);
    if (gesture)
        gesture->DragFinished(last, start, option, shift, command);
    gesture.reset();
}

void CBezierSelectTool::DragAborted(CSketchView*, SPOINT last, SPOINT start, signed char option, signed char shift,
                                    signed char command)
{
    if (gesture)
        gesture->DragAborted(last, start, option, shift, command);
    gesture.reset();
}

bool CBezierSelectTool::DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                                      signed char command)
{
    if (gesture)
        return gesture->DragSetCursor(point, option, shift, command);
    return SetCursor(view, &point);
}

void CBezierSelectTool::Draw(CDraw* draw)
{
    if (gesture)
        gesture->Draw(draw);
}

bool CBezierSelectTool::DragKeyDown(CSketchView*, unsigned short character, short keyCode, SPOINT current,
                                    SPOINT start, signed char option, signed char shift, signed char command)
{
    if (!gesture)
        return false;
    const bool used = gesture->DragKeyDown(character, keyCode, current, start, option, shift, command);
    // A key the gesture does not use still triggers an update at the unmoved pointer, so a change
    // of Shift, Option or Command shows without waiting for the mouse.
    if (!used)
        gesture->DragUpdate(current, current, start, option, shift, command);
    return used;
}

bool CBezierSelectTool::DragKeyUp(CSketchView*, unsigned short character, short keyCode, SPOINT current,
                                  SPOINT start, signed char option, signed char shift, signed char command)
{
    if (!gesture)
        return false;
    // Unlike DragKeyDown, the key counts as handled during a gesture whether or not the gesture
    // used it.
    if (!gesture->DragKeyUp(character, keyCode, current, start, option, shift, command))
        gesture->DragUpdate(current, current, start, option, shift, command);
    return true;
}

void CBezierSelectTool::UpdateViewMode(CSketchView* view, signed char command)
{
    if (!view)
        return;
    view->SetMode(command ? kBezierHandleMode : 0);
    view->UpdateHandles();
    view->UpdateCursor(true, false);
}

bool CBezierSelectTool::KeyDown(CSketchView* view, unsigned short, short keyCode, signed char, signed char shift,
                                signed char command)
{
    if (!view)
        return false;
    // Both the flag and the key are tested, so the mode is right whether or not the flag already
    // includes the Command key now going down. KeyUp does the reverse.
    UpdateViewMode(view, command || keyCode == nubraui::ui::kKeyCommand);
    SHAPE* shape = view->DestShape(true, true);
    if (shape && shape->bezierList && CBezierCurveEdit::KeyDown(view, keyCode, shift != 0)) {
        view->InvalidateAllDocViewRects(nullptr, false, false);
        return true;
    }
    return false;
}

bool CBezierSelectTool::KeyUp(CSketchView* view, unsigned short, short keyCode, signed char, signed char,
                              signed char command)
{
    // The Command key being released counts as up even if the flag still reports it as held.
    UpdateViewMode(view, command && keyCode != nubraui::ui::kKeyCommand);
    return false;
}

bool CBezierSelectTool::MouseMove(CSketchView* view, SPOINT point)
{
    SHAPE* shape = view ? view->DestShape(true, true) : nullptr;
    if (!shape)
        return false;
    // HitHandles takes a pointer, so it gets a copy and `point` stays as given for the searches
    // below.
    SPOINT p = point;
    if (nubraui::ui::IsCommandKeyDown() && view->HitHandles(&p, true))
        return true;
    const int tolerance = view->HitMaxErr();
    if (CPicObj* parent = view->DestParent(true, true))
        for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext()) {
            // Handles of selected text and of ovals and rectangles come before curve points, so
            // where they overlap the object's handle decides the cursor.
            if ((child->IsPicText() && child->IsSelected()) || IsPrimitiveObject(child)) {
                unsigned cursor = 0;
                if (GESTURE::HitSomeSpecialHandle(child, point, tolerance, cursor)) {
                    if (cursor == 0)
                        return false;
                    // Text shows the cursor the hit test reported; a primitive shows the move
                    // cursor whichever of its handles was hit.
                    ks::Cursor::SetCursor(child->IsPicText() ? cursor : kCursorMove);
                    return true;
                }
            }
        }
    const tagBezierFindInfo info = FindPointsAt(shape->bezierList, point, tolerance);
    unsigned cursor = kCursorDirectSelect;
    if (info.hitKind == tagBezierFindInfo::hitAnchor)
        cursor = kCursorDirectSelectAnchor;
    else if (info.hitKind == tagBezierFindInfo::hitHandle)
        cursor = kCursorMove;
    else if (info.hitKind == tagBezierFindInfo::hitBody)
        cursor = kCursorDirectSelectBBox;
    ks::Cursor::SetCursor(cursor);
    return true;
}

// True means no other cursor needs choosing. It is returned without a destination shape too, and
// then the cursor stays as it is.
bool CBezierSelectTool::SetCursor(CSketchView* view, SPOINT* point)
{
    if (!view || !point)
        return false;
    SPOINT p = *point;
    if (nubraui::ui::IsCommandKeyDown() && view->HitHandles(&p, true))
        return true;
    SHAPE* shape = view->DestShape(true, true);
    if (!shape)
        return true;
    const tagBezierFindInfo info = FindPointsAt(shape->bezierList, *point, view->HitMaxErr());
    if (info.hitKind == tagBezierFindInfo::hitAnchor) {
        ks::Cursor::SetCursor(kCursorDirectSelectAnchor);
        return true;
    }
    if (info.hitKind == tagBezierFindInfo::hitHandle) {
        const CBezierCurveDef* def = shape->bezierList->GetCurveSegment(static_cast<long>(info.curveIndex));
        // Handles 1 and 2 belong to anchors 0 and 3.
        const long anchor = info.bcpIndex == 1 ? 0 : info.bcpIndex == 2 ? 3 : static_cast<long>(info.bcpIndex);
        // A handle takes part only while its anchor is selected or shows its handles, the same
        // test the press makes. Otherwise the cursor is left unchanged.
        if (def && (def->bcps[anchor].flags & (BCP_ENTRY::bcpSelected | BCP_ENTRY::bcpShowHandles)))
            ks::Cursor::SetCursor(kCursorMove);
        return true;
    }
    if (info.hitKind == tagBezierFindInfo::hitBody) {
        ks::Cursor::SetCursor(kCursorDirectSelectBBox);
        return true;
    }
    // No curve point is near, so the cursor follows the general target search: an edge gives the
    // path cursor, and a special handle overrides that.
    unsigned cursor = kCursorDirectSelect;
    CSketchViewTarget target;
    target.point = *point;
    view->FindTarget(&target);
    if (target.edge)
        cursor = kCursorDirectSelectBBox;
    unsigned special = 0;
    if (GESTURE::HitSomeSpecialHandle(target.obj, *point, view->HitHandleErr(), special))
        cursor = special;
    // A special handle may report 0, which leaves the current cursor in place.
    if (cursor)
        ks::Cursor::SetCursor(cursor);
    return true;
}

// Returns true for a hit on any curve found, but sets `target.obj` just when that curve is
// selected. On a hit with `target.obj` left null, the press code searches the children again by
// itself.
bool CBezierSelectTool::HitSelectedPath(CSketchView* view, CSketchViewTarget& target)
{
    if (!view)
        return false;
    CPicObj* parent = view->DestParent(true, false);
    if (!parent)
        return false;
    const int tolerance = view->HitMaxErr();
    for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext()) {
        if (!IsDrawingObject(child))
            continue;
        CBezierCurveList* list = child->GetCPicShapePtr()->shape.bezierList;
        if (!list)
            continue;
        // The lists are in each object's own coordinates, so the point is mapped anew for every
        // child. The first child hit ends the search, selected or not.
        const tagBezierFindInfo info = FindPointsAt(list, MappedInto(child, target.point), tolerance);
        if (Hit(info)) {
            if (list->IsCurveSelected(static_cast<long>(info.curveIndex)))
                target.obj = child;
            return true;
        }
    }
    // The parent's own curves come last and take the point unmapped. A missing list is no problem,
    // as FindPointsAt accepts null.
    if (parent->IsPicShape() && !parent->IsPicFrame()) {
        CBezierCurveList* list = parent->GetCPicShapePtr()->shape.bezierList;
        const tagBezierFindInfo info = FindPointsAt(list, target.point, tolerance);
        if (Hit(info)) {
            if (list->IsCurveSelected(static_cast<long>(info.curveIndex)))
                target.obj = parent;
            return true;
        }
    }
    return false;
}

// Fills `curves` with the whole path through the pressed curve, or with all curves of a motion
// path, and selects them. Returns true when this call made the path selected, false when it
// already was or nothing was hit.
bool CBezierSelectTool::BezierSelectCurve(CSketchView* view, SPOINT point, bool keepSelection, CPicFrame* frame,
                                          SHAPE*, CBezierCurveList* list, CDWordArray& curves, const MATRIX* matrix)
{
    curves.RemoveAll();
    if (!view || !list)
        return false;
    const bool onMotionPath = frame && frame->GetMotionPathShape();
    SPOINT p = point;
    if (matrix)
        MatrixTransformPoint(matrix, &point, &p);
    const tagBezierFindInfo info = FindPointsAt(list, p, view->HitMaxErr());
    if (onMotionPath) {
        for (long i = 0; i < list->GetNumCurves(); ++i)
            curves.Add(static_cast<uint32_t>(i));
    } else if (Hit(info) && info.curveIndex >= 0) {
        CBezierCurveEdit::GetSlowListOfConnectedCurves(*list, view, static_cast<long>(info.curveIndex), 0, curves,
                                                       nullptr);
    }
    // Taken before any flag changes, because the return value compares the state before with the
    // state after.
    const bool notYetSelected = curves.GetSize() == 0 || !list->AreCurvesInSegmentListSelected(curves, 0);
    // A path already selected keeps the rest of the selection, so several paths can be dragged
    // together. An anchor hit is left out because the caller has just set the anchor flags, which
    // the clearing here would wipe.
    if (!keepSelection && notYetSelected && info.hitKind != tagBezierFindInfo::hitAnchor) {
        list->SelectAllCurveSegments(onMotionPath ? 1 : 0);
        list->SelectAllCurveBCPS(0);
    }
    list->SelectCurveSegmentsInList(curves, 1);
    return curves.GetSize() > 0 && notYetSelected && list->AreCurvesInSegmentListSelected(curves, 0);
}

// Candidates are tried in a fixed order: transform handles with Command, handles of primitives,
// curve points, objects that can make their layer current, the marquee on empty space, fill
// handles, then the arrow tool. The selection is changed along the way, so calling this has
// effects even when it returns null.
std::unique_ptr<DragGesture> CBezierSelectTool::DragStartedCreateNewGesture(CSketchView* view, bool wasTapped,
                                                                            SPOINT point, SPOINT, signed char option,
                                                                            signed char shift, signed char command,
                                                                            bool fromPen, bool)
{
    if (!view)
        return nullptr;
    DeactivateActiveText();
    // A pen press acts like one with Option: an anchor or handle is taken whatever its flags, and
    // the path of an unselected anchor gets selected.
    const bool copy = fromPen || option;
    // A motion path shown turned, scaled or skewed is first rebuilt from
    // its motion: its points are edited where the tween puts them.
    if (CPicFrame* motionFrame = GetTargetPicFrame(view, point); motionFrame && motionFrame->IsMotionObject(true))
        if (CPicObj* path = motionFrame->GetMotionPathShape()) {
            MATRIX m;
            path->GetMatrix(&m);
            // Just the turning and scaling part is compared, so a path that is merely shifted is
            // not rebuilt.
            if (m.a != fixed1 || m.b != 0 || m.c != 0 || m.d != fixed1)
                motionFrame->UpdateMotionPathFromMotionObject(true, false, 1);
        }
    if (!view->DestShape(true, true))
        return nullptr;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    if (command && tools && tools->FreeXform())
        if (auto transform = tools->FreeXform()->DragCreateHitHandleGesture(view, point, copy, shift, command))
            return transform;
    view->MergeSelection(false, false);

    // A text resize handle is kept here while the curves are tried, since a curve point under the
    // press takes precedence. Primitive handles return at once instead.
    std::unique_ptr<DragGesture> fallback;
    const int tolerance = view->HitMaxErr();
    CPicObj* workObject = nullptr;
    SHAPE* work = nullptr;
    CBezierCurveList* list = nullptr;
    tagBezierFindInfo hit;
    SPOINT inList = point;
    MATRIX inverse{fixed1, 0, 0, fixed1, 0, 0};
    bool hitSomething = false;
    bool segmentSelects = false;
    CPicObj* pathObject = nullptr;
    // The loop repeats solely through the layer switch, which needs `attempt` below 2, so it runs
    // at most three times.
    for (int attempt = 0;; ++attempt) {
        CSketchViewTarget target;
        target.point = point;
        if (!HitSelectedPath(view, target)) {
            // The target is reset so that the general search starts from a fresh one.
            target = CSketchViewTarget{};
            target.point = point;
            view->FindTarget(&target);
        }
        CPicObj* object = target.obj;
        pathObject = object && object->IsMotionObjectPath() ? object : nullptr;
        workObject = nullptr;
        if (object && object->IsPicText()) {
            auto* text = static_cast<CPicText*>(object);
            SPOINT handlePoint{0, 0};
            SPOINT at = point;
            const int handle = text->HitHandle(&handlePoint, &at, view->HitHandleErr());
            if (handle >= 0)
                fallback = std::make_unique<DragGestureTextResize>(this, view, text, handle, handlePoint, shift != 0);
        } else if (IsPrimitiveObject(object)) {
            SPOINT handlePoint{0, 0};
            SPOINT at = point;
            bool overlap = false;
            const int handle = object->GetCPicShapePtr()->HitHandle(&handlePoint, &at, view->HitHandleErr(), &overlap);
            if (handle >= 0)
                return std::make_unique<ResizePrimitiveDragGesture>(this, view, object->GetCPicShapePtr(), handle,
                                                                    overlap);
        } else if (IsDrawingObject(object)) {
            workObject = object;
        }
        // A tangent handle can lie off the drawing it belongs to, where the target search finds
        // another object or none. The children's curve lists are therefore searched as well.
        if (!workObject)
            if (CPicObj* parent = view->DestParent(true, true))
                for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext())
                    if (IsDrawingObject(child) && child->GetCPicShapePtr()->shape.bezierList &&
                        Hit(FindPointsAt(child->GetCPicShapePtr()->shape.bezierList, MappedInto(child, point),
                                         tolerance))) {
                        workObject = child;
                        break;
                    }
        if (workObject) {
            work = &workObject->GetCPicShapePtr()->shape;
            // `inverse` is kept because BezierSelectCurve and the marquee need the same mapping
            // after the loop or at its end.
            inList = MappedInto(workObject, point, &inverse);
        } else {
            work = view->DestShape(true, true);
            inList = point;
            MatrixIdentity(&inverse);
        }
        // Rebuilt before the search so that the index in `hit` refers to the list as it now
        // stands.
        RebuildCurveList(work, 1);
        list = CurveListOf(work);
        hit = FindPointsAt(list, inList, tolerance);
        list->InvalidateEachBCPCurve(0);
        CBezierCurveDef* def = list->GetCurveSegment(static_cast<long>(hit.curveIndex));
        if (copy && def && hit.hitKind == tagBezierFindInfo::hitAnchor && !def->IsCurveSelected()) {
            CDWordArray connected;
            CBezierCurveEdit::GetSlowListOfConnectedCurves(*list, view, static_cast<long>(hit.curveIndex), 0,
                                                           connected, nullptr);
            list->SelectCurveSegmentsInList(connected, 1);
        }
        hitSomething = false;
        if (def && hit.hitKind == tagBezierFindInfo::hitBody) {
            hitSomething = true;
            // BezierSelectCurve returns false for a path that was already selected; this flag
            // still brings about the redraw.
            segmentSelects = true;
            // A motion path is selected as the object it is.
            if (pathObject && tools && tools->Gesture())
                tools->Gesture()->Tap(view, point, 0, shift, 0);
        } else if (def && hit.hitKind == tagBezierFindInfo::hitAnchor && !copy) {
            const long bcp = static_cast<long>(hit.bcpIndex);
            long end = 0;
            CPicFrame* motionFrame = GetTargetPicFrame(view, point);
            // A shared anchor is stored once in each curve that meets there, so the neighbour's
            // copy must get the same selection state. On a motion path the neighbour follows from
            // the order of travel.
            const long other =
                motionFrame && motionFrame->IsMotionObject(true)
                    ? GetMotionConnectedCurveIndex(list, static_cast<long>(hit.curveIndex), bcp, &end, motionFrame, def)
                    : list->GetOtherConnectedCurveIndex(static_cast<long>(hit.curveIndex), bcp == 3 ? 1 : 0, &end);
            const bool wasSelected = def->IsCurveBCPSelected(bcp);
            // Pressing an anchor that is already selected keeps the others, so the drag can move
            // them all.
            if (!wasSelected && !shift)
                list->SelectAllCurveBCPS(0);
            // Shift toggles the anchor; without it the anchor ends up selected. Clearing an anchor
            // leaves its curve selected, since SelectCurve is called for a set state alone.
            const int8_t state = shift ? !wasSelected : 1;
            def->SelectCurveBCP(bcp, state);
            if (state)
                def->SelectCurve(1);
            if (CBezierCurveDef* twin = list->GetCurveSegment(other)) {
                twin->SelectCurveBCP(end, state);
                if (state)
                    twin->SelectCurve(1);
            }
            hitSomething = true;
        } else if (def && (hit.hitKind == tagBezierFindInfo::hitAnchor || hit.hitKind == tagBezierFindInfo::hitHandle)) {
            const long anchor = hit.bcpIndex == 1 ? 0 : hit.bcpIndex == 2 ? 3 : static_cast<long>(hit.bcpIndex);
            // A handle whose anchor is neither selected nor showing handles does not count, and
            // the press goes on as if no curve were there.
            if ((def->bcps[anchor].flags & (BCP_ENTRY::bcpSelected | BCP_ENTRY::bcpShowHandles)) || copy) {
                if (!def->IsCurveBCPSelected(anchor)) {
                    def->SelectCurveBCP(anchor, 1);
                    def->SelectCurve(1);
                }
                hitSomething = true;
            }
        }
        if (hitSomething)
            break;

        // Nothing of the curves under the press.
        if (fromPen)
            return fallback;
        CSketchViewTarget second;
        second.point = point;
        view->FindTarget(&second);
        const bool anything = second.obj || second.shapeObj || second.shape || second.contour || second.edge ||
                              second.vertex || second.guide;
        bool onHandle = false;
        if (anything) {
            CPicLayer* layer = LayerAbove(second.shapeObj ? static_cast<CPicObj*>(second.shapeObj) : second.obj);
            // The object hit may sit on another layer: its layer is made current and the whole
            // search starts again, so that its curves can be found in the new destination.
            if (layer && attempt < 2) {
                if (CDocumentPage* page = view->GetPage())
                    TryAsUndoStep(page,
                                  TransactionDescriptor(CUndoTransaction::theUndo ? kEditRecording : kEditSetLayer),
                                  [&] {
                                      // Both layers' states go to the step
                                      // whatever earlier steps saved.
                                      if (CUndoTransaction::theUndo) {
                                          // The items are added before SetCurrent so that they are
                                          // made while both layers are still in their earlier
                                          // state.
                                          if (CPicLayer* current = view->ActiveLayer())
                                              CUndoTransaction::theUndo->AddItem(new CPicLayerUndoItem(current));
                                          CUndoTransaction::theUndo->AddItem(new CPicLayerUndoItem(layer));
                                      }
                                      layer->SetCurrent();
                                  });
                if (!shift)
                    DeselectEveryList(view);
                SHAPE* next = IsDrawingObject(second.obj) ? &second.obj->GetCPicShapePtr()->shape
                                                          : view->DestShape(true, true);
                // The new destination's list is brought up to date before the next round searches
                // it.
                RebuildCurveList(next, 2);
                view->InvalidateAllDocViewRects(nullptr, false, false);
                continue;
            }
        } else {
            SPOINT p = point;
            onHandle = view->HitHandles(&p, true);
        }
        // A raw shape's edge counts as empty space, so a marquee can start there; a guide or a
        // handle does not.
        const bool emptySpace = (!second.obj || (second.edge && second.shapeObj)) && !second.guide && !onHandle;
        // BezierSelectCurve has not run in this call yet, so `selectedCurves` still holds the path
        // of an earlier press.
        if (emptySpace)
            return std::make_unique<DragGestureBezierSelectRect>(this, view, shift != 0, GetTargetPicFrame(view, point),
                                                                 list, selectedCurves,
                                                                 workObject ? &inverse : nullptr);
        // The raw pointer returned is wrapped at once; from here on the tool owns that gesture.
        if (onHandle && tools && tools->FillTransform())
            if (DragGesture* fill = tools->FillTransform()->DragCreateGesture(view, point, copy, shift, command))
                return std::unique_ptr<DragGesture>(fill);
        if (GESTURE* arrow = tools ? tools->Gesture() : nullptr) {
            auto gesture = arrow->DragCreateNewGesture(view, wasTapped, point, copy, shift, command);
            // The gesture is run by this tool, so the arrow tool must not be left believing that
            // it has a drag of its own.
            arrow->dragInProgress = false;
            arrow->ownerFrame = nullptr;
            return gesture ? std::move(gesture) : std::move(fallback);
        }
        // Reached when there is no arrow tool; `hitSomething` is false, so the waiting text
        // resize, if any, is returned below.
        break;
    }

    CPicFrame* frame = GetTargetPicFrame(view, point);
    // A handle drag leaves the path selection and `selectedCurves` alone.
    if (hit.hitKind != tagBezierFindInfo::hitHandle || !hitSomething) {
        const bool keep = shift && hit.hitKind != tagBezierFindInfo::hitAnchor;
        // The call must stay first in the condition: with `segmentSelects` in front, a body hit
        // would skip it and the path would be neither selected nor collected.
        if (BezierSelectCurve(view, point, keep, frame, work, list, selectedCurves, workObject ? &inverse : nullptr) ||
            segmentSelects)
            view->InvalidateAllDocViewRects(nullptr, false, false);
    }
    std::unique_ptr<DragGesture> made;
    if (hitSomething && hit.hitKind == tagBezierFindInfo::hitBody) {
        if (fromPen)
            return fallback;
        // Made after BezierSelectCurve has filled `selectedCurves`, which names the curves to
        // move. `hit.hitPoint` is in the working shape's coordinates, `point` in the view's.
        made = std::make_unique<DragGestureBezierMoveCurve>(this, view, hit.hitPoint, copy, shift != 0, command != 0,
                                                            work, hit, selectedCurves, workObject, point, fromPen);
    } else if (hitSomething) {
        made = std::make_unique<DragGestureBezierMoveAnchor>(this, view, hit.hitPoint, copy, shift != 0, command != 0,
                                                             work, hit, workObject, point, fromPen);
    } else {
        made = std::move(fallback);
    }
    return made;
}
