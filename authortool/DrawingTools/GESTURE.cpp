/*
 * Turns mouse clicks, double clicks and drags of the arrow tool into selection changes, fill
 * editing and drag gestures. A click hit-tests the point and changes the selection inside one
 * undoable transaction, while a double click goes to a short-lived handler object. A drag is
 * decided once, when it starts: the hit test picks a DragGesture, which the tool owns and passes
 * updates, cursor requests and drawing to until the drag finishes or aborts. The gesture, its
 * owner frame and the in-progress flag are set up together and cleared together. Hit-test results
 * go stale when the selection changes, so shape parts are looked up again after a deselect.
 */
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/ShapeHintDrag.h"

#include <algorithm>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/DragGesture.h"
#include "DrawingTools/FreeXformTool.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/ShapeReshaper.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolDoubleClickHandler.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/DrawingAssistant.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StagePlayer.h"

using namespace nubraui::ui;

namespace {

// The Edit values become the type of a TransactionDescriptor, the Kind values the kind given to
// GuardedTransaction. A click that has nothing to change uses Undefined with Nothing, so it sends
// no selection notification.
constexpr int kGestureEditChangeSelection = 161;
constexpr int kGestureEditSelectNone = 11;
constexpr int kGestureEditUndefined = 13;
constexpr int kGestureKindSelection = 262;
constexpr int kGestureKindNothing = 3;

// Runs `edit` as a transaction of `kind`; an exception inside it aborts the
// transaction and is consumed.
template <class Edit>
void GuardedTransaction(CDocumentPage* page, int kind, const TransactionDescriptor& descriptor, Edit&& edit)
{
    // The notification sits inside the transaction and after the edit, so an edit that throws
    // never reaches it.
    TryAsUndoStep(page, descriptor, [&] {
        edit();
        // Edge and fill selections of a shape do not tell the page
        // themselves; the selection's listeners learn of them here.
        if (kind == kGestureKindSelection)
            page->SetSelectionChangedNotificationState();
    }, kind);
}

// Null counts as not primitive. The drag code relies on this: its test for a non-primitive lets
// through edges and vertices that belong to no object.
bool IsPrimitive(const CPicObj* object)
{
    return object && (object->GetObjectBits() & (CPicShape::kOvalObject | CPicShape::kRectangleObject)) != 0;
}

// Style index 0 means the edge has no stroke. The mask strips the other bits kept in the same
// field.
bool EdgeHasStroke(const SHAPE_EDGE* edge) { return edge && (edge->line & styleIndexMask) != 0; }

// The text with one of its handles under the point: the hit object, else,
// with nothing hit, the topmost text of the editable frames (its handles
// sit on its box, which its glyphs need not reach); that handle and its
// point.
CPicText* TextWithHandleAt(CSketchView* view, CPicObj* hit, SPOINT point, int& handle, SPOINT& handlePoint)
{
    const int32_t tolerance = view->HitHandleErr();
    auto handleOf = [&](CPicObj* object) -> CPicText* {
        if (!object || !object->IsPicText() || object->IsLocked())
            return nullptr;
        auto* text = static_cast<CPicText*>(object);
        handle = text->HitHandle(&handlePoint, &point, tolerance);
        return handle >= 0 ? text : nullptr;
    };
    // A hit object decides alone: if it is locked or no text, the result is null and the frames
    // are not searched.
    if (hit)
        return handleOf(hit);
    CPicText* found = nullptr;
    CViewParentIter frames(view, 0);
    // Later children replace earlier finds, so the last match in iteration order wins.
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (CPicText* text = handleOf(child))
                found = text;
    // Each tested text overwrites the handle, even with a miss. If the second of three texts
    // matches and the third does not, the handle is negative by now, so the winner is tested once
    // more to restore its values.
    if (found)
        handle = found->HitHandle(&handlePoint, &point, tolerance);
    return found;
}

// True means that a plain click replaces the selection, false that it adds to it. Without a tool
// manager clicks replace.
bool ShiftSelectSetting()
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    return !tools || tools->replaceSelectionOnTap;
}

// Guides do not count as a hit here, and neither does an edge without a stroke unless a fill or an
// object was found with it.
bool HitSomething(const CSketchViewTarget& t)
{
    return t.obj || EdgeHasStroke(t.edge) || t.contour;
}

// The hit test of a click: the shape part under the point (a stroke-less
// edge counts as the fill the test reports there).
void ClickTarget(CSketchView* view, CSketchViewTarget& target, SPOINT point)
{
    target = CSketchViewTarget{};
    target.point = point;
    view->FindTarget(&target);
    // A guide loses its object and its shape parts, so a click on it runs the same branch as a
    // click on empty space. A motion path keeps its object and loses only the parts.
    if (target.guide || target.onMotionPath) {
        // A motion path is clicked as a whole object.
        if (!target.onMotionPath)
            target.obj = nullptr;
        target.shapeObj = nullptr;
        target.shape = nullptr;
        target.contour = nullptr;
        target.edge = nullptr;
    }
    if (target.edge && !EdgeHasStroke(target.edge))
        target.edge = nullptr;
}

// Pointers to edges and contours taken before this call should not be used after it; the click
// code runs its hit test again first.
void DeselectAllOf(CSketchView* view) { view->SelectAll(false, false, true, nullptr, false); }

// Has to run before the selection bits change, so that the saved state holds the old selection.
// Without an owning shape object it does nothing.
void SaveShapeUndo(CSketchViewTarget& t)
{
    if (t.shapeObj) {
        t.shapeObj->SaveUndo();
        t.shapeObj->Invalidate(CPicObj::kInvalidateSelf);
    }
}

// The matrix from the target's shape into the edited symbol's space: the
// matrices of the objects between the shape's owner and its frame.
MATRIX ReshapeMatrixOf(const CSketchViewTarget& t)
{
    MATRIX m;
    MatrixIdentity(&m);
    // Matrices are joined from the inside out, and the frame's own is left out. A shape moved by
    // 100 inside a group moved by 50 gives a total move of 150. With no shape object, or when the
    // owner is itself the frame, the result is the identity.
    for (CPicObj* o = t.shapeObj; o && !dynamic_cast<CPicFrame*>(o); o = o->GetParent()) {
        MATRIX own;
        o->GetMatrix(&own);
        MatrixConcat(&m, &own, &m);
    }
    return m;
}

} // namespace

GESTURE::GESTURE() = default;
GESTURE::~GESTURE() = default;

// Activate calls this both when the tool is switched on and when it is switched off, so a
// different key lasts only until the next switch.
void GESTURE::UseDefaultDupeKey()
{
    dupeKey = 58;
    dupeModifiers = 0;
}

void GESTURE::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    KestoTOOL::Activate(activate, a, b, toolIndex);
    UseDefaultDupeKey();
    CSketchView* view = GetActiveSketchView();
    if (!view)
        return;
    // The subselection tool's selected path points do not show under the
    // arrow: the path lists of the destination and of its frame's drawing
    // objects lose their point selection.
    auto hidePoints = [](SHAPE* shape) {
        if (shape && shape->bezierList) {
            shape->bezierList->SelectAllCurveSegments(0);
            shape->bezierList->SelectAllCurveBCPS(0);
        }
    };
    // Runs on activation and deactivation alike. The destination shape may be null or have no path
    // list, which the lambda checks.
    hidePoints(view->DestShape(false, false));
    if (CPicObj* dest = view->DestParent(false, false))
        for (CPicObj* o = dest->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicShape() && o->GetObjectBits() != 0)
                hidePoints(&o->GetCPicShapePtr()->shape);
    if (activate) {
        view->ResetEditFillFromSelection(nullptr);
        // Mode 11 is the fill editing mode that a click on a fill enters below; its handles need a
        // redraw when the tool comes up.
        if (view->GetMode() == 11)
            view->InvalidateDocRect(nullptr, false, false);
    }
}

// ---------------------------------------------------------------------------
// Clicks

void GESTURE::Tap(CSketchView* view, SPOINT point, signed char, signed char shift, signed char)
{
    // Only shift matters for a click; the other two modifiers are ignored.
    Tap(view, &point, shift != 0, ShiftSelectSetting());
}

void GESTURE::Tap(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect)
{
    if (!view || !point)
        return;
    // Read before the tap, because the tap itself can leave or enter mode 11.
    const bool editingFill = view->GetMode() == 11;
    DoTap(view, *point, shift, shiftSelect);
    if (editingFill)
        view->InvalidateDocRect(nullptr, false, false);
}

void GESTURE::DoTap(CSketchView* view, SPOINT point, bool shift, bool shiftSelect)
{
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    CSketchViewTarget target;
    ClickTarget(view, target, point);
    // The hit test works in the edited symbol's space, while the transaction records the point in
    // root space. The copy keeps both available.
    SPOINT root = point;
    TransformPointSymbolToRoot(view, &root);

    int type = kGestureEditChangeSelection;
    int kind = kGestureKindSelection;
    // A miss has two outcomes. A plain click with something selected is recorded as a deselect. A
    // shift click, or a click with nothing selected, is recorded as undefined, and the selection
    // listeners are not called.
    if (!HitSomething(target)) {
        // Something to deselect: a selection, or the curve handles shown. The
        // selection box's list of the last selection is no selection.
        const bool anySelection = view->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, false) ||
                                  view->CurveHandlesShown();
        if (!shift && anySelection) {
            type = kGestureEditSelectNone;
        } else {
            type = kGestureEditUndefined;
            kind = kGestureKindNothing;
        }
    }
    TransactionDescriptor descriptor(type);
    // The leading 3 is the number of values that follow. The other two edit types carry no
    // arguments.
    if (type == kGestureEditChangeSelection)
        descriptor.SetArguments(3, root, shift, shiftSelect);

    GuardedTransaction(page, kind, descriptor, [&] {
        if (shift) {
            // Merging turns the floater into something else under the point, so the target is
            // looked up again before anything is toggled.
            if (target.obj && target.obj->IsFloater()) {
                view->MergeSelection(true, false);
                ClickTarget(view, target, point);
            }
            if (target.obj) {
                // Shift toggles: a selected object is dropped and an unselected one added, while
                // the rest of the selection stays. Edges and contours below follow the same rule.
                target.obj->Select(!target.obj->IsSelected(), false);
                SubSelectForEditFill(target);
                view->ResetEditFillFromSelection(nullptr);
            } else if (target.edge) {
                SaveShapeUndo(target);
                ShapeEdgeSelectSegment(target.shape, target.edge, ShapeEdgeLineSelected(target.edge) ? 0 : 1);
                view->ResetEditFillFromSelection(&point);
            } else if (target.contour) {
                SaveShapeUndo(target);
                ShapeContourSelect(target.contour, ShapeContourSelected(target.contour) ? 0 : 1);
            }
        } else if (target.obj) {
            // Clicking an object that is already selected leaves the others selected too, so a
            // group of selected objects survives a click on one of them. The part under the point
            // is still sub-selected.
            if (!target.obj->IsSelected()) {
                if (shiftSelect)
                    DeselectAllOf(view);
                target.obj->Select(true, false);
            }
            SubSelectForEditFill(target);
            view->ResetEditFillFromSelection(nullptr);
        } else if (target.edge) {
            if (!ShapeEdgeLineSelected(target.edge)) {
                if (shiftSelect) {
                    // The edge pointer comes from before the deselect, so it is fetched again. The
                    // new test may find no edge, hence the second check before selecting.
                    DeselectAllOf(view);
                    ClickTarget(view, target, point);
                }
                if (target.edge) {
                    SaveShapeUndo(target);
                    ShapeEdgeSelectSegment(target.shape, target.edge, 1);
                }
            }
            view->ResetEditFillFromSelection(&point);
        } else if (target.contour) {
            if (!ShapeContourSelected(target.contour)) {
                if (shiftSelect) {
                    DeselectAllOf(view);
                    ClickTarget(view, target, point);
                }
                // The mode is settled before the contour is selected. Mode 3 is left alone, as is
                // the mode for a contour with fill index 0.
                if (target.contour && view->GetMode() != 3) {
                    const uint16_t fillIndex = target.contour->fill & styleIndexMask;
                    if (fillIndex) {
                        SHAPE_FILL fill{};
                        ShapeGetFill(target.shape, fillIndex, &fill);
                        CKestoToolManager* tools = CKestoToolManager::GetInstance();
                        // A fill whose style has bit 0x10 set opens for editing if the
                        // normalEditFill setting is on. Other fills switch the view to mode 0,
                        // unless it is in mode 4, which is kept.
                        if ((fill.style & 0x10) && tools && tools->normalEditFill) {
                            view->EditFill(target.shapeObj, fillIndex, &point, target.edge);
                            view->SetMode(11);
                        } else if (view->GetMode() != 4) {
                            view->SetMode(0);
                        }
                    }
                }
                if (target.contour) {
                    // Undo is saved on the target as it stands after the repeated hit test, which
                    // may belong to another shape object than the first one.
                    SaveShapeUndo(target);
                    ShapeContourSelect(target.contour, 1);
                }
            }
        } else {
            // This clears the selection even when clicks are set to add, since there is nothing
            // here to add. Fill editing ends with it.
            DeselectAllOf(view);
            if (view->GetMode() == 11)
                view->SetMode(0);
        }
        view->ClearSelProxy();
    });
    // GuardedTransaction consumes exceptions, so these refreshes run after a failed edit too and
    // show whatever selection is then in place.
    view->ResetEditFillFromSelection(&point);
    view->UpdateHandles();
    view->InvalidateDocRect(nullptr, false, false);
}

// Moves the selection inside a group or drawing object to the part under the point, so that its
// fill can be edited while the object itself is selected. Frames, plain shapes and other objects
// are left alone.
void GESTURE::SubSelectForEditFill(CSketchViewTarget& target)
{
    CPicObj* object = target.obj;
    CPicShape* shape = object && object->IsPicShape() ? object->GetCPicShapePtr() : nullptr;
    if (!shape || object->IsPicFrame() || !(shape->IsGroup() || object->GetObjectBits() != 0))
        return;
    // Undo is saved only when there is an inner selection to lose, so a repeated click on a clean
    // object adds no state here.
    if (ShapeHasSelection(&shape->shape)) {
        shape->SaveUndo();
        ShapeSelectAll(&shape->shape, 0);
    }
    // Comparing the shapes keeps out parts that belong to a nested object of a group. A stroked
    // edge without style bit 0x10 ends the search: the contour beside it is not tried.
    if (target.edge && target.shape == &shape->shape && EdgeHasStroke(target.edge)) {
        SHAPE_LINE line{};
        ShapeGetLine(target.shape, target.edge->line & styleIndexMask, &line);
        if (line.fill.style & 0x10) {
            shape->SaveUndo();
            ShapeEdgeSelectLine(target.shape, target.edge, 1);
        }
    } else if (target.contour && target.shape == &shape->shape && (target.contour->fill & styleIndexMask)) {
        SHAPE_FILL fill{};
        ShapeGetFill(target.shape, target.contour->fill & styleIndexMask, &fill);
        if (fill.style & 0x10) {
            shape->SaveUndo();
            ShapeContourSelect(target.contour, 1);
        }
    }
}

void GESTURE::DoubleTap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command)
{
    DoLButtonDblClk(view, point, option != 0, OwnCommand(command) != 0, shift != 0, ShiftSelectSetting());
}

namespace {

// The arrow's double click: beside entering and leaving groups and symbols
// it selects the strokes connected to a stroke, a fill with the strokes
// round it and what lies inside, and opens a guide's position dialog.
class GESTUREDoubleClickHandler : public ToolDoubleClickHandler
{
public:
    using ToolDoubleClickHandler::ToolDoubleClickHandler;

    // Fill editing ends before the double click is handled; its focal
    // handle, which shows only while the fill is edited, is tried first.
    int DoLButtonDblClk() override
    {
        // The target is filled in only for the gradient test and then emptied, so the base handler
        // starts from the bare point. Mode 11 is left after that test, because the handle can only
        // be hit while the fill is being edited.
        if (m_view && m_view->GetMode() == 11) {
            CSketchViewTarget under;
            under.point = m_point;
            m_view->FindTarget(&under);
            if (under.obj || (under.shapeObj && under.contour)) {
                m_target = under;
                // A fill that belongs to an object is not made the selection; only a loose fill
                // is.
                if (HandleGradientHandle(!under.obj))
                    return 1;
                m_target = CSketchViewTarget();
                m_target.point = m_point;
            }
            m_view->SetMode(0);
        }
        return ToolDoubleClickHandler::DoLButtonDblClk();
    }

protected:
    bool HandleEdge() override
    {
        // The lambda reads m_target when it runs, not when it is made. SelectParts may replace the
        // target after its deselect, and the selection has to start from the new edge.
        return SelectParts([this] { ShapeEdgeSelectConnected(m_target.shape, m_target.edge, 1); });
    }
    bool HandleContour() override
    {
        return SelectParts([this] { ShapeContourSelectContained(m_target.contour, 1); });
    }
    bool HandleGuide() override
    {
        CGuideLine* guide = m_target.guide;
        int32_t position = guide->Location();
        // Both hooks must be installed for the guide to move; a refused dialog leaves it where it
        // is.
        if (GESTURE::guideDialog && GESTURE::guideDialog(m_view->GetDocument(), position) && GESTURE::guidePlacer)
            GESTURE::guidePlacer(m_view, guide, position);
        // The double click ends whether or not the dialog was confirmed.
        return true;
    }

    // A double click on the focal handle of the radial gradient being edited
    // puts the focal point back in the centre, as one Fill Transform step;
    // a fill under the click becomes the selection.
    bool HandleGradientHandle(bool selectFill) override
    {
        CPicShape* owner = m_view->GetEditFillShape();
        CDocumentPage* page = m_view->GetPage();
        // Returning false lets the double click go on as an ordinary one. This happens without an
        // edited fill, outside modes 3 and 11, for fills that are not radial, and when another
        // handle or none was hit.
        if (!owner || !page || (m_view->GetMode() != 3 && m_view->GetMode() != 11))
            return false;
        SHAPE_FILL fill{};
        m_view->GetEditFill(&owner->shape, &fill);
        if (fill.style != SHAPE_FILL::fillRadialGradient)
            return false;
        // The edit matrix is put back after the hit test and again after the fill change, so
        // neither call leaves it altered.
        const MATRIX kept = m_view->GetEditFillMatrix();
        // A copy goes to the hit test, which takes a pointer; m_point is needed unchanged for the
        // later lookups.
        SPOINT p = m_point;
        int code = -1;
        unsigned cursor = 0;
        SPOINT handle{0, 0};
        const bool hit = m_view->HitRadialGradientHandle(&p, code, cursor, handle);
        m_view->SetEditFillMatrix(kept);
        if (!hit || code != kFocalHandle)
            return false;
        m_cursor = cursor;
        fill.focalPoint = 0;
        GuardedTransaction(page, kKindFillEdit, TransactionDescriptor(kEditFillTransform), [&] {
            owner->SaveUndo();
            m_view->ChangeEditFill(&owner->shape, &fill);
            m_view->SetEditFillMatrix(kept);
            if (selectFill && m_target.contour && m_target.shapeObj) {
                m_target.shapeObj->SaveUndo();
                // The whole shape is deselected first, then the contour is looked up again and
                // selected if it is still found.
                ShapeSelectAll(m_target.shape, 0);
                CSketchViewTarget again;
                again.point = m_point;
                m_view->FindTarget(&again);
                if (again.contour)
                    ShapeContourSelect(again.contour, 1);
                m_target.shapeObj->Invalidate(CPicObj::kInvalidateSelf);
            }
        });
        m_view->ResetEditFillFromSelection(&m_point);
        m_view->InvalidateDocRect(nullptr, false, false);
        return true;
    }

private:
    static constexpr int kEditDoubleClick = 162;
    static constexpr int kEditFillTransform = 160;
    static constexpr int kKindFillEdit = 256;
    static constexpr int kFocalHandle = 6;

    // Shared by strokes and fills. Shift, or a setting that adds, keeps the existing selection and
    // extends it; otherwise the selection is cleared first.
    template <class Select>
    bool SelectParts(Select&& select)
    {
        CDocumentPage* page = m_view->GetPage();
        SPOINT root = m_point;
        TransformPointSymbolToRoot(m_view, &root);
        TransactionDescriptor descriptor(kEditDoubleClick);
        descriptor.SetArguments(4, root, m_option, m_shift, m_replaceSelection);
        GuardedTransaction(page, kGestureKindSelection, descriptor, [&] {
            if (m_replaceSelection && !m_shift) {
                DeselectAllOf(m_view);
                CSketchViewTarget again;
                again.point = m_point;
                m_view->FindTarget(&again);
                m_target = again;
            }
            // After the deselect the point may lie on no shape. The transaction then ends with
            // only the deselect done.
            if (!m_target.shapeObj)
                return;
            m_target.shapeObj->SaveUndo();
            select();
            m_target.shapeObj->Invalidate(CPicObj::kInvalidateSelf);
            m_view->ClearSelProxy();
        });
        m_view->ResetEditFillFromSelection(&m_point);
        m_view->InvalidateDocRect(nullptr, false, false);
        return true;
    }
};

} // namespace

int GESTURE::DoLButtonDblClk(CSketchView* view, SPOINT point, bool option, bool command, bool shift,
                             bool shiftSelect)
{
    if (!view)
        return 0;
    // The handler lives for this one double click, so nothing in its target outlasts the call.
    GESTUREDoubleClickHandler handler(view, point, option, command, shift, shiftSelect, cursorID);
    const int result = handler.DoLButtonDblClk();
    view->UpdateHandles();
    return result;
}

void GESTURE::OnToolDblClk()
{
    if (CSketchView* view = GetActiveSketchView())
        view->InvalidateDocRect(nullptr, false, false);
}

bool GESTURE::UI_DoMouseEvent(UI_Node* node, const MouseEvent& event)
{
    const bool press = event.GetAction() == MouseEvent::kPress && event.GetButton() == 1;
    // Text editing ends before the base class handles the press, so the press acts on finished
    // text. Other buttons and actions do not end it.
    if (press)
        DeactivateActiveText();
    const bool handled = KestoTOOL::UI_DoMouseEvent(node, event);
    // A drag may follow: what it snaps to is gathered while the hand is
    // still, before its first move.
    if (press && handled && UI_NodeManager::Get(false)->GetInputCapture())
        SnapGatherAfterPress(dynamic_cast<CSketchView*>(node));
    return handled;
}

// ---------------------------------------------------------------------------
// Cursors and handles

bool GESTURE::HitSomeSpecialHandle(CPicObj* object, SPOINT point, int tolerance, unsigned& cursor)
{
    // The cursor is written only when the result is true. It can then still be 0 for a text
    // handle, which the caller has to check.
    if (!object)
        return false;
    if (object->IsPicText()) {
        auto* text = static_cast<CPicText*>(object);
        SPOINT hit{0, 0};
        const int handle = text->HitHandle(&hit, &point, tolerance);
        if (handle < 0)
            return false;
        cursor = static_cast<unsigned>(text->GetCursorID(handle));
        return true;
    }
    // Ovals and rectangles show the same cursor for each of their handles; only texts choose one
    // per handle.
    if (IsPrimitive(object) && object->IsPicShape()) {
        SPOINT hit{0, 0};
        bool overlap = false;
        if (object->GetCPicShapePtr()->HitHandle(&hit, &point, tolerance, &overlap) < 0)
            return false;
        cursor = kCursorMove;
        return true;
    }
    return false;
}

// Returns false when no cursor was set here, which happens when a text handle reports cursor 0.
// Without a view or a point the plain arrow is set.
bool GESTURE::SetCursor(CSketchView* view, SPOINT* point)
{
    if (!view || !point) {
        ks::Cursor::SetCursor(kCursorSelect);
        return true;
    }
    // Transform handles come first, since they can lie on top of the selected objects. The copy
    // protects the caller's point.
    SPOINT p = *point;
    if (view->HitHandles(&p, true))
        return true;
    CSketchViewTarget target;
    target.point = *point;
    view->FindTarget(&target);
    unsigned cursor = kCursorSelect;
    bool objectRule = false;
    if (target.inTween && target.obj) {
        cursor = kCursorSelectMove;
    } else if (target.edge) {
        // The edge of an oval or rectangle object is treated as the object itself, matching the
        // drag code, which does not reshape the edges of primitives.
        if (IsPrimitive(target.obj))
            objectRule = true;
        else if (ShapeEdgeSelected(target.edge) || (target.obj && target.obj->IsSelected() &&
                                                    target.obj->IsPicShape() &&
                                                    target.obj->GetCPicShapePtr()->GetMotionPathShape()))
            cursor = kCursorSelectMove;
        else
            cursor = target.vertex ? kCursorReshapeCorner : kCursorReshape;
    } else if (!target.obj) {
        // With no edge and no object, the order is fill, guide, then text handles. A guide's
        // cursor depends on its direction.
        int handle = -1;
        SPOINT handlePoint{0, 0};
        if (target.contour) {
            cursor = kCursorSelectMove;
        } else if (target.guide) {
            cursor = target.guide->IsVertical() ? kCursorGuideVertical : kCursorGuideHorizontal;
        } else if (CPicText* text = TextWithHandleAt(view, nullptr, *point, handle, handlePoint)) {
            // The handle of a text's box, beside its glyphs.
            cursor = static_cast<unsigned>(text->GetCursorID(handle));
            if (cursor == 0)
                return false;
        }
    } else {
        objectRule = true;
    }
    // Whole objects and primitive edges end here: the move cursor, unless the point is on one of
    // the object's own handles.
    if (objectRule) {
        cursor = kCursorSelectMove;
        unsigned special = 0;
        if (HitSomeSpecialHandle(target.obj, *point, view->HitHandleErr(), special)) {
            if (special == 0)
                return false;
            cursor = special;
        }
    }
    ks::Cursor::SetCursor(cursor);
    return true;
}

SHAPE_VERTEX* GESTURE::FindVertex(CSketchView* view, SHAPE* shape, SPOINT point)
{
    if (!view || !shape)
        return nullptr;
    // The identity matrix means that the point must already be in the shape's own space. The
    // tolerances follow the view, and a miss returns the null that the hit structure starts with.
    SHAPE_HIT hit{};
    MatrixIdentity(&hit.mat);
    hit.point = point;
    hit.tolerance = view->HitMaxErr();
    hit.minTolerance = view->HitMinErr();
    hit.outlinesOnly = view->GetDrawMode() != 0 ? 1 : 0;
    hit.allVertices = 1;
    ShapeHitTest(shape, &hit);
    return hit.hitVertex;
}

bool GESTURE::KeyIsDown(uint32_t key)
{
    // The top bit marks a character key, with the character in the low 16 bits: 0x80000041 asks
    // for the character 'A'. A value without it, such as the default 58, is used as a key code.
    if (key & 0x80000000u)
        return IsCharKeyDown(static_cast<char16_t>(key & 0xFFFF));
    return IsKeyDown(static_cast<int16_t>(key));
}

bool GESTURE::OriginIsMoving(CSketchView* view, int handleCode, bool option, CPicObj* object)
{
    // Only the low four bits matter: code 0x23 gives kind 3. For a text or a childless shape kinds
    // 1 and 3 return true without option and false with it; for other objects it is the reverse.
    // Kind 2 follows option, and the remaining kinds return true.
    const int kind = handleCode & 0x0F;
    if (kind == 1 || kind == 3) {
        bool plain;
        if (object) {
            const bool shapeWithoutChildren =
                object->IsPicShape() && !object->IsPicFrame() && !object->GetCPicShapePtr()->GetFirstChild();
            plain = !shapeWithoutChildren && !object->IsPicText();
        } else {
            // With no single object, the view's proxy group decides which way option works.
            plain = view && view->HasProxyGroup();
        }
        return plain ? option : !option;
    }
    if (kind == 2)
        return option;
    return true;
}

// ---------------------------------------------------------------------------
// Properties and keys

int GESTURE::GetToolProperty(unsigned int property)
{
    // These two properties act as commands and hold no value, so reading them gives 0.
    if (property == kPropSmooth || property == kPropStraighten)
        return 0;
    return KestoTOOL::GetToolProperty(property);
}

void GESTURE::SetToolProperty(unsigned int property, int value)
{
    CSketchView* view = GetActiveSketchView();
    // Setting the property runs the command on the selection and ignores the value. The base class
    // is not told, even when there is no view or no hook to run.
    if (property == kPropStraighten) {
        if (view && straightenSelection)
            straightenSelection(view);
        return;
    }
    if (property == kPropSmooth) {
        if (view && smoothSelection)
            smoothSelection(view);
        return;
    }
    KestoTOOL::SetToolProperty(property, value);
}

bool GESTURE::GetToolPropertyEnabled(unsigned int property)
{
    if (property != kPropSmooth && property != kPropStraighten)
        return KestoTOOL::GetToolPropertyEnabled(property);
    // A button whose shape code is not installed does nothing: it is off.
    if (!(property == kPropSmooth ? smoothSelection : straightenSelection))
        return false;
    // Both commands need selected shapes or drawing objects. A single selected oval or rectangle
    // object turns them off.
    CSketchView* view = GetActiveSketchView();
    if (!view || !view->HasSelection(CSketchView::kSelShapeOrDrawing, false))
        return false;
    return !(view->CountSelectedObjects() == 1 && view->HasSelection(CSketchView::kSelDrawingObjectNotGroup, false) &&
             IsPrimitive(view->GetSingleSelectedObject(false)));
}

void GESTURE::StepStrokeWidth(bool increase)
{
    // Published as a committed width change: the tools follow it and the
    // stage view gives it to the selected strokes.
    CColorManager& colours = theColorManager;
    // The change is made on a copy and published through SetStrokeWidth. The sum is done as int
    // and capped before it is narrowed to 16 bits.
    SHAPE_LINE stroke = colours.m_strokeLine;
    const int width = stroke.thickness;
    // Steps are 20 units. Lowering 45 gives 25, then 5, and then stops: widths of 20 or less
    // return without publishing, so the result never falls below 1.
    if (increase)
        stroke.thickness = static_cast<int16_t>(std::min(width + 20, kMaxStrokeWidth));
    else if (width >= 21)
        stroke.thickness = static_cast<int16_t>(width - 20);
    else
        return;
    colours.SetStrokeWidth(stroke, 0, true, true);
}

void GESTURE::DecreaseStrokeSize() { StepStrokeWidth(false); }

void GESTURE::IncreaseStrokeSize() { StepStrokeWidth(true); }

// ---------------------------------------------------------------------------
// Drags

void GESTURE::EndGesture()
{
    // Clears everything DragCreateNewGesture sets up, for finished and aborted drags alike. It is
    // harmless when no gesture was made.
    gesture.reset();
    DropMotionPathSubstitute();
    ownerFrame = nullptr;
    dragInProgress = false;
}

void GESTURE::DragStarted(CSketchView* view, SPOINT start, SPOINT, signed char option, signed char shift,
                          signed char command)
{
    // An old gesture is destroyed before the new one is built. Plain assignment would create the
    // new one while the old one still existed.
    gesture.reset();
    gesture = DragCreateNewGesture(view, false, start, option, shift, OwnCommand(command));
}

void GESTURE::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                         signed char shift, signed char command)
{
    if (!gesture)
        return;
    gesture->DragUpdate(current, previous, start, option, shift, OwnCommand(command));
    // Playback and redraw follow the gesture's own update, so the player shows the moved state.
    if (view)
        if (IStagePlayer* player = view->GetStagePlayer(false)) {
            player->VAZ_DoPlay();
            view->SPV_UpdateWindow();
        }
    // A gesture can give up during its update. Ending it here clears the pointer, so later updates
    // do nothing. The raw command value is passed on because DragAborted applies OwnCommand
    // itself.
    if (gesture && gesture->WasDragAbortedInternally())
        DragAborted(view, current, start, option, shift, command);
}

void GESTURE::DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                           signed char command)
{
    if (gesture)
        gesture->DragFinished(last, start, option, shift, OwnCommand(command));
    // Runs without a gesture too: a drag that started but got none has still set the in-progress
    // flag and the owner frame.
    EndGesture();
    if (view)
        view->UpdateHandles();
}

void GESTURE::DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                          signed char command)
{
    if (gesture)
        gesture->DragAborted(last, start, option, shift, OwnCommand(command));
    EndGesture();
    if (view)
        view->UpdateHandles();
}

bool GESTURE::DragSetCursor(CSketchView*, SPOINT point, signed char option, signed char shift, signed char command)
{
    return gesture ? gesture->DragSetCursor(point, option, shift, OwnCommand(command)) : false;
}

void GESTURE::Draw(CDraw* draw)
{
    if (gesture)
        gesture->Draw(draw);
}

// Tries the candidates from the most specific to the most general, and the first match returns its
// gesture. Once move is true the remaining hit checks are skipped and the drag acts on the
// selection as a whole. A null result means that no gesture follows.
std::unique_ptr<DragGesture> GESTURE::DragCreateNewGesture(CSketchView* view, bool onlyTap, SPOINT point,
                                                           signed char option, signed char shift, signed char command)
{
    if (!view || !view->GetPage())
        return nullptr;
    const bool shiftSelect = ShiftSelectSetting();
    if (onlyTap) {
        const bool editingFill = view->GetMode() == 11;
        DoTap(view, point, shift != 0, shiftSelect);
        if (editingFill)
            view->InvalidateDocRect(nullptr, false, false);
        return nullptr;
    }
    // A shape hint marker in the hint mode.
    if (CPicFrame* hintFrame = nullptr; ShapeHintObjectsDragGesture::PressOnHint(view, point, &hintFrame))
        return std::make_unique<ShapeHintObjectsDragGesture>(this, view, hintFrame, point, option != 0, shift != 0,
                                                             command != 0);
    CSketchViewTarget target;
    target.point = point;
    target.primitiveHandles = 1;
    view->FindTarget(&target);
    if (target.onMotionPath) {
        // A selected motion path is dragged whole, with its tween; an
        // unselected one is reshaped where it was grabbed.
        if (target.obj && target.obj->IsSelected()) {
            target.edge = nullptr;
            target.vertex = nullptr;
        }
        // Without its contour a motion path cannot reach the fill branch further down.
        target.contour = nullptr;
    }
    // Both fields are set before a gesture is built, and they stay set on the null returns below.
    // The owner frame is null when the object's direct parent is not a frame, for example inside a
    // group.
    dragInProgress = true;
    CPicObj* object = target.obj;
    ownerFrame = object ? dynamic_cast<CPicFrame*>(object->GetParent()) : nullptr;
    // A handle of a text resizes its box.
    int textHandle = -1;
    SPOINT handlePoint{0, 0};
    if (CPicText* text = TextWithHandleAt(view, object, point, textHandle, handlePoint)) {
        if (textHandle == 3 && !text->IsEditable() && text->GetTextOrientation() == 1)
            textHandle = 2;
        return std::make_unique<DragGestureTextResize>(this, view, text, textHandle, handlePoint, true);
    }

    bool move = false;
    // A tweened instance between keyframes: a keyframe is made for it.
    if (object && target.inTween && ownerFrame && ownerFrame->AllowAutoKeyframeCreation()) {
        // If no keyframe could be made, the drag ends here. Otherwise the instance moves as a
        // whole and its handles, vertices and edges are not considered.
        if (!CreateNewKeyFrameForTweenedObjectDrag(view, target, shift))
            return nullptr;
        move = true;
    }
    if (!move && object && IsPrimitive(object) && object->IsPicShape()) {
        SPOINT hit{0, 0};
        bool overlap = false;
        // A miss on the handles falls through, and the primitive is then dragged as an object.
        const int handle = object->GetCPicShapePtr()->HitHandle(&hit, &point, view->HitHandleErr(), &overlap);
        if (handle >= 0)
            return std::make_unique<ResizePrimitiveDragGesture>(this, view, object->GetCPicShapePtr(), handle, overlap);
    }
    // Vertices are tried before edges, because a point on a vertex also lies on an edge. A
    // selected vertex or object moves with the selection; an unselected one is reshaped in place.
    if (!move && target.vertex && !IsPrimitive(object)) {
        if (ShapeVertexSelected(target.vertex) || (object && object->IsSelected()))
            move = true;
        else
            return std::make_unique<ReshapeVertexDragGesture>(this, view, target, ReshapeMatrixOf(target), ownerFrame);
    }
    if (!move && target.edge && !IsPrimitive(object)) {
        // Option or command pulls a new vertex out of the edge. In a motion object's frame they
        // are ignored here and the edge is bent instead.
        if (ShapeEdgeSelected(target.edge) || (object && object->IsSelected()))
            move = true;
        else if ((option || command) && !(ownerFrame && ownerFrame->IsMotionObject(true)))
            return std::make_unique<ReshapeAddVertexDragGesture>(this, view, target, ReshapeMatrixOf(target),
                                                                 ownerFrame);
        else
            return std::make_unique<ReshapeEdgeDragGesture>(this, view, target, ReshapeMatrixOf(target), ownerFrame);
    }
    if (!move && object) {
        // A locked object cannot be dragged, so the press starts a selection rectangle over it.
        if (object->IsLocked())
            return std::make_unique<SelectionRectDragGesture>(this, view);
        // An unselected object becomes the only selection before it moves, whatever shift says.
        // One that is selected keeps its companions, and they all move.
        if (!object->IsSelected()) {
            SPOINT root = point;
            TransformPointSymbolToRoot(view, &root);
            TransactionDescriptor descriptor(kGestureEditChangeSelection);
            descriptor.SetArguments(3, root, shift != 0, shiftSelect);
            GuardedTransaction(view->GetPage(), kGestureKindSelection, descriptor, [&] {
                DeselectAllOf(view);
                object->Select(true, false);
                SubSelectForEditFill(target);
                view->ClearSelProxy();
            });
        }
        move = true;
    }
    if (!move && target.contour) {
        // The contour is looked up again after the deselect and selected only if no object covers
        // it. A contour that is already selected moves with the rest of the selection.
        if (!ShapeContourSelected(target.contour)) {
            SPOINT root = point;
            TransformPointSymbolToRoot(view, &root);
            TransactionDescriptor descriptor(kGestureEditChangeSelection);
            descriptor.SetArguments(3, root, shift != 0, shiftSelect);
            GuardedTransaction(view->GetPage(), kGestureKindSelection, descriptor, [&] {
                DeselectAllOf(view);
                CSketchViewTarget again;
                again.point = point;
                view->FindTarget(&again);
                if (again.contour && !again.obj) {
                    if (again.shapeObj)
                        again.shapeObj->SaveUndo();
                    ShapeContourSelect(again.contour, 1);
                }
                view->ClearSelProxy();
            });
        }
        move = true;
    }
    if (!move && target.guide) {
        // Without an installed maker a guide cannot be dragged.
        return guideGestureMaker ? guideGestureMaker(this, view, target.guide) : nullptr;
    }
    if (!move) {
        // Nothing was hit, so a press away from the transform handles starts a selection
        // rectangle. A press on a handle goes on to the free transform tool.
        SPOINT p = point;
        if (!view->HitHandles(&p, true))
            return std::make_unique<SelectionRectDragGesture>(this, view);
    }
    // The transform handles shown for the selection drag as under the free
    // transform tool (which asked already when it is the active tool).
    if (CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools && tools->FreeXform() && tools->GetActiveTool() != static_cast<TOOL*>(tools->FreeXform()))
        if (auto handleDrag =
                tools->FreeXform()->DragCreateHitHandleGesture(view, point, option != 0, shift != 0, command != 0))
            return handleDrag;
    // Reached with a selection to move, or when the free transform tool offered no gesture. Option
    // and command act as one flag here.
    return std::make_unique<DragObjectsGesture>(this, view, point, option != 0 || command != 0);
}
